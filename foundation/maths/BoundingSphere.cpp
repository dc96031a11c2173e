/*
 * Implements the sphere's comparison, overlap, plane and binary-stream operations. Both Enclose
 * overloads reject empty input and then hand a point-access lambda to the EncloseEach template,
 * which does the extreme-point pass and the growth pass.
 */
#include "foundation/maths/BoundingSphere.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "foundation/FastSqrt.h"
#include "foundation/maths/FloatIO.h"
#include "foundation/maths/Plane.h"

namespace {

bool WithinTolerance(float a, float b) {
    return std::fabs(static_cast<double>(a) - static_cast<double>(b)) <= 0.0001;
}

} // namespace

bool BoundingSphere::operator==(const BoundingSphere& other) const {
    return WithinTolerance(centre.x, other.centre.x) && WithinTolerance(centre.y, other.centre.y) &&
           WithinTolerance(centre.z, other.centre.z) && radius == other.radius;
}

bool BoundingSphere::Overlaps(const BoundingSphere& other) const {
    // Example: centres 3 apart with radii 1 and 2 touch, and so count as overlapping, up to
    // FastSqrt's rounding.
    return FastSqrt(DistanceSquared(centre, other.centre)) <= radius + other.radius;
}

void BoundingSphere::Enclose(int32_t count, const Vector3* points) {
    if (count < 1 || points == nullptr) {
        *this = BoundingSphere();
        return;
    }
    EncloseEach(count, [points](int32_t i) { return &points[i]; });
}

void BoundingSphere::Enclose(int32_t pointCount, const Vector3* points, int32_t indexCount,
                             const uint16_t* indices) {
    if (pointCount < 1 || points == nullptr || indexCount < 1 || indices == nullptr) {
        *this = BoundingSphere();
        return;
    }
    // Indices come from model files: one past the point array is skipped, not read.
    EncloseEach(indexCount, [=](int32_t i) -> const Vector3* {
        const uint16_t index = indices[i];
        // A null result makes both passes skip that index.
        return index < pointCount ? &points[index] : nullptr;
    });
}

int BoundingSphere::ClassifyPlane(const Plane& plane) const {
    Vector3 foot;
    plane.ProjectPointAnyNormal(foot, centre);
    // The foot is the nearest point of the plane. Comparing squared lengths decides whether the
    // plane cuts or touches the sphere without taking a root.
    if (DistanceSquared(centre, foot) <= radius * radius) {
        return Plane::kOnPlane;
    }
    return plane.Classify(centre);
}

std::istream& BoundingSphere::Read(std::istream& in) {
    Vector3::Read(in, centre);
    return ReadRawFloat(in, radius);
}

std::ostream& BoundingSphere::Write(std::ostream& out) const {
    Vector3::Write(out, centre);
    return WriteRawFloat(out, radius);
}
