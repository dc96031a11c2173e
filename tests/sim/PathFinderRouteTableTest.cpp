// Every route between the points of a few generated levels against a recorded table of the node
// chains the path finder chose (tests/sim/golden/path_routes.txt), so that a change to the search
// that picks another of several equal routes shows. Each route's length is also checked against
// a plain Dijkstra search over the same walks, so the table itself holds only shortest routes.
// QVEDITOR_UPDATE_GOLDEN=1 writes the table afresh instead of comparing.
#include "engine/sim/NavigationQueries.h"
#include "engine/sim/PathFinder.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimScene.h"
#include "foundation/GameSettings.h"
#include "tests/sim/NavFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using navtest::Square;
using navtest::TestLevel;

namespace routetable {

constexpr double kNone = std::numeric_limits<double>::max();

double Distance(const Vector3& a, const Vector3& b) {
    const double x = static_cast<double>(a.x) - b.x, y = static_cast<double>(a.y) - b.y,
                 z = static_cast<double>(a.z) - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

bool ClearWalk(const Vector3& a, const Vector3& b, SimLevel& level) {
    bool crossed = false;
    return !WalkTest(a, b, &level, GameSettings::Instance().mCharacterRadius, 180.0f, crossed) &&
           level.LevelAcross(a, b) == &level;
}

using World = navtest::PathNodeWorld;
using navtest::LatticePillars;

// Half the points on a 20-unit lattice (routes of equal length), half scattered; only points a
// walker can leave (not inside a pillar).
std::vector<Vector3> Points(SimLevel& level, float side, uint32_t seed, int count) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> slot(0, static_cast<int>(side / 20.0f) - 1);
    std::uniform_real_distribution<float> coordinate(5.0f, side - 5.0f);
    std::vector<Vector3> points;
    while (static_cast<int>(points.size()) < count) {
        float x = 0.0f, z = 0.0f;
        if (points.size() % 2 == 0) {
            x = 10.0f + 20.0f * static_cast<float>(slot(random));
            z = 10.0f + 20.0f * static_cast<float>(slot(random));
        } else {
            x = coordinate(random);
            z = coordinate(random);
        }
        const Vector3 point(x, 0.0f, z);
        bool leaves = false;
        for (int32_t i = 0; i < level.PathNodeCount() && !leaves; ++i)
            leaves = ClearWalk(point, level.mPathNodes[static_cast<std::size_t>(i)].mPosition, level);
        if (leaves)
            points.push_back(point);
    }
    return points;
}

// The shortest walk length from each point to each other, over the level's node graph with the
// points joined to the nodes they walk to: Dijkstra from each point, every node scanned.
std::vector<std::vector<double>> ShortestLengths(SimLevel& level, const std::vector<Vector3>& points) {
    const std::size_t n = static_cast<std::size_t>(level.PathNodeCount());
    std::vector<std::vector<char>> sees(points.size(), std::vector<char>(n, 0));
    for (std::size_t p = 0; p < points.size(); ++p) {
        for (std::size_t i = 0; i < n; ++i)
            sees[p][i] = ClearWalk(points[p], level.mPathNodes[i].mPosition, level) ? 1 : 0;
    }
    std::vector<std::vector<double>> lengths(points.size(), std::vector<double>(points.size(), kNone));
    for (std::size_t a = 0; a < points.size(); ++a) {
        std::vector<double> cost(n, kNone);
        std::vector<char> done(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            if (sees[a][i] != 0)
                cost[i] = Distance(points[a], level.mPathNodes[i].mPosition);
        }
        for (;;) {
            std::size_t best = n;
            for (std::size_t i = 0; i < n; ++i) {
                if (done[i] == 0 && cost[i] < kNone && (best == n || cost[i] < cost[best]))
                    best = i;
            }
            if (best == n)
                break;
            done[best] = 1;
            for (const PathNeighbour& entry : level.mPathNodes[best].mNeighbours) {
                const std::size_t next = static_cast<std::size_t>(entry.mNode);
                if (next < n && cost[best] + entry.mCost < cost[next])
                    cost[next] = cost[best] + entry.mCost;
            }
        }
        for (std::size_t b = 0; b < points.size(); ++b) {
            if (b == a)
                continue;
            if (ClearWalk(points[a], points[b], level)) {
                lengths[a][b] = Distance(points[a], points[b]);
                continue;
            }
            for (std::size_t i = 0; i < n; ++i) {
                if (sees[b][i] != 0 && cost[i] < kNone)
                    lengths[a][b] =
                        std::min(lengths[a][b], cost[i] + Distance(level.mPathNodes[i].mPosition, points[b]));
            }
        }
    }
    return lengths;
}

// The index of the node at the position; -2 when none is there.
int32_t NodeAt(const SimLevel& level, const Vector3& position) {
    for (int32_t i = 0; i < level.PathNodeCount(); ++i) {
        if (navtest::SamePosition(level.mPathNodes[static_cast<std::size_t>(i)].mPosition, position))
            return i;
    }
    return -2;
}

// One line per ordered pair of points: "a b" then "none", or the nodes between the end points.
// Appends the level's lines to the table and checks each route's length.
void RecordRoutes(World& world, const std::vector<Vector3>& points, std::ostream& table) {
    SimLevel& level = world.fixture.level;
    const std::vector<std::vector<double>> shortest = ShortestLengths(level, points);
    PathFinder finder(world.scene);
    for (std::size_t a = 0; a < points.size(); ++a) {
        for (std::size_t b = 0; b < points.size(); ++b) {
            if (a == b)
                continue;
            SCOPED_TRACE(testing::Message() << a << " to " << b);
            table << a << ' ' << b;
            if (!finder.FindPath(points[a], points[b], &level, &level)) {
                EXPECT_EQ(shortest[a][b], kNone);
                table << " none\n";
                finder.Stop();
                continue;
            }
            const std::unique_ptr<PathPlan> plan = finder.TakeStartPath();
            finder.Stop();
            ASSERT_NE(plan, nullptr);
            ASSERT_GE(plan->Count(), 2);
            EXPECT_TRUE(navtest::SamePosition((*plan)[0].mPosition, points[a]));
            EXPECT_TRUE(navtest::SamePosition((*plan)[plan->Count() - 1].mPosition, points[b]));
            double length = 0.0;
            for (int i = 1; i < plan->Count(); ++i)
                length += Distance((*plan)[i - 1].mPosition, (*plan)[i].mPosition);
            ASSERT_NE(shortest[a][b], kNone);
            EXPECT_NEAR(length, shortest[a][b], 1e-3 * std::max(1.0, shortest[a][b]));
            table << " :";
            for (int i = 1; i + 1 < plan->Count(); ++i)
                table << ' ' << NodeAt(level, (*plan)[i].mPosition);
            table << '\n';
        }
    }
}

struct LevelCase {
    const char* name;
    std::vector<navtest::Wall> walls;
    float side;
    uint32_t pointSeed;
};

std::vector<LevelCase> Levels() {
    std::vector<LevelCase> levels;
    std::vector<Vector2> centres;
    levels.push_back({"scattered-3", navtest::ScatteredPillars({1600, 14, 60, 3}, centres), 1600.0f, 31u});
    levels.push_back({"scattered-8", navtest::ScatteredPillars({2000, 24, 60, 8}, centres), 2000.0f, 32u});
    // Every slot filled: the most routes of equal length.
    levels.push_back({"lattice-200", LatticePillars(1440.0f, 200.0f, 0xffffffffu), 1440.0f, 33u});
    levels.push_back({"lattice-160", LatticePillars(1440.0f, 160.0f, 0xb6d5a9e7u), 1440.0f, 34u});
    return levels;
}

} // namespace routetable

TEST(PathFinderRouteTable, EveryRouteBetweenThePointsOfGeneratedLevelsIsTheRecordedOne) {
    std::ostringstream table;
    for (const routetable::LevelCase& c : routetable::Levels()) {
        SCOPED_TRACE(c.name);
        routetable::World world(c.walls, c.side);
        table << "level " << c.name << ' ' << world.fixture.level.PathNodeCount() << '\n';
        routetable::RecordRoutes(world, routetable::Points(world.fixture.level, c.side, c.pointSeed, 24),
                                 table);
    }
    const std::filesystem::path file = qvtest::SourceDir() / "tests/sim/golden/path_routes.txt";
    if (std::getenv("QVEDITOR_UPDATE_GOLDEN") != nullptr) {
        std::ofstream out(file);
        out << table.str();
        ASSERT_TRUE(out.good());
        return;
    }
    std::ifstream in(file);
    ASSERT_TRUE(in.good()) << file;
    std::vector<std::string> expected, got;
    for (std::string line; std::getline(in, line);)
        expected.push_back(line);
    std::istringstream written(table.str());
    for (std::string line; std::getline(written, line);)
        got.push_back(line);
    ASSERT_EQ(got.size(), expected.size());
    int differing = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != expected[i] && ++differing <= 10)
            ADD_FAILURE() << "line " << i + 1 << ": got \"" << got[i] << "\", recorded \"" << expected[i]
                          << "\"";
    }
    EXPECT_EQ(differing, 0);
}
