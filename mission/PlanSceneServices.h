#pragma once

#include "foundation/maths/Vector3.h"

class Room;
class SimLevel;

// What the mission model asks of the loaded level: the walkable level under a point, its floor
// and room, the scene room that holds a point, and the scene clock. The scene-manager facade
// implements it once a map is loaded; without one, no point lies on a level or in a room and the
// clock stands at 0. The answers given here are those of a scene without levels.
class PlanSceneServices {
public:
    virtual ~PlanSceneServices() = default;
    virtual SimLevel* FindLevelAt(const Vector3& position) = 0;
    // Seconds of scene time.
    virtual float GetTime() = 0;
    // Gives the position the height of the level's floor under it; false, the position as it
    // was, when no floor triangle of the level holds it.
    virtual bool ProjectToFloor(SimLevel* /*level*/, Vector3& /*position*/) { return false; }
    // The normal of the floor triangle of the level below the position; false when there is none.
    virtual bool FindFloorNormal(SimLevel* /*level*/, const Vector3& /*position*/, Vector3& /*normal*/) {
        return false;
    }
    // The height of the level's planning level.
    virtual float GetLevelHeight(SimLevel* /*level*/) { return 0.0f; }
    // The centre of the level's bounding box; false when it has none.
    virtual bool GetLevelCentre(SimLevel* /*level*/, Vector3& /*centre*/) { return false; }
    // The scene room of the level, or null.
    virtual Room* GetLevelRoom(SimLevel* /*level*/) { return nullptr; }
    // The scene room that contains the position, or null.
    virtual Room* FindRoomAt(const Vector3& /*position*/) { return nullptr; }
};

// The services in use, or null; the caller keeps ownership.
PlanSceneServices* CurrentPlanSceneServices();
void SetPlanSceneServices(PlanSceneServices* services);
