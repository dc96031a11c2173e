/*
 * Holds a DirectDraw surface description and derives bit counts, shifts and scales per channel
 * from its pixel format. Reset clears everything and restores the two size fields. Analyse fills
 * the derived fields, and the getters call it lazily the first time. Palette formats record only
 * their palette size. RGB formats need all three colour masks, or Analyse fails and leaves
 * mAnalysed clear.
 */
#include "direct3d/SurfaceDescription.h"

#include <bit>
#include <ostream>

namespace {

// shift is the lowest set bit and scale stretches the channel to 0..255. For example, mask 0xF800
// gives shift 11 and 255 / 31 = 8. A zero mask, such as a missing alpha, gives 0 and 0.
void ShiftAndScale(uint32_t mask, uint32_t& shift, uint32_t& scale) {
    if (mask == 0) {
        shift = 0;
        scale = 0;
        return;
    }
    shift = static_cast<uint32_t>(std::countr_zero(mask));
    scale = 255u / (mask >> shift);
}

// The set bits of the mask among its lowest bitCount positions.
uint32_t BitsIn(uint32_t mask, uint32_t bitCount) {
    // Bits above the declared pixel size are not counted. For example, mask 0xFF000000 with a
    // 16-bit count gives 0.
    if (bitCount < 32)
        mask &= (1u << bitCount) - 1u;
    return static_cast<uint32_t>(std::popcount(mask));
}

} // namespace

void SurfaceDescription::Reset() {
    mDesc = DDSURFACEDESC2{};
    mAnalysed = 0;
    mPalettised = 0;
    mPaletteEntries = mPaletteCaps = mRGBBitCount = mPaletteBits = 0;
    mRedBits = mGreenBits = mBlueBits = mAlphaBits = 0;
    mRedShift = mRedScale = mGreenShift = mGreenScale = 0;
    mBlueShift = mBlueScale = mAlphaShift = mAlphaScale = 0;
    // The size fields are set after the zeroing above, which would clear them.
    mDesc.dwSize = DDSURFACEDESC2::kSize;
    mDesc.ddpfPixelFormat.dwSize = DDPIXELFORMAT::kSize;
}

bool SurfaceDescription::Analyse() {
    const DDPIXELFORMAT& format = mDesc.ddpfPixelFormat;
    if ((format.dwFlags & DDPF_PALETTEINDEXED8) != 0) {
        mPalettised = 1;
        mPaletteEntries = 256;
        mPaletteCaps = DDPCAPS_8BIT | DDPCAPS_ALLOW256;
        mPaletteBits = 8;
        mAnalysed = 1;
        return true;
    }
    if ((format.dwFlags & DDPF_PALETTEINDEXED4) != 0) {
        mPalettised = 1;
        mPaletteEntries = 16;
        mPaletteCaps = DDPCAPS_4BIT;
        mPaletteBits = 4;
        mAnalysed = 1;
        return true;
    }
    mPalettised = 0;
    mRGBBitCount = format.dwRGBBitCount;
    // On failure mAnalysed stays 0, so each getter calls Analyse again and returns whatever the
    // fields still hold.
    if (format.dwRBitMask == 0 || format.dwGBitMask == 0 || format.dwBBitMask == 0)
        return false;
    ShiftAndScale(format.dwRBitMask, mRedShift, mRedScale);
    ShiftAndScale(format.dwGBitMask, mGreenShift, mGreenScale);
    ShiftAndScale(format.dwBBitMask, mBlueShift, mBlueScale);
    ShiftAndScale(format.dwRGBAlphaBitMask, mAlphaShift, mAlphaScale);
    mRedBits = BitsIn(format.dwRBitMask, mRGBBitCount);
    mGreenBits = BitsIn(format.dwGBitMask, mRGBBitCount);
    mBlueBits = BitsIn(format.dwBBitMask, mRGBBitCount);
    mAlphaBits = BitsIn(format.dwRGBAlphaBitMask, mRGBBitCount);
    mAnalysed = 1;
    return true;
}

uint32_t SurfaceDescription::GetRedBits() {
    // The first call of any getter analyses the format for all channels.
    if (!mAnalysed)
        Analyse();
    return mRedBits;
}

uint32_t SurfaceDescription::GetGreenBits() {
    if (!mAnalysed)
        Analyse();
    return mGreenBits;
}

uint32_t SurfaceDescription::GetBlueBits() {
    if (!mAnalysed)
        Analyse();
    return mBlueBits;
}

uint32_t SurfaceDescription::GetAlphaBits() {
    if (!mAnalysed)
        Analyse();
    return mAlphaBits;
}

// No analysis is run here, so the bit counts are printed as currently stored.
void SurfaceDescription::Write(std::ostream& out) const {
    out << "  Dimensions:" << mDesc.dwWidth << "x" << mDesc.dwHeight << '\n';
    out << "       Pitch:" << mDesc.lPitch << '\n';
    // The refresh rate and the mip-map count share one field.
    out << "Refresh Rate:" << mDesc.dwMipMapCount << '\n';
    out << "Mip-map count: " << mDesc.dwMipMapCount << '\n';
    out << "Back buffer count: " << mDesc.dwBackBufferCount << '\n';
    out << "Texture stage: " << mDesc.dwTextureStage << '\n';
    out << "Four CC: " << mDesc.ddpfPixelFormat.dwFourCC << '\n';
    if (mPalettised)
        out << "Palettized : " << mPaletteBits << " bits." << '\n';
    else
        out << "RGB bit count : " << mRGBBitCount << "( " << mRedBits << ", " << mGreenBits << ", "
            << mBlueBits << ", " << mAlphaBits << " )" << '\n';
}
