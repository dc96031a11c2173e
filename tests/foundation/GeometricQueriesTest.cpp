/*
 * Tests the point, line, plane, triangle, sphere, box and 2-D floor queries, mostly by comparing
 * them on seeded random inputs with double-precision references. The references come from Eigen,
 * least-squares or linear solves, dense sampling or orientation signs. Random cases too close to a
 * tie, tangent or degenerate shape for float rounding to decide are skipped, and counters make
 * sure enough cases remain. Hand-made cases pin down outputs left untouched on failure, root and
 * endpoint order, boundary points, and the byte and text forms of Line2D.
 */
#include "foundation/maths/GeometricQueries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <Eigen/Geometry>
#include <Eigen/LU>
#include <gtest/gtest.h>

#include "foundation/FastSqrt.h"
#include "foundation/maths/BoundingBox.h"
#include "foundation/maths/LineSegment.h"
#include "foundation/maths/Quaternion.h"
#include "tests/foundation/FoundationChecks.h"
#include "tests/support/VectorNear.h"

namespace {

using qvtest::ExpectVectorNear;

using Eigen::Vector2d;
using Eigen::Vector3d;

using qvtest::ToEigen;

// Lets Eigen results be compared directly. The defaulted SourceLocation is taken at the caller, so
// a failure points at the test line.
void ExpectVectorNear(const Vector3& v, const Vector3d& e, double tolerance,
                      qvtest::SourceLocation where = qvtest::SourceLocation::current()) {
    ExpectVectorNear(v, e.x(), e.y(), e.z(), tolerance, where);
}

// A fixed seed per test makes every random case reproducible. Point draws each coordinate from
// [-range, range).
struct Random {
    std::mt19937 engine;
    explicit Random(unsigned seed) : engine(seed) {}
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); }
    Vector3 Point(float range) {
        return {Uniform(-range, range), Uniform(-range, range), Uniform(-range, range)};
    }
    Vector2 Point2(float range) { return {Uniform(-range, range), Uniform(-range, range)}; }
};

// Barycentric coordinates (u along b - a, v along c - a) of p in a 2-D triangle, in double.
Vector2d Barycentric(const Vector2d& p, const Vector2d& a, const Vector2d& b, const Vector2d& c) {
    // Solves p = a + u(b - a) + v(c - a) with the edge vectors as matrix columns, so p is inside
    // when u, v and 1 - u - v are all positive. A triangle without area makes the matrix singular,
    // which is why callers skip thin triangles.
    Eigen::Matrix2d m;
    m.col(0) = b - a;
    m.col(1) = c - a;
    return m.inverse() * (p - a);
}

// The parameter interval of the line (point, direction) inside a triangle that the line lies in,
// from the signed distances of the corners to the plane through the line across the triangle.
bool TriangleInterval(const Vector3d& point, const Vector3d& direction, const std::array<Vector3d, 3>& t,
                      double& lo, double& hi, double& margin) {
    // side is perpendicular to both the normal and the line. Its dot product with a corner is
    // therefore that corner's signed distance from the plane holding the line and the normal.
    const Vector3d normal = (t[1] - t[0]).cross(t[2] - t[0]);
    const Vector3d side = normal.cross(direction).normalized();
    double distance[3];
    for (int i = 0; i < 3; ++i) {
        distance[i] = side.dot(t[i] - point);
    }
    lo = 1e30;
    hi = -1e30;
    // margin ends as the smallest corner distance, which callers use to skip lines passing too
    // near a corner.
    margin = 1e30;
    for (int i = 0; i < 3; ++i) {
        margin = std::min(margin, std::fabs(distance[i]));
        const int j = (i + 1) % 3;
        // An edge whose ends lie on opposite sides crosses that plane, and its crossing point,
        // projected on direction, is one end of the interval. A corner at distance exactly zero
        // counts with the negative side.
        if ((distance[i] <= 0) != (distance[j] <= 0)) {
            const double s = distance[i] / (distance[i] - distance[j]);
            const Vector3d crossing = t[i] + s * (t[j] - t[i]);
            const double along = direction.dot(crossing - point);
            lo = std::min(lo, along);
            hi = std::max(hi, along);
        }
    }
    // With no crossing, lo stays at 1e30 and hi at -1e30, giving false.
    return lo <= hi;
}

// Captures the exact bytes Write puts on a stream, for comparison and for round trips.
std::string Bytes(const Line2D& line) {
    std::ostringstream out;
    line.Write(out);
    return out.str();
}

} // namespace

// Points, lines and planes.

TEST(GeometricQueries, ProjectPointOnPlaneAgreesWithEigen) {
    Random random(1);
    for (int i = 0; i < 200; ++i) {
        const Vector3 n = random.Point(5);
        const float d = random.Uniform(-20, 20);
        const Vector3 p = random.Point(20);
        // Eigen wants a unit normal, so both n and d are divided by |n|. The same plane n·p + d =
        // 0 is given to ProjectPointOnPlane unnormalised.
        const Eigen::Hyperplane<double, 3> plane(ToEigen(n).normalized(), d / ToEigen(n).norm());
        Vector3 out;
        ProjectPointOnPlane(out, p, n, d);
        SCOPED_TRACE(i);
        ExpectVectorNear(out, plane.projection(ToEigen(p)), 1e-3);
    }
}

TEST(GeometricQueries, IntersectRayPlaneOfParallelAndBehind) {
    // Normal (0, 1, 0) with d = -2 is the plane y - 2 = 0.
    const Plane floor(Vector3(0, 1, 0), -2.0f); // y = 2
    Vector3 point(7, 7, 7);
    float t = 7;
    // A direction with no y part is parallel: false, with point and t left as they were.
    EXPECT_FALSE(IntersectRayPlane(Ray{{0, 0, 0}, {1, 0, 1}}, floor, point, t));
    ExpectVectorNear(point, 7, 7, 7, 0);
    EXPECT_EQ(t, 7.0f);

    // The plane lies behind this ray's origin at t = -3, yet the call still succeeds, so negative
    // parameters are reported rather than rejected.
    ASSERT_TRUE(IntersectRayPlane(Ray{{1, 5, 1}, {0, 1, 0}}, floor, point, t));
    EXPECT_FLOAT_EQ(t, -3.0f);
    ExpectVectorNear(point, 1, 2, 1, 1e-6);

    // The line form writes the origin and leaves t for a parallel direction.
    t = 7;
    IntersectLinePlane(point, {3, 4, 5}, {1, 0, 0}, floor.normal, floor.d, t);
    ExpectVectorNear(point, 3, 4, 5, 0);
    EXPECT_EQ(t, 7.0f);
}

TEST(GeometricQueries, IntersectRayPlaneAgreesWithEigen) {
    Random random(2);
    for (int i = 0; i < 300; ++i) {
        const Plane plane(random.Point(1), random.Uniform(-10, 10));
        const Ray ray{random.Point(10), random.Point(3)};
        const Eigen::Hyperplane<double, 3> expectedPlane(ToEigen(plane.normal), plane.d);
        const Eigen::ParametrizedLine<double, 3> line(ToEigen(ray.origin), ToEigen(ray.direction));
        const double along = ToEigen(plane.normal).dot(ToEigen(ray.direction));
        // Near-parallel rays give huge t whose float error would swamp the tolerance.
        if (std::fabs(along) < 0.05) {
            continue;
        }
        const double expected = line.intersectionParameter(expectedPlane);
        Vector3 point;
        float t = 0;
        SCOPED_TRACE(i);
        ASSERT_TRUE(IntersectRayPlane(ray, plane, point, t));
        EXPECT_NEAR(t, expected, 1e-3 * (1 + std::fabs(expected)));
        ExpectVectorNear(point, line.pointAt(expected), 1e-2);

        Vector3 linePoint;
        float lineT = 0;
        IntersectLinePlane(linePoint, ray.origin, ray.direction, plane.normal, plane.d, lineT);
        // Both forms must give the same t bit for bit.
        EXPECT_EQ(lineT, t);
    }
}

TEST(GeometricQueries, ClosestPointOnLineEdgeCasesAndEigen) {
    Vector3 out;
    float t = 9;
    // A direction of length 5e-5 is treated as no direction: out becomes the origin and t is not
    // written.
    ClosestPointOnLine(out, {3, 1, 0}, {0, 0, 0}, {0.00005f, 0, 0}, t);
    ExpectVectorNear(out, 0, 0, 0, 0);
    EXPECT_EQ(t, 9.0f);
    // t = (p - o)·v / |v|² = 6 / 4 = 1.5, measured in lengths of v, so the point is o + 1.5v = (3,
    // 0, 0).
    ClosestPointOnLine(out, {3, 1, 0}, {0, 0, 0}, {2, 0, 0}, t);
    ExpectVectorNear(out, 3, 0, 0, 1e-6);
    EXPECT_NEAR(t, 1.5f, 1e-6f);

    Random random(3);
    for (int i = 0; i < 300; ++i) {
        const Vector3 p = random.Point(50), o = random.Point(50), v = random.Point(5);
        const Eigen::ParametrizedLine<double, 3> line(ToEigen(o), ToEigen(v).normalized());
        ClosestPointOnLine(out, p, o, v, t);
        SCOPED_TRACE(i);
        ExpectVectorNear(out, line.projection(ToEigen(p)), 1e-3);
        // The same t in double, unclamped and in units of v.
        EXPECT_NEAR(t, (ToEigen(p) - ToEigen(o)).dot(ToEigen(v)) / ToEigen(v).squaredNorm(), 1e-3);
    }
}

TEST(GeometricQueries, ClosestPointsOnSegmentsOfTheWorkedCases) {
    float s = 5, t = 5;
    // Both segments run along x, so they are parallel: false, and s and t are set to zero rather
    // than left alone.
    EXPECT_FALSE(ClosestPointsOnSegments({0, 0, 0}, {1, 0, 0}, s, {0, 1, 0}, {1, 1, 0}, t));
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(t, 0.0f);

    // The segments pass each other at x = 1, z = 0, half way along each, so s = t = 0.5.
    ASSERT_TRUE(ClosestPointsOnSegments({0, 0, 0}, {2, 0, 0}, s, {1, 1, -1}, {1, 1, 1}, t));
    EXPECT_NEAR(s, 0.5f, 1e-6f);
    EXPECT_NEAR(t, 0.5f, 1e-6f);

    // Segments too short for the fast root give no parameters instead of infinities.
    s = t = 5;
    EXPECT_FALSE(ClosestPointsOnSegments({0, 0, 0}, {1e-8f, 0, 0}, s, {0, 1, -1}, {0, 1, 1}, t));
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(t, 0.0f);
    EXPECT_FALSE(ClosestPointsOnSegments({0, 0, 0}, {0, 0, 0}, s, {0, 1, -1}, {0, 1, 1}, t));
    // A zero ray direction fails in both the raw and the checked line forms.
    EXPECT_FALSE(ClosestPointsOnLinesRaw(Ray{{0, 0, 0}, {0, 0, 0}}, s, Ray{{0, 1, 0}, {0, 0, 1}}, t, 0.0f));
    EXPECT_FALSE(ClosestPointsOnLines(Ray{{0, 0, 0}, {0, 0, 0}}, s, Ray{{0, 1, 0}, {0, 0, 1}}, t, 0.0f));
}

TEST(GeometricQueries, ClosestPointsOfLinesAgreeWithALeastSquaresSolve) {
    Random random(4);
    for (int i = 0; i < 500; ++i) {
        const Vector3 a0 = random.Point(10), a1 = random.Point(10), b0 = random.Point(10),
                      b1 = random.Point(10);
        Eigen::Matrix<double, 3, 2> m;
        m.col(0) = ToEigen(a1 - a0);
        // With columns a1 - a0 and -(b1 - b0), solving m·(s, t) ≈ b0 - a0 by normal equations
        // gives the closest points on the two unbounded lines.
        m.col(1) = -ToEigen(b1 - b0);
        const Eigen::Matrix2d normal = m.transpose() * m;
        // The squared sine of the angle between the lines. Under 0.01 (about 5.7 degrees) the
        // lines are too near parallel for float results to match.
        const double sine = m.col(0).normalized().cross(m.col(1).normalized()).squaredNorm();
        if (sine < 0.01) {
            continue;
        }
        const Eigen::Vector2d expected = normal.inverse() * (m.transpose() * ToEigen(b0 - a0));
        float s = 0, t = 0;
        SCOPED_TRACE(i);
        // Random points also give parameters outside [0, 1], and they must still match, so the
        // segment form does not clamp to the segments' ends.
        ASSERT_TRUE(ClosestPointsOnSegments(a0, a1, s, b0, b1, t));
        EXPECT_NEAR(s, expected.x(), 1e-3 * (1 + std::fabs(expected.x())));
        EXPECT_NEAR(t, expected.y(), 1e-3 * (1 + std::fabs(expected.y())));

        ASSERT_TRUE(ClosestPointsOnLinesRaw(Ray{a0, a1 - a0}, s, Ray{b0, b1 - b0}, t, 0.0001f));
        EXPECT_NEAR(s, expected.x(), 1e-3 * (1 + std::fabs(expected.x())));
        EXPECT_NEAR(t, expected.y(), 1e-3 * (1 + std::fabs(expected.y())));
    }
}

TEST(GeometricQueries, IntersectThreePlanesAgreesWithALinearSolve) {
    Random random(5);
    int solved = 0;
    for (int i = 0; i < 300; ++i) {
        Plane planes[3];
        Eigen::Matrix3d m;
        Eigen::Vector3d rhs;
        for (int k = 0; k < 3; ++k) {
            planes[k] = Plane(random.Point(1), random.Uniform(-5, 5));
            // Each plane n·x + d = 0 becomes a row n with right-hand side -d.
            m.row(k) = ToEigen(planes[k].normal).transpose();
            rhs(k) = -planes[k].d;
        }
        Vector3 point;
        SCOPED_TRACE(i);
        // Nearly dependent normals make the solution ill-conditioned. The count of solved cases
        // keeps the test from passing on skips alone.
        if (std::fabs(m.determinant()) < 0.01) {
            continue;
        }
        ASSERT_TRUE(IntersectThreePlanes(planes[0], planes[1], planes[2], point));
        ExpectVectorNear(point, m.lu().solve(rhs), 1e-2);
        ++solved;
    }
    EXPECT_GT(solved, 200);

    Vector3 point(1, 2, 3);
    // Two planes share the normal (0, 1, 0), so no single point exists: false, and the point keeps
    // its value.
    EXPECT_FALSE(IntersectThreePlanes(Plane(Vector3(0, 1, 0), 0), Plane(Vector3(0, 1, 0), 1),
                                      Plane(Vector3(1, 0, 0), 0), point));
    ExpectVectorNear(point, 1, 2, 3, 0);
}

TEST(GeometricQueries, AnglesBetweenVectors) {
    struct Case {
        Vector3 a, b;
        float angle;
    };
    // The lengths 1.0000001 push the dot product just past ±1. The expected 0 and π show the
    // result stays defined there.
    const Case unitCases[] = {
        {{1, 0, 0}, {0, 1, 0}, std::numbers::pi_v<float> / 2},
        {{1, 0, 0}, {1.0000001f, 0, 0}, 0.0f},
        {{1, 0, 0}, {-1.0000001f, 0, 0}, std::numbers::pi_v<float>},
        {{1, 0, 0}, {0.5f, 0.8660254f, 0}, std::numbers::pi_v<float> / 3},
    };
    for (const Case& c : unitCases) {
        SCOPED_TRACE(c.angle);
        EXPECT_NEAR(AngleBetween(c.a, c.b), c.angle, 1e-6f);
    }
    Random random(6);
    for (int i = 0; i < 200; ++i) {
        const Vector3 a = random.Point(10), b = random.Point(10);
        const double expected = std::acos(ToEigen(a).normalized().dot(ToEigen(b).normalized()));
        SCOPED_TRACE(i);
        // AngleBetweenNormalised gets non-unit vectors and still matches the angle of the
        // normalised pair. The 2e-3 tolerance allows for the table root.
        EXPECT_NEAR(AngleBetweenNormalised(a, b), expected, 2e-3);
    }
    EXPECT_NEAR(AngleBetween2D({1, 0}, {0, 2}), std::numbers::pi_v<float> / 2, 1e-6f);
    // Vectors of different lengths still give π/2 and π in 2-D.
    EXPECT_NEAR(AngleBetween2D({3, 3}, {-2, -2}), std::numbers::pi_v<float>, 1e-3f);
    EXPECT_NEAR(AngleBetween2DUnit({1, 0}, {1.0000001f, 0}), 0.0f, 0.0f);
}

TEST(GeometricQueries, PolygonAreaOfSquaresAndRegularPolygons) {
    const Vector3 square[] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    EXPECT_NEAR(PolygonArea(4, square), 1.0f, 1e-5f);
    // A count of zero or less gives zero area.
    EXPECT_EQ(PolygonArea(0, square), 0.0f);
    EXPECT_EQ(PolygonArea(-1, square), 0.0f);

    Random random(7);
    for (int sides = 3; sides < 12; ++sides) {
        const Vector3d u = ToEigen(random.Point(1)).normalized();
        // v is perpendicular to u, so the polygon lies in a random plane through centre.
        const Vector3d v = u.cross(ToEigen(random.Point(1))).normalized();
        const Vector3d centre = ToEigen(random.Point(10));
        const double radius = random.Uniform(1, 5);
        std::vector<Vector3> points;
        for (int k = 0; k < sides; ++k) {
            const double angle = 2 * std::numbers::pi * k / sides;
            const Vector3d p = centre + radius * (std::cos(angle) * u + std::sin(angle) * v);
            points.emplace_back(float(p.x()), float(p.y()), float(p.z()));
        }
        // A regular n-gon of circumradius r has area ½ n r² sin(2π/n); for a square with r = 1
        // that is 2.
        const double expected = 0.5 * sides * radius * radius * std::sin(2 * std::numbers::pi / sides);
        SCOPED_TRACE(sides);
        EXPECT_NEAR(PolygonArea(sides, points.data()), expected, 2e-3 * expected);
    }
}

// Triangles.

TEST(GeometricQueries, PointInTriangle2DCountsEdgesAndCorners) {
    const Vector2 a(0, 0), b(4, 0), c(0, 4);
    struct Case {
        Vector2 p;
        bool inside;
    };
    // Corners, edge midpoints and (2, 2) on the hypotenuse x + y = 4 all count as inside, while
    // points 0.01 past an edge do not.
    const Case cases[] = {
        {{0, 0}, true},       {{4, 0}, true},       {{0, 4}, true},  {{2, 0}, true},
        {{2, 2}, true},       {{0, 3}, true},       {{1, 1}, true},  {{2.01f, 2}, false},
        {{-0.01f, 1}, false}, {{1, -0.01f}, false}, {{5, 5}, false},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(testing::Message() << cs.p.x << "," << cs.p.y);
        EXPECT_EQ(PointInTriangle2D(cs.p, a, b, c), cs.inside);
        // Reversing the winding must not change the answer.
        EXPECT_EQ(PointInTriangle2D(cs.p, a, c, b), cs.inside);
        // The same triangle with its first edge vertical.
        EXPECT_EQ(PointInTriangle2D(cs.p, c, a, b), cs.inside);
    }
}

TEST(GeometricQueries, PointInTriangle2DOfATriangleWithoutAreaIsFalse) {
    // Collinear or coincident corners give false, even for a point on their line.
    EXPECT_FALSE(PointInTriangle2D({1, 1}, {0, 0}, {2, 2}, {3, 3}));
    EXPECT_FALSE(PointInTriangle2D({0, 1}, {0, 0}, {0, 2}, {0, 3}));
    EXPECT_FALSE(PointInTriangle2D({0, 0}, {0, 0}, {0, 0}, {0, 0}));
}

TEST(GeometricQueries, PointInTriangle2DAgreesWithBarycentricCoordinates) {
    Random random(8);
    for (int i = 0; i < 2000; ++i) {
        const Vector2 a = random.Point2(10), b = random.Point2(10), c = random.Point2(10),
                      p = random.Point2(10);
        const Vector2d uv = Barycentric(ToEigen(p), ToEigen(a), ToEigen(b), ToEigen(c));
        const double margin = std::min({uv.x(), uv.y(), 1 - uv.x() - uv.y()});
        // Points within 1e-3 of an edge and triangles with twice-area under 0.5 are left out,
        // since float and double may disagree there. The area is unsigned, as a later test shows,
        // so either winding is filtered alike.
        if (std::fabs(margin) < 1e-3 || TwiceTriangleArea2D(a, b, c) < 0.5f) {
            continue;
        }
        SCOPED_TRACE(i);
        EXPECT_EQ(PointInTriangle2D(p, a, b, c), margin > 0);
    }
}

TEST(GeometricQueries, PointInTriangleDropsTheAxisTheNormalPointsAlong) {
    // In (y, z) the point lies inside; in (x, z) it would not.
    const Vector3 a(0, 0, 0), b(0, 4, 0), c(0, 0, 4), p(10, 1, 1);
    // The same points give opposite answers under two normals, so the result follows the normal
    // passed, not the triangle's own corners.
    EXPECT_TRUE(PointInTriangle(p, a, b, c, {0.6f, 0.8f, 0}));
    EXPECT_FALSE(PointInTriangle(p, a, b, c, {0.4f, 0.9f, 0.2f}));
    // With a normal along y, the point's height of 7 above the floor triangle is ignored.
    EXPECT_TRUE(PointInTriangle({1, 7, 1}, {0, 0, 0}, {4, 0, 0}, {0, 0, 4}, {0, 1, 0}));
    EXPECT_TRUE(PointInTriangle({1, 1, 9}, {0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0.3f, 0.3f, 0.9f}));
}

TEST(GeometricQueries, ClipLineToTriangleOfALineThroughACornerRunsToTheOppositeEdge) {
    const Vector3 a(0, 0, 0), b(4, 0, 0), c(0, 0, 4);
    LineSegment piece;
    // The line enters at corner a and leaves through the edge x + z = 4 at (2, 0, 2).
    ASSERT_TRUE(ClipLineToTriangle(Ray{{0, 0, 0}, {1, 0, 1}}, a, b, c, piece));
    EXPECT_EQ(piece, LineSegment(Vector3(0, 0, 0), Vector3(2, 0, 2)));

    // Touching only a corner gives a piece without length there.
    ASSERT_TRUE(ClipLineToTriangle(Ray{{4, 0, 0}, {1, 0, 1}}, a, b, c, piece));
    EXPECT_EQ(piece, LineSegment(Vector3(4, 0, 0), Vector3(4, 0, 0)));

    // This line is x + z = 10, beyond the triangle's edge x + z = 4.
    EXPECT_FALSE(ClipLineToTriangle(Ray{{5, 0, 5}, {1, 0, -1}}, a, b, c, piece));
}

TEST(GeometricQueries, ClipLineToTriangleAgreesWithADoublePrecisionClip) {
    Random random(9);
    int clipped = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::array<Vector3, 3> t = {random.Point(10), random.Point(10), random.Point(10)};
        const std::array<Vector3d, 3> e = {ToEigen(t[0]), ToEigen(t[1]), ToEigen(t[2])};
        // A line in the triangle's plane.
        const Vector3d through =
            e[0] + random.Uniform(-0.5f, 1.5f) * (e[1] - e[0]) + random.Uniform(-0.5f, 1.5f) * (e[2] - e[0]);
        const Vector3d direction =
            (random.Uniform(-1, 1) * (e[1] - e[0]) + random.Uniform(-1, 1) * (e[2] - e[0])).normalized();
        // A twice-area under 5 is too thin for a stable reference.
        if ((e[1] - e[0]).cross(e[2] - e[0]).norm() < 5) {
            continue;
        }
        const Ray line{{float(through.x()), float(through.y()), float(through.z())},
                       {float(direction.x()), float(direction.y()), float(direction.z())}};
        double lo = 0, hi = 0, margin = 0;
        const bool expected =
            TriangleInterval(ToEigen(line.origin), ToEigen(line.direction).normalized(), e, lo, hi, margin);
        // Lines too close to a corner, or whose piece is under 0.05 long, are skipped because
        // rounding could decide them either way.
        if (margin < 0.05 || (expected && hi - lo < 0.05)) {
            continue;
        }
        LineSegment piece;
        SCOPED_TRACE(i);
        ASSERT_EQ(ClipLineToTriangle(line, t[0], t[1], t[2], piece), expected);
        if (!expected) {
            continue;
        }
        ++clipped;
        const Eigen::ParametrizedLine<double, 3> l(ToEigen(line.origin),
                                                   ToEigen(line.direction).normalized());
        // The piece's ends as parameters along the unit direction, compared without regard to
        // order through min and max.
        const double first = (ToEigen(piece.a) - l.origin()).dot(l.direction());
        const double second = (ToEigen(piece.b) - l.origin()).dot(l.direction());
        EXPECT_NEAR(std::min(first, second), lo, 0.05);
        EXPECT_NEAR(std::max(first, second), hi, 0.05);
        EXPECT_LT(l.distance(ToEigen(piece.a)), 1e-2);
        EXPECT_LT(l.distance(ToEigen(piece.b)), 1e-2);
    }
    // At least 200 of the 1000 cases must produce a piece.
    EXPECT_GT(clipped, 200);
}

TEST(GeometricQueries, TrianglesIntersectAgreesWithAnIntervalOverlapTest) {
    Random random(10);
    int crossing = 0;
    int apart = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::array<Vector3, 3> a = {random.Point(3), random.Point(3), random.Point(3)};
        const std::array<Vector3, 3> b = {random.Point(3), random.Point(3), random.Point(3)};
        const std::array<Vector3d, 3> ea = {ToEigen(a[0]), ToEigen(a[1]), ToEigen(a[2])};
        const std::array<Vector3d, 3> eb = {ToEigen(b[0]), ToEigen(b[1]), ToEigen(b[2])};
        const Vector3d na = (ea[1] - ea[0]).cross(ea[2] - ea[0]);
        const Vector3d nb = (eb[1] - eb[0]).cross(eb[2] - eb[0]);
        if (na.norm() < 1 || nb.norm() < 1) {
            continue;
        }
        // The planes cross along normalA × normalB; a squared length under 0.05 means they are
        // nearly parallel.
        const Vector3d direction = na.normalized().cross(nb.normalized());
        if (direction.squaredNorm() < 0.05) {
            continue;
        }
        // A point on both planes, and each triangle's interval along the crossing line.
        Eigen::Matrix3d m;
        m.row(0) = na.normalized().transpose();
        m.row(1) = nb.normalized().transpose();
        // The third row, direction·x = 0, picks the point of the crossing line nearest the origin.
        m.row(2) = direction.normalized().transpose();
        const Vector3d rhs(na.normalized().dot(ea[0]), nb.normalized().dot(eb[0]), 0);
        const Vector3d point = m.lu().solve(rhs);
        const Vector3d unit = direction.normalized();
        double loA, hiA, marginA, loB, hiB, marginB;
        const bool inA = TriangleInterval(point, unit, ea, loA, hiA, marginA);
        const bool inB = TriangleInterval(point, unit, eb, loB, hiB, marginB);
        // The triangles meet where their two intervals along the crossing line overlap.
        const double lo = std::max(loA, loB), hi = std::min(hiA, hiB);
        // Skips cases with corners near the crossing line, an overlap that nearly vanishes, or
        // either interval being tiny.
        if (marginA < 0.02 || marginB < 0.02 || (inA && inB && std::fabs(hi - lo) < 0.02) ||
            (inA && hiA - loA < 0.02) || (inB && hiB - loB < 0.02)) {
            continue;
        }
        const bool expected = inA && inB && lo < hi;
        LineSegment out;
        SCOPED_TRACE(i);
        ASSERT_EQ(TrianglesIntersect(a[0], a[1], a[2], b[0], b[1], b[2], out), expected);
        if (!expected) {
            ++apart;
            continue;
        }
        ++crossing;
        const Vector3d from = point + lo * unit, to = point + hi * unit;
        // The output segment may run either way, so its first end is matched to the nearer
        // interval end.
        const bool forward = (ToEigen(out.a) - from).norm() < (ToEigen(out.a) - to).norm();
        ExpectVectorNear(out.a, forward ? from : to, 2e-2);
        ExpectVectorNear(out.b, forward ? to : from, 2e-2);
    }
    EXPECT_GT(crossing, 200);
    EXPECT_GT(apart, 200);
}

TEST(GeometricQueries, TrianglesIntersectOfDegenerateAndParallelTriangles) {
    LineSegment out;
    // The first triangle's corners are collinear, so it has no plane.
    EXPECT_FALSE(TrianglesIntersect({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, -1, 0}, {0, 1, 0}, {1, 0, 1}, out));
    // The triangles lie in the parallel planes y = 0 and y = 1.
    EXPECT_FALSE(TrianglesIntersect({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {0, 1, 1}, out));
}

TEST(GeometricQueries, TrianglesIntersectOfAFloorAndAWall) {
    // The crossing line runs along z; its clipped pieces differ from it only by rounding.
    LineSegment out;
    // At x = 100 the floor triangle spans z in [0, 400], and the wall triangle reaches y = 0 for z
    // in [-500, 100], so the overlap is z in [0, 100].
    ASSERT_TRUE(TrianglesIntersect({0, 0, 0}, {500, 0, 0}, {0, 0, 500}, {100, -50, 100}, {100, 50, 100},
                                   {100, 0, -500}, out));
    EXPECT_NEAR(std::min(out.a.z, out.b.z), 0.0f, 1e-2f);
    EXPECT_NEAR(std::max(out.a.z, out.b.z), 100.0f, 1e-2f);
    EXPECT_NEAR(out.a.x, 100.0f, 1e-3f);
    EXPECT_NEAR(out.b.y, 0.0f, 1e-3f);
}

TEST(GeometricQueries, TrianglesIntersectOfSmallTriangles) {
    // Legs of 0.05: their planes are still found.
    const float s = 0.05f;
    LineSegment out;
    ASSERT_TRUE(TrianglesIntersect({0, 0, 0}, {s, 0, 0}, {0, 0, s}, {0.01f, -s, 0.01f}, {0.01f, s, 0.01f},
                                   {0.01f, 0, -s}, out));
    // The crossing line x = 0.01, y = 0 runs through the first triangle for z in [0, 0.04] and
    // through the second for z in [-0.05, 0.01].
    EXPECT_NEAR(out.a.y, 0.0f, 1e-5f);
    EXPECT_NEAR(out.b.y, 0.0f, 1e-5f);
    EXPECT_NEAR(out.a.x, 0.01f, 1e-5f);
    EXPECT_NEAR(out.b.x, 0.01f, 1e-5f);
    EXPECT_NEAR(std::min(out.a.z, out.b.z), 0.0f, 1e-4f);
    EXPECT_NEAR(std::max(out.a.z, out.b.z), 0.01f, 1e-4f);
}

TEST(GeometricQueries, ClosestPointOnTriangleOfTheWorkedCases) {
    const Vector3 a(0, 0, 0), b(4, 0, 0), c(0, 0, 4);
    Plane plane;
    // These corners give the plane y = 0.
    ASSERT_TRUE(plane.FromPoints(a, b, c));
    Vector3 closest;
    float distance = 0;
    // Above the interior the closest point is the foot (1, 0, 1) at distance 3, and the limit of
    // 0.5 does not reject it.
    ASSERT_TRUE(ClosestPointOnTriangle(a, b, c, plane, {1, 3, 1}, 0.5f, closest, distance));
    ExpectVectorNear(closest, 1, 0, 1, 1e-6);
    EXPECT_NEAR(distance, 3.0f, 1e-4f);

    // (2, 0, -2) lies in the plane beyond edge ab. Its closest point is (2, 0, 0) at distance 2,
    // rejected under a limit of 1 and accepted under 3.
    EXPECT_FALSE(ClosestPointOnTriangle(a, b, c, plane, {2, 0, -2}, 1.0f, closest, distance));
    ASSERT_TRUE(ClosestPointOnTriangle(a, b, c, plane, {2, 0, -2}, 3.0f, closest, distance));
    ExpectVectorNear(closest, 2, 0, 0, 1e-5);
    EXPECT_NEAR(distance, 2.0f, 1e-4f);
}

TEST(GeometricQueries, ClosestPointOnTriangleAgreesWithDenseSampling) {
    Random random(11);
    for (int i = 0; i < 60; ++i) {
        const Vector3 a = random.Point(5), b = random.Point(5), c = random.Point(5), p = random.Point(8);
        Plane plane;
        if (!plane.FromPoints(a, b, c) || (ToEigen(b - a).cross(ToEigen(c - a))).norm() < 2) {
            continue;
        }
        double best = 1e30;
        // 150 steps per edge give 151·152/2 = 11,476 sample points on the triangle.
        const int steps = 150;
        for (int u = 0; u <= steps; ++u) {
            for (int v = 0; u + v <= steps; ++v) {
                const Vector3d q =
                    ToEigen(a) + (double(u) / steps) * ToEigen(b - a) + (double(v) / steps) * ToEigen(c - a);
                best = std::min(best, (q - ToEigen(p)).norm());
            }
        }
        Vector3 closest;
        float distance = 0;
        SCOPED_TRACE(i);
        // A limit of 1e9 keeps the limit out of play.
        ASSERT_TRUE(ClosestPointOnTriangle(a, b, c, plane, p, 1e9f, closest, distance));
        EXPECT_NEAR(distance, best, 0.1);
        // Every sample lies on the triangle, so the true distance cannot exceed the best sample by
        // more than rounding.
        EXPECT_LE(distance, best + 1e-3);
        EXPECT_NEAR((ToEigen(closest) - ToEigen(p)).norm(), distance, 1e-3);
    }
}

// Spheres, boxes and volumes.

TEST(GeometricQueries, IntersectLineSphereOrdersTheRoots) {
    float t1 = 0, t2 = 0;
    // From the centre the roots are ±2, and the positive one comes first.
    ASSERT_TRUE(IntersectLineSphere({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, 2.0f, t1, t2));
    EXPECT_NEAR(t1, 2.0f, 1e-4f);
    EXPECT_NEAR(t2, -2.0f, 1e-4f);

    // With a direction of length 2, the sphere spanning x = -2 to 2 is entered at t = 4 and left
    // at t = 6, in units of the direction.
    ASSERT_TRUE(IntersectLineSphere({-10, 0, 0}, {2, 0, 0}, {0, 0, 0}, 2.0f, t1, t2));
    EXPECT_NEAR(t1, 4.0f, 1e-4f);
    EXPECT_NEAR(t2, 6.0f, 1e-4f);

    // Both roots lie behind the origin, so false; the next call misses by 5 against a radius of 2.
    EXPECT_FALSE(IntersectLineSphere({10, 0, 0}, {1, 0, 0}, {0, 0, 0}, 2.0f, t1, t2));
    EXPECT_FALSE(IntersectLineSphere({-10, 5, 0}, {1, 0, 0}, {0, 0, 0}, 2.0f, t1, t2));
    EXPECT_FALSE(IntersectLineSphere({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2.0f, t1, t2));

    float t = 0;
    ASSERT_TRUE(IntersectLineCircle2D({0, 0}, {1, 0}, {0, 0}, 2.0f, t));
    // From the circle's centre the 2-D form gives t = -2, unlike the sphere's first root of 2.
    EXPECT_NEAR(t, -2.0f, 1e-4f);
    EXPECT_FALSE(IntersectLineCircle2D({0, 5}, {1, 0}, {0, 0}, 2.0f, t));
    EXPECT_FALSE(IntersectLineCircle2D({0, 0}, {0, 0}, {0, 0}, 2.0f, t));
    // CircleLineRoots2D returns both roots with no order checked, so they are compared through min
    // and max.
    ASSERT_TRUE(CircleLineRoots2D({-10, 0}, {2, 0}, {0, 0}, 2.0f, t1, t2));
    EXPECT_NEAR(std::min(t1, t2), 4.0f, 1e-4f);
    EXPECT_NEAR(std::max(t1, t2), 6.0f, 1e-4f);
}

TEST(GeometricQueries, IntersectLineSphereAgreesWithTheQuadraticInDouble) {
    Random random(12);
    for (int i = 0; i < 500; ++i) {
        const Vector3 o = random.Point(10), v = random.Point(2), c = random.Point(5);
        const float r = random.Uniform(0.5f, 6);
        const Vector3d w = ToEigen(o) - ToEigen(c);
        const double qa = ToEigen(v).squaredNorm(), qb = 2 * w.dot(ToEigen(v)), qc = w.squaredNorm() - r * r;
        const double disc = qb * qb - 4 * qa * qc;
        // Discriminants near zero are tangent lines that float rounding could place on either
        // side.
        if (std::fabs(disc) < 1e-2 * qb * qb + 1e-3) {
            continue;
        }
        float t1 = 0, t2 = 0;
        const bool hit = IntersectLineSphere(o, v, c, r, t1, t2);
        SCOPED_TRACE(i);
        if (disc < 0) {
            EXPECT_FALSE(hit);
            continue;
        }
        const double r1 = (-qb - std::sqrt(disc)) / (2 * qa), r2 = (-qb + std::sqrt(disc)) / (2 * qa);
        // A root near zero puts the origin on the sphere, where float rounding could put it either
        // inside or outside.
        if (std::fabs(r1) < 1e-3 || std::fabs(r2) < 1e-3) {
            continue;
        }
        // Both roots negative: the sphere is behind the line's origin and the call fails.
        if (r2 < 0) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        // t1 is the nearest root at or ahead of the origin and t2 the other. From inside the
        // sphere r1 is negative, so t1 = r2 and t2 = r1.
        const double nearest = r1 >= 0 ? r1 : r2, other = r1 >= 0 ? r2 : r1;
        EXPECT_NEAR(t1, nearest, 1e-3 * (1 + std::fabs(nearest)));
        EXPECT_NEAR(t2, other, 1e-3 * (1 + std::fabs(other)));
    }
}

TEST(GeometricQueries, IntersectRayOrientedBoxOfATurnedBoxIsTheTurnedRayAgainstTheBox) {
    const BoundingBox box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    const float half = std::numbers::pi_v<float> / 4;
    // The quaternion (x, y, z, w) with half-angle π/4 is a quarter turn about y, and back is its
    // inverse.
    const Quaternion quarter(0, std::sin(half), 0, std::cos(half));
    const Quaternion back(0, -std::sin(half), 0, std::cos(half));
    const Vector3 scale(2, 1, 0.5f);
    const Vector3 origin(-10, 0.2f, 0.3f), direction(1, 0, 0.1f);
    float near1 = 0, far1 = 0, near2 = 0, far2 = 0;
    ASSERT_TRUE(IntersectRayOrientedBox(origin, direction, box, {0, 0, 0}, quarter, scale, near1, far1));
    Vector3 turnedOrigin, turnedDirection;
    back.Rotate(turnedOrigin, origin);
    // Hitting the turned box must equal hitting the unturned box with the ray turned back.
    back.Rotate(turnedDirection, direction);
    ASSERT_TRUE(IntersectRayOrientedBox(turnedOrigin, turnedDirection, box, {0, 0, 0}, Quaternion(), scale,
                                        near2, far2));
    EXPECT_NEAR(near1, near2, 1e-4f);
    EXPECT_NEAR(far1, far2, 1e-4f);
    // The box turned a quarter about y spans x in [-0.5, 0.5]: from x = -10 along x.
    EXPECT_NEAR(near1, 9.5f / 1.0f, 0.2f);

    // A zero direction and a ray passing 5 above the box both fail.
    EXPECT_FALSE(IntersectRayOrientedBox(origin, {0, 0, 0}, box, {0, 0, 0}, quarter, scale, near1, far1));
    EXPECT_FALSE(
        IntersectRayOrientedBox({-10, 5, 0}, {1, 0, 0}, box, {0, 0, 0}, Quaternion(), scale, near1, far1));
}

TEST(GeometricQueries, IntersectRayOrientedBoxAgreesWithADoubleSlabTest) {
    Random random(13);
    int hits = 0;
    for (int i = 0; i < 1000; ++i) {
        const BoundingBox box(random.Point(2), random.Point(2));
        std::normal_distribution<float> normal;
        // Four normally distributed values, normalised, give a uniformly random rotation.
        Quaternion rotation(normal(random.engine), normal(random.engine), normal(random.engine),
                            normal(random.engine));
        rotation.Normalize();
        const Vector3 centre = random.Point(3),
                      scale(random.Uniform(0.5f, 2), random.Uniform(0.5f, 2), random.Uniform(0.5f, 2));
        const Vector3 origin = random.Point(8), direction = centre + random.Point(2) - origin;
        // The ray in the box's frame, in double.
        const Eigen::Quaterniond q(rotation.w, rotation.x, rotation.y, rotation.z);
        // The reference turns the ray into the box's frame with the conjugate, then runs a slab
        // test on the scaled box in double.
        const Vector3d o = q.conjugate() * (ToEigen(origin) - ToEigen(centre));
        const Vector3d v = q.conjugate() * ToEigen(direction);
        const Vector3d lo = ToEigen(box.min).cwiseProduct(ToEigen(scale));
        const Vector3d hi = ToEigen(box.max).cwiseProduct(ToEigen(scale));
        double tNear = -1e30, tFar = 1e30, closest = 1e30;
        for (int k = 0; k < 3; ++k) {
            double t1 = (lo[k] - o[k]) / v[k], t2 = (hi[k] - o[k]) / v[k];
            if (t1 > t2) {
                std::swap(t1, t2);
            }
            tNear = std::max(tNear, t1);
            tFar = std::min(tFar, t2);
        }
        closest = std::fabs(tFar - tNear);
        // Rays that only graze the box, with entry and exit nearly equal, are skipped.
        if (closest < 1e-2) {
            continue;
        }
        float outNear = 0, outFar = 0;
        const bool expected = tNear <= tFar;
        SCOPED_TRACE(i);
        ASSERT_EQ(IntersectRayOrientedBox(origin, direction, box, centre, rotation, scale, outNear, outFar),
                  expected);
        if (expected) {
            ++hits;
            EXPECT_NEAR(outNear, tNear, 1e-3 * (1 + std::fabs(tNear)));
            EXPECT_NEAR(outFar, tFar, 1e-3 * (1 + std::fabs(tFar)));
        }
    }
    // Directions aim within 2 of the box centre in each coordinate, so at least 100 hits are
    // expected.
    EXPECT_GT(hits, 100);
}

TEST(GeometricQueries, VolumeTestsRejectOnlyWhatLiesBehindOnePlane) {
    // The inside of the cube [-1, 1]³: every normal points inwards.
    const std::array<Plane, 6> cube = {
        Plane(Vector3(1, 0, 0), 1),  Plane(Vector3(-1, 0, 0), 1), Plane(Vector3(0, 1, 0), 1),
        Plane(Vector3(0, -1, 0), 1), Plane(Vector3(0, 0, 1), 1),  Plane(Vector3(0, 0, -1), 1),
    };
    // Bits 0, 1 and 2 of i choose the high x, y and z, giving the box's eight corners.
    auto corners = [](const Vector3& lo, const Vector3& hi) {
        std::array<Vector3, 8> c;
        for (int i = 0; i < 8; ++i) {
            c[i] = Vector3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        }
        return c;
    };
    EXPECT_TRUE(BoxIntersectsVolume(corners({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}), cube));
    // A box partly outside still meets the volume. One touching the face x = 1 counts, but one
    // starting at 1.001 lies wholly behind that plane.
    EXPECT_TRUE(BoxIntersectsVolume(corners({0.5f, 0.5f, 0.5f}, {3, 3, 3}), cube));
    EXPECT_TRUE(BoxIntersectsVolume(corners({1, -0.5f, -0.5f}, {3, 0.5f, 0.5f}), cube));
    EXPECT_FALSE(BoxIntersectsVolume(corners({1.001f, -0.5f, -0.5f}, {3, 0.5f, 0.5f}), cube));

    EXPECT_TRUE(SphereIntersectsVolume({0, 0, 0}, 0.1f, cube));
    EXPECT_TRUE(SphereIntersectsVolume({2, 0, 0}, 1.0f, cube));
    EXPECT_FALSE(SphereIntersectsVolume({2.01f, 0, 0}, 1.0f, cube));
    // This sphere is √(0.8² + 0.8²) ≈ 1.13 from the cube's edge, beyond its radius of 1. It is
    // still kept because it is not wholly behind any one plane (0.8 < 1 for each).
    EXPECT_TRUE(SphereIntersectsVolume({1.8f, 1.8f, 0}, 1.0f, cube));
}

// 2-D tests on the floor.

TEST(GeometricQueries, SegmentsIntersect2DOfTheWorkedCases) {
    struct Case {
        const char* name;
        Vector2 p1, p2, q1, q2;
        int result;
    };
    // Touching at an end and a T both count as crossing, and overlapping collinear segments have
    // their own result. Collinear segments without common points and parallel ones are apart.
    const Case cases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, kSegmentsCross},
        {"touching at an end", {0, 0}, {1, 0}, {1, 0}, {1, 1}, kSegmentsCross},
        {"T", {0, 0}, {2, 0}, {1, 0}, {1, 5}, kSegmentsCross},
        {"collinear overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, kSegmentsCollinear},
        {"collinear disjoint", {0, 0}, {1, 0}, {2, 0}, {3, 0}, kSegmentsApart},
        {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, kSegmentsApart},
        {"missing", {0, 0}, {1, 1}, {3, 0}, {2, 1.5f}, kSegmentsApart},
        {"reversed crossing", {2, 2}, {0, 0}, {2, 0}, {0, 2}, kSegmentsCross},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SegmentsIntersect2D(c.p1, c.p2, c.q1, c.q2), c.result);
    }
}

TEST(GeometricQueries, SegmentsIntersect2DAgreesWithOrientationTests) {
    Random random(14);
    // Twice the signed area of a, b, c; its sign tells which side of the line ab c lies on.
    auto orient = [](const Vector2d& a, const Vector2d& b, const Vector2d& c) {
        return (b - a).x() * (c - a).y() - (b - a).y() * (c - a).x();
    };
    for (int i = 0; i < 3000; ++i) {
        const Vector2 p1 = random.Point2(5), p2 = random.Point2(5), q1 = random.Point2(5),
                      q2 = random.Point2(5);
        const double o1 = orient(ToEigen(p1), ToEigen(p2), ToEigen(q1));
        const double o2 = orient(ToEigen(p1), ToEigen(p2), ToEigen(q2));
        const double o3 = orient(ToEigen(q1), ToEigen(q2), ToEigen(p1));
        const double o4 = orient(ToEigen(q1), ToEigen(q2), ToEigen(p2));
        // A near-zero orientation means an endpoint almost on the other line, where float and
        // double may disagree.
        if (std::min({std::fabs(o1), std::fabs(o2), std::fabs(o3), std::fabs(o4)}) < 1e-2) {
            continue;
        }
        // Segments cross when each one's ends lie on opposite sides of the other's line.
        const bool crosses = (o1 > 0) != (o2 > 0) && (o3 > 0) != (o4 > 0);
        SCOPED_TRACE(i);
        EXPECT_EQ(SegmentsIntersect2D(p1, p2, q1, q2), crosses ? kSegmentsCross : kSegmentsApart);

        Vector2 point(99, 99);
        float t = 99;
        ASSERT_EQ(IntersectSegments2D(p1, p2, q1, q2, point, t), crosses ? kSegmentsCross : kSegmentsApart);
        if (!crosses) {
            continue;
        }
        // The returned point must match p1 + t(p2 - p1).
        const Vector2d expected = ToEigen(p1) + t * (ToEigen(p2) - ToEigen(p1));
        EXPECT_NEAR(point.x, expected.x(), 1e-3);
        EXPECT_NEAR(point.y, expected.y(), 1e-3);
        // The point lies on the line through q1 and q2.
        EXPECT_NEAR(orient(ToEigen(q1), ToEigen(q2), ToEigen(point)) / (ToEigen(q2) - ToEigen(q1)).norm(),
                    0.0, 1e-3);
    }
}

TEST(GeometricQueries, IntersectSegments2DOfTheWorkedCases) {
    Vector2 point;
    float t = 0;
    EXPECT_EQ(IntersectSegments2D({0, 0}, {2, 0}, {1, -1}, {1, 1}, point, t), kSegmentsCross);
    EXPECT_FLOAT_EQ(point.x, 1.0f);
    EXPECT_FLOAT_EQ(point.y, 0.0f);
    EXPECT_FLOAT_EQ(t, 0.5f);

    // The lines meet at x = 2, past the first segment's end: apart, yet t = 2 is still written.
    EXPECT_EQ(IntersectSegments2D({0, 0}, {1, 0}, {2, -1}, {2, 1}, point, t), kSegmentsApart);
    EXPECT_FLOAT_EQ(t, 2.0f);

    point = Vector2(7, 7);
    t = 7;
    // Parallel lines give their own result and leave point and t untouched.
    EXPECT_EQ(IntersectSegments2D({0, 0}, {1, 0}, {0, 1}, {5, 1}, point, t), kSegmentsParallel);
    EXPECT_EQ(point.x, 7.0f);
    EXPECT_EQ(t, 7.0f);
}

TEST(GeometricQueries, ClipSegmentToRect2DTrimsToTheBorder) {
    const Vector2 lo(0, 0), hi(10, 5);
    struct Case {
        const char* name;
        Vector2 p0, p1;
        bool inside;
        Vector2 out0, out1;
    };
    // Trimmed ends land on the border. The diagonal from (-2, -1) to (12, 6) has slope ½ and
    // reaches the corners (0, 0) and (10, 5) exactly. A segment of length 5e-5 inside is kept as
    // it is, and a zero-length one outside fails with its ends unchanged.
    const Case cases[] = {
        {"outside", {-5, -5}, {-1, 20}, false, {-5, -5}, {-1, 20}},
        {"across", {-5, 2}, {15, 2}, true, {0, 2}, {10, 2}},
        {"inside", {1, 1}, {2, 2}, true, {1, 1}, {2, 2}},
        {"leaving", {5, 2}, {5, 12}, true, {5, 2}, {5, 5}},
        {"diagonal", {-2, -1}, {12, 6}, true, {0, 0}, {10, 5}},
        {"on the border", {0, 5}, {10, 5}, true, {0, 5}, {10, 5}},
        {"a point inside", {3, 3}, {3.00005f, 3}, true, {3, 3}, {3.00005f, 3}},
        {"a point outside", {30, 3}, {30, 3}, false, {30, 3}, {30, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector2 p0 = c.p0, p1 = c.p1;
        EXPECT_EQ(ClipSegmentToRect2D(p0, p1, lo, hi), c.inside);
        EXPECT_NEAR(p0.x, c.out0.x, 1e-5f);
        EXPECT_NEAR(p0.y, c.out0.y, 1e-5f);
        EXPECT_NEAR(p1.x, c.out1.x, 1e-5f);
        EXPECT_NEAR(p1.y, c.out1.y, 1e-5f);
    }
}

TEST(GeometricQueries, ClipSegmentToRect2DKeepsExactlyThePartInside) {
    Random random(15);
    const Vector2 lo(-2, -1), hi(3, 4);
    auto inside = [&](const Vector2d& p) {
        // A slack of 1e-4 keeps samples lying on the border counted as inside.
        return p.x() >= lo.x - 1e-4 && p.x() <= hi.x + 1e-4 && p.y() >= lo.y - 1e-4 && p.y() <= hi.y + 1e-4;
    };
    for (int i = 0; i < 500; ++i) {
        const Vector2 a = random.Point2(8), b = random.Point2(8);
        // Sample the segment: the inside samples span the clipped part.
        double first = 2, last = -1;
        // 2001 samples spaced 5e-4 apart locate the inside part well within the 1e-3 tolerance
        // used below.
        for (int k = 0; k <= 2000; ++k) {
            const double s = k / 2000.0;
            if (inside(ToEigen(a) + s * (ToEigen(b) - ToEigen(a)))) {
                first = std::min(first, s);
                last = std::max(last, s);
            }
        }
        Vector2 p0 = a, p1 = b;
        const bool kept = ClipSegmentToRect2D(p0, p1, lo, hi);
        SCOPED_TRACE(i);
        if (last < 0) {
            EXPECT_FALSE(kept);
            continue;
        }
        // Inside parts under a hundredth of the segment are near-grazes, skipped as too fine to
        // compare.
        if (last - first < 1e-2) {
            continue;
        }
        ASSERT_TRUE(kept);
        const double length = (ToEigen(b) - ToEigen(a)).norm();
        // The trimmed ends, measured as fractions of the segment from a, must match the first and
        // last inside samples.
        EXPECT_NEAR((ToEigen(p0) - ToEigen(a)).norm() / length, first, 1e-3);
        EXPECT_NEAR((ToEigen(p1) - ToEigen(a)).norm() / length, last, 1e-3);
    }
}

TEST(GeometricQueries, ClipLineParameterNarrowsOrRejects) {
    float tE = 0, tL = 1;
    // The parameter is the second value over the first. Here 1 / 2 = 0.5, and a positive first
    // value raises the entering bound.
    EXPECT_TRUE(ClipLineParameter(2, 1, tE, tL));
    EXPECT_EQ(tE, 0.5f);
    // -3 / -4 = 0.75, and a negative first value lowers the leaving bound.
    EXPECT_TRUE(ClipLineParameter(-4, -3, tE, tL));
    EXPECT_EQ(tL, 0.75f);
    // 0.8 lies past the leaving bound 0.75 and 0.4 before the entering bound 0.5, so both are
    // rejected.
    EXPECT_FALSE(ClipLineParameter(1, 0.8f, tE, tL));
    EXPECT_FALSE(ClipLineParameter(-1, -0.4f, tE, tL));
    // With a zero first value no parameter exists: -1 accepts and 1 rejects, and neither call
    // moves the bounds.
    EXPECT_TRUE(ClipLineParameter(0, -1, tE, tL));
    EXPECT_FALSE(ClipLineParameter(0, 1, tE, tL));
    EXPECT_EQ(tE, 0.5f);
    EXPECT_EQ(tL, 0.75f);
}

TEST(GeometricQueries, TrianglesOverlap2DByEdgesOrContainment) {
    const std::array<Vector2, 3> big = {Vector2(0, 0), Vector2(10, 0), Vector2(0, 10)};
    const std::array<Vector2, 3> inner = {Vector2(1, 1), Vector2(2, 1), Vector2(1, 2)};
    const std::array<Vector2, 3> crossing = {Vector2(5, -1), Vector2(6, 8), Vector2(7, -1)};
    const std::array<Vector2, 3> apart = {Vector2(20, 20), Vector2(21, 20), Vector2(20, 21)};
    // A triangle wholly inside the other overlaps it in either order, though no edges cross.
    EXPECT_TRUE(TrianglesOverlap2D(big, inner));
    EXPECT_TRUE(TrianglesOverlap2D(inner, big));
    EXPECT_TRUE(TrianglesOverlap2D(big, crossing));
    EXPECT_FALSE(TrianglesOverlap2D(big, apart));
    // inner spans x in [1, 2] and crossing spans x in [5, 7], so they are apart.
    EXPECT_FALSE(TrianglesOverlap2D(inner, crossing));
}

TEST(GeometricQueries, TwiceTriangleAreaAndOffsets) {
    EXPECT_EQ(TwiceTriangleArea2D({0, 0}, {4, 0}, {0, 3}), 12.0f);
    // Swapping two corners gives the same 12, so the value is unsigned; collinear corners give 0.
    EXPECT_EQ(TwiceTriangleArea2D({0, 0}, {0, 3}, {4, 0}), 12.0f);
    EXPECT_EQ(TwiceTriangleArea2D({1, 1}, {2, 2}, {3, 3}), 0.0f);
    // 4 = ((3, 5) - (1, 1))·(0, 1).
    EXPECT_EQ(OffsetAlongNormal2D({3, 5}, {1, 1}, {0, 1}), 4.0f);
}

TEST(GeometricQueries, PointSegmentDistanceSquared2DAgreesWithDoublePrecision) {
    Random random(16);
    for (int i = 0; i < 1000; ++i) {
        const Vector2 p = random.Point2(10), a = random.Point2(10);
        // Every 20th case has a = b, a segment of no length, where the distance is measured to a.
        const Vector2 b = i % 20 == 0 ? a : random.Point2(10);
        const Vector2d ab = ToEigen(b) - ToEigen(a);
        const double s = ab.squaredNorm() > 0
                             ? std::clamp((ToEigen(p) - ToEigen(a)).dot(ab) / ab.squaredNorm(), 0.0, 1.0)
                             : 0.0;
        const double expected = (ToEigen(a) + s * ab - ToEigen(p)).squaredNorm();
        SCOPED_TRACE(i);
        EXPECT_NEAR(PointSegmentDistanceSquared2D(p, a, b), expected, 1e-3 * (1 + expected));
    }
}

TEST(GeometricQueries, CircleIntersectsSegment2DAgreesWithTheSegmentDistance) {
    Random random(17);
    for (int i = 0; i < 1000; ++i) {
        const Vector2 a = random.Point2(10), b = random.Point2(10), c = random.Point2(10);
        const float r = random.Uniform(0.1f, 4);
        const Vector2d ab = ToEigen(b) - ToEigen(a);
        if (ab.norm() < 0.5) {
            continue;
        }
        // The segment's unit normal is passed in.
        const Vector2d unit = Vector2d(-ab.y(), ab.x()).normalized();
        const Vector2 n(float(unit.x()), float(unit.y()));
        const double s = std::clamp((ToEigen(c) - ToEigen(a)).dot(ab) / ab.squaredNorm(), 0.0, 1.0);
        const double distance = (ToEigen(a) + s * ab - ToEigen(c)).norm();
        // Circles almost exactly tangent to the segment are skipped.
        if (std::fabs(distance - r) < 1e-3) {
            continue;
        }
        SCOPED_TRACE(i);
        EXPECT_EQ(CircleIntersectsSegment2D(a, b, n, c, r), distance <= r);
    }
}

TEST(GeometricQueries, ClosestPointOnLine2DIsNotClamped) {
    Vector2 point;
    float t = 0;
    // The foot (4, 0) lies beyond the second line point at t = 2, and is kept there rather than
    // clamped.
    ClosestPointOnLine2D({4, 3}, {0, 0}, {2, 0}, point, t);
    EXPECT_FLOAT_EQ(point.x, 4.0f);
    EXPECT_FLOAT_EQ(point.y, 0.0f);
    EXPECT_FLOAT_EQ(t, 2.0f);

    t = 9;
    ClosestPointOnLine2D({1.00005f, 1}, {1, 1}, {5, 5}, point, t);
    EXPECT_EQ(point.x, 1.0f);
    EXPECT_EQ(t, 0.0f);

    // Coinciding line points give a defined answer.
    t = 9;
    ClosestPointOnLine2D({4, 3}, {1, 1}, {1, 1}, point, t);
    EXPECT_EQ(point.x, 1.0f);
    EXPECT_EQ(point.y, 1.0f);
    EXPECT_EQ(t, 0.0f);
}

// Line2D.

TEST(GeometricQueries, Line2DSwappedUnit) {
    Vector2 out;
    // (3, 4, 7) gives (4, 3) / 5 = (0.8, 0.6), the first two coefficients swapped and scaled to
    // unit length.
    Line2D(3, 4, 7).SwappedUnit(out);
    EXPECT_NEAR(out.x, 0.8f, 1e-6f);
    EXPECT_NEAR(out.y, 0.6f, 1e-6f);
    // With the second coefficient zero the result is (0, 1).
    Line2D(5, 0, 7).SwappedUnit(out);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 1.0f);
}

TEST(GeometricQueries, Line2DBinaryAndTextForms) {
    // Twelve bytes in all: three floats with nothing before or between them.
    EXPECT_EQ(Bytes(Line2D(1, -2, 0.5f)), std::string("\x00\x00\x80\x3F"
                                                      "\x00\x00\x00\xC0"
                                                      "\x00\x00\x00\x3F",
                                                      12));
    // Negative zero, a subnormal and a value with many digits must come back bit for bit, as
    // memcmp checks.
    const Line2D odd(-0.0f, 1e-40f, 98765.43f);
    std::istringstream in(Bytes(odd));
    Line2D back;
    back.Read(in);
    EXPECT_EQ(std::memcmp(&back, &odd, sizeof back), 0);

    std::ostringstream out;
    Line2D(0.25f, -3, 1e-05f).Print(out);
    // The text form is <a, b, c>, and ReadText parses it back to the same values.
    EXPECT_EQ(out.str(), "<0.25, -3, 1e-05>");
    std::istringstream text(out.str());
    Line2D read;
    read.ReadText(text);
    EXPECT_EQ(read.a, 0.25f);
    EXPECT_EQ(read.b, -3.0f);
    EXPECT_EQ(read.c, 1e-05f);
}
