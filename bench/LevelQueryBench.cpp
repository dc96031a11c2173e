// Floor-below and circle-collision queries of one walkable level through its room grid, beside a
// brute-force search over every floor triangle and every wall of the level (the same tests, no
// grid). Items are probe points (floor below) or moves (collision). The level: a 1600 x 1600
// floor of 512 triangles with a second storey of 128 more over a quarter of it, and 260 walls in
// rows across it, so that a 16 x 16 grid holds a few of each per cell.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/KOBModel.h"
#include "engine/scene/ModelFace.h"
#include "engine/sim/FloorTriangle.h"
#include "engine/sim/RoomSurfaces.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/WallSegment.h"
#include "foundation/FastSqrt.h"
#include "foundation/GameSettings.h"
#include "foundation/maths/Plane.h"

namespace {

// The floor is 1600 units square in 16 squares a side, 100 units each.
constexpr float kSide = 1600.0f;
constexpr int kSquares = 16;

struct Tri {
    Vector3 v[3];
};

// Each triangle gets three vectors of its own, not shared; indices are 16-bit, so at most 21845
// triangles fit, and here 640 use 1920.
std::unique_ptr<KOBModel> FaceModel(const std::vector<Tri>& triangles) {
    auto model = std::make_unique<KOBModel>();
    const int32_t count = static_cast<int32_t>(triangles.size());
    model->mVectors.SetSize(3 * count);
    model->SetPlaneCount(static_cast<uint32_t>(count));
    model->SetFaceCount(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const Tri& t = triangles[static_cast<std::size_t>(i)];
        for (int k = 0; k < 3; ++k)
            model->mVectors[3 * i + k] = t.v[k];
        // Every floor here is flat.
        model->mOwnPlanes[i] = Plane(Vector3(0.0f, 1.0f, 0.0f), -t.v[0].y);
        ModelFace& face = *model->GetFace(static_cast<uint32_t>(i));
        for (int k = 0; k < 3; ++k)
            face.mVertexIndices[k] = static_cast<uint16_t>(3 * i + k);
        face.mPlaneIndex = static_cast<uint16_t>(i);
        face.mPartIndex = ModelFace::kNone;
        // Called after the face's indices and plane are set.
        model->ResolveFace(face);
    }
    return model;
}

// n x n squares, two triangles each, so 2n² triangles: 16 gives 512 on the ground; 8 over 800 from
// (200, 200) at y = 300 gives 128, covering x and z from 200 to 1000.
void AddSquares(std::vector<Tri>& out, float x0, float z0, float side, int n, float y) {
    const float step = side / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const float x = x0 + step * static_cast<float>(i);
            const float z = z0 + step * static_cast<float>(j);
            out.push_back({{Vector3(x, y, z), Vector3(x + step, y, z), Vector3(x + step, y, z + step)}});
            out.push_back({{Vector3(x, y, z), Vector3(x + step, y, z + step), Vector3(x, y, z + step)}});
        }
    }
}

WallSegment MakeWall(Vector2 a, Vector2 b, float bottom, float top) {
    const Vector2 along = b - a;
    // The normal below is along turned a quarter turn in the xz plane and divided by length, so
    // length must be non-zero; every wall here is 50 long.
    const float length = std::sqrt(along.x * along.x + along.y * along.y);
    WallSegment wall;
    wall.SetFromBox(Vector3(a.x, bottom, a.y), Vector3(b.x, top, b.y),
                    Vector3(-along.y / length, 0.0f, along.x / length));
    return wall;
}

struct BenchLevel {
    BenchLevel() {
        // The square-root tables are set up before the floors, walls and grid below are built.
        InitSqrtTables();
        std::vector<Tri> floors;
        AddSquares(floors, 0.0f, 0.0f, kSide, kSquares, 0.0f);
        AddSquares(floors, 200.0f, 200.0f, kSide / 2, kSquares / 2, 300.0f);
        model = FaceModel(floors);
        surfaces.mFloors.SetSize(static_cast<int32_t>(floors.size()));
        for (int32_t i = 0; i < surfaces.mFloors.Count(); ++i)
            surfaces.mFloors[i].Set(model->GetFace(static_cast<uint32_t>(i)), static_cast<uint16_t>(i));

        std::vector<WallSegment> walls;
        // Rows of short walls, alternately along x and along z, some low, some hanging high.
        for (int row = 0; row < 13; ++row) {
            for (int k = 0; k < 20; ++k) {
                const float x = 40.0f + 78.0f * static_cast<float>(k);
                const float z = 60.0f + 120.0f * static_cast<float>(row);
                // k = 3, 10, 17 hang from 250; k = 1, 6, 11, 16 are low with top 40; the two sets
                // never overlap.
                const float bottom = (k % 7 == 3) ? 250.0f : 0.0f;
                const float top = (k % 5 == 1) ? 40.0f : 400.0f;
                walls.push_back(row % 2 == 0 ? MakeWall({x, z}, {x + 50.0f, z}, bottom, top)
                                             : MakeWall({x, z}, {x, z + 50.0f}, bottom, top));
            }
        }
        surfaces.mWalls.SetSize(static_cast<int32_t>(walls.size()));
        for (int32_t i = 0; i < surfaces.mWalls.Count(); ++i)
            surfaces.mWalls[i] = walls[static_cast<std::size_t>(i)];

        // The surfaces are set before triangles and walls are added, and BuildGrid runs last,
        // after every floor and wall is registered.
        level.mSurfaces = &surfaces;
        for (int32_t i = 0; i < surfaces.mFloors.Count(); ++i)
            level.AddFloorTriangle(static_cast<uint16_t>(i));
        for (int32_t i = 0; i < surfaces.mWalls.Count(); ++i)
            level.mWalls.Append(static_cast<uint16_t>(i));
        level.BuildGrid();

        // Probe points and moves from a fixed linear congruential sequence.
        uint32_t seed = 12345u;
        auto next = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            // Top 24 bits of the state over 2^24, so each value lies in [0, 1).
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < 4096; ++i) {
            // Height 10 is above the ground and under the upper storey; 350 is above both, so
            // inside the 200 to 1000 square its floor below is the storey at 300.
            const Vector3 p(next() * kSide, next() < 0.5f ? 10.0f : 350.0f, next() * kSide);
            probes.push_back(p);
            const float angle = next() * 6.2831853f;
            // Each start lies 20 to 120 units behind its probe in a random direction at the same
            // height, giving a move to test.
            const float length = 20.0f + next() * 100.0f;
            starts.emplace_back(p.x - std::cos(angle) * length, p.y, p.z - std::sin(angle) * length);
        }
    }

    std::unique_ptr<KOBModel> model;
    RoomSurfaces surfaces;
    SimLevel level;
    std::vector<Vector3> probes;
    std::vector<Vector3> starts;
};

BenchLevel& Level() {
    static BenchLevel level;
    return level;
}

void BM_FindFloorBelow(benchmark::State& state) {
    BenchLevel& b = Level();
    std::size_t i = 0;
    for (auto _ : state) {
        float height = 0.0f;
        FloorTriangle* triangle = nullptr;
        benchmark::DoNotOptimize(b.level.FindFloorBelow(b.probes[i], height, triangle));
        benchmark::DoNotOptimize(height);
        // Cycles through all 4096 probes so the grid sees a spread of cells, not one cached point.
        i = (i + 1) % b.probes.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindFloorBelow);

// Every floor of the level: the highest at or below the point.
void BM_FindFloorBelowBruteForce(benchmark::State& state) {
    BenchLevel& b = Level();
    std::size_t i = 0;
    for (auto _ : state) {
        const Vector3& p = b.probes[i];
        // The lowest finite float, so any floor height beats it; found stays null when no floor
        // lies at or below the point.
        float best = -3.4028235e38f;
        const FloorTriangle* found = nullptr;
        for (int32_t k = 0; k < b.level.mFloors.Count(); ++k) {
            const FloorTriangle& t = b.surfaces.mFloors[b.level.mFloors[k]];
            if (!t.ContainsXZ(p))
                continue;
            const float h = t.HeightAt(Vector2(p.x, p.z));
            // Keeps the highest floor at or below the probe: at y = 350 over the storey, 300 wins
            // over 0.
            if (h <= p.y && h > best) {
                best = h;
                found = &t;
            }
        }
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(best);
        i = (i + 1) % b.probes.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindFloorBelowBruteForce);

void BM_CollideCircle(benchmark::State& state) {
    BenchLevel& b = Level();
    const float radius = GameSettings::Instance().mCharacterRadius;
    std::size_t i = 0;
    for (auto _ : state) {
        // Copied each iteration so anything CollideCircle does to it never carries into the probe
        // list.
        Vector3 position = b.probes[i];
        benchmark::DoNotOptimize(b.level.CollideCircle(b.starts[i], position, radius, 180.0f, false, false));
        i = (i + 1) % b.probes.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CollideCircle);

// Every wall of the level with the same height and flag tests.
void BM_CollideCircleBruteForce(benchmark::State& state) {
    BenchLevel& b = Level();
    const float radius = GameSettings::Instance().mCharacterRadius;
    const float step = GameSettings::Instance().mMaxStepHeight;
    std::size_t i = 0;
    for (auto _ : state) {
        const Vector3& position = b.probes[i];
        const Vector2 previous(b.starts[i].x, b.starts[i].z);
        bool stopped = false;
        // Stops at the first wall that reports a collision.
        for (int32_t k = 0; k < b.level.mWalls.Count() && !stopped; ++k) {
            WallSegment& wall = b.surfaces.mWalls[b.level.mWalls[k]];
            if ((wall.mFlags & WallSegment::kNoCollision) != 0)
                continue;
            // Written as negated comparisons so a NaN height skips the wall; 180 is the height
            // passed to CollideCircle; at y = 10 a wall with bottom 250 is skipped (190 is not
            // above 250), while at y = 350 it is tested.
            if (!(position.y + 180.0f > wall.Bottom()) || !(position.y + step < wall.Top()))
                continue;
            // A fresh point for each wall, so one wall's push never shifts the test against the
            // next.
            Vector2 p(position.x, position.z);
            stopped = wall.Collide(previous, p, radius, 0);
        }
        benchmark::DoNotOptimize(stopped);
        i = (i + 1) % b.probes.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CollideCircleBruteForce);

} // namespace
