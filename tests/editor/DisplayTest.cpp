#include <cstring>
#include <fstream>
#include <memory>

#include "direct3d/DirectDrawSurface.h"
#include "editor/Display.h"
#include "platform/directx/DirectDraw.h"
#include "platform/directx/StandIn.h"
#include "tests/editor/support/SampleTree.h"
#include "tests/editor/support/WidgetTestApplication.h"
#include "tests/support/LogCapture.h"

namespace {

// Reads a little-endian 32-bit field, the byte order bitmap headers use. The loop starts at the
// highest byte and shifts each one up by 8 as the next comes in, so the bytes 0x36 00 00 00 give
// 54.
uint32_t U32(const std::string& bytes, std::size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
    return value;
}

// A system-memory surface of the stand-in with the pixels given by a function of (x, y).
class StandInSurface {
public:
    // Gets an IDirectDraw, asks it for the IDirectDraw4 that the surface wrapper takes, then
    // releases the first interface, since the queried one holds its own reference. The COM surface
    // is created directly into the wrapper's mSurface.
    StandInSurface(uint32_t width, uint32_t height, const DDPIXELFORMAT& format) {
        IDirectDraw* first = nullptr;
        EXPECT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
        void* draw = nullptr;
        EXPECT_EQ(first->QueryInterface(IID_IDirectDraw4, &draw), DD_OK);
        first->Release();
        mDraw = static_cast<IDirectDraw4*>(draw);
        surface = std::make_unique<DirectDrawSurface>(nullptr, mDraw);
        DDSURFACEDESC2 desc =
            qvdirectx::MakeSurfaceDesc(width, height, format, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
        EXPECT_EQ(mDraw->CreateSurface(&desc, &surface->mSurface, nullptr), DD_OK);
        surface->GetSurfaceDesc();
    }
    // The wrapper is reset first, so the surface is released while the IDirectDraw4 it came from
    // is still held.
    ~StandInSurface() {
        surface.reset();
        mDraw->Release();
    }
    // Writes one 16-bit pixel. It locks the surface, finds the row through the pitch (which can
    // exceed width × 2), and copies two bytes at x × 2; memcpy avoids an unaligned 16-bit store.
    // Every call locks and unlocks, so this suits a handful of pixels.
    void Set(uint32_t x, uint32_t y, uint16_t value) {
        void* bits = nullptr;
        SurfaceDescription description;
        ASSERT_TRUE(surface->Lock(&bits, description));
        auto* row = static_cast<uint8_t*>(bits) + static_cast<std::ptrdiff_t>(y) * description.mDesc.lPitch;
        std::memcpy(row + x * 2, &value, 2);
        surface->Unlock();
    }

    std::unique_ptr<DirectDrawSurface> surface;

private:
    IDirectDraw4* mDraw = nullptr;
};

class ScreenshotTest : public ::testing::Test, private WithWidgetApplication {
protected:
    SampleTree mTree;
    Display mDisplay{false, 870, 640};
};

// An empty tree gives 0. With shots 0, 1 and 3 present, the first gap, 2, is chosen rather than
// one past the highest number.
TEST_F(ScreenshotTest, TheNextScreenshotTakesTheFirstFreeNumber) {
    EXPECT_EQ(Display::NextScreenshotNumber(), 0);
    for (const char* name : {"DorvikScreenShot0.bmp", "DorvikScreenShot1.bmp", "DorvikScreenShot3.bmp"})
        qvtest::WriteFileBytes(mTree.Root() / name, "x");
    EXPECT_EQ(Display::NextScreenshotNumber(), 2);
}

TEST_F(ScreenshotTest, ARowPaddedWidthGivesHeadersThatMatchTheRowsWritten) {
    struct Case {
        const char* name;
        DDPIXELFORMAT format;
        uint16_t white;
        uint16_t red;
        uint16_t green;
        uint8_t whiteRgb[3];
        uint8_t greenLevel;
    };
    // Each expected 8-bit level is the channel shifted to the top of its byte, with zero low bits.
    // A 5-bit 31 gives 248 and a 6-bit 63 gives 252, so 5-6-5 white reads 248, 252, 248 and 5-5-5
    // white reads 248 in all three channels.
    const Case cases[] = {
        {"5-6-5", qvdirectx::Format565(), 0xFFFF, 0xF800, 0x07E0, {248, 252, 248}, 252},
        {"5-5-5", qvdirectx::Format555(), 0x7FFF, 0x7C00, 0x03E0, {248, 248, 248}, 248},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 642 wide: the rows are written 644 pixels, 1932 bytes, long.
        StandInSurface source(642, 2, c.format);
        source.Set(0, 0, c.white);
        source.Set(1, 0, c.green);
        source.Set(641, 1, c.red);
        const std::string name = std::string("shot") + c.name + ".bmp";
        ASSERT_TRUE(mDisplay.WriteScreenshot(source.surface.get(), name.c_str()));

        const std::string bytes = qvtest::ReadFileBytes(mTree.Root() / name);
        // 54 header bytes plus two rows of 1932 gives 3918 bytes. The header fields at offsets 2
        // (file size), 10 (pixel data start), 18 and 22 (width and height) and 34 (image size)
        // must agree with that, with the width given as 644, not 642.
        ASSERT_EQ(bytes.size(), 54u + 1932u * 2u);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(U32(bytes, 2), bytes.size());
        EXPECT_EQ(U32(bytes, 10), 54u);
        EXPECT_EQ(U32(bytes, 18), 644u);
        EXPECT_EQ(U32(bytes, 22), 2u);
        EXPECT_EQ(U32(bytes, 34), 1932u * 2u);
        EXPECT_EQ(U32(bytes, 38), 4740u);

        // Read back by an independent reader, top row first, red-green-blue.
        std::string rgb;
        // convert decodes the file into raw 8-bit RGB, top row first, so the rows' order in the
        // file is checked along with the header.
        ASSERT_EQ(
            qvtest::RunCommand("convert " + qvtest::Quoted(mTree.Root() / name) + " -depth 8 rgb:-", &rgb),
            0);
        ASSERT_EQ(rgb.size(), 644u * 2u * 3u);
        // Indexes the decoded buffer at 644 pixels per row and three bytes per pixel.
        const auto at = [&](uint32_t x, uint32_t y, int channel) {
            return static_cast<uint8_t>(rgb[(y * 644 + x) * 3 + static_cast<uint32_t>(channel)]);
        };
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_EQ(at(0, 0, channel), c.whiteRgb[channel]) << channel;
        EXPECT_EQ(at(1, 0, 0), 0);
        EXPECT_EQ(at(1, 0, 1), c.greenLevel);
        EXPECT_EQ(at(641, 1, 0), 248);
        EXPECT_EQ(at(641, 1, 2), 0);
        // The two padding columns carry no image.
        EXPECT_EQ(at(642, 0, 0) + at(643, 1, 1), 0);
    }
}

// The directory "missing" does not exist in the tree, so opening the file fails, and the last log
// line must name the full path.
TEST_F(ScreenshotTest, AFileThatCannotBeOpenedIsLoggedAndFails) {
    StandInSurface source(4, 4, qvdirectx::Format565());
    qvtest::LogCapture log;
    const std::string name = (mTree.Root() / "missing" / "shot.bmp").string();
    EXPECT_FALSE(mDisplay.WriteScreenshot(source.surface.get(), name.c_str()));
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_NE(log.Lines().back().find("Unable to open file [" + name + "]"), std::string::npos);
}

TEST(DisplayPixels, ColoursPackIntoTheTargetsSixteenBitFormat) {
    WidgetTestApplication();
    SampleTree tree;
    Display display(false, 870, 640);
    struct Case {
        const char* name;
        uint32_t masks[3];
        uint32_t packed;
        uint16_t pixel;
    };
    // The packed colour holds red in the low byte, green in the next and blue above, and each
    // channel keeps its top bits. Orange 0x0080FF gives red 0xFF >> 3 = 31, green 0x80 >> 2 = 32
    // and blue 0; 5-5-5 blue 0xFF0000 lands in the low five bits as 0x001F.
    const Case cases[] = {
        {"5-6-5 white", {0xF800, 0x07E0, 0x001F}, 0xFFFFFF, 0xFFFF},
        {"5-6-5 orange", {0xF800, 0x07E0, 0x001F}, 0x0080FF, (31u << 11) | (32u << 5) | 0u},
        {"5-5-5 white", {0x7C00, 0x03E0, 0x001F}, 0xFFFFFF, 0x7FFF},
        {"5-5-5 blue", {0x7C00, 0x03E0, 0x001F}, 0xFF0000, 0x001F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shifts come from each case's masks, so one Display repacks against every layout in
        // turn.
        display.SetPixelShifts(c.masks[0], c.masks[1], c.masks[2]);
        uint16_t pixel = 0;
        display.PackedColourToPixel16(c.packed, pixel);
        EXPECT_EQ(pixel, c.pixel);
    }
}

} // namespace
