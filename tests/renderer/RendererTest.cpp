/*
 * Covers the renderer as a whole, run against a recording device that logs each call. It tests
 * construction and the global pointer, Create and Reset with their default render states and
 * object links, the per-frame stamps, and the draw path through the geometry pipeline, texture
 * manager and primitive driver. Further tests check the growth rules of the geometry pipeline and
 * the batch container, and the window hook on a headless window. The rest cover on-screen text and
 * statistics, message dialogs, the gamma table and the file search paths. Most expectations
 * compare filtered slices of the log, so the order of calls matters as much as their arguments.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/FileLocator.h"
#include "foundation/FileName.h"
#include "foundation/PathTable.h"
#include "foundation/maths/BoundingSphere.h"
#include "foundation/maths/Plane.h"
#include "platform/window/HeadlessWindow.h"
#include "renderer/GeometryPipeline.h"
#include "renderer/MeshView.h"
#include "renderer/MessageDialog.h"
#include "renderer/RenderAttributeLibrary.h"
#include "renderer/RenderRecords.h"
#include "renderer/TextureManager.h"
#include "renderer/TransformState.h"
#include "tests/support/TestSupport.h"
#include "tests/support/render/RecordingDevice.h"

using recording::CallLog;
using recording::Filter;
using recording::RecordingRenderer;

TEST(Renderer, ConstructionSetsTheGlobalPointerAndDestructionClearsIt) {
    {
        RecordingRenderer renderer;
        // While a renderer exists, gRenderer points at it; the destructor sets it back to null,
        // which is checked after the scope ends.
        EXPECT_EQ(gRenderer, &renderer);
        EXPECT_EQ(renderer.mFlipAtEndOfFrame, 1);
        EXPECT_EQ(renderer.mColourGeneration, 1u);
        // A new renderer starts with one text line and a gamma of 1.
        EXPECT_EQ(renderer.TextLines().Count(), 1);
        EXPECT_EQ(renderer.GetGamma(), 1.0f);
    }
    EXPECT_EQ(gRenderer, nullptr);
}

TEST(Renderer, ResetSendsTheDefaultRenderStatesInOrder) {
    RecordingRenderer renderer;
    // Create with no window at 640 by 480 builds the device environment and sends eleven states,
    // in an order that differs from the state manager's slot order.
    renderer.Create(nullptr, 640, 480);
    const CallLog expected = {
        "Renderer.SetFog 0 0 0 0 0 1 1",         "Renderer.SetZBufferState 1 3 1 0 0",
        "Renderer.SetTexturePerspectiveState 1", "Renderer.SetShadeModeState 1",
        "Renderer.SetFillModeState 2",           "Renderer.SetDitherState 0",
        "Renderer.SetVertexLighting 1",          "Renderer.SetAntiAliasState 1",
        "Renderer.SetAlphaBlendState 1 2 3",     "Renderer.SetColorKeyState 1 0 0 0",
        "Renderer.SetColorMode 0 1 1 1 1 1",
    };
    EXPECT_EQ(Filter(renderer.mLog, "Renderer.Set"), expected);
    EXPECT_EQ(renderer.mEnvironmentCreated, 1);
    EXPECT_NE(renderer.GetAttributeLibrary(), nullptr);
    // The transform state and the primitive driver point at each other, and the texture manager
    // points at the driver.
    EXPECT_EQ(renderer.GetTransformState()->GetDriver(), renderer.GetPrimitiveDriver());
    EXPECT_EQ(renderer.GetPrimitiveDriver()->GetTransformState(), renderer.GetTransformState());
    EXPECT_EQ(renderer.GetTextureManager()->GetDriver(), renderer.GetPrimitiveDriver());
}

TEST(Renderer, FailedFirstResetStillCreatesTheLibraryAndLinksNothingMissing) {
    RecordingRenderer renderer;
    renderer.mFailEnvironment = true;
    // With the environment failing, Create returns false but still makes the attribute library,
    // and the transform state has no driver to point at.
    EXPECT_FALSE(renderer.Create(nullptr, 640, 480));
    EXPECT_EQ(renderer.mEnvironmentCreated, 0);
    EXPECT_NE(renderer.GetAttributeLibrary(), nullptr);
    EXPECT_EQ(renderer.GetPrimitiveDriver(), nullptr);
    EXPECT_EQ(renderer.GetTransformState()->GetDriver(), nullptr);
    EXPECT_TRUE(Filter(renderer.mLog, "Renderer.Set").empty());
    // The hook stays passive, and drawing has nothing to draw with.
    bool consumed = true;
    intptr_t result = 5;
    EXPECT_TRUE(renderer.HandleWindowMessage(consumed, result, nullptr, qvplatform::WindowMessage::Size, {}));
    EXPECT_FALSE(consumed);
    EXPECT_EQ(result, 5);
    renderer.mFailEnvironment = false;
    // Once the environment succeeds, Reset links the transform state to the new driver.
    EXPECT_TRUE(renderer.Reset(640, 480));
    EXPECT_EQ(renderer.GetTransformState()->GetDriver(), renderer.GetPrimitiveDriver());
}

TEST(Renderer, BeginFrameAdvancesEveryStampOnce) {
    RecordingRenderer renderer;
    renderer.Start();
    // The stamps are read after Start, so the checks measure BeginFrame alone: each driver stamp
    // rises by exactly one, and the frame stamps read 1.
    const uint32_t projection = renderer.GetPrimitiveDriver()->mProjectionStamp;
    const uint32_t batch = renderer.GetPrimitiveDriver()->mBatchStamp;
    EXPECT_TRUE(renderer.BeginFrame());
    EXPECT_EQ(renderer.mFrameStamp, 1u);
    EXPECT_EQ(renderer.GetPrimitiveDriver()->mProjectionStamp, projection + 1);
    EXPECT_EQ(renderer.GetPrimitiveDriver()->mBatchStamp, batch + 1);
    EXPECT_EQ(renderer.GetGeometryPipeline()->mFrameStamp, 1u);
}

class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        mRenderer.Start();
        // The part's colour and vertex-data versions start at 1 and it holds two triangles;
        // mSphere is centred at (1, 2, 3) with radius 4.
        mPart.mColourVersion = 1;
        mPart.mVertexDataVersion = 1;
        mPart.mTriangleCount = 2;
    }
    CallLog Pipeline() const { return Filter(mRenderer.mLog, "Pipeline."); }

    RecordingRenderer mRenderer;
    ModelPartView mPart;
    RenderBatchContainer mBatch;
    BoundingSphere mSphere{Vector3(1, 2, 3), 4};
};

TEST_F(DrawTest, ModelPartRunsThePipelineStepsInOrder) {
    mRenderer.BeginFrame();
    mRenderer.mLog.clear();
    // The last argument is the lighting interval, and at 1 every frame is lit.
    EXPECT_TRUE(mRenderer.DrawModel(mPart, mBatch, mSphere, 1));
    // A model part is culled, coloured, lit for frame 1 and then submitted, in that order.
    const CallLog expected = {"Pipeline.CullFaces 0 0 0", "Pipeline.FillModelColours",
                              "Pipeline.LightModel 1", "Pipeline.SubmitModel"};
    EXPECT_EQ(Pipeline(), expected);
    // The batch records the keys its colours were filled with, including the renderer's colour
    // generation in slot 2, and the frame stamp of its draw.
    EXPECT_EQ(mBatch.mFillKeys[0], 1u);
    EXPECT_EQ(mBatch.mFillKeys[2], mRenderer.mColourGeneration);
    EXPECT_EQ(mBatch.mDrawStamp, 1u);
    EXPECT_EQ(mRenderer.GetGeometryPipeline()->mDrawSphere, &mSphere);
}

TEST_F(DrawTest, SecondDrawInOneFrameAdvancesTheDriverStampsOncePerExtraDraw) {
    mRenderer.BeginFrame();
    mRenderer.DrawModel(mPart, mBatch, mSphere, 1);
    PrimitiveDriver* driver = mRenderer.GetPrimitiveDriver();
    const uint32_t projection = driver->mProjectionStamp;
    const uint32_t batch = driver->mBatchStamp;
    mRenderer.DrawModel(mPart, mBatch, mSphere, 1);
    mRenderer.DrawModel(mPart, mBatch, mSphere, 1);
    // The first draw of a frame leaves the driver stamps alone; each further draw in the same
    // frame adds one, so two extra draws add 2.
    EXPECT_EQ(driver->mProjectionStamp, projection + 2);
    EXPECT_EQ(driver->mBatchStamp, batch + 2);
    mRenderer.BeginFrame();
    const uint32_t afterFrame = driver->mProjectionStamp;
    mRenderer.DrawModel(mPart, mBatch, mSphere, 1);
    // After BeginFrame the next draw is again a first draw and leaves the stamps unchanged.
    EXPECT_EQ(driver->mProjectionStamp, afterFrame);
}

TEST_F(DrawTest, ColoursAreRefilledOnlyWhenAFillKeyChanges) {
    mRenderer.BeginFrame();
    mRenderer.DrawModel(mPart, mBatch, mSphere, 1);
    mRenderer.mLog.clear();
    mRenderer.DrawModel(mPart, mBatch, mSphere, 1);
    // The keys match the previous draw, so no fill runs.
    EXPECT_TRUE(Filter(mRenderer.mLog, "Pipeline.Fill").empty());
    ++mRenderer.mColourGeneration;
    mRenderer.DrawModel(mPart, mBatch, mSphere, 1);
    // Raising the colour generation changes a fill key and triggers one refill; a new vertex-data
    // version triggers another, making 2 in the uncleared log.
    EXPECT_EQ(Filter(mRenderer.mLog, "Pipeline.Fill").size(), 1u);
    mPart.mVertexDataVersion = 2;
    mRenderer.DrawModel(mPart, mBatch, mSphere, 1);
    EXPECT_EQ(Filter(mRenderer.mLog, "Pipeline.Fill").size(), 2u);
}

TEST_F(DrawTest, LightingRunsOnFramesThatAreMultiplesOfTheInterval) {
    struct Case {
        uint32_t interval;
        CallLog lit;
    };
    // With interval 3 over frames 1 to 6, only frames 3 and 6 leave a remainder of 0 and are lit.
    const Case cases[] = {
        {3, {"Pipeline.LightModel 3", "Pipeline.LightModel 6"}},
        // No remainder by zero: an interval of 0 lights every frame, like 1.
        {0,
         {"Pipeline.LightModel 1", "Pipeline.LightModel 2", "Pipeline.LightModel 3", "Pipeline.LightModel 4",
          "Pipeline.LightModel 5", "Pipeline.LightModel 6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        // Each case uses its own renderer, so the frame stamps start again from the first
        // BeginFrame.
        RecordingRenderer renderer;
        renderer.Start();
        RenderBatchContainer batch;
        for (int frame = 0; frame < 6; ++frame) {
            renderer.BeginFrame();
            renderer.DrawModel(mPart, batch, mSphere, c.interval);
        }
        EXPECT_EQ(Filter(renderer.mLog, "Pipeline.LightModel"), c.lit);
    }
}

TEST_F(DrawTest, TextureStateIsAppliedOnceAtTheNextDraw) {
    const float uv[4] = {0, 0, 1, 1};
    mPart.mTexCoords = uv;
    mPart.mLayerCount = 1;
    Surface* wall = mRenderer.GetSurfaces()->GetSurface("wall.bmp", 1);
    // Setting a texture only marks the texture manager; the stages are built at the next draw.
    mRenderer.SetTextureState(wall, 0, 0, 1);
    mRenderer.mLog.clear();
    mRenderer.DrawModel(mPart, mBatch, mSphere, 1);
    // Stage states are cleared, a stage list for one layer is built from the part's layer count,
    // and the stages are applied.
    const CallLog expected = {"Driver.ClearStageStates", "Textures.BuildStageList 1", "Textures.ApplyStages"};
    CallLog seen = Filter(mRenderer.mLog, "Driver.ClearStageStates");
    for (const auto& line : Filter(mRenderer.mLog, "Textures."))
        seen.push_back(line);
    EXPECT_EQ(seen, expected);
    // The draw clears the dirty flag, so a second draw does not touch the texture manager.
    EXPECT_EQ(mRenderer.GetTextureManager()->mDirty, 0);
    mRenderer.mLog.clear();
    mRenderer.DrawModel(mPart, mBatch, mSphere, 1);
    EXPECT_TRUE(Filter(mRenderer.mLog, "Textures.").empty());
    // Without texture coordinates no stage list is built.
    mRenderer.SetTextureState(wall, 0, 0, 1);
    mPart.mTexCoords = nullptr;
    mRenderer.mLog.clear();
    mRenderer.DrawModel(mPart, mBatch, mSphere, 1);
    // With no texture coordinates the stages are still applied, but no list is built and the layer
    // count is 0.
    EXPECT_EQ(Filter(mRenderer.mLog, "Textures."), CallLog{"Textures.ApplyStages"});
    EXPECT_EQ(mRenderer.GetTextureManager()->mLayerCount, 0u);
}

TEST_F(DrawTest, LineMeshSkipsCullingAndLighting) {
    LineMeshView mesh;
    mesh.mColourVersion = 1;
    mesh.mVertexDataVersion = 1;
    mesh.mLineCount = 3;
    mRenderer.BeginFrame();
    mRenderer.mLog.clear();
    // A line mesh goes straight to colour filling and submission, with no CullFaces or LightModel
    // step.
    EXPECT_TRUE(mRenderer.DrawMesh(mesh, mBatch, mSphere));
    // Flushing sends the pending lines to the driver and rewinds the pipeline's pools.
    mRenderer.FlushPrimitives();
    // A fresh texture manager is dirty, so the first draw applies its stages.
    const CallLog expected = {"Renderer.DrawMesh 3",      "Driver.ClearStageStates", "Textures.ApplyStages",
                              "Pipeline.FillMeshColours", "Pipeline.SubmitMesh",     "Renderer.FlushLines",
                              "Driver.FlushLines",        "Pipeline.RewindPools"};
    EXPECT_EQ(mRenderer.mLog, expected);
    mRenderer.mLog.clear();
    // Starting a new primitive batch flushes triangles in the same way.
    mRenderer.BeginPrimitives();
    EXPECT_EQ(mRenderer.mLog,
              (CallLog{"Renderer.FlushTriangles", "Driver.FlushTriangles", "Pipeline.RewindPools"}));
}

TEST(Renderer, MaterialAndColourModeGoToThePipeline) {
    RecordingRenderer renderer;
    renderer.Start();
    MaterialColours m;
    m.mDiffuse = Colour(1.0f, 0.5f, 0.0f, 0.2f);
    m.mPower = 9;
    renderer.SetMaterial(&m);
    const GeometryPipeline& pipeline = *renderer.GetGeometryPipeline();
    // The pipeline keeps the pointer to the given material and a copy with its colour parts scaled
    // by 255: 0.5 gives 127.5 and 0.2 about 51, while the power of 9 is copied unchanged.
    EXPECT_EQ(pipeline.mMaterialSource, &m);
    EXPECT_EQ(pipeline.mMaterial.mDiffuse.g, 127.5f);
    EXPECT_FLOAT_EQ(pipeline.mMaterial.mDiffuse.a, 51.0f);
    EXPECT_EQ(pipeline.mMaterial.mPower, 9u);
    renderer.SetColorMode(ColourMode::ScaledLayerColour, Colour(0.1f, 0.2f, 0.3f, 0.4f), 0.5f);
    EXPECT_EQ(pipeline.mColourMode, ColourMode::ScaledLayerColour);
    // Colour-mode values are stored as given, without the material's scaling.
    EXPECT_EQ(pipeline.mConstantColour.b, 0.3f);
    EXPECT_EQ(pipeline.mIntensity, 0.5f);
}

TEST(Renderer, ClipPlanesAreTakenIntoObjectSpaceAndACountOfZeroKeepsNearAndFar) {
    RecordingRenderer renderer;
    renderer.Start();
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    renderer.SetWorldTransform(Vector3(10, 0, 0), identity, 1.0f);
    // The world plane x = 12, as (1, 0, 0, -12), is x = 2 in the object's frame.
    const Plane side(Vector3(1, 0, 0), -12.0f);
    const Plane nearPlane(Vector3(0, 0, -1), -5.0f);
    const Plane* planes[] = {&side};
    // One side plane, a near plane and no far plane; the planes are taken into the object's frame
    // using the world transform set above.
    renderer.SetClipPlanes(1, planes, &nearPlane, nullptr);
    const GeometryPipeline& pipeline = *renderer.GetGeometryPipeline();
    EXPECT_EQ(pipeline.ClipPlaneCount(), 1u);
    EXPECT_EQ(pipeline.ClipPlane(0).normal.x, 1.0f);
    EXPECT_EQ(pipeline.ClipPlane(0).d, -2.0f);
    EXPECT_TRUE(pipeline.HasNearPlane());
    EXPECT_FALSE(pipeline.HasFarPlane());
    // A count of 0 with null near and far clears the side planes but keeps the near plane set
    // earlier, with its d of -5.
    renderer.SetClipPlanes(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(pipeline.ClipPlaneCount(), 0u);
    EXPECT_TRUE(pipeline.HasNearPlane());
    EXPECT_EQ(pipeline.NearPlane().d, -5.0f);
}

TEST(GeometryPipeline, ReserveAndPlaneCapacityOnlyGrow) {
    GeometryPipeline pipeline;
    // Capacity follows the largest request: 10 faces give 30 corner slots, three per face, and a
    // later request for 4 keeps 10.
    EXPECT_TRUE(pipeline.Reserve(10));
    EXPECT_EQ(pipeline.FaceCapacity(), 10u);
    EXPECT_EQ(pipeline.CornerSlotCapacity(), 30u);
    EXPECT_TRUE(pipeline.Reserve(4));
    EXPECT_EQ(pipeline.FaceCapacity(), 10u);
    // A request for 0xFFFFFFFF faces is refused.
    EXPECT_FALSE(pipeline.Reserve(0xFFFFFFFFu));
    // Clip-plane storage starts at 6; asking for 13 grows it to 18, and the new entries have a
    // normal with a z of 1.
    EXPECT_EQ(pipeline.ClipPlaneCapacity(), 6u);
    pipeline.SetClipPlaneCount(13);
    EXPECT_EQ(pipeline.ClipPlaneCapacity(), 18u);
    EXPECT_EQ(pipeline.ClipPlane(17).normal.z, 1.0f);
    pipeline.SetClipPlaneCount(2);
    // Lowering the count to 2 keeps all 18 slots.
    EXPECT_EQ(pipeline.ClipPlaneCapacity(), 18u);
}

TEST(RenderBatchContainer, StartsWithOneRecordAndGrowsOnly) {
    RenderBatchContainer batch;
    // A new container starts with setup kind 4 and one vertex record whose first colour part and
    // inside flag are both 1.
    EXPECT_EQ(batch.mSetupKind, 4u);
    EXPECT_EQ(batch.mVertices.Count(), 1);
    EXPECT_EQ(batch.mVertices[0].mColour[0], 1.0f);
    EXPECT_EQ(batch.mVertices[0].mInside, 1);
    // ReserveVertices grows the record count to the request and never shrinks it; a request for
    // 0x80000000 records is refused.
    EXPECT_TRUE(batch.ReserveVertices(5));
    EXPECT_EQ(batch.mVertices.Count(), 5);
    EXPECT_TRUE(batch.ReserveVertices(2));
    EXPECT_EQ(batch.mVertices.Count(), 5);
    EXPECT_FALSE(batch.ReserveVertices(0x80000000u));
}

// --- Window services ---

namespace {

qvplatform::HeadlessWindow MakeWindow() {
    qvplatform::HeadlessWindow::Frame frame;
    frame.left = 3;
    frame.top = 22;
    frame.right = 3;
    frame.bottom = 3;
    frame.menuHeight = 19;
    // The window runs from (200, 100) to (300, 200); its frame has side borders of 3, a top of 22,
    // a bottom of 3 and a menu of 19, and it starts top-most.
    qvplatform::HeadlessWindow window(qvplatform::Rect{200, 100, 300, 200}, frame, true);
    window.SetTopMost(true);
    return window;
}

} // namespace

TEST(RenderWindow, ClientSizeGrowsTheWindowByItsFrameAndLeavesTheTopMostBand) {
    qvplatform::HeadlessWindow window = MakeWindow();
    RecordingRenderer renderer;
    renderer.Start(&window);
    EXPECT_EQ(window.WindowRect().left, 200);
    EXPECT_EQ(window.WindowRect().top, 100);
    // Start at the default 640 by 480 client size grows the window by its frame to 640 + 3 + 3 =
    // 646 wide and 480 + 22 + 19 + 3 = 524 high, keeping the top-left corner.
    EXPECT_EQ(window.WindowRect().Width(), 640 + 3 + 3);
    EXPECT_EQ(window.WindowRect().Height(), 480 + 22 + 19 + 3);
    EXPECT_FALSE(window.IsTopMost());
    EXPECT_FALSE(renderer.IsSizing());
    // The client origin is the window corner plus the left border, and plus the top frame and
    // menu: 200 + 3 = 203 and 100 + 22 + 19 = 141.
    EXPECT_EQ(renderer.ClientOrigin().x, 203);
    EXPECT_EQ(renderer.ClientOrigin().y, 141);
    EXPECT_EQ(renderer.ClientWidth(), 640);
    EXPECT_EQ(renderer.ClientHeight(), 480);
}

TEST(RenderWindow, MessageHookFollowsItsTableOfCases) {
    using qvplatform::WindowMessage;
    struct Case {
        const char* name;
        WindowMessage message;
        bool fullScreen;
        bool gdi;
        bool sizing;
        bool consumed;
        intptr_t result; // -1: unchanged
    };
    const Case cases[] = {
        {"limits, full screen", WindowMessage::SizeLimitsQuery, true, false, false, true, 0},
        {"limits, windowed", WindowMessage::SizeLimitsQuery, false, false, false, true, 0},
        {"move", WindowMessage::Move, false, false, false, false, -1},
        {"size while sizing", WindowMessage::Size, false, false, true, true, -1},
        {"size otherwise", WindowMessage::Size, false, false, false, false, -1},
        {"paint, windowed", WindowMessage::Paint, false, false, false, false, 1},
        {"paint, full screen", WindowMessage::Paint, true, false, false, false, 1},
        {"frame paint, full screen", WindowMessage::NonClientPaint, true, false, false, true, 0},
        {"frame paint, GDI mode", WindowMessage::NonClientPaint, true, true, false, false, -1},
        {"frame paint, windowed", WindowMessage::NonClientPaint, false, false, false, false, -1},
        {"moving, full screen", WindowMessage::Moving, true, false, false, true, 1},
        {"moving, windowed", WindowMessage::Moving, false, false, false, false, -1},
        {"other", WindowMessage::Other, true, false, true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvplatform::HeadlessWindow window = MakeWindow();
        RecordingRenderer renderer;
        renderer.mWidth = 800;
        renderer.mHeight = 600;
        renderer.Start(&window);
        renderer.mFullScreen = c.fullScreen ? 1 : 0;
        renderer.mGdiMode = c.gdi ? 1 : 0;
        renderer.SetSizing(c.sizing);
        // Moving the window to (10, 20) gives the values that the Move and Moving checks expect.
        window.MoveTo(10, 20);

        qvplatform::SizeLimits limits;
        qvplatform::Rect proposed{1, 2, 3, 4};
        // consumed starts as the opposite of what the case expects, so a match shows that the hook
        // set it.
        bool consumed = !c.consumed;
        intptr_t result = -1;
        EXPECT_TRUE(renderer.HandleWindowMessage(consumed, result, &window, c.message, {&limits, &proposed}));
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_EQ(result, c.result);

        if (c.message == WindowMessage::SizeLimitsQuery && c.fullScreen) {
            // In full screen the size query fixes both the minimum and the maximum track size to
            // the 800 by 600 mode.
            EXPECT_EQ(limits.minTrackSize.x, 800);
            EXPECT_EQ(limits.maxTrackSize.y, 600);
        }
        if (c.message == WindowMessage::Moving) {
            // In full screen a Moving message replaces the proposed rectangle's left with the
            // window's current 10; in a window it stays 1.
            EXPECT_EQ(proposed.left, c.fullScreen ? 10 : 1);
        }
        if (c.message == WindowMessage::Move) {
            // Move recomputes the client origin: 10 + 3 = 13.
            EXPECT_EQ(renderer.ClientOrigin().x, 13);
        }
        if (c.message == WindowMessage::Paint) {
            EXPECT_EQ(window.PaintsBegun(), 1);
            EXPECT_EQ(window.PaintsEnded(), 1);
            // Paint always begins and ends a paint, but flips only in a window.
            EXPECT_EQ(Filter(renderer.mLog, "Renderer.Flip").size(), c.fullScreen ? 0u : 1u);
        }
    }
}

// --- Text, statistics, messages, gamma ---

TEST(Renderer, TextLinesArePlacedOnFirstUseAndDrawnOnceAfterEachChange) {
    RecordingRenderer renderer;
    renderer.Start();
    renderer.SetTextLine(3, "Drawing 4 rooms");
    ASSERT_EQ(renderer.TextLines().Count(), 4);
    EXPECT_EQ(renderer.TextLines()[3].mX, 4);
    EXPECT_EQ(renderer.TextLines()[3].mY, 52);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(renderer.TextLines()[i].mX, -1);
    ASSERT_NE(renderer.SetTextLinePosition(11, 400, 50), nullptr);
    renderer.SetTextLine(11, "Portal counter = 2");
    EXPECT_EQ(renderer.TextLines()[11].mX, 400); // a placed line keeps its position

    renderer.DrawTextLines();
    renderer.DrawTextLines();
    const CallLog expected = {"Renderer.DrawText Drawing 4 rooms 4 52 RendererDefault",
                              "Renderer.DrawText Portal counter = 2 400 50 RendererDefault"};
    EXPECT_EQ(Filter(renderer.mLog, "Renderer.DrawText"), expected);
    renderer.SetTextLine(3, "again");
    renderer.DrawTextLines();
    EXPECT_EQ(Filter(renderer.mLog, "Renderer.DrawText").size(), 3u);
}

TEST(Renderer, StatisticsWithEveryCounterZeroDrawElevenRows) {
    RecordingRenderer renderer;
    renderer.Start();
    renderer.DrawStatistics();
    const CallLog rows = Filter(renderer.mLog, "Renderer.DrawText");
    // Eleven rows are drawn from y 460 downwards in steps of 20: row 5 sits at 460 - 5 × 20 = 360
    // and the last at 460 - 10 × 20 = 260.
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows.front(), "Renderer.DrawText Transformed verts: 0 4 460 RendererDefault");
    EXPECT_EQ(rows[5], "Renderer.DrawText Unknown: 0 4 360 RendererDefault");
    EXPECT_EQ(rows.back(), "Renderer.DrawText Unknown: 0 4 260 RendererDefault");
    renderer.mStatistics[6] = 17;
    renderer.mLog.clear();
    renderer.DrawStatistics();
    // Setting counter 6 to 17 changes row 5 from "Unknown: 0" to "Lines clipped: 17".
    EXPECT_EQ(Filter(renderer.mLog, "Renderer.DrawText")[5],
              "Renderer.DrawText Lines clipped: 17 4 360 RendererDefault");
}

TEST(Renderer, ShowMessageIsSuppressedOnceTheDisplaySetsBitZero) {
    RecordingRenderer renderer;
    renderer.Start();
    EXPECT_TRUE(renderer.ShowMessage("Could not find wall.bmp", MessageIcon::FileError));
    // The dialog is shown between switching GDI mode on and off, and the file-error icon is logged
    // as 3.
    const CallLog expected = {"Renderer.SetGdiMode 1", "Dialog.Show Could not find wall.bmp 3",
                              "Renderer.SetGdiMode 0"};
    EXPECT_EQ(renderer.mLog, expected);
    renderer.mLog.clear();
    renderer.mMessageFlags |= Renderer::kMessagesSuppressed;
    // With the suppression flag set, ShowMessage returns false and makes no calls.
    EXPECT_FALSE(renderer.ShowMessage("hidden", MessageIcon::Notice));
    EXPECT_TRUE(renderer.mLog.empty());
}

TEST(Renderer, GammaTableFollowsThePowerLaw) {
    RecordingRenderer renderer;
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(renderer.GetGammaTable()[i], i);
    renderer.SetGamma(2.0f);
    // With gamma 2 each entry is 255 × sqrt(i / 255); for 64 that is about 127.75, which lands on
    // 127.
    EXPECT_EQ(renderer.GetGammaTable()[64], 127);
    for (int i = 0; i < 256; ++i) {
        // The small offset keeps exact results such as 255 from falling just below an integer, and
        // table entries may differ from this by 1.
        const int expected = static_cast<int>(std::floor(255.0 * std::sqrt(i / 255.0) + 1e-6));
        EXPECT_NEAR(renderer.GetGammaTable()[i], expected, 1) << i;
    }
    EXPECT_EQ(renderer.GetGammaTable()[255], 255);
    // Gammas of 0 and below would give infinities; the table stays within a byte.
    for (float g : {0.0f, -1.0f}) {
        renderer.SetGamma(g);
        for (int i = 0; i < 256; ++i)
            EXPECT_LE(renderer.GetGammaTable()[i], 255);
    }
}

// --- Files ---

TEST(Renderer, SearchPathsAddedLaterAreSearchedFirst) {
    qvtest::TempDir dir;
    std::filesystem::create_directories(dir / "bitmap");
    std::filesystem::create_directories(dir / "texture");
    qvtest::WriteFileBytes(dir / "bitmap" / "wall.bmp", "b");
    qvtest::WriteFileBytes(dir / "texture" / "wall.bmp", "t");
    qvtest::WriteFileBytes(dir / "bitmap" / "only.bmp", "o");

    RecordingRenderer renderer;
    PathTable paths;
    paths[PathTable::BitmapPath] = (dir / "bitmap").string().c_str();
    paths[PathTable::TexturePath] = (dir / "texture").string().c_str();
    // Adds the bitmap and texture directories from the table, two in all.
    renderer.AddTextureSearchPaths(paths);
    EXPECT_EQ(renderer.GetFileLocator().DirectoryCount(), 2u);

    FileName found;
    // Both directories hold wall.bmp; the texture directory answers, being searched first, and the
    // directory part of the request does not stop the match.
    ASSERT_TRUE(renderer.FindFile(found, FileName("textures\\wall.bmp")));
    EXPECT_EQ(qvtest::ReadFileBytes(found.Text()), "t");
    ASSERT_TRUE(renderer.FindFile(found, FileName("only.bmp")));
    EXPECT_EQ(qvtest::ReadFileBytes(found.Text()), "o");
    // A name found in neither directory is not found.
    EXPECT_FALSE(renderer.FindFile(found, FileName("missing.bmp")));

    renderer.AddSearchPath(String((dir / "texture").string().c_str()));
    // Adding a directory that is already listed leaves the count at 2.
    EXPECT_EQ(renderer.GetFileLocator().DirectoryCount(), 2u);
    renderer.RemoveSearchPath(String((dir / "texture").string().c_str()));
    // With the texture directory removed, wall.bmp comes from the bitmap directory.
    ASSERT_TRUE(renderer.FindFile(found, FileName("wall.bmp")));
    EXPECT_EQ(qvtest::ReadFileBytes(found.Text()), "b");
}
