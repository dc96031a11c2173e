#pragma once

#include <cstdint>

#include "foundation/GrowArray.h"

class Surface;

// A flip-book texture: the frames in display order, frame 0 the owner itself. It does not own
// its surfaces.
struct AnimatedSurface {
    Surface* mOwner = nullptr;
    GrowArray<Surface*> mFrames{1};
    // 0 loop, 1 back and forth; any other mode never advances.
    uint32_t mMode = 0;
    // Seconds per frame.
    float mFrameTime = 1.0f;
    float mElapsed = 0.0f;
    uint8_t mForward = 1;
    int32_t mCurrentFrame = 0;

    // Adds the time; moves on while more than a frame time has gathered (a frame shows for at
    // least its frame time) and marks the owner's frame as changed when it moved.
    void Update(float seconds);
};

// The animated textures of the renderer. When the texture cache next loads an owner whose frame
// changed, it also loads the animation's current frame into the owner's texture.
class AnimatedSurfaceList {
public:
    AnimatedSurfaceList();
    ~AnimatedSurfaceList();
    AnimatedSurfaceList(const AnimatedSurfaceList&) = delete;
    AnimatedSurfaceList& operator=(const AnimatedSurfaceList&) = delete;

    // A new entry whose frames hold the owner alone; the caller appends the further frames.
    AnimatedSurface* Add(Surface* owner, uint32_t mode, float frameTime);
    AnimatedSurface* Find(const Surface* owner) const;
    // Uploads the current frame of the surface's animation into the surface's texture of the
    // pool; false when the surface owns no animation or there is no texture cache.
    bool LoadCurrentFrame(Surface* owner, uint32_t pool);
    void Update(float seconds);
    void Clear();

    uint32_t Count() const { return static_cast<uint32_t>(mEntries.Count()); }
    AnimatedSurface* Entry(uint32_t index) const { return mEntries[static_cast<int32_t>(index)]; }

private:
    GrowArray<AnimatedSurface*> mEntries{1};
};
