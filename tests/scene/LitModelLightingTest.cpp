/*
 * Checks how LitModel bakes lights into per-vertex part colours with AddLight, and how
 * ApplyColourTable maps those colours through the renderer's gamma table. MakeQuad builds a
 * four-vertex quad, MakeLight carries a light stated in the model's frame into the world through a
 * placement, and Expected recomputes the baked colours in double precision so AddLight can be
 * compared against it. Further tests cover singular placements, vertices exactly at a light's
 * range, zero-length vectors, self-lit textures and the rounding of channels to table entries.
 * Constructing a RecordingRenderer is what makes gRenderer non-null, as one test asserts, so tests
 * that read a gamma table create one first.
 */
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelMesh.h"
#include "foundation/maths/Matrix43.h"
#include "renderer/Light.h"
#include "renderer/RenderAttribute.h"
#include "renderer/Renderer.h"
#include "tests/scene/SceneRecorder.h"
#include "tests/support/render/FakeSurface.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Vec3d = Eigen::RowVector3d;

// A 2 × 2 quad in the model's x/z plane, one part of two triangles whose corners name the same
// part vertex as model vertex. The normals lean a little each, and are not all of unit length.
constexpr std::array<std::array<double, 3>, 4> kPositions = {{{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}}};
// Expected dots the light direction with these normals as they stand, so their differing lengths
// (about 1, 0.98, 0.95 and 0.86) scale the directional contribution.
constexpr std::array<std::array<double, 3>, 4> kNormals = {
    {{0, 1, 0}, {0.2, 0.96, 0}, {0, 0.9, 0.3}, {-0.3, 0.8, 0.1}}};
// Base colour per vertex; the differing alphas let ExpectColours check that lighting leaves alpha
// exactly as it was.
constexpr std::array<std::array<double, 4>, 4> kBase = {
    {{0.1, 0.2, 0.3, 0.5}, {0.0, 0.0, 0.0, 1.0}, {0.4, 0.1, 0.0, 0.25}, {0.05, 0.05, 0.05, 0.75}}};

Vector3 F(const std::array<double, 3>& v) {
    return Vector3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

Vector3 F(const Vec3d& v) {
    return Vector3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

// Double-precision row vector, so positions multiply the placement's rows from the left.
Vec3d D(const std::array<double, 3>& v) {
    return Vec3d(v[0], v[1], v[2]);
}

// Model records hold the positions, and the part holds normals and colours per part vertex; both
// index lists are filled from the same list, so record i and part vertex i always coincide.
std::unique_ptr<LitModel> MakeQuad() {
    auto model = std::make_unique<LitModel>();
    model->mVertexRecords.SetSize(4);
    auto part = std::make_unique<ModelMesh>();
    part->mPartVertexCount = 4;
    part->mVertexCount = 4;
    part->mColours.SetSize(4);
    part->mNormals.SetSize(4);
    for (int i = 0; i < 4; ++i) {
        model->mVertexRecords[i].mPosition = F(kPositions[static_cast<std::size_t>(i)]);
        part->mNormals[i] = F(kNormals[static_cast<std::size_t>(i)]);
        const auto& c = kBase[static_cast<std::size_t>(i)];
        part->mColours[i] = Colour(static_cast<float>(c[0]), static_cast<float>(c[1]),
                                   static_cast<float>(c[2]), static_cast<float>(c[3]));
    }
    part->mTriangleCount = 2;
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    for (uint16_t k : {0, 1, 2, 0, 2, 3}) {
        part->mModelIndices.Append(k);
        part->mPartIndices.Append(k);
    }
    model->AddPart(std::move(part));
    return model;
}

// The light as the test states it: in the model's own frame, carried into the world here.
struct LightCase {
    const char* what;
    // One of the Light kind constants; Expected gives kinds it does not name no contribution.
    uint32_t kind;
    std::array<double, 3> localPosition;
    std::array<double, 3> localDirection;
    // The full cone in degrees; Expected halves it before comparing it with the angle off the
    // axis.
    double coneAngle;
    // A vertex is lit only while its squared distance stays strictly below range squared.
    double range;
};

// The model's placement, rows as images of the axes then the translation: a turn of 30 degrees
// about y, scaled by 1.5, moved to (3, -1, 2).
struct ModelPlacement {
    Eigen::Matrix3d rows;
    Vec3d translation;
};

// cos 30° ≈ 0.866 and sin 30° = 0.5; with the 1.5 scale the determinant is 1.5³ = 3.375, far from
// the 0.0001 cut-off in Expected.
ModelPlacement TurnedScaledMoved() {
    const double c = std::cos(M_PI / 6.0);
    const double s = std::sin(M_PI / 6.0);
    ModelPlacement p;
    // The comma initializer fills row by row, so row 0 is the image of the x axis.
    p.rows << c, 0, -s, 0, 1, 0, s, 0, c;
    p.rows *= 1.5;
    p.translation = Vec3d(3, -1, 2);
    return p;
}

// Passes the nine rotation entries row by row, followed by the translation, so Matrix43 receives
// the placement in the same layout as ModelPlacement.
Matrix43 ToMatrix43(const ModelPlacement& p) {
    const Eigen::Matrix3d& r = p.rows;
    return Matrix43(static_cast<float>(r(0, 0)), static_cast<float>(r(0, 1)), static_cast<float>(r(0, 2)),
                    static_cast<float>(r(1, 0)), static_cast<float>(r(1, 1)), static_cast<float>(r(1, 2)),
                    static_cast<float>(r(2, 0)), static_cast<float>(r(2, 1)), static_cast<float>(r(2, 2)),
                    static_cast<float>(p.translation[0]), static_cast<float>(p.translation[1]),
                    static_cast<float>(p.translation[2]));
}

Light MakeLight(const LightCase& c, const ModelPlacement& placement) {
    Light light;
    light.mKind = c.kind;
    // A position takes both the rows and the translation, while a direction (next line) takes only
    // the rows; the direction therefore comes out scaled by 1.5, and the inverse in Expected
    // undoes that.
    light.mPosition = F(D(c.localPosition) * placement.rows + placement.translation);
    light.mDirection = F(D(c.localDirection) * placement.rows);
    light.mConeAngle = static_cast<float>(c.coneAngle);
    light.mRange = static_cast<float>(c.range);
    // The light's alphas are never read by Expected, so they must not reach any vertex.
    light.mAmbient = Colour(0.1f, 0.2f, 0.3f, 0.9f);
    light.mDiffuse = Colour(0.5f, 0.4f, 0.3f, 0.8f);
    return light;
}

// The rules of the baking, written out once more in double precision: the light is taken into
// the model's frame through the inverse placement (zero when singular), then each vertex gets
// the contribution of the light's kind. Returns r, g, b, a per vertex.
std::array<std::array<double, 4>, 4> Expected(const Light& light, const ModelPlacement& placement) {
    // A determinant of magnitude 0.0001 or less counts as singular: the inverse stays zero, the
    // light sits at the model's origin and its direction becomes zero.
    const double det = placement.rows.determinant();
    Eigen::Matrix3d inverse = Eigen::Matrix3d::Zero();
    Vec3d offset(0, 0, 0);
    if (std::abs(det) > 0.0001) {
        inverse = placement.rows.inverse();
        offset = placement.translation;
    }
    const Vec3d worldPosition(light.mPosition.x, light.mPosition.y, light.mPosition.z);
    const Vec3d worldDirection(light.mDirection.x, light.mDirection.y, light.mDirection.z);
    const Vec3d L = std::abs(det) > 0.0001 ? Vec3d((worldPosition - offset) * inverse) : Vec3d(0, 0, 0);
    // With a zero inverse this is the zero vector, so the directional and spot kinds add nothing.
    const Vec3d Dir = worldDirection * inverse;
    const double ambient[3] = {light.mAmbient.r, light.mAmbient.g, light.mAmbient.b};
    const double diffuse[3] = {light.mDiffuse.r, light.mDiffuse.g, light.mDiffuse.b};

    // Starts from the base colours because a light adds to what is already there; alpha (index 3)
    // is never touched.
    std::array<std::array<double, 4>, 4> out = kBase;
    for (std::size_t v = 0; v < 4; ++v) {
        const Vec3d p = D(kPositions[v]);
        const Vec3d n = D(kNormals[v]);
        double factor = 0.0;
        const double* colour = diffuse;
        switch (light.mKind) {
        case Light::kAmbient:
            factor = 1.0;
            colour = ambient;
            break;
        // Dir is the way the light travels, so it lights a normal that points against it. Example
        // for "directional from above" at vertex 1: Dir·n = 0.3×0.2 − 0.96 = −0.9, giving a factor
        // of 0.9.
        case Light::kDirectional:
            factor = std::max(0.0, -Dir.dot(n));
            break;
        case Light::kPoint:
        case Light::kPointAttenuated:
        case Light::kSpotAttenuated: {
            const double d2 = (p - L).squaredNorm();
            const double r2 = double(light.mRange) * light.mRange;
            // Written as a negated test so that a distance exactly at the range is skipped; with a
            // zero range no vertex is ever lit.
            if (!(d2 < r2))
                break;
            if (light.mKind == Light::kSpotAttenuated) {
                // A spot needs a direction, and the normal must face back along it; the light's
                // position is not used for the facing test.
                if (Dir.norm() == 0.0 || (-Dir.normalized()).dot(n) <= 0.0)
                    break;
                // Example for the spot at (0.5, 3, 0.5) aiming down: the corner (2, 0, 2) gives p
                // − L = (1.5, −3, 1.5), cosine 3/√13.5 ≈ 0.816, i.e. 35.3°, which exceeds the 30°
                // half cone.
                const double cosine = std::clamp((p - L).normalized().dot(Dir.normalized()), -1.0, 1.0);
                if (std::acos(cosine) > light.mConeAngle * M_PI / 180.0 * 0.5)
                    break;
            } else if (d2 == 0.0 || (L - p).normalized().dot(n) <= 0.0) {
                break;
            }
            // Linear in squared distance: 1 at the light and 0 at the range. For the point light,
            // vertex 0 has d2 = 3.14 against r2 = 5.76, giving 1 − 3.14/5.76 ≈ 0.455.
            factor = 1.0 - d2 / r2;
            break;
        }
        // Kinds 4, 5 and 7 in kCases land here and add nothing.
        default:
            break;
        }
        for (int c = 0; c < 3; ++c)
            out[v][static_cast<std::size_t>(c)] += factor * colour[c];
    }
    return out;
}

// RGB may differ from the double-precision rules by float rounding, but alpha must match to the
// bit.
void ExpectColours(const ModelMesh& part, const std::array<std::array<double, 4>, 4>& expected) {
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(v);
        const Colour& c = part.mColours[v];
        const auto& e = expected[static_cast<std::size_t>(v)];
        // Within 0.01 on the 0 to 255 scale.
        EXPECT_NEAR(c.r * 255.0, e[0] * 255.0, 0.01);
        EXPECT_NEAR(c.g * 255.0, e[1] * 255.0, 0.01);
        EXPECT_NEAR(c.b * 255.0, e[2] * 255.0, 0.01);
        EXPECT_EQ(c.a, static_cast<float>(e[3]));
    }
}

// Local positions and directions chosen well away from every edge of the rules: the point
// light at (0.5, 1.5, 0.8) with range 2.4 reaches three corners (squared distances 3.14, 5.14,
// 3.94 against 5.76) but not (2, 0, 2) at 5.94; the spot at (0.5, 3, 0.5) pointing down with a
// 60 degree cone holds three corners (13.3, 27.8 and 27.8 degrees off its axis) but not the one
// at 35.3 degrees.
const LightCase kCases[] = {
    {"ambient", Light::kAmbient, {0, 0, 0}, {0, 0, 0}, 0, 0},
    {"directional from above", Light::kDirectional, {0, 0, 0}, {0.3, -1, 0.2}, 0, 0},
    {"directional from below", Light::kDirectional, {0, 0, 0}, {0, 1, 0}, 0, 0},
    {"point", Light::kPoint, {0.5, 1.5, 0.8}, {0, 0, 0}, 0, 2.4},
    {"point, one attenuation factor", Light::kPointAttenuated, {0.5, 1.5, 0.8}, {0, 0, 0}, 0, 2.4},
    {"point below the quad", Light::kPointAttenuated, {1, -1, 1}, {0, 0, 0}, 0, 5},
    {"spot", Light::kSpotAttenuated, {0.5, 3, 0.5}, {0, -1, 0}, 60, 4},
    {"spot pointing away", Light::kSpotAttenuated, {0.5, 3, 0.5}, {0, 1, 0}, 60, 4},
    {"kind 4", Light::kPointAttenuated2, {0.5, 1.5, 0.8}, {0, -1, 0}, 60, 4},
    {"kind 5", Light::kSpot, {0.5, 1.5, 0.8}, {0, -1, 0}, 60, 4},
    {"kind 7", Light::kSpotAttenuated2, {0.5, 1.5, 0.8}, {0, -1, 0}, 60, 4},
};

} // namespace

// Each case starts from a fresh quad so that contributions never stack.
TEST(LitModelLighting, EveryKindOnAPlacedQuadMatchesTheRulesInDoublePrecision) {
    const ModelPlacement placement = TurnedScaledMoved();
    for (const LightCase& c : kCases) {
        SCOPED_TRACE(c.what);
        auto model = MakeQuad();
        const Light light = MakeLight(c, placement);
        const uint32_t version = model->GetPart(0)->mColourVersion;
        model->AddLight(light, ToMatrix43(placement));
        ExpectColours(*model->GetPart(0), Expected(light, placement));
        // Every kind reports a colour change, also those that add nothing.
        EXPECT_EQ(model->GetPart(0)->mColourVersion, version + 1);
    }
}

TEST(LitModelLighting, ASingularPlacementPutsTheLightAtTheOriginWithoutDirection) {
    ModelPlacement flat = TurnedScaledMoved();
    // Zeroing the y row gives a determinant of 0, which is below the 0.0001 cut-off.
    flat.rows.row(1).setZero();
    for (const LightCase& c : kCases) {
        SCOPED_TRACE(c.what);
        auto model = MakeQuad();
        // The light is still placed with the regular placement, so its world position is nonzero;
        // the expected colours show that AddLight replaces it with the origin.
        const Light light = MakeLight(c, TurnedScaledMoved());
        model->AddLight(light, ToMatrix43(flat));
        ExpectColours(*model->GetPart(0), Expected(light, flat));
    }
}

TEST(LitModelLighting, DirectionalLightAddsNothingAlongTheNormalAndAllOfItAgainstIt) {
    auto model = MakeQuad();
    // Zeroes the colour first, so the red read below is the light's contribution alone.
    model->ClearColours();
    Light light;
    light.mKind = Light::kDirectional;
    light.mDiffuse = Colour(0.5f, 0.25f, 1.0f, 0.5f);
    // Travelling along vertex 0's normal (0, 1, 0) gives max(0, −1) = 0.
    light.mDirection = Vector3(0, 1, 0);
    model->AddLight(light, Matrix43());
    EXPECT_EQ(model->GetPart(0)->mColours[0].r, 0.0f);
    light.mDirection = Vector3(0, -1, 0);
    model->AddLight(light, Matrix43());
    const Colour& c = model->GetPart(0)->mColours[0];
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(c.b, 1.0f);
    // Alpha stays at the value left by ClearColours and does not take the diffuse alpha of 0.5.
    EXPECT_EQ(c.a, 1.0f);
}

TEST(LitModelLighting, PointLightReachEndsBeforeTheRangeAndSkipsAVertexUnderTheLight) {
    auto model = MakeQuad();
    model->ClearColours();
    Light light;
    light.mKind = Light::kPoint;
    light.mDiffuse = Colour(1.0f, 1.0f, 1.0f, 1.0f);
    // On vertex 0: its zero-length direction faces nothing. Vertex 1 lies exactly at the range,
    // vertex 3 as well, and vertex 2 beyond it.
    light.mPosition = Vector3(0, 0, 0);
    // Light on vertex 0 with a range of 2, so r2 = 4: vertex 0 has d2 = 0, vertices 1 and 3 have
    // d2 = 4, which is not below 4, and vertex 2 has d2 = 8.
    light.mRange = 2.0f;
    model->AddLight(light, Matrix43());
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(model->GetPart(0)->mColours[v].r, 0.0f) << v;
}

TEST(LitModelLighting, DivisionsByZeroNeverReachAColour) {
    struct Case {
        const char* what;
        uint32_t kind;
        Vector3 position;
        Vector3 direction;
        float range;
        float cone;
    };
    // Every case exercises a division that has a zero denominator unless the code guards it.
    const Case cases[] = {
        {"point light on a vertex", Light::kPoint, Vector3(2, 0, 0), Vector3(1, 0, 0), 3.0f, 90.0f},
        {"spot light on a vertex", Light::kSpotAttenuated, Vector3(2, 0, 0), Vector3(0, -1, 0), 3.0f, 90.0f},
        {"spot without direction", Light::kSpotAttenuated, Vector3(1, 1, 1), Vector3(0, 0, 0), 3.0f, 90.0f},
        {"zero range", Light::kPointAttenuated, Vector3(1, 1, 1), Vector3(0, -1, 0), 0.0f, 90.0f},
        {"zero cone", Light::kSpotAttenuated, Vector3(1, 1, 1), Vector3(0, -1, 0), 3.0f, 0.0f},
        {"directional without direction", Light::kDirectional, Vector3(1, 1, 1), Vector3(0, 0, 0), 3.0f,
         90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = MakeQuad();
        Light light;
        light.mKind = c.kind;
        light.mPosition = c.position;
        light.mDirection = c.direction;
        light.mRange = c.range;
        light.mConeAngle = c.cone;
        model->AddLight(light, Matrix43());
        // An all-zero rotation with translation (1, 1, 1) is singular, so the same light also goes
        // through the origin-without-direction path.
        model->AddLight(light, Matrix43(0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1));
        for (const Colour& colour : model->GetPart(0)->mColours) {
            EXPECT_TRUE(std::isfinite(colour.r) && std::isfinite(colour.g) && std::isfinite(colour.b));
            // Colours may only grow from their start, so a negative red would mean a bad factor
            // got through.
            EXPECT_GE(colour.r, 0.0f);
        }
    }
}

TEST(LitModelLighting, ASelfLitPartKeepsItsTextureColourThroughLightsAndClearing) {
    scenetest::RecordingRenderer renderer;
    FakeSurface glow;
    glow.SetFlatColour(true, 0.75f);
    auto model = MakeQuad();
    AttributeRef texture(new TextureAttribute(&glow, 0, 0, 0));
    model->GetPart(0)->AddAttribute(texture.Get());
    model->ClearColours();
    Light light;
    light.mKind = Light::kAmbient;
    // An ambient light adds to an ordinary part, yet red stays at the surface's 0.75 through two
    // of them, so this part's colour comes from its texture.
    model->AddLight(light, Matrix43());
    model->AddLight(light, Matrix43());
    for (const Colour& c : model->GetPart(0)->mColours) {
        EXPECT_EQ(c.r, 0.75f);
        EXPECT_EQ(c.a, 1.0f);
    }
    EXPECT_TRUE(model->UseSelfLitTexture(0));

    glow.SetFlatColour(false, 0.75f);
    EXPECT_FALSE(model->UseSelfLitTexture(0));
    model->GetPart(0)->RemoveAttribute(texture.Get());
    EXPECT_FALSE(model->UseSelfLitTexture(0));
    // Part index 1 does not exist on this one-part model; the call answers false.
    EXPECT_FALSE(model->UseSelfLitTexture(1));
}

TEST(LitModelLighting, ColourTableClampsEachChannelAndMapsItThroughTheGammaTable) {
    scenetest::RecordingRenderer renderer;
    renderer.SetGamma(2.2f);
    const uint8_t* table = renderer.GetGammaTable();
    auto model = MakeQuad();
    ModelMesh& part = *model->GetPart(0);
    // 1.7 clamps to entry 255, −0.2 to entry 0, and 0.5 to entry 128.
    part.mColours[0] = Colour(1.7f, -0.2f, 0.5f, 3.0f);
    // NaN maps to entry 0; the alphas of 3 and −1 lie outside 0 to 1 and stay as given.
    part.mColours[1] = Colour(std::nanf(""), 1.0f, 0.0f, -1.0f);
    part.mColours[2] = Colour(0.2f, 0.002f, 0.998f, 0.5f);
    model->ApplyColourTable();
    struct Case {
        int vertex;
        float got;
        int entry;
    };
    // 0.5 × 255 = 127.5 rounds to 128; 0.2 × 255 = 51; 0.002 × 255 = 0.51 → 1; 0.998 → 254.49 → 254.
    const Case cases[] = {
        {0, part.mColours[0].r, 255}, {0, part.mColours[0].g, 0},   {0, part.mColours[0].b, 128},
        {1, part.mColours[1].r, 0},   {1, part.mColours[1].g, 255}, {1, part.mColours[1].b, 0},
        {2, part.mColours[2].r, 51},  {2, part.mColours[2].g, 1},   {2, part.mColours[2].b, 254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertex);
        EXPECT_FLOAT_EQ(c.got, table[c.entry] / 255.0f) << "entry " << c.entry;
    }
    EXPECT_EQ(part.mColours[0].a, 3.0f);
    EXPECT_EQ(part.mColours[1].a, -1.0f);
}

TEST(LitModelLighting, ColourTableRoundsEachChannelAsTheLibraryRoundsHalves) {
    // Channels a few steps either side of the halves between table entries, where a rounding
    // that is not lround's (halves away from zero, the rest to nearest) picks the neighbour.
    scenetest::RecordingRenderer renderer;
    renderer.SetGamma(1.8f);
    const uint8_t* table = renderer.GetGammaTable();
    std::vector<float> channels;
    for (int entry : {0, 1, 2, 63, 127, 128, 200, 253, 254}) {
        // The midpoint between entry and entry + 1 on the 0 to 1 scale; four steps down then nine
        // values upward give nine floats straddling it.
        float value = static_cast<float>((entry + 0.5) / 255.0);
        for (int step = 0; step < 4; ++step)
            value = std::nextafter(value, 0.0f);
        for (int step = 0; step < 9; ++step, value = std::nextafter(value, 1.0f))
            channels.push_back(value);
    }
    auto model = MakeQuad();
    ModelMesh& part = *model->GetPart(0);
    // Packs twelve channels into four colours per pass; the last pass repeats the final channel to
    // fill 81 values up to 84.
    for (std::size_t first = 0; first < channels.size(); first += 12) {
        float got[12];
        for (std::size_t i = 0; i < 12; ++i)
            got[i] = channels[std::min(first + i, channels.size() - 1)];
        for (int32_t v = 0; v < 4; ++v)
            part.mColours[v] = Colour(got[3 * v], got[3 * v + 1], got[3 * v + 2], 1.0f);
        model->ApplyColourTable();
        for (std::size_t i = 0; i < 12; ++i) {
            const Colour& c = part.mColours[static_cast<int32_t>(i / 3)];
            const float result = i % 3 == 0 ? c.r : (i % 3 == 1 ? c.g : c.b);
            // The product is formed in float, as in the channel's own scale, and lround sends
            // halves away from zero.
            const long entry = std::lround(got[i] * 255.0f);
            SCOPED_TRACE(testing::Message() << std::hexfloat << got[i] << " entry " << entry);
            // 0.003921569f is 1/255 rounded to float; the comparison is exact, and dividing by 255
            // may differ in the last bit.
            EXPECT_EQ(result, table[entry] * 0.003921569f);
        }
    }
}

TEST(LitModelLighting, ColourTableGivesChannelsOfEveryKindTheLibrarysEntryToTheBit) {
    // Channels from all over the float range (a stride through every bit pattern, so negatives,
    // NaNs, infinities and denormals too), the clamp's edges and both sides of every half between
    // entries; without a renderer the entry itself is scaled back. Alpha is left as it was.
    std::vector<float> channels;
    // The odd stride of 0xFFFFB walks through the whole 32-bit range in about 4,100 steps,
    // reaching both signs and every exponent class.
    for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += 0xFFFFBu)
        channels.push_back(std::bit_cast<float>(static_cast<uint32_t>(bits)));
    for (float v : {0.0f, -0.0f, 1.0f, std::nextafter(1.0f, 2.0f), std::nextafter(1.0f, 0.0f),
                    std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                    std::nanf(""), -std::nanf("")})
        channels.push_back(v);
    for (int entry = 0; entry < 256; ++entry) {
        const float half = static_cast<float>((entry + 0.5) / 255.0);
        for (float v : {std::nextafter(half, 0.0f), half, std::nextafter(half, 1.0f)})
            channels.push_back(v);
    }
    // Rounds up to whole colours; channel() wraps modulo the list size, so the last colour borrows
    // from the start.
    const auto colours = static_cast<int32_t>((channels.size() + 2) / 3);
    auto channel = [&channels](std::size_t i) { return channels[i % channels.size()]; };
    auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    for (bool withTable : {false, true}) {
        SCOPED_TRACE(withTable ? "gamma table" : "no renderer");
        // Left empty in the first pass, so gRenderer is null and there is no gamma table.
        std::optional<scenetest::RecordingRenderer> renderer;
        if (withTable) {
            renderer.emplace();
            renderer->SetGamma(2.2f);
        }
        ASSERT_EQ(gRenderer != nullptr, withTable);
        const uint8_t* table = withTable ? renderer->GetGammaTable() : nullptr;
        auto model = MakeQuad();
        ModelMesh& part = *model->GetPart(0);
        part.mColours.SetSize(colours);
        for (int32_t v = 0; v < colours; ++v) {
            const auto k = static_cast<std::size_t>(v) * 3;
            // Alpha is drawn from another position in the list, so it can also be NaN or infinite;
            // it is compared by bits below, which lets NaN match itself.
            part.mColours[v] = Colour(channel(k), channel(k + 1), channel(k + 2), channel(7 * k + 5));
        }
        model->ApplyColourTable();
        for (int32_t v = 0; v < colours; ++v) {
            const auto k = static_cast<std::size_t>(v) * 3;
            const Colour& c = part.mColours[v];
            const float got[3] = {c.r, c.g, c.b};
            for (std::size_t i = 0; i < 3; ++i) {
                const float in = channel(k + i);
                // NaN counts as 0, and infinities clamp to the ends, giving entries 0 and 255.
                const float clamped = std::isnan(in) ? 0.0f : std::clamp(in, 0.0f, 1.0f);
                const long entry = std::lround(clamped * 255.0f);
                const float mapped =
                    table != nullptr ? static_cast<float>(table[entry]) : static_cast<float>(entry);
                ASSERT_EQ(bits(got[i]), bits(mapped * 0.003921569f))
                    << std::hexfloat << in << " in colour " << v << " channel " << i;
            }
            ASSERT_EQ(bits(c.a), bits(channel(7 * k + 5))) << "alpha of colour " << v;
        }
    }
}

TEST(LitModelLighting, AFullPassOfClearLightsAndTableMatchesTheRules) {
    scenetest::RecordingRenderer renderer;
    renderer.SetGamma(1.6f);
    const ModelPlacement placement = TurnedScaledMoved();
    auto model = MakeQuad();
    model->ClearColours();
    // RGB starts at zero, as ClearColours leaves it; the alpha entry is never compared.
    std::array<std::array<double, 4>, 4> sum{};
    for (auto& v : sum)
        v = {0, 0, 0, 1};
    for (const LightCase& c : kCases) {
        const Light light = MakeLight(c, placement);
        model->AddLight(light, ToMatrix43(placement));
        const auto added = Expected(light, placement);
        for (std::size_t v = 0; v < 4; ++v) {
            for (std::size_t k = 0; k < 3; ++k)
                sum[v][k] += added[v][k] - kBase[v][k];
        }
    }
    model->ApplyColourTable();
    const uint8_t* table = renderer.GetGammaTable();
    for (std::size_t v = 0; v < 4; ++v) {
        for (std::size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << "vertex " << v << " channel " << k);
            // Clamps only the final sum, after every light has been added, matching one
            // ApplyColourTable over the stacked colours.
            const double clamped = std::clamp(sum[v][k], 0.0, 1.0);
            const double expected = table[static_cast<int>(std::lround(clamped * 255.0))] / 255.0;
            const Colour& c = model->GetPart(0)->mColours[static_cast<int32_t>(v)];
            const float got[3] = {c.r, c.g, c.b};
            EXPECT_NEAR(got[k] * 255.0, expected * 255.0, 0.01);
        }
    }
}
