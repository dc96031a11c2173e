/*
 * Packs 8-bit red, green and blue into 16-bit pixels using a PixelShifts layout. The layout is
 * either derived from a surface's channel masks or taken from the display-wide layout that the
 * display sets and the defaulted arguments read.
 */
#include "foundation/PixelFormat.h"

#include <bit>

namespace {

// Starts as the member defaults, which is Rgb565, until SetDisplayPixelShifts runs.
PixelShifts gDisplayShifts;

// For a 5-6-5 green mask 0x07E0, popcount gives 6 bits, so right is 8 - 6 = 2 and left is the 5
// trailing zeros.
void ShiftsFromMask(uint32_t mask, uint8_t& right, uint8_t& left) {
    const int bits = std::popcount(mask);
    if (bits == 0 || bits > 8) {
        // Shifting a byte right by 8 leaves nothing, so the channel drops out of the pixel.
        right = 8;
        left = 0;
        return;
    }
    right = static_cast<uint8_t>(8 - bits);
    left = static_cast<uint8_t>(std::countr_zero(mask));
}

// A right shift of 8 or more marks a dropped channel, and a left shift of 16 or more would fall
// outside the 16-bit pixel, so both yield 0. For red 255 in 5-6-5, 255 >> 3 = 31 and 31 << 11 =
// 0xF800.
uint32_t Place(uint8_t channel, uint8_t right, uint8_t left) {
    if (right >= 8 || left >= 16)
        return 0;
    return (static_cast<uint32_t>(channel) >> right) << left;
}

} // namespace

PixelShifts PixelShifts::FromMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    PixelShifts shifts;
    ShiftsFromMask(redMask, shifts.redRight, shifts.redLeft);
    ShiftsFromMask(greenMask, shifts.greenRight, shifts.greenLeft);
    ShiftsFromMask(blueMask, shifts.blueRight, shifts.blueLeft);
    return shifts;
}

const PixelShifts& DisplayPixelShifts() {
    return gDisplayShifts;
}

void SetDisplayPixelShifts(const PixelShifts& shifts) {
    gDisplayShifts = shifts;
}

uint16_t RgbToPixel16(uint8_t red, uint8_t green, uint8_t blue, const PixelShifts& shifts) {
    const uint32_t pixel = Place(red, shifts.redRight, shifts.redLeft) |
                           Place(green, shifts.greenRight, shifts.greenLeft) |
                           Place(blue, shifts.blueRight, shifts.blueLeft);
    return static_cast<uint16_t>(pixel);
}

// For 0x00FF8040, red is 0x40, green is 0x80 and blue is 0xFF; bits 24 to 31 are ignored.
uint16_t PackedColourToPixel16(uint32_t packed, const PixelShifts& shifts) {
    return RgbToPixel16(static_cast<uint8_t>(packed & 0xFF), static_cast<uint8_t>((packed >> 8) & 0xFF),
                        static_cast<uint8_t>((packed >> 16) & 0xFF), shifts);
}
