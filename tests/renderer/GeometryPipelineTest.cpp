/*
 * Tests a geometry pipeline's stages against a recording driver, applier and texture manager that
 * all append to one shared CallLog, so most checks compare the exact order of calls. A fixture
 * connects the pipeline to a unit square holding three faces and points it at that part and batch.
 * CullFaces must run before SubmitModel or LightModel, because it fills the visible faces and
 * collected vertices those stages read. The last two tests put the real pipeline inside a
 * recording renderer and drive it through DrawModel and DrawTriangleMesh.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/maths/BoundingSphere.h"
#include "renderer/GeometryPipeline.h"
#include "renderer/MeshView.h"
#include "renderer/RenderRecords.h"
#include "renderer/TextureManager.h"
#include "renderer/TransformState.h"
#include "tests/support/render/RecordingDevice.h"

namespace {

using recording::CallLog;
using recording::Filter;

// Four corners of a unit square in z = 0 and three faces over them: two facing +z, the third
// the back of the first, facing -z.
struct SquarePart {
    // Each batch vertex points at its own entry here, so a test can move a vertex by rewriting
    // mPosition.
    TransformedVertex mPositions[4];
    RenderBatchContainer mBatch;
    // One plane per face, in face order. The eye counts as in front of a face when it lies on the
    // plane's side. An eye at z = 0 lies on all three planes.
    Plane mPlanes[3] = {Plane(Vector3(0, 0, 1), 0.0f), Plane(Vector3(0, 0, 1), 0.0f),
                        Plane(Vector3(0, 0, -1), 0.0f)};
    ModelPartView mView;

    SquarePart() {
        const Vector3 corners[4] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)};
        // Face 0 is corners 0,1,2, face 1 is 0,2,3, and face 2 is 0,2,1, which is face 0 wound the
        // other way.
        const int faces[9] = {0, 1, 2, 0, 2, 3, 0, 2, 1};
        mBatch.ReserveVertices(4);
        mBatch.ReserveFaceVertices(9);
        mBatch.mVertexCount = 4;
        for (int i = 0; i < 4; ++i) {
            mPositions[i].mPosition = corners[i];
            // These are pointers into this object, so a copy of SquarePart would still point at
            // the original's positions and vertices.
            mBatch.mVertices[i].mTransformed = &mPositions[i];
            mBatch.mVertices[i].mSourceIndex = static_cast<uint16_t>(i);
        }
        for (int k = 0; k < 9; ++k)
            mBatch.mFaceVertices[k] = &mBatch.mVertices[faces[k]];
        mView.mTriangleCount = 3;
        mView.mPlanes = mPlanes;
        mView.mVertexCount = 4;
    }

    RenderVertex* Vertex(int i) { return &mBatch.mVertices[i]; }
    // The corners of face f are Corner(3f), Corner(3f+1) and Corner(3f+2).
    RenderVertex* Corner(int k) { return mBatch.mFaceVertices[k]; }
};

// Notes the texture manager's share of a multi-pass draw; each pass binds one entry.
class PassTextures : public FakeTextureManager {
public:
    explicit PassTextures(CallLog& log) : mLog(log) {}
    // Logs the entry being bound, then advances mBoundCount by mBindsPerPass. Setting
    // mBindsPerPass to 0 makes a pass bind nothing.
    void BindPass() override {
        mLog.push_back("Textures.BindPass " + std::to_string(mCurrentEntry));
        mBoundCount += mBindsPerPass;
    }
    void ChooseStageMode() override { mLog.push_back("Textures.ChooseStageMode"); }
    void ApplyAddressing() override { mLog.push_back("Textures.ApplyAddressing"); }
    void ApplyFilters() override { mLog.push_back("Textures.ApplyFilters"); }
    void ApplyStageMode() override { mLog.push_back("Textures.ApplyStageMode"); }
    void PublishStageCount() override { mLog.push_back("Textures.PublishStageCount"); }
    void BeginPass() override { mLog.push_back("Textures.BeginPass"); }
    // The surface and stage setters are no-ops; only the pass steps are logged.
    Surface* CreateTextureSurface(uint32_t, uint32_t) override { return nullptr; }
    void SetStageTexture(uint32_t, uint32_t, Surface*) override {}
    void BindStageTexture(uint32_t, uint32_t, Surface*) override {}
    void SetStageMode(uint32_t) override {}
    void SetStageFilter(uint32_t, uint32_t) override {}
    void SetStageAddressing(uint32_t, uint32_t) override {}

    uint32_t mBindsPerPass = 1;

private:
    CallLog& mLog;
};

class PipelineStages : public ::testing::Test {
protected:
    void SetUp() override {
        // The first argument is passed as null; only the driver, applier and texture manager take
        // part here.
        mPipeline.Connect(nullptr, &mDriver, &mApplier, &mTextures);
        mPipeline.mCurrentPart = &mPart.mView;
        mPipeline.mCurrentBatch = &mPart.mBatch;
        mPipeline.mFrameStamp = 1;
    }

    // mLog is declared first because the recording parts below bind a reference to it, and members
    // are built in declaration order.
    CallLog mLog;
    recording::Driver mDriver{mLog};
    recording::Applier mApplier{mLog};
    PassTextures mTextures{mLog};
    SquarePart mPart;
    GeometryPipeline mPipeline;
};

TEST_F(PipelineStages, CullFacesKeepsFacesWithTheEyeStrictlyInFrontAndCollectsEachVertexOnce) {
    struct Case {
        const char* name;
        Vector3 eye;
        bool planes;
        std::vector<int> faces;
        std::vector<int> collected;
    };
    // Eye at z = 5 keeps faces 0 and 1 and collects the vertices in first-met order over
    // 0,1,2,0,2,3, which gives 0,1,2,3. Eye at z = -5 keeps only face 2, collected as 0,2,1. At z
    // = 0 no face is kept. With no planes every face is kept.
    const Case cases[] = {
        {"eye in front", Vector3(0.3f, 0.2f, 5.0f), true, {0, 1}, {0, 1, 2, 3}},
        {"eye behind", Vector3(0.3f, 0.2f, -5.0f), true, {2}, {0, 2, 1}},
        {"eye on the plane", Vector3(7.0f, 0.0f, 0.0f), true, {}, {}},
        {"no planes", Vector3(0.0f, 0.0f, 0.0f), false, {0, 1, 2}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new frame stamp for each case lets its vertices be collected again.
        ++mPipeline.mFrameStamp;
        mPart.mView.mPlanes = c.planes ? mPart.mPlanes : nullptr;
        mPipeline.CullFaces(c.eye);
        ASSERT_EQ(mPipeline.mVisibleFaceCount, c.faces.size());
        for (size_t f = 0; f < c.faces.size(); ++f) {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(mPipeline.VisibleFaces()[f].mCorners[k], mPart.Corner(3 * c.faces[f] + k));
        }
        ASSERT_EQ(mPipeline.mCollectedCount, c.collected.size());
        for (size_t i = 0; i < c.collected.size(); ++i)
            EXPECT_EQ(mPipeline.CollectedVertices()[i], mPart.Vertex(c.collected[i]));
    }

    // A second draw in the same frame culls alike but collects nothing.
    mPart.mView.mPlanes = mPart.mPlanes;
    // This call reuses the last case's stamp. The call at 128 has a fresh stamp and collects all
    // four vertices; the call at 130 repeats that stamp and collects none, though it still finds
    // two faces.
    mPipeline.CullFaces(Vector3(0.3f, 0.2f, 5.0f));
    ++mPipeline.mFrameStamp;
    mPipeline.CullFaces(Vector3(0.3f, 0.2f, 5.0f));
    EXPECT_EQ(mPipeline.mCollectedCount, 4u);
    mPipeline.CullFaces(Vector3(0.3f, 0.2f, 5.0f));
    EXPECT_EQ(mPipeline.mVisibleFaceCount, 2u);
    EXPECT_EQ(mPipeline.mCollectedCount, 0u);
}

TEST_F(PipelineStages, CullFacesReadsNoFurtherThanTheBatchHoldsCorners) {
    // The view claims 1000 triangles, but the batch holds only 9 corners, so culling stops at 3
    // faces. Null planes keep every face.
    mPart.mView.mTriangleCount = 1000;
    mPart.mView.mPlanes = nullptr;
    mPipeline.CullFaces(Vector3(0, 0, 1));
    EXPECT_EQ(mPipeline.mVisibleFaceCount, 3u);
}

TEST_F(PipelineStages, WithoutClipPlanesTheVisibleFacesGoToTheDriverInOneCall) {
    mPipeline.CullFaces(Vector3(0.5f, 0.5f, 2.0f));
    mPipeline.SubmitModel();
    EXPECT_EQ(mLog, (CallLog{"Driver.SetBatch", "Driver.SelectSetup", "Driver.DrawTriangleList 2"}));
    // The unclipped path draws straight from the batch, so nothing is taken from the vertex pool.
    EXPECT_EQ(mPipeline.VertexPool().IndexInBlock(), 0u);

    // A batch prepared for the driver's current set-up is not prepared again.
    mLog.clear();
    // Matching the driver's set-up kind to the batch's makes the batch count as already prepared.
    mDriver.mSetupKind = mPart.mBatch.mSetupKind;
    mPipeline.SubmitModel();
    EXPECT_EQ(mLog, (CallLog{"Driver.DrawTriangleList 2"}));
}

TEST_F(PipelineStages, WithClipPlanesEachVisibleFaceIsClippedAndThePoolsRewindAfterAFlush) {
    // The set-up kind is matched first so only draw calls reach the log.
    mDriver.mSetupKind = mPart.mBatch.mSetupKind;
    mPipeline.SetClipPlaneCount(1);
    // The plane cuts each face along x = 0.5. Face 0 keeps corner 0 and loses the other two,
    // giving one triangle. Face 1 keeps corners 0 and 3, giving a quad split into two triangles.
    mPipeline.SetClipPlane(0, Plane(Vector3(-1, 0, 0), 0.5f)); // x <= 0.5
    mPipeline.CullFaces(Vector3(0.5f, 0.5f, 2.0f));
    mPipeline.SubmitModel();
    // Face (0, 1, 2) has one corner inside, face (0, 2, 3) two.
    EXPECT_EQ(mLog, (CallLog{"Driver.DrawTriangle", "Driver.DrawTriangle", "Driver.DrawTriangle"}));
    // Each face gains two new vertices where its edges cross x = 0.5: face 0 at (0.5,0) and
    // (0.5,0.5), face 1 at (0.5,0.5) and (0.5,1). That makes four, with none shared.
    EXPECT_EQ(mPipeline.VertexPool().IndexInBlock(), 4u);
    mPipeline.RewindPools();
    EXPECT_EQ(mPipeline.VertexPool().IndexInBlock(), 0u);
    EXPECT_EQ(mPipeline.PositionPool().IndexInBlock(), 0u);
}

TEST_F(PipelineStages, ExtraTexturePassesDrawTheBatchAgainAndPutTheBlendStateBack) {
    mDriver.mSetupKind = mPart.mBatch.mSetupKind;
    // Three passes with one entry already bound leave entries 1 and 2 for the extra passes.
    mDriver.mPassCount = 3;
    mTextures.mEntryCount = 3;
    mTextures.mBoundCount = 1;
    mApplier.mLastAlphaBlend = {StateSwitch::Off, BlendFactor::InvSourceColour, BlendFactor::DestColour};
    mPipeline.CullFaces(Vector3(0.5f, 0.5f, 2.0f));
    mPipeline.SubmitModel();
    CallLog pass;
    const CallLog expectedPass = {"Textures.ChooseStageMode",   "Textures.ApplyAddressing",
                                  "Textures.ApplyFilters",      "Textures.ApplyStageMode",
                                  "Textures.PublishStageCount", "Textures.BeginPass",
                                  "Driver.SelectPassRoutine",   "Driver.DrawPass",
                                  "Driver.FlushTriangles"};
    // The first pass draws the list and flushes. Each extra pass then clears the stage states,
    // binds its entry and replays the fixed pass sequence. A last clear precedes putting back the
    // blend state the applier recorded.
    CallLog expected = {"Driver.DrawTriangleList 2", "Driver.FlushTriangles"};
    for (int entry = 1; entry <= 2; ++entry) {
        expected.push_back("Driver.ClearStageStates");
        expected.push_back("Textures.BindPass " + std::to_string(entry));
        expected.insert(expected.end(), expectedPass.begin(), expectedPass.end());
    }
    expected.push_back("Driver.ClearStageStates");
    expected.push_back("Applier.SetAlphaBlend 1 5 6");
    EXPECT_EQ(mLog, expected);

    // A pass that binds nothing ends the loop instead of repeating it for ever.
    mLog.clear();
    // The test restarts at entry 0 with one entry bound, and a pass now binds nothing. The loop
    // binds once and stops, and the blend state is still restored at the end.
    mTextures.mCurrentEntry = 0;
    mTextures.mBoundCount = 1;
    mTextures.mBindsPerPass = 0;
    mPipeline.SubmitModel();
    EXPECT_EQ(Filter(mLog, "Textures.BindPass").size(), 1u);
    EXPECT_EQ(mLog.back(), "Applier.SetAlphaBlend 1 5 6");
}

TEST_F(PipelineStages, LineMeshesGoWholeWithoutPlanesAndLineByLineThroughTheClipper) {
    RenderVertexPair lines[2] = {{mPart.Vertex(0), mPart.Vertex(1)}, {mPart.Vertex(2), mPart.Vertex(3)}};
    LineMeshView mesh;
    mesh.mLineCount = 2;
    mesh.mPairs = lines;
    mPipeline.mCurrentMesh = &mesh;
    mPipeline.SubmitMesh();
    EXPECT_EQ(mLog, (CallLog{"Driver.DrawLineList 2"}));

    mLog.clear();
    mPipeline.SetClipPlaneCount(1);
    mPipeline.SetClipPlane(0, Plane(Vector3(0, -1, 0), 0.5f)); // y <= 0.5 keeps only the first line
    mPipeline.SubmitMesh();
    EXPECT_EQ(mLog, (CallLog{"Driver.DrawLine"}));
}

TEST_F(PipelineStages, TriangleMeshesGoToTheDriverUnclippedAsTheyAre) {
    RenderTriangle triangles[1] = {{{mPart.Vertex(0), mPart.Vertex(1), mPart.Vertex(2)}}};
    TriangleMeshView mesh;
    mesh.mTriangleCount = 1;
    mesh.mTriangles = triangles;
    mPipeline.mCurrentTriangleMesh = &mesh;
    mPipeline.SetClipPlaneCount(1);
    // A clip plane is set, yet the triangle mesh still goes as one indexed draw.
    mPipeline.SetClipPlane(0, Plane(Vector3(0, 0, 1), -10.0f));
    mPipeline.SubmitTriangleMesh();
    EXPECT_EQ(mLog, (CallLog{"Driver.DrawIndexedTriangles 1"}));
}

TEST_F(PipelineStages, SpriteVerticesAreMarkedOutsideBeyondTheMarginOrBehindTheNearAndFarPlanes) {
    // The first three points test the x >= 0 plane at distances 0, -0.5 and -2. The fourth point,
    // at z = 9, lies past the far plane z <= 5.
    const Vector3 points[4] = {Vector3(0, 0, 0), Vector3(-0.5f, 0, 0), Vector3(-2, 0, 0), Vector3(0, 0, 9)};
    for (int i = 0; i < 4; ++i)
        mPart.mPositions[i].mPosition = points[i];
    const float sizes[4] = {1, 1, 1, 1};
    SpriteMeshView sprites;
    sprites.mVertexCount = 4;
    sprites.mPlaneMargin = 1.0f;
    sprites.mSizes = sizes;
    mPipeline.mCurrentSpriteMesh = &sprites;
    mPipeline.SetClipPlaneCount(1);
    mPipeline.SetClipPlane(0, Plane(Vector3(1, 0, 0), 0.0f));
    const Plane farPlane(Vector3(0, 0, -1), 5.0f);
    mPipeline.SetFarPlane(&farPlane);
    mPipeline.ClassifyVertices();
    // With a margin of 1, the point at x = -0.5 still counts as inside and the one at -2 does not.
    // The point at z = 9 fails the far plane. The sprite draw still receives all four vertices.
    const uint8_t expected[4] = {1, 1, 0, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mPart.Vertex(i)->mInside, expected[i]) << i;
    mPipeline.SubmitSpriteMesh();
    EXPECT_EQ(mLog, (CallLog{"Driver.DrawSprites 4"}));
}

TEST_F(PipelineStages, LightingLeavesUnlitModesAloneAndColoursTheLitModesFromTheMaterial) {
    mPipeline.mMaterial.mEmissive = Colour(10.0f, 20.0f, 30.0f, 40.0f);
    mPipeline.mMaterial.mDiffuse = Colour(0.0f, 0.0f, 0.0f, 200.0f);
    // With a fresh frame stamp this collects all four vertices, which LightModel then colours.
    mPipeline.CullFaces(Vector3(0.5f, 0.5f, 2.0f));
    for (int i = 0; i < 4; ++i)
        mPart.Vertex(i)->mPackedColour = 0x01020304u;
    mPipeline.mColourMode = ColourMode::MaterialTimesLayer;
    mPipeline.LightModel();
    EXPECT_EQ(mPart.Vertex(2)->mPackedColour, 0x01020304u);
    // No normals and no lights: ambient nothing, so emissive with the diffuse alpha.
    mPipeline.mColourMode = ColourMode::Lit;
    mPipeline.LightModel();
    EXPECT_EQ(mPart.Vertex(2)->mColour[0], 10.0f);
    EXPECT_EQ(mPart.Vertex(2)->mColour[3], 200.0f);
    // Emissive red, green, blue and the diffuse alpha pack as alpha 200 = 0xC8, then 10 = 0x0A, 20
    // = 0x14, 30 = 0x1E.
    EXPECT_EQ(mPart.Vertex(2)->mPackedColour, 0xC80A141Eu);
}

// The recording renderer with the real pipeline in place of its recording one.
class RealPipelineRenderer : public recording::RecordingRenderer {
public:
    // Replaces the renderer's pipeline before Start, so every draw below goes through the real
    // stages.
    RealPipelineRenderer() { mGeometryPipeline = std::make_unique<GeometryPipeline>(); }
};

TEST(GeometryPipelineInRenderer, AModelPartIsCulledFilledAndDrawnThroughTheRecordingDriver) {
    RealPipelineRenderer renderer;
    renderer.Start();
    renderer.BeginFrame();
    SquarePart part;
    part.mView.mColourVersion = 1;
    const BoundingSphere sphere(Vector3(0.5f, 0.5f, 0), 1.0f);
    // The eye sits above the square's front, so DrawModel keeps faces 0 and 1.
    renderer.GetTransformState()->mEyeInObject = Vector3(0.5f, 0.5f, 3.0f);
    renderer.mLog.clear();
    renderer.DrawModel(part.mView, part.mBatch, sphere, 1);
    renderer.FlushTriangles();
    EXPECT_EQ(Filter(renderer.mLog, "Driver."),
              (CallLog{"Driver.ClearStageStates", "Driver.SetBatch", "Driver.SelectSetup",
                       "Driver.DrawTriangleList 2", "Driver.FlushTriangles"}));
    // Colour mode 0 fills white.
    EXPECT_EQ(part.mBatch.mVertices[3].mPackedColour, 0xFFFFFFFFu);

    // One plane through the square: the clipper's pieces, and a flush rewinds the pools.
    const Plane cut(Vector3(-1, 0, 0), 0.5f);
    const Plane* planes[] = {&cut};
    // The same plane as the pipeline test gives three clipped triangles and four pool vertices;
    // FlushTriangles rewinds the pool.
    renderer.SetClipPlanes(1, planes, nullptr, nullptr);
    renderer.mLog.clear();
    renderer.DrawModel(part.mView, part.mBatch, sphere, 1);
    EXPECT_EQ(Filter(renderer.mLog, "Driver.DrawTriangle").size(), 3u);
    EXPECT_EQ(renderer.GetGeometryPipeline()->VertexPool().IndexInBlock(), 4u);
    renderer.FlushTriangles();
    EXPECT_EQ(renderer.GetGeometryPipeline()->VertexPool().IndexInBlock(), 0u);
}

TEST(GeometryPipelineInRenderer, ATriangleMeshIsFilledByPositionAndDrawnWhole) {
    RealPipelineRenderer renderer;
    renderer.Start();
    renderer.BeginFrame();
    SquarePart part;
    RenderTriangle triangles[1] = {{{part.Vertex(0), part.Vertex(1), part.Vertex(2)}}};
    // Vertex 1 takes green, packed as 0xFF00FF00. Vertex 3 takes white with alpha 0, packed as
    // 0x00FFFFFF. Vertex 3 is coloured by position even though no triangle uses it.
    const Colour layer[4] = {Colour::Red, Colour::Green, Colour::Blue, Colour(1.0f, 1.0f, 1.0f, 0.0f)};
    TriangleMeshView mesh;
    mesh.mColourVersion = 1;
    mesh.mColours = layer;
    mesh.mVertexCount = 4;
    mesh.mTriangleCount = 1;
    mesh.mTriangles = triangles;
    renderer.SetColorMode(ColourMode::LayerColour, Colour::White, 1.0f);
    // The plane cuts the triangle, yet the mesh is drawn whole with one indexed call.
    const Plane cut(Vector3(-1, 0, 0), 0.5f);
    const Plane* planes[] = {&cut};
    renderer.SetClipPlanes(1, planes, nullptr, nullptr);
    renderer.mLog.clear();
    EXPECT_TRUE(renderer.DrawTriangleMesh(mesh, part.mBatch, BoundingSphere(Vector3(0, 0, 0), 2.0f)));
    EXPECT_EQ(Filter(renderer.mLog, "Driver.Draw"), (CallLog{"Driver.DrawIndexedTriangles 1"}));
    EXPECT_EQ(part.mBatch.mVertices[1].mPackedColour, 0xFF00FF00u);
    EXPECT_EQ(part.mBatch.mVertices[3].mPackedColour, 0x00FFFFFFu);
}

} // namespace
