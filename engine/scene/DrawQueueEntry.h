#pragma once

#include "foundation/GrowArray.h"
#include "renderer/DeferredDrawQueue.h"
#include "renderer/RenderAttribute.h"

#include <cstdint>

class Drawable;
class Light;

// One deferred draw: the drawable and a snapshot of what it is to be drawn with, taken when it
// was deferred. Entries are reused from frame to frame; a reused entry drops its old references
// only when it is filled again.
struct DrawQueueEntry {
    static constexpr int32_t kLightStep = 5;

    // Squared distance from the camera to the drawable's world sphere at the last flush.
    float mKey = 0.0f;
    // Not owned.
    Drawable* mDrawable = nullptr;
    // The render state in force, one attribute per slot.
    AttributeRef mRenderState[RenderAttribute::kTypeCount];
    DrawPlacement mPlacement;
    uint8_t mPlacementChanged = 0;
    // The lights on the camera's stack, in stack order; not owned.
    GrowArray<Light*> mLights{kLightStep};
};
