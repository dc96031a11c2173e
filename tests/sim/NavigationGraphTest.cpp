/*
 * Tests SimScene's navigation-graph passes on small hand-built levels. They cover node spacing,
 * points placed before walls, compaction that drops unconnected nodes and renumbers neighbours and
 * line nodes, and symmetric adjacency whose costs equal the x-z distance. FindLineConnection is
 * checked against Boost's Dijkstra over the same stored adjacency, and its stored chain must
 * follow existing edges. Multi-level cases use navtest::LinkedLevels, whose Generate runs node
 * generation, connection, compaction and line connections over every level, in that order. Every
 * search must also leave no search record on any node, which NoRecords checks.
 */
#include "engine/sim/LineConnection.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimScene.h"
#include "tests/sim/NavFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/VectorNear.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

using navtest::Square;
using navtest::TestLevel;
using navtest::Wall;

namespace {

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, double>>;

// Shortest distances from the source over the level's stored adjacency, by Boost.
std::vector<double> BoostDistances(SimLevel& level, int source) {
    // One vertex is made per path node and one directed edge per stored neighbour entry, so the
    // graph mirrors the adjacency exactly as stored, including any one-way entries.
    Graph graph(static_cast<std::size_t>(level.PathNodeCount()));
    for (int i = 0; i < level.PathNodeCount(); ++i) {
        for (const PathNeighbour& entry : level.mPathNodes[static_cast<std::size_t>(i)].mNeighbours)
            boost::add_edge(static_cast<std::size_t>(i), static_cast<std::size_t>(entry.mNode), entry.mCost,
                            graph);
    }
    std::vector<double> distances(boost::num_vertices(graph));
    // Boost's default distance for an unreached vertex is the largest double, and the
    // line-connection test uses that value to tell unreachable goals apart.
    boost::dijkstra_shortest_paths(graph, static_cast<std::size_t>(source),
                                   boost::distance_map(distances.data()));
    return distances;
}

double DistanceXZ(const Vector3& a, const Vector3& b) {
    // Only x and z count; height is left out of the distance.
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.z) - b.z);
}

using navtest::NoRecords;

} // namespace

TEST(NavigationGraph, NodesCloserThan25ToAnotherAreRefused) {
    TestLevel fixture(Square(0, 0, 1000, 1000, 0), {});
    SimScene scene("Scene0");
    fixture.level.AddPathNode(Vector3(200, 0, 200));
    // A point exactly 25 from the node is refused and one at 25.01 is accepted, so the limit
    // includes 25. The last two lines show the same limit applies to a difference in height alone.
    EXPECT_FALSE(scene.IsValidNodePosition(fixture.level, nullptr, Vector3(225, 0, 200)));
    EXPECT_TRUE(scene.IsValidNodePosition(fixture.level, nullptr, Vector3(225.01f, 0, 200)));
    EXPECT_FALSE(scene.IsValidNodePosition(fixture.level, nullptr, Vector3(200, 25, 200)));
    EXPECT_TRUE(scene.IsValidNodePosition(fixture.level, nullptr, Vector3(200, 25.01f, 200)));
}

TEST(NavigationGraph, WallPointsStandBeforeLongHighWalls) {
    // One wall along z = 500 from x = 300, facing -z; points stand 60 in front of it.
    struct Case {
        const char* name;
        float length, height;
        std::vector<float> xs;
        uint8_t flag;
    };
    // The wall runs from x = 300, so points are expected at 300 + length / 2 (350, 400, 449.5) up
    // to about 300 long. Beyond that there are two, at 300 + 100 = 400 and at 600.5 - 100 = 500.5.
    // Walls below 115 get no point, heights 115 to 199 set flag 1, and 200 or more set flag 0.
    const Case cases[] = {
        {"shorter than 100", 99.9f, 300, {}, 0},
        {"100 long: one point at its middle", 100, 300, {350}, 0},
        {"lower than 115", 200, 114.9f, {}, 0},
        {"115 high", 200, 115, {400}, 1},
        {"199 high is low", 200, 199, {400}, 1},
        {"200 high is not", 200, 200, {400}, 0},
        {"299 long: still one", 299, 300, {449.5f}, 0},
        // The footprint made from the box of a 300 wall comes out a hair short of 300.
        {"300.5 long: two, 100 in from each end", 300.5f, 300, {400, 500.5f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestLevel fixture(Square(0, 0, 1000, 1000, 0),
                          {{{300, 500}, {300 + c.length, 500}, 0, c.height, {0, -1}}});
        SimScene scene("Scene0");
        scene.GenerateLevelWallPoints(fixture.level, nullptr);
        // The exact count is asserted first so that the per-point checks below index only points
        // that exist.
        ASSERT_EQ(fixture.level.mPathPoints.Count(), static_cast<int32_t>(c.xs.size()));
        for (std::size_t k = 0; k < c.xs.size(); ++k) {
            const PathPoint& point = fixture.level.mPathPoints[static_cast<int32_t>(k)];
            EXPECT_NEAR(point.mPosition.x, c.xs[k], 0.01f);
            // 440 is the wall's z of 500 less the 60 the points stand in front of it.
            EXPECT_NEAR(point.mPosition.z, 440.0f, 0.01f);
            EXPECT_EQ(point.mFlag, c.flag);
            // The first edge heads for the wall's start (x = 300), the second for its end.
            EXPECT_LT(point.mFirstEdge.x, 0.0f);
            EXPECT_GT(point.mSecondEdge.x, 0.0f);
            // A spot just before the wall lies inside the point's wedge; a spot 40 further away
            // from the wall, behind the point, does not.
            EXPECT_TRUE(point.IsInWedge(Vector3(point.mPosition.x, 0, 499)));
            EXPECT_FALSE(point.IsInWedge(Vector3(point.mPosition.x, 0, 400)));
        }
    }
}

TEST(NavigationGraph, CompactionDropsUnconnectedNodesAndRenumbersTheRest) {
    TestLevel fixture(Square(0, 0, 1000, 1000, 0), {});
    SimLevel& level = fixture.level;
    const std::vector<Vector3> positions = {{100, 0, 100}, {200, 0, 100}, {300, 0, 100},
                                            {400, 0, 100}, {500, 0, 100}, {600, 0, 100}};
    for (const Vector3& p : positions)
        level.AddPathNode(p);
    // Nodes 1 and 3 have no neighbours.
    const std::vector<std::pair<int, int>> edges = {{0, 2}, {2, 4}, {0, 4}, {4, 5}};
    for (auto [a, b] : edges) {
        level.GetPathNode(a)->AddNeighbour(b, static_cast<float>(10 * a + b));
        level.GetPathNode(b)->AddNeighbour(a, static_cast<float>(10 * a + b));
    }
    SimScene scene("Scene0");
    scene.CompactLevelNodes(level);
    // Independent re-indexing: the survivors in order, their neighbours named by position.
    const std::vector<int> survivors = {0, 2, 4, 5};
    ASSERT_EQ(level.PathNodeCount(), static_cast<int32_t>(survivors.size()));
    for (std::size_t k = 0; k < survivors.size(); ++k) {
        const PathNode& node = level.mPathNodes[k];
        EXPECT_EQ(node.mPosition.x, positions[static_cast<std::size_t>(survivors[k])].x);
        // Neighbours are keyed by the neighbour's x position rather than its index, because
        // compaction changes the indices; the old position identifies the same node.
        std::multimap<float, float> expected, got;
        for (auto [a, b] : edges) {
            if (a == survivors[k])
                expected.emplace(positions[static_cast<std::size_t>(b)].x, static_cast<float>(10 * a + b));
            if (b == survivors[k])
                expected.emplace(positions[static_cast<std::size_t>(a)].x, static_cast<float>(10 * a + b));
        }
        for (const PathNeighbour& entry : node.mNeighbours) {
            // Every renumbered neighbour index must fall inside the compacted node list.
            ASSERT_GE(entry.mNode, 0);
            ASSERT_LT(entry.mNode, level.PathNodeCount());
            got.emplace(level.mPathNodes[static_cast<std::size_t>(entry.mNode)].mPosition.x, entry.mCost);
        }
        EXPECT_EQ(got, expected);
    }
}

TEST(NavigationGraph, GeneratedLevelsHaveSymmetricAdjacencyOfWalkableCosts) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::vector<Vector2> centres;
        TestLevel fixture(Square(0, 0, 1600, 1600, 0),
                          navtest::ScatteredPillars({1600, 10, 60, seed}, centres));
        SimScene scene("Scene0");
        scene.GenerateLevelPathNodes(fixture.level, nullptr, nullptr);
        scene.ConnectLevelNodes(fixture.level);
        scene.CompactLevelNodes(fixture.level);
        SimLevel& level = fixture.level;
        ASSERT_GT(level.PathNodeCount(), 8);
        for (int i = 0; i < level.PathNodeCount(); ++i) {
            const PathNode& node = level.mPathNodes[static_cast<std::size_t>(i)];
            // After compaction every remaining node must have at least one neighbour.
            EXPECT_GT(node.mNeighbours.Count(), 0);
            for (const PathNeighbour& entry : node.mNeighbours) {
                ASSERT_GE(entry.mNode, 0);
                ASSERT_LT(entry.mNode, level.PathNodeCount());
                const PathNode& other = level.mPathNodes[static_cast<std::size_t>(entry.mNode)];
                // Each stored cost must match the horizontal distance to within 0.05. The reverse
                // entry must appear exactly once, with an identical cost.
                EXPECT_NEAR(entry.mCost, DistanceXZ(node.mPosition, other.mPosition), 0.05);
                int back = 0;
                for (const PathNeighbour& reverse : other.mNeighbours)
                    back += reverse.mNode == i && reverse.mCost == entry.mCost ? 1 : 0;
                EXPECT_EQ(back, 1);
            }
        }
    }
}

TEST(NavigationGraph, LineConnectionIsTheShortestWalkWithItsEdgeLength) {
    // Random geometric graphs, some edges with the 300 penalty of a stepped-over wall.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(0.0f, 1000.0f);
    for (int graph = 0; graph < 10; ++graph) {
        TestLevel fixture(Square(0, 0, 1000, 1000, 0), {});
        SimLevel& level = fixture.level;
        for (int i = 0; i < 60; ++i)
            level.AddPathNode(Vector3(coordinate(random), coordinate(random) / 10.0f, coordinate(random)));
        for (int i = 0; i < 60; ++i) {
            for (int j = i + 1; j < 60; ++j) {
                const double d = DistanceXZ(level.mPathNodes[static_cast<std::size_t>(i)].mPosition,
                                            level.mPathNodes[static_cast<std::size_t>(j)].mPosition);
                if (d > 220.0)
                    continue;
                // Pairs with (i * 31 + j) % 5 == 0 get the extra 300, so the cheapest walk is not
                // always the shortest by distance. For example i = 0, j = 5 gives 5 % 5 = 0.
                const float cost = static_cast<float>(d) + ((i * 31 + j) % 5 == 0 ? 300.0f : 0.0f);
                level.GetPathNode(i)->AddNeighbour(j, cost);
                level.GetPathNode(j)->AddNeighbour(i, cost);
            }
        }
        SimScene scene("Scene0");
        // Starts step by 7 and goals by 5, which gives 9 starts times 12 goals per graph, skipping
        // the pairs where goal equals start.
        for (int start = 0; start < 60; start += 7) {
            const std::vector<double> distances = BoostDistances(level, start);
            for (int goal = 0; goal < 60; goal += 5) {
                if (goal == start)
                    continue;
                SCOPED_TRACE(testing::Message() << graph << ": " << start << " to " << goal);
                LineConnectionList list;
                // Line ids 3 and 4 are passed in only to be stored on the connection, as the
                // GetLineA and GetLineB checks below expect.
                const bool found = scene.FindLineConnection(start, goal, level, list, 3, 4);
                // The search must clear its per-node records whether or not it found the goal.
                EXPECT_TRUE(NoRecords(level));
                // A goal Boost never reached must give no connection and must leave the list
                // empty.
                if (distances[static_cast<std::size_t>(goal)] == std::numeric_limits<double>::max()) {
                    EXPECT_FALSE(found);
                    EXPECT_EQ(list.Count(), 0);
                    continue;
                }
                ASSERT_TRUE(found);
                ASSERT_EQ(list.Count(), 1);
                const LineConnection& c = *list.Get(0);
                EXPECT_EQ(c.GetLineA(), 3);
                EXPECT_EQ(c.GetLineB(), 4);
                EXPECT_NEAR(c.GetLength(), distances[static_cast<std::size_t>(goal)], 0.05);
                // The stored chain runs start to goal over existing edges and sums to the length.
                int32_t first = -1, last = -1;
                c.GetPoint(0, first);
                c.GetPoint(c.GetPointCount() - 1, last);
                EXPECT_EQ(first, start);
                EXPECT_EQ(last, goal);
                double sum = 0.0;
                for (int k = 1; k < c.GetPointCount(); ++k) {
                    int32_t a = -1, b = -1;
                    c.GetPoint(k - 1, a);
                    c.GetPoint(k, b);
                    double edge = std::numeric_limits<double>::max();
                    for (const PathNeighbour& e : level.GetPathNode(a)->mNeighbours)
                        edge = e.mNode == b ? std::min(edge, static_cast<double>(e.mCost)) : edge;
                    ASSERT_NE(edge, std::numeric_limits<double>::max());
                    sum += edge;
                }
                EXPECT_NEAR(sum, c.GetLength(), 0.05);
            }
        }
    }
}

TEST(NavigationGraph, LineConnectionOfAStraightChainIsItsEdgeSum) {
    // Four nodes in a row 100 apart: the walk is 300 long and four nodes long, whatever the
    // estimates on the way add up to.
    TestLevel fixture(Square(0, 0, 1000, 1000, 0), {});
    SimLevel& level = fixture.level;
    for (int i = 0; i < 4; ++i)
        level.AddPathNode(Vector3(100.0f * static_cast<float>(i), 0, 0));
    // Node 4 at (900, 0, 900) is never joined to the chain, and no node has index 5.
    level.AddPathNode(Vector3(900, 0, 900));
    for (int i = 0; i + 1 < 4; ++i) {
        level.GetPathNode(i)->AddNeighbour(i + 1, 100);
        level.GetPathNode(i + 1)->AddNeighbour(i, 100);
    }
    SimScene scene("Scene0");
    LineConnectionList list;
    ASSERT_TRUE(scene.FindLineConnection(0, 3, level, list, 0, 1));
    // Three edges of 100 give a length of 300, and the walk holds all four nodes 0 to 3.
    EXPECT_FLOAT_EQ(list.Get(0)->GetLength(), 300.0f);
    EXPECT_EQ(list.Get(0)->GetPointCount(), 4);
    // Unjoined nodes and nodes that are not there give no connection and leave no record.
    EXPECT_FALSE(scene.FindLineConnection(0, 4, level, list, 0, 2));
    EXPECT_FALSE(scene.FindLineConnection(0, 5, level, list, 0, 2));
    EXPECT_FALSE(scene.FindLineConnection(-1, 2, level, list, 0, 2));
    // The three failed searches must not append to the list, so it still holds only the first
    // connection.
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(NoRecords(level));
}

TEST(NavigationGraph, NodeAndPointListsStopAt16BitIndexing) {
    SimLevel level;
    for (int32_t i = 0; i < SimLevel::kMaxPathNodes; ++i)
        ASSERT_EQ(level.AddPathNode(Vector3(0, 0, 0)), i);
    EXPECT_EQ(level.AddPathNode(Vector3(0, 0, 0)), -1);
    // The count equals 0x10000 once full, so the next add returns -1 and index 0x10000 lies beyond
    // the list.
    EXPECT_EQ(level.PathNodeCount(), 0x10000);
    EXPECT_FALSE(level.RemovePathNode(0x10000));
    EXPECT_EQ(level.GetPathNode(-1), nullptr);
}

namespace {

int32_t NodeOf(const TransitionLine& line, const SimLevel& level) {
    // The index starts at -1, and the tests read -1 as the line holding no node on that level.
    int32_t index = -1;
    line.GetPathPointIndex(&level, index);
    return index;
}

} // namespace

TEST(NavigationGraph, LineNodesStandBeforeTheLineOnEachSideAndAreKeptWithoutNeighbours) {
    navtest::LinkedLevels world;
    // A's only node is its line's: kept, though it has no neighbour.
    SimLevel& a = world.Add(Square(0, 0, 400, 400, 0), {{{100, 400}, {100, 0}, 0, 300, {1, 0}}}, "A");
    SimLevel& b = world.Add(Square(400, 0, 800, 400, 0), {}, "B");
    SimLevel& c = world.Add(Square(800, 0, 1200, 400, 0), {}, "C");
    // Lines are numbered in the order they are added: ab is 0, bc is 1 and self is 2, which the
    // GetLineA and GetLineB checks below rely on.
    TransitionLine* ab = world.Link(a, b, Vector2(400, 100), Vector2(400, 300));
    TransitionLine* bc = world.Link(b, c, Vector2(800, 100), Vector2(800, 300));
    // A line joining a level to itself gets no node.
    TransitionLine* self = world.Link(c, c, Vector2(1000, 0), Vector2(1000, 100));
    world.Generate();
    EXPECT_EQ(NodeOf(*self, c), -1);
    ASSERT_GE(NodeOf(*ab, a), 0);
    // Each line node stands 60 from its line on its own level's side, at z = 200, the middle of
    // the 100 to 300 span: 400 - 60 = 340 and 400 + 60 = 460.
    qvtest::ExpectVectorNear(a.mPathNodes[static_cast<std::size_t>(NodeOf(*ab, a))].mPosition, 340, 0, 200,
                             0);
    qvtest::ExpectVectorNear(b.mPathNodes[static_cast<std::size_t>(NodeOf(*ab, b))].mPosition, 460, 0, 200,
                             0);
    qvtest::ExpectVectorNear(b.mPathNodes[static_cast<std::size_t>(NodeOf(*bc, b))].mPosition, 740, 0, 200,
                             0);
    qvtest::ExpectVectorNear(c.mPathNodes[static_cast<std::size_t>(NodeOf(*bc, c))].mPosition, 860, 0, 200,
                             0);
    // B's two line nodes see each other; their walk is stored once, 280 long.
    ASSERT_EQ(b.mConnections.Count(), 1);
    EXPECT_EQ(b.mConnections.Get(0)->GetLineA(), 0);
    EXPECT_EQ(b.mConnections.Get(0)->GetLineB(), 1);
    EXPECT_NEAR(b.mConnections.Get(0)->GetLength(), 280.0f, 0.01f);
    EXPECT_EQ(b.mConnections.Get(0)->GetPointCount(), 2);
    EXPECT_TRUE(NoRecords(b));
}

TEST(NavigationGraph, CompactionRenumbersTheLinesNodesWithTheRest) {
    navtest::LinkedLevels world;
    SimLevel& a = world.Add(Square(0, 0, 1000, 1000, 0), {}, "A");
    SimLevel& b = world.Add(Square(1000, 0, 2000, 1000, 0), {}, "B");
    TransitionLine* first = world.Link(a, b, Vector2(1000, 0), Vector2(1000, 100));
    TransitionLine* second = world.Link(a, b, Vector2(1000, 900), Vector2(1000, 1000));
    // Nodes 0, 2 and 4 have no neighbour; the lines hold 2 and 3 on A.
    for (int i = 0; i < 6; ++i)
        a.AddPathNode(Vector3(100.0f * static_cast<float>(i + 1), 0, 500));
    a.GetPathNode(1)->AddNeighbour(3, 5);
    a.GetPathNode(3)->AddNeighbour(1, 5);
    a.GetPathNode(5)->AddNeighbour(1, 7);
    a.GetPathNode(1)->AddNeighbour(5, 7);
    first->SetPathPointIndex(&a, 2);
    second->SetPathPointIndex(&a, 3);
    // Compaction alone runs here, without Generate, so only the hand-made nodes, neighbours and
    // line indices are acted on.
    world.scene.CompactLevelNodes(a);
    // Kept, by old index: 1, 2 (line), 3, 5 -> 0, 1, 2, 3.
    ASSERT_EQ(a.PathNodeCount(), 4);
    const float xs[] = {200, 300, 400, 600};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.mPathNodes[static_cast<std::size_t>(i)].mPosition.x, xs[i]);
    EXPECT_EQ(NodeOf(*first, a), 1);
    EXPECT_EQ(NodeOf(*second, a), 2);
    // Old node 1 keeps its neighbours in the order they were added, old 3 then old 5, which become
    // 2 and 3.
    ASSERT_EQ(a.mPathNodes[0].mNeighbours.Count(), 2);
    EXPECT_EQ(a.mPathNodes[0].mNeighbours[0].mNode, 2);
    EXPECT_EQ(a.mPathNodes[0].mNeighbours[1].mNode, 3);
    // Old node 5's only neighbour, old 1, is now 0.
    EXPECT_EQ(a.mPathNodes[3].mNeighbours[0].mNode, 0);
}

TEST(NavigationGraph, ABlockedLineIsClosedOnBothSidesAndALadderIsNotWalkTested) {
    for (bool ladder : {false, true}) {
        SCOPED_TRACE(ladder ? "ladder" : "door");
        navtest::LinkedLevels world;
        // A wall stands across the line: its two nodes cannot see each other.
        SimLevel& a = world.Add(Square(0, 0, 400, 400, 0), {{{390, 0}, {390, 400}, 0, 300, {-1, 0}}}, "A");
        SimLevel& b = world.Add(Square(400, 0, 800, 400, 0), {}, "B");
        SimLevel& c = world.Add(Square(800, 0, 1200, 400, 0), {}, "C");
        TransitionLine* blocked = world.Link(a, b, Vector2(400, 100), Vector2(400, 300));
        // mLadder is set before Generate so that the line passes see it.
        blocked->mLadder = ladder ? 1 : 0;
        world.Link(b, c, Vector2(800, 100), Vector2(800, 300));
        world.Generate();
        // A door across the wall gets no node on either side. A ladder skips the walk test, so it
        // keeps both nodes.
        EXPECT_EQ(NodeOf(*blocked, a) >= 0, ladder);
        EXPECT_EQ(NodeOf(*blocked, b) >= 0, ladder);
        // B's walk between its two lines exists only when the first can be passed.
        EXPECT_EQ(b.mConnections.Count(), ladder ? 1 : 0);
    }
}

TEST(NavigationGraph, NodesReachingAcrossALineAreRefused) {
    navtest::LinkedLevels world;
    SimLevel& a = world.Add(Square(0, 0, 400, 400, 0), {}, "A");
    SimLevel& b = world.Add(Square(400, 0, 800, 400, 0), {}, "B");
    // The normal points into A (-x); the probe from a node runs 72.5 along it.
    world.Link(a, b, Vector2(400, 0), Vector2(400, 400));
    // The line's normal points -x. From x = 470 a probe of 72.5 along it reaches 397.5, across the
    // line at 400, so the position is refused. From 473 it stops at 400.5, still on B's side.
    EXPECT_FALSE(world.scene.IsValidNodePosition(b, nullptr, Vector3(470, 0, 200)));
    EXPECT_TRUE(world.scene.IsValidNodePosition(b, nullptr, Vector3(473, 0, 200)));
    // Reaching away from the line, not across it.
    EXPECT_TRUE(world.scene.IsValidNodePosition(a, nullptr, Vector3(330, 0, 200)));
}

TEST(NavigationGraph, ALineNodeOnAFullLevelIsRefusedNotWrapped) {
    navtest::LinkedLevels world;
    SimLevel& a = world.Add(Square(0, 0, 400, 400, 0), {}, "A");
    SimLevel& b = world.Add(Square(400, 0, 800, 400, 0), {}, "B");
    TransitionLine* line = world.Link(a, b, Vector2(400, 100), Vector2(400, 300));
    // A is filled to the node limit before the line node is added, so no index is left for it.
    for (int32_t i = 0; i < SimLevel::kMaxPathNodes; ++i)
        a.AddPathNode(Vector3(10, 0, 10));
    qvtest::LogCapture log;
    world.scene.AddLineNode(*line, a);
    // The line keeps no node on A, the count stays at the limit, and exactly one line is logged.
    EXPECT_EQ(NodeOf(*line, a), -1);
    EXPECT_EQ(a.PathNodeCount(), SimLevel::kMaxPathNodes);
    EXPECT_EQ(log.Lines().size(), 1u);
}
