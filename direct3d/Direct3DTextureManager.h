#pragma once

#include <cstdint>

#include "direct3d/SurfaceDescription.h"
#include "foundation/GrowArray.h"
#include "renderer/TextureManager.h"

class Direct3DDevice;
class Direct3DEnvironment;
class Direct3DTextureLoader;
class IDirectDraw4;
class IDirect3DDevice3;

// The Direct3D device steps of texturing: the stage states that combine a pass's texture with
// the vertex colour, the texture bound to a stage, its filter and addressing, and the blending of
// every further pass over the frame buffer. Planned with one texture per pass.
class Direct3DTextureManager final : public TextureManager {
public:
    // Owns a Direct3DTextureLoader as its texture cache.
    Direct3DTextureManager();

    // The texture cache as the loader; null when another cache was set.
    Direct3DTextureLoader* GetLoader() const;

    // Resets the plan to one texture per pass in pool 0, stage 0, learns the device's texture
    // formats, initialises the loader on the device (with the environment set before), clears
    // the stage states and takes the device's best filter. True.
    bool Init(Direct3DDevice* device, IDirectDraw4* directDraw);

    void BeginPass() override;
    Surface* CreateTextureSurface(uint32_t width, uint32_t height) override;
    bool IsFilterLevelSupported(uint32_t level) override;
    void SetFilterLevelLimit(uint32_t level) override;
    void SetStageTexture(uint32_t pool, uint32_t stage, Surface* texture) override;
    void BindStageTexture(uint32_t pool, uint32_t stage, Surface* surface) override;
    void SetStageMode(uint32_t mode) override;
    void SetStageFilter(uint32_t stage, uint32_t level) override;
    void SetStageAddressing(uint32_t stage, uint32_t mode) override;

    // Whether the current pass starts at the base texture: its first entry is the one after the
    // extra-texture entries, or the draw has a single entry.
    bool PassStartsAtBase() const;

    struct Slot {
        uint32_t mPool = 0;
        uint32_t mStage = 0;
        Surface* mSurface = nullptr;
    };
    Slot mSlots[2];
    Direct3DDevice* mDevice = nullptr;
    IDirectDraw4* mDirectDraw = nullptr;
    uint32_t mBestFilter = 0;
    // The environment the surfaces made here draw onto; set by the renderer.
    const Direct3DEnvironment* mEnvironment = nullptr;
    GrowArray<SurfaceDescription> mTextureFormats{1};

private:
    IDirect3DDevice3* Device() const;
    void StageState(uint32_t stage, uint32_t state, uint32_t value) const;
    void RenderState(uint32_t state, uint32_t value) const;
};
