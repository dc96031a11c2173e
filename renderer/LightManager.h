#pragma once

#include <cstdint>
#include <vector>

#include "renderer/Light.h"

// Keeps a pooled copy of every light it has been handed, keyed by the light's id, with the
// colours scaled by the intensity and the spot cone as squared sine and cosine, and two lists of
// the copies that are on: monochrome and coloured. The vertex lighting walks the two lists.
class LightManager {
public:
    static constexpr uint32_t kBucketCount = 53;
    static constexpr uint32_t kBlockSize = 16;

    LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;
    ~LightManager();

    // Refreshes the copy when the light's revision differs from it, then links or unlinks it.
    void SetLightState(const Light* light, bool on);
    Light* FindOrCreateLight(uint32_t id);
    Light* FindLight(uint32_t id);
    Light* AllocateLight();
    void LinkLight(Light* copy);
    void UnlinkLight(Light* copy);

    uint32_t MonochromeCount() const { return mMonochromeCount; }
    uint32_t ColouredCount() const { return mColouredCount; }
    // Heads of the enabled lists, walked through mNext.
    const Light* MonochromeList() const { return mMonochromeList; }
    const Light* ColouredList() const { return mColouredList; }
    uint32_t BlockCount() const { return static_cast<uint32_t>(mBlocks.size()); }

private:
    void AddBlock();

    uint32_t mMonochromeCount = 0;
    uint32_t mColouredCount = 0;
    Light* mMonochromeList = nullptr;
    Light* mColouredList = nullptr;
    Light* mFreeList = nullptr;
    Light* mLastFound = nullptr;
    Light* mIdTable[kBucketCount] = {};
    // Each block's records stay in place for the manager's life.
    std::vector<std::vector<Light>> mBlocks;
};
