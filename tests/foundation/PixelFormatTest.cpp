#include "foundation/PixelFormat.h"

#include <gtest/gtest.h>

namespace {

// Keeps the display's layout as it was around a test that changes it.
struct DisplayShiftsGuard {
    PixelShifts saved = DisplayPixelShifts();
    ~DisplayShiftsGuard() { SetDisplayPixelShifts(saved); }
};

} // namespace

TEST(PixelFormat, RgbToPixel16PacksFiveSixFiveByDefault) {
    struct Case {
        uint8_t r, g, b;
        uint16_t pixel;
    };
    // Red in bits 11-15, green in 5-10, blue in 0-4; the low bits of each byte are dropped.
    const Case cases[] = {
        {255, 255, 255, 0xFFFF}, {255, 0, 0, 0xF800}, {0, 255, 0, 0x07E0}, {0, 0, 255, 0x001F},
        {8, 4, 8, 0x0821},       {7, 3, 7, 0x0000},   {0, 0, 0, 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.r) << ' ' << int(c.g) << ' ' << int(c.b));
        EXPECT_EQ(RgbToPixel16(c.r, c.g, c.b, PixelShifts::Rgb565()), c.pixel);
    }
}

TEST(PixelFormat, FiveFiveFiveLeavesTheTopBitClear) {
    EXPECT_EQ(RgbToPixel16(255, 255, 255, PixelShifts::Rgb555()), 0x7FFF);
    EXPECT_EQ(RgbToPixel16(0, 255, 0, PixelShifts::Rgb555()), 0x03E0);
}

TEST(PixelFormat, ShiftsFromMasksDescribeTheSurfaceFormat) {
    const PixelShifts s565 = PixelShifts::FromMasks(0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(s565.redRight, 3);
    EXPECT_EQ(s565.redLeft, 11);
    EXPECT_EQ(s565.greenRight, 2);
    EXPECT_EQ(s565.greenLeft, 5);
    EXPECT_EQ(s565.blueRight, 3);
    EXPECT_EQ(s565.blueLeft, 0);
    const PixelShifts s555 = PixelShifts::FromMasks(0x7C00, 0x03E0, 0x001F);
    EXPECT_EQ(RgbToPixel16(255, 0, 255, s555), 0x7C1F);
    // A 4-4-4 layout in the low bits.
    EXPECT_EQ(RgbToPixel16(0xF0, 0x80, 0x10, PixelShifts::FromMasks(0x0F00, 0x00F0, 0x000F)), 0x0F81);
}

TEST(PixelFormat, EmptyOrOversizedMasksDropTheChannel) {
    const PixelShifts shifts = PixelShifts::FromMasks(0, 0xFFFF, 0x001F);
    EXPECT_EQ(RgbToPixel16(255, 255, 255, shifts), 0x001F);
}

TEST(PixelFormat, PackedColoursFollowTheDisplayLayout) {
    DisplayShiftsGuard guard;
    // Red in the low byte, green in the next, blue in the third.
    EXPECT_EQ(PackedColourToPixel16(0x0000FF), 0xF800);
    EXPECT_EQ(PackedColourToPixel16(0xFF0000), 0x001F);
    SetDisplayPixelShifts(PixelShifts::Rgb555());
    EXPECT_EQ(PackedColourToPixel16(0x00FF00), 0x03E0);
    EXPECT_EQ(RgbToPixel16(255, 255, 255), 0x7FFF);
}
