/*
 * Implements the axis-aligned box. The growing operations change min and max in place, and the
 * other operations read them to build tests or derived shapes. SetFromPoints and Rotate reset
 * their target and then grow it one point at a time, so a derived box sees each step through its
 * virtual AddPoint. Equality uses a 0.0001 tolerance per coordinate, and the overlap and
 * containment tests use inclusive bounds. Read and Write pass the two corners through Vector3's
 * binary form, and Print uses its text form.
 */
#include "foundation/maths/BoundingBox.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

#include "foundation/FastSqrt.h"
#include "foundation/maths/Quaternion.h"

namespace {

// Axis 0 is x, 1 is y and any other value is z, so the (axis + 1) % 3 and (axis + 2) % 3 used by
// GetCapsule always name a component.
float Component(const Vector3& v, int axis) {
    switch (axis) {
    case 0:
        return v.x;
    case 1:
        return v.y;
    default:
        return v.z;
    }
}

void SetComponent(Vector3& v, int axis, float value) {
    switch (axis) {
    case 0:
        v.x = value;
        break;
    case 1:
        v.y = value;
        break;
    default:
        v.z = value;
        break;
    }
}

bool WithinTolerance(float a, float b) {
    // The difference is taken in double, where subtracting two floats, even FLT_MAX and -FLT_MAX,
    // cannot overflow before the 0.0001 test.
    return std::fabs(static_cast<double>(a) - static_cast<double>(b)) <= 0.0001;
}

} // namespace

BoundingBox::BoundingBox(const Vector3& a, const Vector3& b) {
    // The call is qualified, so the base version runs. The corners are sorted per axis: (1,5,0)
    // and (3,2,0) give min (1,2,0) and max (3,5,0).
    BoundingBox::SetFromCorners(a, b);
}

BoundingBox::~BoundingBox() = default;

void BoundingBox::AddBox(const BoundingBox& other) {
    // Copies first: other may be this box, and AddPoint changes it.
    const Vector3 otherMin = other.min;
    const Vector3 otherMax = other.max;
    AddPoint(otherMin);
    AddPoint(otherMax);
}

// Each bound is tested on its own, so the first point added to an empty box becomes both corners.
// A NaN coordinate fails both comparisons and is never taken.
void BoundingBox::AddPoint(const Vector3& p) {
    if (min.x > p.x) {
        min.x = p.x;
    }
    if (min.y > p.y) {
        min.y = p.y;
    }
    if (min.z > p.z) {
        min.z = p.z;
    }
    if (max.x < p.x) {
        max.x = p.x;
    }
    if (max.y < p.y) {
        max.y = p.y;
    }
    if (max.z < p.z) {
        max.z = p.z;
    }
}

void BoundingBox::SetFromCorners(const Vector3& a, const Vector3& b) {
    const Vector3 low(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const Vector3 high(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    min = low;
    max = high;
}

void BoundingBox::Reset() {
    min = Vector3(kEmptyMin, kEmptyMin, kEmptyMin);
    max = Vector3(kEmptyMax, kEmptyMax, kEmptyMax);
}

void BoundingBox::Grow(const Vector3& v) {
    min = min - v;
    max = max + v;
}

void BoundingBox::Centre() {
    // Example: min (2,0,0) and max (6,4,2) give c (4,2,1), leaving min (-2,-2,-1) and max (2,2,1).
    const Vector3 c = (min + max) * 0.5f;
    min = min - c;
    max = max - c;
}

void BoundingBox::GetCorners(Vector3& outMin, Vector3& outMax) const {
    outMin = min;
    outMax = max;
}

bool BoundingBox::operator==(const BoundingBox& other) const {
    return WithinTolerance(min.x, other.min.x) && WithinTolerance(min.y, other.min.y) &&
           WithinTolerance(min.z, other.min.z) && WithinTolerance(max.x, other.max.x) &&
           WithinTolerance(max.y, other.max.y) && WithinTolerance(max.z, other.max.z);
}

void BoundingBox::SetFromPoints(int32_t count, const Vector3* points) {
    // Reset comes first, so a null array leaves the empty box and not the old corners.
    Reset();
    if (points == nullptr) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        AddPoint(points[i]);
    }
}

void BoundingBox::ScaleBy(const Vector3& s) {
    // Each corner is scaled about the origin as it stands and is not sorted again, so a negative
    // factor leaves min above max on that axis.
    min = Vector3(min.x * s.x, min.y * s.y, min.z * s.z);
    max = Vector3(max.x * s.x, max.y * s.y, max.z * s.z);
}

void BoundingBox::Rotate(const Quaternion& q, BoundingBox& out) const {
    const Vector3 lo = min;
    const Vector3 hi = max;
    // The corners are copied into lo and hi before out.Reset, because out may be this box. Each of
    // the eight corners is turned and added, which bounds the turned box but can be larger than
    // the turned contents.
    const Vector3 corners[8] = {
        {hi.x, hi.y, hi.z}, {lo.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, hi.z},
        {hi.x, lo.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z},
    };
    out.Reset();
    for (const Vector3& corner : corners) {
        Vector3 turned;
        q.Rotate(turned, corner);
        out.AddPoint(turned);
    }
}

bool BoundingBox::Overlaps(const BoundingBox& other) const {
    return min.x <= other.max.x && max.x >= other.min.x && min.y <= other.max.y && max.y >= other.min.y &&
           min.z <= other.max.z && max.z >= other.min.z;
}

bool BoundingBox::ContainsPoint(const Vector3& p) const {
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z && p.z <= max.z;
}

bool BoundingBox::ContainsPointXZ(const Vector3& p) const {
    return min.x <= p.x && p.x <= max.x && min.z <= p.z && p.z <= max.z;
}

void BoundingBox::GetBoundingSphere(Vector3& centre, float& radius) const {
    // Example: (0,0,0) to (2,2,1) gives centre (1,1,0.5) and radius FastSqrt(2.25), about 1.5.
    centre = min + (max - min) * 0.5f;
    radius = FastSqrt((min - centre).LengthSquared());
}

void BoundingBox::GetCapsule(Vector3& a, Vector3& b, float& radius) const {
    const Vector3 extent = max - min;
    const Vector3 centre = min + extent * 0.5f;
    a = centre;
    b = centre;

    int axis = 2;
    if (extent.x >= extent.y && extent.x >= extent.z) {
        axis = 0;
    } else if (extent.y >= extent.x && extent.y >= extent.z) {
        axis = 1;
    }
    // Example: extent (10,4,6) picks axis 0 with cross extents 4 and 6, so the radius is 3. With
    // min.x 0 and max.x 10, the segment runs from x 3 to x 7 at the centre's y and z.
    const float cross1 = Component(extent, (axis + 1) % 3);
    const float cross2 = Component(extent, (axis + 2) % 3);
    radius = std::max(cross1, cross2) * 0.5f;

    const float lo = Component(min, axis);
    const float hi = Component(max, axis);
    float start = lo + radius;
    float end = hi - radius;
    // A box shorter along its long axis than the capsule is wide gets a capsule of one point.
    if (end < start) {
        start = end = (lo + hi) * 0.5f;
    }
    SetComponent(a, axis, start);
    SetComponent(b, axis, end);
}

bool BoundingBox::OverlapsOriented(const Quaternion& rotA, const Vector3& posA, const BoundingBox& other,
                                   const Quaternion& rotB, const Vector3& posB) const {
    // Each box's own centre is turned, then moved by its position, and t joins the two world
    // centres.
    Vector3 centreA;
    rotA.Rotate(centreA, (min + max) * 0.5f);
    centreA = centreA + posA;
    Vector3 centreB;
    rotB.Rotate(centreB, (other.min + other.max) * 0.5f);
    centreB = centreB + posB;
    const Vector3 t = centreB - centreA;

    Vector3 axesA[3];
    Vector3 axesB[3];
    rotA.Rotate(axesA[0], Vector3::UnitX);
    rotA.Rotate(axesA[1], Vector3::UnitY);
    rotA.Rotate(axesA[2], Vector3::UnitZ);
    rotB.Rotate(axesB[0], Vector3::UnitX);
    rotB.Rotate(axesB[1], Vector3::UnitY);
    rotB.Rotate(axesB[2], Vector3::UnitZ);

    // These are the 15 candidate axes: A's three face normals, B's three, then A axis i crossed
    // with B axis j at index 6 + 3i + j.
    Vector3 axes[15];
    for (int i = 0; i < 3; ++i) {
        axes[i] = axesA[i];
        axes[3 + i] = axesB[i];
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            Vector3& axis = axes[6 + 3 * i + j];
            Vector3::Cross(axesA[i], axesB[j], axis);
            // Nearly parallel axes give no direction of their own; the A axis stands in.
            if (axis.LengthSquared() > 0.0001f) {
                axis.Normalize();
            } else {
                axis = axesA[i];
            }
        }
    }

    const Vector3 halfA = (max - min) * 0.5f;
    const Vector3 halfB = (other.max - other.min) * 0.5f;
    const Vector3 scaledA[3] = {axesA[0] * halfA.x, axesA[1] * halfA.y, axesA[2] * halfA.z};
    // On each axis, rA and rB are the boxes' projected half-lengths. A gap between the projected
    // centres larger than their sum separates the boxes, so true is returned only when no axis
    // separates them.
    for (const Vector3& l : axes) {
        const float rA = std::fabs(Vector3::Dot(scaledA[0], l)) + std::fabs(Vector3::Dot(scaledA[1], l)) +
                         std::fabs(Vector3::Dot(scaledA[2], l));
        const float rB = std::fabs(halfB.x * Vector3::Dot(axesB[0], l)) +
                         std::fabs(halfB.y * Vector3::Dot(axesB[1], l)) +
                         std::fabs(halfB.z * Vector3::Dot(axesB[2], l));
        if (std::fabs(Vector3::Dot(t, l)) > rA + rB) {
            return false;
        }
    }
    return true;
}

std::istream& BoundingBox::Read(std::istream& in) {
    Vector3::Read(in, min);
    return Vector3::Read(in, max);
}

std::ostream& BoundingBox::Write(std::ostream& out) const {
    Vector3::Write(out, min);
    return Vector3::Write(out, max);
}

std::ostream& BoundingBox::Print(std::ostream& out) const {
    out << "Min: ";
    Vector3::Print(out, min) << "  Max: ";
    Vector3::Print(out, max) << '\n';
    return out.flush();
}
