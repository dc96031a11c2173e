#include "engine/sim/RoomGrid.h"

#include "engine/sim/FloorTriangle.h"
#include "engine/sim/RoomSurfaces.h"
#include "engine/sim/WallSegment.h"
#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/GameSettings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <ostream>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

constexpr float kLowestFloat = -3.4028235e38f;
constexpr float kBoundsMargin = 5.0f;
// A cell record ends with its two corners.
constexpr std::ptrdiff_t kCornerBytes = 16;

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

// A cell's corners as four lanes: low x, low y, high x, high y, the order of its record.
using CornerLanes = float __attribute__((vector_size(16)));
using CornerMask = int32_t __attribute__((vector_size(16)));

CornerLanes CornersAt(const unsigned char* at) {
    CornerLanes lanes;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&lanes, at, sizeof(lanes));
    } else {
        for (int k = 0; k < 4; ++k)
            lanes[k] = LittleEndianAt<float>(at + 4 * k);
    }
    return lanes;
}

// Whether every lane compares equal as floats (so -0 equals 0, and NaN equals nothing).
bool AllEqual(CornerLanes a, CornerLanes b) {
#if defined(__SSE__)
    return _mm_movemask_ps(_mm_cmpeq_ps(std::bit_cast<__m128>(a), std::bit_cast<__m128>(b))) == 0xF;
#else
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
#endif
}

// Kept out of the cells' loop: lists this long are rare.
[[gnu::noinline]] bool DecodeLongList(CellIndexList& list, const unsigned char* next, int32_t count,
                                      int32_t& highest) {
    return list.AssignLittleEndian(next, count, highest);
}

// One list of a cell record at next (its i32 count, then the u16 indices), with spare bytes
// beyond the record's fixed part: next moves past it. False when the count is negative or more
// than the bytes hold. The cells come fresh, listing nothing: an empty list is passed over, and
// a short one is copied whole, the corners that end the record being enough to read over.
[[gnu::always_inline]] inline bool DecodeList(CellIndexList& list, const unsigned char*& next,
                                              uint64_t& spare, int32_t& highest) {
    static_assert(kCornerBytes >= CellIndexList::kInPlaceBytes);
    const int32_t count = LittleEndianAt<int32_t>(next);
    next += 4;
    if (count == 0)
        return true;
    if (count < 0 || static_cast<uint64_t>(count) > spare / sizeof(uint16_t))
        return false;
    if (count <= CellIndexList::kInPlace)
        list.AssignInPlace(next, count, highest);
    else if (!DecodeLongList(list, next, count, highest))
        return false;
    next += static_cast<std::ptrdiff_t>(count) * 2;
    spare -= static_cast<uint64_t>(count) * 2;
    return true;
}

} // namespace

void RoomGrid::SetBounds(const Vector2& min, const Vector2& max) {
    mMin = min - Vector2(kBoundsMargin, kBoundsMargin);
    mMax = max + Vector2(kBoundsMargin, kBoundsMargin);
    mHasBounds = 1;
}

bool RoomGrid::Build(bool layCells) {
    if (mHasBounds == 0 || mColumns <= 0 || mRows <= 0 || mColumns > kMaxCells || mRows > kMaxCells)
        return false;
    mCellSize = Vector2((mMax.x - mMin.x) / static_cast<float>(mColumns),
                        (mMax.y - mMin.y) / static_cast<float>(mRows));
    mInvCellSize = Vector2(1.0f / mCellSize.x, 1.0f / mCellSize.y);
    FreeCells();
    mCells.reserve(static_cast<std::size_t>(mColumns) * static_cast<std::size_t>(mRows));
    if (!layCells)
        return true;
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
    uint64_t available = 0;
    const unsigned char* bytes = in.Peek(available);
    if (!Build(bytes == nullptr))
        return in.Fail();
    // The stored cell size and cell corners are the layout's own, float for float: any other
    // value is damage.
    if (!(cellSize.x == mCellSize.x && cellSize.y == mCellSize.y))
        return in.Fail();
    // Over memory each cell is made once, from its record where it lies, a few instructions a
    // field: most cells list nothing.
    if (bytes != nullptr) {
        // A cell's corners are those of its column and row, laid out as Build lays them: the x
        // lanes come from the column, the y lanes from the row.
        float columnLow[kMaxCells], columnHigh[kMaxCells], rowLow[kMaxCells], rowHigh[kMaxCells];
        CornerLanes rowLanes[kMaxCells];
        CellExtent local;
        CellExtent& taken = extent != nullptr ? *extent : local;
        for (int32_t i = 0; i < mColumns; ++i) {
            columnLow[i] = mMin.x + static_cast<float>(i) * mCellSize.x;
            columnHigh[i] = columnLow[i] + mCellSize.x;
            taken.low.x = std::min(taken.low.x, std::min(columnLow[i], columnHigh[i]));
            taken.high.x = std::max(taken.high.x, std::max(columnLow[i], columnHigh[i]));
        }
        for (int32_t j = 0; j < mRows; ++j) {
            rowLow[j] = mMin.y + static_cast<float>(j) * mCellSize.y;
            rowHigh[j] = rowLow[j] + mCellSize.y;
            taken.low.y = std::min(taken.low.y, std::min(rowLow[j], rowHigh[j]));
            taken.high.y = std::max(taken.high.y, std::max(rowLow[j], rowHigh[j]));
            rowLanes[j] = CornerLanes{0.0f, rowLow[j], 0.0f, rowHigh[j]};
        }
        const CornerMask xLanes{-1, 0, -1, 0};
        // The highest indices are taken as the lists are copied, not in a second walk of the cells.
        int32_t highest[3] = {taken.wall, taken.floor, taken.point};
        // A refused grid keeps no cells: a part of them would not be the layout's.
        auto Refuse = [this, &in] {
            FreeCells();
            return in.Fail();
        };
        const unsigned char* at = bytes;
        const unsigned char* const end = bytes + available;
        mCells.resize(static_cast<std::size_t>(mColumns) * static_cast<std::size_t>(mRows));
        RoomGridCell* next = mCells.data();
        for (int32_t i = 0; i < mColumns; ++i) {
            const CornerMask column =
                std::bit_cast<CornerMask>(CornerLanes{columnLow[i], 0.0f, columnHigh[i], 0.0f});
            for (int32_t j = 0; j < mRows; ++j) {
                // The fixed part is checked once; each list then only against the bytes beyond it.
                if (end - at < static_cast<std::ptrdiff_t>(RoomGridCell::kFixedRecordSize))
                    return Refuse();
                uint64_t spare = static_cast<uint64_t>(end - at) - RoomGridCell::kFixedRecordSize;
                RoomGridCell& cell = *next++;
                if (!DecodeList(cell.mWalls, at, spare, highest[0]) ||
                    !DecodeList(cell.mFloors, at, spare, highest[1]) ||
                    !DecodeList(cell.mPoints, at, spare, highest[2]))
                    return Refuse();
                const CornerLanes corners = CornersAt(at);
                at += kCornerBytes;
                const CornerLanes layout = std::bit_cast<CornerLanes>(
                    (xLanes & column) | (~xLanes & std::bit_cast<CornerMask>(rowLanes[j])));
                if (!AllEqual(corners, layout))
                    return Refuse();
                cell.mMin = Vector2(corners[0], corners[1]);
                cell.mMax = Vector2(corners[2], corners[3]);
            }
        }
        taken.wall = highest[0];
        taken.floor = highest[1];
        taken.point = highest[2];
        mCellColumns = mColumns;
        mCellRows = mRows;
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
