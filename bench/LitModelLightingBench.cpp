// Baking one light into a lit model's vertex colours, per kind, beside a plain loop that applies
// the point-light rule to every part vertex with no corner walk, no done flags and no change of
// frame. Items are part vertices; the allocations counter is per baked light after warm-up.

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include <benchmark/benchmark.h>

#include "engine/scene/LitModel.h"
#include "engine/scene/ModelMesh.h"
#include "foundation/FastSqrt.h"
#include "foundation/maths/Matrix43.h"
#include "renderer/Light.h"

#include "bench/AllocationCounting.h"

namespace {

// A grid of n × n quads in the x/z plane, one part; each record is its own part vertex.
std::unique_ptr<LitModel> MakeGrid(int n) {
    auto model = std::make_unique<LitModel>();
    const int side = n + 1;
    model->mVertexRecords.SetSize(side * side);
    auto part = std::make_unique<ModelMesh>();
    part->mPartVertexCount = static_cast<uint32_t>(side * side);
    part->mVertexCount = part->mPartVertexCount;
    part->mColours.SetSize(side * side);
    part->mNormals.SetSize(side * side);
    for (int z = 0; z < side; ++z) {
        for (int x = 0; x < side; ++x) {
            const int i = z * side + x;
            model->mVertexRecords[i].mPosition = Vector3(static_cast<float>(x), 0.0f, static_cast<float>(z));
            part->mNormals[i] = Vector3(0.0f, 1.0f, 0.0f);
        }
    }
    part->mTriangleCount = static_cast<uint32_t>(n * n * 2);
    // Sized once: appended one by one, each index would copy the whole list again.
    part->mModelIndices.SetSize(n * n * 6);
    part->mPartIndices.SetSize(n * n * 6);
    int32_t corner = 0;
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            const auto a = static_cast<uint16_t>(z * side + x);
            const auto b = static_cast<uint16_t>(a + 1);
            const auto c = static_cast<uint16_t>(a + side + 1);
            const auto d = static_cast<uint16_t>(a + side);
            for (uint16_t k : {a, b, c, a, c, d}) {
                part->mModelIndices[corner] = k;
                part->mPartIndices[corner] = k;
                ++corner;
            }
        }
    }
    model->AddPart(std::move(part));
    return model;
}

Light MakeLight(uint32_t kind, int n) {
    Light light;
    light.mKind = kind;
    light.mPosition = Vector3(n * 0.5f, 4.0f, n * 0.5f);
    light.mDirection = Vector3(0.2f, -1.0f, 0.1f);
    light.mConeAngle = 120.0f;
    light.mRange = static_cast<float>(n);
    light.mDiffuse = Colour(0.5f, 0.4f, 0.3f, 1.0f);
    return light;
}

void BakeOneLight(benchmark::State& state, uint32_t kind) {
    InitSqrtTables();
    const int n = static_cast<int>(state.range(0));
    auto model = MakeGrid(n);
    const Light light = MakeLight(kind, n);
    Matrix43 placement;
    placement.Translate(Vector3(10.0f, 0.0f, -5.0f));
    model->AddLight(light, placement);
    const uint64_t before = benchalloc::Count();
    for (auto _ : state) {
        model->AddLight(light, placement);
        benchmark::ClobberMemory();
    }
    // Read before the counters below are set: they are map entries, allocated by the benchmark.
    const uint64_t allocations = benchalloc::Count() - before;
    const uint32_t vertices = model->GetPart(0)->mPartVertexCount;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * vertices);
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

// The baseline: the point-light rule over the part vertices in order, light already local.
void PlainPointLoop(benchmark::State& state) {
    InitSqrtTables();
    const int n = static_cast<int>(state.range(0));
    auto model = MakeGrid(n);
    ModelMesh& part = *model->GetPart(0);
    const Light light = MakeLight(2, n);
    const Vector3 local = light.mPosition - Vector3(10.0f, 0.0f, -5.0f);
    const float r2 = light.mRange * light.mRange;
    for (auto _ : state) {
        for (uint32_t v = 0; v < part.mPartVertexCount; ++v) {
            const Vector3 offset = local - model->mVertexRecords[static_cast<int32_t>(v)].mPosition;
            const float d2 = offset.LengthSquared();
            if (d2 >= r2)
                continue;
            const Vector3 towards = offset * FastInvSqrt(d2);
            if (Vector3::Dot(towards, part.mNormals[static_cast<int32_t>(v)]) <= 0.0f)
                continue;
            const float f = 1.0f - d2 / r2;
            Colour& c = part.mColours[static_cast<int32_t>(v)];
            c.r += light.mDiffuse.r * f;
            c.g += light.mDiffuse.g * f;
            c.b += light.mDiffuse.b * f;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * part.mPartVertexCount);
}

} // namespace

BENCHMARK_CAPTURE(BakeOneLight, Ambient, 0u)->Arg(64);
BENCHMARK_CAPTURE(BakeOneLight, Directional, 1u)->Arg(64);
BENCHMARK_CAPTURE(BakeOneLight, Point, 2u)->Arg(64);
BENCHMARK_CAPTURE(BakeOneLight, Spot, 6u)->Arg(64);
BENCHMARK(PlainPointLoop)->Arg(64);
