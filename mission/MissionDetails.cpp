/*
 * Holds the editable content of one mission and moves it between the editor and its text files.
 * Teams and characters live in fixed slot tables, and teams refer to their characters by slot
 * index, so adding, removing and reading characters must keep each team's member list in step with
 * those slots. The other elements sit in owning lists; the Add functions put new elements at the
 * front and return a pointer the list keeps owning. Load parses the sections in a fixed order and
 * then reads a localized text file of names and descriptions, while Save writes the same sections
 * in the same order so the file reads back. Validate, HideAll, RestoreVisibility and SetIconScale
 * each walk the elements and pass the call on.
 */
#include "mission/MissionDetails.h"

#include "foundation/DataFile.h"
#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "foundation/ReplacingFile.h"
#include "mission/MECharacterData.h"
#include "mission/MEPlanEditorHost.h"
#include "mission/MEPlanMap.h"
#include "mission/MissionEditorUI.h"
#include "mission/PlanText.h"
#include "platform/files/PathResolver.h"

#include <fstream>
#include <ostream>

namespace {

using PlanText::WriteFloat;

// Rule line that Section writes above and below each section title in the mission file.
const char* const kRule = "//---------------------------------------------------------";

// Wraps the parser's out-parameter read so that a token can be used inside expressions and loop
// conditions.
String NextToken(Parser& parser) {
    String token;
    parser.ReadToken(token);
    return token;
}

int32_t NextInt(Parser& parser) {
    return ParseInt(NextToken(parser).Text());
}

// Appends at the current line count, so headings appear in the order they are called; with no plan
// editor host, nothing is recorded.
void Heading(const char* name) {
    if (MEPlanEditorHost* host = CurrentPlanEditorHost())
        host->InsertValidationLine(host->GetValidationLineCount(),
                                   String("      --- Validating ") + name + " ---", false);
}

// Like Heading, this is silently dropped when there is no plan editor host.
void Problem(const String& line) {
    if (MEPlanEditorHost* host = CurrentPlanEditorHost())
        host->AddValidationError(line);
}

void Section(std::ostream& out, const char* title) {
    out << kRule << '\n' << title << '\n' << kRule << '\n';
}

} // namespace

MissionDetails::MissionDetails() = default;

// The spawn points are not held by smart pointers, so they are released here through
// DeletePathPoints rather than by the container.
MissionDetails::~MissionDetails() {
    for (auto& team : mTeams)
        team.reset();
    for (auto& character : mCharacters)
        character.reset();
    mVehicles.clear();
    mObjectives.clear();
    mInsertionZones.clear();
    mBasePairs.clear();
    mLandmarks.clear();
    mTouchplates.clear();
    mSoundEmitters.clear();
    DeletePathPoints(mSpawnPoints);
}

// Inserted at the front, so the newest vehicle comes first and is saved first; the returned
// pointer stays valid until RemoveVehicle or destruction, because the list owns the vehicle
// through a unique_ptr.
MEVehicleData* MissionDetails::AddVehicle(const char* name) {
    auto vehicle = std::make_unique<MEVehicleData>();
    vehicle->mName = name;
    vehicle->SetVehicleFile("truck.vcl");
    mVehicles.insert(mVehicles.begin(), std::move(vehicle));
    return mVehicles.front().get();
}

// The actor file is loaded before insertion, so the objective is in the list already set up.
MEMissionObjectiveData* MissionDetails::AddMissionObjective() {
    auto object = std::make_unique<MEMissionObjectiveData>();
    object->LoadActorFile();
    mObjectives.insert(mObjectives.begin(), std::move(object));
    return mObjectives.front().get();
}

MELandmarkData* MissionDetails::AddLandmark() {
    // The lowest free number, so that removing a landmark frees its name again.
    for (int32_t n = 0;; ++n) {
        // Worked example: with "landmark0" and "landmark2" present, n = 0 is taken and n = 1 is
        // free, so the result is "landmark1". The loop always ends, because only finitely many
        // names can be taken.
        const String name = (std::string("landmark") + std::to_string(n)).c_str();
        bool taken = false;
        for (const auto& landmark : mLandmarks)
            taken = taken || landmark->mName == name;
        if (!taken) {
            auto landmark = std::make_unique<MELandmarkData>();
            landmark->mName = name;
            mLandmarks.insert(mLandmarks.begin(), std::move(landmark));
            return mLandmarks.front().get();
        }
    }
}

METouchplateData* MissionDetails::AddTouchplate() {
    mTouchplates.insert(mTouchplates.begin(), std::make_unique<METouchplateData>());
    return mTouchplates.front().get();
}

MESoundEmitterData* MissionDetails::AddSoundEmitter() {
    mSoundEmitters.insert(mSoundEmitters.begin(), std::make_unique<MESoundEmitterData>());
    return mSoundEmitters.front().get();
}

// The name is not checked against other base pairs, so duplicates are possible.
MEBasePairData* MissionDetails::AddBasePair(const char* name) {
    auto pair = std::make_unique<MEBasePairData>();
    pair->mName = name;
    mBasePairs.insert(mBasePairs.begin(), std::move(pair));
    return mBasePairs.front().get();
}

// The new zone has no name and no points, so it is incomplete: Write leaves it out and
// GetInsertionZonePoint reports false for it until its three points exist.
MEZoneData* MissionDetails::AddInsertionZone() {
    mInsertionZones.insert(mInsertionZones.begin(), std::make_unique<MEZoneData>());
    return mInsertionZones.front().get();
}

namespace {

// Matches by address and erases only the first match, which destroys the element, so the caller's
// pointer must not be used afterwards. A pointer that is not in the list leaves the list
// unchanged.
template <typename T>
void RemoveFrom(std::vector<std::unique_ptr<T>>& list, const T* element) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == element) {
            list.erase(it);
            return;
        }
    }
}

} // namespace

void MissionDetails::RemoveVehicle(MEVehicleData* vehicle) {
    RemoveFrom(mVehicles, vehicle);
}

void MissionDetails::RemoveMissionObjective(MEMissionObjectiveData* object) {
    RemoveFrom(mObjectives, object);
}

void MissionDetails::RemoveLandmark(MELandmarkData* landmark) {
    RemoveFrom(mLandmarks, landmark);
}

void MissionDetails::RemoveTouchplate(METouchplateData* touchplate) {
    RemoveFrom(mTouchplates, touchplate);
}

void MissionDetails::RemoveSoundEmitter(MESoundEmitterData* emitter) {
    RemoveFrom(mSoundEmitters, emitter);
}

void MissionDetails::RemoveBasePair(MEBasePairData* pair) {
    RemoveFrom(mBasePairs, pair);
}

void MissionDetails::RemoveInsertionZone(MEZoneData* zone) {
    RemoveFrom(mInsertionZones, zone);
}

// Null both for an index out of range and for an empty slot in range.
METeamMissionData* MissionDetails::GetTeam(int32_t slot) const {
    return slot >= 0 && slot < kTeamSlots ? mTeams[static_cast<std::size_t>(slot)].get() : nullptr;
}

MECharacterData* MissionDetails::GetCharacter(int32_t slot) const {
    return slot >= 0 && slot < kCharacterSlots ? mCharacters[static_cast<std::size_t>(slot)].get() : nullptr;
}

// Empty slots hold null, so without this early return a null argument would match the first empty
// slot.
int32_t MissionDetails::FindCharacterSlot(const MECharacterData* character) const {
    if (character == nullptr)
        return -1;
    for (int32_t slot = 0; slot < kCharacterSlots; ++slot)
        if (mCharacters[static_cast<std::size_t>(slot)].get() == character)
            return slot;
    return -1;
}

// Takes the first empty slot and returns null when all kTeamSlots are occupied. mOwner links the
// team back to these details.
METeamMissionData* MissionDetails::AddTeam(const char* kindWord, const char* name) {
    for (auto& slot : mTeams) {
        if (!slot) {
            slot = std::make_unique<METeamMissionData>();
            slot->mKind = TeamTypeFromName(kindWord);
            slot->mName = name;
            slot->mOwner = this;
            slot->SetDefaultRulesOfEngagement();
            return slot.get();
        }
    }
    return nullptr;
}

// The slot index, not the pointer, goes into the team's member list, so a character keeps its slot
// for as long as it exists. When the table is full, nothing is created and nothing is added to the
// team.
MECharacterData* MissionDetails::AddCharacter(const char* kindWord, const char* name, const char* actorFile,
                                              METeamMissionData* team) {
    for (int32_t i = 0; i < kCharacterSlots; ++i) {
        auto& slot = mCharacters[static_cast<std::size_t>(i)];
        if (!slot) {
            slot = std::make_unique<MECharacterData>(kindWord, team);
            slot->mName = name;
            slot->mActorFile = actorFile;
            if (team)
                team->mMembers.Append(i);
            return slot.get();
        }
    }
    return nullptr;
}

MECharacterData* MissionDetails::AddHostage(const char* name, METeamMissionData* team) {
    return AddCharacter("Hostage", name, "MHOST_1.hst", team);
}

MECharacterData* MissionDetails::AddTerrorist(const char* name, METeamMissionData* team) {
    return AddCharacter("Terrorist", name, "MTER_V3.ter", team);
}

// The member list is copied first, because each RemoveCharacter call shrinks team->mMembers
// through RemoveCharacterFromTeams, and walking the live array would skip entries. Resetting the
// slot then destroys the team.
void MissionDetails::RemoveTeam(METeamMissionData* team) {
    for (auto& slot : mTeams) {
        if (slot && slot.get() == team) {
            const GrowArray<int32_t> members = team->mMembers;
            for (int32_t member : members)
                RemoveCharacter(GetCharacter(member));
            slot.reset();
            return;
        }
    }
}

// Shifts the later entries left and shrinks by one, keeping order: removing 5 from {3, 5, 7} gives
// {3, 7}. Only the first occurrence in slot order of teams is removed, and the search stops there.
void MissionDetails::RemoveCharacterFromTeams(int32_t slot) {
    for (auto& team : mTeams) {
        if (!team)
            continue;
        GrowArray<int32_t>& members = team->mMembers;
        for (int32_t i = 0; i < members.Count(); ++i) {
            if (members[i] == slot) {
                for (int32_t j = i + 1; j < members.Count(); ++j)
                    members[j - 1] = members[j];
                members.SetSize(members.Count() - 1);
                return;
            }
        }
    }
}

// The slot is unlinked from the teams before the character is destroyed, so no member list keeps
// an index to the freed slot.
void MissionDetails::RemoveCharacter(MECharacterData* character) {
    const int32_t slot = FindCharacterSlot(character);
    if (slot < 0)
        return;
    RemoveCharacterFromTeams(slot);
    mCharacters[static_cast<std::size_t>(slot)].reset();
}

// Unlike RemoveCharacter, this leaves team member lists untouched; GetCharacter then returns null
// for that index, and WriteTeams skips such entries.
void MissionDetails::DeleteCharacter(int32_t slot) {
    if (slot >= 0 && slot < kCharacterSlots)
        mCharacters[static_cast<std::size_t>(slot)].reset();
}

// A null path text opens "" instead. Whether the file opened is not checked here; Read's result is
// returned.
bool MissionDetails::Load(const FileName& path) {
    std::ifstream file;
    qvplatform::OpenInputFile(file, path.Text() ? path.Text() : "");
    Parser parser(file);
    return Read(path, parser);
}

// False if the replacing file cannot be opened; otherwise the result of Commit. Write always
// returns true, so its result is not checked.
bool MissionDetails::Save(const FileName& path) {
    ReplacingFile file;
    if (!file.Open(path.Text()))
        return false;
    Write(file.Stream());
    return file.Commit();
}

// Making mSpawnPoints the plan map's current path sends InsertPoint's new points into it. The
// current path is cleared afterwards so that later insertions do not land among the spawn points.
void MissionDetails::ReadSpawnPoints(Parser& parser, int32_t count) {
    MEPlanMap* planMap = CurrentPlanMap();
    if (planMap) {
        planMap->SetCurrentPath(&mSpawnPoints);
        planMap->SetPointMode(MEPlanMap::UnlinkedPoints);
        planMap->UseSpawnPointIcon();
    }
    for (int32_t i = 0; i < count; ++i) {
        const Vector3 position = PlanText::ReadVector3(parser);
        // Without a plan map no point can stand anywhere; the tokens are still taken.
        if (planMap)
            planMap->InsertPoint(position, 0.0f, false);
    }
    if (planMap)
        planMap->SetCurrentPath(nullptr);
}

namespace {

// A count, then as many elements, kept in file order so that saving again writes them as they
// were read; false as soon as one fails (it has logged its own line). Nothing is made before
// its block has begun, so a lying count costs nothing.
template <typename T>
bool ReadElements(Parser& parser, std::vector<std::unique_ptr<T>>& list) {
    const int32_t count = NextInt(parser);
    for (int32_t i = 0; i < count; ++i) {
        auto element = std::make_unique<T>();
        const bool read = element->Read(parser);
        // The element joins the list even when its read failed, so a partly read element is kept
        // and owned like the rest. A count of zero or less reads nothing.
        list.push_back(std::move(element));
        if (!read)
            return false;
    }
    return true;
}

} // namespace

// Each team is its name, its kind word and its flags, followed by one entry per character, each
// opened by its kind word, until "BeginTeamPlan", and then its start locations and plan. Character
// slots are handed out one after another across all teams: a first team with two characters fills
// slots 0 and 1, and the next team's first character gets slot 2.
bool MissionDetails::ReadTeams(Parser& parser) {
    // The word before the teams is not compared: the writer always writes "BeginTeams".
    NextToken(parser);
    int32_t teamSlot = 0;
    int32_t characterSlot = 0;
    for (String token = NextToken(parser); token != "EndTeams"; token = NextToken(parser)) {
        // A full table fails the read with the container's own line, never writes past it.
        if (teamSlot >= kTeamSlots)
            throw Parser::ReadException();
        auto& team = mTeams[static_cast<std::size_t>(teamSlot++)];
        team = std::make_unique<METeamMissionData>();
        team->mOwner = this;
        team->mName = token;
        team->mKind = TeamTypeFromName(NextToken(parser).Text());
        team->ReadFlags(parser);
        for (token = NextToken(parser); token != "BeginTeamPlan"; token = NextToken(parser)) {
            if (characterSlot >= kCharacterSlots)
                throw Parser::ReadException();
            auto& character = mCharacters[static_cast<std::size_t>(characterSlot)];
            // The token just read is the character's kind word, and it goes to the constructor
            // like the kind word in AddCharacter.
            character = std::make_unique<MECharacterData>(token.Text(), team.get());
            if (!character->Read(parser))
                return false;
            // The slot joins the team only after a successful read; a failed character stays in
            // its slot but belongs to no team.
            team->mMembers.Append(characterSlot++);
        }
        if (!team->LoadStartLocations(parser) || !team->LoadTeamPlan(parser))
            return false;
    }
    return true;
}

// The sections are read in exactly the order Write writes them: victory conditions file,
// landmarks, objectives, teams, vehicles, touchplates, sound emitters, insertion zones, extraction
// zone, adversarial data.
bool MissionDetails::ReadBody(const FileName& path, Parser& parser) {
    (void)path;
    // For an adversarial mission, Write puts a fixed quoted placeholder here in place of
    // mVictoryConditionsFile, and that token is what comes back.
    mVictoryConditionsFile = NextToken(parser);
    if (!ReadElements(parser, mLandmarks) || !ReadElements(parser, mObjectives))
        return false;
    if (!ReadTeams(parser))
        return false;
    if (!ReadElements(parser, mVehicles) || !ReadElements(parser, mTouchplates) ||
        !ReadElements(parser, mSoundEmitters))
        return false;
    const int32_t insertionZones = NextInt(parser);
    for (int32_t i = 0; i < insertionZones; ++i) {
        auto zone = std::make_unique<MEZoneData>();
        // The file stores no zone names, so zones are named by position: Insertion0, Insertion1,
        // and so on.
        zone->mName = (std::string("Insertion") + std::to_string(i)).c_str();
        const bool read = zone->Read(parser, MEPlanMap::InsertionZone);
        mInsertionZones.push_back(std::move(zone));
        if (!read)
            return false;
    }
    // The required flag is present in the file only when a zone is defined, and it is forced to
    // false otherwise.
    mExtractionZoneDefined = NextInt(parser) != 0;
    if (mExtractionZoneDefined) {
        mExtractionZoneRequired = NextInt(parser) != 0;
        if (!mExtractionZone.Read(parser, MEPlanMap::ExtractionZone))
            return false;
    } else {
        mExtractionZoneRequired = false;
    }
    mAdversarial = NextInt(parser) != 0;
    if (mAdversarial) {
        // A count of zero or less reads no points, so the plan map's current path is left
        // untouched.
        const int32_t spawnPoints = NextInt(parser);
        if (spawnPoints > 0)
            ReadSpawnPoints(parser, spawnPoints);
        const int32_t basePairs = NextInt(parser);
        for (int32_t i = 0; i < basePairs; ++i) {
            auto pair = std::make_unique<MEBasePairData>();
            // As with insertion zones, base pair names come from their position, not from the
            // file.
            pair->mName = (std::string("Base") + std::to_string(i)).c_str();
            const bool read = pair->Read(parser);
            mBasePairs.push_back(std::move(pair));
            if (!read)
                return false;
        }
    }
    return true;
}

// After a failure, the elements already read stay in their lists.
bool MissionDetails::Read(const FileName& path, Parser& parser) {
    try {
        // An element that fails has logged its own line; the localized text is then not read.
        if (!ReadBody(path, parser))
            return false;
    } catch (const Parser::ReadException&) {
        Log() << "MissionDetails: Could not read file " << path << '\n';
        Log().Emit();
        // The localized text is still read after an exception, so the elements read before the
        // failure still get their names and descriptions.
        ReadIconDescriptions(path.GetName());
        return false;
    }
    ReadIconDescriptions(path.GetName());
    return true;
}

// Always returns true. Each count written matches the number of elements that follow it, so
// ReadBody's counts hold on reading back.
bool MissionDetails::Write(std::ostream& out) {
    out << kRule << '\n' << "// MISSION DATA\n" << kRule << "\n\n";
    // An adversarial mission gets a fixed placeholder in place of its victory conditions file
    // name.
    if (mAdversarial)
        out << "\"[Base on Game Type]\"";
    else
        PlanText::WriteWord(out, mVictoryConditionsFile);
    out << "\n\n";
    Section(out, "//-- Landmarks --------------------------------------------");
    // Only landmarks that pass Validate(false) are counted and written, but a blank line follows
    // every landmark, including the ones skipped.
    int32_t completeLandmarks = 0;
    for (const auto& landmark : mLandmarks)
        if (landmark->Validate(false))
            ++completeLandmarks;
    out << '\n' << completeLandmarks << "\t// Number of landmarks\n";
    for (const auto& landmark : mLandmarks) {
        if (landmark->Validate(false))
            landmark->Write(out);
        out << '\n';
    }
    out << '\n';
    Section(out, "//-- Mission Objective Objects ----------------------------");
    // Objectives are written without any completeness filter.
    out << '\n' << mObjectives.size() << "\t// Number of mission objective objects\n";
    for (const auto& object : mObjectives) {
        object->Write(out);
        out << '\n';
    }
    out << '\n';
    Section(out, "//-- Start Teams Data -------------------------------------");
    // ReadTeams skips the first word without comparing it, so it relies on this "BeginTeams".
    out << "\nBeginTeams\n\n// teams can be listed in any order - terrorists do not have to be before "
           "hostages\n\n";
    WriteTeams(out);
    out << "EndTeams\n\n\n";
    Section(out, "//-- Vehicle Data -----------------------------------------");
    out << '\n' << mVehicles.size() << "\t// Number of Vehicles\n\n";
    for (const auto& vehicle : mVehicles) {
        vehicle->Write(out);
        out << '\n';
    }
    out << '\n';
    Section(out, "//-- Touchplate Data --------------------------------------");
    out << '\n' << mTouchplates.size() << "\t// Number of Touchplates\n\n";
    for (const auto& touchplate : mTouchplates) {
        touchplate->Write(out);
        out << '\n';
    }
    out << '\n';
    Section(out, "//-- Sound Emitter Data -----------------------------------");
    out << '\n' << mSoundEmitters.size() << "\t// Number of Sound Emitters\n\n";
    for (const auto& emitter : mSoundEmitters) {
        emitter->Write(out);
        out << '\n';
    }
    out << '\n';
    // Incomplete zones write no corners, so they are left out of the file and its counts: every
    // file written reads back.
    Section(out, "//-- Single Player Insertion Zones ------------------------");
    int32_t completeZones = 0;
    for (const auto& zone : mInsertionZones)
        if (zone->IsComplete())
            ++completeZones;
    out << completeZones << "\t// Number of Insertion Zones\n\n";
    for (const auto& zone : mInsertionZones)
        if (zone->IsComplete())
            zone->Write(out);
    out << '\n';
    Section(out, "//-- Extraction Zone --------------------------------------");
    // A defined but incomplete zone is written as undefined, which also drops its required flag
    // from the file.
    const bool extraction = mExtractionZoneDefined && mExtractionZone.IsComplete();
    out << (extraction ? '1' : '0') << "\t\t// Extraction Zone Defined\n";
    if (extraction) {
        out << (mExtractionZoneRequired ? '1' : '0') << "\t\t// Extraction Zone Required for Game End\n";
        mExtractionZone.Write(out);
    }
    out << "\n\n\n";
    Section(out, "//--  Adversarial Data ------------------------------------");
    out << (mAdversarial ? '1' : '0') << "\t\t// This is an adversarial mission?\n\n";
    if (mAdversarial) {
        // Each position is written as three floats on its own line, for ReadSpawnPoints to read
        // back.
        out << mSpawnPoints.size() << "\t\t// Number of spawn points\n";
        for (const MEPlanMapPoint* point : mSpawnPoints) {
            WriteFloat(out, point->mPosition.x);
            out << ' ';
            WriteFloat(out, point->mPosition.y);
            out << ' ';
            WriteFloat(out, point->mPosition.z);
            out << '\n';
        }
        // Incomplete base pairs are left out of the count and the list, as with zones.
        int32_t completePairs = 0;
        for (const auto& pair : mBasePairs)
            if (pair->IsComplete())
                ++completePairs;
        out << "\n\n" << completePairs << "\t\t// Number of base pairs\n";
        for (const auto& pair : mBasePairs)
            if (pair->IsComplete())
                pair->Write(out);
        out << '\n';
    }
    return true;
}

// Only a team's members are written, in member order, so a character that belongs to no team is
// not saved. Reading assigns slots consecutively, so slots come back renumbered in file order: a
// single character in slot 1, with slot 0 empty, reloads into slot 0.
void MissionDetails::WriteTeams(std::ostream& out) const {
    for (const auto& team : mTeams) {
        if (!team)
            continue;
        team->Write(out);
        for (int32_t m = 0; m < team->mMembers.Count(); ++m)
            if (const MECharacterData* character = GetCharacter(team->mMembers[m]))
                character->Write(out);
        out << "BeginTeamPlan\n\n";
        team->SaveStartLocations(out);
        team->SaveTeamPlan(out);
        out << "EndTeamPlan\n\n";
    }
}

// Always returns true; problems reach the user only as lines in the plan editor host, under the
// heading of each group.
bool MissionDetails::Validate() {
    Heading("Teams");
    for (const auto& team : mTeams)
        if (team)
            team->Validate();
    Heading("Characters");
    for (const auto& character : mCharacters)
        if (character)
            character->Validate();
    Heading("Vehicles");
    for (const auto& vehicle : mVehicles)
        vehicle->Validate();
    Heading("Mission Objective Objects");
    for (const auto& object : mObjectives)
        object->Validate();
    if (mAdversarial) {
        Heading("Spawn Points");
        // Worked example: with 10 points, the error line begins "Error: 10 spawns points".
        if (static_cast<int32_t>(mSpawnPoints.size()) < kMinimumSpawnPoints)
            Problem(String("Error: ") + std::to_string(mSpawnPoints.size()).c_str() +
                    " spawns points, at least 16 is required.");
        Heading("Bases");
        if (mBasePairs.empty())
            Problem("Error: At least one base pair is required.");
        for (const auto& pair : mBasePairs)
            pair->Validate();
    }
    if (mExtractionZoneDefined) {
        Heading("Extraction Zone");
        mExtractionZone.Validate();
    }
    if (mExtractionZoneRequired && !mExtractionZoneDefined)
        Problem("Error: Team must reach extraction zone flag is set, but no extraction zone is given.");
    Heading("Insertion Zone");
    // The warning applies only to missions that are not adversarial.
    if (!mAdversarial && mInsertionZones.empty())
        Problem("Warning: No insertion zone exists.");
    for (const auto& zone : mInsertionZones)
        zone->Validate();
    Heading("Landmarks");
    // Here landmarks are validated with true, while Write calls Validate(false) only to decide
    // which landmarks to save.
    for (const auto& landmark : mLandmarks)
        landmark->Validate(true);
    Heading("Touchplates");
    for (const auto& touchplate : mTouchplates)
        touchplate->Validate();
    Heading("Sound Emitters");
    for (const auto& emitter : mSoundEmitters)
        emitter->Validate();
    return true;
}

// Each element records its own visibility before hiding, for RestoreVisibility. Spawn points
// record nothing: their marker, connectors and action icon are hidden directly, and mHiddenState
// is set.
void MissionDetails::HideAll() {
    for (const auto& team : mTeams)
        if (team)
            team->SaveVisibilityAndHide();
    for (const auto& vehicle : mVehicles)
        vehicle->SaveVisibilityAndHide();
    for (const auto& object : mObjectives)
        object->SaveVisibilityAndHide();
    for (MEPlanMapPoint* point : mSpawnPoints) {
        point->mMarker.mModel->mHidden = true;
        for (auto& connector : point->mConnectors)
            connector->mModel->mHidden = true;
        if (point->mActionIcon)
            point->mActionIcon->mHidden = true;
        point->mHiddenState = true;
    }
    for (const auto& pair : mBasePairs)
        pair->SaveVisibilityAndHide();
    mExtractionZone.SaveVisibilityAndHide();
    for (const auto& zone : mInsertionZones)
        zone->SaveVisibilityAndHide();
    for (const auto& landmark : mLandmarks)
        landmark->SaveVisibilityAndHide();
    for (const auto& touchplate : mTouchplates)
        touchplate->SaveVisibilityAndHide();
    for (const auto& emitter : mSoundEmitters)
        emitter->SaveVisibilityAndHide();
}

// Elements restore the state their SaveVisibilityAndHide recorded in HideAll. For spawn points,
// only the marker model is made visible here.
void MissionDetails::RestoreVisibility() {
    for (const auto& team : mTeams)
        if (team)
            team->RestoreVisibility();
    for (const auto& vehicle : mVehicles)
        vehicle->RestoreVisibility();
    for (const auto& object : mObjectives)
        object->RestoreVisibility();
    for (MEPlanMapPoint* point : mSpawnPoints)
        point->mMarker.mModel->mHidden = false;
    for (const auto& pair : mBasePairs)
        pair->RestoreVisibility();
    mExtractionZone.RestoreVisibility();
    for (const auto& zone : mInsertionZones)
        zone->RestoreVisibility();
    for (const auto& landmark : mLandmarks)
        landmark->RestoreVisibility();
    for (const auto& touchplate : mTouchplates)
        touchplate->RestoreVisibility();
    for (const auto& emitter : mSoundEmitters)
        emitter->RestoreVisibility();
}

// Only teams, vehicles, spawn points and landmarks are rescaled; landmarks take the marker scale
// alone.
void MissionDetails::SetIconScale(const Vector3& markerScale, float connectorScale) {
    for (const auto& team : mTeams)
        if (team)
            team->SetIconScale(markerScale, connectorScale);
    for (const auto& vehicle : mVehicles)
        vehicle->SetIconScale(markerScale, connectorScale);
    for (MEPlanMapPoint* point : mSpawnPoints)
        point->mMarker.mModel->mScale = markerScale;
    for (const auto& landmark : mLandmarks)
        landmark->SetIconScale(markerScale);
}

// The outputs are written only when true is returned: the index must be in range and the zone
// complete. The height is the level height of the zone's first corner.
bool MissionDetails::GetInsertionZonePoint(int32_t index, Vector3& position, float& height) const {
    if (index < 0 || index >= static_cast<int32_t>(mInsertionZones.size()))
        return false;
    const MEZoneData& zone = *mInsertionZones[static_cast<std::size_t>(index)];
    const MEPlanMapPoint* centre = zone.GetCentre();
    if (!zone.IsComplete() || centre == nullptr)
        return false;
    position = centre->mPosition;
    height = zone.GetLevelHeight();
    return true;
}

// Counts exact name matches over occupied slots only.
int32_t MissionDetails::CountCharacters(const String& name) const {
    int32_t count = 0;
    for (const auto& character : mCharacters)
        if (character && character->mName == name)
            ++count;
    return count;
}

int32_t MissionDetails::CountTeams(const String& name) const {
    int32_t count = 0;
    for (const auto& team : mTeams)
        if (team && team->mName == name)
            ++count;
    return count;
}
int32_t MissionDetails::CountVehicles(const String& name) const {
    int32_t count = 0;
    for (const auto& vehicle : mVehicles)
        if (vehicle->mName == name)
            ++count;
    return count;
}

int32_t MissionDetails::CountObjectiveObjects(const String& name) const {
    int32_t count = 0;
    for (const auto& object : mObjectives)
        if (object->mName == name)
            ++count;
    return count;
}

namespace {

const char* const kTextRule = "//-----------------------------------------------------------";
// Format line written above the team and vehicle text sections.
const char* const kIdFormat = "// Format: <token> \t<Localized name>\t<description> \n";

// One element per line, its identifier, name and description separated by tabs;
// ReadIconDescriptionsFrom takes them back as three tokens.
void WriteTextLine(std::ostream& out, const String& id, const String& name, const String& description) {
    PlanText::WriteName(out, id);
    out << '\t';
    PlanText::WriteName(out, name);
    out << '\t';
    PlanText::WriteName(out, description);
    out << '\n';
}

} // namespace

// Writes landmarks, teams and vehicles in the order ReadIconDescriptionsFrom reads them. Teams are
// counted over occupied slots, so the count equals the lines that follow. All landmarks are
// written here, including those Write leaves out of the mission file.
void MissionDetails::WriteLocalizedTextTo(std::ostream& out) const {
    out << kTextRule << "\n//-- Landmarks ----------------------------------------------\n"
        << kTextRule << '\n';
    out << "// Format: <String> Id\t<String> name <String>\tDescription\n\n";
    out << mLandmarks.size() << "\t// Number of landmarks\n";
    for (const auto& landmark : mLandmarks)
        WriteTextLine(out, landmark->mName, landmark->mLocalizedName, landmark->mDescription);
    out << "\n\n\n\n";
    out << kTextRule << "\n//-- Character Teams ----------------------------------------\n"
        << kTextRule << '\n';
    out << kIdFormat << '\n';
    int32_t teams = 0;
    for (const auto& team : mTeams)
        if (team)
            ++teams;
    out << teams << "\t// Number of teams\n";
    for (const auto& team : mTeams)
        if (team)
            WriteTextLine(out, team->mName, team->mLocalizedName, team->mDescription);
    out << "\n\n\n\n";
    out << kTextRule << "\n//-- Vehicles -----------------------------------------------\n"
        << kTextRule << '\n';
    out << kIdFormat << '\n';
    out << mVehicles.size() << "\t// Number of vehicles\n";
    for (const auto& vehicle : mVehicles)
        WriteTextLine(out, vehicle->mName, vehicle->mLocalizedName, vehicle->mDescription);
}

// A failure to open or to commit shows a message when a UI is given, and in both cases returns
// false.
bool MissionDetails::WriteLocalizedText(const FileName& path, MissionEditorUI* ui) {
    ReplacingFile file;
    if (file.Open(path.Text())) {
        WriteLocalizedTextTo(file.Stream());
        if (file.Commit())
            return true;
    }
    if (ui)
        ui->ShowMessage("Save Error", String("Couldn't save localized mission text file ") + path);
    return false;
}

// Each entry's three tokens are consumed even when no element has its identifier. An exception
// stops reading and is logged; the values already assigned are kept.
void MissionDetails::ReadIconDescriptionsFrom(std::istream& in, const String& path) {
    Parser parser(in);
    try {
        const int32_t landmarks = NextInt(parser);
        for (int32_t i = 0; i < landmarks; ++i) {
            const String id = NextToken(parser);
            const String name = NextToken(parser);
            const String description = NextToken(parser);
            // Every landmark of that identifier.
            for (const auto& landmark : mLandmarks) {
                if (landmark->mName == id) {
                    landmark->mLocalizedName = name;
                    landmark->mDescription = description;
                }
            }
        }
        const int32_t teams = NextInt(parser);
        for (int32_t i = 0; i < teams; ++i) {
            const String id = NextToken(parser);
            const String name = NextToken(parser);
            const String description = NextToken(parser);
            // Only the first team of that name, in slot order.
            for (const auto& team : mTeams) {
                if (team && team->mName == id) {
                    team->mLocalizedName = name;
                    team->mDescription = description;
                    break;
                }
            }
        }
        const int32_t vehicles = NextInt(parser);
        for (int32_t i = 0; i < vehicles; ++i) {
            const String id = NextToken(parser);
            const String name = NextToken(parser);
            const String description = NextToken(parser);
            // Like landmarks, every vehicle with the identifier is updated.
            for (const auto& vehicle : mVehicles) {
                if (vehicle->mName == id) {
                    vehicle->mLocalizedName = name;
                    vehicle->mDescription = description;
                }
            }
        }
    } catch (const Parser::ReadException&) {
        Log() << "MISSION: Error reading localized icon decriptions file " << path << '\n';
        Log().Emit();
    }
}

// Looks up the localized file named after the mission with the extension "mtd". It returns
// silently when the data file index is not built, when no localized file is found, or when the
// file cannot be opened.
void MissionDetails::ReadIconDescriptions(const String& name) {
    FileName textName(name);
    textName.SetExtension("mtd");
    DataFile file;
    if (!DataFile::IsIndexBuilt() || !file.FindLocalized(textName.GetName()))
        return;
    std::ifstream in;
    if (!qvplatform::OpenInputFile(in, file.Text()))
        return;
    ReadIconDescriptionsFrom(in, file);
}
