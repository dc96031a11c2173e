#pragma once

#include "engine/sim/CellIndexList.h"
#include "foundation/maths/Vector2.h"

#include <cstdint>
#include <iosfwd>

class BoundedReader;
class FloorTriangle;
class WallSegment;

// One cell of a level's room grid: its rectangle in the floor plane (x, z) and the 16-bit indices
// of the room's wall segments and floor triangles that overlap it and of the level's path points
// that lie in it.
class RoomGridCell {
public:
    // The record without its lists: three counts and the two corners.
    static constexpr uint64_t kFixedRecordSize = 28;

    RoomGridCell() = default;
    RoomGridCell(const Vector2& min, const Vector2& max) : mMin(min), mMax(max) {}

    // Edges included.
    bool Contains(float x, float z) const;
    // True when the index is listed already or the wall overlaps the cell (an end inside, or a
    // proper crossing of the bottom, left or top edge); the index is then listed.
    bool AddWall(uint16_t index, const WallSegment& wall);
    // True when the index is listed already or the triangle overlaps the cell (a corner inside,
    // an edge meeting a diagonal, or the cell's low corner inside the triangle).
    bool AddFloor(uint16_t index, const FloorTriangle& triangle);
    void AddPoint(uint16_t index);

    // Wall, floor and point lists (an i32 count, then u16 indices each), then the corners.
    bool Write(std::ostream& out) const;
    // Every count is checked against the bytes left before its list is sized. (RoomGrid::Read
    // decodes the same record over memory itself, a grid's cells in one loop.)
    bool Read(BoundedReader& in);

    Vector2 mMin;
    Vector2 mMax;
    CellIndexList mWalls;
    CellIndexList mFloors;
    CellIndexList mPoints;
    int32_t mMark = 0;
};
