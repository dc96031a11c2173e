#include "engine/scene/LitModel.h"
#include "engine/scene/MeshObject.h"
#include "engine/scene/ModelMesh.h"
#include "engine/sim/FloorPlanEdgeList.h"
#include "engine/sim/PlanningLevel.h"
#include "engine/sim/SimRoom.h"
#include "tests/sim/SimFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using simtest::FaceGroupSpec;
using simtest::Triangle;

namespace {

// The two triangles over four corners in loop order, wound to face along the normal.
std::vector<Triangle> PlanQuad(std::array<Vector3, 4> c, const Vector3& normal) {
    Vector3 n;
    Vector3::Cross(c[1] - c[2], c[0] - c[2], n);
    if (Vector3::Dot(n, normal) < 0.0f)
        std::reverse(c.begin(), c.end());
    return simtest::Quad(c[0], c[1], c[2], c[3]);
}

std::vector<Triangle> PlanFloor(float x0, float z0, float x1, float z1, float y) {
    return PlanQuad({Vector3(x0, y, z0), Vector3(x1, y, z0), Vector3(x1, y, z1), Vector3(x0, y, z1)},
                    Vector3(0, 1, 0));
}

// The upright wall over the floor-plane side a-b, from y0 to y1, facing the way given.
std::vector<Triangle> PlanWall(const Vector2& a, const Vector2& b, float y0, float y1,
                               const Vector3& facing) {
    return PlanQuad(
        {Vector3(a.x, y0, a.y), Vector3(a.x, y1, a.y), Vector3(b.x, y1, b.y), Vector3(b.x, y0, b.y)}, facing);
}

void AppendTriangles(std::vector<Triangle>& to, const std::vector<Triangle>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// A room built from a model of groups, with levels on planning levels and the planning levels'
// display heights, its geometry built as the map road builds it.
struct PlannedRoom {
    struct LevelSpec {
        const char* name;
        std::vector<float> planning;
        // Volumes in world space; none for a room's only level.
        std::vector<BoundingBox> volumes;
    };

    PlannedRoom(const std::vector<FaceGroupSpec>& groups, const std::vector<LevelSpec>& levels,
                const std::vector<std::pair<float, float>>& planning) {
        room.mGeometry = simtest::GroupedModel(groups, "hall");
        room.mLevels.SetSize(static_cast<int32_t>(levels.size()));
        for (size_t l = 0; l < levels.size(); ++l) {
            SimLevel& level = room.mLevels[static_cast<int32_t>(l)];
            level.mName = levels[l].name;
            level.mSurfaces = &room.mSurfaces;
            level.mRoom = &room;
            for (float number : levels[l].planning)
                level.mPlanningLevels.Append(number);
            for (const BoundingBox& box : levels[l].volumes) {
                level.mVolumes.SetSize(level.mVolumes.Count() + 1);
                level.mVolumes[level.mVolumes.Count() - 1].mBox = box;
            }
        }
        for (const auto& [number, height] : planning)
            room.mPlanningLevels.push_back(SimRoom::MakePlanningLevel(number, height));
        qvtest::LogCapture capture;
        EXPECT_TRUE(room.BuildGeometry());
        room.BuildFloorPlan();
        for (const std::string& line : capture.Lines()) {
            if (line.rfind("SIMROOM:", 0) != 0)
                log.push_back(line);
        }
    }

    PlanningLevel& Planning(size_t i) { return *room.mPlanningLevels[i]; }

    SimRoom room;
    std::vector<std::string> log;
};

struct PlanLine {
    Vector2 a;
    Vector2 b;
    float Length() const { return std::sqrt((b - a).LengthSquared()); }
};

std::vector<PlanLine> PlanWallLines(const PlanningLevel& planning) {
    std::vector<PlanLine> lines;
    for (int32_t i = 0; i < planning.GetWallLineCount(); ++i) {
        PlanLine line;
        planning.GetWallLine(i, line.a, line.b);
        lines.push_back(line);
    }
    return lines;
}

float DistanceToSide(const Vector2& p, const Vector2& a, const Vector2& b) {
    const Vector2 ab = b - a;
    const float t = std::clamp((p - a).Dot(ab) / ab.LengthSquared(), 0.0f, 1.0f);
    return std::sqrt((p - (a + ab * t)).LengthSquared());
}

// The floor model's triangles, each as its sorted corners.
std::vector<std::vector<std::array<float, 3>>> PlanMeshTriangles(const PlanningLevel& planning) {
    std::vector<std::vector<std::array<float, 3>>> triangles;
    const LitModel* model = planning.GetFloorModel();
    if (model == nullptr || model->GetPartCount() == 0)
        return triangles;
    const ModelMesh& part = *model->GetPart(0);
    for (uint32_t t = 0; t < part.mTriangleCount; ++t) {
        std::vector<std::array<float, 3>> corners;
        for (int k = 0; k < 3; ++k) {
            const Vector3& v =
                model->mVertexRecords[part.mModelIndices[static_cast<int32_t>(3 * t + k)]].mPosition;
            corners.push_back({v.x, v.y, v.z});
        }
        std::sort(corners.begin(), corners.end());
        triangles.push_back(corners);
    }
    return triangles;
}

std::vector<std::vector<std::array<float, 3>>> ExpectedTriangles(const std::vector<Triangle>& floors,
                                                                 float height) {
    std::vector<std::vector<std::array<float, 3>>> triangles;
    for (const Triangle& t : floors) {
        std::vector<std::array<float, 3>> corners;
        for (const Vector3& v : t)
            corners.push_back({v.x, height, v.z});
        std::sort(corners.begin(), corners.end());
        triangles.push_back(corners);
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

} // namespace

// A closed room's wall lines run round its outline once: as many lines as sides, each on a side,
// adding up to the perimeter summed side by side. The walls are 40 high so that every piece a
// wall triangle cuts from the floor 1 above it is at least 2 long.
TEST(FloorPlan, TheWallLinesOfAClosedRoomAddUpToItsPerimeter) {
    struct Case {
        const char* name;
        std::vector<Vector2> outline;
        std::vector<std::array<float, 4>> floorRects;
    };
    const Case cases[] = {
        {"box", {{0, 0}, {400, 0}, {400, 300}, {0, 300}}, {{0, 0, 400, 300}}},
        {"L",
         {{0, 0}, {400, 0}, {400, 100}, {200, 100}, {200, 400}, {0, 400}},
         {{0, 0, 400, 100}, {0, 100, 200, 400}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Triangle> floors;
        for (const auto& r : c.floorRects)
            AppendTriangles(floors, PlanFloor(r[0], r[1], r[2], r[3], 0.0f));
        std::vector<Triangle> walls;
        float perimeter = 0.0f;
        const size_t n = c.outline.size();
        for (size_t i = 0; i < n; ++i) {
            const Vector2& a = c.outline[i];
            const Vector2& b = c.outline[(i + 1) % n];
            perimeter += std::sqrt((b - a).LengthSquared());
            // The outline runs counter-clockwise seen from above (x right, z up): inward is to the
            // left of a-b in x/z, i.e. (-dz, dx).
            const Vector2 d = b - a;
            AppendTriangles(walls, PlanWall(a, b, 0.0f, 40.0f, Vector3(-d.y, 0.0f, d.x)));
        }
        PlannedRoom planned({{"floor", 0, floors}, {"walls", 0, walls}}, {{"Hall", {1.0f}, {}}},
                            {{1.0f, 5.0f}});
        const std::vector<PlanLine> lines = PlanWallLines(planned.Planning(0));
        EXPECT_EQ(lines.size(), n);
        float total = 0.0f;
        for (const PlanLine& line : lines) {
            total += line.Length();
            for (const Vector2& end : {line.a, line.b}) {
                float nearest = 1e9f;
                for (size_t i = 0; i < n; ++i)
                    nearest = std::min(nearest, DistanceToSide(end, c.outline[i], c.outline[(i + 1) % n]));
                EXPECT_LT(nearest, 0.01f) << end.x << ", " << end.y;
            }
        }
        EXPECT_NEAR(total, perimeter, 0.05f);
        // The floor is drawn at the planning level's display height, each triangle once.
        EXPECT_EQ(PlanMeshTriangles(planned.Planning(0)).size(), floors.size());
        auto mesh = PlanMeshTriangles(planned.Planning(0));
        std::sort(mesh.begin(), mesh.end());
        EXPECT_EQ(mesh, ExpectedTriangles(floors, 5.0f));
        EXPECT_TRUE(planned.log.empty());
    }
}

// Each planning level draws only the levels that lie on it, at its own display height, with only
// their wall lines; a level on two planning levels is drawn on both.
TEST(FloorPlan, EachPlanningLevelDrawsTheLevelsOnItAtItsOwnHeight) {
    const std::vector<Triangle> ground = PlanFloor(0, 0, 400, 400, 0.0f);
    const std::vector<Triangle> upper = PlanFloor(0, 0, 400, 400, 300.0f);
    std::vector<Triangle> walls;
    // One wall on the upper storey only, 40 high, facing +z.
    AppendTriangles(walls, PlanWall({0, 0}, {400, 0}, 300.0f, 340.0f, Vector3(0, 0, 1)));
    auto box = [](float y0, float y1) {
        BoundingBox b;
        b.SetFromCorners(Vector3(-10, y0, -10), Vector3(410, y1, 410));
        return b;
    };
    {
        SCOPED_TRACE("one level on each");
        PlannedRoom planned({{"floor", 0x40, ground}, {"upper", 0x40, upper}, {"walls", 0, walls}},
                            {{"Ground", {1.0f}, {box(-10, 10)}}, {"Upper", {2.0f}, {box(290, 310)}}},
                            {{1.0f, 0.0f}, {2.0f, 250.0f}});
        auto first = PlanMeshTriangles(planned.Planning(0));
        auto second = PlanMeshTriangles(planned.Planning(1));
        std::sort(first.begin(), first.end());
        std::sort(second.begin(), second.end());
        EXPECT_EQ(first, ExpectedTriangles(ground, 0.0f));
        EXPECT_EQ(second, ExpectedTriangles(upper, 250.0f));
        EXPECT_EQ(PlanWallLines(planned.Planning(0)).size(), 0u);
        ASSERT_EQ(PlanWallLines(planned.Planning(1)).size(), 1u);
        EXPECT_NEAR(PlanWallLines(planned.Planning(1))[0].Length(), 400.0f, 0.01f);
    }
    {
        SCOPED_TRACE("the upper level on both");
        PlannedRoom planned({{"floor", 0x40, ground}, {"upper", 0x40, upper}, {"walls", 0, walls}},
                            {{"Ground", {1.0f}, {box(-10, 10)}}, {"Upper", {1.0f, 2.0f}, {box(290, 310)}}},
                            {{1.0f, 0.0f}, {2.0f, 250.0f}});
        EXPECT_EQ(PlanMeshTriangles(planned.Planning(0)).size(), 4u);
        EXPECT_EQ(PlanMeshTriangles(planned.Planning(1)).size(), 2u);
        EXPECT_EQ(PlanWallLines(planned.Planning(0)).size(), 1u);
        EXPECT_EQ(PlanWallLines(planned.Planning(1)).size(), 1u);
    }
}

// A planning level with no floor on it gets an empty floor model and the log line; so does every
// planning level of a room without levels.
TEST(FloorPlan, APlanningLevelWithoutFloorsIsLoggedAndStillGetsAModel) {
    const std::vector<Triangle> ground = PlanFloor(0, 0, 400, 400, 0.0f);
    {
        PlannedRoom planned({{"floor", 0, ground}}, {{"Ground", {1.0f}, {}}}, {{1.0f, 0.0f}, {2.0f, 300.0f}});
        ASSERT_EQ(planned.log.size(), 1u);
        EXPECT_EQ(planned.log[0], "SimRoom: Floor plan, in room hall, with no floors added\n");
        ASSERT_NE(planned.Planning(1).GetFloorModel(), nullptr);
        EXPECT_EQ(planned.Planning(1).GetFloorModel()->GetName(), String("hallFloor"));
        EXPECT_TRUE(PlanMeshTriangles(planned.Planning(1)).empty());
        EXPECT_EQ(PlanMeshTriangles(planned.Planning(0)).size(), 2u);
    }
    {
        PlannedRoom planned({{"floor", 0, ground}}, {}, {{1.0f, 0.0f}, {2.0f, 300.0f}});
        EXPECT_EQ(planned.log,
                  std::vector<std::string>(2, "SimRoom: Floor plan, in room hall, with no floors added\n"));
    }
}

// A wall face that cuts the raised floor in a piece shorter than 2 draws nothing; 2 draws a line.
// Groups flagged 0x20 or 0x40, and static objects, draw no wall lines.
TEST(FloorPlan, WallLinesNeedTwoUnitsAndComeOnlyFromPlainWallGroups) {
    const std::vector<Triangle> floor = PlanFloor(-100, -100, 100, 100, 0.0f);
    // An upright triangle in the plane z = 0 whose cut at y = 1 runs from x = 0 to x = length.
    auto sliver = [](float length) {
        return Triangle{Vector3(0, -10, 0), Vector3(0, 10, 0), Vector3(length, 1, 0)};
    };
    struct Case {
        const char* what;
        std::string group;
        uint32_t flags;
        float length;
        size_t lines;
    };
    const Case cases[] = {
        {"1.9 long", "walls", 0, 1.9f, 0},      {"2.0 long", "walls", 0, 2.0f, 1},
        {"flag 0x20", "walls", 0x20, 50.0f, 0}, {"flag 0x40", "walls", 0x40, 50.0f, 0},
        {"static", "staticBox", 0, 50.0f, 0},   {"plain", "walls", 0x100, 50.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A second, far-away face keeps a static group at two faces.
        const Triangle far{Vector3(500, -10, 500), Vector3(500, 10, 500), Vector3(510, 1, 500)};
        PlannedRoom planned({{"floor", 0x10, floor}, {c.group, c.flags, {sliver(c.length), far}}},
                            {{"Ground", {1.0f}, {}}}, {{1.0f, 0.0f}});
        EXPECT_EQ(PlanWallLines(planned.Planning(0)).size(), c.lines);
    }
}

// Two pieces of one wall that touch become one line; of three in a row the first absorbs the
// second, then the third absorbs the lengthened first and is the record that remains.
TEST(FloorPlan, TouchingCollinearPiecesJoinIntoOneLine) {
    FloorPlanEdgeList list;
    list.Append(LineSegment(Vector3(0, 1, 0), Vector3(100, 1, 0)));
    list.Append(LineSegment(Vector3(100, 1, 0), Vector3(200, 1, 0)));
    list.Append(LineSegment(Vector3(200, 1, 0), Vector3(300, 1, 0)));
    // Parallel but 10 away: not aligned.
    list.Append(LineSegment(Vector3(0, 1, 10), Vector3(300, 1, 10)));
    FloorPlanEdge* third = list.Head()->mNext->mNext;
    SimRoom::MergeFloorEdges(list);
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.Head(), third);
    const LineSegment& joined = list.Head()->mSegment;
    EXPECT_FLOAT_EQ(std::min(joined.a.x, joined.b.x), 0.0f);
    EXPECT_FLOAT_EQ(std::max(joined.a.x, joined.b.x), 300.0f);
    EXPECT_EQ(joined.a.y, 0.0f);
    EXPECT_EQ(joined.b.y, 0.0f);

    // The cuts of one wall's two triangles meet only to within rounding: a gap of 0.0001 still
    // joins, one of 0.1 does not.
    FloorPlanEdgeList pieces;
    pieces.Append(LineSegment(Vector3(400, 1, 0), Vector3(400, 1, 7.4999f)));
    pieces.Append(LineSegment(Vector3(400, 1, 7.5f), Vector3(400, 1, 300)));
    pieces.Append(LineSegment(Vector3(400, 1, 300.1f), Vector3(400, 1, 400)));
    SimRoom::MergeFloorEdges(pieces);
    EXPECT_EQ(pieces.Count(), 2u);

    // Removing a record that is not listed changes nothing; clearing empties the list.
    FloorPlanEdge stranger(LineSegment{});
    list.Remove(&stranger);
    EXPECT_EQ(list.Count(), 2u);
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Head(), nullptr);
}

// A window line goes onto the planning levels of the level that belongs to this room, and is in
// the drawn mesh: the meshes are finished again after it is added.
TEST(FloorPlan, WindowLinesAreDrawnOnThePlanningLevelsOfTheRoomsOwnLevel) {
    const std::vector<Triangle> ground = PlanFloor(0, 0, 400, 400, 0.0f);
    PlannedRoom planned({{"floor", 0, ground}}, {{"Ground", {2.0f}, {}}}, {{1.0f, 0.0f}, {2.0f, 300.0f}});
    SimLevel elsewhere;
    SimRoom other;
    elsewhere.mRoom = &other;
    elsewhere.mPlanningLevels.Append(1.0f);
    planned.room.AddWindowLine(Vector2(0, 100), Vector2(0, 200), &elsewhere, &planned.room.mLevels[0]);
    const MeshObject& none = planned.Planning(0).GetWindowLines();
    MeshObject& drawn = planned.Planning(1).GetWindowLines();
    EXPECT_EQ(none.mLineCount, 0u);
    ASSERT_EQ(drawn.mLineCount, 1u);
    EXPECT_EQ(drawn.mDrawPairCount, drawn.mLineCount);
    EXPECT_FLOAT_EQ(drawn.mPositions[0].y, 300.0f);
}
