#pragma once

#include <vector>

#include "engine/scene/Actor.h"
#include "engine/scene/ViewRegion.h"

namespace scenetest {

// The actors of a view region in chain order, from its first to its last.
inline std::vector<Actor*> Chain(const ViewRegion& region) {
    std::vector<Actor*> out;
    for (Actor* a = region.mFirstActor; a != nullptr; a = a->mNextInRegion) {
        out.push_back(a);
        if (a == region.mLastActor)
            break;
    }
    return out;
}

} // namespace scenetest
