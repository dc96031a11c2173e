/*
 * Checks the spatial queries of a walkable level against plain references that scan every floor or
 * wall of that level, over dense grids of probes in one made-up room. QueryRoom turns a list of
 * triangles into a face model, builds floor surfaces and upright walls from them, lists their
 * indices in the level and builds its grid. EdgeLevel does the same without a grid, for the
 * crossed-wall and crossed-edge searches. The level stores only 16-bit indices into the room's
 * surfaces, so those surfaces must be filled and linked first. The references work on copies of
 * walls, so the level's own wall state is left as it was between checks.
 */
#include "engine/scene/KOBModel.h"
#include "engine/sim/FloorTriangle.h"
#include "engine/sim/LevelQueries.h"
#include "engine/sim/RoomSurfaces.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/TransitionLine.h"
#include "engine/sim/WallSegment.h"
#include "foundation/FastSqrt.h"
#include "foundation/GameSettings.h"
#include "tests/sim/SimFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using simtest::Flat;
using simtest::Triangle;

namespace {

// FindFloorBelow reports this lowest finite float as the height when it finds no floor.
constexpr float kLowest = -std::numeric_limits<float>::max();

// An upright wall from a to b (x, z), its front on the left of a→b when front is 1, on the
// right when it is -1.
struct WallSpec {
    Vector2 a, b;
    float bottom, top;
    float front;
    uint16_t flags;
};

// Builds one upright wall. Its corners are a at the bottom and b at the top, and its normal is the
// unit left perpendicular of a→b times front.
WallSegment MakeWall(const WallSpec& w) {
    const Vector2 along = w.b - w.a;
    const float length = std::sqrt(along.x * along.x + along.y * along.y);
    // Example: a = (0, 0), b = (1000, 0), front 1 gives along (1000, 0) and normal (0, 0, 1),
    // facing into the room at +z.
    const Vector3 normal(-along.y / length * w.front, 0.0f, along.x / length * w.front);
    WallSegment wall;
    wall.SetFromBox(Vector3(w.a.x, w.bottom, w.a.y), Vector3(w.b.x, w.top, w.b.y), normal);
    wall.mFlags = w.flags;
    return wall;
}

// A ground floor of squares, a ramp, an upper storey with a slanted edge and a mezzanine, all of
// one level; walls around and across it: full, low, hanging high, slanted and flagged ones.
std::vector<Triangle> Floors() {
    // The ground is 4 by 3 squares of side 200, covering x 0…800 and z 0…600, each cut into two
    // triangles along its diagonal, so 24 triangles. Beyond x 800 only the ramp has floor.
    std::vector<Triangle> floors;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            const float x = 200.0f * static_cast<float>(i);
            const float z = 200.0f * static_cast<float>(j);
            floors.push_back(Flat(x, z, x + 200, z, x + 200, z + 200));
            floors.push_back(Flat(x, z, x + 200, z + 200, x, z + 200));
        }
    }
    // A ramp rising from 0 to 100 eastwards.
    floors.push_back({Vector3(800, 0, 100), Vector3(1000, 100, 100), Vector3(1000, 100, 300)});
    // The ramp's height is (x − 800) / 2 over z 100…300.
    floors.push_back({Vector3(800, 0, 100), Vector3(1000, 100, 300), Vector3(800, 0, 300)});
    // The upper storey at height 300 spans x 100…500 and z 100…400, which puts it directly above
    // part of the ground.
    floors.push_back(Flat(100, 100, 500, 100, 500, 400, 300.0f));
    floors.push_back(Flat(100, 100, 500, 400, 100, 400, 300.0f));
    // This triangle runs out to a point at (700, 250) and gives the storey its slanted edge.
    floors.push_back(Flat(500, 100, 700, 250, 500, 400, 300.0f));
    // The mezzanine at 150 sits over the ground near the far z side, where the hanging wall also
    // stands.
    floors.push_back(Flat(50, 450, 350, 450, 200, 590, 150.0f));
    return floors;
}

// The first four are the outer walls, going round 0…1000 by 0…600 and facing inward. After them
// come a short wall facing the other way, a diagonal, a 40-high kerb, a wall hanging from 250 to
// 400, one flagged wall, a slanted wall lifted 10 off the floor, and a wall along the storey's
// edge from 300 to 400.
std::vector<WallSpec> Walls() {
    return {
        {{0, 0}, {1000, 0}, 0, 400, 1, 0},
        {{1000, 0}, {1000, 600}, 0, 400, 1, 0},
        {{1000, 600}, {0, 600}, 0, 400, 1, 0},
        {{0, 600}, {0, 0}, 0, 400, 1, 0},
        {{300, 20}, {300, 90}, 0, 200, -1, 0},
        {{600, 450}, {760, 560}, 0, 250, 1, 0},
        {{620, 60}, {780, 40}, 0, 40, 1, 0},
        {{120, 500}, {330, 520}, 250, 400, -1, 0},
        {{420, 480}, {520, 580}, 0, 200, 1, WallSegment::kNoCollision},
        {{860, 380}, {960, 480}, 10, 180, -1, 0},
        {{100, 100}, {500, 100}, 300, 400, 1, 0},
    };
}

// Floor i gets face i and index i. Walls keep the spec order, and the level lists every floor and
// wall in that same order.
struct QueryRoom {
    QueryRoom() : model(simtest::FaceModel(Floors())) {
        surfaces.mFloors.SetSize(static_cast<int32_t>(model->GetFaceCount()));
        for (int32_t i = 0; i < surfaces.mFloors.Count(); ++i)
            surfaces.mFloors[i].Set(model->GetFace(static_cast<uint32_t>(i)), static_cast<uint16_t>(i));
        const std::vector<WallSpec> walls = Walls();
        surfaces.mWalls.SetSize(static_cast<int32_t>(walls.size()));
        for (int32_t i = 0; i < surfaces.mWalls.Count(); ++i)
            surfaces.mWalls[i] = MakeWall(walls[static_cast<std::size_t>(i)]);
        // The surfaces are linked before floors are added and the grid is built, because the level
        // resolves its indices through them.
        level.mSurfaces = &surfaces;
        for (int32_t i = 0; i < surfaces.mFloors.Count(); ++i)
            level.AddFloorTriangle(static_cast<uint16_t>(i));
        for (int32_t i = 0; i < surfaces.mWalls.Count(); ++i)
            level.mWalls.Append(static_cast<uint16_t>(i));
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a constructor.
        EXPECT_TRUE(level.BuildGrid());
    }

    std::unique_ptr<KOBModel> model;
    RoomSurfaces surfaces;
    SimLevel level;
};

// --- Independent references -----------------------------------------------------------------

struct Interval {
    double low, high;
};

// Gives the lowest and highest dot product of the points with an axis, in double precision.
Interval Project(const std::vector<Vector2>& points, double ax, double az) {
    Interval out{1e300, -1e300};
    for (const Vector2& p : points) {
        const double v = p.x * ax + p.y * az;
        out.low = std::min(out.low, v);
        out.high = std::max(out.high, v);
    }
    return out;
}

// Separating axes in double precision: the closed convex shape (segment or triangle) and the
// closed rectangle share a point.
bool OverlapsRectangle(const std::vector<Vector2>& shape, const Vector2& min, const Vector2& max) {
    const std::vector<Vector2> rect = {min, Vector2(max.x, min.y), max, Vector2(min.x, max.y)};
    // The rectangle's two axes plus one edge normal per shape edge. A segment yields the same axis
    // twice, which changes nothing.
    std::vector<std::pair<double, double>> axes = {{1, 0}, {0, 1}};
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const Vector2& p = shape[i];
        const Vector2& q = shape[(i + 1) % shape.size()];
        axes.push_back({-(double(q.y) - p.y), double(q.x) - p.x});
    }
    for (const auto& [ax, az] : axes) {
        const Interval a = Project(shape, ax, az);
        const Interval b = Project(rect, ax, az);
        // The comparison is strict, so shapes that only touch at an edge or a corner count as
        // overlapping.
        if (a.high < b.low || b.high < a.low)
            return false;
    }
    return true;
}

struct FloorAnswer {
    bool found = false;
    // Starting at kLowest makes any floor at or below the point win the first comparison.
    float height = kLowest;
    const FloorTriangle* triangle = nullptr;
};

// Every floor of the level, in its order: the highest at or below the point.
FloorAnswer BruteFloorBelow(const QueryRoom& room, const Vector3& p) {
    FloorAnswer best;
    for (int32_t i = 0; i < room.level.mFloors.Count(); ++i) {
        const FloorTriangle& t = room.surfaces.mFloors[room.level.mFloors[i]];
        if (!t.ContainsXZ(p))
            continue;
        const float h = t.HeightAt(Vector2(p.x, p.z));
        // The test is h <= y, so a floor exactly at the point's height counts. The test is strict
        // >, so among equal heights the first in level order is kept, which the triangle
        // comparison in the probe test relies on. Example: (150, 300, 150) has floors at 0 and
        // 300, and 300 wins.
        if (h <= p.y && h > best.height) {
            best = {true, h, &t};
        }
    }
    return best;
}

// Every wall of the level that would stop the walker at the position, tested on copies so that
// nothing is marked.
std::vector<int32_t> BruteStoppingWalls(const QueryRoom& room, const Vector3& previous,
                                        const Vector3& position, float radius, float height,
                                        bool includeFlagged) {
    std::vector<int32_t> out;
    // The wall must overlap the span from the feet plus step height up to the head. A wall whose
    // top is at or below y + step is stepped over, and one whose bottom is at or above y + height
    // passes overhead.
    const float step = GameSettings::Instance().mMaxStepHeight;
    for (int32_t i = 0; i < room.level.mWalls.Count(); ++i) {
        WallSegment wall = room.surfaces.mWalls[room.level.mWalls[i]];
        if (!includeFlagged && (wall.mFlags & WallSegment::kNoCollision) != 0)
            continue;
        if (!(position.y + height > wall.Bottom()) || !(position.y + step < wall.Top()))
            continue;
        Vector2 p(position.x, position.z);
        // With last argument 0 this only asks whether the wall stops the move. The resolving test
        // passes 1 to get the pushed-out point.
        if (wall.Collide(Vector2(previous.x, previous.z), p, radius, 0))
            out.push_back(i);
    }
    return out;
}

// --- Tests ----------------------------------------------------------------------------------

TEST(LevelQueries, GridCellsListExactlyTheFloorsAndWallsThatOverlapThem) {
    // For each cell, the expected lists are the floors and walls whose shapes overlap the cell's
    // closed rectangle, taken in level order. The comparison is of whole vectors, so order and
    // duplicates matter too.
    QueryRoom room;
    const RoomGrid& grid = room.level.mGrid;
    ASSERT_EQ(grid.mColumns, room.level.mGridCountX);
    ASSERT_EQ(grid.mRows, room.level.mGridCountZ);
    // More than five columns keeps the grid from being a single cell that trivially lists
    // everything.
    ASSERT_GT(grid.mColumns, 5);
    int listed = 0;
    for (int32_t i = 0; i < grid.mColumns; ++i) {
        for (int32_t j = 0; j < grid.mRows; ++j) {
            SCOPED_TRACE("cell " + std::to_string(i) + ", " + std::to_string(j));
            const RoomGridCell& cell = *grid.GetCell(i, j);
            std::vector<uint16_t> floors, walls;
            for (int32_t k = 0; k < room.level.mFloors.Count(); ++k) {
                const FloorTriangle& t = room.surfaces.mFloors[room.level.mFloors[k]];
                std::vector<Vector2> corners;
                for (int c = 0; c < 3; ++c)
                    corners.emplace_back(t.Corner(c).x, t.Corner(c).z);
                if (OverlapsRectangle(corners, cell.mMin, cell.mMax))
                    floors.push_back(room.level.mFloors[k]);
            }
            for (int32_t k = 0; k < room.level.mWalls.Count(); ++k) {
                const WallSegment& w = room.surfaces.mWalls[room.level.mWalls[k]];
                // A wall is tested as its x/z segment from Start to End.
                if (OverlapsRectangle({w.Start(), w.End()}, cell.mMin, cell.mMax))
                    walls.push_back(room.level.mWalls[k]);
            }
            EXPECT_EQ(std::vector<uint16_t>(cell.mFloors.begin(), cell.mFloors.end()), floors);
            EXPECT_EQ(std::vector<uint16_t>(cell.mWalls.begin(), cell.mWalls.end()), walls);
            listed += cell.mFloors.Count() + cell.mWalls.Count();
        }
    }
    // The total guards against passing with empty cells.
    EXPECT_GT(listed, 100);
}

TEST(LevelQueries, FloorBelowAndProjectionAnswerADenseGridOfProbesAsEveryFloorDoes) {
    QueryRoom room;
    // The heights are below the ground, exactly on it, partway up the ramp, on the mezzanine,
    // between storeys, just under the storey, exactly on it, and above everything.
    const float heights[] = {-1.0f, 0.0f, 49.5f, 150.0f, 200.0f, 299.5f, 300.0f, 1000.0f};
    int found = 0;
    int probes = 0;
    // A step of 7.3 does not divide 200, so most probes fall inside triangles rather than on their
    // shared edges. The range runs 60 past the room on every side to probe where there is no
    // floor.
    for (float x = -60.0f; x < 1060.0f; x += 7.3f) {
        for (float z = -60.0f; z < 660.0f; z += 7.3f) {
            for (float y : heights) {
                const Vector3 p(x, y, z);
                const FloorAnswer expected = BruteFloorBelow(room, p);
                float height = 0.0f;
                FloorTriangle* triangle = nullptr;
                // The height must equal the reference exactly, so the grid has to choose the very
                // same triangle.
                const bool answer = room.level.FindFloorBelow(p, height, triangle);
                ++probes;
                if (answer != expected.found || height != expected.height ||
                    (answer && triangle != expected.triangle)) {
                    ADD_FAILURE() << "floor below (" << x << ", " << y << ", " << z << "): " << answer << " "
                                  << height << ", expected " << expected.found << " " << expected.height;
                    // Stops at the first mismatch so that one fault does not flood the output.
                    return;
                }
                found += answer ? 1 : 0;
            }
            // The first floor of the level's list that holds the point.
            const Vector3 p(x, 77.0f, z);
            // At y 77 the expected answer is the first floor in level order that holds x/z. It is
            // not the highest floor or the one below, so over the storey this is a ground
            // triangle.
            Vector3 projected;
            const bool onFloor = room.level.ProjectToFloor(p, projected);
            const FloorTriangle* first = nullptr;
            for (int32_t k = 0; k < room.level.mFloors.Count() && first == nullptr; ++k) {
                const FloorTriangle& t = room.surfaces.mFloors[room.level.mFloors[k]];
                if (t.ContainsXZ(p))
                    first = &t;
            }
            ASSERT_EQ(onFloor, first != nullptr) << x << ", " << z;
            EXPECT_EQ(projected.x, x);
            EXPECT_EQ(projected.z, z);
            // x and z always stay the same, and with no floor y stays at 77.
            EXPECT_EQ(projected.y, first != nullptr ? first->HeightAt(Vector2(x, z)) : 77.0f);
        }
    }
    // Both answers occur often enough to matter.
    EXPECT_GT(found, probes / 3);
    // Some probes must miss, as those at y −1 or outside the floors do.
    EXPECT_LT(found, probes);
}

TEST(LevelQueries, CircleCollisionAnswersADenseGridOfMovesAsEveryWallDoes) {
    QueryRoom room;
    const float radius = GameSettings::Instance().mCharacterRadius;
    const Vector2 directions[] = {{1, 0}, {0, 1}, {-0.6f, 0.8f}, {-0.8f, -0.6f}};
    int stopped = 0;
    int moves = 0;
    for (float x = -30.0f; x < 1030.0f; x += 13.7f) {
        for (float z = -30.0f; z < 630.0f; z += 13.7f) {
            for (const Vector2& d : directions) {
                for (float length : {30.0f, 260.0f}) {
                    for (float y : {0.0f, 300.0f}) {
                        for (bool includeFlagged : {false, true}) {
                            // previous lies length back along d, so moves of 30 and 260 end at the
                            // same point, and the long ones cross several cells and walls. y 0 and
                            // y 300 test the ground and the upper storey, and includeFlagged
                            // switches the kNoCollision wall on and off.
                            const Vector3 previous(x - d.x * length, y, z - d.y * length);
                            const Vector3 end(x, y, z);
                            const std::vector<int32_t> walls =
                                BruteStoppingWalls(room, previous, end, radius, 180.0f, includeFlagged);
                            Vector3 position = end;
                            // Resolving is off, so the position must come back unchanged and only
                            // the yes/no answer is compared.
                            const bool answer = room.level.CollideCircle(previous, position, radius, 180.0f,
                                                                         false, includeFlagged);
                            ++moves;
                            stopped += answer ? 1 : 0;
                            if (answer != !walls.empty() || position.x != end.x || position.z != end.z) {
                                ADD_FAILURE() << "move to (" << x << ", " << y << ", " << z << ") from ("
                                              << previous.x << ", " << previous.z << "): " << answer;
                                return;
                            }
                        }
                    }
                }
            }
        }
    }
    // At least 5% of the moves must be stopped, so both answers are exercised.
    EXPECT_GT(stopped, moves / 20);
    EXPECT_LT(stopped, moves);
}

TEST(LevelQueries, ResolvingAgainstOneWallPushesTheWalkerOutInFrontOfIt) {
    QueryRoom room;
    const float radius = GameSettings::Instance().mCharacterRadius;
    int compared = 0;
    for (float x = -30.0f; x < 1030.0f; x += 9.1f) {
        for (float z = -30.0f; z < 630.0f; z += 9.1f) {
            // Each move is (30, 40), 50 long, ending at the probe.
            const Vector3 previous(x - 30.0f, 0.0f, z - 40.0f);
            const Vector3 end(x, 0.0f, z);
            const std::vector<int32_t> walls = BruteStoppingWalls(room, previous, end, radius, 180.0f, false);
            // Moves stopped by several walls are skipped, because the reference cannot say where
            // pushing against all of them ends.
            if (walls.size() > 1)
                continue;
            Vector3 expected = end;
            if (walls.size() == 1) {
                // Pushed out of that one wall, on a copy; no other wall may stop the walker there.
                WallSegment wall = room.surfaces.mWalls[room.level.mWalls[walls[0]]];
                Vector2 p(end.x, end.z);
                ASSERT_TRUE(wall.Collide(Vector2(previous.x, previous.z), p, radius, 1));
                expected = Vector3(p.x, end.y, p.y);
                const std::vector<int32_t> after =
                    BruteStoppingWalls(room, previous, expected, radius, 180.0f, false);
                // The case is skipped if the pushed point is stopped by some other wall, since
                // that point would not be final. If only the same wall stops it again, the case is
                // still compared.
                if (!after.empty() && after != walls)
                    continue;
            }
            // Every wall's mNear is set to 1 before each query, so that every query starts from
            // the same wall state.
            for (WallSegment& wall : room.surfaces.mWalls)
                wall.mNear = 1;
            Vector3 position = end;
            const bool answer = room.level.CollideCircle(previous, position, radius, 180.0f, true, false);
            ASSERT_EQ(answer, walls.size() == 1) << x << ", " << z;
            // Exact equality: the level has to produce the same pushed-out point as one Collide on
            // that wall.
            ASSERT_EQ(position.x, expected.x) << x << ", " << z;
            ASSERT_EQ(position.z, expected.z) << x << ", " << z;
            ASSERT_EQ(position.y, end.y);
            compared += walls.size() == 1 ? 1 : 0;
        }
    }
    // More than 100 pushed-out cases must have been compared, not just unstopped moves.
    EXPECT_GT(compared, 100);
}

TEST(LevelQueries, ALevelWithoutSurfacesOrCellsFindsNothing) {
    SimLevel level;
    float height = 5.0f;
    FloorTriangle* triangle = nullptr;
    EXPECT_FALSE(level.FindFloorBelow(Vector3(1, 2, 3), height, triangle));
    // The height given in is overwritten with kLowest even though nothing was found.
    EXPECT_EQ(height, kLowest);
    Vector3 position(1, 2, 3);
    EXPECT_FALSE(level.CollideCircle(Vector3(0, 0, 0), position, 10, 180, true, true));
    Vector3 projected;
    EXPECT_FALSE(level.ProjectToFloor(Vector3(1, 2, 3), projected));
    // With no floor, the projection keeps the input's y of 2.
    EXPECT_EQ(projected.y, 2.0f);

    // Surfaces but no floors: the grid is never built.
    RoomSurfaces surfaces;
    SimLevel bare;
    bare.mSurfaces = &surfaces;
    // Having no floors makes BuildGrid fail and leaves the grid without cells, and the queries
    // still find nothing.
    EXPECT_FALSE(bare.BuildGrid());
    EXPECT_FALSE(bare.mGrid.HasCells());
    EXPECT_FALSE(bare.FindFloorBelow(Vector3(1, 2, 3), height, triangle));
    EXPECT_EQ(height, kLowest);
}

TEST(LevelQueries, TopFloorIgnoresTheHeight) {
    QueryRoom room;
    // Only x/z is given. (150, 150) has the ground and the storey, (900, 200) lies on the ramp,
    // and (-10, 150) is outside the room.
    EXPECT_TRUE(room.level.FindTopFloor(Vector2(150, 150)));
    EXPECT_TRUE(room.level.FindTopFloor(Vector2(900, 200)));
    EXPECT_FALSE(room.level.FindTopFloor(Vector2(-10, 150)));
}

// A level of the given floors and walls, without a grid: the crossed-edge search scans its lists.
struct EdgeLevel {
    // No BuildGrid here, so the crossed-edge search goes through the level's own lists.
    EdgeLevel(const std::vector<Triangle>& floors, const std::vector<WallSpec>& walls)
        : model(simtest::FaceModel(floors)) {
        surfaces.mFloors.SetSize(static_cast<int32_t>(floors.size()));
        for (int32_t i = 0; i < surfaces.mFloors.Count(); ++i)
            surfaces.mFloors[i].Set(model->GetFace(static_cast<uint32_t>(i)), static_cast<uint16_t>(i));
        surfaces.mWalls.SetSize(static_cast<int32_t>(walls.size()));
        for (int32_t i = 0; i < surfaces.mWalls.Count(); ++i)
            surfaces.mWalls[i] = MakeWall(walls[static_cast<std::size_t>(i)]);
        level.mSurfaces = &surfaces;
        for (int32_t i = 0; i < surfaces.mFloors.Count(); ++i)
            level.AddFloorTriangle(static_cast<uint16_t>(i));
        for (int32_t i = 0; i < surfaces.mWalls.Count(); ++i)
            level.mWalls.Append(static_cast<uint16_t>(i));
    }

    std::unique_ptr<KOBModel> model;
    RoomSurfaces surfaces;
    SimLevel level;
};

using simtest::Square;

TEST(LevelQueries, ACrossedWallCountsAsAnEdgeByTheFloorsInFrontAndBehindIt) {
    // The wall stands along x = 400 facing -x; floor A lies in front of it (x < 400), floor B
    // behind it. The move goes from (300, 200) to (500, 200) and crosses it at (400, 200).
    constexpr float kNone = -1e9f;
    struct Case {
        const char* name;
        float frontFloor, behindFloor;
        float bottom, top;
        uint16_t flags;
        bool counts;
    };
    const Case cases[] = {
        {"a full wall between floors of one height", 0, 0, 0, 300, 0, true},
        {"a kerb between floors of one height", 0, 0, 0, 50, 0, true},
        {"a low wall before a floor 100 higher", 0, 100, 0, 50, 0, false},
        {"a full wall before a floor 100 higher", 0, 100, 0, 300, 0, true},
        {"a floor 200 higher behind a low wall", 0, 200, 0, 50, 0, true},
        {"hanging more than 175 above the front floor", 0, 0, 200, 400, 0, false},
        {"its top level with the front floor", 0, 0, -100, 0, 0, false},
        {"no floor behind it", 0, kNone, 0, 50, 0, true},
        // No floor in front: no front height exists to measure the wall against.
        {"no floor in front, hanging high", kNone, 0, 500, 600, 0, true},
        {"no floor on either side", kNone, kNone, 500, 600, 0, true},
        {"flagged 0x0002", 0, 0, 0, 300, WallSegment::kNoCrossing, false},
        {"flagged 0x8000", 0, 0, 0, 300, WallSegment::kNoCrossingHigh, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Triangle> floors;
        if (c.frontFloor != kNone)
            floors = Square(0, 0, 400, 400, c.frontFloor);
        if (c.behindFloor != kNone) {
            const std::vector<Triangle> behind = Square(400, 0, 800, 400, c.behindFloor);
            floors.insert(floors.end(), behind.begin(), behind.end());
        }
        EdgeLevel fixture(floors, {{{400, 0}, {400, 400}, c.bottom, c.top, 1, c.flags}});
        // a = (400, 0), b = (400, 400), front 1 gives along (0, 400), and the normal works out to
        // (−1, 0, 0), facing floor A.
        ASSERT_EQ(fixture.surfaces.mWalls[0].mNormal2.x, -1.0f);
        // best starts at the largest float, so any crossing is nearer. The −1 ends show that
        // nothing was written when nothing counts.
        float best = std::numeric_limits<float>::max();
        Vector2 start(-1, -1), end(-1, -1);
        EXPECT_EQ(
            FindNearestCrossedWall(fixture.level, Vector2(300, 200), Vector2(500, 200), best, start, end),
            c.counts);
        if (c.counts) {
            // The footprint moved out in front by the walker's radius (36.25).
            EXPECT_FLOAT_EQ(best, 100.0f * 100.0f);
            EXPECT_FLOAT_EQ(start.x, 363.75f);
            EXPECT_FLOAT_EQ(end.x, 363.75f);
            EXPECT_NEAR(std::min(start.y, end.y), 0.0f, 0.01f);
            EXPECT_NEAR(std::max(start.y, end.y), 400.0f, 0.01f);
        } else {
            EXPECT_EQ(start.x, -1.0f);
            EXPECT_EQ(end.y, -1.0f);
        }
    }
}

TEST(LevelQueries, OnlyTheNearestWallCrossedFromTheFrontIsTaken) {
    std::vector<Triangle> floors = Square(0, 0, 800, 400, 0);
    // The walls at 400 and 350 face −x. The wall at 600 runs from z 400 to 0, so with front 1 its
    // normal is (1, 0, 0), facing +x.
    EdgeLevel fixture(floors, {{{400, 0}, {400, 400}, 0, 300, 1, 0},
                               {{350, 0}, {350, 400}, 0, 300, 1, 0},
                               {{600, 400}, {600, 0}, 0, 300, 1, 0}});
    float best = std::numeric_limits<float>::max();
    Vector2 start, end;
    ASSERT_TRUE(
        FindNearestCrossedWall(fixture.level, Vector2(300, 200), Vector2(700, 200), best, start, end));
    // Going +x, the wall at 350 is crossed first from its front. The wall at 600 is crossed from
    // behind and is ignored.
    EXPECT_FLOAT_EQ(start.x, 350.0f - 36.25f);
    // 350 − 300 = 50, and 50² = 2500.
    EXPECT_FLOAT_EQ(best, 50.0f * 50.0f);
    // Going the other way only the wall at 600 faces the move.
    best = std::numeric_limits<float>::max();
    ASSERT_TRUE(
        FindNearestCrossedWall(fixture.level, Vector2(700, 200), Vector2(300, 200), best, start, end));
    EXPECT_FLOAT_EQ(start.x, 600.0f + 36.25f);
    // A nearer edge found before keeps its place; a move that stops short crosses nothing.
    best = 10.0f;
    Vector2 kept(-5, -5);
    EXPECT_FALSE(
        FindNearestCrossedWall(fixture.level, Vector2(300, 200), Vector2(700, 200), best, kept, kept));
    EXPECT_EQ(kept.x, -5.0f);
    best = std::numeric_limits<float>::max();
    // The move ends at 340, short of the wall at 350.
    EXPECT_FALSE(
        FindNearestCrossedWall(fixture.level, Vector2(300, 200), Vector2(340, 200), best, kept, kept));
}

TEST(LevelQueries, TheNearestCrossedEdgeIsAWallOrATransitionLineWhicheverIsCrossedFirst) {
    InitSqrtTables();
    // A wall along x = 400 facing -x, crossed at (400, 200) by the move from (300, 200).
    EdgeLevel fixture(Square(0, 0, 800, 400, 0), {{{400, 0}, {400, 400}, 0, 300, 1, 0}});
    struct Case {
        const char* name;
        float lineX;
        bool wallToo;
        float startX;
    };
    // A line's footprint is the line itself, with no radius shift. On a tie at 400 the wall is
    // kept and its shifted footprint at 363.75 wins.
    const Case cases[] = {
        {"a nearer line", 350, true, 350},
        {"a line as near as the wall yields to the wall", 400, true, 400 - 36.25f},
        {"a farther line", 450, true, 400 - 36.25f},
        {"a line alone", 450, false, 450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdgeLevel level(Square(0, 0, 800, 400, 0),
                        c.wallToo ? std::vector<WallSpec>{{{{400, 0}, {400, 400}, 0, 300, 1, 0}}}
                                  : std::vector<WallSpec>{});
        // Each case builds its own EdgeLevel, with or without the wall, and one line across the
        // floor.
        TransitionLine line(Vector2(c.lineX, 0), Vector2(c.lineX, 400));
        // The level keeps a pointer to this line, so the line must outlive the query.
        level.level.mLines.Append(&line);
        Vector2 start(-1, -1), end(-1, -1);
        ASSERT_TRUE(level.level.FindNearestCrossedEdge(Vector2(300, 200), Vector2(500, 200), start, end));
        EXPECT_FLOAT_EQ(start.x, c.startX);
        EXPECT_FLOAT_EQ(end.x, c.startX);
    }
    // Nothing crossed: the out points stay.
    TransitionLine far(Vector2(600, 0), Vector2(600, 400));
    fixture.level.mLines.Append(&far);
    Vector2 start(-1, -1), end(-1, -1);
    // A move to 350 reaches neither the wall at 400 nor the line at 600.
    EXPECT_FALSE(fixture.level.FindNearestCrossedEdge(Vector2(300, 200), Vector2(350, 200), start, end));
    EXPECT_EQ(start.x, -1.0f);
    EXPECT_EQ(end.y, -1.0f);
    // From 500 the wall at 400 lies behind the move, so the line at 600 is found, returned with
    // its own end points.
    ASSERT_TRUE(fixture.level.FindNearestCrossedEdge(Vector2(500, 200), Vector2(700, 200), start, end));
    EXPECT_EQ(start.x, 600.0f);
    EXPECT_EQ(end.y, 400.0f);
}

TEST(LevelQueries, AWallWithoutAFloorInFrontCountsWhateverItsHeight) {
    InitSqrtTables();
    // Only the floor behind the wall exists; the wall hangs 500 above it. With no floor in front
    // there is no height to measure the wall against, so it counts.
    EdgeLevel fixture(Square(400, 0, 800, 400, 0), {{{400, 0}, {400, 400}, 500, 600, 1, 0}});
    Vector2 start(-1, -1), end(-1, -1);
    ASSERT_TRUE(fixture.level.FindNearestCrossedEdge(Vector2(300, 200), Vector2(500, 200), start, end));
    // The wall hangs at 500 to 600, yet its footprint is still 36.25 in front of x = 400.
    EXPECT_FLOAT_EQ(start.x, 400 - 36.25f);
}

} // namespace
