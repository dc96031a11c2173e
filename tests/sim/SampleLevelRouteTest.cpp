// Routes on the generated sample level once Build has made its navigation graph.
#include "engine/sim/PathFinder.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/VarnekMAPLoader.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileName.h"
#include "tests/sim/SimFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

using simtest::SampleMap;

class SampleLevelRoute : public ::testing::Test {
protected:
    void SetUp() override {
        InitSqrtTables();
        // A copy, so that the build starts from the map and its cache stays out of the shared
        // data tree, where a cache left by another build would be read instead.
        std::filesystem::copy_file(SampleMap(), map);
        auto scene = loader.LoadScene(FileName(map.string().c_str()));
        ASSERT_NE(scene, nullptr);
        current = scene.get();
        manager.SetScene(std::move(scene));
        qvtest::LogCapture log;
        current->Build(&manager, &loader, FileName(map.string().c_str()), true);
    }
    SimLevel* Level(const char* room, const char* level) {
        SimRoom* owner = current->FindRoom(room);
        return owner != nullptr ? owner->FindLevel(level) : nullptr;
    }

    qvtest::TempDir dir;
    std::filesystem::path map = dir / "sample.map";
    SceneManager manager;
    VarnekMAPLoader loader{&manager, nullptr};
    SimScene* current = nullptr;
};

} // namespace

TEST_F(SampleLevelRoute, FromTheGroundUpToTheLandingTheWalkTakesTheStairs) {
    // Room 4: the ground (planning level 1) and the landing 300 above it (planning level 2) are
    // joined by the stairs' foot and head lines across the ramp, and by a ladder, which costs a
    // climb of 300 (850) on top.
    SimLevel* ground = Level("4", "Ground");
    SimLevel* stairs = Level("4", "stairs");
    SimLevel* landing = Level("4", "Landing");
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(stairs, nullptr);
    ASSERT_NE(landing, nullptr);
    PathFinder finder(*current, &manager);
    ASSERT_TRUE(finder.FindPath(Vector3(900, 0, 300), Vector3(1100, 300, 200), ground, landing));
    std::unique_ptr<PathPlan> plans[3] = {finder.TakeStartPath(), finder.TakeRoutePath(),
                                          finder.TakeGoalPath()};
    SimLevel* const levels[3] = {ground, stairs, landing};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        ASSERT_NE(plans[p], nullptr);
        ASSERT_FALSE(plans[p]->IsEmpty());
        for (const PathMove& move : plans[p]->mMoves)
            EXPECT_EQ(move.mLevel, levels[p]);
    }
    // Up the ramp: from its foot (x 850, height 0) toward its head (x 1000, height 300).
    const PathPlan& up = *plans[1];
    EXPECT_LT(up[0].mPosition.y, up[up.Count() - 1].mPosition.y);
    for (const PathMove& move : up.mMoves) {
        EXPECT_GT(move.mPosition.x, 850.0f);
        EXPECT_LT(move.mPosition.x, 1000.0f);
        EXPECT_LT(move.mPosition.z, 100.0f);
    }
    EXPECT_FLOAT_EQ((*plans[0])[0].mPosition.x, 900.0f);
    EXPECT_FLOAT_EQ((*plans[2])[plans[2]->Count() - 1].mPosition.x, 1100.0f);
    finder.Stop();
    for (SimLevel* level : levels) {
        for (const PathNode& node : level->mPathNodes)
            EXPECT_EQ(node.SearchRecordCount(), 0);
    }
}

TEST_F(SampleLevelRoute, FromTheHallToTheKitchenTheWalkGoesThroughTheDoor) {
    // The straight line at z 50 runs into the wall at x 400; the door is its opening at
    // z 150..250.
    SimLevel* hall = Level("1", "Hall");
    SimLevel* kitchen = Level("2", "Kitchen");
    ASSERT_NE(hall, nullptr);
    ASSERT_NE(kitchen, nullptr);
    PathFinder finder(*current, &manager);
    ASSERT_TRUE(finder.FindPath(Vector3(100, 0, 50), Vector3(700, 0, 50), hall, kitchen));
    std::vector<PathMove> moves;
    std::unique_ptr<PathPlan> plans[3];
    plans[0] = finder.TakeStartPath();
    plans[1] = finder.TakeRoutePath();
    plans[2] = finder.TakeGoalPath();
    for (const std::unique_ptr<PathPlan>& plan : plans) {
        if (plan)
            moves.insert(moves.end(), plan->mMoves.begin(), plan->mMoves.end());
    }
    finder.Stop();
    ASSERT_GE(moves.size(), 2u);
    EXPECT_EQ(moves.front().mLevel, hall);
    EXPECT_EQ(moves.back().mLevel, kitchen);
    int crossings = 0;
    for (size_t i = 0; i + 1 < moves.size(); ++i) {
        const Vector3 a = moves[i].mPosition;
        const Vector3 b = moves[i + 1].mPosition;
        if ((a.x < 400.0f) == (b.x < 400.0f))
            continue;
        const float z = a.z + (b.z - a.z) * (400.0f - a.x) / (b.x - a.x);
        EXPECT_GE(z, 150.0f);
        EXPECT_LE(z, 250.0f);
        ++crossings;
    }
    EXPECT_EQ(crossings, 1);
}
