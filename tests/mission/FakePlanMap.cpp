/*
 * Provides a recording fake of the plan map. It installs itself as the current plan map while it
 * lives, appends a short tag to calls for each operation, and keeps the current path and the
 * selected point. InsertPoint builds a point and, in linked modes, chains it after the selection.
 * CreateZone lays out three points: corner, flat centre box, corner. MoveSelectedPoint then moves
 * one corner and refits the box between the two. Positions listed in refused and repeats of the
 * selected position produce no point, so tests can check how the editor handles a failed insert.
 */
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
    // Choosing a path selects its last point, so the next insert links after it.
    selected = p && !p->empty() ? p->back() : nullptr;
    calls.push_back(p ? "path" : "nopath");
}

MEPlanMapPoint* FakePlanMap::InsertPoint(const Vector3& position, float heading, bool hidden) {
    // Positions within 0.0001 on every axis count as the same place.
    auto near = [&position](const Vector3& p) {
        return std::fabs(p.x - position.x) <= 0.0001f && std::fabs(p.y - position.y) <= 0.0001f &&
               std::fabs(p.z - position.z) <= 0.0001f;
    };
    for (const Vector3& r : refused)
        if (near(r))
            return nullptr;
    // No point is made without a path, or at the selected point's own position.
    if (!path || (selected && near(selected->mPosition)))
        return nullptr;
    auto* p = new MEPlanMapPoint;
    p->mPosition = position;
    p->mKeepHidden = hidden;
    // A point kept hidden is also made unpickable.
    p->mPickable = !hidden;
    p->mMarker.mModel->mPosition = position;
    // Markers are made hidden and shown unless the point is kept hidden.
    p->mMarker.mModel->mHidden = hidden;
    if (heading != 0.0f)
        p->mMarker.mModel->mRotation.FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), heading);
    // Only the linked modes chain the new point after the selection. The first point of a path
    // gets no previous point.
    if (!path->empty() && mode != UnlinkedPoints && selected) {
        selected->mNext = p;
        p->mPrevious = selected;
    }
    path->push_back(p);
    selected = p;
    calls.push_back("insert");
    return p;
}

void FakePlanMap::CreateZone(const Vector3& position, SimLevel* level) {
    calls.push_back("createzone");
    if (!path)
        return;
    // For example, position (1, 2, 3) puts both corners at (1, 12, 3).
    const Vector3 raised(position.x, position.y + 10.0f, position.z);
    auto corner = [&] {
        auto* p = new MEPlanMapPoint;
        p->mPosition = raised;
        p->mLevel = level;
        p->mMarker.mModel->mPosition = raised;
        return p;
    };
    MEPlanMapPoint* a = corner();
    MEPlanMapPoint* b = corner();
    auto* c = new MEPlanMapPoint;
    c->mPosition = raised;
    c->mLevel = level;
    c->mPickable = false;
    c->mMarker.mModel->mPosition = raised;
    // The centre box starts with zero x and z scale, so it stays flat until a corner moves.
    c->mMarker.mModel->mScale = Vector3(0.0f, 1.0f, 0.0f);
    // The order b, c, a makes b, the selected corner, path[0].
    path->push_back(b);
    path->push_back(c);
    path->push_back(a);
    selected = b;
    creatingZone = true;
}

void FakePlanMap::MoveSelectedPoint(const Vector3& position, SimLevel* level) {
    calls.push_back("move");
    // The move applies only to a three-point zone with a corner selected. In every other case the
    // call is just recorded.
    if (!path || path->size() != 3 || !selected)
        return;
    MEPlanMapPoint* first = (*path)[0];
    MEPlanMapPoint* last = (*path)[2];
    if (selected != first && selected != last)
        return;
    MEPlanMapPoint* other = selected == last ? first : last;
    selected->mPosition = position;
    // The marker follows only in x and z, so its y stays at the raised height while mPosition
    // takes the new y.
    selected->mMarker.mModel->mPosition.x = position.x;
    selected->mMarker.mModel->mPosition.z = position.z;
    selected->mLevel = level;
    const Vector3 a = other->mMarker.mModel->mPosition;
    const Vector3 b = selected->mMarker.mModel->mPosition;
    // For example, with the other marker at (0, 12, 0) and the moved one at (4, 12, 2), the centre
    // is (2, 12, 1).
    const Vector3 centre(a.x + (b.x - a.x) * 0.5f, a.y + (b.y - a.y) * 0.5f, a.z + (b.z - a.z) * 0.5f);
    MEPlanMapModel& box = *(*path)[1]->mMarker.mModel;
    box.mPosition = centre;
    // Scale is measured from the centre to one corner, which is half the span. In the example
    // above it is (2, 1, 1).
    box.mScale = Vector3(std::fabs(a.x - centre.x), 1.0f, std::fabs(a.z - centre.z));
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
