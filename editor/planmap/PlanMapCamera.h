#pragma once

#include "foundation/maths/Quaternion.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <memory>

class BucketedDrawQueue;
class Camera;
class PlanMapLevelSet;

// The mission's plan-map view settings: zoom distances, the first turn (degrees) and the
// (minimum, maximum) scale pairs of the markers, connectors and icons.
struct PlanMapViewSettings {
    float initialZoom = 2000.0f;
    float minimumZoom = 500.0f;
    float maximumZoom = 4000.0f;
    float initialRotation = 0.0f;
    float waypointScale[2] = {1.0f, 2.5f};
    float connectorScale[2] = {2.5f, 6.0f};
    float iconScale[2] = {1.0f, 2.5f};
};

// The plan map's view: an orbit camera over a target point of the current level (the plan
// view) or a free camera at its eye (the 3D view), with the held camera keys, the glides that
// carry the target to a point or another level, and the projection between the world and the
// plan window's pixels. It owns the renderer's camera and its draw queue.
class PlanMapCamera {
public:
    // The held-key bits, numbered from 1.
    enum Key : uint32_t {
        ForwardKey = 1,
        BackKey = 2,
        LeftKey = 3,
        RightKey = 4,
        TurnRightKey = 5,
        TurnLeftKey = 6,
        ZoomInKey = 7,
        ZoomOutKey = 8,
        TiltDownKey = 9,
        TiltUpKey = 10,
    };
    static constexpr uint32_t Bit(Key key) { return 1u << (static_cast<uint32_t>(key) - 1u); }
    static constexpr float kTwoPi = 6.283185307178f;
    static constexpr float kFarPlane = 20000.0f;
    static constexpr float kNearPlane = 5.0f;
    // Taken as radians by the camera: a view about 58 degrees wide.
    static constexpr float kFieldOfView = 45.0f;

    PlanMapCamera(PlanMapLevelSet& levels, const PlanMapViewSettings& settings);
    PlanMapCamera(const PlanMapCamera&) = delete;
    PlanMapCamera& operator=(const PlanMapCamera&) = delete;
    ~PlanMapCamera();

    // Viewport, projection and up vector; screenX and screenY are where the viewport's corner
    // lies on the screen (the centre of the mouse look is taken from them).
    void Setup(int32_t originX, int32_t originY, int32_t width, int32_t height, int32_t screenX,
               int32_t screenY);
    // The target over the middle of the current level, the zoom ratio, the camera placed.
    void Reset();
    struct StepResult {
        // The follow point was looked at (no glide was under way): a follow request is spent.
        bool followChecked = false;
        // The zoom distance changed: the icon scales follow it.
        bool zoomed = false;
    };
    // One frame of s seconds. follow, when given, is a point that is glided to when it projects
    // within the margins of the view's edge.
    StepResult Update(float seconds, const Vector3* follow);
    // Hands eye and target (plan view) or eye and rotation (3D view) to the camera.
    void Place();
    // Flips between the plan view and the 3D view; true when it went back to the plan view.
    bool Toggle();
    void OnKey(Key key, bool pressed);
    // The mouse moved the view by (dx, dy) pixels from the view's centre while looking.
    void MouseLook(int32_t dx, int32_t dy, bool fast);

    void LevelUp();
    void LevelDown();
    void GoToLevel(float levelNumber);
    // A glide to the point on the level of that number; a number no level has keeps the view.
    void MoveViewTo(const Vector3& position, float levelNumber);
    // A glide to the point; the point where the target stands starts nothing.
    void GlideTo(const Vector3& position);

    // Where the zoom distance lies between its minimum (0) and maximum (1); 0 for an empty range.
    float ZoomFraction() const;

    // Screen pixels of a world point with the camera as last placed; false behind the eye.
    bool WorldToScreen(const Vector3& point, float& x, float& y) const;
    // The eye and the direction (not normalised) through a screen point.
    void ScreenToRay(float x, float y, Vector3& origin, Vector3& direction) const;
    // Where the ray through the screen point meets the plane y = height; false when it does not.
    bool ScreenToHorizontalPlane(float x, float y, float height, Vector3& point) const;

    Camera& GetCamera() { return *mCamera; }
    const Camera& GetCamera() const { return *mCamera; }
    BucketedDrawQueue& GetDrawQueue() { return *mDrawQueue; }
    const PlanMapViewSettings& GetSettings() const { return mSettings; }
    bool IsKeyHeld(Key key) const { return (mHeldKeys & Bit(key)) != 0; }

    // The view's state, as the widget's fields.
    Vector3 mTarget{0.0f, 0.0f, 0.0f};
    Vector3 mEye{0.0f, 0.0f, 0.0f};
    Vector3 mViewDirection{0.0f, 0.0f, 0.0f};
    float mZoomDistance = 0.0f;
    float mYaw = 0.0f;
    float mMoveSpeed = 0.0f;
    float mZoomSpeed = 0.0f;
    float mZoomRatio = 1.0f;
    float mHeldTime = 0.0f;
    Vector3 mBaseDirection{0.0f, 0.0f, 0.0f};
    float mTilt = 0.0f;
    bool mLookDragging = false;
    float mLookYaw = 0.0f;
    float mLookPitch = 0.0f;
    int32_t mViewCentreX = 0;
    int32_t mViewCentreY = 0;
    Quaternion mLookRotation;
    float mGlideDistance = 0.0f;
    float mGlideTravelled = 0.0f;
    Vector3 mGlideDirection{0.0f, 0.0f, 0.0f};
    bool mGliding = false;
    float mGlideSpeed = 0.0f;
    uint32_t mHeldKeys = 0;
    bool mIs3D = false;
    int32_t mWidth = 0;
    int32_t mHeight = 0;

private:
    void GlideStep(float seconds);
    // A glide of the target's height to the pending level's.
    void StartLevelGlide(bool hadLevel);
    void Accelerate(float seconds, float& speed, float top, float acceleration);
    void ZoomIn(float seconds);
    void ZoomOut(float seconds);
    void Pan(float seconds);
    void UpdateBaseDirection();
    void UpdateViewDirection();
    void BuildLookRotation();

    PlanMapLevelSet& mLevels;
    PlanMapViewSettings mSettings;
    std::unique_ptr<Camera> mCamera;
    std::unique_ptr<BucketedDrawQueue> mDrawQueue;
};

// Where the line from origin along direction meets the plane y = height; false (point untouched)
// when the line runs level.
bool IntersectHorizontalPlane(const Vector3& origin, const Vector3& direction, float height, Vector3& point);
