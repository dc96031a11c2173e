#pragma once

#include <cstdint>
#include <iosfwd>

#include "foundation/FastSqrt.h"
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
    // The same two passes over any sequence: pointAt(i), for i from 0 to count - 1, gives the
    // i-th point, or nullptr for one to pass over. Both passes ask for every point in order.
    template <typename PointAt>
    void EncloseEach(int32_t count, PointAt pointAt) {
        EncloseEach(count, pointAt, count, pointAt);
    }
    // The extreme points from the first sequence, the growth over the second. When the first
    // holds the second's distinct points in the order each first appears there, the sphere is
    // the one of EncloseEach over the second (an extreme is the first point to reach it), with
    // the first pass over far fewer points where the second repeats them.
    template <typename ExtremeAt, typename PointAt>
    void EncloseEach(int32_t extremeCount, ExtremeAt extremeAt, int32_t count, PointAt pointAt);

    // 2 (Plane::kOnPlane) when the plane cuts or touches the sphere, else Plane::Classify of
    // the centre.
    int ClassifyPlane(const Plane& plane) const;

    // Binary form: centre (three little-endian f32) then radius, 16 bytes.
    std::istream& Read(std::istream& in);
    std::ostream& Write(std::ostream& out) const;
};

static_assert(sizeof(BoundingSphere) == 16);

// Inline: the enclosing loops below call it once a point.
inline float DistanceSquared(const Vector3& a, const Vector3& b) {
    return (a - b).LengthSquared();
}

// The growth of EncloseEach, for callers that find the extreme points their own way.
struct SphereGrowth {
    Vector3 middle;
    float radiusSquared = 0.0f;
    float r = 0.0f;

    // The first guess: the widest of the three pairs of extreme points.
    SphereGrowth(const Vector3& minX, const Vector3& maxX, const Vector3& minY, const Vector3& maxY,
                 const Vector3& minZ, const Vector3& maxZ) {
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
        middle = (low + high) * 0.5f;
        radiusSquared = DistanceSquared(middle, high);
        r = FastSqrt(radiusSquared);
    }

    // Grows the sphere to hold p when p lies outside it.
    void Take(const Vector3& p) {
        // Both tests are written so that a point with a NaN coordinate (a damaged model file)
        // is passed over instead of turning the whole sphere into NaN.
        const float distanceSquared = DistanceSquared(p, middle);
        if (!(distanceSquared > radiusSquared))
            return;
        const float distance = FastSqrt(distanceSquared);
        // The fast root is 0 below 2^-46: such a point is as good as on the centre, and
        // dividing by it would spread a NaN through the sphere.
        if (!(distance > 0.0f))
            return;
        const float newRadius = (r + distance) * 0.5f;
        radiusSquared = newRadius * newRadius;
        middle = (middle * newRadius + p * (distance - newRadius)) * (1.0f / distance);
        r = newRadius;
    }

    BoundingSphere Sphere() const { return BoundingSphere(middle, r); }
};

template <typename ExtremeAt, typename PointAt>
void BoundingSphere::EncloseEach(int32_t extremeCount, ExtremeAt extremeAt, int32_t count, PointAt pointAt) {
    constexpr float kBig = 3.4028235e38f;
    Vector3 minX(kBig, kBig, kBig), minY(kBig, kBig, kBig), minZ(kBig, kBig, kBig);
    Vector3 maxX(-kBig, -kBig, -kBig), maxY(-kBig, -kBig, -kBig), maxZ(-kBig, -kBig, -kBig);
    bool any = false;
    for (int32_t i = 0; i < extremeCount; ++i) {
        const Vector3* p = extremeAt(i);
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
        *this = BoundingSphere();
        return;
    }

    SphereGrowth growth(minX, maxX, minY, maxY, minZ, maxZ);
    for (int32_t i = 0; i < count; ++i) {
        if (const Vector3* p = pointAt(i))
            growth.Take(*p);
    }
    *this = growth.Sphere();
}
