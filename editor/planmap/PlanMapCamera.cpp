/*
 * Drives the plan map's camera in two modes: a plan view that looks at a ground target from a zoom
 * distance along a tilted, yawed direction, and a free 3D view with its own eye and look rotation.
 * Update runs each frame, turning keys recorded by OnKey into zoom, turn, pan and tilt with
 * delayed acceleration, or stepping a glide started by GlideTo or a level change. Each path ends
 * in Place, which copies mEye, mTarget or mLookRotation into the Camera only when they differ
 * beyond a small tolerance. Toggle switches modes, deriving the look angles from the plan
 * direction, or a new ground target from the 3D view.
 */
#include "editor/planmap/PlanMapCamera.h"

#include "editor/planmap/PlanMapLevelSet.h"
#include "engine/scene/BucketedDrawQueue.h"
#include "foundation/GameSettings.h"
#include "foundation/maths/GeometricQueries.h"
#include "foundation/maths/Matrix4.h"
#include "foundation/maths/Vector2.h"
#include "renderer/Camera.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979323846f;
// A change smaller than this on every component leaves the camera's field as it is.
constexpr float kChangeTolerance = 0.0001f;
const Vector3 kUpAxis(0.0f, 1.0f, 0.0f);

float Length(const Vector3& v) {
    return std::sqrt(v.LengthSquared());
}

Vector3 Normalised(const Vector3& v) {
    const float length = Length(v);
    return length > 0.0f ? v / length : v;
}

bool Differs(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) > kChangeTolerance || std::fabs(a.y - b.y) > kChangeTolerance ||
           std::fabs(a.z - b.z) > kChangeTolerance;
}

bool Differs(const Quaternion& a, const Quaternion& b) {
    return std::fabs(a.x - b.x) > kChangeTolerance || std::fabs(a.y - b.y) > kChangeTolerance ||
           std::fabs(a.z - b.z) > kChangeTolerance || std::fabs(a.w - b.w) > kChangeTolerance;
}

// Radians between two directions of the ground plane.
float GroundAngle(float ax, float az, float bx, float bz) {
    return AngleBetween2D(Vector2(ax, az), Vector2(bx, bz));
}

} // namespace

// Solves origin.y + t · direction.y = height, with no check on the sign of t, so a point behind
// the origin is returned too. For example, origin y 10, direction y -2 and height 0 give t = 5. A
// level direction never meets the plane.
bool IntersectHorizontalPlane(const Vector3& origin, const Vector3& direction, float height, Vector3& point) {
    if (direction.y == 0.0f)
        return false;
    const float t = (height - origin.y) / direction.y;
    point = Vector3(origin.x + t * direction.x, height, origin.z + t * direction.z);
    return true;
}

// The camera draws in deferred mode through its own bucketed queue, and the plan yaw starts at the
// mission's initial rotation converted from degrees to radians.
PlanMapCamera::PlanMapCamera(PlanMapLevelSet& levels, const PlanMapViewSettings& settings)
    : mLevels(levels), mSettings(settings), mCamera(std::make_unique<Camera>()),
      mDrawQueue(std::make_unique<BucketedDrawQueue>()) {
    mCamera->mDrawQueue = mDrawQueue.get();
    mCamera->mDeferDrawing = 1;
    mTilt = GameSettings::Instance().mInitialTilt;
    UpdateBaseDirection();
    mZoomDistance = settings.initialZoom;
    mYaw = settings.initialRotation * kPi / 180.0f;
}

PlanMapCamera::~PlanMapCamera() = default;

void PlanMapCamera::Setup(int32_t originX, int32_t originY, int32_t width, int32_t height, int32_t screenX,
                          int32_t screenY) {
    mWidth = width;
    mHeight = height;
    Camera& camera = *mCamera;
    // The viewport is stored as left, right, top and bottom: [0] and [1] are x, [2] and [3] are y.
    camera.mViewport[0] = static_cast<float>(originX);
    camera.mViewport[1] = static_cast<float>(originX + width);
    camera.mViewport[2] = static_cast<float>(originY);
    camera.mViewport[3] = static_cast<float>(originY + height);
    if (Differs(camera.mUp, kUpAxis))
        camera.mUp = kUpAxis;
    SetLookAtHandedness(0);
    camera.mFar = kFarPlane;
    camera.mNear = kNearPlane;
    camera.mAspect = 1.0f;
    camera.mFieldOfView = kFieldOfView;
    mViewCentreX = screenX + width / 2;
    mViewCentreY = screenY + height / 2;
    camera.Update();
}

void PlanMapCamera::Reset() {
    const Vector3& min = mLevels.GetBoxMin();
    const Vector3& max = mLevels.GetBoxMax();
    const PlanMapLevel* current = mLevels.GetCurrent();
    // Centres the target on the level box in x and z, at the current level's height (0 with none).
    // With zoom 200 over a minimum of 50, the ratio is 4, so panning covers four times the ground
    // it does at full zoom-in.
    mTarget = Vector3((min.x + max.x) / 2.0f, current ? current->mHeight : 0.0f, (min.z + max.z) / 2.0f);
    // A minimum that is not above 0 gives no ratio to pan by: pan at the base speed.
    mZoomRatio = mSettings.minimumZoom > 0.0f ? mZoomDistance / mSettings.minimumZoom : 1.0f;
    Place();
}

// Gives 0 at the minimum zoom and 1 at the maximum, and 0 for a zero range. For example, min 50,
// max 250 and distance 100 give 0.25.
float PlanMapCamera::ZoomFraction() const {
    const float range = mSettings.maximumZoom - mSettings.minimumZoom;
    return range != 0.0f ? (mZoomDistance - mSettings.minimumZoom) / range : 0.0f;
}

// The unyawed direction from target to eye: straight up at tilt 0, leaning toward -z as tilt
// grows. Tilt 0.5 rad gives (0, 1, -0.546) before normalising.
void PlanMapCamera::UpdateBaseDirection() {
    mBaseDirection = Normalised(Vector3(0.0f, 1.0f, -std::tan(mTilt)));
}

void PlanMapCamera::UpdateViewDirection() {
    const Vector3& b = mBaseDirection;
    const float c = std::cos(mYaw);
    const float s = std::sin(mYaw);
    // Rotates the base direction about y by mYaw; the height component is unchanged.
    mViewDirection = Vector3(c * b.x - s * b.z, b.y, c * b.z + s * b.x);
}

// In plan view the eye sits mZoomDistance along the view direction from the target, and the camera
// looks at the target. In 3D the eye and look rotation are set directly, with look-at mode off.
void PlanMapCamera::Place() {
    Camera& camera = *mCamera;
    if (!mIs3D) {
        UpdateViewDirection();
        mEye = mTarget + mViewDirection * mZoomDistance;
        if (Differs(camera.mPosition, mEye))
            camera.mPosition = mEye;
        if (Differs(camera.mTarget, mTarget)) {
            camera.mTarget = mTarget;
            camera.mLookAt = 1;
        }
    } else {
        if (Differs(camera.mPosition, mEye))
            camera.mPosition = mEye;
        if (Differs(camera.mOrientation, mLookRotation)) {
            camera.mOrientation = mLookRotation;
            camera.mLookAt = 0;
        }
        if (Differs(camera.mUp, kUpAxis))
            camera.mUp = kUpAxis;
    }
    camera.Update();
}

void PlanMapCamera::OnKey(Key key, bool pressed) {
    const GameSettings& settings = GameSettings::Instance();
    const auto bits = [](std::initializer_list<Key> keys) {
        uint32_t mask = 0;
        for (Key k : keys)
            mask |= Bit(k);
        return mask;
    };
    // A release clears only its own key's bit.
    if (!pressed) {
        mHeldKeys &= ~Bit(key);
        return;
    }
    // A press clears the keys that conflict with it: the opposite key of its pair and, for
    // panning, the turn keys; turning clears all pan and zoom keys. Pan and turn share mMoveSpeed,
    // so each restarts it at its own start speed.
    uint32_t cleared = 0;
    switch (key) {
    case ForwardKey:
    case BackKey:
        cleared = bits({key == ForwardKey ? BackKey : ForwardKey, TurnRightKey, TurnLeftKey});
        mMoveSpeed = settings.mPanStartSpeed;
        break;
    case LeftKey:
    case RightKey:
        cleared = bits({key == LeftKey ? RightKey : LeftKey, TurnRightKey, TurnLeftKey});
        mMoveSpeed = settings.mPanStartSpeed;
        break;
    case TurnRightKey:
    case TurnLeftKey:
        cleared = bits({ForwardKey, BackKey, LeftKey, RightKey,
                        key == TurnRightKey ? TurnLeftKey : TurnRightKey, ZoomInKey, ZoomOutKey});
        mMoveSpeed = settings.mTurnStartSpeed;
        break;
    case ZoomInKey:
    case ZoomOutKey:
        cleared = bits({TurnRightKey, TurnLeftKey, key == ZoomInKey ? ZoomOutKey : ZoomInKey});
        mZoomSpeed = settings.mZoomStartSpeed;
        break;
    case TiltDownKey:
    case TiltUpKey:
        cleared = bits({key == TiltDownKey ? TiltUpKey : TiltDownKey});
        break;
    }
    // Resetting the held time makes acceleration wait out the delay again after every press.
    mHeldTime = 0.0f;
    mHeldKeys = (mHeldKeys & ~cleared) | Bit(key);
}

// After mCameraAccelerationDelay seconds of holding, speed grows by acceleration per second until
// it reaches top.
void PlanMapCamera::Accelerate(float seconds, float& speed, float top, float acceleration) {
    mHeldTime += seconds;
    if (mHeldTime >= GameSettings::Instance().mCameraAccelerationDelay && speed < top)
        speed = std::min(speed + seconds * acceleration, top);
}

void PlanMapCamera::ZoomIn(float seconds) {
    const float minimum = mSettings.minimumZoom;
    mZoomDistance -= seconds * mZoomSpeed;
    mZoomRatio = minimum > 0.0f ? mZoomDistance / minimum : 1.0f;
    // Clamps at the minimum, where the ratio is exactly 1.
    if (minimum > mZoomDistance) {
        mZoomDistance = minimum;
        mZoomRatio = 1.0f;
    }
}

void PlanMapCamera::ZoomOut(float seconds) {
    mZoomDistance += seconds * mZoomSpeed;
    if (mZoomDistance > mSettings.maximumZoom)
        mZoomDistance = mSettings.maximumZoom;
    mZoomRatio = mSettings.minimumZoom > 0.0f ? mZoomDistance / mSettings.minimumZoom : 1.0f;
}

// f is the ground direction from the eye toward the target. Left and right move along f turned a
// quarter about y, and at most one key of each pair acts. The step scales with mZoomRatio.
void PlanMapCamera::Pan(float seconds) {
    const Vector3 f = Normalised(Vector3(-mViewDirection.x, 0.0f, -mViewDirection.z));
    const float step = seconds * mZoomRatio * mMoveSpeed;
    if (IsKeyHeld(LeftKey))
        mTarget = mTarget + Vector3(-f.z, 0.0f, f.x) * step;
    else if (IsKeyHeld(RightKey))
        mTarget = mTarget + Vector3(f.z, 0.0f, -f.x) * step;
    if (IsKeyHeld(ForwardKey))
        mTarget = mTarget + f * step;
    else if (IsKeyHeld(BackKey))
        mTarget = mTarget - f * step;
}

PlanMapCamera::StepResult PlanMapCamera::Update(float seconds, const Vector3* follow) {
    const GameSettings& settings = GameSettings::Instance();
    StepResult result;
    mCamera->Apply();
    // In 3D, only the forward and back keys act, moving the eye along the look rotation's X axis
    // at the current mMoveSpeed.
    if (!mIs3D) {
        if (mGliding) {
            GlideStep(seconds);
        } else {
            result.followChecked = true;
            float x = 0.0f;
            float y = 0.0f;
            if (follow && WorldToScreen(*follow, x, y)) {
                const auto ix = static_cast<int32_t>(x);
                const auto iy = static_cast<int32_t>(y);
                const auto marginX = static_cast<int32_t>(settings.mCameraFollowMarginX);
                const auto marginY = static_cast<int32_t>(settings.mCameraFollowMarginY);
                // The follow point glides into view only when it projects onto or past the margin
                // of an edge. For example, margin 20 in an 800-wide view triggers at x ≤ 20 or x ≥
                // 780.
                if (ix <= marginX || ix >= mWidth - marginX || iy <= marginY || iy >= mHeight - marginY)
                    GlideTo(*follow);
            }
        }
        if (mHeldKeys != 0) {
            const bool zoomKey = IsKeyHeld(ZoomInKey) || IsKeyHeld(ZoomOutKey);
            if (zoomKey) {
                Accelerate(seconds, mZoomSpeed, settings.mZoomTopSpeed, settings.mZoomAcceleration);
                result.zoomed = true;
            }
            if (IsKeyHeld(ForwardKey) || IsKeyHeld(BackKey) || IsKeyHeld(LeftKey) || IsKeyHeld(RightKey))
                Accelerate(seconds, mMoveSpeed, settings.mPanTopSpeed, settings.mPanAcceleration);
            else if (IsKeyHeld(TurnRightKey) || IsKeyHeld(TurnLeftKey))
                Accelerate(seconds, mMoveSpeed, settings.mTurnTopSpeed, settings.mTurnAcceleration);
            if (IsKeyHeld(ZoomInKey))
                ZoomIn(seconds);
            else if (IsKeyHeld(ZoomOutKey))
                ZoomOut(seconds);
            // Yaw is kept wrapped into 0..kTwoPi.
            if (IsKeyHeld(TurnLeftKey)) {
                mYaw -= seconds * mMoveSpeed;
                if (mYaw < 0.0f)
                    mYaw += kTwoPi;
            } else if (IsKeyHeld(TurnRightKey)) {
                mYaw += seconds * mMoveSpeed;
                if (mYaw > kTwoPi)
                    mYaw -= kTwoPi;
            }
            // Along the ground direction of the view as last placed.
            Pan(seconds);
            if (IsKeyHeld(TiltDownKey)) {
                mTilt = std::max(mTilt - seconds * settings.mTiltSpeed, settings.mMinimumTilt);
                UpdateBaseDirection();
            } else if (IsKeyHeld(TiltUpKey)) {
                mTilt = std::min(mTilt + seconds * settings.mTiltSpeed, settings.mMaximumTilt);
                UpdateBaseDirection();
            }
        }
    } else {
        Vector3 forward;
        mLookRotation.Rotate(forward, Vector3::UnitX);
        if (IsKeyHeld(ForwardKey))
            mEye = mEye + forward * (seconds * mMoveSpeed);
        else if (IsKeyHeld(BackKey))
            mEye = mEye - forward * (seconds * mMoveSpeed);
    }
    Place();
    return result;
}

void PlanMapCamera::GlideStep(float seconds) {
    float step = seconds * mGlideSpeed;
    const float before = mGlideTravelled;
    mGlideTravelled += step;
    // The last step is shortened to land exactly on the goal; for example, distance 10, travelled
    // 9 and step 3 give a final step of 1. Finishing commits the pending level.
    if (mGlideTravelled >= mGlideDistance) {
        mGliding = false;
        step = mGlideDistance - before;
        mGlideTravelled = mGlideDistance;
        mLevels.CommitLevel();
    }
    mTarget = mTarget + mGlideDirection * step;
    Place();
}

// Glides the target vertically to the pending level's height. With no earlier level or nothing
// pending, the camera is only placed again.
void PlanMapCamera::StartLevelGlide(bool hadLevel) {
    const PlanMapLevel* pending = mLevels.GetPending();
    if (hadLevel && pending) {
        mGlideTravelled = 0.0f;
        mGlideDistance = pending->mHeight - mTarget.y;
        mGlideDirection = kUpAxis;
        if (mGlideDistance < 0.0f) {
            mGlideDistance = -mGlideDistance;
            mGlideDirection = Vector3(0.0f, -1.0f, 0.0f);
        }
        mGliding = true;
        mGlideSpeed = mGlideDistance / GameSettings::Instance().mGlideTime;
    }
    Place();
}

void PlanMapCamera::LevelUp() {
    const bool hadLevel = mLevels.GetCurrent() != nullptr;
    mLevels.ChooseLevelUp();
    StartLevelGlide(hadLevel);
}

void PlanMapCamera::LevelDown() {
    const bool hadLevel = mLevels.GetCurrent() != nullptr;
    mLevels.ChooseLevelDown();
    StartLevelGlide(hadLevel);
}

void PlanMapCamera::GoToLevel(float levelNumber) {
    const bool hadLevel = mLevels.GetCurrent() != nullptr;
    mLevels.ChooseLevel(levelNumber);
    StartLevelGlide(hadLevel);
}

// Each glide lasts mGlideTime seconds, since the speed is the distance divided by it. A zero
// distance starts nothing.
void PlanMapCamera::GlideTo(const Vector3& position) {
    mGlideTravelled = 0.0f;
    const Vector3 delta = position - mTarget;
    mGlideDistance = Length(delta);
    if (mGlideDistance == 0.0f)
        return;
    mGlideDirection = delta / mGlideDistance;
    mGliding = true;
    mGlideSpeed = mGlideDistance / GameSettings::Instance().mGlideTime;
}

// Keeps the point's x and z but takes the level's height. The level is chosen now and committed by
// GlideStep when the glide ends.
void PlanMapCamera::MoveViewTo(const Vector3& position, float levelNumber) {
    const PlanMapLevel* level = mLevels.FindLevel(levelNumber);
    if (!level)
        return;
    const Vector3 goal(position.x, level->mHeight, position.z);
    if (Length(goal - mTarget) == 0.0f)
        return;
    mLevels.ChooseLevel(levelNumber);
    GlideTo(goal);
}

// Yaw about y comes first, then pitch about the yawed z axis, so pitch raises or lowers the yawed
// forward (x) axis.
void PlanMapCamera::BuildLookRotation() {
    Quaternion yaw;
    yaw.FromAxisAngle(kUpAxis, mLookYaw);
    Vector3 pitchAxis;
    yaw.Rotate(pitchAxis, Vector3::UnitZ);
    Quaternion pitch;
    pitch.FromAxisAngle(pitchAxis, mLookPitch);
    Quaternion::Multiply(mLookRotation, pitch, yaw);
}

// Returns true only when switching back to plan view, where the camera is placed at once. Entering
// 3D keeps the last plan eye.
bool PlanMapCamera::Toggle() {
    mIs3D = !mIs3D;
    if (mIs3D) {
        const Vector3 d = Normalised(mTarget - mEye);
        mLookYaw = GroundAngle(d.x, d.z, 1.0f, 0.0f);
        if (-d.z < 0.0f)
            mLookYaw = -mLookYaw;
        mLookPitch = -AngleBetween(d, Normalised(Vector3(d.x, 0.0f, d.z)));
        BuildLookRotation();
        return false;
    }
    Vector3 f;
    mLookRotation.Rotate(f, Vector3::UnitX);
    // The 3D forward is forced downward. If it is level, IntersectHorizontalPlane fails and the
    // target stays where it was.
    if (f.y >= 0.0f)
        f.y = -f.y;
    const PlanMapLevel* current = mLevels.GetCurrent();
    IntersectHorizontalPlane(mCamera->mPosition, f, current ? current->mHeight : mTarget.y, mTarget);
    mEye = mTarget + mViewDirection * mZoomDistance;
    // A look straight down has no ground direction: keep the turn.
    if (f.x != 0.0f || f.z != 0.0f) {
        // The plan yaw is measured from +z, unlike the look yaw, which is measured from +x.
        mYaw = GroundAngle(f.x, f.z, 0.0f, 1.0f);
        if (-f.x < 0.0f)
            mYaw = -mYaw;
    }
    Place();
    return true;
}

void PlanMapCamera::MouseLook(int32_t dx, int32_t dy, bool fast) {
    // Half the view's width of movement turns π/3, or 4π/3 when fast. For example, dx 200 on an
    // 800-wide view gives 200 · (π/3) / 400 ≈ 0.52 rad. Negative dy raises the pitch.
    const float k = fast ? 4.0f * kPi / 3.0f : kPi / 3.0f;
    const int32_t halfWidth = mWidth / 2;
    const int32_t halfHeight = mHeight / 2;
    if (dx != 0 && halfWidth != 0)
        mLookYaw += static_cast<float>(dx) * k / static_cast<float>(halfWidth);
    if (dy != 0 && halfHeight != 0)
        mLookPitch += static_cast<float>(-dy) * k / static_cast<float>(halfHeight);
    BuildLookRotation();
}

bool PlanMapCamera::WorldToScreen(const Vector3& point, float& x, float& y) const {
    const Camera& camera = *mCamera;
    const Vector3 relative = point - camera.mPosition;
    const float depth = -Vector3::Dot(relative, camera.mBackAxis);
    // Points on or behind the camera plane have no screen position.
    if (depth <= 0.0f)
        return false;
    // The inverse of the camera's ray through a screen point.
    const float u = -Vector3::Dot(relative, camera.mSideAxis) / depth;
    const float v = Vector3::Dot(relative, camera.mUpAxis) / depth;
    const float* viewport = camera.mViewport;
    x = viewport[0] + (u - camera.mWindowLeft) / (camera.mWindowRight - camera.mWindowLeft) *
                          (viewport[1] - viewport[0] + 1.0f);
    y = viewport[2] + (v - camera.mWindowTop) / (camera.mWindowBottom - camera.mWindowTop) *
                          (viewport[3] - viewport[2] + 1.0f);
    // Also fails when a degenerate window gives a non-finite coordinate.
    return std::isfinite(x) && std::isfinite(y);
}

void PlanMapCamera::ScreenToRay(float x, float y, Vector3& origin, Vector3& direction) const {
    origin = mCamera->mPosition;
    mCamera->ScreenToRay(x, y, direction);
}

bool PlanMapCamera::ScreenToHorizontalPlane(float x, float y, float height, Vector3& point) const {
    Vector3 origin;
    Vector3 direction;
    ScreenToRay(x, y, origin, direction);
    // Only in front of the eye.
    if (direction.y == 0.0f || (height - origin.y) / direction.y < 0.0f)
        return false;
    return IntersectHorizontalPlane(origin, direction, height, point);
}
