/*
 * Checks that the pipeline's three colour-fill entry points (model part, line mesh, triangle mesh)
 * write each render vertex's float colour, packed colour and texture coordinates as the colour
 * mode dictates. The fixture builds a three-vertex batch filled with sentinel values and source
 * indices 2, 0, 1. It points all three views at one shared colour layer and two texture layers,
 * and gives the pipeline a constant colour, intensity and material. Fill sets the mode and calls
 * one entry point. ExpectColour checks the floats against a table and the packed value against
 * ExpectedPack, while ExpectUntouched shows that a vertex was skipped. Table-driven tests call
 * SetUp again before each case so that every case starts from sentinels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "foundation/EnumValue.h"
#include "renderer/GeometryPipeline.h"
#include "renderer/MeshView.h"
#include "renderer/RenderRecords.h"
#include "renderer/VertexAttributeFill.h"

namespace {

// Start values that no expected colour or coordinate contains, so a vertex still holding them
// after a fill was not written by it.
constexpr float kSentinel = -7.0f;
constexpr uint32_t kSentinelPacked = 0x12345678u;

// The colour layer, three entries, and what each member makes of them by hand (0-255 scale)
// with constant colour (0.2, 0.4, 1, 1), intensity 0.5 and material diffuse (200, 100, 50, 255).
const Colour kLayer[3] = {Colour(1.0f, 0.5f, 0.0f, 0.2f), Colour(0.0f, 1.0f, 0.25f, 0.6f),
                          Colour(0.5f, 0.0f, 1.0f, 1.0f)};
const float kWhite[4] = {255, 255, 255, 255};
// Material mode ignores the layer entirely, so every vertex expects the material diffuse as given.
const float kMaterial[4] = {200, 100, 50, 255};
// Each layer entry times 255: entry 0's green 0.5 gives 127.5 and its alpha 0.2 gives 51.
const float kFromLayer[3][4] = {{255, 127.5f, 0, 51}, {0, 255, 63.75f, 153}, {127.5f, 0, 255, 255}};
// Constant colour times intensity 0.5 times 255 for red, green and blue (0.2 gives 25.5), while
// alpha still comes from the layer entry, so only the last column differs by entry.
const float kConstant[3][4] = {{25.5f, 51, 127.5f, 51}, {25.5f, 51, 127.5f, 153}, {25.5f, 51, 127.5f, 255}};
// Layer times intensity times 255 with alpha left unscaled: entry 0's red 1 gives 127.5 and its
// alpha stays 51.
const float kScaled[3][4] = {{127.5f, 63.75f, 0, 51}, {0, 127.5f, 31.875f, 153}, {63.75f, 0, 127.5f, 255}};
// Material diffuse times the layer channel by channel: green 100 times 0.5 gives 50, and alpha 255
// times 0.2 gives 51.
const float kMaterialTimesLayer[3][4] = {{200, 50, 0, 51}, {0, 100, 12.5f, 153}, {100, 0, 50, 255}};

// Two texture layers of three pairs each: layer s, entry e holds (10 s + e, 100 + 10 s + e).
const float kTexCoords[12] = {0, 100, 1, 101, 2, 102, 10, 110, 11, 111, 12, 112};

// Rounded to nearest with ties to even, each byte held within 0 to 255.
uint32_t ExpectedPack(const float c[4]) {
    // std::nearbyint uses the current rounding mode, round to nearest with ties to even by
    // default, so 127.5 becomes 128 and 0.5 becomes 0; the comparisons then hold the result to 0
    // or 255 before the cast.
    const auto byte = [](float v) -> uint32_t {
        const double r = std::nearbyint(static_cast<double>(v));
        return r <= 0.0 ? 0u : (r >= 255.0 ? 255u : static_cast<uint32_t>(r));
    };
    // Alpha takes the top byte, then red, green and blue: alpha 153 and red 128 with zero green
    // and blue give 0x99800000.
    return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

// A batch of three render vertices whose source indices run 2, 0, 1, so that reading a layer
// by source index and by position give different entries.
class VertexFill : public ::testing::Test {
protected:
    // Also called directly by table-driven tests before each case, because every fill writes into
    // the same batch and only a fresh SetUp restores the sentinels.
    void SetUp() override {
        // Reserved first and the count set by hand, so the fills see exactly three vertices.
        mBatch.ReserveVertices(3);
        mBatch.mVertexCount = 3;
        const uint16_t sources[3] = {2, 0, 1};
        for (int i = 0; i < 3; ++i) {
            RenderVertex& v = mBatch.mVertices[i];
            v.mSourceIndex = sources[i];
            // Every colour float, every texture pair and the packed colour start at a sentinel, so
            // any write a fill makes can be detected.
            for (float& c : v.mColour)
                c = kSentinel;
            for (auto& pair : v.mTexCoords)
                pair[0] = pair[1] = kSentinel;
            v.mPackedColour = kSentinelPacked;
        }
        // The three views are reached through their common base, so they share one colour layer,
        // two texture layers and a vertex count of three; individual tests then change only the
        // view they exercise.
        for (ColouredMeshView* view :
             {static_cast<ColouredMeshView*>(&mPart), static_cast<ColouredMeshView*>(&mMesh),
              static_cast<ColouredMeshView*>(&mTriangles)}) {
            view->mColours = kLayer;
            view->mTexCoords = kTexCoords;
            view->mLayerCount = 2;
            view->mVertexCount = 3;
        }
        // The pipeline fills the batch it points at; the constant colour, intensity and material
        // set here produce the expected tables above.
        mPipeline.mCurrentBatch = &mBatch;
        mPipeline.mConstantColour = Colour(0.2f, 0.4f, 1.0f, 1.0f);
        mPipeline.mIntensity = 0.5f;
        mPipeline.mMaterial.mDiffuse = Colour(200.0f, 100.0f, 50.0f, 255.0f);
    }

    enum class Kind { Model, Mesh, Triangles };

    // All three current-view pointers are set whatever the kind, so only the entry point that is
    // called decides which view is read.
    void Fill(Kind kind, ColourMode mode) {
        mPipeline.mColourMode = mode;
        mPipeline.mCurrentPart = &mPart;
        mPipeline.mCurrentMesh = &mMesh;
        mPipeline.mCurrentTriangleMesh = &mTriangles;
        switch (kind) {
        case Kind::Model:
            mPipeline.FillModelColours();
            break;
        case Kind::Mesh:
            mPipeline.FillMeshColours();
            break;
        case Kind::Triangles:
            mPipeline.FillTriangleMeshColours();
            break;
        }
    }

    // Checks the four floats, then checks that the packed value equals ExpectedPack of the same
    // expected floats.
    void ExpectColour(int vertex, const float expected[4]) {
        const RenderVertex& v = mBatch.mVertices[vertex];
        SCOPED_TRACE(vertex);
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(v.mColour[c], expected[c]) << "component " << c;
        EXPECT_EQ(v.mPackedColour, ExpectedPack(expected));
    }

    // Checks the colour floats, the packed colour and the first texture pair against their
    // sentinels.
    void ExpectUntouched(int vertex) {
        const RenderVertex& v = mBatch.mVertices[vertex];
        for (float c : v.mColour)
            EXPECT_EQ(c, kSentinel);
        EXPECT_EQ(v.mTexCoords[0][0], kSentinel);
        EXPECT_EQ(v.mPackedColour, kSentinelPacked);
    }

    RenderBatchContainer mBatch;
    ModelPartView mPart;
    LineMeshView mMesh;
    TriangleMeshView mTriangles;
    GeometryPipeline mPipeline;
};

TEST_F(VertexFill, EachColourModeUsesTheMemberOfItsKindOfMeshAndItsLayerIndexing) {
    // The code below maps W to kWhite, L to kFromLayer, C to kConstant, S to kScaled, M to
    // kMaterial, ML to kMaterialTimesLayer, and None to a vertex left untouched.
    enum Member { W, L, C, S, M, ML, None };
    struct Case {
        ColourMode mode;
        Member model, mesh, triangles;
    };
    using enum ColourMode;
    const Case cases[] = {{White, W, W, W},
                          {LayerColour, L, L, L},
                          {ConstantColour, C, C, C},
                          {ScaledLayerColour, S, S, S},
                          {MaterialColour, M, M, M},
                          {MaterialTimesLayer, ML, ML, ML},
                          {Lit, W, L, None},
                          {LitTimesLayer, W, L, None},
                          {LitPlusLayer, W, L, None},
                          {LitMinusLayer, W, L, None},
                          {static_cast<ColourMode>(10), None, None, None}};
    for (const Case& c : cases) {
        for (Kind kind : {Kind::Model, Kind::Mesh, Kind::Triangles}) {
            SetUp();
            // For the four lit modes, the model form writes white, the mesh form writes the layer
            // colour and the triangle form writes nothing; mode 10 is left alone by every form.
            const Member member = kind == Kind::Model ? c.model : (kind == Kind::Mesh ? c.mesh : c.triangles);
            SCOPED_TRACE("mode " + std::to_string(ValueOf(c.mode)) + " kind " +
                         std::to_string(static_cast<int>(kind)));
            Fill(kind, c.mode);
            for (int i = 0; i < 3; ++i) {
                if (member == None) {
                    ExpectUntouched(i);
                    continue;
                }
                // The model form reads every layer through the source index, the others by position.
                const int e = kind == Kind::Model ? mBatch.mVertices[i].mSourceIndex : i;
                // Model vertex 0 has source index 2, so under LayerColour it expects kFromLayer[2]
                // = (127.5, 0, 255, 255), while the mesh form's vertex 0 expects kFromLayer[0].
                const float* expected = member == W   ? kWhite
                                        : member == L ? kFromLayer[e]
                                        : member == C ? kConstant[e]
                                        : member == S ? kScaled[e]
                                        : member == M ? kMaterial
                                                      : kMaterialTimesLayer[e];
                ExpectColour(i, expected);
                const RenderVertex& v = mBatch.mVertices[i];
                // Layer s, entry e sits at float 6s + 2e, so e = 2 reads (2, 102) and (12, 112);
                // the third pair keeps its sentinel because only two layers exist.
                EXPECT_EQ(v.mTexCoords[0][0], static_cast<float>(e));
                EXPECT_EQ(v.mTexCoords[0][1], static_cast<float>(100 + e));
                EXPECT_EQ(v.mTexCoords[1][0], static_cast<float>(10 + e));
                EXPECT_EQ(v.mTexCoords[1][1], static_cast<float>(110 + e));
                EXPECT_EQ(v.mTexCoords[2][0], kSentinel);
            }
        }
    }
}

// Without a layer, LayerColour gives white, ConstantColour keeps its scaled colour with alpha 255,
// ScaledLayerColour scales white by 0.5 to 127.5, and MaterialTimesLayer returns the material
// unchanged; only the model and mesh forms are run.
TEST_F(VertexFill, WithoutAColourLayerModesOneAndFiveFallBackAndModesTwoAndThreeUseOpaqueWhite) {
    struct Case {
        ColourMode mode;
        float expected[4];
    };
    const Case cases[] = {
        {ColourMode::LayerColour, {255, 255, 255, 255}},
        {ColourMode::ConstantColour, {25.5f, 51, 127.5f, 255}},
        {ColourMode::ScaledLayerColour, {127.5f, 127.5f, 127.5f, 255}},
        {ColourMode::MaterialTimesLayer, {200, 100, 50, 255}},
    };
    for (const Case& c : cases) {
        for (Kind kind : {Kind::Model, Kind::Mesh}) {
            SetUp();
            SCOPED_TRACE("mode " + std::to_string(ValueOf(c.mode)) + " kind " +
                         std::to_string(static_cast<int>(kind)));
            mPart.mColours = nullptr;
            mMesh.mColours = nullptr;
            Fill(kind, c.mode);
            for (int i = 0; i < 3; ++i)
                ExpectColour(i, c.expected);
        }
    }
}

TEST_F(VertexFill, TheMaterialAndConstantColourExamplesPackAsExpected) {
    mPipeline.mMaterial.mDiffuse = Colour(1.0f, 0.25f, 0.0f, 1.0f) * 255.0f;
    // Material (1, 0.25, 0, 1) times 255 is (255, 63.75, 0, 255), and 63.75 rounds to 64, so the
    // packed value is 0xFFFF4000.
    Fill(Kind::Mesh, ColourMode::MaterialColour);
    const float material[4] = {255.0f, 63.75f, 0.0f, 255.0f};
    ExpectColour(1, material);
    EXPECT_EQ(mBatch.mVertices[1].mPackedColour, 0xFFFF4000u);

    mPipeline.mConstantColour = Colour(1.0f, 0.0f, 0.0f, 1.0f);
    // Red 1 times intensity 0.5 times 255 is 127.5, which ties to even as 128 (0x80); alpha is
    // entry 1's 0.6, giving 153 (0x99).
    Fill(Kind::Mesh, ColourMode::ConstantColour);
    EXPECT_FLOAT_EQ(mBatch.mVertices[1].mColour[0], 127.5f);
    EXPECT_FLOAT_EQ(mBatch.mVertices[1].mColour[3], 0.6f * 255.0f);
    EXPECT_EQ(mBatch.mVertices[1].mPackedColour, 0x99800000u);
}

TEST_F(VertexFill, OutOfRangeColoursKeepTheirFloatsButPackWithinTheirOwnByte) {
    // With intensity 1 the floats become -0.5 and 2 times 255, that is -127.5 and 510, and they
    // are kept unclamped.
    mPipeline.mConstantColour = Colour(-0.5f, 2.0f, 0.5f, 1.0f);
    mPipeline.mIntensity = 1.0f;
    Fill(Kind::Mesh, ColourMode::ConstantColour);
    const RenderVertex& v = mBatch.mVertices[2];
    EXPECT_FLOAT_EQ(v.mColour[0], -127.5f);
    EXPECT_FLOAT_EQ(v.mColour[1], 510.0f);
    // Alpha 255 from the layer, red held at 0, green at 255, blue 127.5 to even.
    EXPECT_EQ(v.mPackedColour, 0xFF00FF80u);

    struct Case {
        float rgba[4];
        uint32_t packed;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // (-1, 256, 0.5, 1.5) packs as red 0, green 255, blue 0 by ties to even, and alpha 2; 254.5
    // and 253.5 both round to 254; a NaN channel packs as 0.
    const Case cases[] = {
        {{0, 0, 0, 0}, 0x00000000u},          {{255, 255, 255, 255}, 0xFFFFFFFFu},
        {{-1, 256, 0.5f, 1.5f}, 0x0200FF00u}, {{254.5f, 1e30f, -1e30f, 253.5f}, 0xFEFEFF00u},
        {{nan, 10, nan, nan}, 0x00000A00u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packed);
        EXPECT_EQ(VertexAttributeFill::PackColour(c.rgba), c.packed);
    }
}

TEST_F(VertexFill, LayersThatCannotBeReadAreLeftAloneAndMoreThanFourLayersWritesNothing) {
    // With five texture layers the model fill writes no colour, no packed colour and no
    // coordinate.
    mPart.mLayerCount = 5;
    Fill(Kind::Model, ColourMode::White);
    for (int i = 0; i < 3; ++i)
        ExpectUntouched(i);

    // No texture coordinates: colours are written, coordinates are not.
    SetUp();
    mMesh.mTexCoords = nullptr;
    Fill(Kind::Mesh, ColourMode::LayerColour);
    ExpectColour(0, kFromLayer[0]);
    EXPECT_EQ(mBatch.mVertices[0].mTexCoords[0][0], kSentinel);

    // The mesh form reads entry i of every vertex: layers shorter than the batch are not read.
    SetUp();
    // The view now holds two entries for a three-vertex batch: vertex 2 gets white and no texture
    // coordinates.
    mMesh.mVertexCount = 2;
    Fill(Kind::Mesh, ColourMode::LayerColour);
    ExpectColour(2, kWhite);
    EXPECT_EQ(mBatch.mVertices[2].mTexCoords[0][0], kSentinel);
}

TEST_F(VertexFill, FourLayersAreAllWrittenFromTheirOwnStretchOfTheArray) {
    // Twenty-four floats hold four layers of three pairs each; layer s, vertex i starts at 2(3s +
    // i), so layer 3, vertex 2 reads 22 and 23.
    float texCoords[24];
    for (int i = 0; i < 24; ++i)
        texCoords[i] = static_cast<float>(i);
    mMesh.mTexCoords = texCoords;
    mMesh.mLayerCount = 4;
    Fill(Kind::Mesh, ColourMode::White);
    for (int i = 0; i < 3; ++i) {
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(mBatch.mVertices[i].mTexCoords[s][0], static_cast<float>(2 * (3 * s + i)));
            EXPECT_EQ(mBatch.mVertices[i].mTexCoords[s][1], static_cast<float>(2 * (3 * s + i) + 1));
        }
    }
}

} // namespace
