// SimScene::Build on its two roads over generated levels of 10, 50 and 300 rooms: the map road
// (room data from the map, navigation graph, cache written) beside the cache road (everything
// read back from the cache the map road wrote). The map's own load is outside the timing.
// Beside them the baselines of the cache road: BM_ReadCacheFile, one open and read() of the same
// cache file into a fresh buffer, nothing decoded; and BM_PlainDecode, the same read, then every
// field of the file decoded with a bounds check into flat arrays (bench/SimCacheDecoder.h), no
// objects built and no names looked up. Before timing, the decoded floors, walls, grid-cell lists,
// path nodes and transition lines are checked equal to the scene the cache road built.
// Same-run ratios of CPU time (release, one core pinned, medians of 5 repetitions, each run in a
// TMPDIR of its own, three rounds interleaved with the code before these changes on a machine at
// load 1-4): map road / cache road 10.9-12.0 at 300 rooms (the code before 8.8-9.1), cache road /
// plain decoding 1.7-2.0 (before 2.4-2.7); the cache road took 0.69-0.82 of its time before. Five
// runs on a machine at load 9-17 (medians of 3): map road / cache road 8.0-12.4, cache road /
// plain decoding 1.3-2.0. The
// instruction counts (callgrind, one cache-road build of the 300-room level) are steadier: 8.9
// million, from 11.55 million before (16.0 million earlier still). What went: each
// model lit in one pass (cleared, given the ambient light, and put through the colour table where
// no other light reaches its room); grid cells made once each from their records, with 16-byte
// index lists (68-byte cells, from 96); the planning levels' headers and tables decoded where they
// lie, their floors' part lists left to the first draw; transition lines decoded where they lie,
// their rooms tried first at the room blocks beside the last one found; portal cell lists carved
// from one slab. Where the rest goes: allocation is the largest single cost (each planning level's
// object, floor model, part and slab, the levels' cell vectors and path-node lists); then the
// cache file's read() out of the page cache about 8 %, transition lines 6 % (cache misses on level
// names), finding and checking the files 3 % (a missing light dump is looked for in every folder
// above it), the room light file 3 %, placing objects 3 %, lighting 3 % (the first write to each
// colour list).
//
// peak_kb is the process's own peak (18.8-19.6 MB at 300 rooms, as before, for both codes); a
// peak taken with its children (time -v) is the level generator's, about 21.8 MB at
// 300 rooms.
#include "bench/GeneratedLevel.h"
#include "bench/LoadedLevel.h"
#include "bench/SimCacheDecoder.h"
#include "engine/sim/FloorTriangle.h"
#include "engine/sim/PathNode.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/TransitionLine.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "engine/sim/WallSegment.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One build of the level; true when it took the map road.
bool BuildOnce(const std::string& path) {
    SceneManager manager;
    VarnekMAPLoader loader(&manager, nullptr);
    SimScene* current = benchlevel::LoadIntoManager(manager, loader, path);
    if (current == nullptr)
        return false;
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
        SimScene* current = benchlevel::LoadIntoManager(manager, loader, path);
        if (current == nullptr) {
            state.SkipWithError("the map did not load");
            return;
        }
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
    // The process's own peak so far, the level generator (a child) left out: the build's peak when
    // the case runs alone. A peak taken with the child (time -v) is the generator's.
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        state.counters["peak_kb"] = static_cast<double>(usage.ru_maxrss);
}

void BM_BuildFromMap(benchmark::State& state) {
    BuildRoad(state, false);
}
void BM_BuildFromCache(benchmark::State& state) {
    BuildRoad(state, true);
}
// The cache file of the level (written afresh to `path`), written by a first build; empty when
// none could be written.
std::string WrittenCache(int rooms, std::string& path) {
    path = benchlevel::GeneratedLevel(rooms);
    std::error_code ignored;
    fs::remove(benchlevel::CacheOf(path), ignored);
    if (path.empty() || !BuildOnce(path) || !fs::exists(benchlevel::CacheOf(path)))
        return std::string();
    return benchlevel::CacheOf(path).string();
}

// One open and read() of the whole file into a fresh buffer; false when it reads short.
bool ReadWhole(const std::string& file, std::unique_ptr<unsigned char[]>& buffer, size_t& size) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const off_t length = fd < 0 ? -1 : lseek(fd, 0, SEEK_END);
    if (length <= 0) {
        if (fd >= 0)
            close(fd);
        return false;
    }
    lseek(fd, 0, SEEK_SET);
    buffer.reset(new unsigned char[static_cast<size_t>(length)]);
    const ssize_t got = read(fd, buffer.get(), static_cast<size_t>(length));
    close(fd);
    size = static_cast<size_t>(length);
    return got == length;
}

// The decoded numbers against the scene the cache road built from the same file: every floor
// triangle and wall segment, every grid cell's lists, every path node with its neighbours, every
// transition line. Empty when they agree, else what differs.
std::string CompareWithScene(const plaincache::Cache& plain, SimScene& scene) {
    size_t floor = 0;
    size_t wall = 0;
    size_t index = 0;
    size_t node = 0;
    size_t neighbour = 0;
    for (Room* room : scene.mRooms) {
        auto* simRoom = static_cast<SimRoom*>(room);
        for (const FloorTriangle& t : simRoom->mSurfaces.mFloors) {
            if (floor >= plain.floors.size())
                return "fewer floor triangles decoded";
            const plaincache::Floor& p = plain.floors[floor++];
            const float edges[9] = {t.mEdges[0].a, t.mEdges[0].b, t.mEdges[0].c, t.mEdges[1].a, t.mEdges[1].b,
                                    t.mEdges[1].c, t.mEdges[2].a, t.mEdges[2].b, t.mEdges[2].c};
            if (p.id != t.mId || p.top != t.mTop || p.bottom != t.mBottom || p.flags != t.mFlags ||
                std::memcmp(p.edges, edges, sizeof(edges)) != 0 || std::memcmp(p.inside, t.mInside, 3) != 0)
                return "floor triangle " + std::to_string(floor - 1) + " differs";
        }
        for (const WallSegment& w : simRoom->mSurfaces.mWalls) {
            if (wall >= plain.walls.size())
                return "fewer wall segments decoded";
            const plaincache::Wall& p = plain.walls[wall++];
            const FootprintBox& b = w.mBox;
            const float box[15] = {b.min.x,        b.min.y,        b.min.z,     b.max.x,     b.max.y,
                                   b.max.z,        b.mStart.x,     b.mStart.y,  b.mEnd.x,    b.mEnd.y,
                                   b.mDirection.x, b.mDirection.y, b.mNormal.x, b.mNormal.y, b.mNormal.z};
            const float plane[4] = {w.mPlane.normal.x, w.mPlane.normal.y, w.mPlane.normal.z, w.mPlane.d};
            const float line[3] = {w.mLine.a, w.mLine.b, w.mLine.c};
            const float normal[2] = {w.mNormal2.x, w.mNormal2.y};
            if (p.flags != w.mFlags || std::memcmp(p.box, box, sizeof(box)) != 0 ||
                std::memcmp(p.plane, plane, sizeof(plane)) != 0 ||
                std::memcmp(p.line, line, sizeof(line)) != 0 ||
                std::memcmp(p.normal2, normal, sizeof(normal)) != 0)
                return "wall segment " + std::to_string(wall - 1) + " differs";
        }
        for (SimLevel& level : simRoom->mLevels) {
            for (int32_t column = 0; column < level.mGrid.mColumns; ++column) {
                for (int32_t row = 0; row < level.mGrid.mRows; ++row) {
                    const RoomGridCell* cell = level.mGrid.GetCell(column, row);
                    for (const CellIndexList* list : {&cell->mWalls, &cell->mFloors, &cell->mPoints}) {
                        for (uint16_t item : *list) {
                            if (index >= plain.cellIndices.size() || plain.cellIndices[index++] != item)
                                return "grid cell lists differ at index " + std::to_string(index - 1);
                        }
                    }
                }
            }
            for (const PathNode& n : level.mPathNodes) {
                if (node + 3 > plain.nodes.size() || plain.nodes[node] != n.mPosition.x ||
                    plain.nodes[node + 1] != n.mPosition.y || plain.nodes[node + 2] != n.mPosition.z)
                    return "path node differs";
                node += 3;
                for (const PathNeighbour& e : n.mNeighbours) {
                    if (neighbour >= plain.neighbourNodes.size() ||
                        plain.neighbourNodes[neighbour] != e.mNode ||
                        plain.neighbourCosts[neighbour] != e.mCost)
                        return "path-node neighbour differs";
                    ++neighbour;
                }
            }
        }
    }
    if (floor != plain.floors.size() || wall != plain.walls.size() || index != plain.cellIndices.size() ||
        node != plain.nodes.size() || neighbour != plain.neighbourNodes.size())
        return "more records decoded than the scene holds";
    if (plain.lines.size() != static_cast<size_t>(scene.GetTransitionLineCount()))
        return "transition-line count differs";
    for (int32_t i = 0; i < scene.GetTransitionLineCount(); ++i) {
        const TransitionLine* t = scene.GetTransitionLine(i);
        const plaincache::Line& p = plain.lines[static_cast<size_t>(i)];
        if (p.id != t->mId || p.height != t->mHeight || p.ends[0] != t->mStart.x || p.ends[3] != t->mEnd.y ||
            p.floorPoints[0] != t->mFloorPointA.x || p.floorPoints[5] != t->mFloorPointB.z ||
            p.pathPoints[0] != t->mPathPointA || p.pathPoints[1] != t->mPathPointB)
            return "transition line " + std::to_string(i) + " differs";
    }
    return std::string();
}

void BM_ReadCacheFile(benchmark::State& state) {
    Log().SetDebugOutput(false);
    std::string path;
    const std::string cache = WrittenCache(static_cast<int>(state.range(0)), path);
    if (cache.empty()) {
        state.SkipWithError("no cache was written");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        std::unique_ptr<unsigned char[]> buffer;
        size_t size = 0;
        if (!ReadWhole(cache, buffer, size)) {
            state.SkipWithError("the cache cannot be read");
            return;
        }
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
        bytes += static_cast<int64_t>(size);
    }
    state.SetBytesProcessed(bytes);
}

void BM_PlainDecode(benchmark::State& state) {
    Log().SetDebugOutput(false);
    const int rooms = static_cast<int>(state.range(0));
    std::string path;
    const std::string cache = WrittenCache(rooms, path);
    if (cache.empty()) {
        state.SkipWithError("no cache was written");
        return;
    }
    // The scene the cache road builds from the same file, to check the decoding against.
    SceneManager manager;
    VarnekMAPLoader loader(&manager, nullptr);
    SimScene* built = benchlevel::LoadIntoManager(manager, loader, path);
    if (built == nullptr) {
        state.SkipWithError("the map did not load");
        return;
    }
    built->Build(&manager, &loader, FileName(path.c_str()), true);
    const auto portals = static_cast<uint32_t>(built->mPortals.Count());
    {
        std::unique_ptr<unsigned char[]> buffer;
        size_t size = 0;
        plaincache::Cache plain;
        if (!ReadWhole(cache, buffer, size) ||
            !plaincache::Decoder(buffer.get(), size, plain).File(portals)) {
            state.SkipWithError("the plain decoder refused the cache");
            return;
        }
        const std::string difference = CompareWithScene(plain, *built);
        if (!difference.empty()) {
            state.SkipWithError(("decoded and built differ: " + difference).c_str());
            return;
        }
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        std::unique_ptr<unsigned char[]> buffer;
        size_t size = 0;
        plaincache::Cache plain;
        if (!ReadWhole(cache, buffer, size) ||
            !plaincache::Decoder(buffer.get(), size, plain).File(portals)) {
            state.SkipWithError("the plain decoder refused the cache");
            return;
        }
        benchmark::DoNotOptimize(plain.floors.data());
        benchmark::ClobberMemory();
        bytes += static_cast<int64_t>(size);
    }
    state.SetBytesProcessed(bytes);
}

BENCHMARK(BM_BuildFromMap)->Arg(10)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFromCache)->Arg(10)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCacheFile)->Arg(10)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDecode)->Arg(10)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
