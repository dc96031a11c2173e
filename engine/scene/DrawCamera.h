#pragma once

#include <cstdint>

class BoundingSphere;
class Drawable;
class RenderObject;
class RenderStateManager;

// What a drawable asks of the camera it is drawn for: the sphere test against the camera's
// clip planes, handing the active planes to the renderer, the frame's render-state manager and
// deferred drawing. The scene owns this seam so that the renderer's camera, which knows nothing
// of the scene's draw queues, is reached through a thin adapter, and so that tests can record
// the calls.
class DrawCamera {
public:
    virtual ~DrawCamera() = default;

    // True when the sphere lies wholly outside an active plane. Planes that hold it wholly are
    // switched off and marked in the 16 marks; RestoreClipPlanes switches them back on.
    virtual bool CullSphere(const BoundingSphere& sphere, uint8_t marks[16]) = 0;
    virtual void RestoreClipPlanes(uint8_t marks[16]) = 0;
    virtual void ApplyClipPlanes() = 0;
    virtual RenderStateManager& GetRenderState() = 0;
    // The number of clip planes still switched on.
    virtual uint32_t ActiveClipPlaneCount() const = 0;
    // Whether parts marked deferred go to the draw queue instead of being drawn at once.
    virtual bool DefersDrawing() const = 0;
    // Queues the part with the placement of the object and the render state in force; false
    // without a queue or for a placement mode that places nothing.
    virtual bool DeferDraw(Drawable& part, const RenderObject& placement) = 0;
};
