#include <gtest/gtest.h>

#include <sstream>

#include "StandInSupport.h"
#include "direct3d/Direct3DEnumeration.h"
#include "direct3d/Direct3DViewport.h"
#include "platform/directx/DirectDraw.h"
#include "platform/directx/StandIn.h"

namespace {

// A 640 x 480 target with a z-buffer, the device on it and a viewport added to the device.
class ViewportOnDevice : public ::testing::Test {
protected:
    void SetUp() override {
        mTarget = mDraw.Make(640, 480, qvdirectx::Format565(), DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY);
        mZ = mDraw.Make(640, 480, qvdirectx::FormatZ(16), DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY);
        ASSERT_EQ(mTarget->mSurface->AddAttachedSurface(mZ->mSurface), DD_OK);
        void* raw = nullptr;
        ASSERT_EQ(mDraw.Get()->QueryInterface(IID_IDirect3D3, &raw), DD_OK);
        auto* d3d = static_cast<IDirect3D3*>(raw);
        ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DRGBDevice, mTarget->mSurface, &mRecord.mDevice, nullptr),
                  D3D_OK);
        ASSERT_EQ(d3d->CreateViewport(&mViewport.mViewport, nullptr), D3D_OK);
        d3d->Release();
        ASSERT_EQ(mRecord.mDevice->AddViewport(mViewport.mViewport), D3D_OK);
        mViewport.SetSize(640, 480);
        ASSERT_TRUE(mViewport.Update());
    }
    void TearDown() override {
        mViewport.Release();
        mTarget->mSurface->DeleteAttachedSurface(0, mZ->mSurface);
    }

    d3dtest::StandInDraw mDraw;
    std::unique_ptr<DirectDrawSurface> mTarget;
    std::unique_ptr<DirectDrawSurface> mZ;
    Direct3DDevice mRecord;
    Direct3DViewport mViewport;
};

TEST_F(ViewportOnDevice, ClearRectRoundsToTheNearestWithHalvesToEvenInTargetAndZ) {
    d3dtest::SetPixels16(mTarget->mSurface, [](uint32_t, uint32_t) { return uint16_t{0x1234}; });
    d3dtest::SetPixels16(mZ->mSurface, [](uint32_t, uint32_t) { return uint16_t{0}; });
    // Opaque red in the 32-bit clear colour packs to 0xF800 in the 565 target, which is red 31 in
    // the top five bits.
    mViewport.mClearColor = 0xFFFF0000u;
    // The values are left, right, top and bottom; the loop below treats right and bottom as
    // exclusive edges.
    const float rect[4] = {10.4f, 100.6f, 20.5f, 80.0f};
    ASSERT_TRUE(mViewport.ClearRect(rect, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
    const std::vector<uint16_t> pixels = d3dtest::Pixels16(mTarget->mSurface);
    const std::vector<uint16_t> depth = d3dtest::Pixels16(mZ->mSurface);
    int inside = 0;
    for (uint32_t y = 0; y < 480; ++y) {
        for (uint32_t x = 0; x < 640; ++x) {
            // Left 10, right 101, top 20 (20.5 to even), bottom 80.
            const bool in = x >= 10 && x < 101 && y >= 20 && y < 80;
            inside += in ? 1 : 0;
            ASSERT_EQ(pixels[y * 640 + x], in ? 0xF800 : 0x1234) << x << "," << y;
            // Depth inside the rectangle is cleared to 0xFFFF, the 16-bit maximum, while the
            // zeroes outside stay.
            ASSERT_EQ(depth[y * 640 + x], in ? 0xFFFF : 0) << x << "," << y;
        }
    }
    // 91 columns (10 to 100) by 60 rows (20 to 79) make 5460 pixels, so the test cannot pass on an
    // empty rectangle.
    EXPECT_EQ(inside, 91 * 60);
}

TEST_F(ViewportOnDevice, ClearCoversTheWholeViewport) {
    d3dtest::SetPixels16(mTarget->mSurface, [](uint32_t, uint32_t) { return uint16_t{0x1234}; });
    // The default clear colour is opaque black (0xFF000000, as the save test shows), which packs
    // to 0 in 565.
    ASSERT_TRUE(mViewport.Clear(D3DCLEAR_TARGET));
    for (uint16_t pixel : d3dtest::Pixels16(mTarget->mSurface))
        ASSERT_EQ(pixel, 0);
}

TEST_F(ViewportOnDevice, FailedUpdateDropsTheInterfaceForGood) {
    // After this single SetViewport2 failure the viewport interface is nulled, so later calls
    // still fail even though the injected failure is used up.
    qvdirectx::FailCall("SetViewport2", DDERR_GENERIC);
    EXPECT_FALSE(mViewport.Update());
    EXPECT_EQ(mViewport.mViewport, nullptr);
    EXPECT_FALSE(mViewport.Update());
    EXPECT_FALSE(mViewport.Clear(D3DCLEAR_TARGET));
}

TEST_F(ViewportOnDevice, FailedClearGivesFalse) {
    qvdirectx::FailCall("Clear2", DDERR_SURFACELOST);
    EXPECT_FALSE(mViewport.Clear(D3DCLEAR_TARGET));
    EXPECT_TRUE(mViewport.Clear(D3DCLEAR_TARGET));
}

// This viewport is never created or added to a device, which is why Update fails at the end.
TEST(Viewport, SaveAndRestoreKeepTheDescriptionAndTheTextFormListsIt) {
    Direct3DViewport viewport;
    viewport.SetPosition(3, 4);
    viewport.SetSize(640, 480);
    viewport.Save();
    viewport.SetSize(1, 1);
    viewport.SetClipX(0.5f);
    viewport.Restore();
    EXPECT_EQ(viewport.GetWidth(), 640);
    EXPECT_EQ(viewport.GetHeight(), 480);
    EXPECT_EQ(viewport.GetClipX(), -1.0f);
    EXPECT_EQ(viewport.mClearColor, 0xFF000000u);
    std::ostringstream text;
    text << viewport;
    EXPECT_EQ(text.str(), "\tPosition   = 3, 4\n\tDimensions = 640, 480\n\tZ Bounds   = 0, 1\n"
                          "\tClipX,Y    = -1, -1\n\tClip Dim.  = 2, 2\n");
    EXPECT_FALSE(viewport.Update());
}

} // namespace
