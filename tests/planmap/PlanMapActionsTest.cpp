// Waypoint actions that need a portal, the page's notification of the selected point, and the
// path edits whose list order must follow the links, on the sample level.
#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapHost.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimObject.h"
#include "engine/sim/SimPortal.h"
#include "engine/sim/SimRoom.h"
#include "tests/planmap/RecordingPlanMapHost.h"
#include "tests/planmap/SampleMapFixture.h"
#include "tests/support/VectorNear.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The sample level: hall "1" (x 0..400) and kitchen "2" (x 400..800) share the ground floor and
// are joined by the door portal at x 400, z 150..250, in which the door "2_door" stands.
class PlanMapActionsTest : public SampleMapFixture {
protected:
    PlanMapActionsTest() : SampleMapFixture("planmap.map") { widget->SetHost(&host); }
    ~PlanMapActionsTest() override { DeletePathPoints(path); }

    SimLevel* LevelAt(float x, float z) const {
        return widget->GetSceneManager()->FindLevelAt(Vector3(x, 10.0f, z));
    }
    MEPlanMapPoint* Waypoint(float x, float z, float floor = 0.0f) {
        return widget->AddPoint(Vector3(x, floor, z),
                                widget->GetSceneManager()->FindLevelAt(Vector3(x, floor + 10.0f, z)));
    }

    // The sample's prop "2_door" stands in the door portal between the hall and the kitchen as a
    // door would (the map's door kind is another prop).
    void StandDoorInPortal() {
        SimObject* door = widget->GetSceneManager()->FindObject("2_door");
        ASSERT_NE(door, nullptr);
        for (Portal* portal : widget->GetSceneManager()->FindRoomByName("1")->mPortals) {
            auto* simPortal = dynamic_cast<SimPortal*>(portal);
            if (simPortal && simPortal->IsDoor()) {
                simPortal->AddDoor(door);
                return;
            }
        }
        FAIL() << "no door portal";
    }

    void StartPath() {
        widget->SetCurrentPath(&path);
        widget->SetPointMode(MEPlanMap::PathPoints);
        widget->UseGreenPathIcons();
    }

    // The points from the first along the next links.
    std::vector<MEPlanMapPoint*> LinkOrder() const {
        std::vector<MEPlanMapPoint*> order;
        for (MEPlanMapPoint* p = FirstPathPoint(path); p; p = p->mNext)
            order.push_back(p);
        return order;
    }

    static Vector3 Heading(const Quaternion& q) {
        Vector3 out;
        q.Rotate(out, Vector3::UnitZ);
        return out;
    }

    RecordingPlanMapHost host;
    MEPlanMapPath path;
};

} // namespace

TEST_F(PlanMapActionsTest, RoomAndDoorActionsAreOfferedOnlyWithAPortalInReach) {
    StandDoorInPortal();
    StartPath();
    widget->mUsePathFinder = false;
    // Distances to the door portal's nearest point, worked out from the map: 20, 110, 300.
    struct Case {
        float x, z;
        bool room, breach;
    };
    const Case cases[] = {
        {380.0f, 200.0f, true, true},
        {290.0f, 200.0f, true, false},
        {100.0f, 200.0f, false, false},
        {420.0f, 220.0f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.z));
        ASSERT_NE(Waypoint(c.x, c.z), nullptr);
        EXPECT_EQ(widget->CanSelectedPointHaveAction(1), c.room);
        EXPECT_EQ(widget->CanSelectedPointHaveAction(2), c.room);
        EXPECT_EQ(widget->CanSelectedPointHaveAction(3), c.breach);
        for (int32_t action : {0, 4, 5, 6, 7, 8})
            EXPECT_TRUE(widget->CanSelectedPointHaveAction(action)) << action;
    }
    widget->SelectPoint(nullptr);
    for (int32_t action = 0; action < MEPlanMapPoint::kActionCount; ++action)
        EXPECT_FALSE(widget->CanSelectedPointHaveAction(action)) << action;
}

TEST_F(PlanMapActionsTest, RoomIconsStandInTheRoomBeyondTheDoorAndTheBreachIconInItFacingOut) {
    StandDoorInPortal();
    StartPath();
    widget->mUsePathFinder = false;
    struct Case {
        float x, z;
        int32_t action;
        const char* model;
        // Expected by hand: 400 into the other room from the portal's centre (400, 100, 200),
        // 12 above the ground floor; the breach icon at the centre, facing out of the room.
        Vector3 position;
        Vector3 facing;
    };
    const Case cases[] = {
        {380.0f, 200.0f, 1, "flashroom_icon.qob", {800.0f, 12.0f, 200.0f}, {0, 0, 1}},
        {420.0f, 200.0f, 2, "grenaderoom_icon.qob", {0.0f, 12.0f, 200.0f}, {0, 0, 1}},
        {380.0f, 180.0f, 3, "dc_icon.qob", {400.0f, 12.0f, 200.0f}, {1, 0, 0}},
        {420.0f, 180.0f, 3, "dc_icon.qob", {400.0f, 12.0f, 200.0f}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model + std::string(" ") + std::to_string(c.x));
        MEPlanMapPoint* p = Waypoint(c.x, c.z);
        ASSERT_NE(p, nullptr);
        widget->SetSelectedPointAction(c.action);
        ASSERT_NE(p->mActionIcon, nullptr);
        EXPECT_EQ(p->mActionIcon->mModelName, c.model);
        EXPECT_EQ(p->mMarker.mModel->mModelName, "green_ac.qob");
        qvtest::ExpectVectorNear(p->mActionIcon->mPosition, c.position.x, c.position.y, c.position.z, 1e-3);
        qvtest::ExpectVectorNear(Heading(p->mActionIcon->mRotation), c.facing.x, c.facing.y, c.facing.z,
                                 1e-5);
        EXPECT_TRUE(static_cast<PlanMapPlanningLevel*>(p->mMarker.mLevel)->HasModel(p->mActionIcon.get()));
    }
}

TEST_F(PlanMapActionsTest, ARoomOrDoorActionWithNoPortalInReachLeavesTheIconWhereItWas) {
    StartPath();
    // A waypoint far from every portal, as a mission file may hold one.
    MEPlanMapPoint* p = Waypoint(100.0f, 100.0f);
    ASSERT_NE(p, nullptr);
    widget->SetSelectedPointAction(6);
    ASSERT_NE(p->mActionIcon, nullptr);
    const Vector3 before = p->mActionIcon->mPosition;
    qvtest::ExpectVectorNear(before, 100.0, -20.0, 100.0);
    for (int32_t action : {1, 3, 2}) {
        SCOPED_TRACE(action);
        widget->SetSelectedPointAction(action);
        ASSERT_NE(p->mActionIcon, nullptr);
        qvtest::ExpectVectorNear(p->mActionIcon->mPosition, before.x, before.y, before.z, 0.0);
    }
    // Facing needs an icon: a plain waypoint keeps its focus.
    widget->SetSelectedPointAction(0);
    widget->SetSelectedPointFacing(Vector3(300.0f, 10.0f, 300.0f));
    qvtest::ExpectVectorNear(p->mFocus, 0.0, 0.0, 0.0, 0.0);
    widget->SelectPoint(nullptr);
    widget->SetSelectedPointFacing(Vector3(300.0f, 10.0f, 300.0f));
}

TEST_F(PlanMapActionsTest, EverySelectionChangeIsToldToTheWindow) {
    StartPath();
    const int start = host.selectionChanges;
    ASSERT_NE(Waypoint(100.0f, 100.0f), nullptr);
    EXPECT_GT(host.selectionChanges, start);
    const int afterAdd = host.selectionChanges;
    widget->SelectPoint(nullptr);
    EXPECT_EQ(host.selectionChanges, afterAdd + 1);
    widget->SetCurrentPath(nullptr);
    EXPECT_GT(host.selectionChanges, afterAdd + 1);
}

TEST_F(PlanMapActionsTest, WithoutASelectedPointAClickGoesAfterTheEndOfThePath) {
    StartPath();
    widget->mUsePathFinder = false;
    MEPlanMapPoint* a = Waypoint(50.0f, 50.0f);
    MEPlanMapPoint* b = Waypoint(300.0f, 50.0f);
    widget->SelectPoint(a);
    MEPlanMapPoint* m = Waypoint(150.0f, 300.0f);
    ASSERT_TRUE(a && b && m);
    EXPECT_EQ(path, (MEPlanMapPath{a, m, b}));
    widget->SelectPoint(nullptr);
    MEPlanMapPoint* c = Waypoint(350.0f, 350.0f);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mPrevious, b);
    EXPECT_EQ(b->mNext, c);
    EXPECT_EQ(LinkOrder(), path);
    widget->SelectPoint(nullptr);
    MEPlanMapPoint* d = widget->InsertPoint(Vector3(360.0f, 10.0f, 100.0f), 0.0f, false);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mPrevious, c);
}

TEST_F(PlanMapActionsTest, InsertingBehindTheFourthWaypointOfARoutedPathKeepsTheListInLinkOrder) {
    StartPath();
    // In the stair room "4": between its ground (y 0) and its landing (y 300, x 1000..1200) every
    // leg is routed over the stairs, with hidden points.
    MEPlanMapPoint* w1 = Waypoint(900.0f, 300.0f);
    MEPlanMapPoint* w2 = Waypoint(1100.0f, 200.0f, 300.0f);
    MEPlanMapPoint* w3 = Waypoint(850.0f, 350.0f);
    MEPlanMapPoint* w4 = Waypoint(1150.0f, 350.0f, 300.0f);
    MEPlanMapPoint* w5 = Waypoint(1150.0f, 50.0f);
    ASSERT_TRUE(w1 && w2 && w3 && w4 && w5) << !!w1 << !!w2 << !!w3 << !!w4 << !!w5;
    ASSERT_EQ(LinkOrder(), path);
    int hidden = 0;
    for (MEPlanMapPoint* p : path)
        hidden += p->mKeepHidden ? 1 : 0;
    ASSERT_GT(hidden, 0) << "the legs are routed";
    // Behind w4, then behind the new one, then after deleting a waypoint before them.
    widget->SelectPoint(w4);
    MEPlanMapPoint* n = Waypoint(900.0f, 250.0f);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->mPrevious != w4, true) << "routed back down the stairs";
    EXPECT_EQ(LinkOrder(), path);
    MEPlanMapPoint* n2 = Waypoint(1050.0f, 100.0f, 300.0f);
    ASSERT_NE(n2, nullptr);
    EXPECT_EQ(LinkOrder(), path);
    widget->SelectPoint(w2);
    widget->DeleteSelectedPoint(true);
    EXPECT_EQ(LinkOrder(), path);
    EXPECT_EQ(widget->GetSelectedPoint(), w3);
    EXPECT_EQ(path[static_cast<std::size_t>(widget->GetSelectedIndex())], w3);
    widget->SelectPoint(w4);
    MEPlanMapPoint* n3 = Waypoint(880.0f, 380.0f);
    ASSERT_NE(n3, nullptr);
    EXPECT_EQ(LinkOrder(), path);
    EXPECT_EQ(path[static_cast<std::size_t>(widget->GetSelectedIndex())], n3);
}
