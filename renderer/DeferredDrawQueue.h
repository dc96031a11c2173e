#pragma once

#include <cstdint>

#include "foundation/maths/Vector3.h"

class Camera;
class Drawable;
class RenderStateManager;

// Where a deferred part is placed: the renderer's copy of a scene object's placement.
struct DrawPlacement {
    static constexpr int32_t kByTransform = 0;
    static constexpr int32_t kByMatrix = 1;

    // Any other mode places nothing.
    int32_t mMode = kByTransform;
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    // Rotation rows.
    float mRotation[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    float mScale = 1.0f;
    // Row by row.
    float mMatrix[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                         0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
};

// The queue of parts that must be drawn back to front, after the rest of the frame. The scene
// implements it (its draw queues); the camera only hands parts on. A part is the scene's
// Drawable: the renderer passes the pointer through and never looks inside it.
class DeferredDrawQueue {
public:
    virtual ~DeferredDrawQueue() = default;

    // Empties the queue.
    virtual void Clear() = 0;
    // Queue the part with its placement, a snapshot of the manager's render states and a copy
    // of the camera's light stack. matrix: 16 values row by row (placement mode 1); rotation:
    // nine values, the rows of the rotation (placement mode 0).
    virtual bool AddWithMatrix(Camera& camera, Drawable& part, const float matrix[16],
                               RenderStateManager& states) = 0;
    virtual bool AddWithTransform(Camera& camera, Drawable& part, const Vector3& position,
                                  const float rotation[9], float scale, RenderStateManager& states) = 0;
    // Draws the entries far to near from the camera's position, each between pushes and pops of
    // its own lights, then empties the queue.
    virtual void Flush(Camera& camera) = 0;

    // The program-wide queue that new cameras use; set by the scene at start-up, null until then.
    static DeferredDrawQueue* Default() { return sDefault; }
    static void SetDefault(DeferredDrawQueue* queue) { sDefault = queue; }

private:
    static inline DeferredDrawQueue* sDefault = nullptr;
};
