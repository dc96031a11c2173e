#include "engine/sim/RoomGrid.h"

#include "engine/sim/FloorTriangle.h"
#include "engine/sim/RoomSurfaces.h"
#include "engine/sim/WallSegment.h"
#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/GameSettings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>

namespace {

constexpr float kLowestFloat = -3.4028235e38f;
constexpr float kBoundsMargin = 5.0f;

int32_t ClampedIndex(float offset, float inverseSize, int32_t count) {
    const float cell = std::floor(offset * inverseSize);
    // Compared as floats first: a point far outside (or NaN) must not reach the conversion.
    if (!(cell >= 0.0f))
        return 0;
    if (cell >= static_cast<float>(count))
        return count - 1;
    return static_cast<int32_t>(cell);
}

void WriteVector(ByteWriter& writer, const Vector2& v) {
    writer.Write(v.x);
    writer.Write(v.y);
}

bool ReadVector(BoundedReader& in, Vector2& v) {
    return in.Read(v.x) && in.Read(v.y);
}

// A cell record's lists in their order in the file.
constexpr CellIndexList RoomGridCell::*kCellLists[3] = {&RoomGridCell::mWalls, &RoomGridCell::mFloors,
                                                        &RoomGridCell::mPoints};

// One cell record (RoomGridCell::Read's) from bytes in memory from at, short of end, with the
// same checks: at moves past it once it is decoded; false when it does not fit or a count is
// negative. Each list's highest index raises highest[kind]. Here rather than in the cell, so
// that it joins the grid's loop: a grid holds thousands of cells, most of them listing nothing
// or an index or two.
bool DecodeCell(RoomGridCell& cell, const unsigned char*& at, const unsigned char* end, int32_t highest[3]) {
    // The fixed part is checked once; each list then only against the bytes beyond it.
    if (end - at < static_cast<std::ptrdiff_t>(RoomGridCell::kFixedRecordSize))
        return false;
    uint64_t spare = static_cast<uint64_t>(end - at) - RoomGridCell::kFixedRecordSize;
    const unsigned char* next = at;
    for (int kind = 0; kind < 3; ++kind) {
        const int32_t count = LittleEndianAt<int32_t>(next);
        next += 4;
        // The cells come fresh from Build, listing nothing: an empty list is passed over.
        if (count == 0)
            continue;
        if (count < 0 || static_cast<uint64_t>(count) > spare / sizeof(uint16_t) ||
            !(cell.*kCellLists[kind]).AssignLittleEndian(next, count, highest[kind]))
            return false;
        next += static_cast<std::ptrdiff_t>(count) * 2;
        spare -= static_cast<uint64_t>(count) * 2;
    }
    cell.mMin.x = LittleEndianAt<float>(next);
    cell.mMin.y = LittleEndianAt<float>(next + 4);
    cell.mMax.x = LittleEndianAt<float>(next + 8);
    cell.mMax.y = LittleEndianAt<float>(next + 12);
    at = next + 16;
    return true;
}

} // namespace

void RoomGrid::SetBounds(const Vector2& min, const Vector2& max) {
    mMin = min - Vector2(kBoundsMargin, kBoundsMargin);
    mMax = max + Vector2(kBoundsMargin, kBoundsMargin);
    mHasBounds = 1;
}

bool RoomGrid::Build() {
    if (mHasBounds == 0 || mColumns <= 0 || mRows <= 0 || mColumns > kMaxCells || mRows > kMaxCells)
        return false;
    mCellSize = Vector2((mMax.x - mMin.x) / static_cast<float>(mColumns),
                        (mMax.y - mMin.y) / static_cast<float>(mRows));
    mInvCellSize = Vector2(1.0f / mCellSize.x, 1.0f / mCellSize.y);
    FreeCells();
    mCells.reserve(static_cast<std::size_t>(mColumns) * static_cast<std::size_t>(mRows));
    for (int32_t i = 0; i < mColumns; ++i) {
        for (int32_t j = 0; j < mRows; ++j) {
            const Vector2 low(mMin.x + static_cast<float>(i) * mCellSize.x,
                              mMin.y + static_cast<float>(j) * mCellSize.y);
            mCells.emplace_back(low, low + mCellSize);
        }
    }
    mCellColumns = mColumns;
    mCellRows = mRows;
    return true;
}

void RoomGrid::FreeCells() {
    mCells.clear();
    mCellColumns = 0;
    mCellRows = 0;
}

void RoomGrid::CellIndexOf(const Vector2& point, int32_t& column, int32_t& row) const {
    if (mCells.empty()) {
        column = -1;
        row = -1;
        return;
    }
    column = ClampedIndex(point.x - mMin.x, mInvCellSize.x, mColumns);
    row = ClampedIndex(point.y - mMin.y, mInvCellSize.y, mRows);
}

bool RoomGrid::AddWall(uint16_t index, const WallSegment& wall) {
    bool taken = false;
    for (RoomGridCell& cell : mCells)
        taken = cell.AddWall(index, wall) || taken;
    return taken;
}

bool RoomGrid::AddFloor(uint16_t index, const FloorTriangle& triangle) {
    bool taken = false;
    for (RoomGridCell& cell : mCells)
        taken = cell.AddFloor(index, triangle) || taken;
    return taken;
}

void RoomGrid::AddPathPoint(uint16_t index, const Vector3& position) {
    int32_t column = 0;
    int32_t row = 0;
    CellIndexOf(Vector2(position.x, position.z), column, row);
    if (RoomGridCell* cell = GetCell(column, row))
        cell->AddPoint(index);
}

bool RoomGrid::FindFloorBelow(const Vector3& point, float& height, FloorTriangle*& triangle,
                              uint32_t searchId) const {
    height = kLowestFloat;
    int32_t column = 0;
    int32_t row = 0;
    CellIndexOf(Vector2(point.x, point.z), column, row);
    const RoomGridCell* cell = GetCell(column, row);
    if (cell == nullptr || mSurfaces == nullptr)
        return false;
    bool found = false;
    for (uint16_t index : cell->mFloors) {
        if (index >= mSurfaces->mFloors.Count())
            continue;
        FloorTriangle& t = mSurfaces->mFloors[index];
        if (t.mSearchId == searchId)
            continue;
        t.mSearchId = searchId;
        if (!t.ContainsXZ(point))
            continue;
        const float h = t.HeightAt(Vector2(point.x, point.z));
        if (h > height && h <= point.y) {
            height = h;
            triangle = &t;
            found = true;
        }
    }
    return found;
}

bool RoomGrid::Collide(const Vector3& previous, Vector3& position, float radius, float height, bool resolve,
                       uint32_t searchId, bool includeFlagged) const {
    Vector2 p(position.x, position.z);
    const Vector2 q(previous.x, previous.z);
    // The rectangle swept by the walker from the previous position to the new one.
    Vector2 lo = p - Vector2(radius, radius);
    Vector2 hi = p + Vector2(radius, radius);
    if (previous.x < position.x)
        lo.x = previous.x - radius;
    else if (previous.x > position.x)
        hi.x = previous.x + radius;
    if (previous.z < position.z)
        lo.y = previous.z - radius;
    else if (previous.z > position.z)
        hi.y = previous.z + radius;

    int32_t i0 = 0, j0 = 0, i1 = 0, j1 = 0;
    CellIndexOf(lo, i0, j0);
    CellIndexOf(hi, i1, j1);
    if (!IsCell(i0, j0) || !IsCell(i1, j1) || mSurfaces == nullptr)
        return false;

    const float stepHeight = GameSettings::Instance().mMaxStepHeight;
    bool stopped = false;
    for (int32_t i = i0; i <= i1; ++i) {
        for (int32_t j = j0; j <= j1; ++j) {
            for (uint16_t index : GetCell(i, j)->mWalls) {
                if (index >= mSurfaces->mWalls.Count())
                    continue;
                WallSegment& wall = mSurfaces->mWalls[index];
                if (!includeFlagged && (wall.mFlags & WallSegment::kNoCollision) != 0)
                    continue;
                if (wall.mSearchId == searchId)
                    continue;
                wall.mSearchId = searchId;
                // Walls below the walker's head and higher than a step.
                if (!(position.y + height > wall.Bottom()) || !(position.y + stepHeight < wall.Top()))
                    continue;
                if (!wall.Collide(q, p, radius, resolve ? 1 : 0))
                    continue;
                if (!resolve)
                    return true;
                stopped = true;
            }
        }
    }
    if (stopped) {
        position.x = p.x;
        position.z = p.y;
    }
    return stopped;
}

bool RoomGrid::Write(std::ostream& out) const {
    ByteWriter writer(out);
    WriteVector(writer, mMin);
    WriteVector(writer, mMax);
    WriteVector(writer, mCellSize);
    // A grid without cells stores no counts, so that the reader builds none.
    const bool cells = !mCells.empty();
    writer.Write<int32_t>(cells ? mColumns : 0);
    writer.Write<int32_t>(cells ? mRows : 0);
    writer.Write(mHasBounds);
    for (const RoomGridCell& cell : mCells)
        cell.Write(out);
    return writer.Ok();
}

void RoomGrid::CellExtent::Add(const RoomGridCell& cell) {
    const float x[2] = {cell.mMin.x, cell.mMax.x};
    const float y[2] = {cell.mMin.y, cell.mMax.y};
    low.x = std::min(low.x, std::min(x[0], x[1]));
    low.y = std::min(low.y, std::min(y[0], y[1]));
    high.x = std::max(high.x, std::max(x[0], x[1]));
    high.y = std::max(high.y, std::max(y[0], y[1]));
    for (uint16_t index : cell.mWalls)
        wall = std::max<int32_t>(wall, index);
    for (uint16_t index : cell.mFloors)
        floor = std::max<int32_t>(floor, index);
    for (uint16_t index : cell.mPoints)
        point = std::max<int32_t>(point, index);
}

bool RoomGrid::Read(BoundedReader& in, CellExtent* extent) {
    Vector2 min, max, cellSize;
    int32_t columns = 0;
    int32_t rows = 0;
    uint8_t hasBounds = 0;
    if (!ReadVector(in, min) || !ReadVector(in, max) || !ReadVector(in, cellSize) || !in.Read(columns) ||
        !in.Read(rows) || !in.Read(hasBounds))
        return false;
    FreeCells();
    mMin = min;
    mMax = max;
    mCellSize = cellSize;
    mHasBounds = hasBounds;
    if (columns == 0 && rows == 0) {
        mColumns = 0;
        mRows = 0;
        return true;
    }
    // Every cell record takes at least its fixed part.
    if (columns < 0 || rows < 0 || columns > kMaxCells || rows > kMaxCells ||
        !in.Fits(static_cast<uint64_t>(columns) * static_cast<uint64_t>(rows),
                 RoomGridCell::kFixedRecordSize))
        return in.Fail();
    mColumns = columns;
    mRows = rows;
    if (!Build())
        return in.Fail();
    // The stored cell size and cell corners are the layout's own, float for float: any other
    // value is damage.
    if (!(cellSize.x == mCellSize.x && cellSize.y == mCellSize.y))
        return in.Fail();
    // Over memory the cells are decoded where they lie, a few instructions a field.
    uint64_t available = 0;
    if (const unsigned char* bytes = in.Peek(available)) {
        const unsigned char* at = bytes;
        // The highest indices are taken as the lists are copied, the extremes as the corners are
        // compared, not in a second walk of the cells.
        CellExtent local;
        CellExtent& taken = extent != nullptr ? *extent : local;
        int32_t highest[3] = {taken.wall, taken.floor, taken.point};
        Vector2 lowest = taken.low;
        Vector2 highestCorner = taken.high;
        for (RoomGridCell& cell : mCells) {
            const Vector2 low = cell.mMin;
            const Vector2 high = cell.mMax;
            if (!DecodeCell(cell, at, bytes + available, highest) ||
                !(cell.mMin.x == low.x && cell.mMin.y == low.y && cell.mMax.x == high.x &&
                  cell.mMax.y == high.y))
                return in.Fail();
            lowest.x = std::min(lowest.x, std::min(cell.mMin.x, cell.mMax.x));
            lowest.y = std::min(lowest.y, std::min(cell.mMin.y, cell.mMax.y));
            highestCorner.x = std::max(highestCorner.x, std::max(cell.mMin.x, cell.mMax.x));
            highestCorner.y = std::max(highestCorner.y, std::max(cell.mMin.y, cell.mMax.y));
        }
        taken.low = lowest;
        taken.high = highestCorner;
        taken.wall = highest[0];
        taken.floor = highest[1];
        taken.point = highest[2];
        return in.Skip(static_cast<uint64_t>(at - bytes));
    }
    for (RoomGridCell& cell : mCells) {
        const Vector2 low = cell.mMin;
        const Vector2 high = cell.mMax;
        if (!cell.Read(in))
            return false;
        if (!(cell.mMin.x == low.x && cell.mMin.y == low.y && cell.mMax.x == high.x && cell.mMax.y == high.y))
            return in.Fail();
        if (extent != nullptr)
            extent->Add(cell);
    }
    return true;
}
