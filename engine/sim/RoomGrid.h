#pragma once

#include "engine/sim/RoomGridCell.h"
#include "foundation/maths/Vector2.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <vector>

class BoundedReader;
class FloorTriangle;
class RoomSurfaces;
class WallSegment;

// A walkable level's uniform grid over its area in the floor plane (x, z): each cell lists the
// room's walls and floors that overlap it, so that the floor-below query and the circle
// collision look only at the geometry near a point.
class RoomGrid {
public:
    // A grid has at most this many cells along each axis.
    static constexpr int32_t kMaxCells = 16;

    RoomGrid() = default;

    // The rectangle widened by 5 on every side.
    void SetBounds(const Vector2& min, const Vector2& max);
    // Cells of the counts over the bounds; false without bounds or with counts out of range.
    // Without layCells only the cell size is worked out and room made for the cells, which the
    // caller then appends in layout order.
    bool Build(bool layCells = true);
    void FreeCells();
    // The cell of a point; points outside the area go to the nearest edge cell. -1 for both
    // without cells.
    void CellIndexOf(const Vector2& point, int32_t& column, int32_t& row) const;
    // Null outside the grid. Inline: the walk tests ask for every cell near a walk.
    RoomGridCell* GetCell(int32_t column, int32_t row) {
        return IsCell(column, row) ? &mCells[CellAt(column, row)] : nullptr;
    }
    const RoomGridCell* GetCell(int32_t column, int32_t row) const {
        return IsCell(column, row) ? &mCells[CellAt(column, row)] : nullptr;
    }
    bool HasCells() const { return !mCells.empty(); }

    // Offered to every cell; true when one took it.
    bool AddWall(uint16_t index, const WallSegment& wall);
    bool AddFloor(uint16_t index, const FloorTriangle& triangle);
    void AddPathPoint(uint16_t index, const Vector3& position);

    // The highest floor of the point's cell at or below the point; height starts at the lowest
    // float. Triangles already stamped with the search id are passed over.
    bool FindFloorBelow(const Vector3& point, float& height, FloorTriangle*& triangle,
                        uint32_t searchId) const;
    // A walker of the radius and height moving its feet from previous to position, tested
    // against the walls of every cell of the swept rectangle, each wall once per search id.
    // With resolve the walker is pushed out of every wall it touches (position.x and .z move).
    bool Collide(const Vector3& previous, Vector3& position, float radius, float height, bool resolve,
                 uint32_t searchId, bool includeFlagged) const;

    // The seven fields, then every cell, column by column.
    bool Write(std::ostream& out) const;
    // What a read saw of the cells it read, for checks whose limits come later in the file: the
    // lowest and highest corner coordinates and the highest wall, floor and point index (-1 where
    // none is listed). A read takes in only cells whose corners equal the layout's, so no corner
    // is NaN: every corner is finite exactly when the four extremes are.
    struct CellExtent {
        Vector2 low{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
        Vector2 high{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
        int32_t wall = -1;
        int32_t floor = -1;
        int32_t point = -1;

        void Add(const RoomGridCell& cell);
    };

    // Rebuilds the cells from the bounds and counts read, then reads each cell; counts beyond
    // the grid's limit fail the read. The extent, when given, takes in every cell read.
    bool Read(BoundedReader& in, CellExtent* extent = nullptr);

    RoomSurfaces* mSurfaces = nullptr;
    Vector2 mMin;
    Vector2 mMax;
    Vector2 mCellSize;
    Vector2 mInvCellSize;
    int32_t mColumns = 0;
    int32_t mRows = 0;
    uint8_t mHasBounds = 0;

private:
    bool IsCell(int32_t column, int32_t row) const {
        return column >= 0 && row >= 0 && column < mCellColumns && row < mCellRows;
    }
    std::size_t CellAt(int32_t column, int32_t row) const {
        return static_cast<std::size_t>(column) * static_cast<std::size_t>(mCellRows) +
               static_cast<std::size_t>(row);
    }

    // Column by column, mCellRows cells each: the layout of the last Build, which the public
    // counts may since have left.
    std::vector<RoomGridCell> mCells;
    int32_t mCellColumns = 0;
    int32_t mCellRows = 0;
};
