#pragma once

#include "engine/scene/DrawQueueEntry.h"
#include "foundation/GrowArray.h"
#include "renderer/DeferredDrawQueue.h"
#include "renderer/RenderAttribute.h"

#include <cstdint>

class Camera;
class Drawable;
class RenderStateManager;

// The camera's queue of drawables that must be drawn after everything else, far to near. Each
// entry keeps the placement, render state and lights of its deferral; a flush sorts the entries
// by their squared distance from the camera at that moment, draws the farthest first, each with
// its own state and lights, and then gives the camera back its render state and lights.
class DrawQueue : public DeferredDrawQueue {
public:
    DrawQueue() = default;
    DrawQueue(const DrawQueue&) = delete;
    DrawQueue& operator=(const DrawQueue&) = delete;
    ~DrawQueue() override = default;

    // The program-wide queue, every new camera's queue unless another is set. The first call
    // makes it and installs it as the renderer's default queue; it lives until exit.
    static DrawQueue& Global();

    // The entries keep their references until they are reused or the queue goes.
    void Clear() override;
    bool AddWithMatrix(Camera& camera, Drawable& drawable, const float matrix[16],
                       RenderStateManager& states) override;
    bool AddWithTransform(Camera& camera, Drawable& drawable, const Vector3& position,
                          const float rotation[9], float scale, RenderStateManager& states) override;
    void Flush(Camera& camera) override;

    // Orders the entries in use, farthest first.
    virtual void Sort(Camera& camera);
    virtual void DrawAll(Camera& camera);
    virtual void EmptyHook();

    // Placement, render state and lights of the entry, the drawable's DrawImmediate, and the
    // entry's lights off again.
    void DrawEntry(Camera& camera, DrawQueueEntry& entry);

    uint32_t EntryCount() const { return mEntryCount; }
    const DrawQueueEntry& Entry(uint32_t index) const { return mEntries[static_cast<int32_t>(index)]; }

protected:
    // The next free entry, with the drawable, the render state and the camera's lights taken;
    // null when the array cannot grow.
    DrawQueueEntry* NextEntry(Camera& camera, Drawable& drawable, RenderStateManager& states);

    AttributeRef mSavedState[RenderAttribute::kTypeCount];
    uint32_t mEntryCount = 0;
    GrowArray<DrawQueueEntry> mEntries;
    // The camera's lights while a flush runs; reused.
    GrowArray<Light*> mSavedLights;
};
