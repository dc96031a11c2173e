// Which room and which walkable level hold a point: the scene manager's queries over a level of
// 300 rooms (a 20 x 10 grid of ground rooms, 100 rooms above them, every room with a floor of
// two triangles and every third one with a raised level), against a plain loop that tests the
// same points against every room's box and every floor's rectangle in flat arrays.
#include "engine/scene/ModelFace.h"
#include "engine/sim/FloorTriangle.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "foundation/maths/Plane.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

// The 20 by 10 grid gives 200 ground rooms, numbered 0 to 199 row by row; the 100 upper rooms,
// numbered 200 to 299, sit over the first five rows.
constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr int kUpperRooms = 100;
constexpr float kRoomSize = 100.0f;
constexpr float kStorey = 100.0f;
constexpr int kPoints = 4096;

// A floor rectangle in x and z at height y, the flat copy of a level's two triangles.
struct FlatFloor {
    float x0, z0, x1, z1, y;
};
// The index of a FlatRoom in flatRooms equals its room number, because both are appended in the
// same call.
struct FlatRoom {
    Vector3 min, max;
    std::vector<FlatFloor> floors;
};

struct Level {
    Level() {
        auto scene = SceneManager::CreateScene("Scene0");
        int number = 0;
        // Example: column 3, row 2, storey 1 (room 243) gives x 300, z 200 and y 100, so the box
        // runs from (300, 90, 200) to (400, 200, 300). The floor is at 100 and, since 243 is a
        // multiple of 3, a raised level covers (320, 220) to (360, 260) at 140.
        auto addRoom = [&](int column, int row, int storey) {
            const float x = column * kRoomSize;
            const float z = row * kRoomSize;
            const float y = storey * kStorey;
            // The box reaches 10 below its floor and a full storey above it, so ground and upper
            // boxes overlap for y between 90 and 100.
            FlatRoom flat{{x, y - 10.0f, z}, {x + kRoomSize, y + kStorey, z + kRoomSize}, {}};
            flat.floors.push_back({x, z, x + kRoomSize, z + kRoomSize, y});
            if (number % 3 == 0)
                flat.floors.push_back({x + 20.0f, z + 20.0f, x + 60.0f, z + 60.0f, y + 40.0f});
            auto* room = new SimRoom;
            room->mBounds.min = flat.min;
            room->mBounds.max = flat.max;
            room->mScene = scene.get();
            int levelNumber = 0;
            for (const FlatFloor& floor : flat.floors)
                AddLevel(*room, floor, std::to_string(number) + "_" + std::to_string(levelNumber++));
            scene->mRooms.SetSize(scene->mRooms.Count() + 1);
            scene->mRooms[scene->mRooms.Count() - 1] = room;
            scene->EnterRoom(std::to_string(number).c_str(), room);
            flatRooms.push_back(flat);
            ++number;
        };
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
                addRoom(column, row, 0);
        for (int i = 0; i < kUpperRooms; ++i)
            addRoom(i % kColumns, i / kColumns, 1);
        // Moving the owning pointer leaves the scene object in place, so the mScene pointers taken
        // with scene.get() still point at it.
        manager.SetScene(std::move(scene));

        // The fixed seed gives the same points on every run. The ranges reach 50 units past the
        // grid sideways and 10 past the boxes below and above, so some points lie in no room.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> x(-50.0f, kColumns * kRoomSize + 50.0f);
        std::uniform_real_distribution<float> y(-20.0f, 2 * kStorey + 20.0f);
        std::uniform_real_distribution<float> z(-50.0f, kRows * kRoomSize + 50.0f);
        for (int i = 0; i < kPoints; ++i)
            points.emplace_back(x(random), y(random), z(random));
    }

    void AddLevel(SimRoom& room, const FlatFloor& floor, const std::string& name) {
        room.mLevels.SetSize(room.mLevels.Count() + 1);
        SimLevel& level = room.mLevels[room.mLevels.Count() - 1];
        level.mName = name.c_str();
        level.mRoom = &room;
        // Every level of the room, the new one included, is pointed at the room's one surface set.
        for (SimLevel& each : room.mLevels)
            each.mSurfaces = &room.mSurfaces;
        const Vector3 c[4] = {{floor.x0, floor.y, floor.z0},
                              {floor.x1, floor.y, floor.z0},
                              {floor.x1, floor.y, floor.z1},
                              {floor.x0, floor.y, floor.z1}};
        // Both corner orders split the rectangle along its diagonal from (x0, z0) to (x1, z1), and
        // each winds so that (b - a) x (c - a) points along +y, like the plane's normal.
        const int corners[2][3] = {{0, 2, 1}, {0, 3, 2}};
        for (const auto& tri : corners) {
            planes.emplace_back(Vector3(0, 1, 0), -floor.y);
            ModelFace& face = faces.emplace_back();
            for (int i = 0; i < 3; ++i)
                face.mCorners[i] = &corners3.emplace_back(c[tri[i]]);
            face.mPlane = &planes.back();
            GrowArray<FloorTriangle>& floors = room.mSurfaces.mFloors;
            floors.SetSize(floors.Count() + 1);
            // Each triangle is given its face and its own index in the room's floor array, and the
            // level lists that same index.
            floors[floors.Count() - 1].Set(&face, static_cast<uint16_t>(floors.Count() - 1));
            level.mFloors.Append(static_cast<uint16_t>(floors.Count() - 1));
        }
    }

    SceneManager manager;
    std::vector<FlatRoom> flatRooms;
    std::vector<Vector3> points;
    std::deque<Vector3> corners3;
    std::deque<Plane> planes;
    std::deque<ModelFace> faces;
};

// The level is built on the first call and shared by all three benchmarks; the call comes before
// each timing loop, so the build is not timed.
Level& TheLevel() {
    static Level level;
    return level;
}

void BM_FindRoomAt(benchmark::State& state) {
    Level& level = TheLevel();
    for (auto _ : state) {
        for (const Vector3& p : level.points)
            benchmark::DoNotOptimize(level.manager.FindRoomAt(p));
    }
    // Items are points, so the reported rate is in queries per second.
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_FindLevelAt(benchmark::State& state) {
    Level& level = TheLevel();
    for (auto _ : state) {
        for (const Vector3& p : level.points)
            benchmark::DoNotOptimize(level.manager.FindLevelAt(p));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// The baseline: every room's box, then every floor rectangle of a containing room, keeping the
// highest floor at or below the point (5 units of allowance).
void BM_PlainLoop(benchmark::State& state) {
    Level& level = TheLevel();
    for (auto _ : state) {
        for (const Vector3& p : level.points) {
            int best = -1;
            float bestHeight = 0.0f;
            for (size_t r = 0; r < level.flatRooms.size(); ++r) {
                const FlatRoom& room = level.flatRooms[r];
                // Neighbouring boxes share their faces, so a point on a shared face passes this
                // test for both rooms.
                if (p.x < room.min.x || p.x > room.max.x || p.y < room.min.y || p.y > room.max.y ||
                    p.z < room.min.z || p.z > room.max.z)
                    continue;
                for (const FlatFloor& f : room.floors) {
                    if (p.x < f.x0 || p.x > f.x1 || p.z < f.z0 || p.z > f.z1 || p.y - f.y < -5.0f)
                        continue;
                    // A strictly higher floor replaces the kept one. Example: (330, 95, 230) lies
                    // in ground room 43 (floor 0) and upper room 243, whose floor at 100 passes
                    // because 95 - 100 = -5 is not below -5. The raised level at 140 fails, so
                    // best ends as 243 at height 100.
                    if (best < 0 || f.y > bestHeight) {
                        best = static_cast<int>(r);
                        bestHeight = f.y;
                    }
                }
            }
            benchmark::DoNotOptimize(best);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(BM_PlainLoop);
BENCHMARK(BM_FindRoomAt);
BENCHMARK(BM_FindLevelAt);

} // namespace
