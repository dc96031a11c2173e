/*
 * Tests the software drawing path. SoftwarePrimitiveDriver batches lines and triangles into a
 * small target, SoftwareStateApplier maps render states onto bits of the rasteriser's state word,
 * and the renderer chooses that driver and applier from its flag. The fixture wires the driver to
 * a 64 x 48 colour and depth target with a pixel projection and no device. Each test then draws a
 * batch, flushes it, and reads back pixels or state-word bits. One test makes the target's lock
 * fail to show that the flush still ends the batch.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "direct3d/Direct3DRenderer.h"
#include "direct3d/Direct3DTextureManager.h"
#include "direct3d/SoftwarePrimitiveDriver.h"
#include "direct3d/SoftwareStateApplier.h"
#include "platform/directx/DirectDraw.h"
#include "platform/directx/StandIn.h"
#include "platform/window/HeadlessWindow.h"
#include "renderer/RenderRecords.h"
#include "tests/direct3d/DriverTestSupport.h"
#include "tests/direct3d/RasterTestSupport.h"

namespace {

using d3dtest::RasterTarget;
using d3dtest::TestMesh;

// A software driver drawing into a 64 x 48 stand-in target, projecting object positions onto
// the same pixels.
class SoftwareDriver : public ::testing::Test {
protected:
    void SetUp() override {
        // No device, and a per-call vertex limit of 0xFFFF, which no batch here reaches. Both
        // stamps start at 1, and tests bump them between batches.
        mDriver.SetProjection(d3dtest::PixelProjection());
        mDriver.SetDevice(nullptr, 0xFFFF);
        mDriver.mProjectionStamp = 1;
        mDriver.mBatchStamp = 1;
        mDriver.SetTargets(mTarget.mTarget.get(), mTarget.mDepth.get());
        mDriver.SetTextureManager(&mTextures);
    }

    RasterTarget mTarget{64, 48};
    Direct3DTextureManager mTextures;
    SoftwarePrimitiveDriver mDriver;
};

TEST_F(SoftwareDriver, EveryLineOfABatchKeepsItsOwnColourInBothFlushes) {
    // Four horizontal lines in four colours, on rows 2, 4, 6 and 8.
    const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080};
    // The same colours packed 5-6-5. For 0x808080, red 0x80 >> 3 = 16 goes at bit 11, green 0x80
    // >> 2 = 32 at bit 5, and blue 16 at bit 0, giving 0x8410.
    const uint16_t packed[] = {0xF800, 0x07E0, 0x001F, 0x8410};
    TestMesh mesh(8);
    std::vector<RenderVertexPair> lines;
    for (std::size_t i = 0; i < 4; ++i) {
        const float row = 2.0f * static_cast<float>(i + 1);
        mesh.Place(2 * i, 1, row);
        mesh.Place(2 * i + 1, 20, row);
        mesh.vertices[2 * i].mPackedColour = colours[i];
        mesh.vertices[2 * i + 1].mPackedColour = colours[i];
        lines.push_back({&mesh.vertices[2 * i], &mesh.vertices[2 * i + 1]});
    }
    for (const uint32_t limit : {0xFFFFu, 4u}) {
        SCOPED_TRACE(limit);
        // The target is cleared on each pass so the second pass cannot succeed on pixels left by
        // the first.
        RasterTarget::Fill(mTarget.mTarget->mSurface, 0);
        // With four vertices per call the first two lines go out through the keeping flush.
        mDriver.SetDevice(nullptr, limit);
        ++mDriver.mBatchStamp;
        ++mDriver.mProjectionStamp;
        mDriver.DrawLineList(4, lines.data());
        mDriver.FlushLines();
        for (std::size_t i = 0; i < 4; ++i) {
            const uint32_t row = 2 * static_cast<uint32_t>(i + 1);
            // Both ends of each line are checked, at x 1 and x 20.
            EXPECT_EQ(mTarget.At(1, row), packed[i]) << "line " << i;
            EXPECT_EQ(mTarget.At(20, row), packed[i]) << "line " << i;
        }
    }
}

TEST_F(SoftwareDriver, LineColoursPackIntoFiveFiveFiveWhenTheTargetIs) {
    EXPECT_EQ(SoftwarePrimitiveDriver::PackLineColour(0xFFFFFFFF, false), 0xFFFF);
    // In 5-5-5 the top bit stays clear, so white packs to 0x7FFF rather than 0xFFFF.
    EXPECT_EQ(SoftwarePrimitiveDriver::PackLineColour(0xFFFFFFFF, true), 0x7FFF);
    // 0x80 red, 0x40 green, 0xC0 blue: 16, 16 (or 8 of 5 bits), 24.
    EXPECT_EQ(SoftwarePrimitiveDriver::PackLineColour(0xFF8040C0, false), 16 << 11 | 16 << 5 | 24);
    EXPECT_EQ(SoftwarePrimitiveDriver::PackLineColour(0xFF8040C0, true), 16 << 10 | 8 << 5 | 24);
}

TEST_F(SoftwareDriver, ATargetThatCannotBeLockedDrawsNothingOfTheBatchAndTheBatchStillEnds) {
    // A depth-tested Gouraud triangle over (2, 2), (30, 2) and (2, 30) is queued before the lock
    // is made to fail.
    mDriver.GetRasterizer().mStateWord = RASTER_GOURAUD | RASTER_ZTEST | RASTER_ZWRITE;
    mDriver.mPassCount = 1;
    mDriver.SelectSetup();
    TestMesh mesh(3);
    mesh.Place(0, 2, 2);
    mesh.Place(1, 30, 2);
    mesh.Place(2, 2, 30);
    mesh.Add(0, 1, 2);
    for (RenderVertex& vertex : mesh.vertices)
        vertex.mPackedColour = 0xFFFFFFFF;
    mDriver.DrawTriangleList(1, mesh.triangles.data());
    const uint32_t stamp = mDriver.mBatchStamp;
    // Lock fails with DDERR_SURFACELOST during this flush. Failures are cleared right after, so
    // the second batch can lock.
    qvdirectx::FailCall("Lock", DDERR_SURFACELOST, 1);
    mDriver.FlushTriangles();
    qvdirectx::ClearFailures();
    // Despite the failed lock, the flush advanced the batch stamp by one and left no vertices
    // pending, and every pixel is still 0.
    EXPECT_EQ(mDriver.mBatchStamp, stamp + 1);
    EXPECT_EQ(mDriver.PendingVertices(), 0u);
    for (uint16_t pixel : mTarget.Pixels())
        ASSERT_EQ(pixel, 0);

    // The next batch draws: nothing stayed locked.
    ++mDriver.mProjectionStamp;
    mDriver.DrawTriangleList(1, mesh.triangles.data());
    mDriver.FlushTriangles();
    // (5, 5) lies inside the triangle, so a nonzero pixel there shows the target locks and draws
    // again.
    EXPECT_NE(mTarget.At(5, 5), 0);
}

TEST_F(SoftwareDriver,
       TheRewindingTriangleFlushTakesClampFromTheMainTexturesAddressingAndTheKeepingOneLeavesIt) {
    TestMesh mesh(3);
    mesh.Place(0, 2, 2);
    mesh.Place(1, 10, 2);
    mesh.Place(2, 2, 10);
    mesh.Add(0, 1, 2);
    mDriver.mPassCount = 1;
    mDriver.SelectSetup();
    struct Case {
        uint32_t addressing;
        bool keep;
        uint32_t before;
        uint32_t after;
    };
    // The rewinding flush sets clamp only for kClampBothAddressing and clears it for addressing 0
    // or 1, whatever the bit was before. The keeping flush leaves the bit as the case set it.
    const Case cases[] = {
        {SoftwarePrimitiveDriver::kClampBothAddressing, false, 0, RASTER_CLAMP},
        {0, false, RASTER_CLAMP, 0},
        {1, false, RASTER_CLAMP, 0},
        {SoftwarePrimitiveDriver::kClampBothAddressing, true, 0, 0},
        {0, true, RASTER_CLAMP, RASTER_CLAMP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.addressing);
        mTextures.mMain.mAddressing = c.addressing;
        // Each case sets its own starting clamp bit on top of Gouraud.
        mDriver.GetRasterizer().mStateWord = c.before | RASTER_GOURAUD;
        ++mDriver.mProjectionStamp;
        ++mDriver.mBatchStamp;
        mDriver.DrawTriangleList(1, mesh.triangles.data());
        if (c.keep)
            mDriver.FlushTrianglesKeep();
        else
            mDriver.FlushTriangles();
        EXPECT_EQ(mDriver.GetRasterizer().mStateWord & RASTER_CLAMP, c.after);
        // Without a main texture the batch is drawn untextured.
        EXPECT_NE(mDriver.GetRasterizer().mStateWord & RASTER_NOTEXTURE, 0u);
        mDriver.FlushTriangles();
    }
}

TEST(SoftwareStateApplier, EachRenderStateSetsOrClearsItsBitOfTheStateWord) {
    SoftwareRasterizer rasterizer;
    rasterizer.mStateWord = RASTER_RGB555;
    SoftwareStateApplier applier(rasterizer);
    struct Step {
        const char* name;
        void (*apply)(SoftwareStateApplier&);
        uint32_t word;
    };
    // The steps run in order on one applier, so each expected word holds every bit set by earlier
    // steps. Every expected word keeps RGB555, which the applier does not change. A z-buffer call
    // with the test off clears both depth bits.
    const Step steps[] = {
        {"blend on",
         [](SoftwareStateApplier& a) {
             a.SetAlphaBlend(StateSwitch::On, BlendFactor::One, BlendFactor::One);
         },
         RASTER_RGB555 | RASTER_BLEND},
        {"key on", [](SoftwareStateApplier& a) { a.SetColorKey(StateSwitch::On, 255, 0, 255); },
         RASTER_RGB555 | RASTER_BLEND | RASTER_COLORKEY},
        {"blend off",
         [](SoftwareStateApplier& a) {
             a.SetAlphaBlend(StateSwitch::Off, BlendFactor::One, BlendFactor::One);
         },
         RASTER_RGB555 | RASTER_COLORKEY},
        {"Gouraud", [](SoftwareStateApplier& a) { a.SetShadeMode(ShadeMode::Gouraud); },
         RASTER_RGB555 | RASTER_COLORKEY | RASTER_GOURAUD},
        {"perspective", [](SoftwareStateApplier& a) { a.SetTexturePerspective(1); },
         RASTER_RGB555 | RASTER_COLORKEY | RASTER_GOURAUD | RASTER_PERSPECTIVE},
        {"depth test, no write",
         [](SoftwareStateApplier& a) { a.SetZBuffer(1, ZFunction::LessEqual, 0, 0, 0); },
         RASTER_RGB555 | RASTER_COLORKEY | RASTER_GOURAUD | RASTER_PERSPECTIVE | RASTER_ZTEST},
        {"depth test and write",
         [](SoftwareStateApplier& a) { a.SetZBuffer(1, ZFunction::LessEqual, 1, 0, 0); },
         RASTER_RGB555 | RASTER_COLORKEY | RASTER_GOURAUD | RASTER_PERSPECTIVE | RASTER_ZTEST |
             RASTER_ZWRITE},
        {"no bit for these",
         [](SoftwareStateApplier& a) {
             a.SetAntiAlias(StateSwitch::On);
             a.SetDither(StateSwitch::On);
             a.SetFillMode(FillMode::Wireframe);
         },
         RASTER_RGB555 | RASTER_COLORKEY | RASTER_GOURAUD | RASTER_PERSPECTIVE | RASTER_ZTEST |
             RASTER_ZWRITE},
        {"all off",
         [](SoftwareStateApplier& a) {
             a.SetColorKey(StateSwitch::Off, 0, 0, 0);
             a.SetShadeMode(ShadeMode::Flat);
             a.SetTexturePerspective(0);
             a.SetZBuffer(0, ZFunction::Always, 0, 0, 0);
         },
         RASTER_RGB555},
    };
    // After the loop the key from the second step is checked: 255, 0, 255 in 5-5-5 is 31 << 10 |
    // 31 = 0x7C1F.
    for (const Step& step : steps) {
        step.apply(applier);
        EXPECT_EQ(rasterizer.mStateWord, step.word) << step.name;
    }
    // The key went to the rasteriser in the target's 5-5-5 format.
    EXPECT_EQ(SoftwareRasterizer::ColorKey(), 0x7C1F);
}

// The renderer builds the software path only when its flag is set: by the test hook (the flag
// itself) or by QVEDITOR_SOFTWARE_RASTERISER in the environment when it is constructed.
TEST(SoftwareRendererPath, TheFlagIsClearByDefaultAndChoosesTheSoftwareDriverAndApplier) {
    ::unsetenv(Direct3DRenderer::kSoftwareRasteriserVariable);
    // The variable is unset first so a value from the shell cannot choose the path for the first
    // case.
    struct Case {
        const char* environment;
        bool software;
        bool rgb555;
    };
    // Only "1" chooses the software path. The last case repeats it with a 5-5-5 display mode, to
    // see the RGB555 bit follow the pixel format.
    const Case cases[] = {
        {nullptr, false, false}, {"0", false, false}, {"1", true, false}, {"1", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment != nullptr ? c.environment : "unset");
        // Each iteration unsets the variable at its end, so an unset case starts clean.
        if (c.environment != nullptr)
            ::setenv(Direct3DRenderer::kSoftwareRasteriserVariable, c.environment, 1);
        qvdirectx::ResetConfig();
        qvdirectx::Config().drivers[0].displayMode = qvdirectx::MakeMode(1024, 768, 16);
        if (c.rgb555)
            qvdirectx::Config().drivers[0].displayMode.ddpfPixelFormat = qvdirectx::Format555();
        qvplatform::HeadlessWindow window;
        Direct3DRenderer renderer;
        // This is checked before Create, since the environment sets the flag during construction.
        EXPECT_EQ(renderer.mSoftwareRasteriser != 0, c.software);
        renderer.mCreationFlags = Direct3DRendererGuts::kOptionBackBuffer |
                                  Direct3DRendererGuts::kOptionZBuffer |
                                  Direct3DRendererGuts::kOptionRgbDevice;
        ASSERT_TRUE(renderer.Create(&window, 640.0f, 480.0f));
        auto* driver = dynamic_cast<SoftwarePrimitiveDriver*>(renderer.GetPrimitiveDriver());
        EXPECT_EQ(driver != nullptr, c.software);
        EXPECT_EQ(dynamic_cast<SoftwareStateApplier*>(renderer.GetDeviceStateApplier()) != nullptr,
                  c.software);
        if (driver != nullptr) {
            EXPECT_EQ((driver->GetRasterizer().mStateWord & RASTER_RGB555) != 0, c.rgb555);
            // The default render states reached the state word: Gouraud, perspective, depth.
            EXPECT_EQ(driver->GetRasterizer().mStateWord & ~(RASTER_RGB555 | RASTER_NOTEXTURE),
                      RASTER_GOURAUD | RASTER_PERSPECTIVE | RASTER_ZTEST | RASTER_ZWRITE);
        }
        ::unsetenv(Direct3DRenderer::kSoftwareRasteriserVariable);
    }
    // The driver config is global, so resetting it keeps this display mode out of later tests.
    qvdirectx::ResetConfig();
}

} // namespace
