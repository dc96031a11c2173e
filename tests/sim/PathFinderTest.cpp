#include "engine/sim/PathFinder.h"
#include "engine/sim/NavigationQueries.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimScene.h"
#include "tests/sim/NavFixtures.h"
#include "tests/support/VectorNear.h"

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

namespace {

using navtest::LinkedLevels;

// The plans of a finished search, one after the other.
std::vector<PathMove> WholeRoute(PathFinder& finder) {
    std::vector<PathMove> moves;
    std::unique_ptr<PathPlan> plans[3] = {finder.TakeStartPath(), finder.TakeRoutePath(),
                                          finder.TakeGoalPath()};
    for (const std::unique_ptr<PathPlan>& plan : plans) {
        EXPECT_NE(plan, nullptr);
        if (plan != nullptr)
            moves.insert(moves.end(), plan->mMoves.begin(), plan->mMoves.end());
    }
    return moves;
}

Vector3 LineNode(const TransitionLine& line, SimLevel& level) {
    int32_t index = -1;
    EXPECT_TRUE(line.GetPathPointIndex(&level, index));
    const PathNode* node = level.GetPathNode(index);
    EXPECT_NE(node, nullptr);
    return node != nullptr ? node->mPosition : Vector3(0, 0, 0);
}

} // namespace

TEST(PathFinderAcrossLevels, OneLineGivesJoinsFiftyEitherSideOfTheCrossing) {
    // Two rooms side by side, a doorway from z = 150 to 250 in the wall x = 400 between them.
    LinkedLevels world;
    const std::vector<navtest::Wall> wallsA = {{{400, 0}, {400, 150}, 0, 300, {-1, 0}},
                                               {{400, 250}, {400, 400}, 0, 300, {-1, 0}}};
    const std::vector<navtest::Wall> wallsB = {{{400, 150}, {400, 0}, 0, 300, {1, 0}},
                                               {{400, 400}, {400, 250}, 0, 300, {1, 0}}};
    SimLevel& a = world.Add(Square(0, 0, 400, 400, 0), wallsA, "RoomA");
    SimLevel& b = world.Add(Square(400, 0, 800, 400, 0), wallsB, "RoomB");
    TransitionLine* door = world.Link(a, b, Vector2(400, 150), Vector2(400, 250));
    world.Generate();
    // The line's nodes stand 60 in front of its middle on each side.
    qvtest::ExpectVectorNear(LineNode(*door, a), 340, 0, 200, 0);
    qvtest::ExpectVectorNear(LineNode(*door, b), 460, 0, 200, 0);

    PathFinder finder(world.scene);
    const Vector3 start(100, 0, 50), goal(700, 0, 350);
    ASSERT_TRUE(finder.Start(start, goal, &a, &b));
    bool done = false;
    ASSERT_TRUE(finder.Step(PathFinder::kWholeSearch, done));
    ASSERT_TRUE(done);
    std::unique_ptr<PathPlan> startPlan = finder.TakeStartPath();
    std::unique_ptr<PathPlan> routePlan = finder.TakeRoutePath();
    std::unique_ptr<PathPlan> goalPlan = finder.TakeGoalPath();
    EXPECT_TRUE(routePlan->IsEmpty());
    ASSERT_EQ(startPlan->Count(), 2);
    ASSERT_EQ(goalPlan->Count(), 2);
    // Start to goal crosses x = 400 at z = 200, in the doorway and 44.7 from its posts; the
    // joins move to 50 either side of it along (600, 300) / 670.82.
    const float ux = 600.0f / 670.8204f, uz = 300.0f / 670.8204f;
    EXPECT_TRUE(navtest::SamePosition((*startPlan)[0].mPosition, start));
    EXPECT_NEAR((*startPlan)[1].mPosition.x, 400 - 50 * ux, 0.01f);
    EXPECT_NEAR((*startPlan)[1].mPosition.z, 200 - 50 * uz, 0.01f);
    EXPECT_NEAR((*goalPlan)[0].mPosition.x, 400 + 50 * ux, 0.01f);
    EXPECT_NEAR((*goalPlan)[0].mPosition.z, 200 + 50 * uz, 0.01f);
    EXPECT_TRUE(navtest::SamePosition((*goalPlan)[1].mPosition, goal));
    EXPECT_EQ((*startPlan)[1].mLevel, &a);
    EXPECT_EQ((*goalPlan)[0].mLevel, &b);
    finder.Stop();

    // From the room's far corner the walk across is blocked by the wall: the joins stay at the
    // line's nodes.
    ASSERT_TRUE(finder.FindPath(Vector3(350, 0, 20), Vector3(450, 0, 20), &a, &b));
    const std::vector<PathMove> moves = WholeRoute(finder);
    ASSERT_GE(moves.size(), 4u);
    bool sawA = false, sawB = false;
    for (const PathMove& move : moves) {
        sawA = sawA || navtest::SamePosition(move.mPosition, LineNode(*door, a));
        sawB = sawB || navtest::SamePosition(move.mPosition, LineNode(*door, b));
    }
    EXPECT_TRUE(sawA && sawB);
    finder.Stop();
}

TEST(PathFinderAcrossLevels, TwoDoorsBetweenTheSameTwoRoomsAreWalkedThroughInTurn) {
    // Room A is split by a wall at x = 400; corridor B runs along it and opens onto each half
    // through its own door. C opens onto A's left half, D onto its right half. From C to D the
    // only way is C, A, B, A, D: through door 1 into the corridor and back through door 2,
    // whose first level is A, the room the walker is in before it.
    LinkedLevels world;
    SimLevel& c = world.Add(Square(-400, 0, 0, 400, 0), {}, "C");
    SimLevel& a = world.Add(Square(0, 0, 800, 400, 0), {{{400, 0}, {400, 400}, 0, 300, {-1, 0}}}, "A");
    SimLevel& b = world.Add(Square(0, 400, 800, 600, 0), {}, "B");
    SimLevel& d = world.Add(Square(800, 0, 1200, 400, 0), {}, "D");
    TransitionLine* door3 = world.Link(c, a, Vector2(0, 100), Vector2(0, 300));
    TransitionLine* door1 = world.Link(a, b, Vector2(100, 400), Vector2(300, 400));
    TransitionLine* door2 = world.Link(a, b, Vector2(500, 400), Vector2(700, 400));
    TransitionLine* door4 = world.Link(a, d, Vector2(800, 100), Vector2(800, 300));
    world.Generate();

    PathFinder finder(world.scene);
    ASSERT_TRUE(finder.FindPath(Vector3(-200, 0, 200), Vector3(1000, 0, 200), &c, &d));
    std::unique_ptr<PathPlan> route = finder.TakeRoutePath();
    ASSERT_NE(route, nullptr);
    // The walks between the lines: over A from door 3 to door 1, over B from door 1 to door 2,
    // over A from door 2 to door 4.
    const std::vector<std::pair<Vector3, SimLevel*>> expected = {
        {LineNode(*door3, a), &a}, {LineNode(*door1, a), &a}, {LineNode(*door1, b), &b},
        {LineNode(*door2, b), &b}, {LineNode(*door2, a), &a}, {LineNode(*door4, a), &a}};
    ASSERT_EQ(route->Count(), static_cast<int>(expected.size()));
    for (int k = 0; k < route->Count(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ((*route)[k].mLevel, expected[static_cast<std::size_t>(k)].second);
        // The route's two ends are joins and may have been moved toward the lines crossed.
        if (k != 0 && k + 1 != route->Count())
            EXPECT_TRUE(
                navtest::SamePosition((*route)[k].mPosition, expected[static_cast<std::size_t>(k)].first));
    }
    std::unique_ptr<PathPlan> startPlan = finder.TakeStartPath();
    std::unique_ptr<PathPlan> goalPlan = finder.TakeGoalPath();
    for (int k = 0; k < startPlan->Count(); ++k)
        EXPECT_EQ((*startPlan)[k].mLevel, &c);
    for (int k = 0; k < goalPlan->Count(); ++k)
        EXPECT_EQ((*goalPlan)[k].mLevel, &d);
    finder.Stop();
}

TEST(PathFinderAcrossLevels, LevelChangeCostFollowsTheClimbBetweenTheLineNodes) {
    struct Case {
        float climb;
        float cost;
    };
    // 2 x climb + 250, at least 750, once the climb passes 175.
    const Case cases[] = {{100, 0}, {175, 0}, {200, 750}, {250, 750}, {300, 850}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.climb);
        LinkedLevels world;
        SimLevel& low = world.Add(Square(0, 0, 400, 400, 0), {}, "Low");
        SimLevel& high = world.Add(Square(400, 0, 800, 400, c.climb), {}, "High");
        TransitionLine* line = world.Link(low, high, Vector2(400, 0), Vector2(400, 400));
        line->SetPathPointIndex(&low, low.AddPathNode(Vector3(340, 0, 200)));
        line->SetPathPointIndex(&high, high.AddPathNode(Vector3(460, c.climb, 200)));
        EXPECT_FLOAT_EQ(PathFinder::LevelChangeCost(*line), c.cost);
    }
}

TEST(PathFinderAcrossLevels, NoRouteOrNoLineNodeFailsAndLeavesNoRecords) {
    LinkedLevels world;
    SimLevel& a = world.Add(Square(0, 0, 400, 400, 0), {}, "A");
    SimLevel& b = world.Add(Square(400, 0, 800, 400, 0), {}, "B");
    SimLevel& island = world.Add(Square(2000, 0, 2400, 400, 0), {}, "Island");
    TransitionLine* line = world.Link(a, b, Vector2(400, 0), Vector2(400, 400));
    world.Generate();
    PathFinder finder(world.scene);
    EXPECT_FALSE(finder.FindPath(Vector3(100, 0, 100), Vector3(2100, 0, 100), &a, &island));
    finder.Stop();
    ASSERT_TRUE(finder.FindPath(Vector3(100, 0, 100), Vector3(700, 0, 100), &a, &b));
    finder.Stop();
    // A line node index beyond the level's nodes is no node.
    line->SetPathPointIndex(&b, b.PathNodeCount() + 5);
    EXPECT_FALSE(finder.FindPath(Vector3(100, 0, 100), Vector3(700, 0, 100), &a, &b));
    finder.Stop();
    EXPECT_TRUE(NoRecords(a));
    EXPECT_TRUE(NoRecords(b));
}

namespace {

// Levels of scattered pillars in a row along x, each joined to the next by a line across the
// whole of their shared edge, so the chain of lines between the first and the last is the only
// one.
struct PillarChain {
    PillarChain(int count, uint32_t seed) {
        for (int i = 0; i < count; ++i) {
            std::vector<Vector2> centres;
            std::vector<navtest::Wall> walls =
                navtest::ScatteredPillars({800, 4, 60, seed + static_cast<uint32_t>(i)}, centres);
            const float x0 = 800.0f * static_cast<float>(i);
            for (navtest::Wall& w : walls) {
                w.a.x += x0;
                w.b.x += x0;
            }
            for (Vector2& centre : centres)
                pillars.emplace_back(centre.x + x0, centre.y);
            levels.push_back(&world.Add(Square(x0, 0, x0 + 800, 800, 0), walls, "Chain"));
        }
        for (int i = 1; i < count; ++i) {
            const float x = 800.0f * static_cast<float>(i);
            lines.push_back(world.Link(*levels[static_cast<std::size_t>(i - 1)],
                                       *levels[static_cast<std::size_t>(i)], Vector2(x, 0), Vector2(x, 800)));
        }
        world.Generate();
    }
    Vector3 RandomPoint(std::mt19937& random, int level) const {
        std::uniform_real_distribution<float> coordinate(10.0f, 790.0f);
        for (;;) {
            const Vector3 p(coordinate(random) + 800.0f * static_cast<float>(level), 0.0f,
                            coordinate(random));
            bool free = true;
            for (const Vector2& c : pillars)
                free = free && (std::fabs(p.x - c.x) > 35.0f || std::fabs(p.z - c.y) > 35.0f);
            // Off the lines, so that each point lies on one level only.
            free = free && std::fabs(std::remainder(p.x, 800.0f)) > 80.0f;
            if (free)
                return p;
        }
    }

    LinkedLevels world;
    std::vector<SimLevel*> levels;
    std::vector<TransitionLine*> lines;
    std::vector<Vector2> pillars;
};

// Dijkstra over the levels' node graphs joined at the lines, by Boost: on the first level the
// start's edges, the stored adjacency and edges into the first line's node from the nodes that
// see it; across each line an edge between its two nodes; on the levels between, the stored
// adjacency; on the last level edges from the last line's node to the nodes it sees, the
// adjacency, and the goal's edges.
double BoostChainLength(PillarChain& chain, int first, int last, const Vector3& start, const Vector3& goal) {
    std::vector<std::size_t> base;
    std::size_t n = 0;
    for (SimLevel* level : chain.levels) {
        base.push_back(n);
        n += static_cast<std::size_t>(level->PathNodeCount());
    }
    // Start, goal, and the two ends of the search on the first and last level.
    const std::size_t s = n, g = n + 1, target = n + 2, source = n + 3;
    Graph graph(n + 4);
    auto nodeIndex = [&](const TransitionLine& line, SimLevel* level) {
        int32_t index = -1;
        line.GetPathPointIndex(level, index);
        return index;
    };
    for (int i = first; i <= last; ++i) {
        SimLevel& level = *chain.levels[static_cast<std::size_t>(i)];
        const std::size_t b = base[static_cast<std::size_t>(i)];
        for (int j = 0; j < level.PathNodeCount(); ++j) {
            const PathNode& node = level.mPathNodes[static_cast<std::size_t>(j)];
            for (const PathNeighbour& entry : node.mNeighbours)
                boost::add_edge(b + static_cast<std::size_t>(j), b + static_cast<std::size_t>(entry.mNode),
                                entry.mCost, graph);
        }
    }
    auto levelEnds = [&](SimLevel& level, std::size_t b, const Vector3& from, std::size_t fromVertex,
                         const Vector3& to, std::size_t toVertex) {
        for (int j = 0; j < level.PathNodeCount(); ++j) {
            const Vector3& p = level.mPathNodes[static_cast<std::size_t>(j)].mPosition;
            if (Walkable(from, p, level))
                boost::add_edge(fromVertex, b + static_cast<std::size_t>(j), Distance(from, p), graph);
            if (Walkable(to, p, level))
                boost::add_edge(b + static_cast<std::size_t>(j), toVertex, Distance(p, to), graph);
        }
        if (Walkable(from, to, level))
            boost::add_edge(fromVertex, toVertex, Distance(from, to), graph);
    };
    SimLevel& startLevel = *chain.levels[static_cast<std::size_t>(first)];
    SimLevel& goalLevel = *chain.levels[static_cast<std::size_t>(last)];
    const TransitionLine& firstLine = *chain.lines[static_cast<std::size_t>(first)];
    const TransitionLine& lastLine = *chain.lines[static_cast<std::size_t>(last - 1)];
    const Vector3 targetPosition = LineNode(firstLine, startLevel);
    const Vector3 sourcePosition = LineNode(lastLine, goalLevel);
    levelEnds(startLevel, base[static_cast<std::size_t>(first)], start, s, targetPosition, target);
    levelEnds(goalLevel, base[static_cast<std::size_t>(last)], sourcePosition, source, goal, g);
    for (int i = first; i < last; ++i) {
        const TransitionLine& line = *chain.lines[static_cast<std::size_t>(i)];
        SimLevel& before = *chain.levels[static_cast<std::size_t>(i)];
        SimLevel& after = *chain.levels[static_cast<std::size_t>(i + 1)];
        const std::size_t from = i == first ? target
                                            : base[static_cast<std::size_t>(i)] +
                                                  static_cast<std::size_t>(nodeIndex(line, &before));
        const std::size_t to = i + 1 == last ? source
                                             : base[static_cast<std::size_t>(i + 1)] +
                                                   static_cast<std::size_t>(nodeIndex(line, &after));
        boost::add_edge(from, to, Distance(LineNode(line, before), LineNode(line, after)), graph);
    }
    std::vector<double> distances(n + 4);
    boost::dijkstra_shortest_paths(graph, s, boost::distance_map(distances.data()));
    return distances[g];
}

} // namespace

TEST(PathFinderAcrossLevels, RoutesAlongAChainOfLevelsAreAsShortAsDijkstraFinds) {
    int compared = 0;
    for (uint32_t seed : {41u, 42u}) {
        PillarChain chain(4, seed);
        std::mt19937 random(seed);
        PathFinder finder(chain.world.scene);
        for (int pair = 0; pair < 60; ++pair) {
            const int first = pair % 3;
            const int last = first + 1 + (pair / 3) % (3 - first);
            const Vector3 start = chain.RandomPoint(random, first);
            const Vector3 goal = chain.RandomPoint(random, last);
            SCOPED_TRACE(testing::Message()
                         << seed << "/" << pair << ": level " << first << " (" << start.x << ", " << start.z
                         << ") to level " << last << " (" << goal.x << ", " << goal.z << ")");
            const double expected = BoostChainLength(chain, first, last, start, goal);
            const bool ok = finder.FindPath(start, goal, chain.levels[static_cast<std::size_t>(first)],
                                            chain.levels[static_cast<std::size_t>(last)]);
            if (expected == std::numeric_limits<double>::max()) {
                EXPECT_FALSE(ok);
                finder.Stop();
                continue;
            }
            ASSERT_TRUE(ok);
            std::unique_ptr<PathPlan> plans[3] = {finder.TakeStartPath(), finder.TakeRoutePath(),
                                                  finder.TakeGoalPath()};
            // Each plan's walk, with every join put back on its line node: a moved join stands
            // 50 before or after the crossing on the straight walk across, so the two moved ends
            // of a join lie 100 apart with the line between them.
            std::vector<PathMove> moves;
            for (int p = 0; p < 3; ++p) {
                ASSERT_NE(plans[p], nullptr);
                moves.insert(moves.end(), plans[p]->mMoves.begin(), plans[p]->mMoves.end());
            }
            std::size_t at = plans[0]->mMoves.size();
            std::vector<std::size_t> joins;
            for (int p = 1; p < 3; ++p) {
                if (!plans[p]->IsEmpty()) {
                    joins.push_back(at);
                    at += plans[p]->mMoves.size();
                }
            }
            EXPECT_EQ(plans[1]->Count() > 0, last - first > 1);
            int lineIndex = first;
            for (std::size_t join : joins) {
                const TransitionLine& line = *chain.lines[static_cast<std::size_t>(lineIndex)];
                PathMove& before = moves[join - 1];
                PathMove& after = moves[join];
                const Vector3 nodeBefore = LineNode(line, *before.mLevel);
                const Vector3 nodeAfter = LineNode(line, *after.mLevel);
                if (!navtest::SamePosition(before.mPosition, nodeBefore)) {
                    EXPECT_NEAR(std::hypot(before.mPosition.x - after.mPosition.x,
                                           before.mPosition.z - after.mPosition.z),
                                100.0, 0.01);
                    EXPECT_NEAR(line.SignedDistance(Vector2((before.mPosition.x + after.mPosition.x) / 2,
                                                            (before.mPosition.z + after.mPosition.z) / 2)),
                                0.0f, 0.01f);
                }
                before.mPosition = nodeBefore;
                after.mPosition = nodeAfter;
                // The joins of the route plan run through the lines between.
                lineIndex = last - 1;
            }
            double length = 0.0;
            for (std::size_t k = 1; k < moves.size(); ++k)
                length += Distance(moves[k - 1].mPosition, moves[k].mPosition);
            EXPECT_NEAR(length, expected, 0.02 + 1e-5 * expected);
            finder.Stop();
            for (SimLevel* level : chain.levels)
                EXPECT_TRUE(NoRecords(*level));
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);
}

TEST(PathFinderAcrossLevels, SmallBudgetStepsGiveTheSamePlansAsOneCall) {
    PillarChain chain(3, 51);
    std::mt19937 random(51);
    PathFinder whole(chain.world.scene);
    PathFinder sliced(chain.world.scene);
    int compared = 0;
    for (int pair = 0; pair < 20; ++pair) {
        const Vector3 start = chain.RandomPoint(random, 0);
        const Vector3 goal = chain.RandomPoint(random, 2);
        if (!whole.FindPath(start, goal, chain.levels[0], chain.levels[2])) {
            whole.Stop();
            continue;
        }
        const std::vector<PathMove> expected = WholeRoute(whole);
        whole.Stop();
        for (int budget : {1, 2, 5, 40}) {
            SCOPED_TRACE(testing::Message() << pair << " budget " << budget);
            sliced.Stop();
            ASSERT_TRUE(sliced.Start(start, goal, chain.levels[0], chain.levels[2]));
            bool done = false;
            for (int calls = 0; !done; ++calls) {
                ASSERT_TRUE(sliced.Step(budget, done));
                ASSERT_LT(calls, 1000000);
            }
            // Asked again once done, the finder hands back the same plans.
            ASSERT_TRUE(sliced.Step(budget, done));
            ASSERT_TRUE(done);
            const std::vector<PathMove> moves = WholeRoute(sliced);
            ASSERT_EQ(moves.size(), expected.size());
            for (std::size_t k = 0; k < moves.size(); ++k) {
                EXPECT_TRUE(navtest::SamePosition(moves[k].mPosition, expected[k].mPosition));
                EXPECT_EQ(moves[k].mLevel, expected[k].mLevel);
            }
        }
        sliced.Stop();
        for (SimLevel* level : chain.levels)
            EXPECT_TRUE(NoRecords(*level));
        ++compared;
    }
    EXPECT_GT(compared, 10);
}

TEST(PathFinderAcrossLevels, StoredWalksNamingMissingNodesOrLinesFailCleanly) {
    // A, B, C in a row; B's one stored walk joins its two lines. Cache files carry these
    // indices, so a damaged one must fail the search, not reach past a table.
    struct Case {
        const char* name;
        int32_t lineA, lineB, point;
        bool found;
    };
    const Case cases[] = {
        {"intact", 0, 1, -1, true},
        {"a node beyond the level's", 0, 1, 999, false},
        {"a line beyond the level's", 0, 7, -1, false},
        {"a negative line", -1, 1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkedLevels world;
        SimLevel& a = world.Add(Square(0, 0, 400, 400, 0), {}, "A");
        SimLevel& b = world.Add(Square(400, 0, 800, 400, 0), {}, "B");
        SimLevel& cLevel = world.Add(Square(800, 0, 1200, 400, 0), {}, "C");
        world.Link(a, b, Vector2(400, 0), Vector2(400, 400));
        world.Link(b, cLevel, Vector2(800, 0), Vector2(800, 400));
        world.Generate();
        ASSERT_EQ(b.mConnections.Count(), 1);
        LineConnection& walk = *b.mConnections.Get(0);
        walk.SetLines(c.lineA, c.lineB);
        if (c.point >= 0)
            ASSERT_TRUE(walk.SetPoint(0, c.point));
        PathFinder finder(world.scene);
        EXPECT_EQ(finder.FindPath(Vector3(100, 0, 200), Vector3(1100, 0, 200), &a, &cLevel), c.found);
        finder.Stop();
        EXPECT_TRUE(NoRecords(a));
        EXPECT_TRUE(NoRecords(cLevel));
    }
}
