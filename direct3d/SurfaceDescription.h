#pragma once

#include <cstdint>
#include <iosfwd>

#include "platform/directx/DxTypes.h"

// A DirectDraw surface description with the analysis of its pixel format (bit counts, and per
// channel the shift of its mask and the scale that takes a 0-255 value down to the channel),
// computed on first use.
class SurfaceDescription {
public:
    SurfaceDescription() { Reset(); }

    // All zero, then the record's size fields.
    void Reset();
    // True once analysed. A format with an empty red, green or blue mask stays unanalysed, so
    // the next use tries again.
    bool Analyse();

    uint32_t GetRedBits();
    uint32_t GetGreenBits();
    uint32_t GetBlueBits();
    uint32_t GetAlphaBits();

    void Write(std::ostream& out) const;

    DDSURFACEDESC2 mDesc;
    uint8_t mAnalysed = 0;
    uint8_t mPalettised = 0;
    uint32_t mPaletteEntries = 0;
    uint32_t mPaletteCaps = 0;
    uint32_t mRGBBitCount = 0;
    uint32_t mRedBits = 0;
    uint32_t mGreenBits = 0;
    uint32_t mBlueBits = 0;
    uint32_t mAlphaBits = 0;
    uint32_t mPaletteBits = 0;
    uint32_t mRedShift = 0;
    uint32_t mRedScale = 0;
    uint32_t mGreenShift = 0;
    uint32_t mGreenScale = 0;
    uint32_t mBlueShift = 0;
    uint32_t mBlueScale = 0;
    uint32_t mAlphaShift = 0;
    uint32_t mAlphaScale = 0;
};
