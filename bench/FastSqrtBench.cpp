// The table-driven roots beside the library square root and a divided one, over one array of
// lengths as the normalising code meets them. The table roots are kept because the engine's
// results are defined by them, not for speed: on a machine with a hardware square root (any
// x86-64) the library root is the faster one. Measured (release, one core): FastSqrt takes about
// 1.15 to 1.2x the time of std::sqrt, FastInvSqrt about the time of 1 / std::sqrt. Three runs on
// another machine at load 8-13 (release build with GCC 12, one pinned core, CPU time, medians of
// 3): FastSqrt 3.3-3.9x std::sqrt, FastInvSqrt 3.4-3.7x 1 / std::sqrt (one run built with Clang:
// 2.1x and 1.5x).

#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/FastSqrt.h"

namespace {

constexpr int kCount = 4096;

std::vector<float> Inputs() {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> uniform(1e-3f, 1e6f);
    std::vector<float> values(kCount);
    for (float& v : values) {
        v = uniform(random);
    }
    return values;
}

template <typename Root>
void Run(benchmark::State& state, Root root) {
    InitSqrtTables();
    const std::vector<float> in = Inputs();
    std::vector<float> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            out[i] = root(in[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void FastSqrtRoot(benchmark::State& state) {
    Run(state, [](float x) { return FastSqrt(x); });
}
BENCHMARK(FastSqrtRoot);

void StdSqrtRoot(benchmark::State& state) {
    Run(state, [](float x) { return std::sqrt(x); });
}
BENCHMARK(StdSqrtRoot);

void FastInvSqrtRoot(benchmark::State& state) {
    Run(state, [](float x) { return FastInvSqrt(x); });
}
BENCHMARK(FastInvSqrtRoot);

void StdInvSqrtRoot(benchmark::State& state) {
    Run(state, [](float x) { return 1.0f / std::sqrt(x); });
}
BENCHMARK(StdInvSqrtRoot);

} // namespace
