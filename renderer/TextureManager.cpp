/*
 * Turns the texture attributes into a list of stage entries and drives the passes that draw them.
 * The three setters record their attribute and mark the manager dirty. A draw then runs BeginDraw,
 * BuildStageList and ApplyStages, and the geometry pipeline calls NextPass until it returns false.
 * mCurrentEntry and mBoundCount walk the list pass by pass, while mCurrentAddressing and
 * mCurrentFilter remember what each device stage last received.
 */
#include "renderer/TextureManager.h"

#include <algorithm>

#include "renderer/PrimitiveDriver.h"
#include "renderer/Surface.h"
#include "renderer/TextureCache.h"

TextureStageEntry* TextureStageList::Add(Surface* texture, uint32_t blendKind, uint32_t addressing,
                                         uint32_t filter) {
    if (!SetSize(Count() + 1))
        return nullptr;
    // After the growth the new entry is the last one.
    TextureStageEntry& entry = (*this)[Count() - 1];
    entry.mTexture = texture;
    if (blendKind <= texturestage::kLastBlendKind)
        entry.mBlendKind = blendKind;
    entry.mAddressing = addressing;
    entry.mFilter = filter;
    return &entry;
}

// Reset sets the remembered stage states to their unset values, so the first pass sends every
// addressing and filter.
TextureManager::TextureManager(std::unique_ptr<TextureCache> cache) : mCache(std::move(cache)) {
    Reset();
}

TextureManager::~TextureManager() = default;

void TextureManager::SetCache(std::unique_ptr<TextureCache> cache) {
    // Assigning the unique_ptr deletes the cache held before.
    mCache = std::move(cache);
}

// Reports no filter level as supported unless the back end overrides this.
bool TextureManager::IsFilterLevelSupported(uint32_t) {
    return false;
}

void TextureManager::SetFilterLevelLimit(uint32_t) {}

void TextureManager::Reset() {
    mDirty = 1;
    mMainTextureSet = 0;
    mSpareFlag = 0;
    mMain.mPresent = 0;
    mExtra.mPresent = 0;
    // SetExtraTexture never sets a blend kind, so extra entries carry this 0.
    mExtra.mBlendKind = 0;
    mList.mPresent = 0;
    for (uint32_t s = 0; s < kStageCount; ++s) {
        mCurrentAddressing[s] = texturestage::kUnsetAddressing;
        mCurrentFilter[s] = texturestage::kUnsetFilter;
    }
    mPoolCount = 0;
    mSpareCount = 0;
    mStagesPerPass = 0;
}

void TextureManager::SetMainTexture(Surface* texture, uint32_t blendKind, uint32_t addressing,
                                    uint32_t filter) {
    mDirty = 1;
    // Only this setter sets mMainTextureSet and the other two clear it, so it tells whether the
    // latest texture attribute was the main one.
    mMainTextureSet = 1;
    mMain.mPresent = texture != nullptr ? 1 : 0;
    mMain.mTexture = texture;
    mMain.mBlendKind = blendKind;
    mMain.mAddressing = addressing;
    mMain.mFilter = filter;
}

void TextureManager::SetExtraTexture(Surface* texture, uint32_t addressing, uint32_t filter) {
    mDirty = 1;
    mMainTextureSet = 0;
    mExtra.mPresent = texture != nullptr ? 1 : 0;
    mExtra.mTexture = texture;
    mExtra.mAddressing = addressing;
    mExtra.mFilter = filter;
}

void TextureManager::SetTextureList(const GrowArray<Surface*>* textures,
                                    const GrowArray<uint32_t>* blendKinds,
                                    const GrowArray<uint32_t>* addressingModes,
                                    const GrowArray<uint32_t>* filterLevels) {
    mDirty = 1;
    mMainTextureSet = 0;
    mList.mPresent = textures != nullptr ? 1 : 0;
    // Only the pointers are kept, so the arrays must stay valid until BuildStageList reads them.
    mList.mTextures = textures;
    mList.mBlendKinds = blendKinds;
    mList.mAddressingModes = addressingModes;
    mList.mFilterLevels = filterLevels;
}

void TextureManager::BeginDraw() {
    mStages.SetSize(0);
    mEntryCount = 0;
    mCurrentEntry = 0;
    mBoundCount = 0;
    std::fill(std::begin(mEntryCounts), std::end(mEntryCounts), 0u);
}

void TextureManager::AddEntry(Surface* texture, uint32_t blendKind, uint32_t addressing, uint32_t filter,
                              uint32_t& counter) {
    // The counter and mEntryCount move only when Add succeeds, so a texture that found no room
    // leaves both unchanged.
    if (mStages.Add(texture, blendKind, addressing, filter) == nullptr)
        return;
    ++counter;
    mEntryCount = static_cast<uint32_t>(mStages.Count());
}

void TextureManager::BuildStageList() {
    // The extra texture becomes entry 0. For example, an extra texture, a main texture and a list
    // of two give four entries, with mEntryCounts[0] at 1 and mEntryCounts[1] at 3.
    if (mExtra.mPresent != 0)
        AddEntry(mExtra.mTexture, mExtra.mBlendKind, mExtra.mAddressing, mExtra.mFilter, mEntryCounts[0]);
    if (mMain.mPresent != 0)
        AddEntry(mMain.mTexture, mMain.mBlendKind, mMain.mAddressing, mMain.mFilter, mEntryCounts[1]);
    if (mList.mPresent != 0 && mList.mTextures != nullptr) {
        const GrowArray<Surface*>& textures = *mList.mTextures;
        // The four arrays come from one attribute and should be as long as each other; a shorter
        // one gives its last entries the values of an unset entry.
        auto valueAt = [](const GrowArray<uint32_t>* values, int32_t i, uint32_t unset) {
            // For example, with three textures and one blend kind, entries 1 and 2 get
            // kUnsetBlendKind, which Add does not store.
            return values != nullptr && i < values->Count() ? (*values)[i] : unset;
        };
        for (int32_t i = 0; i < textures.Count(); ++i) {
            AddEntry(textures[i], valueAt(mList.mBlendKinds, i, texturestage::kUnsetBlendKind),
                     valueAt(mList.mAddressingModes, i, texturestage::kUnsetAddressing),
                     valueAt(mList.mFilterLevels, i, texturestage::kUnsetFilter), mEntryCounts[1]);
        }
    }
}

void TextureManager::PlanPasses() {
    // One pool and one stage per pass: every texture is drawn in a pass of its own, in list order.
    // Until the back end has said otherwise this is also the only plan whose pools exist.
    const uint32_t count = static_cast<uint32_t>(mStages.Count());
    for (TextureStageEntry& entry : mStages) {
        entry.mPool = 0;
        entry.mStage = 0;
    }
    if (mDriver != nullptr)
        mDriver->mPassCount += count == 0 ? 1 : count;
}

void TextureManager::ApplyStages() {
    PlanPasses();
    // With no entries nothing is bound. mBoundCount stays 0, the stage mode becomes kNoTexture,
    // and NextPass returns false at once.
    if (mStages.Count() > 0)
        BindPass();
    ApplyPassStates();
    mDirty = 0;
}

void TextureManager::ApplyPassStates() {
    // This must follow BindPass, because the mode depends on the count of entries BindPass bound.
    ChooseStageMode();
    ApplyAddressing();
    ApplyFilters();
    ApplyStageMode();
    PublishStageCount();
}

bool TextureManager::NextPass() {
    if (mBoundCount == 0)
        return false;
    // With three entries and one bound per pass, mCurrentEntry goes 0, 1, 2, and the call that
    // reaches 3 returns false.
    mCurrentEntry += mBoundCount;
    if (mCurrentEntry >= mEntryCount)
        return false;
    // Cleared before BindPass because BindPass counts up from it.
    mBoundCount = 0;
    BindPass();
    ApplyPassStates();
    BeginPass();
    return true;
}

void TextureManager::BindPass() {
    if (mCurrentEntry >= static_cast<uint32_t>(mStages.Count()))
        return;
    const TextureStageEntry& entry = mStages[static_cast<int32_t>(mCurrentEntry)];
    // The entry is made resident in its own pool before its stage gets it. A null texture skips
    // the cache but still goes to SetStageTexture.
    if (mCache != nullptr && entry.mTexture != nullptr)
        mCache->MakeResident(entry.mPool, entry.mTexture, 0);
    SetStageTexture(entry.mPool, entry.mStage, entry.mTexture);
    ++mBoundCount;
    if (mDriver == nullptr)
        return;
    if (mCurrentEntry < mEntryCounts[0] + mEntryCounts[1] + mEntryCounts[2]) {
        // A pass reads the layer of its own index; with more textures than layers the last layer
        // serves the rest, never one the mesh does not have.
        const uint32_t layers = std::min(std::max(mLayerCount, 1u), kMaxLayers);
        // For example, a mesh with no recorded layers reads layer 0 in every pass, and a mesh with
        // two layers reads layer 1 from entry 1 onwards.
        mDriver->mTexCoordLayer = std::min(mCurrentEntry, layers - 1);
        ++mDriver->mPassCounters[0];
    } else {
        ++mDriver->mPassCounters[1];
    }
}

void TextureManager::ChooseStageMode() {
    if (mBoundCount == 0) {
        mStageMode = texturestage::kNoTexture;
    } else if (mBoundCount == 1) {
        // A single bound entry takes its mode from that entry's pool. Two or more bound entries
        // choose kTwoTextures whatever their pools.
        const bool poolOne = mCurrentEntry < static_cast<uint32_t>(mStages.Count()) &&
                             mStages[static_cast<int32_t>(mCurrentEntry)].mPool == 1;
        mStageMode = poolOne ? texturestage::kOneTextureFromPool1 : texturestage::kOneTextureFromPool0;
    } else {
        mStageMode = texturestage::kTwoTextures;
    }
}

void TextureManager::ApplyAddressing() {
    const uint32_t count = static_cast<uint32_t>(mStages.Count());
    // Stage s of the pass takes entry mCurrentEntry + s. While mStagesPerPass keeps Reset's 0,
    // nothing is sent.
    for (uint32_t s = 0; s < mStagesPerPass && s < count && s < kStageCount; ++s) {
        if (mCurrentEntry + s >= count)
            break;
        const uint32_t value = mStages[static_cast<int32_t>(mCurrentEntry + s)].mAddressing;
        // If two passes in a row use addressing 3, only the first sends it to the device.
        if (value != mCurrentAddressing[s]) {
            mCurrentAddressing[s] = value;
            SetStageAddressing(s, value);
        }
    }
}

void TextureManager::ApplyFilters() {
    const uint32_t count = static_cast<uint32_t>(mStages.Count());
    for (uint32_t s = 0; s < mStagesPerPass && s < count && s < kStageCount; ++s) {
        if (mCurrentEntry + s >= count)
            break;
        const uint32_t value = mStages[static_cast<int32_t>(mCurrentEntry + s)].mFilter;
        // As with addressing, a stage's filter goes to the device only when it differs from what
        // that stage last got.
        if (value != mCurrentFilter[s]) {
            mCurrentFilter[s] = value;
            SetStageFilter(s, value);
        }
    }
}

void TextureManager::ApplyStageMode() {
    SetStageMode(mStageMode);
}

void TextureManager::PublishStageCount() {
    if (mDriver != nullptr)
        mDriver->mStagesInUse = mBoundCount;
}

bool TextureManager::LoadSurface(Surface* surface, uint32_t) {
    if (surface == nullptr)
        return true;
    // Only pool 0 is checked, and the flag is not read.
    if (surface->mTexture[0] != nullptr)
        return true;
    return mCache != nullptr && mCache->MakeResident(0, surface, 0);
}

bool TextureManager::LoadSurfaces(Surface* first, Surface* second, uint32_t, uint32_t) {
    if (mCache == nullptr)
        return false;
    const bool firstLoaded = mCache->MakeResident(0, first, 0);
    // Both calls always run, so a failure for the first surface does not keep the second from
    // loading.
    const bool secondLoaded = mCache->MakeResident(0, second, 0);
    return firstLoaded && secondLoaded;
}

bool TextureManager::UnloadSurface(Surface* surface) {
    if (surface == nullptr)
        return true;
    bool result = true;
    // Bounded by mPoolCount, which Reset sets to 0. Until the back end raises it, nothing is
    // released and the answer is true.
    for (uint32_t pool = 0; pool < mPoolCount && pool < Surface::kPoolCount; ++pool) {
        if (surface->mTexture[pool] != nullptr)
            result = mCache != nullptr && mCache->ReleaseFromPool(surface, pool) && result;
    }
    return result;
}

bool TextureManager::FlushCache() {
    if (mCache != nullptr)
        mCache->FlushAll();
    // True even with no cache.
    return true;
}
