/*
 * Tests of SimLevel: reading a level record (a name, volumes whose placements come back inverted,
 * planning levels and an optional own-floor model), and what a filled level answers about
 * triangles, footprints, its floor-plan mesh, its grid, planning levels and the floors under
 * points and walls. Records come from simtest::LevelRecord and are read through ReadLevel. The
 * geometric tests take their floors from LevelOnFloors. Every test builds its own level, so
 * nothing carries over between tests.
 */
#include "engine/sim/SimLevel.h"

#include "engine/scene/KOBModel.h"
#include "engine/sim/RoomSurfaces.h"
#include "engine/sim/WallSegment.h"
#include "foundation/BoundedReader.h"
#include "tests/sim/SimFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using simtest::Flat;
using simtest::kBig;
using simtest::LevelRecord;
using simtest::Triangle;
using simtest::VolumeRecord;

namespace {

// A level over room surfaces made from the given floor triangles, all of them its floors.
struct LevelOnFloors {
    // Floor i is set from face i with id i. The level is pointed at the surfaces before its floors
    // are added, because the numbers AddFloorTriangle takes are positions in surfaces.mFloors, and
    // later lookups return pointers into that array.
    explicit LevelOnFloors(const std::vector<Triangle>& triangles) : model(simtest::FaceModel(triangles)) {
        surfaces.mFloors.SetSize(static_cast<int32_t>(triangles.size()));
        for (int32_t i = 0; i < surfaces.mFloors.Count(); ++i)
            surfaces.mFloors[i].Set(model->GetFace(static_cast<uint32_t>(i)), static_cast<uint16_t>(i));
        level.mSurfaces = &surfaces;
        for (int32_t i = 0; i < surfaces.mFloors.Count(); ++i)
            level.AddFloorTriangle(static_cast<uint16_t>(i));
    }

    // Declared first so it is destroyed last, after the floor triangles that point at its faces.
    std::unique_ptr<KOBModel> model;
    RoomSurfaces surfaces;
    SimLevel level;
};

// The left count lets tests check that a record was consumed exactly. It is written whether or not
// the read succeeded.
bool ReadLevel(const qvtest::ByteBuilder& bytes, SimLevel& level, uint64_t* left = nullptr) {
    auto in = simtest::Stream(bytes);
    BoundedReader reader(in);
    const bool ok = level.Read(reader);
    if (left != nullptr)
        *left = reader.BytesLeft();
    return ok;
}

} // namespace

TEST(SimLevel, ReadsNameVolumesAndPlanningLevels) {
    // A placement that scales by 2 and moves by (10, 0, 4): its inverse halves and moves back.
    const VolumeRecord scaled{{2, 0, 0, 0, 2, 0, 0, 0, 2, 10, 0, 4}, {-50, -10, -50}, {50, 10, 50}};
    const VolumeRecord moved{simtest::Translation(100, 0, 0), {0, 0, 0}, {1, 1, 1}};
    SimLevel level;
    // Starts at 1, so a count that is never written fails the check against zero.
    uint64_t left = 1;
    ASSERT_TRUE(ReadLevel(LevelRecord("Gallery", {scaled, moved}, {1.0f, 2.5f}), level, &left));
    EXPECT_EQ(left, 0u);
    EXPECT_STREQ(level.mName.Text(), "Gallery");
    ASSERT_EQ(level.mVolumes.Count(), 2);
    // This is the inverse of x' = 2x + 10 and z' = 2z + 4, which gives x = 0.5x' - 5 and z = 0.5z'
    // - 2, with the translation in elements 9 to 11.
    const float inverse[12] = {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f, -5, 0, -2};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(level.mVolumes[0].mTransform.m[i], inverse[i], 1e-6) << i;
    EXPECT_EQ(level.mVolumes[0].mBox.min.x, -50.0f);
    EXPECT_EQ(level.mVolumes[0].mBox.max.y, 10.0f);
    EXPECT_NEAR(level.mVolumes[1].mTransform.m[9], -100.0f, 1e-4);
    ASSERT_EQ(level.mPlanningLevels.Count(), 2);
    EXPECT_EQ(level.mPlanningLevels[1], 2.5f);
    EXPECT_EQ(level.mHasOwnFloor, 0);
    EXPECT_EQ(level.mOwnFloorModel, nullptr);
}

TEST(SimLevel, AnEmptyRecordIsNineBytesAfterItsNameAndContainsNoTriangle) {
    qvtest::ByteBuilder bytes = LevelRecord("L", {}, {});
    // The nine bytes after the name are the volume count, the planning-level count and the
    // own-floor byte: 4 + 4 + 1.
    ASSERT_EQ(bytes.Size(), 4u + 2u + 9u);
    SimLevel level;
    ASSERT_TRUE(ReadLevel(bytes, level));
    auto model = simtest::FaceModel({Flat(0, 0, 1, 0, 0, 1)});
    FloorTriangle t;
    t.Set(model->GetFace(0), 0);
    EXPECT_FALSE(level.ContainsTriangle(&t));
}

TEST(SimLevel, VolumesDecideWhichTrianglesTheLevelContains) {
    // Volume 0: x 50..150 after moving by 100; volume 1: x 150..250, only up to y 10.
    SimLevel level;
    ASSERT_TRUE(ReadLevel(LevelRecord("L",
                                      {{simtest::Translation(100, 0, 0), {-50, -10, -50}, {50, 10, 50}},
                                       {simtest::Translation(200, 0, 0), {-50, -10, -50}, {50, 10, 50}}},
                                      {}),
                          level));
    struct Case {
        const char* name;
        Triangle corners;
        bool contained;
    };
    // A corner only needs to fall in some volume, not the same one for all three, and box faces
    // count as inside: (50, 0, 0) maps to local x -50 and (60, 0, 50) to local z 50. A corner at x
    // 260 lands at local x 60 in the second volume, past its face at 50, and one at y 11 is above
    // its top at 10.
    const Case cases[] = {
        {"inside the first", Flat(60, 0, 140, 0, 60, 40), true},
        {"corners in different volumes", Flat(60, 0, 240, 0, 60, 40), true},
        {"on the box's face", Flat(50, 0, 140, 0, 60, 50), true},
        {"one corner outside both", Flat(60, 0, 260, 0, 60, 40), false},
        {"one corner too high", {Vector3(60, 0, 0), Vector3(240, 11, 0), Vector3(60, 0, 40)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = simtest::FaceModel({c.corners});
        FloorTriangle t;
        t.Set(model->GetFace(0), 0);
        EXPECT_EQ(level.ContainsTriangle(&t), c.contained);
    }
}

TEST(SimLevel, ASingularPlacementMapsEveryPointToTheOrigin) {
    const std::array<float, 12> singular = {0, 0, 0, 0, 0, 0, 0, 0, 0, 500, 500, 500};
    auto model = simtest::FaceModel({Flat(1000, 1000, 2000, 1000, 1000, 3000)});
    FloorTriangle t;
    t.Set(model->GetFace(0), 0);

    SimLevel holdsOrigin;
    ASSERT_TRUE(ReadLevel(LevelRecord("A", {{singular, {-1, -1, -1}, {1, 1, 1}}}, {}), holdsOrigin));
    // The singular matrix is stored as all zeros, translation included, so every point maps to the
    // origin and the box alone decides.
    for (float element : holdsOrigin.mVolumes[0].mTransform.m)
        EXPECT_EQ(element, 0.0f);
    EXPECT_TRUE(holdsOrigin.ContainsTriangle(&t));

    SimLevel missesOrigin;
    ASSERT_TRUE(ReadLevel(LevelRecord("B", {{singular, {1, 1, 1}, {2, 2, 2}}}, {}), missesOrigin));
    EXPECT_FALSE(missesOrigin.ContainsTriangle(&t));
}

TEST(SimLevel, OwnFloorIsBuiltFromItsModelsFaces) {
    const std::vector<Triangle> floor = {Flat(0, 0, 100, 0, 0, 100, 5), Flat(100, 0, 100, 100, 0, 100, 5)};
    SimLevel level;
    uint64_t left = 1;
    ASSERT_TRUE(ReadLevel(LevelRecord("Own", {}, {3.0f}, &floor), level, &left));
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(level.mHasOwnFloor, 1);
    ASSERT_NE(level.mOwnFloorModel, nullptr);
    ASSERT_EQ(level.mOwnFloor.Count(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(level.mOwnFloor[i].mId, i);
        EXPECT_EQ(level.mOwnFloor[i].mFlags, 0u);
        EXPECT_EQ(level.mOwnFloor[i].mFace, level.mOwnFloorModel->GetFace(static_cast<uint32_t>(i)));
    }
    // Only x and z count here: the point is at y 0 while the floor lies at 5, and (90, 90) falls
    // in the second triangle.
    EXPECT_TRUE(level.FootprintContains(Vector3(90, 0, 90)));
    EXPECT_FALSE(level.FootprintContains(Vector3(101, 0, 50)));

    GrowArray<Vector3> vertices;
    GrowArray<uint16_t> indices;
    // The two triangles share two corners, so they make four vertices. (0,0), (100,0) and (0,100)
    // become 0, 1 and 2, and the second triangle reuses 1 and 2 around (100,100) at 3. Every
    // vertex takes the height passed in, 7, not the floor's 5.
    ASSERT_TRUE(level.BuildFloorPlanMesh(vertices, indices, 7.0f));
    EXPECT_EQ(vertices.Count(), 4);
    ASSERT_EQ(indices.Count(), 6);
    const uint16_t expected[6] = {0, 1, 2, 1, 3, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(indices[i], expected[i]) << i;
    EXPECT_EQ(vertices[3].y, 7.0f);
}

TEST(SimLevel, AnOwnFloorModelWithoutFacesLeavesTheOwnFloorEmptyButTheFlagSet) {
    const std::vector<Triangle> none;
    SimLevel level;
    ASSERT_TRUE(ReadLevel(LevelRecord("Own", {}, {}, &none), level));
    EXPECT_EQ(level.mHasOwnFloor, 1);
    EXPECT_EQ(level.mOwnFloor.Count(), 0);
    // Unlike a level with no own floor at all, an own floor with no triangles holds no point.
    EXPECT_FALSE(level.FootprintContains(Vector3(0, 0, 0)));
}

TEST(SimLevel, WithoutOwnFloorTheFootprintHoldsEveryPoint) {
    SimLevel level;
    EXPECT_TRUE(level.FootprintContains(Vector3(1e6f, 0, -1e6f)));
}

TEST(SimLevel, EveryCutOfARecordFailsCleanlyWithALogLine) {
    const std::vector<Triangle> floor = {Flat(0, 0, 100, 0, 0, 100)};
    const qvtest::ByteBuilder whole =
        LevelRecord("Cut", {{simtest::Translation(1, 2, 3), {-1, -1, -1}, {1, 1, 1}}}, {1.0f, 2.0f}, &floor);
    // Every prefix, from zero bytes up to one byte short of the whole, must fail and log. The
    // control read below shows that the failures come from the cut.
    for (size_t cut = 0; cut < whole.Size(); ++cut) {
        SCOPED_TRACE(cut);
        qvtest::LogCapture log;
        qvtest::ByteBuilder part;
        part.Raw(whole.Str().substr(0, cut));
        SimLevel level;
        EXPECT_FALSE(ReadLevel(part, level));
        EXPECT_FALSE(log.Lines().empty());
    }
    SimLevel control;
    EXPECT_TRUE(ReadLevel(whole, control));
}

TEST(SimLevel, LyingCountsAreRefusedBeforeAnythingIsAllocated) {
    struct Case {
        const char* name;
        qvtest::ByteBuilder bytes;
    };
    // A volume is 18 floats, 72 bytes, so the last case holds one of the two volumes it claims and
    // then only five bytes. The other cases claim far more than is there.
    Case cases[] = {
        {"volumes", qvtest::ByteBuilder().Text("L").U32(0x7FFFFFFF).U32(0).U8(0)},
        {"volumes beyond 31 bits", qvtest::ByteBuilder().Text("L").U32(0xFFFFFFFF).U32(0).U8(0)},
        {"planning levels", qvtest::ByteBuilder().Text("L").U32(0).U32(0x40000000).U8(0)},
        {"one volume more than is there", qvtest::ByteBuilder().Text("L").U32(2).Fill(72, 0).U32(0).U8(0)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::LogCapture log;
        SimLevel level;
        EXPECT_FALSE(ReadLevel(c.bytes, level));
        ASSERT_FALSE(log.Lines().empty());
        // The level's name is read, and reported, before any count is checked.
        EXPECT_NE(log.Lines()[0].find("SimRoom: Level L"), std::string::npos) << log.Lines()[0];
    }
}

TEST(SimLevel, RemovingAWallIndexShiftsOnlyLaterIndices) {
    SimLevel level;
    for (uint16_t i : {3, 5, 7})
        level.mWalls.Append(i);
    // Index 5 itself stays; only indices above it move down by one, and no entry is removed.
    level.RemoveWallIndex(5);
    ASSERT_EQ(level.mWalls.Count(), 3);
    EXPECT_EQ(level.mWalls[0], 3);
    EXPECT_EQ(level.mWalls[1], 5);
    EXPECT_EQ(level.mWalls[2], 6);
}

TEST(SimLevel, GridCellsAreAboutAHundredUnitsOfTheGrownBoxAndAtMostSixteen) {
    struct Case {
        const char* name;
        float x, z;
        int32_t cellsX, cellsZ;
    };
    // The cell count is the grown width over 100, rounded up. 200 and 100 give exactly 2 and 1
    // with nothing added, and 2072.5 would give 21 but is capped at 16.
    const Case cases[] = {
        // (1000 + 72.5) / 100 -> 11; (50 + 72.5) / 100 -> 2.
        {"1000 by 50", 1000, 50, 11, 2},
        {"2000 long is cut to 16", 2000, 50, 16, 2},
        {"exactly 127.5 gives 2", 127.5f, 27.5f, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelOnFloors fixture({Flat(0, 0, c.x, 0, 0, c.z)});
        EXPECT_TRUE(fixture.level.BuildGrid());
        EXPECT_EQ(fixture.level.mGridCountX, c.cellsX);
        EXPECT_EQ(fixture.level.mGridCountZ, c.cellsZ);
        // The floor's box is grown by 36.25 on each side, which adds 72.5 to each width.
        EXPECT_FLOAT_EQ(fixture.level.mBox.min.x, -36.25f);
        EXPECT_FLOAT_EQ(fixture.level.mBox.max.z, c.z + 36.25f);
    }
}

TEST(SimLevel, AGridOfALevelWithoutFloorsFailsWithTheBoxSpreadOverEveryFloat) {
    SimLevel level;
    EXPECT_FALSE(level.BuildGrid());
    EXPECT_EQ(level.mGridCountX, 0);
    EXPECT_EQ(level.mGridCountZ, 0);
    EXPECT_EQ(level.mBox.min.x, -kBig);
    EXPECT_EQ(level.mBox.max.x, kBig);
}

TEST(SimLevel, PlanningLevelsCompareExactlyAndAboveLooksAtTheLastNumbersOnly) {
    auto levelOn = [](std::initializer_list<float> numbers) {
        auto level = std::make_unique<SimLevel>();
        for (float n : numbers)
            level->mPlanningLevels.Append(n);
        return level;
    };
    // Matching is exact, so 2.0001 is not on level 2. Any entry in the list may match, and an
    // empty list matches nothing.
    EXPECT_FALSE(levelOn({2.0001f})->IsOnPlanningLevel(2.0f));
    EXPECT_TRUE(levelOn({1.0f, 2.0f})->IsOnPlanningLevel(2.0f));
    EXPECT_FALSE(levelOn({})->IsOnPlanningLevel(0.0f));

    struct Case {
        const char* name;
        std::initializer_list<float> self, other;
        bool above;
    };
    // IsAbove compares only the last entry of each list and needs it strictly greater. An empty
    // list on either side gives false.
    const Case cases[] = {
        {"higher", {1}, {0}, true},
        {"lower", {0}, {1}, false},
        {"same", {1}, {1}, false},
        {"only the last numbers count", {5, 1}, {0, 2}, false},
        {"last numbers decide", {0, 3}, {9, 2}, true},
        {"this level on none", {}, {0}, false},
        {"the other on none", {1}, {}, false},
        {"neither on any", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(levelOn(c.self)->IsAbove(*levelOn(c.other)), c.above);
    }
}

TEST(SimLevel, FloorPlanMeshSkipsHiddenFloorsAndSharesCornersWithinTheTolerance) {
    LevelOnFloors fixture(
        {Flat(0, 0, 10, 0, 0, 10), Flat(10, 0, 10, 10, 0, 10), Flat(50, 50, 60, 50, 50, 60)});
    fixture.surfaces.mFloors[2].mFlags = FloorTriangle::kNotOnFloorPlan;
    GrowArray<Vector3> vertices;
    vertices.Append(Vector3(0.00005f, 3.0f, 0.0f)); // another level's corner, close enough to share
    GrowArray<uint16_t> indices;
    // The arrays already hold another level's data. The mesh is appended after it, and the corner
    // (0, 0) at height 3 reuses vertex 0.
    indices.Append(0);
    ASSERT_TRUE(fixture.level.BuildFloorPlanMesh(vertices, indices, 3.0f));
    // Floor 2 is off the plan, so the mesh holds the one given vertex plus (10,0), (0,10) and
    // (10,10). The indices are the given 0, then 0, 1, 2 and 1, 3, 2.
    EXPECT_EQ(vertices.Count(), 4);
    ASSERT_EQ(indices.Count(), 7);
    const uint16_t expected[7] = {0, 0, 1, 2, 1, 3, 2};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(indices[i], expected[i]) << i;
}

TEST(SimLevel, AFloorPlanMeshBeyondSixteenBitIndicesIsRefusedAndLeavesTheArraysAsTheyWere) {
    LevelOnFloors fixture({Flat(-1, -1, -2, -1, -1, -2)});
    GrowArray<Vector3> vertices;
    // These vertices lie at x 0 and up and share nothing with the floor's corners at x -1 and -2.
    // The three new corners would take 0xFFFE, 0xFFFF and 65536, and 65536 does not fit in 16
    // bits.
    vertices.SetSize(0xFFFE);
    for (int32_t i = 0; i < vertices.Count(); ++i)
        vertices[i] = Vector3(static_cast<float>(i), 0.0f, 0.0f);
    GrowArray<uint16_t> indices;
    qvtest::LogCapture log;
    EXPECT_FALSE(fixture.level.BuildFloorPlanMesh(vertices, indices, 0.0f));
    // The refusal is all or nothing: no part of the triangle stays behind, and one log line names
    // 65536.
    EXPECT_EQ(vertices.Count(), 0xFFFE);
    EXPECT_EQ(indices.Count(), 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("65536"), std::string::npos);

    // One vertex fewer in the way and the last index, 65535, still fits.
    vertices.SetSize(0xFFFD);
    EXPECT_TRUE(fixture.level.BuildFloorPlanMesh(vertices, indices, 0.0f));
    EXPECT_EQ(indices[2], 0xFFFF);
}

TEST(SimLevel, NearestFloorIsTheClosestPlaneBelowWithFiveUnitsOfGrace) {
    // A ground floor at 0 and a storey at 300 over the same ground.
    LevelOnFloors fixture({Flat(0, 0, 100, 0, 0, 100, 0), Flat(0, 0, 100, 0, 0, 100, 300)});
    FloorTriangle* ground = &fixture.surfaces.mFloors[0];
    FloorTriangle* upper = &fixture.surfaces.mFloors[1];
    struct Case {
        const char* name;
        float y;
        FloorTriangle* floor;
    };
    // A floor is below the point when its height is at most y + 5, and the highest such floor
    // wins. 295.1 + 5 reaches 300 but 294.9 + 5 does not, and -5.1 + 5 is under the ground. When
    // no floor is found the height is left as it was.
    const Case cases[] = {
        {"between the storeys", 150, ground},          {"4.9 below the upper floor", 295.1f, upper},
        {"5.1 below the upper floor", 294.9f, ground}, {"from high above", 65535, upper},
        {"4.9 below the ground", -4.9f, ground},       {"5.1 below the ground", -5.1f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float height = -1.0f;
        FloorTriangle* hint = nullptr;
        EXPECT_EQ(fixture.level.FindNearestFloor(Vector3(20, c.y, 20), height, hint), c.floor != nullptr);
        EXPECT_EQ(hint, c.floor);
        if (c.floor != nullptr)
            EXPECT_NEAR(height, c.floor == upper ? 300.0f : 0.0f, 1e-3);
        else
            EXPECT_EQ(height, -1.0f);
    }

    // A hint that holds the point is taken whatever the height; a stale one is replaced.
    float height = 0.0f;
    FloorTriangle* hint = upper;
    EXPECT_TRUE(fixture.level.FindNearestFloor(Vector3(20, -100, 20), height, hint));
    EXPECT_EQ(hint, upper);
    EXPECT_NEAR(height, 300.0f, 1e-3);
    // This triangle lies at x and z 500 to 600 and does not hold (20, 20). It is dropped, and the
    // search from y 10 gives the ground.
    LevelOnFloors other({Flat(500, 500, 600, 500, 500, 600)});
    hint = &other.surfaces.mFloors[0];
    EXPECT_TRUE(fixture.level.FindNearestFloor(Vector3(20, 10, 20), height, hint));
    EXPECT_EQ(hint, ground);
}

TEST(SimLevel, AWallIsClaimedAsABarrierOrADropAndMarkedWhenItStandsOnTheFloor) {
    struct Case {
        const char* name;
        float bottom, top;
        bool found, claimed, standing;
    };
    // With the floor at 0, a wall is claimed when its top rises more than 60 above the floor or
    // its bottom reaches more than 60 below it, and only while its bottom is at most 180 above.
    // When a floor is found, the wall is marked standing if its bottom is at or below the floor,
    // claimed or not. A top level with the floor finds no floor at all, so the flag stays clear
    // even with the bottom at -61.
    const Case cases[] = {
        {"61 high on the floor", 0, 61, true, true, true},
        {"60 high on the floor", 0, 60, true, false, true},
        {"hanging from 181", 181, 300, true, false, false},
        {"hanging from 180", 180, 300, true, true, false},
        {"face of a drop", -61, 3, true, true, true},
        {"drop 60 deep", -60, 3, true, false, true},
        {"top level with the floor", -61, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelOnFloors fixture({Flat(-1000, -1000, 3000, -1000, -1000, 3000)});
        WallSegment wall;
        wall.SetFromBox(Vector3(0, c.bottom, 0), Vector3(100, c.top, 0), Vector3(0, 0, 1));
        // Starts at -7 to show that the height is written whenever a floor is found, whether the
        // wall is claimed or not.
        float height = -7.0f;
        Vector2 point;
        EXPECT_EQ(fixture.level.FindFloorUnderWall(&wall, point) != nullptr, c.found);
        FloorTriangle* floor = fixture.level.ClaimWall(&wall, height);
        EXPECT_EQ(floor != nullptr, c.claimed);
        EXPECT_EQ(height, c.found ? 0.0f : -7.0f);
        EXPECT_EQ((wall.mFlags & WallSegment::kStandsOnFloor) != 0, c.standing);
    }
}

TEST(SimLevel, TheFloorBesideAWallIsTheHighestBelowItsTopInFrontOfIt) {
    // In front of the wall (z 36.25 after the push by the walker's radius): a floor at 0 and one
    // at 40; behind it a floor at 80 that the pushed footprint never enters.
    LevelOnFloors fixture({Flat(-500, 0, 500, 0, -500, 500, 0), Flat(-500, 0, 500, 0, -500, 500, 40),
                           Flat(-500, -1, 500, -1, -500, -500, 80)});
    WallSegment wall;
    wall.SetFromBox(Vector3(0, 0, 0), Vector3(100, 100, 0), Vector3(0, 0, 1));
    Vector2 point;
    // The point is the middle of the wall's base, x 50, pushed out to z 36.25 and given as Vector2
    // (x, z). Both front floors hold it, and the one at 40 is the higher of the two below the
    // wall's top at 100.
    EXPECT_EQ(fixture.level.FindFloorUnderWall(&wall, point), &fixture.surfaces.mFloors[1]);
    EXPECT_NEAR(point.x, 50.0f, 1e-3);
    EXPECT_NEAR(point.y, 36.25f, 1e-3);
}
