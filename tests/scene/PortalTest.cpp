#include "engine/scene/Portal.h"
#include "engine/scene/Room.h"
#include "renderer/Camera.h"
#include "tests/support/VectorNear.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 4 x 2 rectangle in the plane x = 3, corners ordered so that its normal is +x.
void MakeRectangle(Portal& portal) {
    portal.mCorners[0] = Vector3(3, 0, 0);
    portal.mCorners[1] = Vector3(3, 0, 2);
    portal.mCorners[2] = Vector3(3, 4, 2);
    portal.mCorners[3] = Vector3(3, 4, 0);
    portal.ComputeEdgePlanes();
    portal.ComputeBounds();
}

} // namespace

TEST(Portal, PlaneThroughTheFirstThreeCornersAndEdgePlanesEnclosingTheQuad) {
    Portal portal;
    MakeRectangle(portal);
    qvtest::ExpectVectorNear(portal.mPlane.normal, 1, 0, 0);
    EXPECT_NEAR(portal.mPlane.d, -3.0, 1e-6);
    // The centre is on the inner side of all four edge planes, a point past any edge is not.
    const Vector3 centre(3, 2, 1);
    float first = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const Plane& p = portal.mEdgePlanes[i];
        const float value = Vector3::Dot(p.normal, centre) + p.d;
        ASSERT_NE(value, 0.0f);
        if (i == 0)
            first = value;
        EXPECT_EQ(value > 0, first > 0) << "edge " << i;
        // The edge plane stands along the portal normal.
        EXPECT_NEAR(Vector3::Dot(p.normal, portal.mPlane.normal), 0.0, 1e-6);
    }
}

TEST(Portal, OtherRoomAndFacingFromEitherSide) {
    Room a, b;
    Portal portal;
    portal.mFirstRoom = &a;
    portal.mSecondRoom = &b;
    MakeRectangle(portal);
    EXPECT_EQ(portal.OtherRoom(&a), &b);
    EXPECT_EQ(portal.OtherRoom(&b), &a);

    struct Case {
        float x;
        bool fromFirst;
        bool fromSecond;
    };
    // Behind the plane (x < 3) is the first room's side; within 0.01 of it sees through both ways.
    const Case cases[] = {{0.0f, true, false}, {2.985f, true, false}, {2.995f, true, true},
                          {3.0f, true, true},  {3.008f, true, true},  {3.02f, false, true},
                          {10.0f, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Camera camera;
        camera.mPosition = Vector3(c.x, 1, 1);
        EXPECT_EQ(portal.IsFacing(camera, &a), c.fromFirst);
        EXPECT_EQ(portal.IsFacing(camera, &b), c.fromSecond);
    }
}

TEST(Portal, ClosestPointAgreesWithABruteForceSearchOverATiltedQuad) {
    Portal portal;
    // A parallelogram leaning out of every axis plane.
    const Vector3 o(1, 2, 3), u(4, 1, 0.5f), v(-1, 2, 3);
    portal.mCorners[0] = o;
    portal.mCorners[1] = o + u;
    portal.mCorners[2] = o + u + v;
    portal.mCorners[3] = o + v;
    portal.ComputeEdgePlanes();
    const Vector3 probes[] = {Vector3(3, 3, 5),  Vector3(-4, 0, 0), Vector3(9, 9, 9),
                              Vector3(2, 6, -3), Vector3(5, 1, 3),  Vector3(0, 4, 6)};
    const int steps = 400;
    for (const Vector3& p : probes) {
        SCOPED_TRACE(::testing::Message() << p.x << " " << p.y << " " << p.z);
        double best = 1e30;
        for (int i = 0; i <= steps; ++i) {
            for (int j = 0; j <= steps; ++j) {
                const double s = double(i) / steps, t = double(j) / steps;
                const double x = o.x + s * u.x + t * v.x - p.x;
                const double y = o.y + s * u.y + t * v.y - p.y;
                const double z = o.z + s * u.z + t * v.z - p.z;
                best = std::min(best, std::sqrt(x * x + y * y + z * z));
            }
        }
        Vector3 found;
        portal.ClosestPoint(p, found);
        const Vector3 d = found - p;
        EXPECT_NEAR(std::sqrt(Vector3::Dot(d, d)), best, 0.02);
    }
}

TEST(Portal, ContainsProjectedAcceptsPointsOnAnEdge) {
    Portal portal;
    MakeRectangle(portal);
    EXPECT_TRUE(portal.ContainsProjected(Vector3(3, 2, 1)));
    EXPECT_TRUE(portal.ContainsProjected(Vector3(3, 0, 1)));
    EXPECT_TRUE(portal.ContainsProjected(Vector3(3, 4, 2)));
    EXPECT_FALSE(portal.ContainsProjected(Vector3(3, 5, 1)));
    EXPECT_FALSE(portal.ContainsProjected(Vector3(3, 2, -0.5f)));
}

TEST(Portal, ClosestPointInRangeTakesAnInsideFootAtAnyDistanceAndAnEdgePointOnlyWithinRange) {
    Portal portal;
    MakeRectangle(portal);
    struct Case {
        const char* what;
        Vector3 position;
        float range;
        bool reached;
        Vector3 point;
        double distance;
    };
    // The rectangle spans y 0..4 and z 0..2 in the plane x = 3.
    const Case cases[] = {
        {"foot inside, far beyond the range", Vector3(-97, 2, 1), 1.0f, true, Vector3(3, 2, 1), 100.0},
        {"foot inside, on the plane", Vector3(3, 1, 1), 0.0f, true, Vector3(3, 1, 1), 0.0},
        // Beside the z = 2 edge: the nearest edge point is (3, 2, 2), 5 away (3-4-5).
        {"edge point within range", Vector3(0, 2, 6), 5.5f, true, Vector3(3, 2, 2), 5.0},
        {"edge point exactly at the range", Vector3(0, 2, 6), 5.0f, false, Vector3(0, 0, 0), 0.0},
        // Past the corner (3, 4, 2): the corner is nearest, sqrt(1 + 4 + 9) away.
        {"corner within range", Vector3(4, 6, 5), 4.0f, true, Vector3(3, 4, 2), std::sqrt(14.0)},
        {"corner out of range", Vector3(4, 6, 5), 3.7f, false, Vector3(0, 0, 0), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 point(-1, -1, -1);
        float distance = -1.0f;
        EXPECT_EQ(portal.ClosestPointInRange(c.position, c.range, point, distance), c.reached);
        if (c.reached) {
            qvtest::ExpectVectorNear(point, c.point.x, c.point.y, c.point.z, 1e-4);
            EXPECT_NEAR(distance, c.distance, 1e-3);
        } else {
            // A miss leaves the outputs alone.
            qvtest::ExpectVectorNear(point, -1, -1, -1);
            EXPECT_EQ(distance, -1.0f);
        }
    }
}
