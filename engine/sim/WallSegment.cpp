/*
 * Carries a wall's collision on the floor plane, where Vector2 points hold x and z. ComputeLine
 * derives, from the footprint and the plane, an implicit line and a unit floor normal mNormal2
 * pointing the way the wall faces. SignedDistance, WithinSegmentRange and Collide use these to
 * keep a walking circle on the wall's front side. mNear is set on resolving passes of Collide and
 * limits later test-only passes to walls that were close. Write and Read handle a fixed record of
 * flags, box, plane, line and normal.
 */
#include "engine/sim/WallSegment.h"

#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/FastSqrt.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <ostream>

namespace {

// Scales to unit length through the fast inverse square root.
Vector2 Unit(const Vector2& v) {
    return v * FastInvSqrt(v.LengthSquared());
}

// The coordinate of a floor point on the axis (0: x, 1: z).
float OnAxis(const Vector2& p, int axis) {
    return axis == 0 ? p.x : p.y;
}

} // namespace

void WallSegment::ComputeLine() {
    const Vector2& start = Start();
    const Vector2& end = End();
    const float dx = end.x - start.x;
    // A footprint that runs at a slope gives slope·x - z + (z0 - slope·x0) = 0, and one running
    // straight along z gives x - x0 = 0; both take the form a·x + b·z + c = 0.
    if (dx != 0.0f) {
        const float slope = (end.y - start.y) / dx;
        mLine = Line2D(slope, -1.0f, start.y - slope * start.x);
    } else {
        mLine = Line2D(1.0f, 0.0f, -start.x);
    }
    // A perpendicular of the footprint, flipped to agree with the floor part of the plane normal.
    // Example: start (0,0) and end (1,0) give (0,-1), which is turned to (0,1) for a plane normal
    // of (0, y, 1).
    mNormal2 = Unit(Vector2(end.y - start.y, -(end.x - start.x)));
    const Vector2 planeNormal = Unit(Vector2(mPlane.normal.x, mPlane.normal.z));
    if (mNormal2.Dot(planeNormal) < 0.0f)
        mNormal2 = -mNormal2;
}

void WallSegment::SetFromBox(const Vector3& corner1, const Vector3& corner2, const Vector3& normal) {
    mBox.mNormal = normal;
    mBox.SetFromCorners(corner1, corner2);
    mPlane = Plane(normal, -Vector3::Dot(normal, corner1));
    ComputeLine();
}

float WallSegment::PlaneHeightAt(const Vector2& point) const {
    // Solves the plane for y at floor point (x, z); the normal's y must not be zero.
    return -(mPlane.normal.x * point.x + mPlane.normal.z * point.y + mPlane.d) / mPlane.normal.y;
}

float WallSegment::SignedDistance(const Vector2& point) const {
    // Positive on the side mNormal2 points to, measured from the start.
    return (point - Start()).Dot(mNormal2);
}

bool WallSegment::WithinSegmentRange(const Vector2& foot, const Vector2& point, float radius) const {
    // Measure along the axis the wall mostly runs on.
    const int axis = std::fabs(mNormal2.x) <= std::fabs(mNormal2.y) ? 0 : 1;
    const bool startIsLow = OnAxis(Start(), axis) <= OnAxis(End(), axis);
    const Vector2& lo = startIsLow ? Start() : End();
    const Vector2& hi = startIsLow ? End() : Start();
    const float t = OnAxis(foot, axis);
    const float r2 = radius * radius;
    if (t >= OnAxis(lo, axis) && t <= OnAxis(hi, axis))
        return true;
    // Past an end, a foot within half the radius still counts when the point itself lies within
    // the radius of that end. Example: low end at 0, radius 2: a foot at -0.5 tests the distance
    // to the end, and a foot at -1.5 fails at once.
    if (t < OnAxis(lo, axis)) {
        if (t < OnAxis(lo, axis) - radius / 2.0f)
            return false;
        return (point - lo).LengthSquared() <= r2;
    }
    if (t > OnAxis(hi, axis) + radius / 2.0f)
        return false;
    return (point - hi).LengthSquared() <= r2;
}

bool WallSegment::Collide(const Vector2& previous, Vector2& position, float radius, uint8_t resolve) {
    // Only a resolving pass (resolve 1) tests every wall; other passes test just the walls the
    // last resolving pass marked near.
    if (resolve != 1 && mNear != 1)
        return false;
    const float d = SignedDistance(position);
    if (resolve == 1)
        mNear = (d >= -2.0f * radius && d <= 2.0f * radius) ? 1 : 0;
    if (d < -radius || d > radius)
        return false;
    const Vector2 foot = position - mNormal2 * d;
    if (!WithinSegmentRange(foot, position, radius))
        return false;
    // Walls are one-sided: a walker coming from behind passes.
    if (SignedDistance(previous) < 0.0f)
        return false;
    if (resolve != 1)
        return true;
    // Moves the circle out until its distance is radius + 0.5. Example: radius 1 and d 0.4 move it
    // by 1.1, to a distance of 1.5.
    position += mNormal2 * (radius - d + 0.5f);
    return true;
}

void WallSegment::OffsetFootprint(Vector2& first, Vector2& second, float distance) const {
    const Vector3& n = mBox.mNormal;
    float t = distance;
    // A leaning wall adds half its box extent, along the normal's larger horizontal axis, to the
    // offset.
    if (std::fabs(n.y) > 0.0001f) {
        if (std::fabs(n.x) >= std::fabs(n.z))
            t += (mBox.max.x - mBox.min.x) / 2.0f;
        else
            t += (mBox.max.z - mBox.min.z) / 2.0f;
    }
    const Vector2 offset(n.x * t, n.z * t);
    first = Start() + offset;
    second = End() + offset;
}

void WallSegment::ExtendedOffsetFootprint(Vector2& first, Vector2& second, float distance) const {
    const Vector2 u = Unit(End() - Start());
    // Example: start (0,0), end (4,0), mNormal2 (0,1) and distance 1 give (-1,1) and (5,1).
    first = Start() - u * distance + mNormal2 * distance;
    second = End() + u * distance + mNormal2 * distance;
}

void WallSegment::FitToFloor(float floorHeight) {
    const Vector3& n = mBox.mNormal;
    // Walls facing up are measured from the floor, others from head height above it. dy is how far
    // the box centre lies from that reference, clamped to half the box height.
    const float reference = n.y > 0.0f ? floorHeight : floorHeight + kHeadHeight;
    const float halfHeight = (Top() - Bottom()) / 2.0f;
    const float centre = (mBox.min.y + mBox.max.y) / 2.0f;
    const float dy = std::clamp(centre - reference, -halfHeight, halfHeight);

    Vector3 horizontal(n.x, 0.0f, n.z);
    horizontal.Normalize();
    const float theta = AngleBetween(n, horizontal);

    const Vector2& dir = mBox.mDirection;
    Vector2 p(dir.y, -dir.x);
    if (p.Dot(Vector2(n.x, n.z)) < 0.0f)
        p = -p;
    // Slides the footprint across its direction, toward the side the normal faces horizontally, by
    // the tangent of the wall's tilt times |dy|: a wall tilted 45 degrees with dy 2 moves by 2.
    const Vector2 shift = p * (std::tan(theta) * std::fabs(dy));
    mBox.mStart += shift;
    mBox.mEnd += shift;
}

bool WallSegment::Write(std::ostream& out) const {
    ByteWriter writer(out);
    writer.Write(mFlags);
    mBox.Write(out);
    writer.Write(mPlane.normal.x);
    writer.Write(mPlane.normal.y);
    writer.Write(mPlane.normal.z);
    writer.Write(mPlane.d);
    writer.Write(mLine.a);
    writer.Write(mLine.b);
    writer.Write(mLine.c);
    writer.Write(mNormal2.x);
    writer.Write(mNormal2.y);
    return writer.Ok();
}

bool WallSegment::Read(BoundedReader& in) {
    // Read whole first, so a short record changes nothing.
    unsigned char record[kRecordSize];
    // The record is the u16 flags, then as little-endian floats: min, max, start, end, direction,
    // box normal, plane, line and mNormal2.
    if (!in.ReadBytes(record, kRecordSize))
        return false;
    const unsigned char* at = record;
    const auto next = [&at]() {
        const float value = LittleEndianAt<float>(at);
        at += sizeof(float);
        return value;
    };
    mFlags = LittleEndianAt<uint16_t>(at);
    at += sizeof(uint16_t);
    for (Vector3* corner : {&mBox.min, &mBox.max}) {
        corner->x = next();
        corner->y = next();
        corner->z = next();
    }
    for (Vector2* v : {&mBox.mStart, &mBox.mEnd, &mBox.mDirection}) {
        v->x = next();
        v->y = next();
    }
    mBox.mNormal.x = next();
    mBox.mNormal.y = next();
    mBox.mNormal.z = next();
    mPlane.normal.x = next();
    mPlane.normal.y = next();
    mPlane.normal.z = next();
    mPlane.d = next();
    mLine.a = next();
    mLine.b = next();
    mLine.c = next();
    mNormal2.x = next();
    mNormal2.y = next();
    return true;
}
