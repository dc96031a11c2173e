#include "engine/scene/LitModel.h"
#include "engine/scene/ModelMesh.h"
#include "engine/sim/PlanningLevel.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "engine/sim/WallSegment.h"
#include "foundation/FileName.h"
#include "tests/sim/SimFixtures.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// The sample level loaded and built from its map, with the build's log.
class SampleConsolidation : public ::testing::Test {
protected:
    void SetUp() override {
        expected = qvtest::ExpectedValues(simtest::SampleMap());
        // A copy, so that the cache and room light file the build writes beside the map stay
        // out of the shared data tree.
        std::filesystem::copy_file(simtest::SampleMap(), map);
        auto scene = loader.LoadScene(FileName(map.string().c_str()));
        ASSERT_NE(scene, nullptr);
        current = scene.get();
        manager.SetScene(std::move(scene));
        qvtest::LogCapture log;
        current->Build(&manager, &loader, FileName(map.string().c_str()), true);
        buildLog = log.Lines();
    }

    qvtest::TempDir dir;
    std::filesystem::path map = dir / "sample.map";
    qvtest::JsonValue expected;
    SceneManager manager;
    VarnekMAPLoader loader{&manager, nullptr};
    SimScene* current = nullptr;
    std::vector<std::string> buildLog;
};

void ExpectNearValues(const Vector3& actual, const std::vector<double>& expected, float tolerance = 0.01f) {
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_NEAR(actual.x, expected[0], tolerance);
    EXPECT_NEAR(actual.y, expected[1], tolerance);
    EXPECT_NEAR(actual.z, expected[2], tolerance);
}

void ExpectNearValues(const Vector2& actual, const std::vector<double>& expected, float tolerance = 0.01f) {
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_NEAR(actual.x, expected[0], tolerance);
    EXPECT_NEAR(actual.y, expected[1], tolerance);
}

} // namespace

// Every box room's upright walls, less their openings, are rectangles of two triangles each: the
// wall faces read, merged into one polygon per rectangle and cut into one strip each, as the
// generator counts them. The static counter's faces are not wall faces.
TEST_F(SampleConsolidation, EveryRoomLogsItsWallFacesPolygonsAndStrips) {
    std::vector<std::string> consolidation;
    for (const std::string& line : buildLog) {
        if (line.rfind("SIMROOM:", 0) == 0)
            consolidation.push_back(line);
    }
    std::vector<std::string> want;
    for (const std::string& name : expected["sim_room_order"].Texts()) {
        const std::string model = current->FindRoom(String(name.c_str()))->mGeometry->GetName().Text();
        // The room model carries the geometry entry's name.
        EXPECT_EQ(model, name);
        const qvtest::JsonValue values = expected["sim_rooms"][name];
        const std::string faces = std::to_string(values["wall_faces"].Integer());
        want.push_back("SIMROOM:\t" + model + " Walls Read In " + faces + " Consolidated to polygons " +
                       std::to_string(values["wall_polygons"].Integer()) + "\n");
        want.push_back("SIMROOM:\t" + model + " Walls Read In " + faces +
                       " Consolidated to collision strips" + std::to_string(values["wall_strips"].Integer()) +
                       "\n");
    }
    EXPECT_EQ(consolidation, want);
}

// The floors and walls that consolidation makes from the room models are the generator's: floor
// triangles by face id, flags and level; the static counter's four footprint walls first, then
// one wall per room wall, each with its plane, box, footprint and built flags, listed by exactly
// the levels the generator says claim it.
TEST_F(SampleConsolidation, RoomsHoldTheGeneratorsFloorsAndWalls) {
    int walls = 0;
    int statics = 0;
    for (const std::string& name : expected["sim_room_order"].Texts()) {
        SCOPED_TRACE(name);
        const SimRoom& room = *current->FindRoom(String(name.c_str()));
        const qvtest::JsonValue values = expected["sim_rooms"][name];

        const qvtest::JsonValue::List floors = values["floors"].Items();
        ASSERT_EQ(room.mSurfaces.mFloors.Count(), static_cast<int32_t>(floors.size()));
        for (size_t k = 0; k < floors.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "floor " << k);
            const FloorTriangle& floor = room.mSurfaces.mFloors[static_cast<int32_t>(k)];
            EXPECT_EQ(floor.mId, floors[k]["id"].Integer());
            EXPECT_EQ(floor.mFlags, floors[k]["flags"].Integer());
            for (int32_t l = 0; l < room.mLevels.Count(); ++l) {
                const GrowArray<uint16_t>& listed = room.mLevels[l].mFloors;
                const bool holds =
                    std::find(listed.begin(), listed.end(), static_cast<uint16_t>(k)) != listed.end();
                EXPECT_EQ(holds, l == floors[k]["level"].Integer()) << "level " << l;
            }
        }

        std::vector<qvtest::JsonValue> kept;
        for (const qvtest::JsonValue& wall : values["walls"].Items()) {
            if (!wall["claimed_by"].Integers().empty())
                kept.push_back(wall);
        }
        ASSERT_EQ(room.mSurfaces.mWalls.Count(), static_cast<int32_t>(kept.size()));
        for (size_t k = 0; k < kept.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "wall " << k);
            const WallSegment& wall = room.mSurfaces.mWalls[static_cast<int32_t>(k)];
            const qvtest::JsonValue& want = kept[k];
            EXPECT_EQ(wall.mFlags, want["flags_built"].Integer());
            ExpectNearValues(wall.mPlane.normal, want["normal"].Numbers(), 0.0001f);
            EXPECT_NEAR(wall.mPlane.d, want["d"].Number(), 0.01);
            ExpectNearValues(wall.mBox.min, want["min"].Numbers());
            ExpectNearValues(wall.mBox.max, want["max"].Numbers());
            ExpectNearValues(wall.Start(), want["start"].Numbers());
            ExpectNearValues(wall.End(), want["end"].Numbers());
            const std::vector<int64_t> claimedBy = want["claimed_by"].Integers();
            for (int32_t l = 0; l < room.mLevels.Count(); ++l) {
                const GrowArray<uint16_t>& listed = room.mLevels[l].mWalls;
                const bool lists =
                    std::find(listed.begin(), listed.end(), static_cast<uint16_t>(k)) != listed.end();
                EXPECT_EQ(lists, std::find(claimedBy.begin(), claimedBy.end(), l) != claimedBy.end())
                    << "level " << l;
            }
            statics += want.Has("static") ? 1 : 0;
            ++walls;
        }
    }
    EXPECT_GT(walls, 0);
    EXPECT_EQ(statics, 4);
}

namespace {

// The generator's room walls that stand on the room's floor (at lo.y): their count and the length
// of the lines a floor 1 above them cuts. A wall of height H is two triangles split along a
// diagonal, so the floor 1 above is cut by one of them over L / H of the wall's length, less than
// 2 for these walls, which is left out: each wall adds L times (H - 1) / H.
struct FloorWalls {
    int count = 0;
    double length = 0.0;
};

FloorWalls WallsOnTheFloor(const qvtest::JsonValue& room, double floor) {
    FloorWalls walls;
    for (const qvtest::JsonValue& wall : room["walls"].Items()) {
        const std::vector<double> lo = wall["min"].Numbers();
        const std::vector<double> hi = wall["max"].Numbers();
        if (wall.Has("static") || wall["claimed_by"].Integers().empty() || lo[1] != floor)
            continue;
        const double height = hi[1] - lo[1];
        const double length = std::hypot(hi[0] - lo[0], hi[2] - lo[2]);
        ++walls.count;
        walls.length += length * (height - 1.0) / height;
    }
    return walls;
}

} // namespace

// Each one-level room draws its walls once round its outline, less the openings of its doors and
// windows that reach down to the floor's cut.
TEST_F(SampleConsolidation, OneLevelRoomsDrawTheirOutlineAsWallLinesAndEachFloorTriangleOnce) {
    for (const char* name : {"1", "2", "3"}) {
        SCOPED_TRACE(name);
        const SimRoom& room = *current->FindRoom(String(name));
        const std::vector<double> lo = expected[std::string("room_") + name + "_min"].Numbers();
        const FloorWalls walls = WallsOnTheFloor(expected["sim_rooms"][name], lo[1]);
        ASSERT_EQ(room.mPlanningLevels.size(), 1u);
        const PlanningLevel& planning = *room.mPlanningLevels[0];
        ASSERT_EQ(planning.GetWallLineCount(), walls.count);
        double total = 0.0;
        for (int32_t i = 0; i < planning.GetWallLineCount(); ++i) {
            Vector2 a;
            Vector2 b;
            planning.GetWallLine(i, a, b);
            total += std::sqrt((b - a).LengthSquared());
        }
        EXPECT_NEAR(total, walls.length, 0.05);

        // The floor: the room's two floor triangles, drawn once each at the display height.
        const LitModel* model = planning.GetFloorModel();
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->GetPartCount(), 1u);
        const ModelMesh& part = *model->GetPart(0);
        EXPECT_EQ(part.mTriangleCount, 2u);
        EXPECT_EQ(model->mVertexRecords.Count(), 4);
        for (int32_t v = 0; v < model->mVertexRecords.Count(); ++v)
            EXPECT_EQ(model->mVertexRecords[v].mPosition.y, planning.mHeight);
    }
}

// The window between the kitchen ("2") and the stair room ("4") is drawn on the planning levels of
// the level on each room's own side, along the portal's foot at x = 800; no other room draws one.
TEST_F(SampleConsolidation, TheWindowIsDrawnOnBothOfItsRoomsAndNowhereElse) {
    for (const std::string& name : expected["sim_room_order"].Texts()) {
        SCOPED_TRACE(name);
        SimRoom& room = *current->FindRoom(String(name.c_str()));
        uint32_t lines = 0;
        for (const auto& planning : room.mPlanningLevels) {
            MeshObject& drawn = planning->GetWindowLines();
            lines += drawn.mLineCount;
            for (uint32_t v = 0; v < 2 * drawn.mLineCount; ++v) {
                EXPECT_NEAR(drawn.mPositions[v].x, 800.0f, 0.01f);
                EXPECT_GE(drawn.mPositions[v].z, 150.0f - 0.01f);
                EXPECT_LE(drawn.mPositions[v].z, 250.0f + 0.01f);
                EXPECT_EQ(drawn.mPositions[v].y, planning->mHeight);
            }
        }
        EXPECT_EQ(lines, name == "2" || name == "4" ? 1u : 0u);
    }
}

// The stair room's planning levels each draw the floors of the levels that lie on them: the
// ground or the landing, and the stairs, which lie on both.
TEST_F(SampleConsolidation, TheStairRoomDrawsEachLevelOnItsOwnPlanningLevel) {
    const SimRoom& room = *current->FindRoom(String("4"));
    ASSERT_EQ(room.mPlanningLevels.size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const PlanningLevel& planning = *room.mPlanningLevels[p];
        ASSERT_TRUE(room.mLevels[static_cast<int32_t>(p)].IsOnPlanningLevel(planning.mLevelNumber));
        uint32_t floors = 0;
        std::set<std::array<float, 2>> corners;
        for (const SimLevel& level : room.mLevels) {
            if (!level.IsOnPlanningLevel(planning.mLevelNumber))
                continue;
            floors += static_cast<uint32_t>(level.mFloors.Count());
            for (int32_t i = 0; i < level.mFloors.Count(); ++i)
                for (int k = 0; k < 3; ++k)
                    corners.insert({level.GetFloor(i)->Corner(k).x, level.GetFloor(i)->Corner(k).z});
        }
        const ModelMesh& part = *planning.GetFloorModel()->GetPart(0);
        EXPECT_EQ(part.mTriangleCount, floors);
        std::set<std::array<float, 2>> drawn;
        for (int32_t v = 0; v < planning.GetFloorModel()->mVertexRecords.Count(); ++v) {
            const Vector3& position = planning.GetFloorModel()->mVertexRecords[v].mPosition;
            EXPECT_EQ(position.y, planning.mHeight);
            drawn.insert({position.x, position.z});
        }
        EXPECT_EQ(drawn, corners);
    }
}

namespace {

// The level under a point by brute force over every room and floor triangle: in each room whose
// box holds the point, each level's floor is the triangle holding the point in x/z (a
// double-precision side test) whose plane lies least far below it (at most 5 above it); the room's
// level is the one with the highest such floor (the earlier on a tie), and of the rooms the one
// whose chosen triangle has the highest lowest corner (the earlier on a tie).
const SimLevel* BruteLevelAt(const SimScene& scene, const Vector3& point) {
    const SimLevel* bestLevel = nullptr;
    double bestBottom = 0.0;
    for (Room* base : scene.mRooms) {
        auto* room = static_cast<SimRoom*>(base);
        if (!room->Contains(point))
            continue;
        const SimLevel* roomLevel = nullptr;
        double roomHeight = -3.4e38;
        double roomBottom = 0.0;
        for (const SimLevel& level : room->mLevels) {
            const FloorTriangle* floor = nullptr;
            double least = 3.4e38;
            double height = 0.0;
            for (int32_t i = 0; i < level.mFloors.Count(); ++i) {
                const FloorTriangle* t = level.GetFloor(i);
                double sides[3];
                for (int k = 0; k < 3; ++k) {
                    const Vector3& a = t->Corner(k);
                    const Vector3& b = t->Corner((k + 1) % 3);
                    sides[k] = (double(b.x) - a.x) * (double(point.z) - a.z) -
                               (double(b.z) - a.z) * (double(point.x) - a.x);
                }
                const bool inside = (sides[0] >= 0 && sides[1] >= 0 && sides[2] >= 0) ||
                                    (sides[0] <= 0 && sides[1] <= 0 && sides[2] <= 0);
                if (!inside)
                    continue;
                // Distance above the triangle's plane along its upward unit normal, and the
                // plane's height at the point (the stairs' ramp is sloped).
                const Vector3& c0 = t->Corner(0);
                const Vector3& c1 = t->Corner(1);
                const Vector3& c2 = t->Corner(2);
                const double ux = double(c1.x) - c0.x, uy = double(c1.y) - c0.y, uz = double(c1.z) - c0.z;
                const double vx = double(c2.x) - c0.x, vy = double(c2.y) - c0.y, vz = double(c2.z) - c0.z;
                double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
                const double length = std::sqrt(nx * nx + ny * ny + nz * nz) * (ny < 0 ? -1.0 : 1.0);
                nx /= length;
                ny /= length;
                nz /= length;
                const double above = (double(point.x) - c0.x) * nx + (double(point.y) - c0.y) * ny +
                                     (double(point.z) - c0.z) * nz;
                if (above >= -5.0 && above < least) {
                    least = above;
                    floor = t;
                    height = c0.y - ((double(point.x) - c0.x) * nx + (double(point.z) - c0.z) * nz) / ny;
                }
            }
            if (floor != nullptr && height > roomHeight) {
                roomHeight = height;
                roomLevel = &level;
                roomBottom = std::min({floor->Corner(0).y, floor->Corner(1).y, floor->Corner(2).y});
            }
        }
        if (roomLevel != nullptr && (bestLevel == nullptr || roomBottom > bestBottom)) {
            bestLevel = roomLevel;
            bestBottom = roomBottom;
        }
    }
    return bestLevel;
}

} // namespace

// With floors from consolidation the scene manager finds the level under a point: over a grid of
// probes across and around the sample level, exactly the brute-force answer, and a level often.
TEST_F(SampleConsolidation, SceneManagerFindsTheLevelUnderEveryProbeAsBruteForceDoes) {
    int found = 0;
    int probes = 0;
    std::set<const SimLevel*> levels;
    // Offsets keep the probes off the floor triangles' diagonals.
    for (float x = -43.0f; x < 1260.0f; x += 50.0f) {
        for (float z = -31.0f; z < 470.0f; z += 50.0f) {
            for (float y : {-50.0f, -3.0f, 10.0f, 150.0f, 296.0f, 310.0f, 450.0f, 700.0f}) {
                const Vector3 point(x, y, z);
                const SimLevel* want = BruteLevelAt(*current, point);
                EXPECT_EQ(manager.FindLevelAt(point), want) << x << ", " << y << ", " << z;
                found += want != nullptr ? 1 : 0;
                if (want != nullptr)
                    levels.insert(want);
                ++probes;
            }
        }
    }
    EXPECT_GT(found, probes / 4);
    // Every level of the sample, the stairs' ramp included, is under some probe.
    EXPECT_EQ(levels.size(), 6u);
}
