/*
 * Checks a wall segment that is built from a box with a front normal and then answers collision
 * questions in the floor plane, where a Vector2 holds the 3D x and z. SetFromBox derives the
 * plane, the 2D line, the start and end points and the 2D normal. Collide, WithinSegmentRange, the
 * footprint offsets, FitToFloor and PlaneHeightAt all read those derived fields. The wall's mNear
 * flag carries state from one Collide call to the next. Write and Read move a fixed 98-byte record
 * that leaves out mNear and mSearchId.
 */
#include "engine/sim/WallSegment.h"

#include "foundation/BoundedReader.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A wall along x from (0, 0) to (100, 0) in the floor plane, facing +z, from y 0 to 100.
WallSegment WallFacingPlusZ() {
    WallSegment wall;
    // The plane's d is -(normal · first corner), which is 0 here because the first corner is the
    // origin.
    wall.SetFromBox(Vector3(0, 0, 0), Vector3(100, 100, 0), Vector3(0, 0, 1));
    return wall;
}

// Absolute tolerance for positions and distances that come out of float arithmetic.
constexpr float kNear = 1e-3f;

} // namespace

// A default wall is near (mNear 1), has no flags and no search id, and has the plane z = 0 facing
// +z.
TEST(WallSegment, StartsNearWithThePlaneFacingZ) {
    WallSegment wall;
    EXPECT_EQ(wall.mNear, 1);
    EXPECT_EQ(wall.mFlags, 0);
    EXPECT_EQ(wall.mPlane.normal.z, 1.0f);
    EXPECT_EQ(wall.mPlane.d, 0.0f);
    EXPECT_EQ(wall.mSearchId, 0u);
}

TEST(WallSegment, SetFromBoxGivesThePlaneTheLineAndTheFrontNormal) {
    WallSegment wall;
    // The normal is (0, 0, -1), so the front of this wall is toward -z and its 2D normal is (0,
    // -1).
    wall.SetFromBox(Vector3(10, 0, 5), Vector3(90, 50, 5), Vector3(0, 0, -1));
    EXPECT_FLOAT_EQ(wall.mPlane.d, 5.0f); // -(n · corner1)
    EXPECT_NEAR(wall.Start().x, 10.0f, kNear);
    EXPECT_NEAR(wall.End().x, 90.0f, kNear);
    // The line z = 5: slope 0, b = -1, c = 5.
    EXPECT_FLOAT_EQ(wall.mLine.a, 0.0f);
    EXPECT_FLOAT_EQ(wall.mLine.b, -1.0f);
    EXPECT_FLOAT_EQ(wall.mLine.c, 5.0f);
    EXPECT_NEAR(wall.mNormal2.x, 0.0f, kNear);
    EXPECT_NEAR(wall.mNormal2.y, -1.0f, kNear);
    // With the line a = 0, b = -1, c = 5, the point (50, -15) gives 0·50 + (-1)(-15) + 5 = 20. The
    // result is positive because the point lies on the front side.
    EXPECT_NEAR(wall.SignedDistance(Vector2(50, -15)), 20.0f, kNear);

    // A wall along z: its line is the vertical x = 30.
    WallSegment side;
    // Both corners have x = 30 and the normal is +x, so the line is 1·x + 0·z - 30 = 0, which is
    // positive in front.
    side.SetFromBox(Vector3(30, 0, 0), Vector3(30, 50, 80), Vector3(1, 0, 0));
    EXPECT_EQ(side.mLine.a, 1.0f);
    EXPECT_EQ(side.mLine.b, 0.0f);
    EXPECT_EQ(side.mLine.c, -30.0f);
    EXPECT_NEAR(side.mNormal2.x, 1.0f, kNear);
}

TEST(WallSegment, ResolvingPushesAWalkerOutToRadiusAndAHalfInFront) {
    WallSegment wall = WallFacingPlusZ();
    Vector2 position(50, 4);
    // The previous position (50, 20) is in front and the new one, 4 from the line, is inside
    // radius 10. With resolve 1 the walker is pushed along the normal to 10 + 0.5 = 10.5 from the
    // line, and x does not change.
    EXPECT_TRUE(wall.Collide(Vector2(50, 20), position, 10.0f, 1));
    EXPECT_NEAR(position.x, 50.0f, kNear);
    EXPECT_NEAR(position.y, 10.5f, kNear);
    EXPECT_EQ(wall.mNear, 1);
}

TEST(WallSegment, CollisionCases) {
    struct Case {
        const char* name;
        Vector2 previous, position;
        uint8_t resolve;
        uint8_t nearBefore;
        bool hit;
        uint8_t nearAfter;
    };
    // "From behind" starts at z = -20 on the back side, so it never hits. With resolve 0 the wall
    // still reports a touch but moves nothing. If mNear is already 0 it is skipped entirely. A
    // position at 15 misses radius 10, and one at 25 is beyond twice the radius (20), so mNear is
    // cleared to 0. At x = 200 the walker is past the end at 100.
    const Case cases[] = {
        {"from behind passes", {50, -20}, {50, 4}, 1, 1, false, 1},
        {"touching without resolve", {50, 20}, {50, 4}, 0, 1, true, 1},
        {"far wall skipped without resolve", {50, 20}, {50, 4}, 0, 0, false, 0},
        {"beyond the radius", {50, 40}, {50, 15}, 1, 1, false, 1},
        {"beyond twice the radius clears near", {50, 40}, {50, 25}, 1, 1, false, 0},
        {"past the end", {200, 20}, {200, 4}, 1, 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallSegment wall = WallFacingPlusZ();
        wall.mNear = c.nearBefore;
        Vector2 position = c.position;
        EXPECT_EQ(wall.Collide(c.previous, position, 10.0f, c.resolve), c.hit);
        EXPECT_EQ(wall.mNear, c.nearAfter);
        // The position must come back unchanged whenever there is no hit or no resolve step, so
        // only a resolved hit may move it.
        if (!c.hit || c.resolve != 1) {
            EXPECT_EQ(position.x, c.position.x);
            EXPECT_EQ(position.y, c.position.y);
        }
    }
}

TEST(WallSegment, SegmentRangeReachesHalfARadiusBeyondAnEndForPointsNearThatEnd) {
    const WallSegment wall = WallFacingPlusZ();
    struct Case {
        float foot;
        Vector2 point;
        bool within;
    };
    // An end plus r/2 is 100 + 5 = 105. (105, 0) is 5 from the end (100, 0) and (105, 9) is
    // sqrt(106), about 10.3, from it. A foot of 105.01 is out no matter where the point lies. The
    // cases at -5 mirror these at the start (0, 0).
    const Case cases[] = {
        {50, {50, 3}, true},        // between the ends
        {100, {100, 9}, true},      // exactly at an end
        {105, {105, 0}, true},      // r/2 beyond, 5 from the end
        {105, {105, 9}, false},     // r/2 beyond, sqrt(106) from the end
        {105.01f, {105, 0}, false}, // more than r/2 beyond
        {-5, {-5, 0}, true},        {-5, {-5, 9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.foot);
        EXPECT_EQ(wall.WithinSegmentRange(Vector2(c.foot, 0), c.point, 10.0f), c.within);
    }
}

TEST(WallSegment, FootprintOffsets) {
    const WallSegment wall = WallFacingPlusZ();
    Vector2 first, second;
    // Both ends are moved along the 2D normal (0, 1) by the given distance.
    wall.OffsetFootprint(first, second, 36.25f);
    EXPECT_NEAR(first.x, 0.0f, kNear);
    EXPECT_NEAR(first.y, 36.25f, kNear);
    EXPECT_NEAR(second.x, 100.0f, kNear);
    EXPECT_NEAR(second.y, 36.25f, kNear);

    // The extended footprint also moves each end outward along the wall's direction by the same
    // distance, so 0 becomes -10 and 100 becomes 110.
    wall.ExtendedOffsetFootprint(first, second, 10.0f);
    EXPECT_NEAR(first.x, -10.0f, kNear);
    EXPECT_NEAR(first.y, 10.0f, kNear);
    EXPECT_NEAR(second.x, 110.0f, kNear);
    EXPECT_NEAR(second.y, 10.0f, kNear);

    // A sloped face adds half the box's extent along its larger horizontal axis.
    WallSegment sloped;
    // The normal is set before SetFromCorners, so the corners are interpreted against that sloped
    // normal.
    sloped.mBox.mNormal = Vector3(0.0f, 0.6f, 0.8f);
    sloped.mBox.SetFromCorners(Vector3(0, 0, 0), Vector3(100, 60, 80));
    sloped.OffsetFootprint(first, second, 10.0f);
    // t = 10 + 80 / 2 = 50; the offset is (n.x, n.z) · t = (0, 40), added to the footprint.
    EXPECT_NEAR(first.y - sloped.Start().y, 40.0f, kNear);
    EXPECT_NEAR(second.y - sloped.End().y, 40.0f, kNear);
}

TEST(WallSegment, FittingToAFloorMovesASlopedFootprintByTheSlopeTimesTheHeightAboveTheReference) {
    // Normal (0, 0.6, 0.8): tan of the angle to the horizontal is 0.75.
    struct Case {
        const char* name;
        Vector3 normal;
        float floor;
        float shift;
    };
    // The slope factor is 0.6 / 0.8 = 0.75 and the box spans y from 0 to 100, so its centre is at
    // 50. A floor at 0 gives 0.75 · 50 = 37.5, and a floor at 10 leaves 40 above it, giving 30. A
    // floor at -400 would give 450 but is clamped to 50, giving 37.5. A vertical face has no y
    // component, so nothing moves.
    const Case cases[] = {
        {"vertical wall stays", {0, 0, 1}, 0, 0},
        {"upward face, floor at 0: centre 50 above", {0, 0.6f, 0.8f}, 0, 37.5f},
        {"upward face, floor at 10", {0, 0.6f, 0.8f}, 10, 30},
        {"clamped to half the height", {0, 0.6f, 0.8f}, -400, 37.5f},
        {"overhang, head 10 above the centre", {0, -0.6f, 0.8f}, -100, 7.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallSegment wall;
        wall.mBox.mNormal = c.normal;
        wall.mBox.SetFromCorners(Vector3(0, 0, 0), Vector3(100, 100, 0));
        const Vector2 start = wall.Start();
        const Vector2 end = wall.End();
        wall.FitToFloor(c.floor);
        EXPECT_NEAR(wall.Start().x, start.x, kNear);
        // The looser 1e-2 tolerance allows for the trigonometry in the shift.
        EXPECT_NEAR(wall.Start().y, start.y + c.shift, 1e-2);
        EXPECT_NEAR(wall.End().y, end.y + c.shift, 1e-2);
    }
}

TEST(WallSegment, PlaneHeightIsThePlanesYAtThePoint) {
    WallSegment wall;
    // The plane is 0.6y + 0.8z - 12 = 0. At z = 0, y = 12 / 0.6 = 20. At z = 15, 0.8 · 15 = 12
    // already, so y = 0.
    wall.mPlane = Plane(Vector3(0.0f, 0.6f, 0.8f), -12.0f);
    EXPECT_NEAR(wall.PlaneHeightAt(Vector2(3, 0)), 20.0f, kNear);
    EXPECT_NEAR(wall.PlaneHeightAt(Vector2(0, 15)), 0.0f, kNear);
}

// The record is the 16-bit flags followed by 24 floats: box min and max (6), start, end and
// direction (6), box normal (3), plane (4), line (3) and 2D normal (2). That gives 2 + 24 · 4 = 98
// bytes. Every value differs, so any field that is swapped or missing changes the bytes.
TEST(WallSegment, RecordIs98BytesInFieldOrderAndReadsBackEqual) {
    WallSegment wall;
    wall.mFlags = 0x5004;
    wall.mBox.min = Vector3(1, 2, 3);
    wall.mBox.max = Vector3(4, 5, 6);
    wall.mBox.mStart = Vector2(7, 8);
    wall.mBox.mEnd = Vector2(9, 10);
    wall.mBox.mDirection = Vector2(11, 12);
    wall.mBox.mNormal = Vector3(13, 14, 15);
    wall.mPlane = Plane(Vector3(16, 17, 18), 19);
    wall.mLine = Line2D(20, 21, 22);
    wall.mNormal2 = Vector2(23, 24);
    wall.mNear = 0;
    wall.mSearchId = 9;
    std::ostringstream out(std::ios::binary);
    ASSERT_TRUE(wall.Write(out));
    qvtest::ByteBuilder expected;
    expected.U16(0x5004);
    for (int v = 1; v <= 24; ++v)
        expected.F32(static_cast<float>(v));
    ASSERT_EQ(expected.Size(), 98u);
    EXPECT_EQ(out.str(), expected.Str());

    std::istringstream in(out.str(), std::ios::binary);
    BoundedReader reader(in);
    WallSegment back;
    ASSERT_TRUE(back.Read(reader));
    std::ostringstream again(std::ios::binary);
    back.Write(again);
    EXPECT_EQ(again.str(), out.str());
    // mNear and mSearchId are not in the record, so a wall that is read back has their defaults
    // even though the source had 0 and 9.
    EXPECT_EQ(back.mNear, 1);
    EXPECT_EQ(back.mSearchId, 0u);

    // Every proper prefix of the record, including the empty one, must fail to read and leave
    // mFlags at its default of 0.
    for (size_t cut = 0; cut < out.str().size(); ++cut) {
        std::istringstream shortIn(out.str().substr(0, cut), std::ios::binary);
        BoundedReader shortReader(shortIn);
        WallSegment untouched;
        EXPECT_FALSE(untouched.Read(shortReader)) << cut;
        EXPECT_EQ(untouched.mFlags, 0) << cut;
    }
}
