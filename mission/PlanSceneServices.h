#pragma once

#include "foundation/maths/Vector3.h"

class SimLevel;

// What the plan code asks of the loaded level: the walkable level under a point and the scene
// clock. The scene-manager facade implements it once a map is loaded; without one, no point lies
// on a level and the clock stands at 0.
class PlanSceneServices {
public:
    virtual ~PlanSceneServices() = default;
    virtual SimLevel* FindLevelAt(const Vector3& position) = 0;
    // Seconds of scene time.
    virtual float GetTime() = 0;
};

// The services in use, or null; the caller keeps ownership.
PlanSceneServices* CurrentPlanSceneServices();
void SetPlanSceneServices(PlanSceneServices* services);
