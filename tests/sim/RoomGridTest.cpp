/*
 * Tests a grid that sorts a room's wall and floor indices into cells over a rectangle widened by 5
 * on each side. The grid answers floor-below and wall-collision searches, and writes and reads its
 * cells as binary records. GridOver fills RoomSurfaces, points the grid at them, sets the counts
 * and bounds, builds the cells and then offers every wall and floor, in that order. Each search
 * takes an id that is stamped on every surface it tests, so each new search needs a fresh id.
 * Reads are checked over a memory buffer and over a string stream; both must refuse cut,
 * miscounted or off-layout data and keep no cells.
 */
#include "engine/sim/RoomGrid.h"

#include "engine/scene/KOBModel.h"
#include "engine/sim/FloorTriangle.h"
#include "engine/sim/RoomSurfaces.h"
#include "engine/sim/WallSegment.h"
#include "foundation/BoundedReader.h"
#include "foundation/MemoryStreamBuffer.h"
#include "tests/sim/SimFixtures.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <istream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using simtest::Flat;
using simtest::Triangle;

namespace {

// The height FindFloorBelow reports when no floor is found, as the not-found cases below check.
constexpr float kLowest = -std::numeric_limits<float>::max();

// A wall strip standing from bottom to top along the x/z segment a-b, its front on the side the
// normal points to.
WallSegment Wall(Vector2 a, Vector2 b, float bottom, float top, Vector2 normal, uint16_t flags = 0) {
    // SetFromBox takes the low corner at a and bottom, the high corner at b and top, and the
    // normal with no y part, so the strip stands upright.
    WallSegment wall;
    wall.SetFromBox(Vector3(a.x, bottom, a.y), Vector3(b.x, top, b.y), Vector3(normal.x, 0.0f, normal.y));
    wall.mFlags = flags;
    return wall;
}

// Room surfaces from floor triangles and walls, and a grid over a rectangle with its cells built
// and every surface offered to it.
struct GridOver {
    // Floor i is built from face i of a model made from the same triangle list, so the face order
    // and the floor indices match.
    GridOver(const std::vector<Triangle>& floors, const std::vector<WallSegment>& walls, Vector2 min,
             Vector2 max, int32_t columns, int32_t rows)
        : model(simtest::FaceModel(floors)) {
        // The surfaces are filled before the grid is pointed at them, so later searches read
        // finished walls and floors.
        surfaces.mFloors.SetSize(static_cast<int32_t>(floors.size()));
        for (int32_t i = 0; i < surfaces.mFloors.Count(); ++i)
            surfaces.mFloors[i].Set(model->GetFace(static_cast<uint32_t>(i)), static_cast<uint16_t>(i));
        surfaces.mWalls.SetSize(static_cast<int32_t>(walls.size()));
        for (int32_t i = 0; i < surfaces.mWalls.Count(); ++i)
            surfaces.mWalls[i] = walls[static_cast<size_t>(i)];
        grid.mSurfaces = &surfaces;
        grid.mColumns = columns;
        grid.mRows = rows;
        // SetBounds comes before Build because Build fails until the counts and bounds are set, as
        // the first test shows.
        grid.SetBounds(min, max);
        EXPECT_TRUE(grid.Build());
        // Walls and floors are offered only after Build, because each is listed in the cells it
        // overlaps and those cells must already exist.
        for (int32_t i = 0; i < surfaces.mWalls.Count(); ++i)
            grid.AddWall(static_cast<uint16_t>(i), surfaces.mWalls[i]);
        for (int32_t i = 0; i < surfaces.mFloors.Count(); ++i)
            grid.AddFloor(static_cast<uint16_t>(i), surfaces.mFloors[i]);
    }

    std::unique_ptr<KOBModel> model;
    RoomSurfaces surfaces;
    RoomGrid grid;
    // Callers pre-increment this for each search, because a surface already stamped with the
    // current id is passed over.
    uint32_t searchId = 0;
};

// Widening gives 110 per side; split by 2 that is 55 per cell, so cell (1,0) runs from -5 + 55 =
// 50 to 105 in x.
TEST(RoomGrid, BoundsAreWidenedByFiveAndCellsSplitThemEvenly) {
    RoomGrid grid;
    // With no cells and no bounds set, Build fails, and it still fails once the counts are set but
    // the bounds are not.
    EXPECT_FALSE(grid.Build());
    grid.mColumns = 2;
    grid.mRows = 2;
    EXPECT_FALSE(grid.Build());
    grid.SetBounds(Vector2(0, 0), Vector2(100, 100));
    EXPECT_EQ(grid.mMin.x, -5.0f);
    EXPECT_EQ(grid.mMin.y, -5.0f);
    EXPECT_EQ(grid.mMax.x, 105.0f);
    EXPECT_EQ(grid.mMax.y, 105.0f);
    ASSERT_TRUE(grid.Build());
    EXPECT_EQ(grid.mCellSize.x, 55.0f);
    EXPECT_EQ(grid.mCellSize.y, 55.0f);
    const RoomGridCell* cell = grid.GetCell(1, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->mMin.x, 50.0f);
    EXPECT_EQ(cell->mMin.y, -5.0f);
    EXPECT_EQ(cell->mMax.x, 105.0f);
    EXPECT_EQ(cell->mMax.y, 50.0f);
    EXPECT_EQ(grid.GetCell(2, 0), nullptr);
    EXPECT_EQ(grid.GetCell(0, -1), nullptr);

    struct Case {
        const char* name;
        Vector2 point;
        int32_t column, row;
    };
    // Points off the grid clamp to the nearest cell. A point on the far edge stays in the last
    // cell: x 105 gives column 1, not 2. Row 1 for y 60 comes from (60 + 5) / 55 ≈ 1.18.
    const Case cases[] = {
        {"left of the grid", {-1000, 20}, 0, 0},
        {"right of the grid", {1000, 20}, 1, 0},
        {"exactly on the right edge", {105, 60}, 1, 1},
        {"just past the inner border", {50.01f, 49.99f}, 1, 0},
        {"far beyond every float cell", {3e38f, -3e38f}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t column = -7, row = -7;
        grid.CellIndexOf(c.point, column, row);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
    }
    // Without cells a point has no cell.
    RoomGrid empty;
    // An unbuilt grid reports -1 for both indices, and its floor search fails and leaves the
    // lowest float as the height.
    int32_t column = 0, row = 0;
    empty.CellIndexOf(Vector2(1, 1), column, row);
    EXPECT_EQ(column, -1);
    EXPECT_EQ(row, -1);
    float height = 0.0f;
    FloorTriangle* triangle = nullptr;
    EXPECT_FALSE(empty.FindFloorBelow(Vector3(1, 1, 1), height, triangle, 1));
    EXPECT_EQ(height, kLowest);
}

// The cell spans (0,0) to (100,100). AddWall and AddFloor return whether the surface overlaps the
// cell and was listed.
TEST(RoomGridCell, WallsAndFloorsAreListedWhenTheyOverlapTheCell) {
    RoomGridCell cell(Vector2(0, 0), Vector2(100, 100));
    struct WallCase {
        const char* name;
        Vector2 a, b;
        bool listed;
    };
    const WallCase walls[] = {
        {"an end inside", {50, 50}, {300, 50}, true},
        {"from the left edge to the right edge, both ends outside", {-50, 40}, {150, 40}, true},
        {"through the low right corner", {90, -10}, {110, 10}, true},
        {"beside the cell", {-50, -10}, {150, -10}, false},
        {"an end just inside a corner", {99.5f, 99.5f}, {200, 200}, true},
    };
    uint16_t index = 0;
    for (const WallCase& c : walls) {
        SCOPED_TRACE(c.name);
        // The normal is the unit left perpendicular of a to b. For example, (50,50) to (300,50)
        // gives along (250,0) and normal (0,1).
        const Vector2 along = c.b - c.a;
        const float length = std::sqrt(along.x * along.x + along.y * along.y);
        const Vector2 normal(-along.y / length, along.x / length);
        // The index grows for each case, listed or not. The cell therefore holds indices 0, 1, 2
        // and 4, since index 3 lies beside it.
        EXPECT_EQ(cell.AddWall(index, Wall(c.a, c.b, 0, 100, normal)), c.listed);
        ++index;
    }
    EXPECT_EQ(cell.mWalls.Count(), 4);
    // A listed index is taken again at once, whatever the wall.
    EXPECT_TRUE(cell.AddWall(0, Wall({500, 500}, {600, 500}, 0, 100, {0, 1})));
    EXPECT_EQ(cell.mWalls.Count(), 4);

    struct FloorCase {
        const char* name;
        Triangle triangle;
        bool listed;
    };
    const FloorCase floors[] = {
        {"a corner inside", Flat(50, 50, 300, 50, 300, 300), true},
        {"an edge across a diagonal", Flat(-50, 60, 150, 60, 50, 400), true},
        {"covering the whole cell", Flat(-500, -500, 1000, -500, -500, 1000), true},
        {"beside the cell", Flat(200, 0, 300, 0, 200, 100), false},
    };
    // The model's faces follow the case order, so face i is floors[i] and is added under index i.
    auto model =
        simtest::FaceModel({floors[0].triangle, floors[1].triangle, floors[2].triangle, floors[3].triangle});
    for (uint16_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(floors[i].name);
        FloorTriangle t;
        t.Set(model->GetFace(i), i);
        EXPECT_EQ(cell.AddFloor(i, t), floors[i].listed);
    }
    EXPECT_EQ(cell.mFloors.Count(), 3);
}

// Each record holds the wall, floor and point lists, each as an int32 count followed by uint16
// indices, then the cell's min and max as four floats.
TEST(RoomGridCell, RecordsReadBackListByListAndRefuseLyingCounts) {
    RoomGridCell cell(Vector2(1.5f, -2), Vector2(40, 60.25f));
    cell.mWalls.Append(7);
    cell.mWalls.Append(3);
    // The same point index is appended twice, and both copies are kept and written.
    cell.AddPoint(12);
    cell.AddPoint(12);
    std::ostringstream out(std::ios::binary);
    ASSERT_TRUE(cell.Write(out));
    qvtest::ByteBuilder expected;
    expected.I32(2).U16(7).U16(3).I32(0).I32(2).U16(12).U16(12).F32s({1.5f, -2, 40, 60.25f});
    ASSERT_EQ(out.str(), expected.Str());
    // Four uint16 indices take 8 bytes, so the fixed part is three counts and four floats, 28
    // bytes in all.
    EXPECT_EQ(out.str().size(), RoomGridCell::kFixedRecordSize + 2 * 4);

    // An empty floor list between two full ones keeps the point list intact.
    std::istringstream in(out.str(), std::ios::binary);
    BoundedReader reader(in);
    RoomGridCell copy;
    ASSERT_TRUE(copy.Read(reader));
    ASSERT_EQ(copy.mWalls.Count(), 2);
    EXPECT_EQ(copy.mWalls[1], 3);
    EXPECT_EQ(copy.mFloors.Count(), 0);
    ASSERT_EQ(copy.mPoints.Count(), 2);
    EXPECT_EQ(copy.mPoints[0], 12);
    EXPECT_EQ(copy.mMax.y, 60.25f);

    // A count of 0x7FFFFFFF followed by one index has too few bytes behind it. The read fails and
    // leaves the wall list empty.
    qvtest::ByteBuilder lying;
    lying.I32(0x7FFFFFFF).U16(1);
    std::istringstream bad(lying.Str(), std::ios::binary);
    BoundedReader badReader(bad);
    RoomGridCell refused;
    EXPECT_FALSE(refused.Read(badReader));
    EXPECT_EQ(refused.mWalls.Count(), 0);
}

// The ground triangle covers points whose x + z is under 200; the shelf covers those under 100. A
// floor counts when its height is at or below the point.
TEST(RoomGrid, FloorBelowIsTheHighestAtOrBelowThePoint) {
    // A ground floor at 0 and a shelf at 100 over part of it.
    GridOver fixture({Flat(0, 0, 200, 0, 0, 200, 0.0f), Flat(0, 0, 100, 0, 0, 100, 100.0f)}, {},
                     Vector2(0, 0), Vector2(200, 200), 2, 2);
    struct Case {
        const char* name;
        Vector3 point;
        bool found;
        float height;
        int triangle;
    };
    // (150, 20) lies under the ground but beside the shelf, since 170 is between 100 and 200.
    // (190, 190) sums to 380, outside both floors.
    const Case cases[] = {
        {"above the shelf", {20, 500, 20}, true, 100.0f, 1},
        {"exactly at the shelf's height", {20, 100, 20}, true, 100.0f, 1},
        {"just below the shelf", {20, 99.999f, 20}, true, 0.0f, 0},
        {"0.001 below the ground", {20, -0.001f, 20}, false, kLowest, -1},
        {"beside the shelf", {150, 500, 20}, true, 0.0f, 0},
        {"outside every floor", {190, 500, 190}, false, kLowest, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float height = 123.0f;
        FloorTriangle* triangle = nullptr;
        // A fresh id for each case keeps earlier searches from hiding either triangle.
        EXPECT_EQ(fixture.grid.FindFloorBelow(c.point, height, triangle, ++fixture.searchId), c.found);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(triangle, c.triangle < 0 ? nullptr : &fixture.surfaces.mFloors[c.triangle]);
    }
    // A search id already on the triangles passes them over.
    float height = 0.0f;
    FloorTriangle* triangle = nullptr;
    // The first call stamps the shelf and the ground with the new id. The second call reuses that
    // id, tests neither and finds nothing.
    EXPECT_TRUE(fixture.grid.FindFloorBelow(Vector3(20, 500, 20), height, triangle, ++fixture.searchId));
    EXPECT_FALSE(fixture.grid.FindFloorBelow(Vector3(20, 500, 20), height, triangle, fixture.searchId));
}

// The arguments after the position are the walker's radius 36.25 and head height 180. Resolving is
// off, search id 1, then whether kNoCollision walls count.
TEST(RoomGrid, WallsStopAWalkerOnlyBetweenItsStepAndItsHead) {
    struct Case {
        const char* name;
        float bottom, top;
        uint16_t flags;
        bool includeFlagged;
        bool stops;
    };
    // A wall whose top is at most 61 above the feet is stepped over, and one whose bottom is at or
    // above 180 passes over the head; only walls reaching between those heights stop the walker.
    const Case cases[] = {
        {"a full wall", 0, 200, 0, false, true},
        {"top exactly a step above the feet", 0, 61, 0, false, false},
        {"top 61.1 above the feet", 0, 61.1f, 0, false, true},
        {"bottom at the head", 180, 300, 0, false, false},
        {"bottom just under the head", 179.9f, 300, 0, false, true},
        {"flagged, not included", 0, 200, WallSegment::kNoCollision, false, false},
        {"flagged, included", 0, 200, WallSegment::kNoCollision, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A wall along z = 100 facing -z; the walker comes from the front.
        GridOver fixture({}, {Wall({0, 100}, {400, 100}, c.bottom, c.top, {0, -1}, c.flags)}, Vector2(0, 0),
                         Vector2(400, 400), 4, 4);
        // The walker ends 20 short of the wall at z = 100, so its radius of 36.25 overlaps the
        // wall by 16.25.
        const Vector3 previous(200, 0, 40);
        Vector3 position(200, 0, 80);
        // With resolving off, a hit only reports; position.z stays at 80 in every case.
        EXPECT_EQ(fixture.grid.Collide(previous, position, 36.25f, 180.0f, false, 1, c.includeFlagged),
                  c.stops);
        EXPECT_EQ(position.z, 80.0f);
    }
}

TEST(RoomGrid, ResolvingPushesTheWalkerOutOfEachWallInTurn) {
    // A corner: a wall along z = 100 facing -z and one along x = 100 facing -x.
    GridOver fixture(
        {}, {Wall({0, 100}, {100, 100}, 0, 200, {0, -1}), Wall({100, 0}, {100, 100}, 0, 200, {-1, 0})},
        Vector2(0, 0), Vector2(100, 100), 2, 2);
    const Vector3 previous(50, 0, 50);
    Vector3 position(90, 7, 90);
    // Without resolving the first wall answers and nothing moves.
    EXPECT_TRUE(fixture.grid.Collide(previous, position, 20.0f, 180.0f, false, 1, false));
    EXPECT_EQ(position.x, 90.0f);
    EXPECT_EQ(position.z, 90.0f);
    // Resolving: out of each wall by radius − distance + 0.5, so 20.5 from each wall, y kept.
    EXPECT_TRUE(fixture.grid.Collide(previous, position, 20.0f, 180.0f, true, 2, false));
    EXPECT_FLOAT_EQ(position.x, 79.5f);
    EXPECT_FLOAT_EQ(position.z, 79.5f);
    EXPECT_EQ(position.y, 7.0f);
    // The same search id tests no wall twice.
    Vector3 again(90, 0, 90);
    // Both walls already carry id 2 from the resolving call, so this overlapping position finds no
    // hit.
    EXPECT_FALSE(fixture.grid.Collide(previous, again, 20.0f, 180.0f, false, 2, false));
}

// The grid is 8 x 8 over 410, so cells are 51.25 wide, and the wall at 150 lies in cells far from
// both ends of the short move.
TEST(RoomGrid, ALongMoveIsTestedAgainstTheWallsOfEveryCellItCrosses) {
    // A wall half way along the move, far from both ends: it is tested (its search id is
    // stamped) on the long move, and not on a short move near the end.
    for (bool alongZ : {false, true}) {
        SCOPED_TRACE(alongZ ? "along z" : "along x");
        const WallSegment wall = alongZ ? Wall({100, 150}, {300, 150}, 0, 200, {0, 1})
                                        : Wall({150, 100}, {150, 300}, 0, 200, {1, 0});
        GridOver fixture({}, {wall}, Vector2(0, 0), Vector2(400, 400), 8, 8);
        auto at = [&](float along) { return alongZ ? Vector3(200, 0, along) : Vector3(along, 0, 200); };
        Vector3 position = at(10);
        // The move from 40 back to 10 never reaches the wall's cells, so the wall keeps whatever
        // id it had.
        EXPECT_FALSE(fixture.grid.Collide(at(40), position, 36.25f, 180.0f, false, 1, false));
        EXPECT_NE(fixture.surfaces.mWalls[0].mSearchId, 1u);
        position = at(10);
        // The move from 300 to 10 crosses 150, and the wall is stamped with id 2. The result is
        // still false because the end point at 10 is clear of it.
        EXPECT_FALSE(fixture.grid.Collide(at(300), position, 36.25f, 180.0f, false, 2, false));
        EXPECT_EQ(fixture.surfaces.mWalls[0].mSearchId, 2u);
    }
}

// A 3 x 2 grid over 0..200 widened to 210 has cells 70 wide and 105 high.
TEST(RoomGrid, RecordsRebuildTheCellsAndRefuseCountsBeyondTheGrid) {
    GridOver fixture({Flat(0, 0, 200, 0, 0, 200)}, {Wall({10, 10}, {190, 10}, 0, 100, {0, 1})}, Vector2(0, 0),
                     Vector2(200, 200), 3, 2);
    std::ostringstream out(std::ios::binary);
    ASSERT_TRUE(fixture.grid.Write(out));
    const std::string bytes = out.str();

    std::istringstream in(bytes, std::ios::binary);
    BoundedReader reader(in);
    RoomGrid copy;
    ASSERT_TRUE(copy.Read(reader));
    // The read must consume exactly what Write produced, and writing the copy must give the same
    // bytes again.
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_EQ(copy.mColumns, 3);
    EXPECT_EQ(copy.mRows, 2);
    EXPECT_EQ(copy.mMin.x, -5.0f);
    EXPECT_FLOAT_EQ(copy.mCellSize.x, 70.0f);
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 2; ++j) {
            EXPECT_EQ(copy.GetCell(i, j)->mFloors.Count(), fixture.grid.GetCell(i, j)->mFloors.Count());
            EXPECT_EQ(copy.GetCell(i, j)->mWalls.Count(), fixture.grid.GetCell(i, j)->mWalls.Count());
        }
    }
    std::ostringstream again(std::ios::binary);
    ASSERT_TRUE(copy.Write(again));
    EXPECT_EQ(again.str(), bytes);

    // The column count sits after three vectors.
    struct Case {
        const char* name;
        int32_t columns;
    };
    // Column counts below zero, above 16 or absurdly large are all refused, and the refused grid
    // keeps no cells.
    const Case cases[] = {{"negative", -1}, {"more than sixteen", 17}, {"huge", 0x7FFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = bytes;
        const std::string count = qvtest::ByteBuilder().I32(c.columns).Str();
        // The three vectors take 3 × 8 = 24 bytes, so the column count is the int32 at offset 24.
        bad.replace(24, 4, count);
        std::istringstream badIn(bad, std::ios::binary);
        BoundedReader badReader(badIn);
        RoomGrid refused;
        EXPECT_FALSE(refused.Read(badReader));
        EXPECT_FALSE(refused.HasCells());
    }
    // Cut anywhere inside the cells, the read fails.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        // Every prefix shorter than the full record, including the empty one, must fail to read.
        std::istringstream cutIn(bytes.substr(0, cut), std::ios::binary);
        BoundedReader cutReader(cutIn);
        RoomGrid partial;
        EXPECT_FALSE(partial.Read(cutReader)) << cut;
    }
}

// A grid read over memory (decoded where the bytes lie) and over a string stream (field by field).
struct GridReadBothWays {
    // The memory read fills extents[0] and the stream read fills extents[1], so a caller passing
    // extents must give two of them. With null, neither read reports extents.
    explicit GridReadBothWays(const std::string& bytes, RoomGrid::CellExtent* extents = nullptr) {
        MemoryStreamBuffer memory(bytes.data(), static_cast<uint32_t>(bytes.size()));
        std::istream memoryIn(&memory);
        BoundedReader memoryReader(memoryIn);
        overMemory = fromMemory.Read(memoryReader, extents);
        memoryLeft = memoryReader.BytesLeft();
        std::istringstream streamIn(bytes, std::ios::binary);
        BoundedReader streamReader(streamIn);
        overStream = fromStream.Read(streamReader, extents != nullptr ? extents + 1 : nullptr);
    }

    RoomGrid fromMemory;
    RoomGrid fromStream;
    bool overMemory = false;
    bool overStream = false;
    uint64_t memoryLeft = 0;
};

// The 310 x 210 rectangle split 4 by 3 gives cells 77.5 by 70.
TEST(RoomGrid, ListsOfEveryLengthReadAlikeOverMemoryAndOverAStream) {
    // Lists of 0 to 8 indices around the number a cell holds in place, one list of 70,000 (counts
    // beyond 16 bits are the format's), and corners the layout gives: a 4 x 3 grid over (0, 0) to
    // (300, 200) widened by 5 has cells of 77.5 x 70.
    RoomGrid grid;
    grid.mColumns = 4;
    grid.mRows = 3;
    grid.SetBounds(Vector2(0, 0), Vector2(300, 200));
    ASSERT_TRUE(grid.Build());
    int32_t highest[3] = {-1, -1, -1};
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 3; ++j) {
            RoomGridCell* cell = grid.GetCell(i, j);
            // Lengths cycle through 0 to 8 across the 12 cells. For example, cell (2,1) gets (6 +
            // 1) % 9 = 7 walls and points.
            const int32_t length = (i * 3 + j) % 9;
            for (int32_t k = 0; k < length; ++k) {
                cell->mWalls.Append(static_cast<uint16_t>(100 * i + 10 * j + k));
                cell->mPoints.Append(static_cast<uint16_t>(k));
            }
            // The highest wall index is 100i + 10j + length - 1 over the non-empty cells. Cell
            // (3,2) has length 11 % 9 = 2, which gives 321.
            highest[0] = length > 0 ? std::max(highest[0], 100 * i + 10 * j + length - 1) : highest[0];
            highest[2] = std::max(highest[2], length - 1);
        }
    }
    // The indices wrap at 65536, so 65535 is the highest floor index, and the list holds more
    // entries than 16 bits can count.
    for (int32_t k = 0; k < 70000; ++k)
        ASSERT_TRUE(grid.GetCell(2, 1)->mFloors.Append(static_cast<uint16_t>(k % 65536)));
    std::ostringstream out(std::ios::binary);
    ASSERT_TRUE(grid.Write(out));
    const std::string bytes = out.str();

    // Both reads report the highest index found in each list and the grid's outer corners, and
    // both must agree.
    RoomGrid::CellExtent extents[2];
    GridReadBothWays read(bytes, extents);
    ASSERT_TRUE(read.overMemory);
    ASSERT_TRUE(read.overStream);
    EXPECT_EQ(read.memoryLeft, 0u);
    for (const RoomGrid::CellExtent& extent : extents) {
        EXPECT_EQ(extent.wall, highest[0]);
        EXPECT_EQ(extent.floor, 65535);
        EXPECT_EQ(extent.point, highest[2]);
        EXPECT_EQ(extent.low.x, -5.0f);
        EXPECT_EQ(extent.low.y, -5.0f);
        EXPECT_EQ(extent.high.x, 305.0f);
        EXPECT_EQ(extent.high.y, 205.0f);
    }
    EXPECT_EQ(read.fromMemory.GetCell(2, 1)->mFloors.Count(), 70000);
    // Entry 69999 wrapped once: 69999 - 65536 = 4463.
    EXPECT_EQ(read.fromMemory.GetCell(2, 1)->mFloors[69999], 69999 - 65536);
    // The last cell's high x is the widened bound, 305.
    EXPECT_EQ(read.fromMemory.GetCell(3, 2)->mMax.x, 305.0f);
    for (const RoomGrid* copy : {&read.fromMemory, &read.fromStream}) {
        std::ostringstream again(std::ios::binary);
        ASSERT_TRUE(copy->Write(again));
        EXPECT_TRUE(again.str() == bytes);
    }

    // Cut anywhere, or with the first list's count made negative, huge or wrong, both ways refuse, and the
    // memory read keeps no cells. The grid's header is 33 bytes; the first cell's wall count
    // follows it.
    for (std::size_t cut = 33; cut < bytes.size(); cut += cut < 400 ? 1 : 9973) {
        // Reading only a prefix must fail both ways. Below 400 bytes every cut is tried; above
        // that the cuts step by 9973.
        GridReadBothWays partial(bytes.substr(0, cut));
        EXPECT_FALSE(partial.overMemory) << cut;
        EXPECT_FALSE(partial.overStream) << cut;
        EXPECT_FALSE(partial.fromMemory.HasCells()) << cut;
    }
    // Cell (0,0) holds no walls, so a count of 7 is wrong even though it is small. The reader
    // would take the following counts and floats as indices.
    for (int32_t count : {-1, 7, 0x7FFFFFFF}) {
        std::string bad = bytes;
        bad.replace(33, 4, qvtest::ByteBuilder().I32(count).Str());
        GridReadBothWays refused(bad);
        EXPECT_FALSE(refused.overMemory) << count;
        EXPECT_FALSE(refused.overStream) << count;
        EXPECT_FALSE(refused.fromMemory.HasCells()) << count;
    }
    // A corner off the layout by one step of the float is damage.
    std::string shifted = bytes;
    // Cell (0,0) has three zero counts, so its low x corner starts 12 bytes after the header.
    const std::size_t firstCorner = 33 + 3 * 4;
    // This is the float one step above -5 toward zero, the least change the stored corner can
    // show.
    const float nudged = std::nextafter(-5.0f, 0.0f);
    shifted.replace(firstCorner, 4, qvtest::ByteBuilder().F32(nudged).Str());
    GridReadBothWays offLayout(shifted);
    EXPECT_FALSE(offLayout.overMemory);
    EXPECT_FALSE(offLayout.overStream);
}

// Widening (5,5)..(205,105) gives (0,0)..(210,110), so cell (0,0) starts at exactly 0 with cells
// 105 by 55.
TEST(RoomGrid, CornersCompareWithTheLayoutAsFloats) {
    // Widened by 5, (5, 5) to (205, 105) puts the first cell's low corner at exactly 0.
    RoomGrid grid;
    grid.mColumns = 2;
    grid.mRows = 2;
    grid.SetBounds(Vector2(5, 5), Vector2(205, 105));
    ASSERT_TRUE(grid.Build());
    std::ostringstream out(std::ios::binary);
    ASSERT_TRUE(grid.Write(out));
    const std::string bytes = out.str();
    // The first cell's low x follows the header (33 bytes) and three empty counts.
    const std::size_t lowX = 33 + 3 * 4;
    struct Case {
        const char* name;
        float lowX;
        bool taken;
    };
    // Stored corners are compared with == on floats. -0 equals 0 and is taken, NaN equals nothing,
    // and the smallest denormal differs from 0.
    const Case cases[] = {
        {"as written", 0.0f, true},
        {"negative zero equals zero", -0.0f, true},
        {"NaN equals nothing", std::numeric_limits<float>::quiet_NaN(), false},
        {"the smallest step off", std::numeric_limits<float>::denorm_min(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string changed = bytes;
        changed.replace(lowX, 4, qvtest::ByteBuilder().F32(c.lowX).Str());
        GridReadBothWays read(changed);
        EXPECT_EQ(read.overMemory, c.taken);
        EXPECT_EQ(read.overStream, c.taken);
        if (c.taken) {
            // The corner is kept as stored, its sign too.
            EXPECT_EQ(std::signbit(read.fromMemory.GetCell(0, 0)->mMin.x), std::signbit(c.lowX));
            EXPECT_EQ(std::signbit(read.fromStream.GetCell(0, 0)->mMin.x), std::signbit(c.lowX));
        }
    }
}

} // namespace
