/*
 * Keeps a room level's model list free of nulls and duplicates: adding skips a model already held,
 * and removing drops the match and ignores models that are not there.
 */
#include "editor/planmap/PlanMapPlanningLevel.h"

#include <algorithm>

void PlanMapPlanningLevel::AddModel(MEPlanMapModel* model) {
    if (model && !HasModel(model))
        mModels.push_back(model);
}

void PlanMapPlanningLevel::RemoveModel(MEPlanMapModel* model) {
    const auto found = std::find(mModels.begin(), mModels.end(), model);
    if (found != mModels.end())
        mModels.erase(found);
}

bool PlanMapPlanningLevel::HasModel(const MEPlanMapModel* model) const {
    return std::find(mModels.begin(), mModels.end(), model) != mModels.end();
}
