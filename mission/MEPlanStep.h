#pragma once

#include "foundation/String.h"
#include "foundation/maths/Vector3.h"
#include "mission/MEPlanMapPoint.h"

#include <cstdint>
#include <iosfwd>

class MEPlanStepList;
class Parser;
class Plan;
class PlanElement;

// The editor's kinds of plan step; files and the plan pages keep these numbers.
namespace MEPlanStepType {
enum : int32_t {
    GuardSpot = 0,
    PatrolPath = 1,
    VehiclePatrolPath = 2,
    ChangeROE = 3,
    ManipulateObject = 4,
    SearchAndDestroy = 5,
    ChangeSpeed = 6,
    BeginToken = 7,
    EndToken = 8,
    BeginEscortHostage = 9,
    EndEscortHostage = 10,
    ActivateTeam = 11,
    UseRadio = 12,
    RadioCheckIn = 13,
    EngageHostageOn = 14,
    EngageHostageOff = 15,
    DetonateCharge = 16,
    Surrender = 17,
    TargetActor = 18,
    AddZone = 19,
    ClearZones = 20,
    PatrolZones = 21,
    PlayAnimation = 22,
    PlaySound = 23,
    KillSelf = 24,
    Count = 25,
};
} // namespace MEPlanStepType

// The display names of the kinds, indexed by type.
extern const char* const PlanStepTypeNames[MEPlanStepType::Count];

// One step of an editor plan. Each kind converts itself to and from game plan elements; the
// vehicle kinds read and write their own lines of a vehicle block instead.
class MEPlanStep {
public:
    explicit MEPlanStep(int32_t type = -1) : mType(type) {}
    MEPlanStep(const MEPlanStep&) = delete;
    MEPlanStep& operator=(const MEPlanStep&) = delete;
    virtual ~MEPlanStep() = default;

    // Copies a step of the same kind; a step of another kind is ignored.
    virtual MEPlanStep& Assign(const MEPlanStep& source);
    virtual const char* GetTypeName() const { return nullptr; }
    virtual MEPlanMapPath* GetPoints() { return nullptr; }
    virtual bool HasPoints() const { return false; }
    virtual Vector3 GetPosition() const { return Vector3(0.0f, 0.0f, 0.0f); }
    virtual void Hide() {}
    virtual void Show() {}
    // Adds each problem to the validation error list.
    virtual bool Validate() { return true; }
    virtual void SetIconScale(const Vector3& /*scale*/, float /*iconWidth*/) {}
    virtual bool Read(Parser& /*parser*/) { return true; }
    // Takes what it converts from e on and returns the next element to convert.
    virtual PlanElement* ImportElement(PlanElement* e) { return e; }
    virtual void Write(std::ostream& /*out*/) const {}
    virtual void ExportElements(Plan& /*plan*/) const {}

    int32_t mType;
    String mName;

protected:
    bool SameKind(const MEPlanStep& source) const { return source.mType == mType; }
};

// A new step of the kind with its defaults, or null for a type outside the table.
MEPlanStep* NewPlanStep(int32_t type);
// NewPlanStep, then shown in the page's list at the position, selected, and its page opened.
MEPlanStep* CreatePlanStep(MEPlanStepList* list, int32_t insertPosition, int32_t type);

// The waypoint action of the plan map's selected point, 0 without one.
int32_t GetSelectedWaypointAction();
void SetSelectedWaypointAction(int32_t action);
