#include "editor/planmap/PlanMapCamera.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapClock.h"
#include "tests/planmap/SampleMapFixture.h"
#include "tests/support/VectorNear.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

class FakeFrameClock : public PlanMapClock {
public:
    uint32_t GetTickCount() override { return now; }
    float GetFrameSeconds() override { return seconds; }
    uint32_t now = 0;
    float seconds = 0.0f;
};

// The sample level: level 1 at height 0 (x 0..1200, z 0..400) and level 2 at height 300. The
// view starts with the mission defaults: zoom 2000 of 500..4000, yaw 0, tilt 15 degrees.
class PlanMapCameraTest : public SampleMapFixture {
protected:
    PlanMapCameraTest() : SampleMapFixture("planmap.map") { SetUpView(nullptr, clock); }

    PlanMapCamera& View() { return widget->GetView(); }

    // n frames of s seconds.
    void Step(int n, float s) {
        clock.seconds = s;
        for (int i = 0; i < n; ++i)
            widget->UpdateCamera();
    }

    FakeFrameClock clock;
};

} // namespace

TEST_F(PlanMapCameraTest, StartsOverTheMiddleOfTheCurrentLevelAtTheMissionsZoom) {
    ASSERT_NE(widget, nullptr);
    const PlanMapCamera& view = View();
    const Vector3& min = widget->GetLevelSet().GetBoxMin();
    const Vector3& max = widget->GetLevelSet().GetBoxMax();
    qvtest::ExpectVectorNear(view.mTarget, (min.x + max.x) / 2.0, 0.0, (min.z + max.z) / 2.0, 1e-3);
    EXPECT_FLOAT_EQ(view.mZoomDistance, 2000.0f);
    EXPECT_FLOAT_EQ(view.mZoomRatio, 4.0f);
    EXPECT_NEAR(view.mTilt, kPi / 12.0, 1e-6);
    // The eye 2000 from the target, 15 degrees off the vertical towards -z.
    qvtest::ExpectVectorNear(view.mEye - view.mTarget, 0.0, 2000.0 * std::cos(kPi / 12.0),
                             -2000.0 * std::sin(kPi / 12.0), 1e-2);
}

TEST_F(PlanMapCameraTest, ZoomStopsAtItsMinimumAndMaximum) {
    ASSERT_NE(widget, nullptr);
    widget->OnZoomInKey(true);
    Step(40, 0.25f); // 10 s at 500..1000 a second: well past the minimum
    EXPECT_EQ(View().mZoomDistance, 500.0f);
    EXPECT_EQ(View().mZoomRatio, 1.0f);
    // The marker scales follow the zoom: at the minimum they are the minimum scales.
    qvtest::ExpectVectorNear(widget->mWaypointScale, 1.0, 1.0, 1.0);
    EXPECT_FLOAT_EQ(widget->mConnectorScale, 2.5f);
    widget->OnZoomInKey(false);
    widget->OnZoomOutKey(true);
    Step(40, 0.25f);
    EXPECT_EQ(View().mZoomDistance, 4000.0f);
    EXPECT_FLOAT_EQ(View().mZoomRatio, 8.0f);
    qvtest::ExpectVectorNear(widget->mWaypointScale, 2.5, 2.5, 2.5);
    qvtest::ExpectVectorNear(widget->mIconScale, 2.5, 2.5, 2.5);
    EXPECT_FLOAT_EQ(widget->mConnectorScale, 6.0f);
}

TEST_F(PlanMapCameraTest, YawWrapsAtZeroAndTwoPi) {
    ASSERT_NE(widget, nullptr);
    struct Case {
        const char* name;
        void (MEPlanMapWidget::*key)(bool);
        float startYaw;
        double expected;
    };
    // One frame of 0.25 s at the turn start speed 0.785 turns by 0.19625.
    const Case cases[] = {
        {"Q across 0", &MEPlanMapWidget::OnTurnLeftKey, 0.1f, 0.1 - 0.19625 + 2.0 * kPi},
        {"E across 2 pi", &MEPlanMapWidget::OnTurnRightKey, 6.2f, 6.2 + 0.19625 - 2.0 * kPi},
        {"E inside the range", &MEPlanMapWidget::OnTurnRightKey, 1.0f, 1.0 + 0.19625},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View().mYaw = c.startYaw;
        (widget->*c.key)(true);
        Step(1, 0.25f);
        (widget->*c.key)(false);
        EXPECT_NEAR(View().mYaw, c.expected, 1e-5);
        EXPECT_GE(View().mYaw, 0.0f);
        EXPECT_LE(View().mYaw, 2.0 * kPi);
    }
}

TEST_F(PlanMapCameraTest, TiltStaysWithinOneAndSixtyDegrees) {
    ASSERT_NE(widget, nullptr);
    widget->OnTiltDownKey(true);
    Step(10, 0.25f);
    EXPECT_NEAR(View().mTilt, kPi / 180.0, 1e-6);
    widget->OnTiltUpKey(true); // clears the tilt-down bit
    EXPECT_FALSE(View().IsKeyHeld(PlanMapCamera::TiltDownKey));
    Step(10, 0.25f);
    EXPECT_NEAR(View().mTilt, kPi / 3.0, 1e-6);
    // normalise(0, 1, -tan 60) = (0, 1/2, -sqrt(3)/2)
    qvtest::ExpectVectorNear(View().mBaseDirection, 0.0, 0.5, -std::sqrt(3.0) / 2.0, 1e-5);
}

TEST_F(PlanMapCameraTest, PanSpeedIs600ThenRises120ASecondAfterOneSecondUpTo1200) {
    ASSERT_NE(widget, nullptr);
    widget->OnForwardKey(true);
    // Frames of 0.25 s: the fourth brings the held time to 1 s and adds 0.25 x 120.
    struct Row {
        int frames;
        float speed;
    };
    const Row rows[] = {{1, 600.0f},  {3, 600.0f},   {4, 630.0f},  {5, 660.0f},
                        {13, 900.0f}, {23, 1200.0f}, {40, 1200.0f}};
    int done = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frames);
        Step(row.frames - done, 0.25f);
        done = row.frames;
        EXPECT_FLOAT_EQ(View().mMoveSpeed, row.speed);
    }
    widget->OnForwardKey(false);
    widget->OnForwardKey(true);
    EXPECT_FLOAT_EQ(View().mMoveSpeed, 600.0f);
    EXPECT_EQ(View().mHeldTime, 0.0f);
    // One frame forward at yaw 0: 0.25 s x zoom ratio 4 x 600 = 600 along +z, the ground
    // direction from the eye towards the target.
    const Vector3 before = View().mTarget;
    Step(1, 0.25f);
    qvtest::ExpectVectorNear(View().mTarget - before, 0.0, 0.0, 600.0, 1e-2);
    widget->OnForwardKey(false);
    widget->OnLeftKey(true);
    const Vector3 sideStart = View().mTarget;
    Step(1, 0.25f);
    // Left is (-f.z, 0, f.x) = (-1, 0, 0).
    qvtest::ExpectVectorNear(View().mTarget - sideStart, -600.0, 0.0, 0.0, 1e-2);
}

TEST_F(PlanMapCameraTest, EveryGlideLastsOneFifthOfASecondAndAGlideToTheTargetDoesNothing) {
    ASSERT_NE(widget, nullptr);
    for (const float length : {1000.0f, 10.0f, 0.5f}) {
        SCOPED_TRACE(length);
        const Vector3 start = View().mTarget;
        const Vector3 goal = start + Vector3(length * 0.6f, 0.0f, length * 0.8f);
        widget->GlideTo(goal);
        ASSERT_TRUE(View().mGliding);
        Step(3, 0.05f);
        EXPECT_TRUE(View().mGliding) << "after 0.15 s";
        // The target's coordinates are some hundreds: float steps of about 1e-4 add up.
        qvtest::ExpectVectorNear(View().mTarget - start, length * 0.6 * 0.75, 0.0, length * 0.8 * 0.75,
                                 std::max(length * 1e-4, 1e-3));
        Step(1, 0.05f);
        EXPECT_FALSE(View().mGliding) << "after 0.2 s";
        qvtest::ExpectVectorNear(View().mTarget, goal.x, goal.y, goal.z, 1e-3);
    }
    const Vector3 here = View().mTarget;
    widget->GlideTo(here);
    EXPECT_FALSE(View().mGliding);
    Step(2, 0.05f);
    EXPECT_EQ(View().mTarget.x, here.x);
    EXPECT_EQ(View().mTarget.z, here.z);
}

TEST_F(PlanMapCameraTest, LevelUpGlidesToTheNextLevelsHeightAndCommitsItAtTheEnd) {
    ASSERT_NE(widget, nullptr);
    PlanMapLevelSet& levels = widget->GetLevelSet();
    const int32_t count = levels.GetLevelCount();
    ASSERT_EQ(count, 3) << "levels at heights 0, 300 and 600";
    for (int32_t i = 1; i < count; ++i) {
        SCOPED_TRACE(i);
        widget->LevelUp();
        EXPECT_TRUE(View().mGliding);
        Step(3, 0.05f);
        EXPECT_EQ(levels.GetCurrent(), levels.GetLevel(i - 1)) << "the level changes when the glide ends";
        EXPECT_NEAR(View().mTarget.y, 300.0f * (static_cast<float>(i) - 0.25f), 1e-2);
        Step(1, 0.05f);
        EXPECT_FALSE(View().mGliding);
        EXPECT_EQ(levels.GetCurrent(), levels.GetLevel(i));
        EXPECT_NEAR(View().mTarget.y, 300.0f * static_cast<float>(i), 1e-3);
    }
    // Up again at the top: a glide by 0 that keeps the top level.
    widget->LevelUp();
    Step(1, 0.05f);
    EXPECT_FALSE(View().mGliding);
    EXPECT_EQ(levels.GetCurrent(), levels.GetLevel(count - 1));
    EXPECT_NEAR(View().mTarget.y, 600.0f, 1e-3);
    // Down to the first level by its number.
    widget->GoToLevel(levels.GetLevel(0)->mLevelNumber);
    Step(4, 0.05f);
    EXPECT_EQ(levels.GetCurrent(), levels.GetLevel(0));
    EXPECT_NEAR(View().mTarget.y, 0.0f, 1e-3);
    // A level number no level has leaves the view where it is.
    const Vector3 here = View().mTarget;
    widget->MoveViewTo(Vector3(10.0f, 0.0f, 10.0f), 12345.0f);
    Step(5, 0.05f);
    qvtest::ExpectVectorNear(View().mTarget, here.x, here.y, here.z);
}

TEST_F(PlanMapCameraTest, ToggleViewThereAndBackKeepsTheTarget) {
    ASSERT_NE(widget, nullptr);
    const Vector3 target = View().mTarget;
    const float yaw = 0.7f;
    View().mYaw = yaw;
    widget->PlaceCamera();
    widget->ToggleView();
    ASSERT_TRUE(widget->Is3D());
    // The 3D view looks along the plan view's line of sight from the same eye.
    Vector3 forward;
    View().mLookRotation.Rotate(forward, Vector3::UnitX);
    const Vector3 sight = (target - View().mEye) / std::sqrt((target - View().mEye).LengthSquared());
    qvtest::ExpectVectorNear(forward, sight.x, sight.y, sight.z, 1e-4);
    widget->ToggleView();
    ASSERT_FALSE(widget->Is3D());
    // The line of sight meets the level where the target was.
    qvtest::ExpectVectorNear(View().mTarget, target.x, target.y, target.z, 0.05);
    EXPECT_NEAR(View().mYaw, yaw, 1e-4);

    // A level look has no ground point: the target stays exactly.
    widget->ToggleView();
    View().mLookPitch = 0.0f;
    View().mLookYaw = 0.3f;
    View().MouseLook(0, 0, false);
    const Vector3 kept = View().mTarget;
    widget->ToggleView();
    EXPECT_EQ(View().mTarget.x, kept.x);
    EXPECT_EQ(View().mTarget.y, kept.y);
    EXPECT_EQ(View().mTarget.z, kept.z);
}

TEST_F(PlanMapCameraTest, TheSelectedPointBlinksEvery500Milliseconds) {
    ASSERT_NE(widget, nullptr);
    MEPlanMapPath path;
    widget->SetCurrentPath(&path);
    widget->SetPointMode(MEPlanMap::PathPoints);
    widget->UseGreenPathIcons();
    MEPlanMapPoint* p = widget->InsertPoint(Vector3(100.0f, 10.0f, 100.0f), 0.0f, false);
    ASSERT_NE(p, nullptr);
    const MEPlanMapModel& marker = *p->mMarker.mModel;
    const bool shownFirst = marker.mHidden;
    struct Tick {
        uint32_t now;
        bool hidden;
    };
    // The state flips at the first frame past each deadline: 1, then 502, then 1003.
    const Tick ticks[] = {{1, !shownFirst},   {300, !shownFirst},  {501, !shownFirst}, {502, shownFirst},
                          {1000, shownFirst}, {1003, !shownFirst}, {1400, !shownFirst}};
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.now);
        clock.now = t.now;
        widget->Render();
        EXPECT_EQ(marker.mHidden, t.hidden);
    }
    DeletePathPoints(path);
}

TEST_F(PlanMapCameraTest, TheSelectedPointNearTheEdgeIsFollowedOnceWhenAsked) {
    ASSERT_NE(widget, nullptr);
    MEPlanMapPath path;
    widget->SetCurrentPath(&path);
    widget->SetPointMode(MEPlanMap::PathPoints);
    widget->UseGreenPathIcons();
    MEPlanMapPoint* p = widget->InsertPoint(Vector3(600.0f, 10.0f, 200.0f), 0.0f, false);
    ASSERT_NE(p, nullptr);
    // Over the level's middle and on screen well inside the margins: nothing moves.
    Step(6, 0.05f);
    const Vector3 still = View().mTarget;
    widget->mFollowSelected = true;
    Step(1, 0.05f);
    EXPECT_FALSE(View().mGliding);
    EXPECT_FALSE(widget->mFollowSelected);
    qvtest::ExpectVectorNear(View().mTarget, still.x, still.y, still.z);
    // Far off to one side: the follow glides to it.
    View().mTarget = View().mTarget + Vector3(1500.0f, 0.0f, 0.0f);
    widget->PlaceCamera();
    widget->mFollowSelected = true;
    Step(1, 0.05f);
    EXPECT_TRUE(View().mGliding);
    Step(4, 0.05f);
    const Vector3 m = p->mMarker.mModel->mPosition;
    qvtest::ExpectVectorNear(View().mTarget, m.x, m.y, m.z, 1e-2);
    DeletePathPoints(path);
}

TEST_F(PlanMapCameraTest, ScreenPointsAndWorldPointsProjectBothWays) {
    ASSERT_NE(widget, nullptr);
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(View().WorldToScreen(View().mTarget, x, y));
    // The target is at the centre of the 640 x 480 view.
    EXPECT_NEAR(x, 320.5, 0.01);
    EXPECT_NEAR(y, 240.5, 0.01);
    for (const Vector3 floor : {Vector3(100.0f, 0.0f, 100.0f), Vector3(1100.0f, 0.0f, 350.0f)}) {
        SCOPED_TRACE(floor);
        ASSERT_TRUE(View().WorldToScreen(floor, x, y));
        Vector3 back;
        ASSERT_TRUE(View().ScreenToHorizontalPlane(x, y, 0.0f, back));
        qvtest::ExpectVectorNear(back, floor.x, floor.y, floor.z, 0.05);
    }
    // Behind the eye nothing projects.
    EXPECT_FALSE(View().WorldToScreen(View().mEye + (View().mEye - View().mTarget), x, y));
}

TEST(PlanMapCameraSettings, AZeroMinimumZoomGivesRatioOneAndAnEmptyRangeGivesTheMinimumScales) {
    PlanMapContext context;
    PlanMapLevelSet levels(context);
    struct Case {
        const char* name;
        float minimum, maximum, zoom;
        float ratio, fraction;
    };
    const Case cases[] = {
        {"minimum 0", 0.0f, 4000.0f, 2000.0f, 1.0f, 0.5f},
        {"negative minimum", -10.0f, 4000.0f, 2000.0f, 1.0f, 2010.0f / 4010.0f},
        {"empty range", 500.0f, 500.0f, 500.0f, 1.0f, 0.0f},
        {"ordinary", 500.0f, 4000.0f, 2000.0f, 4.0f, 1500.0f / 3500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanMapViewSettings settings;
        settings.minimumZoom = c.minimum;
        settings.maximumZoom = c.maximum;
        settings.initialZoom = c.zoom;
        PlanMapCamera view(levels, settings);
        view.Reset();
        EXPECT_FLOAT_EQ(view.mZoomRatio, c.ratio);
        EXPECT_FLOAT_EQ(view.ZoomFraction(), c.fraction);
        EXPECT_TRUE(std::isfinite(view.mEye.x) && std::isfinite(view.mEye.y));
        view.OnKey(PlanMapCamera::ZoomInKey, true);
        view.Update(0.25f, nullptr);
        EXPECT_TRUE(std::isfinite(view.mZoomRatio));
    }
}
