#pragma once

#include "foundation/GrowArray.h"
#include "mission/MEPlanStep.h"
#include "mission/PlanVocabulary.h"

class MEPlanEditorHost;

// The 25 kinds of plan step. Names that a page sets go through the setters, which refuse what
// the plan language cannot carry (a double quote, a line break); names read from a file are
// stored as read and reported by validation when they hold such a character.

class MEGuardSpotPlanStep : public MEPlanStep {
public:
    MEGuardSpotPlanStep() : MEPlanStep(MEPlanStepType::GuardSpot) {}
    MEPlanStep& Assign(const MEPlanStep& source) override;
    const char* GetTypeName() const override;
    PlanElement* ImportElement(PlanElement* e) override;
    void ExportElements(Plan& plan) const override;

    int32_t mDuration = 0;
    bool mCrouch = false;
};

// The waypoint path of a character. The step owns its points.
class MEPatrolPathPlanStep : public MEPlanStep {
public:
    // The words of the grenade elements of the "Flashbang Room" and "Frag Room" actions.
    static constexpr const char* kFlashbangWord = "Flashbang";
    static constexpr const char* kFragWord = "Fragmentation";

    MEPatrolPathPlanStep() : MEPlanStep(MEPlanStepType::PatrolPath) {}
    ~MEPatrolPathPlanStep() override;
    MEPlanStep& Assign(const MEPlanStep& source) override;
    const char* GetTypeName() const override;
    MEPlanMapPath* GetPoints() override { return &mPoints; }
    bool HasPoints() const override { return true; }
    Vector3 GetPosition() const override;
    void Hide() override;
    void Show() override;
    bool Validate() override;
    void SetIconScale(const Vector3& scale, float iconWidth) override;
    void ExportElements(Plan& plan) const override;
    // Inserts a waypoint for e and each following element of the six waypoint kinds; returns
    // the first element of another kind, or null.
    PlanElement* AddWaypointFromElement(PlanElement* e, bool goldIcons);

    MEPlanMapPath mPoints;
};

class MEVehiclePatrolPathPlanStep : public MEPlanStep {
public:
    enum Mode : int32_t { Once = 0, Track = 1, Loop = 2 };

    MEVehiclePatrolPathPlanStep() : MEPlanStep(MEPlanStepType::VehiclePatrolPath) {}
    ~MEVehiclePatrolPathPlanStep() override;
    MEPlanStep& Assign(const MEPlanStep& source) override;
    const char* GetTypeName() const override;
    MEPlanMapPath* GetPoints() override { return &mPoints; }
    bool HasPoints() const override { return true; }
    Vector3 GetPosition() const override;
    void Hide() override;
    void Show() override;
    bool Validate() override;
    void SetIconScale(const Vector3& scale, float iconWidth) override;
    bool Read(Parser& parser) override;
    void Write(std::ostream& out) const override;

    int32_t mMode = Once;
    MEPlanMapPath mPoints;
};

class MEChangeROEPlanStep : public MEPlanStep {
public:
    MEChangeROEPlanStep() : MEPlanStep(MEPlanStepType::ChangeROE) {}
    MEPlanStep& Assign(const MEPlanStep& source) override;
    const char* GetTypeName() const override;
    PlanElement* ImportElement(PlanElement* e) override;
    void ExportElements(Plan& plan) const override;

    int32_t mMode = 4;
    int32_t mSpeed = 1;
};

// The steps that carry one name and become one element holding it.
class MENamedPlanStep : public MEPlanStep {
public:
    MEPlanStep& Assign(const MEPlanStep& source) override;
    const char* GetTypeName() const override;
    // Refuses, leaving the name as it was, text holding a double quote or a line break.
    bool SetValue(const char* text);

    String mValue;

protected:
    MENamedPlanStep(int32_t type, const char* value) : MEPlanStep(type), mValue(value) {}
    // Reports a name that saving could not write back as it is, then a name that the mission
    // does not hold as the kind needs it (found says whether it does; without a host it does
    // not): notFound, the name and " not found.".
    bool ValidateName(const char* notFound, bool (*found)(MEPlanEditorHost& host, const String& name));

private:
    bool ValidateWritable();
};

// A named step that becomes one element of the kind given, which holds the name as text.
template <int32_t kKind>
class MENameElementPlanStep : public MENamedPlanStep {
public:
    PlanElement* ImportElement(PlanElement* e) override;
    void ExportElements(Plan& plan) const override;

protected:
    using MENamedPlanStep::MENamedPlanStep;
};

extern template class MENameElementPlanStep<PlanKind::ManipulateObject>;
extern template class MENameElementPlanStep<PlanKind::SearchAndDestroy>;
extern template class MENameElementPlanStep<PlanKind::EscortHostage>;
extern template class MENameElementPlanStep<PlanKind::ActivateTeam>;
extern template class MENameElementPlanStep<PlanKind::TargetActor>;

class MEManipulateObjectPlanStep : public MENameElementPlanStep<PlanKind::ManipulateObject> {
public:
    MEManipulateObjectPlanStep() : MENameElementPlanStep(MEPlanStepType::ManipulateObject, "") {}
    bool Validate() override;
};

class MESearchAndDestroyPlanStep : public MENameElementPlanStep<PlanKind::SearchAndDestroy> {
public:
    MESearchAndDestroyPlanStep() : MENameElementPlanStep(MEPlanStepType::SearchAndDestroy, "") {}
    bool Validate() override;
};

class MEChangeSpeedPlanStep : public MEPlanStep {
public:
    static constexpr float kToCentimetresPerSecond = 44.7041f;
    static constexpr float kToMilesPerHour = 0.02236931f;

    MEChangeSpeedPlanStep() : MEPlanStep(MEPlanStepType::ChangeSpeed) {}
    MEPlanStep& Assign(const MEPlanStep& source) override;
    const char* GetTypeName() const override;
    bool Read(Parser& parser) override;
    void Write(std::ostream& out) const override;

    float mSpeed = 0.0f; // miles per hour
};

class METokenPlanStep : public MEPlanStep {
public:
    MEPlanStep& Assign(const MEPlanStep& source) override;
    const char* GetTypeName() const override;

    int32_t mLoop = 0; // 1 loop, 0 track

protected:
    using MEPlanStep::MEPlanStep;
};

class MEBeginTokenPlanStep : public METokenPlanStep {
public:
    MEBeginTokenPlanStep() : METokenPlanStep(MEPlanStepType::BeginToken) {}
};

class MEEndTokenPlanStep : public METokenPlanStep {
public:
    MEEndTokenPlanStep() : METokenPlanStep(MEPlanStepType::EndToken) {}
};

class MEBeginEscortHostagePlanStep : public MENameElementPlanStep<PlanKind::EscortHostage> {
public:
    MEBeginEscortHostagePlanStep() : MENameElementPlanStep(MEPlanStepType::BeginEscortHostage, "[None]") {}
    bool Validate() override;
};

class MEActivateTeamPlanStep : public MENameElementPlanStep<PlanKind::ActivateTeam> {
public:
    MEActivateTeamPlanStep() : MENameElementPlanStep(MEPlanStepType::ActivateTeam, "[None]") {}
    bool Validate() override;
};

class METargetActorPlanStep : public MENameElementPlanStep<PlanKind::TargetActor> {
public:
    METargetActorPlanStep() : MENameElementPlanStep(MEPlanStepType::TargetActor, "[No Name]") {}
    bool Validate() override;
};

// The zone number as decimal text.
class MEAddZonePlanStep : public MENamedPlanStep {
public:
    MEAddZonePlanStep() : MENamedPlanStep(MEPlanStepType::AddZone, "") {}
    bool Validate() override;
    PlanElement* ImportElement(PlanElement* e) override;
    void ExportElements(Plan& plan) const override;
};

class MERadioCheckInPlanStep : public MEPlanStep {
public:
    MERadioCheckInPlanStep() : MEPlanStep(MEPlanStepType::RadioCheckIn) {}
    MEPlanStep& Assign(const MEPlanStep& source) override;
    const char* GetTypeName() const override;
    bool Validate() override;
    PlanElement* ImportElement(PlanElement* e) override;
    void ExportElements(Plan& plan) const override;

    GrowArray<float> mDelays;
    float mInterval = 15.0f;
};

// The steps without data of their own: each is one element of a fixed kind, and takes any one
// element on import.
class MESimplePlanStep : public MEPlanStep {
public:
    MESimplePlanStep(int32_t type, int32_t elementKind) : MEPlanStep(type), mElementKind(elementKind) {}
    const char* GetTypeName() const override;
    PlanElement* ImportElement(PlanElement* e) override;
    void ExportElements(Plan& plan) const override;

private:
    int32_t mElementKind;
};

class MEEndEscortHostagePlanStep : public MEPlanStep {
public:
    MEEndEscortHostagePlanStep() : MEPlanStep(MEPlanStepType::EndEscortHostage) {}
    const char* GetTypeName() const override;
};

class MEUseRadioPlanStep : public MESimplePlanStep {
public:
    MEUseRadioPlanStep();
};
class MEEngageHostageOnPlanStep : public MESimplePlanStep {
public:
    MEEngageHostageOnPlanStep();
};
class MEEngageHostageOffPlanStep : public MESimplePlanStep {
public:
    MEEngageHostageOffPlanStep();
};
class MEDetonateChargePlanStep : public MESimplePlanStep {
public:
    MEDetonateChargePlanStep();
};
class MESurrenderPlanStep : public MESimplePlanStep {
public:
    MESurrenderPlanStep();
};
class MEClearZonesPlanStep : public MESimplePlanStep {
public:
    MEClearZonesPlanStep();
};
class MEPatrolZonesPlanStep : public MESimplePlanStep {
public:
    MEPatrolZonesPlanStep();
};

class MEPlayAnimationPlanStep : public MEPlanStep {
public:
    MEPlayAnimationPlanStep() : MEPlanStep(MEPlanStepType::PlayAnimation) {}
    MEPlanStep& Assign(const MEPlanStep& source) override;
    const char* GetTypeName() const override;
    bool Validate() override;
    PlanElement* ImportElement(PlanElement* e) override;
    void ExportElements(Plan& plan) const override;

    int32_t mAnimation = 0; // index into AnimationWords
    String mUnknownWord;    // a read word that no entry has, written back as read
};

class MEPlaySoundPlanStep : public MEPlanStep {
public:
    MEPlaySoundPlanStep() : MEPlanStep(MEPlanStepType::PlaySound) {}
    MEPlanStep& Assign(const MEPlanStep& source) override;
    const char* GetTypeName() const override;
    bool Validate() override;
    PlanElement* ImportElement(PlanElement* e) override;
    void ExportElements(Plan& plan) const override;

    int32_t mCue = 0; // index into VoiceCueWords, -1 for a word the table lacks
    String mUnknownWord;
};

class MEKillSelfPlanStep : public MEPlanStep {
public:
    MEKillSelfPlanStep() : MEPlanStep(MEPlanStepType::KillSelf) {}
    MEPlanStep& Assign(const MEPlanStep& source) override;
    const char* GetTypeName() const override;
    bool Validate() override;
    PlanElement* ImportElement(PlanElement* e) override;
    void ExportElements(Plan& plan) const override;

    int32_t mDeathType = 0;
};
