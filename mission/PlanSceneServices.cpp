/*
 * Stores the one services pointer that SetPlanSceneServices replaces and CurrentPlanSceneServices
 * returns.
 */
#include "mission/PlanSceneServices.h"

namespace {
PlanSceneServices* gServices = nullptr;
}

PlanSceneServices* CurrentPlanSceneServices() {
    return gServices;
}

void SetPlanSceneServices(PlanSceneServices* services) {
    gServices = services;
}
