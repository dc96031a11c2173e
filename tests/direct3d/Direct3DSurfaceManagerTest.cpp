#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "direct3d/Direct3DEnvironment.h"
#include "direct3d/Direct3DSurface.h"
#include "direct3d/Direct3DSurfaceManager.h"
#include "direct3d/DirectDrawSurface.h"
#include "platform/directx/StandIn.h"
#include "renderer/AnimatedSurfaceList.h"
#include "renderer/Image.h"
#include "renderer/ScrollingSurfaceList.h"
#include "tests/direct3d/StandInSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/render/RecordingDevice.h"

namespace {

using d3dtest::Pixels16;
using d3dtest::WritePicture;

// The 5-6-5 form of the ColorKey 255 0 255 that the material file gives keyed.bmp; KeyedPattern
// writes it wherever a pixel should stay transparent.
constexpr uint16_t kKey = 0xF81F;

// A stand-in DirectDraw object with a 5-6-5 back buffer.
class Environment : public Direct3DEnvironment {
public:
    Environment() : mBackBuffer(mDraw.Make(64, 48, qvdirectx::Format565())) {}
    IDirectDraw4* GetDirectDraw() const override { return mDraw.Get(); }
    // There is no Direct3D device, so these tests reach only the DirectDraw side of the manager.
    Direct3DDevice* GetCurrentDevice() const override { return nullptr; }
    DirectDrawSurface* GetBackBuffer() const override { return mBackBuffer.get(); }

private:
    d3dtest::StandInDraw mDraw;
    std::unique_ptr<DirectDrawSurface> mBackBuffer;
};

// The recording renderer with the Direct3D surface manager and device-surface creator.
class SurfaceRenderer : public recording::RecordingRenderer {
public:
    // The manager and the texture surface creator are both made from the same environment before
    // CreateManagers runs, so both see its DirectDraw object and its back buffer; the creator is
    // given no device.
    explicit SurfaceRenderer(const Environment& environment) {
        mSurfaceManager = std::make_unique<Direct3DSurfaceManager>(environment);
        auto creator = std::make_unique<Direct3DTextureSurfaceCreator>();
        creator->Init(nullptr, environment.GetDirectDraw(), environment.GetBackBuffer());
        mTextureSurfaceCreator = std::move(creator);
        CreateManagers(nullptr, 640.0f, 480.0f);
    }
};

// The key falls wherever (x + 2y) % 3 == 0, for example at (0,0), (1,1) and (3,0). Other pixels
// get 0x0100 + 16y + x, which is at most 0x0137 on the 8 x 4 picture, so none of them equals the
// key or the 0x0842 background. For example, (2,1) gives 4 % 3 = 1, so the pixel is 0x0112.
uint16_t KeyedPattern(uint32_t x, uint32_t y) {
    return (x + 2 * y) % 3 == 0 ? kKey : static_cast<uint16_t>(0x0100 + 16 * y + x);
}

class SurfaceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        WritePicture(mDir, "keyed.bmp", 8, 4, KeyedPattern);
        WritePicture(mDir, "plain.bmp", 4, 4, [](uint32_t, uint32_t) { return uint16_t{0x1111}; });
        WritePicture(mDir, "mipped.bmp", 16, 16, [](uint32_t, uint32_t) { return uint16_t{0xF800}; });
        WritePicture(mDir, "mipped_1.bmp", 8, 8, [](uint32_t, uint32_t) { return uint16_t{0x07E0}; });
        WritePicture(mDir, "mipped_2.bmp", 4, 4, [](uint32_t, uint32_t) { return uint16_t{0x001F}; });
        WritePicture(mDir, "broken.bmp", 16, 16, [](uint32_t, uint32_t) { return uint16_t{0x2222}; });
        WritePicture(mDir, "whole.bmp", 16, 16, [](uint32_t, uint32_t) { return uint16_t{0x2222}; });
        WritePicture(mDir, "frame_a.bmp", 16, 16, [](uint32_t, uint32_t) { return uint16_t{0x3333}; });
        // broken.bmp lists a mip image, nowhere_2.bmp, that is never written. whole.bmp has every
        // mip image, and its only missing file is the animation frame nowhere_frame.bmp.
        qvtest::WriteFileBytes(mDir / "test.cxp", "MATERIAL keyed.bmp\n"
                                                  "    ColorKey 255 0 255\n"
                                                  "END\n"
                                                  "MATERIAL mipped.bmp\n"
                                                  "    mipmap 1 2\n"
                                                  "    mipped_1.bmp\n"
                                                  "    mipped_2.bmp\n"
                                                  "END\n"
                                                  "MATERIAL broken.bmp\n"
                                                  "    Animated 0 0.5 1 frame_a.bmp\n"
                                                  "    SCROLLING 0 1.5 -0.75\n"
                                                  "    mipmap 1 2\n"
                                                  "    mipped_1.bmp\n"
                                                  "    nowhere_2.bmp\n"
                                                  "END\n"
                                                  "MATERIAL whole.bmp\n"
                                                  "    Animated 0 0.5 2 frame_a.bmp nowhere_frame.bmp\n"
                                                  "    SCROLLING 0 1.5 -0.75\n"
                                                  "    mipmap 1 2\n"
                                                  "    mipped_1.bmp\n"
                                                  "    mipped_2.bmp\n"
                                                  "END\n");
        // Both the material file and the pictures are named without a directory, and they are
        // found through this search path.
        mRenderer.AddSearchPath(String(mDir.Path().string().c_str()));
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(mRenderer.GetSurfaceManager()->ParseMaterialFile("test.cxp"));
    }

    SurfaceManager& Manager() { return *mRenderer.GetSurfaceManager(); }

    // Declared in this order so that the environment exists before mRenderer is built from it, and
    // outlives mRenderer on destruction.
    qvtest::TempDir mDir;
    Environment mEnvironment;
    SurfaceRenderer mRenderer{mEnvironment};
};

// A sized surface has no picture. Its one DirectDraw surface serves as both the device surface and
// the system copy, lives in system memory and takes the back buffer's 5-6-5 format.
TEST_F(SurfaceManagerTest, ASurfaceOfASizeIsItsOwnDeviceSurfaceInTheBackBufferFormat) {
    std::unique_ptr<Surface> surface(Manager().CreateSurface(80, 25));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->mWidth, 80u);
    EXPECT_EQ(surface->mHeight, 25u);
    ASSERT_NE(surface->mDeviceSurface, nullptr);
    EXPECT_EQ(surface->mDeviceSurface, surface->mSystemCopy);
    const auto* wrapper = static_cast<DirectDrawSurface*>(surface->mDeviceSurface);
    const DDSURFACEDESC2& desc = wrapper->GetDescription().mDesc;
    EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, 0xF800u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 16u);
    EXPECT_NE(desc.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY, 0u);
    EXPECT_NE(desc.ddsCaps.dwCaps & DDSCAPS_OFFSCREENPLAIN, 0u);

    // Packed colour: red in the lowest byte.
    const uint32_t red = 0x0000FF;
    // FillRect covers all 80 x 25 pixels. FillSystemRect below then changes only pixel 0, which
    // shows that both fills reach the same DirectDraw surface.
    EXPECT_TRUE(surface->FillRect(SurfaceRect{0, 0, 80, 25}, &red));
    EXPECT_EQ(Pixels16(wrapper->mSurface), std::vector<uint16_t>(80 * 25, 0xF800));
    const uint32_t blue = 0xFF0000;
    EXPECT_TRUE(surface->FillSystemRect(SurfaceRect{0, 0, 1, 1}, &blue));
    EXPECT_EQ(Pixels16(wrapper->mSurface)[0], 0x001F);

    qvdirectx::FailCall("CreateSurface", DDERR_OUTOFMEMORY);
    EXPECT_EQ(Manager().CreateSurface(8, 8), nullptr);
}

TEST_F(SurfaceManagerTest, AKeyedMaterialDrawsOnlyItsNonKeyPixelsOntoTheBackBuffer) {
    // GetName gives the file name without its extension.
    Surface* surface = Manager().GetSurface("keyed.bmp", 1);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetName(), String("keyed"));
    DirectDrawSurface* backBuffer = mEnvironment.GetBackBuffer();
    // A null rectangle fills the whole back buffer with a colour the picture never uses, so every
    // pixel left untouched reads 0x0842.
    ASSERT_TRUE(backBuffer->FillRect(nullptr, 0x0842));
    EXPECT_TRUE(surface->BlitToBackBuffer(10, 5, 0));
    const std::vector<uint16_t> out = Pixels16(backBuffer->mSurface);
    for (uint32_t y = 0; y < 48; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            // The 8 x 4 picture lands at x 10..17 and y 5..8. Outside it the expected source is
            // the key, so those pixels must keep the background as well.
            const bool inside = x >= 10 && x < 18 && y >= 5 && y < 9;
            const uint16_t source = inside ? KeyedPattern(x - 10, y - 5) : kKey;
            ASSERT_EQ(out[y * 64 + x], source == kKey ? 0x0842 : source) << x << "," << y;
        }
    }
    // The device surface is made once, keyed, and its images' pixels are given up.
    auto* device = static_cast<DirectDrawSurface*>(surface->mDeviceSurface);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->IsColorKeyed());
    // Asking the renderer again returns the same DirectDraw surface rather than making a second
    // one.
    EXPECT_EQ(mRenderer.CreateDeviceSurface(surface), device);
}

TEST_F(SurfaceManagerTest, DrawingOntoAnotherSurfaceAndBetweenRectangles) {
    Surface* plain = Manager().GetSurface("plain.bmp", 1);
    // The test owns and deletes canvas, while plain is left to the manager.
    std::unique_ptr<Surface> canvas(Manager().CreateSurface(8, 8));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(canvas, nullptr);
    auto* canvasWrapper = static_cast<DirectDrawSurface*>(canvas->mDeviceSurface);
    ASSERT_TRUE(canvasWrapper->FillRect(nullptr, 0));
    // Drawn at (4,4), the 4 x 4 picture covers the canvas's bottom-right quarter. Pixel (7,7),
    // index 63, takes 0x1111, and pixel (3,3), index 27, keeps the zero fill.
    EXPECT_TRUE(plain->BlitToSurface(*canvas, 4, 4, 0));
    EXPECT_EQ(Pixels16(canvasWrapper->mSurface)[7 * 8 + 7], 0x1111);
    EXPECT_EQ(Pixels16(canvasWrapper->mSurface)[3 * 8 + 3], 0);
    // A stretch of the 4 x 4 picture onto 8 x 2 at the top.
    EXPECT_TRUE(plain->BlitRectToSurface(*canvas, SurfaceRect{0, 0, 4, 4}, SurfaceRect{0, 0, 8, 2}, 0));
    // Pixel (7,1) is the last pixel of the second row, inside the 8 x 2 target, so the stretch
    // widened the picture.
    EXPECT_EQ(Pixels16(canvasWrapper->mSurface)[1 * 8 + 7], 0x1111);
    // DirectDraw refuses a rectangle outside the back buffer; the slot still answers true.
    EXPECT_TRUE(plain->BlitRectToBackBuffer(SurfaceRect{0, 0, 4, 4}, SurfaceRect{62, 46, 66, 50}, 0));
    EXPECT_FALSE(plain->SpareOperationA());
    EXPECT_FALSE(plain->SpareOperationB());
}

TEST_F(SurfaceManagerTest, AMipMappedMaterialGetsItsExtraImages) {
    Surface* surface = Manager().GetSurface("mipped.bmp", 1);
    ASSERT_NE(surface, nullptr);
    // There are three images: the picture itself and the two listed after mipmap 1 2. The
    // surface's own size stays that of the first image, 16 x 16.
    ASSERT_EQ(surface->GetImageCount(), 3u);
    EXPECT_EQ(surface->GetImage(1).GetWidth(), 8u);
    EXPECT_EQ(surface->GetImage(2).GetPixels()[0], 0x001F);
    EXPECT_EQ(surface->mWidth, 16u);
}

TEST_F(SurfaceManagerTest, AMissingExtraImageGivesNullAndRegistersNothing) {
    qvtest::LogCapture log;
    // The missing nowhere_2.bmp fails the whole material. No surface is returned, nothing is
    // registered as animated or scrolling, and no surface named broken is left behind.
    EXPECT_EQ(Manager().GetSurface("broken.bmp", 1), nullptr);
    EXPECT_EQ(mRenderer.GetAnimatedSurfaces()->Count(), 0u);
    EXPECT_EQ(mRenderer.GetScrollingSurfaces()->Count(), 0u);
    EXPECT_EQ(Manager().FindSurface("broken"), nullptr);

    // The control: with every image there, the surface is animated and scrolls; the frame that
    // cannot be made is left out.
    Surface* whole = Manager().GetSurface("whole.bmp", 1);
    ASSERT_NE(whole, nullptr);
    // Exactly one entry after loading whole also shows that broken.bmp left nothing in the list.
    ASSERT_EQ(mRenderer.GetAnimatedSurfaces()->Count(), 1u);
    const AnimatedSurface* animation = mRenderer.GetAnimatedSurfaces()->Find(whole);
    ASSERT_NE(animation, nullptr);
    // There are two frames even though nowhere_frame.bmp cannot be loaded: the surface itself
    // comes first and frame_a second.
    ASSERT_EQ(animation->mFrames.Count(), 2);
    EXPECT_EQ(animation->mFrames[0], whole);
    EXPECT_EQ(animation->mFrames[1], Manager().FindSurface("frame_a"));
    const ScrollingSurface* scrolling = mRenderer.GetScrollingSurfaces()->Find(whole);
    ASSERT_NE(scrolling, nullptr);
    // The speeds are the second and third numbers on the SCROLLING line.
    EXPECT_FLOAT_EQ(scrolling->mUSpeed, 1.5f);
    EXPECT_FLOAT_EQ(scrolling->mVSpeed, -0.75f);
    EXPECT_EQ(whole->GetImageCount(), 3u);
}

TEST_F(SurfaceManagerTest, ReleasingTheDeviceSurfacesKeepsTheSurface) {
    Surface* surface = Manager().GetSurface("plain.bmp", 1);
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->GetDeviceSurface(), nullptr);
    // ReleaseAll drops both DirectDraw surfaces but leaves the Surface itself in place, so the
    // pointer from GetSurface can still be used.
    Manager().ReleaseAll();
    EXPECT_EQ(surface->mDeviceSurface, nullptr);
    EXPECT_EQ(surface->mSystemCopy, nullptr);
    const uint32_t colour = 0;
    // With no system copy the fill has nowhere to go, so it fails.
    EXPECT_FALSE(surface->FillSystemRect(SurfaceRect{0, 0, 1, 1}, &colour));
    // Made again on the next use, from the image file.
    EXPECT_TRUE(surface->BlitToBackBuffer(0, 0, 0));
    // The 4 x 4 picture was drawn at (0,0), so back buffer pixel 0 shows its colour again.
    EXPECT_EQ(Pixels16(mEnvironment.GetBackBuffer()->mSurface)[0], 0x1111);
}

} // namespace
