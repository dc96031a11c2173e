#pragma once

#include "foundation/maths/Vector2.h"
#include "foundation/maths/Vector3.h"

class SimLevel;
class SimRoom;
class WallSegment;

// Straight-walk and clearance questions over a walkable level's walls, found through its grid.
// The walls are visited once per query through the room's wall marks, so a query must finish
// before the next begins.

// True when a walker of the radius and height cannot go straight from `from` to `to`; crossed is
// set when the walk passes a wall it steps over or under. Each piece between the transition
// lines crossed is tested against its own level. Without a level the walk is blocked.
bool WalkTest(const Vector3& from, const Vector3& to, SimLevel* level, float radius, float height,
              bool& crossed);
// One straight piece inside one level.
bool LevelWallTest(const Vector3& a, const Vector3& b, SimLevel& level, float radius, float height,
                   bool& crossed);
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
