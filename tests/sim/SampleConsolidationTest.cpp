#include "engine/scene/LitModel.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "engine/sim/WallSegment.h"
#include "foundation/FileName.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::filesystem::path SampleMap() {
    return qvtest::SampleDataDir() / "data" / "map" / "sample.map";
}

// The sample level loaded and built from its map, with the build's log.
class SampleConsolidation : public ::testing::Test {
protected:
    void SetUp() override {
        expected = qvtest::ExpectedValues(SampleMap());
        auto scene = loader.LoadScene(FileName(SampleMap().string().c_str()));
        ASSERT_NE(scene, nullptr);
        current = scene.get();
        manager.SetScene(std::move(scene));
        qvtest::LogCapture log;
        current->Build(&manager, &loader, FileName(SampleMap().string().c_str()), true);
        buildLog = log.Lines();
    }

    qvtest::JsonValue expected;
    SceneManager manager;
    VarnekMAPLoader loader{&manager, nullptr};
    SimScene* current = nullptr;
    std::vector<std::string> buildLog;
};

void ExpectNear(const Vector3& actual, const std::vector<double>& expected, float tolerance = 0.01f) {
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_NEAR(actual.x, expected[0], tolerance);
    EXPECT_NEAR(actual.y, expected[1], tolerance);
    EXPECT_NEAR(actual.z, expected[2], tolerance);
}

void ExpectNear(const Vector2& actual, const std::vector<double>& expected, float tolerance = 0.01f) {
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_NEAR(actual.x, expected[0], tolerance);
    EXPECT_NEAR(actual.y, expected[1], tolerance);
}

} // namespace

// Every box room has four upright walls of two triangles each: eight wall faces read, merged into
// four polygons and cut into four strips. The static counter's faces are not wall faces.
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
        want.push_back("SIMROOM:\t" + model + " Walls Read In 8 Consolidated to polygons 4\n");
        want.push_back("SIMROOM:\t" + model + " Walls Read In 8 Consolidated to collision strips4\n");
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
            ExpectNear(wall.mPlane.normal, want["normal"].Numbers(), 0.0001f);
            EXPECT_NEAR(wall.mPlane.d, want["d"].Number(), 0.01);
            ExpectNear(wall.mBox.min, want["min"].Numbers());
            ExpectNear(wall.mBox.max, want["max"].Numbers());
            ExpectNear(wall.Start(), want["start"].Numbers());
            ExpectNear(wall.End(), want["end"].Numbers());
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
