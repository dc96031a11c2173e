#pragma once

#include <memory>
#include <string>
#include <vector>

#include "renderer/TextureManager.h"
#include "tests/support/render/FakeSurface.h"

// The texture manager of the in-memory back end: notes every device step, in order, as
// "SetStageAddressing 0 1", "SetStageTexture 0 0 wall", ...
class FakeTextureManager : public TextureManager {
public:
    explicit FakeTextureManager(std::unique_ptr<TextureCache> cache = nullptr);

    void BeginPass() override;
    Surface* CreateTextureSurface(uint32_t width, uint32_t height) override;
    void SetStageTexture(uint32_t pool, uint32_t stage, Surface* texture) override;
    void BindStageTexture(uint32_t pool, uint32_t stage, Surface* surface) override;
    void SetStageMode(uint32_t mode) override;
    void SetStageFilter(uint32_t stage, uint32_t level) override;
    void SetStageAddressing(uint32_t stage, uint32_t mode) override;

    // The device set-up of the only back end: one pool, one spare, one stage per pass.
    void SetUpDevice();

    std::vector<std::string> mCalls;
    std::vector<std::unique_ptr<FakeSurface>> mTextureSurfaces;
};
