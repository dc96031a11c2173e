#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "direct3d/DirectDrawSurface.h"
#include "direct3d/SurfaceDescription.h"
#include "platform/directx/StandIn.h"
#include "tests/direct3d/StandInSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/render/RecordingDevice.h"

namespace {

using d3dtest::Pixels16;
using d3dtest::SetPixels16;
using d3dtest::StandInDraw;

// True when any captured line contains the text anywhere, not only as a whole line.
bool Logged(const qvtest::LogCapture& log, const std::string& text) {
    return std::any_of(log.Lines().begin(), log.Lines().end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The expected scales follow 255 / (2^bits - 1) with integer division: 5 bits give 255 / 31 = 8, 6
// bits give 4, 4 bits give 17, 3 bits give 36, 2 bits give 85, 1 bit gives 255, 8 bits give 1, and
// an absent channel gives 0.
TEST(SurfaceDescription, AnalysisGivesShiftsScalesAndBitCounts) {
    struct Case {
        const char* name;
        DDPIXELFORMAT format;
        uint32_t bits[4];
        uint32_t shifts[4];
        uint32_t scales[4];
    };
    const Case cases[] = {
        {"565", qvdirectx::Format565(), {5, 6, 5, 0}, {11, 5, 0, 0}, {8, 4, 8, 0}},
        {"555", qvdirectx::Format555(), {5, 5, 5, 0}, {10, 5, 0, 0}, {8, 8, 8, 0}},
        {"1555", qvdirectx::Format1555(), {5, 5, 5, 1}, {10, 5, 0, 15}, {8, 8, 8, 255}},
        {"4444", qvdirectx::Format4444(), {4, 4, 4, 4}, {8, 4, 0, 12}, {17, 17, 17, 17}},
        {"8888", qvdirectx::Format8888(), {8, 8, 8, 8}, {16, 8, 0, 24}, {1, 1, 1, 1}},
        {"332", qvdirectx::Format332(), {3, 3, 2, 0}, {5, 2, 0, 0}, {36, 36, 85, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceDescription d;
        d.mDesc.ddpfPixelFormat = c.format;
        // Analyse is never called here; the bit getters trigger the analysis themselves.
        EXPECT_EQ(d.GetRedBits(), c.bits[0]);
        EXPECT_EQ(d.GetGreenBits(), c.bits[1]);
        EXPECT_EQ(d.GetBlueBits(), c.bits[2]);
        EXPECT_EQ(d.GetAlphaBits(), c.bits[3]);
        // The shift and scale fields are read only after the getters above have run the analysis.
        const uint32_t shifts[4] = {d.mRedShift, d.mGreenShift, d.mBlueShift, d.mAlphaShift};
        const uint32_t scales[4] = {d.mRedScale, d.mGreenScale, d.mBlueScale, d.mAlphaScale};
        EXPECT_TRUE(std::equal(shifts, shifts + 4, c.shifts));
        EXPECT_TRUE(std::equal(scales, scales + 4, c.scales));
        EXPECT_FALSE(d.mPalettised);
    }
}

TEST(SurfaceDescription, PalettisedAndMasklessFormats) {
    SurfaceDescription indexed;
    indexed.mDesc.ddpfPixelFormat = qvdirectx::FormatPalette8();
    // An 8-bit palette format counts as palettised, with 256 entries.
    EXPECT_TRUE(indexed.Analyse());
    EXPECT_TRUE(indexed.mPalettised);
    EXPECT_EQ(indexed.mPaletteEntries, 256u);
    EXPECT_EQ(indexed.mPaletteCaps, 68u);
    EXPECT_EQ(indexed.mPaletteBits, 8u);

    // Without a green mask nothing is analysed, and it is tried again next time.
    SurfaceDescription partial;
    partial.mDesc.ddpfPixelFormat = qvdirectx::Format565();
    partial.mDesc.ddpfPixelFormat.dwGBitMask = 0;
    // Analyse fails without a green mask, yet the RGB bit count is still copied.
    EXPECT_FALSE(partial.Analyse());
    EXPECT_EQ(partial.GetRedBits(), 0u);
    EXPECT_EQ(partial.mRGBBitCount, 16u);
    // Once the mask is set, the getter runs the analysis again: 0x07E0 covers 6 bits.
    partial.mDesc.ddpfPixelFormat.dwGBitMask = 0x07E0;
    EXPECT_EQ(partial.GetGreenBits(), 6u);

    SurfaceDescription reset;
    // A fresh description already has the dwSize fields DirectDraw expects, filled with the sizes
    // of the surface description and pixel format structures.
    EXPECT_EQ(reset.mDesc.dwSize, 124u);
    EXPECT_EQ(reset.mDesc.ddpfPixelFormat.dwSize, 32u);
}

TEST(SurfaceDescription, TextFormListsSizeAndFormat) {
    SurfaceDescription d;
    d.mDesc.dwWidth = 64;
    d.mDesc.dwHeight = 32;
    d.mDesc.lPitch = 128;
    d.mDesc.dwMipMapCount = 3;
    d.mDesc.ddpfPixelFormat = qvdirectx::Format1555();
    d.Analyse();
    std::ostringstream out;
    d.Write(out);
    // The mip-map count of 3 also shows under "Refresh Rate", because dwRefreshRate and
    // dwMipMapCount share a union in the DirectDraw surface description.
    EXPECT_EQ(out.str(), "  Dimensions:64x32\n"
                         "       Pitch:128\n"
                         "Refresh Rate:3\n"
                         "Mip-map count: 3\n"
                         "Back buffer count: 0\n"
                         "Texture stage: 0\n"
                         "Four CC: 0\n"
                         "RGB bit count : 16( 5, 5, 5, 1 )\n");
    SurfaceDescription indexed;
    indexed.mDesc.ddpfPixelFormat = qvdirectx::FormatPalette8();
    indexed.Analyse();
    std::ostringstream text;
    indexed.Write(text);
    // A palettised format prints its palette bits instead of the per-channel counts.
    EXPECT_NE(text.str().find("Palettized : 8 bits.\n"), std::string::npos);
}

TEST(DirectDrawSurface, ColorToValuePacksIntoTheSurfaceFormat) {
    StandInDraw draw;
    DDPIXELFORMAT maskless = qvdirectx::Format565();
    maskless.dwRBitMask = maskless.dwGBitMask = maskless.dwBBitMask = 0;
    struct Case {
        const char* name;
        DDPIXELFORMAT format;
        uint32_t rgba[4];
        uint32_t expected;
    };
    // Channels keep their top bits: 0x80 (128) becomes 16 in five bits, 32 in six bits, and 4, 4,
    // 2 in 332, which is 0x92. Alpha appears only where the format has an alpha mask, so 555 white
    // is 0x7FFF and 1555 with alpha 0 drops the top bit.
    const Case cases[] = {
        {"565 white", qvdirectx::Format565(), {255, 255, 255, 255}, 0xFFFF},
        {"565 red", qvdirectx::Format565(), {255, 0, 0, 255}, 0xF800},
        {"565 mid", qvdirectx::Format565(), {0x80, 0x80, 0x80, 0}, (16u << 11) | (32u << 5) | 16u},
        {"555 white", qvdirectx::Format555(), {255, 255, 255, 255}, 0x7FFF},
        {"1555 white", qvdirectx::Format1555(), {255, 255, 255, 255}, 0xFFFF},
        {"1555 clear", qvdirectx::Format1555(), {255, 255, 255, 0}, 0x7FFF},
        {"4444 red", qvdirectx::Format4444(), {255, 0, 0, 255}, 0xFF00},
        {"8 white", qvdirectx::Format332(), {255, 255, 255, 0}, 0xFF},
        {"8 grey", qvdirectx::Format332(), {0x80, 0x80, 0x80, 0}, 0x92},
        {"24", qvdirectx::Format888(), {0x12, 0x34, 0x56, 0}, 0x123456},
        // No masks, so no scales: nothing to divide by, and nothing packed.
        {"16 without masks", maskless, {255, 255, 255, 255}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto surface = draw.Make(4, 4, c.format);
        EXPECT_EQ(surface->ColorToValue(c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]), c.expected);
    }
}

TEST(DirectDrawSurface, ColorToValueOfAnUnknownDepthIsZeroWithALogLine) {
    StandInDraw draw;
    auto surface = draw.Make(4, 4, qvdirectx::Format8888());
    qvtest::LogCapture log;
    // Even though 8888 analyses correctly, packing handles only the depths listed above, so 32
    // bits yields 0 and a log line.
    EXPECT_EQ(surface->ColorToValue(255, 255, 255, 255), 0u);
    EXPECT_TRUE(Logged(log, "ColorToValue() : Unknown bit depth (32)"));
    // Without a surface there is no description to pack with.
    DirectDrawSurface empty(nullptr, draw.Get());
    EXPECT_EQ(empty.ColorToValue(255, 255, 255, 255), 0u);
}

TEST(DirectDrawSurface, BlitFastClipCopiesOnlyWhatFitsRightOfX) {
    StandInDraw draw;
    auto source = draw.Make(64, 16, qvdirectx::Format565());
    auto target = draw.Make(640, 480, qvdirectx::Format565());
    SetPixels16(source->mSurface, [](uint32_t, uint32_t) { return uint16_t{0xABCD}; });
    ASSERT_TRUE(target->FillRect(nullptr, 0));
    // The 64-pixel-wide source at x 600 has 40 columns before the 640 edge, so 40 x 16 pixels are
    // written and the rest is clipped off.
    ASSERT_TRUE(source->BlitFastClip(*target, 600, 100, nullptr));
    const std::vector<uint16_t> pixels = Pixels16(target->mSurface);
    uint32_t written = 0;
    for (uint32_t y = 0; y < 480; ++y) {
        for (uint32_t x = 0; x < 640; ++x) {
            const bool expected = x >= 600 && y >= 100 && y < 116;
            ASSERT_EQ(pixels[y * 640 + x] == 0xABCD, expected) << x << "," << y;
            written += expected ? 1 : 0;
        }
    }
    EXPECT_EQ(written, 40u * 16u);
    // Below the bottom edge too: 10 rows at y 470.
    ASSERT_TRUE(source->BlitFastClip(*target, 0, 470, nullptr));
    // Pixel (63, 479) is the last column of the tenth row, the last row that fits below y 470.
    EXPECT_EQ(Pixels16(target->mSurface)[479 * 640 + 63], 0xABCD);
    EXPECT_TRUE(qvdirectx::GuardsIntact(target->mSurface));
}

TEST(DirectDrawSurface, LockRestoresALostSurfaceOnce) {
    StandInDraw draw;
    auto surface = draw.Make(8, 8, qvdirectx::Format565());
    qvdirectx::LoseSurface(surface->mSurface);
    SurfaceDescription description;
    void* bits = nullptr;
    // The lost surface is restored and the lock is tried again, so this succeeds.
    ASSERT_TRUE(surface->Lock(&bits, description));
    EXPECT_NE(bits, nullptr);
    EXPECT_EQ(surface->mLocked, bits);
    // The pitch is 8 pixels at 2 bytes each.
    EXPECT_EQ(description.mDesc.lPitch, 16);
    ASSERT_TRUE(surface->Unlock());
    EXPECT_EQ(surface->mLocked, nullptr);

    // A restore that fails gives up.
    qvdirectx::LoseSurface(surface->mSurface);
    qvdirectx::FailCall("Restore", DDERR_GENERIC);
    // Once the restore itself fails, Lock returns false without trying again.
    EXPECT_FALSE(surface->Lock(&bits, description));
    // Any other failure is not retried.
    qvdirectx::FailCall("Lock", DDERR_GENERIC);
    EXPECT_FALSE(surface->Lock(&bits, description));
}

TEST(DirectDrawSurface, FillRectRetriesOnceAfterALostSurface) {
    StandInDraw draw;
    auto surface = draw.Make(4, 2, qvdirectx::Format565());
    qvdirectx::LoseSurface(surface->mSurface);
    EXPECT_TRUE(surface->FillRect(nullptr, 0x1234));
    // A lost surface is restored and the fill is tried again, filling all 4 x 2 pixels.
    EXPECT_EQ(Pixels16(surface->mSurface), std::vector<uint16_t>(8, 0x1234));
    const RECT half{0, 0, 2, 1};
    // The right and bottom edges are exclusive, so {0, 0, 2, 1} covers only the first two pixels
    // of the top row.
    EXPECT_TRUE(surface->FillRect(&half, 0x0F0F));
    EXPECT_EQ(Pixels16(surface->mSurface)[1], 0x0F0F);
    EXPECT_EQ(Pixels16(surface->mSurface)[2], 0x1234);
    // Two lost-surface failures in a row exceed the single retry, so the fill is reported as
    // failed.
    qvdirectx::FailCall("Blt", DDERR_SURFACELOST, 2);
    EXPECT_FALSE(surface->FillRect(nullptr, 0));
}

TEST(DirectDrawSurface, AFailedBlitIsFalseEvenWhenTheLostSurfacesComeBack) {
    StandInDraw draw;
    auto source = draw.Make(4, 4, qvdirectx::Format565());
    auto target = draw.Make(8, 8, qvdirectx::Format565());
    qvdirectx::LoseSurface(target->mSurface);
    qvdirectx::LoseSurface(source->mSurface);
    // Both surfaces are restored, but the blit that found them lost is still reported as failed.
    EXPECT_FALSE(source->Blit(*target, 0));
    // Both were restored, so the next blit works.
    EXPECT_EQ(target->mSurface->IsLost(), DD_OK);
    EXPECT_EQ(source->mSurface->IsLost(), DD_OK);
    EXPECT_TRUE(source->Blit(*target, 0));

    // A failure that is not a lost surface is a failure too.
    const RECT outside{6, 6, 10, 10};
    // Columns 6 to 10 overrun the 8-pixel-wide target.
    EXPECT_FALSE(source->BlitToRect(*target, outside, 0));
    const RECT inside{0, 0, 4, 4};
    EXPECT_FALSE(source->BlitFromRectToRect(inside, *target, outside, 1));
    EXPECT_TRUE(source->BlitFromRectToRect(inside, *target, inside, 1));

    qvtest::LogCapture log;
    qvdirectx::LoseSurface(target->mSurface);
    qvdirectx::FailCall("Restore", DDERR_GENERIC);
    EXPECT_FALSE(source->Blit(*target, 0));
    // HandleBlitError logs which surface's restore failed.
    EXPECT_TRUE(Logged(log, "DirectDrawSurface::HandleBlitError - destinationSurface.Restore() failed."));
}

TEST(DirectDrawSurface, KeyedSourceBlitsLeaveKeyPixelsOut) {
    StandInDraw draw;
    auto source = draw.Make(2, 1, qvdirectx::Format565());
    auto target = draw.Make(2, 1, qvdirectx::Format565());
    // Pixel 0 is 0xF81F, full red and blue in 565, which matches the magenta key set next; pixel 1
    // is not keyed.
    SetPixels16(source->mSurface,
                [](uint32_t x, uint32_t) { return static_cast<uint16_t>(x == 0 ? 0xF81F : 0x0001); });
    ASSERT_TRUE(source->SetColorKey(Colour(1.0f, 0.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(source->IsColorKeyed());
    EXPECT_FLOAT_EQ(source->mColorKey.r, 1.0f);
    ASSERT_TRUE(target->FillRect(nullptr, 0x7777));
    ASSERT_TRUE(source->BlitNoScale(*target, 0, 0, 1));
    // The key pixel is skipped, leaving the fill, while the other pixel is copied. The no-clip
    // blit below gives the same result.
    EXPECT_EQ(Pixels16(target->mSurface), (std::vector<uint16_t>{0x7777, 0x0001}));
    ASSERT_TRUE(target->FillRect(nullptr, 0x7777));
    ASSERT_TRUE(source->BlitNoScaleNoClip(*target, 0, 0));
    EXPECT_EQ(Pixels16(target->mSurface), (std::vector<uint16_t>{0x7777, 0x0001}));

    qvtest::LogCapture log;
    qvdirectx::FailCall("SetColorKey", DDERR_GENERIC);
    // A failed SetColorKey makes SetColorKeyColor return false and write a log line.
    EXPECT_FALSE(source->SetColorKeyColor(0, 0, 0, 0));
    EXPECT_TRUE(Logged(log, "DirectDrawSurface::SetColorKeyColor"));
}

TEST(DirectDrawSurface, BlitNoScaleLogsTheRectangleItFailedOn) {
    StandInDraw draw;
    auto source = draw.Make(4, 4, qvdirectx::Format565());
    auto target = draw.Make(8, 8, qvdirectx::Format565());
    qvtest::LogCapture log;
    EXPECT_FALSE(source->BlitNoScale(*target, 6, 1, 0));
    // The 4 x 4 source at (6, 1) would reach x 10 in an 8-wide target; the log gives the rectangle
    // with exclusive right and bottom edges.
    EXPECT_TRUE(Logged(log, "\tRectangle = (6, 1) - (10, 5)"));
    DirectDrawSurface empty(nullptr, draw.Get());
    // A surface wrapper with no DirectDraw surface fails as either source or target.
    EXPECT_FALSE(empty.BlitNoScale(*target, 0, 0, 0));
    EXPECT_FALSE(source->BlitNoScale(empty, 0, 0, 0));
}

class Blended : public ::testing::Test {
protected:
    void SetUp() override {
        mSource = mDraw.Make(5, 2, qvdirectx::Format565());
        mTarget = mDraw.Make(8, 4, qvdirectx::Format565());
        // Source: a red pixel, the key, a blue one, then white; the fifth column is odd.
        SetPixels16(mSource->mSurface, [](uint32_t x, uint32_t) {
            const uint16_t row[5] = {0xF800, DirectDrawSurface::kBlendKey565, 0x001F, 0xFFFF, 0xFFFF};
            return row[x];
        });
        // The target starts full green (63), so every blended pixel mixes with green.
        ASSERT_TRUE(mTarget->FillRect(nullptr, 0x07E0));
    }
    StandInDraw mDraw;
    std::unique_ptr<DirectDrawSurface> mSource;
    std::unique_ptr<DirectDrawSurface> mTarget;
};

TEST_F(Blended, HalfAndHalfMixesChannelByChannel) {
    ASSERT_TRUE(mSource->BlitFromRectBlended(*mTarget, 1, 1, 50));
    const std::vector<uint16_t> out = Pixels16(mTarget->mSurface);
    // Red 31 and green 63 at weight 128 each: (31 * 128) >> 8 = 15, (63 * 128) >> 8 = 31.
    EXPECT_EQ(out[1 * 8 + 1], (15 << 11) | (31 << 5));
    // The key pixel is skipped, so the target keeps its green.
    EXPECT_EQ(out[1 * 8 + 2], 0x07E0);
    EXPECT_EQ(out[1 * 8 + 3], (31 << 5) | 15);
    // Green is 63 in both white and the target, so it stays 63, while red and blue mix with 0 to
    // give 15.
    EXPECT_EQ(out[1 * 8 + 4], (15 << 11) | (63 << 5) | 15);
    // The odd last column is left alone.
    EXPECT_EQ(out[1 * 8 + 5], 0x07E0);
    EXPECT_EQ(out[0 * 8 + 1], 0x07E0);
}

TEST_F(Blended, FullWeightReplacesTheDestination) {
    ASSERT_TRUE(mSource->BlitFromRectBlended(*mTarget, 0, 0, 100));
    const std::vector<uint16_t> out = Pixels16(mTarget->mSurface);
    EXPECT_EQ(out[0], 0xF800);
    // At full weight the key pixel is still skipped.
    EXPECT_EQ(out[1], 0x07E0);
    EXPECT_EQ(out[2], 0x001F);
}

TEST_F(Blended, AnAreaNotStrictlyInsideEitherSurfaceIsRefused) {
    const std::vector<uint16_t> before = Pixels16(mTarget->mSurface);
    struct Case {
        const char* name;
        RECT area;
        int32_t x, y;
    };
    // The refusal is strict: a source 5 wide at x 3 ends exactly at the 8-wide edge, and one 2
    // tall at y 2 ends exactly at the 4-high edge, yet both are refused. Positions at INT32_MAX
    // must be refused as well.
    const Case cases[] = {
        {"exactly as wide as the space left", {0, 0, 5, 2}, 3, 0},
        {"exactly as tall as the space left", {0, 0, 5, 2}, 0, 2},
        {"negative x", {0, 0, 5, 2}, -2, 0},
        {"negative y", {0, 0, 5, 2}, 0, -1},
        {"rectangle beyond the source", {0, 0, 6, 2}, 0, 0},
        {"rectangle before the source", {-4, 0, 2, 1}, 0, 0},
        {"rectangle below the source", {0, 1, 2, 3}, 0, 0},
        {"huge position", {0, 0, 5, 2}, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::LogCapture log;
        EXPECT_FALSE(mSource->BlitFromRectBlended(*mTarget, c.area, c.x, c.y, 50));
        EXPECT_TRUE(Logged(log, "Surface: BlitFromRectBlended failed due to surface being clipped"));
        EXPECT_TRUE(Logged(log, "Surface: destination size is 8, 4"));
    }
    // The whole 5-wide source at x 4 would reach 9, past the 8-wide target.
    EXPECT_FALSE(mSource->BlitFromRectBlended(*mTarget, 4, 0, 50));
    // A refused blend writes nothing, inside or outside either buffer.
    EXPECT_EQ(Pixels16(mTarget->mSurface), before);
    EXPECT_TRUE(qvdirectx::GuardsIntact(mTarget->mSurface));
    EXPECT_TRUE(qvdirectx::GuardsIntact(mSource->mSurface));
    const RECT fits{0, 0, 4, 2};
    // 4 columns at x 3 end at 7 and 2 rows at y 1 end at 3, both inside 8 x 4.
    EXPECT_TRUE(mSource->BlitFromRectBlended(*mTarget, fits, 3, 1, 50));
}

TEST(DirectDrawSurface, CreateSurfaceMakesATextureAndAMipChainWhenAsked) {
    StandInDraw draw;
    DirectDrawSurface plain(nullptr, draw.Get());
    ASSERT_TRUE(plain.CreateSurface(qvdirectx::Format565(), DDSCAPS_SYSTEMMEMORY, 32, 16, 0));
    // Texture caps are added even though only system memory was asked for; a mip count of 0 gives
    // no mip-map chain.
    EXPECT_NE(plain.GetDescription().mDesc.ddsCaps.dwCaps & DDSCAPS_TEXTURE, 0u);
    EXPECT_EQ(plain.GetDescription().mDesc.ddsCaps.dwCaps & DDSCAPS_MIPMAP, 0u);
    EXPECT_EQ(plain.GetDescription().mDesc.dwWidth, 32u);

    // The count is not named in the flags: the chain goes down to one pixel.
    DirectDrawSurface mipped(nullptr, draw.Get());
    ASSERT_TRUE(mipped.CreateSurface(qvdirectx::Format565(), DDSCAPS_SYSTEMMEMORY, 32, 16, 3));
    // 32 x 16 halves to 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1, which makes six levels.
    EXPECT_EQ(mipped.mMipMapCount, 6u);

    qvdirectx::FailCall("CreateSurface", DDERR_OUTOFMEMORY);
    DirectDrawSurface failed(nullptr, draw.Get());
    EXPECT_FALSE(failed.CreateSurface(qvdirectx::Format565(), 0, 8, 8, 0));
    // When creation fails, the wrapper keeps no surface.
    EXPECT_EQ(failed.mSurface, nullptr);
}

TEST(DirectDrawSurface, ApplyGammaDoesNothingAtOne) {
    StandInDraw draw;
    auto surface = draw.Make(2, 2, qvdirectx::Format565());
    ASSERT_TRUE(surface->FillRect(nullptr, 0x8410));
    // With no renderer gamma set, every channel maps to itself and 0x8410 is unchanged.
    surface->ApplyGamma();
    EXPECT_EQ(Pixels16(surface->mSurface), std::vector<uint16_t>(4, 0x8410));
}

TEST(DirectDrawSurface, ApplyGammaMapsEachChannelThroughTheTable) {
    StandInDraw draw;
    recording::RecordingRenderer renderer;
    // ApplyGamma takes the gamma of 2 set here on the renderer.
    renderer.SetGamma(2.0f);
    auto surface = draw.Make(3, 1, qvdirectx::Format565());
    // Mid grey: 16, 32, 16 are 128 on the 0-255 scale; 255 (128 / 255)^(1 / 2) = 180.66 gives 180,
    // packed back as 180 / 8 = 22, 180 / 4 = 45, 22. Black and white stay.
    SetPixels16(surface->mSurface, [](uint32_t x, uint32_t) {
        const uint16_t row[3] = {0x8410, 0x0000, 0xFFFF};
        return row[x];
    });
    surface->ApplyGamma();
    EXPECT_EQ(Pixels16(surface->mSurface),
              (std::vector<uint16_t>{(22 << 11) | (45 << 5) | 22, 0x0000, 0xFFFF}));
}

} // namespace
