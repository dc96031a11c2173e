#include "engine/scene/Actor.h"
#include "engine/scene/ModelManager.h"
#include "engine/sim/PlanningLevel.h"
#include "engine/sim/SimObject.h"
#include "engine/sim/SimProp.h"
#include "engine/sim/TransitionLine.h"
#include "foundation/DataFile.h"
#include "foundation/FastSqrt.h"
#include "foundation/maths/Transform.h"
#include "tests/sim/LineFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/render/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using linetest::ExpectIcons;
using linetest::LineWorld;

// Rooms A (x -200..0) and B (x 0..200), one level each with a floor at height 0, and upright
// portals between them in the plane x = 0 (z -50..50, y 0..100), facing from A into B.
class TwoRooms : public ::testing::Test {
protected:
    void SetUp() override {
        InitSqrtTables();
        a = world.AddRoom("A", Vector3(-200, 0, -200), Vector3(0, 300, 200));
        b = world.AddRoom("B", Vector3(0, 0, -200), Vector3(200, 300, 200));
        world.SetLevels(a, {{"FloorA", {1.0f}, simtest::Square(-200, -200, 0, 200, 0)}});
        world.SetLevels(b, {{"FloorB", {1.0f}, simtest::Square(0, -200, 200, 200, 0)}});
    }
    SimPortal* Portal(const char* name) {
        return world.AddPortal(name, {{0, 0, -50}, {0, 0, 50}, {0, 100, 50}, {0, 100, -50}}, a, b);
    }

    LineWorld world;
    SimRoom* a = nullptr;
    SimRoom* b = nullptr;
};

TEST_F(TwoRooms, PortalsAreUprightSlopedOrFlatByTheHeightOfTheirNormal) {
    struct Case {
        float ny;
        const char* kind;
    };
    const Case cases[] = {
        {0.0f, "upright"},    {0.05f, "upright"}, {-0.05f, "upright"}, {0.0501f, "sloped"},
        {-0.0501f, "sloped"}, {0.707f, "sloped"}, {-0.707f, "sloped"}, {0.7071f, "flat"},
        {-0.7071f, "flat"},   {1.0f, "flat"},
    };
    SimPortal* portal = Portal("arch");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ny);
        // The normal leans into room B.
        const double nx = std::sqrt(1.0 - double(c.ny) * c.ny);
        portal->mPlane.normal = Vector3(static_cast<float>(nx), c.ny, 0.0f);
        SimLevel* first = nullptr;
        SimLevel* second = nullptr;
        std::unique_ptr<TransitionLine> line = SimScene::MakePortalLine(*portal, first, second);
        if (std::string(c.kind) == "flat") {
            EXPECT_EQ(line, nullptr);
            continue;
        }
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(first, &a->mLevels[0]);
        EXPECT_EQ(second, &b->mLevels[0]);
        // A sloped portal's line moves toward the first room to where the portal crosses its
        // middle height: half its height (50) times the tangent of its tilt.
        const double shift = std::string(c.kind) == "sloped" ? 50.0 * std::fabs(c.ny) / nx : 0.0;
        EXPECT_NEAR(line->mStart.x, -shift, 1e-3);
        EXPECT_NEAR(line->mEnd.x, -shift, 1e-3);
        EXPECT_NEAR(line->mStart.y, 50.0, 1e-3);
        EXPECT_NEAR(line->mEnd.y, -50.0, 1e-3);
        // Its normal points into the first room, whose floor point is the probe 50 that way.
        EXPECT_NEAR(line->mNormal.x, -1.0, 1e-5);
        EXPECT_NEAR(line->mNormal.y, 0.0, 1e-5);
        EXPECT_NEAR(line->mFloorPointA.x, -shift - 50.0, 1e-3);
        EXPECT_NEAR(line->mFloorPointB.x, -shift + 50.0, 1e-3);
        EXPECT_EQ(line->mFloorPointA.y, 0.0f);
        EXPECT_EQ(line->mHeight, 0.0f);
        EXPECT_EQ(line->mKind, TransitionLine::kPlain);
        EXPECT_EQ(line->mId, -1);
        EXPECT_EQ(line->mLevelA, nullptr);
    }
}

TEST_F(TwoRooms, ANameOfDoorOrWindowGivesTheLineItsKind) {
    SimProp open("openDoor");
    SimProp shut("shutDoor");
    shut.mDoorState = 1;
    struct Case {
        const char* name;
        std::vector<SimProp*> doors;
        uint32_t kind;
        uint8_t doorState;
    };
    const Case cases[] = {
        {"Door", {}, TransitionLine::kDoor, 0},
        {"door", {&open}, TransitionLine::kDoor, 0},
        {"door", {&open, &shut}, TransitionLine::kDoor, 1},
        {"Win", {}, TransitionLine::kWindow, 0},
        // "window" holds a d: a door.
        {"window", {}, TransitionLine::kDoor, 0},
        {"window door", {}, TransitionLine::kDoor, 0},
        {"arch", {}, TransitionLine::kPlain, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineWorld& w = world;
        SimPortal* portal =
            w.AddPortal((std::string(c.name) + std::to_string(w.Scene().mPortals.Count())).c_str(),
                        {{0, 0, -50}, {0, 0, 50}, {0, 100, 50}, {0, 100, -50}}, a, b);
        for (SimProp* door : c.doors)
            portal->AddDoor(door);
        SimLevel* first = nullptr;
        SimLevel* second = nullptr;
        std::unique_ptr<TransitionLine> line = SimScene::MakePortalLine(*portal, first, second);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->mKind, c.kind);
        EXPECT_EQ(line->mDoorState, c.doorState);
    }
}

TEST_F(TwoRooms, APortalWithoutAFloorBehindItGetsNoLineButHandsOutTheLevelItFound) {
    SimPortal* portal =
        world.AddPortal("door", {{0, 0, 300}, {0, 0, 400}, {0, 100, 400}, {0, 100, 300}}, a, b);
    SimLevel* first = nullptr;
    SimLevel* second = nullptr;
    EXPECT_EQ(SimScene::MakePortalLine(*portal, first, second), nullptr);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    // Room A's floor reaches under the new portal, room B's does not.
    world.SetLevels(a, {{"FloorA", {1.0f}, simtest::Square(-200, -200, 0, 500, 0)}});
    EXPECT_EQ(SimScene::MakePortalLine(*portal, first, second), nullptr);
    EXPECT_EQ(first, &a->mLevels[0]);
    EXPECT_EQ(second, nullptr);
}

TEST_F(TwoRooms, PortalsWithoutALowerCaseTGetLinesLinkedIntoBothLevelsAndTheScene) {
    Portal("Tdoor");
    Portal("pantry");
    Portal("win");
    SimScene& scene = world.Scene();
    scene.CreatePortalTransitionLines();
    ASSERT_EQ(scene.GetTransitionLineCount(), 2);
    TransitionLine* door = scene.GetTransitionLine(0);
    TransitionLine* window = scene.GetTransitionLine(1);
    EXPECT_EQ(door->mName, "Tdoor");
    EXPECT_EQ(door->mId, 0);
    EXPECT_EQ(door->mKind, TransitionLine::kDoor);
    EXPECT_EQ(window->mName, "win");
    EXPECT_EQ(window->mId, 1);
    EXPECT_EQ(door->mLevelA, &a->mLevels[0]);
    EXPECT_EQ(door->mLevelB, &b->mLevels[0]);
    for (SimLevel* level : {&a->mLevels[0], &b->mLevels[0]}) {
        ASSERT_EQ(level->mLines.Count(), 2);
        EXPECT_EQ(level->mLines[0], door);
        EXPECT_EQ(level->mLines[1], window);
    }
    EXPECT_EQ(scene.GetTransitionLine(-1), nullptr);
    EXPECT_EQ(scene.GetTransitionLine(2), nullptr);
    // Windows are not walkable.
    scene.CollectWalkableLines();
    ASSERT_EQ(scene.GetWalkableLineCount(), 1);
    EXPECT_EQ(scene.GetWalkableLine(0), door);
    EXPECT_EQ(scene.GetWalkableLine(1), nullptr);
    EXPECT_EQ(scene.GetWalkableLine(-1), nullptr);
}

TEST_F(TwoRooms, AMapLineJoinsTheLevelsFoundFiftyUnitsToEachSideOfItsMiddle) {
    world.SetLevels(b, {{"FloorB", {1.0f}, simtest::Square(0, -200, 200, 200, 20)}});
    SimScene& scene = world.Scene();
    scene.SetBuildManager(&world.manager);
    qvtest::LogCapture log;
    // Ends 100 apart along z at x = 0; the normal (-1, 0) points into room A.
    scene.CreateTransitionLine("ladder_x", Vector3(0, 60, -50), Vector3(0, 60, 50));
    scene.CreateTransitionLine("Ladder_y", Vector3(0, 60, 50), Vector3(0, 60, -50));
    EXPECT_TRUE(log.Lines().empty());
    ASSERT_EQ(scene.GetTransitionLineCount(), 2);
    const TransitionLine* line = scene.GetTransitionLine(0);
    EXPECT_EQ(line->mName, "ladder_x");
    EXPECT_EQ(line->mLadder, 1);
    EXPECT_EQ(line->mKind, TransitionLine::kPlain);
    EXPECT_EQ(line->mLevelA, &a->mLevels[0]);
    EXPECT_EQ(line->mLevelB, &b->mLevels[0]);
    // The probes, projected onto their floors: the first level's at (-50, 0, 0).
    EXPECT_NEAR(line->mFloorPointA.x, -50.0f, 1e-3);
    EXPECT_EQ(line->mFloorPointA.y, 0.0f);
    EXPECT_NEAR(line->mFloorPointA.z, 0.0f, 1e-3);
    EXPECT_NEAR(line->mFloorPointB.x, 50.0f, 1e-3);
    EXPECT_EQ(line->mFloorPointB.y, 20.0f);
    EXPECT_EQ(line->mHeight, 0.0f);
    // Reversed ends turn the line round; "Ladder" with a capital is no ladder.
    const TransitionLine* reversed = scene.GetTransitionLine(1);
    EXPECT_EQ(reversed->mLadder, 0);
    EXPECT_EQ(reversed->mId, 1);
    EXPECT_EQ(reversed->mLevelA, &b->mLevels[0]);
    EXPECT_EQ(reversed->mHeight, 20.0f);
    ASSERT_EQ(a->mLevels[0].mLines.Count(), 2);
    EXPECT_EQ(a->mLevels[0].mLines[0], line);
    EXPECT_EQ(b->mLevels[0].mLines[1], reversed);
    // Every line read is kept as the map gave it.
    EXPECT_EQ(scene.GetMapTransitionLines().size(), 2u);
}

TEST_F(TwoRooms, MapLinesThatDoNotJoinTwoLevelsAreLoggedAndNotMade) {
    SimScene& scene = world.Scene();
    scene.SetBuildManager(&world.manager);
    qvtest::LogCapture log;
    // Both probes fall in room A.
    scene.CreateTransitionLine("inside", Vector3(-100, 10, -50), Vector3(-100, 10, 50));
    // The probe at (50, 10, 500) is beyond both rooms; the one at (-50, 10, 500) too.
    scene.CreateTransitionLine("outside", Vector3(0, 10, 450), Vector3(0, 10, 550));
    // One probe in room A, the other (50, 10, 150) over room B's floor... moved off it.
    world.SetLevels(b, {{"FloorB", {1.0f}, simtest::Square(0, -200, 200, 100, 0)}});
    scene.CreateTransitionLine("half", Vector3(0, 10, 100), Vector3(0, 10, 200));
    EXPECT_EQ(scene.GetTransitionLineCount(), 0);
    EXPECT_TRUE(a->mLevels[0].mLines.IsEmpty());
    const std::vector<std::string> expected = {
        "SIMSCENE ERROR: TransitionLine inside found the same level FloorA on both sides\n",
        "SIMSCENE ERROR: TransitionLine outside cannot find a point on one of its levels: point <-50, 10, "
        "500> "
        "bad point <50, 10, 500> bad\n",
        "SIMSCENE ERROR: TransitionLine half cannot find a point on one of its levels: found level FloorA "
        "point "
        "<50, 10, 150> bad\n",
    };
    EXPECT_EQ(log.Lines(), expected);
    // Without a manager to find levels through, a line is only kept as read.
    scene.SetBuildManager(nullptr);
    scene.CreateTransitionLine("later", Vector3(0, 60, -50), Vector3(0, 60, 50));
    EXPECT_EQ(scene.GetTransitionLineCount(), 0);
    EXPECT_EQ(scene.GetMapTransitionLines().size(), 4u);
}

TEST_F(TwoRooms, TheNearestPortalIsTheLaterOfEqualOnesWithinTheDistance) {
    SimPortal* p0 = world.AddPortal("p0", {{0, 0, -50}, {0, 0, 50}, {0, 100, 50}, {0, 100, -50}}, a, b);
    SimPortal* p1 = world.AddPortal("p1", {{20, 0, -50}, {20, 0, 50}, {20, 100, 50}, {20, 100, -50}}, a, b);
    SimPortal* p2 =
        world.AddPortal("p2", {{-20, 0, -50}, {-20, 0, 50}, {-20, 100, 50}, {-20, 100, -50}}, a, b);
    SimObject door("door");
    p2->AddDoor(&door);
    struct Case {
        const char* name;
        Vector3 point;
        float maximum;
        bool doorsOnly;
        SimPortal* expected;
    };
    // From (10, 50, 0) p0 and p1 lie 10 away (100 squared), p2 30 away.
    const Case cases[] = {
        {"a tie goes to the later portal", {10, 50, 0}, 1000.0f, false, p1},
        {"exactly at the distance counts", {10, 50, 0}, 100.0f, false, p1},
        {"just beyond it does not", {10, 50, 0}, 99.9f, false, nullptr},
        {"doors only skips nearer doorless portals", {10, 50, 0}, 1000.0f, true, p2},
        {"doors only, too far", {10, 50, 0}, 899.0f, true, nullptr},
        {"the nearest of three", {-15, 50, 0}, 1000.0f, false, p2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimPortal* found = p0;
        EXPECT_EQ(a->FindNearestPortal(c.point, found, c.maximum, c.doorsOnly), c.expected != nullptr);
        EXPECT_EQ(found, c.expected != nullptr ? c.expected : p0);
    }
}

// A room of eight levels on planning levels 1 (height 0) and 2 (height 300), whose lines are
// made by hand; the icons come from the sample tree's models.
class LevelIcons : public ::testing::Test {
protected:
    void SetUp() override {
        InitSqrtTables();
        room = world.AddRoom("R", Vector3(0, 0, 0), Vector3(1000, 600, 1000));
        world.SetLevels(room, {{"Ground", {1.0f}, {}},
                               {"stairs", {1.0f, 2.0f}, {}},
                               {"Landing", {2.0f}, {}},
                               {"ramp", {1.0f}, {}},
                               {"Cellar", {3.0f}, {}},
                               {"Gallery", {1.0f, 2.0f}, {}},
                               {"Attic", {4.0f}, {}},
                               {"Loft", {}, {}}});
        lower = world.AddPlanning(room, 1.0f, 0.0f);
        upper = world.AddPlanning(room, 2.0f, 300.0f);
    }

    SimLevel* Level(const char* name) { return room->FindLevel(name); }
    void Line(const char* name, const Vector2& start, const Vector2& end, const char* first,
              const char* second) {
        auto line = std::make_unique<TransitionLine>(start, end);
        line->mName = name;
        line->mLevelA = Level(first);
        line->mLevelB = Level(second);
        world.Scene().AddTransitionLine(std::move(line));
    }

    linetest::IconModels icons;
    LineWorld world;
    SimRoom* room = nullptr;
    PlanningLevel* lower = nullptr;
    PlanningLevel* upper = nullptr;
};

TEST_F(LevelIcons, StairAndLadderLinesPutTheirIconsOnThePlanningLevelsTheyJoin) {
    // Normals: (100, 100)-(100, 0) points to +x, (200, 100)-(200, 0) too.
    Line("foot", {100, 100}, {100, 0}, "stairs", "Ground");
    Line("head", {200, 100}, {200, 0}, "Landing", "stairs");
    Line("stairs to ramp", {250, 0}, {250, 100}, "stairs", "ramp");
    Line("ladder_lost", {260, 0}, {260, 100}, "stairs", "Cellar");
    Line("ladder_up", {300, 0}, {300, 100}, "Ground", "Landing");
    Line("ladder_multi", {400, 0}, {400, 100}, "Ground", "Gallery");
    Line("Ladder_capital", {500, 0}, {500, 100}, "Ground", "Landing");
    Line("ladder_missing", {600, 0}, {600, 100}, "Ground", "Attic");
    // A level on no planning level has no number to look its planning level up by.
    Line("stairs_nowhere", {700, 0}, {700, 100}, "stairs", "Loft");
    Line("ladder_nowhere", {800, 0}, {800, 100}, "Ground", "Loft");
    qvtest::LogCapture log;
    world.Scene().AddLevelChangeIcons();

    const double quarter = linetest::kPi / 2;
    // The stair icon faces from the floor level onto the stairs: at the foot that is -x, a turn
    // of -90 degrees; at the head +x. Up when the stairs reach above the floor level. A ladder
    // icon turns by the angle of the line's normal, (-1, 0), without a sign.
    ExpectIcons(*lower, {{"stairUpIcon", {100, 10, 50}, -quarter, 1.4f},
                         {"ladderUpIcon", {300, 10, 50}, quarter, 2.0f}});
    ExpectIcons(*upper, {{"stairDownIcon", {200, 310, 50}, quarter, 1.4f},
                         {"ladderDownIcon", {300, 310, 50}, quarter, 2.0f}});
    const std::vector<std::string> expected = {
        "SIMSCENE ERROR: Transition line ladder_lost is on level stairs which is in planning level 3, "
        "but room R is not listed as being on this planning level\n",
        "SIMSCENE ERROR: TransitionLine ladder_multi has an upper level of Gallery which is in multiple "
        "planning levels\n",
        "SIMSCENE ERROR: TransitionLine ladder_missing has an upper level of Attic on planning level 4 "
        "but its room is not in that planning level\n",
        "SIMSCENE ERROR: Transition line stairs_nowhere is on level stairs which is in planning level 0, "
        "but room R is not listed as being on this planning level\n",
        "SIMSCENE ERROR: TransitionLine ladder_nowhere has an upper level of Loft on planning level 0 "
        "but its room is not in that planning level\n",
    };
    EXPECT_EQ(log.Lines(), expected);
}

} // namespace
