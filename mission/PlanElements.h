/*
 * Declares one class per element kind that the editor handles. Each constructor fixes the kind,
 * and each class holds the fields that WritePlanElement writes for that kind. Loops, tracks,
 * escorts and groups own a nested Plan, so a plan forms a tree that Plan's destructor frees. Code
 * holding a PlanElement picks the concrete class by mKind and casts to it, so each class must keep
 * the kind its constructor gives. ElementPosition and NestedPlan reach a position or nested plan
 * without that switch.
 */
#pragma once

#include "foundation/GrowArray.h"
#include "foundation/String.h"
#include "foundation/maths/Vector3.h"
#include "mission/Plan.h"
#include "mission/PlanElement.h"
#include "mission/PlanVocabulary.h"

class SimLevel;

// The element kinds that the editor reads, writes or builds, each named by its keyword. The
// integer values of Defend, Snipe, Cover, GrenadeRoom and BreachDoor are carried through unread.

class MoveTo : public PlanElement {
public:
    // mLevel is kept only in memory; WritePlanElement writes the position and then mHidden as 1 or
    // 0.
    MoveTo() : PlanElement(PlanKind::MoveTo) {}
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    SimLevel* mLevel = nullptr;
    bool mHidden = false;
};

class WaitFor : public PlanElement {
public:
    WaitFor() : PlanElement(PlanKind::WaitFor) {}
    // Stays -1 until set and is written as a plain integer after the keyword.
    int32_t mValue = -1;
};

class ROE : public PlanElement {
public:
    ROE() : PlanElement(PlanKind::ROE) {}
    // Written by WriteWord, so it is bare unless it would not read back as one token.
    String mWord;
};

class PlanLoop : public PlanElement {
public:
    PlanLoop() : PlanElement(PlanKind::PlanLoop) {}
    // Written between the keyword line and EndLoop, each element led by a tab.
    Plan mPlan;
};

class PlanTrack : public PlanElement {
public:
    PlanTrack() : PlanElement(PlanKind::PlanTrack) {}
    Plan mPlan;
};

class PlanGroup : public PlanElement {
public:
    // A group takes kind 0, which has no case in WritePlanElement, so neither the group nor its
    // elements are written.
    PlanGroup() : PlanElement(PlanKind::PlanElement) {}
    Plan mPlan;
};

class Sleep : public PlanElement {
public:
    Sleep() : PlanElement(PlanKind::Sleep) {}
};

class SearchAndDestroy : public PlanElement {
public:
    SearchAndDestroy() : PlanElement(PlanKind::SearchAndDestroy) {}
    String mName;
};

class Defend : public PlanElement {
public:
    Defend() : PlanElement(PlanKind::Defend) {}
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mValue = -1;
};

class Snipe : public PlanElement {
public:
    Snipe() : PlanElement(PlanKind::Snipe) {}
    // Written before the position, each as three numbers.
    Vector3 mTarget{0.0f, 0.0f, 0.0f};
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mValue = -1;
};

class Cover : public PlanElement {
public:
    Cover() : PlanElement(PlanKind::Cover) {}
    Vector3 mTarget{0.0f, 0.0f, 0.0f};
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mValue = -1;
};

class GrenadeRoom : public PlanElement {
public:
    GrenadeRoom() : PlanElement(PlanKind::GrenadeRoom) {}
    // Written in the order word, value, position.
    String mWord;
    int32_t mValue = -1;
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
};

class BreachDoor : public PlanElement {
public:
    BreachDoor() : PlanElement(PlanKind::BreachDoor) {}
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mValue = -1;
};

class SetBreachingCharge : public PlanElement {
public:
    SetBreachingCharge() : PlanElement(PlanKind::SetBreachingCharge) {}
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
};

class DetonateBreachingCharge : public PlanElement {
public:
    DetonateBreachingCharge() : PlanElement(PlanKind::DetonateBreachingCharge) {}
};

class ActivateTeam : public PlanElement {
public:
    ActivateTeam() : PlanElement(PlanKind::ActivateTeam) {}
    String mName;
};

class Wait : public PlanElement {
public:
    Wait() : PlanElement(PlanKind::Wait) {}
    // Wait has no case in WritePlanElement, so this 2.5-second default is not written by it.
    float mSeconds = 2.5f;
};

class RadioCheckIn : public PlanElement {
public:
    RadioCheckIn() : PlanElement(PlanKind::RadioCheckIn) {}
    // Written after the delays; mCurrentDelay is not written at all.
    float mInterval = 0.0f;
    float mCurrentDelay = 0.0f;
    // Written as its count and then each delay, 64 to a line.
    GrowArray<float> mDelays;
};

class UseRadio : public PlanElement {
public:
    UseRadio() : PlanElement(PlanKind::UseRadio) {}
};

class Surrender : public PlanElement {
public:
    Surrender() : PlanElement(PlanKind::Surrender) {}
};

class EscortHostage : public PlanElement {
public:
    EscortHostage() : PlanElement(PlanKind::EscortHostage) {}
    String mName;
    // Written after the name, between tab-led BeginPlan and EndPlan lines.
    Plan mPlan;
};

class EngageHostagesOn : public PlanElement {
public:
    EngageHostagesOn() : PlanElement(PlanKind::EngageHostagesOn) {}
};

class EngageHostagesOff : public PlanElement {
public:
    EngageHostagesOff() : PlanElement(PlanKind::EngageHostagesOff) {}
};

class TargetActor : public PlanElement {
public:
    TargetActor() : PlanElement(PlanKind::TargetActor) {}
    String mName;
};

class ManipulateObject : public PlanElement {
public:
    ManipulateObject() : PlanElement(PlanKind::ManipulateObject) {}
    String mName;
};

class AddZone : public PlanElement {
public:
    AddZone() : PlanElement(PlanKind::AddZone) {}
    int32_t mZone = -1;
};

class ClearZones : public PlanElement {
public:
    ClearZones() : PlanElement(PlanKind::ClearZones) {}
};

class PatrolZones : public PlanElement {
public:
    PatrolZones() : PlanElement(PlanKind::PatrolZones) {}
};

// mWord keeps a word that was read but is in no table, so that saving writes it back as read.
class PlayAnimation : public PlanElement {
public:
    PlayAnimation() : PlanElement(PlanKind::PlayAnimation) {}
    // Neither -1 nor the code of the table's last entry has a word, so for these the writer falls
    // back to mWord.
    int32_t mCode = -1;
    String mWord;
};

class PlaySound : public PlanElement {
public:
    PlaySound() : PlanElement(PlanKind::PlaySound) {}
    // An index into VoiceCueWords; outside 0 to 64 the writer falls back to mWord.
    int32_t mCue = -1;
    String mWord;
};

class GuardSpot : public PlanElement {
public:
    GuardSpot() : PlanElement(PlanKind::GuardSpot) {}
    // Written after the literal word plus, with the crouch flag as 1 or 0.
    float mSeconds = 0.0f;
    bool mCrouch = false;
};

class KillSelf : public PlanElement {
public:
    KillSelf() : PlanElement(PlanKind::KillSelf) {}
    // An index into DeathTypeWords; outside 0 to 11 it is written as the first word.
    int32_t mType = -1;
};

// The position of an element that stands at one, or null.
Vector3* ElementPosition(PlanElement& element);
// The nested plan of a loop, track, escort or group, or null.
Plan* NestedPlan(PlanElement& element);
const Plan* NestedPlan(const PlanElement& element);
