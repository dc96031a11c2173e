/*
 * Implements the deferred-draw queue. AddWithMatrix and AddWithTransform snapshot a drawable into
 * the next entry, along with the caller's render state and the camera's lights. Flush later keys
 * the entries by squared distance from the camera, sorts them farthest first and draws each
 * through DrawEntry. Around DrawAll, Flush saves the camera's requested render state and its
 * lights, restores both afterwards and then empties the queue. An entry is counted only after an
 * add has filled in its placement, so a failed add leaves the count as it was.
 */
#include "engine/scene/DrawQueue.h"

#include "engine/scene/BodyCount.h"
#include "engine/scene/Drawable.h"
#include "foundation/maths/BoundingSphere.h"
#include "renderer/Camera.h"
#include "renderer/RenderStateManager.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <utility>

// The lambda runs only on the first call, so the queue is installed as the default once; every
// later call just returns the same object.
DrawQueue& DrawQueue::Global() {
    static DrawQueue queue;
    static const bool installed = [] {
        DeferredDrawQueue::SetDefault(&queue);
        return true;
    }();
    (void)installed;
    return queue;
}

void DrawQueue::Clear() {
    mEntryCount = 0;
}

// Grows the array to hold the entry but does not count it; the caller counts it after setting the
// placement, so on a null return the half-filled slot is reused by the next add.
DrawQueueEntry* DrawQueue::NextEntry(Camera& camera, Drawable& drawable, RenderStateManager& states) {
    if (!GrowToAtLeast(mEntries, uint64_t{mEntryCount} + 1))
        return nullptr;
    DrawQueueEntry& entry = mEntries[static_cast<int32_t>(mEntryCount)];
    entry.mDrawable = &drawable;
    // The state in force is what was last applied: a part drawn without setting its own state
    // uses the one the part before it applied.
    for (uint32_t slot = 0; slot < RenderAttribute::kTypeCount; ++slot)
        entry.mRenderState[slot].Reset(states.Current(slot));
    const uint32_t lights = camera.LightCount();
    if (!entry.mLights.SetSize(static_cast<int32_t>(lights)))
        return nullptr;
    for (uint32_t i = 0; i < lights; ++i)
        entry.mLights[static_cast<int32_t>(i)] = camera.GetLight(i);
    entry.mPlacementChanged = 1;
    return &entry;
}

bool DrawQueue::AddWithMatrix(Camera& camera, Drawable& drawable, const float matrix[16],
                              RenderStateManager& states) {
    DrawQueueEntry* entry = NextEntry(camera, drawable, states);
    if (entry == nullptr)
        return false;
    entry->mPlacement.mMode = DrawPlacement::kByMatrix;
    std::copy_n(matrix, 16, entry->mPlacement.mMatrix);
    ++mEntryCount;
    return true;
}

bool DrawQueue::AddWithTransform(Camera& camera, Drawable& drawable, const Vector3& position,
                                 const float rotation[9], float scale, RenderStateManager& states) {
    DrawQueueEntry* entry = NextEntry(camera, drawable, states);
    if (entry == nullptr)
        return false;
    entry->mPlacement.mMode = DrawPlacement::kByTransform;
    entry->mPlacement.mPosition = position;
    std::copy_n(rotation, 9, entry->mPlacement.mRotation);
    entry->mPlacement.mScale = scale;
    ++mEntryCount;
    return true;
}

void DrawQueue::Flush(Camera& camera) {
    if (mEntryCount == 0)
        return;
    // Keys come from the camera's position at flush time, not at deferral, so entries are ordered
    // by where the camera is now.
    for (uint32_t i = 0; i < mEntryCount; ++i) {
        DrawQueueEntry& entry = mEntries[static_cast<int32_t>(i)];
        entry.mKey = DistanceSquared(camera.GetPosition(), entry.mDrawable->mWorldSphere.centre);
    }
    Sort(camera);

    RenderStateManager& states = camera.GetRenderState();
    // Saves the requested state, not the applied one, so the caller's request survives the
    // entries' SetRequested calls; it is put back as a request afterwards and not applied here.
    for (uint32_t slot = 0; slot < RenderAttribute::kTypeCount; ++slot)
        mSavedState[slot].Reset(states.Requested(slot));

    // The camera's lights go off while the entries draw, so that each entry is lit by exactly
    // the lights of its deferral; they come back on, in their order, afterwards.
    const uint32_t lights = GrowToAtLeast(mSavedLights, camera.LightCount()) ? camera.LightCount() : 0;
    // When the save array cannot grow, lights is 0: the camera's lights then stay on and light
    // every entry in addition to its own.
    for (uint32_t i = 0; i < lights; ++i)
        mSavedLights[static_cast<int32_t>(i)] = camera.GetLight(i);
    for (uint32_t i = 0; i < lights; ++i)
        camera.PopLight();

    DrawAll(camera);

    for (uint32_t i = 0; i < lights; ++i)
        camera.PushLight(mSavedLights[static_cast<int32_t>(i)]);
    for (uint32_t slot = 0; slot < RenderAttribute::kTypeCount; ++slot)
        states.SetRequested(slot, mSavedState[slot].Get());
    // Emptied only after drawing; the drawn entries keep their references until they are filled
    // again.
    mEntryCount = 0;
}

void DrawQueue::Sort(Camera&) {
    // An exchange sort: equal keys are never exchanged with each other.
    for (uint32_t i = 0; i + 1 < mEntryCount; ++i) {
        for (uint32_t j = i + 1; j < mEntryCount; ++j) {
            DrawQueueEntry& a = mEntries[static_cast<int32_t>(i)];
            DrawQueueEntry& b = mEntries[static_cast<int32_t>(j)];
            // Swapping whenever the earlier key is smaller leaves the largest remaining key at i:
            // keys 4, 9, 1 become 9, 4, 1 after i = 0 and stay so for i = 1.
            if (a.mKey < b.mKey)
                std::swap(a, b);
        }
    }
}

void DrawQueue::DrawAll(Camera& camera) {
    for (uint32_t i = 0; i < mEntryCount; ++i)
        DrawEntry(camera, mEntries[static_cast<int32_t>(i)]);
}

void DrawQueue::EmptyHook() {}

void DrawQueue::DrawEntry(Camera& camera, DrawQueueEntry& entry) {
    // Without a renderer the placement is skipped but the state and lights are still set; a mode
    // other than the two sets no world transform.
    if (gRenderer != nullptr) {
        const DrawPlacement& placement = entry.mPlacement;
        if (placement.mMode == DrawPlacement::kByTransform)
            gRenderer->SetWorldTransform(placement.mPosition, placement.mRotation, placement.mScale);
        else if (placement.mMode == DrawPlacement::kByMatrix)
            gRenderer->SetWorldMatrix(placement.mMatrix);
    }
    RenderStateManager& states = camera.GetRenderState();
    for (uint32_t slot = 0; slot < RenderAttribute::kTypeCount; ++slot)
        states.SetRequested(slot, entry.mRenderState[slot].Get());
    // Applied before the lights are pushed and the drawable drawn, so the entry draws under the
    // state captured at its deferral.
    states.Apply();

    const int32_t lights = entry.mLights.Count();
    for (int32_t i = 0; i < lights; ++i)
        camera.PushLight(entry.mLights[i]);
    if (entry.mDrawable != nullptr)
        entry.mDrawable->DrawImmediate(camera);
    for (int32_t i = 0; i < lights; ++i)
        camera.PopLight();
    // Drops the entry's light pointers once it is drawn, so a reused entry starts with none.
    entry.mLights.SetSize(0);
}
