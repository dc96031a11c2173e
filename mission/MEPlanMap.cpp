/*
 * Stores the plan-map pointer that CurrentPlanMap returns; null until set.
 */
#include "mission/MEPlanMap.h"

namespace {
MEPlanMap* gPlanMap = nullptr;
}

MEPlanMap* CurrentPlanMap() {
    return gPlanMap;
}

void SetCurrentPlanMap(MEPlanMap* planMap) {
    gPlanMap = planMap;
}
