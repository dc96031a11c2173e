// The Plan Window's mouse and keys on the sample level: clicks at the screen points where floor
// points project add waypoints, follow stairs and ladders, make and drag zones; the F keys walk
// the points.
#include <cmath>
#include <string>
#include <vector>

#include <QTest>

#include "editor/EditorWidget.h"
#include "editor/MainWindow.h"
#include "editor/PlanWindow.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapClock.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimRoom.h"
#include "renderer/Camera.h"
#include "tests/editor/PlanMapSession.h"
#include "tests/support/VectorNear.h"

namespace {

class SteppingClock : public PlanMapClock {
public:
    uint32_t GetTickCount() override { return ticks; }
    float GetFrameSeconds() override { return seconds; }
    uint32_t ticks = 1000;
    float seconds = 0.05f;
};

// The sample level: hall "1" (x 0..400) and kitchen "2" (x 400..800) on level 1 at height 0;
// the stair room "4" (x 800..1200) with its ground on level 1, its landing (x 1000..1200) at 300
// on level 2, stairs rising between them over x 850..1000, z 0..100, and a ladder at x 1000,
// z 300..380 from the ground to the landing.
class PlanMapPickingTest : public ::testing::Test {
protected:
    void SetUp() override {
        map = session.PlanMap();
        ASSERT_NE(map, nullptr);
        map->SetClock(&clock);
        plan = session.Widgets()->GetPlanWindow();
        session.Main()->show();
        session.Main()->activateWindow();
        plan->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(session.Main()));
        // A first click only gives the window the focus.
        if (!plan->hasFocus())
            QTest::mouseClick(plan, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    }
    void TearDown() override {
        if (map != nullptr)
            map->SetCurrentPath(nullptr);
        DeletePathPoints(path);
    }

    void StartPath(int32_t kind) {
        map->SetPointMode(kind);
        if (kind == MEPlanMap::ZonePoints)
            map->UseZoneIcon(MEPlanMap::InsertionZone);
        else
            map->UseGreenPathIcons();
        map->SetCurrentPath(&path);
    }

    // Where the world point shows in the Plan Window.
    QPoint Screen(const Vector3& point) {
        float x = 0.0f;
        float y = 0.0f;
        EXPECT_TRUE(map->GetView().WorldToScreen(point, x, y));
        return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }
    void Click(const Vector3& point, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(plan, button, Qt::NoModifier, Screen(point));
    }
    void Key(Qt::Key key) { QTest::keyClick(plan, key); }
    // Enough frames for any glide (0.2 s) to end.
    void Settle() {
        for (int i = 0; i < 6; ++i)
            map->UpdateCamera();
    }
    float CurrentLevel() const {
        const PlanMapLevel* level = map->GetLevelSet().GetCurrent();
        return level ? level->mLevelNumber : -1.0f;
    }
    std::vector<MEPlanMapPoint*> Visible() const {
        std::vector<MEPlanMapPoint*> out;
        for (MEPlanMapPoint* p = FirstPathPoint(path); p; p = p->mNext)
            if (!p->mKeepHidden)
                out.push_back(p);
        return out;
    }
    int Hidden() const {
        int count = 0;
        for (MEPlanMapPoint* p : path)
            count += p->mKeepHidden ? 1 : 0;
        return count;
    }
    std::vector<MEPlanMapPoint*> LinkOrder() const {
        std::vector<MEPlanMapPoint*> order;
        for (MEPlanMapPoint* p = FirstPathPoint(path); p; p = p->mNext)
            order.push_back(p);
        return order;
    }

    PlanMapSession session;
    MEPlanMapWidget* map = nullptr;
    PlanWindow* plan = nullptr;
    SteppingClock clock;
    MEPlanMapPath path;
};

} // namespace

TEST_F(PlanMapPickingTest, ClicksAddRoutedWaypointsAndALadderClickGoesUpWithTheView) {
    StartPath(MEPlanMap::PathPoints);
    ASSERT_EQ(CurrentLevel(), 1.0f);
    Click(Vector3(900.0f, 0.0f, 300.0f));
    ASSERT_EQ(path.size(), 1u);
    qvtest::ExpectVectorNear(path[0]->mPosition, 900.0, 10.0, 300.0, 5.0);
    EXPECT_EQ(map->GetSelectedPoint(), path[0]);
    // Across the open ground the route is straight: no hidden points.
    Click(Vector3(1150.0f, 0.0f, 60.0f));
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(Hidden(), 0);
    // Beside the ladder (20 units away) the click goes to its top on the landing; the route
    // there climbs with hidden points, and the view glides up to level 2.
    Click(Vector3(1020.0f, 0.0f, 340.0f));
    const std::vector<MEPlanMapPoint*> shown = Visible();
    ASSERT_EQ(shown.size(), 3u);
    MEPlanMapPoint* top = shown[2];
    ASSERT_NE(top->mLevel, nullptr);
    EXPECT_EQ(top->mLevel->mName, "Landing");
    EXPECT_GT(Hidden(), 0) << "routed through the path finder";
    EXPECT_EQ(LinkOrder(), path);
    ASSERT_NE(map->GetLevelSet().GetPending(), nullptr);
    EXPECT_EQ(map->GetLevelSet().GetPending()->mLevelNumber, 2.0f);
    EXPECT_TRUE(map->GetView().mGliding);
    Settle();
    EXPECT_EQ(CurrentLevel(), 2.0f);

    // With the path finder off (P) a click on the landing is linked straight.
    Key(Qt::Key_P);
    EXPECT_FALSE(map->mUsePathFinder);
    const int hiddenBefore = Hidden();
    Click(Vector3(1150.0f, 300.0f, 150.0f));
    ASSERT_EQ(Visible().size(), 4u);
    EXPECT_EQ(Hidden(), hiddenBefore);
    EXPECT_EQ(Visible()[3]->mPrevious, top);

    // A ladder 100 units away is not followed.
    Key(Qt::Key_Down);
    Settle();
    ASSERT_EQ(CurrentLevel(), 1.0f);
    Click(Vector3(1100.0f, 0.0f, 340.0f));
    ASSERT_EQ(Visible().size(), 5u);
    EXPECT_EQ(Visible()[4]->mLevel->mName, "Ground");
}

TEST_F(PlanMapPickingTest, AWaypointPathFromTheHallToTheKitchenIsRoutedThroughTheDoor) {
    // The straight line at z 50 runs into the wall between the rooms; their door is the opening
    // at x 400, z 150..250.
    StartPath(MEPlanMap::PathPoints);
    Click(Vector3(100.0f, 0.0f, 50.0f));
    Click(Vector3(700.0f, 0.0f, 50.0f));
    const std::vector<MEPlanMapPoint*> shown = Visible();
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_NE(shown[0]->mLevel, nullptr);
    ASSERT_NE(shown[1]->mLevel, nullptr);
    EXPECT_EQ(shown[0]->mLevel->mName, "Hall");
    EXPECT_EQ(shown[1]->mLevel->mName, "Kitchen");
    EXPECT_GT(Hidden(), 0) << "routed through the path finder";
    EXPECT_EQ(LinkOrder(), path);
    // Every leg of the route stays on one side of the wall or crosses it in the doorway.
    int crossings = 0;
    for (MEPlanMapPoint* p = FirstPathPoint(path); p && p->mNext; p = p->mNext) {
        const Vector3 a = p->mPosition;
        const Vector3 b = p->mNext->mPosition;
        if ((a.x < 400.0f) == (b.x < 400.0f))
            continue;
        const float z = a.z + (b.z - a.z) * (400.0f - a.x) / (b.x - a.x);
        EXPECT_GE(z, 150.0f);
        EXPECT_LE(z, 250.0f);
        ++crossings;
    }
    EXPECT_EQ(crossings, 1);
}

TEST_F(PlanMapPickingTest, AClickBetweenTwoWaypointsReplacesTheirRoutePoints) {
    StartPath(MEPlanMap::PathPoints);
    Click(Vector3(900.0f, 0.0f, 300.0f));
    Click(Vector3(1020.0f, 0.0f, 340.0f));
    ASSERT_EQ(Visible().size(), 2u);
    ASSERT_GT(Hidden(), 0);
    MEPlanMapPoint* first = Visible()[0];
    MEPlanMapPoint* last = Visible()[1];
    Settle();
    Key(Qt::Key_Down);
    Settle();
    ASSERT_EQ(CurrentLevel(), 1.0f);
    // F6 selects the first point; with P off the click between joins straight lines and the old
    // route points go.
    Key(Qt::Key_F6);
    EXPECT_EQ(map->GetSelectedPoint(), first);
    Key(Qt::Key_P);
    Click(Vector3(1100.0f, 0.0f, 150.0f));
    ASSERT_EQ(Visible().size(), 3u);
    EXPECT_EQ(Hidden(), 0);
    MEPlanMapPoint* middle = Visible()[1];
    EXPECT_EQ(first->mNext, middle);
    EXPECT_EQ(middle->mNext, last);
    EXPECT_EQ(LinkOrder(), path);
}

TEST_F(PlanMapPickingTest, InsertingBehindTheFourthWaypointByClicksKeepsTheListInLinkOrder) {
    StartPath(MEPlanMap::PathPoints);
    // Ground, landing (by the ladder), ground, landing, ground: every leg climbs or descends.
    const Vector3 ground[] = {{900, 0, 300}, {850, 0, 350}, {1150, 0, 50}};
    Click(ground[0]);
    for (int leg = 0; leg < 2; ++leg) {
        Click(Vector3(1020.0f, 0.0f, 300.0f + 40.0f * static_cast<float>(leg)));
        Settle();
        Key(Qt::Key_Down);
        Settle();
        Click(ground[leg + 1]);
    }
    const std::vector<MEPlanMapPoint*> shown = Visible();
    ASSERT_EQ(shown.size(), 5u);
    ASSERT_GT(Hidden(), 0);
    ASSERT_EQ(LinkOrder(), path);
    map->SelectPoint(shown[3]);
    Settle();
    Key(Qt::Key_Down);
    Settle();
    ASSERT_EQ(CurrentLevel(), 1.0f);
    Click(Vector3(1100.0f, 0.0f, 200.0f));
    ASSERT_EQ(Visible().size(), 6u);
    EXPECT_EQ(Visible()[4], map->GetSelectedPoint());
    EXPECT_EQ(LinkOrder(), path);
}

TEST_F(PlanMapPickingTest, AStairClickLandsOnTheFloorItLeadsToAndTheViewGlidesThere) {
    StartPath(MEPlanMap::PathPoints);
    Key(Qt::Key_Up);
    Settle();
    ASSERT_EQ(CurrentLevel(), 2.0f);
    // On level 2 the stairs lie below the landing's height; their foot leads to the ground.
    map->mUsePathFinder = false;
    Click(Vector3(930.0f, 300.0f, 50.0f));
    ASSERT_EQ(path.size(), 1u);
    ASSERT_NE(path[0]->mLevel, nullptr);
    EXPECT_EQ(path[0]->mLevel->mName, "Ground");
    // In front of the foot of the stairs, "Stairs4" from (870, 0) to (870, 100), on the ground.
    EXPECT_LT(path[0]->mPosition.x, 870.0f);
    EXPECT_GT(path[0]->mPosition.x, 800.0f);
    EXPECT_GE(path[0]->mPosition.z, 0.0f);
    EXPECT_LE(path[0]->mPosition.z, 100.0f);
    EXPECT_NEAR(path[0]->mPosition.y, 10.0, 1e-3);
    ASSERT_NE(map->GetLevelSet().GetPending(), nullptr);
    EXPECT_EQ(map->GetLevelSet().GetPending()->mLevelNumber, 1.0f);
    Settle();
    EXPECT_EQ(CurrentLevel(), 1.0f);
}

TEST_F(PlanMapPickingTest, ALadderClickThatNoRouteReachesAddsNothingAndTheViewStaysOnTheLevelOfTheClick) {
    StartPath(MEPlanMap::PathPoints);
    // The path's last waypoint lies where no room is: no route ever leaves it.
    map->mUsePathFinder = false;
    SimLevel* hall = map->GetSceneManager()->FindLevelAt(Vector3(100.0f, 10.0f, 100.0f));
    ASSERT_NE(hall, nullptr);
    ASSERT_NE(map->AddPoint(Vector3(5000.0f, 0.0f, 5000.0f), hall), nullptr);
    map->mUsePathFinder = true;
    Settle();
    ASSERT_EQ(CurrentLevel(), 1.0f);

    // Beside the ladder: the click goes to its top on the landing (level 2, height 300), and the
    // route search from the waypoint fails.
    Click(Vector3(1020.0f, 0.0f, 340.0f));
    EXPECT_EQ(path.size(), 1u);
    Settle();
    EXPECT_EQ(CurrentLevel(), 1.0f);
    // Level 1 lies at height 0; the eye stands 2000 (the zoom) from it, tilted 15 degrees.
    EXPECT_NEAR(map->GetView().mTarget.y, 0.0, 1e-3);
    EXPECT_NEAR(map->GetView().GetCamera().mPosition.y, 2000.0 * std::cos(15.0 * 3.14159265358979 / 180.0),
                1e-2);
}

TEST_F(PlanMapPickingTest, TheFKeysWalkAWaypointPathToItsEndsAndAPointSetRound) {
    StartPath(MEPlanMap::PathPoints);
    map->mUsePathFinder = false;
    const Vector3 spots[] = {{100, 0, 100}, {300, 0, 100}, {300, 0, 300}};
    for (const Vector3& spot : spots)
        Click(spot);
    ASSERT_EQ(path.size(), 3u);
    MEPlanMapPoint* a = path[0];
    MEPlanMapPoint* c = path[2];
    EXPECT_EQ(map->GetSelectedPoint(), c);
    Key(Qt::Key_F8);
    EXPECT_EQ(map->GetSelectedPoint(), c) << "the path stops at its end";
    Key(Qt::Key_F7);
    EXPECT_EQ(map->GetSelectedPoint(), path[1]);
    Key(Qt::Key_F6);
    EXPECT_EQ(map->GetSelectedPoint(), a);
    Key(Qt::Key_F7);
    EXPECT_EQ(map->GetSelectedPoint(), a);
    Key(Qt::Key_F9);
    EXPECT_EQ(map->GetSelectedPoint(), c);

    map->SetCurrentPath(nullptr);
    DeletePathPoints(path);
    StartPath(MEPlanMap::UnlinkedPoints);
    for (const Vector3& spot : spots)
        Click(spot);
    ASSERT_EQ(path.size(), 3u);
    map->SelectPoint(path[2]);
    Key(Qt::Key_F8);
    EXPECT_EQ(map->GetSelectedPoint(), path[0]) << "a point set goes round";
    Key(Qt::Key_F7);
    EXPECT_EQ(map->GetSelectedPoint(), path[2]);
}

TEST_F(PlanMapPickingTest, AZoneIsMadeCornerCentreCornerAndItsCornersAreDragged) {
    StartPath(MEPlanMap::ZonePoints);
    const QPoint start = Screen(Vector3(100.0f, 0.0f, 100.0f));
    QTest::mousePress(plan, Qt::LeftButton, Qt::NoModifier, start);
    ASSERT_EQ(path.size(), 3u);
    MEPlanMapPoint* first = path[0];
    MEPlanMapPoint* centre = path[1];
    MEPlanMapPoint* last = path[2];
    EXPECT_EQ(centre->mMarker.mModel->mModelName, "zone.dob");
    EXPECT_TRUE(map->IsDraggingPoint());
    // The new zone's first corner follows the mouse until the button is released.
    QTest::mouseMove(plan, Screen(Vector3(300.0f, 0.0f, 300.0f)));
    QTest::mouseRelease(plan, Qt::LeftButton, Qt::NoModifier, Screen(Vector3(300.0f, 0.0f, 300.0f)));
    EXPECT_FALSE(map->IsDraggingPoint());
    qvtest::ExpectVectorNear(first->mPosition, 300.0, 10.0, 300.0, 5.0);
    // A second click makes no second zone.
    Click(Vector3(200.0f, 0.0f, 50.0f));
    EXPECT_EQ(path.size(), 3u);

    // A right drag on the last corner refits the box between the corners...
    QTest::mousePress(plan, Qt::RightButton, Qt::NoModifier, Screen(last->mMarker.mModel->mPosition));
    EXPECT_EQ(map->GetSelectedPoint(), last);
    EXPECT_TRUE(map->IsDraggingPoint());
    QTest::mouseMove(plan, Screen(Vector3(50.0f, 0.0f, 50.0f)));
    const Vector3 a = first->mMarker.mModel->mPosition;
    const Vector3 b = last->mMarker.mModel->mPosition;
    qvtest::ExpectVectorNear(b, 50.0, b.y, 50.0, 5.0);
    const Vector3& box = centre->mMarker.mModel->mPosition;
    qvtest::ExpectVectorNear(box, (a.x + b.x) / 2, box.y, (a.z + b.z) / 2, 1e-3);
    qvtest::ExpectVectorNear(centre->mMarker.mModel->mScale, std::fabs(a.x - b.x) / 2, 1.0,
                             std::fabs(a.z - b.z) / 2, 1e-3);
    // ...and into the kitchen it moves to that room's planning level of the same number.
    QTest::mouseMove(plan, Screen(Vector3(600.0f, 0.0f, 100.0f)));
    QTest::mouseRelease(plan, Qt::RightButton, Qt::NoModifier, Screen(Vector3(600.0f, 0.0f, 100.0f)));
    EXPECT_FALSE(map->IsDraggingPoint());
    ASSERT_NE(last->mLevel, nullptr);
    EXPECT_EQ(last->mLevel->mRoom->GetName(), "2");
    const auto* kitchen = dynamic_cast<PlanMapPlanningLevel*>(last->mMarker.mLevel);
    ASSERT_NE(kitchen, nullptr);
    EXPECT_EQ(kitchen->mRoom->GetName(), "2");
    EXPECT_EQ(kitchen->mLevelNumber, 1.0f);
    EXPECT_TRUE(kitchen->HasModel(last->mMarker.mModel.get()));
}
