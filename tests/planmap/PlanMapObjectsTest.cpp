// Editing the scene's placed objects with the mouse and keys of the plan map, on the sample
// level, with the toolbar's buttons and modifiers played by a recording window.
#include "editor/planmap/MEPlanMapWidget.h"
#include "engine/scene/Actor.h"
#include "engine/scene/LitModel.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimObject.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimState.h"
#include "renderer/Camera.h"
#include "tests/planmap/RecordingPlanMapHost.h"
#include "tests/planmap/SampleMapFixture.h"
#include "tests/support/VectorNear.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The sample level's crate "1_crate" stands in the hall at (100, 0, 100).
class PlanMapObjectsTest : public SampleMapFixture {
protected:
    PlanMapObjectsTest() : SampleMapFixture("planmap.map") {
        SetUpView(&host, clock);
        crate = widget->GetSceneManager()->FindObject("1_crate");
        if (crate)
            Place(*crate, crateModel, Vector3(100.0f, 0.0f, 100.0f));
    }
    ~PlanMapObjectsTest() override {
        if (crate)
            crate->SetModel(nullptr);
    }

    // The sample's props have no model files, so the map leaves them unplaced: the object gets a
    // box 80 wide and 150 high and its place, as the loader gives a prop with a model.
    void Place(SimObject& object, LitModel& model, const Vector3& position) {
        model.mVertexBox.min = Vector3(-40.0f, 0.0f, -40.0f);
        model.mVertexBox.max = Vector3(40.0f, 150.0f, 40.0f);
        object.SetModel(&model);
        object.GetLocalTransform().SetPosition(position);
        object.InvalidateTransform();
        ASSERT_NE(object.GetState(), nullptr);
        object.GetState()->GetPosition() = position;
        object.GetState()->GetScale() = Vector3(1.0f, 1.0f, 1.0f);
        if (auto* room = dynamic_cast<SimRoom*>(object.GetRoom()))
            room->UpdateObjectCells(&object);
    }

    Vector3 Position(Actor& object) const {
        return const_cast<Transform&>(object.GetWorldTransform()).GetPosition();
    }
    void Screen(const Vector3& point, float& x, float& y) const {
        ASSERT_TRUE(widget->GetView().WorldToScreen(point, x, y));
    }
    void Press(const Vector3& point) {
        float x = 0.0f, y = 0.0f;
        Screen(point, x, y);
        widget->SetMousePosition(static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)));
        widget->OnLButtonDown();
    }
    static Vector3 Heading(const Quaternion& q) {
        Vector3 out;
        q.Rotate(out, Vector3::UnitZ);
        return out;
    }

    RecordingPlanMapHost host;
    StillClock clock;
    LitModel crateModel;
    SimObject* crate = nullptr;
};

} // namespace

TEST_F(PlanMapObjectsTest, TranslatingFollowsTheMouseOnTheScreenWhicheverWayTheViewIsTurned) {
    ASSERT_NE(crate, nullptr);
    widget->SelectObject(crate);
    host.buttons = {PlanMapHost::Translate, PlanMapHost::XZPlane};
    for (float yaw : {0.0f, 2.0f, 3.14159265f, 4.5f}) {
        SCOPED_TRACE(yaw);
        widget->GetView().mYaw = yaw;
        widget->PlaceCamera();
        // The camera takes its new axes when the frame applies it.
        widget->UpdateCamera();
        struct Move {
            int32_t dx, dy;
        };
        for (const Move move : {Move{10, 0}, Move{-10, 0}, Move{0, 10}, Move{0, -10}}) {
            float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
            Screen(Position(*crate), x0, y0);
            widget->TranslateObject(move.dx, move.dy);
            Screen(Position(*crate), x1, y1);
            // The object's picture moves the way the mouse went.
            if (move.dx != 0)
                EXPECT_GT((x1 - x0) * static_cast<float>(move.dx), 0.0f) << move.dx;
            if (move.dy != 0)
                EXPECT_GT((y1 - y0) * static_cast<float>(move.dy), 0.0f) << move.dy;
            EXPECT_EQ(crate->GetRoom(), widget->GetSceneManager()->FindRoomByName("1"));
        }
    }
    // Out of every room and over no level it stays where it was.
    widget->GetView().mYaw = 0.0f;
    widget->PlaceCamera();
    widget->UpdateCamera();
    const Vector3 before = Position(*crate);
    widget->TranslateObject(-100000, 0);
    qvtest::ExpectVectorNear(Position(*crate), before.x, before.y, before.z, 0.0);
}

TEST_F(PlanMapObjectsTest, SnapRotationTurnsAQuarterPerStepAndScalingGrowsWithTheMouseMovingRight) {
    ASSERT_NE(crate, nullptr);
    widget->SelectObject(crate);
    host.buttons = {PlanMapHost::Rotate, PlanMapHost::YPlane, PlanMapHost::SnapRotation};
    // Even a purely vertical move turns a whole step; a quarter about y takes z to x.
    widget->RotateObject(0, 7);
    qvtest::ExpectVectorNear(Heading(crate->GetLocalTransform().GetRotation()), 1.0, 0.0, 0.0, 1e-5);
    widget->RotateObject(1, 0);
    qvtest::ExpectVectorNear(Heading(crate->GetLocalTransform().GetRotation()), 0.0, 0.0, -1.0, 1e-5);

    host.buttons = {PlanMapHost::Scale, PlanMapHost::XPlane};
    for (float yaw : {0.0f, 3.14159265f}) {
        SCOPED_TRACE(yaw);
        widget->GetView().mYaw = yaw;
        widget->PlaceCamera();
        widget->UpdateCamera();
        const float before = crate->GetLocalTransform().GetScale().x;
        widget->ScaleObject(32, 0);
        // 100 per half view width (320 pixels): 32 pixels add 10.
        EXPECT_NEAR(crate->GetLocalTransform().GetScale().x, before + 10.0f, 1e-3);
    }

    // R puts rotation and scale back.
    widget->ResetObjectTransform();
    qvtest::ExpectVectorNear(Heading(crate->GetLocalTransform().GetRotation()), 0.0, 0.0, 1.0, 1e-6);
    qvtest::ExpectVectorNear(crate->GetLocalTransform().GetScale(), 1.0, 1.0, 1.0, 0.0);
}

TEST_F(PlanMapObjectsTest, DropLiftAndPlaceAnObject) {
    ASSERT_NE(crate, nullptr);
    widget->SelectObject(crate);
    crate->InvalidateTransform();
    crate->GetLocalTransform().SetPosition(Vector3(150.0f, 55.0f, 120.0f));
    widget->DropObjectToFloor();
    qvtest::ExpectVectorNear(Position(*crate), 150.0, 0.0, 120.0, 1e-3);

    widget->LiftObject();
    EXPECT_TRUE(widget->resetObjectPending);
    EXPECT_EQ(crate->GetRoom(), nullptr);
    qvtest::ExpectVectorNear(Position(*crate), 0.0, 0.0, 0.0, 0.0);
    // Selecting a lifted object leaves the view alone.
    for (int i = 0; i < 6; ++i)
        widget->UpdateCamera();
    const Vector3 target = widget->GetView().mTarget;
    widget->SelectObject(crate);
    widget->UpdateCamera();
    qvtest::ExpectVectorNear(widget->GetView().mTarget, target.x, target.y, target.z, 0.0);

    // The next click places it on the floor there, in that room.
    Press(Vector3(600.0f, 0.0f, 300.0f));
    EXPECT_FALSE(widget->resetObjectPending);
    qvtest::ExpectVectorNear(Position(*crate), 600.0, 0.0, 300.0, 6.0);
    EXPECT_EQ(crate->GetRoom(), widget->GetSceneManager()->FindRoomByName("2"));
}

TEST_F(PlanMapObjectsTest, ACtrlClickOnADoorInThe3DViewEditsItsStateAndTheStatusNamesWhatIsUnderTheMouse) {
    // The sample's "3_table" is of the door kind, upstairs in room "3".
    SimObject* door = widget->GetSceneManager()->FindObject("3_table");
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->GetKind(), simkind::kDoor);
    LitModel model;
    Place(*door, model, Vector3(600.0f, 300.0f, 200.0f));
    ASSERT_EQ(door->GetRoom(), widget->GetSceneManager()->FindRoomByName("3"));
    widget->LevelUp();
    for (int i = 0; i < 6; ++i)
        widget->UpdateCamera();
    widget->ToggleView();
    ASSERT_TRUE(widget->Is3D());
    widget->UpdateCamera();
    // Selecting it in the 3D view turns the look onto it: it stands at the view's centre.
    widget->SelectObject(door);
    widget->UpdateCamera();
    widget->SetMousePosition(320, 240);
    widget->OnMouseMove();
    EXPECT_EQ(host.status, "Object: 3_table, in room 3");
    host.ctrl = true;
    widget->OnLButtonDown();
    EXPECT_EQ(host.doors, std::vector<std::string>{"3_table"});
    EXPECT_FALSE(host.ctrl) << "Ctrl is released after the click";
    EXPECT_TRUE(widget->IsDraggingObject());
    widget->OnLButtonUp();
    // Without Ctrl no dialog; a click on a wall names the room.
    widget->OnLButtonDown();
    EXPECT_EQ(host.doors.size(), 1u);
    // The floor of room "3" away from the door.
    float x = 0.0f, y = 0.0f;
    Screen(Vector3(450.0f, 300.0f, 60.0f), x, y);
    widget->SetMousePosition(static_cast<int32_t>(x), static_cast<int32_t>(y));
    widget->OnMouseMove();
    EXPECT_EQ(host.status, "Room: 3");
    door->SetModel(nullptr);
}
