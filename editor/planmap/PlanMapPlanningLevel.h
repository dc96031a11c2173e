#pragma once

#include "mission/MEPlanMapPoint.h"

#include <vector>

class PlanningLevel;
class SimRoom;

// The draw list of one room on one plan-map level: the marker, connector and icon models the
// plan map puts there, beside the room's own drawing of the level (which is built only once
// the room has its floor plan; until then it is null).
class PlanMapPlanningLevel : public MEPlanningLevel {
public:
    PlanMapPlanningLevel(SimRoom* room, float levelNumber, float height, PlanningLevel* drawing)
        : mRoom(room), mLevelNumber(levelNumber), mHeight(height), mDrawing(drawing) {}

    void AddModel(MEPlanMapModel* model) override;
    void RemoveModel(MEPlanMapModel* model) override;
    bool HasModel(const MEPlanMapModel* model) const;
    const std::vector<MEPlanMapModel*>& GetModels() const { return mModels; }

    SimRoom* mRoom;
    float mLevelNumber;
    float mHeight;
    PlanningLevel* mDrawing;

private:
    std::vector<MEPlanMapModel*> mModels;
};
