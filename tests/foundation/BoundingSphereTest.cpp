/*
 * Exercises BoundingSphere's Enclose, over a point array or over an index list into one, plus
 * Overlaps, equality, ClassifyPlane, the binary Write and Read form and DistanceSquared. Worked
 * cases pin the exact centre and radius Enclose picks. Random clouds are held only to containment
 * through ExpectEncloses, because the sphere is grown from a first guess and is not the smallest
 * one. Reference distances are taken in double through Eigen, kept apart from the float arithmetic
 * being tested.
 */
#include "foundation/maths/BoundingSphere.h"

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "foundation/FastSqrt.h"
#include "foundation/maths/Plane.h"
#include "tests/foundation/FoundationChecks.h"
#include "tests/support/VectorNear.h"

namespace {

using qvtest::ExpectVectorNear;

// Converts both points to double so the reference distance carries none of the float rounding of
// the sphere's own computation.
double Distance(const Vector3& a, const Vector3& b) {
    return (Eigen::Vector3d(a.x, a.y, a.z) - Eigen::Vector3d(b.x, b.y, b.z)).norm();
}

// Every point within the radius, allowing for the fast square root (1e-5 relative).
void ExpectEncloses(const BoundingSphere& sphere, const std::vector<Vector3>& points) {
    // Asserting finiteness first stops at one clear failure, where a NaN radius or centre would
    // otherwise fail the comparison once for every point.
    ASSERT_TRUE(std::isfinite(sphere.radius));
    ASSERT_TRUE(std::isfinite(sphere.centre.x) && std::isfinite(sphere.centre.y) &&
                std::isfinite(sphere.centre.z));
    for (const Vector3& p : points) {
        // The relative margin of 1e-4 is ten times the fast root's error. The absolute 1e-6 lets a
        // zero radius pass, as for a single point, where any relative margin is zero.
        EXPECT_LE(Distance(p, sphere.centre), sphere.radius * (1 + 1e-4) + 1e-6);
    }
}

} // namespace

TEST(BoundingSphere, NewSphereAndTheSphereOfNothingAreZero) {
    BoundingSphere sphere;
    ExpectVectorNear(sphere.centre, 0, 0, 0, 0);
    EXPECT_EQ(sphere.radius, 0.0f);

    // Each call starts from a non-zero sphere so that a reset shows: a count of zero, a null array
    // and a negative count all leave the default sphere rather than the old one.
    const Vector3 point(5, 5, 5);
    BoundingSphere enclosed(Vector3(1, 2, 3), 4.0f);
    enclosed.Enclose(0, &point);
    EXPECT_EQ(enclosed, BoundingSphere());
    enclosed = BoundingSphere(Vector3(1, 2, 3), 4.0f);
    enclosed.Enclose(3, nullptr);
    EXPECT_EQ(enclosed, BoundingSphere());
    enclosed = BoundingSphere(Vector3(1, 2, 3), 4.0f);
    enclosed.Enclose(-2, &point);
    EXPECT_EQ(enclosed, BoundingSphere());
}

TEST(BoundingSphere, EncloseOfTheWorkedExamples) {
    struct Case {
        const char* name;
        std::vector<Vector3> points;
        Vector3 centre;
        float radius;
    };
    // In "grown once" the x pair (0,0,0) and (4,0,0) gives centre (2,0,0) and radius 2. The point
    // (2,3,0) lies 3 away, so the radius becomes (2 + 3) / 2 = 2.5 and the centre moves 0.5 toward
    // it, to (2,0.5,0). The smallest circle through the three points has radius 13/6, so the
    // expected sphere is larger than the minimal one.
    const Case cases[] = {
        {"one point", {{3, -4, 5}}, {3, -4, 5}, 0.0f},
        {"two points", {{-1, 0, 0}, {1, 0, 0}}, {0, 0, 0}, 1.0f},
        // The z pair (first smallest, first largest) spans as far as the x pair; x stays unless
        // beaten, and the smallest-z (-1, 0, -1) with largest-z (1, 0, 1) is the diagonal.
        {"square", {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 0, 0}, std::sqrt(2.0f)},
        {"grown once", {{0, 0, 0}, {4, 0, 0}, {2, 3, 0}}, {2, 0.5f, 0}, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoundingSphere sphere;
        sphere.Enclose(static_cast<int32_t>(c.points.size()), c.points.data());
        ExpectVectorNear(sphere.centre, c.centre.x, c.centre.y, c.centre.z, 1e-5);
        // The tolerance is relative, so the one-point case, with radius 0, must give exactly zero.
        EXPECT_NEAR(sphere.radius, c.radius, c.radius * 1e-5f);
        ExpectEncloses(sphere, c.points);
    }
}

TEST(BoundingSphere, EncloseHoldsEveryPointOfRandomClouds) {
    // A fixed seed makes every cloud reproducible. Clouds of 1 to 60 points use spreads from 0.001
    // to 500 around centres up to 1000 from the origin, and every third cloud is flat in z because
    // its z offsets are multiplied by zero.
    std::mt19937 random(17);
    for (int cloud = 0; cloud < 200; ++cloud) {
        std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
        std::uniform_real_distribution<float> spread(0.001f, 500.0f);
        const Vector3 middle(coordinate(random), coordinate(random), coordinate(random));
        const float size = spread(random);
        std::normal_distribution<float> offset(0.0f, size);
        std::vector<Vector3> points(1 + cloud % 60);
        for (Vector3& p : points) {
            p = middle +
                Vector3(offset(random), offset(random), offset(random) * (cloud % 3 == 0 ? 0.0f : 1.0f));
        }
        BoundingSphere sphere;
        sphere.Enclose(static_cast<int32_t>(points.size()), points.data());
        SCOPED_TRACE(cloud);
        ExpectEncloses(sphere, points);
    }
}

TEST(BoundingSphere, EncloseOfPointsCloserThanTheFastRootStaysFinite) {
    // The third point lies outside the first guess by less than the fast root can resolve.
    const std::vector<Vector3> points = {{0, 0, 0}, {1e-7f, 0, 0}, {5e-8f, 6e-8f, 0}};
    BoundingSphere sphere;
    sphere.Enclose(3, points.data());
    ASSERT_TRUE(std::isfinite(sphere.centre.x) && std::isfinite(sphere.centre.y));
    // Only a finite centre within 1e-6 of every point is required; the exact radius at this scale
    // is not pinned.
    for (const Vector3& p : points) {
        EXPECT_LE(Distance(p, sphere.centre), 1e-6);
    }
}

TEST(BoundingSphere, IndexedEncloseReadsThePointsTheIndicesName) {
    std::mt19937 random(2);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    std::vector<Vector3> points(40);
    for (Vector3& p : points) {
        p = Vector3(coordinate(random), coordinate(random), coordinate(random));
    }
    // Index 3 appears twice, and 39 and 0 reach both ends of the array. The gathered copy keeps
    // the index order, so the indexed and array forms see identical input and must give an equal
    // sphere.
    const std::vector<uint16_t> indices = {39, 3, 3, 17, 0, 22, 5};
    std::vector<Vector3> gathered;
    for (uint16_t i : indices) {
        gathered.push_back(points[i]);
    }
    BoundingSphere byIndex;
    byIndex.Enclose(40, points.data(), static_cast<int32_t>(indices.size()), indices.data());
    BoundingSphere byArray;
    byArray.Enclose(static_cast<int32_t>(gathered.size()), gathered.data());
    EXPECT_EQ(byIndex, byArray);
    ExpectEncloses(byIndex, gathered);
}

TEST(BoundingSphere, IndexedEncloseSkipsIndicesPastThePoints) {
    const Vector3 points[] = {{-1, 0, 0}, {1, 0, 0}};
    // Indices 7 and 65535 are not below the point count 2 and are skipped, leaving (-1,0,0) and
    // (1,0,0), hence a centre at the origin and radius 1.
    const uint16_t indices[] = {0, 7, 1, 65535};
    BoundingSphere sphere;
    sphere.Enclose(2, points, 4, indices);
    ExpectVectorNear(sphere.centre, 0, 0, 0, 1e-6);
    EXPECT_NEAR(sphere.radius, 1.0f, 1e-5f);

    // When no index is usable, or the index count is zero, the sphere reverts to the default even
    // though it held the unit sphere before.
    const uint16_t outside[] = {2, 3};
    sphere.Enclose(2, points, 2, outside);
    EXPECT_EQ(sphere, BoundingSphere());
    sphere.Enclose(2, points, 0, indices);
    EXPECT_EQ(sphere, BoundingSphere());
}

TEST(BoundingSphere, APointWithANaNCoordinateIsPassedOver) {
    // A damaged model file can hold one; the sphere is still the one of the other points.
    const float nan = std::nanf("");
    // Every point with a NaN in any coordinate is dropped, including (0, 0.5, NaN), and the
    // remaining x pair gives the unit sphere.
    const std::vector<Vector3> points = {{-1, 0, 0}, {nan, 0, 0}, {1, 0, 0}, {0, 0.5f, nan}, {nan, nan, nan}};
    BoundingSphere sphere;
    sphere.Enclose(static_cast<int32_t>(points.size()), points.data());
    ExpectVectorNear(sphere.centre, 0, 0, 0, 1e-6);
    EXPECT_NEAR(sphere.radius, 1.0f, 1e-5f);
}

TEST(BoundingSphere, OverlapAndEquality) {
    const BoundingSphere unit(Vector3(0, 0, 0), 1.0f);
    // Centres 1.9 apart overlap and 2.1 apart do not. The next two cases touch exactly, at
    // distances 2 = 1 + 1 and 4 = 1 + 3, and touching counts as overlapping.
    EXPECT_TRUE(unit.Overlaps(BoundingSphere(Vector3(1.9f, 0, 0), 1.0f)));
    EXPECT_FALSE(unit.Overlaps(BoundingSphere(Vector3(2.1f, 0, 0), 1.0f)));
    EXPECT_TRUE(unit.Overlaps(BoundingSphere(Vector3(0, 2, 0), 1.0f)));
    EXPECT_TRUE(unit.Overlaps(BoundingSphere(Vector3(0, 4, 0), 3.0f)));

    // Equality has a tolerance: centres about 1.35e-4 apart compare equal but 2e-4 apart do not,
    // while radii differing by 1e-5 already differ.
    EXPECT_NE(unit, BoundingSphere(Vector3(0, 0, 0), 1.00001f));
    EXPECT_EQ(unit, BoundingSphere(Vector3(0.0001f, -0.00009f, 0), 1.0f));
    EXPECT_NE(unit, BoundingSphere(Vector3(0, 0, 0.0002f), 1.0f));
}

TEST(BoundingSphere, ClassifyPlaneIsTwoWhenThePlaneCutsOrTouches) {
    const Plane floor(Vector3(0, 1, 0), 0.0f);
    struct Case {
        Vector3 centre;
        float radius;
        int side;
    };
    // The floor is y = 0. A centre 1 above with radius 1 only touches, yet it is on the plane. The
    // last case sits 0.005 above with radius 0.001 and still counts as on the plane, so the
    // classification allows a margin of at least 0.004 beyond the radius.
    const Case cases[] = {
        {{0, 0, 0}, 0.0f, Plane::kOnPlane}, {{0, 0.5f, 0}, 1.0f, Plane::kOnPlane},
        {{0, 1, 0}, 1.0f, Plane::kOnPlane}, {{0, 2, 0}, 1.0f, Plane::kFront},
        {{0, -2, 0}, 1.0f, Plane::kBehind}, {{0, 0.005f, 0}, 0.001f, Plane::kOnPlane},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centre.y);
        EXPECT_EQ(BoundingSphere(c.centre, c.radius).ClassifyPlane(floor), c.side);
    }
    // A normal of any length: y = 1 written as 2y - 2 = 0.
    const Plane scaled(Vector3(0, 2, 0), -2.0f);
    // At 1.9 the raw value is 2 * 1.9 - 2 = 1.8, which against radius 1 would be in front.
    // Dividing by the normal's length 2 gives 0.9, within the radius, so on the plane is expected;
    // at 2.5 the distance is 1.5, in front.
    EXPECT_EQ(BoundingSphere(Vector3(0, 1.9f, 0), 1.0f).ClassifyPlane(scaled), Plane::kOnPlane);
    EXPECT_EQ(BoundingSphere(Vector3(0, 2.5f, 0), 1.0f).ClassifyPlane(scaled), Plane::kFront);
}

TEST(BoundingSphere, BinaryFormIsCentreThenRadius) {
    const BoundingSphere sphere(Vector3(1, 0, -2), 0.5f);
    std::ostringstream out;
    sphere.Write(out);
    // Sixteen bytes: the three centre coordinates in order and then the radius, each float least
    // significant byte first.
    EXPECT_EQ(out.str(), std::string("\x00\x00\x80\x3F"
                                     "\x00\x00\x00\x00"
                                     "\x00\x00\x00\xC0"
                                     "\x00\x00\x00\x3F",
                                     16));

    // The odd values include a denormal and a very large radius. Comparing the objects byte for
    // byte requires Read to restore every bit Write produced.
    const BoundingSphere odd(Vector3(0.1f, -1e-40f, 77.7f), 3.3e33f);
    std::ostringstream oddOut;
    odd.Write(oddOut);
    std::istringstream in(oddOut.str());
    BoundingSphere back;
    back.Read(in);
    EXPECT_EQ(std::memcmp(&back, &odd, sizeof back), 0);
}

TEST(BoundingSphere, DistanceSquaredOfTwoPoints) {
    // Differences (3, 4, 0) give 9 + 16 = 25, exact in float since no square root is taken.
    EXPECT_EQ(DistanceSquared({1, 2, 3}, {4, 6, 3}), 25.0f);
    EXPECT_EQ(DistanceSquared({-1, -1, -1}, {-1, -1, -1}), 0.0f);
}
