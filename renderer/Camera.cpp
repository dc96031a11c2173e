/*
 * Builds a camera's view basis from its position and either a target point (look-at mode) or an
 * orientation, derives the view window's half extents and six frustum planes, and hands them to
 * the global renderer in Apply. Clip planes form a stack whose first slots point at the frustum
 * planes and whose later slots hold pushed planes. CullSphere disables the planes a sphere lies
 * wholly inside and records them in the caller's marks, and RestoreClipPlanes re-enables them from
 * those marks. Lights are a stack that switches each light on or off in the light manager, and
 * drawing can be deferred to a shared queue.
 */
#include "renderer/Camera.h"

#include <cmath>

#include "foundation/FastSqrt.h"
#include "foundation/maths/BoundingSphere.h"
#include "renderer/DeferredDrawQueue.h"
#include "renderer/LightManager.h"
#include "renderer/Renderer.h"

namespace {

Vector3 Normalized(Vector3 v) {
    return v.Normalize();
}

Vector3 CrossOf(const Vector3& a, const Vector3& b) {
    Vector3 out;
    return Vector3::Cross(a, b, out);
}

// The plane through q with the given normal.
Plane PlaneThrough(const Vector3& normal, const Vector3& q) {
    return Plane(normal, -Vector3::Dot(normal, q));
}

} // namespace

// The frustum slots point into mFrustum, so every later Update reaches the clip stack without
// pushing anything.
Camera::Camera() : mDrawQueue(DeferredDrawQueue::Default()), mLights(1) {
    InitSqrtTables();
    for (uint32_t i = 0; i < kFrustumPlanes; ++i) {
        // These are placeholder planes until the first Update.
        mFrustum[i] = Plane(Vector3(0.0f, 0.0f, 1.0f), 0.0f);
        mPlanes[i] = &mFrustum[i];
    }
}

void Camera::Update() {
    Vector3 forward;
    Vector3 upCandidate;
    if (mLookAt == 1) {
        forward = Normalized(mTarget - mPosition);
        // Removes up's component along forward, so the up axis is perpendicular to the view
        // direction.
        upCandidate = mUp - forward * Vector3::Dot(forward, mUp);
    } else {
        mOrientation.Rotate(forward, Vector3::UnitX);
        mOrientation.Rotate(upCandidate, mUp);
    }
    mViewPoint = mPosition + forward;
    mBackAxis = Normalized(Vector3(-forward.x, -forward.y, -forward.z));
    mUpAxis = Normalized(upCandidate);
    mSideAxis = Normalized(CrossOf(mUpAxis, mBackAxis));

    // For example, a field of view of π/2 gives t = 1, and an aspect of 4/3 then gives a vertical
    // half extent of 0.75.
    const float t = std::tan(mFieldOfView * 0.5f);
    const float tv = t / mAspect;
    mWindowLeft = -t;
    mWindowRight = t;
    mWindowTop = tv;
    mWindowBottom = -tv;

    const Vector3& P = mViewPoint;
    const Vector3& X = mSideAxis;
    const Vector3& Y = mUpAxis;
    const Vector3& Z = mBackAxis;
    const Vector3 q0 = P - X * t;
    const Vector3 q1 = P + X * t;
    const Vector3 q2 = P + Y * tv;
    const Vector3 q3 = P - Y * tv;
    // Each side plane passes through the camera position and one edge of the window around the
    // view point. The cross products are ordered so that, by CullSphere's sign test, the inside of
    // the frustum is on the positive side.
    mFrustum[0] = PlaneThrough(Normalized(CrossOf(Normalized(q0 - mPosition), Y)), q0);
    mFrustum[1] = PlaneThrough(Normalized(CrossOf(Y, Normalized(q1 - mPosition))), q1);
    mFrustum[2] = PlaneThrough(Normalized(CrossOf(Normalized(q2 - mPosition), X)), q2);
    mFrustum[3] = PlaneThrough(Normalized(CrossOf(X, Normalized(q3 - mPosition))), q3);
    // This is how far the position lies behind the view point along the back axis, so the near and
    // far planes sit mNear and mFar in front of the position. The near plane faces forward and the
    // far plane faces back.
    const float along = Vector3::Dot(Z, mPosition - P);
    mFrustum[4] = PlaneThrough(forward, P + Z * (along - mNear));
    mFrustum[5] = PlaneThrough(Z, P + Z * (along - mFar));
}

void Camera::Apply() {
    if (mAutoUpdate != 0)
        Update();
    if (gRenderer != nullptr) {
        gRenderer->SetCamera(mPosition, mViewPoint, mBackAxis, mUpAxis, mWindowLeft, mWindowRight, mWindowTop,
                             mWindowBottom, mNear, mFar, mFieldOfView, mAspect, mViewport);
        gRenderer->SetCurrentCamera(this);
    }
    // Deferred draws added after this take the freshly reset render state.
    mRenderState.Reset();
}

bool Camera::CullSphere(const BoundingSphere& sphere, uint8_t marks[kMaxPlanes]) {
    const float r = sphere.radius;
    // Walks from the highest used slot down and stops at the first plane the sphere lies wholly
    // outside. Planes already disabled on the way stay disabled and marked, even when it returns
    // true.
    for (uint32_t i = UsedSlots(); i-- > 0;) {
        if (mPlaneEnabled[i] == 0 || mPlanes[i] == nullptr)
            continue;
        const Plane& plane = *mPlanes[i];
        const float s = Vector3::Dot(plane.normal, sphere.centre) + plane.d;
        if (s <= -r)
            return true;
        // Planes the sphere lies wholly inside cannot clip anything within it, so they are
        // switched off. The marks let RestoreClipPlanes undo exactly these.
        if (s >= r) {
            mPlaneEnabled[i] = 0;
            marks[i] = 1;
            --mEnabledCount;
        }
    }
    return false;
}

void Camera::RestoreClipPlanes(uint8_t marks[kMaxPlanes]) {
    for (uint32_t i = 0; i < UsedSlots(); ++i) {
        if (marks[i] == 0)
            continue;
        ++mEnabledCount;
        marks[i] = 0;
        mPlaneEnabled[i] = 1;
    }
}

void Camera::ApplyClipPlanes() {
    // The renderer gets exactly the planes listed, even if the scene's direct writes left the
    // count out of step with the flags.
    uint32_t listed = 0;
    if (mEnabledCount != 0) {
        for (uint32_t i = 0; i < UsedSlots(); ++i) {
            if (mPlaneEnabled[i] != 0 && mPlanes[i] != nullptr)
                mActivePlanes[listed++] = mPlanes[i];
        }
    }
    if (gRenderer != nullptr)
        gRenderer->SetClipPlanes(listed, mActivePlanes, nullptr, nullptr);
}

bool Camera::PushClipPlane(Plane* plane) {
    if (plane == nullptr || mPlaneCount >= kMaxPlanes) {
        // Refused pushes are counted so that the matching pops return null instead of popping a
        // plane that was pushed earlier.
        ++mRefusedPushes;
        return false;
    }
    ++mEnabledCount;
    mPlaneEnabled[mPlaneCount] = 1;
    mPlanes[mPlaneCount] = plane;
    ++mPlaneCount;
    return true;
}

Plane* Camera::PopClipPlane() {
    if (mRefusedPushes > 0) {
        --mRefusedPushes;
        return nullptr;
    }
    // The frustum slots are never popped.
    if (mPlaneCount <= kFrustumPlanes)
        return nullptr;
    --mPlaneCount;
    if (mPlaneEnabled[mPlaneCount] != 0)
        --mEnabledCount;
    Plane* plane = mPlanes[mPlaneCount];
    mPlanes[mPlaneCount] = nullptr;
    // A freed slot is left enabled, which is the state PushClipPlane gives a new plane.
    mPlaneEnabled[mPlaneCount] = 1;
    return plane;
}

void Camera::PushLight(Light* light) {
    mLights.Append(light);
    if (gRenderer != nullptr && gRenderer->GetLightManager() != nullptr)
        gRenderer->GetLightManager()->SetLightState(light, true);
}

Light* Camera::PopLight() {
    if (mLights.IsEmpty())
        return nullptr;
    Light* light = mLights[mLights.Count() - 1];
    mLights.SetSize(mLights.Count() - 1);
    if (gRenderer != nullptr && gRenderer->GetLightManager() != nullptr)
        gRenderer->GetLightManager()->SetLightState(light, false);
    return light;
}

void Camera::ScreenToRay(float x, float y, Vector3& out) const {
    const float x0 = mViewport[0];
    const float x1 = mViewport[1];
    const float y0 = mViewport[2];
    const float y1 = mViewport[3];
    // Maps the viewport's pixel span onto the window. For example, in a viewport from 0 to 639, x
    // = 320 gives 320/640 = 0.5, which is the window's centre (u = 0).
    const float u = (x - x0) / (x1 - x0 + 1.0f) * (mWindowRight - mWindowLeft) + mWindowLeft;
    const float v = (y - y0) / (y1 - y0 + 1.0f) * (mWindowBottom - mWindowTop) + mWindowTop;
    // The ray runs from the camera position through the window point. It is not normalized.
    out = mViewPoint - mSideAxis * u + mUpAxis * v - mPosition;
}

bool Camera::ProjectPoint(const Vector3& point, float out[4]) {
    if (gRenderer == nullptr) {
        // Without a renderer the output is zeroed, so callers never read uninitialized values.
        for (int i = 0; i < 4; ++i)
            out[i] = 0.0f;
        return false;
    }
    return gRenderer->ProjectPoint(point, out);
}

void Camera::ClearDeferred() {
    if (mDrawQueue != nullptr)
        mDrawQueue->Clear();
}

void Camera::FlushDeferred() {
    if (mDrawQueue != nullptr)
        mDrawQueue->Flush(*this);
}

bool Camera::DeferDraw(Drawable& part, const DrawPlacement* placement) {
    if (mDrawQueue == nullptr || placement == nullptr)
        return false;
    // Either a position, rotation and scale or a full matrix places the part. Any other mode, like
    // a missing placement or queue, adds nothing and returns false.
    switch (placement->mMode) {
    case DrawPlacement::kByTransform:
        return mDrawQueue->AddWithTransform(*this, part, placement->mPosition, placement->mRotation,
                                            placement->mScale, mRenderState);
    case DrawPlacement::kByMatrix:
        return mDrawQueue->AddWithMatrix(*this, part, placement->mMatrix, mRenderState);
    default:
        return false;
    }
}
