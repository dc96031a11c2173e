#pragma once

#include <cstdint>

#include "foundation/Colour.h"
#include "foundation/GrowArray.h"
#include "foundation/String.h"

// How the renderer treats one texture image: one block of the material file, found by the
// lower-cased base name of the image. The flags word comes first and the key colour after it,
// as the model loaders read them.
struct MaterialRecord {
    static constexpr uint32_t kMipmap = 0x001;
    static constexpr uint32_t kColourKey = 0x002;
    static constexpr uint32_t kAlphaBlend = 0x004;
    static constexpr uint32_t kGunPass = 0x008;
    static constexpr uint32_t kGrenadePass = 0x010;
    static constexpr uint32_t kAnimated = 0x020;
    static constexpr uint32_t kScrolling = 0x040;
    static constexpr uint32_t kNoSubsample = 0x080;
    static constexpr uint32_t kSoftwareAlpha = 0x100;

    uint32_t mFlags = 0;
    Colour mColourKey;
    // The images of the animation frames, as written in the file.
    GrowArray<String> mFrameNames;
    int32_t mAnimationMode = 0;
    // Seconds per frame.
    float mFrameTime = 0.0f;
    int32_t mScrollMode = 0;
    float mScrollSpeed1 = 0.0f;
    float mScrollSpeed2 = 0.0f;
    int32_t mMipmapFirst = 0;
    int32_t mMipLevelCount = 0;
    // The images of mip levels 1 to n, as written in the file.
    GrowArray<String> mMipLevelNames;
    // Alpha bits of the texture format when alpha blending is used.
    int32_t mAlphaBits = 4;
    // The record pool's free list.
    MaterialRecord* mNextFree = nullptr;
};
