#include "engine/sim/PathFinder.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimScene.h"
#include "tests/sim/NavFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A 1600 square floor with one 400 square pillar in its middle: nodes stand 60 out from the
// pillar's corners diagonally, at (540, 540), (1060, 540), (1060, 1060) and (540, 1060), and each
// sees only its two neighbours round the pillar.
struct PillarRing {
    PillarRing() : fixture(navtest::Square(0, 0, 1600, 1600, 0), Walls()), scene("Scene0") {
        scene.GenerateLevelPathNodes(fixture.level, nullptr, nullptr);
        scene.ConnectLevelNodes(fixture.level);
        scene.CompactLevelNodes(fixture.level);
    }
    static std::vector<navtest::Wall> Walls() {
        std::vector<navtest::Wall> walls;
        navtest::AddPillar(walls, 600.0f, 600.0f, 1000.0f, 1000.0f);
        return walls;
    }
    navtest::TestLevel fixture;
    SimScene scene;
};

} // namespace

// Every connection round the pillar is walked both ways: from beside one side of the pillar to
// beside the next, 20 off the pillar and 40 in from the corner, the walk must go round that
// corner through its two nodes (102 + 520 + 102 against 420 + 520 + 420 the other way round), and
// the walk back goes through the same two nodes in the other order.
TEST(NavigationRoutes, EveryConnectionRoundAPillarIsWalkedBothWays) {
    PillarRing ring;
    SimLevel& level = ring.fixture.level;
    const Vector3 corners[4] = {Vector3(540, 0, 540), Vector3(1060, 0, 540), Vector3(1060, 0, 1060),
                                Vector3(540, 0, 1060)};
    ASSERT_EQ(level.PathNodeCount(), 4);
    struct Case {
        const char* what;
        int from, to;
        Vector3 start, goal;
    };
    const Case cases[] = {
        {"north side", 0, 1, Vector3(560, 0, 640), Vector3(1040, 0, 640)},
        {"east side", 1, 2, Vector3(960, 0, 560), Vector3(960, 0, 1040)},
        {"south side", 2, 3, Vector3(1040, 0, 960), Vector3(560, 0, 960)},
        {"west side", 3, 0, Vector3(640, 0, 1040), Vector3(640, 0, 560)},
    };
    PathFinder finder(ring.scene);
    for (const Case& c : cases) {
        for (bool back : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (back ? ", back" : ", there"));
            const Vector3 start = back ? c.goal : c.start;
            const Vector3 goal = back ? c.start : c.goal;
            const Vector3 want[4] = {start, corners[back ? c.to : c.from], corners[back ? c.from : c.to],
                                     goal};
            ASSERT_TRUE(finder.FindPath(start, goal, &level, &level));
            std::unique_ptr<PathPlan> plan = finder.TakeStartPath();
            ASSERT_NE(plan, nullptr);
            ASSERT_EQ(plan->Count(), 4);
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR((*plan)[k].mPosition.x, want[k].x, 0.01f) << k;
                EXPECT_NEAR((*plan)[k].mPosition.z, want[k].z, 0.01f) << k;
            }
            finder.Stop();
            EXPECT_TRUE(navtest::NoRecords(level));
        }
    }
}
