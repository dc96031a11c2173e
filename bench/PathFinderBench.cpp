// Route queries on one flat walkable level of scattered pillars with about 100, 300 and 1,000
// path nodes, by the path finder and by Boost Graph's A* over the same node graph with the same
// straight-line estimate. Items are routes. The baseline is the graph search alone: each pair's
// graph (the level's nodes, plus the start joined to the nodes it walks to and the nodes that see
// the goal joined to it) is built before timing with the path finder's own walk tests, so the
// timed Boost query does no walk test while the path finder does all of its own. Before timing,
// both must give every pair the same route length. So the ratio is the path finder's whole query,
// walk tests included, against Boost's graph search alone. Measured (release, one core, CPU time,
// medians of 5 interleaved repetitions): 0.65-0.7x at 108 nodes, 0.5-0.75x at 320, 0.35-0.45x at
// 984; three runs at load 8-13 (release build with GCC 12, one pinned core, medians of 3):
// 0.73-0.76x at 108, 0.66-0.71x at 320, 0.48-0.55x at 984. Then the navigation graph of
// generated room lines of 10, 50 and 300 rooms, beside reading their rooms' data from the map;
// items are rooms.

#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/GeneratedLevel.h"
#include "bench/LoadedLevel.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/ModelFace.h"
#include "engine/sim/NavigationQueries.h"
#include "engine/sim/PathFinder.h"
#include "engine/sim/RoomSurfaces.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "engine/sim/WallSegment.h"
#include "foundation/FileName.h"
#include "foundation/GameSettings.h"
#include "foundation/LogStream.h"
#include "foundation/maths/Plane.h"

namespace {

struct Tri {
    Vector3 v[3];
};

std::unique_ptr<KOBModel> FloorModel(float side) {
    const std::vector<Tri> triangles = {{{{0, 0, 0}, {side, 0, 0}, {side, 0, side}}},
                                        {{{0, 0, 0}, {side, 0, side}, {0, 0, side}}}};
    auto model = std::make_unique<KOBModel>();
    model->mVectors.SetSize(6);
    model->SetPlaneCount(2);
    model->SetFaceCount(2);
    for (uint32_t i = 0; i < 2; ++i) {
        for (int k = 0; k < 3; ++k)
            model->mVectors[static_cast<int32_t>(3 * i) + k] = triangles[i].v[k];
        model->mOwnPlanes[static_cast<int32_t>(i)] = Plane(Vector3(0, 1, 0), 0);
        ModelFace& face = *model->GetFace(i);
        for (int k = 0; k < 3; ++k)
            face.mVertexIndices[k] = static_cast<uint16_t>(3 * i + static_cast<uint32_t>(k));
        face.mPlaneIndex = static_cast<uint16_t>(i);
        face.mPartIndex = ModelFace::kNone;
        model->ResolveFace(face);
    }
    return model;
}

// A square floor with pillars on a lattice (every other slot), nodes at the pillars' corners.
struct PillarLevel {
    explicit PillarLevel(int pillarsPerSide) : scene("Bench") {
        const float cell = 160.0f;
        const float side = cell * static_cast<float>(2 * pillarsPerSide + 1);
        model = FloorModel(side);
        surfaces.mFloors.SetSize(2);
        for (int32_t i = 0; i < 2; ++i)
            surfaces.mFloors[i].Set(model->GetFace(static_cast<uint32_t>(i)), static_cast<uint16_t>(i));
        std::mt19937 random(5);
        for (int i = 0; i < pillarsPerSide; ++i) {
            for (int j = 0; j < pillarsPerSide; ++j) {
                if ((random() & 3) == 0)
                    continue;
                const float x0 = cell * static_cast<float>(2 * i + 1) + 50.0f,
                            z0 = cell * static_cast<float>(2 * j + 1) + 50.0f;
                AddWall(x0, z0, x0 + 60, z0, 0, -1);
                AddWall(x0 + 60, z0, x0 + 60, z0 + 60, 1, 0);
                AddWall(x0 + 60, z0 + 60, x0, z0 + 60, 0, 1);
                AddWall(x0, z0 + 60, x0, z0, -1, 0);
            }
        }
        level.mSurfaces = &surfaces;
        level.AddFloorTriangle(0);
        level.AddFloorTriangle(1);
        for (int32_t i = 0; i < surfaces.mWalls.Count(); ++i)
            level.mWalls.Append(static_cast<uint16_t>(i));
        level.BuildGrid();
        scene.GenerateLevelPathNodes(level, nullptr, nullptr);
        scene.ConnectLevelNodes(level);
        scene.CompactLevelNodes(level);
        this->side = side;
    }
    void AddWall(float ax, float az, float bx, float bz, float nx, float nz) {
        WallSegment wall;
        wall.SetFromBox(Vector3(ax, 0, az), Vector3(bx, 300, bz), Vector3(nx, 0, nz));
        surfaces.mWalls.Append(wall);
    }
    std::vector<std::pair<Vector3, Vector3>> Pairs(int count) const {
        std::mt19937 random(9);
        std::uniform_real_distribution<float> c(5.0f, side - 5.0f);
        std::vector<std::pair<Vector3, Vector3>> pairs;
        // Corners of cells between pillars, far apart so that routes turn.
        while (static_cast<int>(pairs.size()) < count) {
            const Vector3 a(c(random) * 0.25f + 10.0f, 0, c(random));
            const Vector3 b(side - 10.0f - c(random) * 0.25f, 0, c(random));
            pairs.emplace_back(a, b);
        }
        return pairs;
    }

    std::unique_ptr<KOBModel> model;
    RoomSurfaces surfaces;
    SimLevel level;
    SimScene scene;
    float side = 0.0f;
};

// Pillars per side for about 100, 300 and 1,000 nodes.
int PillarsFor(int nodes) {
    return nodes <= 100 ? 6 : nodes <= 300 ? 10 : 18;
}

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;

struct FoundGoal {};

struct GoalVisitor : boost::default_astar_visitor {
    std::size_t goal;
    template <class G>
    void examine_vertex(std::size_t v, const G&) {
        if (v == goal)
            throw FoundGoal{};
    }
};

// The straight-line distance to the goal, as the path finder estimates.
struct DistanceToGoal : boost::astar_heuristic<Graph, float> {
    const std::vector<Vector3>* positions = nullptr;
    Vector3 goal;
    float operator()(std::size_t v) const { return std::sqrt(((*positions)[v] - goal).LengthSquared()); }
};

float Distance(const Vector3& a, const Vector3& b) {
    return std::sqrt((a - b).LengthSquared());
}

// The path finder's test of a straight walk on the level.
bool ClearWalk(const Vector3& a, const Vector3& b, SimLevel& level) {
    bool crossed = false;
    return !WalkTest(a, b, &level, GameSettings::Instance().mCharacterRadius, 180.0f, crossed) &&
           level.LevelAcross(a, b) == &level;
}

// One pair's graph: nodes 0..n-1 are the level's, n the start, n + 1 the goal. Made in place and
// never copied.
struct PairGraph {
    explicit PairGraph(std::size_t nodes) : graph(nodes), positions(nodes) {}
    Graph graph;
    std::vector<Vector3> positions;
};

std::unique_ptr<PairGraph> MakePairGraph(SimLevel& level, const Vector3& a, const Vector3& b) {
    const std::size_t n = static_cast<std::size_t>(level.PathNodeCount());
    auto made = std::make_unique<PairGraph>(n + 2);
    PairGraph& pair = *made;
    for (std::size_t i = 0; i < n; ++i) {
        pair.positions[i] = level.mPathNodes[i].mPosition;
        for (const PathNeighbour& entry : level.mPathNodes[i].mNeighbours)
            boost::add_edge(i, static_cast<std::size_t>(entry.mNode), entry.mCost, pair.graph);
        if (ClearWalk(a, pair.positions[i], level))
            boost::add_edge(n, i, Distance(a, pair.positions[i]), pair.graph);
        if (ClearWalk(b, pair.positions[i], level))
            boost::add_edge(i, n + 1, Distance(pair.positions[i], b), pair.graph);
    }
    if (ClearWalk(a, b, level))
        boost::add_edge(n, n + 1, Distance(a, b), pair.graph);
    pair.positions[n] = a;
    pair.positions[n + 1] = b;
    return made;
}

// The route length, or -1 when there is none.
float BoostRoute(PairGraph& pair, std::vector<std::size_t>& predecessors, std::vector<float>& distances) {
    const std::size_t n = pair.positions.size() - 2;
    DistanceToGoal estimate;
    estimate.positions = &pair.positions;
    estimate.goal = pair.positions[n + 1];
    GoalVisitor visitor;
    visitor.goal = n + 1;
    try {
        boost::astar_search(
            pair.graph, n, estimate,
            boost::predecessor_map(predecessors.data()).distance_map(distances.data()).visitor(visitor));
    } catch (const FoundGoal&) {
        return distances[n + 1];
    }
    return -1.0f;
}

float PlanLength(const PathPlan& plan) {
    float length = 0.0f;
    for (int k = 1; k < plan.Count(); ++k)
        length += Distance(plan[k - 1].mPosition, plan[k].mPosition);
    return length;
}

// The path finder's route length, or -1 when there is none.
float PathFinderRoute(PathFinder& finder, SimLevel& level, const Vector3& a, const Vector3& b) {
    float length = -1.0f;
    if (finder.FindPath(a, b, &level, &level)) {
        const std::unique_ptr<PathPlan> plan = finder.TakeStartPath();
        length = plan != nullptr ? PlanLength(*plan) : -1.0f;
    }
    finder.Stop();
    return length;
}

void BM_PathFinderRoutes(benchmark::State& state) {
    Log().SetDebugOutput(false);
    PillarLevel world(PillarsFor(static_cast<int>(state.range(0))));
    const auto pairs = world.Pairs(64);
    PathFinder finder(world.scene);
    int64_t routes = 0;
    std::size_t k = 0;
    for (auto _ : state) {
        const auto& [a, b] = pairs[k++ % pairs.size()];
        const bool found = finder.FindPath(a, b, &world.level, &world.level);
        benchmark::DoNotOptimize(found);
        finder.Stop();
        ++routes;
    }
    state.counters["nodes"] = world.level.PathNodeCount();
    state.SetItemsProcessed(routes);
}
BENCHMARK(BM_PathFinderRoutes)->Arg(100)->Arg(300)->Arg(1000);

void BM_BoostAStarRoutes(benchmark::State& state) {
    Log().SetDebugOutput(false);
    PillarLevel world(PillarsFor(static_cast<int>(state.range(0))));
    const auto pairs = world.Pairs(64);
    SimLevel& level = world.level;
    const std::size_t n = static_cast<std::size_t>(level.PathNodeCount());
    std::vector<std::unique_ptr<PairGraph>> graphs;
    std::vector<std::size_t> predecessors(n + 2);
    std::vector<float> distances(n + 2);
    PathFinder finder(world.scene);
    for (const auto& [a, b] : pairs) {
        graphs.push_back(MakePairGraph(level, a, b));
        const float expected = PathFinderRoute(finder, level, a, b);
        const float got = BoostRoute(*graphs.back(), predecessors, distances);
        if ((expected < 0.0f) != (got < 0.0f) ||
            std::fabs(expected - got) > 1e-4f * std::max(1.0f, expected)) {
            state.SkipWithError("Boost and the path finder disagree on a route's length");
            return;
        }
    }
    int64_t routes = 0;
    std::size_t k = 0;
    for (auto _ : state) {
        const float length = BoostRoute(*graphs[k++ % graphs.size()], predecessors, distances);
        benchmark::DoNotOptimize(length);
        ++routes;
    }
    state.counters["nodes"] = static_cast<double>(n);
    state.SetItemsProcessed(routes);
}
BENCHMARK(BM_BoostAStarRoutes)->Arg(100)->Arg(300)->Arg(1000);

// Rooms read from the map; with build, also their navigation graph.
void LoadRooms(benchmark::State& state, bool build) {
    Log().SetDebugOutput(false);
    const int rooms = static_cast<int>(state.range(0));
    const std::string path = benchlevel::GeneratedLevel(rooms);
    if (path.empty()) {
        state.SkipWithError("generate_level.py failed");
        return;
    }
    int64_t items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SceneManager manager;
        VarnekMAPLoader loader(&manager, nullptr);
        SimScene* current = benchlevel::LoadIntoManager(manager, loader, path);
        if (current == nullptr) {
            state.SkipWithError("the map did not load");
            return;
        }
        state.ResumeTiming();
        if (!build)
            loader.LoadSimData(current);
        state.PauseTiming();
        if (build) {
            loader.LoadSimData(current);
            current->PlaceObjectsInRooms(manager);
            state.ResumeTiming();
            current->GenerateNavigationGraph(&manager);
            state.PauseTiming();
        }
        manager.Clear();
        state.ResumeTiming();
        items += rooms;
    }
    state.SetItemsProcessed(items);
}

void BM_ReadRoomData(benchmark::State& state) {
    LoadRooms(state, false);
}
BENCHMARK(BM_ReadRoomData)->Arg(10)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_GenerateNavigationGraph(benchmark::State& state) {
    LoadRooms(state, true);
}
BENCHMARK(BM_GenerateNavigationGraph)->Arg(10)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
