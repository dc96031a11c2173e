/*
 * Tests SimRoom, the simulated room that holds levels, floor and wall surfaces, planning levels,
 * hidden levels, portals and actors. The tests cover reading a room record through a
 * BoundedReader, where the flag bytes and point pair depend on the first flag and the version, and
 * where bad counts fail with a log line starting "SimRoom: ". They also cover bounds built from
 * the model box and portal corners, and BuildGeometry handing floors and walls to the levels whose
 * volumes hold them. The level queries, hidden and planning levels, and actor lists are tested
 * too. The RoomWithFloors fixture builds the surfaces from a face model it owns; all levels must
 * be added before LinkLevels is called.
 */
#include "engine/sim/SimRoom.h"

#include "engine/scene/Actor.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/Portal.h"
#include "engine/sim/PlanningLevel.h"
#include "foundation/BoundedReader.h"
#include "tests/sim/SimFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using simtest::Flat;
using simtest::LevelRecord;
using simtest::Triangle;
using simtest::VolumeRecord;

namespace {

// Empty bounds hold this value: an empty room's min.x equals it, and FindLevelUnder reports its
// negative when no floor lies under the point.
constexpr float kRoomBig = std::numeric_limits<float>::max();

// Reads the bytes at the given version through a BoundedReader; when asked, it reports the bytes
// still unread so a test can prove the whole record was consumed.
bool ReadRoom(const qvtest::ByteBuilder& bytes, SimRoom& room, int32_t version, uint64_t* left = nullptr) {
    auto in = simtest::Stream(bytes);
    BoundedReader reader(in);
    const bool ok = room.Read(reader, version);
    if (left != nullptr)
        *left = reader.BytesLeft();
    return ok;
}

// A record of version 2 with two levels, three planning levels and two hidden numbers.
qvtest::ByteBuilder FullRecord() {
    qvtest::ByteBuilder b;
    // First flag 0, so three flag bytes follow (0, 9, 4); at version 2 a point-pair byte of 1
    // comes next with six floats, pointA (1,2,3) and pointB (4,5,6), and then the level count of
    // 2.
    b.U8(0).U8(9).U8(4).U8(1).F32s({1, 2, 3, 4, 5, 6}).U32(2);
    b.Append(
        LevelRecord("Ground", {{simtest::Translation(0, 0, 0), {-100, -10, -100}, {100, 50, 100}}}, {1.0f}));
    b.Append(LevelRecord("Gallery", {{simtest::Translation(0, 200, 0), {-100, -10, -100}, {100, 50, 100}}},
                         {1.0f, 2.0f}));
    // Three planning entries as (number, height) pairs: (1, 0), (2, 200), (3, 400), read back as
    // mNumber and mHeight.
    b.U32(3).F32s({1.0f, 0.0f, 2.0f, 200.0f, 3.0f, 400.0f});
    // Two hidden-level numbers, 3.0 and 2.5.
    b.U32(2).F32s({3.0f, 2.5f});
    return b;
}

// An actor that answers as a simulation prop.
class PropActor : public Actor {
public:
    // Returning true makes AddActor also link the actor into mSimObjects.
    bool IsSimObject() const override { return true; }
};

// A room whose surfaces hold the given floor triangles over a model of its own.
struct RoomWithFloors {
    // The model is held by the fixture, so the faces the floor triangles point at live as long as
    // the room; each triangle gets its face index as a 16-bit number.
    explicit RoomWithFloors(const std::vector<Triangle>& triangles) : model(simtest::FaceModel(triangles)) {
        room.mSurfaces.mFloors.SetSize(static_cast<int32_t>(triangles.size()));
        for (int32_t i = 0; i < room.mSurfaces.mFloors.Count(); ++i)
            room.mSurfaces.mFloors[i].Set(model->GetFace(static_cast<uint32_t>(i)), static_cast<uint16_t>(i));
    }

    // A level of the given volumes (identity transforms, boxes as given).
    SimLevel& AddLevel(const char* name, std::initializer_list<BoundingBox> boxes) {
        // Growing mLevels may move the levels already added, so the returned reference is only
        // good until the next AddLevel.
        room.mLevels.SetSize(room.mLevels.Count() + 1);
        SimLevel& level = room.mLevels[room.mLevels.Count() - 1];
        level.mName = name;
        for (const BoundingBox& box : boxes) {
            level.mVolumes.SetSize(level.mVolumes.Count() + 1);
            level.mVolumes[level.mVolumes.Count() - 1].mBox = box;
        }
        return level;
    }

    // Levels may move while more are added: point them at the room once all are there.
    void LinkLevels() {
        // BuildGeometry and the level queries reach the room and its surfaces through these
        // pointers; Read sets them itself, as the whole-record test checks.
        for (SimLevel& level : room.mLevels) {
            level.mSurfaces = &room.mSurfaces;
            level.mRoom = &room;
        }
    }

    std::unique_ptr<KOBModel> model;
    SimRoom room;
};

// Copies a 16-bit index list into a std::vector so that EXPECT_EQ can compare and print it.
std::vector<int> Indices(const GrowArray<uint16_t>& list) {
    return std::vector<int>(list.begin(), list.end());
}

} // namespace

TEST(SimRoom, StartsEmpty) {
    SimRoom room;
    EXPECT_EQ(room.mMapFlag0, 0);
    EXPECT_EQ(room.mHasPointPair, 0);
    EXPECT_EQ(room.mBounds.min.x, kRoomBig);
    EXPECT_EQ(room.mLevels.Count(), 0);
    EXPECT_EQ(room.mPlanningHeights.Count(), 0);
    EXPECT_TRUE(room.mPlanningLevels.empty());
    EXPECT_EQ(room.mHiddenLevels.Count(), 0);
    EXPECT_EQ(room.mSurfaces.mFloors.Count(), 0);
}

TEST(SimRoom, ReadsTheWholeRecord) {
    SimRoom room;
    // Starts at 1 so that a result of 0 shows the reader really reached the end of the record.
    uint64_t left = 1;
    ASSERT_TRUE(ReadRoom(FullRecord(), room, 2, &left));
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(room.mMapFlag0, 0);
    EXPECT_EQ(room.mMapFlag1, 9);
    EXPECT_EQ(room.mMapFlag2, 4);
    EXPECT_EQ(room.mHasPointPair, 1);
    EXPECT_EQ(room.mPointA.z, 3.0f);
    EXPECT_EQ(room.mPointB.x, 4.0f);
    ASSERT_EQ(room.mLevels.Count(), 2);
    EXPECT_STREQ(room.mLevels[1].mName.Text(), "Gallery");
    for (const SimLevel& level : room.mLevels) {
        EXPECT_EQ(level.mSurfaces, &room.mSurfaces);
        EXPECT_EQ(level.mRoom, &room);
    }
    // The Gallery volume was written with a translation of 200 in y; element 10 of the transform
    // read back holds -200.
    EXPECT_NEAR(room.mLevels[1].mVolumes[0].mTransform.m[10], -200.0f, 1e-4);
    ASSERT_EQ(room.mPlanningHeights.Count(), 3);
    EXPECT_EQ(room.mPlanningHeights[1].mNumber, 2.0f);
    EXPECT_EQ(room.mPlanningHeights[2].mHeight, 400.0f);
    ASSERT_EQ(room.mHiddenLevels.Count(), 2);
    EXPECT_EQ(room.mHiddenLevels[1], 2.5f);
    // FindLevel matches names exactly, so a different case finds nothing.
    EXPECT_EQ(room.FindLevel("Gallery"), &room.mLevels[1]);
    EXPECT_EQ(room.FindLevel("gallery"), nullptr);
}

TEST(SimRoom, FlagBytesAndThePointPairDependOnTheFirstFlagAndTheVersion) {
    struct Case {
        const char* name;
        int32_t version;
        qvtest::ByteBuilder bytes;
        uint8_t flag1, flag2, pair;
    };
    // Traced: with first flag 1 only two flag bytes are read and mMapFlag1 stays 0. With first
    // flag 0 three are read. The point-pair byte is read from version 2 on, so versions 0 and 1
    // skip it. A pair byte of 1 brings six floats.
    Case cases[] = {
        {"first flag 1: no second byte", 2, qvtest::ByteBuilder().U8(1).U8(7).U8(0), 0, 7, 0},
        {"first flag 0: three bytes", 2, qvtest::ByteBuilder().U8(0).U8(5).U8(6).U8(0), 5, 6, 0},
        {"version 1: no point-pair byte", 1, qvtest::ByteBuilder().U8(0).U8(5).U8(6), 5, 6, 0},
        {"version 0 and first flag 2", 0, qvtest::ByteBuilder().U8(2).U8(8), 0, 8, 0},
        {"version 3 with a pair", 3, qvtest::ByteBuilder().U8(3).U8(8).U8(1).F32s({1, 1, 1, 2, 2, 2}), 0, 8,
         1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts follow at once; a level count of 1 with a one-letter name proves where.
        c.bytes.U32(1).Append(LevelRecord("X", {}, {})).U32(0).U32(0);
        SimRoom room;
        uint64_t left = 1;
        ASSERT_TRUE(ReadRoom(c.bytes, room, c.version, &left));
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(room.mMapFlag1, c.flag1);
        EXPECT_EQ(room.mMapFlag2, c.flag2);
        EXPECT_EQ(room.mHasPointPair, c.pair);
        ASSERT_EQ(room.mLevels.Count(), 1);
        EXPECT_STREQ(room.mLevels[0].mName.Text(), "X");
    }
}

TEST(SimRoom, EveryCutOfARecordFailsCleanly) {
    const qvtest::ByteBuilder whole = FullRecord();
    // Every strict prefix, from zero bytes up to one short of the whole record, must fail and
    // leave at least one log line.
    for (size_t cut = 0; cut < whole.Size(); ++cut) {
        SCOPED_TRACE(cut);
        qvtest::LogCapture log;
        qvtest::ByteBuilder part;
        part.Raw(whole.Str().substr(0, cut));
        SimRoom room;
        EXPECT_FALSE(ReadRoom(part, room, 2));
        EXPECT_FALSE(log.Lines().empty());
    }
}

TEST(SimRoom, LyingCountsAreRefusedWithALogLine) {
    struct Case {
        const char* name;
        qvtest::ByteBuilder bytes;
        const char* log;
    };
    // Each count is larger than the remaining bytes can hold: for example, two hidden levels with
    // only one float behind them. The read must fail, and the last log line must start "SimRoom: "
    // and name the count.
    Case cases[] = {
        {"levels", qvtest::ByteBuilder().U8(1).U8(0).U32(0xFFFFFFFF).U32(0).U32(0), "Level count"},
        {"a level more than the bytes hold",
         qvtest::ByteBuilder().U8(1).U8(0).U32(2).Fill(13, 0).U32(0).U32(0), "Level count"},
        {"planning levels", qvtest::ByteBuilder().U8(1).U8(0).U32(0).U32(0x20000000).U32(0),
         "Planning-level count"},
        {"hidden levels", qvtest::ByteBuilder().U8(1).U8(0).U32(0).U32(0).U32(0x40000000),
         "Hidden-level count"},
        {"hidden, one more than there", qvtest::ByteBuilder().U8(1).U8(0).U32(0).U32(0).U32(2).F32(1),
         "Hidden-level count"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::LogCapture log;
        SimRoom room;
        // Version 1 with first flag 1: two flag bytes, no point-pair byte, then the three counts.
        EXPECT_FALSE(ReadRoom(c.bytes, room, 1));
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_NE(log.Lines().back().find(c.log), std::string::npos) << log.Lines().back();
        EXPECT_EQ(log.Lines().back().rfind("SimRoom: ", 0), 0u);
    }
}

// The model box is (0,0,0)-(100,50,100). The portal corners push max.x to 130 and max.y to 80,
// while their z of 40 to 60 leaves max.z at 100.
TEST(SimRoom, BoxIsTheModelsBoxGrownByThePortalCorners) {
    SimRoom room;
    room.ComputeBounds();
    EXPECT_EQ(room.mBounds.min.x, kRoomBig); // no model, no portals: empty

    room.mGeometry = std::make_unique<LitModel>();
    room.mGeometry->mVertexBox = BoundingBox(Vector3(0, 0, 0), Vector3(100, 50, 100));
    room.ComputeBounds();
    EXPECT_EQ(room.mBounds.max.x, 100.0f);

    Portal door;
    const Vector3 corners[4] = {{100, 0, 40}, {100, 80, 40}, {130, 80, 60}, {130, 0, 60}};
    for (int i = 0; i < 4; ++i)
        door.mCorners[i] = corners[i];
    room.AddPortal(&door);
    ASSERT_EQ(room.mPortals.Count(), 1);
    room.ComputeBounds();
    EXPECT_EQ(room.mBounds.min.x, 0.0f);
    EXPECT_EQ(room.mBounds.max.x, 130.0f);
    EXPECT_EQ(room.mBounds.max.y, 80.0f);
    EXPECT_EQ(room.mBounds.max.z, 100.0f);

    // Contains takes the max faces as inside. ContainsXZ ignores y, so a point 1000 high still
    // counts.
    EXPECT_TRUE(room.Contains(Vector3(130, 80, 100)));
    EXPECT_FALSE(room.Contains(Vector3(130, 80.01f, 100)));
    EXPECT_TRUE(room.ContainsXZ(Vector3(130, 1000, 100)));
    Vector3 min, max;
    // GetModelBounds reports the model's box alone, without the portal growth.
    room.GetModelBounds(min, max);
    EXPECT_EQ(max.x, 100.0f);
}

// Floors at y 0 and y 200 over the same square, and a third far off at x 5000; a lone level takes
// all three whatever its volume holds.
TEST(SimRoom, OneLevelTakesEveryFloorAndSeveralLevelsTakeOnlyWhatTheirVolumesHold) {
    const std::vector<Triangle> floors = {Flat(0, 0, 10, 0, 0, 10, 0), Flat(0, 0, 10, 0, 0, 10, 200),
                                          Flat(5000, 0, 5010, 0, 5000, 10, 0)};
    {
        SCOPED_TRACE("one level");
        RoomWithFloors fixture(floors);
        fixture.AddLevel("only", {BoundingBox(Vector3(-1, -1, -1), Vector3(1, 1, 1))});
        fixture.LinkLevels();
        EXPECT_TRUE(fixture.room.BuildGeometry());
        EXPECT_EQ(Indices(fixture.room.mLevels[0].mFloors), (std::vector<int>{0, 1, 2}));
    }
    {
        SCOPED_TRACE("two levels");
        RoomWithFloors fixture(floors);
        // The first level's volume also holds the upper floor: the first level that holds a
        // triangle takes it. The far triangle lies in no volume and is dropped.
        fixture.AddLevel("ground", {BoundingBox(Vector3(-50, -10, -50), Vector3(50, 250, 50))});
        fixture.AddLevel("upper", {BoundingBox(Vector3(-50, 150, -50), Vector3(50, 250, 50))});
        fixture.LinkLevels();
        EXPECT_TRUE(fixture.room.BuildGeometry());
        EXPECT_EQ(Indices(fixture.room.mLevels[0].mFloors), (std::vector<int>{0, 1}));
        EXPECT_TRUE(fixture.room.mLevels[1].mFloors.IsEmpty());
        EXPECT_EQ(fixture.room.mSurfaces.mFloors.Count(), 3); // floors stay in the surfaces
    }
}

// Ground holds y -10 to 10 and upper holds 290 to 310. A wall goes to each level it reaches; a
// wall no level claims is removed from mWalls, and the kept ones close up in order.
TEST(SimRoom, WallsGoToEveryLevelThatClaimsThemAndUnclaimedOnesAreDropped) {
    // Ground floor at 0 and an upper floor at 300 over the same area.
    RoomWithFloors fixture(
        {Flat(-1000, -1000, 3000, -1000, -1000, 3000, 0), Flat(-1000, -1000, 3000, -1000, -1000, 3000, 300)});
    fixture.AddLevel("ground", {BoundingBox(Vector3(-2000, -10, -2000), Vector3(4000, 10, 4000))});
    fixture.AddLevel("upper", {BoundingBox(Vector3(-2000, 290, -2000), Vector3(4000, 310, 4000))});
    fixture.LinkLevels();
    const float spans[][2] = {
        {0, 100},     // a ground-floor wall
        {1000, 1100}, // high above both floors: nobody's
        {-100, 400},  // through both storeys
        {2000, 2100}, // nobody's
    };
    GrowArray<WallSegment>& walls = fixture.room.mSurfaces.mWalls;
    for (const auto& span : spans) {
        WallSegment wall;
        wall.SetFromBox(Vector3(0, span[0], 0), Vector3(100, span[1], 0), Vector3(0, 0, 1));
        walls.Append(wall);
    }
    ASSERT_TRUE(fixture.room.BuildGeometry());
    // Only the 0-100 wall and the -100-400 wall remain; the latter, reaching both storeys, is
    // listed by both levels as index 1.
    ASSERT_EQ(walls.Count(), 2);
    EXPECT_EQ(walls[0].Top(), 100.0f);
    EXPECT_EQ(walls[1].Top(), 400.0f);
    for (const WallSegment& wall : walls)
        EXPECT_NE(wall.mFlags & WallSegment::kClaimed, 0);
    EXPECT_EQ(Indices(fixture.room.mLevels[0].mWalls), (std::vector<int>{0, 1}));
    EXPECT_EQ(Indices(fixture.room.mLevels[1].mWalls), (std::vector<int>{1}));
    // The levels' boxes were grown and their grids sized.
    EXPECT_GT(fixture.room.mLevels[0].mGridCountX, 0);
}

// The wall plane 0.6 y + 0.8 z = 0 meets the floor y = 0 along z = 0, so fitting moves the
// footprint from z -37.5 to 0 and adds kStandsOnFloor to kClaimed.
TEST(SimRoom, AClaimedSlopedWallThatFollowsItsFloorIsMovedToWhereItMeetsTheFloor) {
    // A face leaning back over a flat floor at 0: plane 0.6 y + 0.8 z = 0, from y 0 to 100, so
    // it meets the floor along z = 0. Its box footprint runs through the box's middle, z = -37.5.
    RoomWithFloors fixture({Flat(-1000, -1000, 3000, -1000, -1000, 3000, 0)});
    fixture.AddLevel("ground", {});
    fixture.LinkLevels();
    WallSegment wall;
    wall.SetFromBox(Vector3(0, 0, -75), Vector3(100, 100, 0), Vector3(0, 0.6f, 0.8f));
    ASSERT_NEAR(wall.Start().y, -37.5f, 1e-3);
    fixture.room.mSurfaces.mWalls.Append(wall);
    ASSERT_TRUE(fixture.room.BuildGeometry());
    ASSERT_EQ(fixture.room.mSurfaces.mWalls.Count(), 1);
    const WallSegment& fitted = fixture.room.mSurfaces.mWalls[0];
    EXPECT_NEAR(fitted.Start().x, 0.0f, 1e-3);
    EXPECT_NEAR(fitted.Start().y, 0.0f, 1e-2);
    EXPECT_NEAR(fitted.End().x, 100.0f, 1e-3);
    EXPECT_NEAR(fitted.End().y, 0.0f, 1e-2);
    EXPECT_EQ(fitted.mFlags, WallSegment::kClaimed | WallSegment::kStandsOnFloor);
}

// The ramp rises 2000 over 4000 in x, so 0.5 per unit: 50 over the 100-long footprint. Plane y =
// kx rises 100k. Traced: k = 0.505 gives 50.5, off by 0.5, and follows. k = 0.52 gives 52, off by
// 2, and does not.
TEST(SimRoom, AWallFollowsAFloorWhenTheirRisesAlongTheFootprintAgreeWithinOne) {
    // A ramp rising 1 in 2 along x: from the footprint's start (0, 0) to its end (100, 0) the
    // floor rises 50. A wall plane y = k x rises 100 k over the same footprint.
    RoomWithFloors fixture(
        {{Vector3(-1000, -500, -1000), Vector3(3000, 1500, -1000), Vector3(-1000, -500, 3000)}});
    struct Case {
        float k;
        bool follows;
    };
    const Case cases[] = {{0.5f, true},   {0.495f, true}, {0.505f, true},
                          {0.52f, false}, {0.48f, false}, {0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        WallSegment wall;
        wall.mPlane = Plane(Vector3(-c.k, 1.0f, 0.0f), 0.0f);
        wall.mBox.mStart = Vector2(0, 0);
        wall.mBox.mEnd = Vector2(100, 0);
        EXPECT_EQ(SimRoom::WallFollowsFloor(fixture.room.mSurfaces.mFloors[0], wall), c.follows);
    }
}

// Three levels hold one floor each, at 0, 300 and 300; a point is matched to the highest floor
// whose triangle lies under it at or below its height.
TEST(SimRoom, LevelUnderAPointIsTheHighestFloorBelowItWithTiesToTheEarlierLevel) {
    RoomWithFloors fixture(
        {Flat(0, 0, 100, 0, 0, 100, 0), Flat(0, 0, 100, 0, 0, 100, 300), Flat(0, 0, 100, 0, 0, 100, 300)});
    fixture.AddLevel("ground", {});
    fixture.AddLevel("upper", {});
    fixture.AddLevel("twin", {});
    fixture.LinkLevels();
    fixture.room.mLevels[0].AddFloorTriangle(0);
    fixture.room.mLevels[1].AddFloorTriangle(1);
    fixture.room.mLevels[2].AddFloorTriangle(2);

    FloorTriangle* triangle = nullptr;
    float height = 0.0f;
    EXPECT_EQ(fixture.room.FindLevelUnder(Vector3(10, 100, 10), triangle, height), &fixture.room.mLevels[0]);
    EXPECT_EQ(triangle, &fixture.room.mSurfaces.mFloors[0]);
    EXPECT_NEAR(height, 0.0f, 1e-4);

    // Two levels with a floor at 300: the earlier one.
    EXPECT_EQ(fixture.room.FindLevelUnder(Vector3(10, 1000, 10), triangle, height), &fixture.room.mLevels[1]);
    EXPECT_EQ(triangle, &fixture.room.mSurfaces.mFloors[1]);
    EXPECT_NEAR(height, 300.0f, 1e-4);

    // Nowhere: null, the lowest float, the triangle untouched.
    FloorTriangle untouched;
    triangle = &untouched;
    // (500, 500) lies outside every triangle, which span only 0 to 100 in x and z.
    EXPECT_EQ(fixture.room.FindLevelUnder(Vector3(500, 100, 500), triangle, height), nullptr);
    EXPECT_EQ(height, -kRoomBig);
    EXPECT_EQ(triangle, &untouched);
}

// With no hidden levels every number is shown; a hidden entry hides only an exactly equal number,
// so 2.0001 stays shown.
TEST(SimRoom, ShownOnEveryLevelThatIsNotHidden) {
    SimRoom room;
    EXPECT_TRUE(room.IsShownOnLevel(0.0f));
    EXPECT_TRUE(room.IsShownOnLevel(-7.0f));
    room.mHiddenLevels.Append(2.0f);
    EXPECT_FALSE(room.IsShownOnLevel(2.0f));
    EXPECT_TRUE(room.IsShownOnLevel(2.0001f));
    room.mPlanningHeights.Append({2.0001f, 10.0f});
    // mPlanningLevels is still empty and the only height entry is 2.0001, so nothing answers for
    // 2.0.
    EXPECT_EQ(room.GetPlanningLevel(2.0f), nullptr);
}

// AddActor puts every actor in mActors but only those whose IsSimObject is true in mSimObjects;
// removing an actor the room never held changes neither list.
TEST(SimRoom, OnlySimulationPropsEnterTheSimObjectList) {
    PropActor prop;
    PropActor stranger;
    Actor plain;
    {
        SimRoom room;
        room.AddActor(&plain);
        room.AddActor(&prop);
        EXPECT_EQ(room.mActors.Count(), 2u);
        ASSERT_EQ(room.mSimObjects.Count(), 1u);
        EXPECT_EQ(room.mSimObjects.Head()->Item(), &prop);

        room.RemoveActor(&stranger);
        EXPECT_EQ(room.mSimObjects.Count(), 1u);
        room.RemoveActor(&prop);
        EXPECT_EQ(room.mSimObjects.Count(), 0u);
        EXPECT_EQ(room.mActors.Count(), 1u);
        // The last actor is removed before the room goes out of scope.
        room.RemoveActor(&plain);
    }
}

// Level surface lists hold 16-bit indices. One record over kMaxRecords, in floors or in walls,
// makes BuildGeometry fail with exactly one log line naming "16-bit", and leaves every level's
// lists empty.
TEST(SimRoom, TooManySurfacesForSixteenBitIndicesAreRefused) {
    struct Case {
        const char* what;
        int32_t floors;
        int32_t walls;
        bool builds;
    };
    const Case cases[] = {
        {"one wall too many", 0, RoomSurfaces::kMaxRecords + 1, false},
        {"one floor too many", RoomSurfaces::kMaxRecords + 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimRoom room;
        room.mLevels.SetSize(1);
        room.mLevels[0].mSurfaces = &room.mSurfaces;
        room.mSurfaces.mFloors.SetSize(c.floors);
        room.mSurfaces.mWalls.SetSize(c.walls);
        qvtest::LogCapture log;
        EXPECT_EQ(room.BuildGeometry(), c.builds);
        EXPECT_TRUE(room.mLevels[0].mWalls.IsEmpty());
        EXPECT_TRUE(room.mLevels[0].mFloors.IsEmpty());
        if (!c.builds) {
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_NE(log.Lines()[0].find("16-bit"), std::string::npos);
        }
    }
}

// Of the levels on the planning level whose box holds the point, the highest floor at or below it;
// equal heights go to the later level, and a planning level no level lies on finds nothing.
TEST(SimRoom, LevelAtAPointIsTheHighestFloorBelowItOnThePlanningLevelWithTiesToTheLaterLevel) {
    // Floors at 0, 300, 300 and 500 go to levels on planning numbers 1, 2, 2 and 3. Each level
    // builds its grid after its floor is added.
    RoomWithFloors fixture({Flat(0, 0, 100, 0, 0, 100, 0), Flat(0, 0, 100, 0, 0, 100, 300),
                            Flat(0, 0, 100, 0, 0, 100, 300), Flat(0, 0, 100, 0, 0, 100, 500)});
    const char* names[4] = {"ground", "upper", "twin", "roof"};
    const float planning[4] = {1.0f, 2.0f, 2.0f, 3.0f};
    for (int i = 0; i < 4; ++i)
        fixture.AddLevel(names[i], {}).mPlanningLevels.Append(planning[i]);
    fixture.LinkLevels();
    for (int i = 0; i < 4; ++i) {
        fixture.room.mLevels[i].AddFloorTriangle(static_cast<uint16_t>(i));
        ASSERT_TRUE(fixture.room.mLevels[i].BuildGrid());
    }
    SimRoom& room = fixture.room;

    Vector3 out(-1, -1, -1);
    SimLevel* level = nullptr;
    // On planning 2, both "upper" and "twin" have a floor at 300 under the point at 400. The later
    // level, twin, wins, and the point is dropped to y 300 with x and z kept.
    ASSERT_TRUE(room.FindLevelAt(Vector3(10, 400, 10), 2.0f, out, level));
    EXPECT_EQ(level, &room.mLevels[2]);
    EXPECT_EQ(out.x, 10.0f);
    EXPECT_NEAR(out.y, 300.0f, 1e-3);
    EXPECT_EQ(out.z, 10.0f);

    // The roof lies above the point; the ground is on another planning level.
    EXPECT_FALSE(room.FindLevelAt(Vector3(10, 400, 10), 3.0f, out, level));
    EXPECT_EQ(level, nullptr);
    ASSERT_TRUE(room.FindLevelAt(Vector3(10, 400, 10), 1.0f, out, level));
    EXPECT_EQ(level, &room.mLevels[0]);

    // No level on planning level 4; a point outside every box: nothing, the out point untouched.
    out = Vector3(-1, -1, -1);
    level = &room.mLevels[0];
    EXPECT_FALSE(room.FindLevelAt(Vector3(10, 400, 10), 4.0f, out, level));
    EXPECT_EQ(level, nullptr);
    // Outside every level's box the call fails and leaves the out point as it was.
    EXPECT_FALSE(room.FindLevelAt(Vector3(500, 400, 500), 2.0f, out, level));
    EXPECT_EQ(out.x, -1.0f);
}

// MakePlanningLevel takes a number and a height; GetPlanningLevel matches the number exactly, and
// SetHighlighted sets or clears mSelected on each planning level.
TEST(SimRoom, HighlightingSelectsEveryPlanningLevel) {
    SimRoom room;
    room.mPlanningLevels.push_back(SimRoom::MakePlanningLevel(1.0f, 0.0f));
    room.mPlanningLevels.push_back(SimRoom::MakePlanningLevel(2.0f, 300.0f));
    EXPECT_EQ(room.GetPlanningLevel(2.0f)->mHeight, 300.0f);
    EXPECT_EQ(room.GetPlanningLevel(2.0001f), nullptr);
    room.SetHighlighted(true);
    for (const auto& planning : room.mPlanningLevels)
        EXPECT_TRUE(planning->mSelected);
    room.SetHighlighted(false);
    for (const auto& planning : room.mPlanningLevels)
        EXPECT_FALSE(planning->mSelected);
}
