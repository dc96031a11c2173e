/*
 * Holds the editor form of a team plan and converts it to and from game plan elements and mission
 * text. The step list is flat: a nested game level (loop, track, hostage escort) becomes a begin
 * step, its inner steps and an end step, which ImportPlan writes and BuildGamePlan reads back
 * through one shared index. Start-location plans keep their points in a plan-map path, saved as a
 * position plus a heading in 256ths of a turn. Trigger plans add a header of name, optional flag,
 * priority and trigger lines closed by EndTriggers.
 */
#include "mission/MEPlan.h"

#include "foundation/FastSqrt.h"
#include "foundation/GameSettings.h"
#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "mission/MEPlanEditorHost.h"
#include "mission/MEPlanMap.h"
#include "mission/MEPlanSteps.h"
#include "mission/Plan.h"
#include "mission/PlanElements.h"
#include "mission/PlanText.h"
#include "mission/RulesOfEngagement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

// A sound trigger's value is its word's index here, starting at 0.
const char* const METrigger::kSoundCategoryWords[kSoundCategoryCount] = {
    "Environment", "Alarm", "BulletHit", "Combat", "Door", "Explosion", "Footstep", "Gunfire", "Speech",
};

namespace {

// Awareness and threat triggers store one more than the word's index: GloballyAware is value 2,
// DeadlyThreat value 4.
const char* const kAwarenessWords[] = {"GloballySuspicious", "GloballyAware"};
const char* const kThreatWords[] = {"SuspiciousThreat", "DistantThreat", "ImmediateThreat", "DeadlyThreat"};

int32_t FindWord(const char* const* words, int32_t count, const char* word) {
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(words[i], word) == 0)
            return i;
    return -1;
}

bool Is(const String& token, const char* word) {
    return std::strcmp(token.Text() ? token.Text() : "", word) == 0;
}

} // namespace

MEPlan::~MEPlan() {
    DeletePathPoints(mStartLocations);
}

MEPlan& MEPlan::operator=(const MEPlan& source) {
    if (this == &source)
        return *this;
    // Each step is rebuilt from its type by NewPlanStep and then assigned from the source, so the
    // two plans never share a step; a type that gives no step is left out.
    for (const auto& step : source.mSteps)
        if (MEPlanStep* copy = ClonePlanStep(*step))
            mSteps.emplace_back(copy);
    mInitialSpeed = source.mInitialSpeed;
    mInitialMode = source.mInitialMode;
    mHidden = source.mHidden;
    mSavedHidden = source.mSavedHidden;
    mStartLocationsPlan = source.mStartLocationsPlan;
    CopyPath(mStartLocations, source.mStartLocations);
    mTriggerPlan = source.mTriggerPlan;
    mRemoveSamePriorityTriggers = source.mRemoveSamePriorityTriggers;
    mName = source.mName;
    mPriority = source.mPriority;
    // The old triggers go first; each source trigger is cloned, and kinds outside Awareness to
    // Sound are left out.
    mTriggers.clear();
    for (const auto& trigger : source.mTriggers)
        if (METrigger* copy = CloneTrigger(*trigger))
            mTriggers.emplace_back(copy);
    return *this;
}

MEPlanStep* MEPlan::ClonePlanStep(const MEPlanStep& step) {
    // Null when NewPlanStep makes no step for the type; the caller then owns nothing.
    MEPlanStep* copy = NewPlanStep(step.mType);
    if (copy)
        copy->Assign(step);
    return copy;
}

METrigger* MEPlan::CloneTrigger(const METrigger& trigger) {
    // Relies on the kinds Awareness to Sound being consecutive in the enum; any other kind yields
    // null.
    if (trigger.mKind < METrigger::Awareness || trigger.mKind > METrigger::Sound)
        return nullptr;
    return new METrigger(trigger);
}

void MEPlan::ClearTriggers() {
    mTriggers.clear();
    mTriggers.shrink_to_fit();
}

MEPlanStep* MEPlan::FindEndToken() const {
    for (const auto& step : mSteps)
        if (step->mType == MEPlanStepType::EndToken)
            return step.get();
    return nullptr;
}

bool MEPlan::InsertStep(MEPlanStep* step, int32_t position) {
    if (!step)
        return false;
    // Widened so the size compares with position without narrowing; with three steps, 2 inserts
    // before the last and 3 returns false.
    const auto count = static_cast<int64_t>(mSteps.size());
    // Only the true paths hand ownership of the step to mSteps.
    if (position == -1)
        mSteps.emplace_back(step);
    else if (position < 0)
        mSteps.emplace(mSteps.begin(), step);
    else if (position < count)
        mSteps.emplace(mSteps.begin() + position, step);
    else
        return false;
    return true;
}

void MEPlan::RemoveStep(MEPlanStep* step) {
    // Matched by address; erasing the unique_ptr deletes the step, so the caller must not use or
    // delete it afterwards. A step not in this plan is left alone.
    const auto found =
        std::find_if(mSteps.begin(), mSteps.end(), [step](const auto& s) { return s.get() == step; });
    if (found != mSteps.end())
        mSteps.erase(found);
}

bool MEPlan::SetName(const char* name) {
    return PlanText::SetWritableName(mName, name);
}

// ---- Visibility ---------------------------------------------------------------------------

void MEPlan::Hide() {
    // A start-location plan hides its point markers, their connectors and direction models itself
    // and records the state on each point; any other plan leaves hiding to its steps.
    if (mStartLocationsPlan) {
        for (MEPlanMapPoint* p : mStartLocations) {
            p->mMarker.mModel->mHidden = true;
            for (auto& connector : p->mConnectors)
                connector->mModel->mHidden = true;
            if (p->mDirectionModel)
                p->mDirectionModel->mHidden = true;
            p->mHiddenState = true;
        }
    } else {
        for (auto& step : mSteps)
            step->Hide();
    }
    mHidden = true;
}

void MEPlan::Show() {
    // Connectors always come back, but a point's marker stays hidden while mKeepHidden is set, and
    // direction models are left as they are.
    if (mStartLocationsPlan) {
        for (MEPlanMapPoint* p : mStartLocations) {
            for (auto& connector : p->mConnectors)
                connector->mModel->mHidden = false;
            if (!p->mKeepHidden)
                p->mMarker.mModel->mHidden = false;
        }
    } else {
        for (auto& step : mSteps)
            step->Show();
    }
    mHidden = false;
}

void MEPlan::SaveVisibilityAndHide() {
    mSavedHidden = mHidden;
    Hide();
}

void MEPlan::RestoreVisibility() {
    // SaveVisibilityAndHide has already hidden the plan, so a saved hidden state needs only the
    // flag; Show runs only for a plan that was visible.
    mHidden = mSavedHidden;
    if (!mHidden)
        Show();
}

bool MEPlan::Validate() {
    MEPlanEditorHost* host = CurrentPlanEditorHost();
    // Every check runs even after a failure, so each problem reaches the error list in one pass;
    // without a host the result is still false.
    bool valid = true;
    if (mStartLocationsPlan && mStartLocations.empty()) {
        if (host)
            host->AddValidationError("Error: No starting locations.");
        valid = false;
    }
    for (auto& step : mSteps)
        if (!step->Validate())
            valid = false;
    if (mTriggerPlan && mTriggers.empty()) {
        String line("Error: Trigger Plan: ");
        line += mName;
        line += " has no triggers.";
        if (host)
            host->AddValidationError(line);
        valid = false;
    }
    // Checked here because LoadTriggers sets the name directly, without SetName.
    if (mTriggerPlan && !PlanText::IsWritableName(mName.Text() ? mName.Text() : "")) {
        String line("Error: Trigger Plan: ");
        line += mName;
        line += " holds a double quote or a line break.";
        if (host)
            host->AddValidationError(line);
        valid = false;
    }
    return valid;
}

int32_t MEPlan::FillStepList(MEPlanStepList* list) const {
    if (list)
        for (const auto& step : mSteps)
            list->AppendItem(step->GetTypeName(), step.get());
    return static_cast<int32_t>(mSteps.size());
}

void MEPlan::SetIconScale(const Vector3& scale, float iconWidth) {
    for (MEPlanMapPoint* p : mStartLocations)
        p->mMarker.mModel->mScale = scale;
    for (auto& step : mSteps)
        step->SetIconScale(scale, iconWidth);
}

// ---- Start locations ----------------------------------------------------------------------

int32_t MEPlan::StartLocationHeading(const Quaternion& rotation) {
    Vector3 v;
    // The game's forward vector, turned by the rotation, gives the direction whose angle on the
    // floor becomes the heading.
    rotation.Rotate(v, GameSettings::Instance().mForwardVector);
    const float r = FastSqrt(v.x * v.x + v.z * v.z);
    // A marker turned to face straight up or down has no heading on the floor.
    if (!(r > 0.0f))
        return 0;
    // The fast square root can leave the ratio just outside [-1, 1].
    const float c = std::clamp(v.z / r, -1.0f, 1.0f);
    // Example: v = (1, 0, 0) gives r = 1, c = 0, a = π/2 and heading 64; v = (-1, 0, 0) gives
    // angle 2π − π/2 and heading 192.
    const float a = std::acos(c);
    const float angle = v.x >= 0.0f ? a : 6.28318530718f - a;
    const long heading = std::lround(angle * kRadiansToHeading);
    // An angle just under a full turn rounds to 256, which the wrap turns into 0.
    return static_cast<int32_t>(((heading % 256) + 256) % 256);
}

bool MEPlan::SaveStartLocations(std::ostream& out) const {
    // One line per point: x, y and z, then the heading taken from the marker model's rotation, so
    // the saved heading is the one shown on the map.
    out << mStartLocations.size() << "\t// Number Starting Locations\n";
    for (const MEPlanMapPoint* p : mStartLocations) {
        out << '\t';
        PlanText::WriteFloat(out, p->mPosition.x);
        out << ' ';
        PlanText::WriteFloat(out, p->mPosition.y);
        out << ' ';
        PlanText::WriteFloat(out, p->mPosition.z);
        out << ' ' << StartLocationHeading(p->mMarker.mModel->mRotation) << '\n';
    }
    return true;
}

bool MEPlan::LoadStartLocations(Parser& parser) {
    try {
        String token;
        parser.ReadToken(token);
        const int32_t count = ParseInt(token.Text());
        // A negative count fails; a zero count succeeds without touching the plan map or the
        // visibility.
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        MEPlanMap* planMap = CurrentPlanMap();
        if (planMap) {
            // The plan map appends each inserted point to mStartLocations as an unlinked point
            // with the start-location icon; without a plan map the records are still read, but no
            // points are made.
            planMap->SetCurrentPath(&mStartLocations);
            planMap->SetPointMode(MEPlanMap::UnlinkedPoints);
            planMap->UseStartLocationIcon();
        }
        // Record by record, so a count larger than the file holds ends at the end of input.
        for (int32_t i = 0; i < count; ++i) {
            const Vector3 position = PlanText::ReadVector3(parser);
            parser.ReadToken(token);
            // Example: 64 becomes π/2 radians below, and -1 wraps to 255 first.
            const int32_t heading = ParseInt(token.Text());
            // Whole turns dropped first, so the angle stays exact for any stored number.
            const float angle = static_cast<float>(((heading % 256) + 256) % 256) * kHeadingToRadians;
            if (planMap)
                planMap->InsertPoint(position, angle, false);
        }
        Hide();
        return true;
    } catch (const Parser::ReadException&) {
        Log() << "MEPlan: LoadStartLocations: Problem parsing file" << '\n';
        Log().Emit();
        return false;
    }
}

// ---- Trigger-plan header ------------------------------------------------------------------

void MEPlan::SaveTriggers(std::ostream& out) const {
    // The lines come in the order LoadTriggers expects: Name, the optional flag, Priority, the
    // triggers, then EndTriggers.
    out << "Name ";
    PlanText::WriteName(out, mName);
    out << '\n';
    if (mRemoveSamePriorityTriggers)
        out << "RemoveSamePriorityTriggers\n";
    out << "Priority " << mPriority << '\n';
    for (const auto& trigger : mTriggers) {
        const int32_t v = trigger->mValue;
        switch (trigger->mKind) {
        case METrigger::Awareness:
            // A value outside a word table writes no line; example: threat value 3 writes Trigger
            // ImmediateThreat.
            if (v >= 1 && v <= 2)
                out << "Trigger " << kAwarenessWords[v - 1] << '\n';
            break;
        case METrigger::Threat:
            if (v >= 1 && v <= 4)
                out << "Trigger " << kThreatWords[v - 1] << '\n';
            break;
        case METrigger::Time:
            out << "Trigger Time ";
            PlanText::WriteFloat(out, trigger->mSeconds);
            out << '\n';
            break;
        case METrigger::Zone:
            out << "Trigger ThreatInZone " << v << '\n';
            break;
        case METrigger::Sound:
            if (v >= 0 && v < METrigger::kSoundCategoryCount)
                out << "Trigger Sound " << METrigger::kSoundCategoryWords[v] << '\n';
            break;
        default:
            break;
        }
    }
    out << "EndTriggers\n";
}

bool MEPlan::LoadTriggers(Parser& parser) {
    String token;
    parser.ReadToken(token);
    // Name and RemoveSamePriorityTriggers are each optional but must come in this order before
    // Priority; without Name the current name stays.
    if (Is(token, "Name")) {
        parser.ReadToken(mName);
        parser.ReadToken(token);
    }
    if (Is(token, "RemoveSamePriorityTriggers")) {
        mRemoveSamePriorityTriggers = true;
        parser.ReadToken(token);
    }
    if (!Is(token, "Priority"))
        return false;
    parser.ReadToken(token);
    mPriority = ParseInt(token.Text());
    if (mPriority < 0)
        return false;
    for (;;) {
        parser.ReadToken(token);
        // Succeeds only when at least one trigger is held, counting any the plan held before this
        // call.
        if (Is(token, "EndTriggers"))
            return !mTriggers.empty();
        if (!Is(token, "Trigger"))
            return false;
        parser.ReadToken(token);
        const char* word = token.Text() ? token.Text() : "";
        // The word is tried as an awareness word, then a threat word, then a keyword with one
        // argument; an unknown word or sound category adds nothing, and reading goes on.
        if (const int32_t a = FindWord(kAwarenessWords, 2, word); a >= 0) {
            mTriggers.push_back(std::make_unique<AwarenessTrigger>(a + 1));
        } else if (const int32_t t = FindWord(kThreatWords, 4, word); t >= 0) {
            mTriggers.push_back(std::make_unique<ThreatTrigger>(t + 1));
        } else if (Is(token, "Time")) {
            parser.ReadToken(token);
            mTriggers.push_back(std::make_unique<TimeTrigger>(ParseFloat(token.Text())));
        } else if (Is(token, "ThreatInZone")) {
            parser.ReadToken(token);
            mTriggers.push_back(std::make_unique<ZoneTrigger>(ParseInt(token.Text())));
        } else if (Is(token, "Sound")) {
            parser.ReadToken(token);
            const int32_t s = FindWord(METrigger::kSoundCategoryWords, METrigger::kSoundCategoryCount,
                                       token.Text() ? token.Text() : "");
            if (s >= 0)
                mTriggers.push_back(std::make_unique<SoundTrigger>(s));
        }
    }
}

// ---- Conversion to and from game plans ----------------------------------------------------

void MEPlan::ImportPlan(const Plan& gamePlan, bool takeInitialRules) {
    PlanElement* e = gamePlan.Head();
    // Only a top-level plan that is not a trigger plan turns a leading rules-of-engagement element
    // into its initial mode and speed; the temporary step is not added, and ImportElement returns
    // the element to continue from.
    if (takeInitialRules && !mTriggerPlan && e && e->mKind == PlanKind::ROE) {
        MEChangeROEPlanStep initial;
        e = initial.ImportElement(e);
        mInitialMode = initial.mMode;
        mInitialSpeed = initial.mSpeed;
    }
    // Hands the new step to mSteps and returns it, so the import call can follow in one
    // expression.
    auto add = [this](MEPlanStep* step) {
        mSteps.emplace_back(step);
        return step;
    };
    while (e) {
        switch (e->mKind) {
        case PlanKind::MoveTo:
        case PlanKind::Defend:
        case PlanKind::Snipe:
        case PlanKind::Cover:
        case PlanKind::GrenadeRoom:
        case PlanKind::SetBreachingCharge: {
            auto* path = static_cast<MEPatrolPathPlanStep*>(add(new MEPatrolPathPlanStep));
            // The path step takes the element and returns the one to continue from; mTriggerPlan
            // passes on whether this is a trigger plan.
            e = path->AddWaypointFromElement(e, mTriggerPlan);
            break;
        }
        case PlanKind::PlanLoop:
        case PlanKind::PlanTrack: {
            // PlanLoop gives 1 and PlanTrack 0, stored on both the begin and the end step;
            // BuildGamePlan reads it from the begin step to choose the level.
            const int32_t loop = e->mKind == PlanKind::PlanLoop ? 1 : 0;
            static_cast<METokenPlanStep*>(add(new MEBeginTokenPlanStep))->mLoop = loop;
            // Nested levels pass false, so only the top level can yield initial rules.
            ImportPlan(*NestedPlan(*e), false);
            static_cast<METokenPlanStep*>(add(new MEEndTokenPlanStep))->mLoop = loop;
            e = e->mNext;
            break;
        }
        case PlanKind::EscortHostage:
            add(new MEBeginEscortHostagePlanStep)->ImportElement(e);
            // The escort's own plan supplies the inner steps; the element itself is then passed by
            // mNext.
            ImportPlan(static_cast<const EscortHostage&>(*e).mPlan, false);
            add(new MEEndEscortHostagePlanStep);
            e = e->mNext;
            break;
        case PlanKind::ROE:
            e = add(new MEChangeROEPlanStep)->ImportElement(e);
            break;
        case PlanKind::SearchAndDestroy:
            e = add(new MESearchAndDestroyPlanStep)->ImportElement(e);
            break;
        case PlanKind::ManipulateObject:
            e = add(new MEManipulateObjectPlanStep)->ImportElement(e);
            break;
        case PlanKind::ActivateTeam:
            e = add(new MEActivateTeamPlanStep)->ImportElement(e);
            break;
        case PlanKind::TargetActor:
            e = add(new METargetActorPlanStep)->ImportElement(e);
            break;
        case PlanKind::AddZone:
            e = add(new MEAddZonePlanStep)->ImportElement(e);
            break;
        case PlanKind::RadioCheckIn:
            e = add(new MERadioCheckInPlanStep)->ImportElement(e);
            break;
        case PlanKind::PlayAnimation:
            e = add(new MEPlayAnimationPlanStep)->ImportElement(e);
            break;
        case PlanKind::PlaySound:
            e = add(new MEPlaySoundPlanStep)->ImportElement(e);
            break;
        case PlanKind::KillSelf:
            e = add(new MEKillSelfPlanStep)->ImportElement(e);
            break;
        case PlanKind::GuardSpot:
        case PlanKind::Wait:
            e = add(new MEGuardSpotPlanStep)->ImportElement(e);
            break;
        case PlanKind::UseRadio:
            e = add(new MEUseRadioPlanStep)->ImportElement(e);
            break;
        case PlanKind::Surrender:
            e = add(new MESurrenderPlanStep)->ImportElement(e);
            break;
        case PlanKind::EngageHostagesOn:
            e = add(new MEEngageHostageOnPlanStep)->ImportElement(e);
            break;
        case PlanKind::EngageHostagesOff:
            e = add(new MEEngageHostageOffPlanStep)->ImportElement(e);
            break;
        case PlanKind::DetonateBreachingCharge:
            e = add(new MEDetonateChargePlanStep)->ImportElement(e);
            break;
        case PlanKind::ClearZones:
            e = add(new MEClearZonesPlanStep)->ImportElement(e);
            break;
        case PlanKind::PatrolZones:
            e = add(new MEPatrolZonesPlanStep)->ImportElement(e);
            break;
        default:
            // No step stands for it (WaitFor, Sleep, BreachDoor, ...): dropped.
            e = e->mNext;
            break;
        }
    }
}

// step is shared by every recursion level. Example: [A, Begin, B, End, C] exports A, appends a
// level holding B that returns at index 3, and the caller then steps past End and exports C.
void MEPlan::BuildGamePlan(std::size_t& step, Plan& target) const {
    while (step < mSteps.size()) {
        const MEPlanStep& s = *mSteps[step];
        switch (s.mType) {
        case MEPlanStepType::BeginToken: {
            // mLoop 1 makes a PlanLoop, any other value a PlanTrack.
            PlanElement* level = static_cast<const METokenPlanStep&>(s).mLoop == 1
                                     ? static_cast<PlanElement*>(new PlanLoop)
                                     : new PlanTrack;
            target.Append(level);
            ++step;
            BuildGamePlan(step, *NestedPlan(*level));
            break;
        }
        case MEPlanStepType::BeginEscortHostage:
            // The begin step exports its element, and the inner steps go into the nested plan of
            // whichever element was appended last.
            s.ExportElements(target);
            ++step;
            BuildGamePlan(step, *NestedPlan(*target.Tail()));
            break;
        case MEPlanStepType::EndToken:
        case MEPlanStepType::EndEscortHostage:
            return;
        default:
            s.ExportElements(target);
            break;
        }
        // Also steps over the end step at which a nested level returned.
        ++step;
    }
}

void MEPlan::SavePlan(std::ostream& out, bool withInitialRules) const {
    Plan gamePlan;
    // The initial rules go first, as the head element, which is where ImportPlan looks for them.
    if (withInitialRules) {
        MEChangeROEPlanStep initial;
        initial.mMode = mInitialMode;
        initial.mSpeed = mInitialSpeed;
        initial.ExportElements(gamePlan);
    }
    std::size_t step = 0;
    BuildGamePlan(step, gamePlan);
    gamePlan.Save(out, false);
}
