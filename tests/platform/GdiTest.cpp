/*
 * Checks the GDI layer used to draw text onto surfaces: MulDiv's rounding, text measurement and
 * drawing, bitmap lifetime, DIB row order, and refusal of bad bitmap descriptions. The GdiText
 * fixture makes a memory context from a 5-6-5 surface and selects an 8-point Arial font into it.
 * On tear-down it deselects the font, deletes the font and the context, and then requires the live
 * GDI object count to be back at its starting value. So every test must delete what it creates and
 * deselect objects before deleting them. ReadTopDown reads a bitmap back as packed RGB values so
 * tests can compare pixels directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "platform/directx/StandIn.h"
#include "platform/present/Gdi.h"

namespace {

// A memory context made from a 5-6-5 surface's context, with the 8-point font the renderer's
// default font asks for, selected.
class GdiText : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before anything is created, so TearDown can tell whether the test left any GDI
        // object alive or deleted one too many.
        mLiveAtStart = qvgdi::LiveObjectCount();
        mSurface.format = qvdirectx::Format565();
        mDc = CreateCompatibleDC(&mSurface);
        ASSERT_NE(mDc, nullptr);
        LOGFONTA logFont;
        // A negative height asks for the em height rather than the cell height. The second test
        // builds the same font with -11 directly, so this context's LOGPIXELSY must make MulDiv(8,
        // y, 72) round to 11, as 96 does (8 × 96 / 72 = 10.67).
        logFont.lfHeight = -MulDiv(8, GetDeviceCaps(mDc, LOGPIXELSY), 72);
        logFont.lfWeight = 500;
        std::strcpy(logFont.lfFaceName, "Arial");
        mFont = CreateFontIndirectA(&logFont);
        ASSERT_NE(mFont, nullptr);
        // The previous font is kept so TearDown can put it back before deleting mFont, the same
        // order the bitmap test requires for a selected bitmap.
        mOldFont = SelectObject(mDc, mFont);
    }
    void TearDown() override {
        SelectObject(mDc, mOldFont);
        EXPECT_TRUE(DeleteObject(mFont));
        EXPECT_TRUE(DeleteDC(mDc));
        EXPECT_EQ(qvgdi::LiveObjectCount(), mLiveAtStart);
    }

    // 24-bit top-down pixels of a bitmap: (red, green, blue) per pixel, rows of width pixels.
    std::vector<uint32_t> ReadTopDown(HBITMAP bitmap, int32_t width, int32_t height) {
        BITMAPINFO info;
        info.bmiHeader.biWidth = width;
        // A negative height asks GetDIBits for top-down rows, so row 0 of the buffer is the
        // image's top row.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biBitCount = 24;
        // Rows are padded to a multiple of 4 bytes: width 3 gives 9 bytes, rounded to 12; width 5
        // gives 15, rounded to 16.
        const int32_t pitch = (width * 3 + 3) & ~3;
        std::vector<uint8_t> bytes(static_cast<std::size_t>(pitch * height));
        EXPECT_EQ(
            GetDIBits(mDc, bitmap, 0, static_cast<uint32_t>(height), bytes.data(), &info, DIB_RGB_COLORS),
            height);
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* p = &bytes[static_cast<std::size_t>(y * pitch + x * 3)];
                // Each 24-bit pixel is stored blue, green, red, so the bytes are reversed into
                // RGB.
                pixels.push_back(RGB(p[2], p[1], p[0]));
            }
        }
        return pixels;
    }

    DeviceContext mSurface;
    HGDIDC mDc = nullptr;
    HFONT mFont = nullptr;
    HGDIOBJ mOldFont = nullptr;
    int32_t mLiveAtStart = 0;
};

TEST(Gdi, MulDivRoundsHalvesAwayFromZeroAndRefusesAZeroDivisor) {
    struct Case {
        int32_t a, b, c, expected;
    };
    // Each expected value is a·b/c rounded to the nearest integer with halves away from zero, e.g.
    // 8·96/72 = 10.67 → 11 and -1·1/2 = -0.5 → -1. A zero divisor, and a product INT32_MAX·2 that
    // does not fit in 32 bits, both give -1.
    const Case cases[] = {
        {8, 96, 72, 11},                                         // 10.67
        {10, 96, 72, 13},                                        // 13.33
        {-8, 96, 72, -11}, {1, 1, 2, 1},                         // 0.5
        {-1, 1, 2, -1},    {3, 5, 0, -1}, {INT32_MAX, 2, 1, -1}, // beyond 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c);
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected);
    }
}

TEST_F(GdiText, MeasuredExtentOfALetterIsNonZeroAndTheSameInEveryContext) {
    RECT first{0, 0, 0, 0};
    // With DT_CALCRECT nothing is drawn: the rectangle grows from its top-left to the text's
    // extent and the return is the height. A length of -1 makes the length come from the
    // terminating NUL.
    const int32_t height = DrawTextA(mDc, "W", -1, &first, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_GT(first.right, 0);
    EXPECT_GT(first.bottom, 0);
    EXPECT_EQ(height, first.bottom);
    // An 11-pixel em: the cell is taller than the em and a "W" about as wide.
    EXPECT_GE(first.bottom, 11);
    EXPECT_LE(first.bottom, 16);
    EXPECT_GE(first.right, 6);
    EXPECT_LE(first.right, 16);

    // A second context and font of the same description measure the same.
    HGDIDC other = CreateCompatibleDC(&mSurface);
    LOGFONTA logFont;
    logFont.lfHeight = -11;
    logFont.lfWeight = 500;
    std::strcpy(logFont.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&logFont);
    HGDIOBJ old = SelectObject(other, font);
    // Starting away from the origin checks that the extent is measured from the rectangle's own
    // left and top, hence the differences compared below.
    RECT second{10, 20, 10, 20};
    DrawTextA(other, "W", 1, &second, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(second.right - second.left, first.right);
    EXPECT_EQ(second.bottom - second.top, first.bottom);
    SelectObject(other, old);
    DeleteObject(font);
    DeleteDC(other);
}

TEST_F(GdiText, TextIsDrawnInExactlyTheTextAndBackgroundColours) {
    RECT extent{0, 0, 0, 0};
    DrawTextA(mDc, "M", -1, &extent, DT_CALCRECT | DT_SINGLELINE);
    const int32_t width = extent.right;
    const int32_t height = extent.bottom;
    // The bitmap is exactly the measured cell, so every pixel read back is either background or
    // glyph.
    HBITMAP bitmap = CreateCompatibleBitmap(mDc, width, height);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(mDc, bitmap);
    SetBkColor(mDc, RGB(255, 0, 255));
    SetTextColor(mDc, RGB(255, 255, 0));
    EXPECT_EQ(DrawTextA(mDc, "M", -1, &extent, DT_SINGLELINE), height);
    // Deselected before reading back, and so that DeleteObject below can succeed.
    SelectObject(mDc, old);

    // Through the 5-6-5 bitmap magenta comes back as (248, 0, 248) and yellow as (248, 252, 0).
    const uint32_t magenta = RGB(248, 0, 248);
    const uint32_t yellow = RGB(248, 252, 0);
    const std::vector<uint32_t> pixels = ReadTopDown(bitmap, width, height);
    std::set<uint32_t> colours(pixels.begin(), pixels.end());
    // Exactly two colours means no blended edge pixels between text and background were drawn.
    EXPECT_EQ(colours, (std::set<uint32_t>{magenta, yellow}));
    // The glyph's strokes reach its top and bottom rows, not the cell's.
    EXPECT_EQ(pixels.front(), magenta);
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(GdiText, ABitmapStillSelectedCannotBeDeleted) {
    HBITMAP bitmap = CreateCompatibleBitmap(mDc, 4, 4);
    HGDIOBJ old = SelectObject(mDc, bitmap);
    EXPECT_FALSE(DeleteObject(bitmap));
    SelectObject(mDc, old);
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(GdiText, DibRowsComeTopDownForANegativeHeightAndBottomUpOtherwise) {
    // A bottom-up 24-bit DIB of 3 x 2 whose top row is red and bottom row blue: in its memory the
    // bottom row comes first.
    BITMAPINFO info;
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(bits, nullptr);
    auto* memory = static_cast<uint8_t*>(bits);
    // A 3-pixel row is 9 bytes, padded to 12.
    const int32_t pitch = 12;
    for (int32_t x = 0; x < 3; ++x) {
        memory[x * 3 + 0] = 255;         // bottom row: blue
        memory[pitch + x * 3 + 2] = 255; // top row: red
    }
    const std::vector<uint32_t> topDown = ReadTopDown(dib, 3, 2);
    EXPECT_EQ(topDown, (std::vector<uint32_t>{RGB(255, 0, 0), RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 0, 255),
                                              RGB(0, 0, 255), RGB(0, 0, 255)}));

    // Room for two 12-byte rows.
    uint8_t bottomUp[2 * 12] = {};
    // The copy keeps the positive height, so this read asks for bottom-up rows.
    BITMAPINFO ask = info;
    EXPECT_EQ(GetDIBits(mDc, dib, 0, 2, bottomUp, &ask, DIB_RGB_COLORS), 2);
    EXPECT_EQ(bottomUp[0], 255); // first row in memory: the bottom one, blue
    // Byte 2 of the second row in memory is the red of the image's top row.
    EXPECT_EQ(bottomUp[pitch + 2], 255);
    EXPECT_TRUE(DeleteObject(dib));
}

TEST_F(GdiText, BadDescriptionsAndSizesAreRefused) {
    struct Case {
        const char* name;
        int32_t width, height;
        uint16_t bits, planes;
        uint32_t compression;
    };
    const Case cases[] = {
        {"zero width", 0, 4, 24, 1, BI_RGB},     {"zero height", 4, 0, 24, 1, BI_RGB},
        {"huge", 100000, 100000, 24, 1, BI_RGB}, {"16 bits", 4, 4, 16, 1, BI_RGB},
        {"two planes", 4, 4, 24, 2, BI_RGB},     {"compressed", 4, 4, 24, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BITMAPINFO info;
        info.bmiHeader.biWidth = c.width;
        info.bmiHeader.biHeight = c.height;
        info.bmiHeader.biBitCount = c.bits;
        info.bmiHeader.biPlanes = c.planes;
        info.bmiHeader.biCompression = c.compression;
        // Set to a non-null value so the check below shows that a refused call writes null back.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(mDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
        EXPECT_EQ(bits, nullptr);
    }
    EXPECT_EQ(CreateCompatibleBitmap(mDc, -1, 5), nullptr);
    // One past the largest side CreateCompatibleBitmap accepts.
    EXPECT_EQ(CreateCompatibleBitmap(mDc, 5, kGdiMaxBitmapSide + 1), nullptr);

    // A palettised surface is no template for text.
    DeviceContext palettised;
    palettised.format = qvdirectx::FormatPalette8();
    EXPECT_EQ(CreateCompatibleDC(&palettised), nullptr);
}

} // namespace
