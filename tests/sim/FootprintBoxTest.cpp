/*
 * Tests a box that keeps, beside its 3D min/max bounds, a 2D footprint on the x/z plane: a start,
 * an end and a unit direction, worked out from the box and the face normal. The normal has to be
 * set before the corners, points or quad are given, because the footprint is recomputed from it
 * each time the bounds change. The tests cover the empty state, footprints for several normals,
 * upward faces, growing the box, adding a box and centring it, reset, footprints taken from quads,
 * and a 60-byte record that must round-trip and must be rejected when it is cut short.
 */
#include "engine/sim/FootprintBox.h"

#include "foundation/BoundedReader.h"
#include "tests/sim/SimFixtures.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using simtest::kBig;

namespace {

// The approximate square roots are good to about 1e-6 relative.
constexpr float kNear = 1e-3f;

// Compares only the footprint fields, each within kNear, so the bounds are left to the callers'
// own checks.
void ExpectFootprint(const FootprintBox& box, Vector2 start, Vector2 end, Vector2 direction) {
    EXPECT_NEAR(box.mStart.x, start.x, kNear);
    EXPECT_NEAR(box.mStart.y, start.y, kNear);
    EXPECT_NEAR(box.mEnd.x, end.x, kNear);
    EXPECT_NEAR(box.mEnd.y, end.y, kNear);
    EXPECT_NEAR(box.mDirection.x, direction.x, kNear);
    EXPECT_NEAR(box.mDirection.y, direction.y, kNear);
}

} // namespace

// An empty box is inverted on both the bounds and the footprint, with min and start at kBig and
// max and end at -kBig. That way the first point added sets both sides, and the direction and
// normal start at zero.
TEST(FootprintBox, StartsEmpty) {
    FootprintBox box;
    EXPECT_EQ(box.min.x, kBig);
    EXPECT_EQ(box.max.z, -kBig);
    EXPECT_EQ(box.mStart.x, kBig);
    EXPECT_EQ(box.mStart.y, kBig);
    EXPECT_EQ(box.mEnd.x, -kBig);
    EXPECT_EQ(box.mEnd.y, -kBig);
    EXPECT_EQ(box.mDirection.x, 0.0f);
    EXPECT_EQ(box.mNormal.y, 0.0f);
}

// Footprints worked out by hand: the diagonal of the x/z rectangle on which a face of that
// normal lies, centred on the box and measured along the face.
TEST(FootprintBox, FootprintFollowsTheFaceNormal) {
    // h is 1/√2, one component of a unit vector on the x/z diagonal.
    const float h = 0.70710678f;
    struct Case {
        const char* name;
        Vector3 a, b, normal;
        Vector2 start, end, direction;
    };
    // For +x and -x the face lies in the plane x = 0, so the footprint runs down the z edge from z
    // 10 to z 0 with direction (0, -1). A diagonal normal picks the opposite diagonal of the 10 by
    // 10 rectangle.
    const Case cases[] = {
        {"facing +x", {0, 0, 0}, {0, 5, 10}, {1, 0, 0}, {0, 10}, {0, 0}, {0, -1}},
        {"facing -x", {0, 0, 0}, {0, 5, 10}, {-1, 0, 0}, {0, 10}, {0, 0}, {0, -1}},
        {"facing +x+z", {0, 0, 0}, {10, 5, 10}, {h, 0, h}, {0, 10}, {10, 0}, {h, -h}},
        {"facing +x-z", {0, 0, 0}, {10, 5, 10}, {h, 0, -h}, {0, 0}, {10, 10}, {h, h}},
        {"facing +z", {0, 0, 3}, {100, 5, 3}, {0, 0, 1}, {0, 3}, {100, 3}, {1, 0}},
    };
    // Each case uses a fresh box, and the normal is set before SetFromCorners because the
    // footprint is derived from it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FootprintBox box;
        box.mNormal = c.normal;
        box.SetFromCorners(c.a, c.b);
        ExpectFootprint(box, c.start, c.end, c.direction);
    }
}

TEST(FootprintBox, AFlatFaceGetsTheDiagonalAndKeepsItsDirection) {
    FootprintBox box;
    box.mDirection = Vector2(0.6f, 0.8f);
    box.mNormal = Vector3(0, 1, 0);
    // With an upward normal the footprint runs from (min x, max z) = (-2, 5) to (max x, min z) =
    // (8, 1). The direction set beforehand is kept as it was, and exact equality holds because the
    // ends are the corner values themselves.
    box.SetFromCorners(Vector3(-2, 0, 1), Vector3(8, 0, 5));
    EXPECT_EQ(box.mStart.x, -2.0f);
    EXPECT_EQ(box.mStart.y, 5.0f);
    EXPECT_EQ(box.mEnd.x, 8.0f);
    EXPECT_EQ(box.mEnd.y, 1.0f);
    EXPECT_EQ(box.mDirection.x, 0.6f);
    EXPECT_EQ(box.mDirection.y, 0.8f);
}

TEST(FootprintBox, GrowingByPointsKeepsTheFootprintCurrent) {
    FootprintBox box;
    box.mNormal = Vector3(0, 0, -1);
    // With normal (0, 0, -1) the two points give x from 0 to 40, so the footprint runs (0, 0)→(40,
    // 0) along +x.
    box.AddPoint(Vector3(0, 0, 0));
    box.AddPoint(Vector3(40, 10, 0));
    ExpectFootprint(box, {0, 0}, {40, 0}, {1, 0});
    // Growing by 5 on x widens the bounds to -5…45, and the footprint follows them at once.
    box.Grow(Vector3(5, 0, 0));
    ExpectFootprint(box, {-5, 0}, {45, 0}, {1, 0});
}

TEST(FootprintBox, AddingABoxOrCentringLeavesTheFootprintAlone) {
    FootprintBox box;
    box.mNormal = Vector3(0, 0, 1);
    box.SetFromCorners(Vector3(0, 0, 3), Vector3(100, 5, 3));
    // This copy is the reference that every later check is compared against.
    const FootprintBox before = box;

    box.AddBox(BoundingBox(Vector3(-50, -50, -50), Vector3(500, 500, 500)));
    EXPECT_EQ(box.min.x, before.min.x);
    EXPECT_EQ(box.max.x, before.max.x);
    ExpectFootprint(box, before.mStart, before.mEnd, before.mDirection);

    // Centring the 0…100 span on x gives -50…50 and leaves the footprint at its old world
    // coordinates.
    box.Centre();
    EXPECT_EQ(box.min.x, -50.0f);
    EXPECT_EQ(box.max.x, 50.0f);
    ExpectFootprint(box, before.mStart, before.mEnd, before.mDirection);
}

TEST(FootprintBox, ResetEmptiesBoxAndFootprint) {
    FootprintBox box;
    box.mNormal = Vector3(0, 0, 1);
    box.SetFromCorners(Vector3(0, 0, 3), Vector3(100, 5, 3));
    // Reset returns everything to the default-constructed state, the normal included.
    box.Reset();
    EXPECT_EQ(box.min.y, kBig);
    EXPECT_EQ(box.mStart.x, kBig);
    EXPECT_EQ(box.mEnd.y, -kBig);
    EXPECT_EQ(box.mDirection.x, 0.0f);
    EXPECT_EQ(box.mNormal.z, 0.0f);
}

TEST(FootprintBox, QuadFootprintRunsBetweenTheMiddlesOfItsEnds) {
    FootprintBox box;
    // The quad's ends are P0–P1 and P2–P3, with middles (0, 5, 0) and (5, 5, 0). Dropping y gives
    // the footprint (0, 0)→(5, 0).
    box.SetFromQuad(Vector3(0, 0, 0), Vector3(0, 10, 0), Vector3(5, 10, 0), Vector3(5, 0, 0));
    ExpectFootprint(box, {0, 0}, {5, 0}, {1, 0});
    EXPECT_EQ(box.max.y, 10.0f);
    EXPECT_EQ(box.mNormal.z, 0.0f); // the owner sets the normal
}

TEST(FootprintBox, QuadWithTwoEqualCornersStartsTheShorterSideAwayFromTheOtherEndsMiddle) {
    // P0 = P1: the far end's middle M = (4, 5, 0); P1 - P2 = (-4, -10, 0) is longer than
    // P0 - P3 = (-4, 0, 0), so the start is M + (-4, 0, 0).
    FootprintBox box;
    box.SetFromQuad(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(4, 10, 0), Vector3(4, 0, 0));
    // The far end's middle (4, 5, 0) projects to the end (4, 0), which gives direction (1, 0).
    ExpectFootprint(box, {0, 0}, {4, 0}, {1, 0});
    // P2 = P3: the near end's middle (0, 5, 2) and the shorter of P2 - P1 and P3 - P0.
    FootprintBox other;
    // The footprint runs (0, 2)→(6, 4). (6, 2) divided by its length √40 ≈ 6.3246 gives the
    // direction (0.9487, 0.3162).
    other.SetFromQuad(Vector3(0, 0, 2), Vector3(0, 10, 2), Vector3(6, 0, 4), Vector3(6, 0, 4));
    // P2 - P1 = (6, -10, 2) is longer than P3 - P0 = (6, 0, 2).
    ExpectFootprint(other, {0, 2}, {6, 4}, {0.9486833f, 0.3162278f});
}

// The record is 15 native 32-bit floats in field order: min, max, start, end, direction, normal.
// 15 × 4 = 60 bytes.
TEST(FootprintBox, RecordIs60BytesInFieldOrderAndReadsBackEqual) {
    FootprintBox box;
    box.min = Vector3(1, 2, 3);
    box.max = Vector3(4, 5, 6);
    box.mStart = Vector2(7, 8);
    box.mEnd = Vector2(9, 10);
    box.mDirection = Vector2(0.6f, -0.8f);
    box.mNormal = Vector3(0, 0.5f, -1);
    std::ostringstream out(std::ios::binary);
    ASSERT_TRUE(box.Write(out));
    qvtest::ByteBuilder expected;
    expected.F32s({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0.6f, -0.8f, 0, 0.5f, -1});
    ASSERT_EQ(expected.Size(), 60u);
    EXPECT_EQ(out.str(), expected.Str());

    // The same bytes are read back through a BoundedReader, as a file would be.
    std::istringstream in(out.str(), std::ios::binary);
    BoundedReader reader(in);
    FootprintBox back;
    ASSERT_TRUE(back.Read(reader));
    EXPECT_EQ(back.min.z, 3.0f);
    EXPECT_EQ(back.max.x, 4.0f);
    EXPECT_EQ(back.mStart.y, 8.0f);
    EXPECT_EQ(back.mEnd.x, 9.0f);
    EXPECT_EQ(back.mDirection.y, -0.8f);
    EXPECT_EQ(back.mNormal.z, -1.0f);

    // Every prefix from 0 to 59 bytes has to fail. The box must also keep its empty min.x, even
    // when the first 4 bytes are present.
    for (size_t cut = 0; cut < out.str().size(); ++cut) {
        std::istringstream shortIn(out.str().substr(0, cut), std::ios::binary);
        BoundedReader shortReader(shortIn);
        FootprintBox untouched;
        EXPECT_FALSE(untouched.Read(shortReader)) << cut;
        EXPECT_EQ(untouched.min.x, kBig) << cut;
    }
}
