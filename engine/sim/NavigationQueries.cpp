#include "engine/sim/NavigationQueries.h"

#include "engine/sim/RoomSurfaces.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/WallSegment.h"
#include "foundation/GameSettings.h"
#include "foundation/maths/GeometricQueries.h"

#include <cmath>
#include <limits>

namespace {

constexpr float kTiny = 0.0001f;
constexpr float kHighest = std::numeric_limits<float>::max();

Vector2 XZ(const Vector3& v) {
    return Vector2(v.x, v.z);
}

bool FloorUnder(SimLevel& level, const Vector2& p, float& height) {
    FloorTriangle* triangle = nullptr;
    return level.FindFloorBelow(Vector3(p.x, kHighest, p.y), height, triangle);
}

} // namespace

bool WalkTest(const Vector3& from, const Vector3& to, SimLevel* level, float radius, float height,
              bool& crossed) {
    crossed = false;
    Vector2 d(to.x - from.x, to.z - from.z);
    if (std::fabs(d.x) <= kTiny && std::fabs(d.y) <= kTiny)
        return false;
    // A straight walk over nothing is never accepted.
    if (level == nullptr)
        return true;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    d = Vector2(d.x / length, d.y / length);
    Vector3 pieceStart = from;
    for (;;) {
        TransitionLine* line = nullptr;
        SimLevel* far = level->CrossTransitionLine(pieceStart, to, &line);
        // Lines are not followed until the level has them; the piece then ends at the goal.
        const Vector3 pieceEnd = to;
        if (LevelWallTest(pieceStart, pieceEnd, *level, radius, height, crossed))
            return true;
        if (far == level || line == nullptr)
            return false;
        pieceStart = pieceEnd;
        level = far;
    }
}

bool LevelWallTest(const Vector3& a, const Vector3& b, SimLevel& level, float radius, float height,
                   bool& crossed) {
    RoomSurfaces* surfaces = level.mSurfaces;
    const RoomGrid& grid = level.mGrid;
    if (surfaces == nullptr || !grid.HasCells())
        return false;
    const uint32_t mark = surfaces->NextSearchId();
    Vector2 d(b.x - a.x, b.z - a.z);
    if (std::fabs(d.x) > kTiny || std::fabs(d.y) > kTiny) {
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        d = Vector2(d.x / length, d.y / length);
    }
    const float cellReach =
        std::sqrt(grid.mCellSize.x * grid.mCellSize.x + grid.mCellSize.y * grid.mCellSize.y);
    const float reachSquared = (cellReach + radius) * (cellReach + radius);
    int32_t column0 = 0, row0 = 0, column1 = 0, row1 = 0;
    grid.CellIndexOf(Vector2(std::fmin(a.x, b.x) - radius, std::fmin(a.z, b.z) - radius), column0, row0);
    grid.CellIndexOf(Vector2(std::fmax(a.x, b.x) + radius, std::fmax(a.z, b.z) + radius), column1, row1);
    const Vector2 a2 = XZ(a), b2 = XZ(b);
    for (int32_t column = column0; column <= column1; ++column) {
        for (int32_t row = row0; row <= row1; ++row) {
            const RoomGridCell* cell = grid.GetCell(column, row);
            if (cell == nullptr || PointSegmentDistanceSquared2D(cell->mMax, a2, b2) > reachSquared)
                continue;
            for (uint16_t index : cell->mWalls) {
                if (index >= surfaces->mWalls.Count())
                    continue;
                WallSegment& wall = surfaces->mWalls[index];
                if (wall.mSearchId == mark)
                    continue;
                wall.mSearchId = mark;
                if ((wall.mFlags & 0x0001) != 0)
                    continue;
                if (WallPieceTest(a, b, d, wall.Start(), wall.End(), wall.Bottom(), wall.Top(), radius,
                                  height, level, crossed))
                    return true;
            }
        }
    }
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
