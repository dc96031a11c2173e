#pragma once

#include "foundation/maths/Vector2.h"

class SimLevel;

// The wall step of the nearest-crossed-edge search of a level: of the level's walls that the
// segment a-b crosses from the front and that count as an edge (a barrier, a drop, or a wall
// between floors too far apart to step), the one whose crossing lies nearest to a, when nearer
// than bestDistanceSquared (which it then lowers). start and end become that wall's footprint
// moved out in front of it by the walker's radius. Written only when a wall is found.
//
// A crossing whose front probe finds no floor is not measured against a floor height: the wall
// counts, as it does when the probe behind finds none.
bool FindNearestCrossedWall(const SimLevel& level, const Vector2& a, const Vector2& b,
                            float& bestDistanceSquared, Vector2& start, Vector2& end);
