#pragma once

#include <cstdint>
#include <iosfwd>

#include "foundation/maths/Vector3.h"

class Plane;

// A centre and a radius; the zero sphere (origin, radius 0) is also the sphere of no points.
class BoundingSphere {
public:
    Vector3 centre{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;

    BoundingSphere() = default;
    BoundingSphere(const Vector3& centreValue, float radiusValue)
        : centre(centreValue), radius(radiusValue) {}

    // Centres within 0.0001 per coordinate and exactly equal radii.
    bool operator==(const BoundingSphere& other) const;
    bool operator!=(const BoundingSphere& other) const { return !(*this == other); }

    // Touching spheres overlap.
    bool Overlaps(const BoundingSphere& other) const;

    // Replaces this sphere by one that holds every point: a first guess from the widest pair
    // of extreme points, then grown by each point outside. Not the smallest such sphere. A
    // count below 1 or no array gives the zero sphere.
    void Enclose(int32_t count, const Vector3* points);
    // The same over points[indices[i]] in index order. Indices at or past pointCount are
    // passed over; with none left the sphere is the zero sphere.
    void Enclose(int32_t pointCount, const Vector3* points, int32_t indexCount, const uint16_t* indices);

    // 2 (Plane::kOnPlane) when the plane cuts or touches the sphere, else Plane::Classify of
    // the centre.
    int ClassifyPlane(const Plane& plane) const;

    // Binary form: centre (three little-endian f32) then radius, 16 bytes.
    std::istream& Read(std::istream& in);
    std::ostream& Write(std::ostream& out) const;
};

static_assert(sizeof(BoundingSphere) == 16);

float DistanceSquared(const Vector3& a, const Vector3& b);
