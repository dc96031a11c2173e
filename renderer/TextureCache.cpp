/*
 * Keeps, for each of two texture pools, one doubly linked least-recently-used list of surfaces per
 * texture category. The links live in the surfaces and are indexed by pool. The tail of a list is
 * its least recently used surface, which FindReusable and MakeRoom take first. MakeResident gives
 * a surface a texture in a pool. It first tries to create one; failing that it borrows the oldest
 * texture of the category, evicts older textures, borrows with the set flag's category, or halves
 * the system copy. Finally it files the surface at the front of its list.
 */
#include "renderer/TextureCache.h"

#include "renderer/Renderer.h"
#include "renderer/Surface.h"

// The list does not own its surfaces; it only clears their links so that none points into a list
// that is gone.
TextureList::~TextureList() {
    Surface* surface = mFirst;
    while (surface != nullptr) {
        Surface* next = surface->mCacheNext[mPoolIndex];
        surface->mCacheNext[mPoolIndex] = nullptr;
        surface->mCachePrevious[mPoolIndex] = nullptr;
        surface = next;
    }
}

TexturePool::TexturePool(uint32_t index) : mIndex(index) {
    for (TextureList& list : mLists)
        list.mPoolIndex = index;
}

TextureCache::TextureCache() : mPools{TexturePool(0), TexturePool(1)} {}

TextureCache::~TextureCache() = default;

void TextureCache::PushFront(TexturePool& pool, Surface* surface) {
    const uint32_t p = pool.mIndex;
    const int32_t category = surface->mCategory[p];
    // A surface with no valid category for the pool is filed in no list.
    if (!ValidCategory(category))
        return;
    TextureList& list = pool.mLists[category];
    surface->mCacheNext[p] = list.mFirst;
    surface->mCachePrevious[p] = nullptr;
    if (list.mFirst == nullptr)
        list.mLast = surface;
    else
        list.mFirst->mCachePrevious[p] = surface;
    list.mFirst = surface;
}

void TextureCache::Unlink(TexturePool& pool, Surface* surface) {
    const uint32_t p = pool.mIndex;
    const int32_t category = surface->mCategory[p];
    if (!ValidCategory(category))
        return;
    TextureList& list = pool.mLists[category];
    Surface* previous = surface->mCachePrevious[p];
    Surface* next = surface->mCacheNext[p];
    // Handles a surface at the head, the tail, both or the middle. Cleared links make a second
    // Unlink of the same surface change nothing.
    if (list.mLast == surface)
        list.mLast = previous;
    if (list.mFirst == surface)
        list.mFirst = next;
    if (previous != nullptr)
        previous->mCacheNext[p] = next;
    if (next != nullptr)
        next->mCachePrevious[p] = previous;
    surface->mCacheNext[p] = nullptr;
    surface->mCachePrevious[p] = nullptr;
}

void TextureCache::Forget(Surface& surface) {
    for (TexturePool& pool : mPools)
        Unlink(pool, &surface);
}

bool TextureCache::ReleaseFromPool(Surface* surface, uint32_t poolIndex) {
    if (surface == nullptr || poolIndex >= kMaxPools)
        return false;
    return Release(surface, mPools[poolIndex]);
}

Surface* TextureCache::FindReusable(Surface* surface, TexturePool& pool, uint8_t setFlag) {
    const int32_t category = surface->GetTextureCategory(setFlag);
    if (!ValidCategory(category))
        return nullptr;
    // The tail is the least recently used texture of that category, or null when the list is
    // empty.
    return pool.mLists[category].mLast;
}

void TextureCache::TakeOver(uint32_t poolIndex, TexturePool& pool, Surface* donor, Surface* surface) {
    Unlink(pool, donor);
    // The surface takes the donor's texture and byte size; the donor is left with no texture in
    // this pool.
    surface->mTexture[poolIndex] = donor->mTexture[poolIndex];
    surface->mTextureBytes = donor->mTextureBytes;
    donor->mTexture[poolIndex] = nullptr;
}

bool TextureCache::MakeRoom(Surface* surface, TexturePool& pool, uint8_t setFlag) {
    // Two bytes per texel: 256 by 256 needs 131072.
    const uint64_t needed = uint64_t{surface->mWidth} * surface->mHeight * 2;
    const int32_t category = surface->GetTextureCategory(setFlag);
    // Without the set flag only the first half of the categories is searched, from the surface's
    // own category upward.
    const int32_t top = setFlag != 0 ? texturecategory::kCount - 1 : texturecategory::kPerHalf - 1;
    if (!ValidCategory(category) || category > top)
        return false;
    for (int32_t c = category; c <= top; ++c) {
        TextureList& list = pool.mLists[c];
        while (Surface* oldest = list.mLast) {
            Evict(oldest, pool);
            // A back end that failed to unlink must not hold the loop on the same surface.
            if (list.mLast == oldest)
                Unlink(pool, oldest);
            if (mFreeMemory[pool.mIndex] >= needed)
                return true;
        }
    }
    return false;
}

bool TextureCache::MakeResident(uint32_t poolIndex, Surface* surface, uint8_t setFlag) {
    if (surface == nullptr || poolIndex >= kMaxPools)
        return false;
    TexturePool& pool = mPools[poolIndex];
    if (surface->mTexture[poolIndex] != nullptr) {
        if (surface->mUploadPending != 0) {
            Upload(poolIndex, surface, surface);
            surface->mUploadPending = 0;
        }
    } else {
        const int32_t category = surface->GetTextureCategory(setFlag);
        if (!ValidCategory(category))
            return false;
        surface->mCategory[poolIndex] = category;
        if (surface->mSystemCopy == nullptr && !CreateSystemCopy(surface))
            return false;
        uint32_t failedUploads = 0;
        for (;;) {
            if (!CreateTexture(poolIndex, surface)) {
                // The fallbacks run in order: borrow the oldest texture of the same category, free
                // memory and retry, borrow with the set flag's category, or halve the system copy
                // and retry.
                if (Surface* donor = FindReusable(surface, pool, 0)) {
                    TakeOver(poolIndex, pool, donor, surface);
                } else if (MakeRoom(surface, pool, 0)) {
                    continue;
                } else if (Surface* other = FindReusable(surface, pool, 1)) {
                    TakeOver(poolIndex, pool, other, surface);
                } else {
                    // Halving stops at one texel: a copy that cannot shrink will never fit.
                    if ((surface->mWidth <= 1 && surface->mHeight <= 1) || surface->mDownscale >= 0x80000000u)
                        return false;
                    Release(surface, pool);
                    // Repeated failures keep doubling the factor, 1, 2, 4 and so on, until the
                    // size or the cap stops it.
                    surface->mDownscale *= 2;
                    if (!CreateSystemCopy(surface))
                        return false;
                    // The smaller copy belongs to a smaller category; filed under the old one, its
                    // texture would later be handed to a surface it is too small for.
                    const int32_t smaller = surface->GetTextureCategory(setFlag);
                    if (!ValidCategory(smaller))
                        return false;
                    surface->mCategory[poolIndex] = smaller;
                    continue;
                }
            }
            if (Upload(poolIndex, surface, surface)) {
                surface->mUploadPending = 0;
                break;
            }
            // Give the texture back so that the next attempt starts without one.
            Evict(surface, pool);
            // Each failed upload evicts the texture and retries, giving up after
            // kMaxUploadFailures attempts.
            if (++failedUploads >= kMaxUploadFailures)
                return false;
        }
    }
    if (surface->mFrameChanged != 0) {
        if (gRenderer != nullptr)
            gRenderer->LoadAnimatedFrame(surface, poolIndex);
        surface->mFrameChanged = 0;
    }
    // A surface already in a list is taken out first, so it is never linked twice. Moving it to
    // the front marks it most recently used.
    if (surface->mTexture[poolIndex] != nullptr)
        Unlink(pool, surface);
    PushFront(pool, surface);
    return true;
}

void TextureCache::FlushAll() {
    for (TexturePool& pool : mPools) {
        for (TextureList& list : pool.mLists) {
            // If Release did not unlink the surface, Unlink here keeps the loop from spinning on
            // it.
            while (Surface* first = list.mFirst) {
                Release(first, pool);
                if (list.mFirst == first)
                    Unlink(pool, first);
            }
        }
    }
}
