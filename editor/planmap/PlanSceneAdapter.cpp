/*
 * Answers the mission model's level questions by reading the context's scene manager at every
 * call, so a map loaded or unloaded later is seen at once. Without a manager, lookups give null
 * and the time is 0. Per-level questions about a null level fail or give 0.
 */
#include "editor/planmap/PlanSceneAdapter.h"

#include "editor/planmap/PlanMapLevelSet.h"
#include "engine/scene/ModelFace.h"
#include "engine/sim/FloorTriangle.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimRoom.h"
#include "foundation/maths/Plane.h"

SimLevel* PlanSceneAdapter::FindLevelAt(const Vector3& position) {
    const SceneManager* manager = mContext.sceneManager.get();
    return manager ? manager->FindLevelAt(position) : nullptr;
}

float PlanSceneAdapter::GetTime() {
    const SceneManager* manager = mContext.sceneManager.get();
    return manager ? manager->GetTime() : 0.0f;
}

bool PlanSceneAdapter::ProjectToFloor(SimLevel* level, Vector3& position) {
    if (!level)
        return false;
    // Projects into a copy, so the caller's position stays as it was when the level finds no
    // floor.
    Vector3 floor = position;
    if (!level->ProjectToFloor(position, floor))
        return false;
    position = floor;
    return true;
}

bool PlanSceneAdapter::FindFloorNormal(SimLevel* level, const Vector3& position, Vector3& normal) {
    if (!level)
        return false;
    float height = 0.0f;
    FloorTriangle* floor = nullptr;
    // The normal is the plane normal of the face of the floor triangle below; a missing triangle,
    // face or plane counts as no floor.
    if (!level->FindFloorBelow(position, height, floor) || !floor || !floor->mFace || !floor->mFace->mPlane)
        return false;
    normal = floor->mFace->mPlane->normal;
    return true;
}

float PlanSceneAdapter::GetLevelHeight(SimLevel* level) {
    if (!level || !level->mRoom || level->mPlanningLevels.Count() == 0)
        return 0.0f;
    // Only the level's first planning number is looked up among the room's heights. For example, a
    // level numbered 2 in a room listing heights for 1 and 2 gets the height listed for 2, and an
    // unlisted number gives 0.
    const float number = level->mPlanningLevels[0];
    for (const PlanningLevelHeight& planning : level->mRoom->mPlanningHeights)
        if (planning.mNumber == number)
            return planning.mHeight;
    return 0.0f;
}

bool PlanSceneAdapter::GetLevelCentre(SimLevel* level, Vector3& centre) {
    if (!level)
        return false;
    const BoundingBox& box = level->mBox;
    // A box with min above max on any axis counts as empty and has no centre.
    if (box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z)
        return false;
    centre = (box.min + box.max) * 0.5f;
    return true;
}

Room* PlanSceneAdapter::GetLevelRoom(SimLevel* level) {
    return level ? level->mRoom : nullptr;
}

Room* PlanSceneAdapter::FindRoomAt(const Vector3& position) {
    const SceneManager* manager = mContext.sceneManager.get();
    return manager ? manager->FindRoomAt(position) : nullptr;
}
