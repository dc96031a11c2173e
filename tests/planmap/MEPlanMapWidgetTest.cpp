/*
 * Exercises the plan map widget on the level loaded by SampleMapFixture: placing, linking, routing
 * and deleting path points, and the marker and connector models each point puts on its room's
 * planning level. It also covers zone corners made with the mouse or read from text, waypoint
 * actions with their icons, and the scene services the loader installs. Tests hand the widget a
 * path through SetCurrentPath, choose what a click makes with SetPointMode and an icon set, then
 * add points. InsertPoint takes a position and heading; AddPoint takes a clicked position and
 * level and may route through the path finder. The path vector lists the points while mPrevious
 * and mNext hold the links, and the tests check both.
 */
#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapLoader.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimRoom.h"
#include "foundation/Parser.h"
#include "foundation/PathTable.h"
#include "mission/MEZoneData.h"
#include "mission/PlanSceneServices.h"
#include "tests/planmap/SampleMapFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/VectorNear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// The sample level with its level list: rooms "1", "2" and "4" share the ground floor (y 0,
// x 0..1200, z 0..400) on level 1; room "3" lies above room "2" on level 2, at height 300.
class PlanMapTest : public SampleMapFixture {
protected:
    // SampleMapFixture loads the named map and provides widget and loader, so every test here
    // starts from that loaded level.
    PlanMapTest() : SampleMapFixture("planmap.map") {}
    // The points the widget puts into these paths are freed here, once the test is done with them.
    ~PlanMapTest() override {
        DeletePathPoints(path);
        DeletePathPoints(other);
    }

    SimRoom* Room(const char* name) const { return widget->GetSceneManager()->FindRoomByName(name); }
    // Probes 10 above the ground floor, the height at which points stand over a floor of height 0.
    SimLevel* LevelAt(float x, float z) const {
        return widget->GetSceneManager()->FindLevelAt(Vector3(x, 10.0f, z));
    }
    // Markers and connectors record the planning level they were put on, so tests compare against
    // this lookup by pointer.
    MEPlanningLevel* Planning(const char* room, float number) const {
        return widget->GetPlanningLevel(Room(room), number);
    }

    // Path first, then mode, then icons: the mode and icon set decide how the next points are
    // linked and which marker models they get, green_wp.qob here.
    void StartPath(int32_t kind = MEPlanMap::PathPoints) {
        widget->SetCurrentPath(&path);
        widget->SetPointMode(kind);
        widget->UseGreenPathIcons();
    }

    // The direction a rotation turns the z axis to.
    static Vector3 Heading(const Quaternion& q) {
        Vector3 out;
        q.Rotate(out, Vector3::UnitZ);
        return out;
    }

    MEPlanMapPath path;
    MEPlanMapPath other;
};

} // namespace

TEST_F(PlanMapTest, InsertedWaypointsAreLinkedWithMarkersAndConnectorsOnTheirRoomsLevels) {
    ASSERT_NE(widget, nullptr);
    ASSERT_NE(LevelAt(100.0f, 100.0f), nullptr) << "the sample level's ground floor";
    StartPath();
    // The last argument false makes a visible waypoint; a later test passes true for route points,
    // whose markers stay hidden.
    MEPlanMapPoint* a = widget->InsertPoint(Vector3(100.0f, 10.0f, 100.0f), 0.0f, false);
    MEPlanMapPoint* b = widget->InsertPoint(Vector3(300.0f, 10.0f, 100.0f), 0.0f, false);
    MEPlanMapPoint* c = widget->InsertPoint(Vector3(600.0f, 10.0f, 400.0f), 0.0f, false);
    ASSERT_TRUE(a && b && c);
    // Points go into the path in insertion order, and the previous and next links follow the same
    // order.
    EXPECT_EQ(path, (MEPlanMapPath{a, b, c}));
    EXPECT_EQ(a->mNext, b);
    EXPECT_EQ(b->mPrevious, a);
    EXPECT_EQ(c->mPrevious, b);
    // The newest point is selected, so each insert goes after it.
    EXPECT_EQ(widget->GetSelectedPoint(), c);
    // Each marker stands 10 above its level's height, on the planning level of its own room.
    EXPECT_EQ(a->mMarker.mLevel, Planning("1", 1.0f));
    // Point c at x 600 lies in room 2, so its marker is on room 2's planning level, not room 1's
    // like a's.
    EXPECT_EQ(c->mMarker.mLevel, Planning("2", 1.0f));
    EXPECT_TRUE(Planning("2", 1.0f) != nullptr &&
                static_cast<PlanMapPlanningLevel*>(Planning("2", 1.0f))->HasModel(c->mMarker.mModel.get()));
    // The marker's y is the level height 0 plus 10.
    qvtest::ExpectVectorNear(c->mMarker.mModel->mPosition, 600.0, 10.0, 400.0);
    EXPECT_EQ(c->mMarker.mModel->mModelName, "green_wp.qob");
    EXPECT_EQ(static_cast<PlanMapPlanningLevel*>(c->mMarker.mLevel)->mDrawing,
              Room("2")->GetPlanningLevel(1.0f));
    EXPECT_FALSE(c->mMarker.mModel->mHidden);
    // a to b: 200 along x, one piece 6 above level 1 (height 0), as long as the gap.
    ASSERT_EQ(a->mConnectors.size(), 1u);
    const MEPlanMapModel& piece = *a->mConnectors[0]->mModel;
    EXPECT_EQ(a->mConnectors[0]->mLevel, Planning("1", 1.0f));
    // The piece starts at a, the first point of the pair.
    qvtest::ExpectVectorNear(piece.mPosition, 100.0, 6.0, 100.0);
    // Connector width at the default zoom 2000 of 500..4000: 2.5 + (6 - 2.5) * 1500 / 3500 = 4.
    qvtest::ExpectVectorNear(piece.mScale, 4.0, 1.0, 200.0);
    // The piece's z axis is turned toward b, which lies along +x from a.
    qvtest::ExpectVectorNear(Heading(piece.mRotation), 1.0, 0.0, 0.0, 1e-5);
    // b to c: (300, 0, 300) long 424.26, turned 45 degrees between x and z.
    ASSERT_EQ(b->mConnectors.size(), 1u);
    // The piece is as long as the gap: the square root of 300 squared twice, about 424.26.
    EXPECT_NEAR(b->mConnectors[0]->mModel->mScale.z, std::sqrt(300.0 * 300.0 * 2.0), 1e-2);
    // b's marker is turned toward c, along the same diagonal as the connector.
    qvtest::ExpectVectorNear(Heading(b->mMarker.mModel->mRotation), std::sqrt(0.5), 0.0, std::sqrt(0.5),
                             1e-5);

    // The selected point again adds nothing.
    EXPECT_EQ(widget->InsertPoint(Vector3(600.00005f, 10.0f, 400.0f), 0.0f, false), nullptr);
    EXPECT_EQ(path.size(), 3u);
}

TEST_F(PlanMapTest, APointOverNoLevelIsRefusedWithTheLogLine) {
    StartPath();
    qvtest::LogCapture log;
    // x 5000.5 is beyond the ground floor's x 0..1200, so no level holds the point; the log line
    // prints its coordinates back.
    EXPECT_EQ(widget->InsertPoint(Vector3(5000.5f, 10.0f, -20.25f), 0.0f, false), nullptr);
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"MEPlanMapWidget: Point <5000.5, 10, -20.25> not found in level.\n"});
    // Nothing was added to the path either.
    EXPECT_TRUE(path.empty());
}

TEST_F(PlanMapTest, UnlinkedPointsAndHeadingsKeepTheirOwnPlaces) {
    widget->SetCurrentPath(&path);
    // Unlinked points get no previous or next links and no connectors, and the start location icon
    // marks them with blue_wp.qob.
    widget->SetPointMode(MEPlanMap::UnlinkedPoints);
    widget->UseStartLocationIcon();
    MEPlanMapPoint* a = widget->InsertPoint(Vector3(100.0f, 10.0f, 100.0f), 0.0f, false);
    // This heading is a quarter turn, pi over 2 radians as a float.
    MEPlanMapPoint* b = widget->InsertPoint(Vector3(200.0f, 10.0f, 100.0f), 1.5707964f, false);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->mNext, nullptr);
    EXPECT_EQ(b->mPrevious, nullptr);
    EXPECT_TRUE(a->mConnectors.empty());
    EXPECT_EQ(b->mMarker.mModel->mModelName, "blue_wp.qob");
    // A quarter turn about y takes z to x; a heading of 0 leaves the marker as made.
    qvtest::ExpectVectorNear(Heading(b->mMarker.mModel->mRotation), 1.0, 0.0, 0.0, 1e-5);
    qvtest::ExpectVectorNear(Heading(a->mMarker.mModel->mRotation), 0.0, 0.0, 1.0, 0.0);
}

TEST_F(PlanMapTest, LookupsWithoutALoadedMapFindNothingAndChangeNothing) {
    PathTable nowhere;
    // A loader with an empty path table and a null second argument, whose map file cannot be
    // found. It still yields a widget, and every call below must change nothing.
    PlanMapLoader empty(&nowhere, nullptr);
    qvtest::LogCapture log;
    empty.LoadMap("missing.map", "map");
    MEPlanMapWidget& w = *empty.GetWidget();
    EXPECT_EQ(empty.GetRoomCount(), 0);
    w.SetCurrentPath(&path);
    w.SetPointMode(MEPlanMap::ZonePoints);
    EXPECT_EQ(w.InsertPoint(Vector3(100.0f, 10.0f, 100.0f), 0.0f, false), nullptr);
    // Zone creation over a null level adds no corners.
    w.CreateZone(Vector3(100.0f, 0.0f, 100.0f), nullptr);
    w.MoveSelectedPoint(Vector3(1.0f, 2.0f, 3.0f), nullptr);
    w.SetSelectedPointFacing(Vector3(1.0f, 2.0f, 3.0f));
    w.SetSelectedPointAction(4);
    // The action set above had no selected point to take it, so it reads back as 0.
    EXPECT_EQ(w.GetSelectedPointAction(), 0);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(w.FindLevelForPoint(Vector3(100.0f, 10.0f, 100.0f)), nullptr);

    // The scene services answer for no level at all.
    PlanSceneServices* scene = CurrentPlanSceneServices();
    ASSERT_NE(scene, nullptr);
    Vector3 p(100.0f, 55.0f, 100.0f);
    Vector3 normal(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(scene->FindLevelAt(p), nullptr);
    EXPECT_EQ(scene->FindRoomAt(p), nullptr);
    EXPECT_FALSE(scene->ProjectToFloor(nullptr, p));
    EXPECT_FALSE(scene->FindFloorNormal(nullptr, p, normal));
    EXPECT_FALSE(scene->GetLevelCentre(nullptr, p));
    EXPECT_EQ(scene->GetLevelRoom(nullptr), nullptr);
    EXPECT_EQ(scene->GetLevelHeight(nullptr), 0.0f);
    EXPECT_EQ(scene->GetTime(), 0.0f);

    // Unloaded, nothing is installed for the mission model to reach.
    empty.Unload();
    EXPECT_EQ(CurrentPlanMap(), nullptr);
    EXPECT_EQ(CurrentPlanSceneServices(), nullptr);
}

TEST_F(PlanMapTest, TheSceneServicesAnswerFromTheLoadedLevel) {
    PlanSceneServices* scene = CurrentPlanSceneServices();
    ASSERT_NE(scene, nullptr);
    // y 50 over x 100 lies above the ground floor of room 1.
    SimLevel* ground = scene->FindLevelAt(Vector3(100.0f, 50.0f, 100.0f));
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(scene->GetLevelRoom(ground), static_cast<::Room*>(Room("1")));
    EXPECT_EQ(scene->FindRoomAt(Vector3(100.0f, 50.0f, 100.0f)), static_cast<::Room*>(Room("1")));
    Vector3 p(120.0f, 37.0f, 80.0f);
    // Projecting drops the point onto the floor at height 0 and leaves x and z as they were.
    ASSERT_TRUE(scene->ProjectToFloor(ground, p));
    qvtest::ExpectVectorNear(p, 120.0, 0.0, 80.0, 1e-4);
    Vector3 normal(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(scene->FindFloorNormal(ground, Vector3(120.0f, 5.0f, 80.0f), normal));
    // The ground floor is flat, so its normal points straight up.
    qvtest::ExpectVectorNear(normal, 0.0, 1.0, 0.0, 1e-5);
    EXPECT_EQ(scene->GetLevelHeight(ground), 0.0f);
    // Room "3" lies on level 2, shown at height 300.
    SimLevel* attic = scene->FindLevelAt(Vector3(600.0f, 320.0f, 200.0f));
    ASSERT_NE(attic, nullptr);
    EXPECT_EQ(attic->mRoom, Room("3"));
    EXPECT_EQ(scene->GetLevelHeight(attic), 300.0f);
    // x and z 5000 lie outside every room.
    EXPECT_EQ(scene->FindLevelAt(Vector3(5000.0f, 10.0f, 5000.0f)), nullptr);
    EXPECT_EQ(loader.GetRoomCount(), 4);
    EXPECT_EQ(loader.GetRoomName(2), "4") << "rooms in map order";
}

TEST_F(PlanMapTest, ANewZoneLeavesItsFirstCornerSelectedAndTheSecondFollowsTheMove) {
    widget->SetCurrentPath(&path);
    widget->UseZoneIcon(MEPlanMap::InsertionZone);
    widget->SetPointMode(MEPlanMap::ZonePoints);
    SimLevel* level = LevelAt(100.0f, 50.0f);
    ASSERT_NE(level, nullptr);
    // The click is at y 0; the corners and centre it makes stand 10 above the floor.
    widget->CreateZone(Vector3(100.0f, 0.0f, 50.0f), level);
    ASSERT_EQ(path.size(), 3u);
    MEPlanMapPoint* first = path[0];
    MEPlanMapPoint* centre = path[1];
    MEPlanMapPoint* last = path[2];
    // Corner, centre, corner; the first in the path follows the mouse.
    EXPECT_EQ(widget->GetSelectedPoint(), first);
    EXPECT_TRUE(widget->IsDraggingPoint());
    for (MEPlanMapPoint* p : path)
        qvtest::ExpectVectorNear(p->mPosition, 100.0, 10.0, 50.0);
    EXPECT_FALSE(centre->mPickable);
    EXPECT_EQ(centre->mMarker.mModel->mModelName, "zone.dob");
    // The centre's box is scaled by the half sizes between the corners, both 0 while the corners
    // coincide.
    qvtest::ExpectVectorNear(centre->mMarker.mModel->mScale, 0.0, 1.0, 0.0, 0.0);
    EXPECT_EQ(first->mMarker.mModel->mModelName, "pm_slhos.qob");
    EXPECT_FALSE(first->mMarker.mModel->mHidden);
    // Ending creation lets go of the dragged corner.
    widget->EndZoneCreation();
    EXPECT_FALSE(widget->IsDraggingPoint());

    // Making the path current selects its last point, the corner written second: moving it into
    // room "4" takes its marker onto that room's level 1 and refits the box between the corners.
    widget->SetCurrentPath(&path);
    EXPECT_EQ(widget->GetSelectedPoint(), last);
    SimLevel* far = LevelAt(1100.0f, 350.0f);
    ASSERT_NE(far, nullptr);
    // Passing the level found under the new position moves the corner onto that level.
    widget->MoveSelectedPoint(Vector3(1100.0f, 10.0f, 350.0f), far);
    qvtest::ExpectVectorNear(last->mPosition, 1100.0, 10.0, 350.0);
    EXPECT_EQ(last->mLevel, far);
    EXPECT_EQ(last->mMarker.mLevel, Planning("4", 1.0f));
    qvtest::ExpectVectorNear(first->mPosition, 100.0, 10.0, 50.0);
    // Centre (600, 10, 200), half sizes 500 and 150.
    qvtest::ExpectVectorNear(centre->mMarker.mModel->mPosition, 600.0, 10.0, 200.0, 1e-3);
    qvtest::ExpectVectorNear(centre->mMarker.mModel->mScale, 500.0, 1.0, 150.0, 1e-3);
    // A move over no level keeps the corner's level.
    widget->MoveSelectedPoint(Vector3(5000.0f, 10.0f, 350.0f), nullptr);
    EXPECT_EQ(last->mLevel, far);
}

TEST_F(PlanMapTest, ZonesOfEveryKindReadWriteAndReadBackToTheSameCorners) {
    struct Case {
        int32_t kind;
        const char* text;
        // The corners the plan map holds: over a floor 10 above it, else as written.
        Vector3 first, second;
    };
    const Case cases[] = {
        {MEPlanMap::BlueSide, "100 10 50\n300 10 250\n", {100, 10, 50}, {300, 10, 250}},
        {MEPlanMap::GoldSide, "1150 55 20\n450 3 390\n", {1150, 10, 20}, {450, 10, 390}},
        {MEPlanMap::InsertionZone, "20.5 0 20.25\n1190 0 390\n", {20.5f, 10, 20.25f}, {1190, 10, 390}},
        {MEPlanMap::ExtractionZone, "900 10 380\n250 10 10\n", {900, 10, 380}, {250, 10, 10}},
    };
    // For each kind, read the text, check the corners, write them, and feed what was written into
    // the next pass: three passes in all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string written[3];
        std::string text = c.text;
        for (int pass = 0; pass < 3; ++pass) {
            MEZoneData zone;
            std::istringstream in(text);
            Parser parser(in);
            // The kind is passed to Read, and the widget's current zone kind follows it, as
            // checked below.
            ASSERT_TRUE(zone.Read(parser, c.kind));
            ASSERT_TRUE(zone.IsComplete());
            qvtest::ExpectVectorNear(zone.GetCorner(0)->mPosition, c.first.x, c.first.y, c.first.z, 1e-3);
            qvtest::ExpectVectorNear(zone.GetCorner(1)->mPosition, c.second.x, c.second.y, c.second.z, 1e-3);
            EXPECT_EQ(widget->GetZoneKind(), c.kind);
            std::ostringstream out;
            zone.Write(out);
            written[pass] = out.str();
            text = written[pass];
        }
        // The heights settle on the first read and never grow.
        EXPECT_EQ(written[1], written[0]);
        EXPECT_EQ(written[2], written[0]);
    }
}

TEST_F(PlanMapTest, AClickRoutesThroughThePathFinderOrAddsNothing) {
    StartPath();
    SimLevel* hall = LevelAt(100.0f, 100.0f);
    SimLevel* kitchen = LevelAt(600.0f, 100.0f);
    ASSERT_TRUE(hall && kitchen);
    // AddPoint takes the clicked floor position and its level; the first click only starts the
    // path, and that point is selected.
    MEPlanMapPoint* s = widget->AddPoint(Vector3(50.0f, 0.0f, 50.0f), hall);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(widget->GetSelectedPoint(), s);
    // Across an open room the walk is straight: no route points between.
    MEPlanMapPoint* p = widget->AddPoint(Vector3(350.0f, 0.0f, 300.0f), hall);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(path, (MEPlanMapPath{s, p}));
    EXPECT_EQ(s->mNext, p);
    EXPECT_EQ(widget->GetSelectedPoint(), p);
    EXPECT_EQ(widget->GetSelectedIndex(), 1);
    ASSERT_EQ(s->mConnectors.size(), 1u);
    // One straight connector runs from (50, 50) to (350, 300): the square root of 300 squared plus
    // 250 squared, about 390.51.
    EXPECT_NEAR(s->mConnectors[0]->mModel->mScale.z, std::sqrt(300.0 * 300.0 + 250.0 * 250.0), 1e-2);

    // A click whose point no room holds has no route: nothing is added and the links stay.
    qvtest::LogCapture log;
    // The logged point is 10 above the click at y 0.
    EXPECT_EQ(widget->AddPoint(Vector3(5000.0f, 0.0f, 5000.0f), hall), nullptr);
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"PLANMAPWIDGET: Could not find room for point <5000, 10, 5000>\n"});
    EXPECT_EQ(path, (MEPlanMapPath{s, p}));
    EXPECT_EQ(p->mNext, nullptr);
    EXPECT_EQ(widget->GetSelectedPoint(), p);

    // With the path finder off the click is linked straight.
    widget->mUsePathFinder = false;
    MEPlanMapPoint* q = widget->AddPoint(Vector3(600.0f, 0.0f, 100.0f), kitchen);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(p->mNext, q);
    EXPECT_EQ(path, (MEPlanMapPath{s, p, q}));
}

TEST_F(PlanMapTest, AClickBetweenTwoWaypointsReplacesTheRoutePointsBetweenThem) {
    StartPath();
    MEPlanMapPoint* s = widget->InsertPoint(Vector3(50.0f, 10.0f, 50.0f), 0.0f, false);
    // The argument true marks h1 and h2 as route points between s and n.
    MEPlanMapPoint* h1 = widget->InsertPoint(Vector3(100.0f, 10.0f, 50.0f), 0.0f, true);
    MEPlanMapPoint* h2 = widget->InsertPoint(Vector3(150.0f, 10.0f, 50.0f), 0.0f, true);
    MEPlanMapPoint* n = widget->InsertPoint(Vector3(300.0f, 10.0f, 50.0f), 0.0f, false);
    ASSERT_TRUE(s && h1 && h2 && n);
    EXPECT_EQ(h1->mPrevious, s);
    EXPECT_EQ(n->mPrevious, h2);
    EXPECT_TRUE(h1->mMarker.mModel->mHidden) << "route points never show their markers";
    // Adding from s, which has route points and then n after it, puts the new point between s and
    // n and drops h1 and h2 from the path.
    widget->SelectPoint(s);
    widget->mUsePathFinder = false;
    MEPlanMapPoint* p = widget->AddPoint(Vector3(200.0f, 0.0f, 200.0f), LevelAt(200.0f, 200.0f));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(path, (MEPlanMapPath{s, p, n}));
    EXPECT_EQ(s->mNext, p);
    EXPECT_EQ(p->mNext, n);
    EXPECT_EQ(n->mPrevious, p);
}

TEST_F(PlanMapTest, DeletingWaypointsKeepsThePathWhole) {
    StartPath();
    widget->mUsePathFinder = false;
    SimLevel* hall = LevelAt(50.0f, 50.0f);
    // With the path finder off, these four link straight in click order.
    MEPlanMapPoint* a = widget->AddPoint(Vector3(50.0f, 0.0f, 50.0f), hall);
    MEPlanMapPoint* b = widget->AddPoint(Vector3(200.0f, 0.0f, 50.0f), hall);
    MEPlanMapPoint* c = widget->AddPoint(Vector3(350.0f, 0.0f, 300.0f), hall);
    // Placed straight where no room is: no route ever reaches it.
    MEPlanMapPoint* x = widget->AddPoint(Vector3(5000.0f, 0.0f, 5000.0f), hall);
    ASSERT_TRUE(a && b && c && x);
    EXPECT_EQ(path, (MEPlanMapPath{a, b, c, x}));
    qvtest::LogCapture log;
    // A middle waypoint goes and its neighbours are joined again by a route.
    widget->SelectPoint(b);
    // Deleting b routes a to c again and selects the point after b.
    widget->DeleteSelectedPoint(true);
    EXPECT_EQ(path, (MEPlanMapPath{a, c, x}));
    EXPECT_EQ(a->mNext, c);
    EXPECT_EQ(c->mPrevious, a);
    EXPECT_EQ(widget->GetSelectedPoint(), c);
    // A waypoint whose neighbours no route joins stays.
    widget->DeleteSelectedPoint(true);
    EXPECT_EQ(path, (MEPlanMapPath{a, c, x}));
    EXPECT_EQ(c->mNext, x);
    // The last waypoint goes; the one before it is selected and loses its connector to it.
    widget->SelectPoint(x);
    widget->DeleteSelectedPoint(true);
    EXPECT_EQ(path, (MEPlanMapPath{a, c}));
    EXPECT_EQ(widget->GetSelectedPoint(), c);
    // Index 1 is c's place in the shortened path.
    EXPECT_EQ(widget->GetSelectedIndex(), 1);
    EXPECT_EQ(c->mNext, nullptr);
    ASSERT_FALSE(c->mConnectors.empty());
    // c still holds its connector pieces, but none of them is left on its planning level.
    for (const auto& piece : c->mConnectors)
        EXPECT_FALSE(static_cast<PlanMapPlanningLevel*>(piece->mLevel)->HasModel(piece->mModel.get()));
}

TEST_F(PlanMapTest, WaypointActionsChangeTheMarkerAndTheIcons) {
    widget->SetCurrentPath(&path);
    widget->SetPointMode(MEPlanMap::PathPoints);
    // Gold path icons give gold_wp.qob waypoints, and gold_ac.qob once an action is set.
    widget->UseGoldPathIcons();
    MEPlanMapPoint* p = widget->InsertPoint(Vector3(100.0f, 10.0f, 100.0f), 0.0f, false);
    ASSERT_NE(p, nullptr);
    auto* level = static_cast<PlanMapPlanningLevel*>(p->mMarker.mLevel);
    ASSERT_NE(level, nullptr);
    // Action 4 adds the sniperArc icon and a sniper focus marker, both on the marker's planning
    // level.
    widget->SetSelectedPointAction(4);
    EXPECT_EQ(widget->GetSelectedPointAction(), 4);
    EXPECT_EQ(p->mMarker.mModel->mModelName, "gold_ac.qob");
    ASSERT_NE(p->mActionIcon, nullptr);
    EXPECT_EQ(p->mActionIcon->mModelName, "sniperArc.qob");
    // The arc lies 20 under the planning level (height 0); the focus marker 30 above it.
    qvtest::ExpectVectorNear(p->mActionIcon->mPosition, 100.0, -20.0, 100.0);
    EXPECT_TRUE(level->HasModel(p->mActionIcon.get()));
    EXPECT_EQ(p->mFocusMarker.mModelName, "sniper_focus.qob");
    EXPECT_TRUE(level->HasModel(&p->mFocusMarker));

    // Facing a point straight along +z from (100, 10, 100) stores it as the focus and turns the
    // icon to +z.
    widget->SetSelectedPointFacing(Vector3(100.0f, 10.0f, 300.0f));
    qvtest::ExpectVectorNear(p->mFocus, 100.0, 10.0, 300.0);
    qvtest::ExpectVectorNear(p->mFocusMarker.mPosition, 100.0, 30.0, 300.0);
    qvtest::ExpectVectorNear(Heading(p->mActionIcon->mRotation), 0.0, 0.0, 1.0, 1e-5);
    // Facing a point along +x turns the icon to +x.
    widget->SetSelectedPointFacing(Vector3(300.0f, 10.0f, 100.0f));
    qvtest::ExpectVectorNear(Heading(p->mActionIcon->mRotation), 1.0, 0.0, 0.0, 1e-5);

    // Action 0 drops the icon, empties the focus marker and restores the plain waypoint model.
    widget->SetSelectedPointAction(0);
    EXPECT_EQ(p->mMarker.mModel->mModelName, "gold_wp.qob");
    EXPECT_EQ(p->mActionIcon, nullptr);
    EXPECT_EQ(p->mFocusMarker.mModelName, "");
    EXPECT_FALSE(level->HasModel(&p->mFocusMarker));
    EXPECT_EQ(level->GetModels().size(), 1u) << "only the marker is left";
}

// LevelNumberFor picks a planning level number for a level, compared with an optional reference
// level. Each case fills the planning level lists of two SimLevels.
TEST(PlanMapLevelNumbers, AStairTakesTheFirstNumberThatDiffersFromTheReference) {
    struct Case {
        const char* what;
        std::vector<float> level, reference;
        float expected;
    };
    const Case cases[] = {
        {"a floor on one level", {1.0f}, {2.0f}, 1.0f},
        {"a stair from below", {1.0f, 2.0f}, {1.0f}, 2.0f},
        {"a stair from above", {1.0f, 2.0f}, {2.0f}, 1.0f},
        {"a stair with nothing to compare", {2.0f, 3.0f}, {}, 2.0f},
        {"a level on no planning level", {}, {1.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimLevel level, reference;
        for (float n : c.level)
            level.mPlanningLevels.Append(n);
        for (float n : c.reference)
            reference.mPlanningLevels.Append(n);
        // An empty reference list is passed as nullptr, so the fourth case tests a missing
        // reference. Traced: {1, 2} against {1} gives 2, the first number not in the reference,
        // and against {2} gives 1. With no reference, the first number, 2, is taken; an empty list
        // gives 0.
        EXPECT_EQ(MEPlanMapWidget::LevelNumberFor(&level, c.reference.empty() ? nullptr : &reference),
                  c.expected);
    }
}
