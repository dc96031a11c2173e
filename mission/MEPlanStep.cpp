/*
 * Maps the editor's plan step kinds to their display names and their concrete step classes, and
 * links new steps into a page's step list. NewPlanStep turns a type number into a step object, and
 * CreatePlanStep adds list insertion, selection and notification on top. The waypoint action
 * helpers forward to whichever plan map is current and fall back quietly when there is none.
 */
#include "mission/MEPlanStep.h"

#include "mission/MEPlanEditorHost.h"
#include "mission/MEPlanMap.h"
#include "mission/MEPlanSteps.h"

// Indexed by MEPlanStepType, so the order must follow the enum; both patrol kinds show as "Patrol
// Path", so the name alone does not tell them apart.
const char* const PlanStepTypeNames[MEPlanStepType::Count] = {
    "Guard Spot",         "Patrol Path",     "Patrol Path",    "Change ROE",     "Manipulate Object",
    "Search and Destroy", "Change Speed",    "Begin Token",    "End Token",      "Begin Escort Hostage",
    "End Escort Hostage", "Activate Team",   "Use Radio",      "Radio Check-in", "Engage Hostage On",
    "Engage Hostage Off", "Detonate Charge", "Surrender",      "Target Actor",   "Add Zone",
    "Clear Zones",        "Patrol Zones",    "Play Animation", "Play Sound",     "Kill Self",
};

// The type is written only when it already matches, so in effect only the name changes; subclasses
// call this and then copy their own fields.
MEPlanStep& MEPlanStep::Assign(const MEPlanStep& source) {
    if (SameKind(source) && &source != this) {
        mType = source.mType;
        mName = source.mName;
    }
    return *this;
}

// Any type outside 0 to 24, including Count itself, falls to the default and yields null;
// otherwise the caller receives a new heap step.
MEPlanStep* NewPlanStep(int32_t type) {
    switch (type) {
    case MEPlanStepType::GuardSpot:
        return new MEGuardSpotPlanStep;
    case MEPlanStepType::PatrolPath:
        return new MEPatrolPathPlanStep;
    case MEPlanStepType::VehiclePatrolPath:
        return new MEVehiclePatrolPathPlanStep;
    case MEPlanStepType::ChangeROE:
        return new MEChangeROEPlanStep;
    case MEPlanStepType::ManipulateObject:
        return new MEManipulateObjectPlanStep;
    case MEPlanStepType::SearchAndDestroy:
        return new MESearchAndDestroyPlanStep;
    case MEPlanStepType::ChangeSpeed:
        return new MEChangeSpeedPlanStep;
    case MEPlanStepType::BeginToken:
        return new MEBeginTokenPlanStep;
    case MEPlanStepType::EndToken:
        return new MEEndTokenPlanStep;
    case MEPlanStepType::BeginEscortHostage:
        return new MEBeginEscortHostagePlanStep;
    case MEPlanStepType::EndEscortHostage:
        return new MEEndEscortHostagePlanStep;
    case MEPlanStepType::ActivateTeam:
        return new MEActivateTeamPlanStep;
    case MEPlanStepType::UseRadio:
        return new MEUseRadioPlanStep;
    case MEPlanStepType::RadioCheckIn:
        return new MERadioCheckInPlanStep;
    case MEPlanStepType::EngageHostageOn:
        return new MEEngageHostageOnPlanStep;
    case MEPlanStepType::EngageHostageOff:
        return new MEEngageHostageOffPlanStep;
    case MEPlanStepType::DetonateCharge:
        return new MEDetonateChargePlanStep;
    case MEPlanStepType::Surrender:
        return new MESurrenderPlanStep;
    case MEPlanStepType::TargetActor:
        return new METargetActorPlanStep;
    case MEPlanStepType::AddZone:
        return new MEAddZonePlanStep;
    case MEPlanStepType::ClearZones:
        return new MEClearZonesPlanStep;
    case MEPlanStepType::PatrolZones:
        return new MEPatrolZonesPlanStep;
    case MEPlanStepType::PlayAnimation:
        return new MEPlayAnimationPlanStep;
    case MEPlanStepType::PlaySound:
        return new MEPlaySoundPlanStep;
    case MEPlanStepType::KillSelf:
        return new MEKillSelfPlanStep;
    default:
        return nullptr;
    }
}

MEPlanStep* CreatePlanStep(MEPlanStepList* list, int32_t insertPosition, int32_t type) {
    MEPlanStep* step = NewPlanStep(type);
    // A null step from an unknown type is returned without touching the list; a null list still
    // yields a step, one that is shown nowhere.
    if (!step || !list)
        return step;
    // Insert first so the selection index refers to the new entry, and notify last so listeners
    // see it already selected.
    list->InsertItem(insertPosition, step->GetTypeName(), step);
    list->SelectItem(insertPosition);
    list->NotifySelectionChanged();
    return step;
}

int32_t GetSelectedWaypointAction() {
    MEPlanMap* planMap = CurrentPlanMap();
    // With no plan map open the action reads as 0, the plain move that a patrol path exports as a
    // MoveTo.
    return planMap ? planMap->GetSelectedPointAction() : 0;
}

void SetSelectedWaypointAction(int32_t action) {
    // Does nothing when no plan map is current.
    if (MEPlanMap* planMap = CurrentPlanMap())
        planMap->SetSelectedPointAction(action);
}
