// The floor and wall questions a walkable level answers through its grid and its lists.
#include "engine/sim/LevelQueries.h"

#include "engine/sim/FloorTriangle.h"
#include "engine/sim/RoomSurfaces.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/TransitionLine.h"
#include "engine/sim/WallSegment.h"
#include "foundation/GameSettings.h"
#include "foundation/maths/GeometricQueries.h"

#include <cmath>
#include <limits>

namespace {

// The most negative finite float. FindFloorBelow reports it as the height when the level has no
// surfaces.
constexpr float kLowestFloat = -3.4028235e38f;
// Above every floor of a level.
constexpr float kAboveEveryFloor = 65535.0f;

} // namespace

// The first floor in list order that contains the point in XZ supplies the height, so with
// overlapping floors the earlier one wins. When no floor matches, out is the point unchanged.
bool SimLevel::ProjectToFloor(const Vector3& point, Vector3& out) const {
    out = point;
    for (int32_t i = 0; i < mFloors.Count(); ++i) {
        const FloorTriangle* triangle = GetFloor(i);
        if (triangle != nullptr && triangle->ContainsXZ(point)) {
            out.y = triangle->HeightAt(Vector2(point.x, point.z));
            return true;
        }
    }
    return false;
}

// Asks FindNearestFloor from kAboveEveryFloor over the XZ point, where point.y serves as z. Only
// the found flag is kept; the height and the hint are discarded.
bool SimLevel::FindTopFloor(const Vector2& point) const {
    float height = 0.0f;
    FloorTriangle* hint = nullptr;
    return FindNearestFloor(Vector3(point.x, kAboveEveryFloor, point.y), height, hint);
}

bool SimLevel::FindFloorBelow(const Vector3& point, float& height, FloorTriangle*& triangle) {
    // Without surfaces there is no search id to draw from, so the answer is no floor at the lowest
    // height.
    if (mSurfaces == nullptr) {
        height = kLowestFloat;
        return false;
    }
    // Each query takes a fresh search id from the shared room surfaces.
    return mGrid.FindFloorBelow(point, height, triangle, mSurfaces->NextSearchId());
}

bool SimLevel::CollideCircle(const Vector3& previous, Vector3& position, float radius, float height,
                             bool resolve, bool includeFlagged) {
    if (mSurfaces == nullptr)
        return false;
    return mGrid.Collide(previous, position, radius, height, resolve, mSurfaces->NextSearchId(),
                         includeFlagged);
}

// Walls flagged no-crossing are ignored. For the other walls, the floors are probed two character
// radii in front of and behind the crossing point, and a wall is kept only when its height range
// against those floors passes the tests below. bestDistanceSquared arrives as a limit and leaves
// lowered to the winner's squared distance.
bool FindNearestCrossedWall(const SimLevel& level, const Vector2& a, const Vector2& b,
                            float& bestDistanceSquared, Vector2& start, Vector2& end) {
    const GameSettings& settings = GameSettings::Instance();
    const float d = settings.mCharacterRadius;
    const Vector2 move = b - a;
    bool found = false;
    for (int32_t i = 0; i < level.mWalls.Count(); ++i) {
        const WallSegment* wall = level.GetWall(i);
        if (wall == nullptr ||
            (wall->mFlags & (WallSegment::kNoCrossing | WallSegment::kNoCrossingHigh)) != 0)
            continue;
        const Vector2& n = wall->mNormal2;
        // Only a move that approaches the wall from its front crosses it.
        if (move.Dot(n) > 0.0f)
            continue;
        Vector2 q;
        float t = 0.0f;
        if (IntersectSegments2D(wall->Start(), wall->End(), a, b, q, t) != kSegmentsCross)
            continue;

        float front = 0.0f;
        float behind = 0.0f;
        FloorTriangle* hint = nullptr;
        // With d = 0.5, the front probe lies 1.0 along the normal from q and starts above every
        // floor.
        const bool frontFound = level.FindNearestFloor(
            Vector3(q.x + 2 * d * n.x, kAboveEveryFloor, q.y + 2 * d * n.y), front, hint);
        // Skips a wall whose bottom stands more than a level change above the front floor, or
        // whose top is not above it.
        if (frontFound &&
            (wall->Bottom() - front > settings.mLevelChangeHeight || wall->Top() - front <= 0.0f))
            continue;
        hint = nullptr;
        const bool behindFound = level.FindNearestFloor(
            Vector3(q.x - 2 * d * n.x, kAboveEveryFloor, q.y - 2 * d * n.y), behind, hint);
        // When either probe finds no floor, the wall counts without the rise tests.
        if (frontFound && behindFound) {
            const float rise = std::fabs(behind - front);
            const bool counts = (behind <= front && wall->Top() - front > settings.mMaxStepHeight) ||
                                rise > settings.mLevelChangeHeight || rise <= settings.mMaxStepHeight ||
                                (wall->Bottom() - front <= settings.mLevelChangeHeight &&
                                 wall->Top() - front >= settings.mLevelChangeHeight);
            if (!counts)
                continue;
        }
        const float distanceSquared = (a - q).LengthSquared();
        if (distanceSquared < bestDistanceSquared) {
            bestDistanceSquared = distanceSquared;
            // The reported edge is the wall moved one character radius onto its front side.
            start = wall->Start() + n * d;
            end = wall->End() + n * d;
            found = true;
        }
    }
    return found;
}

// Only ladder lines are considered, and the first in list order that the circle meets wins. line
// is untouched on false.
bool SimLevel::FindLadderNear(const Vector2& point, float radius, TransitionLine*& line) const {
    for (TransitionLine* candidate : mLines) {
        if (candidate != nullptr && candidate->mLadder != 0 &&
            CircleIntersectsSegment2D(candidate->mStart, candidate->mEnd, candidate->mNormal, point,
                                      radius)) {
            line = candidate;
            return true;
        }
    }
    return false;
}

bool SimLevel::FindNearestCrossedEdge(const Vector2& a, const Vector2& b, Vector2& start,
                                      Vector2& end) const {
    // Walls go first and lower best. Transition lines then compete against the same best, with no
    // flag or direction filter.
    float best = std::numeric_limits<float>::max();
    bool found = FindNearestCrossedWall(*this, a, b, best, start, end);
    for (const TransitionLine* line : mLines) {
        if (line == nullptr)
            continue;
        Vector2 q;
        float t = 0.0f;
        if (IntersectSegments2D(line->mStart, line->mEnd, a, b, q, t) != kSegmentsCross)
            continue;
        // A line replaces a wall only when strictly nearer.
        const float distanceSquared = (a - q).LengthSquared();
        if (distanceSquared < best) {
            best = distanceSquared;
            start = line->mStart;
            end = line->mEnd;
            found = true;
        }
    }
    return found;
}
