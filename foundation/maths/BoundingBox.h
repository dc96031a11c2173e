#pragma once

#include <cstdint>
#include <iosfwd>
#include <limits>

#include "foundation/maths/Vector3.h"

class Quaternion;

// The axis-aligned box. Emptiness is not recorded: the empty box is min = +largest float and
// max = -largest float on every axis, so the first point added becomes both corners. The
// growing operations are virtual, in this slot order, so that a derived box can keep data of
// its own in step with them; operations that grow through them call them virtually.
class BoundingBox {
public:
    static constexpr float kEmptyMin = std::numeric_limits<float>::max();
    static constexpr float kEmptyMax = -std::numeric_limits<float>::max();

    Vector3 min{kEmptyMin, kEmptyMin, kEmptyMin};
    Vector3 max{kEmptyMax, kEmptyMax, kEmptyMax};

    // The empty box.
    BoundingBox() = default;
    // min = max = p.
    explicit BoundingBox(const Vector3& p) : min(p), max(p) {}
    BoundingBox(const Vector3& a, const Vector3& b);
    BoundingBox(const BoundingBox& other) = default;
    // Copies the corners only; the object keeps its own class.
    BoundingBox& operator=(const BoundingBox& other) = default;

    virtual ~BoundingBox();
    // AddPoint of the other box's min, then of its max (an empty other box therefore spreads
    // this one to the sentinel values).
    virtual void AddBox(const BoundingBox& other);
    virtual void AddPoint(const Vector3& p);
    virtual void SetFromCorners(const Vector3& a, const Vector3& b);
    virtual void Reset();
    // min -= v, max += v.
    virtual void Grow(const Vector3& v);
    // Moves the box, keeping its size, so that its centre is the origin.
    virtual void Centre();

    void GetCorners(Vector3& outMin, Vector3& outMax) const;
    // Every coordinate within 0.0001 of the other's.
    bool operator==(const BoundingBox& other) const;
    bool operator!=(const BoundingBox& other) const { return !(*this == other); }

    // Reset, then AddPoint of each point; a count below 1 leaves the box empty.
    void SetFromPoints(int32_t count, const Vector3* points);
    void ScaleBy(const Vector3& s);
    // out = the axis-aligned box around this box turned by q about the origin of its
    // coordinates. out is reset and grown through its own virtual operations; out may be this.
    void Rotate(const Quaternion& q, BoundingBox& out) const;

    // Touching boxes overlap; points on a face are contained.
    bool Overlaps(const BoundingBox& other) const;
    bool ContainsPoint(const Vector3& p) const;
    // The floor test: y is ignored.
    bool ContainsPointXZ(const Vector3& p) const;
    // Centre and half the diagonal.
    void GetBoundingSphere(Vector3& centre, float& radius) const;
    // A segment along the longest axis (ties go to x, then y) with half the larger cross
    // extent as radius, which does not always reach the box's edges.
    void GetCapsule(Vector3& a, Vector3& b, float& radius) const;
    // Separating-axis test of this box placed by (rotA, posA) and other placed by (rotB, posB);
    // each box is turned about the origin of its own coordinates, then moved. Touching overlaps.
    bool OverlapsOriented(const Quaternion& rotA, const Vector3& posA, const BoundingBox& other,
                          const Quaternion& rotB, const Vector3& posB) const;

    // Binary form: min then max, six little-endian f32, 24 bytes.
    std::istream& Read(std::istream& in);
    std::ostream& Write(std::ostream& out) const;
    // "Min: <x, y, z>  Max: <x, y, z>", a line end, and a flush.
    std::ostream& Print(std::ostream& out) const;
};
