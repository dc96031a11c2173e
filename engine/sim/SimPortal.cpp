#include "engine/sim/SimPortal.h"

#include "engine/sim/PortalPolygon.h"

SimPortal::SimPortal() : mPolygon(std::make_unique<PortalPolygon>()) {}

SimPortal::~SimPortal() = default;

void SimPortal::ParseNameFlags() {
    String lower(mName);
    lower.ToLower();
    if (!lower.HasBuffer())
        return;
    if (lower.Find(0, 'd') >= 0)
        mDoorFlag = 1;
    if (lower.Find(0, 'w') >= 0)
        mWindowFlag = 1;
}

void SimPortal::ComputeCentre() {
    Vector3 sum(0.0f, 0.0f, 0.0f);
    for (const Vector3& corner : mCorners)
        sum = sum + corner;
    mCentre = sum * (1.0f / static_cast<float>(kCorners));
}

FootprintBox SimPortal::GetFootprintBox() const {
    FootprintBox box;
    box.mNormal = mPlane.normal;
    for (const Vector3& corner : mCorners)
        box.AddPoint(corner);
    return box;
}

GrowArray<PortalCell>& SimPortal::GetCellList(const Room* room) {
    return room == mFirstRoom ? mFirstCells : mSecondCells;
}

void SimPortal::AddCell(const Room* room, int32_t i, int32_t j, int32_t k) {
    GrowArray<PortalCell>& cells = GetCellList(room);
    if (cells.SetSize(cells.Count() + 1))
        cells[cells.Count() - 1] = PortalCell{i, j, k};
}

void SimPortal::AddDoor(SimObject* object) {
    mDoors.Append(object);
}
