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

// The two passes of Enclose over any sequence of points; pointAt(i) gives the i-th point.
template <typename PointAt>
void EncloseSequence(BoundingSphere& sphere, int32_t count, PointAt pointAt) {
    constexpr float kBig = 3.4028235e38f;
    Vector3 minX(kBig, kBig, kBig), minY(kBig, kBig, kBig), minZ(kBig, kBig, kBig);
    Vector3 maxX(-kBig, -kBig, -kBig), maxY(-kBig, -kBig, -kBig), maxZ(-kBig, -kBig, -kBig);
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        const Vector3* p = pointAt(i);
        if (p == nullptr) {
            continue;
        }
        any = true;
        if (p->x < minX.x) {
            minX = *p;
        }
        if (p->x > maxX.x) {
            maxX = *p;
        }
        if (p->y < minY.y) {
            minY = *p;
        }
        if (p->y > maxY.y) {
            maxY = *p;
        }
        if (p->z < minZ.z) {
            minZ = *p;
        }
        if (p->z > maxZ.z) {
            maxZ = *p;
        }
    }
    if (!any) {
        sphere = BoundingSphere();
        return;
    }

    const float spanX = DistanceSquared(maxX, minX);
    const float spanY = DistanceSquared(maxY, minY);
    const float spanZ = DistanceSquared(maxZ, minZ);
    Vector3 low = minX;
    Vector3 high = maxX;
    float span = spanX;
    if (spanY > span) {
        low = minY;
        high = maxY;
        span = spanY;
    }
    if (spanZ > span) {
        low = minZ;
        high = maxZ;
    }

    Vector3 centre = (low + high) * 0.5f;
    float radiusSquared = DistanceSquared(centre, high);
    float radius = FastSqrt(radiusSquared);

    for (int32_t i = 0; i < count; ++i) {
        const Vector3* p = pointAt(i);
        if (p == nullptr) {
            continue;
        }
        const float distanceSquared = DistanceSquared(*p, centre);
        if (distanceSquared <= radiusSquared) {
            continue;
        }
        const float distance = FastSqrt(distanceSquared);
        // The fast root is 0 below 2^-46: such a point is as good as on the centre, and
        // dividing by it would spread a NaN through the sphere.
        if (distance <= 0.0f) {
            continue;
        }
        const float newRadius = (radius + distance) * 0.5f;
        radiusSquared = newRadius * newRadius;
        centre = (centre * newRadius + *p * (distance - newRadius)) * (1.0f / distance);
        radius = newRadius;
    }
    sphere.centre = centre;
    sphere.radius = radius;
}

} // namespace

float DistanceSquared(const Vector3& a, const Vector3& b) {
    return (a - b).LengthSquared();
}

bool BoundingSphere::operator==(const BoundingSphere& other) const {
    return WithinTolerance(centre.x, other.centre.x) && WithinTolerance(centre.y, other.centre.y) &&
           WithinTolerance(centre.z, other.centre.z) && radius == other.radius;
}

bool BoundingSphere::Overlaps(const BoundingSphere& other) const {
    return FastSqrt(DistanceSquared(centre, other.centre)) <= radius + other.radius;
}

void BoundingSphere::Enclose(int32_t count, const Vector3* points) {
    if (count < 1 || points == nullptr) {
        *this = BoundingSphere();
        return;
    }
    EncloseSequence(*this, count, [points](int32_t i) { return &points[i]; });
}

void BoundingSphere::Enclose(int32_t pointCount, const Vector3* points, int32_t indexCount,
                             const uint16_t* indices) {
    if (pointCount < 1 || points == nullptr || indexCount < 1 || indices == nullptr) {
        *this = BoundingSphere();
        return;
    }
    // Indices come from model files: one past the point array is skipped, not read.
    EncloseSequence(*this, indexCount, [=](int32_t i) -> const Vector3* {
        const uint16_t index = indices[i];
        return index < pointCount ? &points[index] : nullptr;
    });
}

int BoundingSphere::ClassifyPlane(const Plane& plane) const {
    Vector3 foot;
    plane.ProjectPointAnyNormal(foot, centre);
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
