#pragma once

#include <cstdint>

#include "foundation/GrowArray.h"

class PrimitiveDriver;
class Surface;

// The texture state the three texture attributes set, collected by the renderer's setters and
// turned into device stages at the next draw. The back end supplies the device operations.
class TextureManager {
public:
    struct MainTexture {
        uint8_t mPresent = 0;
        Surface* mTexture = nullptr;
        uint32_t mBlendKind = 0;
        uint32_t mAddressing = 0;
        uint32_t mFilter = 0;
    };
    struct TextureList {
        uint8_t mPresent = 0;
        const GrowArray<Surface*>* mTextures = nullptr;
        const GrowArray<uint32_t>* mBlendKinds = nullptr;
        const GrowArray<uint32_t>* mAddressingModes = nullptr;
        const GrowArray<uint32_t>* mFilterLevels = nullptr;
    };

    TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;
    virtual ~TextureManager() = default;

    void Reset();

    void SetMainTexture(Surface* texture, uint32_t blendKind, uint32_t addressing, uint32_t filter);
    // The extra texture's blend kind stays as Reset left it.
    void SetExtraTexture(Surface* texture, uint32_t addressing, uint32_t filter);
    // A null texture array means no list.
    void SetTextureList(const GrowArray<Surface*>* textures, const GrowArray<uint32_t>* blendKinds,
                        const GrowArray<uint32_t>* addressingModes, const GrowArray<uint32_t>* filterLevels);

    // Turn the collected state into the stages of the draw that follows.
    virtual void BuildStageList() {}
    virtual void ApplyStages() {}
    // Makes the surface resident in texture memory.
    virtual bool LoadSurface(Surface* surface, uint32_t flag);

    void SetDriver(PrimitiveDriver* driver) { mDriver = driver; }
    PrimitiveDriver* GetDriver() const { return mDriver; }

    uint8_t mDirty = 1;
    uint8_t mMainTextureSet = 0;
    uint8_t mSpareFlag = 0;
    MainTexture mMain;
    MainTexture mExtra;
    TextureList mList;
    // The drawn mesh's texture-coordinate layer count, recorded per draw.
    uint32_t mLayerCount = 0;

private:
    PrimitiveDriver* mDriver = nullptr;
};
