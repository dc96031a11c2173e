/*
 * Checks TransformState's camera and world transforms against an independent double-precision
 * model built with Eigen. TestCamera::Apply hands a camera to SetCamera, and its ProjView and
 * Project rebuild the view and projection matrices and the viewport mapping. That lets
 * ProjectPoint be compared point by point, on the axis camera and on random cameras. Further tests
 * check several things: the composite a recording driver receives after SetWorldTransform, the
 * world, inverse and transpose kept by SetWorldMatrix, and the results for a singular world, a
 * point in the eye plane and a zero-width view window.
 */
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <random>

#include "renderer/PrimitiveDriver.h"
#include "renderer/TransformState.h"
#include "tests/support/render/RecordingDevice.h"

namespace {

using Mat = Eigen::Matrix4d;
using Vec3 = Eigen::Vector3d;
using Vec4 = Eigen::Vector4d;

Vector3 V(const Vec3& v) {
    // Narrows to the float vector the state takes.
    return Vector3(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
}

// A camera as the renderer's camera sets one up: the window centre one unit ahead of the eye,
// the back axis opposite to the view direction, a window of half size (tan, tan / aspect).
struct TestCamera {
    Vec3 eye, forward, up;
    double nearDistance, farDistance, halfWidth, halfHeight;
    float viewport[4];

    void Apply(TransformState& state) const {
        // The left edge is -halfWidth and the bottom edge -halfHeight, so the window is centred on
        // the view axis.
        state.SetCamera(V(eye), V(eye + forward), V(-forward), V(up), float(-halfWidth), float(halfWidth),
                        float(halfHeight), float(-halfHeight), float(nearDistance), float(farDistance), 1.0f,
                        float(halfWidth / halfHeight), viewport);
    }

    // The projection of the transform state, written out independently in double precision.
    Mat ProjView() const {
        const Vec3 Z = -forward;
        const Vec3 Y = up;
        // X = up × back; for the axis camera, (0,1,0) × (0,0,1) = (1,0,0).
        const Vec3 X = Y.cross(Z).normalized();
        // The view origin is the window centre P, not the eye.
        const Vec3 P = eye + forward;
        Mat view = Mat::Identity();
        view.row(0) << X.transpose(), -P.dot(X);
        view.row(1) << Y.transpose(), -P.dot(Y);
        view.row(2) << Z.transpose(), -P.dot(Z);
        const double l = -halfWidth, r = halfWidth, t = halfHeight, b = -halfHeight;
        const Vec3 e = eye - P;
        // d is the eye's depth from P along the back axis; with a unit forward it is 1.
        const double d = e.dot(Z), n = nearDistance, f = farDistance;
        const double ox = (l + r) / 2 - e.dot(X), oy = (t + b) / 2 - e.dot(Y);
        Mat proj = Mat::Zero();
        proj.row(0) << 2 * d / (r - l), 0, (2 * ox + (l + r)) / (r - l), -2 * (l + r) * d / (r - l);
        proj.row(1) << 0, 2 * d / (t - b), (2 * oy + (t + b)) / (t - b), -2 * (t + b) * d / (t - b);
        // Depth maps near to 0 and far to 1. On the axis camera, z = -10 has view z -9 and w 10,
        // giving 0; z = -1000 has view z -999 and w 1000, giving f / f = 1.
        proj.row(2) << 0, 0, -f / (f - n), (d - n) * f / (f - n);
        // w is d minus the view z, which is the point's distance ahead of the eye.
        proj.row(3) << 0, 0, -1, d;
        return proj * view;
    }

    Eigen::Vector3d Project(const Vec3& p) const {
        const Vec4 c = ProjView() * Vec4(p.x(), p.y(), p.z(), 1.0);
        // For 640 x 480, hw = 319.75 and hh = 239.75, and the centre is 320, 240.
        const double hw = (viewport[1] - viewport[0] - 0.5) * 0.5,
                     hh = (viewport[3] - viewport[2] - 0.5) * 0.5;
        const double cx = viewport[0] + hw + 0.25, cy = viewport[2] + hh + 0.25;
        const double w = 1.0 / c[3];
        // x is subtracted, so a positive side coordinate lands left of centre; depth is clamped
        // into [0, 1].
        return Vec3(cx - c[0] * w * hw, cy - c[1] * w * hh, std::clamp(c[2] * w, 0.0, 1.0));
    }
};

TestCamera AxisCamera() {
    // Eye at the origin looking down -z with y up: near 10, far 1000, a 1 by 0.75 window and a 640
    // x 480 viewport.
    return TestCamera{Vec3(0, 0, 0), Vec3(0, 0, -1), Vec3(0, 1, 0), 10, 1000, 1.0, 0.75, {0, 640, 0, 480}};
}

class TransformStateTest : public ::testing::Test {
protected:
    TransformState mState;
};

} // namespace

TEST_F(TransformStateTest, ViewportOf640By480GivesThePartsNumbers) {
    AxisCamera().Apply(mState);
    EXPECT_EQ(mState.mHalfWidth, 319.75f);
    EXPECT_EQ(mState.mHalfHeight, 239.75f);
    EXPECT_EQ(mState.mCentreX, 320.0f);
    EXPECT_EQ(mState.mCentreY, 240.0f);
    // The bounds are the centre plus or minus the half size: 320 - 319.75 = 0.25 and 320 + 319.75
    // = 639.75.
    EXPECT_EQ(mState.mMinX, 0.25f);
    EXPECT_EQ(mState.mMaxX, 639.75f);
    EXPECT_EQ(mState.mMinY, 0.25f);
    EXPECT_EQ(mState.mMaxY, 479.75f);
}

TEST_F(TransformStateTest, DepthRunsFromNearToFarAndStraightAheadIsTheCentre) {
    const TestCamera camera = AxisCamera();
    camera.Apply(mState);
    float out[4];
    ASSERT_TRUE(mState.ProjectPoint(Vector3(0, 0, -10), out));
    EXPECT_NEAR(out[0], 320.0f, 1e-4);
    EXPECT_NEAR(out[1], 240.0f, 1e-4);
    EXPECT_NEAR(out[2], 0.0f, 1e-6);
    EXPECT_EQ(out[3], 1.0f);
    ASSERT_TRUE(mState.ProjectPoint(Vector3(0, 0, -1000), out));
    EXPECT_NEAR(out[2], 1.0f, 1e-6);
    ASSERT_TRUE(mState.ProjectPoint(Vector3(0, 0, -5000), out));
    EXPECT_EQ(out[2], 1.0f); // clamped
    ASSERT_TRUE(mState.ProjectPoint(Vector3(0, 0, -5), out));
    // z = -5 lies before the near plane and clamps to 0.
    EXPECT_EQ(out[2], 0.0f);
    // Displaced along the side axis: left of the centre.
    ASSERT_TRUE(mState.ProjectPoint(mState.mSideAxis * 20.0f + Vector3(0, 0, -100), out));
    EXPECT_LT(out[0], 320.0f);
}

TEST_F(TransformStateTest, ProjectPointAgreesWithAnIndependentComputation) {
    // The fixed seed means every run tests the same 20 cameras.
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int c = 0; c < 20; ++c) {
        TestCamera camera = AxisCamera();
        camera.eye = Vec3(unit(random), unit(random), unit(random)) * 1000.0;
        camera.forward = Vec3(unit(random), unit(random), unit(random)).normalized();
        Vec3 up = Vec3(unit(random), unit(random), unit(random));
        // Up is made perpendicular to forward before normalising, as the model's axes require.
        camera.up = (up - up.dot(camera.forward) * camera.forward).normalized();
        camera.halfWidth = 0.5 + std::fabs(unit(random));
        // Keeps a 4:3 window.
        camera.halfHeight = camera.halfWidth * 0.75;
        camera.Apply(mState);
        const Vec3 side = camera.up.cross(-camera.forward);
        for (int p = 0; p < 50; ++p) {
            // s lies between 20 and 920 units ahead, and the side and up offsets stay within s
            // times the half window, so every point is in view.
            const double s = 20.0 + 900.0 * std::fabs(unit(random));
            const Vec3 point = camera.eye + s * camera.forward +
                               side * (unit(random) * s * camera.halfWidth) +
                               camera.up * (unit(random) * s * camera.halfHeight);
            SCOPED_TRACE(testing::Message() << "camera " << c << " point " << p);
            float out[4];
            ASSERT_TRUE(mState.ProjectPoint(V(point), out));
            const Vec3 expected = camera.Project(point);
            // Tolerances are 0.05 pixels on screen and 1e-3 in depth, for float against double.
            EXPECT_NEAR(out[0], expected.x(), 0.05);
            EXPECT_NEAR(out[1], expected.y(), 0.05);
            EXPECT_NEAR(out[2], expected.z(), 1e-3);
        }
    }
}

TEST_F(TransformStateTest, CompositeHandedToTheDriverIsProjectionViewWorld) {
    recording::CallLog log;
    recording::Driver driver(log);
    mState.SetDriver(&driver);
    const TestCamera camera{Vec3(10, 20, 30), Vec3(0.6, 0, -0.8), Vec3(0, 1, 0), 5, 500, 0.8, 0.6,
                            {0, 320, 0, 200}};
    camera.Apply(mState);
    const Eigen::Matrix3d rotation = Eigen::AngleAxisd(0.7, Vec3(1, 2, 3).normalized()).toRotationMatrix();
    float rows[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rows[3 * i + j] = float(rotation(i, j));
    // Scale 2 on the rotation, translation (5, -6, 7).
    mState.SetWorldTransform(Vector3(5, -6, 7), rows, 2.0f);

    Mat world = Mat::Identity();
    world.topLeftCorner<3, 3>() = 2.0 * rotation;
    world.topRightCorner<3, 1>() = Vec3(5, -6, 7);
    const Mat expected = camera.ProjView() * world;
    // The tolerance grows with each entry's size: 1e-3 relative plus 1e-3 absolute.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(driver.mLastProjection.mComposite[i][j], expected(i, j),
                        1e-3 * (1 + std::fabs(expected(i, j))));
    EXPECT_EQ(driver.mLastProjection.mCentreX, mState.mCentreX);
    EXPECT_NEAR(driver.mLastProjection.mInvTanHalfFov, 1.0 / std::tan(0.5), 1e-6);

    // The eye in object space is the inverse world transform of the eye.
    const Vec4 eye = world.inverse() * Vec4(10, 20, 30, 1);
    EXPECT_NEAR(mState.mEyeInObject.x, eye.x(), 1e-3);
    EXPECT_NEAR(mState.mEyeInObject.y, eye.y(), 1e-3);
    EXPECT_NEAR(mState.mEyeInObject.z, eye.z(), 1e-3);
}

TEST_F(TransformStateTest, GivenMatrixIsTransposedAndInvertedBySeparateRules) {
    AxisCamera().Apply(mState);
    // Row-vector form: rows 0 to 2 are the axes, row 3 the translation.
    const float matrix[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    mState.SetWorldMatrix(matrix);
    Mat given;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            given(i, j) = matrix[4 * i + j];
    // The state's world is the transpose of the given row-vector matrix, and its transpose field
    // holds the given matrix itself.
    const Mat world = given.transpose();
    // The given matrix scales by 2 and turns a quarter turn about z, so its inverse exists.
    const Mat inverse = world.inverse();
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(mState.mWorld.m[i][j], world(i, j), 1e-6);
            EXPECT_NEAR(mState.mWorldInverse.m[i][j], inverse(i, j), 1e-6);
            EXPECT_NEAR(mState.mWorldTranspose.m[i][j], given(i, j), 1e-6);
        }
    }
}

TEST_F(TransformStateTest, SingularWorldGivesAZeroInverseAndTheEyeAtTheOrigin) {
    TestCamera camera = AxisCamera();
    camera.eye = Vec3(3, 4, 5);
    camera.Apply(mState);
    // Rows 0 and 1 are multiples of each other, so the determinant is 0.
    const float singular[16] = {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    mState.SetWorldMatrix(singular);
    for (const auto& row : mState.mWorldInverse.m)
        for (float v : row)
            EXPECT_EQ(v, 0.0f);
    // With no inverse, the eye in object space comes out 0 in x.
    EXPECT_EQ(mState.mEyeInObject.x, 0.0f);

    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // A scale of 0 makes the world singular as well: the inverse stays all zero while the eye
    // stays finite, with z 0.
    mState.SetWorldTransform(Vector3(1, 1, 1), identity, 0.0f);
    for (const auto& row : mState.mWorldInverse.m)
        for (float v : row)
            EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(std::isfinite(mState.mEyeInObject.x));
    EXPECT_EQ(mState.mEyeInObject.z, 0.0f);
}

TEST_F(TransformStateTest, PointInTheEyePlaneIsNotProjectable) {
    AxisCamera().Apply(mState);
    float out[4] = {7, 7, 7, 7};
    // Relative to P, (50, 0, 0) has view z 1, so w = 1 - 1 = 0 and the point cannot be divided
    // through; the output is zeroed.
    EXPECT_FALSE(mState.ProjectPoint(Vector3(50, 0, 0), out));
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
    // A degenerate view window gives no finite projection either.
    TestCamera flat = AxisCamera();
    // A zero half width makes r - l zero in the projection.
    flat.halfWidth = 0.0;
    flat.Apply(mState);
    EXPECT_FALSE(mState.ProjectPoint(Vector3(0, 0, -100), out));
}
