#include "engine/sim/SimLevel.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/WallSegment.h"
#include "tests/sim/SimFixtures.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using simtest::BuiltLevel;

std::vector<uint16_t> Listed(const GrowArray<uint16_t>& list) {
    return std::vector<uint16_t>(list.begin(), list.end());
}

void ExpectSameVector(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.0001f);
    EXPECT_NEAR(actual.y, expected.y, 0.0001f);
    EXPECT_NEAR(actual.z, expected.z, 0.0001f);
}

} // namespace

// The sample level and its copy whose faces list their corners the other way round (the stored
// planes, facing into the rooms, kept) are the same level: every room keeps the generator's
// walls, in the same order with the same planes, boxes, footprints and flags, claimed by the same
// levels, over the same floors.
TEST(SampleWinding, BothWindingsOfTheSampleLevelGiveTheSameWallsAndFloors) {
    const std::filesystem::path folder = qvtest::SampleDataDir() / "data" / "map";
    const qvtest::JsonValue expected = qvtest::ExpectedValues(folder / "sample.map");
    const BuiltLevel sample(folder / "sample.map");
    const BuiltLevel other(folder / "sample_reversed.map");
    ASSERT_NE(sample.scene, nullptr);
    ASSERT_NE(other.scene, nullptr);
    EXPECT_EQ(other.SurfaceLines(), sample.SurfaceLines());

    int walls = 0;
    int generated = 0;
    for (const std::string& name : expected["sim_room_order"].Texts()) {
        SCOPED_TRACE(name);
        const SimRoom& want = *sample.scene->FindRoom(String(name.c_str()));
        const SimRoom& got = *other.scene->FindRoom(String(name.c_str()));

        // The generator's count: every wall a level claims.
        int claimed = 0;
        for (const qvtest::JsonValue& wall : expected["sim_rooms"][name]["walls"].Items())
            claimed += wall["claimed_by"].Integers().empty() ? 0 : 1;
        generated += claimed;
        ASSERT_EQ(want.mSurfaces.mWalls.Count(), claimed);
        ASSERT_EQ(got.mSurfaces.mWalls.Count(), claimed);
        for (int32_t k = 0; k < claimed; ++k) {
            SCOPED_TRACE(testing::Message() << "wall " << k);
            const WallSegment& a = want.mSurfaces.mWalls[k];
            const WallSegment& b = got.mSurfaces.mWalls[k];
            EXPECT_EQ(b.mFlags, a.mFlags);
            ExpectSameVector(b.mPlane.normal, a.mPlane.normal);
            EXPECT_NEAR(b.mPlane.d, a.mPlane.d, 0.01f);
            ExpectSameVector(b.mBox.min, a.mBox.min);
            ExpectSameVector(b.mBox.max, a.mBox.max);
            EXPECT_NEAR(b.Start().x, a.Start().x, 0.01f);
            EXPECT_NEAR(b.Start().y, a.Start().y, 0.01f);
            EXPECT_NEAR(b.End().x, a.End().x, 0.01f);
            EXPECT_NEAR(b.End().y, a.End().y, 0.01f);
            ++walls;
        }

        ASSERT_EQ(got.mSurfaces.mFloors.Count(), want.mSurfaces.mFloors.Count());
        for (int32_t k = 0; k < want.mSurfaces.mFloors.Count(); ++k)
            EXPECT_EQ(got.mSurfaces.mFloors[k].mId, want.mSurfaces.mFloors[k].mId) << "floor " << k;
        ASSERT_EQ(got.mLevels.Count(), want.mLevels.Count());
        for (int32_t l = 0; l < want.mLevels.Count(); ++l) {
            SCOPED_TRACE(testing::Message() << "level " << l);
            EXPECT_EQ(Listed(got.mLevels[l].mWalls), Listed(want.mLevels[l].mWalls));
            EXPECT_EQ(Listed(got.mLevels[l].mFloors), Listed(want.mLevels[l].mFloors));
        }
    }
    // The room walls beside the openings and the counter's four sides.
    EXPECT_EQ(walls, generated);
    EXPECT_GT(walls, 20);
}
