#pragma once

#include "foundation/maths/Vector3.h"

#include <deque>

class SimLevel;

// One walk-to step of a route: a point and the level it lies on.
struct PathMove {
    Vector3 mPosition;
    SimLevel* mLevel = nullptr;
};

// A route as the path finder hands it over: walk-to steps in walking order. The plan map turns
// each into a move element of a team plan.
class PathPlan {
public:
    void PushFront(const Vector3& position, SimLevel* level) { mMoves.push_front(PathMove{position, level}); }
    bool IsEmpty() const { return mMoves.empty(); }
    int Count() const { return static_cast<int>(mMoves.size()); }
    const PathMove& operator[](int i) const { return mMoves[static_cast<std::size_t>(i)]; }
    PathMove& operator[](int i) { return mMoves[static_cast<std::size_t>(i)]; }

    std::deque<PathMove> mMoves;
};
