#pragma once

#include <cstdint>
#include <memory>

#include "tests/support/render/FakeSurfaceManager.h"
#include "tests/support/render/FakeTextureCache.h"
#include "tests/support/render/FakeTextureManager.h"
#include "tests/support/render/RecordingDevice.h"

// The recording renderer with the in-memory texture back end: surfaces made from image files, a
// texture manager set up as the only back end sets it up, and a texture cache of the given size.
class FakeTextureRenderer : public recording::RecordingRenderer {
public:
    explicit FakeTextureRenderer(uint32_t textureBytes = 1u << 20) {
        Start();
        mSurfaceManager = std::make_unique<FakeSurfaceManager>();
        auto textures =
            std::make_unique<FakeTextureManager>(std::make_unique<FakeTextureCache>(textureBytes));
        textures->SetUpDevice();
        mTextureManager = std::move(textures);
        ConnectManagers(static_cast<float>(mWidth), static_cast<float>(mHeight));
        mLog.clear();
    }

    FakeSurfaceManager& Surfaces() { return static_cast<FakeSurfaceManager&>(*GetSurfaceManager()); }
    FakeTextureManager& Textures() { return static_cast<FakeTextureManager&>(*GetTextureManager()); }
    FakeTextureCache& Cache() { return static_cast<FakeTextureCache&>(*GetTextureManager()->GetCache()); }
};
