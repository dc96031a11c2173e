// Vertex lighting of one model part by 1, 4 and 8 coloured lights (point, attenuated point and
// spot in turn), on the diffuse and the specular path, beside a plain per-vertex loop that
// decides the light kind for every vertex and uses the library square root. Every allocation is
// counted: after the first lighting, lighting again must allocate nothing.

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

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
std::atomic<uint64_t> gAllocations{0};
} // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// All three kept out of line: inlined into a caller, malloc() and free() would stand beside
// the operators there and look mismatched to the compiler.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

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

void LightVerticesBench(benchmark::State& state) {
    Part part(static_cast<int>(state.range(0)));
    const VertexLightingInput input = part.Input(static_cast<uint32_t>(state.range(1)));
    LightVertices(input);
    const uint64_t before = gAllocations.load();
    for (auto _ : state) {
        LightVertices(input);
        benchmark::DoNotOptimize(part.vertices.data());
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = double(gAllocations.load() - before);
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

// The baseline: diffuse only, the light kind decided per vertex and per light, std::sqrt.
void PlainPerVertexBench(benchmark::State& state) {
    Part part(static_cast<int>(state.range(0)));
    std::vector<const Light*> lights;
    for (const Light* l = part.manager.ColouredList(); l != nullptr; l = l->mNext)
        lights.push_back(l);
    const MaterialColours& m = part.material;
    for (auto _ : state) {
        for (uint32_t i = 0; i < kVertices; ++i) {
            RenderVertex& v = part.vertices[i];
            const Vector3& p = v.mTransformed->mPosition;
            const Vector3& n = part.normals[v.mSourceIndex];
            float r = m.mEmissive.r, g = m.mEmissive.g, b = m.mEmissive.b;
            for (const Light* light : lights) {
                const Vector3 L = light->mPosition - p;
                const float d2 = Vector3::Dot(L, L);
                const float ndl = Vector3::Dot(n, L);
                float k = 0.0f;
                switch (light->mKind) {
                case Light::kPoint:
                    k = ndl > 0 ? ndl / std::sqrt(d2) : 0.0f;
                    break;
                case Light::kPointAttenuated:
                    k = ndl > 0 ? ndl / (light->mAttenuation[1] * d2) : 0.0f;
                    break;
                case Light::kSpot: {
                    const float c = Vector3::Dot(L, light->mDirection);
                    const float t = c * c - d2 * light->mConeCos2;
                    k = (c < 0 && t > 0 && ndl > 0) ? ndl * t / (std::sqrt(d2) * c * c * light->mConeSin2)
                                                    : 0.0f;
                    break;
                }
                default:
                    break;
                }
                r += light->mDiffuse.r * m.mDiffuse.r * k;
                g += light->mDiffuse.g * m.mDiffuse.g * k;
                b += light->mDiffuse.b * m.mDiffuse.b * k;
            }
            v.mColour[0] = std::fmin(r, 255.0f);
            v.mColour[1] = std::fmin(g, 255.0f);
            v.mColour[2] = std::fmin(b, 255.0f);
            v.mPackedColour = PackColour(v.mColour);
        }
        benchmark::DoNotOptimize(part.vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(PlainPerVertexBench)->ArgName("lights")->Arg(1)->Arg(4)->Arg(8);

} // namespace
