#include "engine/sim/NavigationQueries.h"
#include "engine/sim/PathPoint.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimScene.h"
#include "foundation/GameSettings.h"
#include "tests/sim/NavFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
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

namespace {

// The walls of a level that a ray from a meets, by brute force over every wall (no grid): the
// rule that a wall stands in the way of a ray standing at a's height, and the 2-D crossing.
struct BruteHit {
    double distance = std::numeric_limits<double>::max();
    bool any = false;
};

BruteHit BruteRay(const TestLevel& fixture, const Vector3& a, const Vector3& b, float height) {
    BruteHit hit;
    const double ax = a.x, az = a.z, bx = b.x, bz = b.z;
    const double length = std::sqrt((bx - ax) * (bx - ax) + (bz - az) * (bz - az) +
                                    (static_cast<double>(b.y) - a.y) * (static_cast<double>(b.y) - a.y));
    for (int32_t i = 0; i < fixture.surfaces.mWalls.Count(); ++i) {
        const WallSegment& wall = fixture.surfaces.mWalls[i];
        const bool low = (wall.mFlags & 1) != 0;
        if (!low && !(wall.Bottom() <= a.y + height && wall.Top() >= a.y + 61.0f))
            continue;
        const double wx = wall.Start().x, wz = wall.Start().y, ex = wall.End().x, ez = wall.End().y;
        const double rx = bx - ax, rz = bz - az, sx = ex - wx, sz = ez - wz;
        const double denominator = rx * sz - rz * sx;
        if (std::fabs(denominator) < 1e-9)
            continue;
        const double t = ((wx - ax) * sz - (wz - az) * sx) / denominator;
        const double u = ((wx - ax) * rz - (wz - az) * rx) / denominator;
        if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0)
            continue;
        hit.any = true;
        hit.distance = std::min(hit.distance, t * length);
    }
    return hit;
}

} // namespace

TEST(RayQueries, NearestWallHitAndBlockingAgreeWithEveryWallTestedDirectly) {
    // Random rays over levels of pillars of mixed heights: whatever cells the walk visits, it
    // must find what testing all walls finds.
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::vector<Vector2> centres;
        std::vector<Wall> walls = navtest::ScatteredPillars({1600, 20, 60, seed}, centres);
        for (std::size_t k = 0; k < walls.size(); ++k) {
            walls[k].top = k % 12 < 4 ? 50.0f : 300.0f;
            walls[k].bottom = k % 12 >= 8 ? 150.0f : 0.0f;
        }
        TestLevel fixture(Square(0, 0, 1600, 1600, 0), walls);
        for (int32_t i = 0; i < fixture.surfaces.mWalls.Count(); i += 5)
            fixture.surfaces.mWalls[i].mFlags |= 1;
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> coordinate(0.0f, 1600.0f);
        int hits = 0;
        for (int ray = 0; ray < 400; ++ray) {
            const Vector3 a(coordinate(random), 0, coordinate(random));
            const Vector3 b(coordinate(random), 0, coordinate(random));
            const float height = ray % 2 == 0 ? 180.0f : 100.0f;
            SCOPED_TRACE(testing::Message() << seed << "/" << ray);
            const BruteHit expected = BruteRay(fixture, a, b, height);
            Vector3 point;
            float distance = 0.0f;
            WallSegment* wall = RayHitWall(a, b, fixture.level, height, point, distance);
            EXPECT_EQ(wall != nullptr, expected.any);
            EXPECT_EQ(RayBlocked(a, b, fixture.level, height), expected.any);
            if (!expected.any) {
                EXPECT_EQ(distance, std::numeric_limits<float>::max());
                continue;
            }
            ++hits;
            EXPECT_NEAR(distance, expected.distance, 0.01);
            const double along =
                std::hypot(static_cast<double>(point.x) - a.x, static_cast<double>(point.z) - a.z);
            EXPECT_NEAR(along, expected.distance, 0.01);
        }
        EXPECT_GT(hits, 100);
    }
}

TEST(RayQueries, RulesForWhichWallsStopARay) {
    // A ray along z = 200 from x = 100 to 900, its feet at 0, 180 high; one wall across it at
    // x = 400.
    struct Case {
        const char* name;
        float bottom, top;
        uint16_t flags;
        bool counts;
    };
    const Case cases[] = {
        {"a full wall", 0, 300, 0, true},
        {"a kerb lower than a step", 0, 60, 0, false},
        {"a kerb of a step", 0, 61, 0, true},
        {"a lintel above the height", 181, 400, 0, false},
        {"a lintel at the height", 180, 400, 0, true},
        {"a low wall always", 0, 10, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestLevel fixture(Square(0, 0, 1000, 400, 0), {{{400, 0}, {400, 400}, c.bottom, c.top, {-1, 0}}});
        fixture.surfaces.mWalls[0].mFlags = c.flags;
        Vector3 point;
        float distance = 0.0f;
        const Vector3 a(100, 0, 200), b(900, 0, 200);
        EXPECT_EQ(RayHitWall(a, b, fixture.level, 180, point, distance) != nullptr, c.counts);
        EXPECT_EQ(RayBlocked(a, b, fixture.level, 180), c.counts);
        if (c.counts) {
            EXPECT_NEAR(distance, 300.0f, 0.001f);
            EXPECT_NEAR(point.x, 400.0f, 0.001f);
        }
    }
}

TEST(RayQueries, ALowWallWinsATieAndCoincidentEndsFindNothing) {
    TestLevel fixture(Square(0, 0, 1000, 400, 0),
                      {{{400, 0}, {400, 400}, 0, 300, {-1, 0}}, {{400, 0}, {400, 400}, 0, 30, {-1, 0}}});
    fixture.surfaces.mWalls[1].mFlags = 1;
    Vector3 point;
    float distance = 0.0f;
    EXPECT_EQ(RayHitWall(Vector3(100, 0, 200), Vector3(900, 0, 200), fixture.level, 180, point, distance),
              &fixture.surfaces.mWalls[1]);
    EXPECT_EQ(
        RayHitWall(Vector3(100, 0, 200), Vector3(100, 0, 200.00001f), fixture.level, 180, point, distance),
        nullptr);
    EXPECT_EQ(distance, std::numeric_limits<float>::max());
    EXPECT_FALSE(RayBlocked(Vector3(400, 0, 200), Vector3(400, 0.00001f, 200), fixture.level, 180));
}

TEST(RayQueries, ASweptRayMeetsFacingWallsGrownByItsRadius) {
    // A wall along x = 400 from z = 0 to 180, facing -x, and a railing 100 high along x = 700 with
    // the low-wall bit. Radius 36.25.
    TestLevel fixture(Square(0, 0, 1000, 400, 0),
                      {{{400, 0}, {400, 180}, 0, 300, {-1, 0}}, {{700, 0}, {700, 400}, 0, 100, {-1, 0}}});
    fixture.surfaces.mWalls[1].mFlags = 1;
    struct Case {
        const char* name;
        Vector3 a, b;
        bool blocked, passedLow;
    };
    const Case cases[] = {
        {"past the end by 20: the grown wall is met", {100, 0, 200}, {600, 0, 200}, true, false},
        {"past the end by 40: clear", {100, 0, 220}, {600, 0, 220}, false, false},
        {"from behind the wall: it does not face the ray", {600, 0, 100}, {100, 0, 100}, false, false},
        {"over the low wall, level", {500, 0, 300}, {900, 0, 300}, false, true},
        {"over the low wall, climbing 100", {500, 0, 300}, {900, 100, 300}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool passedLow = false;
        EXPECT_EQ(SweptRayBlocked(c.a, c.b, fixture.level, 36.25f, 180, passedLow), c.blocked);
        EXPECT_EQ(passedLow, c.passedLow);
    }
}

TEST(PathPointSearch, TheNearestPointThatCoversTheTargetIsFound) {
    // Two walls facing -z along z = 500 and z = 1500; their points stand at z = 440 and 1440,
    // each covering the sector toward its wall.
    TestLevel fixture(Square(0, 0, 1600, 1600, 0), {{{300, 500}, {500, 500}, 0, 300, {0, -1}},
                                                    {{1100, 1500}, {1300, 1500}, 0, 300, {0, -1}}});
    SimScene scene("Scene0");
    scene.GenerateLevelWallPoints(fixture.level, nullptr);
    ASSERT_EQ(fixture.level.mPathPoints.Count(), 2);
    const PathPoint* near = &fixture.level.mPathPoints[0];
    const PathPoint* far = &fixture.level.mPathPoints[1];
    struct Case {
        const char* name;
        Vector3 p, q;
        float maxDistance;
        const PathPoint* expected;
    };
    const Case cases[] = {
        {"the point of the cell", {400, 0, 400}, {400, 0, 600}, 1, near},
        {"the target outside the sector", {400, 0, 400}, {400, 0, 300}, 1, nullptr},
        {"the target farther than 250", {400, 0, 400}, {400, 0, 700}, 1, nullptr},
        {"standing on the point", {400, 0, 430}, {400, 0, 600}, 1, nullptr},
        {"no search at all", {400, 0, 400}, {400, 0, 600}, 0, nullptr},
        {"the far one in the third ring", {1200, 0, 600}, {1200, 0, 1600}, 1501, far},
        {"not within two rings", {1200, 0, 600}, {1200, 0, 1600}, 1500, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimLevel* level = nullptr;
        const PathPoint* point = nullptr;
        EXPECT_EQ(FindPathPointNear(c.p, fixture.level, c.q, scene, level, point, c.maxDistance),
                  c.expected != nullptr);
        if (c.expected != nullptr) {
            EXPECT_EQ(point, c.expected);
            EXPECT_EQ(level, &fixture.level);
        }
    }
}

TEST(PathPointSearch, ARingReachingOverALineFindsThePointOnTheLevelBeyond) {
    // A (x 0..400) and B (x 400..1600) joined along x = 400. A has no walls, so no points; B's
    // wall facing -z along z = 500 from x = 500 to 700 has its point at (600, 440). The start
    // (300, 440) stands 100 from the line and 300 from the point; the target (600, 600) lies
    // 160 from it, inside its sector. The second ring (750) reaches over the line.
    navtest::LinkedLevels world;
    SimLevel& a = world.Add(Square(0, 0, 400, 1600, 0), {}, "A");
    SimLevel& b = world.Add(Square(400, 0, 1600, 1600, 0), {{{500, 500}, {700, 500}, 0, 300, {0, -1}}}, "B");
    world.Link(a, b, Vector2(400, 0), Vector2(400, 1600));
    world.scene.GenerateLevelWallPoints(b, nullptr);
    ASSERT_EQ(a.mPathPoints.Count(), 0);
    ASSERT_EQ(b.mPathPoints.Count(), 1);
    ASSERT_TRUE(navtest::SamePosition(b.mPathPoints[0].mPosition, Vector3(600, 0, 440)));
    struct Case {
        const char* name;
        float maxDistance;
        bool found;
    };
    const Case cases[] = {
        {"within the second ring", 800, true},
        {"the first ring alone does not look past lines", 750, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimLevel* level = nullptr;
        const PathPoint* point = nullptr;
        EXPECT_EQ(FindPathPointNear(Vector3(300, 0, 440), a, Vector3(600, 0, 600), world.scene, level, point,
                                    c.maxDistance),
                  c.found);
        if (c.found) {
            EXPECT_EQ(level, &b);
            EXPECT_EQ(point, &b.mPathPoints[0]);
        }
    }
}

TEST(WalkTest, AWalkAcrossALineIsTestedPieceByPieceAgainstEachLevelsWalls) {
    // A (x 0..400) and B (x 400..1000) joined along x = 400. A wall across z = 200 at x = 700
    // stands in B's list in one world and in A's in the other: only B's piece of the walk from
    // (100, 200) to (900, 200) runs past it.
    for (bool inB : {true, false}) {
        SCOPED_TRACE(inB ? "the wall is B's" : "the wall is A's");
        const std::vector<Wall> wall = {{{700, 0}, {700, 400}, 0, 300, {-1, 0}}};
        navtest::LinkedLevels world;
        std::vector<simtest::Triangle> floorsA = Square(0, 0, 400, 400, 0);
        if (!inB) {
            // A's grid must reach the wall for it to be listed at all.
            const std::vector<simtest::Triangle> far = Square(600, 0, 800, 400, 0);
            floorsA.insert(floorsA.end(), far.begin(), far.end());
        }
        SimLevel& a = world.Add(floorsA, inB ? std::vector<Wall>{} : wall, "A");
        SimLevel& b = world.Add(Square(400, 0, 1000, 400, 0), inB ? wall : std::vector<Wall>{}, "B");
        world.Link(a, b, Vector2(400, 0), Vector2(400, 400));
        bool crossed = false;
        EXPECT_EQ(WalkTest(Vector3(100, 0, 200), Vector3(900, 0, 200), &a, 36.25f, 180, crossed), inB);
        // From B back to A the pieces swap levels.
        EXPECT_EQ(WalkTest(Vector3(900, 0, 200), Vector3(100, 0, 200), &b, 36.25f, 180, crossed), inB);
    }
}

namespace wallscan {

// Whether a walk within one level meets a wall, by asking WallPieceTest of every wall of the
// level in turn, without the grid; crossed as the walls passed over leave it.
bool EveryWallBlocks(const Vector3& a, const Vector3& b, SimLevel& level, float radius, bool& crossed) {
    crossed = false;
    Vector2 d(b.x - a.x, b.z - a.z);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    d = Vector2(d.x / length, d.y / length);
    for (int32_t i = 0; i < level.mWalls.Count(); ++i) {
        const WallSegment* wall = level.GetWall(i);
        if (wall == nullptr || (wall->mFlags & 0x0001) != 0)
            continue;
        if (WallPieceTest(a, b, d, wall->Start(), wall->End(), wall->Bottom(), wall->Top(), radius, 180.0f,
                          level, crossed))
            return true;
    }
    return false;
}

// Pillars of 60 scattered over a square of 1600, a third of them kerbs of 40 that a walker steps
// over, and every seventh wall a low wall that walks pass.
std::unique_ptr<TestLevel> KerbsAndPillars(uint32_t seed) {
    std::vector<Vector2> centres;
    std::vector<Wall> walls = navtest::ScatteredPillars({1600, 18, 60, seed}, centres);
    for (std::size_t i = 0; i < walls.size(); ++i) {
        if ((i / 4) % 3 == 0)
            walls[i].top = 40.0f;
    }
    auto fixture = std::make_unique<TestLevel>(Square(0, 0, 1600, 1600, 0), walls);
    for (int32_t i = 0; i < fixture->surfaces.mWalls.Count(); i += 7)
        fixture->surfaces.mWalls[i].mFlags |= 0x0001;
    return fixture;
}

} // namespace wallscan

TEST(WalkTest, TheGridWalkAnswersAsAskingEveryWallOfTheLevel) {
    // Walks of every length and direction, axis-aligned and steep ones included, from points
    // among the pillars, for walkers of no radius, the usual one and a wide one.
    for (uint32_t seed : {2u, 6u}) {
        const std::unique_ptr<TestLevel> fixture = wallscan::KerbsAndPillars(seed);
        SimLevel& level = fixture->level;
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> coordinate(-20.0f, 1620.0f);
        std::uniform_int_distribution<int> shape(0, 3);
        int blocked = 0, stepped = 0;
        for (int k = 0; k < 1500; ++k) {
            const Vector3 a(coordinate(random), 0.0f, coordinate(random));
            Vector3 b(coordinate(random), 0.0f, coordinate(random));
            const int kind = shape(random);
            if (kind == 1)
                b.z = a.z;
            else if (kind == 2)
                b.x = a.x;
            else if (kind == 3)
                b.x = a.x + 0.01f * (b.z - a.z);
            for (float radius : {0.0f, 36.25f, 90.0f}) {
                SCOPED_TRACE(testing::Message() << seed << "/" << k << " radius " << radius << ": (" << a.x
                                                << ", " << a.z << ") to (" << b.x << ", " << b.z << ")");
                bool crossedGrid = false, crossedScan = false;
                const bool grid = LevelWallTest(a, b, level, radius, 180.0f, crossedGrid);
                const bool scan = wallscan::EveryWallBlocks(a, b, level, radius, crossedScan);
                ASSERT_EQ(grid, scan);
                if (!grid)
                    ASSERT_EQ(crossedGrid, crossedScan);
                blocked += grid ? 1 : 0;
                stepped += !grid && crossedGrid ? 1 : 0;
            }
        }
        // Both answers and kerbs stepped over occur often.
        EXPECT_GT(blocked, 900);
        EXPECT_LT(blocked, 3600);
        EXPECT_GT(stepped, 50);
    }
}

TEST(WalkTest, AClearLevelWalkIsAWalkTestWithoutAnyLineCrossedWhateverWallsAreRemembered) {
    // Two levels of pillars joined along x = 800: walks fanned out from a few points, the walls
    // that stopped the earlier walks from the same point remembered and tried first.
    navtest::LinkedLevels world;
    std::vector<Vector2> centres;
    const std::vector<Wall> pillars = navtest::ScatteredPillars({1600, 16, 60, 4}, centres);
    std::vector<Wall> left, right;
    for (std::size_t i = 0; i < pillars.size(); i += 4) {
        std::vector<Wall>& side = pillars[i].a.x < 800.0f ? left : right;
        side.insert(side.end(), pillars.begin() + static_cast<std::ptrdiff_t>(i),
                    pillars.begin() + static_cast<std::ptrdiff_t>(i + 4));
    }
    SimLevel& a = world.Add(Square(0, 0, 800, 1600, 0), left, "A");
    SimLevel& b = world.Add(Square(800, 0, 1600, 1600, 0), right, "B");
    world.Link(a, b, Vector2(800, 0), Vector2(800, 1600));
    std::mt19937 random(12);
    std::uniform_real_distribution<float> coordinate(5.0f, 1595.0f);
    int clear = 0, total = 0;
    for (SimLevel* level : {&a, &b}) {
        for (int p = 0; p < 6; ++p) {
            const Vector3 from(coordinate(random) / 2.0f + (level == &b ? 800.0f : 0.0f), 0.0f,
                               coordinate(random));
            WallMemory memory;
            for (int k = 0; k < 250; ++k) {
                const Vector3 to(coordinate(random), 0.0f, coordinate(random));
                SCOPED_TRACE(testing::Message() << level->mName << " " << p << "/" << k);
                bool crossed = false;
                const bool expected = !WalkTest(from, to, level, 36.25f, 180.0f, crossed) &&
                                      level->LevelAcross(from, to) == level;
                ASSERT_EQ(IsClearLevelWalk(from, to, *level, 36.25f, 180.0f, memory), expected);
                clear += expected ? 1 : 0;
                ++total;
            }
            // The point is its own end: a walk of no length crosses nothing.
            EXPECT_TRUE(IsClearLevelWalk(from, from, *level, 36.25f, 180.0f, memory));
        }
    }
    EXPECT_GT(clear, total / 10);
    EXPECT_LT(clear, total * 9 / 10);
}

TEST(WalkTest, AClearLevelWalkThroughTheWallListAnswersAsTheWalkTest) {
    // Kerbs stepped over, low walls passed and pillars that stop the walk, for walkers of no
    // radius, the usual one and a wide one; the memory carried along as the path finder does.
    // The list of another level is not used for a walk on this one.
    for (uint32_t seed : {2u, 6u}) {
        const std::unique_ptr<TestLevel> fixture = wallscan::KerbsAndPillars(seed);
        const std::unique_ptr<TestLevel> other = wallscan::KerbsAndPillars(seed + 1);
        SimLevel& level = fixture->level;
        WallEndList own, foreign;
        own.Take(level);
        foreign.Take(other->level);
        ASSERT_TRUE(own.IsFor(level));
        ASSERT_FALSE(foreign.IsFor(level));
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> coordinate(-20.0f, 1620.0f);
        int clear = 0, total = 0;
        for (float radius : {0.0f, 36.25f, 90.0f}) {
            for (int p = 0; p < 6; ++p) {
                const Vector3 from(coordinate(random), 0.0f, coordinate(random));
                WallMemory memoryOwn, memoryForeign;
                for (int k = 0; k < 200; ++k) {
                    Vector3 to(coordinate(random), 0.0f, coordinate(random));
                    // Some walks along the axes, where the filter's sides lie on one line.
                    if (k % 10 == 1)
                        to.z = from.z;
                    else if (k % 10 == 2)
                        to.x = from.x;
                    SCOPED_TRACE(testing::Message()
                                 << seed << " radius " << radius << " " << p << "/" << k << ": (" << from.x
                                 << ", " << from.z << ") to (" << to.x << ", " << to.z << ")");
                    bool crossed = false;
                    const bool expected = !WalkTest(from, to, &level, radius, 180.0f, crossed) &&
                                          level.LevelAcross(from, to) == &level;
                    ASSERT_EQ(IsClearLevelWalk(from, to, level, radius, 180.0f, memoryOwn, &own), expected);
                    ASSERT_EQ(IsClearLevelWalk(from, to, level, radius, 180.0f, memoryForeign, &foreign),
                              expected);
                    clear += expected ? 1 : 0;
                    ++total;
                }
            }
        }
        EXPECT_GT(clear, total / 10);
        EXPECT_LT(clear, total * 9 / 10);
    }
}
