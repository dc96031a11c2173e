/*
 * Tests of SimPortal and PortalPolygon. A SimPortal's name letters set its door and window flags,
 * and its cells are kept per room. A PortalPolygon turns three or more corner points into a plane
 * with a normal, a dominant axis and an offset, plus a containment test on the two other axes, a
 * horizontal footprint segment and a centre. Each test builds its own objects.
 */
#include "engine/sim/SimPortal.h"
#include "engine/scene/Room.h"
#include "engine/sim/PortalPolygon.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SimPortal, NameLettersSetTheDoorAndWindowFlagsCaseBlind) {
    struct Case {
        const char* name;
        uint8_t door;
        uint8_t window;
    };
    // A 'd' or 'w' anywhere in the name, in either case, sets its flag. "5window" holds both
    // letters and so sets both, while "3plain" holds neither.
    const Case cases[] = {
        {"0D", 1, 0}, {"1w", 0, 1},      {"2dw", 1, 1}, {"3plain", 0, 0},
        {"4W", 0, 1}, {"5window", 1, 1}, {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimPortal portal;
        portal.mName = c.name;
        portal.ParseNameFlags();
        EXPECT_EQ(portal.mDoorFlag, c.door);
        EXPECT_EQ(portal.mWindowFlag, c.window);
        // Flags are only set: a later plain name leaves them.
        portal.mName = "9plain";
        portal.ParseNameFlags();
        EXPECT_EQ(portal.mDoorFlag, c.door);
        EXPECT_EQ(portal.mWindowFlag, c.window);
    }
}

TEST(SimPortal, CentreIsTheCornersAverageAndCellListsFollowTheRoom) {
    SimPortal portal;
    const Vector3 corners[4] = {{0, 0, 5}, {10, 0, 5}, {10, 20, 5}, {0, 20, 5}};
    for (int i = 0; i < 4; ++i)
        portal.mCorners[i] = corners[i];
    // The centre is the average of the four corners: x is (0 + 10 + 10 + 0) / 4 = 5 and y is (0 +
    // 0 + 20 + 20) / 4 = 10.
    portal.ComputeCentre();
    EXPECT_FLOAT_EQ(portal.mCentre.x, 5.0f);
    EXPECT_FLOAT_EQ(portal.mCentre.y, 10.0f);
    EXPECT_FLOAT_EQ(portal.mCentre.z, 5.0f);

    Room first, second, other;
    portal.mFirstRoom = &first;
    portal.mSecondRoom = &second;
    portal.AddCell(&first, 1, 2, 3);
    portal.AddCell(&second, 4, 5, 6);
    // Each AddCell keeps its numbers as one cell, with the first read back as i and the third as
    // k, so the first room's cell has k = 3.
    portal.AddCell(&other, 7, 8, 9);
    ASSERT_EQ(portal.GetCellList(&first).Count(), 1);
    EXPECT_EQ(portal.GetCellList(&first)[0].k, 3);
    // A room that is neither of the portal's gets the second room's list.
    EXPECT_EQ(&portal.GetCellList(&other), &portal.GetCellList(&second));
    EXPECT_EQ(portal.GetCellList(&second).Count(), 2);
    EXPECT_EQ(portal.GetCellList(&second)[1].i, 7);
}

TEST(PortalPolygon, FewerThanThreePointsMakeNoPolygon) {
    const Vector3 points[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    for (int32_t n : {0, 1, 2}) {
        SCOPED_TRACE(n);
        PortalPolygon polygon;
        polygon.Set(n, points);
        EXPECT_EQ(polygon.GetCount(), 0);
        Vector3 out(7, 7, 7);
        EXPECT_FALSE(polygon.GetPoint(0, out));
        EXPECT_FALSE(polygon.Contains(Vector3(0.5f, 0.2f, 0)));
        EXPECT_EQ(polygon.DistanceToPlane(Vector3(0, 0, 1)), 0.0f);
    }
    // A polygon set again with too few points drops its old arrays.
    PortalPolygon polygon;
    polygon.Set(3, points);
    ASSERT_EQ(polygon.GetCount(), 3);
    polygon.Set(2, points);
    EXPECT_EQ(polygon.GetCount(), 0);
    Vector3 out;
    EXPECT_FALSE(polygon.GetPoint(1, out));
}

TEST(PortalPolygon, AnUprightSquareFacingZ) {
    const Vector3 points[4] = {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}, {0, 10, 5}};
    PortalPolygon polygon;
    polygon.Set(4, points);
    ASSERT_EQ(polygon.GetCount(), 4);
    EXPECT_NEAR(polygon.GetNormal().z, 1.0f, 1e-3);
    // The dominant axis is the normal's component largest in magnitude, z here. The offset is the
    // normal dotted with a corner: 1 × 5.
    EXPECT_EQ(polygon.GetDominantAxis(), 2);
    EXPECT_NEAR(polygon.GetOffset(), 5.0f, 5e-3);
    // Edges in (x, y): the depth does not matter.
    EXPECT_TRUE(polygon.Contains(Vector3(5, 5, 5)));
    EXPECT_TRUE(polygon.Contains(Vector3(5, 5, 99)));
    // A point lying on an edge counts as inside.
    EXPECT_TRUE(polygon.Contains(Vector3(0, 5, 5)));
    EXPECT_FALSE(polygon.Contains(Vector3(15, 5, 5)));
    EXPECT_FALSE(polygon.Contains(Vector3(5, -1, 5)));
    // The footprint runs along x at the wall's depth.
    EXPECT_NEAR(polygon.GetFootprintStart().x, 0.0f, 1e-4);
    EXPECT_NEAR(polygon.GetFootprintStart().y, 5.0f, 1e-4);
    EXPECT_NEAR(polygon.GetFootprintEnd().x, 10.0f, 1e-4);
    EXPECT_NEAR(polygon.GetFootprintEnd().y, 5.0f, 1e-4);
    EXPECT_NEAR(polygon.GetFootprintDirection().x, 1.0f, 1e-5);
    // The bottom is the lowest corner's y.
    EXPECT_EQ(polygon.GetBottom(), 0.0f);
    // Not horizontal: centred at the bottom.
    const Vector3 centre = polygon.GetCentre();
    EXPECT_FLOAT_EQ(centre.x, 5.0f);
    EXPECT_FLOAT_EQ(centre.y, 0.0f);
    EXPECT_FLOAT_EQ(centre.z, 5.0f);
}

TEST(PortalPolygon, AHorizontalHatchKeepsItsBoxFootprintAndCentreHeight) {
    const Vector3 points[4] = {{0, 3, 0}, {0, 3, 10}, {10, 3, 10}, {10, 3, 0}};
    PortalPolygon polygon;
    polygon.Set(4, points);
    EXPECT_NEAR(polygon.GetNormal().y, 1.0f, 1e-3);
    EXPECT_EQ(polygon.GetDominantAxis(), 1);
    // Normal x and z are zero: high z at the start, low z at the end, not turned.
    EXPECT_FLOAT_EQ(polygon.GetFootprintStart().x, 0.0f);
    EXPECT_FLOAT_EQ(polygon.GetFootprintStart().y, 10.0f);
    EXPECT_FLOAT_EQ(polygon.GetFootprintEnd().x, 10.0f);
    EXPECT_FLOAT_EQ(polygon.GetFootprintEnd().y, 0.0f);
    // The direction is the footprint from (0, 10) to (10, 0), normalized: (10, -10) / 14.14 gives
    // (0.707, -0.707).
    EXPECT_NEAR(polygon.GetFootprintDirection().x, std::sqrt(0.5f), 1e-5);
    EXPECT_NEAR(polygon.GetFootprintDirection().y, -std::sqrt(0.5f), 1e-5);
    const Vector3 centre = polygon.GetCentre();
    EXPECT_FLOAT_EQ(centre.y, 3.0f);
    // Containment runs in x and z, so the height of 100 does not matter.
    EXPECT_TRUE(polygon.Contains(Vector3(5, 100, 5)));
    EXPECT_FALSE(polygon.Contains(Vector3(-1, 3, 5)));
    // A point 5 above the plane along its normal gives 3 - 8 = -5, so points on the normal's side
    // come out negative.
    EXPECT_NEAR(polygon.DistanceToPlane(Vector3(5, 8, 5)), -5.0f, 1e-2);
}

TEST(PortalPolygon, ADiagonalWallTurnsItsFootprintOntoItsHorizontalDirection) {
    // Normal (-1, 0, 1)/sqrt 2: the footprint runs against the up x normal direction, since the
    // normal's x is negative.
    const Vector3 points[4] = {{0, 0, 0}, {10, 0, 10}, {10, 10, 10}, {0, 10, 0}};
    PortalPolygon polygon;
    polygon.Set(4, points);
    EXPECT_NEAR(polygon.GetNormal().x, -std::sqrt(0.5f), 1e-3);
    EXPECT_NEAR(polygon.GetNormal().z, std::sqrt(0.5f), 1e-3);
    // The normal's |x| and |z| are equal and axis 0 is reported, so containment runs in y and z,
    // where (5, 11) lies above the top edge at 10.
    EXPECT_EQ(polygon.GetDominantAxis(), 0);
    EXPECT_NEAR(polygon.GetFootprintStart().x, 10.0f, 1e-3);
    EXPECT_NEAR(polygon.GetFootprintStart().y, 10.0f, 1e-3);
    EXPECT_NEAR(polygon.GetFootprintEnd().x, 0.0f, 1e-3);
    EXPECT_NEAR(polygon.GetFootprintEnd().y, 0.0f, 1e-3);
    EXPECT_NEAR(polygon.GetFootprintDirection().x, -std::sqrt(0.5f), 1e-4);
    EXPECT_TRUE(polygon.Contains(Vector3(5, 5, 5)));
    EXPECT_FALSE(polygon.Contains(Vector3(5, 11, 5)));
}

} // namespace
