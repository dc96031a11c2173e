// The path finder's routes node for node against a plain best-first search over the same graph:
// every node scanned for the least cost plus estimate (the lowest index on a tie), seeded from
// the nodes the start walks to, ending at the first node that sees the goal. Regular lattices
// make many routes tie, so the order in which ties are broken shows.
#include "engine/sim/NavigationQueries.h"
#include "engine/sim/PathFinder.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimScene.h"
#include "foundation/GameSettings.h"
#include "tests/sim/NavFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

using navtest::Square;
using navtest::TestLevel;

namespace routeorder {

// kMost marks a node the search has not reached: cost and estimate start there, and the scan skips
// any node whose cost still equals it.
constexpr float kMost = std::numeric_limits<float>::max();

float Distance(const Vector3& a, const Vector3& b) {
    return std::sqrt((a - b).LengthSquared());
}

// A walk counts as clear only when WalkTest reports nothing in the way for the game's character
// radius and the straight line from a to b stays on this level, that is, when LevelAcross gives
// back the level itself.
bool ClearWalk(const Vector3& a, const Vector3& b, SimLevel& level) {
    bool crossed = false;
    return !WalkTest(a, b, &level, GameSettings::Instance().mCharacterRadius, 180.0f, crossed) &&
           level.LevelAcross(a, b) == &level;
}

// The points of the route, or nothing when there is none.
std::optional<std::vector<Vector3>> ReferenceRoute(SimLevel& level, const Vector3& source,
                                                   const Vector3& target) {
    // A clear straight walk needs no nodes, so the route is just the two end points.
    if (ClearWalk(source, target, level))
        return std::vector<Vector3>{source, target};
    const int32_t n = level.PathNodeCount();
    std::vector<float> cost(static_cast<std::size_t>(n), kMost), estimate(static_cast<std::size_t>(n), kMost);
    std::vector<int32_t> parent(static_cast<std::size_t>(n), -1);
    std::vector<char> closed(static_cast<std::size_t>(n), 0);
    auto at = [](auto& v, int32_t i) -> auto& {
        return v[static_cast<std::size_t>(i)];
    };
    // Each node the source walks to is seeded with its straight distance as cost and its distance
    // to the target as estimate. Other nodes stay at kMost until a neighbour lowers their cost.
    for (int32_t i = 0; i < n; ++i) {
        const Vector3& p = level.mPathNodes[static_cast<std::size_t>(i)].mPosition;
        if (ClearWalk(source, p, level)) {
            at(cost, i) = Distance(source, p);
            at(estimate, i) = Distance(p, target);
        }
    }
    int32_t last = -1;
    while (last < 0) {
        int32_t chosen = -1;
        float best = kMost;
        // Only a strictly lower cost plus estimate replaces the best so far, so on a tie the
        // lowest index wins. If nodes 2 and 5 both total 1042, node 2 is chosen. The path finder
        // has to match this tie order.
        for (int32_t i = 0; i < n; ++i) {
            if (at(closed, i) != 0 || at(cost, i) >= kMost)
                continue;
            if (at(cost, i) + at(estimate, i) < best) {
                best = at(cost, i) + at(estimate, i);
                chosen = i;
            }
        }
        // If no open node has a finite cost, no reached node leads on, so there is no route.
        if (chosen < 0)
            return std::nullopt;
        at(closed, chosen) = 1;
        const PathNode& node = level.mPathNodes[static_cast<std::size_t>(chosen)];
        // The search stops at the first chosen node that sees the target. The last leg to the
        // target is not weighed against nodes that are still open.
        if (ClearWalk(target, node.mPosition, level)) {
            last = chosen;
            break;
        }
        // Neighbour indices out of range, and neighbours already closed, are skipped. A
        // neighbour's estimate is filled in the first time it is seen. Its cost and parent change
        // only on a strictly cheaper total, so a second way of equal cost keeps the first parent.
        for (const PathNeighbour& entry : node.mNeighbours) {
            if (entry.mNode < 0 || entry.mNode >= n || at(closed, entry.mNode) != 0)
                continue;
            const Vector3& p = level.mPathNodes[static_cast<std::size_t>(entry.mNode)].mPosition;
            if (at(estimate, entry.mNode) == kMost)
                at(estimate, entry.mNode) = Distance(p, target);
            if (entry.mCost + at(cost, chosen) < at(cost, entry.mNode)) {
                at(cost, entry.mNode) = entry.mCost + at(cost, chosen);
                at(parent, entry.mNode) = chosen;
            }
        }
    }
    // The route is built backwards from the target through the parents until it reaches -1, which
    // every seeded node has, then the source is added and the list reversed. If node 7's parent is
    // 3 and node 3 was seeded, the route is source, 3, 7, target.
    std::vector<Vector3> route{target};
    for (int32_t i = last; i >= 0; i = at(parent, i))
        route.push_back(level.mPathNodes[static_cast<std::size_t>(i)].mPosition);
    route.push_back(source);
    return std::vector<Vector3>(route.rbegin(), route.rend());
}

using World = navtest::PathNodeWorld;
using navtest::LatticePillars;

void ExpectSameRoutes(World& world, uint32_t seed, int pairs) {
    SimLevel& level = world.fixture.level;
    PathFinder finder(world.scene);
    std::mt19937 random(seed);
    // Points on the lattice's own grid make equal-cost routes; scattered ones make the rest.
    std::uniform_int_distribution<int> slot(0, static_cast<int>(world.side / 20.0f) - 1);
    std::uniform_real_distribution<float> coordinate(5.0f, world.side - 5.0f);
    int detoured = 0;
    for (int k = 0; k < pairs; ++k) {
        Vector3 a, b;
        // Even pairs use grid points and odd pairs use scattered ones.
        if (k % 2 == 0) {
            a = Vector3(10.0f + 20.0f * static_cast<float>(slot(random)), 0.0f,
                        10.0f + 20.0f * static_cast<float>(slot(random)));
            b = Vector3(10.0f + 20.0f * static_cast<float>(slot(random)), 0.0f,
                        10.0f + 20.0f * static_cast<float>(slot(random)));
        } else {
            a = Vector3(coordinate(random), 0.0f, coordinate(random));
            b = Vector3(coordinate(random), 0.0f, coordinate(random));
        }
        SCOPED_TRACE(testing::Message() << seed << "/" << k << ": (" << a.x << ", " << a.z << ") to (" << b.x
                                        << ", " << b.z << ")");
        const auto expected = ReferenceRoute(level, a, b);
        const bool found = finder.FindPath(a, b, &level, &level);
        // The finder and the reference must agree on whether a route exists, then match point for
        // point.
        ASSERT_EQ(found, expected.has_value());
        if (found) {
            const std::unique_ptr<PathPlan> plan = finder.TakeStartPath();
            ASSERT_NE(plan, nullptr);
            ASSERT_EQ(static_cast<std::size_t>(plan->Count()), expected->size());
            for (int i = 0; i < plan->Count(); ++i)
                EXPECT_TRUE(
                    navtest::SamePosition((*plan)[i].mPosition, (*expected)[static_cast<std::size_t>(i)]))
                    << "point " << i;
            // A plan of more than two points went through nodes. Over a quarter of the pairs must
            // do so.
            detoured += plan->Count() > 2 ? 1 : 0;
        }
        // The finder is stopped after every pair, found or not, before the next FindPath.
        finder.Stop();
    }
    // The pairs exercise the node search, not only straight walks.
    EXPECT_GT(detoured, pairs / 4);
}

} // namespace routeorder

using routeorder::ExpectSameRoutes;
using routeorder::LatticePillars;
using routeorder::World;

TEST(PathFinderRouteOrder, ScatteredPillarRoutesMatchTheReferenceNodeForNode) {
    // Each seed builds its own scattered level and also seeds that level's point pairs.
    for (uint32_t seed : {3u, 4u, 5u}) {
        std::vector<Vector2> centres;
        World world(navtest::ScatteredPillars({1600, 14, 60, seed}, centres), 1600.0f);
        ExpectSameRoutes(world, seed, 120);
    }
}

TEST(PathFinderRouteOrder, LatticeRoutesWithEqualCostsBreakTiesAsTheReferenceDoes) {
    struct Case {
        float cell;
        uint32_t mask;
    };
    // Every slot filled (the most ties), then two irregular masks.
    const Case cases[] = {{200.0f, 0xffffffffu}, {160.0f, 0xb6d5a9e7u}, {240.0f, 0x7f3e9d5bu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        // The mask also seeds the random point pairs for its level.
        World world(LatticePillars(1440.0f, c.cell, c.mask), 1440.0f);
        ExpectSameRoutes(world, c.mask, 120);
    }
}
