#pragma once

#include "mission/PlanSceneServices.h"

struct PlanMapContext;

// The mission model's questions about the loaded level, answered by the application's scene
// manager as it stands at the time of the question: without one (no map loaded) no point lies
// on a level or in a room and the clock stands at 0.
class PlanSceneAdapter : public PlanSceneServices {
public:
    explicit PlanSceneAdapter(const PlanMapContext& context) : mContext(context) {}

    SimLevel* FindLevelAt(const Vector3& position) override;
    float GetTime() override;
    bool ProjectToFloor(SimLevel* level, Vector3& position) override;
    bool FindFloorNormal(SimLevel* level, const Vector3& position, Vector3& normal) override;
    // The display height of the level's first planning level.
    float GetLevelHeight(SimLevel* level) override;
    bool GetLevelCentre(SimLevel* level, Vector3& centre) override;
    Room* GetLevelRoom(SimLevel* level) override;
    Room* FindRoomAt(const Vector3& position) override;

private:
    const PlanMapContext& mContext;
};
