// Clicks in the plan view over floors that lie above one another on one planning level: the
// highest floor under the mouse takes the point, the later room on equal heights.
#include "editor/planmap/MEPlanMapWidget.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimRoom.h"
#include "tests/planmap/RecordingPlanMapHost.h"
#include "tests/planmap/SampleMapFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The generated overlap level: planning level 1 at height 150 holds, in this order, room "1"
// (level "Low", x 0..400, floor 0), room "2" ("Raised", x 200..600, floor 100), room "3"
// ("Middle", x 500..800, floor 50) and room "4" ("Beside", x 700..900, floor 50); all span
// z 0..400.
class OverlappingFloorsTest : public SampleMapFixture {
protected:
    OverlappingFloorsTest() : SampleMapFixture("overlap.map") { SetUpView(&host, clock); }
    ~OverlappingFloorsTest() override {
        if (widget)
            widget->SetCurrentPath(nullptr);
        DeletePathPoints(path);
    }

    // A left click where the point on the planning level's plane shows.
    void Click(float x, float z) {
        float sx = 0.0f, sy = 0.0f;
        ASSERT_TRUE(widget->GetView().WorldToScreen(Vector3(x, kPlaneHeight, z), sx, sy));
        widget->SetMousePosition(static_cast<int32_t>(std::lround(sx)),
                                 static_cast<int32_t>(std::lround(sy)));
        widget->OnLButtonDown();
        widget->OnLButtonUp();
    }

    static constexpr float kPlaneHeight = 150.0f;

    RecordingPlanMapHost host;
    StillClock clock;
    MEPlanMapPath path;
};

} // namespace

TEST_F(OverlappingFloorsTest, AClickTakesTheHighestFloorUnderItAndTheLaterRoomOnEqualHeights) {
    ASSERT_NE(widget, nullptr);
    ASSERT_NE(widget->GetLevelSet().GetCurrent(), nullptr);
    ASSERT_EQ(widget->GetLevelSet().GetCurrent()->mLevelNumber, 1.0f);
    struct Case {
        float x;
        const char* room; // "" where no floor lies under the click
        const char* level;
        float floor;
    };
    const Case cases[] = {
        {100.0f, "1", "Low", 0.0f},      // the low room alone
        {300.0f, "2", "Raised", 100.0f}, // over the low room, listed after it
        {550.0f, "2", "Raised", 100.0f}, // over the middle room, listed before it
        {650.0f, "3", "Middle", 50.0f},  // the middle room alone
        {750.0f, "4", "Beside", 50.0f},  // the middle room's height: the later room
        {850.0f, "4", "Beside", 50.0f},  // the room beside alone
        {1000.0f, "", "", 0.0f},         // no room
    };

    // A set of points takes a point wherever a floor is picked; points stand 10 above it.
    widget->SetPointMode(MEPlanMap::UnlinkedPoints);
    widget->UseGreenPathIcons();
    widget->SetCurrentPath(&path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const size_t before = path.size();
        Click(c.x, 200.0f);
        if (*c.room == '\0') {
            EXPECT_EQ(path.size(), before);
            continue;
        }
        ASSERT_EQ(path.size(), before + 1);
        const MEPlanMapPoint* point = path.back();
        ASSERT_NE(point->mLevel, nullptr);
        EXPECT_STREQ(point->mLevel->mName.Text(), c.level);
        EXPECT_NEAR(point->mPosition.y, c.floor + 10.0f, 1e-3);
        EXPECT_NEAR(point->mPosition.x, c.x, 5.0);
        EXPECT_NEAR(point->mPosition.z, 200.0, 5.0);
    }

    // The room page is told the room of the same pick.
    widget->SetCurrentPath(nullptr);
    host.roomPage = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        host.rooms.clear();
        Click(c.x, 200.0f);
        if (*c.room == '\0')
            EXPECT_TRUE(host.rooms.empty());
        else
            EXPECT_EQ(host.rooms, std::vector<std::string>{c.room});
    }
}
