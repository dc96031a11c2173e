#pragma once

#include "foundation/maths/Vector2.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <vector>

class PathPoint;
class RoomGridCell;
class SimLevel;
class SimRoom;
class SimScene;
class WallSegment;

// Straight-walk and clearance questions over a walkable level's walls, found through its grid.
// The walls are visited once per query through the room's wall marks, so a query must finish
// before the next begins.

// True when a walker of the radius and height cannot go straight from `from` to `to`; crossed is
// set when the walk passes a wall it steps over or under. Each piece between the transition
// lines crossed is tested against its own level. Without a level the walk is blocked.
bool WalkTest(const Vector3& from, const Vector3& to, SimLevel* level, float radius, float height,
              bool& crossed);
// One straight piece inside one level; blocker, when given, is set to the wall that stops it.
bool LevelWallTest(const Vector3& a, const Vector3& b, SimLevel& level, float radius, float height,
                   bool& crossed, const WallSegment** blocker = nullptr);

// The walls that stopped the latest walks from one point, tried first on the next walk from it:
// near a point the same few walls stop most walks. For one level and one run of walks.
class WallMemory {
public:
    static constexpr int kSize = 8;
    void Clear() { mCount = 0; }
    // Newest first; the oldest goes when full.
    void Remember(const WallSegment* wall);
    int Count() const { return mCount; }
    const WallSegment* Get(int i) const { return mWalls[i]; }

private:
    const WallSegment* mWalls[kSize] = {};
    int mCount = 0;
};

// The ends of every wall a level's walk tests can meet (all of its surfaces' walls but the low
// ones), copied flat so that one pass over them all finds the few that come near a walk: on a
// level of few walls that is cheaper than walking its grid. For one run of walks on one level,
// during which the walls stay where they are.
class WallEndList {
public:
    // Beyond this many walls the grid walk is the cheaper and the list stays off.
    static constexpr int32_t kMostWalls = 512;
    // Copies the level's walls; off when they are too many, or when the level has no grid or
    // surfaces (its walks meet no wall then).
    void Take(const SimLevel& level);
    void Clear();
    bool IsFor(const SimLevel& level) const { return mLevel == &level; }
    int32_t Count() const { return mCount; }

    // The first Count() walls and their ends by coordinate, the ends padded with zeros to whole
    // groups of kLanes.
    static constexpr int32_t kLanes = 4;
    std::vector<float> mStartX, mStartZ, mEndX, mEndZ;
    std::vector<const WallSegment*> mWalls;

private:
    const SimLevel* mLevel = nullptr;
    int32_t mCount = 0;
};

// The answer of !WalkTest(a, b, &level, ...) && level.LevelAcross(a, b) == &level: a walk that
// crosses into no other level and meets no wall. The remembered walls are tried first, and the
// wall that stops this walk is remembered. With a wall list taken of this level, the walls that
// come near the walk are found by one pass over the list instead of the grid walk.
bool IsClearLevelWalk(const Vector3& a, const Vector3& b, SimLevel& level, float radius, float height,
                      WallMemory& memory, const WallEndList* walls = nullptr);
// One wall against a piece; d is the piece's unit direction in x/z.
bool WallPieceTest(const Vector3& a, const Vector3& b, const Vector2& d, const Vector2& wallStart,
                   const Vector2& wallEnd, float bottom, float top, float radius, float height,
                   SimLevel& level, bool& crossed);
// The 2-D segment p-q properly crosses a wall of the level's own wall list.
bool CrossesLevelWall(const Vector2& p, const Vector2& q, const SimLevel& level);
// A probe from the point along the wall and back toward it stays clear of the level's walls on
// at least one side.
bool ClearanceProbe(const Vector3& point, const SimLevel& level, const WallSegment& wall, float along,
                    float back);

// Path points near a position that give cover toward a point Q: the point's sector must hold Q,
// Q must lie within 250 of it, and it must stand farther than a walker's radius from P.

// The nearest qualifying path point of the cell's list; false when none qualifies.
bool NearestUsablePointInCell(const RoomGridCell& cell, const SimLevel& level, const Vector3& p,
                              const Vector3& q, const PathPoint*& outPoint);
// The nearest qualifying point of the cells over the square p +- r not yet stamped with the
// mark; those cells are stamped.
bool NearestPathPointAround(const Vector3& p, const Vector3& q, SimLevel& level, float r, int32_t mark,
                            const PathPoint*& outPoint);
// Widens the search in rings of 750 until maxDistance, also looking onto the levels beyond
// level-free transition lines within the ring.
bool FindPathPointNear(const Vector3& p, SimLevel& level, const Vector3& q, SimScene& scene,
                       SimLevel*& outLevel, const PathPoint*& outPoint, float maxDistance);

// Ray walks through the level's grid cells from a toward b. A wall counts for a ray from a
// standing at a's height when it reaches below the height above a's feet and rises a step or
// more above them; walls with the low-wall bit count always (except for the swept ray).

// The nearest counting wall the 2-D ray crosses, with the crossing and its distance along the
// ray (FLT_MAX when none); a low wall wins a near tie.
WallSegment* RayHitWall(const Vector3& a, const Vector3& b, SimLevel& level, float height, Vector3& hitPoint,
                        float& distance);
// The same on each level the ray passes through, crossing transition lines as a walk does.
WallSegment* RayHitWallAcrossLevels(const Vector3& a, const Vector3& b, SimLevel& level, float height,
                                    Vector3& hitPoint, float& distance, SimLevel*& hitLevel);
// True at the first counting wall the 2-D ray crosses.
bool RayBlocked(const Vector3& a, const Vector3& b, SimLevel& level, float height);
// A ray of the radius: true when it meets a counting wall facing it, grown by the radius. Low
// walls never block; passing one on a nearly level ray sets passedLow.
bool SweptRayBlocked(const Vector3& a, const Vector3& b, SimLevel& level, float radius, float height,
                     bool& passedLow);
bool SweptRayBlockedAcrossLevels(const Vector3& a, const Vector3& b, SimLevel& level, float radius,
                                 float height, bool& passedLow);
