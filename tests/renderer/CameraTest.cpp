/*
 * Tests a camera's view frustum, its stack of clipping planes with a per-slot switch used during
 * culling, and its mapping from screen points to rays. It also tests what the camera hands to a
 * started recording renderer, that renderer's light manager and a deferred draw queue. AxisCamera
 * sets up a look-at camera whose planes can be checked by hand, and Side evaluates a plane at a
 * point, positive on the side the frustum keeps. CullSphere switches off the slots whose plane
 * wholly holds a sphere and records them in a marks array, which RestoreClipPlanes uses to switch
 * them back. Pushes and pops of clip planes must pair up, even when a push is refused.
 */
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/maths/BoundingSphere.h"
#include "renderer/Camera.h"
#include "renderer/DeferredDrawQueue.h"
#include "renderer/Light.h"
#include "renderer/LightManager.h"
#include "renderer/TransformState.h"
#include "tests/support/render/RecordingDevice.h"

namespace {

using Vec3 = Eigen::Vector3d;

Vec3 E3(const Vector3& v) {
    return Vec3(v.x, v.y, v.z);
}

double Side(const Plane& p, const Vec3& point) {
    // Evaluates the plane equation n·p + d, which is 0 on the plane and positive inside.
    return E3(p.normal).dot(point) + p.d;
}

// At the origin looking along +x with y up, 90 degrees wide, aspect 4/3, near 1, far 100.
Camera& AxisCamera(Camera& camera) {
    // An mLookAt of 1 has Update aim the camera from mPosition at mTarget, with mUp as the up
    // direction.
    camera.mLookAt = 1;
    camera.mPosition = Vector3(0, 0, 0);
    camera.mTarget = Vector3(100, 0, 0);
    camera.mUp = Vector3(0, 1, 0);
    camera.mNear = 1;
    camera.mFar = 100;
    camera.mViewport[0] = 0;
    camera.mViewport[1] = 639;
    camera.mViewport[2] = 0;
    camera.mViewport[3] = 479;
    camera.Update();
    return camera;
}

TEST(Camera, FrustumPlanesOfAnAxisCameraAreTheHandComputedOnes) {
    Camera camera;
    AxisCamera(camera);
    // X = Y x Z = (0, 1, 0) x (-1, 0, 0) = (0, 0, 1); t = 1, t / aspect = 0.75.
    const double r = std::sqrt(0.5);
    struct Expected {
        Vec3 normal;
        double d;
    };
    // Slot 0 contains the edge ray F - X = (1, 0, -1) and slot 1 contains F + X. Slot 2 contains
    // the top ray F + 0.75Y = (1, 0.75, 0), whose normal (0.75, -1) scaled to unit length is (0.6,
    // -0.8, 0). Near is x = 1 and far is x = 100, each facing inward.
    const Expected expected[6] = {{Vec3(r, 0, r), 0},     {Vec3(r, 0, -r), 0}, {Vec3(0.6, -0.8, 0), 0},
                                  {Vec3(0.6, 0.8, 0), 0}, {Vec3(1, 0, 0), -1}, {Vec3(-1, 0, 0), 100}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const Plane& p = camera.FrustumPlane(i);
        EXPECT_NEAR((E3(p.normal) - expected[i].normal).norm(), 0, 1e-5);
        EXPECT_NEAR(p.d, expected[i].d, 1e-4);
        // GetPlane returns the address of the same slot's plane.
        EXPECT_EQ(camera.GetPlane(i), &camera.FrustumPlane(i));
    }
    EXPECT_FLOAT_EQ(camera.mWindowLeft, -1.0f);
    EXPECT_FLOAT_EQ(camera.mWindowTop, 0.75f);
    EXPECT_NEAR(E3(camera.mSideAxis).dot(Vec3(0, 0, 1)), 1, 1e-6);
}

TEST(Camera, FrustumOfAnyOrientationHoldsItsCornerRaysOnItsSidePlanes) {
    std::mt19937 rng(11);
    std::normal_distribution<double> g;
    std::uniform_real_distribution<double> u(0, 1);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        Camera camera;
        // Four normal deviates, once normalised, give a uniformly random rotation.
        Eigen::Quaterniond q(g(rng), g(rng), g(rng), g(rng));
        q.normalize();
        camera.mOrientation = Quaternion(float(q.x()), float(q.y()), float(q.z()), float(q.w()));
        camera.mPosition = Vector3(float(10 * g(rng)), float(10 * g(rng)), float(10 * g(rng)));
        camera.mFieldOfView = float(0.5 + 2 * u(rng));
        camera.mAspect = float(0.75 + u(rng));
        camera.mNear = 2;
        camera.mFar = 300;
        camera.Update();
        // Forward is the orientation turning +x; up is it turning the camera's up (0, 0, 1).
        const Vec3 F = q * Vec3(1, 0, 0), Y = q * Vec3(0, 0, 1), Z = -F, X = Y.cross(Z);
        const Vec3 eye = E3(camera.mPosition);
        const double t = std::tan(camera.mFieldOfView / 2.0), tv = t / camera.mAspect;
        // Window corners at distance k along the view: each lies on its two side planes.
        for (double k : {3.0, 50.0}) {
            // The tolerance scales with k, the distance from the eye.
            const Vec3 topLeft = eye + k * (F + t * X + tv * Y);
            const Vec3 bottomRight = eye + k * (F - t * X - tv * Y);
            EXPECT_NEAR(Side(camera.FrustumPlane(0), bottomRight), 0, 1e-3 * k);
            EXPECT_NEAR(Side(camera.FrustumPlane(1), topLeft), 0, 1e-3 * k);
            EXPECT_NEAR(Side(camera.FrustumPlane(2), topLeft), 0, 1e-3 * k);
            EXPECT_NEAR(Side(camera.FrustumPlane(0), eye + k * (F - t * X)), 0, 1e-3 * k);
            EXPECT_NEAR(Side(camera.FrustumPlane(3), bottomRight), 0, 1e-3 * k);
        }
        EXPECT_NEAR(Side(camera.FrustumPlane(4), eye + 2 * F), 0, 1e-3);
        EXPECT_NEAR(Side(camera.FrustumPlane(5), eye + 300 * F), 0, 1e-2);
        // A point in the middle of the frustum is inside all six; one behind the eye is not.
        for (int i = 0; i < 6; ++i) {
            // A point 100 units along the view lies between near at 2 and far at 300 and on the
            // axis, so it is inside every plane.
            EXPECT_GT(Side(camera.FrustumPlane(i), eye + 100 * F), 0) << i;
            EXPECT_NEAR(E3(camera.FrustumPlane(i).normal).norm(), 1, 1e-5) << i;
        }
        EXPECT_LT(Side(camera.FrustumPlane(4), eye - F), 0);
    }
}

TEST(Camera, CullSphereCullsTouchingSpheresAndSwitchesOffPlanesThatHoldThem) {
    Camera camera;
    AxisCamera(camera);
    // An exact plane x = 10 on top of the frustum (slot 6), tested first.
    Plane wall(Vector3(1, 0, 0), -10);
    // The normal +x with d = -10 keeps x ≥ 10, and the pushed plane takes slot 6.
    camera.PushClipPlane(&wall);
    struct Case {
        const char* name;
        Vec3 centre;
        double radius;
        bool culled;
        std::vector<int> marked;
    };
    // A sphere is culled at s ≤ -r and held at s ≥ r. In the second case the wall gives 11 - 10 =
    // 1 = r, so it holds, while slot 1 gives √0.5 × (11 - 10) ≈ 0.71 < 1, so that plane straddles
    // and stays on. In the last case the wall is switched off before the far plane, at 100 - 200 =
    // -100, culls, and the wall's mark remains.
    const Case cases[] = {
        {"touching the wall from outside (s = -r)", Vec3(9, 0, 0), 1, true, {}},
        {"touching the wall from inside (s = r)", Vec3(11, 0, 10), 1, false, {6, 5, 4, 0, 2, 3}},
        {"inside every plane", Vec3(50, 0, 0), 1, false, {6, 5, 4, 3, 2, 1, 0}},
        {"straddling every plane", Vec3(50, 0, 0), 1000, false, {}},
        {"beyond the far plane, after the wall went off", Vec3(200, 0, 0), 1, true, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // There is one mark per slot of the 16-slot stack, and marks must start at zero.
        uint8_t marks[16] = {};
        const BoundingSphere sphere(Vector3(float(c.centre.x()), float(c.centre.y()), float(c.centre.z())),
                                    float(c.radius));
        EXPECT_EQ(camera.CullSphere(sphere, marks), c.culled);
        for (int i = 0; i < 16; ++i) {
            const bool expected = std::find(c.marked.begin(), c.marked.end(), i) != c.marked.end();
            EXPECT_EQ(marks[i], expected ? 1 : 0) << i;
            EXPECT_EQ(camera.mPlaneEnabled[i], expected ? 0 : 1) << i;
        }
        // Seven slots were on: the six frustum planes and the wall.
        EXPECT_EQ(camera.mEnabledCount, 7u - c.marked.size());
        // Restore switches each marked slot back on and clears its mark, so the array is ready for
        // the next cull.
        camera.RestoreClipPlanes(marks);
        EXPECT_EQ(camera.mEnabledCount, 7u);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(marks[i], 0);
            EXPECT_EQ(camera.mPlaneEnabled[i], 1);
        }
    }
    EXPECT_EQ(camera.PopClipPlane(), &wall);
}

TEST(Camera, CullSphereSkipsAPlaneThatIsSwitchedOff) {
    Camera camera;
    AxisCamera(camera);
    uint8_t marks[16] = {};
    const BoundingSphere behind(Vector3(-10, 0, 0), 1);
    // A slot switched off by hand needs the enabled count kept in step with it.
    camera.mPlaneEnabled[4] = 0;
    camera.mEnabledCount = 5;
    // With the near plane off, the side planes still see the sphere behind the eye.
    EXPECT_TRUE(camera.CullSphere(behind, marks));
    // Slot 5 holds the sphere (100 + 10 = 110) and is switched off, slot 4 is skipped, then slot 3
    // gives 0.6 × -10 = -6 ≤ -1 and culls. The restore turns slot 5 back on, returning the count
    // to 5.
    camera.RestoreClipPlanes(marks);
    EXPECT_EQ(camera.mEnabledCount, 5u);
    // With the side planes off as well, only the far plane is left, and it holds the sphere.
    for (int i : {0, 1, 2, 3})
        camera.mPlaneEnabled[i] = 0;
    camera.mEnabledCount = 1;
    // Far is the only plane on and 110 ≥ 1 holds the sphere, so nothing culls and the count falls
    // to 0.
    EXPECT_FALSE(camera.CullSphere(behind, marks));
    EXPECT_EQ(marks[5], 1);
    EXPECT_EQ(camera.mEnabledCount, 0u);
    camera.RestoreClipPlanes(marks);
    EXPECT_EQ(camera.mEnabledCount, 1u);
}

TEST(Camera, RestoreAfterACullSwitchesBackExactlyTheHigherSlotsItSwitchedOff) {
    Camera camera;
    AxisCamera(camera);
    // Slots 5 (far) and 4 (near) hold the sphere; slot 3 (bottom) has it wholly outside.
    uint8_t marks[16] = {};
    const BoundingSphere below(Vector3(50, -60, 0), 1);
    // Far gives 100 - 50 = 50 and near 50 - 1 = 49, so both hold the sphere. Bottom gives 0.6 × 50
    // + 0.8 × -60 = -18, which culls before slots 2 to 0 are tested.
    EXPECT_TRUE(camera.CullSphere(below, marks));
    const uint8_t expectedMarks[16] = {0, 0, 0, 0, 1, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(marks[i], expectedMarks[i]) << i;
    EXPECT_EQ(camera.mEnabledCount, 4u);
    camera.RestoreClipPlanes(marks);
    EXPECT_EQ(camera.mEnabledCount, 6u);
    EXPECT_EQ(camera.mPlaneEnabled[4], 1);
    EXPECT_EQ(camera.mPlaneEnabled[5], 1);
}

TEST(Camera, ScreenToRayAtTheCornersGivesTheWindowCorners) {
    Camera camera;
    AxisCamera(camera);
    const Vec3 F(1, 0, 0), X(0, 0, 1), Y(0, 1, 0);
    const double t = 1, tv = 0.75;
    struct Case {
        float x, y;
        Vec3 ray;
    };
    const Case cases[] = {{0, 0, F + t * X + tv * Y},
                          {640, 480, F - t * X - tv * Y},
                          {320, 240, F},
                          {0, 480, F + t * X - tv * Y}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Vector3 ray;
        // Screen x 0 maps to the +X side and screen y 0 to +Y. The far corner is 640, 480, one
        // past the last viewport pixel, and each ray has a forward component of 1.
        camera.ScreenToRay(c.x, c.y, ray);
        EXPECT_NEAR((E3(ray) - c.ray).norm(), 0, 1e-5);
    }
}

TEST(Camera, PushedPlanesAreEnabledAndPopInReverseOrder) {
    Camera camera;
    AxisCamera(camera);
    Plane a(Vector3(0, 1, 0), 0), b(Vector3(0, -1, 0), 0);
    EXPECT_TRUE(camera.PushClipPlane(&a));
    EXPECT_TRUE(camera.PushClipPlane(&b));
    EXPECT_EQ(camera.mPlaneCount, 8u);
    EXPECT_EQ(camera.mEnabledCount, 8u);
    // A pop of a slot switched off leaves the enabled count alone.
    camera.mPlaneEnabled[7] = 0;
    camera.mEnabledCount = 7;
    EXPECT_EQ(camera.PopClipPlane(), &b);
    EXPECT_EQ(camera.mEnabledCount, 7u);
    EXPECT_EQ(camera.PopClipPlane(), &a);
    EXPECT_EQ(camera.mEnabledCount, 6u);
    EXPECT_EQ(camera.mPlaneCount, 6u);
    // Never below the camera's own planes.
    EXPECT_EQ(camera.PopClipPlane(), nullptr);
    EXPECT_EQ(camera.mPlaneCount, 6u);
    EXPECT_EQ(camera.mEnabledCount, 6u);
}

TEST(Camera, PortalWalkDeeperThanTheStackIsRefusedAndStaysBalanced) {
    Camera camera;
    AxisCamera(camera);
    // Four planes per portal depth, three depths: 6 + 12 = 18 slots wanted, 16 held.
    std::vector<Plane> planes(12, Plane(Vector3(0, 1, 0), 5));
    std::vector<bool> accepted;
    for (Plane& p : planes)
        accepted.push_back(camera.PushClipPlane(&p));
    // The six frustum slots plus ten pushes fill all 16 slots, so the last two pushes are refused.
    EXPECT_EQ(std::count(accepted.begin(), accepted.end(), true), 10);
    EXPECT_FALSE(accepted[10]);
    EXPECT_FALSE(accepted[11]);
    EXPECT_EQ(camera.mPlaneCount, 16u);
    EXPECT_EQ(camera.mEnabledCount, 16u);
    // Culling and applying only ever see the 16 slots.
    uint8_t marks[16] = {};
    EXPECT_FALSE(camera.CullSphere(BoundingSphere(Vector3(50, 0, 0), 1), marks));
    camera.RestoreClipPlanes(marks);
    // Pops undo the refused pushes first: the first two pops answer nullptr and leave the 16 slots
    // in place. Only then do planes 9 down to 0 come off, so a walk that pushes and pops in pairs
    // stays balanced.
    for (int i = 11; i >= 0; --i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(camera.PopClipPlane(), accepted[i] ? &planes[i] : nullptr);
    }
    EXPECT_EQ(camera.mPlaneCount, 6u);
    EXPECT_EQ(camera.mEnabledCount, 6u);
    // The stack works again after the walk.
    Plane again(Vector3(1, 0, 0), 0);
    EXPECT_TRUE(camera.PushClipPlane(&again));
    EXPECT_EQ(camera.PopClipPlane(), &again);
}

class CameraWithRenderer : public ::testing::Test {
protected:
    // Each test starts the recording renderer first, since the camera's Apply, clip-plane and
    // light calls are checked through it.
    void SetUp() override { mRenderer.Start(); }
    recording::RecordingRenderer mRenderer;
};

TEST_F(CameraWithRenderer, ApplyHandsTheViewToTheRendererAndBecomesCurrent) {
    Camera camera;
    AxisCamera(camera);
    camera.mPosition = Vector3(1, 2, 3);
    camera.mTarget = Vector3(101, 2, 3);
    camera.Apply();
    EXPECT_EQ(mRenderer.GetCurrentCamera(), &camera);
    const TransformState& state = *mRenderer.GetTransformState();
    EXPECT_FLOAT_EQ(state.mEye.x, 1.0f);
    // The view point is the eye plus one unit along the view, 1 + 1 = 2, and the back axis is the
    // view reversed.
    EXPECT_NEAR(state.mViewPoint.x, 2.0f, 1e-5);
    EXPECT_NEAR(state.mBackAxis.x, -1.0f, 1e-5);
    EXPECT_FLOAT_EQ(state.mWindowTop, 0.75f);
    EXPECT_FLOAT_EQ(state.mFar, 100.0f);
    // For the 0 to 639 viewport this is (639 - 0.5) × 0.5 + 0.25 = 319.5.
    EXPECT_FLOAT_EQ(state.mCentreX, 0 + (639 - 0.5f) * 0.5f + 0.25f);
}

TEST_F(CameraWithRenderer, ApplyClipPlanesHandsOnTheEnabledPlanesInSlotOrder) {
    Camera camera;
    AxisCamera(camera);
    camera.Apply();
    Plane pushed(Vector3(0, 1, 0), 7);
    camera.PushClipPlane(&pushed);
    camera.mPlaneEnabled[1] = 0;
    camera.mPlaneEnabled[4] = 0;
    camera.mEnabledCount = 5;
    camera.ApplyClipPlanes();
    GeometryPipeline& pipeline = *mRenderer.GetGeometryPipeline();
    ASSERT_EQ(pipeline.ClipPlaneCount(), 5u);
    // With slots 1 and 4 off, the five enabled slots are handed on in slot order, the pushed slot
    // 6 last. With near (slot 4) off, the pipeline reports no near plane.
    const int slots[5] = {0, 2, 3, 5, 6};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Plane& want = *camera.GetPlane(slots[i]);
        EXPECT_NEAR((E3(pipeline.ClipPlane(i).normal) - E3(want.normal)).norm(), 0, 1e-6);
        EXPECT_FLOAT_EQ(pipeline.ClipPlane(i).d, want.d);
    }
    EXPECT_FALSE(pipeline.HasNearPlane());
    // Inside every plane: no plane at all.
    uint8_t marks[16] = {};
    camera.mPlaneEnabled[1] = 1;
    camera.mPlaneEnabled[4] = 1;
    camera.mEnabledCount = 7;
    pushed = Plane(Vector3(1, 0, 0), 0);
    // Every plane holds this sphere, so the cull switches all seven slots off and nothing is left
    // to hand on.
    EXPECT_FALSE(camera.CullSphere(BoundingSphere(Vector3(50, 0, 0), 1), marks));
    camera.ApplyClipPlanes();
    EXPECT_EQ(pipeline.ClipPlaneCount(), 0u);
    camera.RestoreClipPlanes(marks);
    EXPECT_EQ(camera.PopClipPlane(), &pushed);
}

TEST_F(CameraWithRenderer, PushAndPopLightSwitchTheManagersCopies) {
    Camera camera;
    Light first;
    Light second;
    second.mMonochrome = 1;
    camera.PushLight(&first);
    camera.PushLight(&second);
    LightManager& manager = *mRenderer.GetLightManager();
    EXPECT_EQ(camera.LightCount(), 2u);
    // Lights are counted by mMonochrome: first counts as coloured and second as monochrome.
    EXPECT_EQ(manager.ColouredCount(), 1u);
    EXPECT_EQ(manager.MonochromeCount(), 1u);
    // Pop returns the most recent light and takes it out of the matching count.
    EXPECT_EQ(camera.PopLight(), &second);
    EXPECT_EQ(manager.MonochromeCount(), 0u);
    EXPECT_EQ(manager.ColouredCount(), 1u);
    EXPECT_EQ(camera.PopLight(), &first);
    EXPECT_EQ(manager.ColouredCount(), 0u);
    EXPECT_EQ(camera.PopLight(), nullptr);
    EXPECT_EQ(camera.LightCount(), 0u);
}

// Notes what the camera hands to its queue.
class NotingQueue : public DeferredDrawQueue {
public:
    void Clear() override { mCalls.push_back("Clear"); }
    bool AddWithMatrix(Camera& camera, Drawable& part, const float matrix[16],
                       RenderStateManager& states) override {
        // Notes matrix elements 3 and 15, so the log shows which matrix arrived.
        mCalls.push_back("AddWithMatrix " + std::to_string(matrix[3]) + " " + std::to_string(matrix[15]));
        mCamera = &camera;
        mPart = &part;
        mStates = &states;
        // mAnswer lets a test choose what the camera gets back.
        return mAnswer;
    }
    bool AddWithTransform(Camera& camera, Drawable& part, const Vector3& position, const float rotation[9],
                          float scale, RenderStateManager& states) override {
        mCalls.push_back("AddWithTransform " + std::to_string(position.y) + " " +
                         std::to_string(rotation[1]) + " " + std::to_string(scale));
        mCamera = &camera;
        mPart = &part;
        mStates = &states;
        return mAnswer;
    }
    void Flush(Camera& camera) override {
        mCalls.push_back("Flush");
        mCamera = &camera;
    }

    std::vector<std::string> mCalls;
    Camera* mCamera = nullptr;
    Drawable* mPart = nullptr;
    RenderStateManager* mStates = nullptr;
    bool mAnswer = true;
};

TEST(Camera, DeferredDrawsAreHandedToTheQueueWithThePlacementAndTheFrameStates) {
    NotingQueue fallback;
    DeferredDrawQueue::SetDefault(&fallback);
    // The camera takes the default queue when it is built. Clearing the default afterwards leaves
    // the camera's queue in place, and deferring starts switched off.
    Camera camera;
    DeferredDrawQueue::SetDefault(nullptr);
    EXPECT_EQ(camera.mDrawQueue, &fallback);
    EXPECT_EQ(camera.mDeferDrawing, 0);

    NotingQueue queue;
    camera.mDrawQueue = &queue;
    // The queue never looks inside the part: any address stands for one.
    alignas(8) char storage[8];
    Drawable& part = *reinterpret_cast<Drawable*>(storage);
    DrawPlacement placement;
    placement.mPosition = Vector3(1, 2, 3);
    placement.mRotation[1] = 0.5f;
    placement.mScale = 4;
    placement.mMatrix[3] = 9;
    // A placement left in its default mode goes by transform: position y 2, rotation element 1 of
    // 0.5 and scale 4 reach the queue, and the queue's true comes back.
    EXPECT_TRUE(camera.DeferDraw(part, &placement));
    placement.mMode = DrawPlacement::kByMatrix;
    queue.mAnswer = false;
    // By matrix, the queue's false is passed back, and element 15 arrives as 1 from the
    // placement's own matrix.
    EXPECT_FALSE(camera.DeferDraw(part, &placement));
    placement.mMode = 2;
    // An unknown mode and a null placement are refused without calling the queue, as the log
    // shows.
    EXPECT_FALSE(camera.DeferDraw(part, &placement));
    EXPECT_FALSE(camera.DeferDraw(part, nullptr));
    camera.ClearDeferred();
    camera.FlushDeferred();
    const std::vector<std::string> expected = {"AddWithTransform 2.000000 0.500000 4.000000",
                                               "AddWithMatrix 9.000000 1.000000", "Clear", "Flush"};
    EXPECT_EQ(queue.mCalls, expected);
    EXPECT_EQ(queue.mCamera, &camera);
    EXPECT_EQ(queue.mPart, &part);
    EXPECT_EQ(queue.mStates, &camera.GetRenderState());

    camera.mDrawQueue = nullptr;
    // With no queue, the calls reach nothing and the old queue's log stays at four entries.
    EXPECT_FALSE(camera.DeferDraw(part, &placement));
    camera.ClearDeferred();
    camera.FlushDeferred();
    EXPECT_EQ(queue.mCalls.size(), 4u);
}

} // namespace
