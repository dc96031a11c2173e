#include "engine/scene/FaceGroup.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/ModelFace.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/WallConsolidator.h"
#include "engine/sim/WallSegment.h"
#include "tests/sim/SimFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using simtest::FaceGroupDescription;
using simtest::Quad;
using simtest::Triangle;

namespace {

// A horizontal triangle facing up at height y, its right angle at (x, z).
Triangle UpTriangle(float x, float z, float size, float y) {
    return {Vector3(x, y, z), Vector3(x + size, y, z), Vector3(x, y, z + size)};
}

// The upright rectangle x0..x1 by y0..y1 at z, as two triangles facing +z (into a room on the
// far side of a wall at its low z) or -z.
std::vector<Triangle> WallAtZ(float z, float x0, float x1, float y0, float y1, bool facePlusZ) {
    const Vector3 a(x0, y0, z), b(x0, y1, z), c(x1, y1, z), d(x1, y0, z);
    // (b - c) x (a - c) of a, b, c here is (0, 0, +): the quad faces +z taken this way round.
    return facePlusZ ? Quad(a, b, c, d) : Quad(d, c, b, a);
}

std::vector<Triangle> JoinTriangles(std::vector<Triangle> a, const std::vector<Triangle>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ConsolidatedRoom {
    std::unique_ptr<SimRoom> room;
    std::vector<std::string> log;
};

ConsolidatedRoom ConsolidateGroups(const std::vector<FaceGroupDescription>& groups,
                                   const char* name = "room") {
    ConsolidatedRoom built;
    built.room = std::make_unique<SimRoom>();
    built.room->mGeometry = simtest::GroupedModel(groups, name);
    qvtest::LogCapture log;
    built.room->ConsolidateSurfaces();
    built.log = log.Lines();
    return built;
}

void ExpectPointNear(const Vector3& actual, const Vector3& expected, float tolerance = 0.001f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

// Without floor groups a floor lies at most 40 above the model's lowest corner unless its group
// forces it; with a floor group only floor and forced groups give floors.
TEST(WallConsolidation, FloorsAreChosenByHeightOrByGroupFlags) {
    struct Case {
        const char* what;
        uint32_t otherFlags;
        float height;
        uint32_t extraFlags;
        int floors;
    };
    const Case cases[] = {
        {"50 above the lowest point", 0, 50.0f, 0, 1},
        {"30 above the lowest point", 0, 30.0f, 0, 2},
        {"50 above, forced", 0, 50.0f, 0x40, 2},
        {"floor group elsewhere, unflagged face", 0x10, 0.0f, 0, 1},
        {"floor group elsewhere, forced face", 0x10, 50.0f, 0x40, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ConsolidatedRoom built =
            ConsolidateGroups({{"ground", c.otherFlags, {UpTriangle(0, 0, 100, 0.0f)}},
                               {"raised", c.extraFlags, {UpTriangle(200, 0, 100, c.height)}}});
        EXPECT_EQ(built.room->mSurfaces.mFloors.Count(), c.floors);
        EXPECT_EQ(built.room->mSurfaces.mWalls.Count(), 0);
        // A face that is neither a floor nor a wall is no wall either.
        EXPECT_EQ(built.log.at(0), "SIMROOM:\troom Walls Read In 0 Consolidated to polygons 0\n");
    }
}

// The slope limits, on the face's own normal: 0.78 may be a floor, 0.77 and -0.79 are walls,
// -0.80 is a ceiling; a forced-floor face lying upright is a wall.
TEST(WallConsolidation, FacesAreSortedByTheHeightOfTheirNormal) {
    struct Case {
        float ny;
        uint32_t flags;
        int floors;
        int walls;
    };
    const Case cases[] = {{0.78f, 0, 1, 0},  {0.77f, 0, 0, 1},   {-0.79f, 0, 0, 1},
                          {-0.80f, 0, 0, 0}, {0.0f, 0x40, 0, 1}, {0.00005f, 0x40, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n.y " << c.ny << " flags " << c.flags);
        auto room = std::make_unique<SimRoom>();
        room->mGeometry = simtest::GroupedModel({{"faces", c.flags, {UpTriangle(0, 0, 10, 0.0f)}}});
        auto* model = static_cast<KOBModel*>(room->mGeometry.get());
        const float side = std::sqrt(1.0f - c.ny * c.ny);
        model->mOwnPlanes[0] = Plane(Vector3(side, c.ny, 0.0f), 0.0f);
        qvtest::LogCapture log;
        room->ConsolidateSurfaces();
        EXPECT_EQ(room->mSurfaces.mFloors.Count(), c.floors);
        EXPECT_EQ(log.Lines().at(0), "SIMROOM:\troom Walls Read In " + std::to_string(c.walls) +
                                         " Consolidated to polygons " + std::to_string(c.walls) + "\n");
    }
}

// Two triangles of one upright rectangle share its diagonal: one polygon of four edges, one strip
// whose corners run bottom-left, top-left, top-right, bottom-right, and one wall segment on the
// rectangle's plane and box.
TEST(WallConsolidation, AnUprightRectangleBecomesOnePolygonOneStripOneWall) {
    const ConsolidatedRoom built =
        ConsolidateGroups({{"walls", 0x0100, WallAtZ(0.0f, 0.0f, 400.0f, 0.0f, 300.0f, true)}}, "box");
    ASSERT_EQ(built.log.size(), 2u);
    EXPECT_EQ(built.log[0], "SIMROOM:\tbox Walls Read In 2 Consolidated to polygons 1\n");
    EXPECT_EQ(built.log[1], "SIMROOM:\tbox Walls Read In 2 Consolidated to collision strips1\n");

    ASSERT_EQ(built.room->mSurfaces.mWalls.Count(), 1);
    const WallSegment& wall = built.room->mSurfaces.mWalls[0];
    EXPECT_EQ(wall.mFlags, 0x0100);
    ExpectPointNear(wall.mPlane.normal, Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(wall.mPlane.d, 0.0f, 0.001f);
    ExpectPointNear(wall.mBox.min, Vector3(0.0f, 0.0f, 0.0f));
    ExpectPointNear(wall.mBox.max, Vector3(400.0f, 300.0f, 0.0f));
    // The footprint runs the whole width of the wall.
    EXPECT_NEAR((wall.End() - wall.Start()).LengthSquared(), 400.0f * 400.0f, 1.0f);
    EXPECT_NEAR(wall.Start().y, 0.0f, 0.001f);
    // The floor-plane normal faces the way the wall does.
    EXPECT_NEAR(wall.mNormal2.x, 0.0f, 0.001f);
    EXPECT_NEAR(wall.mNormal2.y, 1.0f, 0.001f);
}

TEST(WallConsolidation, StripCornersRunBottomLeftTopLeftTopRightBottomRight) {
    auto model = simtest::GroupedModel({{"walls", 0, WallAtZ(0.0f, 0.0f, 400.0f, 0.0f, 300.0f, true)}});
    WallConsolidator consolidator;
    consolidator.AddWallFace(*model->GetFace(0), 0);
    consolidator.AddWallFace(*model->GetFace(1), 0);
    ASSERT_EQ(consolidator.PolygonCount(), 1u);
    EXPECT_EQ(consolidator.Polygons().front()->edges.size(), 4u);
    consolidator.BuildStrips();
    ASSERT_EQ(consolidator.StripCount(), 1u);
    const CollisionStrip& strip = *consolidator.Strips().front();
    // A wall facing +z needs no turn into its frame: the slab runs from x 0 to x 400.
    ExpectPointNear(strip.corners[0], Vector3(0.0f, 0.0f, 0.0f));
    ExpectPointNear(strip.corners[1], Vector3(0.0f, 300.0f, 0.0f));
    ExpectPointNear(strip.corners[2], Vector3(400.0f, 300.0f, 0.0f));
    ExpectPointNear(strip.corners[3], Vector3(400.0f, 0.0f, 0.0f));
}

// The stored plane says which way a wall face looks, whichever way round its corners are listed:
// a face whose corners run against its plane gives the polygon, strip and wall that the same face
// listed the other way gives, and faces of both listings in one wall still merge.
TEST(WallConsolidation, AWallFacesAlongItsStoredPlaneWhicheverWayItsCornersRun) {
    struct Case {
        const char* what;
        bool facePlusZ;
        bool reversed[2];
    };
    const Case cases[] = {
        {"+z, corners along the plane", true, {false, false}},
        {"+z, corners against the plane", true, {true, true}},
        {"+z, one triangle each way", true, {false, true}},
        {"-z, corners along the plane", false, {false, false}},
        {"-z, corners against the plane", false, {true, true}},
        {"-z, one triangle each way", false, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto model =
            simtest::GroupedModel({{"walls", 0, WallAtZ(100.0f, 0.0f, 400.0f, 0.0f, 300.0f, c.facePlusZ)}});
        for (uint32_t f = 0; f < 2; ++f) {
            ModelFace& face = *model->GetFace(f);
            if (c.reversed[f])
                std::swap(face.mCorners[0], face.mCorners[2]);
        }
        WallConsolidator consolidator;
        consolidator.AddWallFace(*model->GetFace(0), 0);
        consolidator.AddWallFace(*model->GetFace(1), 0);
        ASSERT_EQ(consolidator.PolygonCount(), 1u);
        EXPECT_EQ(consolidator.Polygons().front()->edges.size(), 4u);
        consolidator.BuildStrips();
        ASSERT_EQ(consolidator.StripCount(), 1u);
        GrowArray<WallSegment> walls;
        consolidator.EmitWallSegments(walls);
        ASSERT_EQ(walls.Count(), 1);

        // The plane z = 100 facing the stored way: n.p + d = 0 with n = (0, 0, +-1).
        const float sign = c.facePlusZ ? 1.0f : -1.0f;
        ExpectPointNear(walls[0].mPlane.normal, Vector3(0.0f, 0.0f, sign));
        EXPECT_NEAR(walls[0].mPlane.d, -100.0f * sign, 0.001f);
        ExpectPointNear(walls[0].mBox.min, Vector3(0.0f, 0.0f, 100.0f));
        ExpectPointNear(walls[0].mBox.max, Vector3(400.0f, 300.0f, 100.0f));
        // Seen from its front, the footprint runs from the wall's left end to its right: from
        // x 0 to 400 when it faces +z, from 400 to 0 when it faces -z.
        EXPECT_NEAR(walls[0].Start().x, c.facePlusZ ? 0.0f : 400.0f, 0.01f);
        EXPECT_NEAR(walls[0].End().x, c.facePlusZ ? 400.0f : 0.0f, 0.01f);
        EXPECT_NEAR(walls[0].Start().y, 100.0f, 0.01f);
        EXPECT_NEAR(walls[0].End().y, 100.0f, 0.01f);
    }
}

// Flags must match for faces to merge; coplanar faces of two groups with different flags stay
// two polygons, and so do faces of opposite facing.
TEST(WallConsolidation, OnlyFacesOfOnePlaneAndOneFlagsWordMerge) {
    const std::vector<Triangle> rect = WallAtZ(0.0f, 0.0f, 400.0f, 0.0f, 300.0f, true);
    const ConsolidatedRoom split = ConsolidateGroups({{"a", 0, {rect[0]}}, {"b", 0x100, {rect[1]}}});
    EXPECT_EQ(split.log.at(0), "SIMROOM:\troom Walls Read In 2 Consolidated to polygons 2\n");

    const ConsolidatedRoom same = ConsolidateGroups({{"a", 0x100, {rect[0]}}, {"b", 0x100, {rect[1]}}});
    EXPECT_EQ(same.log.at(0), "SIMROOM:\troom Walls Read In 2 Consolidated to polygons 1\n");

    const std::vector<Triangle> back = WallAtZ(0.0f, 0.0f, 400.0f, 0.0f, 300.0f, false);
    const ConsolidatedRoom opposite = ConsolidateGroups({{"a", 0, {rect[0], back[0]}}});
    EXPECT_EQ(opposite.log.at(0), "SIMROOM:\troom Walls Read In 2 Consolidated to polygons 2\n");
}

// A face that only joins the list's polygon once a later face has bridged the gap is taken in by
// the cascade after that later face merges.
TEST(WallConsolidation, MergingCascadesThroughFacesThatJoinOnlyLater) {
    // A fan of three triangles over the wall at z = 0: left, right, then the middle one that
    // shares an edge with each.
    const Vector3 o(0.0f, 0.0f, 0.0f), p(100.0f, 0.0f, 0.0f), q(200.0f, 0.0f, 0.0f);
    const Vector3 top(100.0f, 300.0f, 0.0f), left(0.0f, 300.0f, 0.0f), right(200.0f, 300.0f, 0.0f);
    // Each wound to face +z: (b - c) x (a - c) along +z.
    const Triangle first{o, left, top};
    const Triangle last{p, top, right};
    const Triangle middle{o, top, p};
    const ConsolidatedRoom built = ConsolidateGroups({{"walls", 0, {first, last, middle}}});
    EXPECT_EQ(built.log.at(0), "SIMROOM:\troom Walls Read In 3 Consolidated to polygons 1\n");
    // The outline is the trapezoid's: after simplification the lower edge is one edge, cut into
    // the slabs of its corners' x.
    EXPECT_EQ(built.log.at(1), "SIMROOM:\troom Walls Read In 3 Consolidated to collision strips2\n");
    (void)q;
}

// A static object's group gives the four sides of its smallest enclosing rectangle as walls
// facing out, flags 0xA020, spanning the object's heights; its own faces make nothing else.
TEST(WallConsolidation, AStaticBoxGivesTheFourSidesOfItsFootprint) {
    // The box 100..160 x 0..90 x 200..300 as its four sides and top.
    const float x0 = 100.0f, x1 = 160.0f, y0 = 0.0f, y1 = 90.0f, z0 = 200.0f, z1 = 300.0f;
    std::vector<Triangle> box = WallAtZ(z0, x0, x1, y0, y1, false);
    box = JoinTriangles(box, WallAtZ(z1, x0, x1, y0, y1, true));
    box = JoinTriangles(
        box, Quad(Vector3(x0, y0, z0), Vector3(x0, y1, z0), Vector3(x0, y1, z1), Vector3(x0, y0, z1)));
    box = JoinTriangles(
        box, Quad(Vector3(x1, y0, z1), Vector3(x1, y1, z1), Vector3(x1, y1, z0), Vector3(x1, y0, z0)));
    box.push_back(UpTriangle(x0, z0, 50.0f, y1));
    const ConsolidatedRoom built =
        ConsolidateGroups({{"static_crate", 0x4, box}, {"ground", 0, {UpTriangle(0, 0, 10, 0.0f)}}});
    EXPECT_EQ(built.log.at(0), "SIMROOM:\troom Walls Read In 0 Consolidated to polygons 0\n");
    EXPECT_EQ(built.room->mSurfaces.mFloors.Count(), 1);
    ASSERT_EQ(built.room->mSurfaces.mWalls.Count(), 4);

    // Sides (c0, c1), (c1, c2), (c2, c3), (c3, c0) of the rectangle c0 = (x0, z0), c1 = (x0, z1),
    // c2 = (x1, z1), c3 = (x1, z0): normals -x, +z, +x, -z.
    struct Side {
        Vector3 normal;
        Vector3 min;
        Vector3 max;
    };
    const Side sides[4] = {
        {Vector3(-1, 0, 0), Vector3(x0, y0, z0), Vector3(x0, y1, z1)},
        {Vector3(0, 0, 1), Vector3(x0, y0, z1), Vector3(x1, y1, z1)},
        {Vector3(1, 0, 0), Vector3(x1, y0, z0), Vector3(x1, y1, z1)},
        {Vector3(0, 0, -1), Vector3(x0, y0, z0), Vector3(x1, y1, z0)},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const WallSegment& wall = built.room->mSurfaces.mWalls[i];
        EXPECT_EQ(wall.mFlags, 0xA020);
        ExpectPointNear(wall.mPlane.normal, sides[i].normal);
        ExpectPointNear(wall.mBox.min, sides[i].min);
        ExpectPointNear(wall.mBox.max, sides[i].max);
        // The plane goes through the side.
        EXPECT_NEAR(Vector3::Dot(wall.mPlane.normal, sides[i].min) + wall.mPlane.d, 0.0f, 0.001f);
    }
}

// A box turned about the vertical by 30 degrees is found at that turn: its walls lie on its own
// sides, whose corners a hand rotation gives.
TEST(WallConsolidation, AStaticBoxTurnedByTenDegreeStepsGivesItsExactRectangle) {
    const double turn = 30.0 * 3.14159265358979323846 / 180.0;
    const double c = std::cos(turn), s = std::sin(turn);
    // The 40 x 100 rectangle centred on (500, 500), turned: local corner (u, v) is at
    // (500 + u c - v s, 500 + u s + v c).
    auto at = [&](double u, double v, float y) {
        return Vector3(static_cast<float>(500.0 + u * c - v * s), y,
                       static_cast<float>(500.0 + u * s + v * c));
    };
    std::vector<Triangle> faces;
    const double us[4] = {-20, 20, 20, -20};
    const double vs[4] = {-50, -50, 50, 50};
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        faces = JoinTriangles(faces, Quad(at(us[k], vs[k], 0.0f), at(us[k], vs[k], 80.0f),
                                          at(us[n], vs[n], 80.0f), at(us[n], vs[n], 0.0f)));
    }
    const ConsolidatedRoom built = ConsolidateGroups({{"staticPillar", 0, faces}});
    ASSERT_EQ(built.room->mSurfaces.mWalls.Count(), 4);
    // Every wall's two footprint ends are corners of the turned rectangle, and its normal is
    // one of the rectangle's four outward side normals.
    std::vector<Vector2> corners;
    for (int k = 0; k < 4; ++k) {
        const Vector3 p = at(us[k], vs[k], 0.0f);
        corners.emplace_back(p.x, p.z);
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const WallSegment& wall = built.room->mSurfaces.mWalls[i];
        EXPECT_EQ(wall.mFlags, 0xA020);
        EXPECT_NEAR(wall.Bottom(), 0.0f, 0.001f);
        EXPECT_NEAR(wall.Top(), 80.0f, 0.001f);
        for (const Vector2& end : {wall.Start(), wall.End()}) {
            float nearest = 1e9f;
            for (const Vector2& corner : corners)
                nearest = std::min(nearest, (corner - end).LengthSquared());
            EXPECT_LT(nearest, 0.01f) << end.x << ", " << end.y;
        }
        // Outward: the box's centre lies behind the wall.
        EXPECT_LT(Vector3::Dot(wall.mPlane.normal, Vector3(500.0f, 40.0f, 500.0f)) + wall.mPlane.d, -19.9f);
    }
}

TEST(WallConsolidation, AStaticGroupOfOneFaceIsIgnored) {
    const ConsolidatedRoom built =
        ConsolidateGroups({{"static_flat", 0, {WallAtZ(0.0f, 0.0f, 10.0f, 0.0f, 10.0f, true)[0]}}});
    EXPECT_EQ(built.room->mSurfaces.mWalls.Count(), 0);
    EXPECT_EQ(built.room->mSurfaces.mFloors.Count(), 0);
}

// A face whose corners lie on one line has no plane; it is counted as read but makes no polygon
// (its normal would otherwise be made of infinities and poison the strips).
TEST(WallConsolidation, AFaceOfNoAreaMakesNoPolygon) {
    auto room = std::make_unique<SimRoom>();
    const Triangle line{Vector3(0, 0, 0), Vector3(10, 10, 0), Vector3(20, 20, 0)};
    room->mGeometry = simtest::GroupedModel({{"walls", 0, {UpTriangle(0, 0, 10, 0.0f)}}});
    auto* model = static_cast<KOBModel*>(room->mGeometry.get());
    for (int k = 0; k < 3; ++k)
        model->mVectors[k] = line[static_cast<size_t>(k)];
    model->mOwnPlanes[0] = Plane(Vector3(0.0f, 0.0f, 1.0f), 0.0f);
    qvtest::LogCapture log;
    room->ConsolidateSurfaces();
    EXPECT_EQ(log.Lines().at(0), "SIMROOM:\troom Walls Read In 1 Consolidated to polygons 0\n");
    EXPECT_EQ(room->mSurfaces.mWalls.Count(), 0);
}

// Consecutive collinear edges join, including the run that wraps from the last edge to the first.
TEST(WallConsolidation, SimplifyJoinsCollinearEdgesAcrossTheWrap) {
    WallPolygon polygon;
    const Vector3 p[6] = {Vector3(50, 0, 0),  Vector3(100, 0, 0), Vector3(100, 100, 0),
                          Vector3(0, 100, 0), Vector3(0, 0, 0),   Vector3(25, 0, 0)};
    for (int i = 0; i < 6; ++i)
        polygon.edges.emplace_back(p[i], p[(i + 1) % 6]);
    EXPECT_TRUE(polygon.Simplify());
    ASSERT_EQ(polygon.edges.size(), 4u);
    ExpectPointNear(polygon.edges[0].start, Vector3(0, 0, 0));
    ExpectPointNear(polygon.edges[0].end, Vector3(100, 0, 0));
    ExpectPointNear(polygon.edges[3].end, Vector3(0, 0, 0));

    WallPolygon triangle;
    triangle.edges = {PolygonEdge(p[0], p[1]), PolygonEdge(p[1], p[2]), PolygonEdge(p[2], p[0])};
    EXPECT_FALSE(triangle.Simplify());
}

TEST(WallConsolidation, SlabSpansAndHeightsFollowTheEdgeLine) {
    const PolygonEdge edge(Vector3(0, 0, 0), Vector3(100, 50, 0));
    EXPECT_FLOAT_EQ(edge.HeightAt(40.0f), 20.0f);
    EXPECT_TRUE(edge.SpansSlab(10.0f, 90.0f));
    EXPECT_TRUE(edge.SpansSlab(0.0f, 200.0f));
    EXPECT_FALSE(edge.SpansSlab(100.0f, 200.0f));
    EXPECT_FALSE(PolygonEdge(Vector3(5, 0, 0), Vector3(5, 10, 0)).SpansSlab(0.0f, 10.0f));
}
