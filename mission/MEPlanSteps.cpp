/*
 * Implements each editor plan step kind: copying between steps of the same kind, validation that
 * reports problems to the editor host, and conversion to and from the game's plan element list.
 * Vehicle paths and speed steps also read and write their own text lines. Each import method takes
 * the head of an element list, consumes what belongs to its step, and returns the element where
 * the next step should start. Path steps hold their points in an MEPlanMapPath and rebuild them
 * through the current plan map, which is told which path and icon colour to use before points are
 * inserted.
 */
#include "mission/MEPlanSteps.h"

#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "mission/MEPlanEditorHost.h"
#include "mission/MEPlanMap.h"
#include "mission/PlanElements.h"
#include "mission/PlanText.h"
#include "mission/RulesOfEngagement.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

namespace {

void AddError(const String& line) {
    // Without a current editor host the error line is dropped; validation still returns its
    // result.
    if (MEPlanEditorHost* host = CurrentPlanEditorHost())
        host->AddValidationError(line);
}

String Text(const char* a, const String& b, const char* c) {
    // Builds prefix, value and suffix, for example "Error: Activate Team, " + "Red" + " not
    // found.".
    String line(a);
    line += b;
    line += c;
    return line;
}

const char* TextOf(const String& s) {
    // Gives "" for a string with no text buffer, so strcmp and the name checks never receive null.
    return s.Text() ? s.Text() : "";
}

// Seconds to whole seconds toward zero, held inside the 32-bit range (a file may hold any float).
int32_t TruncateSeconds(float seconds) {
    // NaN compares false with every bound below, so it must be caught first. The float literal
    // rounds up to 2^31, the first value that no longer fits. Examples: 3.9 becomes 3, -3.9
    // becomes -3, 1e10 becomes the 32-bit maximum.
    if (std::isnan(seconds))
        return 0;
    if (seconds >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (seconds <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(seconds);
}

// The points of a path from the one without a previous point along the next links, at most
// as many as the path holds, so that a broken chain cannot loop.
template <typename Visit>
void WalkPath(const MEPlanMapPath& path, Visit visit) {
    // Example: three points where C links back to A visit A, B, C and then stop because left
    // reaches zero; a chain that ends after B visits only A and B.
    std::size_t left = path.size();
    for (MEPlanMapPoint* p = FirstPathPoint(path); p && left > 0; p = p->mNext, --left)
        visit(*p);
}

void HidePath(MEPlanMapPath& path) {
    // Touches every point in the vector, not only the chain; the marker is hidden even for points
    // normally shown, and mHiddenState records that the whole path is hidden.
    for (MEPlanMapPoint* p : path) {
        p->mMarker.mModel->mHidden = true;
        for (auto& connector : p->mConnectors)
            connector->mModel->mHidden = true;
        if (p->mDirectionModel)
            p->mDirectionModel->mHidden = true;
        p->mHiddenState = true;
    }
}

void ScalePath(MEPlanMapPath& path, const Vector3& scale, float iconWidth, bool characterPath) {
    for (MEPlanMapPoint* p : path) {
        // Points with mScalable clear keep all their sizes. Connectors take only the icon width on
        // x and keep their own y and z. Direction models and action icons are scaled only for
        // character paths, and a direction model with its flag set keeps its own scale.
        if (!p->mScalable)
            continue;
        p->mMarker.mModel->mScale = scale;
        for (auto& connector : p->mConnectors) {
            Vector3& s = connector->mModel->mScale;
            s = Vector3(iconWidth, s.y, s.z);
        }
        if (characterPath) {
            if (p->mDirectionModel && !p->mDirectionModelFlag)
                p->mDirectionModel->mScale = scale;
            if (p->mActionIcon)
                p->mActionIcon->mScale = scale;
        }
    }
}

Vector3 FirstMarkerPosition(const MEPlanMapPath& path) {
    // Uses the vector's first entry, which need not be the chain's first point; an empty path
    // gives the origin.
    return path.empty() ? Vector3(0.0f, 0.0f, 0.0f) : path.front()->mMarker.mModel->mPosition;
}

} // namespace

// ---- Guard Spot ---------------------------------------------------------------------------

MEPlanStep& MEGuardSpotPlanStep::Assign(const MEPlanStep& source) {
    // There is no self check here; assigning a step to itself copies each value onto itself.
    if (SameKind(source)) {
        MEPlanStep::Assign(source);
        const auto& s = static_cast<const MEGuardSpotPlanStep&>(source);
        mDuration = s.mDuration;
        mCrouch = s.mCrouch;
    }
    return *this;
}

const char* MEGuardSpotPlanStep::GetTypeName() const {
    return PlanStepTypeNames[MEPlanStepType::GuardSpot];
}

PlanElement* MEGuardSpotPlanStep::ImportElement(PlanElement* e) {
    // Consumes exactly one element whatever its kind: a GuardSpot sets duration and crouch, a Wait
    // sets only the duration and keeps the crouch, and any other kind is skipped unchanged.
    if (!e)
        return e;
    if (e->mKind == PlanKind::GuardSpot) {
        const auto& g = static_cast<const GuardSpot&>(*e);
        mDuration = TruncateSeconds(g.mSeconds);
        mCrouch = g.mCrouch;
    } else if (e->mKind == PlanKind::Wait) {
        mDuration = TruncateSeconds(static_cast<const Wait&>(*e).mSeconds);
    }
    return e->mNext;
}

void MEGuardSpotPlanStep::ExportElements(Plan& plan) const {
    // Always writes a GuardSpot, so a step imported from a Wait is saved back as a guard spot with
    // the current crouch.
    auto* e = new GuardSpot;
    e->mSeconds = static_cast<float>(mDuration);
    e->mCrouch = mCrouch;
    plan.Append(e);
}

// ---- Patrol paths -------------------------------------------------------------------------

MEPatrolPathPlanStep::~MEPatrolPathPlanStep() {
    // The step owns its points, and deleting them also takes their models off the planning levels.
    DeletePathPoints(mPoints);
}

MEPlanStep& MEPatrolPathPlanStep::Assign(const MEPlanStep& source) {
    if (SameKind(source) && &source != this) {
        MEPlanStep::Assign(source);
        // CopyPath deletes the target's points first, so the self check above is needed: copying a
        // path onto itself would delete the source before reading it.
        CopyPath(mPoints, static_cast<const MEPatrolPathPlanStep&>(source).mPoints);
    }
    return *this;
}

const char* MEPatrolPathPlanStep::GetTypeName() const {
    return PlanStepTypeNames[MEPlanStepType::PatrolPath];
}

Vector3 MEPatrolPathPlanStep::GetPosition() const {
    return FirstMarkerPosition(mPoints);
}

void MEPatrolPathPlanStep::Hide() {
    HidePath(mPoints);
}

void MEPatrolPathPlanStep::Show() {
    for (MEPlanMapPoint* p : mPoints) {
        // Restores each marker to its stored hidden setting rather than simply showing it, so
        // points saved as hidden stay invisible.
        p->mMarker.mModel->mHidden = p->mKeepHidden;
        if (p->mDirectionModel)
            p->mDirectionModel->mHidden = false;
        for (auto& connector : p->mConnectors)
            connector->mModel->mHidden = false;
        p->mHiddenState = false;
    }
}

bool MEPatrolPathPlanStep::Validate() {
    // An empty path is the only failure this step checks.
    if (!mPoints.empty())
        return true;
    AddError("Error: Path has zero points.");
    return false;
}

void MEPatrolPathPlanStep::SetIconScale(const Vector3& scale, float iconWidth) {
    ScalePath(mPoints, scale, iconWidth, true);
}

void MEPatrolPathPlanStep::ExportElements(Plan& plan) const {
    // An empty path appends nothing and tells the user, so the saved plan has no elements for this
    // step.
    if (mPoints.empty()) {
        if (MEPlanEditorHost* host = CurrentPlanEditorHost())
            host->ShowMessage("Save Error", "Patrol path is invalid.");
        return;
    }
    // Walks the chain rather than the vector, so elements follow path order. Actions: 0 move, 1
    // flashbang grenade, 2 frag grenade, 3 breaching charge, 4 snipe, 5 cover, 6 defend. Only a
    // move carries the hidden flag and the level, and only snipe and cover carry the focus point
    // as target.
    WalkPath(mPoints, [&plan](const MEPlanMapPoint& p) {
        switch (p.mAction) {
        case 0: {
            auto* e = new MoveTo;
            e->mPosition = p.mPosition;
            e->mLevel = p.mLevel;
            e->mHidden = p.mKeepHidden;
            plan.Append(e);
            break;
        }
        case 1:
        case 2: {
            auto* e = new GrenadeRoom;
            e->mWord = p.mAction == 1 ? kFlashbangWord : kFragWord;
            e->mPosition = p.mPosition;
            plan.Append(e);
            break;
        }
        case 3: {
            auto* e = new SetBreachingCharge;
            e->mPosition = p.mPosition;
            plan.Append(e);
            break;
        }
        case 4: {
            auto* e = new Snipe;
            e->mTarget = p.mFocus;
            e->mPosition = p.mPosition;
            plan.Append(e);
            break;
        }
        case 5: {
            auto* e = new Cover;
            e->mTarget = p.mFocus;
            e->mPosition = p.mPosition;
            plan.Append(e);
            break;
        }
        case 6: {
            auto* e = new Defend;
            e->mPosition = p.mPosition;
            plan.Append(e);
            break;
        }
        default:
            // "Frag Anywhere", "Flashbang Anywhere" and unknown actions have no element.
            break;
        }
    });
}

PlanElement* MEPatrolPathPlanStep::AddWaypointFromElement(PlanElement* e, bool goldIcons) {
    // Consumes consecutive waypoint elements and returns the first element of another kind, or
    // null at the end of the list. The current path and point mode are set first, since
    // InsertPoint adds to whichever path is current. Without a plan map the elements are still
    // consumed but no points are made.
    MEPlanMap* planMap = CurrentPlanMap();
    if (planMap) {
        planMap->SetCurrentPath(&mPoints);
        planMap->SetPointMode(MEPlanMap::PathPoints);
        if (goldIcons)
            planMap->UseGoldPathIcons();
        else
            planMap->UseGreenPathIcons();
    }
    for (; e; e = e->mNext) {
        // Only a MoveTo passes its hidden flag; every other handled kind inserts a visible point.
        int32_t action = 0;
        bool hidden = false;
        const Vector3* target = nullptr;
        switch (e->mKind) {
        case PlanKind::MoveTo:
            hidden = static_cast<const MoveTo&>(*e).mHidden;
            break;
        case PlanKind::Snipe:
            action = 4;
            target = &static_cast<const Snipe&>(*e).mTarget;
            break;
        case PlanKind::Cover:
            action = 5;
            target = &static_cast<const Cover&>(*e).mTarget;
            break;
        case PlanKind::Defend:
            action = 6;
            break;
        case PlanKind::SetBreachingCharge:
            action = 3;
            break;
        case PlanKind::GrenadeRoom: {
            const char* word = TextOf(static_cast<const GrenadeRoom&>(*e).mWord);
            // A GrenadeRoom whose word matches neither grenade becomes action 0, a plain move to
            // that position.
            action = std::strcmp(word, kFragWord) == 0 ? 2 : std::strcmp(word, kFlashbangWord) == 0 ? 1 : 0;
            break;
        }
        default:
            return e;
        }
        // A waypoint the plan map refused (no level there, or a repeat of the selected point)
        // must not pass its action to the point selected before.
        MEPlanMapPoint* point = planMap ? planMap->InsertPoint(*ElementPosition(*e), 0.0f, hidden) : nullptr;
        if (!point)
            continue;
        // Action 0 needs no call, and a facing is set only for snipe and cover, whose elements
        // carry a target.
        if (action != 0)
            planMap->SetSelectedPointAction(action);
        if (target)
            planMap->SetSelectedPointFacing(*target);
    }
    return nullptr;
}

MEVehiclePatrolPathPlanStep::~MEVehiclePatrolPathPlanStep() {
    DeletePathPoints(mPoints);
}

MEPlanStep& MEVehiclePatrolPathPlanStep::Assign(const MEPlanStep& source) {
    // Same as the patrol path, with the vehicle's mode copied as well.
    if (SameKind(source) && &source != this) {
        MEPlanStep::Assign(source);
        const auto& s = static_cast<const MEVehiclePatrolPathPlanStep&>(source);
        CopyPath(mPoints, s.mPoints);
        mMode = s.mMode;
    }
    return *this;
}

const char* MEVehiclePatrolPathPlanStep::GetTypeName() const {
    return PlanStepTypeNames[MEPlanStepType::VehiclePatrolPath];
}

Vector3 MEVehiclePatrolPathPlanStep::GetPosition() const {
    return FirstMarkerPosition(mPoints);
}

void MEVehiclePatrolPathPlanStep::Hide() {
    HidePath(mPoints);
}

void MEVehiclePatrolPathPlanStep::Show() {
    for (MEPlanMapPoint* p : mPoints) {
        // Points with mKeepHidden set keep their markers hidden; connectors are shown for every
        // point.
        if (!p->mKeepHidden)
            p->mMarker.mModel->mHidden = false;
        for (auto& connector : p->mConnectors)
            connector->mModel->mHidden = false;
    }
}

bool MEVehiclePatrolPathPlanStep::Validate() {
    if (!mPoints.empty())
        return true;
    AddError("Error: Path has zero points.");
    return false;
}

void MEVehiclePatrolPathPlanStep::SetIconScale(const Vector3& scale, float iconWidth) {
    // false: vehicle paths leave direction models and action icons at their own size.
    ScalePath(mPoints, scale, iconWidth, false);
}

bool MEVehiclePatrolPathPlanStep::Read(Parser& parser) {
    try {
        String word;
        parser.ReadToken(word);
        // Any word other than "Once" or "Track" reads as Loop, so an unknown mode word still
        // loads.
        mMode = word == "Once" ? Once : word == "Track" ? Track : Loop;
        parser.ReadToken(word);
        // A zero or negative count reads no records.
        const int32_t count = ParseInt(word.Text());
        MEPlanMap* planMap = CurrentPlanMap();
        if (planMap) {
            planMap->SetCurrentPath(&mPoints);
            planMap->SetPointMode(MEPlanMap::PathPoints);
            planMap->UseBluePathIcons();
        }
        // Record by record: a count is only believed as far as the file holds its records.
        for (int32_t i = 0; i < count; ++i) {
            const Vector3 position = PlanText::ReadVector3(parser);
            // Each record is x, y, z and a hidden flag, where any non-zero number means hidden.
            parser.ReadToken(word);
            const bool hidden = ParseInt(word.Text()) != 0;
            // Without a plan map the records are still read, so the parser moves past this block,
            // but no points are kept.
            if (planMap)
                planMap->InsertPoint(position, 0.0f, hidden);
        }
    } catch (const Parser::ReadException&) {
        // Points inserted before the failing record stay in the path.
        Log() << "MEVehiclePatrolPathPlanStep: Problem parsing plan" << '\n';
        Log().Emit();
        return false;
    }
    return true;
}

void MEVehiclePatrolPathPlanStep::Write(std::ostream& out) const {
    static const char* const modeWords[] = {"Once", "Track", "Loop"};
    std::size_t count = 0;
    // The count comes from the same walk as the lines below, so it matches the records written
    // even when the chain is shorter than the vector.
    WalkPath(mPoints, [&count](const MEPlanMapPoint&) { ++count; });
    // A mode outside Once to Loop is written as Loop, the same word Read falls back to.
    out << "\tPatrolPath " << (mMode >= Once && mMode <= Loop ? modeWords[mMode] : "Loop") << ' ' << count
        << '\n';
    WalkPath(mPoints, [&out](const MEPlanMapPoint& p) {
        out << "\t\t";
        PlanText::WriteFloat(out, p.mPosition.x);
        out << ' ';
        PlanText::WriteFloat(out, p.mPosition.y);
        out << ' ';
        PlanText::WriteFloat(out, p.mPosition.z);
        out << ' ' << (p.mKeepHidden ? 1 : 0) << '\n';
    });
}

// ---- Change ROE ---------------------------------------------------------------------------

MEPlanStep& MEChangeROEPlanStep::Assign(const MEPlanStep& source) {
    if (SameKind(source)) {
        MEPlanStep::Assign(source);
        const auto& s = static_cast<const MEChangeROEPlanStep&>(source);
        mMode = s.mMode;
        mSpeed = s.mSpeed;
    }
    return *this;
}

const char* MEChangeROEPlanStep::GetTypeName() const {
    return PlanStepTypeNames[MEPlanStepType::ChangeROE];
}

PlanElement* MEChangeROEPlanStep::ImportElement(PlanElement* e) {
    // The editor's own reading: a mode word always sets the mode, whatever its family.
    mMode = RulesOfEngagement::Engage;
    // Each import starts again from Engage and Normal. The loop consumes every consecutive ROE
    // element, later words overriding earlier ones, skips words found in neither table, and
    // returns the first non-ROE element.
    mSpeed = RulesOfEngagement::Normal;
    for (; e && e->mKind == PlanKind::ROE; e = e->mNext) {
        const char* word = TextOf(static_cast<const ROE&>(*e).mWord);
        const int32_t mode = RulesOfEngagement::FindModeWord(word);
        const int32_t speed = RulesOfEngagement::FindSpeedWord(word);
        if (mode >= 0)
            mMode = mode;
        else if (speed >= 0)
            mSpeed = speed;
    }
    return e;
}

void MEChangeROEPlanStep::ExportElements(Plan& plan) const {
    // Always appends two ROE elements, mode then speed; a value without a word falls back to
    // Engage or Normal, the same defaults import starts from.
    const char* modeWord = RulesOfEngagement::ModeWord(mMode);
    const char* speedWord = RulesOfEngagement::SpeedWord(mSpeed);
    auto* mode = new ROE;
    mode->mWord = modeWord ? modeWord : RulesOfEngagement::kModeWords[RulesOfEngagement::Engage];
    plan.Append(mode);
    auto* speed = new ROE;
    speed->mWord = speedWord ? speedWord : RulesOfEngagement::kSpeedWords[RulesOfEngagement::Normal];
    plan.Append(speed);
}

// ---- Named steps --------------------------------------------------------------------------

MEPlanStep& MENamedPlanStep::Assign(const MEPlanStep& source) {
    if (SameKind(source)) {
        MEPlanStep::Assign(source);
        mValue = static_cast<const MENamedPlanStep&>(source).mValue;
    }
    return *this;
}

bool MENamedPlanStep::SetValue(const char* text) {
    return PlanText::SetWritableName(mValue, text);
}

const char* MENamedPlanStep::GetTypeName() const {
    // Several kinds share this class, so the name is looked up by the step's own type.
    return PlanStepTypeNames[mType];
}

bool MENamedPlanStep::ValidateWritable() {
    // Fails for a value holding a double quote or a line break, naming the step kind and the value
    // in the error.
    if (PlanText::IsWritableName(TextOf(mValue)))
        return true;
    String line("Error: ");
    line += GetTypeName();
    line += ": ";
    line += mValue;
    line += " holds a double quote or a line break.";
    AddError(line);
    return false;
}

bool MENamedPlanStep::ValidateName(const char* notFound,
                                   bool (*found)(MEPlanEditorHost& host, const String& name)) {
    MEPlanEditorHost* host = CurrentPlanEditorHost();
    // Both checks always run, so the user sees both errors at once; a missing host counts as not
    // found.
    bool valid = ValidateWritable();
    if (!host || !found(*host, mValue)) {
        AddError(Text(notFound, mValue, " not found."));
        valid = false;
    }
    return valid;
}

namespace {

// The element class of each kind that holds a step's name.
template <int32_t kKind>
struct NameElement;
// Only these five kinds are specialised; using MENameElementPlanStep with any other kind fails to
// compile because the primary template has no definition.
template <>
struct NameElement<PlanKind::ManipulateObject> {
    using Type = ManipulateObject;
};
template <>
struct NameElement<PlanKind::SearchAndDestroy> {
    using Type = SearchAndDestroy;
};
template <>
struct NameElement<PlanKind::EscortHostage> {
    using Type = EscortHostage;
};
template <>
struct NameElement<PlanKind::ActivateTeam> {
    using Type = ActivateTeam;
};
template <>
struct NameElement<PlanKind::TargetActor> {
    using Type = TargetActor;
};

} // namespace

template <int32_t kKind>
PlanElement* MENameElementPlanStep<kKind>::ImportElement(PlanElement* e) {
    if (!e)
        return e;
    // An element of another kind is still consumed but leaves mValue as it was.
    if (e->mKind == kKind)
        mValue = static_cast<const typename NameElement<kKind>::Type&>(*e).mName;
    return e->mNext;
}

template <int32_t kKind>
void MENameElementPlanStep<kKind>::ExportElements(Plan& plan) const {
    auto* e = new typename NameElement<kKind>::Type;
    e->mName = mValue;
    plan.Append(e);
}

// The member definitions live in this file, so each kind used elsewhere must be instantiated here.
template class MENameElementPlanStep<PlanKind::ManipulateObject>;
template class MENameElementPlanStep<PlanKind::SearchAndDestroy>;
template class MENameElementPlanStep<PlanKind::EscortHostage>;
template class MENameElementPlanStep<PlanKind::ActivateTeam>;
template class MENameElementPlanStep<PlanKind::TargetActor>;

bool MEManipulateObjectPlanStep::Validate() {
    // At least one objective object must match; the other named kinds below need exactly one
    // match.
    return ValidateName("Error: Manipulate Object: ", [](MEPlanEditorHost& host, const String& object) {
        return host.CountObjectiveObjects(object) >= 1;
    });
}

bool MESearchAndDestroyPlanStep::Validate() {
    // A name matching two characters fails just as one matching none does, since exactly one
    // target is required.
    return ValidateName(
        "Error: Search and destroy target, ",
        [](MEPlanEditorHost& host, const String& target) { return host.CountCharacters(target) == 1; });
}

bool MEBeginEscortHostagePlanStep::Validate() {
    return ValidateName("Error: Escort Hostage, ", [](MEPlanEditorHost& host, const String& hostage) {
        return host.CountCharacters(hostage) == 1;
    });
}

bool MEActivateTeamPlanStep::Validate() {
    return ValidateName("Error: Activate Team, ", [](MEPlanEditorHost& host, const String& team) {
        return host.CountTeams(team) == 1;
    });
}

bool METargetActorPlanStep::Validate() {
    return ValidateName("Error: Target Actor, ", [](MEPlanEditorHost& host, const String& actor) {
        // The actor may be a single character or a single vehicle of that name.
        return host.CountCharacters(actor) == 1 || host.CountVehicles(actor) == 1;
    });
}

bool MEAddZonePlanStep::Validate() {
    return ValidateName("Error: Add Zone: zone, ",
                        [](MEPlanEditorHost& host, const String& zone) { return host.ZoneExists(zone); });
}

PlanElement* MEAddZonePlanStep::ImportElement(PlanElement* e) {
    if (!e)
        return e;
    // The zone number is kept as decimal text, so zone 3 becomes "3" and the shared name checks
    // treat it like any other value.
    if (e->mKind == PlanKind::AddZone)
        mValue = std::to_string(static_cast<const AddZone&>(*e).mZone).c_str();
    return e->mNext;
}

void MEAddZonePlanStep::ExportElements(Plan& plan) const {
    auto* e = new AddZone;
    // An empty value still appends an element, with zone 0, after logging; any other text goes to
    // ParseInt as it stands.
    if (mValue.Length() == 0) {
        Log() << "MEAddZonePlanStep: Invalid zone" << '\n';
        Log().Emit();
        e->mZone = 0;
    } else {
        e->mZone = ParseInt(mValue.Text());
    }
    plan.Append(e);
}

// ---- Change Speed -------------------------------------------------------------------------

MEPlanStep& MEChangeSpeedPlanStep::Assign(const MEPlanStep& source) {
    if (SameKind(source)) {
        MEPlanStep::Assign(source);
        mSpeed = static_cast<const MEChangeSpeedPlanStep&>(source).mSpeed;
    }
    return *this;
}

const char* MEChangeSpeedPlanStep::GetTypeName() const {
    return PlanStepTypeNames[MEPlanStepType::ChangeSpeed];
}

bool MEChangeSpeedPlanStep::Read(Parser& parser) {
    String token;
    try {
        // Reads a single token; on failure mSpeed keeps its old value.
        parser.ReadToken(token);
    } catch (const Parser::ReadException&) {
        Log() << "MECharacterData: Problem parsing plan" << '\n';
        Log().Emit();
        return false;
    }
    mSpeed = ParseFloat(token.Text()) * kToMilesPerHour;
    return true;
}

void MEChangeSpeedPlanStep::Write(std::ostream& out) const {
    // The file holds centimetres a second and the reader converts back with a factor that is
    // not quite the reciprocal, so the text chosen is the shortest one that reads back as this
    // very speed: a typed 25 stays 25, and saving again writes the same text. Six digits come
    // first, as before; without an exact text, the nearest reading wins.
    const float cms = mSpeed * kToCentimetresPerSecond;
    // Holds the candidate text with the smallest read-back error; since bestError starts at
    // infinity, the first finite error always fills it.
    char best[32] = {};
    std::size_t bestLength = 0;
    float bestError = std::numeric_limits<float>::infinity();
    const auto consider = [&](const char* text, std::size_t length) {
        const float back = ParseFloat(std::string(text, length).c_str()) * kToMilesPerHour;
        const float error = std::fabs(back - mSpeed);
        if (error < bestError) {
            bestError = error;
            std::memcpy(best, text, length);
            bestLength = length;
        }
        return error == 0.0f;
    };
    char text[32];
    // Stops at the first precision whose text reads back exactly; at most nine significant digits
    // are tried.
    for (int precision = 6; precision <= 9; ++precision) {
        const auto written =
            std::to_chars(text, text + sizeof text, cms, std::chars_format::general, precision);
        if (consider(text, static_cast<std::size_t>(written.ptr - text)))
            break;
    }
    // The neighbouring floats of the product may read back exactly where the product does not.
    float up = cms;
    float down = cms;
    // Tries up to four floats on each side, nearest first; the break leaves only the inner pair,
    // and the loop condition ends the search once an exact text is found.
    for (int step = 0; step < 4 && bestError != 0.0f; ++step) {
        up = std::nextafter(up, std::numeric_limits<float>::infinity());
        down = std::nextafter(down, -std::numeric_limits<float>::infinity());
        for (const float candidate : {up, down}) {
            // Without a format argument to_chars gives the shortest text that reads back as that
            // exact float.
            const auto written = std::to_chars(text, text + sizeof text, candidate);
            if (consider(text, static_cast<std::size_t>(written.ptr - text)))
                break;
        }
    }
    out << "\tChangeSpeed ";
    // Only bestLength bytes are written, since a shorter later candidate leaves older bytes after
    // it in best.
    out.write(best, static_cast<std::streamsize>(bestLength));
    out << '\n';
}

// ---- Tokens and escort end ----------------------------------------------------------------

MEPlanStep& METokenPlanStep::Assign(const MEPlanStep& source) {
    if (SameKind(source)) {
        MEPlanStep::Assign(source);
        mLoop = static_cast<const METokenPlanStep&>(source).mLoop;
    }
    return *this;
}

const char* METokenPlanStep::GetTypeName() const {
    // Begin and End Token steps share this class, so the name follows mType.
    return PlanStepTypeNames[mType];
}

const char* MEEndEscortHostagePlanStep::GetTypeName() const {
    return PlanStepTypeNames[MEPlanStepType::EndEscortHostage];
}

// ---- Radio Check-in -----------------------------------------------------------------------

MEPlanStep& MERadioCheckInPlanStep::Assign(const MEPlanStep& source) {
    if (SameKind(source)) {
        MEPlanStep::Assign(source);
        const auto& s = static_cast<const MERadioCheckInPlanStep&>(source);
        mDelays = s.mDelays;
        mInterval = s.mInterval;
    }
    return *this;
}

const char* MERadioCheckInPlanStep::GetTypeName() const {
    return PlanStepTypeNames[MEPlanStepType::RadioCheckIn];
}

bool MERadioCheckInPlanStep::Validate() {
    // Both problems are reported in one pass. The negated comparison also rejects a NaN interval,
    // which a plain test for zero or less would let through.
    bool valid = true;
    if (mDelays.Count() == 0) {
        AddError("Error: Radio Check-in step must have at least one start delay time.");
        valid = false;
    }
    if (!(mInterval > 0.0f)) {
        AddError("Error: Radio Check-in step check-in interval must be greater than zero.");
        valid = false;
    }
    return valid;
}

PlanElement* MERadioCheckInPlanStep::ImportElement(PlanElement* e) {
    // Consumes one element; only a RadioCheckIn element changes the delays and interval.
    if (!e)
        return e;
    if (e->mKind == PlanKind::RadioCheckIn) {
        const auto& r = static_cast<const RadioCheckIn&>(*e);
        mDelays = r.mDelays;
        mInterval = r.mInterval;
    }
    return e->mNext;
}

void MERadioCheckInPlanStep::ExportElements(Plan& plan) const {
    auto* e = new RadioCheckIn;
    e->mDelays = mDelays;
    e->mInterval = mInterval;
    plan.Append(e);
}

// ---- Steps without data -------------------------------------------------------------------

const char* MESimplePlanStep::GetTypeName() const {
    return PlanStepTypeNames[mType];
}

PlanElement* MESimplePlanStep::ImportElement(PlanElement* e) {
    // These steps carry no data, so any single element is consumed without being checked.
    return e ? e->mNext : e;
}

void MESimplePlanStep::ExportElements(Plan& plan) const {
    // The element kind comes from the constructors below; a kind not listed here appends nothing.
    switch (mElementKind) {
    case PlanKind::UseRadio:
        plan.Append(new UseRadio);
        break;
    case PlanKind::EngageHostagesOn:
        plan.Append(new EngageHostagesOn);
        break;
    case PlanKind::EngageHostagesOff:
        plan.Append(new EngageHostagesOff);
        break;
    case PlanKind::DetonateBreachingCharge:
        plan.Append(new DetonateBreachingCharge);
        break;
    case PlanKind::Surrender:
        plan.Append(new Surrender);
        break;
    case PlanKind::ClearZones:
        plan.Append(new ClearZones);
        break;
    case PlanKind::PatrolZones:
        plan.Append(new PatrolZones);
        break;
    default:
        break;
    }
}

// Each constructor pairs an editor step type with the element kind it writes.
MEUseRadioPlanStep::MEUseRadioPlanStep() : MESimplePlanStep(MEPlanStepType::UseRadio, PlanKind::UseRadio) {}
MEEngageHostageOnPlanStep::MEEngageHostageOnPlanStep()
    : MESimplePlanStep(MEPlanStepType::EngageHostageOn, PlanKind::EngageHostagesOn) {}
MEEngageHostageOffPlanStep::MEEngageHostageOffPlanStep()
    : MESimplePlanStep(MEPlanStepType::EngageHostageOff, PlanKind::EngageHostagesOff) {}
MEDetonateChargePlanStep::MEDetonateChargePlanStep()
    : MESimplePlanStep(MEPlanStepType::DetonateCharge, PlanKind::DetonateBreachingCharge) {}
MESurrenderPlanStep::MESurrenderPlanStep()
    : MESimplePlanStep(MEPlanStepType::Surrender, PlanKind::Surrender) {}
MEClearZonesPlanStep::MEClearZonesPlanStep()
    : MESimplePlanStep(MEPlanStepType::ClearZones, PlanKind::ClearZones) {}
MEPatrolZonesPlanStep::MEPatrolZonesPlanStep()
    : MESimplePlanStep(MEPlanStepType::PatrolZones, PlanKind::PatrolZones) {}

// ---- Word steps ---------------------------------------------------------------------------

MEPlanStep& MEPlayAnimationPlanStep::Assign(const MEPlanStep& source) {
    if (SameKind(source)) {
        MEPlanStep::Assign(source);
        const auto& s = static_cast<const MEPlayAnimationPlanStep&>(source);
        mAnimation = s.mAnimation;
        mUnknownWord = s.mUnknownWord;
    }
    return *this;
}

const char* MEPlayAnimationPlanStep::GetTypeName() const {
    return PlanStepTypeNames[MEPlanStepType::PlayAnimation];
}

bool MEPlayAnimationPlanStep::Validate() {
    // The last entry has no word: saving falls back to a word the game knows.
    if (mAnimation >= 0 && mAnimation < kAnimationWordCount && AnimationWords[mAnimation].word)
        return true;
    // The error names the word from the file when there was one, and otherwise the index.
    String line("Error: Play Animation: unknown animation ");
    line += mUnknownWord.Length() > 0 ? mUnknownWord : String(std::to_string(mAnimation).c_str());
    line += ".";
    AddError(line);
    return false;
}

PlanElement* MEPlayAnimationPlanStep::ImportElement(PlanElement* e) {
    if (!e)
        return e;
    if (e->mKind == PlanKind::PlayAnimation) {
        const auto& p = static_cast<const PlayAnimation&>(*e);
        // A code the table lacks maps to the last, wordless entry, and the file's word is kept so
        // Validate can name it and export can write it back.
        const int32_t index = FindAnimationIndex(p.mCode);
        mAnimation = index >= 0 ? index : kAnimationWordCount - 1;
        mUnknownWord = p.mWord;
    }
    return e->mNext;
}

void MEPlayAnimationPlanStep::ExportElements(Plan& plan) const {
    auto* e = new PlayAnimation;
    // An index outside 1 to the last entry writes the code of entry 0.
    e->mCode = mAnimation >= 1 && mAnimation < kAnimationWordCount ? AnimationWords[mAnimation].code
                                                                   : AnimationWords[0].code;
    // Only the last entry carries the kept word; a known animation is written by its code alone.
    if (mAnimation == kAnimationWordCount - 1)
        e->mWord = mUnknownWord;
    plan.Append(e);
}

MEPlanStep& MEPlaySoundPlanStep::Assign(const MEPlanStep& source) {
    if (SameKind(source)) {
        MEPlanStep::Assign(source);
        const auto& s = static_cast<const MEPlaySoundPlanStep&>(source);
        mCue = s.mCue;
        mUnknownWord = s.mUnknownWord;
    }
    return *this;
}

const char* MEPlaySoundPlanStep::GetTypeName() const {
    return PlanStepTypeNames[MEPlanStepType::PlaySound];
}

bool MEPlaySoundPlanStep::Validate() {
    // A cue without a word fails, and the error names the word kept from the file, or else the cue
    // number.
    if (VoiceCueWord(mCue))
        return true;
    String line("Error: Play Sound: unknown voice cue ");
    line += mUnknownWord.Length() > 0 ? mUnknownWord : String(std::to_string(mCue).c_str());
    line += ".";
    AddError(line);
    return false;
}

PlanElement* MEPlaySoundPlanStep::ImportElement(PlanElement* e) {
    if (!e)
        return e;
    if (e->mKind == PlanKind::PlaySound) {
        const auto& p = static_cast<const PlaySound&>(*e);
        mCue = p.mCue;
        mUnknownWord = p.mWord;
    }
    return e->mNext;
}

void MEPlaySoundPlanStep::ExportElements(Plan& plan) const {
    auto* e = new PlaySound;
    e->mCue = mCue;
    // A cue the word table lacks keeps the word read from the file, so it survives a load and
    // save.
    if (!VoiceCueWord(mCue))
        e->mWord = mUnknownWord;
    plan.Append(e);
}

MEPlanStep& MEKillSelfPlanStep::Assign(const MEPlanStep& source) {
    if (SameKind(source)) {
        MEPlanStep::Assign(source);
        mDeathType = static_cast<const MEKillSelfPlanStep&>(source).mDeathType;
    }
    return *this;
}

const char* MEKillSelfPlanStep::GetTypeName() const {
    return PlanStepTypeNames[MEPlanStepType::KillSelf];
}

bool MEKillSelfPlanStep::Validate() {
    // A death type without a word fails; no word from the file is kept for this kind, so the error
    // shows the number.
    if (DeathTypeWord(mDeathType))
        return true;
    AddError(String(("Error: Kill Self: unknown death type " + std::to_string(mDeathType) + ".").c_str()));
    return false;
}

PlanElement* MEKillSelfPlanStep::ImportElement(PlanElement* e) {
    if (!e)
        return e;
    // Elements of other kinds are consumed without changing the death type.
    if (e->mKind == PlanKind::KillSelf)
        mDeathType = static_cast<const KillSelf&>(*e).mType;
    return e->mNext;
}

void MEKillSelfPlanStep::ExportElements(Plan& plan) const {
    auto* e = new KillSelf;
    e->mType = mDeathType;
    plan.Append(e);
}
