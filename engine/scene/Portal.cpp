/*
 * Works out where a portal is and how it looks from a camera. ComputeBounds and ComputeEdgePlanes
 * build the bounding sphere and the planes from the four corners, so they must run again whenever
 * the corners change, before Project or the closest-point queries read them. Project culls the
 * sphere against the camera's planes. ComputeScreenRect then clips the quadrilateral by four
 * frustum planes, projects what is left, and stores a padded screen rectangle and the view planes
 * the scene builds from it. The closest-point queries drop a point onto the portal plane and fall
 * back to the nearest edge point.
 */
#include "engine/scene/Portal.h"

#include "engine/scene/Scene.h"
#include "foundation/FastSqrt.h"
#include "foundation/maths/GeometricQueries.h"
#include "foundation/maths/LineSegment.h"
#include "renderer/Camera.h"

#include <algorithm>

namespace {

// Points this far on the outer side of a plane still count as inside, so a corner lying on a
// frustum plane survives rounding.
constexpr float kInsideTolerance = 0.0001f;
// A projected point in front of this depth counts as ahead of the eye; in ComputeScreenRect a
// corner passes the all-behind test at a depth of -kNearDepth or more.
constexpr float kNearDepth = 0.0001f;
// Pixels added on every side of a projected portal.
constexpr float kScreenMargin = 2.0f;
// Only frustum slots 0 to 3 are clipped against.
constexpr uint32_t kSidePlanes = 4;

// A +Z plane through the origin, held by every plane until ComputeEdgePlanes runs.
const Plane kDefaultPlane(Vector3(0.0f, 0.0f, 1.0f), 0.0f);

// Positive on the side the normal points to, zero on the plane.
float Evaluate(const Plane& plane, const Vector3& p) {
    return Vector3::Dot(plane.normal, p) + plane.d;
}

ScreenRect ViewportRect(const Camera& camera) {
    return ScreenRect(camera.mViewport[0], camera.mViewport[1], camera.mViewport[2], camera.mViewport[3]);
}

// One Sutherland-Hodgman pass; returns the new count.
uint32_t ClipByPlane(const Vector3* in, uint32_t count, const Plane& plane, Vector3* out) {
    uint32_t written = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const Vector3& a = in[i];
        const Vector3& b = in[(i + 1) % count];
        // Each edge a→b is judged by its two ends. Both inside: a is kept. a inside, b outside: a
        // and the crossing are kept. a outside, b inside: only the crossing. Both outside:
        // nothing.
        const bool aInside = Evaluate(plane, a) >= -kInsideTolerance;
        const bool bInside = Evaluate(plane, b) >= -kInsideTolerance;
        // Writes stop at kMaxClipped, so out never holds more than that many points.
        if (aInside && written < Portal::kMaxClipped)
            out[written++] = a;
        if (aInside != bInside && written < Portal::kMaxClipped) {
            Vector3 hit;
            float t = 0.0f;
            // When the ray finds no crossing, the point is not added.
            if (IntersectRayPlane(Ray{a, b - a}, plane, hit, t))
                out[written++] = hit;
        }
    }
    return written;
}

} // namespace

Portal::Portal() {
    mPlane = kDefaultPlane;
    for (int32_t i = 0; i < kCorners; ++i) {
        mEdgePlanes[i] = kDefaultPlane;
        mViewPlanes[i] = kDefaultPlane;
    }
}

// Any room that is not the first one, null included, gets the first room.
Room* Portal::OtherRoom(const Room* room) const {
    return room == mFirstRoom ? mSecondRoom : mFirstRoom;
}

void Portal::ComputeBounds() {
    mBounds.Enclose(kCorners, mCorners);
}

void Portal::ComputeEdgePlanes() {
    // The portal normal comes from corners 0, 1 and 2. Adding it to b gives a third point off the
    // edge, so each edge plane holds its edge and stands along the normal.
    mPlane.FromPoints(mCorners[0], mCorners[1], mCorners[2]);
    for (int32_t i = 0; i < kCorners; ++i) {
        const Vector3& a = mCorners[i];
        const Vector3& b = mCorners[(i + 1) % kCorners];
        mEdgePlanes[i].FromPoints(a, b, b + mPlane.normal);
    }
}

bool Portal::IsFacing(const Camera& camera, const Room* fromRoom) const {
    // A camera lying on the plane counts as facing from either room.
    const int side = mPlane.Classify(camera.GetPosition());
    if (side == Plane::kOnPlane)
        return true;
    return fromRoom == mFirstRoom ? side == Plane::kBehind : side == Plane::kFront;
}

bool Portal::Project(Camera& camera) {
    // The rectangle is reset first so that a culled portal still leaves a defined one.
    mScreenRect = ViewportRect(camera);
    // CullSphere fills the marks and RestoreClipPlanes takes them back on both paths, so the
    // camera's clip planes come out as they went in.
    uint8_t marks[Camera::kMaxPlanes] = {};
    if (camera.CullSphere(mBounds, marks))
        mVisible = 0;
    else
        mVisible = ComputeScreenRect(camera) ? 1 : 0;
    camera.RestoreClipPlanes(marks);
    return mVisible != 0;
}

bool Portal::ComputeScreenRect(Camera& camera) {
    // Four floats per projected point; index 2 is the depth tested below.
    float projected[4];
    bool allBehind = true;
    for (const Vector3& corner : mCorners) {
        Camera::ProjectPoint(corner, projected);
        if (projected[2] >= -kNearDepth)
            allBehind = false;
    }
    if (allBehind)
        return false;

    // Two buffers swap roles on each clipping pass; current names the one holding the latest
    // polygon.
    Vector3 polygon[2][kMaxClipped];
    uint32_t count = kCorners;
    std::copy(mCorners, mCorners + kCorners, polygon[0]);
    int current = 0;
    // Clipping stops early once a pass leaves no points.
    for (uint32_t slot = 0; slot < kSidePlanes && count > 0; ++slot) {
        count = ClipByPlane(polygon[current], count, camera.FrustumPlane(slot), polygon[1 - current]);
        current = 1 - current;
    }
    // The clipped points are stored even when none are left, so the count and array always match.
    mClippedCount = count;
    std::copy(polygon[current], polygon[current] + count, mClipped);
    if (count == 0)
        return false;

    const ScreenRect viewport = ViewportRect(camera);
    for (uint32_t i = 0; i < count; ++i) {
        Camera::ProjectPoint(mClipped[i], mProjected[i]);
        // A single point at or behind the near depth is enough to fall back to the whole viewport.
        if (mProjected[i][2] <= kNearDepth) {
            // Part of the portal is at or behind the eye: it may cover any part of the view.
            mScreenRect = viewport;
            Scene::ComputeViewPlanes(camera, mScreenRect, mViewPlanes);
            return true;
        }
    }
    ScreenRect rect;
    for (uint32_t i = 0; i < count; ++i) {
        rect.mLeft = std::min(rect.mLeft, mProjected[i][0]);
        rect.mRight = std::max(rect.mRight, mProjected[i][0]);
        rect.mTop = std::min(rect.mTop, mProjected[i][1]);
        rect.mBottom = std::max(rect.mBottom, mProjected[i][1]);
    }
    // Each side is padded by the margin, then clamped to the viewport. For example, x from 100 to
    // 140 in a 0..640 viewport gives 98..142.
    rect.mLeft = std::max(rect.mLeft - kScreenMargin, viewport.mLeft);
    rect.mRight = std::min(rect.mRight + kScreenMargin, viewport.mRight);
    rect.mTop = std::max(rect.mTop - kScreenMargin, viewport.mTop);
    rect.mBottom = std::min(rect.mBottom + kScreenMargin, viewport.mBottom);
    // A rectangle that is empty after clamping lies off screen.
    if (rect.mLeft >= rect.mRight || rect.mTop >= rect.mBottom)
        return false;
    mScreenRect = rect;
    Scene::ComputeViewPlanes(camera, mScreenRect, mViewPlanes);
    return true;
}

bool Portal::ContainsProjected(const Vector3& point) const {
    // Points on an edge plane are skipped. The first nonzero sign sets the side expected of the
    // rest, so either corner winding works, and a point on every plane passes.
    int expected = 0;
    for (const Plane& plane : mEdgePlanes) {
        const float value = Evaluate(plane, point);
        const int sign = value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
        if (sign == 0)
            continue;
        if (expected == 0)
            expected = sign;
        else if (sign != expected)
            return false;
    }
    return true;
}

void Portal::ClosestPoint(const Vector3& point, Vector3& out) const {
    Vector3 onPlane;
    mPlane.ProjectPoint(onPlane, point);
    // The plane foot is the answer when it lies inside the edges. Otherwise the nearest of the
    // four edge points is taken, compared by the distance LineSegment returns.
    if (ContainsProjected(onPlane)) {
        out = onPlane;
        return;
    }
    float best = 0.0f;
    for (int32_t i = 0; i < kCorners; ++i) {
        Vector3 nearest;
        const float distance =
            LineSegment(mCorners[i], mCorners[(i + 1) % kCorners]).ClosestPoint(point, nearest);
        // The first edge seeds best, so out is always set when the foot lies outside.
        if (i == 0 || distance < best) {
            best = distance;
            out = nearest;
        }
    }
}

bool Portal::ClosestPointInRange(const Vector3& position, float range, Vector3& point,
                                 float& distance) const {
    Vector3 onPlane;
    mPlane.ProjectPoint(onPlane, position);
    // A foot inside the edges is accepted at any distance from the position, whatever range is.
    if (ContainsProjected(onPlane)) {
        point = onPlane;
        distance = FastSqrt((onPlane - position).LengthSquared());
        return true;
    }
    float best = 0.0f;
    Vector3 bestPoint = mCorners[0];
    for (int32_t i = 0; i < kCorners; ++i) {
        Vector3 nearest;
        const float squared =
            LineSegment(mCorners[i], mCorners[(i + 1) % kCorners]).ClosestPointSquared(position, nearest);
        if (i == 0 || squared < best) {
            best = squared;
            bestPoint = nearest;
        }
    }
    // Squared distances are compared. A distance equal to range fails, as does NaN. For example,
    // range 2 with best 4 returns false.
    if (!(best < range * range))
        return false;
    point = bestPoint;
    distance = FastSqrt(best);
    return true;
}
