#include "engine/scene/LitModel.h"
#include "engine/scene/ModelMesh.h"
#include "renderer/GeometryPipeline.h"
#include "renderer/RenderAttribute.h"
#include "tests/scene/SceneRecorder.h"
#include "tests/support/render/FakeSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

using scenetest::CallLog;
using scenetest::Line;

namespace {

// A part over the given corners; part vertex i has colour (i / 10, 0, 0), normal (0, 1, 0)
// and, in each layer l, texture coordinates (i, l).
std::unique_ptr<ModelMesh> MakePart(const char* name, std::initializer_list<uint16_t> modelIndices,
                                    std::initializer_list<uint16_t> partIndices, uint32_t partVertices,
                                    uint32_t layers = 0) {
    auto part = std::make_unique<ModelMesh>();
    part->SetName(name);
    part->mPartVertexCount = partVertices;
    part->mVertexCount = partVertices;
    part->mLayerCount = layers;
    part->mColours.SetSize(static_cast<int32_t>(partVertices));
    part->mNormals.SetSize(static_cast<int32_t>(partVertices));
    part->mTexCoords.SetSize(static_cast<int32_t>(partVertices * layers));
    for (uint32_t i = 0; i < partVertices; ++i) {
        part->mColours[static_cast<int32_t>(i)] = Colour(0.1f * static_cast<float>(i), 0.0f, 0.0f, 1.0f);
        part->mNormals[static_cast<int32_t>(i)] = Vector3(0, 1, 0);
        for (uint32_t l = 0; l < layers; ++l)
            part->mTexCoords[static_cast<int32_t>(l * partVertices + i)] =
                TexCoord{static_cast<float>(i), static_cast<float>(l)};
    }
    part->mTriangleCount = static_cast<uint32_t>(modelIndices.size() / 3);
    part->mPlanes.SetSize(static_cast<int32_t>(part->mTriangleCount));
    for (uint32_t t = 0; t < part->mTriangleCount; ++t)
        part->mPlanes[static_cast<int32_t>(t)] = Plane(Vector3(0, 1, 0), static_cast<float>(t));
    for (uint16_t m : modelIndices)
        part->mModelIndices.Append(m);
    for (uint16_t p : partIndices)
        part->mPartIndices.Append(p);
    return part;
}

void AddRecords(LitModel& model, std::initializer_list<Vector3> positions) {
    for (const Vector3& p : positions) {
        TransformedVertex record;
        record.mPosition = p;
        model.mVertexRecords.Append(record);
    }
}

std::vector<std::string> PartNames(const LitModel& model) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < model.GetPartCount(); ++i)
        names.emplace_back(model.GetPart(i)->GetName().Text());
    return names;
}

bool Holds(const BoundingSphere& sphere, const Vector3& p) {
    return std::sqrt(double(DistanceSquared(sphere.centre, p))) <= sphere.radius;
}

} // namespace

TEST(LitModelPreparation, BoundsHoldEveryVertexOfTheModelAndOfEachPart) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        LitModel model;
        const int count = 3 + round * 7;
        float low[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
        float high[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (int i = 0; i < count; ++i) {
            // Squashed along y in some rounds, so that each axis gets to be the widest.
            const Vector3 p(coordinate(random), coordinate(random) * (round % 3 == 0 ? 0.1f : 1.0f),
                            coordinate(random) * (round % 3 == 1 ? 0.1f : 1.0f));
            AddRecords(model, {p});
            const float c[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], c[a]);
                high[a] = std::max(high[a], c[a]);
            }
        }
        // Two parts over scattered corners, one naming a record twice.
        std::uniform_int_distribution<int> index(0, count - 1);
        for (const char* name : {"p", "q"}) {
            auto part = MakePart(name, {}, {}, 1);
            part->mTriangleCount = 4;
            for (int k = 0; k < 12; ++k) {
                part->mModelIndices.Append(
                    static_cast<uint16_t>(k == 11 ? part->mModelIndices[0] : index(random)));
                part->mPartIndices.Append(0);
            }
            model.AddPart(std::move(part));
        }
        model.mWorldBoundsDirty = 0;
        model.ComputeBounds();

        EXPECT_EQ(model.mWorldBoundsDirty, 1);
        EXPECT_TRUE(model.mVertexBox.min.ApproxEqual(Vector3(low[0], low[1], low[2])));
        EXPECT_TRUE(model.mVertexBox.max.ApproxEqual(Vector3(high[0], high[1], high[2])));
        for (const TransformedVertex& record : model.mVertexRecords)
            EXPECT_TRUE(Holds(model.mLocalSphere, record.mPosition));
        for (uint32_t p = 0; p < 2; ++p) {
            const ModelMesh& part = *model.GetPart(p);
            for (uint16_t m : part.mModelIndices)
                EXPECT_TRUE(Holds(part.mLocalSphere, model.mVertexRecords[m].mPosition)) << "part " << p;
        }
    }
}

TEST(LitModelPreparation, SphereStartsFromTheWidestAxisPairAndGrowsOverOutsidePoints) {
    struct Case {
        const char* what;
        std::vector<Vector3> points;
        Vector3 centre;
        float radius;
    };
    // By hand: the y pair (-1, 0, 0)-(0, 3, 0) (squared distance 10) beats the x pair (4) and
    // gives centre (-0.5, 1.5, 0), radius √2.5; (1, 0, 0) lies √4.5 away, so the radius becomes
    // (√2.5 + √4.5) / 2 = 1.8512296 and the centre moves to (-0.309017, 1.309017, 0).
    const Case cases[] = {
        {"one point", {Vector3(3, 4, 5)}, Vector3(3, 4, 5), 0.0f},
        {"two points 2 apart", {Vector3(1, 1, 1), Vector3(1, 3, 1)}, Vector3(1, 2, 1), 1.05f},
        {"grown in the second pass",
         {Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 0), Vector3(0, 3, 0)},
         Vector3(-0.30901699f, 1.30901699f, 0.0f),
         1.94379107f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LitModel model;
        for (const Vector3& p : c.points)
            AddRecords(model, {p});
        model.ComputeBounds();
        EXPECT_NEAR(model.mLocalSphere.centre.x, c.centre.x, 1e-4);
        EXPECT_NEAR(model.mLocalSphere.centre.y, c.centre.y, 1e-4);
        EXPECT_NEAR(model.mLocalSphere.centre.z, c.centre.z, 1e-4);
        EXPECT_NEAR(model.mLocalSphere.radius, c.radius, 1e-4);
    }
}

TEST(LitModelPreparation, BoundsOfAModelWithoutRecordsStayAndTheBoxOnlyGrows) {
    LitModel model;
    model.AddPart(MakePart("p", {}, {}, 0));
    model.mLocalSphere = BoundingSphere(Vector3(1, 2, 3), 4);
    model.GetPart(0)->mLocalSphere = BoundingSphere(Vector3(5, 6, 7), 8);
    model.mVertexBox.AddPoint(Vector3(-9, -9, -9));
    model.mWorldBoundsDirty = 0;
    model.ComputeBounds();
    EXPECT_EQ(model.mLocalSphere, BoundingSphere(Vector3(1, 2, 3), 4));
    EXPECT_EQ(model.GetPart(0)->mLocalSphere, BoundingSphere(Vector3(5, 6, 7), 8));
    EXPECT_EQ(model.mWorldBoundsDirty, 0);

    AddRecords(model, {Vector3(1, 1, 1)});
    model.ComputeBounds();
    EXPECT_TRUE(model.mVertexBox.min.ApproxEqual(Vector3(-9, -9, -9)));
    EXPECT_TRUE(model.mVertexBox.max.ApproxEqual(Vector3(1, 1, 1)));
    // A part without corners has the sphere of no points.
    EXPECT_EQ(model.GetPart(0)->mLocalSphere, BoundingSphere());
}

TEST(LitModelPreparation, SortingByTextureBringsEachTextureRunTogetherAndLeavesTheFlags) {
    AttributeRef a(new TextureAttribute);
    AttributeRef b(new TextureAttribute);
    LitModel model;
    AddRecords(model, {Vector3(0, 0, 0)});
    const RenderAttribute* textures[6] = {a.Get(), b.Get(), nullptr, a.Get(), b.Get(), nullptr};
    const char* names[6] = {"a1", "b1", "n1", "a2", "b2", "n2"};
    for (int i = 0; i < 6; ++i) {
        model.AddPart(MakePart(names[i], {}, {}, 0));
        if (textures[i] != nullptr)
            model.GetPart(static_cast<uint32_t>(i))->AddAttribute(const_cast<RenderAttribute*>(textures[i]));
        // A texture-less part may still carry other attributes.
        model.GetPart(static_cast<uint32_t>(i))->AddAttribute(new DitherAttribute);
    }
    for (int i = 0; i < 6; ++i)
        model.mStateChanges[i] = static_cast<uint8_t>(i);
    model.SortPartsByTexture();
    // By hand: position 1 takes a2 (swapped with b1); nothing after it has a's texture; position 3
    // takes the next texture-less part n2 (swapped with b1); b2 and b1 end the list.
    EXPECT_EQ(PartNames(model), (std::vector<std::string>{"a1", "a2", "n1", "n2", "b2", "b1"}));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(model.mStateChanges[i], i);
}

namespace {

// Three one-triangle parts over a shared square of four records: a and c can merge (same
// attribute object, and where they share records the part vertices agree); b has another
// attribute.
class MergeParts : public ::testing::Test {
protected:
    void SetUp() override {
        AddRecords(model, {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 1), Vector3(0, 0, 1)});
        // a: records 0 1 2 through part vertices 0 1 2; c: records 2 3 0 through its part
        // vertices 2 0 1, so record 2 is a's vertex 2 and c's vertex 2, record 0 a's 0 and c's 1.
        model.AddPart(MakePart("a", {0, 1, 2}, {0, 1, 2}, 3, 2));
        model.AddPart(MakePart("b", {0, 2, 3}, {0, 1, 2}, 3, 2));
        model.AddPart(MakePart("c", {2, 3, 0}, {2, 0, 1}, 3, 2));
        ModelMesh& c = *model.GetPart(2);
        c.mColours[1] = model.GetPart(0)->mColours[0];
        for (uint32_t l = 0; l < 2; ++l)
            c.mTexCoords[static_cast<int32_t>(l * 3 + 1)] = TexCoord{0.0f, static_cast<float>(l)};
        c.mColours[0] = Colour(0.9f, 0.8f, 0.7f, 0.5f);
        model.GetPart(0)->AddAttribute(shared.Get());
        model.GetPart(1)->AddAttribute(other.Get());
        model.GetPart(2)->AddAttribute(shared.Get());
    }

    AttributeRef shared{new DitherAttribute};
    AttributeRef other{new DitherAttribute};
    LitModel model;
};

} // namespace

TEST_F(MergeParts, ACompatibleLaterPartIsAppendedAndDeleted) {
    model.MergeParts();
    ASSERT_EQ(PartNames(model), (std::vector<std::string>{"a", "b"}));
    const ModelMesh& a = *model.GetPart(0);
    EXPECT_EQ(a.mPartVertexCount, 6u);
    EXPECT_EQ(a.mVertexCount, 6u);
    EXPECT_EQ(a.mTriangleCount, 2u);
    EXPECT_EQ(std::vector<uint16_t>(a.mModelIndices.begin(), a.mModelIndices.end()),
              (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(std::vector<uint16_t>(a.mPartIndices.begin(), a.mPartIndices.end()),
              (std::vector<uint16_t>{0, 1, 2, 5, 3, 4}));
    // The colours, normals and each layer's coordinates of c follow a's own.
    const float reds[6] = {0.0f, 0.1f, 0.2f, 0.9f, 0.0f, 0.2f};
    const float us[6] = {0, 1, 2, 0, 0, 2};
    for (int v = 0; v < 6; ++v) {
        SCOPED_TRACE(v);
        EXPECT_FLOAT_EQ(a.mColours[v].r, reds[v]);
        EXPECT_EQ(a.mNormals[v].y, 1.0f);
        for (int l = 0; l < 2; ++l) {
            EXPECT_EQ(a.mTexCoords[l * 6 + v].u, us[v]);
            EXPECT_EQ(a.mTexCoords[l * 6 + v].v, static_cast<float>(l));
        }
    }
    EXPECT_EQ(a.mPlanes[1].d, 0.0f);
    EXPECT_EQ(a.mChangeCounters[0], 1u + 3u);
    EXPECT_EQ(a.mChangeCounters[1], 1u + 1u);

    // The caller rebuilds: the merged part draws six corners over four render vertices.
    model.ComputePartStateChanges();
    ASSERT_TRUE(model.BuildPartVertexLists());
    EXPECT_EQ(model.GetPart(0)->mBatch.mVertexCount, 4u);
    EXPECT_EQ(model.mStateChanges[1], 1);
}

TEST_F(MergeParts, PartsThatDisagreeOnASharedRecordOrOnTheirAttributesStayApart) {
    struct Case {
        const char* what;
        void (*spoil)(LitModel&);
        bool merged;
    };
    const Case cases[] = {
        {"normal within 0.0001", [](LitModel& m) { m.GetPart(2)->mNormals[1].x = 0.00009f; }, true},
        {"normal beyond 0.0001", [](LitModel& m) { m.GetPart(2)->mNormals[1].x = 0.0002f; }, false},
        {"green differs a little", [](LitModel& m) { m.GetPart(2)->mColours[2].g = 1e-6f; }, false},
        {"alpha differs", [](LitModel& m) { m.GetPart(2)->mColours[2].a = 0.0f; }, true},
        {"second layer u beyond 0.0001", [](LitModel& m) { m.GetPart(2)->mTexCoords[4].u = 0.001f; }, false},
        {"an extra attribute", [](LitModel& m) { m.GetPart(2)->AddAttribute(new FillModeAttribute); }, false},
        {"another layer count", [](LitModel& m) { m.GetPart(2)->mLayerCount = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LitModel copy;
        copy.CopyFrom(model);
        c.spoil(copy);
        copy.MergeParts();
        EXPECT_EQ(copy.GetPartCount(), c.merged ? 2u : 3u);
    }
}

TEST_F(MergeParts, ThePartMovedIntoPlaceIsExaminedNextSoARunMergesIntoOne) {
    model.GetPart(1)->RemoveAttribute(other.Get());
    model.GetPart(1)->AddAttribute(shared.Get());
    // b shares records 0 and 2 with a: a's vertex 0 is red 0, b's vertex 0 red 0; a's vertex 2
    // red 0.2 and b's vertex 1 red 0.1; make them agree.
    model.GetPart(1)->mColours[1] = model.GetPart(0)->mColours[2];
    model.GetPart(1)->mTexCoords[1] = model.GetPart(0)->mTexCoords[2];
    model.GetPart(1)->mTexCoords[4] = model.GetPart(0)->mTexCoords[5];
    // c's vertex 0 sits on record 3 like b's vertex 2: make them agree too.
    model.GetPart(2)->mColours[0] = model.GetPart(1)->mColours[2];
    model.GetPart(2)->mTexCoords[0] = model.GetPart(1)->mTexCoords[2];
    model.GetPart(2)->mTexCoords[3] = model.GetPart(1)->mTexCoords[5];
    model.MergeParts();
    ASSERT_EQ(model.GetPartCount(), 1u);
    EXPECT_EQ(model.GetPart(0)->mTriangleCount, 3u);
    EXPECT_EQ(model.GetPart(0)->mPartVertexCount, 9u);
}

// Two quads side by side, textured brick and glass, loaded the way the loaders leave a model;
// the camera at z = -10 looks at them along +z and names its planes to the renderer.
struct TwoTexturedQuads {
    explicit TwoTexturedQuads(scenetest::RecordingRenderer& renderer) {
        scenetest::LookAlongZ(camera, Vector3(0, 0, -10), 1.0f, 100.0f);
        renderer.mCamera = &camera;
        brick.SetFile(FileName("brick"));
        glass.SetFile(FileName("glass"));
        AddRecords(model, {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0),
                           Vector3(2, 0, 0), Vector3(2, 1, 0)});
        model.AddPart(MakePart("brick", {0, 1, 2, 0, 2, 3}, {0, 1, 2, 0, 2, 3}, 4, 1));
        model.AddPart(MakePart("glass", {1, 4, 5, 1, 5, 2}, {0, 1, 2, 0, 2, 3}, 4, 1));
        model.GetPart(0)->AddAttribute(new TextureAttribute(&brick, 1, 0, 0));
        model.GetPart(1)->AddAttribute(new TextureAttribute(&glass, 2, 0, 0));
    }
    // What the loaders do last, and the camera's planes.
    bool Prepare() {
        model.ComputePartStateChanges();
        if (!model.BuildPartVertexLists())
            return false;
        model.ComputeBounds();
        camera.Apply();
        return true;
    }

    Camera camera;
    FakeSurface brick;
    FakeSurface glass;
    LitModel model;
};

TEST(LitModelPreparation, ATwoPartTexturedModelSendsEachTextureBeforeItsPart) {
    scenetest::RecordingRenderer renderer;
    TwoTexturedQuads quads(renderer);
    auto* zbuffer = new ZBufferAttribute;
    zbuffer->mWrite = 0;
    quads.model.AddAttribute(zbuffer);
    ASSERT_TRUE(quads.Prepare());
    LitModel& model = quads.model;
    Camera& camera = quads.camera;
    renderer.mLog.clear();

    model.Draw(camera);

    // The model lies inside every plane: no plane is handed on and no part is tested. Each
    // part's state change flushes the triangles of the part before it; the model's own
    // attribute goes out with the first part's. The last part is flushed at the end.
    const BoundingSphere& brickSphere = model.GetPart(0)->mWorldSphere;
    const BoundingSphere& glassSphere = model.GetPart(1)->mWorldSphere;
    const auto drawn = [](const BoundingSphere& s) {
        return Line("Renderer.DrawModel triangles 2 vertices 4 sphere",
                    {s.centre.x, s.centre.y, s.centre.z, s.radius}) +
               " interval 1";
    };
    const CallLog expected = {
        "Renderer.SetWorldTransform 0 0 0 1 0 0 0 1 0 0 0 1 1",
        "Renderer.SetClipPlanes",
        "Renderer.FlushTriangles",
        "Renderer.SetTextureState brick 1 0 0",
        Line("Renderer.SetZBufferState", {1, 3, 0, 0, 0}),
        drawn(brickSphere),
        "Renderer.FlushTriangles",
        "Renderer.SetTextureState glass 2 0 0",
        drawn(glassSphere),
        "Renderer.FlushTriangles",
    };
    EXPECT_EQ(renderer.mLog, expected);
    EXPECT_TRUE(scenetest::AllPlanesOn(camera));
    // The part spheres hold their own corners and nothing of the other part's far side.
    EXPECT_NEAR(brickSphere.centre.x, 0.5f, 1e-4);
    EXPECT_NEAR(glassSphere.centre.x, 1.5f, 1e-4);
}

// The recording renderer with the real geometry pipeline, so that draws reach the recording
// primitive driver.
class DrivingRenderer : public scenetest::RecordingRenderer {
public:
    DrivingRenderer() { mGeometryPipeline = std::make_unique<GeometryPipeline>(); }
};

TEST(LitModelPreparation, ATwoPartTexturedModelReachesTheDriverOnePartAfterTheOther) {
    DrivingRenderer renderer;
    renderer.Start();
    renderer.BeginFrame();
    TwoTexturedQuads quads(renderer);
    // Both quads face the eye at z = -10.
    for (uint32_t p = 0; p < 2; ++p) {
        for (Plane& plane : quads.model.GetPart(p)->mPlanes)
            plane = Plane(Vector3(0, 0, -1), 0.0f);
    }
    ASSERT_TRUE(quads.Prepare());
    renderer.mLog.clear();

    quads.model.Draw(quads.camera);

    // Each part: its texture, then the draw clears the stages, builds and applies one texture
    // stage, hands over the draw record and sends both triangles as one list; the flush before
    // the next part's state sends them on.
    const CallLog perPart = {"Driver.ClearStageStates", "Textures.BuildStageList 1",
                             "Textures.ApplyStages",    "Driver.SetBatch",
                             "Driver.SelectSetup",      "Driver.DrawTriangleList 2"};
    CallLog expected = {"Driver.FlushTriangles", "Renderer.SetTextureState brick 1 0 0"};
    expected.insert(expected.end(), perPart.begin(), perPart.end());
    expected.insert(expected.end(), {"Driver.FlushTriangles", "Renderer.SetTextureState glass 2 0 0"});
    expected.insert(expected.end(), perPart.begin(), perPart.end());
    expected.push_back("Driver.FlushTriangles");
    EXPECT_EQ(scenetest::Only(renderer.mLog, {"Driver.", "Textures.", "Renderer.SetTextureState"}), expected);
}
