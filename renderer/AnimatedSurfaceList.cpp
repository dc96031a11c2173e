/*
 * Keeps a list of flip-book animations that it owns (it creates them in Add and deletes them in
 * Clear) and advances each one with the frame's elapsed seconds. An animation that moves to
 * another frame sets its owner surface's frame-changed flag. LoadCurrentFrame then finds the
 * animation by its owner and uploads the chosen frame's surface through the global renderer's
 * texture cache into the owner's texture.
 */
#include "renderer/AnimatedSurfaceList.h"

#include <cmath>
#include <new>

#include "renderer/Renderer.h"
#include "renderer/Surface.h"
#include "renderer/TextureCache.h"
#include "renderer/TextureManager.h"

void AnimatedSurface::Update(float seconds) {
    const int32_t count = mFrames.Count();
    // Single-frame animations return before the time is added, so they never build up elapsed
    // time.
    if (count < 2 || mOwner == nullptr)
        return;
    mElapsed += seconds;
    // A frame time of 0 or below would never use the time up.
    if (!(mFrameTime > 0.0f) || (mMode != 0 && mMode != 1))
        return;
    // Whole cycles bring back the same frame and direction; dropping them keeps a long pause from
    // stepping for ever (or not at all, once the time dwarfs the frame time in a float).
    const int32_t period = mMode == 0 ? count : 2 * (count - 1);
    const float cycle = mFrameTime * static_cast<float>(period);
    if (mElapsed > 2.0f * cycle)
        mElapsed = cycle + std::fmod(mElapsed, cycle);
    bool changed = false;
    // The comparison is strict, so exactly one frame time gathered does not yet step.
    while (mElapsed > mFrameTime) {
        if (mMode == 0) {
            if (++mCurrentFrame >= count)
                mCurrentFrame = 0;
        } else if (mForward != 0) {
            if (++mCurrentFrame >= count) {
                // The turn at the far end goes straight to the second-last frame, so the last
                // frame is not shown twice. With 4 frames, the step past 3 lands on 2.
                mCurrentFrame = count - 2 < 0 ? 0 : count - 2;
                mForward = 0;
            }
        } else {
            if (--mCurrentFrame < 0) {
                mCurrentFrame = count < 2 ? 0 : 1;
                mForward = 1;
            }
        }
        mElapsed -= mFrameTime;
        changed = true;
    }
    if (changed)
        mOwner->mFrameChanged = 1;
}

AnimatedSurfaceList::AnimatedSurfaceList() = default;

AnimatedSurfaceList::~AnimatedSurfaceList() {
    Clear();
}

AnimatedSurface* AnimatedSurfaceList::Add(Surface* owner, uint32_t mode, float frameTime) {
    auto* entry = new AnimatedSurface;
    entry->mOwner = owner;
    entry->mMode = mode;
    entry->mFrameTime = frameTime;
    // If either append fails, the entry is deleted before the throw, so neither the list nor the
    // caller holds it.
    if (!entry->mFrames.Append(owner) || !mEntries.Append(entry)) {
        delete entry;
        throw std::bad_alloc();
    }
    return entry;
}

// Linear search that returns the first entry with this owner.
AnimatedSurface* AnimatedSurfaceList::Find(const Surface* owner) const {
    for (AnimatedSurface* entry : mEntries) {
        if (entry->mOwner == owner)
            return entry;
    }
    return nullptr;
}

bool AnimatedSurfaceList::LoadCurrentFrame(Surface* owner, uint32_t pool) {
    AnimatedSurface* entry = Find(owner);
    if (entry == nullptr || gRenderer == nullptr || gRenderer->GetTextureManager() == nullptr)
        return false;
    TextureCache* cache = gRenderer->GetTextureManager()->GetCache();
    if (cache == nullptr)
        return false;
    const int32_t index = entry->mCurrentFrame;
    // An index outside the frames, or a null frame, falls back to the owner surface itself.
    Surface* frame = index >= 0 && index < entry->mFrames.Count() ? entry->mFrames[index] : entry->mOwner;
    return cache->Upload(pool, frame != nullptr ? frame : entry->mOwner, entry->mOwner);
}

void AnimatedSurfaceList::Update(float seconds) {
    for (AnimatedSurface* entry : mEntries)
        entry->Update(seconds);
}

void AnimatedSurfaceList::Clear() {
    for (AnimatedSurface* entry : mEntries)
        delete entry;
    // Emptying the list after the deletes lets the destructor's own Clear run without deleting
    // anything a second time.
    mEntries.SetSize(0);
}
