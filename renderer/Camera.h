#pragma once

#include <cstdint>

#include "foundation/GrowArray.h"
#include "foundation/maths/Plane.h"
#include "foundation/maths/Quaternion.h"
#include "foundation/maths/Vector3.h"
#include "renderer/RenderStateManager.h"

class BoundingSphere;
class DeferredDrawQueue;
class Drawable;
class Light;
class Room;
struct DrawPlacement;

// A view of the scene: eye, orientation or target, field of view, aspect, near and far, and the
// viewport. It derives the view axes, the view window at unit distance and six world-space
// frustum planes, and owns the clip-plane stack a frame is drawn with: objects test their
// spheres against the enabled planes, planes that hold an object wholly are switched off for
// it, and the scene's portal drawing pushes and pops further planes. It also carries the
// frame's render-state manager, a light stack and the deferred draw queue.
class Camera {
public:
    static constexpr uint32_t kFrustumPlanes = 6;
    // The stack's slots; the marks of CullSphere have one byte per slot.
    static constexpr uint32_t kMaxPlanes = 16;

    Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;
    ~Camera() = default;

    // Axes, view window and the six frustum planes from the view settings.
    void Update();
    // Update (when mAutoUpdate is set), hands the view to the renderer, makes this the current
    // camera and resets the render-state manager.
    void Apply();

    // True when the sphere lies wholly outside an enabled plane (s <= -r), tested from the top
    // slot down; until then every enabled plane that holds it wholly (s >= r) is switched off and
    // marked. Callers run RestoreClipPlanes with the same marks afterwards, culled or not.
    bool CullSphere(const BoundingSphere& sphere, uint8_t marks[kMaxPlanes]);
    void RestoreClipPlanes(uint8_t marks[kMaxPlanes]);
    // Hands the enabled planes, in slot order, to the renderer.
    void ApplyClipPlanes();
    // A world-space plane on top of the stack, enabled; the caller keeps it. A full stack
    // refuses the plane (false): what is drawn until the matching pop is drawn without it.
    bool PushClipPlane(Plane* plane);
    // The plane of the matching push, or null when that push was refused or nothing was pushed.
    // The camera's own six planes are never popped.
    Plane* PopClipPlane();

    // The light goes on the stack and on in the renderer's light manager.
    void PushLight(Light* light);
    // The top light, switched off; null on an empty stack.
    Light* PopLight();

    // World direction from the eye through a screen point, not normalised.
    void ScreenToRay(float x, float y, Vector3& out) const;
    // Screen x, screen y, depth and 1 through the global renderer; false without one.
    static bool ProjectPoint(const Vector3& point, float out[4]);

    void ClearDeferred();
    void FlushDeferred();
    // Queues the part with the placement and the frame's render states; false without a queue,
    // without a placement or for a mode that places nothing.
    bool DeferDraw(Drawable& part, const DrawPlacement* placement);

    RenderStateManager& GetRenderState() { return mRenderState; }
    const Vector3& GetPosition() const { return mPosition; }
    uint32_t LightCount() const { return static_cast<uint32_t>(mLights.Count()); }
    Light* GetLight(uint32_t index) const { return mLights[static_cast<int32_t>(index)]; }
    const Plane& FrustumPlane(uint32_t slot) const { return mFrustum[slot]; }
    Plane* GetPlane(uint32_t slot) const { return mPlanes[slot]; }
    const Plane* const* ActivePlanes() const { return mActivePlanes; }

    // The room the camera stands in; the scene's portal walk starts there. The renderer never
    // looks into it.
    Room* mRoom = nullptr;
    uint8_t mDeferDrawing = 0;
    DeferredDrawQueue* mDrawQueue;
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Quaternion mOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3 mUp{0.0f, 0.0f, 1.0f};
    Vector3 mTarget{100.0f, 0.0f, 0.0f};
    uint8_t mLookAt = 0;
    Vector3 mViewPoint{1.0f, 0.0f, 0.0f};
    Vector3 mBackAxis{-1.0f, 0.0f, 0.0f};
    Vector3 mUpAxis{0.0f, 0.0f, 1.0f};
    Vector3 mSideAxis{0.0f, 1.0f, 0.0f};
    uint8_t mAutoUpdate = 1;
    float mFieldOfView = 1.5707964f;
    float mAspect = 4.0f / 3.0f;
    float mWindowLeft = -1.0f;
    float mWindowRight = 1.0f;
    float mWindowTop = 0.75f;
    float mWindowBottom = -0.75f;
    float mNear = 1.0f;
    float mFar = 10000.0f;
    // x0, x1, y0, y1 in pixels.
    float mViewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    // The scene's portal drawing switches slots on and off through these directly.
    uint32_t mPlaneCount = kFrustumPlanes;
    uint32_t mEnabledCount = kFrustumPlanes;
    uint8_t mPlaneEnabled[kMaxPlanes] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

private:
    // Slots in use, kept within the stack whatever the fields above were set to.
    uint32_t UsedSlots() const { return mPlaneCount < kMaxPlanes ? mPlaneCount : kMaxPlanes; }

    Plane mFrustum[kFrustumPlanes];
    Plane* mPlanes[kMaxPlanes] = {};
    const Plane* mActivePlanes[kMaxPlanes] = {};
    // Pushes refused because the stack was full, answered first by the pops that match them.
    uint32_t mRefusedPushes = 0;
    RenderStateManager mRenderState;
    GrowArray<Light*> mLights;
};
