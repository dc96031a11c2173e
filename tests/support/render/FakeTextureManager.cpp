/*
 * Records each texture manager call as a text line in mCalls and keeps the texture surfaces it
 * makes. It also sets the single-pool device layout.
 */
#include "tests/support/render/FakeTextureManager.h"

namespace {

std::string NameOf(const Surface* surface) {
    // Gives "null" for a missing surface and "?" for one without a name.
    if (surface == nullptr)
        return "null";
    return surface->GetName().Text() != nullptr ? surface->GetName().Text() : "?";
}

// Puts a space before each value: {0, 1} gives " 0 1", so the result can follow a call name
// directly.
std::string Numbers(std::initializer_list<uint32_t> values) {
    std::string text;
    for (uint32_t v : values)
        text += " " + std::to_string(v);
    return text;
}

} // namespace

FakeTextureManager::FakeTextureManager(std::unique_ptr<TextureCache> cache)
    : TextureManager(std::move(cache)) {}

void FakeTextureManager::SetUpDevice() {
    // Reset runs first, so the counts set below are the ones that stand after set-up.
    Reset();
    mPoolCount = 1;
    mSpareCount = 1;
    mStagesPerPass = 1;
}

void FakeTextureManager::BeginPass() {
    // Logs the current entry at the start of each pass.
    mCalls.push_back("BeginPass" + Numbers({mCurrentEntry}));
}

Surface* FakeTextureManager::CreateTextureSurface(uint32_t width, uint32_t height) {
    // Kept in mTextureSurfaces, which owns them for the manager's lifetime.
    mTextureSurfaces.push_back(std::make_unique<FakeSurface>(width, height));
    return mTextureSurfaces.back().get();
}

void FakeTextureManager::SetStageTexture(uint32_t pool, uint32_t stage, Surface* texture) {
    mCalls.push_back("SetStageTexture" + Numbers({pool, stage}) + " " + NameOf(texture));
}

void FakeTextureManager::BindStageTexture(uint32_t pool, uint32_t stage, Surface* surface) {
    mCalls.push_back("BindStageTexture" + Numbers({pool, stage}) + " " + NameOf(surface));
}

void FakeTextureManager::SetStageMode(uint32_t mode) {
    mCalls.push_back("SetStageMode" + Numbers({mode}));
}

void FakeTextureManager::SetStageFilter(uint32_t stage, uint32_t level) {
    mCalls.push_back("SetStageFilter" + Numbers({stage, level}));
}

void FakeTextureManager::SetStageAddressing(uint32_t stage, uint32_t mode) {
    mCalls.push_back("SetStageAddressing" + Numbers({stage, mode}));
}
