#pragma once

#include <cstdint>

#include "renderer/TextureCategories.h"

class Surface;

// One least-recently-used list of a pool: the surfaces of one texture category, linked through
// their own cache links of the pool, most recently used first.
class TextureList {
public:
    TextureList() = default;
    TextureList(const TextureList&) = delete;
    TextureList& operator=(const TextureList&) = delete;
    // Clears the links of every surface still in the list.
    ~TextureList();

    Surface* mFirst = nullptr;
    Surface* mLast = nullptr;
    uint32_t mPoolIndex = 0;
};

// One texture memory: a list per category.
class TexturePool {
public:
    explicit TexturePool(uint32_t index);

    TextureList mLists[texturecategory::kCount];
    uint32_t mIndex = 0;
};

// Decides which surfaces have a device texture in texture memory. A surface that needs one first
// tries to get one outright, then takes over the texture of the least recently used surface of
// its own category, then evicts least recently used surfaces of its own and larger categories,
// and at last is rebuilt at half its size. The device steps belong to the back end.
class TextureCache {
public:
    static constexpr uint32_t kMaxPools = 2;
    // Failed uploads of one surface in a row before MakeResident gives up.
    static constexpr uint32_t kMaxUploadFailures = 4;

    TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    virtual ~TextureCache();

    // Makes the surface resident in the pool and its most recently used surface. False when the
    // surface fits no category, its system copy cannot be built, a copy of 1 by 1 texel still
    // finds no room, or uploads keep failing.
    virtual bool MakeResident(uint32_t poolIndex, Surface* surface, uint8_t setFlag);
    // Evicts the surface's texture from the pool and deletes its system copy; false when it had
    // no system copy.
    virtual bool Release(Surface* surface, TexturePool& pool) = 0;
    virtual bool ReleaseFromPool(Surface* surface, uint32_t poolIndex);
    // Unlinks the surface; false when it has no texture in the pool, else deletes the texture,
    // gives its bytes back to the pool and refreshes the pool's free memory.
    virtual bool Evict(Surface* surface, TexturePool& pool) = 0;
    // The device's texture memory; both 0 and false when the query fails.
    virtual bool QueryMemory(uint32_t& total, uint32_t& free) = 0;
    // Copies the source's system copy into the target's texture of the pool.
    virtual bool Upload(uint32_t poolIndex, Surface* source, Surface* target) = 0;
    // Builds the system copy at the size divisor times the surface's downscale factor and takes
    // the copy's width and height into the surface.
    virtual bool CreateSystemCopy(Surface* surface) = 0;
    // The least recently used surface of the surface's category in the pool, or null.
    virtual Surface* FindReusable(Surface* surface, TexturePool& pool, uint8_t setFlag);
    // False when the surface already has a texture in the pool, has no system copy, or the pool's
    // free memory is below its texture bytes; else makes the texture and takes its bytes.
    virtual bool CreateTexture(uint32_t poolIndex, Surface* surface) = 0;

    // Evicts the least recently used surfaces of the surface's category and then of every larger
    // category of the same half until its texels fit; false when they never do.
    bool MakeRoom(Surface* surface, TexturePool& pool, uint8_t setFlag);
    // Releases every surface of both pools.
    void FlushAll();
    void PushFront(TexturePool& pool, Surface* surface);
    void Unlink(TexturePool& pool, Surface* surface);
    // Takes the surface out of the lists of both pools without touching the device; for a surface
    // that is about to go.
    void Forget(Surface& surface);

    TexturePool& GetPool(uint32_t index) { return mPools[index < kMaxPools ? index : 0]; }

    uint32_t mPoolCount = 1;
    uint32_t mNextPool = 0;
    uint32_t mTotalMemory[kMaxPools] = {0, 0};
    uint32_t mFreeMemory[kMaxPools] = {0, 0};
    TexturePool mPools[kMaxPools];
    // Set by the renderer; the back end multiplies it with a surface's downscale factor.
    uint32_t mSizeDivisor = 1;

private:
    static bool ValidCategory(int32_t category) {
        return category >= 0 && category < texturecategory::kCount;
    }
    // Moves the texture (with its bytes) of the pool from the donor to the surface.
    void TakeOver(uint32_t poolIndex, TexturePool& pool, Surface* donor, Surface* surface);
};
