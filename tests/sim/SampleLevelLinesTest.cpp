// The transition lines, icons and planning-level chunk of the generated sample level.
#include "engine/scene/ChunkHeader.h"
#include "engine/scene/KOBModel.h"
#include "engine/sim/PlanningLevel.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/TransitionLine.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/BoundedReader.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileName.h"
#include "tests/sim/LineFixtures.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The lines of the sample level, worked out by hand from its rooms, levels, map lines and
// portals: the map's lines in map order, then one per portal. Room 4's ramp rises from x 850
// (height 0) to x 1000 (height 300), twice as fast as it runs.
struct ExpectedLine {
    // Compared with the built line's name, and used as the trace label when a check fails.
    const char* name;
    uint32_t kind;
    const char* roomA;
    const char* levelA;
    const char* roomB;
    const char* levelB;
    Vector2 start, end, normal;
    // Points on the floor either side of the line, as (x, height, z); on the ramp the height is
    // twice the distance past x 850, so x 920 gives (920 − 850) × 2 = 140.
    Vector3 floorA, floorB;
    // For the two stair lines this is the ramp height at floorA's x: 140 at x 920 and (950 − 850)
    // × 2 = 200 at x 950.
    float height;
    // Set only on ladder4.
    uint8_t ladder;
};
// Listed in the order the scene numbers its lines, since ExpectLines pairs entry i with line i and
// checks that mId equals i.
const ExpectedLine kLines[] = {
    {"Stairs4",
     TransitionLine::kPlain,
     "4",
     "stairs",
     "4",
     "Ground",
     {870, 100},
     {870, 0},
     {1, 0},
     {920, 140, 50},
     {820, 0, 50},
     140,
     0},
    {"StairsTop4",
     TransitionLine::kPlain,
     "4",
     "stairs",
     "4",
     "Landing",
     {1000, 0},
     {1000, 100},
     {-1, 0},
     {950, 200, 50},
     {1050, 300, 50},
     200,
     0},
    {"ladder4",
     TransitionLine::kPlain,
     "4",
     "Ground",
     "4",
     "Landing",
     {1000, 300},
     {1000, 380},
     {-1, 0},
     {950, 0, 340},
     {1050, 300, 340},
     0,
     1},
    // Portals: the door's and the window's normals are turned to face their first rooms.
    {"0door",
     TransitionLine::kDoor,
     "1",
     "Hall",
     "2",
     "Kitchen",
     {400, 250},
     {400, 150},
     {-1, 0},
     {350, 0, 200},
     {450, 0, 200},
     0,
     0},
    {"1win",
     TransitionLine::kWindow,
     "2",
     "Kitchen",
     "4",
     "Ground",
     {800, 250},
     {800, 150},
     {-1, 0},
     {750, 0, 200},
     {850, 0, 200},
     0,
     0},
    {"2arch",
     TransitionLine::kPlain,
     "4",
     "Ground",
     "3",
     "Attic",
     {800, 300},
     {800, 100},
     {1, 0},
     {850, 0, 200},
     {750, 300, 200},
     300,
     0},
};

class SampleLevelLines : public ::testing::Test {
protected:
    void SetUp() override {
        // The square-root tables are set up before the sample map is loaded.
        InitSqrtTables();
        expected = qvtest::ExpectedValues(simtest::SampleMap());
        // The icon models are looked up in the folder that holds the sample map.
        icons.AddSearchPath(simtest::SampleMap().parent_path());
        auto scene = loader.LoadScene(FileName(simtest::SampleMap().string().c_str()));
        ASSERT_NE(scene, nullptr);
        // The raw pointer is taken before the scene moves into the manager, which owns it from
        // then on; current only borrows it.
        current = scene.get();
        manager.SetScene(std::move(scene));
    }

    // The floors the generator says each level keeps, for rooms whose own surfaces have none.
    void GiveRoomsTheirFloors() {
        // Rooms are visited in the generator's room order, and a room that already has floor
        // triangles keeps them untouched.
        for (const std::string& name : expected["sim_room_order"].Texts()) {
            SimRoom* room = current->FindRoom(name.c_str());
            ASSERT_NE(room, nullptr);
            if (room->mSurfaces.mFloors.Count() != 0)
                continue;
            for (const qvtest::JsonValue& floor : expected["sim_rooms"][name]["floors"].Items()) {
                const int64_t level = floor["level"].Integer();
                // A floor listed with a negative level belongs to no level of the room and is not
                // added.
                if (level < 0)
                    continue;
                GrowArray<FloorTriangle>& floors = room->mSurfaces.mFloors;
                // The array grows by one and the new last slot is filled, so its index is what the
                // level records; with no floors before, SetSize(1) makes slot 0 and level gets
                // index 0.
                ASSERT_TRUE(floors.SetSize(floors.Count() + 1));
                const auto id = static_cast<uint16_t>(floor["id"].Integer());
                floors[floors.Count() - 1].Set(room->GetModel()->GetFace(id), id);
                room->mLevels[static_cast<int32_t>(level)].AddFloorTriangle(
                    static_cast<uint16_t>(floors.Count() - 1));
            }
        }
    }

    // Gives nullptr when either the room or its level is missing, so a wrong name in kLines shows
    // up as a pointer mismatch rather than a crash.
    SimLevel* Level(const char* room, const char* level) {
        SimRoom* owner = current->FindRoom(room);
        return owner != nullptr ? owner->FindLevel(level) : nullptr;
    }

    void ExpectLines() {
        // The count must match exactly, so an extra or missing line fails here before any entry is
        // compared.
        ASSERT_EQ(current->GetTransitionLineCount(), static_cast<int32_t>(std::size(kLines)));
        for (int32_t i = 0; i < current->GetTransitionLineCount(); ++i) {
            const ExpectedLine& want = kLines[i];
            SCOPED_TRACE(want.name);
            const TransitionLine* line = current->GetTransitionLine(i);
            EXPECT_EQ(line->mName, want.name);
            EXPECT_EQ(line->mId, i);
            EXPECT_EQ(line->mKind, want.kind);
            EXPECT_EQ(line->mLadder, want.ladder);
            EXPECT_EQ(line->mLevelA, Level(want.roomA, want.levelA));
            EXPECT_EQ(line->mLevelB, Level(want.roomB, want.levelB));
            EXPECT_NEAR(line->mStart.x, want.start.x, 1e-3);
            EXPECT_NEAR(line->mStart.y, want.start.y, 1e-3);
            EXPECT_NEAR(line->mEnd.x, want.end.x, 1e-3);
            EXPECT_NEAR(line->mEnd.y, want.end.y, 1e-3);
            EXPECT_NEAR(line->mNormal.x, want.normal.x, 1e-5);
            EXPECT_NEAR(line->mNormal.y, want.normal.y, 1e-5);
            // Each Vector3 is read as three consecutive floats starting at x, so k runs over x,
            // height and z.
            for (int k = 0; k < 3; ++k) {
                const float* a = &line->mFloorPointA.x;
                const float* b = &line->mFloorPointB.x;
                EXPECT_NEAR(a[k], (&want.floorA.x)[k], 0.01) << k;
                EXPECT_NEAR(b[k], (&want.floorB.x)[k], 0.01) << k;
            }
            EXPECT_NEAR(line->mHeight, want.height, 0.01);
            // Linked into both levels.
            for (SimLevel* level : {line->mLevelA, line->mLevelB}) {
                ASSERT_NE(level, nullptr);
                bool listed = false;
                for (TransitionLine* each : level->mLines)
                    listed = listed || each == line;
                EXPECT_TRUE(listed) << level->mName;
            }
        }
        // The window is the one line nobody walks through.
        ASSERT_EQ(current->GetWalkableLineCount(), 5);
        // Six lines minus the window leaves five walkable ones.
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_NE(current->GetWalkableLine(i)->mKind, TransitionLine::kWindow);
    }

    void ExpectIcons() {
        SimRoom* stairRoom = current->FindRoom("4");
        ASSERT_NE(stairRoom, nullptr);
        // A quarter turn, in radians.
        const double quarter = linetest::kPi / 2;
        // Icons sit 10 above their planning level's floor: height 10 on the ground and 310 on the
        // landing 300 up; the ladder icons sit at z 340, the middle of the ladder line from 300 to
        // 380.
        linetest::ExpectIcons(*stairRoom->GetPlanningLevel(1.0f),
                              {{"stairUpIcon", {870, 10, 50}, -quarter, 1.4f},
                               {"ladderUpIcon", {1000, 10, 340}, quarter, 2.0f}});
        linetest::ExpectIcons(*stairRoom->GetPlanningLevel(2.0f),
                              {{"stairDownIcon", {1000, 310, 50}, quarter, 1.4f},
                               {"ladderDownIcon", {1000, 310, 340}, quarter, 2.0f}});
        // Only room 4 has stairs or a ladder, so the other rooms' planning levels hold no icons.
        for (const char* name : {"1", "2", "3"}) {
            SimRoom* room = current->FindRoom(name);
            for (const auto& planning : room->mPlanningLevels)
                EXPECT_EQ(planning->GetIconCount(), 0u) << name;
        }
    }

    linetest::IconModels icons;
    qvtest::JsonValue expected;
    // The manager is declared before the loader, so it is built first and destroyed last,
    // outliving the loader that holds its address.
    SceneManager manager;
    VarnekMAPLoader loader{&manager, nullptr};
    SimScene* current = nullptr;
};

TEST_F(SampleLevelLines, TheDoorStairsLadderWindowAndArchMakeTheirLinesAndIcons) {
    // The map road's steps, with each room's floors as the generator lists them.
    for (Room* room : current->mRooms)
        static_cast<SimRoom*>(room)->ComputeBounds();
    // Room bounds are computed before the sim room records are read, following the step order the
    // test sets out.
    ASSERT_TRUE(loader.LoadSimRooms(*current));
    GiveRoomsTheirFloors();
    // Only messages from the line-building steps below are captured; anything logged while the
    // rooms loaded is not checked.
    qvtest::LogCapture log;
    // The build manager is set only while the map's lines load and is cleared again before the
    // portal lines are added.
    current->SetBuildManager(&manager);
    ASSERT_TRUE(loader.LoadTransitionLines(*current));
    current->SetBuildManager(nullptr);
    // Portal lines are appended after the map's own lines, which is why kLines lists them last.
    current->CreatePortalTransitionLines();
    current->AddLevelChangeIcons();
    current->CollectWalkableLines();
    // The message after the check is evaluated only when the check fails, so front() is called
    // only on a non-empty log.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    ExpectLines();
    ExpectIcons();
}

TEST_F(SampleLevelLines, BuildMakesTheLinesAndLeavesThePlanningLevelChunkToReadAfterIt) {
    // The map read is the shared sample's; the cache and room light file go beside a copy.
    qvtest::TempDir dir;
    // The map is copied into the temporary folder so the files the build writes beside it stay
    // there.
    std::filesystem::copy_file(simtest::SampleMap(), dir / "sample.map");
    qvtest::LogCapture log;
    current->Build(&manager, &loader, FileName((dir / "sample.map").string().c_str()), true);
    const std::vector<std::string>& lines = log.Lines();
    // The message must match exactly, including its trailing newline.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SimScene::Build() - Creating transition lines\n"),
              lines.end());

    // Chunk 24 follows the transition lines: the level list, lowest level first.
    ASSERT_TRUE(loader.FindChunk(chunkid::kPlanningLevels));
    BoundedReader& in = *loader.GetReader();
    const auto levels = expected["planning_level_list"].Items();
    uint32_t count = 0;
    ASSERT_TRUE(in.Read(count));
    ASSERT_EQ(count, levels.size());
    for (const qvtest::JsonValue& level : levels) {
        float number = 0.0f;
        float height = 0.0f;
        uint32_t rooms = 0;
        // The reads short-circuit, so the first one that fails stops the rest.
        ASSERT_TRUE(in.Read(number) && in.Read(height) && in.Read(rooms));
        EXPECT_EQ(number, static_cast<float>(level["number"].Number()));
        EXPECT_EQ(height, static_cast<float>(level["height"].Number()));
        const std::vector<std::string> names = level["rooms"].Texts();
        ASSERT_EQ(rooms, names.size());
        for (const std::string& name : names) {
            String read;
            ASSERT_FALSE(ReadString(in.Stream(), read).fail());
            EXPECT_EQ(read, name.c_str());
            // Every room the list names has its drawing of that level.
            SimRoom* room = manager.FindRoomByName(read);
            ASSERT_NE(room, nullptr);
            // Planning levels are looked up by their float number, the same value the chunk
            // stores.
            PlanningLevel* planning = room->GetPlanningLevel(number);
            ASSERT_NE(planning, nullptr) << name;
            EXPECT_EQ(planning->mHeight, height);
        }
    }

    // The lines need the rooms' floors, which the surface consolidation gives them.
    if (current->FindRoom("4")->mSurfaces.mFloors.Count() == 0)
        GTEST_SKIP() << "the rooms have no floors without the surface consolidation";
    ExpectLines();
    ExpectIcons();
}

} // namespace
