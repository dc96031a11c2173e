#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "renderer/TextureCache.h"
#include "tests/support/render/FakeSurface.h"

// The texture cache of the in-memory back end: one pool of a configurable size. Texture bytes are
// two per texel of the system copy; the system copy is the surface's picture (image 0 when it has
// one, else the size the fake surface was made with) divided by the size divisor times the
// surface's downscale factor, at least one texel a side.
class FakeTextureCache : public TextureCache {
public:
    explicit FakeTextureCache(uint32_t totalBytes);

    bool Release(Surface* surface, TexturePool& pool) override;
    bool Evict(Surface* surface, TexturePool& pool) override;
    bool QueryMemory(uint32_t& total, uint32_t& free) override;
    bool Upload(uint32_t poolIndex, Surface* source, Surface* target) override;
    bool CreateSystemCopy(Surface* surface) override;
    bool CreateTexture(uint32_t poolIndex, Surface* surface) override;

    std::shared_ptr<FakeTextureMemory> mMemory;
    // "Upload <pool> <source name> <target name>" per upload, in order.
    std::vector<std::string> mUploads;
    int32_t mCreatedTextures = 0;
    // Uploads that fail before one succeeds again; -1: every upload fails.
    int32_t mFailUploads = 0;
    bool mFailSystemCopies = false;
};
