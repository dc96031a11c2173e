#pragma once

#include <cstdint>

// The value each render state was last given, kept as its number, so that a value outside its
// family is kept as it came.
struct RenderStateNumbers {
    uint32_t mBlendEnable = 0;
    uint32_t mSourceFactor = 0;
    uint32_t mDestFactor = 0;
    uint32_t mAntiAlias = 0;
    uint32_t mColorKeyEnable = 0;
    uint32_t mKeyRed = 0;
    uint32_t mKeyGreen = 0;
    uint32_t mKeyBlue = 0;
    uint32_t mDither = 0;
    uint32_t mFillMode = 0;
    uint32_t mTexturePerspective = 0;
    uint32_t mShadeMode = 0;
    uint32_t mZEnable = 0;
    uint32_t mZFunction = 0;
    uint32_t mZWrite = 0;
};
