/*
 * Tests for PlanMapLevelSet: loading a map and its level list, and how levels are chosen and
 * committed. Each fixture points the path table's map path at a fresh copy of the sample tree and
 * builds the set on a PlanMapContext that holds those paths. Levels, rooms, drawings and boxes are
 * checked against the expected values stored beside the sample map. Level lists are hand-built
 * byte streams, which ReadLevels reads through a BoundedReader over the rooms of a scene that is
 * already loaded. Other tests cover a map that fails to load and the scene manager's state once
 * the set is destroyed.
 */
#include "editor/planmap/PlanMapLevelSet.h"
#include "engine/scene/LitModel.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "foundation/BoundedReader.h"
#include "foundation/PathTable.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VectorNear.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using qvtest::JsonValue;

namespace {

// The sample data's own map folder, where the expected values file lies; the loads themselves read
// the copy.
std::filesystem::path MapFolder() {
    return qvtest::SampleDataDir() / "data" / "map";
}

// A room without geometry gives an empty name, so it compares as "" against the expected room
// names.
std::string RoomName(const SimRoom* room) {
    return room->mGeometry ? room->mGeometry->GetName().Text() : "";
}

class LevelSetTest : public ::testing::Test {
protected:
    // The constructor body runs after every member is built, so the copied tree already exists
    // when its path is taken here; context then points at this fixture's path table.
    LevelSetTest() {
        paths[PathTable::MapPath] = tree.Data().string().c_str();
        context.paths = &paths;
    }

    // The sample level with its level list, named as a mission names it: folder "map".
    void Load(const char* map = "planmap.map") {
        // The capture takes the loader's messages, and their lines are kept in loadLog.
        qvtest::LogCapture log;
        ASSERT_TRUE(set.LoadMap(map, "map"));
        loadLog = log.Lines();
    }

    // A level list read over the loaded scene's rooms.
    void ReadList(const qvtest::ByteBuilder& bytes) {
        // ReadLevels adds to the levels already present: the sample map's 2 levels plus a list of
        // 3 make 5.
        std::istringstream in(bytes.Str());
        BoundedReader reader(in);
        set.ReadLevels(reader);
    }

    // The level is loaded from a copy: loading writes its cache and room light file beside it.
    const qvtest::SampleTreeCopy tree{"data/map/planmap.map", "data/map/sample.map"};
    PathTable paths;
    PlanMapContext context;
    // The set is declared after context because it is built on it; members are constructed in
    // declaration order.
    PlanMapLevelSet set{context};
    std::vector<std::string> loadLog;
};

} // namespace

TEST_F(LevelSetTest, LoadsTheLevelsOfTheMapsListWithTheirRoomsAndBoxes) {
    Load();
    const JsonValue expected = qvtest::ExpectedValues(MapFolder() / "planmap.map");
    const JsonValue::List& levels = expected["levels"].Items();
    ASSERT_NE(set.GetScene(), nullptr);
    ASSERT_EQ(set.GetLevelCount(), static_cast<int32_t>(levels.size()));
    for (int32_t i = 0; i < set.GetLevelCount(); ++i) {
        SCOPED_TRACE(i);
        const PlanMapLevel& level = *set.GetLevel(i);
        const JsonValue& e = levels[static_cast<std::size_t>(i)];
        EXPECT_EQ(level.mLevelNumber, e["number"].Number());
        EXPECT_EQ(level.mHeight, e["height"].Number());
        std::vector<std::string> names;
        for (const SimRoom* room : level.mRooms)
            names.push_back(RoomName(room));
        // The unknown room is skipped without a message.
        EXPECT_EQ(names, e["rooms"].Texts());
        // Each known room's drawing of the level, when it has one.
        std::vector<PlanningLevel*> drawings;
        // Rooms with no drawing for this level number are skipped, and the remaining drawings must
        // match mPlanningLevels in room order.
        for (const SimRoom* room : level.mRooms)
            if (PlanningLevel* drawing = room->GetPlanningLevel(level.mLevelNumber))
                drawings.push_back(drawing);
        EXPECT_EQ(level.mPlanningLevels, drawings);
        // A level with no rooms keeps an inverted box, with min above max, so its box is not
        // compared.
        if (names.empty()) {
            EXPECT_GT(level.mMin.x, level.mMax.x) << "a level without rooms keeps its empty box";
            continue;
        }
        const std::vector<double> lo = e["min"].Numbers();
        const std::vector<double> hi = e["max"].Numbers();
        qvtest::ExpectVectorNear(level.mMin, lo[0], lo[1], lo[2], 1e-3);
        qvtest::ExpectVectorNear(level.mMax, hi[0], hi[1], hi[2], 1e-3);
    }
    // The first level is shown, nothing is chosen yet, and the set's box is the first level's.
    EXPECT_EQ(set.GetCurrent(), set.GetLevel(0));
    EXPECT_EQ(set.GetPending(), nullptr);
    EXPECT_EQ(set.GetLowestReached(), nullptr);
    // The set's box spans x 0..1200, y 0..600 and z 0..400.
    qvtest::ExpectVectorNear(set.GetBoxMin(), 0.0, 0.0, 0.0, 1e-3);
    qvtest::ExpectVectorNear(set.GetBoxMax(), 1200.0, 600.0, 400.0, 1e-3);
    // The scene is the scene manager's, which knows the rooms by name.
    ASSERT_NE(context.sceneManager, nullptr);
    EXPECT_EQ(context.sceneManager->GetScene(), set.GetScene());
    EXPECT_NE(context.sceneManager->FindRoomByName("4"), nullptr);
}

TEST_F(LevelSetTest, AMissionsEmptyMapFolderStillFindsTheMap) {
    // A mission names the folder below the map path; the sample mission names none.
    paths[PathTable::MapPath] = (tree.Data() / "map").string().c_str();
    qvtest::LogCapture log;
    ASSERT_TRUE(set.LoadMap("planmap.map", ""));
    EXPECT_EQ(set.GetLevelCount(), 3);
}

TEST_F(LevelSetTest, ChoosingAndCommittingWalkTheListAndStopAtItsEnds) {
    Load();
    PlanMapLevel* one = set.GetLevel(0);
    PlanMapLevel* two = set.GetLevel(1);
    PlanMapLevel* three = set.GetLevel(2);

    // With nothing chosen yet, down from the lowest level chooses that same level.
    set.ChooseLevelDown();
    EXPECT_EQ(set.GetPending(), one) << "down from the lowest level stays on it";
    set.ChooseLevelUp();
    EXPECT_EQ(set.GetPending(), two);
    EXPECT_EQ(set.GetCurrent(), one) << "a choice is not shown before the commit";
    set.CommitLevel();
    EXPECT_EQ(set.GetCurrent(), two);
    // Room "4" of level 2 also lies on level 1: level 1 is drawn dimmed below it.
    EXPECT_EQ(set.GetLowestReached(), one);
    set.ChooseLevelUp();
    set.CommitLevel();
    EXPECT_EQ(set.GetCurrent(), three);
    // A level without rooms reaches no lower level.
    EXPECT_EQ(set.GetLowestReached(), three);
    set.ChooseLevelUp();
    EXPECT_EQ(set.GetPending(), three) << "up from the top level stays on it";

    // ChooseLevel matches the level number and not the list index: 2.0 picks the second entry.
    set.ChooseLevel(2.0f);
    EXPECT_EQ(set.GetPending(), two);
    set.ChooseLevel(7.0f);
    EXPECT_EQ(set.GetPending(), two) << "a number no level has keeps the previous choice";
    // While the choice is pending the box is still the shown level's.
    EXPECT_GT(set.GetBoxMin().x, set.GetBoxMax().x);
    set.CommitLevel();
    // The box follows the shown level at the next choice.
    set.ChooseLevelDown();
    EXPECT_EQ(set.GetPending(), one);
    qvtest::ExpectVectorNear(set.GetBoxMin(), 400.0, 0.0, 0.0, 1e-3);
    // FindLevel needs an exact number: 2.5 matches no level.
    EXPECT_EQ(set.FindLevel(3.0f), three);
    EXPECT_EQ(set.FindLevel(2.5f), nullptr);
}

TEST_F(LevelSetTest, TwoLevelsOfOneNumberAreFoundFirstAndChosenLast) {
    // The sample map's own list: level 1 at 0, level 2 at 300.
    Load("sample.map");
    ASSERT_NE(set.GetScene(), nullptr);
    ASSERT_EQ(set.GetLevelCount(), 2);
    qvtest::ByteBuilder list;
    // Layout: a U32 level count, then for each level a float number and a float height, a U32 room
    // count and that many names.
    list.U32(3);
    list.F32s({1.0f, 0.0f}).U32(1).Text("1");
    list.F32s({2.0f, 300.0f}).U32(1).Text("3");
    list.F32s({1.0f, 50.0f}).U32(1).Text("2");
    ReadList(list);
    ASSERT_EQ(set.GetLevelCount(), 5);
    // Numbers 1, 2, 1, 2, 1 over indices 0..4: FindLevel returns the first 1 (index 0) and
    // ChooseLevel the last (index 4).
    EXPECT_EQ(set.FindLevel(1.0f), set.GetLevel(0));
    set.ChooseLevel(1.0f);
    EXPECT_EQ(set.GetPending(), set.GetLevel(4));
}

TEST_F(LevelSetTest, ALevelListThatLiesAboutItsCountsIsRefusedBeforeAnythingIsMade) {
    Load("sample.map");
    struct Case {
        const char* what;
        qvtest::ByteBuilder bytes;
        int32_t levels;
    };
    Case cases[] = {
        {"a level count far beyond the bytes",
         qvtest::ByteBuilder().U32(0x7FFFFFFF).F32s({1.0f, 0.0f}).U32(0), 0},
        {"a room count far beyond the bytes",
         qvtest::ByteBuilder()
             .U32(2)
             .F32s({1.0f, 0.0f})
             .U32(1)
             .Text("1")
             .F32s({2.0f, 0.0f})
             .U32(0x7FFFFFF0)
             .Text("3"),
         1},
        {"a room name cut short", qvtest::ByteBuilder().U32(1).F32s({1.0f, 0.0f}).U32(1).U32(40).Raw("1"), 0},
        {"a negative level count", qvtest::ByteBuilder().U32(0x80000000u).F32s({1.0f, 0.0f}).U32(0), 0},
        {"a good list", qvtest::ByteBuilder().U32(1).F32s({1.0f, 0.0f}).U32(2).Text("1").Text("2"), 1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh set for each case borrows the fixture's scene manager so the room names resolve;
        // it is moved back at the end of the case.
        PlanMapContext fresh;
        PlanMapLevelSet other(fresh);
        // The same scene: the rooms of the sample level.
        fresh.sceneManager = std::move(context.sceneManager);
        qvtest::LogCapture log;
        std::istringstream in(c.bytes.Str());
        BoundedReader reader(in);
        other.ReadLevels(reader);
        EXPECT_EQ(other.GetLevelCount(), c.levels);
        // Every case except the good list and the negative count must log exactly the cut-short
        // message; the negative count reads as no levels and logs nothing.
        const bool refused =
            std::string(c.what) != "a good list" && std::string(c.what) != "a negative level count";
        EXPECT_EQ(log.Lines(),
                  refused ? std::vector<std::string>{"PlanMapLevelSet: The level list is cut short\n"}
                          : std::vector<std::string>{});
        context.sceneManager = std::move(fresh.sceneManager);
    }
}

TEST_F(LevelSetTest, AMapThatDoesNotLoadLeavesNoLevelsAndSaysSo) {
    qvtest::LogCapture log;
    // LoadMap returns true even when the map file is missing; the failure shows only as a null
    // scene, zero levels and the logged banner.
    EXPECT_TRUE(set.LoadMap("missing.map", "map"));
    EXPECT_EQ(set.GetScene(), nullptr);
    EXPECT_EQ(set.GetLevelCount(), 0);
    EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(),
                        "###################### SimScene is NULL #####################\n"),
              log.Lines().end());
    // Without levels nothing can be chosen.
    set.ChooseLevelUp();
    set.ChooseLevel(1.0f);
    set.CommitLevel();
    EXPECT_EQ(set.GetPending(), nullptr);
    EXPECT_EQ(set.GetCurrent(), nullptr);
}

TEST(LevelSetLifetime, DestroyingTheSetEmptiesTheApplicationsSceneManager) {
    const qvtest::SampleTreeCopy tree{"data/map/planmap.map"};
    PathTable paths;
    paths[PathTable::MapPath] = tree.Data().string().c_str();
    PlanMapContext context;
    context.paths = &paths;
    {
        PlanMapLevelSet set(context);
        qvtest::LogCapture log;
        ASSERT_TRUE(set.LoadMap("planmap.map", "map"));
        ASSERT_NE(context.sceneManager->GetScene(), nullptr);
        EXPECT_GT(context.sceneManager->GetObjectCount(), 0) << "the sample level's props";
    }
    // The destructor leaves the manager in the context but empties its scene and objects.
    ASSERT_NE(context.sceneManager, nullptr) << "the manager stays with the application";
    EXPECT_EQ(context.sceneManager->GetScene(), nullptr);
    EXPECT_EQ(context.sceneManager->GetObjectCount(), 0);
}
