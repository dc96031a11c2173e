/*
 * Per-room portal-walk data: actor chains linked through each actor's mNextInRegion and joined by
 * splicing, and clip planes used in place of the camera's four side planes. PushClipPlanes and
 * PopClipPlanes go as a pair around a room's drawing.
 */
#include "engine/scene/ViewRegion.h"

#include "engine/scene/Actor.h"
#include "engine/scene/Scene.h"
#include "renderer/Camera.h"

namespace {
constexpr uint32_t kSidePlanes = 4;
}

void DisableSidePlanes(Camera& camera) {
    for (uint32_t i = 0; i < kSidePlanes; ++i) {
        // mEnabledCount changes only for a plane whose switch changes, so it stays the number of
        // planes that are on.
        if (camera.mPlaneEnabled[i] != 0) {
            camera.mPlaneEnabled[i] = 0;
            --camera.mEnabledCount;
        }
    }
}

void EnableSidePlanes(Camera& camera) {
    for (uint32_t i = 0; i < kSidePlanes; ++i) {
        if (camera.mPlaneEnabled[i] == 0) {
            camera.mPlaneEnabled[i] = 1;
            ++camera.mEnabledCount;
        }
    }
}

ViewRegion::ViewRegion() {
    for (Plane& plane : mViewPlanes)
        plane = Plane(Vector3(0.0f, 0.0f, 1.0f), 0.0f);
}

void ViewRegion::AddActor(Actor* actor) {
    // The new actor becomes the head, so mLastActor is set only by the first actor pushed into an
    // empty chain.
    actor->mNextInRegion = mFirstActor;
    if (mLastActor == nullptr)
        mLastActor = actor;
    mFirstActor = actor;
}

void ViewRegion::Merge(const ViewRegion& other) {
    mRect.Union(other.mRect);
    if (other.mFirstActor == nullptr)
        return;
    if (mFirstActor == nullptr) {
        mFirstActor = other.mFirstActor;
    } else {
        // Splices by linking pointers; no actor is copied, and the other region still points into
        // the joined chain.
        mLastActor->mNextInRegion = other.mFirstActor;
    }
    mLastActor = other.mLastActor;
}

void ViewRegion::PushClipPlanes(Camera& camera) {
    DisableSidePlanes(camera);
    Scene::ComputeViewPlanes(camera, mRect, mViewPlanes);
    // A full stack refuses a plane; the room then draws without it, which loses nothing.
    for (Plane& plane : mViewPlanes)
        camera.PushClipPlane(&plane);
}

void ViewRegion::PopClipPlanes(Camera& camera) {
    for (uint32_t i = 0; i < kSidePlanes; ++i)
        camera.PopClipPlane();
    EnableSidePlanes(camera);
}
