/*
 * Tests a floor triangle built from one face of a fixture model. Set must run first: it gives the
 * triangle its id, its three edges as lines with a flag for which side is inside, and its top and
 * bottom heights. The checks then use those edges for x/z containment, height lookup and finding
 * where a segment enters. Exact points near corners and edges are tested, and a double-precision
 * barycentric test on random triangles serves as a reference. The last tests fix the 53-byte
 * record layout and check that a cut record is refused without touching the target.
 */
#include "engine/sim/FloorTriangle.h"

#include "foundation/BoundedReader.h"
#include "tests/sim/SimFixtures.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

using simtest::Flat;
using simtest::Triangle;

namespace {

// A point at height 0 with the given x and z, so only x/z position matters to the containment
// checks.
Vector3 P(float x, float z) {
    return Vector3(x, 0.0f, z);
}

} // namespace

TEST(FloorTriangle, EdgesAreLinesThroughTheCornersWithTheirInsideSide) {
    // Corners (0, 0), (10, 0), (0, 10): edge 0 is z = 0, edge 1 runs down from (10, 0) to
    // (0, 10), edge 2 is the vertical x = 0.
    auto model = simtest::FaceModel({Flat(0, 0, 10, 0, 0, 10)});
    FloorTriangle t;
    t.Set(model->GetFace(0), 7);
    EXPECT_EQ(t.mId, 7);
    EXPECT_EQ(t.mFace, model->GetFace(0));

    struct Edge {
        float a, b, c;
        uint8_t inside;
    };
    // The inside flag is 1 when the corner opposite an edge gives a positive value in that edge's
    // line. For edge 0, a=0, b=-1 and c=0, so (0, 10) gives -10 and the flag is 0.
    const Edge expected[] = {
        {0.0f, -1.0f, 0.0f, 0},   // 0·x - z + 0; the third corner (0, 10) gives -10
        {-1.0f, -1.0f, 10.0f, 1}, // -x - z + 10; (0, 0) gives 10
        {1.0f, 0.0f, -0.0f, 1},   // vertical: x - 0; (10, 0) gives 10
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(t.mEdges[i].a, expected[i].a);
        EXPECT_FLOAT_EQ(t.mEdges[i].b, expected[i].b);
        EXPECT_FLOAT_EQ(t.mEdges[i].c, expected[i].c);
        EXPECT_EQ(t.mInside[i], expected[i].inside);
    }
}

TEST(FloorTriangle, TopAndBottomFollowTheCornersAlsoBelowZero) {
    auto model = simtest::FaceModel({{Vector3(0, -30, 0), Vector3(10, -5, 0), Vector3(0, -12, 10)}});
    FloorTriangle t;
    // Flags are set before Set so the last check can see whether Set overwrites them.
    t.mFlags = 0x20;
    t.Set(model->GetFace(0), 0);
    // Top is the highest corner y and bottom the lowest; with corners at -30, -5 and -12, that is
    // -5 and -30.
    EXPECT_EQ(t.mTop, -5.0f);
    EXPECT_EQ(t.mBottom, -30.0f);
    EXPECT_EQ(t.mFlags, 0x20u); // Set leaves the flags alone
}

TEST(FloorTriangle, CornersAndEdgeMiddlesAreInsideAndPointsJustOutsideAreNotInEitherWinding) {
    // The same corners in both windings, so the inside flags, not the corner order, must decide
    // containment.
    const Triangle windings[] = {Flat(0, 0, 40, 0, 10, 30), Flat(0, 0, 10, 30, 40, 0)};
    for (const Triangle& corners : windings) {
        auto model = simtest::FaceModel({corners});
        FloorTriangle t;
        t.Set(model->GetFace(0), 0);
        // The three corners, the middles of all three edges ((20, 0), (25, 15), (5, 15)) and one
        // interior point.
        const Vector3 inside[] = {P(0, 0), P(40, 0), P(10, 30), P(20, 0), P(25, 15), P(5, 15), P(15, 10)};
        for (const Vector3& p : inside) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.z);
            EXPECT_TRUE(t.ContainsXZ(p));
        }
        // Each point lies 0.01 beyond an edge middle or a corner of the bottom edge.
        const Vector3 outside[] = {P(20, -0.01f), P(25.01f, 15.01f), P(4.99f, 15.01f), P(-0.01f, 0),
                                   P(40.01f, 0)};
        for (const Vector3& p : outside) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.z);
            EXPECT_FALSE(t.ContainsXZ(p));
        }
    }
}

// Containment against a barycentric test in double precision, on random triangles, for points
// clearly inside or clearly outside (the margin keeps float rounding at the edges out of it).
TEST(FloorTriangle, ContainsXZAgreesWithABarycentricTestAwayFromTheEdges) {
    // A fixed seed makes the random triangles and points the same on every run.
    std::mt19937 random(20261214);
    std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
    int decided = 0;
    for (int n = 0; n < 400; ++n) {
        const Triangle corners =
            Flat(coordinate(random), coordinate(random), coordinate(random), coordinate(random),
                 coordinate(random), coordinate(random), coordinate(random));
        const double x0 = corners[0].x, z0 = corners[0].z, x1 = corners[1].x, z1 = corners[1].z;
        const double x2 = corners[2].x, z2 = corners[2].z;
        // Twice the signed area; triangles with an absolute value under 1000 are too thin to
        // decide reliably in float.
        const double area = (x1 - x0) * (z2 - z0) - (x2 - x0) * (z1 - z0);
        if (std::fabs(area) < 1000.0)
            continue;
        // Near-vertical edges have steep slopes whose float lines are coarse.
        if (std::fabs(x1 - x0) < 1.0 || std::fabs(x2 - x1) < 1.0 || std::fabs(x0 - x2) < 1.0)
            continue;
        auto model = simtest::FaceModel({corners});
        FloorTriangle t;
        t.Set(model->GetFace(0), 0);
        for (int k = 0; k < 50; ++k) {
            const float px = coordinate(random), pz = coordinate(random);
            // l1 and l2 are the barycentric weights of corners 1 and 2, and l0 is the rest; the
            // point is inside exactly when the smallest weight is positive.
            const double l1 = ((px - x0) * (z2 - z0) - (x2 - x0) * (pz - z0)) / area;
            const double l2 = ((x1 - x0) * (pz - z0) - (px - x0) * (z1 - z0)) / area;
            const double l0 = 1.0 - l1 - l2;
            const double lowest = std::min({l0, l1, l2});
            // Points within 0.01 of an edge in barycentric terms are skipped, since float rounding
            // there may go either way.
            if (std::fabs(lowest) < 0.01)
                continue;
            ++decided;
            EXPECT_EQ(t.ContainsXZ(P(px, pz)), lowest > 0.0) << px << "," << pz;
        }
    }
    // Makes sure the skips leave more than 1000 points actually compared.
    EXPECT_GT(decided, 1000);
}

TEST(FloorTriangle, HeightAtIsTheFacePlaneAtThePoint) {
    // Rises 1 in y per 2 in x: y = x / 2.
    auto model = simtest::FaceModel({{Vector3(0, 0, 0), Vector3(100, 50, 0), Vector3(0, 0, 100)}});
    FloorTriangle t;
    t.Set(model->GetFace(0), 0);
    // On the plane y = x / 2, x = 40 gives 20.
    EXPECT_NEAR(t.HeightAt(Vector2(40, 10)), 20.0f, 1e-4);
    EXPECT_NEAR(t.HeightAt(Vector2(-60, 300)), -30.0f, 1e-4); // the plane, not the triangle
}

TEST(FloorTriangle, SegmentEntryIsTheMiddleWhenInsideElseTheFirstCrossedEdgeInEdgeOrder) {
    auto model = simtest::FaceModel({Flat(0, 0, 100, 0, 0, 100)});
    FloorTriangle t;
    t.Set(model->GetFace(0), 0);
    Vector2 out;
    // The middle (20, 15) is inside, so it is returned as the entry.
    ASSERT_TRUE(t.FindSegmentEntry(Vector2(10, 10), Vector2(30, 20), out));
    EXPECT_FLOAT_EQ(out.x, 20.0f);
    EXPECT_FLOAT_EQ(out.y, 15.0f);

    // From beyond edge 1 (x + z = 100) to below edge 0 (z = 0), middle (60, 50) outside: the
    // segment meets edge 1 first (at (56.7, 43.3)), but edge 0 comes first in edge order.
    ASSERT_TRUE(t.FindSegmentEntry(Vector2(90, 110), Vector2(30, -10), out));
    // The segment reaches z = 0 at t = 11/12, where x = 90 - 60 * 11/12 = 35.
    EXPECT_NEAR(out.x, 35.0f, 1e-3);
    EXPECT_NEAR(out.y, 0.0f, 1e-3);

    // The middle (250, 150) is outside, and no edge crossing is reported, so the call fails.
    EXPECT_FALSE(t.FindSegmentEntry(Vector2(200, 200), Vector2(300, 100), out));
}

TEST(FloorTriangle, AssignmentKeepsTheSearchId) {
    FloorTriangle a;
    a.mId = 3;
    a.mSearchId = 11;
    FloorTriangle b;
    b.mSearchId = 99;
    // The id is copied, but b keeps its own search id of 99.
    b = a;
    EXPECT_EQ(b.mId, 3);
    EXPECT_EQ(b.mSearchId, 99u);
}

TEST(FloorTriangle, RecordIs53BytesInFieldOrderAndReadsBackEqual) {
    FloorTriangle t;
    t.mId = 0x1234;
    t.mTop = 12.5f;
    t.mBottom = -3.25f;
    t.mFlags = 0xA0B0C0D0;
    t.mEdges[0] = Line2D(1, 2, 3);
    t.mEdges[1] = Line2D(-4, 5.5f, 6);
    t.mEdges[2] = Line2D(7, 8, -9);
    t.mInside[0] = 1;
    t.mInside[1] = 0;
    t.mInside[2] = 1;
    t.mSearchId = 42;
    std::ostringstream out(std::ios::binary);
    ASSERT_TRUE(t.Write(out));

    qvtest::ByteBuilder expected;
    // The sizes are 2 + 4 + 4 + 4 + 9 * 4 + 3 * 1 = 53 bytes; the search id and face pointer are
    // not written.
    expected.U16(0x1234)
        .F32(12.5f)
        .F32(-3.25f)
        .U32(0xA0B0C0D0)
        .F32s({1, 2, 3, -4, 5.5f, 6, 7, 8, -9})
        .U8(1)
        .U8(0)
        .U8(1);
    ASSERT_EQ(expected.Size(), 53u);
    EXPECT_EQ(out.str(), expected.Str());

    std::istringstream in(out.str(), std::ios::binary);
    BoundedReader reader(in);
    FloorTriangle back;
    ASSERT_TRUE(back.Read(reader));
    EXPECT_EQ(back.mId, t.mId);
    EXPECT_EQ(back.mTop, t.mTop);
    EXPECT_EQ(back.mBottom, t.mBottom);
    EXPECT_EQ(back.mFlags, t.mFlags);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.mEdges[i].a, t.mEdges[i].a);
        EXPECT_EQ(back.mEdges[i].b, t.mEdges[i].b);
        EXPECT_EQ(back.mEdges[i].c, t.mEdges[i].c);
        EXPECT_EQ(back.mInside[i], t.mInside[i]);
    }
    // Fields outside the record read back as a null face and a zero search id.
    EXPECT_EQ(back.mFace, nullptr);
    EXPECT_EQ(back.mSearchId, 0u);
    // The read consumes the whole record and nothing more.
    EXPECT_EQ(reader.BytesLeft(), 0u);
}

TEST(FloorTriangle, ACutRecordFailsAndChangesNothing) {
    FloorTriangle t;
    t.mId = 5;
    std::ostringstream out(std::ios::binary);
    t.Write(out);
    const std::string whole = out.str();
    // Every proper prefix, from empty up to one byte short, must be refused.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        std::istringstream in(whole.substr(0, cut), std::ios::binary);
        BoundedReader reader(in);
        FloorTriangle back;
        back.mId = 77;
        EXPECT_FALSE(back.Read(reader));
        EXPECT_FALSE(reader.Ok());
        // The id still holds its earlier 77, so a failed read leaves the target as it was.
        EXPECT_EQ(back.mId, 77);
    }
}
