// The Plan Window as the designer meets it in the real program on the sample level: the camera
// keys held and released, and the scene objects of the 3D view moved, turned and scaled by drags
// under the toolbar's buttons, reset, dropped, lifted and placed by keys and clicks, with the
// status bar naming what is under the mouse and Ctrl+click on a door opening its dialog.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "editor/CharacterPage.h"
#include "editor/DialogUtilities.h"
#include "editor/DoorPropertiesDialog.h"
#include "editor/EditorWidget.h"
#include "editor/EditorWindow.h"
#include "editor/MainWindow.h"
#include "editor/MissionObjectivePage.h"
#include "editor/PlanWindow.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapClock.h"
#include "editor/planmap/PlanMapPlanningLevel.h"
#include "engine/scene/LitModel.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimObject.h"
#include "engine/sim/SimPortal.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimState.h"
#include "mission/MEMissionObjectiveData.h"
#include "mission/MEPlan.h"
#include "mission/MEPlanSteps.h"
#include "mission/METeamMissionData.h"
#include "mission/MissionDetails.h"
#include "mission/MissionEditor.h"
#include "tests/direct3d/PresentedFrame.h"
#include "tests/editor/PlanMapSession.h"
#include "tests/editor/support/DialogWatch.h"
#include "tests/support/VectorNear.h"

namespace {

constexpr float kPi = 3.14159265358979f;

class FrameClock : public PlanMapClock {
public:
    uint32_t GetTickCount() override { return 1000; }
    float GetFrameSeconds() override { return seconds; }
    float seconds = 0.05f;
};

// The sample level loaded in the program, the Plan Window with the keyboard focus and a clock
// of 0.05 s frames unless a test says otherwise.
class PlanWindowEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        map = session.PlanMap();
        ASSERT_NE(map, nullptr);
        map->SetClock(&clock);
        plan = session.Widgets()->GetPlanWindow();
        session.Main()->show();
        session.Main()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(session.Main()));
        plan->setFocus();
        EXPECT_TRUE(plan->hasFocus());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(session.Main()));
        if (!plan->hasFocus())
            QTest::mouseClick(plan, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    }
    void TearDown() override {
        for (SimObject* object : placed)
            object->SetModel(nullptr);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            map->UpdateCamera();
    }
    QPoint Screen(const Vector3& point) {
        float x = 0.0f;
        float y = 0.0f;
        EXPECT_TRUE(map->GetView().WorldToScreen(point, x, y));
        return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }
    // The sample's props have no model files, so the map leaves them unplaced: the object gets a
    // box 80 wide and 150 high and its place, as the loader gives a prop with a model.
    SimObject* Prop(const char* name, LitModel& model, const Vector3& position) {
        SimObject* object = map->GetSceneManager()->FindObject(name);
        if (object == nullptr || object->GetState() == nullptr)
            return nullptr;
        model.mVertexBox.min = Vector3(-40.0f, 0.0f, -40.0f);
        model.mVertexBox.max = Vector3(40.0f, 150.0f, 40.0f);
        object->SetModel(&model);
        placed.push_back(object);
        object->GetLocalTransform().SetPosition(position);
        object->InvalidateTransform();
        object->GetState()->GetPosition() = position;
        object->GetState()->GetScale() = Vector3(1.0f, 1.0f, 1.0f);
        if (auto* room = dynamic_cast<SimRoom*>(object->GetRoom()))
            room->UpdateObjectCells(object);
        return object;
    }
    // The toolbar's buttons as the designer leaves them: these down, every other one up.
    void Buttons(std::initializer_list<int32_t> down) {
        for (const int32_t id : {EditorWidget::kTranslate, EditorWidget::kRotate, EditorWidget::kScale,
                                 EditorWidget::kXPlane, EditorWidget::kYPlane, EditorWidget::kZPlane,
                                 EditorWidget::kXZPlane, EditorWidget::kSnapRotation})
            session.SetButton(id, std::find(down.begin(), down.end(), id) != down.end());
    }
    void Toggle3D() {
        QAction* toggle = session.Main()->FindAction(40021);
        ASSERT_NE(toggle, nullptr);
        toggle->setEnabled(true);
        toggle->trigger();
    }
    // A left drag from the point through each of the steps (pixels from the start).
    void Drag(const QPoint& from, std::initializer_list<QPoint> steps) {
        QTest::mousePress(plan, Qt::LeftButton, Qt::NoModifier, from);
        QPoint at = from;
        for (const QPoint& step : steps) {
            at = from + step;
            QTest::mouseMove(plan, at);
        }
        QTest::mouseRelease(plan, Qt::LeftButton, Qt::NoModifier, at);
    }
    static Vector3 Position(Actor& object) {
        return const_cast<Transform&>(object.GetWorldTransform()).GetPosition();
    }
    static Vector3 Heading(Actor& object) {
        Vector3 out;
        object.GetLocalTransform().GetRotation().Rotate(out, Vector3::UnitZ);
        return out;
    }
    QString Status() const {
        const auto* label = session.Main()->findChild<QLabel*>(ControlName(MainWindow::kStatusBarId));
        return label != nullptr ? label->text() : QString();
    }
    SimRoom* Room(const char* name) const { return map->GetSceneManager()->FindRoomByName(name); }

    PlanMapSession session;
    MEPlanMapWidget* map = nullptr;
    PlanWindow* plan = nullptr;
    FrameClock clock;
    std::vector<SimObject*> placed;
};

} // namespace

TEST_F(PlanWindowEditingTest, EachCameraKeyMovesTheViewWhileHeldAndAnAutoRepeatStartsNothing) {
    // Four frames of 0.05 s with a key held, before the speeds start to rise (after 1 s). The
    // view starts at yaw 0, so its ground direction ahead is +z; the zoom ratio is 2000/500.
    // Pan: 4 * 0.05 * 4 * 600 = 480; turn: 4 * 0.05 * 0.785 = 0.157 rad; zoom: 4 * 0.05 * 500 =
    // 100; tilt: 4 * 0.05 * 5 rad/s reaches either end of 1..60 degrees.
    struct Case {
        Qt::Key key;
        Vector3 move;
        float yaw;
        float zoom;
        float tiltDegrees;
    };
    const float startTilt = [this] {
        map->ResetCamera();
        return map->GetView().mTilt * 180.0f / kPi;
    }();
    const Case cases[] = {
        {Qt::Key_W, {0, 0, 480}, 0.0f, 2000.0f, startTilt},
        {Qt::Key_S, {0, 0, -480}, 0.0f, 2000.0f, startTilt},
        {Qt::Key_A, {-480, 0, 0}, 0.0f, 2000.0f, startTilt},
        {Qt::Key_D, {480, 0, 0}, 0.0f, 2000.0f, startTilt},
        {Qt::Key_E, {0, 0, 0}, 0.157f, 2000.0f, startTilt},
        {Qt::Key_Q, {0, 0, 0}, 2.0f * kPi - 0.157f, 2000.0f, startTilt},
        {Qt::Key_BracketRight, {0, 0, 0}, 0.0f, 1900.0f, startTilt},
        {Qt::Key_BracketLeft, {0, 0, 0}, 0.0f, 2100.0f, startTilt},
        {Qt::Key_Equal, {0, 0, 0}, 0.0f, 2000.0f, 1.0f},
        {Qt::Key_Minus, {0, 0, 0}, 0.0f, 2000.0f, 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        PlanMapCamera& view = map->GetView();
        view.mYaw = 0.0f;
        view.mTilt = startTilt * kPi / 180.0f;
        view.mZoomDistance = 2000.0f;
        map->ResetCamera();
        ASSERT_EQ(view.mZoomDistance, 2000.0f);
        ASSERT_EQ(view.mYaw, 0.0f);
        const Vector3 start = view.mTarget;
        QTest::keyPress(plan, c.key);
        Frames(4);
        QTest::keyRelease(plan, c.key);
        EXPECT_EQ(view.mHeldKeys, 0u) << "the release ends the motion";
        Frames(2);
        qvtest::ExpectVectorNear(view.mTarget - start, c.move.x, c.move.y, c.move.z, 0.5);
        EXPECT_NEAR(view.mYaw, c.yaw, 1e-3);
        EXPECT_NEAR(view.mZoomDistance, c.zoom, 0.5);
        EXPECT_NEAR(view.mTilt * 180.0f / kPi, c.tiltDegrees, 1e-3);

        // A held key's repeats arrive as presses too: alone they start nothing.
        QKeyEvent repeat(QEvent::KeyPress, c.key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(plan, &repeat);
        EXPECT_EQ(view.mHeldKeys, 0u);
    }
}

// Each row names a behaviour of the Plan Window's keys and mouse and starts from the same state:
// the plan view over the middle of level 1 at yaw 0, zoom 2000 (ratio 4) and the first tilt of
// 15 degrees, the crate standing in the hall at (100, 0, 100), no path, frames of 0.05 s.
TEST_F(PlanWindowEditingTest, EachKeyAndDragGivesTheCameraOrSelectionStateItStandsFor) {
    const Vector3 crateHome(100.0f, 0.0f, 100.0f);
    LitModel crateModel;
    SimObject* crate = Prop("1_crate", crateModel, crateHome);
    ASSERT_NE(crate, nullptr);
    MEPlanMapPath path;
    PlanMapCamera& view = map->GetView();
    const float tilt15 = kPi / 12.0f;
    const QPoint centre(320, 240);

    const auto fresh = [&] {
        if (map->Is3D())
            Toggle3D();
        map->SetCurrentPath(nullptr);
        DeletePathPoints(path);
        map->SetPointMode(MEPlanMap::PathPoints);
        map->SelectObject(nullptr);
        map->resetObjectPending = false;
        map->mShowStatus = true;
        map->mShowAllRooms = false;
        map->mUsePathFinder = true;
        Buttons({});
        clock.seconds = 0.05f;
        view.mHeldKeys = 0;
        view.mLookDragging = false;
        // The offscreen platform reports no move for the cursor's return after a step of the
        // look: no move is left to drop.
        map->mIgnoreNextMouseMove = false;
        view.mGliding = false;
        view.mYaw = 0.0f;
        view.mTilt = tilt15;
        view.mBaseDirection = Vector3(0.0f, std::cos(tilt15), -std::sin(tilt15));
        view.mZoomDistance = 2000.0f;
        map->ResetCamera();
        crate->GetLocalTransform().SetRotation(Quaternion());
        Prop("1_crate", crateModel, crateHome);
        crate->SetRoom(Room("1"));
        Frames(1);
    };
    // The state each row's input starts from, for the rows that check a change.
    struct Before {
        Vector3 target, eye;
        float lookYaw = 0.0f, lookPitch = 0.0f;
    } before;
    const auto press = [this](std::initializer_list<Qt::Key> keys) {
        for (const Qt::Key key : keys)
            QTest::keyPress(plan, key);
    };
    const auto release = [this](std::initializer_list<Qt::Key> keys) {
        for (const Qt::Key key : keys)
            QTest::keyRelease(plan, key);
    };
    // The keys pressed in turn and held for the frames.
    const auto hold = [&](std::initializer_list<Qt::Key> keys, int frames, float seconds = 0.05f) {
        const std::vector<Qt::Key> held(keys);
        return [&, held, frames, seconds] {
            clock.seconds = seconds;
            for (const Qt::Key key : held)
                QTest::keyPress(plan, key);
            Frames(frames);
            for (const Qt::Key key : held)
                QTest::keyRelease(plan, key);
            EXPECT_EQ(view.mHeldKeys, 0u);
        };
    };
    // The plan view's target moved by (dx, dz), with the yaw, zoom and tilt (degrees) it ends at.
    const auto planView = [&](float dx, float dz, float yaw, float zoom, float tiltDegrees) {
        return [&, dx, dz, yaw, zoom, tiltDegrees] {
            EXPECT_FALSE(map->Is3D());
            qvtest::ExpectVectorNear(view.mTarget - before.target, dx, 0.0, dz, 0.05);
            EXPECT_NEAR(view.mYaw, yaw, 1e-4);
            EXPECT_NEAR(view.mZoomDistance, zoom, 0.01);
            EXPECT_NEAR(view.mTilt * 180.0f / kPi, tiltDegrees, 1e-3);
        };
    };
    // The 3D view's eye moved by d, looking the way it looked.
    const auto eyeMoved = [&](const Vector3& d) {
        return [&, d] {
            EXPECT_TRUE(map->Is3D());
            qvtest::ExpectVectorNear(view.mEye - before.eye, d.x, d.y, d.z, 0.05);
            EXPECT_EQ(view.mLookYaw, before.lookYaw);
            EXPECT_EQ(view.mLookPitch, before.lookPitch);
        };
    };
    // The look turned by these angles (radians) from where it was.
    const auto lookTurned = [&](double yaw, double pitch) {
        return [&, yaw, pitch] {
            EXPECT_NEAR(view.mLookYaw - before.lookYaw, yaw, 1e-5);
            EXPECT_NEAR(view.mLookPitch - before.lookPitch, pitch, 1e-5);
            EXPECT_FALSE(view.mLookDragging) << "the release ends the look";
        };
    };
    const auto in3D = [&] {
        Toggle3D();
        ASSERT_TRUE(map->Is3D());
        Frames(1);
    };
    const auto rightDrag = [&](std::initializer_list<QPoint> moves) {
        const std::vector<QPoint> steps(moves);
        return [&, steps] {
            QTest::mousePress(plan, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
            for (const QPoint& at : steps)
                QTest::mouseMove(plan, at);
            QTest::mouseRelease(plan, Qt::RightButton, Qt::NoModifier, steps.empty() ? centre : steps.back());
        };
    };
    // Three waypoints clicked in the hall with the path finder off: a (100, 100), b (300, 100),
    // c (300, 300); c is selected.
    MEPlanMapPoint* a = nullptr;
    MEPlanMapPoint* b = nullptr;
    MEPlanMapPoint* c = nullptr;
    const auto threeWaypoints = [&] {
        map->SetPointMode(MEPlanMap::PathPoints);
        map->UseGreenPathIcons();
        map->SetCurrentPath(&path);
        QTest::keyClick(plan, Qt::Key_P);
        for (const Vector3& at :
             {Vector3(100.0f, 0.0f, 100.0f), Vector3(300.0f, 0.0f, 100.0f), Vector3(300.0f, 0.0f, 300.0f)}) {
            QTest::mouseClick(plan, Qt::LeftButton, Qt::NoModifier, Screen(at));
            Frames(6);
        }
        ASSERT_EQ(path.size(), 3u);
        a = path[0];
        b = path[1];
        c = path[2];
        ASSERT_EQ(map->GetSelectedPoint(), c);
    };
    // A zone dragged out in the hall from (100, 100) to (300, 300).
    const auto zone = [&] {
        map->SetPointMode(MEPlanMap::ZonePoints);
        map->UseZoneIcon(MEPlanMap::InsertionZone);
        map->SetCurrentPath(&path);
        QTest::mousePress(plan, Qt::LeftButton, Qt::NoModifier, Screen(Vector3(100.0f, 0.0f, 100.0f)));
        QTest::mouseMove(plan, Screen(Vector3(300.0f, 0.0f, 300.0f)));
        QTest::mouseRelease(plan, Qt::LeftButton, Qt::NoModifier, Screen(Vector3(300.0f, 0.0f, 300.0f)));
        ASSERT_EQ(path.size(), 3u);
    };
    // The path holds these points, linked in this order, and this one is selected.
    const auto waypoints = [&](std::vector<MEPlanMapPoint**> kept, MEPlanMapPoint** selected) {
        return [&, kept, selected] {
            MEPlanMapPath expected;
            for (MEPlanMapPoint** p : kept)
                expected.push_back(*p);
            EXPECT_EQ(path, expected);
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(expected[i]->mPrevious, i > 0 ? expected[i - 1] : nullptr);
                EXPECT_EQ(expected[i]->mNext, i + 1 < expected.size() ? expected[i + 1] : nullptr);
            }
            EXPECT_EQ(map->GetSelectedPoint(), selected ? *selected : nullptr);
        };
    };
    const auto status = [this] { return Status().toStdString(); };
    const auto screenshots = [] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path()))
            count += entry.path().filename().string().rfind("DorvikScreenShot", 0) == 0 ? 1 : 0;
        return count;
    };
    const auto frame = [this] {
        map->Render();
        return plan->grab().toImage().convertToFormat(QImage::Format_RGB16);
    };
    const auto nothing = [] {};

    struct Row {
        const char* behaviour;
        std::function<void()> given, input, expect;
    };
    // Hand figures. Pan: 0.05 s x ratio 4 x 600 = 120 a frame along the ground direction ahead,
    // +z at yaw 0, so 480 in 4 frames; turn 4 x 0.05 x 0.785 = 0.157 rad; zoom 4 x 0.05 x 500 =
    // 100; tilt 4 x 0.05 x 5 rad/s runs to either end of 1..60 degrees.
    const Row rows[] = {
        // Which held key cancels which.
        {"S pressed while W is held pans back only", nothing, hold({Qt::Key_W, Qt::Key_S}, 4),
         planView(0, -480, 0, 2000, 15)},
        {"D pressed while A is held pans right only", nothing, hold({Qt::Key_A, Qt::Key_D}, 4),
         planView(480, 0, 0, 2000, 15)},
        {"A with W held pans both ways at once", nothing, hold({Qt::Key_W, Qt::Key_A}, 4),
         planView(-480, 480, 0, 2000, 15)},
        {"E pressed while W is held turns only", nothing, hold({Qt::Key_W, Qt::Key_E}, 4),
         planView(0, 0, 0.157f, 2000, 15)},
        {"W pressed while E is held pans only", nothing, hold({Qt::Key_E, Qt::Key_W}, 4),
         planView(0, 480, 0, 2000, 15)},
        {"E pressed while Q is held turns right only", nothing, hold({Qt::Key_Q, Qt::Key_E}, 4),
         planView(0, 0, 0.157f, 2000, 15)},
        {"E pressed while ] is held turns only", nothing, hold({Qt::Key_BracketRight, Qt::Key_E}, 4),
         planView(0, 0, 0.157f, 2000, 15)},
        {"] pressed while E is held zooms only", nothing, hold({Qt::Key_E, Qt::Key_BracketRight}, 4),
         planView(0, 0, 0, 1900, 15)},
        {"[ pressed while ] is held zooms out only", nothing,
         hold({Qt::Key_BracketRight, Qt::Key_BracketLeft}, 4), planView(0, 0, 0, 2100, 15)},
        // The zoom runs first in each frame: ratios 3.95, 3.9, 3.85, 3.8 give 30 x 15.5 = 465.
        {"] with W held zooms and pans at once", nothing, hold({Qt::Key_W, Qt::Key_BracketRight}, 4),
         planView(0, 465, 0, 1900, 15)},
        {"- pressed while = is held tilts up only", nothing, hold({Qt::Key_Equal, Qt::Key_Minus}, 4),
         planView(0, 0, 0, 2000, 60)},
        {"= with W held tilts and pans at once", nothing, hold({Qt::Key_W, Qt::Key_Equal}, 4),
         planView(0, 480, 0, 2000, 1)},
        {"releasing S does not bring back the W it cancelled", nothing,
         [&] {
             press({Qt::Key_W, Qt::Key_S});
             release({Qt::Key_S});
             Frames(4);
             release({Qt::Key_W});
         },
         planView(0, 0, 0, 2000, 15)},
        // Speeds rise after a key has been held 1 s. Frames of 0.25 s: the turn goes at 0.785 for
        // three, then 0.8068, 0.8286, 0.8504, 0.8722, 0.894: 0.25 x 6.607 = 1.65175 rad in 2 s.
        {"E held 2 s turns faster after the first second", nothing, hold({Qt::Key_E}, 8, 0.25f),
         planView(0, 0, 1.65175f, 2000, 15)},
        // The zoom at 500 for three frames, then 540, 580, 620: 2000 + 125 x 3 + 135 + 145 + 155.
        {"[ held 1.5 s zooms out faster after the first second", nothing,
         hold({Qt::Key_BracketLeft}, 6, 0.25f), planView(0, 0, 0, 2810, 15)},
        // The 3D view: W and S fly along the look at 600 a second, which never rises; the look
        // is the plan view's line of sight, (0, -cos 15, sin 15).
        {"W flies ahead in the 3D view, 1200 in 2 s", in3D, hold({Qt::Key_W}, 40),
         eyeMoved(Vector3(0.0f, -1159.111f, 310.583f))},
        {"S flies back in the 3D view", in3D, hold({Qt::Key_S}, 4),
         eyeMoved(Vector3(0.0f, 115.911f, -31.058f))},
        {"the pan, turn, zoom and tilt keys do nothing in the 3D view", in3D,
         [&] {
             for (const Qt::Key key : {Qt::Key_A, Qt::Key_D, Qt::Key_E, Qt::Key_Q, Qt::Key_BracketRight,
                                       Qt::Key_BracketLeft, Qt::Key_Equal, Qt::Key_Minus})
                 hold({key}, 4)();
         },
         [&] {
             eyeMoved(Vector3(0.0f, 0.0f, 0.0f))();
             EXPECT_EQ(view.mYaw, 0.0f);
             EXPECT_EQ(view.mZoomDistance, 2000.0f);
             EXPECT_NEAR(view.mTilt, tilt15, 1e-7);
         }},
        // The mouse look: pi/3 for half the view's width (320) or height (240) from its centre.
        {"a right drag turns the look by its distance from the centre", in3D, rightDrag({QPoint(352, 240)}),
         lookTurned(kPi / 30.0, 0.0)},
        {"a right drag down pitches the look down", in3D, rightDrag({QPoint(320, 264)}),
         lookTurned(0.0, -kPi / 30.0)},
        {"Shift makes the look four times as fast", in3D,
         [&] {
             press({Qt::Key_Shift});
             rightDrag({QPoint(352, 240)})();
             release({Qt::Key_Shift});
         },
         lookTurned(4.0 * kPi / 30.0, 0.0)},
        {"each step of the look puts the cursor back at the centre and drops the move that makes", in3D,
         [&] {
             QCursor::setPos(plan->mapToGlobal(QPoint(5, 5)));
             QTest::mousePress(plan, Qt::RightButton, Qt::NoModifier, centre);
             QTest::mouseMove(plan, QPoint(352, 240));
             EXPECT_EQ(QCursor::pos(), plan->mapToGlobal(centre));
             // The move that the cursor's return makes, wherever the platform reports it; the
             // next one is the user's again.
             QTest::mouseMove(plan, QPoint(400, 300));
             QTest::mouseMove(plan, QPoint(336, 240));
             QTest::mouseRelease(plan, Qt::RightButton, Qt::NoModifier, QPoint(336, 240));
         },
         lookTurned(kPi / 30.0 + kPi / 60.0, 0.0)},
        {"moves after the right button's release turn nothing", in3D,
         [&] {
             rightDrag({})();
             QTest::mouseMove(plan, QPoint(352, 240));
         },
         lookTurned(0.0, 0.0)},
        // F2 and F3.
        {"F2 stops the status text naming what is under the mouse and takes a screenshot each time",
         [&] {
             in3D();
             map->SelectObject(crate);
             Frames(1);
         },
         [&] {
             const int shots = screenshots();
             session.Main()->SetStatusText("");
             QTest::keyClick(plan, Qt::Key_F2);
             QTest::mouseMove(plan, centre);
             EXPECT_EQ(status(), "");
             QTest::keyClick(plan, Qt::Key_F2);
             QTest::mouseMove(plan, centre + QPoint(1, 0));
             EXPECT_EQ(screenshots(), shots + 2);
         },
         [&] { EXPECT_EQ(status(), "Object: 1_crate, in room 1"); }},
        {"F3 draws the rooms of every level in the 3D view, and again only level 1's", in3D,
         [&] {
             const QImage own = frame();
             QTest::keyClick(plan, Qt::Key_F3);
             const QImage every = frame();
             QTest::keyClick(plan, Qt::Key_F3);
             const QImage back = frame();
             // The attic above the kitchen shows.
             EXPECT_GT(d3dtest::CountLevelDifferences(own, every, 2), 2000);
             EXPECT_EQ(d3dtest::CountLevelDifferences(own, back, 2), 0);
         },
         nothing},
        // Deleting points: Delete selects the next point, Backspace the one before, each the other
        // where there is none.
        {"Backspace deletes a middle waypoint and selects the one before",
         [&] {
             threeWaypoints();
             QTest::keyClick(plan, Qt::Key_F7);
         },
         [&] { QTest::keyClick(plan, Qt::Key_Backspace); }, waypoints({&a, &c}, &a)},
        {"Delete deletes a middle waypoint and selects the one after",
         [&] {
             threeWaypoints();
             QTest::keyClick(plan, Qt::Key_F7);
         },
         [&] { QTest::keyClick(plan, Qt::Key_Delete); }, waypoints({&a, &c}, &c)},
        {"Backspace on the first waypoint selects the next",
         [&] {
             threeWaypoints();
             QTest::keyClick(plan, Qt::Key_F6);
         },
         [&] { QTest::keyClick(plan, Qt::Key_Backspace); }, waypoints({&b, &c}, &b)},
        {"Backspace on the last waypoint selects the one before and takes away its connector", threeWaypoints,
         [&] { QTest::keyClick(plan, Qt::Key_Backspace); },
         [&] {
             waypoints({&a, &b}, &b)();
             for (const auto& piece : b->mConnectors)
                 EXPECT_FALSE(
                     static_cast<PlanMapPlanningLevel*>(piece->mLevel)->HasModel(piece->mModel.get()));
         }},
        {"Backspace on a zone deletes its three points, and the next click makes a new zone", zone,
         [&] {
             QTest::keyClick(plan, Qt::Key_Backspace);
             EXPECT_TRUE(path.empty());
             EXPECT_EQ(map->GetSelectedPoint(), nullptr);
             QTest::mouseClick(plan, Qt::LeftButton, Qt::NoModifier, Screen(Vector3(200.0f, 0.0f, 200.0f)));
         },
         [&] { EXPECT_EQ(path.size(), 3u); }},
        {"Backspace and Delete with no point selected delete nothing, not even a zone",
         [&] {
             zone();
             map->SelectPoint(nullptr);
         },
         [&] {
             QTest::keyClick(plan, Qt::Key_Backspace);
             QTest::keyClick(plan, Qt::Key_Delete);
         },
         [&] { EXPECT_EQ(path.size(), 3u); }},
        // The 3D view's object editing.
        {"Delete with a point selected deletes the point, never the selected object",
         [&] {
             threeWaypoints();
             map->SelectObject(crate);
             Frames(6);
             in3D();
             ASSERT_EQ(map->GetSelectedObject(), crate);
         },
         [&] { QTest::keyClick(plan, Qt::Key_Delete); },
         [&] {
             waypoints({&a, &b}, &b)();
             EXPECT_FALSE(map->resetObjectPending);
             EXPECT_EQ(crate->GetRoom(), Room("1"));
             qvtest::ExpectVectorNear(Position(*crate), 100.0, 0.0, 100.0, 0.0);
         }},
        // The eye 3000 from the level's middle (600, 0, 200) is 3017.4 from the crate: it comes to
        // 2000 from it along the line between them, at (431.41, 1920.71, -348.37).
        {"selecting an object farther than 2000 turns the look onto it and brings the eye to 2000",
         [&] {
             view.mZoomDistance = 3000.0f;
             map->ResetCamera();
             in3D();
         },
         [&] {
             map->SelectObject(crate);
             Frames(1);
         },
         [&] {
             qvtest::ExpectVectorNear(view.mEye, 431.411, 1920.711, -348.371, 0.05);
             EXPECT_LE((Screen(Position(*crate)) - centre).manhattanLength(), 1);
         }},
        // At zoom 1500 the crate is 1559.6 from the eye, which stays.
        {"selecting an object nearer than 2000 turns the look onto it and leaves the eye",
         [&] {
             view.mZoomDistance = 1500.0f;
             map->ResetCamera();
             in3D();
         },
         [&] {
             map->SelectObject(crate);
             Frames(1);
         },
         [&] {
             qvtest::ExpectVectorNear(view.mEye - before.eye, 0.0, 0.0, 0.0, 1e-3);
             EXPECT_LE((Screen(Position(*crate)) - centre).manhattanLength(), 1);
         }},
        // Y Plane, a unit a pixel: lifted to y 50, then 85 down to -35, out of every room, and
        // retried at -5, still under the floor: it stays. 70 down to -20, retried at 10, over the
        // hall's floor: it stands 1 above it.
        {"an object moved out of every room is tried 30 higher and stands 1 above the floor there",
         [&] {
             in3D();
             map->SelectObject(crate);
             Frames(1);
             Buttons({EditorWidget::kTranslate, EditorWidget::kYPlane});
         },
         [&] {
             Drag(Screen(Position(*crate)), {QPoint(0, -50)});
             qvtest::ExpectVectorNear(Position(*crate), 100.0, 50.0, 100.0, 1e-3);
             Drag(Screen(Position(*crate)), {QPoint(0, 85)});
             qvtest::ExpectVectorNear(Position(*crate), 100.0, 50.0, 100.0, 1e-3);
             Drag(Screen(Position(*crate)), {QPoint(0, 70)});
         },
         [&] {
             qvtest::ExpectVectorNear(Position(*crate), 100.0, 1.0, 100.0, 1e-3);
             EXPECT_EQ(crate->GetRoom(), Room("1"));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        fresh();
        row.given();
        if (HasFatalFailure())
            break;
        before = {view.mTarget, view.mEye, view.mLookYaw, view.mLookPitch};
        row.input();
        row.expect();
    }
    fresh();
}

TEST_F(PlanWindowEditingTest,
       DragsUnderTheToolbarsButtonsMoveTurnAndScaleTheObjectAndKeysResetDropAndLiftIt) {
    LitModel model;
    SimObject* crate = Prop("1_crate", model, Vector3(100.0f, 0.0f, 100.0f));
    ASSERT_NE(crate, nullptr);
    Toggle3D();
    ASSERT_TRUE(map->Is3D());
    // The page that edits the crate selects it: the look turns onto it.
    map->SelectObject(crate);
    Frames(1);
    const QPoint centre(320, 240);
    EXPECT_LE((Screen(Position(*crate)) - centre).manhattanLength(), 1);

    // The status bar names what is under the mouse.
    QTest::mouseMove(plan, centre);
    EXPECT_EQ(Status().toStdString(), "Object: 1_crate, in room 1");

    // Translate: a pixel a unit, along the plane button's world axis when it runs most nearly
    // the mouse's way on the screen, signed so that the object's picture follows the mouse.
    struct Plane {
        int32_t button;
        bool x, z;
    };
    for (const Plane plane :
         {Plane{EditorWidget::kXPlane, true, false}, Plane{EditorWidget::kZPlane, false, true},
          Plane{EditorWidget::kXZPlane, true, true}}) {
        SCOPED_TRACE(plane.button);
        Buttons({EditorWidget::kTranslate, plane.button});
        int moves = 0;
        for (const QPoint step : {QPoint(12, 0), QPoint(-12, 0), QPoint(0, 12), QPoint(0, -12)}) {
            SCOPED_TRACE(std::to_string(step.x()) + "," + std::to_string(step.y()));
            const Vector3 before = Position(*crate);
            const QPoint seen = Screen(before);
            Drag(seen, {step});
            const Vector3 d = Position(*crate) - before;
            EXPECT_EQ(d.y, 0.0f);
            if (!plane.x)
                EXPECT_EQ(d.x, 0.0f);
            if (!plane.z)
                EXPECT_EQ(d.z, 0.0f);
            if (d.x == 0.0f && d.z == 0.0f)
                continue;
            ++moves;
            EXPECT_NEAR(std::fabs(d.x) + std::fabs(d.z), 12.0, 1e-3);
            EXPECT_TRUE(d.x == 0.0f || d.z == 0.0f) << "one axis for each way of the mouse";
            const QPoint moved = Screen(Position(*crate)) - seen;
            EXPECT_GT(moved.x() * step.x() + moved.y() * step.y(), 0) << "the picture follows the mouse";
            EXPECT_EQ(crate->GetRoom(), Room("1"));
        }
        // Each axis answers one way of the mouse, both senses.
        EXPECT_GE(moves, 2);
    }
    // Translate on Y: the mouse going up lifts it; G drops it back onto the floor.
    Buttons({EditorWidget::kTranslate, EditorWidget::kYPlane});
    const Vector3 ground = Position(*crate);
    Drag(Screen(ground), {QPoint(0, -40)});
    EXPECT_NEAR(Position(*crate).y, ground.y + 40.0f, 1e-3);
    QTest::keyClick(plan, Qt::Key_G);
    qvtest::ExpectVectorNear(Position(*crate), ground.x, 0.0, ground.z, 1e-3);

    // Snap rotation: every step of the drag turns a quarter, however far; a quarter about y takes
    // the heading +z to +x, the next to -z.
    Buttons({EditorWidget::kRotate, EditorWidget::kYPlane, EditorWidget::kSnapRotation});
    Drag(centre, {QPoint(3, 0)});
    qvtest::ExpectVectorNear(Heading(*crate), 1.0, 0.0, 0.0, 1e-5);
    Drag(centre, {QPoint(0, 150)});
    qvtest::ExpectVectorNear(Heading(*crate), 0.0, 0.0, -1.0, 1e-5);

    // Scale: 100 per half view width (320 pixels), so 32 pixels to the right add 10 on the axis
    // that runs across the screen; to the left they take it away again.
    Buttons({EditorWidget::kScale, EditorWidget::kXZPlane});
    Drag(centre, {QPoint(32, 0)});
    const Vector3 grown = crate->GetLocalTransform().GetScale();
    EXPECT_NEAR(grown.x + grown.z, 12.0, 1e-3);
    EXPECT_EQ(grown.y, 1.0f);
    Drag(centre, {QPoint(-32, 0)});
    qvtest::ExpectVectorNear(crate->GetLocalTransform().GetScale(), 1.0, 1.0, 1.0, 1e-3);
    Drag(centre, {QPoint(64, 0)});

    // R puts rotation and scale back.
    QTest::keyClick(plan, Qt::Key_R);
    qvtest::ExpectVectorNear(Heading(*crate), 0.0, 0.0, 1.0, 1e-6);
    qvtest::ExpectVectorNear(crate->GetLocalTransform().GetScale(), 1.0, 1.0, 1.0, 0.0);

    // Delete (no point selected) lifts it out of the level; the next click places it on the
    // floor where it lands, in that room.
    Buttons({});
    const QPoint spot = Screen(Vector3(250.0f, 0.0f, 250.0f));
    QTest::keyClick(plan, Qt::Key_Delete);
    EXPECT_TRUE(map->resetObjectPending);
    EXPECT_EQ(crate->GetRoom(), nullptr);
    QTest::mouseClick(plan, Qt::LeftButton, Qt::NoModifier, spot);
    EXPECT_FALSE(map->resetObjectPending);
    qvtest::ExpectVectorNear(Position(*crate), 250.0, 0.0, 250.0, 6.0);
    EXPECT_EQ(crate->GetRoom(), Room("1"));
}

TEST_F(PlanWindowEditingTest, CtrlClickOnADoorInThe3DViewEditsItsStateThroughTheDoorDialog) {
    // The sample's "3_table" is of the door kind, upstairs in the attic "3".
    LitModel model;
    SimObject* door = Prop("3_table", model, Vector3(600.0f, 300.0f, 200.0f));
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->GetKind(), simkind::kDoor);
    QTest::keyClick(plan, Qt::Key_Up);
    Frames(6);
    Toggle3D();
    ASSERT_TRUE(map->Is3D());
    map->SelectObject(door);
    Frames(1);
    const QPoint centre(320, 240);
    QTest::mouseMove(plan, centre);
    EXPECT_EQ(Status().toStdString(), "Object: 3_table, in room 3");

    MissionEditor& editor = *session.Editor();
    // A state read from the mission file for another door.
    editor.mDoorStates.push_back(DoorState{"Back", DoorState::StartsOpen});
    struct Step {
        bool ctrl;
        int32_t choose;
        bool ok;
        std::vector<std::pair<std::string, int32_t>> after;
    };
    const Step steps[] = {
        // Cancel on a door without a state leaves nothing.
        {true, DoorState::Locked, false, {{"Back", 3}}},
        // Without Ctrl no dialog.
        {false, -1, false, {{"Back", 3}}},
        // Locked adds it at the head.
        {true, DoorState::Locked, true, {{"3_table", 1}, {"Back", 3}}},
        {true, DoorState::SealedShut, true, {{"3_table", 2}, {"Back", 3}}},
        // None removes its entry.
        {true, DoorState::None, true, {{"Back", 3}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.choose) + (step.ok ? " OK" : " Cancel"));
        int opened = 0;
        AnswerDialogAfter(0, [&] {
            for (QDialog* dialog :
                 plan->findChildren<QDialog*>(ControlName(DoorPropertiesDialog::kTemplate))) {
                if (!dialog->isVisible())
                    continue;
                ++opened;
                EXPECT_EQ(dialog->windowTitle(), "Edit Door Properties");
                FindControl<QComboBox>(dialog, DoorPropertiesDialog::kStateList)
                    ->setCurrentIndex(step.choose);
                FindControl<QPushButton>(dialog, step.ok ? 1 : 2)->click();
            }
        });
        if (step.ctrl)
            QTest::keyPress(plan, Qt::Key_Control);
        QTest::mouseClick(plan, Qt::LeftButton, step.ctrl ? Qt::ControlModifier : Qt::NoModifier, centre);
        QCoreApplication::processEvents();
        if (step.ctrl)
            QTest::keyRelease(plan, Qt::Key_Control);
        // The window manager gives the main window back its activation, and with it the Plan
        // Window its focus, once the dialog has gone.
        session.Main()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(session.Main()));
        plan->setFocus();
        EXPECT_TRUE(plan->hasFocus());
        EXPECT_EQ(opened, step.ctrl ? 1 : 0);
        std::vector<std::pair<std::string, int32_t>> states;
        for (const DoorState& state : editor.mDoorStates)
            states.emplace_back(state.mName.Text(), state.mState);
        EXPECT_EQ(states, step.after);
    }
}

// The designer gives a team a patrol path on the Character page, clicks its waypoints in the
// Plan Window and picks each one's action from the page's list.
TEST_F(PlanWindowEditingTest, WaypointActionsChosenOnThePageShowOnThePlanMapAndBreachIsOfferedOnlyNearADoor) {
    // The sample level's door prop is not of the door kind: one stands in the hall-kitchen door
    // (x 400, z 150..250) as a door of the map would.
    SimObject* doorProp = map->GetSceneManager()->FindObject("2_door");
    ASSERT_NE(doorProp, nullptr);
    SimPortal* doorway = nullptr;
    for (Portal* portal : Room("1")->mPortals)
        if (auto* simPortal = dynamic_cast<SimPortal*>(portal); simPortal && simPortal->IsDoor())
            doorway = simPortal;
    ASSERT_NE(doorway, nullptr);
    doorway->AddDoor(doorProp);

    MissionDetails details;
    METeamMissionData* alpha = details.AddTeam("Terrorist Teams", "Alpha");
    details.AddTerrorist("Tango1", alpha);
    EditorWidget& widgets = *session.Widgets();
    widgets.SetMissionDetails(&details);
    // The points go with the mission data, before the plan map's levels.
    struct Detach {
        EditorWidget& widgets;
        ~Detach() { widgets.ClearMissionDetails(); }
    } detach{widgets};
    auto* page = static_cast<CharacterPage*>(widgets.GetPage(0));
    AnswerDialogAfter(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = FindControl<QListWidget>(dialog, 1063);
        list->setCurrentItem(list->findItems("Patrol Path", Qt::MatchExactly).front());
        FindControl<QPushButton>(dialog, 1)->click();
    });
    FindControl<QPushButton>(page, 1038)->click();
    ASSERT_EQ(alpha->GetPlan(1)->mSteps.size(), 1u);
    MEPlanMapPath& path = *alpha->GetPlan(1)->mSteps[0]->GetPoints();
    ASSERT_EQ(map->GetCurrentPath(), &path);
    auto* actions = FindControl<QListWidget>(page, 1377);
    ASSERT_NE(actions, nullptr);

    // A click in the Plan Window; the first one after the page had the focus only takes it back.
    const auto click = [this](const Vector3& point, Qt::MouseButton button) {
        // As a window manager does once the step dialog has gone.
        if (!session.Main()->isActiveWindow()) {
            session.Main()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(session.Main()));
        }
        if (!plan->hasFocus())
            QTest::mouseClick(plan, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        QTest::mouseClick(plan, button, Qt::NoModifier, Screen(point));
    };
    const auto choose = [actions](int row) {
        QTest::mouseClick(actions->viewport(), Qt::LeftButton, Qt::NoModifier,
                          actions->visualItemRect(actions->item(row)).center());
    };
    QTest::keyClick(plan, Qt::Key_P);
    ASSERT_FALSE(map->mUsePathFinder);

    // Breach Door (row 3) needs a door within 100 units: 20 and 110 units from the doorway.
    struct Case {
        Vector3 at;
        int32_t action;
        const char* shown;
    };
    const Case cases[] = {
        {{380, 0, 200}, 3, "Breach Door"},
        {{290, 0, 200}, 0, "No Action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        click(c.at, Qt::LeftButton);
        MEPlanMapPoint* p = map->GetSelectedPoint();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p, path.back());
        choose(3);
        EXPECT_EQ(p->mAction, c.action);
        ASSERT_EQ(actions->selectedItems().size(), 1);
        EXPECT_EQ(actions->selectedItems().front()->text().toStdString(), c.shown);
        EXPECT_EQ(p->mActionIcon != nullptr, c.action != 0);
    }

    // Sniper (row 4): the marker's action variant, the arc under the point and the focus marker,
    // all on the point's planning level; a right click away from the points aims it.
    click(Vector3(100.0f, 0.0f, 100.0f), Qt::LeftButton);
    MEPlanMapPoint* sniper = map->GetSelectedPoint();
    ASSERT_NE(sniper, nullptr);
    choose(4);
    EXPECT_EQ(sniper->mAction, 4);
    auto* level = static_cast<PlanMapPlanningLevel*>(sniper->mMarker.mLevel);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(sniper->mMarker.mModel->mModelName, "green_ac.qob");
    ASSERT_NE(sniper->mActionIcon, nullptr);
    EXPECT_EQ(sniper->mActionIcon->mModelName, "sniperArc.qob");
    EXPECT_TRUE(level->HasModel(sniper->mActionIcon.get()));
    EXPECT_EQ(sniper->mFocusMarker.mModelName, "sniper_focus.qob");
    EXPECT_TRUE(level->HasModel(&sniper->mFocusMarker));
    click(Vector3(100.0f, 0.0f, 280.0f), Qt::RightButton);
    EXPECT_EQ(map->GetSelectedPoint(), sniper);
    qvtest::ExpectVectorNear(sniper->mFocus, 100.0, sniper->mFocus.y, 280.0, 5.0);
    Vector3 heading;
    sniper->mActionIcon->mRotation.Rotate(heading, Vector3::UnitZ);
    qvtest::ExpectVectorNear(heading, 0.0, 0.0, 1.0, 0.05);

    // Back to No Action (row 0): the plain marker, and neither arc nor focus marker is left.
    choose(0);
    EXPECT_EQ(sniper->mAction, 0);
    EXPECT_EQ(sniper->mMarker.mModel->mModelName, "green_wp.qob");
    EXPECT_EQ(sniper->mActionIcon, nullptr);
    EXPECT_FALSE(level->HasModel(&sniper->mFocusMarker));
}

// An objective selected on the Mission Obj page and dragged in the 3D view with Translate down;
// on the Character page, which edits nothing in 3D, the same drag moves nothing. The team has no
// start locations yet, so no point of theirs is selected in place of the object.
TEST_F(PlanWindowEditingTest, TheCharacterPageLetsTheTransformButtonsUpAndDropsTheSelectedObject) {
    MissionDetails details;
    METeamMissionData* alpha = details.AddTeam("Terrorist Teams", "Alpha");
    details.AddTerrorist("Tango1", alpha);
    EditorWidget& widgets = *session.Widgets();
    widgets.SetMissionDetails(&details);
    // The points and objects go with the mission data, before the plan map's levels.
    struct Detach {
        EditorWidget& widgets;
        MEPlanMapWidget* map;
        ~Detach() {
            widgets.ClearMissionDetails();
            map->SelectObject(nullptr);
        }
    } detach{widgets, map};

    // A new objective, placed on the kitchen's floor by the next click.
    widgets.GetEditorWindow()->setCurrentIndex(3);
    auto* page = static_cast<MissionObjectivePage*>(widgets.GetPage(3));
    FindControl<QPushButton>(page, MissionObjectivePage::kNew)->click();
    ASSERT_NE(page->GetCurrentObjective(), nullptr);
    Actor& object = page->GetCurrentObjective()->mMarker;
    map->PlaceObjectAt(Vector3(700.0f, 0.0f, 200.0f),
                       map->GetSceneManager()->FindLevelAt(Vector3(700.0f, 10.0f, 200.0f)));
    Toggle3D();
    ASSERT_TRUE(map->Is3D());
    // Shown again in 3D, the view turns onto it.
    page->ShowObjective();
    ASSERT_EQ(map->GetSelectedObject(), &object);
    // The designer presses Translate and the XZ plane.
    for (const int32_t id : {EditorWidget::kTranslate, EditorWidget::kXZPlane}) {
        QAction* button = session.Main()->FindAction(id);
        ASSERT_TRUE(button->isEnabled()) << id;
        button->trigger();
        ASSERT_TRUE(button->isChecked()) << id;
    }
    Frames(1);
    plan->setFocus();
    const auto drag = [&] {
        const Vector3 before = Position(object);
        Drag(Screen(before), {QPoint(12, 0), QPoint(12, 12)});
        return Position(object) - before;
    };
    const Vector3 moved = drag();
    EXPECT_NE(std::fabs(moved.x) + std::fabs(moved.z), 0.0f) << "the Mission Obj page drags its objective";

    widgets.GetEditorWindow()->setCurrentIndex(0);
    for (const int32_t id : {EditorWidget::kTranslate, EditorWidget::kRotate, EditorWidget::kScale,
                             EditorWidget::kXPlane, EditorWidget::kYPlane, EditorWidget::kZPlane,
                             EditorWidget::kXZPlane, EditorWidget::kSnapRotation}) {
        const QAction* button = session.Main()->FindAction(id);
        EXPECT_FALSE(button->isEnabled()) << id;
        EXPECT_FALSE(button->isChecked()) << id;
    }
    EXPECT_EQ(map->GetSelectedObject(), nullptr);
    plan->setFocus();
    qvtest::ExpectVectorNear(drag(), 0.0, 0.0, 0.0, 0.0);
}
