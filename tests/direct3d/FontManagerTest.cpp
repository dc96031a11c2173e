#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "StandInSupport.h"
#include "direct3d/Direct3DSurface.h"
#include "direct3d/FontManager.h"
#include "direct3d/RendererFont.h"
#include "platform/directx/StandIn.h"
#include "platform/present/Gdi.h"

namespace {

// In 5-6-5, kBlue sets only the five blue bits and kYellow sets all the red and green bits, so any
// pixel the font writes stands out from the kBlue background.
constexpr uint16_t kBlue = 0x001F;
constexpr uint16_t kYellow = 0xFFE0;

// A 5-6-5 back buffer of 200 x 40 filled with blue, and a font manager on it.
class Fonts : public ::testing::Test {
protected:
    void SetUp() override {
        mBackBuffer = mDraw.Make(200, 40, qvdirectx::Format565());
        Clear();
        // Init must succeed before FindFont, since the default font is looked up among the fonts
        // Init puts in the manager.
        ASSERT_TRUE(mManager.Init(nullptr, mDraw.Get(), mBackBuffer.get()));
        mFont = mManager.FindFont(String(FontManager::kDefaultName));
        ASSERT_NE(mFont, nullptr);
    }
    void Clear() {
        d3dtest::SetPixels16(mBackBuffer->mSurface, [](uint32_t, uint32_t) { return kBlue; });
    }
    std::vector<uint16_t> Pixels() { return d3dtest::Pixels16(mBackBuffer->mSurface); }

    d3dtest::StandInDraw mDraw;
    std::unique_ptr<DirectDrawSurface> mBackBuffer;
    FontManager mManager;
    RendererFont* mFont = nullptr;
};

TEST_F(Fonts, TheDefaultFontDrawsYellowGlyphsWhoseMagentaBackgroundIsTransparent) {
    EXPECT_TRUE(mFont->IsBuilt());
    // Drawing starts at x 4, y 4, and the returned width marks the right edge of the columns the
    // loop below lets the text touch.
    const int32_t width = mFont->DrawString("FPS: 20", 4, 4, *mBackBuffer);
    EXPECT_EQ(width, mFont->TextWidth("FPS: 20"));
    const std::vector<uint16_t> pixels = Pixels();
    const std::set<uint16_t> colours(pixels.begin(), pixels.end());
    // Exactly these two colours: glyph pixels come out yellow and the glyph's magenta background
    // never reaches the buffer.
    EXPECT_EQ(colours, (std::set<uint16_t>{kBlue, kYellow}));
    // Nothing left of x 4 or above y 4 is touched.
    for (uint32_t y = 0; y < 40; ++y) {
        for (uint32_t x = 0; x < 200; ++x) {
            // Columns from 4 plus the drawn width onward lie right of the text and must stay blue
            // as well.
            if (x < 4 || y < 4 || x >= 4u + static_cast<uint32_t>(width)) {
                ASSERT_EQ(pixels[y * 200 + x], kBlue) << x << "," << y;
            }
        }
    }
}

TEST_F(Fonts, AGlyphIsAsWideAsItsMeasuredExtentAndDrawsNoMoreColumns) {
    // Every glyph's surface has the row width, the extent rounded up to 4 pixels; drawing
    // covers only the extent. Checked for every character whose extent is not a multiple of 4.
    int32_t checked = 0;
    for (uint32_t code = 33; code < 255; ++code) {
        const int32_t width = mFont->GlyphWidth(code);
        // Widths already a multiple of 4 would pass the rounding check without showing anything,
        // and a width of 0 means the code has no glyph.
        if (width == 0 || width % 4 == 0)
            continue;
        const Direct3DSurface* glyph = mFont->Glyph(code);
        ASSERT_NE(glyph, nullptr);
        auto* pixels = static_cast<DirectDrawSurface*>(glyph->mDeviceSurface);
        ASSERT_NE(pixels, nullptr);
        // (width + 3) & ~3 rounds up to 4: a glyph 5 pixels wide has a surface 8 pixels wide, of
        // which only 5 columns are drawn.
        EXPECT_EQ(static_cast<int32_t>(pixels->GetDescription().mDesc.dwWidth), (width + 3) & ~3) << code;
        ++checked;
    }
    EXPECT_GT(checked, 10);

    // Drawing one glyph leaves every column right of its width as it was.
    Clear();
    const uint32_t block = 'W';
    // DrawChar takes the code first and the position last, the other way round from DrawString.
    const int32_t width = mFont->DrawChar(block, *mBackBuffer, 10, 10);
    EXPECT_EQ(width, mFont->GlyphWidth(block));
    const std::vector<uint16_t> pixels = Pixels();
    for (uint32_t y = 0; y < 40; ++y) {
        for (uint32_t x = 10u + static_cast<uint32_t>(width); x < 200; ++x)
            ASSERT_EQ(pixels[y * 200 + x], kBlue) << x << "," << y;
    }
}

TEST_F(Fonts, TextWidthIsTheSumOfItsGlyphWidths) {
    EXPECT_EQ(mFont->TextWidth(""), 0);
    // A null string measures as 0 rather than failing.
    EXPECT_EQ(mFont->TextWidth(nullptr), 0);
    EXPECT_EQ(mFont->DrawString("", 0, 0, *mBackBuffer), 0);
    const char* text = "Qv 7,;M";
    int32_t sum = 0;
    for (const char* c = text; *c != '\0'; ++c)
        sum += mFont->GlyphWidth(static_cast<unsigned char>(*c));
    EXPECT_EQ(mFont->TextWidth(text), sum);
    EXPECT_GT(sum, 7);
}

TEST_F(Fonts, CodesAbove127HaveTheirOwnGlyphsAndCode255HasNone) {
    // Windows-1252 0xE9 is e acute, 0xC4 A diaeresis.
    EXPECT_GT(mFont->GlyphWidth(0xE9), 0);
    EXPECT_GT(mFont->GlyphWidth(0xC4), 0);
    EXPECT_EQ(mFont->TextWidth("\xE9"), mFont->GlyphWidth(0xE9));
    // Code 255 reports zero width and height and has no glyph surface.
    EXPECT_EQ(mFont->GlyphWidth(255), 0);
    EXPECT_EQ(mFont->GlyphHeight(255), 0);
    EXPECT_EQ(mFont->Glyph(255), nullptr);
    const std::vector<uint16_t> before = Pixels();
    EXPECT_EQ(mFont->DrawChar(255, *mBackBuffer, 10, 10), 0);
    EXPECT_EQ(mFont->DrawString("\xFF\xFF", 10, 10, *mBackBuffer), 0);
    // A code above 255 also draws nothing, and the comparison below shows that neither it nor 255
    // touched a pixel.
    EXPECT_EQ(mFont->DrawChar(1000, *mBackBuffer, 10, 10), 0);
    EXPECT_EQ(Pixels(), before);
    // Control characters have no glyph.
    EXPECT_EQ(mFont->GlyphWidth(0), 0);
}

TEST_F(Fonts, AddingAFontOfAKnownNameGivesTheFontThereIs) {
    const int32_t live = qvdirectx::LiveObjectCount();
    RendererFont* again = mManager.AddFont(String(FontManager::kDefaultName), String("Courier"), 20,
                                           Colour(0, 0, 0, 255), Colour(255, 255, 255, 255), false);
    EXPECT_EQ(again, mFont);
    EXPECT_EQ(mManager.Count(), 1u);
    EXPECT_EQ(qvdirectx::LiveObjectCount(), live);
    // Names match exactly: a trailing space or a change of case finds nothing.
    EXPECT_EQ(mManager.FindFont(String("RendererDefault ")), nullptr);
    EXPECT_EQ(mManager.FindFont(String("rendererdefault")), nullptr);
}

TEST(FontsOnAPalettisedTarget, AFontThatCannotBeBuiltDrawsNothing) {
    d3dtest::StandInDraw draw;
    std::unique_ptr<DirectDrawSurface> target = draw.Make(64, 16, qvdirectx::FormatPalette8());
    FontManager manager;
    manager.Init(nullptr, draw.Get(), target.get());
    // The palettised target leaves the default font present but unbuilt, so it measures and draws
    // as zero.
    RendererFont* font = manager.FindFont(String(FontManager::kDefaultName));
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->IsBuilt());
    EXPECT_EQ(font->TextWidth("abc"), 0);
    EXPECT_EQ(font->DrawString("abc", 0, 0, *target), 0);
}

} // namespace
