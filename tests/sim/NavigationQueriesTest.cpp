#include "engine/sim/NavigationQueries.h"
#include "engine/sim/SimLevel.h"
#include "foundation/GameSettings.h"
#include "tests/sim/NavFixtures.h"

#include <gtest/gtest.h>

#include <vector>

using navtest::Square;
using navtest::TestLevel;
using navtest::Wall;

TEST(WalkTest, WallsAcrossTheWalkBlockByTheStepLedgeAndOverhangLimits) {
    // The walk goes from (300, 200) to (500, 200) over a wall along x = 400; the floor before it
    // lies at `before`, the floor behind it at `after`. Walker: radius 36.25, height 180; a step
    // is below 61 units, a level change at most 175.
    struct Case {
        const char* name;
        float before, after;
        float bottom, top;
        bool blocked;
    };
    const Case cases[] = {
        {"a kerb of 60 is stepped over", 0, 0, 0, 60, false},
        {"a kerb of 61 blocks", 0, 0, 0, 61, true},
        {"a ledge of 100 is climbed", 0, 100, 0, 100, false},
        {"a ledge of 175 is climbed", 0, 175, 0, 175, false},
        {"a ledge of 176 blocks", 0, 176, 0, 176, true},
        {"a wall hanging at 180 is walked under", 0, 0, 180, 400, false},
        {"a wall hanging at 179 blocks", 0, 0, 179, 400, true},
        {"a rise of 30 under a wall 60 high passes", 0, 30, 0, 60, false},
        {"a rise of 30 under a wall 61 high blocks", 0, 30, 0, 61, true},
        {"a full wall blocks", 0, 0, 0, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<simtest::Triangle> floors = Square(0, 0, 400, 400, c.before);
        const std::vector<simtest::Triangle> behind = Square(400, 0, 800, 400, c.after);
        floors.insert(floors.end(), behind.begin(), behind.end());
        TestLevel fixture(floors, {{{400, 0}, {400, 400}, c.bottom, c.top, {-1, 0}}});
        bool crossed = true;
        EXPECT_EQ(WalkTest(Vector3(300, c.before, 200), Vector3(500, c.after, 200), &fixture.level, 36.25f,
                           180.0f, crossed),
                  c.blocked);
        if (!c.blocked)
            EXPECT_TRUE(crossed);
    }
}

TEST(WalkTest, WallEndsCloserThanTheRadiusBlockAndShortOrLevelFreeWalksDoNot) {
    TestLevel fixture(Square(0, 0, 800, 800, 0), {{{400, 0}, {400, 180}, 0, 300, {-1, 0}}});
    bool crossed = false;
    // The wall's end at (400, 180) lies 20 from the walk along z = 200 and 40 from z = 220.
    EXPECT_TRUE(WalkTest(Vector3(300, 0, 200), Vector3(500, 0, 200), &fixture.level, 36.25f, 180, crossed));
    EXPECT_FALSE(WalkTest(Vector3(300, 0, 220), Vector3(500, 0, 220), &fixture.level, 36.25f, 180, crossed));
    EXPECT_FALSE(crossed);
    // Through the wall but not moving in x/z.
    EXPECT_FALSE(
        WalkTest(Vector3(400, 0, 100), Vector3(400.00005f, 50, 100), &fixture.level, 36.25f, 180, crossed));
    // No level: nothing to walk on.
    EXPECT_TRUE(WalkTest(Vector3(300, 0, 220), Vector3(500, 0, 220), nullptr, 36.25f, 180, crossed));
}

TEST(WalkTest, AKerbBeforeNoFloorBlocks) {
    // Without a floor behind the kerb and no line to another level there, the walk ends in a drop.
    TestLevel fixture(Square(0, 0, 400, 400, 0), {{{400, 0}, {400, 400}, 0, 10, {-1, 0}}});
    bool crossed = false;
    EXPECT_TRUE(WalkTest(Vector3(200, 0, 200), Vector3(600, 0, 200), &fixture.level, 36.25f, 180, crossed));
}

TEST(ClearanceProbe, ClearWhenEitherSideLegStaysOffTheWalls) {
    // Wall w along z = 500 from x = 300 to 400; a blocking wall b across the probe's first side.
    std::vector<Wall> walls = {{{300, 500}, {400, 500}, 0, 300, {0, -1}}};
    TestLevel open(Square(0, 0, 1000, 1000, 0), walls);
    EXPECT_TRUE(ClearanceProbe(Vector3(350, 0, 440), open.level, open.surfaces.mWalls[0], 100, 60));
    walls.push_back({{450, 300}, {450, 700}, 0, 300, {-1, 0}});
    TestLevel oneSide(Square(0, 0, 1000, 1000, 0), walls);
    EXPECT_TRUE(ClearanceProbe(Vector3(350, 0, 440), oneSide.level, oneSide.surfaces.mWalls[0], 100, 60));
    walls.push_back({{250, 300}, {250, 700}, 0, 300, {1, 0}});
    TestLevel bothSides(Square(0, 0, 1000, 1000, 0), walls);
    EXPECT_FALSE(
        ClearanceProbe(Vector3(350, 0, 440), bothSides.level, bothSides.surfaces.mWalls[0], 100, 60));
}
