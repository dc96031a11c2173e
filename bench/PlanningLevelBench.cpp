// The planning levels of a generated level read back from their cache bytes, as the cache road
// reads them (SimRoom::ReadPlanningLevels: each level made, read and checked finite), with the
// heap allocations per level. The bytes are the ones the map road wrote for every room, taken
// from the scene after a build, so the floor models, line meshes and icons are the real ones.
// Baseline in the same run: BM_CopyPlanningLevelBytes, one copy of the same bytes per room.
// Figures (release, one core pinned, medians of 5, three rounds interleaved with the code before on
// a machine at load 2-3): 6 allocations a level, from 8, since the floor model read from the cache
// leaves its part vertex lists to the floor's first use; its headers and tables are decoded where
// they lie, through one reader per body, and carving a table from the slab takes no atomic
// operation. Reading all levels 37-38 times the copy, from 45-47 (new / old 0.81-0.83). Earlier:
// 8 allocations from 23 (line meshes' draw lists left to the first draw, tables in one slab).
#include "bench/AllocationCounting.h"
#include "bench/GeneratedLevel.h"
#include "bench/LoadedLevel.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/BoundedReader.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"
#include "foundation/MemoryStreamBuffer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every room's planning-level section, as the cache holds it; empty when the level did not build.
std::vector<std::string> PlanningSections(int rooms) {
    std::vector<std::string> sections;
    const std::string path = benchlevel::GeneratedLevel(rooms);
    if (path.empty())
        return sections;
    SceneManager manager;
    VarnekMAPLoader loader(&manager, nullptr);
    SimScene* scene = benchlevel::LoadIntoManager(manager, loader, path);
    if (scene == nullptr)
        return sections;
    scene->Build(&manager, &loader, FileName(path.c_str()), true);
    for (Room* room : scene->mRooms) {
        std::ostringstream out(std::ios::binary);
        if (!static_cast<SimRoom*>(room)->WritePlanningLevels(out))
            return {};
        sections.push_back(out.str());
    }
    manager.Clear();
    return sections;
}

void BM_ReadPlanningLevels(benchmark::State& state) {
    Log().SetDebugOutput(false);
    const std::vector<std::string> sections = PlanningSections(static_cast<int>(state.range(0)));
    if (sections.empty()) {
        state.SkipWithError("the level did not build");
        return;
    }
    uint64_t levels = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<SimRoom> rooms(sections.size());
        state.ResumeTiming();
        const uint64_t before = benchalloc::Count();
        for (std::size_t i = 0; i < sections.size(); ++i) {
            MemoryStreamBuffer buffer(sections[i].data(), static_cast<uint32_t>(sections[i].size()));
            std::istream in(&buffer);
            BoundedReader reader(in);
            if (!rooms[i].ReadPlanningLevels(reader)) {
                state.SkipWithError("a planning level did not read");
                return;
            }
            levels += rooms[i].mPlanningHeights.Count();
        }
        allocations += benchalloc::Count() - before;
        state.PauseTiming();
        rooms.clear();
        state.ResumeTiming();
    }
    state.counters["allocs_per_level"] = levels == 0 ? 0.0 : static_cast<double>(allocations) / levels;
    state.SetItemsProcessed(static_cast<int64_t>(levels));
}

void BM_CopyPlanningLevelBytes(benchmark::State& state) {
    Log().SetDebugOutput(false);
    const std::vector<std::string> sections = PlanningSections(static_cast<int>(state.range(0)));
    if (sections.empty()) {
        state.SkipWithError("the level did not build");
        return;
    }
    uint64_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& section : sections) {
            std::vector<char> copy(section.size());
            std::memcpy(copy.data(), section.data(), section.size());
            benchmark::DoNotOptimize(copy.data());
            bytes += section.size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

} // namespace

BENCHMARK(BM_ReadPlanningLevels)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyPlanningLevelBytes)->Arg(300)->Unit(benchmark::kMicrosecond);
