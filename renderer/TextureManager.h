#pragma once

#include <cstdint>
#include <memory>

#include "foundation/GrowArray.h"
#include "renderer/TextureCache.h"

class PrimitiveDriver;
class Surface;

// The values of a texture stage beyond those the attributes carry: the last blend kind, the
// "unset" value of each parameter (one that matches no real value, so the first real one is
// always applied), and the device stage modes of a pass.
namespace texturestage {

constexpr uint32_t kLastBlendKind = 5;
constexpr uint32_t kUnsetBlendKind = 12;
constexpr uint32_t kUnsetAddressing = 4;
constexpr uint32_t kUnsetFilter = 6;

constexpr uint32_t kNoTexture = 0;
constexpr uint32_t kOneTextureFromPool0 = 1;
constexpr uint32_t kOneTextureFromPool1 = 2;
constexpr uint32_t kTwoTextures = 3;

} // namespace texturestage

// One texture of a draw, bound to a device stage in a pass of its own.
struct TextureStageEntry {
    Surface* mTexture = nullptr;
    // 0-5: how the pass drawn with this texture blends over the earlier ones.
    uint32_t mBlendKind = texturestage::kUnsetBlendKind;
    // 0 wrap u and v, 1 wrap u clamp v, 2 clamp u wrap v, 3 clamp both.
    uint32_t mAddressing = texturestage::kUnsetAddressing;
    // 0 point, 1 bilinear, 2-5 the same with nearest or blended mip levels.
    uint32_t mFilter = texturestage::kUnsetFilter;
    uint32_t mPool = 0;
    uint32_t mStage = 0;
};

// The entries of the current draw. Its block holds 8 entries and grows and shrinks in steps of
// 8, so draws of up to 8 textures allocate nothing.
class TextureStageList : public GrowArray<TextureStageEntry> {
public:
    static constexpr int32_t kStep = 8;

    TextureStageList() : GrowArray<TextureStageEntry>(kStep) { SetGrowStep(kStep); }

    // Appends an entry; a blend kind outside 0-5 leaves the entry's own. Null when the list
    // cannot grow: the texture is then left out of the draw.
    TextureStageEntry* Add(Surface* texture, uint32_t blendKind, uint32_t addressing, uint32_t filter);
};

// The device-independent half of texturing a draw: it holds what the three texture attributes
// set, turns it into stage entries when a mesh is drawn, plans one pass per texture, binds each
// pass's texture through the texture cache, and sends a stage's addressing and filtering only when
// they change. The back end implements the device steps and supplies the cache.
class TextureManager {
public:
    struct TextureBlock {
        uint8_t mPresent = 0;
        Surface* mTexture = nullptr;
        uint32_t mBlendKind = 0;
        uint32_t mAddressing = 0;
        uint32_t mFilter = 0;
    };
    struct TextureListBlock {
        uint8_t mPresent = 0;
        const GrowArray<Surface*>* mTextures = nullptr;
        const GrowArray<uint32_t>* mBlendKinds = nullptr;
        const GrowArray<uint32_t>* mAddressingModes = nullptr;
        const GrowArray<uint32_t>* mFilterLevels = nullptr;
    };

    // A mesh has at most this many texture-coordinate layers.
    static constexpr uint32_t kMaxLayers = 4;
    static constexpr uint32_t kStageCount = 2;

    explicit TextureManager(std::unique_ptr<TextureCache> cache = nullptr);
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;
    // Deletes the texture cache.
    virtual ~TextureManager();

    // --- Device steps, implemented by the back end ---
    // The blend state of the pass that starts at the current entry.
    virtual void BeginPass() = 0;
    virtual Surface* CreateTextureSurface(uint32_t width, uint32_t height) = 0;
    virtual bool IsFilterLevelSupported(uint32_t level);
    virtual void SetFilterLevelLimit(uint32_t level);
    virtual void SetStageTexture(uint32_t pool, uint32_t stage, Surface* texture) = 0;
    virtual void BindStageTexture(uint32_t pool, uint32_t stage, Surface* surface) = 0;
    // One of the texturestage stage modes.
    virtual void SetStageMode(uint32_t mode) = 0;
    virtual void SetStageFilter(uint32_t stage, uint32_t level) = 0;
    virtual void SetStageAddressing(uint32_t stage, uint32_t mode) = 0;

    // Dirty, no textures, unknown stage states (so the first entry always sends them), and no
    // pools or stages until the back end's device set-up gives them.
    void Reset();

    void SetMainTexture(Surface* texture, uint32_t blendKind, uint32_t addressing, uint32_t filter);
    // The extra texture's blend kind stays as Reset left it.
    void SetExtraTexture(Surface* texture, uint32_t addressing, uint32_t filter);
    // A null texture array means no list.
    void SetTextureList(const GrowArray<Surface*>* textures, const GrowArray<uint32_t>* blendKinds,
                        const GrowArray<uint32_t>* addressingModes, const GrowArray<uint32_t>* filterLevels);

    // --- One draw, while the manager is dirty ---
    // Empties the stage list and the per-draw counts.
    void BeginDraw();
    // The extra texture, then the main texture, then the list's textures.
    virtual void BuildStageList();
    // Plans the passes and applies the first one; clears the dirty flag.
    virtual void ApplyStages();
    void PlanPasses();

    // --- One pass, in the order the geometry pipeline calls them ---
    virtual void BindPass();
    virtual void ChooseStageMode();
    virtual void ApplyAddressing();
    virtual void ApplyFilters();
    virtual void ApplyStageMode();
    virtual void PublishStageCount();
    // Moves on to the next pass of the stage list and sets it up, through BeginPass. False when
    // the list is done, or when the last pass bound nothing (it would never reach the end).
    bool NextPass();
    // The states of the bound pass: stage mode, addressing, filters, and the stage count.
    void ApplyPassStates();

    // --- Residency ---
    // True for a null surface and for one resident in pool 0; else the cache's answer.
    virtual bool LoadSurface(Surface* surface, uint32_t flag);
    // Both made resident in pool 0, without the residency test; true when both are.
    bool LoadSurfaces(Surface* first, Surface* second, uint32_t unused1, uint32_t unused2);
    // Releases the surface from every pool in use that holds it; true when every release did.
    bool UnloadSurface(Surface* surface);
    bool FlushCache();

    void SetDriver(PrimitiveDriver* driver) { mDriver = driver; }
    PrimitiveDriver* GetDriver() const { return mDriver; }
    TextureCache* GetCache() const { return mCache.get(); }
    void SetCache(std::unique_ptr<TextureCache> cache);
    const TextureStageList& GetStages() const { return mStages; }

    uint8_t mDirty = 1;
    uint8_t mMainTextureSet = 0;
    uint8_t mSpareFlag = 0;
    uint32_t mCurrentAddressing[kStageCount] = {texturestage::kUnsetAddressing,
                                                texturestage::kUnsetAddressing};
    uint32_t mCurrentFilter[kStageCount] = {texturestage::kUnsetFilter, texturestage::kUnsetFilter};
    TextureBlock mMain;
    TextureBlock mExtra;
    TextureListBlock mList;
    // The drawn mesh's texture-coordinate layer count, recorded per draw.
    uint32_t mLayerCount = 0;
    // Per draw: extra-texture entries, main-texture entries (main texture and list), and two
    // counts that stay 0.
    uint32_t mEntryCounts[4] = {0, 0, 0, 0};
    uint32_t mPoolCount = 0;
    uint32_t mSpareCount = 0;
    uint32_t mStagesPerPass = 0;
    uint32_t mStageMode = texturestage::kNoTexture;
    // The stage list of the current draw: its entry count, the index of the first entry of the
    // current pass and the number of entries that pass bound.
    uint32_t mEntryCount = 0;
    uint32_t mCurrentEntry = 0;
    uint32_t mBoundCount = 0;

private:
    void AddEntry(Surface* texture, uint32_t blendKind, uint32_t addressing, uint32_t filter,
                  uint32_t& counter);

    PrimitiveDriver* mDriver = nullptr;
    TextureStageList mStages;
    std::unique_ptr<TextureCache> mCache;
};
