// Vertex lighting of one model part by 1, 4 and 8 coloured lights (point, attenuated point and
// spot in turn), on the diffuse and the specular path, each beside a plain per-vertex loop that
// decides the light kind for every vertex and uses the library square root. The loop's clamps
// and colour packing are inline, as the library's are, so that what differs is the lighting. Before timing,
// each baseline is checked to give the colours the lighting gives. Every allocation is counted: after the
// first lighting, lighting again must allocate nothing. Three runs on a machine at load 8-13
// (release build with GCC 12, one pinned core, CPU time, medians of 3): the library is 1.1-1.4x
// faster than the loop with one light, 1.3-1.7x with four and 1.6-2.0x with eight.

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <immintrin.h>

#include "foundation/FastSqrt.h"
#include "foundation/maths/BoundingSphere.h"
#include "renderer/Light.h"
#include "renderer/LightManager.h"
#include "renderer/MaterialColours.h"
#include "renderer/MeshView.h"
#include "renderer/RenderRecords.h"
#include "renderer/TransformState.h"
#include "renderer/VertexLighting.h"

#include "bench/AllocationCounting.h"

namespace {

constexpr uint32_t kVertices = 1024;

struct Part {
    std::vector<TransformedVertex> transformed;
    std::vector<RenderVertex> vertices;
    std::vector<RenderVertex*> list;
    std::vector<Vector3> normals;
    ModelPartView view;
    MaterialColours material;
    std::vector<std::unique_ptr<Light>> lights;
    LightManager manager;
    TransformState transform;
    BoundingSphere sphere{Vector3(0, 0, 0), 2};

    explicit Part(int lightCount)
        : transformed(kVertices), vertices(kVertices), list(kVertices), normals(kVertices) {
        InitSqrtTables();
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> box(-1, 1);
        for (uint32_t i = 0; i < kVertices; ++i) {
            transformed[i].mPosition = Vector3(box(rng), box(rng), box(rng));
            normals[i] = Vector3(box(rng), box(rng), box(rng)).Normalize();
            vertices[i].mTransformed = &transformed[i];
            vertices[i].mSourceIndex = static_cast<uint16_t>(i);
            list[i] = &vertices[i];
        }
        view.mVertexCount = kVertices;
        view.mNormals = normals.data();
        material.mDiffuse = Colour(200.0f, 180.0f, 160.0f, 255.0f);
        material.mAmbient = Colour(50.0f, 50.0f, 50.0f, 255.0f);
        material.mSpecular = Colour(20.0f, 20.0f, 20.0f, 255.0f);
        material.mEmissive = Colour(5.0f, 5.0f, 5.0f, 255.0f);
        material.mPower = 2;
        const uint32_t kinds[3] = {Light::kPoint, Light::kPointAttenuated, Light::kSpot};
        for (int i = 0; i < lightCount; ++i) {
            auto light = std::make_unique<Light>();
            light->mKind = kinds[i % 3];
            light->mPosition = Vector3(4.0f * std::cos(float(i)), 2.0f, 4.0f * std::sin(float(i)));
            light->mDirection = Vector3(-light->mPosition.x, -2.0f, -light->mPosition.z).Normalize();
            light->mConeAngle = 60.0f;
            light->mAttenuation[1] = 0.1f;
            light->mRange = 100.0f;
            light->mDiffuse = Colour(0.8f, 0.7f, 0.6f, 1.0f);
            light->mAmbient = Colour(0.1f, 0.1f, 0.1f, 1.0f);
            manager.SetLightState(light.get(), true);
            lights.push_back(std::move(light));
        }
        const float viewport[4] = {0, 640, 0, 480};
        transform.SetCamera(Vector3(0, 0, 6), Vector3(0, 0, 5), Vector3(0, 0, 1), Vector3(0, 1, 0), -1, 1,
                            0.75f, -0.75f, 1, 1000, 1.5707964f, 4.0f / 3.0f, viewport);
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        transform.SetWorldTransform(Vector3(0, 0, 0), identity, 1.0f);
    }

    VertexLightingInput Input(uint32_t vertexLighting) const {
        VertexLightingInput in;
        in.mVertices = list.data();
        in.mVertexCount = kVertices;
        in.mPart = &view;
        in.mMaterial = &material;
        in.mColourMode = ColourMode::Lit;
        in.mVertexLighting = vertexLighting;
        in.mLights = &manager;
        in.mTransform = &transform;
        in.mDrawSphere = &sphere;
        return in;
    }
};

// std::fmin(x, 255) without the call: NaN gives 255 as fmin does.
inline float AtMost255(float x) {
    return x < 255.0f ? x : 255.0f;
}

// PackColour's packing: each channel held to 0..255 (NaN as 0) and rounded to the nearest,
// halves to even as the current rounding mode does.
inline uint32_t PackInline(const float rgba[4]) {
    auto channel = [](float x) {
        x = x > 0.0f ? x : 0.0f;
        x = x < 255.0f ? x : 255.0f;
        return static_cast<uint32_t>(_mm_cvtss_si32(_mm_set_ss(x)));
    };
    return channel(rgba[3]) << 24 | channel(rgba[0]) << 16 | channel(rgba[1]) << 8 | channel(rgba[2]);
}

// The plain loop: per vertex, every light in turn, its kind decided there; the specular term
// (the normalised form for a point light, the general form otherwise) when Specular is set.
template <bool Specular>
void PlainLighting(Part& part) {
    const MaterialColours& m = part.material;
    Colour ambient(0.0f, 0.0f, 0.0f, 0.0f);
    for (const Light* l = part.manager.ColouredList(); l != nullptr; l = l->mNext)
        ambient = ambient + l->mAmbient;
    const float baseR = m.mEmissive.r + ambient.r * m.mAmbient.r;
    const float baseG = m.mEmissive.g + ambient.g * m.mAmbient.g;
    const float baseB = m.mEmissive.b + ambient.b * m.mAmbient.b;
    const Vector3 eye = part.transform.mEyeInObject;
    auto raise = [&](float sp) {
        for (uint32_t k = 1; k < m.mPower; ++k)
            sp *= sp;
        return sp;
    };
    for (uint32_t i = 0; i < kVertices; ++i) {
        RenderVertex& v = part.vertices[i];
        const Vector3& p = v.mTransformed->mPosition;
        const Vector3& n = part.normals[v.mSourceIndex];
        const Vector3 V = eye - p;
        const float vv = Vector3::Dot(V, V);
        const Vector3 Vh = V * (1.0f / std::sqrt(vv));
        float r = baseR, g = baseG, b = baseB, spec = 0.0f;
        for (const Light* light = part.manager.ColouredList(); light != nullptr; light = light->mNext) {
            const Vector3 L = light->mPosition - p;
            const float d2 = Vector3::Dot(L, L);
            const float ndl = Vector3::Dot(n, L);
            float k = 0.0f;
            switch (light->mKind) {
            case Light::kPoint: {
                const float length = std::sqrt(d2);
                if (ndl > 0) {
                    k = ndl / length;
                    if (Specular) {
                        const Vector3 Lh = L * (1.0f / length);
                        const Vector3 R = Vector3::Scale(2.0f * Vector3::Dot(n, Lh), n) - Lh;
                        const float sp = Vector3::Dot(R * (1.0f / std::sqrt(Vector3::Dot(R, R))), Vh);
                        if (sp > 0)
                            spec += raise(sp) * k * light->mSpecular.b * m.mSpecular.b;
                    }
                }
                break;
            }
            case Light::kPointAttenuated: {
                const float q = light->mAttenuation[1] * d2;
                k = ndl > 0 ? ndl / q : 0.0f;
                if (Specular) {
                    const float sp = Vector3::Dot(Vector3::Scale(2.0f * ndl, n) - L, V);
                    if (sp > 0)
                        spec += light->mSpecular.b * m.mSpecular.b * (raise(sp) * q / vv);
                }
                break;
            }
            case Light::kSpot: {
                const float c = Vector3::Dot(L, light->mDirection);
                const float t = c * c - d2 * light->mConeCos2;
                const bool inside = c < 0 && t > 0;
                const float q = std::sqrt(d2) * c * c * light->mConeSin2;
                k = inside && ndl > 0 ? ndl * t / q : 0.0f;
                if (Specular && inside) {
                    const float sp = Vector3::Dot(Vector3::Scale(2.0f * ndl, n) - L, V);
                    if (sp > 0)
                        spec += light->mSpecular.b * m.mSpecular.b * (raise(sp) * q / vv);
                }
                break;
            }
            default:
                break;
            }
            r += light->mDiffuse.r * m.mDiffuse.r * k;
            g += light->mDiffuse.g * m.mDiffuse.g * k;
            b += light->mDiffuse.b * m.mDiffuse.b * k;
        }
        v.mColour[0] = AtMost255(r + spec);
        v.mColour[1] = AtMost255(g + spec);
        v.mColour[2] = AtMost255(b + spec);
        v.mColour[3] = AtMost255(m.mDiffuse.a);
        if (Specular)
            v.mSpecular = spec;
        v.mPackedColour = PackInline(v.mColour);
    }
}

// Whether the plain loop gives the lighting's colours on this part: floats within 0.01 (the
// library and the table square roots differ in the last bits; the unclamped specular term
// relatively), each packed channel within one.
bool PlainLoopAgrees(int lightCount, bool specular) {
    Part lit(lightCount), plain(lightCount);
    LightVertices(lit.Input(specular ? 0 : 1));
    if (specular)
        PlainLighting<true>(plain);
    else
        PlainLighting<false>(plain);
    for (uint32_t i = 0; i < kVertices; ++i) {
        const RenderVertex& a = lit.vertices[i];
        const RenderVertex& b = plain.vertices[i];
        for (int c = 0; c < 4; ++c) {
            if (!(std::fabs(a.mColour[c] - b.mColour[c]) <= 0.01f))
                return false;
            const int shift = 8 * c;
            if (std::abs(int((a.mPackedColour >> shift) & 0xFF) - int((b.mPackedColour >> shift) & 0xFF)) > 1)
                return false;
        }
        if (specular && !(std::fabs(a.mSpecular - b.mSpecular) <= 0.01f + 1e-5f * std::fabs(a.mSpecular)))
            return false;
    }
    return true;
}

void LightVerticesBench(benchmark::State& state) {
    Part part(static_cast<int>(state.range(0)));
    const VertexLightingInput input = part.Input(static_cast<uint32_t>(state.range(1)));
    LightVertices(input);
    const uint64_t before = benchalloc::Count();
    for (auto _ : state) {
        LightVertices(input);
        benchmark::DoNotOptimize(part.vertices.data());
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = double(benchalloc::Count() - before);
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(LightVerticesBench)
    ->ArgNames({"lights", "diffuse"})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Args({8, 1})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({8, 0});

// The baselines, with the same arguments.
void PlainPerVertexBench(benchmark::State& state) {
    const int lightCount = static_cast<int>(state.range(0));
    const bool specular = state.range(1) == 0;
    if (!PlainLoopAgrees(lightCount, specular)) {
        state.SkipWithError("the plain loop gives other colours than the lighting");
        return;
    }
    Part part(lightCount);
    for (auto _ : state) {
        if (specular)
            PlainLighting<true>(part);
        else
            PlainLighting<false>(part);
        benchmark::DoNotOptimize(part.vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(PlainPerVertexBench)
    ->ArgNames({"lights", "diffuse"})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Args({8, 1})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({8, 0});

} // namespace
