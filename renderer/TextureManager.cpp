#include "renderer/TextureManager.h"

TextureManager::TextureManager() {
    Reset();
}

void TextureManager::Reset() {
    mDirty = 1;
    mMainTextureSet = 0;
    mSpareFlag = 0;
    mMain.mPresent = 0;
    mExtra.mPresent = 0;
    mExtra.mBlendKind = 0;
    mList.mPresent = 0;
}

void TextureManager::SetMainTexture(Surface* texture, uint32_t blendKind, uint32_t addressing,
                                    uint32_t filter) {
    mDirty = 1;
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
    mList.mTextures = textures;
    mList.mBlendKinds = blendKinds;
    mList.mAddressingModes = addressingModes;
    mList.mFilterLevels = filterLevels;
}

bool TextureManager::LoadSurface(Surface*, uint32_t) {
    return false;
}
