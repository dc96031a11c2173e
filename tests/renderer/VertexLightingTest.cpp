/*
 * Checks LightVertices against a double-precision rewrite of the lighting formulas. RunLighting
 * turns a Scenario into the renderer's inputs and then calls LightVertices. Those inputs are
 * vertices pre-filled with start values, a part view holding normals and an optional colour layer,
 * material colours, lights switched on in a LightManager, a TransformState with a fixed camera
 * plus the scenario's world transform, and a draw sphere. Reference recomputes, per vertex, the
 * expected colour, the specular and whether the packed colour is rewritten, working in object
 * space through the inverted world matrix. Compare checks each vertex within a tolerance. The
 * randomised tests use fixed seeds, and the targeted tests pin down boundaries such as missing
 * normals, no lights, clamping, zero divisors, light range and specular power.
 */
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "foundation/EnumValue.h"
#include "foundation/FastSqrt.h"
#include "foundation/maths/BoundingSphere.h"
#include "renderer/Light.h"
#include "renderer/LightManager.h"
#include "renderer/MaterialColours.h"
#include "renderer/MeshView.h"
#include "renderer/RenderRecords.h"
#include "renderer/TransformState.h"
#include "renderer/VertexLighting.h"

namespace {

using Vec3 = Eigen::Vector3d;
using Vec4 = Eigen::Vector4d;

// Narrows a double vector to the float Vector3 that the renderer types take; C4 does the same for
// colours.
Vector3 F3(const Vec3& v) {
    return Vector3(float(v.x()), float(v.y()), float(v.z()));
}
Colour C4(const Vec4& v) {
    return Colour(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
}

// One light as its owner defines it (colours 0-1, cone in degrees).
struct LightSpec {
    // The defaults give a white point light at the origin with no ambient, no specular and zero
    // range.
    uint32_t kind = Light::kPoint;
    bool monochrome = false;
    Vec3 position = Vec3::Zero();
    Vec3 direction = Vec3(1, 0, 0);
    double coneDegrees = 90;
    // The attenuation factors feed the divisors of the attenuated kinds; range is added to the
    // draw sphere's radius in the reach test.
    double a1 = 1, a2 = 1, range = 0;
    double intensity = 1;
    Vec4 ambient = Vec4(0, 0, 0, 1), diffuse = Vec4(1, 1, 1, 1), specular = Vec4(0, 0, 0, 1);
};

// Everything the lighting reads, in world terms; the world transform is rotation, scale, position.
struct Scenario {
    // When used, positions, normals and layer each hold one entry per vertex; an empty layer means
    // there is no colour layer.
    std::vector<Vec3> positions, normals;
    std::vector<Vec4> layer;
    bool withNormals = true;
    Vec4 mDiff{0, 0, 0, 0}, mAmb{0, 0, 0, 0}, mSpec{0, 0, 0, 0}, mEmis{0, 0, 0, 0}; // 0-255 scale
    uint32_t power = 1;
    ColourMode mode = ColourMode::Lit;
    // 1 runs the diffuse-only path and 0 the specular path, which writes mSpecular and, with
    // coloured lights, adds it to the colour.
    uint32_t vertexLighting = 1;
    std::vector<LightSpec> lights;
    Vec3 sphereCentre = Vec3::Zero();
    double sphereRadius = 2;
    Vec3 eye = Vec3(0, 0, 5);
    Eigen::Matrix3d rotation = Eigen::Matrix3d::Identity();
    double scale = 1;
    Vec3 translation = Vec3::Zero();
};

// Written into every vertex before lighting, so any field the lighting leaves alone still shows
// these values afterwards.
const float kStartColour[4] = {7, 8, 9, 10};
constexpr float kStartSpecular = 3.5f;
constexpr uint32_t kStartPacked = 0xDEADBEEFu;

struct Result {
    std::vector<RenderVertex> vertices;
};

// Runs the code under test: the lights go through a light manager, the transform through a
// transform state, exactly as the pipeline hands them on.
Result RunLighting(const Scenario& s) {
    // Called on every run, so no test relies on another having filled the tables first.
    InitSqrtTables();
    const size_t n = s.positions.size();
    std::vector<TransformedVertex> transformed(n);
    Result result;
    result.vertices.resize(n);
    // The input takes an array of vertex pointers, each pointing into result.vertices.
    std::vector<RenderVertex*> list(n);
    std::vector<Vector3> normals;
    std::vector<Colour> layer;
    for (size_t i = 0; i < n; ++i) {
        transformed[i].mPosition = F3(s.positions[i]);
        RenderVertex& v = result.vertices[i];
        v.mTransformed = &transformed[i];
        v.mSourceIndex = static_cast<uint16_t>(i);
        std::copy(kStartColour, kStartColour + 4, v.mColour);
        v.mSpecular = kStartSpecular;
        v.mPackedColour = kStartPacked;
        list[i] = &v;
        if (s.withNormals)
            normals.push_back(F3(s.normals[i]));
        // A non-empty layer is read at index i, so it must be as long as positions.
        if (!s.layer.empty())
            layer.push_back(C4(s.layer[i]));
    }
    ModelPartView part;
    part.mVertexCount = static_cast<uint32_t>(n);
    // Missing normals or a missing layer give the view null pointers, which Reference treats as no
    // normals and no layer.
    part.mNormals = s.withNormals ? normals.data() : nullptr;
    part.mColours = layer.empty() ? nullptr : layer.data();

    MaterialColours material;
    material.mDiffuse = C4(s.mDiff);
    material.mAmbient = C4(s.mAmb);
    material.mSpecular = C4(s.mSpec);
    material.mEmissive = C4(s.mEmis);
    material.mPower = s.power;

    LightManager manager;
    // The lights are owned here and stay alive until the function returns, after LightVertices has
    // run.
    std::vector<std::unique_ptr<Light>> lights;
    for (const LightSpec& spec : s.lights) {
        auto light = std::make_unique<Light>();
        light->mKind = spec.kind;
        light->mMonochrome = spec.monochrome ? 1 : 0;
        light->mPosition = F3(spec.position);
        light->mDirection = F3(spec.direction);
        light->mConeAngle = float(spec.coneDegrees);
        light->mAttenuation[1] = float(spec.a1);
        light->mAttenuation[2] = float(spec.a2);
        light->mRange = float(spec.range);
        light->mIntensity = float(spec.intensity);
        light->mAmbient = C4(spec.ambient);
        light->mDiffuse = C4(spec.diffuse);
        light->mSpecular = C4(spec.specular);
        // Each light is switched on in the manager; Reference assumes the manager's copies hold
        // colours scaled by intensity.
        manager.SetLightState(light.get(), true);
        lights.push_back(std::move(light));
    }

    TransformState transform;
    const float viewport[4] = {0, 640, 0, 480};
    // Of the camera, Reference uses only the eye position; the camera looks along -z with y up,
    // and the other numbers stay fixed for every run.
    transform.SetCamera(F3(s.eye), F3(s.eye + Vec3(0, 0, -1)), Vector3(0, 0, 1), Vector3(0, 1, 0), -1, 1,
                        0.75f, -0.75f, 1, 1000, 1.5707964f, 4.0f / 3.0f, viewport);
    // The Eigen rotation is flattened row by row, with element (r, c) at index 3r + c.
    float rotation[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation[3 * r + c] = float(s.rotation(r, c));
    transform.SetWorldTransform(F3(s.translation), rotation, float(s.scale));

    // The draw sphere is given in world space and is used for the reach test of attenuated lights.
    const BoundingSphere sphere(F3(s.sphereCentre), float(s.sphereRadius));
    VertexLightingInput input;
    input.mVertices = list.data();
    input.mVertexCount = static_cast<uint32_t>(n);
    input.mPart = &part;
    input.mMaterial = &material;
    input.mColourMode = s.mode;
    input.mVertexLighting = s.vertexLighting;
    input.mLights = &manager;
    input.mTransform = &transform;
    input.mDrawSphere = &sphere;
    LightVertices(input);
    return result;
}

// ---- The formulas written out again, in double precision, vertex by vertex ----

struct Expected {
    // Colour is on the 0-255 scale before packing; specular is the value mSpecular should hold.
    Vec4 colour;
    double specular;
    bool packed; // whether the packed colour is rewritten
};

// Channel-by-channel product, used for light colour times material colour.
Vec4 Mod(const Vec4& a, const Vec4& b) {
    return a.cwiseProduct(b);
}

// Diffuse contribution and specular contribution (before Is) of one light at one vertex.
struct Terms {
    double diffuse = 0;
    double specular = 0;
};

Terms LightTerms(const LightSpec& l, const Vec3& lp, const Vec3& P, const Vec3& n, const Vec3& E,
                 uint32_t power, bool normalisedSpecular) {
    // P, n and E are in object space and lp is the light's object-space position, but D is the
    // light direction as given; n is not normalised, so every term scales with its length.
    Terms out;
    const Vec3& D = l.direction;
    const Vec3 V = E - P;
    // Power 0 or 1 leaves sp as it is; otherwise sp is raised to 2 to the power of (power - 1), so
    // power 3 turns sp = 2 into 2^4 = 16.
    auto raise = [&](double sp) { return power <= 1 ? sp : std::pow(sp, std::pow(2.0, double(power - 1))); };
    if (l.kind == Light::kDirectional) {
        // Directional: diffuse is n.(-D), and specular mirrors about the normal with R =
        // 2(n.(-D))n + D, divided by the squared eye distance.
        const double ndl = -n.dot(D);
        if (ndl > 0)
            out.diffuse = ndl;
        const Vec3 R = 2 * ndl * n + D;
        const double sp = R.dot(V);
        if (sp > 0)
            out.specular = raise(sp) * 1.0 / V.dot(V);
        return out;
    }
    // Kinds outside the point and spot range give no diffuse or specular, leaving only their
    // ambient; the comparisons take the point kinds as numbered from kPoint up to below kSpot, and
    // the spot kinds from kSpot to kSpotAttenuated2.
    if (l.kind < Light::kPoint || l.kind > Light::kSpotAttenuated2)
        return out;
    // L runs from the vertex to the light and is not normalised, so ndl carries |L| and each Q
    // divides it back out.
    const Vec3 L = lp - P;
    const double d2 = L.dot(L), len = std::sqrt(d2), ndl = n.dot(L);
    const double cone = l.coneDegrees * std::numbers::pi / 180;
    const double sin2 = std::sin(cone) * std::sin(cone), cos2 = std::cos(cone) * std::cos(cone);
    double Q = 0, factor = 1;
    bool inCone = true;
    if (l.kind >= Light::kSpot) {
        const double c = L.dot(D), t = c * c - d2 * cos2;
        // In the cone when the light faces the vertex (c < 0) and c squared exceeds d squared
        // times cos squared; the factor t falls to zero at the cone's edge.
        inCone = c < 0 && t > 0;
        factor = t;
        // With a unit D on the cone axis, c² = d² and t = d² sin², while Q = len d² sin², so the
        // plain spot's diffuse equals ndl / len, the same as the point light.
        const double cc = c * c * sin2;
        Q = l.kind == Light::kSpot             ? len * cc
            : l.kind == Light::kSpotAttenuated ? cc * d2 * l.a1
                                               : (l.a1 + l.a2 * d2) * d2 * cc;
    } else {
        // Point divisors: len gives ndl / len, and the attenuated kinds divide by a1 d² or by (a1
        // + a2 d²) d².
        Q = l.kind == Light::kPoint             ? len
            : l.kind == Light::kPointAttenuated ? l.a1 * d2
                                                : (l.a1 + l.a2 * d2) * d2;
    }
    if (inCone && ndl > 0)
        out.diffuse = ndl * factor / Q;
    // Outside the cone a spot gives no specular either.
    if (!inCone)
        return out;
    // Used only for coloured plain point lights on the specular path: unit vectors throughout,
    // scaled by ndl / len.
    if (normalisedSpecular) {
        if (ndl > 0) {
            const Vec3 Lh = L / len;
            const Vec3 R = 2 * n.dot(Lh) * n - Lh;
            const double sp = R.normalized().dot(V.normalized());
            if (sp > 0)
                out.specular = raise(sp) * (ndl / len);
        }
        return out;
    }
    // Otherwise R = 2 ndl n - L, and the raised R.V is multiplied by Q and divided by V.V.
    const Vec3 R = 2 * ndl * n - L;
    const double sp = R.dot(V);
    if (sp > 0)
        out.specular = raise(sp) * Q / V.dot(V);
    return out;
}

std::vector<Expected> Reference(const Scenario& s) {
    // The world matrix is scale times rotation plus translation; its inverse brings the eye and
    // the light positions into the vertices' object space.
    Eigen::Matrix4d world = Eigen::Matrix4d::Identity();
    world.block<3, 3>(0, 0) = s.scale * s.rotation;
    world.block<3, 1>(0, 3) = s.translation;
    const Eigen::Matrix4d inverse = world.inverse();
    auto toObject = [&](const Vec3& p) -> Vec3 { return (inverse * Vec4(p.x(), p.y(), p.z(), 1)).head<3>(); };
    const Vec3 E = toObject(s.eye);
    // vertexLighting 0 selects the specular path.
    const bool specularPath = s.vertexLighting == 0;

    // What the light manager's copies hold.
    std::vector<LightSpec> lights = s.lights;
    // Intensity multiplies all four channels of each colour, alpha included.
    for (LightSpec& l : lights) {
        l.ambient *= l.intensity;
        l.diffuse *= l.intensity;
        l.specular *= l.intensity;
    }
    // Only the four attenuated kinds are limited by range: a light is in reach when its world
    // distance to the sphere centre is at most radius plus range, for example 5 with radius 2 and
    // range 3.
    auto inReach = [&](const LightSpec& l) {
        if (l.kind != Light::kPointAttenuated && l.kind != Light::kPointAttenuated2 &&
            l.kind != Light::kSpotAttenuated && l.kind != Light::kSpotAttenuated2)
            return true;
        return (l.position - s.sphereCentre).squaredNorm() <= std::pow(s.sphereRadius + l.range, 2);
    };
    // Every light adds its ambient whatever its kind or reach: a monochrome light adds only its
    // blue channel, into one scalar, and a coloured light adds all four channels.
    int monochrome = 0, coloured = 0;
    double ambientSum = 0;
    Vec4 A = Vec4::Zero();
    for (const LightSpec& l : lights) {
        if (l.monochrome) {
            ++monochrome;
            ambientSum += l.ambient[2];
        } else {
            ++coloured;
            A += l.ambient;
        }
    }

    std::vector<Expected> out;
    for (size_t i = 0; i < s.positions.size(); ++i) {
        Expected e{};
        // Modes that IsLit rejects keep every start value and the packed colour.
        if (!IsLit(s.mode)) {
            e.colour = Vec4(kStartColour[0], kStartColour[1], kStartColour[2], kStartColour[3]);
            e.specular = kStartSpecular;
            out.push_back(e);
            continue;
        }
        e.specular = specularPath ? 0 : kStartSpecular;
        // Without normals no light term is evaluated: the colour is ambient plus emissive with the
        // material diffuse's alpha, the start specular stays even on the specular path, and the
        // packed colour is rewritten.
        if (!s.withNormals) {
            const Vec4 F = ambientSum * s.mAmb + Mod(A, s.mAmb) + s.mEmis;
            e.colour = Vec4(F[0], F[1], F[2], s.mDiff[3]);
            e.specular = kStartSpecular;
            e.packed = true;
        } else {
            const Vec3 P = s.positions[i], n = s.normals[i];
            double intensity = 0, monoSpecular = 0;
            Vec3 rgb = Vec3::Zero(), colouredSpecular = Vec3::Zero();
            double specular = 0;
            for (const LightSpec& l : lights) {
                if (!inReach(l))
                    continue;
                // The normalised specular form applies only to coloured plain point lights on the
                // specular path.
                const bool normalised = !l.monochrome && l.kind == Light::kPoint && specularPath;
                const Terms t = LightTerms(l, toObject(l.position), P, n, E, s.power, normalised);
                if (l.monochrome) {
                    // Monochrome lights use only the blue channel of their diffuse and specular,
                    // summed into scalars.
                    intensity += l.diffuse[2] * t.diffuse;
                    if (specularPath && l.specular[2] != 0)
                        monoSpecular += l.specular[2] * t.specular;
                } else {
                    // Coloured lights tint their diffuse by the material; their specular uses only
                    // the blue channel of light specular times material specular.
                    const Vec4 Dc = Mod(l.diffuse, s.mDiff);
                    rgb += Dc.head<3>() * t.diffuse;
                    if (specularPath && (normalised || l.specular[2] != 0))
                        specular += Mod(l.specular, s.mSpec)[2] * t.specular;
                }
            }
            (void)colouredSpecular;
            // Emissive plus the monochrome ambient is always the base; with any monochrome light,
            // the material diffuse times the summed intensity joins it, and the monochrome
            // specular is scaled by the material's blue specular.
            const Vec4 K = ambientSum * s.mAmb + s.mEmis;
            Vec3 base = K.head<3>();
            if (monochrome > 0) {
                base = s.mDiff.head<3>() * intensity + K.head<3>();
                monoSpecular *= s.mSpec[2];
            }
            if (specularPath)
                e.specular = monoSpecular + specular;
            rgb += base;
            e.colour = Vec4(rgb[0], rgb[1], rgb[2], s.mDiff[3]);
            // With any coloured light, the coloured ambient is added, the scalar specular is added
            // to red, green and blue on the specular path, the layer is ignored and the packed
            // colour is rewritten.
            if (coloured > 0) {
                const Vec4 amb = Mod(A, s.mAmb);
                e.colour.head<3>() += amb.head<3>();
                if (specularPath)
                    e.colour.head<3>() += Vec3::Constant(e.specular);
                e.packed = true;
            } else {
                // With monochrome lights only, the layer combines by mode: times multiplies all
                // four channels, while plus and minus shift red, green and blue by 255 times the
                // layer and multiply alpha by the layer's alpha.
                if (!s.layer.empty()) {
                    const Vec4 c = s.layer[i];
                    if (s.mode == ColourMode::LitTimesLayer)
                        e.colour = Mod(e.colour, c);
                    if (s.mode == ColourMode::LitPlusLayer || s.mode == ColourMode::LitMinusLayer) {
                        const double sign = s.mode == ColourMode::LitPlusLayer ? 1 : -1;
                        e.colour.head<3>() += sign * 255.0 * c.head<3>();
                        e.colour[3] *= c[3];
                    }
                }
                // The packed colour is rewritten only when a monochrome light exists, so having no
                // lights at all leaves it alone.
                e.packed = monochrome > 0;
            }
        }
        // Only the upper bound is applied; negative channels stay, just as the float colour keeps
        // them.
        for (int k = 0; k < 4; ++k)
            e.colour[k] = std::min(e.colour[k], 255.0);
        out.push_back(e);
    }
    return out;
}

uint32_t Channel(uint32_t packed, int shift) {
    return (packed >> shift) & 0xFF;
}

// Compares every vertex; returns how many red, green and blue values were strictly between 0 and 255,
// so that a case can show it tested more than clamped values.
int Compare(const Scenario& s, const Result& got, const std::vector<Expected>& want) {
    int unclamped = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "vertex " << i);
        const RenderVertex& v = got.vertices[i];
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(std::isfinite(v.mColour[k]));
            EXPECT_NEAR(v.mColour[k], want[i].colour[k], 0.01) << "component " << k;
            // Counts red, green and blue values strictly between 0.5 and 254.5, so channels that
            // clamp or vanish are not counted.
            if (k < 3 && want[i].colour[k] > 0.5 && want[i].colour[k] < 254.5)
                ++unclamped;
        }
        // The specular tolerance is 0.01 plus one part in ten thousand of the expected value.
        EXPECT_NEAR(v.mSpecular, want[i].specular, 0.01 + 1e-4 * std::abs(want[i].specular));
        if (!want[i].packed) {
            EXPECT_EQ(v.mPackedColour, kStartPacked);
            continue;
        }
        // Red, green, blue and alpha sit at bits 16, 8, 0 and 24; each byte must lie within 0.51
        // of the expected value clamped to 0-255, which allows for rounding only.
        const int shifts[4] = {16, 8, 0, 24};
        for (int k = 0; k < 4; ++k) {
            const double c = std::clamp(want[i].colour[k], 0.0, 255.0);
            EXPECT_NEAR(double(Channel(v.mPackedColour, shifts[k])), c, 0.51) << "packed component " << k;
        }
    }
    (void)s;
    return unclamped;
}

// Normalised Gaussian triples give directions spread evenly over the sphere.
Vec3 RandomUnit(std::mt19937& rng) {
    std::normal_distribution<double> g;
    return Vec3(g(rng), g(rng), g(rng)).normalized();
}

// Twenty vertices in the unit box with normals of length 0.5 to 1.5, the eye at distance 4.
Scenario RandomScene(std::mt19937& rng) {
    std::uniform_real_distribution<double> box(-1, 1), length(0.5, 1.5), unit(0, 1);
    Scenario s;
    for (int i = 0; i < 20; ++i) {
        s.positions.push_back(Vec3(box(rng), box(rng), box(rng)));
        s.normals.push_back(RandomUnit(rng) * length(rng));
        s.layer.push_back(Vec4(unit(rng), unit(rng), unit(rng), unit(rng)));
    }
    // The eye sits 4 units from the origin in a random direction, outside the unit box of
    // vertices.
    s.eye = RandomUnit(rng) * 4;
    s.mDiff = Vec4(0.3, 0.25, 0.2, 0.9) * 255;
    s.mAmb = Vec4(0.2, 0.3, 0.1, 1) * 255;
    s.mSpec = Vec4(0.01, 0.03, 0.02, 1) * 255;
    s.mEmis = Vec4(0.05, 0.1, 0.02, 1) * 255;
    s.sphereRadius = 2;
    return s;
}

// A light of the kind placed 4 to 6 units from the origin, a spot aimed near the origin with a
// cone wide enough to hold some vertices and not others.
LightSpec RandomLight(std::mt19937& rng, uint32_t kind, bool monochrome) {
    std::uniform_real_distribution<double> unit(0, 1), dist(4, 6);
    LightSpec l;
    l.kind = kind;
    l.monochrome = monochrome;
    // Between 4 and 6 units out, so with range 10 and radius 2 an attenuated light always reaches
    // the sphere centred on the origin.
    l.position = RandomUnit(rng) * dist(rng);
    // Non-directional lights aim at the origin, offset by up to half a unit before normalising.
    l.direction = kind == Light::kDirectional ? RandomUnit(rng)
                                              : Vec3((-l.position + RandomUnit(rng) * 0.5).normalized());
    l.coneDegrees = 30 + 40 * unit(rng);
    l.a1 = 0.2 + 0.8 * unit(rng);
    l.a2 = 0.05 * unit(rng);
    l.range = 10;
    l.intensity = 0.6 + 0.8 * unit(rng);
    l.ambient = Vec4(unit(rng), unit(rng), unit(rng), 1) * 0.3;
    l.diffuse = Vec4(0.5 + 0.5 * unit(rng), 0.5 + 0.5 * unit(rng), 0.5 + 0.5 * unit(rng), 1);
    // Blue specular lies between 0.1 and 0.5 after halving and is never zero, so specular terms
    // are evaluated for both monochrome and coloured lights.
    l.specular = Vec4(unit(rng), unit(rng), 0.2 + 0.8 * unit(rng), 1) * 0.5;
    return l;
}

TEST(VertexLighting, EveryLightKindMatchesTheFormulasOnBothPathsAndBothLists) {
    // One fresh scene and light per combination of kind, list, path and power, all drawn from one
    // seeded generator so the runs repeat.
    std::mt19937 rng(20240517);
    int unclamped = 0;
    for (uint32_t kind = Light::kAmbient; kind <= Light::kLastKind; ++kind) {
        for (bool monochrome : {true, false}) {
            for (uint32_t lighting : {1u, 0u}) {
                for (uint32_t power : {1u, 2u, 3u}) {
                    SCOPED_TRACE(testing::Message()
                                 << "kind " << kind << (monochrome ? " monochrome" : " coloured")
                                 << (lighting ? " diffuse" : " specular") << " power " << power);
                    Scenario s = RandomScene(rng);
                    s.vertexLighting = lighting;
                    s.power = power;
                    s.lights.push_back(RandomLight(rng, kind, monochrome));
                    unclamped += Compare(s, RunLighting(s), Reference(s));
                }
            }
        }
    }
    // The total shows that the comparisons covered many channels that were neither clamped nor
    // zero.
    EXPECT_GT(unclamped, 6000) << unclamped;
}

TEST(VertexLighting, MixedListsUnderAWorldTransformMatchTheFormulas) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Scenario s = RandomScene(rng);
        s.vertexLighting = round % 2;
        s.power = 1 + round % 3;
        // The mode cycles over five consecutive values starting at Lit.
        s.mode = static_cast<ColourMode>(ValueOf(ColourMode::Lit) + round % 5);
        s.rotation = Eigen::AngleAxisd(0.3 + round, RandomUnit(rng)).toRotationMatrix();
        s.scale = 0.5 + 0.1 * round;
        s.translation = Vec3(1, -2, 0.5) * 0.1 * round;
        // The sphere moves with the object, so the range tests are made against its world centre.
        s.sphereCentre = s.translation;
        // The lights are placed in world space around the moved object.
        for (int k = 0; k < 4; ++k) {
            // Kinds run over seven consecutive values from kDirectional, and even k gives a
            // monochrome light, so each round mixes both lists.
            LightSpec l = RandomLight(rng, Light::kDirectional + (round + k) % 7, k % 2 == 0);
            // RandomLight's offset is taken as relative to the object: scaled, rotated, then moved
            // by the translation into world space.
            l.position = s.translation + s.rotation * l.position * s.scale;
            l.direction = s.rotation * l.direction;
            s.lights.push_back(l);
        }
        Compare(s, RunLighting(s), Reference(s));
    }
}

TEST(VertexLighting, MonochromeLightsCombineTheColourLayerByModeAndRewriteThePackedColour) {
    std::mt19937 rng(99);
    for (ColourMode mode : {ColourMode::Lit, ColourMode::LitTimesLayer, ColourMode::LitPlusLayer,
                            ColourMode::LitMinusLayer, static_cast<ColourMode>(12)}) {
        SCOPED_TRACE(testing::Message() << "mode " << ValueOf(mode));
        Scenario s = RandomScene(rng);
        s.mode = mode;
        s.lights.push_back(RandomLight(rng, Light::kPoint, true));
        s.lights.push_back(RandomLight(rng, Light::kSpot, true));
        Compare(s, RunLighting(s), Reference(s));
    }
}

TEST(VertexLighting, ColourModesBelowSixLeaveTheVerticesAlone) {
    std::mt19937 rng(3);
    for (ColourMode mode :
         {ColourMode::White, ColourMode::LayerColour, ColourMode::ConstantColour,
          ColourMode::ScaledLayerColour, ColourMode::MaterialColour, ColourMode::MaterialTimesLayer}) {
        SCOPED_TRACE(testing::Message() << "mode " << ValueOf(mode));
        Scenario s = RandomScene(rng);
        s.mode = mode;
        s.vertexLighting = 0;
        s.lights.push_back(RandomLight(rng, Light::kPoint, false));
        const Result r = RunLighting(s);
        // Only red and alpha of the colour are checked, together with the specular and the packed
        // colour.
        for (const RenderVertex& v : r.vertices) {
            EXPECT_EQ(v.mColour[0], kStartColour[0]);
            EXPECT_EQ(v.mColour[3], kStartColour[3]);
            EXPECT_EQ(v.mSpecular, kStartSpecular);
            EXPECT_EQ(v.mPackedColour, kStartPacked);
        }
    }
}

TEST(VertexLighting, WithoutNormalsEveryVertexGetsAmbientPlusEmissiveOnly) {
    Scenario s;
    s.positions = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 1)};
    s.normals = s.positions;
    // The normals exist in the scenario but are never handed over: withNormals false gives the
    // view a null pointer.
    s.withNormals = false;
    s.mDiff = Vec4(100, 100, 100, 200);
    s.mAmb = Vec4(100, 50, 20, 255);
    s.mEmis = Vec4(10, 20, 30, 255);
    LightSpec directional;
    directional.kind = Light::kDirectional;
    directional.monochrome = true;
    // A monochrome light's ambient counts only its blue 0.5, added as one scalar to every channel.
    directional.ambient = Vec4(0, 0, 0.5, 1);
    directional.direction = Vec3(0, 0, -1);
    LightSpec ambient;
    ambient.kind = Light::kAmbient;
    ambient.ambient = Vec4(0.2, 0.4, 1.0, 1);
    s.lights = {directional, ambient};
    const Result r = RunLighting(s);
    // (0.5 + 0.2) 100 + 10, (0.5 + 0.4) 50 + 20, (0.5 + 1.0) 20 + 30, alpha from the diffuse.
    const uint32_t packed = 200u << 24 | 80u << 16 | 65u << 8 | 60u;
    for (const RenderVertex& v : r.vertices) {
        EXPECT_NEAR(v.mColour[0], 80, 1e-3);
        EXPECT_NEAR(v.mColour[1], 65, 1e-3);
        EXPECT_NEAR(v.mColour[2], 60, 1e-3);
        EXPECT_NEAR(v.mColour[3], 200, 1e-3);
        EXPECT_EQ(v.mPackedColour, packed);
    }
}

TEST(VertexLighting, NoLightsGiveTheEmissiveColourAndKeepThePackedColour) {
    Scenario s;
    s.positions = {Vec3(0, 0, 0), Vec3(1, 0, 0)};
    s.normals = {Vec3(0, 0, 1), Vec3(0, 1, 0)};
    s.mDiff = Vec4(1, 2, 3, 40);
    s.mEmis = Vec4(11, 12, 13, 255);
    s.vertexLighting = 0;
    const Result r = RunLighting(s);
    // With no lights the colour is the emissive with the material's alpha 40, and since neither
    // list has a light the packed colour keeps its start value.
    for (const RenderVertex& v : r.vertices) {
        EXPECT_FLOAT_EQ(v.mColour[0], 11);
        EXPECT_FLOAT_EQ(v.mColour[1], 12);
        EXPECT_FLOAT_EQ(v.mColour[2], 13);
        EXPECT_FLOAT_EQ(v.mColour[3], 40);
        EXPECT_EQ(v.mPackedColour, kStartPacked);
    }
}

TEST(VertexLighting, OnlyTheBlueChannelOfAMonochromeLightCounts) {
    Scenario s;
    s.positions = {Vec3(0, 0, 0)};
    s.normals = {Vec3(0, 0, 1)};
    s.mDiff = Vec4(100, 100, 100, 255);
    LightSpec l;
    l.kind = Light::kDirectional;
    l.monochrome = true;
    l.direction = Vec3(0, 0, -1);
    // Red and green of a monochrome light are ignored: blue 0 gives no diffuse at all.
    l.diffuse = Vec4(1, 1, 0, 1);
    s.lights = {l};
    EXPECT_FLOAT_EQ(RunLighting(s).vertices[0].mColour[0], 0.0f);
    s.lights[0].diffuse = Vec4(0, 0, 0.5, 1);
    // n.(-D) = 1, times the blue 0.5, times the material's 100.
    EXPECT_NEAR(RunLighting(s).vertices[0].mColour[0], 50.0f, 1e-4);
}

TEST(VertexLighting, PackedColourClampsEachChannelWithoutSpillingIntoItsNeighbour) {
    // Coloured directional light: red lit to 300, green to 100; mode 9 with a monochrome light
    // pushes a channel below zero.
    Scenario s;
    s.positions = {Vec3(0, 0, 0)};
    s.normals = {Vec3(0, 0, 1)};
    s.mDiff = Vec4(300, 100, 0, 255);
    LightSpec l;
    l.kind = Light::kDirectional;
    l.direction = Vec3(0, 0, -1);
    s.lights = {l};
    // n.(-D) = 1 with a white coloured light gives (300, 100, 0), and the float red is clamped to
    // 255.
    const RenderVertex bright = RunLighting(s).vertices[0];
    EXPECT_FLOAT_EQ(bright.mColour[0], 255.0f);
    EXPECT_EQ(bright.mPackedColour, 0xFFu << 24 | 0xFFu << 16 | 100u << 8 | 0u);

    s.mode = ColourMode::LitMinusLayer;
    s.lights[0].monochrome = true;
    s.lights[0].diffuse = Vec4(0, 0, 1, 1);
    s.mDiff = Vec4(10, 100, 50, 255);
    s.layer = {Vec4(0.5, 0.2, 0.12, 1.0)};
    const RenderVertex dark = RunLighting(s).vertices[0];
    // 10 - 127.5 stays negative in the float; its byte is 0, green keeps 100 - 51 = 49 and blue
    // 50 - 30.6 = 19.4.
    EXPECT_NEAR(dark.mColour[0], -117.5f, 1e-3);
    EXPECT_EQ(dark.mPackedColour, 0xFFu << 24 | 0u << 16 | 49u << 8 | 19u);
}

TEST(VertexLighting, PackColourRoundsAndClampsEveryChannel) {
    struct Case {
        float rgba[4];
        uint32_t packed;
    };
    const Case cases[] = {
        {{0.4f, 0.6f, 254.5f, 255.0f}, 0xFF000100u | 254u}, // nearest, ties to even
        {{0.5f, 1.5f, 2.5f, 255.0f}, 0xFF000202u},
        {{-3.0f, 300.0f, 1e30f, -1e30f}, 0x0000FF00u | 255u},
        {{NAN, INFINITY, -INFINITY, 128.2f}, 0x8000FF00u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.rgba[0] << " " << c.rgba[1] << " " << c.rgba[2] << " " << c.rgba[3]);
        EXPECT_EQ(PackColour(c.rgba), c.packed);
    }
}

TEST(VertexLighting, DivisionsByZeroNeverReachAColour) {
    // A light on a vertex, a zero attenuation, a zero cone sine with a long direction, the eye on a
    // vertex, a zero normal: each light kind in turn, on both paths.
    Scenario base;
    // Vertex 0 sits on the onVertex light, vertex 1 has a zero normal, and vertex 3 coincides with
    // the eye.
    base.positions = {Vec3(1, 1, 1), Vec3(0, 0, 0), Vec3(0.5, 0, 0), Vec3(0, 0, 5)};
    base.normals = {Vec3(0, 0, 1), Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)};
    base.eye = Vec3(0, 0, 5);
    base.mDiff = Vec4(100, 100, 100, 255);
    base.mSpec = Vec4(100, 100, 100, 255);
    for (uint32_t kind = Light::kDirectional; kind <= Light::kSpotAttenuated2; ++kind) {
        for (uint32_t lighting : {0u, 1u}) {
            for (bool monochrome : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "kind " << kind << " lighting " << lighting << " mono " << monochrome);
                Scenario s = base;
                s.vertexLighting = lighting;
                LightSpec onVertex;
                onVertex.kind = kind;
                onVertex.monochrome = monochrome;
                onVertex.position = Vec3(1, 1, 1);
                onVertex.direction = Vec3(0, 0, -1);
                onVertex.specular = Vec4(1, 1, 1, 1);
                // Range 100 keeps every attenuated light within reach, so each divisor is
                // evaluated.
                onVertex.range = 100;
                LightSpec zeroFactors = onVertex;
                zeroFactors.position = Vec3(0, 0, 3);
                // Both attenuation factors are zero, so the attenuated kinds' divisor is zero.
                zeroFactors.a1 = 0;
                zeroFactors.a2 = 0;
                LightSpec narrowCone = onVertex;
                narrowCone.position = Vec3(0, 0, 3);
                narrowCone.direction = Vec3(0, 0, -2);
                // A zero cone makes the sine zero, so a spot's divisor Q is zero; the direction
                // has length 2.
                narrowCone.coneDegrees = 0;
                s.lights = {onVertex, zeroFactors, narrowCone};
                // Only finiteness is checked here, not values.
                for (const RenderVertex& v : RunLighting(s).vertices) {
                    for (float c : v.mColour)
                        EXPECT_TRUE(std::isfinite(c));
                    EXPECT_TRUE(std::isfinite(v.mSpecular));
                }
            }
        }
    }
}

TEST(VertexLighting, AttenuatedLightsApplyOnlyWithinTheSpherePlusTheirRange) {
    struct Case {
        uint32_t kind;
        double lightX;
        bool lit;
    };
    // Sphere at the origin, radius 2, range 3: the light reaches up to x = 5 inclusive.
    const Case cases[] = {{Light::kPointAttenuated, 4.0, true},
                          {Light::kPointAttenuated, 5.0, true},
                          {Light::kPointAttenuated, 5.5, false},
                          {Light::kPointAttenuated2, 5.5, false},
                          {Light::kSpotAttenuated, 4.5, true},
                          {Light::kSpotAttenuated2, 6.0, false},
                          {Light::kPoint, 50.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.lightX);
        Scenario s;
        // The vertex faces the light along +x at x = 1, and the sphere stays at the origin, so
        // reach depends only on lightX being at most 5.
        s.positions = {Vec3(1, 0, 0)};
        s.normals = {Vec3(1, 0, 0)};
        s.mDiff = Vec4(200, 200, 200, 255);
        s.sphereRadius = 2;
        LightSpec l;
        l.kind = c.kind;
        l.position = Vec3(c.lightX, 0, 0);
        l.direction = Vec3(-1, 0, 0);
        l.range = 3;
        l.a1 = 0.01;
        l.a2 = 0.001;
        s.lights = {l};
        const float red = RunLighting(s).vertices[0].mColour[0];
        EXPECT_EQ(red > 0.0f, c.lit);
        // The red must also match Reference, so a lit case is checked for its value and not only
        // for being non-zero.
        EXPECT_NEAR(red, Reference(s)[0].colour[0], 0.01);
    }
}

TEST(VertexLighting, SpecularPowerSquaresAndAHugePowerStillEnds) {
    // Directional light along -z on a +z normal, eye straight above: R = 2n + D = (0, 0, 1), so
    // sp = R.V = 2 and the term is Is sp' / (V.V) with V.V = 4.
    struct Case {
        uint32_t power;
        double raised;
    };
    // Powers 0 and 1 both leave sp = 2; power 2 squares it, power 3 takes the fourth power, and
    // power 4 the eighth power, 256.
    const Case cases[] = {{0, 2}, {1, 2}, {2, 4}, {3, 16}, {4, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "power " << c.power);
        Scenario s;
        s.positions = {Vec3(0, 0, 0)};
        s.normals = {Vec3(0, 0, 1)};
        s.eye = Vec3(0, 0, 2);
        s.vertexLighting = 0;
        s.power = c.power;
        s.mSpec = Vec4(255, 255, 255, 255);
        LightSpec l;
        l.kind = Light::kDirectional;
        l.monochrome = true;
        l.direction = Vec3(0, 0, -1);
        l.specular = Vec4(0, 0, 1, 1);
        s.lights = {l};
        // Expected mSpecular is the material blue 255 times the light blue 1 times the raised sp
        // over V.V = 4, for example 255 × 16 / 4 = 1020 for power 3.
        EXPECT_NEAR(RunLighting(s).vertices[0].mSpecular, 255.0 * c.raised / 4.0, 1e-3 * c.raised);
    }
    Scenario s;
    s.positions = {Vec3(0, 0, 0)};
    s.normals = {Vec3(0, 0, 1)};
    s.eye = Vec3(0, 0, 2);
    s.vertexLighting = 0;
    // The largest power on a coloured light: only finiteness of the specular and of red is
    // checked, not a value.
    s.power = 0xFFFFFFFFu;
    s.mSpec = Vec4(1, 1, 1, 1);
    LightSpec l;
    l.kind = Light::kDirectional;
    l.direction = Vec3(0, 0, -1);
    l.specular = Vec4(0, 0, 1, 1);
    s.lights = {l};
    const RenderVertex v = RunLighting(s).vertices[0];
    EXPECT_TRUE(std::isfinite(v.mSpecular));
    EXPECT_TRUE(std::isfinite(v.mColour[0]));
}

TEST(VertexLighting, AmbientOnlyKindsAddTheirAmbientAndNothingElse) {
    // Each kind yields only ambient: the light's (0.1, 0.2, 0.3) times the material ambient 100
    // makes (10, 20, 30), with no diffuse from the light above the vertex.
    for (uint32_t kind : {0u, 8u, 9u, 15u}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        Scenario s;
        s.positions = {Vec3(0, 0, 0)};
        s.normals = {Vec3(0, 0, 1)};
        s.mDiff = Vec4(200, 200, 200, 255);
        s.mAmb = Vec4(100, 100, 100, 255);
        s.vertexLighting = 0;
        LightSpec l;
        l.kind = kind;
        l.position = Vec3(0, 0, 1);
        l.ambient = Vec4(0.1, 0.2, 0.3, 1);
        l.specular = Vec4(1, 1, 1, 1);
        s.lights = {l};
        const RenderVertex v = RunLighting(s).vertices[0];
        // A kind above 9 leaves the manager's copy at kind 0 (a fresh record): ambient only too.
        EXPECT_NEAR(v.mColour[0], 10, 1e-4);
        EXPECT_NEAR(v.mColour[1], 20, 1e-4);
        EXPECT_NEAR(v.mColour[2], 30, 1e-4);
    }
}

TEST(VertexLighting, CheckLightRangeIncludesTheBoundary) {
    Light light;
    light.mPosition = Vector3(3, 4, 0);
    light.mRange = 2;
    // The distance from (3, 4, 0) to the origin is 5; radius 3 plus range 2 equals it exactly,
    // which counts as in range.
    EXPECT_TRUE(CheckLightRange(light, BoundingSphere(Vector3(0, 0, 0), 3)));
    // Radius 2.9 plus range 2 is 4.9, short of 5.
    EXPECT_FALSE(CheckLightRange(light, BoundingSphere(Vector3(0, 0, 0), 2.9f)));
    // A zero-radius sphere at the light's own position lies at distance 0, within range 2.
    EXPECT_TRUE(CheckLightRange(light, BoundingSphere(Vector3(3, 4, 0), 0)));
}

} // namespace
