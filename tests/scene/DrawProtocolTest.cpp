#include "engine/scene/LitModel.h"
#include "engine/scene/MeshObject.h"
#include "engine/scene/ModelMesh.h"
#include "renderer/RenderAttribute.h"
#include "tests/scene/SceneRecorder.h"

#include <gtest/gtest.h>

#include <string>

using scenetest::CallLog;
using scenetest::Line;
using scenetest::RecordingCamera;
using scenetest::RecordingRenderer;

namespace {

// A unit square outline in the x/z plane with a z-buffer attribute that writes no depth.
void FillSquare(MeshObject& mesh, RenderAttribute* zbuffer) {
    mesh.SetVertexCount(4);
    mesh.SetVertex(0, 0, 0, 0);
    mesh.SetVertex(1, 2, 0, 0);
    mesh.SetVertex(2, 2, 0, 2);
    mesh.SetVertex(3, 0, 0, 2);
    mesh.mLineCount = 2;
    mesh.mLineIndices.SetSize(4);
    const uint16_t lines[4] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
        mesh.mLineIndices[i] = lines[i];
    mesh.ComputeBounds();
    mesh.BuildDrawLists();
    mesh.AddAttribute(zbuffer);
}

ZBufferAttribute* NoDepthWrites() {
    auto* z = new ZBufferAttribute;
    z->mWrite = 0;
    return z;
}

class DrawProtocol : public ::testing::Test {
protected:
    RecordingRenderer renderer;
    RecordingCamera camera{renderer.mLog};
};

} // namespace

TEST_F(DrawProtocol, LineMeshInsideTheViewSendsPlacementStateLinesAndFlushInOrder) {
    MeshObject mesh;
    FillSquare(mesh, NoDepthWrites());
    mesh.mPosition = Vector3(10, 0, 0);
    mesh.mScale = 2.0f;
    // The square's sphere: centre (1, 0, 1), radius √2 (within the fast root); turned a quarter
    // about y as a column vector (x, z) -> (z, −x), doubled and moved.
    mesh.mLocalSphere = BoundingSphere(Vector3(1, 0, 1), 1.5f);
    mesh.mRotationMatrix = Matrix3(0, 0, 1, 0, 1, 0, -1, 0, 0);
    camera.mPlanesInside = {3, 5};
    renderer.mLog.clear();

    mesh.Draw(camera);

    const CallLog expected = {
        "SetWorldTransform 10 0 0 | 0 0 1 0 1 0 -1 0 0 | 2",
        "CullSphere 12 0 -2 3",
        "ApplyClipPlanes 0 1 2 4",
        Line("SetZBufferState", {1, 3, 0, 0, 0}),
        "DrawMesh lines 2 vertices 4 sphere 12 0 -2 3 | 0 0 0 2 0 0 | 2 0 2 0 0 2",
        "FlushLines",
        "RestoreClipPlanes 3 5",
    };
    EXPECT_EQ(renderer.mLog, expected);
    // The pop gave the mesh its own attribute back.
    EXPECT_EQ(mesh.GetAttributes().Head()->mAttribute->Type(), ZBufferAttribute::kType);
    EXPECT_EQ(AttributeCast<ZBufferAttribute>(mesh.GetAttributes().Head()->mAttribute.Get())->mWrite, 0u);
}

TEST_F(DrawProtocol, CulledLineMeshSendsOnlyPlacementTestAndRestore) {
    MeshObject mesh;
    FillSquare(mesh, NoDepthWrites());
    camera.mCullAll = true;
    renderer.mLog.clear();
    mesh.Draw(camera);
    ASSERT_EQ(renderer.mLog.size(), 3u);
    EXPECT_EQ(renderer.mLog[0].rfind("SetWorldTransform", 0), 0u);
    EXPECT_EQ(renderer.mLog[1].rfind("CullSphere", 0), 0u);
    EXPECT_EQ(renderer.mLog[2], "RestoreClipPlanes");
}

TEST_F(DrawProtocol, WithoutTheCullFlagTheSphereIsNeitherUpdatedNorTested) {
    MeshObject mesh;
    FillSquare(mesh, NoDepthWrites());
    mesh.mCull = 0;
    mesh.mPosition = Vector3(5, 5, 5);
    mesh.mWorldSphere = BoundingSphere(Vector3(-1, -1, -1), 0.5f);
    camera.mCullAll = true;
    renderer.mLog.clear();
    mesh.Draw(camera);
    const CallLog draws = scenetest::Only(renderer.mLog, {"CullSphere", "DrawMesh"});
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].rfind("DrawMesh lines 2 vertices 4 sphere -1 -1 -1 0.5 |", 0), 0u);
}

TEST_F(DrawProtocol, PlacementModeChoosesTransformMatrixOrNothing) {
    struct Case {
        int32_t mode;
        const char* first;
    };
    for (const Case& c : {Case{0, "SetWorldTransform"}, Case{1, "SetWorldMatrix"}, Case{7, "CullSphere"}}) {
        SCOPED_TRACE(c.mode);
        MeshObject mesh;
        FillSquare(mesh, NoDepthWrites());
        mesh.mPlacementMode = c.mode;
        mesh.mMatrix.m[12] = 3.0f;
        renderer.mLog.clear();
        mesh.Draw(camera);
        ASSERT_FALSE(renderer.mLog.empty());
        EXPECT_EQ(renderer.mLog[0].rfind(c.first, 0), 0u) << renderer.mLog[0];
        if (c.mode == 1) {
            EXPECT_EQ(renderer.mLog[0], "SetWorldMatrix 1 0 0 0 0 1 0 0 0 0 1 0 3 0 0 1");
        }
    }
}

TEST_F(DrawProtocol, ASecondMeshWithTheSameAttributeObjectSendsNoState) {
    AttributeRef shared(NoDepthWrites());
    MeshObject first;
    MeshObject second;
    FillSquare(first, shared.Get());
    FillSquare(second, shared.Get());
    first.Draw(camera);
    renderer.mLog.clear();
    second.Draw(camera);
    EXPECT_TRUE(scenetest::Only(renderer.mLog, {"SetZBufferState"}).empty());
    EXPECT_EQ(scenetest::Only(renderer.mLog, {"DrawMesh"}).size(), 1u);
}

TEST_F(DrawProtocol, LineMeshWithoutLinesStillPushesAndPopsItsAttributes) {
    MeshObject mesh;
    mesh.SetVertexCount(1);
    mesh.BuildDrawLists();
    mesh.AddAttribute(NoDepthWrites());
    renderer.mLog.clear();
    mesh.Draw(camera);
    EXPECT_EQ(
        scenetest::Only(renderer.mLog, {"SetZBufferState", "DrawMesh"}),
        (CallLog{Line("SetZBufferState", {1, 3, 0, 0, 0}), "DrawMesh lines 0 vertices 1 sphere 0 0 0 0"}));
    EXPECT_EQ(camera.GetRenderState().Requested(ZBufferAttribute::kType),
              RenderAttribute::Default(ZBufferAttribute::kType));
}

TEST_F(DrawProtocol, ModelPartDrawsWithClipPlanesIntervalOneAndATriangleFlush) {
    LitModel model;
    model.mVertexRecords.SetSize(4);
    auto part = std::make_unique<ModelMesh>();
    part->mPartVertexCount = 3;
    part->mVertexCount = 3;
    part->mColours.SetSize(3);
    part->mNormals.SetSize(3);
    part->mTriangleCount = 2;
    part->mPlanes.SetSize(2);
    for (uint16_t m : {0, 1, 2, 2, 1, 3})
        part->mModelIndices.Append(m);
    for (uint16_t p : {0, 1, 2, 2, 1, 0})
        part->mPartIndices.Append(p);
    part->mWorldSphere = BoundingSphere(Vector3(1, 2, 3), 4);
    model.mRelightInterval = 5;
    model.AddPart(std::move(part));
    ASSERT_TRUE(model.BuildPartVertexLists());
    renderer.mLog.clear();

    model.GetPart(0)->DrawImmediate(camera);

    const CallLog expected = {
        "ApplyClipPlanes 0 1 2 3 4 5",
        "DrawModel triangles 2 vertices 4 sphere 1 2 3 4 interval 1",
        "FlushTriangles",
    };
    EXPECT_EQ(renderer.mLog, expected);
    ASSERT_NE(renderer.mLastBatch, nullptr);
    EXPECT_EQ(renderer.mLastBatch, &model.GetPart(0)->mBatch);
    // A part's Draw is empty: parts are drawn by their model or a draw queue.
    renderer.mLog.clear();
    model.GetPart(0)->Draw(camera);
    EXPECT_TRUE(renderer.mLog.empty());
}

namespace {

// A model of three one-triangle parts named a, b and c with local spheres of radius 1, 2 and 3,
// all carrying one shared z-buffer attribute, so that only the first part's flag is set.
class LitModelDraw : public DrawProtocol {
protected:
    void SetUp() override {
        shared.Reset(NoDepthWrites());
        model.SetName("model");
        model.mVertexRecords.SetSize(3);
        model.mLocalSphere = BoundingSphere(Vector3(0, 0, 0), 10);
        model.mRelightInterval = 2;
        const char* names[3] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) {
            auto part = std::make_unique<ModelMesh>();
            part->SetName(names[i]);
            part->mTriangleCount = 1;
            part->mLocalSphere =
                BoundingSphere(Vector3(static_cast<float>(i), 0, 0), static_cast<float>(i + 1));
            part->AddAttribute(shared.Get());
            model.AddPart(std::move(part));
        }
        model.ComputePartStateChanges();
        renderer.mLog.clear();
    }

    AttributeRef shared;
    LitModel model;
};

const std::string kPlacement = "SetWorldTransform 0 0 0 | 1 0 0 0 1 0 0 0 1 | 1";
const std::string kAllPlanes = "ApplyClipPlanes 0 1 2 3 4 5";
const std::string kState = Line("SetZBufferState", {1, 3, 0, 0, 0});

std::string Part(int i) {
    return "DrawModel triangles 1 vertices 0 sphere " + std::to_string(i) + " 0 0 " + std::to_string(i + 1) +
           " interval 2";
}

std::string PartTest(int i) {
    return "CullSphere " + std::to_string(i) + " 0 0 " + std::to_string(i + 1);
}

} // namespace

TEST_F(LitModelDraw, ACulledFirstPartMakesTheNextDrawnPartSetItsState) {
    ASSERT_EQ(model.mStateChanges[1], 0);
    camera.mCulledRadii = {1.0f};
    model.Draw(camera);
    const CallLog expected = {
        "CullSphere 0 0 0 10",
        kPlacement,
        PartTest(0),
        "RestoreClipPlanes",
        PartTest(1),
        kAllPlanes,
        "FlushTriangles",
        kState,
        Part(1),
        "RestoreClipPlanes",
        PartTest(2),
        kAllPlanes,
        Part(2),
        "RestoreClipPlanes",
        "FlushTriangles",
        "RestoreClipPlanes",
    };
    EXPECT_EQ(renderer.mLog, expected);
    EXPECT_EQ(model.mWorldBoundsDirty, 0);
}

TEST_F(LitModelDraw, WithNoPlaneLeftThePartsAreNotTestedOneByOne) {
    camera.mPlanesInside = {0, 1, 2, 3, 4, 5};
    model.Draw(camera);
    const CallLog expected = {
        "CullSphere 0 0 0 10",
        kPlacement,
        "ApplyClipPlanes",
        "FlushTriangles",
        kState,
        Part(0),
        Part(1),
        Part(2),
        "FlushTriangles",
        "RestoreClipPlanes 0 1 2 3 4 5",
    };
    EXPECT_EQ(renderer.mLog, expected);
}

TEST_F(LitModelDraw, ACulledModelDrawsNothing) {
    camera.mCulledRadii = {10.0f};
    model.Draw(camera);
    EXPECT_EQ(renderer.mLog, (CallLog{"CullSphere 0 0 0 10", "RestoreClipPlanes"}));
}

TEST_F(LitModelDraw, WithoutTheCullFlagNothingIsTestedAndPlanesAreAppliedOnce) {
    model.mCull = 0;
    model.Draw(camera);
    const CallLog expected = {
        kPlacement, kAllPlanes, "FlushTriangles", kState, Part(0), Part(1), Part(2), "FlushTriangles",
    };
    EXPECT_EQ(renderer.mLog, expected);
}

TEST_F(LitModelDraw, DeferredDrawingNeedsBothTheCameraAndTheModelOrPart) {
    struct Case {
        const char* what;
        bool cameraDefers;
        uint8_t modelDeferred;
        uint8_t partBDeferred;
        CallLog deferred;
    };
    const Case cases[] = {
        {"model marked, camera does not defer", false, 1, 1, {}},
        {"camera defers, nothing marked", true, 0, 0, {}},
        {"camera defers, part b marked", true, 0, 1, {"DeferDraw b cull 1 mode 0"}},
        {"camera defers, model marked",
         true,
         1,
         0,
         {"DeferDraw a cull 1 mode 0", "DeferDraw b cull 1 mode 0", "DeferDraw c cull 1 mode 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera.mDefers = c.cameraDefers;
        model.mDeferred = c.modelDeferred;
        model.GetPart(1)->mDeferred = c.partBDeferred;
        renderer.mLog.clear();
        model.Draw(camera);
        EXPECT_EQ(scenetest::Only(renderer.mLog, {"DeferDraw"}), c.deferred);
        EXPECT_EQ(scenetest::Only(renderer.mLog, {"DrawModel"}).size(), 3 - c.deferred.size());
    }
}

TEST_F(LitModelDraw, AModelDeferredAsAWholeSendsNoPlacement) {
    camera.mDefers = true;
    model.mDeferred = 1;
    model.mCull = 0;
    model.Draw(camera);
    const CallLog expected = {
        "FlushTriangles",
        kState,
        "DeferDraw a cull 0 mode 0",
        "DeferDraw b cull 0 mode 0",
        "DeferDraw c cull 0 mode 0",
    };
    EXPECT_EQ(renderer.mLog, expected);
}

TEST(LitModelBounds, MatrixPlacementMovesTheCentresAndScalesByTheFirstRow) {
    LitModel model;
    auto part = std::make_unique<ModelMesh>();
    part->mLocalSphere = BoundingSphere(Vector3(0, 1, 0), 0.5f);
    model.AddPart(std::move(part));
    model.mLocalSphere = BoundingSphere(Vector3(1, 0, 0), 2.0f);
    model.mPlacementMode = 1;
    // Rows: x -> (0, 0, -3), y -> (0, 3, 0), z -> (3, 0, 0), then the translation (5, 6, 7).
    model.mMatrix = Matrix4(0, 0, -3, 0, 0, 3, 0, 0, 3, 0, 0, 0, 5, 6, 7, 1);
    model.UpdateWorldBounds();
    EXPECT_TRUE(model.mWorldSphere.centre.ApproxEqual(Vector3(5, 6, 4)));
    EXPECT_NEAR(model.mWorldSphere.radius, 6.0f, 1e-4);
    EXPECT_TRUE(model.GetPart(0)->mWorldSphere.centre.ApproxEqual(Vector3(5, 9, 7)));
    EXPECT_NEAR(model.GetPart(0)->mWorldSphere.radius, 1.5f, 1e-4);

    model.mPlacementMode = 4;
    model.mWorldBoundsDirty = 1;
    model.mMatrix = Matrix4();
    model.UpdateWorldBounds();
    EXPECT_TRUE(model.mWorldSphere.centre.ApproxEqual(Vector3(5, 6, 4)));
    EXPECT_EQ(model.mWorldBoundsDirty, 0);
}
