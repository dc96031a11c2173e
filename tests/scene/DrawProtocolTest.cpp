/*
 * Checks the renderer calls made when a line mesh, a lit model and its parts are drawn, by
 * comparing a recorded call log with the expected lines in order. The recording renderer and the
 * draw queue append to one shared log, so direct draws and deferred hand-offs interleave in a
 * single sequence. DrawProtocol places the camera on the z axis; LitModelDraw adds a three-part
 * model whose parts share one z-buffer attribute. Culling, placement mode, state sharing and
 * deferral are varied case by case, and after each draw the camera's clip planes must all be
 * switched back on.
 */
#include "engine/scene/LitModel.h"
#include "engine/scene/MeshObject.h"
#include "engine/scene/ModelMesh.h"
#include "renderer/RenderAttribute.h"
#include "tests/scene/SceneRecorder.h"

#include <gtest/gtest.h>

#include <string>

using scenetest::AllPlanesOn;
using scenetest::CallLog;
using scenetest::Line;
using scenetest::LookAlongZ;
using scenetest::RecordingQueue;
using scenetest::RecordingRenderer;

namespace {

// A unit square outline in the x/z plane with a z-buffer attribute that writes no depth.
void FillSquare(MeshObject& mesh, RenderAttribute* zbuffer) {
    // The four corners span 0 to 2 in x and z at y = 0, which is the vertex list the DrawMesh
    // lines print after the sphere.
    mesh.SetVertexCount(4);
    mesh.SetVertex(0, 0, 0, 0);
    mesh.SetVertex(1, 2, 0, 0);
    mesh.SetVertex(2, 2, 0, 2);
    mesh.SetVertex(3, 0, 0, 2);
    // Two lines of two indices each, 0–1 and 2–3, so the index array holds four entries.
    mesh.mLineCount = 2;
    mesh.mLineIndices.SetSize(4);
    const uint16_t lines[4] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
        mesh.mLineIndices[i] = lines[i];
    // Bounds and draw lists are built before the attribute is added; the tests compare only the
    // logged calls, not the order of these setup steps.
    mesh.ComputeBounds();
    mesh.BuildDrawLists();
    mesh.AddAttribute(zbuffer);
}

// The raw pointer goes straight to AddAttribute, or into an AttributeRef when meshes share it.
ZBufferAttribute* NoDepthWrites() {
    auto* z = new ZBufferAttribute;
    z->mWrite = 0;
    return z;
}

// The camera stands at (0, 0, -10) looking along +z, near 1 (z = -9), far 100 (z = 90).
class DrawProtocol : public ::testing::Test {
protected:
    // The draw queue is pointed at the recording queue so that deferred draws land in the same log
    // as the renderer's own calls.
    void SetUp() override {
        LookAlongZ(camera, Vector3(0, 0, -10), 1.0f, 100.0f);
        camera.mDrawQueue = &queue;
        renderer.mCamera = &camera;
    }

    RecordingRenderer renderer;
    Camera camera;
    // The queue is built from renderer.mLog, so renderer must stay declared above it; members are
    // initialised in declaration order.
    RecordingQueue queue{renderer.mLog};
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
    // Worked through: centre (1, 0, 1) turns to (1, 0, −1), doubles to (2, 0, −2) and moves to
    // (12, 0, −2); radius 1.5 × 2 = 3, as the DrawMesh line expects.
    mesh.mRotationMatrix = Matrix3(0, 0, 1, 0, 1, 0, -1, 0, 0);
    // 28 ahead on the axis: the far plane (slot 5) runs through the centre; the near plane lies
    // 27 behind it and the side planes 28 sin 45° and 28 × 0.6 away, all more than the radius.
    LookAlongZ(camera, Vector3(12, 0, -30), 1.0f, 28.0f);
    renderer.mLog.clear();

    mesh.Draw(camera);

    // Placement prints the position, the nine rotation entries and the scale; only plane 5 is
    // handed on because only the far plane cuts the sphere.
    const CallLog expected = {
        "Renderer.SetWorldTransform 10 0 0 0 0 1 0 1 0 -1 0 0 2",
        "Renderer.SetClipPlanes 5",
        Line("Renderer.SetZBufferState", {1, 3, 0, 0, 0}),
        "Renderer.DrawMesh lines 2 vertices 4 sphere 12 0 -2 3 | 0 0 0 2 0 0 | 2 0 2 0 0 2",
        "Renderer.FlushLines",
    };
    EXPECT_EQ(renderer.mLog, expected);
    // Planes the mesh switched off while drawing must be back on once Draw returns.
    EXPECT_TRUE(AllPlanesOn(camera));
    // The pop gave the mesh its own attribute back.
    EXPECT_EQ(mesh.GetAttributes().Head()->mAttribute->Type(), ZBufferAttribute::kType);
    EXPECT_EQ(AttributeCast<ZBufferAttribute>(mesh.GetAttributes().Head()->mAttribute.Get())->mWrite, 0u);
}

// Unlike a culled model, a culled mesh still sends its placement first (identity rotation, scale
// 1), but it sends no state, draw or flush.
TEST_F(DrawProtocol, CulledLineMeshSendsOnlyItsPlacement) {
    MeshObject mesh;
    FillSquare(mesh, NoDepthWrites());
    // Behind the eye.
    mesh.mPosition = Vector3(0, 0, -50);
    renderer.mLog.clear();
    mesh.Draw(camera);
    EXPECT_EQ(renderer.mLog, (CallLog{"Renderer.SetWorldTransform 0 0 -50 1 0 0 0 1 0 0 0 1 1"}));
    EXPECT_TRUE(AllPlanesOn(camera));
}

// The world sphere is set by hand, so the DrawMesh line shows whether Draw recomputed it from the
// position.
TEST_F(DrawProtocol, WithoutTheCullFlagTheSphereIsNeitherUpdatedNorTested) {
    MeshObject mesh;
    FillSquare(mesh, NoDepthWrites());
    mesh.mCull = 0;
    mesh.mPosition = Vector3(0, 0, -50);
    // Well inside every plane: had it been tested, no plane would be handed on.
    mesh.mWorldSphere = BoundingSphere(Vector3(-1, -1, -1), 0.5f);
    renderer.mLog.clear();
    mesh.Draw(camera);
    const CallLog draws = scenetest::Only(renderer.mLog, {"Renderer.SetClipPlanes", "Renderer.DrawMesh"});
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0], "Renderer.SetClipPlanes 0 1 2 3 4 5");
    EXPECT_EQ(draws[1].rfind("Renderer.DrawMesh lines 2 vertices 4 sphere -1 -1 -1 0.5 |", 0), 0u);
}

TEST_F(DrawProtocol, PlacementModeChoosesTransformMatrixOrNothing) {
    struct Case {
        int32_t mode;
        const char* first;
    };
    // Mode 7 picks neither placement call, so the first logged call is the clip planes.
    for (const Case& c : {Case{0, "Renderer.SetWorldTransform"}, Case{1, "Renderer.SetWorldMatrix"},
                          Case{7, "Renderer.SetClipPlanes"}}) {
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
            // Entry 12 is printed thirteenth, so the 3 appears where the translation x sits in
            // this layout.
            EXPECT_EQ(renderer.mLog[0], "Renderer.SetWorldMatrix 1 0 0 0 0 1 0 0 0 0 1 0 3 0 0 1");
        }
    }
}

// Both meshes hold the very same attribute object, not two equal copies.
TEST_F(DrawProtocol, ASecondMeshWithTheSameAttributeObjectSendsNoState) {
    AttributeRef shared(NoDepthWrites());
    MeshObject first;
    MeshObject second;
    FillSquare(first, shared.Get());
    FillSquare(second, shared.Get());
    first.Draw(camera);
    renderer.mLog.clear();
    second.Draw(camera);
    // The second draw still goes out; only the z-buffer state call is left out.
    EXPECT_TRUE(scenetest::Only(renderer.mLog, {"Renderer.SetZBufferState"}).empty());
    EXPECT_EQ(scenetest::Only(renderer.mLog, {"Renderer.DrawMesh"}).size(), 1u);
}

// With no ComputeBounds call, the sphere stays all zero and zero lines are drawn, yet the state
// push and pop still happen.
TEST_F(DrawProtocol, LineMeshWithoutLinesStillPushesAndPopsItsAttributes) {
    MeshObject mesh;
    mesh.SetVertexCount(1);
    mesh.BuildDrawLists();
    mesh.AddAttribute(NoDepthWrites());
    renderer.mLog.clear();
    mesh.Draw(camera);
    EXPECT_EQ(scenetest::Only(renderer.mLog, {"Renderer.SetZBufferState", "Renderer.DrawMesh"}),
              (CallLog{Line("Renderer.SetZBufferState", {1, 3, 0, 0, 0}),
                       "Renderer.DrawMesh lines 0 vertices 1 sphere 0 0 0 0"}));
    // The requested z-buffer state must be back at its default, so the pop undid the mesh's push.
    EXPECT_EQ(camera.GetRenderState().Requested(ZBufferAttribute::kType),
              RenderAttribute::Default(ZBufferAttribute::kType));
}

// Model indices point into the model's four vertex records; part indices point into the part's own
// three vertices.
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
    // The draw below needs part vertex lists built from those two index arrays.
    ASSERT_TRUE(model.BuildPartVertexLists());
    renderer.mLog.clear();

    model.GetPart(0)->DrawImmediate(camera);

    // All six planes are handed on and the interval is 1, though the model's relight interval is
    // 5.
    const CallLog expected = {
        "Renderer.SetClipPlanes 0 1 2 3 4 5",
        "Renderer.DrawModel triangles 2 vertices 4 sphere 1 2 3 4 interval 1",
        "Renderer.FlushTriangles",
    };
    EXPECT_EQ(renderer.mLog, expected);
    ASSERT_NE(renderer.mLastBatch, nullptr);
    // The renderer was given the part's own batch, not a copy.
    EXPECT_EQ(renderer.mLastBatch, &model.GetPart(0)->mBatch);
    // A part's Draw is empty: parts are drawn by their model or a draw queue.
    renderer.mLog.clear();
    model.GetPart(0)->Draw(camera);
    EXPECT_TRUE(renderer.mLog.empty());
}

namespace {

// A model of three one-triangle parts named a, b and c, all carrying one shared z-buffer
// attribute, so that only the first part's flag is set. Placed at the origin unturned, so the
// local spheres are the world spheres. Seen from the fixture's camera: the model's sphere holds
// the eye (it straddles every plane but the far one, which it lies inside); a lies behind the
// eye, b straddles the near and the four side planes, c lies inside every plane.
class LitModelDraw : public DrawProtocol {
protected:
    void SetUp() override {
        DrawProtocol::SetUp();
        shared.Reset(NoDepthWrites());
        model.SetName("model");
        model.mVertexRecords.SetSize(3);
        // Centre (0, 0, −10) with radius 10 holds the eye and, reaching only to z = 0, lies inside
        // the far plane at z = 90.
        model.mLocalSphere = BoundingSphere(Vector3(0, 0, -10), 10);
        model.mRelightInterval = 2;
        const char* names[3] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) {
            auto part = std::make_unique<ModelMesh>();
            part->SetName(names[i]);
            part->mTriangleCount = 1;
            part->mLocalSphere = kSpheres[i];
            part->AddAttribute(shared.Get());
            model.AddPart(std::move(part));
        }
        // Run once every part holds its attribute; the first test reads the flags it fills in
        // mStateChanges.
        model.ComputePartStateChanges();
        renderer.mLog.clear();
    }

    // Setting the dirty flag makes the next Draw rebuild world spheres from the local ones; Draw
    // clears it afterwards.
    void MovePart(uint32_t index, const BoundingSphere& sphere) {
        model.GetPart(index)->mLocalSphere = sphere;
        model.mWorldBoundsDirty = 1;
    }

    // a spans z −21 to −19, behind the eye at −10; b spans −10 to −6, across the near plane at −9;
    // c spans 17 to 23.
    static inline const BoundingSphere kSpheres[3] = {BoundingSphere(Vector3(0, 0, -20), 1),
                                                      BoundingSphere(Vector3(0, 0, -8), 2),
                                                      BoundingSphere(Vector3(0, 0, 20), 3)};
    AttributeRef shared;
    LitModel model;
};

// Identity placement at the origin with scale 1.
const std::string kPlacement = "Renderer.SetWorldTransform 0 0 0 1 0 0 0 1 0 0 0 1 1";
const std::string kState = Line("Renderer.SetZBufferState", {1, 3, 0, 0, 0});

// A one-triangle part's DrawModel line with its world sphere; interval 2 is the model's relight
// interval set in SetUp.
std::string Part(const BoundingSphere& s) {
    return Line("Renderer.DrawModel triangles 1 vertices 0 sphere",
                {s.centre.x, s.centre.y, s.centre.z, s.radius}) +
           " interval 2";
}

} // namespace

TEST_F(LitModelDraw, ACulledFirstPartMakesTheNextDrawnPartSetItsState) {
    ASSERT_EQ(model.mStateChanges[1], 0);
    model.Draw(camera);
    // a is culled, so b, whose own flag is clear, sends the shared state; c lies inside every
    // plane, so its SetClipPlanes call names none.
    const CallLog expected = {
        kPlacement,
        // The far plane held the model, so it is off for every part.
        "Renderer.SetClipPlanes 0 1 2 3 4",
        "Renderer.FlushTriangles",
        kState,
        Part(kSpheres[1]),
        "Renderer.SetClipPlanes",
        Part(kSpheres[2]),
        "Renderer.FlushTriangles",
    };
    EXPECT_EQ(renderer.mLog, expected);
    EXPECT_EQ(model.mWorldBoundsDirty, 0);
    EXPECT_TRUE(AllPlanesOn(camera));
}

// A sphere from z 15 to 25 lies inside every plane, so no plane is handed on and no part is tested
// on its own.
TEST_F(LitModelDraw, WithNoPlaneLeftThePartsAreNotTestedOneByOne) {
    model.mLocalSphere = BoundingSphere(Vector3(0, 0, 20), 5);
    model.Draw(camera);
    // Part a, behind the eye, is drawn all the same.
    const CallLog expected = {
        kPlacement,        "Renderer.SetClipPlanes", "Renderer.FlushTriangles", kState,
        Part(kSpheres[0]), Part(kSpheres[1]),        Part(kSpheres[2]),         "Renderer.FlushTriangles",
    };
    EXPECT_EQ(renderer.mLog, expected);
    EXPECT_TRUE(AllPlanesOn(camera));
}

// Unlike a culled mesh, a culled model sends no placement either.
TEST_F(LitModelDraw, ACulledModelDrawsNothing) {
    model.mLocalSphere = BoundingSphere(Vector3(0, 0, -30), 5);
    model.Draw(camera);
    EXPECT_TRUE(renderer.mLog.empty());
    EXPECT_TRUE(AllPlanesOn(camera));
}

// The planes are set once for the whole model and the parts send no further SetClipPlanes calls.
TEST_F(LitModelDraw, WithoutTheCullFlagNothingIsTestedAndPlanesAreAppliedOnce) {
    model.mCull = 0;
    model.Draw(camera);
    const CallLog expected = {
        kPlacement,
        "Renderer.SetClipPlanes 0 1 2 3 4 5",
        "Renderer.FlushTriangles",
        kState,
        Part(kSpheres[0]),
        Part(kSpheres[1]),
        Part(kSpheres[2]),
        "Renderer.FlushTriangles",
    };
    EXPECT_EQ(renderer.mLog, expected);
}

// Moving a to the origin puts it in view, so all three parts are drawable and only deferral
// decides how each one goes out.
TEST_F(LitModelDraw, DeferredDrawingNeedsBothTheCameraAndTheModelOrPart) {
    MovePart(0, BoundingSphere(Vector3(0, 0, 0), 1));
    struct Case {
        const char* what;
        uint8_t cameraDefers;
        uint8_t modelDeferred;
        uint8_t partBDeferred;
        CallLog deferred;
    };
    const Case cases[] = {
        {"model marked, camera does not defer", 0, 1, 1, {}},
        {"camera defers, nothing marked", 1, 0, 0, {}},
        {"camera defers, part b marked", 1, 0, 1, {"DeferDraw b cull 1 mode 0"}},
        {"camera defers, model marked",
         1,
         1,
         0,
         {"DeferDraw a cull 1 mode 0", "DeferDraw b cull 1 mode 0", "DeferDraw c cull 1 mode 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera.mDeferDrawing = c.cameraDefers;
        model.mDeferred = c.modelDeferred;
        model.GetPart(1)->mDeferred = c.partBDeferred;
        renderer.mLog.clear();
        model.Draw(camera);
        EXPECT_EQ(scenetest::Only(renderer.mLog, {"DeferDraw"}), c.deferred);
        // Each part is either deferred or drawn directly, never both, so the two counts add up to
        // three.
        EXPECT_EQ(scenetest::Only(renderer.mLog, {"Renderer.DrawModel"}).size(), 3 - c.deferred.size());
        EXPECT_TRUE(AllPlanesOn(camera));
    }
}

// Without culling, each part is handed to the queue with cull 0, and neither placement nor clip
// planes are sent.
TEST_F(LitModelDraw, AModelDeferredAsAWholeSendsNoPlacement) {
    camera.mDeferDrawing = 1;
    model.mDeferred = 1;
    model.mCull = 0;
    model.Draw(camera);
    const CallLog expected = {
        "Renderer.FlushTriangles",   kState, "DeferDraw a cull 0 mode 0", "DeferDraw b cull 0 mode 0",
        "DeferDraw c cull 0 mode 0",
    };
    EXPECT_EQ(renderer.mLog, expected);
}

// a stays behind the eye and is culled; the state is still sent before the first deferred part.
TEST_F(LitModelDraw, ADeferredCulledModelDefersOnlyTheVisiblePartsAndTheFirstSetsTheState) {
    camera.mDeferDrawing = 1;
    model.mDeferred = 1;
    // The identity matrix: the same spheres, the matrix placement handed to the queue.
    model.mPlacementMode = 1;
    // Deferred parts carry the placement mode, so the DeferDraw lines show mode 1.
    model.Draw(camera);
    const CallLog expected = {
        "Renderer.FlushTriangles",
        kState,
        "DeferDraw b cull 1 mode 1",
        "DeferDraw c cull 1 mode 1",
    };
    EXPECT_EQ(renderer.mLog, expected);
    EXPECT_TRUE(AllPlanesOn(camera));
}

// The first row (0, 0, −3) has length 3, so radii are scaled by 3.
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
    // Centre (1, 0, 0) maps to (0, 0, −3) + (5, 6, 7) = (5, 6, 4), and the radius 2 × 3 gives 6;
    // for the part, (0, 1, 0) maps to (5, 9, 7) with radius 0.5 × 3 = 1.5.
    EXPECT_TRUE(model.mWorldSphere.centre.ApproxEqual(Vector3(5, 6, 4)));
    EXPECT_NEAR(model.mWorldSphere.radius, 6.0f, 1e-4);
    EXPECT_TRUE(model.GetPart(0)->mWorldSphere.centre.ApproxEqual(Vector3(5, 9, 7)));
    EXPECT_NEAR(model.GetPart(0)->mWorldSphere.radius, 1.5f, 1e-4);

    // Mode 4 leaves the world sphere where it was, even with the matrix reset, yet it still clears
    // the dirty flag.
    model.mPlacementMode = 4;
    model.mWorldBoundsDirty = 1;
    model.mMatrix = Matrix4();
    model.UpdateWorldBounds();
    EXPECT_TRUE(model.mWorldSphere.centre.ApproxEqual(Vector3(5, 6, 4)));
    EXPECT_EQ(model.mWorldBoundsDirty, 0);
}
