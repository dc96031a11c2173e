/*
 * Implements a one-pool texture cache. Free memory is charged when a texture is created and
 * refunded when it is evicted. Tests can switch on failures, and uploads are logged. CreateTexture
 * succeeds only after a system copy exists, and Release evicts the texture before it drops the
 * system copy.
 */
#include "tests/support/render/FakeTextureCache.h"

#include <algorithm>

namespace {

// Gives "?" for a null surface or one without a name.
std::string NameOf(const Surface* surface) {
    return surface != nullptr && surface->GetName().Text() != nullptr ? surface->GetName().Text() : "?";
}

} // namespace

FakeTextureCache::FakeTextureCache(uint32_t totalBytes)
    : mMemory(std::make_shared<FakeTextureMemory>(totalBytes)) {
    mPoolCount = 1;
    // Pool 0 starts with the whole budget free.
    QueryMemory(mTotalMemory[0], mFreeMemory[0]);
}

bool FakeTextureCache::Release(Surface* surface, TexturePool& pool) {
    Evict(surface, pool);
    if (surface->mSystemCopy == nullptr)
        return false;
    delete static_cast<FakeDeviceImage*>(surface->mSystemCopy);
    surface->mSystemCopy = nullptr;
    return true;
}

bool FakeTextureCache::Evict(Surface* surface, TexturePool& pool) {
    Unlink(pool, surface);
    void*& texture = surface->mTexture[pool.mIndex];
    if (texture == nullptr)
        return false;
    auto* fake = static_cast<FakeDeviceTexture*>(texture);
    mFreeMemory[pool.mIndex] += fake->mBytes;
    delete fake;
    texture = nullptr;
    uint32_t total = 0;
    // Free memory is then read back from the shared budget, which the texture's destructor has
    // already refunded, so the pool count matches what live textures hold.
    QueryMemory(total, mFreeMemory[pool.mIndex]);
    return true;
}

bool FakeTextureCache::QueryMemory(uint32_t& total, uint32_t& free) {
    total = mMemory->mTotal;
    free = mMemory->mTotal - mMemory->mUsed;
    return true;
}

bool FakeTextureCache::Upload(uint32_t poolIndex, Surface* source, Surface* target) {
    if (mFailUploads != 0) {
        // A positive count falls by one per failure: 2 fails two uploads and lets the third
        // through. A negative count never reaches zero, so every upload fails.
        if (mFailUploads > 0)
            --mFailUploads;
        return false;
    }
    mUploads.push_back("Upload " + std::to_string(poolIndex) + " " + NameOf(source) + " " + NameOf(target));
    return true;
}

bool FakeTextureCache::CreateSystemCopy(Surface* surface) {
    if (mFailSystemCopies)
        return false;
    uint32_t width = 0;
    uint32_t height = 0;
    if (surface->GetImageCount() > 0 && surface->GetImage(0).GetPixels() != nullptr) {
        width = surface->GetImage(0).GetWidth();
        height = surface->GetImage(0).GetHeight();
    } else if (auto* fake = dynamic_cast<FakeSurface*>(surface)) {
        width = fake->mSourceWidth;
        height = fake->mSourceHeight;
    }
    // Example: a 256 by 128 picture with divisor 2 and downscale 2 gives 64 by 32, which is 4096
    // texture bytes. A zero divisor counts as 1, and a side that divides to 0 is raised to 1.
    const uint64_t divisor = uint64_t{mSizeDivisor} * surface->mDownscale;
    width = static_cast<uint32_t>(std::max<uint64_t>(1, width / std::max<uint64_t>(divisor, 1)));
    height = static_cast<uint32_t>(std::max<uint64_t>(1, height / std::max<uint64_t>(divisor, 1)));
    // Any earlier system copy is deleted and replaced.
    delete static_cast<FakeDeviceImage*>(surface->mSystemCopy);
    surface->mSystemCopy = new FakeDeviceImage(mMemory, width, height);
    surface->mWidth = width;
    surface->mHeight = height;
    surface->mTextureBytes = width * height * 2;
    return true;
}

bool FakeTextureCache::CreateTexture(uint32_t poolIndex, Surface* surface) {
    // Refused when the slot already holds a texture, when there is no system copy, or when the
    // pool lacks the bytes.
    if (surface->mTexture[poolIndex] != nullptr || surface->mSystemCopy == nullptr ||
        mFreeMemory[poolIndex] < surface->mTextureBytes)
        return false;
    surface->mTexture[poolIndex] = new FakeDeviceTexture(mMemory, surface->mTextureBytes);
    mFreeMemory[poolIndex] -= surface->mTextureBytes;
    ++mCreatedTextures;
    return true;
}
