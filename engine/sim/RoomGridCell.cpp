/*
 * Decides whether a wall segment or floor triangle overlaps a cell's rectangle in the x-z plane,
 * lists its index once if so, and writes and reads a cell's record. Both add methods check the
 * list first, so offering an index twice keeps one entry and still answers true. Write emits the
 * wall, floor and point lists, each as an i32 count and its u16 indices, then the two corners.
 * Read takes the fields back in that order and stops at the first one that fails.
 */
#include "engine/sim/RoomGridCell.h"

#include "engine/sim/FloorTriangle.h"
#include "engine/sim/WallSegment.h"
#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/maths/GeometricQueries.h"

#include <cstddef>
#include <ostream>

namespace {

bool Lists(const CellIndexList& list, uint16_t index) {
    for (uint16_t listed : list) {
        if (listed == index)
            return true;
    }
    return false;
}

// The vertex's z becomes the second component, the axis whose values the cell's corners keep in
// .y.
Vector2 OnFloor(const Vector3& v) {
    return Vector2(v.x, v.z);
}

void WriteList(ByteWriter& writer, const CellIndexList& list) {
    writer.Write(list.Count());
    writer.WriteArray(list.Items(), static_cast<uint64_t>(list.Count()));
}

// A zero count empties the list and reads nothing more. Any other count is checked against the
// bytes left (two per index) before the list is sized, so a count of 1000 with 40 bytes left fails
// without allocating.
bool ReadList(BoundedReader& in, CellIndexList& list) {
    int32_t count = 0;
    if (!in.Read(count))
        return false;
    // Written from a list's count, never below zero.
    if (count < 0)
        return in.Fail();
    if (count == 0) {
        list.SetSize(0);
        return true;
    }
    if (!in.Fits(static_cast<uint64_t>(count), sizeof(uint16_t)) || !list.SetSize(count))
        return in.Fail();
    return in.ReadArray(list.Items(), static_cast<uint64_t>(count));
}

} // namespace

// Closed on every side, so a point on an edge shared by two cells lies inside both.
bool RoomGridCell::Contains(float x, float z) const {
    return mMin.x <= x && x <= mMax.x && mMin.y <= z && z <= mMax.y;
}

bool RoomGridCell::AddWall(uint16_t index, const WallSegment& wall) {
    if (Lists(mWalls, index))
        return true;
    const Vector2& a = wall.Start();
    const Vector2& b = wall.End();
    const Vector2 lowLeft = mMin;
    const Vector2 lowRight(mMax.x, mMin.y);
    const Vector2 highLeft(mMin.x, mMax.y);
    const Vector2 highRight = mMax;
    // Example: for cell (0,0)-(10,10) and a wall from (-5,5) to (15,5), neither end is inside, but
    // the wall crosses the left edge, so its index is listed.
    const bool overlaps = Contains(a.x, a.y) || Contains(b.x, b.y) ||
                          SegmentsIntersect2D(a, b, lowLeft, lowRight) == kSegmentsCross ||
                          SegmentsIntersect2D(a, b, lowLeft, highLeft) == kSegmentsCross ||
                          SegmentsIntersect2D(a, b, highRight, highLeft) == kSegmentsCross;
    if (!overlaps)
        return false;
    return mWalls.Append(index);
}

bool RoomGridCell::AddFloor(uint16_t index, const FloorTriangle& triangle) {
    if (Lists(mFloors, index))
        return true;
    const Vector2 corners[3] = {OnFloor(triangle.Corner(0)), OnFloor(triangle.Corner(1)),
                                OnFloor(triangle.Corner(2))};
    bool overlaps = false;
    for (const Vector2& corner : corners)
        overlaps = overlaps || Contains(corner.x, corner.y);
    const Vector2 lowRight(mMax.x, mMin.y);
    const Vector2 highLeft(mMin.x, mMax.y);
    for (int i = 0; i < 3 && !overlaps; ++i) {
        const Vector2& p = corners[i];
        const Vector2& q = corners[(i + 1) % 3];
        // Here any result other than apart counts, touching included, tested against the cell's
        // two diagonals.
        overlaps = SegmentsIntersect2D(p, q, mMin, mMax) != kSegmentsApart ||
                   SegmentsIntersect2D(p, q, highLeft, lowRight) != kSegmentsApart;
    }
    // Reached when the triangle holds the whole cell: none of its corners falls in the cell and
    // none of its edges reaches a diagonal.
    if (!overlaps)
        overlaps = triangle.ContainsXZ(Vector3(mMin.x, 0.0f, mMin.y));
    if (!overlaps)
        return false;
    return mFloors.Append(index);
}

// Unlike walls and floors, a point gets no duplicate check and no overlap test.
void RoomGridCell::AddPoint(uint16_t index) {
    mPoints.Append(index);
}

bool RoomGridCell::Write(std::ostream& out) const {
    ByteWriter writer(out);
    WriteList(writer, mWalls);
    WriteList(writer, mFloors);
    WriteList(writer, mPoints);
    writer.Write(mMin.x);
    writer.Write(mMin.y);
    writer.Write(mMax.x);
    writer.Write(mMax.y);
    return writer.Ok();
}

bool RoomGridCell::Read(BoundedReader& in) {
    return ReadList(in, mWalls) && ReadList(in, mFloors) && ReadList(in, mPoints) && in.Read(mMin.x) &&
           in.Read(mMin.y) && in.Read(mMax.x) && in.Read(mMax.y);
}
