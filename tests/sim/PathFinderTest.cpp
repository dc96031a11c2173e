#include "engine/sim/PathFinder.h"
#include "engine/sim/NavigationQueries.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimScene.h"
#include "tests/sim/NavFixtures.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using navtest::Square;
using navtest::TestLevel;

namespace {

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, double>>;

double Distance(const Vector3& a, const Vector3& b) {
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y,
                 dz = static_cast<double>(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool Walkable(const Vector3& a, const Vector3& b, SimLevel& level) {
    bool crossed = false;
    return !WalkTest(a, b, &level, 36.25f, 180.0f, crossed);
}

// Dijkstra over the level's nodes with the start and goal added: start edges to the nodes the
// start walks to, goal edges from the nodes that see the goal, and the straight walk.
double BoostRouteLength(SimLevel& level, const Vector3& start, const Vector3& goal) {
    const std::size_t n = static_cast<std::size_t>(level.PathNodeCount());
    Graph graph(n + 2);
    for (std::size_t i = 0; i < n; ++i) {
        const PathNode& node = level.mPathNodes[i];
        for (const PathNeighbour& entry : node.mNeighbours)
            boost::add_edge(i, static_cast<std::size_t>(entry.mNode), entry.mCost, graph);
        if (Walkable(start, node.mPosition, level))
            boost::add_edge(n, i, Distance(start, node.mPosition), graph);
        if (Walkable(goal, node.mPosition, level))
            boost::add_edge(i, n + 1, Distance(node.mPosition, goal), graph);
    }
    if (Walkable(start, goal, level))
        boost::add_edge(n, n + 1, Distance(start, goal), graph);
    std::vector<double> distances(n + 2);
    boost::dijkstra_shortest_paths(graph, n, boost::distance_map(distances.data()));
    return distances[n + 1];
}

// A flat level of scattered pillars with its graph generated.
struct PillarLevel {
    explicit PillarLevel(uint32_t seed, int pillars = 10)
        : fixture(Square(0, 0, 1600, 1600, 0), navtest::ScatteredPillars({1600, pillars, 60, seed}, centres)),
          scene("Scene0") {
        scene.GenerateLevelPathNodes(fixture.level, nullptr, nullptr);
        scene.ConnectLevelNodes(fixture.level);
        scene.CompactLevelNodes(fixture.level);
    }
    // A point on the floor outside every pillar.
    Vector3 RandomPoint(std::mt19937& random) const {
        std::uniform_real_distribution<float> coordinate(10.0f, 1590.0f);
        for (;;) {
            const Vector3 p(coordinate(random), 0.0f, coordinate(random));
            bool free = true;
            for (const Vector2& c : centres)
                free = free && (std::fabs(p.x - c.x) > 35.0f || std::fabs(p.z - c.y) > 35.0f);
            if (free)
                return p;
        }
    }
    std::vector<Vector2> centres;
    TestLevel fixture;
    SimScene scene;
};

// On a flat level without stepped-over walls every step costs its distance.
double PlanLength(const PathPlan& plan) {
    double length = 0.0;
    for (int k = 1; k < plan.Count(); ++k)
        length += Distance(plan[k - 1].mPosition, plan[k].mPosition);
    return length;
}

using navtest::NoRecords;

} // namespace

TEST(PathFinder, SameLevelRoutesAreAsShortAsDijkstraFindsOverTheSameGraph) {
    int found = 0, detoured = 0;
    for (uint32_t seed : {11u, 12u, 13u, 14u}) {
        PillarLevel world(seed, 12);
        SimLevel& level = world.fixture.level;
        std::mt19937 random(seed);
        PathFinder finder(world.scene);
        for (int pair = 0; pair < 250; ++pair) {
            const Vector3 start = world.RandomPoint(random);
            const Vector3 goal = world.RandomPoint(random);
            SCOPED_TRACE(testing::Message() << seed << "/" << pair << ": (" << start.x << ", " << start.z
                                            << ") to (" << goal.x << ", " << goal.z << ")");
            const double expected = BoostRouteLength(level, start, goal);
            const bool ok = finder.FindPath(start, goal, &level, &level);
            if (expected == std::numeric_limits<double>::max()) {
                EXPECT_FALSE(ok);
                finder.Stop();
                continue;
            }
            ASSERT_TRUE(ok);
            std::unique_ptr<PathPlan> plan = finder.TakeStartPath();
            ASSERT_NE(plan, nullptr);
            EXPECT_EQ(finder.TakeRoutePath(), nullptr);
            EXPECT_EQ(finder.TakeGoalPath(), nullptr);
            ASSERT_GE(plan->Count(), 2);
            EXPECT_EQ((*plan)[0].mPosition.x, start.x);
            EXPECT_EQ((*plan)[plan->Count() - 1].mPosition.z, goal.z);
            for (int k = 1; k < plan->Count(); ++k)
                EXPECT_TRUE(Walkable((*plan)[k - 1].mPosition, (*plan)[k].mPosition, level) ||
                            (k > 1 && k + 1 < plan->Count()));
            EXPECT_NEAR(PlanLength(*plan), expected, 0.01 + 1e-5 * expected);
            finder.Stop();
            EXPECT_TRUE(NoRecords(level));
            ++found;
            detoured += plan->Count() > 2 ? 1 : 0;
        }
    }
    // The pairs exercise the node search, not only straight walks.
    EXPECT_GT(detoured, 100);
    EXPECT_GT(found, 900);
}

TEST(PathFinder, SmallBudgetStepsGiveTheSamePlansAsOneCall) {
    PillarLevel world(21, 12);
    SimLevel& level = world.fixture.level;
    std::mt19937 random(21);
    PathFinder whole(world.scene);
    PathFinder sliced(world.scene);
    int compared = 0;
    for (int pair = 0; pair < 60; ++pair) {
        const Vector3 start = world.RandomPoint(random);
        const Vector3 goal = world.RandomPoint(random);
        if (!whole.FindPath(start, goal, &level, &level)) {
            whole.Stop();
            continue;
        }
        std::unique_ptr<PathPlan> expected = whole.TakeStartPath();
        whole.Stop();
        for (int budget : {1, 3, 17, 200}) {
            SCOPED_TRACE(testing::Message() << pair << " budget " << budget);
            sliced.Stop();
            ASSERT_TRUE(sliced.Start(start, goal, &level, &level));
            bool done = false;
            int calls = 0;
            while (!done) {
                ASSERT_TRUE(sliced.Step(budget, done));
                ASSERT_LT(++calls, 1000000);
            }
            std::unique_ptr<PathPlan> plan = sliced.TakeStartPath();
            ASSERT_EQ(plan->Count(), expected->Count());
            for (int k = 0; k < plan->Count(); ++k) {
                EXPECT_EQ((*plan)[k].mPosition.x, (*expected)[k].mPosition.x);
                EXPECT_EQ((*plan)[k].mPosition.z, (*expected)[k].mPosition.z);
                EXPECT_EQ((*plan)[k].mLevel, &level);
            }
            if (budget == 1 && expected->Count() > 2)
                EXPECT_GT(calls, level.PathNodeCount());
        }
        sliced.Stop();
        EXPECT_TRUE(NoRecords(level));
        ++compared;
    }
    EXPECT_GT(compared, 30);
}

TEST(PathFinder, StartStopAndTakeFollowTheirLifecycle) {
    PillarLevel world(31);
    SimLevel& level = world.fixture.level;
    PathFinder finder(world.scene);
    EXPECT_FALSE(finder.Start(Vector3(100, 0, 100), Vector3(200, 0, 200), nullptr, &level));
    // No goal level and nothing to find one with.
    EXPECT_FALSE(finder.Start(Vector3(100, 0, 100), Vector3(200, 0, 200), &level, nullptr));
    bool done = true;
    EXPECT_FALSE(finder.Step(100, done));
    EXPECT_FALSE(done);
    ASSERT_TRUE(finder.Start(Vector3(20, 0, 20), Vector3(1580, 0, 1580), &level, &level));
    const int32_t id = finder.GetSearchId();
    EXPECT_FALSE(finder.Start(Vector3(20, 0, 20), Vector3(100, 0, 100), &level, &level));
    EXPECT_EQ(finder.GetSearchId(), id);
    ASSERT_TRUE(finder.Step(PathFinder::kWholeSearch, done));
    ASSERT_TRUE(done);
    std::unique_ptr<PathPlan> plan = finder.TakeStartPath();
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(finder.TakeStartPath(), nullptr);
    finder.Stop();
    EXPECT_TRUE(NoRecords(level));
    // A clear straight walk is exactly start and goal.
    ASSERT_TRUE(finder.FindPath(Vector3(20, 0, 20), Vector3(20, 0, 1580), &level, &level));
    plan = finder.TakeStartPath();
    ASSERT_EQ(plan->Count(), 2);
    EXPECT_EQ((*plan)[1].mPosition.z, 1580.0f);
}

TEST(PathFinder, NoNodeWalkableFromTheStartFails) {
    // The start is boxed in by four walls; the level's nodes lie outside.
    std::vector<navtest::Wall> walls;
    navtest::AddPillar(walls, 700, 700, 900, 900);
    TestLevel fixture(Square(0, 0, 1600, 1600, 0), walls);
    SimScene scene("Scene0");
    scene.GenerateLevelPathNodes(fixture.level, nullptr, nullptr);
    scene.ConnectLevelNodes(fixture.level);
    ASSERT_GT(fixture.level.PathNodeCount(), 0);
    PathFinder finder(scene);
    EXPECT_FALSE(finder.FindPath(Vector3(800, 0, 800), Vector3(100, 0, 100), &fixture.level, &fixture.level));
    finder.Stop();
    EXPECT_TRUE(NoRecords(fixture.level));
}
