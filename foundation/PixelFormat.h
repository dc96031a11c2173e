#pragma once

#include <cstdint>

// Where the three 8-bit channels go in a 16-bit pixel: each channel is shifted right to its bit
// width, then left to its position.
struct PixelShifts {
    uint8_t redRight = 3;
    uint8_t redLeft = 11;
    uint8_t greenRight = 2;
    uint8_t greenLeft = 5;
    uint8_t blueRight = 3;
    uint8_t blueLeft = 0;

    // 5-6-5, the layout assumed until the display has chosen its format.
    static constexpr PixelShifts Rgb565() { return PixelShifts{}; }
    static constexpr PixelShifts Rgb555() { return PixelShifts{3, 10, 3, 5, 3, 0}; }
    // From the channel masks of a 16-bit surface: right = 8 - bit count, left = lowest mask bit.
    // A channel whose mask is empty or wider than 8 bits keeps no bits.
    static PixelShifts FromMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask);
};

// The layout of the display's 16-bit pixels, which the display sets once its renderer has chosen
// a surface format.
const PixelShifts& DisplayPixelShifts();
void SetDisplayPixelShifts(const PixelShifts& shifts);

uint16_t RgbToPixel16(uint8_t red, uint8_t green, uint8_t blue,
                      const PixelShifts& shifts = DisplayPixelShifts());
// A packed colour holds red in bits 0-7, green in 8-15 and blue in 16-23.
uint16_t PackedColourToPixel16(uint32_t packed, const PixelShifts& shifts = DisplayPixelShifts());
