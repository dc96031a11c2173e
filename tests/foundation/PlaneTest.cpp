/*
 * Tests Plane, a normal with an offset d such that normal·p + d = 0, against hand cases and
 * against Eigen's Hyperplane computed in double. FromPoints orients the normal by the order of the
 * points and fails on degenerate triples. Classify uses a band of 0.01 around the plane.
 * ProjectPoint needs a unit normal, while ProjectPointAnyNormal takes any length. Write and Read
 * give a 16-byte binary form, and Print and ReadText a bracketed text form.
 */
#include "foundation/maths/Plane.h"

#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "foundation/FastSqrt.h"
#include "tests/foundation/FoundationChecks.h"
#include "tests/support/VectorNear.h"

namespace {

using qvtest::ExpectVectorNear;

using qvtest::ToEigen;

} // namespace

TEST(Plane, FromPointsOrientsTheNormalByTheOrderOfThePoints) {
    Plane plane;
    // (c - a) × (b - a) is (0, 0, 1) × (1, 0, 0) = (0, 1, 0). Swapping b and c below flips it to
    // (0, -1, 0). The plane holds the origin, so d is 0.
    ASSERT_TRUE(plane.FromPoints({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    ExpectVectorNear(plane.normal, 0, 1, 0, 1e-6);
    EXPECT_NEAR(plane.d, 0.0f, 1e-6f);

    ASSERT_TRUE(plane.FromPoints({0, 0, 0}, {0, 0, 1}, {1, 0, 0}));
    ExpectVectorNear(plane.normal, 0, -1, 0, 1e-6);
}

TEST(Plane, FromPointsOfCollinearPointsFailsAndKeepsD) {
    Plane plane(Vector3(0, 1, 0), 42.0f);
    // Collinear points give a zero cross product: the call fails, the normal is left as that zero
    // vector and d keeps its earlier 42.
    EXPECT_FALSE(plane.FromPoints({0, 0, 0}, {1, 1, 1}, {2, 2, 2}));
    ExpectVectorNear(plane.normal, 0, 0, 0, 0);
    EXPECT_EQ(plane.d, 42.0f);

    // Nearly collinear: the raw cross product (length 0.005) stays in the normal.
    EXPECT_FALSE(plane.FromPoints({0, 0, 0}, {1, 0, 0}, {0, 0.005f, 0}));
    // (0, 0.005, 0) × (1, 0, 0) = (0, 0, -0.005), left without normalising.
    ExpectVectorNear(plane.normal, 0, 0, -0.005, 1e-9);
    EXPECT_EQ(plane.d, 42.0f);
}

TEST(Plane, FromPointsAgreesWithAnIndependentPlaneThroughThePoints) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    for (int i = 0; i < 300; ++i) {
        const Vector3 a(coordinate(random), coordinate(random), coordinate(random));
        const Vector3 b(coordinate(random), coordinate(random), coordinate(random));
        const Vector3 c(coordinate(random), coordinate(random), coordinate(random));
        const Eigen::Vector3d normal = (ToEigen(c) - ToEigen(a)).cross(ToEigen(b) - ToEigen(a));
        // Cases whose cross product is shorter than 1 are skipped, so every kept triple is far
        // from degenerate and FromPoints must succeed.
        if (normal.squaredNorm() < 1.0) {
            continue;
        }
        // Eigen's plane through a with this unit normal has offset -n·a, which is the d FromPoints
        // should produce.
        const Eigen::Hyperplane<double, 3> expected(normal.normalized(), ToEigen(a));
        Plane plane;
        SCOPED_TRACE(i);
        ASSERT_TRUE(plane.FromPoints(a, b, c));
        ExpectVectorNear(plane.normal, expected.normal().x(), expected.normal().y(), expected.normal().z(),
                         1e-5);
        // d grows with coordinates of up to 50, hence a looser tolerance than the normal's.
        EXPECT_NEAR(plane.d, expected.offset(), 1e-3);
    }
}

TEST(Plane, ClassifyHasATolerantBandOfOneHundredth) {
    const Plane floor(Vector3(0, 1, 0), 0.0f);
    struct Case {
        float y;
        int side;
    };
    // Points exactly 0.01 from the plane still count as on it, while 0.0101 is already outside the
    // band.
    const Case cases[] = {
        {0.005f, Plane::kOnPlane}, {-0.005f, Plane::kOnPlane}, {0.01f, Plane::kOnPlane},
        {-0.01f, Plane::kOnPlane}, {0.0f, Plane::kOnPlane},    {0.02f, Plane::kFront},
        {-0.02f, Plane::kBehind},  {0.0101f, Plane::kFront},   {-0.0101f, Plane::kBehind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(floor.Classify({3, c.y, -7}), c.side);
    }
    EXPECT_EQ(Plane::kFront, 0);
    EXPECT_EQ(Plane::kBehind, 1);
    EXPECT_EQ(Plane::kOnPlane, 2);
}

TEST(Plane, ProjectPointAnyNormalHandlesAnyLengthButProjectPointOnlyAUnitOne) {
    const Plane scaled(Vector3(0, 2, 0), -2.0f); // y = 1
    Vector3 foot;
    scaled.ProjectPointAnyNormal(foot, {3, 5, 7});
    ExpectVectorNear(foot, 3, 1, 7, 1e-6);
    // ProjectPoint treats this length-2 normal as if it were unit length, so its foot misses the
    // plane y = 1.
    scaled.ProjectPoint(foot, {3, 5, 7});
    EXPECT_NE(foot.y, 1.0f);

    // The same plane with a unit normal needs d = -1, and then ProjectPoint lands on it.
    const Plane unit(Vector3(0, 1, 0), -1.0f);
    unit.ProjectPoint(foot, {3, 5, 7});
    ExpectVectorNear(foot, 3, 1, 7, 1e-6);
}

TEST(Plane, ProjectionsAgreeWithAnIndependentProjection) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f);
    for (int i = 0; i < 200; ++i) {
        const Vector3 n(coordinate(random), coordinate(random), coordinate(random));
        const float d = coordinate(random);
        const Vector3 p(coordinate(random), coordinate(random), coordinate(random));
        const Eigen::Vector3d normal = ToEigen(n);
        // Dividing n·p + d = 0 by |n| gives the unit-normal form that Eigen uses, so the offset
        // becomes d / |n|.
        const Eigen::Hyperplane<double, 3> expected(normal.normalized(), d / normal.norm());
        const Eigen::Vector3d foot = expected.projection(ToEigen(p));
        Vector3 out;
        Plane(n, d).ProjectPointAnyNormal(out, p);
        SCOPED_TRACE(i);
        ExpectVectorNear(out, foot.x(), foot.y(), foot.z(), 1e-3);

        // Rounding the unit normal to float gives ProjectPoint the unit length it needs.
        const Vector3 unitNormal(float(normal.normalized().x()), float(normal.normalized().y()),
                                 float(normal.normalized().z()));
        Plane(unitNormal, float(expected.offset())).ProjectPoint(out, p);
        ExpectVectorNear(out, foot.x(), foot.y(), foot.z(), 1e-3);
    }
}

TEST(Plane, ProjectingOnAPlaneWithoutNormalLeavesThePoint) {
    Plane broken;
    // Collinear points leave a zero normal, and with it the projection returns the point
    // unchanged, to zero tolerance.
    broken.FromPoints({1, 1, 1}, {2, 2, 2}, {3, 3, 3});
    Vector3 foot;
    broken.ProjectPointAnyNormal(foot, {4, 5, 6});
    ExpectVectorNear(foot, 4, 5, 6, 0);
}

TEST(Plane, BinaryFormIsNormalThenD) {
    const Plane plane(Vector3(0, 1, 0), -2.0f);
    std::ostringstream out;
    plane.Write(out);
    // 16 bytes, four per float: normal x, y and z, then d.
    const std::string bytes("\x00\x00\x00\x00"
                            "\x00\x00\x80\x3F"
                            "\x00\x00\x00\x00"
                            "\x00\x00\x00\xC0",
                            16);
    EXPECT_EQ(out.str(), bytes);

    const Plane odd(Vector3(0.1f, -1e-30f, 3.3f), 123456.78f);
    std::ostringstream oddOut;
    odd.Write(oddOut);
    std::istringstream in(oddOut.str());
    Plane back;
    back.Read(in);
    // Writing and reading back must reproduce every bit, including tiny and large values, so the
    // two planes are compared as raw memory.
    EXPECT_EQ(std::memcmp(&back, &odd, sizeof back), 0);
}

TEST(Plane, TextFormRoundTripsAPlaneWithAUnitNormal) {
    const Plane plane(Vector3(0.6f, 0.0f, -0.8f), -5.25f);
    std::ostringstream out;
    plane.Print(out);
    EXPECT_EQ(out.str(), "<<0.6, 0, -0.8>, -5.25>");

    // The trailing x checks that ReadText stops right after the closing bracket.
    std::istringstream in(out.str() + "x");
    Plane back;
    back.ReadText(in);
    ExpectVectorNear(back.normal, 0.6, 0, -0.8, 1e-6);
    EXPECT_EQ(back.d, -5.25f);
    EXPECT_EQ(in.get(), 'x');
}

TEST(Plane, TextReadScalesTheNormalButNotD) {
    std::istringstream in("<<0, 2, 0>, 3>");
    Plane plane;
    // The length-2 normal is scaled to unit length on reading, while d stays 3 as written.
    plane.ReadText(in);
    ExpectVectorNear(plane.normal, 0, 1, 0, 1e-6);
    EXPECT_EQ(plane.d, 3.0f);
}
