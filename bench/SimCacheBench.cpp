// SimScene::Build on its two roads over generated levels of 10, 50 and 300 rooms: the map road
// (room data from the map, navigation graph, cache written) beside the cache road (everything
// read back from the cache the map road wrote). The map's own load is outside the timing.
// The floor under the cache road: BM_ReadCacheFile, one open and read() of the same cache file
// into a fresh buffer, nothing decoded.
#include "bench/GeneratedLevel.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One build of the level; true when it took the map road.
bool BuildOnce(const std::string& path) {
    SceneManager manager;
    VarnekMAPLoader loader(&manager, nullptr);
    auto scene = loader.LoadScene(FileName(path.c_str()));
    if (!scene)
        return false;
    SimScene* current = scene.get();
    manager.SetScene(std::move(scene));
    current->Build(&manager, &loader, FileName(path.c_str()), true);
    return true;
}

void BuildRoad(benchmark::State& state, bool fromCache) {
    Log().SetDebugOutput(false);
    const int rooms = static_cast<int>(state.range(0));
    const std::string path = benchlevel::GeneratedLevel(rooms);
    if (path.empty()) {
        state.SkipWithError("generate_level.py failed");
        return;
    }
    std::error_code ignored;
    fs::remove(benchlevel::CacheOf(path), ignored);
    // The cache road reads the cache a first, untimed build wrote.
    if (fromCache && !BuildOnce(path)) {
        state.SkipWithError("the map did not load");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!fromCache)
            fs::remove(benchlevel::CacheOf(path), ignored);
        SceneManager manager;
        VarnekMAPLoader loader(&manager, nullptr);
        auto scene = loader.LoadScene(FileName(path.c_str()));
        if (!scene) {
            state.SkipWithError("the map did not load");
            return;
        }
        SimScene* current = scene.get();
        manager.SetScene(std::move(scene));
        state.ResumeTiming();
        current->Build(&manager, &loader, FileName(path.c_str()), true);
        state.PauseTiming();
        manager.Clear();
        state.ResumeTiming();
    }
    if (!fs::exists(benchlevel::CacheOf(path)))
        state.SkipWithError("no cache was written");
    state.counters["bytes"] = static_cast<double>(
        fs::exists(benchlevel::CacheOf(path)) ? fs::file_size(benchlevel::CacheOf(path)) : 0);
    state.SetItemsProcessed(state.iterations() * rooms);
}

void BM_BuildFromMap(benchmark::State& state) {
    BuildRoad(state, false);
}
void BM_BuildFromCache(benchmark::State& state) {
    BuildRoad(state, true);
}
void BM_ReadCacheFile(benchmark::State& state) {
    Log().SetDebugOutput(false);
    const int rooms = static_cast<int>(state.range(0));
    const std::string path = benchlevel::GeneratedLevel(rooms);
    std::error_code ignored;
    fs::remove(benchlevel::CacheOf(path), ignored);
    if (path.empty() || !BuildOnce(path) || !fs::exists(benchlevel::CacheOf(path))) {
        state.SkipWithError("no cache was written");
        return;
    }
    const std::string cache = benchlevel::CacheOf(path);
    int64_t bytes = 0;
    for (auto _ : state) {
        const int fd = open(cache.c_str(), O_RDONLY | O_CLOEXEC);
        const off_t length = fd < 0 ? -1 : lseek(fd, 0, SEEK_END);
        if (length <= 0) {
            if (fd >= 0)
                close(fd);
            state.SkipWithError("the cache cannot be read");
            return;
        }
        lseek(fd, 0, SEEK_SET);
        std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(length)]);
        const ssize_t got = read(fd, buffer.get(), static_cast<size_t>(length));
        close(fd);
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
        if (got != length) {
            state.SkipWithError("the cache read short");
            return;
        }
        bytes += got;
    }
    state.SetBytesProcessed(bytes);
}

BENCHMARK(BM_BuildFromMap)->Arg(10)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFromCache)->Arg(10)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCacheFile)->Arg(10)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
