#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "direct3d/Direct3DEnumeration.h"
#include "direct3d/DirectDrawSurface.h"
#include "platform/directx/StandIn.h"
#include "renderer/Image.h"
#include "renderer/MaterialRecord.h"
#include "tests/direct3d/StandInSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/render/FakeSurface.h"
#include "tests/support/render/RecordingDevice.h"

namespace {

using d3dtest::Pixels16;
using d3dtest::StandInDraw;

// A recording renderer that says which kind of device it stands for.
class DeviceKindRenderer : public recording::RecordingRenderer {
public:
    // Constructed only for its effect on conversion: the cases below give different pixels for the
    // same input depending on whether it reports hardware.
    explicit DeviceKindRenderer(bool hardware) : mHardware(hardware) {}
    bool IsHardware() const override { return mHardware; }
    bool mHardware;
};

// An image of the size with every pixel the value, in 5-6-5 or 4-4-4-4.
Image Filled(uint32_t width, uint32_t height, bool is4444, uint16_t value) {
    Image image;
    // Four zero bytes per pixel are enough for both FromARGB and the three-byte FromRGB; the
    // contents do not matter, because the loop below overwrites every pixel.
    const std::vector<uint8_t> bytes(size_t{width} * height * 4, 0);
    if (is4444)
        image.FromARGB(bytes.data(), width, height);
    else
        image.FromRGB(bytes.data(), 3, width, height);
    // The 16-bit words are written directly, so value is taken in the image's own layout, 4-4-4-4
    // or 5-6-5.
    for (uint32_t i = 0; i < width * height; ++i)
        image.GetPixels()[i] = value;
    return image;
}

TEST(PixelConversion, EachConverterGivesItsPixel) {
    struct Case {
        const char* name;
        bool hardware;
        bool image4444;
        uint16_t in;
        DDPIXELFORMAT dest;
        bool keyed;
        uint16_t expected;
    };
    // Example, 4-4-4-4 into 5-6-5: 0xF8C4 has red 8, green C, blue 4; red and blue gain a low zero
    // bit (0x10, 0x08) and green two (0x30), giving 0x8000 | 0x0600 | 0x0008 = 0x8608. Opaque blue
    // 0xF00F likewise gives 0x1E, not 0x1F.
    const DDPIXELFORMAT f565 = qvdirectx::Format565();
    // Example, 5-6-5 into 5-5-5: 0x1234 is red 2, green 17, blue 20; green drops its lowest bit to
    // 8, giving 0x0800 | 0x0100 | 0x14 = 0x0914. Into keyed 1-5-5-5 the same pixel gains the
    // 0x8000 alpha bit.
    const DDPIXELFORMAT f555 = qvdirectx::Format555();
    const DDPIXELFORMAT f1555 = qvdirectx::Format1555();
    // A 4-4-4-4 pixel with zero alpha, such as 0x0F00, becomes the magenta key on the software
    // path. Into keyed 4-4-4-4, 0x1234 becomes red 1, green 4, blue A with full alpha: 0xF14A.
    const DDPIXELFORMAT f4444 = qvdirectx::Format4444();
    // The key colour is magenta: 0xF81F as a 5-6-5 image pixel, 0x0F0F as a 4-4-4-4 one.
    const Case cases[] = {
        {"opaque blue into 565", true, true, 0xF00F, f565, false, 0x001E},
        {"opaque blue into 555", true, true, 0xF00F, f555, false, 0x001E},
        {"4444 channels into 565", true, true, 0xF8C4, f565, false, 0x8608},
        {"4444 channels into 555", true, true, 0xF8C4, f555, false, 0x4308},
        {"4444 into 4444 is copied", true, true, 0x1234, f4444, false, 0x1234},
        {"565 white into 4444", true, false, 0xFFFF, f4444, false, 0xFFFF},
        {"565 key into keyed 4444", true, false, 0xF81F, f4444, true, 0x0F0F},
        {"565 other into keyed 4444", true, false, 0x1234, f4444, true, 0xF14A},
        {"565 into 555", true, false, 0x1234, f555, false, 0x0914},
        {"565 key into keyed 1555", true, false, 0xF81F, f1555, true, 0x7C1F},
        {"565 other into keyed 1555", true, false, 0x1234, f1555, true, 0x8914},
        {"565 into unkeyed 1555", true, false, 0x1234, f1555, false, 0x0914},
        {"565 into 565 is copied", true, false, 0x1234, f565, false, 0x1234},
        {"software: clear 4444 into 565", false, true, 0x0F00, f565, false, 0xF81F},
        {"software: clear 4444 into 555", false, true, 0x0F00, f555, false, 0x7C1F},
        {"software: opaque blue into 565", false, true, 0xF00F, f565, false, 0x001E},
        {"software: 565 into 555", false, false, 0x1234, f555, false, 0x0914},
        {"software: 565 into 565", false, false, 0x1234, f565, false, 0x1234},
        // Left as it was: the software path has no converter for a 4-4-4-4 destination.
        {"software: 4444 into 4444", false, true, 0x1234, f4444, false, 0x5555},
    };
    StandInDraw draw;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceKindRenderer renderer(c.hardware);
        auto surface = draw.Make(3, 2, c.dest);
        // The fill is there so that a case with no converter leaves 0x5555 behind, which is what
        // the last case expects.
        ASSERT_TRUE(surface->FillRect(nullptr, 0x5555));
        if (c.keyed) {
            surface->mColorKeyed = 1;
            // The key is magenta with zero alpha, matching the key pixels named in the case list.
            surface->mColorKey = Colour(1.0f, 0.0f, 1.0f, 0.0f);
        }
        const Image image = Filled(3, 2, c.image4444, c.in);
        SurfaceDescription description;
        surface->ConvertQVB(surface->mSurface, image, description);
        EXPECT_EQ(Pixels16(surface->mSurface), std::vector<uint16_t>(6, c.expected));
        // The surface is only 3 by 2, so any write past its rows would show in the guard bytes.
        EXPECT_TRUE(qvdirectx::GuardsIntact(surface->mSurface));
    }
}

TEST(PixelConversion, OnlyKeyPixelsLoseTheAlphaBitOfA1555Texture) {
    StandInDraw draw;
    auto surface = draw.Make(16, 8, qvdirectx::Format1555());
    surface->mColorKeyed = 1;
    surface->mColorKey = Colour(1.0f, 0.0f, 1.0f, 0.0f);
    Image image = Filled(16, 8, false, 0);
    for (uint32_t i = 0; i < 16 * 8; ++i)
        image.GetPixels()[i] = i % 5 == 0 ? 0xF81F : static_cast<uint16_t>(i * 97);
    SurfaceDescription description;
    surface->ConvertQVB(surface->mSurface, image, description);
    const std::vector<uint16_t> out = Pixels16(surface->mSurface);
    for (uint32_t i = 0; i < 16 * 8; ++i) {
        const uint16_t p = image.GetPixels()[i];
        // Builds the expected 5-5-5 value from each 5-6-5 pixel by moving red down one place and
        // dropping green's lowest bit. Key pixels keep alpha 0, and every other pixel gets the
        // 0x8000 bit.
        const uint16_t rgb = static_cast<uint16_t>(((p >> 11) << 10) | (((p >> 6) & 31) << 5) | (p & 31));
        ASSERT_EQ(out[i], (i % 5 == 0 ? 0 : 0x8000) | rgb) << i;
    }
}

TEST(PixelConversion, ScreenDoorClearsEveryOtherPixelOnTheSoftwarePath) {
    StandInDraw draw;
    DeviceKindRenderer renderer(false);
    auto surface = draw.Make(4, 2, qvdirectx::Format565());
    // sScreenDoor is a static shared by every surface, so it is cleared again straight after this
    // one conversion.
    DirectDrawSurface::sScreenDoor = true;
    SurfaceDescription description;
    surface->ConvertQVB(surface->mSurface, Filled(4, 2, true, 0xF00F), description);
    DirectDrawSurface::sScreenDoor = false;
    // Pixels where x + y is odd become the key 0xF81F; the rest get the converted opaque blue
    // 0x001E.
    EXPECT_EQ(Pixels16(surface->mSurface),
              (std::vector<uint16_t>{0x001E, 0xF81F, 0x001E, 0xF81F, 0xF81F, 0x001E, 0xF81F, 0x001E}));
}

TEST(PixelConversion, ImagesAreScaledToTheLevelAndNeverReadPastTheirEnd) {
    StandInDraw draw;
    auto surface = draw.Make(4, 4, qvdirectx::Format565());
    SurfaceDescription description;
    // Larger: box-filtered down.
    surface->ConvertQVB(surface->mSurface, Filled(8, 8, false, 0x1234), description);
    EXPECT_EQ(Pixels16(surface->mSurface), std::vector<uint16_t>(16, 0x1234));
    // Smaller: it cannot be enlarged, so it fills the part it covers.
    ASSERT_TRUE(surface->FillRect(nullptr, 0));
    // Only the top-left 2 by 3 pixels are written; the rest keep the 0 from FillRect.
    surface->ConvertQVB(surface->mSurface, Filled(2, 3, false, 0x4321), description);
    const std::vector<uint16_t> out = Pixels16(surface->mSurface);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(out[y * 4 + x], x < 2 && y < 3 ? 0x4321 : 0) << x << "," << y;
    EXPECT_TRUE(qvdirectx::GuardsIntact(surface->mSurface));
}

TEST(PixelConversion, AnUnknownDepthIsLoggedAndLeftAlone) {
    StandInDraw draw;
    // A 32-bit format, for which ConvertQVB has no converter.
    auto surface = draw.Make(2, 2, qvdirectx::Format8888());
    qvtest::LogCapture log;
    SurfaceDescription description;
    surface->ConvertQVB(surface->mSurface, Filled(2, 2, false, 0xFFFF), description);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back(), "DirectDrawSurface::ConvertQVB() : Unknown pixel desc.\n");
    // Unlocked again.
    SurfaceDescription again;
    // A second Lock succeeding shows that the failed conversion unlocked the surface.
    EXPECT_TRUE(surface->Lock(nullptr, again));
    surface->Unlock();
}

TEST(PixelConversion, FittingToTheDeviceRoundsToPowersOfTwoAndClamps) {
    StandInDraw draw;
    struct Case {
        const char* name;
        uint32_t width, height;
        uint32_t textureCaps;
        uint32_t maxSide;
        uint32_t divisor;
        uint32_t expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {"power of two", 300, 200, 0, 1024, 1, 256, 128},
        {"square only", 300, 200, D3DPTEXTURECAPS_SQUAREONLY, 1024, 1, 128, 128},
        {"maximum", 300, 200, 0, 64, 1, 64, 64},
        {"divisor", 300, 200, 0, 1024, 2, 128, 64},
        {"minimum of 8", 4, 16, 0, 1024, 1, 8, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Direct3DDevice device;
        device.mDescription = qvdirectx::MakeDeviceDesc(true, DDBD_16);
        device.mDescription.dpcTriCaps.dwTextureCaps = c.textureCaps;
        device.mDescription.dwMaxTextureWidth = c.maxSide;
        device.mDescription.dwMaxTextureHeight = c.maxSide;
        FakeSurface images;
        images.GetImage(0) = Filled(c.width, c.height, false, 0x07E0);
        // Built with a device, unlike the later tests, so its texture caps and maximum sizes
        // govern the size the surface gets.
        DirectDrawSurface surface(&device, draw.Get());
        ASSERT_TRUE(surface.CreateFromImages(images, qvdirectx::Format565(), DDSCAPS_SYSTEMMEMORY, 1,
                                             c.divisor, true, true, nullptr));
        EXPECT_EQ(surface.GetDescription().mDesc.dwWidth, c.expectedWidth);
        EXPECT_EQ(surface.GetDescription().mDesc.dwHeight, c.expectedHeight);
        EXPECT_TRUE(qvdirectx::GuardsIntact(surface.mSurface));
    }
}

TEST(PixelConversion, MipLevelsBeyondTheImagesTakeTheLastImage) {
    StandInDraw draw;
    FakeSurface images;
    images.GetImage(0) = Filled(64, 64, false, 0xF800);
    images.GetImage(1) = Filled(32, 32, false, 0x07E0);
    images.GetImage(2) = Filled(16, 16, false, 0x001F);
    MaterialRecord material;
    material.mFlags = MaterialRecord::kMipmap;
    material.mMipLevelCount = 4;
    // With no device there are no limits, so the mip chain starts at the 64 by 64 image.
    DirectDrawSurface surface(nullptr, draw.Get());
    ASSERT_TRUE(surface.CreateFromImages(images, qvdirectx::Format565(), DDSCAPS_SYSTEMMEMORY, 0, 1, false,
                                         true, &material));
    // The chain goes down to one pixel; levels up to the logarithm of the side are filled.
    const uint16_t expected[] = {0xF800, 0x07E0, 0x001F, 0x001F, 0x001F, 0x001F, 0x0000};
    // The caps used to fetch the next smaller level attached to each mip level.
    const DDSCAPS2 mip{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0};
    IDirectDrawSurface4* level = surface.mSurface;
    // AddRef balances the loop, which releases every level it visits, the top one included.
    level->AddRef();
    // Seven levels, 64 down to 1 on a side; levels 3 to 5 have no image of their own and repeat
    // the 16 by 16 blue one.
    for (uint32_t l = 0; l < 7; ++l) {
        SCOPED_TRACE(l);
        ASSERT_NE(level, nullptr);
        const std::vector<uint16_t> pixels = Pixels16(level);
        EXPECT_EQ(pixels.size(), size_t{64u >> l} * (64u >> l));
        EXPECT_EQ(pixels, std::vector<uint16_t>(pixels.size(), expected[l]));
        IDirectDrawSurface4* next = nullptr;
        level->GetAttachedSurface(&mip, &next);
        level->Release();
        level = next;
    }
    EXPECT_EQ(level, nullptr);
}

TEST(PixelConversion, AColourKeyedMaterialKeysItsTexture) {
    StandInDraw draw;
    FakeSurface images;
    images.GetImage(0) = Filled(4, 4, false, 0xF81F);
    // One non-key pixel among keys, to show that only key pixels lose the alpha bit.
    images.GetImage(0).GetPixels()[5] = 0x0001;
    MaterialRecord material;
    material.mFlags = MaterialRecord::kColourKey;
    material.mColourKey = Colour(1.0f, 0.0f, 1.0f, 0.0f);
    DirectDrawSurface surface(nullptr, draw.Get());
    ASSERT_TRUE(surface.CreateFromImages(images, qvdirectx::Format1555(), DDSCAPS_SYSTEMMEMORY, 0, 1, false,
                                         true, &material));
    EXPECT_TRUE(surface.IsColorKeyed());
    const std::vector<uint16_t> out = Pixels16(surface.mSurface);
    EXPECT_EQ(out[0], 0x7C1F);
    // 0x0001 is not the key, so it keeps its blue bit and gains alpha: 0x8001.
    EXPECT_EQ(out[5], 0x8001);
    DDCOLORKEY key;
    ASSERT_EQ(surface.mSurface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    // The key is stored in the surface's 1-5-5-5 format, where magenta without alpha is 0x7C1F.
    EXPECT_EQ(key.dwColorSpaceLowValue, 0x7C1Fu);
}

TEST(PixelConversion, FloorPowerOfTwoAndBoxReduce) {
    const uint32_t cases[][2] = {
        {0, 1}, {1, 1}, {2, 2}, {3, 2}, {300, 256}, {1024, 1024}, {0xFFFFFFFFu, 0x80000000u}};
    for (const auto& c : cases)
        EXPECT_EQ(FloorPowerOfTwo(c[0]), c[1]) << c[0];

    // Each source byte is divided by the block's pixel count before it is added: 4 x 63.
    const std::vector<uint8_t> white(2 * 2 * 3, 255);
    // Reduces a 2 by 2 image of 3-byte pixels to 1 by 1: each byte adds 255 / 4 = 63, four times,
    // which is 252 rather than 255.
    auto one = BoxReduce(white.data(), 3, 2, 2, 1, 1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one[0], 252);
    EXPECT_EQ(one[2], 252);
    // Three columns into two: the first takes one column, the second two (by the accumulator).
    const uint8_t row[3] = {90, 30, 60};
    // Three 1-byte columns into two: the first output takes 90, and the second takes 30 / 2 + 60 /
    // 2 = 45.
    auto two = BoxReduce(row, 1, 3, 1, 2, 1);
    ASSERT_TRUE(two);
    EXPECT_EQ(two[0], 90);
    EXPECT_EQ(two[1], 15 + 30);
    // Refused: a wider target (4 from 3), a taller one (2 from 1) and a zero width.
    EXPECT_FALSE(BoxReduce(row, 1, 3, 1, 4, 1));
    EXPECT_FALSE(BoxReduce(row, 1, 3, 1, 2, 2));
    EXPECT_FALSE(BoxReduce(row, 1, 3, 1, 0, 1));
}

TEST(PixelConversion, RgbDataIsPackedReducedAndRefusedWhenTooSmall) {
    StandInDraw draw;
    // Blue, green, red in memory.
    const uint8_t pixel24[] = {0x10, 0x20, 0xF0};
    DirectDrawSurface small(nullptr, draw.Get());
    ASSERT_TRUE(small.ConvertRGBData(pixel24, 3, 1, 1, qvdirectx::Format565(), DDSCAPS_SYSTEMMEMORY, 1, 0, 0,
                                     0, 0, false, false));
    // Bytes are blue, green, red: 0xF0 / 8 = 30 for red, 0x20 / 4 = 8 for green, 0x10 / 8 = 2 for
    // blue.
    EXPECT_EQ(Pixels16(small.mSurface)[0], (0xF0 / 8) << 11 | (0x20 / 4) << 5 | (0x10 / 8));

    // Alpha, blue, green, red into 4-4-4-4.
    const uint8_t pixel32[] = {0x80, 0xFF, 0x00, 0x44};
    DirectDrawSurface alpha(nullptr, draw.Get());
    ASSERT_TRUE(alpha.ConvertRGBData(pixel32, 4, 1, 1, qvdirectx::Format4444(), DDSCAPS_SYSTEMMEMORY, 1, 0, 0,
                                     0, 0, false, false));
    // Dividing by 17 maps 0 to 255 onto 0 to 15: 0x80 / 17 = 7 for alpha and 0xFF / 17 = 15 for
    // blue.
    EXPECT_EQ(Pixels16(alpha.mSurface)[0],
              (0x80 / 17) << 12 | (0x44 / 17) << 8 | (0x00 / 17) << 4 | (0xFF / 17));

    std::vector<uint8_t> big(300 * 200 * 3, 0x80);
    DirectDrawSurface fitted(nullptr, draw.Get());
    // The fit flag makes 300 by 200 come out as 256 by 128, as in the device test above.
    ASSERT_TRUE(fitted.ConvertRGBData(big.data(), 3, 300, 200, qvdirectx::Format565(), DDSCAPS_SYSTEMMEMORY,
                                      1, 0, 0, 0, 0, true, false));
    EXPECT_EQ(fitted.GetDescription().mDesc.dwWidth, 256u);
    EXPECT_EQ(fitted.GetDescription().mDesc.dwHeight, 128u);
    EXPECT_TRUE(qvdirectx::GuardsIntact(fitted.mSurface));

    // A minimum above the source would enlarge it: refused, nothing made.
    DirectDrawSurface refused(nullptr, draw.Get());
    // A minimum side of 8 on a 1 by 1 source would enlarge it, so nothing is made.
    EXPECT_FALSE(refused.ConvertRGBData(pixel24, 3, 1, 1, qvdirectx::Format565(), DDSCAPS_SYSTEMMEMORY, 1, 8,
                                        0, 0, 0, false, false));
    EXPECT_EQ(refused.mSurface, nullptr);
    // Two bytes per pixel is refused as well.
    EXPECT_FALSE(
        refused.ConvertRGBData(pixel24, 2, 1, 1, qvdirectx::Format565(), 0, 1, 0, 0, 0, 0, false, false));
}

TEST(PixelConversion, NearestPaletteEntryIsTheFirstSmallestDistance) {
    uint32_t palette[256];
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = 0xFFFFFF;
    palette[3] = 0x102030;
    palette[9] = 0x102032;
    palette[12] = 0x10202E;
    uint32_t colour = 0x102031;
    // 0x102031 lies 1 from both entry 3 and entry 9; the first wins, and colour is overwritten
    // with the chosen entry's value.
    EXPECT_EQ(FindNearestPaletteEntry(palette, colour), 3u);
    EXPECT_EQ(colour, 0x102030u);
    // The high byte does not stop an exact match with entry 9.
    colour = 0xAB102032;
    EXPECT_EQ(FindNearestPaletteEntry(palette, colour), 9u);
}

TEST(PixelConversion, PaletteFromColoursMarksTheUnusedEntries) {
    StandInDraw draw;
    auto surface = draw.Make(4, 4, qvdirectx::FormatPalette8());
    const uint32_t colours[] = {0x112233, 0x445566};
    // Two colours only; the other entries are filled in by the call.
    ASSERT_TRUE(surface->SetPaletteFromColours(colours, 2, DDPCAPS_ALLOW256));
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(surface->mSurface->GetPalette(&palette), DD_OK);
    PALETTEENTRY entries[3];
    ASSERT_EQ(palette->GetEntries(0, 0, 3, entries), DD_OK);
    palette->Release();
    EXPECT_EQ(entries[1].peRed, 0x44);
    EXPECT_EQ(entries[1].peGreen, 0x55);
    EXPECT_EQ(entries[1].peBlue, 0x66);
    EXPECT_EQ(entries[1].peFlags, 0);
    // Entries past the given colours are marked with flag 0x80, while used ones keep 0.
    EXPECT_EQ(entries[2].peFlags, 0x80);
    auto rgb = draw.Make(4, 4, qvdirectx::Format565());
    // A 5-6-5 surface has no palette, so the call fails.
    EXPECT_FALSE(rgb->SetPaletteFromColours(colours, 2, 0));
}

TEST(PixelConversion, AWrittenQvbReadsBackEqualToItsSource) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qveditor-direct3d-qvb";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Image source = Filled(5, 3, true, 0);
    for (uint32_t i = 0; i < 15; ++i)
        source.GetPixels()[i] = static_cast<uint16_t>(0x1000 * (i % 16) + i * 7);
    // The .bmp name is only a base: the file is written under the same stem with the QVB
    // extension.
    ASSERT_TRUE(WriteQvbFile(FileName((dir / "wall.bmp").string().c_str()), source));
    EXPECT_TRUE(std::filesystem::exists(dir / "wall.QVB"));

    Image back;
    ASSERT_TRUE(back.Load(FileName((dir / "wall.QVB").string().c_str()), false));
    EXPECT_EQ(back.GetWidth(), 5u);
    EXPECT_EQ(back.GetHeight(), 3u);
    // Red and alpha both read back as 4 bits, so the 4-4-4-4 layout survives the round trip.
    EXPECT_EQ(back.GetRedBits(), 4u);
    EXPECT_EQ(back.GetAlphaBits(), 4u);
    EXPECT_EQ(std::vector<uint16_t>(back.GetPixels(), back.GetPixels() + 15),
              std::vector<uint16_t>(source.GetPixels(), source.GetPixels() + 15));

    qvtest::LogCapture log;
    // Missing folders are not created, so the write fails and logs a line beginning "Cannot write
    // [".
    EXPECT_FALSE(WriteQvbFile(FileName((dir / "missing" / "deeper" / "x.bmp").string().c_str()), source));
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back().rfind("Cannot write [", 0), 0u);
    std::filesystem::remove_all(dir);
}

} // namespace
