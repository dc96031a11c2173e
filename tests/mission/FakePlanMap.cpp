#include "tests/mission/FakePlanMap.h"

#include <cmath>

namespace missiontest {

FakePlanMap::FakePlanMap() {
    SetCurrentPlanMap(this);
}

FakePlanMap::~FakePlanMap() {
    SetCurrentPlanMap(nullptr);
}

void FakePlanMap::SetPointMode(int32_t m) {
    mode = m;
    calls.push_back("mode " + std::to_string(m));
}

void FakePlanMap::SetCurrentPath(MEPlanMapPath* p) {
    path = p;
    selected = p && !p->empty() ? p->back() : nullptr;
    calls.push_back(p ? "path" : "nopath");
}

MEPlanMapPoint* FakePlanMap::InsertPoint(const Vector3& position, float heading, bool hidden) {
    auto near = [&position](const Vector3& p) {
        return std::fabs(p.x - position.x) <= 0.0001f && std::fabs(p.y - position.y) <= 0.0001f &&
               std::fabs(p.z - position.z) <= 0.0001f;
    };
    for (const Vector3& r : refused)
        if (near(r))
            return nullptr;
    if (!path || (selected && near(selected->mPosition)))
        return nullptr;
    auto* p = new MEPlanMapPoint;
    p->mPosition = position;
    p->mKeepHidden = hidden;
    p->mPickable = !hidden;
    p->mMarker.mModel->mPosition = position;
    if (heading != 0.0f)
        p->mMarker.mModel->mRotation.FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), heading);
    if (!path->empty() && mode != UnlinkedPoints && selected) {
        selected->mNext = p;
        p->mPrevious = selected;
    }
    path->push_back(p);
    selected = p;
    calls.push_back("insert");
    return p;
}

void FakePlanMap::SetSelectedPointAction(int32_t action) {
    if (selected)
        selected->mAction = action;
    calls.push_back("action " + std::to_string(action));
}

void FakePlanMap::SetSelectedPointFacing(const Vector3& target) {
    if (selected)
        selected->mFocus = target;
    calls.push_back("facing");
}

} // namespace missiontest
