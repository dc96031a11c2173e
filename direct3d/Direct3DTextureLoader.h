#pragma once

#include <cstdint>

#include "direct3d/SurfaceDescription.h"
#include "direct3d/TextureFormatChoice.h"
#include "foundation/GrowArray.h"
#include "renderer/TextureCache.h"

class Direct3DDevice;
class Direct3DEnvironment;
class IDirectDraw4;

// The Direct3D side of the texture cache: it learns the device's texture formats and texture
// memory, builds a surface's system-memory texture in a format the device offers, makes its
// texture in texture memory (one per pool), copies one into the other level by level, and gives
// memory back when the cache evicts.
class Direct3DTextureLoader final : public TextureCache {
public:
    Direct3DTextureLoader();

    // Keeps the device and DirectDraw, takes two pools when the device has separate texture
    // memories, enumerates the texture formats and measures the memory. True.
    bool Init(Direct3DDevice* device, IDirectDraw4* directDraw);
    // Gives each pool an equal share of the reported total and free texture memory.
    void MeasureMemory();
    const SurfaceDescription* FindTextureFormat(const TextureFormatRequest& request);

    bool QueryMemory(uint32_t& total, uint32_t& free) override;
    // The system-memory texture, in the device's format for the surface's material.
    bool CreateSystemCopy(Surface* surface) override;
    // The texture-memory texture of the pool, as a copy of the system texture's description.
    bool CreateTexture(uint32_t poolIndex, Surface* surface) override;
    bool Upload(uint32_t poolIndex, Surface* source, Surface* target) override;
    // The least recently used resident surface of the category whose system texture has the
    // surface's channel depths.
    Surface* FindReusable(Surface* surface, TexturePool& pool, uint8_t setFlag) override;
    bool Evict(Surface* surface, TexturePool& pool) override;
    bool Release(Surface* surface, TexturePool& pool) override;

    GrowArray<SurfaceDescription> mTextureFormats{1};
    Direct3DDevice* mDevice = nullptr;
    IDirectDraw4* mDirectDraw = nullptr;
    // The environment whose back buffer gives the format on the software rasteriser; set by the
    // texture manager.
    const Direct3DEnvironment* mEnvironment = nullptr;

private:
    bool IsHardware() const;
    bool UsesSoftwareRasteriser() const;
};
