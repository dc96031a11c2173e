// The map road of SimScene::Build on generated levels of 10, 50 and 300 rooms in a line
// (sampledata/generate_level.py): every room's record read, its model consolidated into floors and
// walls, its levels' grids, the light dump, the floor plans and the navigation graph; beside it
// the part this build adds before the graph (room records with consolidation and grids, then the
// floor plans). The baseline in the same run is the map loader's read of the same file alone. Items are
// rooms, so the per-item time is the time per room and its growth from 10 to 300 rooms shows how the build
// scales.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/GeneratedLevel.h"
#include "bench/LoadedLevel.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"

namespace {

enum class Road { LoadOnly, RoomsAndFloorPlans, Build };

void Run(benchmark::State& state, Road road) {
    Log().SetDebugOutput(false);
    const int rooms = static_cast<int>(state.range(0));
    const std::string path = benchlevel::GeneratedLevel(rooms);
    if (path.empty()) {
        state.SkipWithError("generate_level.py failed");
        return;
    }
    int64_t items = 0;
    for (auto _ : state) {
        SceneManager manager;
        VarnekMAPLoader loader(&manager, nullptr);
        if (road != Road::LoadOnly)
            state.PauseTiming();
        SimScene* current = benchlevel::LoadIntoManager(manager, loader, path);
        if (current == nullptr) {
            state.SkipWithError("the map did not load");
            break;
        }
        if (road == Road::Build) {
            // The last build's cache would send this one down the cache road.
            std::error_code ignored;
            std::filesystem::remove(benchlevel::CacheOf(path), ignored);
            state.ResumeTiming();
            current->Build(&manager, &loader, FileName(path.c_str()), true);
        } else if (road == Road::RoomsAndFloorPlans) {
            state.ResumeTiming();
            loader.LoadSimData(current);
            for (Room* room : current->mRooms)
                static_cast<SimRoom*>(room)->BuildFloorPlan();
        }
        state.PauseTiming();
        manager.Clear();
        state.ResumeTiming();
        items += rooms;
    }
    state.SetItemsProcessed(items);
}

void BM_MapLoadBaseline(benchmark::State& state) {
    Run(state, Road::LoadOnly);
}
BENCHMARK(BM_MapLoadBaseline)->Arg(10)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_RoomsAndFloorPlans(benchmark::State& state) {
    Run(state, Road::RoomsAndFloorPlans);
}
BENCHMARK(BM_RoomsAndFloorPlans)->Arg(10)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_BuildMapRoad(benchmark::State& state) {
    Run(state, Road::Build);
}
BENCHMARK(BM_BuildMapRoad)->Arg(10)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
