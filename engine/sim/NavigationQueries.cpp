#include "engine/sim/NavigationQueries.h"

#include "engine/sim/PathPoint.h"
#include "engine/sim/RoomSurfaces.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimScene.h"
#include "engine/sim/TransitionLine.h"
#include "engine/sim/WallSegment.h"
#include "foundation/GameSettings.h"
#include "foundation/maths/GeometricQueries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr float kTiny = 0.0001f;
constexpr float kHighest = std::numeric_limits<float>::max();
// Walls with this bit are walked past by the walk tests but stop rays.
constexpr uint16_t kLowWallBit = 0x0001;
// A path point gives cover only toward points this close (squared).
constexpr float kCoverReachSquared = 250.0f * 250.0f;
constexpr float kPointSearchRing = 750.0f;
// Passing a low wall counts only for a ray that climbs or drops less than this.
constexpr float kLowWallRise = 100.0f;
// A walk or ray crosses at most this many transition lines; more means lines that lead round in
// a circle, and the walk is given up.
constexpr int kMaxPieces = 64;

Vector2 XZ(const Vector3& v) {
    return Vector2(v.x, v.z);
}

bool FloorUnder(SimLevel& level, const Vector2& p, float& height) {
    FloorTriangle* triangle = nullptr;
    return level.FindFloorBelow(Vector3(p.x, kHighest, p.y), height, triangle);
}

// One unit past the crossing of the move from current to `to` with the line, at the current
// height; `to` when the two do not cross.
Vector3 PieceEndPast(const TransitionLine& line, const Vector3& current, const Vector3& to,
                     const Vector2& d) {
    Vector2 crossing;
    float t = 0.0f;
    if (IntersectSegments2D(XZ(current), XZ(to), line.mStart, line.mEnd, crossing, t) != kSegmentsCross)
        return to;
    return Vector3(crossing.x + d.x, current.y, crossing.y + d.y);
}

// The nearest covering point on the levels beyond the level's lines that lie within r of p and
// do not change level.
bool NearestPathPointBeyondLines(const Vector3& p, const Vector3& q, SimLevel& level, float r, int32_t mark,
                                 SimLevel*& outLevel, const PathPoint*& outPoint) {
    for (TransitionLine* line : level.mLines) {
        if (line == nullptr || line->IsLevelChange())
            continue;
        if (PointSegmentDistanceSquared2D(XZ(p), line->mStart, line->mEnd) > r * r)
            continue;
        SimLevel* other = line->GetOtherLevel(&level);
        if (other == nullptr || other == &level)
            continue;
        if (NearestPathPointAround(p, q, *other, r, mark, outPoint)) {
            outLevel = other;
            return true;
        }
    }
    return false;
}

enum class Pieces { Ended, Stopped, GaveUp };

// Splits the straight walk from `from` to `to` into one piece per level it passes, following each
// transition line crossed, and hands each piece with its level to the visitor until the visitor
// returns true.
template <typename F>
Pieces ForEachPiece(const Vector3& from, const Vector3& to, SimLevel* level, F&& visit) {
    Vector2 d(to.x - from.x, to.z - from.z);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length > 0.0f)
        d = Vector2(d.x / length, d.y / length);
    Vector3 pieceStart = from;
    for (int piece = 0; piece < kMaxPieces; ++piece) {
        TransitionLine* line = nullptr;
        SimLevel* far = level->CrossTransitionLine(pieceStart, to, &line);
        Vector3 pieceEnd = to;
        if (far != nullptr && far != level && line != nullptr)
            pieceEnd = PieceEndPast(*line, pieceStart, to, d);
        if (visit(pieceStart, pieceEnd, *level))
            return Pieces::Stopped;
        if (far == nullptr || far == level || line == nullptr)
            return Pieces::Ended;
        pieceStart = pieceEnd;
        level = far;
    }
    return Pieces::GaveUp;
}

// The cells the 2-D ray from a to b passes, in order, from a's cell until b's cell or the grid's
// edge, until the visitor returns true.
template <typename F>
void WalkCells(const RoomGrid& grid, const Vector2& a, const Vector2& b, F&& visit) {
    if (!grid.HasCells())
        return;
    int32_t column = 0, row = 0, lastColumn = 0, lastRow = 0;
    grid.CellIndexOf(a, column, row);
    grid.CellIndexOf(b, lastColumn, lastRow);
    const Vector2 d(b.x - a.x, b.y - a.y);
    const bool alongX = std::fabs(d.x) > kTiny;
    const bool alongZ = std::fabs(d.y) > kTiny;
    const int32_t stepX = d.x > 0.0f ? 1 : -1;
    const int32_t stepZ = d.y > 0.0f ? 1 : -1;
    float nextX = kHighest, nextZ = kHighest, deltaX = 0.0f, deltaZ = 0.0f;
    if (alongX) {
        const float boundary =
            grid.mMin.x + static_cast<float>(column + (stepX > 0 ? 1 : 0)) * grid.mCellSize.x;
        nextX = (boundary - a.x) / d.x;
        deltaX = grid.mCellSize.x / std::fabs(d.x);
    }
    if (alongZ) {
        const float boundary = grid.mMin.y + static_cast<float>(row + (stepZ > 0 ? 1 : 0)) * grid.mCellSize.y;
        nextZ = (boundary - a.y) / d.y;
        deltaZ = grid.mCellSize.y / std::fabs(d.y);
    }
    for (int32_t guard = 0; guard <= grid.mColumns + grid.mRows + 1; ++guard) {
        const RoomGridCell* cell = grid.GetCell(column, row);
        if (cell == nullptr || visit(*cell))
            return;
        if ((column == lastColumn && row == lastRow) || (!alongX && !alongZ))
            return;
        if (alongX && (!alongZ || nextX < nextZ)) {
            column += stepX;
            nextX += deltaX;
        } else {
            row += stepZ;
            nextZ += deltaZ;
        }
    }
}

// Each wall of the cells the ray passes, once, until the visitor returns true.
template <typename F>
void ForEachWallOnRay(SimLevel& level, const Vector3& a, const Vector3& b, F&& visit) {
    RoomSurfaces* surfaces = level.mSurfaces;
    if (surfaces == nullptr)
        return;
    const uint32_t mark = surfaces->NextSearchId();
    bool stopped = false;
    WalkCells(level.mGrid, XZ(a), XZ(b), [&](const RoomGridCell& cell) {
        for (uint16_t index : cell.mWalls) {
            if (index >= surfaces->mWalls.Count())
                continue;
            WallSegment& wall = surfaces->mWalls[index];
            if (wall.mSearchId == mark)
                continue;
            wall.mSearchId = mark;
            if (visit(wall)) {
                stopped = true;
                break;
            }
        }
        return stopped;
    });
}

// Reaches below the height above the ray's feet and rises a step or more above them.
bool StandsInTheWay(const WallSegment& wall, const Vector3& a, float height) {
    return wall.Bottom() <= a.y + height && wall.Top() >= a.y + GameSettings::Instance().mMaxStepHeight;
}

bool SamePoint(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) < kTiny && std::fabs(a.y - b.y) < kTiny && std::fabs(a.z - b.z) < kTiny;
}

using WallLanes = float __attribute__((vector_size(4 * sizeof(float))));
using WallLanesMask = int32_t __attribute__((vector_size(4 * sizeof(int32_t))));
static_assert(WallEndList::kLanes == 4);

// A wall that neither crosses the piece nor ends within the radius of it can neither stop the
// walk nor be stepped over, so WallPieceTest need not see it. The test is done on both of the
// wall's ends against the piece's line and its two ends, with a margin well over the rounding of
// the exact test, so no wall the exact test would count is passed over.
class WallFilter {
public:
    WallFilter(const Vector2& a, const Vector2& b, const Vector2& d, bool unit, float radius)
        : mA(a), mD(d), mOn(unit) {
        // Not std::fmax, a call here: a NaN that this drops leaves mLength NaN and the filter off.
        const float extent =
            std::max(std::max(std::fabs(a.x), std::fabs(a.y)), std::max(std::fabs(b.x), std::fabs(b.y)));
        mMargin = radius + 2.0f + 0.0001f * extent;
        mLength = (b.x - a.x) * d.x + (b.y - a.y) * d.y;
        // NaN anywhere leaves the filter off.
        mOn = mOn && std::isfinite(mMargin) && std::isfinite(mLength) && std::isfinite(d.x) &&
              std::isfinite(d.y) && mMargin > 0.0f;
    }

    bool Passes(const Vector2& p, const Vector2& q) const {
        if (!mOn)
            return false;
        const float px = p.x - mA.x, py = p.y - mA.y, qx = q.x - mA.x, qy = q.y - mA.y;
        const float sideP = mD.x * py - mD.y * px, sideQ = mD.x * qy - mD.y * qx;
        if ((sideP > mMargin && sideQ > mMargin) || (sideP < -mMargin && sideQ < -mMargin))
            return true;
        const float alongP = mD.x * px + mD.y * py, alongQ = mD.x * qx + mD.y * qy;
        return (alongP < -mMargin && alongQ < -mMargin) ||
               (alongP > mLength + mMargin && alongQ > mLength + mMargin);
    }

    bool IsOn() const { return mOn; }

    // Passes for kLanes walls side by side, with the same arithmetic: -1 in a lane that passes.
    WallLanesMask PassesLanes(const WallLanes& px0, const WallLanes& py0, const WallLanes& qx0,
                              const WallLanes& qy0) const {
        const WallLanes px = px0 - mA.x, py = py0 - mA.y, qx = qx0 - mA.x, qy = qy0 - mA.y;
        const WallLanes sideP = mD.x * py - mD.y * px, sideQ = mD.x * qy - mD.y * qx;
        const WallLanes alongP = mD.x * px + mD.y * py, alongQ = mD.x * qx + mD.y * qy;
        const float far = mLength + mMargin;
        return ((sideP > mMargin) & (sideQ > mMargin)) | ((sideP < -mMargin) & (sideQ < -mMargin)) |
               ((alongP < -mMargin) & (alongQ < -mMargin)) | ((alongP > far) & (alongQ > far));
    }

private:
    Vector2 mA;
    Vector2 mD;
    bool mOn;
    float mMargin = 0.0f;
    float mLength = 0.0f;
};

// The rows of each column whose cells' far corners can lie within reach of the segment a-b,
// with a row to spare either side; the caller still tests each cell. Off (every row) when the
// numbers are not finite.
class RowBand {
public:
    RowBand(const RoomGrid& grid, const Vector2& a, const Vector2& b, float reach) {
        mSlack = static_cast<double>(reach) + 1.0;
        mMinX = std::min(a.x, b.x);
        mMaxX = std::max(a.x, b.x);
        mMinZ = std::min(a.y, b.y);
        mMaxZ = std::max(a.y, b.y);
        const double dx = static_cast<double>(b.x) - a.x, dz = static_cast<double>(b.y) - a.y;
        // A steep segment is taken whole in z for every column it comes near.
        mSteep = !(std::fabs(dx) > 0.001 * std::fabs(dz));
        mSlope = mSteep ? 0.0 : dz / dx;
        mAx = a.x;
        mAz = a.y;
        mGridX = grid.mMin.x;
        mGridZ = grid.mMin.y;
        mCellX = grid.mCellSize.x;
        mCellZ = grid.mCellSize.y;
        mInverseCellZ = 1.0 / mCellZ;
        mOn = std::isfinite(mSlack) && std::isfinite(mMinX) && std::isfinite(mMaxX) && std::isfinite(mMinZ) &&
              std::isfinite(mMaxZ) && std::isfinite(mSlope) && std::isfinite(mGridX) &&
              std::isfinite(mGridZ) && std::isfinite(mInverseCellZ) && mCellX > 0.0 && mCellZ > 0.0;
    }

    // Narrows first..last (first > last when no cell of the column can be near).
    void Narrow(int32_t column, int32_t& first, int32_t& last) const {
        if (!mOn)
            return;
        const double x = mGridX + (column + 1.0) * mCellX;
        const double low = std::max(x - mSlack, mMinX), high = std::min(x + mSlack, mMaxX);
        if (low > high) {
            last = first - 1;
            return;
        }
        double z0 = mMinZ, z1 = mMaxZ;
        if (!mSteep) {
            const double za = mAz + (low - mAx) * mSlope, zb = mAz + (high - mAx) * mSlope;
            z0 = std::max(std::min(za, zb), mMinZ);
            z1 = std::min(std::max(za, zb), mMaxZ);
        }
        // Row j's far corner is at the grid's z plus (j + 1) cells.
        const double j0 = std::floor((z0 - mSlack - mGridZ) * mInverseCellZ) - 2.0;
        const double j1 = std::ceil((z1 + mSlack - mGridZ) * mInverseCellZ);
        if (j0 > first)
            first = j0 > last ? last + 1 : static_cast<int32_t>(j0);
        if (j1 < last)
            last = j1 < first ? first - 1 : static_cast<int32_t>(j1);
    }

private:
    bool mOn = false;
    bool mSteep = false;
    double mSlack = 0.0, mMinX = 0.0, mMaxX = 0.0, mMinZ = 0.0, mMaxZ = 0.0, mSlope = 0.0, mAx = 0.0,
           mAz = 0.0, mGridX = 0.0, mGridZ = 0.0, mCellX = 0.0, mCellZ = 0.0, mInverseCellZ = 0.0;
};

// PointSegmentDistanceSquared2D's own arithmetic, here so that the cell loop does not call out
// per cell.
inline float DistanceSquaredToSegment(const Vector2& p, const Vector2& a, const Vector2& b) {
    const Vector2 ab = b - a;
    const Vector2 ap = p - a;
    if (ap.Dot(ab) <= 0.0f)
        return ap.Dot(ap);
    const Vector2 pb = b - p;
    if (pb.Dot(ab) <= 0.0f)
        return pb.Dot(pb);
    const float cross = ap.x * ab.y - ap.y * ab.x;
    return cross * cross / ab.Dot(ab);
}

} // namespace

bool WalkTest(const Vector3& from, const Vector3& to, SimLevel* level, float radius, float height,
              bool& crossed) {
    crossed = false;
    if (std::fabs(to.x - from.x) <= kTiny && std::fabs(to.z - from.z) <= kTiny)
        return false;
    // A straight walk over nothing is never accepted.
    if (level == nullptr)
        return true;
    const Pieces result =
        ForEachPiece(from, to, level, [&](const Vector3& a, const Vector3& b, SimLevel& on) {
            return LevelWallTest(a, b, on, radius, height, crossed);
        });
    return result != Pieces::Ended;
}

bool LevelWallTest(const Vector3& a, const Vector3& b, SimLevel& level, float radius, float height,
                   bool& crossed, const WallSegment** blocker) {
    RoomSurfaces* surfaces = level.mSurfaces;
    const RoomGrid& grid = level.mGrid;
    if (surfaces == nullptr || !grid.HasCells())
        return false;
    const uint32_t mark = surfaces->NextSearchId();
    Vector2 d(b.x - a.x, b.z - a.z);
    bool unit = false;
    if (std::fabs(d.x) > kTiny || std::fabs(d.y) > kTiny) {
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        d = Vector2(d.x / length, d.y / length);
        unit = true;
    }
    const float cellReach =
        std::sqrt(grid.mCellSize.x * grid.mCellSize.x + grid.mCellSize.y * grid.mCellSize.y);
    const float reachSquared = (cellReach + radius) * (cellReach + radius);
    int32_t column0 = 0, row0 = 0, column1 = 0, row1 = 0;
    grid.CellIndexOf(Vector2(std::fmin(a.x, b.x) - radius, std::fmin(a.z, b.z) - radius), column0, row0);
    grid.CellIndexOf(Vector2(std::fmax(a.x, b.x) + radius, std::fmax(a.z, b.z) + radius), column1, row1);
    const Vector2 a2 = XZ(a), b2 = XZ(b);
    const WallFilter filter(a2, b2, d, unit, radius);
    const RowBand band(grid, a2, b2, cellReach + radius);
    for (int32_t column = column0; column <= column1; ++column) {
        int32_t first = row0, last = row1;
        band.Narrow(column, first, last);
        for (int32_t row = first; row <= last; ++row) {
            const RoomGridCell* cell = grid.GetCell(column, row);
            if (cell == nullptr || DistanceSquaredToSegment(cell->mMax, a2, b2) > reachSquared)
                continue;
            for (uint16_t index : cell->mWalls) {
                if (index >= surfaces->mWalls.Count())
                    continue;
                WallSegment& wall = surfaces->mWalls[index];
                if (wall.mSearchId == mark)
                    continue;
                wall.mSearchId = mark;
                if ((wall.mFlags & 0x0001) != 0 || filter.Passes(wall.Start(), wall.End()))
                    continue;
                if (WallPieceTest(a, b, d, wall.Start(), wall.End(), wall.Bottom(), wall.Top(), radius,
                                  height, level, crossed)) {
                    if (blocker != nullptr)
                        *blocker = &wall;
                    return true;
                }
            }
        }
    }
    return false;
}

void WallMemory::Remember(const WallSegment* wall) {
    if (mCount < kSize)
        ++mCount;
    for (int i = mCount - 1; i > 0; --i)
        mWalls[i] = mWalls[i - 1];
    mWalls[0] = wall;
}

void WallEndList::Clear() {
    mLevel = nullptr;
    mCount = 0;
}

void WallEndList::Take(const SimLevel& level) {
    Clear();
    const RoomSurfaces* surfaces = level.mSurfaces;
    // Without surfaces or grid the grid walk meets no wall; it answers those walks.
    if (surfaces == nullptr || !level.mGrid.HasCells() || surfaces->mWalls.Count() > kMostWalls)
        return;
    // Sized once for the most walls, then only written: the list is taken for every search.
    const std::size_t most =
        (static_cast<std::size_t>(surfaces->mWalls.Count()) + kLanes - 1) / kLanes * kLanes;
    if (mWalls.size() < most) {
        mWalls.resize(most);
        mStartX.resize(most);
        mStartZ.resize(most);
        mEndX.resize(most);
        mEndZ.resize(most);
    }
    // The grid lists only walls of the surfaces, so every wall the grid walk can meet is here.
    std::size_t count = 0;
    for (int32_t i = 0; i < surfaces->mWalls.Count(); ++i) {
        const WallSegment& wall = surfaces->mWalls[i];
        if ((wall.mFlags & kLowWallBit) != 0)
            continue;
        mWalls[count] = &wall;
        mStartX[count] = wall.Start().x;
        mStartZ[count] = wall.Start().y;
        mEndX[count] = wall.End().x;
        mEndZ[count] = wall.End().y;
        ++count;
    }
    for (std::size_t i = count; i % kLanes != 0; ++i) {
        mStartX[i] = 0.0f;
        mStartZ[i] = 0.0f;
        mEndX[i] = 0.0f;
        mEndZ[i] = 0.0f;
    }
    mCount = static_cast<int32_t>(count);
    mLevel = &level;
}

namespace {

// The first wall of the list that stops the piece; those the filter passes are not asked.
const WallSegment* FirstBlockingWall(const Vector3& a, const Vector3& b, const Vector2& d, float radius,
                                     float height, SimLevel& level, const WallFilter& filter,
                                     const WallEndList& walls) {
    bool crossed = false;
    const int32_t count = walls.Count();
    auto blocks = [&](int32_t i) {
        const WallSegment& wall = *walls.mWalls[static_cast<std::size_t>(i)];
        return WallPieceTest(a, b, d, wall.Start(), wall.End(), wall.Bottom(), wall.Top(), radius, height,
                             level, crossed);
    };
    if (!filter.IsOn()) {
        for (int32_t i = 0; i < count; ++i) {
            if (blocks(i))
                return walls.mWalls[static_cast<std::size_t>(i)];
        }
        return nullptr;
    }
    const float* startX = walls.mStartX.data();
    const float* startZ = walls.mStartZ.data();
    const float* endX = walls.mEndX.data();
    const float* endZ = walls.mEndZ.data();
    for (int32_t group = 0; group < count; group += WallEndList::kLanes) {
        WallLanes px, py, qx, qy;
        std::memcpy(&px, startX + group, sizeof px);
        std::memcpy(&py, startZ + group, sizeof py);
        std::memcpy(&qx, endX + group, sizeof qx);
        std::memcpy(&qy, endZ + group, sizeof qy);
        const WallLanesMask passes = filter.PassesLanes(px, py, qx, qy);
        if ((passes[0] & passes[1] & passes[2] & passes[3]) != 0)
            continue;
        const int32_t end = std::min(group + WallEndList::kLanes, count);
        for (int32_t i = group; i < end; ++i) {
            if (passes[i - group] == 0 && blocks(i))
                return walls.mWalls[static_cast<std::size_t>(i)];
        }
    }
    return nullptr;
}

} // namespace

bool IsClearLevelWalk(const Vector3& a, const Vector3& b, SimLevel& level, float radius, float height,
                      WallMemory& memory, const WallEndList* walls) {
    // Crossing no line into another level, the walk is the one piece WalkTest would test.
    if (level.LevelAcross(a, b) != &level)
        return false;
    if (std::fabs(b.x - a.x) <= kTiny && std::fabs(b.z - a.z) <= kTiny)
        return true;
    Vector2 d(b.x - a.x, b.z - a.z);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    d = Vector2(d.x / length, d.y / length);
    bool crossed = false;
    // A wall that stops the walk is one the grid walk below would reach: it crosses the walk or
    // ends within the radius of it, so it lies in a cell next to the walk. The grid walk passes
    // over the walls its filter passes, and so does this.
    const WallFilter filter(XZ(a), XZ(b), d, true, radius);
    for (int i = 0; i < memory.Count(); ++i) {
        const WallSegment& wall = *memory.Get(i);
        if (filter.Passes(wall.Start(), wall.End()))
            continue;
        if (WallPieceTest(a, b, d, wall.Start(), wall.End(), wall.Bottom(), wall.Top(), radius, height, level,
                          crossed))
            return false;
    }
    const WallSegment* blocker = nullptr;
    if (walls != nullptr && walls->IsFor(level)) {
        blocker = FirstBlockingWall(a, b, d, radius, height, level, filter, *walls);
        if (blocker == nullptr)
            return true;
    } else if (!LevelWallTest(a, b, level, radius, height, crossed, &blocker)) {
        return true;
    }
    if (blocker != nullptr)
        memory.Remember(blocker);
    return false;
}

bool WallPieceTest(const Vector3& a, const Vector3& b, const Vector2& d, const Vector2& wallStart,
                   const Vector2& wallEnd, float bottom, float top, float radius, float height,
                   SimLevel& level, bool& crossed) {
    const GameSettings& settings = GameSettings::Instance();
    const Vector2 a2 = XZ(a), b2 = XZ(b);
    Vector2 crossing;
    float t = 0.0f;
    if (IntersectSegments2D(a2, b2, wallStart, wallEnd, crossing, t) == kSegmentsCross) {
        const Vector2 before(crossing.x + 2.0f * d.x, crossing.y + 2.0f * d.y);
        const Vector2 after(crossing.x - 2.0f * d.x, crossing.y - 2.0f * d.y);
        float h1 = 0.0f, h2 = 0.0f;
        const bool found1 = FloorUnder(level, before, h1);
        const bool found2 = FloorUnder(level, after, h2);
        if (!found1 && !found2)
            return true;
        if (found1 != found2) {
            const Vector2 from = found1 ? before : after;
            const Vector2 to = found1 ? after : before;
            SimLevel* other = level.LevelAcross(Vector3(from.x, 0.0f, from.y), Vector3(to.x, 0.0f, to.y));
            if (other == nullptr || other == &level || !FloorUnder(*other, to, found1 ? h2 : h1))
                return true;
        }
        const float rise = std::fabs(h1 - h2);
        bool passable = false;
        if (h1 == h2)
            passable = h1 + height <= bottom || top - h1 < settings.mMaxStepHeight;
        else if (rise < settings.mMaxStepHeight)
            passable = top - h1 < settings.mMaxStepHeight && top - h2 < settings.mMaxStepHeight;
        else
            passable = rise <= settings.mLevelChangeHeight;
        if (!passable)
            return true;
        crossed = true;
    }
    const float radiusSquared = radius * radius;
    return PointSegmentDistanceSquared2D(wallStart, a2, b2) < radiusSquared ||
           PointSegmentDistanceSquared2D(wallEnd, a2, b2) < radiusSquared;
}

bool CrossesLevelWall(const Vector2& p, const Vector2& q, const SimLevel& level) {
    for (int32_t i = 0; i < level.mWalls.Count(); ++i) {
        const WallSegment* wall = level.GetWall(i);
        if (wall != nullptr && SegmentsIntersect2D(p, q, wall->Start(), wall->End()) == kSegmentsCross)
            return true;
    }
    return false;
}

bool ClearanceProbe(const Vector3& point, const SimLevel& level, const WallSegment& wall, float along,
                    float back) {
    const Vector2 p = XZ(point);
    Vector2 u(wall.End().x - wall.Start().x, wall.End().y - wall.Start().y);
    const float length = std::sqrt(u.x * u.x + u.y * u.y);
    if (length > 0.0f)
        u = Vector2(u.x / length, u.y / length);
    const Vector2 n = wall.mNormal2;
    for (float side : {1.0f, -1.0f}) {
        const Vector2 q1(p.x + side * 2.0f * along * u.x, p.y + side * 2.0f * along * u.y);
        const Vector2 q2(q1.x - 2.0f * back * n.x, q1.y - 2.0f * back * n.y);
        if (!CrossesLevelWall(p, q1, level) && !CrossesLevelWall(q1, q2, level))
            return true;
    }
    return false;
}

bool NearestUsablePointInCell(const RoomGridCell& cell, const SimLevel& level, const Vector3& p,
                              const Vector3& q, const PathPoint*& outPoint) {
    const float radius = GameSettings::Instance().mCharacterRadius;
    float best = kHighest;
    bool found = false;
    for (uint16_t index : cell.mPoints) {
        if (index >= level.mPathPoints.Count())
            continue;
        const PathPoint& point = level.mPathPoints[index];
        if (!point.IsInWedge(q) || (q - point.mPosition).LengthSquared() > kCoverReachSquared)
            continue;
        const float distance = (p - point.mPosition).LengthSquared();
        if (distance > radius * radius && distance < best) {
            best = distance;
            outPoint = &point;
            found = true;
        }
    }
    return found;
}

bool NearestPathPointAround(const Vector3& p, const Vector3& q, SimLevel& level, float r, int32_t mark,
                            const PathPoint*& outPoint) {
    outPoint = nullptr;
    RoomGrid& grid = level.mGrid;
    if (!grid.HasCells())
        return false;
    int32_t column0 = 0, row0 = 0, column1 = 0, row1 = 0;
    grid.CellIndexOf(Vector2(p.x - r, p.z - r), column0, row0);
    grid.CellIndexOf(Vector2(p.x + r, p.z + r), column1, row1);
    float best = kHighest;
    for (int32_t column = column0; column <= column1; ++column) {
        for (int32_t row = row0; row <= row1; ++row) {
            RoomGridCell* cell = grid.GetCell(column, row);
            if (cell == nullptr || cell->mMark == mark)
                continue;
            cell->mMark = mark;
            const PathPoint* found = nullptr;
            if (!NearestUsablePointInCell(*cell, level, p, q, found))
                continue;
            const float distance = (p - found->mPosition).LengthSquared();
            if (distance < best) {
                best = distance;
                outPoint = found;
            }
        }
    }
    return outPoint != nullptr;
}

bool FindPathPointNear(const Vector3& p, SimLevel& level, const Vector3& q, SimScene& scene,
                       SimLevel*& outLevel, const PathPoint*& outPoint, float maxDistance) {
    const int32_t mark = static_cast<int32_t>(++scene.mCellMarkCounter);
    for (float r = 0.0f; r < maxDistance; r += kPointSearchRing) {
        if (NearestPathPointAround(p, q, level, r, mark, outPoint)) {
            outLevel = &level;
            return true;
        }
        if (r > 0.0f && NearestPathPointBeyondLines(p, q, level, r, mark, outLevel, outPoint))
            return true;
    }
    return false;
}

WallSegment* RayHitWall(const Vector3& a, const Vector3& b, SimLevel& level, float height, Vector3& hitPoint,
                        float& distance) {
    distance = kHighest;
    if (SamePoint(a, b))
        return nullptr;
    const float length = std::sqrt((b - a).LengthSquared());
    WallSegment* best = nullptr;
    ForEachWallOnRay(level, a, b, [&](WallSegment& wall) {
        const bool low = (wall.mFlags & kLowWallBit) != 0;
        if (!low && !StandsInTheWay(wall, a, height))
            return false;
        Vector2 crossing;
        float t = 0.0f;
        if (IntersectSegments2D(XZ(a), XZ(b), wall.Start(), wall.End(), crossing, t) != kSegmentsCross)
            return false;
        const float along = t * length;
        if (along < distance || (low && std::fabs(along - distance) <= 0.001f)) {
            distance = along;
            best = &wall;
            hitPoint = Vector3(crossing.x, a.y + t * (b.y - a.y), crossing.y);
        }
        return false;
    });
    return best;
}

WallSegment* RayHitWallAcrossLevels(const Vector3& a, const Vector3& b, SimLevel& level, float height,
                                    Vector3& hitPoint, float& distance, SimLevel*& hitLevel) {
    distance = kHighest;
    WallSegment* best = nullptr;
    ForEachPiece(a, b, &level, [&](const Vector3& from, const Vector3& to, SimLevel& on) {
        Vector3 point;
        float along = kHighest;
        WallSegment* wall = RayHitWall(from, to, on, height, point, along);
        if (wall == nullptr)
            return false;
        along += std::sqrt((from - a).LengthSquared());
        if (along < distance) {
            distance = along;
            best = wall;
            hitPoint = point;
            hitLevel = &on;
        }
        return false;
    });
    return best;
}

bool RayBlocked(const Vector3& a, const Vector3& b, SimLevel& level, float height) {
    if (SamePoint(a, b))
        return false;
    bool blocked = false;
    ForEachWallOnRay(level, a, b, [&](WallSegment& wall) {
        if ((wall.mFlags & kLowWallBit) == 0 && !StandsInTheWay(wall, a, height))
            return false;
        blocked = SegmentsIntersect2D(XZ(a), XZ(b), wall.Start(), wall.End()) == kSegmentsCross;
        return blocked;
    });
    return blocked;
}

bool SweptRayBlocked(const Vector3& a, const Vector3& b, SimLevel& level, float radius, float height,
                     bool& passedLow) {
    if (SamePoint(a, b))
        return false;
    const Vector2 direction(b.x - a.x, b.z - a.z);
    bool blocked = false;
    ForEachWallOnRay(level, a, b, [&](WallSegment& wall) {
        if (!StandsInTheWay(wall, a, height))
            return false;
        if ((wall.mFlags & kLowWallBit) != 0) {
            if (std::fabs(b.y - a.y) < kLowWallRise)
                passedLow = true;
            return false;
        }
        const Vector2 n = wall.mNormal2;
        if (n.Dot(direction) > 0.0f)
            return false;
        Vector2 u(wall.End().x - wall.Start().x, wall.End().y - wall.Start().y);
        const float length = std::sqrt(u.LengthSquared());
        if (length > 0.0f)
            u = Vector2(u.x / length, u.y / length);
        const Vector2 start(wall.Start().x + radius * (n.x - u.x), wall.Start().y + radius * (n.y - u.y));
        const Vector2 end(wall.End().x + radius * (n.x + u.x), wall.End().y + radius * (n.y + u.y));
        Vector2 crossing;
        float t = 0.0f;
        blocked = IntersectSegments2D(XZ(a), XZ(b), start, end, crossing, t) == kSegmentsCross;
        return blocked;
    });
    return blocked;
}

bool SweptRayBlockedAcrossLevels(const Vector3& a, const Vector3& b, SimLevel& level, float radius,
                                 float height, bool& passedLow) {
    return ForEachPiece(a, b, &level, [&](const Vector3& from, const Vector3& to, SimLevel& on) {
               return SweptRayBlocked(from, to, on, radius, height, passedLow);
           }) != Pieces::Ended;
}
