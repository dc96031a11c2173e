/*
 * Tests LineSegment's geometry and its binary and text forms. The closest-point and
 * segment-to-segment distances are compared over random inputs with helpers here that recompute
 * them in double with Eigen, so the float code is never checked against itself. Overlap, merge,
 * alignment, equality and both serial forms are checked on hand-picked cases whose results can be
 * read off the axes. The free functions DominantRatio and CompareFloats, from the same header, are
 * covered at the end.
 */
#include "foundation/maths/LineSegment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include <Eigen/Core>
#include <Eigen/LU>
#include <gtest/gtest.h>

#include "foundation/FastSqrt.h"
#include "tests/foundation/FoundationChecks.h"
#include "tests/support/VectorNear.h"

namespace {

using qvtest::ExpectVectorNear;

using Eigen::Vector3d;

using qvtest::ToEigen;

// Distance from p to the segment ab, in double.
double PointSegmentDistance(const Vector3d& p, const Vector3d& a, const Vector3d& b) {
    const Vector3d ab = b - a;
    const double lengthSquared = ab.squaredNorm();
    // This projects p onto the line and clamps the parameter to [0, 1]; a segment without length
    // uses t = 0, so its distance is to a. For example, p (5,3,0) with a at the origin and b at
    // (10,0,0) gives t = 50/100 = 0.5, the point (5,0,0), and distance 3.
    const double t = lengthSquared > 0 ? std::clamp((p - a).dot(ab) / lengthSquared, 0.0, 1.0) : 0.0;
    return (a + t * ab - p).norm();
}

// The distance of two segments as the smallest of: the lines' closest points when both lie
// inside the segments, and the four end-point-to-segment distances.
double SegmentDistance(const LineSegment& first, const LineSegment& second) {
    const Vector3d a = ToEigen(first.a), b = ToEigen(first.b), c = ToEigen(second.a), d = ToEigen(second.b);
    // The four end-point distances already give the answer whenever a closest point lies at an
    // end, which includes every parallel or zero-length case.
    double best = std::min({PointSegmentDistance(a, c, d), PointSegmentDistance(b, c, d),
                            PointSegmentDistance(c, a, b), PointSegmentDistance(d, a, b)});
    // With the columns b-a and -(d-c), minimising the gap |M(s,t) - (c-a)| gives the normal
    // equations (MᵀM)(s,t) = Mᵀ(c-a), which are solved below.
    Eigen::Matrix<double, 3, 2> m;
    m.col(0) = b - a;
    m.col(1) = -(d - c);
    const Eigen::Matrix2d normal = m.transpose() * m;
    // A determinant near zero means parallel or degenerate segments, whose answer the end-point
    // terms already hold.
    if (std::fabs(normal.determinant()) > 1e-12) {
        const Eigen::Vector2d st = normal.inverse() * (m.transpose() * (c - a));
        // The interior pair counts only when both parameters lie within the segments; otherwise
        // the end-point terms cover it.
        if (st.x() >= 0 && st.x() <= 1 && st.y() >= 0 && st.y() <= 1) {
            best = std::min(best, (a + st.x() * (b - a) - (c + st.y() * (d - c))).norm());
        }
    }
    return best;
}

} // namespace

TEST(LineSegment, ClosestPointFallsOnTheSegmentOrItsNearerEnd) {
    const LineSegment segment(Vector3(0, 0, 0), Vector3(10, 0, 0));
    struct Case {
        Vector3 p;
        Vector3 nearest;
        float distance;
    };
    // For example, (-4,3,0) lies before a, so its nearest point is a and its distance is 5 from
    // the 3-4-5 triangle; (13,0,4) lies past b and also gives 5.
    const Case cases[] = {
        {{5, 3, 0}, {5, 0, 0}, 3.0f}, {{-4, 3, 0}, {0, 0, 0}, 5.0f},   {{13, 0, 4}, {10, 0, 0}, 5.0f},
        {{0, 0, 0}, {0, 0, 0}, 0.0f}, {{10, -2, 0}, {10, 0, 0}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << "," << c.p.z);
        Vector3 nearest;
        EXPECT_NEAR(segment.ClosestPoint(c.p, nearest), c.distance, 1e-4f);
        ExpectVectorNear(nearest, c.nearest.x, c.nearest.y, c.nearest.z, 1e-5);
        // The squared variant must give the same nearest point and the square of the distance.
        EXPECT_NEAR(segment.ClosestPointSquared(c.p, nearest), c.distance * c.distance, 1e-3f);
        ExpectVectorNear(nearest, c.nearest.x, c.nearest.y, c.nearest.z, 1e-5);
    }
}

TEST(LineSegment, ClosestPointOfASegmentWithoutLengthIsItsPoint) {
    const LineSegment point(Vector3(1, 2, 3), Vector3(1, 2, 3));
    Vector3 nearest;
    // A segment of zero length has its one point as every point's nearest; here that point is 5
    // away along z.
    EXPECT_NEAR(point.ClosestPoint({1, 2, 8}, nearest), 5.0f, 1e-4f);
    ExpectVectorNear(nearest, 1, 2, 3, 0);
}

TEST(LineSegment, ClosestPointAgreesWithDoublePrecision) {
    // A fixed seed keeps the 500 random cases reproducible, and the tolerance grows with the
    // distance because float error grows with coordinates of up to 100.
    std::mt19937 random(4);
    std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
    for (int i = 0; i < 500; ++i) {
        const LineSegment segment(Vector3(coordinate(random), coordinate(random), coordinate(random)),
                                  Vector3(coordinate(random), coordinate(random), coordinate(random)));
        const Vector3 p(coordinate(random), coordinate(random), coordinate(random));
        const double expected = PointSegmentDistance(ToEigen(p), ToEigen(segment.a), ToEigen(segment.b));
        Vector3 nearest;
        SCOPED_TRACE(i);
        EXPECT_NEAR(segment.ClosestPoint(p, nearest), expected, 1e-3 + expected * 1e-4);
        // This also checks that the returned nearest point lies at that distance from p.
        EXPECT_NEAR((ToEigen(nearest) - ToEigen(p)).norm(), expected, 1e-3 + expected * 1e-4);
    }
}

TEST(LineSegment, DistanceToSegmentOfParallelSegments) {
    const LineSegment a(Vector3(0, 0, 0), Vector3(1, 0, 0));
    // These segments are parallel and side by side, so the distance is the 1 between their lines.
    EXPECT_NEAR(a.DistanceToSegment(LineSegment(Vector3(0, 1, 0), Vector3(1, 1, 0))), 1.0f, 1e-5f);
    // Parallel and shifted along their direction: the nearest ends, not the first ends.
    EXPECT_NEAR(a.DistanceToSegment(LineSegment(Vector3(5, 1, 0), Vector3(6, 1, 0))), std::sqrt(17.0f),
                1e-4f);
    // This segment starts at x 0.5, inside the first one's span, so the distance is the 2 between
    // their lines.
    EXPECT_NEAR(a.DistanceToSegment(LineSegment(Vector3(0.5f, 2, 0), Vector3(3, 2, 0))), 2.0f, 1e-5f);
}

TEST(LineSegment, DistanceToSegmentIsTheTrueDistanceWhereTheLinesMeetOutside) {
    // The lines' closest points lie past the end of the first segment; clamping that parameter
    // alone would measure to (3, 0, 1) and give sqrt(5).
    const LineSegment a(Vector3(0, 0, 0), Vector3(1, 0, 0));
    const LineSegment b(Vector3(2, -1, 1), Vector3(4, 1, 1));
    // The true nearest pair is the first segment's end (1,0,0) and the second's start (2,-1,1),
    // which gives sqrt(1+1+1); both argument orders must agree.
    EXPECT_NEAR(a.DistanceToSegment(b), std::sqrt(3.0f), 1e-4f);
    EXPECT_NEAR(b.DistanceToSegment(a), std::sqrt(3.0f), 1e-4f);
}

TEST(LineSegment, DistanceToSegmentAgreesWithAnIndependentComputation) {
    std::mt19937 random(8);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    for (int i = 0; i < 2000; ++i) {
        LineSegment a(Vector3(coordinate(random), coordinate(random), coordinate(random)),
                      Vector3(coordinate(random), coordinate(random), coordinate(random)));
        LineSegment b(Vector3(coordinate(random), coordinate(random), coordinate(random)),
                      Vector3(coordinate(random), coordinate(random), coordinate(random)));
        // Every tenth case forces parallel segments and the next forces a zero-length first
        // segment, the two cases where the normal equations in SegmentDistance are singular.
        if (i % 10 == 0) {
            b.b = b.a + (a.b - a.a) * 0.5f; // parallel
        } else if (i % 10 == 1) {
            a.b = a.a; // no length
        }
        const double expected = SegmentDistance(a, b);
        SCOPED_TRACE(i);
        // An absolute tolerance suffices because coordinates stay within ±10.
        EXPECT_NEAR(a.DistanceToSegment(b), expected, 1e-3);
    }
}

TEST(LineSegment, CollinearOverlapGivesTheCommonPart) {
    const LineSegment base(Vector3(0, 0, 0), Vector3(10, 0, 0));
    struct Case {
        const char* name;
        LineSegment other;
        bool overlaps;
        Vector3 a, b;
    };
    // Each case gives the common part as the expected ends: shifted and reversed both give 10 then
    // 5, end to end gives the single point 10, and a segment shorter than the tolerance gives no
    // overlap.
    const Case cases[] = {
        {"shifted", {{5, 0, 0}, {15, 0, 0}}, true, {10, 0, 0}, {5, 0, 0}},
        {"apart", {{20, 0, 0}, {30, 0, 0}}, false, {}, {}},
        {"inside", {{2, 0, 0}, {3, 0, 0}}, true, {2, 0, 0}, {3, 0, 0}},
        {"covering", {{-5, 0, 0}, {15, 0, 0}}, true, {0, 0, 0}, {10, 0, 0}},
        {"reversed", {{15, 0, 0}, {5, 0, 0}}, true, {10, 0, 0}, {5, 0, 0}},
        {"end to end", {{10, 0, 0}, {20, 0, 0}}, true, {10, 0, 0}, {10, 0, 0}},
        {"no length", {{5, 0, 0}, {5.00005f, 0.00005f, 0}}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The output starts at (-1,-1,-1), so a false result can be shown to leave it unwritten.
        LineSegment out(Vector3(-1, -1, -1), Vector3(-1, -1, -1));
        EXPECT_EQ(base.CollinearOverlap(c.other, out), c.overlaps);
        if (c.overlaps) {
            ExpectVectorNear(out.a, c.a.x, c.a.y, c.a.z, 1e-5);
            ExpectVectorNear(out.b, c.b.x, c.b.y, c.b.z, 1e-5);
        } else {
            ExpectVectorNear(out.a, -1, -1, -1, 0);
        }
    }
    LineSegment out;
    // A zero-length segment overlaps nothing either, even when it lies on the base's line.
    EXPECT_FALSE(LineSegment(Vector3(1, 1, 1), Vector3(1, 1, 1)).CollinearOverlap(base, out));
}

TEST(LineSegment, MergeJoinsOverlappingOrTouchingSegments) {
    struct Case {
        const char* name;
        LineSegment other;
        bool merged;
        Vector3 a, b;
    };
    const Case cases[] = {
        {"overlapping", {{5, 0, 0}, {15, 0, 0}}, true, {0, 0, 0}, {15, 0, 0}},
        {"beyond", {{12, 0, 0}, {15, 0, 0}}, false, {0, 0, 0}, {10, 0, 0}},
        {"before", {{-5, 0, 0}, {-1, 0, 0}}, false, {0, 0, 0}, {10, 0, 0}},
        {"touching", {{10, 0, 0}, {12, 0, 0}}, true, {0, 0, 0}, {12, 0, 0}},
        {"covering", {{12, 0, 0}, {-2, 0, 0}}, true, {-2, 0, 0}, {12, 0, 0}},
        {"inside", {{3, 0, 0}, {4, 0, 0}}, true, {0, 0, 0}, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Merge widens the segment in place to span both and reports true for overlap or touching;
        // beyond (12 to 15) leaves a gap of 2 and changes nothing.
        LineSegment segment(Vector3(0, 0, 0), Vector3(10, 0, 0));
        EXPECT_EQ(segment.Merge(c.other), c.merged);
        ExpectVectorNear(segment.a, c.a.x, c.a.y, c.a.z, 0);
        ExpectVectorNear(segment.b, c.b.x, c.b.y, c.b.z, 0);
    }
    LineSegment point(Vector3(2, 2, 2), Vector3(2, 2, 2));
    // A zero-length segment returns true against a segment not through its point, yet keeps its
    // point unchanged.
    EXPECT_TRUE(point.Merge(LineSegment(Vector3(5, 5, 5), Vector3(6, 6, 6))));
    ExpectVectorNear(point.a, 2, 2, 2, 0);
    ExpectVectorNear(point.b, 2, 2, 2, 0);
}

TEST(LineSegment, IsAlignedWithComparesTheLinesNotTheSegments) {
    const LineSegment base(Vector3(0, 0, 0), Vector3(10, 0, 0));
    struct Case {
        const char* name;
        LineSegment other;
        float distance, angle;
        bool aligned;
    };
    // distance and angle are tolerances. A segment further along the same line is aligned even
    // with zero tolerance, while the parallel one 1 away needs a distance tolerance above 1 and a
    // looser angle; the crossing one fails on angle whatever the distance.
    const Case cases[] = {
        {"further on", {{12, 0, 0}, {20, 0, 0}}, 0.0f, 0.0f, true},
        {"further on, loose", {{12, 0, 0}, {20, 0, 0}}, 4.0f, 0.052f, true},
        {"parallel at 1", {{0, 1, 0}, {10, 1, 0}}, 0.5f, 0.052f, false},
        {"parallel at 1, loose", {{0, 1, 0}, {10, 1, 0}}, 4.0f, 0.2f, true},
        {"across", {{5, -5, 0}, {5, 5, 0}}, 100.0f, 0.052f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base.IsAlignedWith(c.other, c.distance, c.angle), c.aligned);
    }
}

TEST(LineSegment, EqualityIgnoresDirectionAndAllowsTheTolerance) {
    const LineSegment segment(Vector3(1, 2, 3), Vector3(4, 5, 6));
    // Reversed ends compare equal. Coordinate differences of 0.00005 and 0.00009 are inside the
    // tolerance, but 0.0002 is not, and a zero-length segment at one end differs.
    EXPECT_EQ(segment, LineSegment(Vector3(4, 5, 6), Vector3(1, 2, 3)));
    EXPECT_EQ(segment, LineSegment(Vector3(1.00005f, 2, 3), Vector3(4, 5, 6.00009f)));
    EXPECT_NE(segment, LineSegment(Vector3(1.0002f, 2, 3), Vector3(4, 5, 6)));
    EXPECT_NE(segment, LineSegment(Vector3(1, 2, 3), Vector3(1, 2, 3)));
}

TEST(LineSegment, BinaryFormIsBothEndPoints) {
    const LineSegment segment(Vector3(1, 0, 0), Vector3(0, -2, 0.5f));
    std::ostringstream out;
    segment.Write(out);
    // The expected bytes are the six float coordinates, a then b, four bytes each, 24 in all; the
    // length argument keeps the embedded zero bytes in the string.
    EXPECT_EQ(out.str(), std::string("\x00\x00\x80\x3F"
                                     "\x00\x00\x00\x00"
                                     "\x00\x00\x00\x00"
                                     "\x00\x00\x00\x00"
                                     "\x00\x00\x00\xC0"
                                     "\x00\x00\x00\x3F",
                                     24));

    // Negative zero, a subnormal and a very large value must come back bit for bit, hence memcmp
    // rather than ==, which would miss the sign of zero.
    const LineSegment odd(Vector3(-0.0f, 1e-39f, 3.3f), Vector3(9e37f, -7.25f, 0.1f));
    std::ostringstream oddOut;
    odd.Write(oddOut);
    std::istringstream in(oddOut.str());
    LineSegment back;
    back.Read(in);
    EXPECT_EQ(std::memcmp(&back, &odd, sizeof back), 0);
}

TEST(LineSegment, TextFormRoundTrips) {
    std::ostringstream out;
    LineSegment(Vector3(0, 0, 0), Vector3(1, 2, 3)).Print(out);
    EXPECT_EQ(out.str(), "[<0, 0, 0>, <1, 2, 3>]");

    const LineSegment segment(Vector3(-1.5f, 1e-05f, 250000), Vector3(0.125f, -7, 3));
    std::ostringstream text;
    segment.Print(text);
    // The trailing ';' checks that ReadText stops right after the closing bracket without taking
    // more.
    std::istringstream in(text.str() + ";");
    LineSegment back;
    back.ReadText(in);
    EXPECT_EQ(back, segment);
    EXPECT_EQ(in.get(), ';');
}

TEST(LineSegment, DominantRatioTakesTheLargestComponentRatio) {
    struct Case {
        Vector3 u, v;
        float ratio;
    };
    // The cases show that ties in magnitude keep the earlier axis: (-6,3,0) over (2,1,0) gives -3
    // from x, although y gives 3.
    const Case cases[] = {
        {{2, 0, 1}, {1, 0, 0.25f}, 4.0f},
        {{2, 0, 1}, {0, 0, 0}, 0.0f},
        {{-6, 3, 0}, {2, 1, 0}, -3.0f},
        {{3, -3, 0}, {1, 1, 0}, 3.0f},
        {{0, 3, -3}, {0, 1, 1}, 3.0f},
        {{5, 5, 5}, {2, 2, 2}, 2.5f},
        // Components that are only rounding next to the largest one do not count.
        {{1e-9f, 0, 0.01f}, {-1e-8f, 0, 0.04f}, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u.x << "," << c.u.y << "," << c.u.z);
        EXPECT_EQ(DominantRatio(c.u, c.v), c.ratio);
    }
}

TEST(LineSegment, CompareFloatsSortsAscending) {
    float values[] = {3.5f, -1.0f, 2.0f, 2.0f, -7.25f, 0.0f};
    // CompareFloats works as a qsort comparator, including for duplicates, and returns exactly -1,
    // 0 or 1.
    std::qsort(values, 6, sizeof(float), CompareFloats);
    EXPECT_TRUE(std::is_sorted(std::begin(values), std::end(values)));
    const float one = 1.0f;
    const float two = 2.0f;
    EXPECT_EQ(CompareFloats(&two, &one), 1);
    EXPECT_EQ(CompareFloats(&one, &one), 0);
    EXPECT_EQ(CompareFloats(&one, &two), -1);
}
