#pragma once

#include <iosfwd>

#include "foundation/maths/Vector3.h"

// An oriented plane: the points p with normal·p + d = 0. For a unit normal, normal·p + d is the
// signed distance of p, positive in front (the side the normal points to).
class Plane {
public:
    // Classify results.
    static constexpr int kFront = 0;
    static constexpr int kBehind = 1;
    static constexpr int kOnPlane = 2;

    Vector3 normal{0.0f, 0.0f, 0.0f};
    float d = 0.0f;

    Plane() = default;
    Plane(const Vector3& normalValue, float dValue) : normal(normalValue), d(dValue) {}
    // As FromPoints; callers that may pass collinear points use FromPoints and test its result.
    Plane(const Vector3& a, const Vector3& b, const Vector3& c);

    // normal = (c - a) × (b - a) made unit length, d = -(normal·a). For (nearly) collinear points
    // returns false with the raw cross product in normal and d unchanged.
    bool FromPoints(const Vector3& a, const Vector3& b, const Vector3& c);

    // The foot of p on the plane; assumes a unit normal.
    Vector3& ProjectPoint(Vector3& out, const Vector3& p) const;
    // The foot of p for a normal of any length; a zero normal leaves p where it is.
    Vector3& ProjectPointAnyNormal(Vector3& out, const Vector3& p) const;
    // kFront beyond 0.01, kBehind below -0.01, kOnPlane between (inclusive).
    int Classify(const Vector3& p) const;

    // Binary form: normal (three little-endian f32) then d, 16 bytes.
    std::istream& Read(std::istream& in);
    std::ostream& Write(std::ostream& out) const;
    // Text form "<<nx, ny, nz>, d>"; the reader scales the normal to unit length.
    std::ostream& Print(std::ostream& out) const;
    std::istream& ReadText(std::istream& in);
};

static_assert(sizeof(Plane) == 16);
