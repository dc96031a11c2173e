/*
 * Holds one team of the mission: its name, kind, flags, member indices into the owner's
 * characters, and a list of plans. The constructor adds a start-locations plan and then a default
 * plan, and trigger plans follow them. Calls on the "current plan" go to the plan at mCurrentPlan
 * and do nothing, or return null or false, when that index is out of range. Loading reads the
 * default plan and then BeginTriggerPlan blocks up to EndTeamPlan, and saving writes the same
 * shape. Validation adds lines through the current editor host and then inserts heading lines
 * above each group of problems.
 */
#include "mission/METeamMissionData.h"

#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "mission/MECharacterData.h"
#include "mission/MEPlan.h"
#include "mission/MEPlanEditorHost.h"
#include "mission/Plan.h"
#include "mission/PlanText.h"
#include "mission/RulesOfEngagement.h"

#include <cstring>
#include <ostream>

namespace {

// Ordered TeamMember, Hostage, Terrorist; TeamTypeWord indexes it directly.
const char* const kTypeWords[3] = {"TeamMember", "Hostage", "Terrorist"};

// Inserting at a recorded place puts a heading above problems that were added after that place was
// taken. Without a host this does nothing.
void InsertLine(int32_t place, const String& line, bool problem) {
    if (MEPlanEditorHost* host = CurrentPlanEditorHost())
        host->InsertValidationLine(place, line, problem);
}

// Without a host every recorded place is 0.
int32_t LineCount() {
    MEPlanEditorHost* host = CurrentPlanEditorHost();
    return host ? host->GetValidationLineCount() : 0;
}

} // namespace

// A null word counts as empty. Any word that is not matched, such as "Hostage", "Hostage Teams" or
// "", gives Hostage. "Terrorist Teams" is GetTypeLabel's text for terrorist teams.
int32_t TeamTypeFromName(const char* word) {
    const char* w = word ? word : "";
    if (std::strcmp(w, "TeamMember") == 0)
        return METeamMissionData::TeamMember;
    if (std::strcmp(w, "Terrorist") == 0 || std::strcmp(w, "Terrorist Teams") == 0)
        return METeamMissionData::Terrorist;
    return METeamMissionData::Hostage;
}

// Every kind other than TeamMember and Hostage is written as "Terrorist", so the three kinds read
// back unchanged through TeamTypeFromName.
const char* TeamTypeWord(int32_t kind) {
    if (kind == METeamMissionData::TeamMember)
        return kTypeWords[0];
    return kind == METeamMissionData::Hostage ? kTypeWords[1] : kTypeWords[2];
}

METeamMissionData::METeamMissionData() {
    mMembers.SetGrowStep(1);
    // The start-locations plan must come before the default plan, because loading, saving and
    // SetDefaultRulesOfEngagement reach them by fixed index.
    AddStartLocationsPlan();
    AddDefaultPlan();
}

METeamMissionData::~METeamMissionData() = default;

void METeamMissionData::AddStartLocationsPlan() {
    MEPlan* plan = AddPlan();
    plan->mStartLocationsPlan = true;
    plan->mName = "Start Locations";
}

void METeamMissionData::AddDefaultPlan() {
    AddPlan()->mName = "Default";
}

// Every plan is copied into a new MEPlan, so the two teams never share plan objects. Members and
// owner are left as they were.
METeamMissionData& METeamMissionData::operator=(const METeamMissionData& other) {
    if (this == &other)
        return *this;
    mLocalizedName = other.mLocalizedName;
    mDescription = other.mDescription;
    mName = other.mName;
    mKind = other.mKind;
    mStartsActive = other.mStartsActive;
    mIsLocationKnown = other.mIsLocationKnown;
    mIsIconShown = other.mIsIconShown;
    mCurrentPlan = other.mCurrentPlan;
    mPlans.clear();
    for (const auto& plan : other.mPlans) {
        auto copy = std::make_unique<MEPlan>();
        *copy = *plan;
        mPlans.push_back(std::move(copy));
    }
    return *this;
}

MEPlan* METeamMissionData::AddPlan() {
    mPlans.push_back(std::make_unique<MEPlan>());
    return mPlans.back().get();
}

MEPlan* METeamMissionData::AddTriggerPlan() {
    MEPlan* plan = AddPlan();
    plan->mTriggerPlan = true;
    // A new trigger plan starts with no triggers.
    plan->ClearTriggers();
    return plan;
}

// An index out of range is ignored. The plans after the deleted one move down by one, so a stored
// index such as mCurrentPlan may then name a different plan.
void METeamMissionData::DeletePlan(int32_t index) {
    if (index >= 0 && index < GetPlanCount())
        mPlans.erase(mPlans.begin() + index);
}

MEPlan* METeamMissionData::GetPlan(int32_t index) const {
    return index >= 0 && index < GetPlanCount() ? mPlans[static_cast<std::size_t>(index)].get() : nullptr;
}

// Terrorist teams start their default plan in Investigate mode, and every other kind starts in
// Hostage mode.
void METeamMissionData::SetDefaultRulesOfEngagement() {
    if (MEPlan* plan = GetPlan(kDefaultPlan))
        plan->mInitialMode = mKind == Terrorist ? RulesOfEngagement::Investigate : RulesOfEngagement::Hostage;
}

// n indexes mMembers, whose entries are passed to the owner's GetCharacter. The result is null
// without an owner or when n is out of range.
MECharacterData* METeamMissionData::GetMember(int32_t n) const {
    if (!mOwner || n < 0 || n >= mMembers.Count())
        return nullptr;
    return mOwner->GetCharacter(mMembers[n]);
}

String METeamMissionData::GetTypeLabel() const {
    return String(mKind == Terrorist ? "Terrorist Teams" : "Hostage Teams");
}

// ---- Current plan -------------------------------------------------------------------------

MEPlanStep* METeamMissionData::FindCurrentPlanEndToken() const {
    MEPlan* plan = GetPlan(mCurrentPlan);
    return plan ? plan->FindEndToken() : nullptr;
}

bool METeamMissionData::InsertStepInCurrentPlan(MEPlanStep* step, int32_t position) {
    MEPlan* plan = GetPlan(mCurrentPlan);
    return plan && plan->InsertStep(step, position);
}

void METeamMissionData::RemoveStepFromCurrentPlan(MEPlanStep* step) {
    if (MEPlan* plan = GetPlan(mCurrentPlan))
        plan->RemoveStep(step);
}

void METeamMissionData::FillCurrentPlanList(MEPlanStepList* list) const {
    if (MEPlan* plan = GetPlan(mCurrentPlan))
        plan->FillStepList(list);
}

// ---- Visibility ---------------------------------------------------------------------------

void METeamMissionData::ShowPlan(int32_t index) {
    if (MEPlan* plan = GetPlan(index))
        plan->Show();
}

void METeamMissionData::HidePlan(int32_t index) {
    if (MEPlan* plan = GetPlan(index))
        plan->Hide();
}

bool METeamMissionData::IsPlanHidden(int32_t index) const {
    MEPlan* plan = GetPlan(index);
    return plan && plan->mHidden;
}

// Brings the scene in line with the hidden state that the current plan reports.
void METeamMissionData::UpdateCurrentPlanVisibility() {
    if (IsCurrentPlanHidden())
        HideCurrentPlan();
    else
        ShowCurrentPlan();
}

// Each plan keeps its own saved state, which RestoreVisibility then puts back.
void METeamMissionData::SaveVisibilityAndHide() {
    for (auto& plan : mPlans)
        plan->SaveVisibilityAndHide();
}

void METeamMissionData::RestoreVisibility() {
    for (auto& plan : mPlans)
        plan->RestoreVisibility();
}

void METeamMissionData::SetIconScale(const Vector3& scale, float iconWidth) {
    for (auto& plan : mPlans)
        plan->SetIconScale(scale, iconWidth);
}

// ---- Reading and writing ------------------------------------------------------------------

bool METeamMissionData::ReadFlags(Parser& parser) {
    // Reads the three flags in the order that Write puts them. Any nonzero integer is true.
    String token;
    parser.ReadToken(token);
    mStartsActive = ParseInt(token.Text()) != 0;
    parser.ReadToken(token);
    mIsLocationKnown = ParseInt(token.Text()) != 0;
    parser.ReadToken(token);
    mIsIconShown = ParseInt(token.Text()) != 0;
    return true;
}

bool METeamMissionData::LoadStartLocations(Parser& parser) {
    // Relies on the constructor having created the start-locations plan.
    return mPlans[kStartLocationsPlan]->LoadStartLocations(parser);
}

bool METeamMissionData::SaveStartLocations(std::ostream& out) const {
    return mPlans[kStartLocationsPlan]->SaveStartLocations(out);
}

bool METeamMissionData::LoadTeamPlan(Parser& parser) {
    try {
        {
            // The inner block ends gamePlan before any trigger plan is read. The imported default
            // plan is marked as not a trigger plan.
            Plan gamePlan;
            if (!gamePlan.Load(parser, false)) {
                Log() << "METeamMissionData: Error loading default plan for team:" << mName << '\n';
                Log().Emit();
                return false;
            }
            MEPlan& defaultPlan = *mPlans[kDefaultPlan];
            defaultPlan.mTriggerPlan = false;
            defaultPlan.ImportPlan(gamePlan, true);
        }
        String token;
        parser.ReadToken(token);
        // Each BeginTriggerPlan adds one trigger plan, and the token after the last block must be
        // EndTeamPlan. For example, two Begin/EndTriggerPlan blocks followed by EndTeamPlan add
        // two plans and return true.
        while (token == "BeginTriggerPlan") {
            if (!LoadTriggerPlan(parser)) {
                Log() << "METeamMissionData: Error loading trigger plan for team: " << mName << '\n';
                Log().Emit();
                return false;
            }
            parser.ReadToken(token);
        }
        return token == "EndTeamPlan";
    } catch (const Parser::ReadException&) {
        Log() << "METeamMissionData: LoadTeamPlan: Problem parsing file" << '\n';
        Log().Emit();
        return false;
    }
}

bool METeamMissionData::LoadTriggerPlan(Parser& parser) {
    // The plan is appended first, so its index is the last one. Each failure while reading
    // triggers or steps deletes it again, and exceptions are rethrown after that deletion.
    MEPlan* plan = AddPlan();
    plan->mTriggerPlan = true;
    const int32_t index = GetPlanCount() - 1;
    bool triggersRead = false;
    try {
        triggersRead = plan->LoadTriggers(parser);
    } catch (...) {
        DeletePlan(index);
        throw;
    }
    if (!triggersRead) {
        DeletePlan(index);
        return false;
    }
    Plan gamePlan;
    bool planRead = false;
    try {
        planRead = gamePlan.Load(parser, false);
    } catch (...) {
        DeletePlan(index);
        throw;
    }
    if (!planRead) {
        Log() << "TEAMMISSIONDATA:: LoadTriggerPlan: Error loading trigger plan. " << '\n';
        Log().Emit();
        DeletePlan(index);
        return false;
    }
    String token;
    parser.ReadToken(token);
    if (token != "EndTriggerPlan") {
        Log() << "TeamMissionData: LoadTriggerPlan: End Trigger plan not found. " << '\n';
        Log().Emit();
        return false;
    }
    // Steps are imported only after the closing token has been seen.
    plan->ImportPlan(gamePlan, true);
    return true;
}

// Writes only the team header. The plans go through SaveTeamPlan, and the kind word reads back
// through TeamTypeFromName.
bool METeamMissionData::Write(std::ostream& out) const {
    PlanText::WriteName(out, mName);
    out << "\t// Team Name\n";
    out << TeamTypeWord(mKind) << "\t// Team Type\n";
    out << (mStartsActive ? 1 : 0) << "\t// Starts Active\n";
    out << (mIsLocationKnown ? 1 : 0) << "\t// Is Location Known?\n";
    out << (mIsIconShown ? 1 : 0) << "\t// Is Icon Shown?\n";
    out << '\n';
    return true;
}

bool METeamMissionData::SaveTeamPlan(std::ostream& out) const {
    // Writes the default plan, then each later plan wrapped in BeginTriggerPlan and EndTriggerPlan
    // with its triggers before its steps. This is the shape LoadTeamPlan reads.
    mPlans[kDefaultPlan]->SavePlan(out, true);
    for (std::size_t i = kFirstTriggerPlan; i < mPlans.size(); ++i) {
        out << "BeginTriggerPlan\n";
        mPlans[i]->SaveTriggers(out);
        mPlans[i]->SavePlan(out, false);
        out << "EndTriggerPlan\n";
    }
    return true;
}

// ---- Validation ---------------------------------------------------------------------------

bool METeamMissionData::Validate() {
    MEPlanEditorHost* host = CurrentPlanEditorHost();
    // Taken before any line is added, so the team heading lands above every line for this team.
    const int32_t start = LineCount();
    bool problem = false;
    // The count must be exactly one because this team counts itself.
    if (host && host->CountTeams(mName) != 1) {
        host->AddValidationError("Error: Name is not unique.");
        problem = true;
    }
    if (mMembers.Count() == 0) {
        if (host)
            host->AddValidationError("Error: No members on team.");
        problem = true;
    }
    for (const auto& plan : mPlans) {
        // Radio lines are also inserted at planPlace after the plan heading. They therefore appear
        // above "Errors in plan", and they appear even when the plan itself validates.
        const int32_t planPlace = LineCount();
        if (!plan->Validate()) {
            InsertLine(planPlace, "Errors in plan: " + plan->mName + "...", false);
            problem = true;
        }
        for (const auto& step : plan->mSteps) {
            // Only UseRadio and RadioCheckIn steps are checked. Each such step reports every
            // member without a radio, so a plan with two such steps reports each of those members
            // twice.
            if (step->mType != MEPlanStepType::UseRadio && step->mType != MEPlanStepType::RadioCheckIn)
                continue;
            for (int32_t m = 0; m < mMembers.Count(); ++m) {
                const MECharacterData* member = GetMember(m);
                // Members that the owner cannot resolve are skipped.
                if (!member || member->mRadioType != MECharacterData::kRadioNone)
                    continue;
                InsertLine(planPlace,
                           "Character " + member->mName + " has a radio plan step when they have to radio.",
                           true);
                problem = true;
            }
        }
    }
    // One heading is added for the whole team, and only when some problem was found.
    if (problem)
        InsertLine(start, "Errors for team: " + mName + "...", false);
    return !problem;
}
