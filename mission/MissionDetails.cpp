#include "mission/MissionDetails.h"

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

const char* const kRule = "//---------------------------------------------------------";

String NextToken(Parser& parser) {
    String token;
    parser.ReadToken(token);
    return token;
}

int32_t NextInt(Parser& parser) {
    return ParseInt(NextToken(parser).Text());
}

void Heading(const char* name) {
    if (MEPlanEditorHost* host = CurrentPlanEditorHost())
        host->InsertValidationLine(host->GetValidationLineCount(),
                                   String("      --- Validating ") + name + " ---", false);
}

void Problem(const String& line) {
    if (MEPlanEditorHost* host = CurrentPlanEditorHost())
        host->AddValidationError(line);
}

void Section(std::ostream& out, const char* title) {
    out << kRule << '\n' << title << '\n' << kRule << '\n';
}

} // namespace

MissionDetails::MissionDetails() = default;

MissionDetails::~MissionDetails() {
    for (auto& team : mTeams)
        team.reset();
    for (auto& character : mCharacters)
        character.reset();
    DeletePathPoints(mSpawnPoints);
}

METeamMissionData* MissionDetails::GetTeam(int32_t slot) const {
    return slot >= 0 && slot < kTeamSlots ? mTeams[static_cast<std::size_t>(slot)].get() : nullptr;
}

MECharacterData* MissionDetails::GetCharacter(int32_t slot) const {
    return slot >= 0 && slot < kCharacterSlots ? mCharacters[static_cast<std::size_t>(slot)].get() : nullptr;
}

int32_t MissionDetails::FindCharacterSlot(const MECharacterData* character) const {
    if (character == nullptr)
        return -1;
    for (int32_t slot = 0; slot < kCharacterSlots; ++slot)
        if (mCharacters[static_cast<std::size_t>(slot)].get() == character)
            return slot;
    return -1;
}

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

void MissionDetails::RemoveCharacter(MECharacterData* character) {
    const int32_t slot = FindCharacterSlot(character);
    if (slot < 0)
        return;
    RemoveCharacterFromTeams(slot);
    mCharacters[static_cast<std::size_t>(slot)].reset();
}

void MissionDetails::DeleteCharacter(int32_t slot) {
    if (slot >= 0 && slot < kCharacterSlots)
        mCharacters[static_cast<std::size_t>(slot)].reset();
}

bool MissionDetails::Load(const FileName& path) {
    std::ifstream file;
    qvplatform::OpenInputFile(file, path.Text() ? path.Text() : "");
    Parser parser(file);
    return Read(path, parser);
}

bool MissionDetails::Save(const FileName& path) {
    ReplacingFile file;
    if (!file.Open(path.Text()))
        return false;
    Write(file.Stream());
    return file.Commit();
}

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
            character = std::make_unique<MECharacterData>(token.Text(), team.get());
            if (!character->Read(parser))
                return false;
            team->mMembers.Append(characterSlot++);
        }
        if (!team->LoadStartLocations(parser) || !team->LoadTeamPlan(parser))
            return false;
    }
    return true;
}

bool MissionDetails::ReadBody(const FileName& path, Parser& parser) {
    (void)path;
    bool elementsFailed = false;
    mVictoryConditionsFile = NextToken(parser);
    if (NextInt(parser) > 0)
        elementsFailed = true;
    if (NextInt(parser) > 0)
        elementsFailed = true;
    if (!ReadTeams(parser))
        return false;
    for (int32_t i = 0; i < 3; ++i)
        if (NextInt(parser) > 0)
            elementsFailed = true;
    if (NextInt(parser) > 0)
        elementsFailed = true;
    mExtractionZoneDefined = NextInt(parser) != 0;
    if (mExtractionZoneDefined)
        elementsFailed = true;
    else
        mExtractionZoneRequired = false;
    mAdversarial = NextInt(parser) != 0;
    if (mAdversarial) {
        const int32_t spawnPoints = NextInt(parser);
        if (spawnPoints > 0)
            ReadSpawnPoints(parser, spawnPoints);
        if (NextInt(parser) > 0)
            elementsFailed = true;
    }
    return !elementsFailed;
}

bool MissionDetails::Read(const FileName& path, Parser& parser) {
    try {
        // An element that fails has logged its own line; the localized text is then not read.
        if (!ReadBody(path, parser))
            return false;
    } catch (const Parser::ReadException&) {
        Log() << "MissionDetails: Could not read file " << path << '\n';
        Log().Emit();
        ReadIconDescriptions(path.GetName());
        return false;
    }
    ReadIconDescriptions(path.GetName());
    return true;
}

bool MissionDetails::Write(std::ostream& out) {
    out << kRule << '\n' << "// MISSION DATA\n" << kRule << "\n\n";
    if (mAdversarial)
        out << "\"[Base on Game Type]\"";
    else
        PlanText::WriteWord(out, mVictoryConditionsFile);
    out << "\n\n";
    Section(out, "//-- Landmarks --------------------------------------------");
    out << '\n' << 0 << "\t// Number of landmarks\n";
    out << '\n';
    Section(out, "//-- Mission Objective Objects ----------------------------");
    out << '\n' << 0 << "\t// Number of mission objective objects\n";
    out << '\n';
    Section(out, "//-- Start Teams Data -------------------------------------");
    out << "\nBeginTeams\n\n// teams can be listed in any order - terrorists do not have to be before "
           "hostages\n\n";
    WriteTeams(out);
    out << "EndTeams\n\n\n";
    Section(out, "//-- Vehicle Data -----------------------------------------");
    out << '\n' << 0 << "\t// Number of Vehicles\n\n";
    out << '\n';
    Section(out, "//-- Touchplate Data --------------------------------------");
    out << '\n' << 0 << "\t// Number of Touchplates\n\n";
    out << '\n';
    Section(out, "//-- Sound Emitter Data -----------------------------------");
    out << '\n' << 0 << "\t// Number of Sound Emitters\n\n";
    out << '\n';
    Section(out, "//-- Single Player Insertion Zones ------------------------");
    out << 0 << "\t// Number of Insertion Zones\n\n";
    out << '\n';
    Section(out, "//-- Extraction Zone --------------------------------------");
    out << '0' << "\t\t// Extraction Zone Defined\n";
    out << "\n\n\n";
    Section(out, "//--  Adversarial Data ------------------------------------");
    out << (mAdversarial ? '1' : '0') << "\t\t// This is an adversarial mission?\n\n";
    if (mAdversarial) {
        out << mSpawnPoints.size() << "\t\t// Number of spawn points\n";
        for (const MEPlanMapPoint* point : mSpawnPoints) {
            WriteFloat(out, point->mPosition.x);
            out << ' ';
            WriteFloat(out, point->mPosition.y);
            out << ' ';
            WriteFloat(out, point->mPosition.z);
            out << '\n';
        }
        out << "\n\n" << 0 << "\t\t// Number of base pairs\n";
        out << '\n';
    }
    return true;
}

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
    Heading("Mission Objective Objects");
    if (mAdversarial) {
        Heading("Spawn Points");
        if (static_cast<int32_t>(mSpawnPoints.size()) < kMinimumSpawnPoints)
            Problem(String("Error: ") + std::to_string(mSpawnPoints.size()).c_str() +
                    " spawns points, at least 16 is required.");
        Heading("Bases");
        Problem("Error: At least one base pair is required.");
    }
    if (mExtractionZoneRequired && !mExtractionZoneDefined)
        Problem("Error: Team must reach extraction zone flag is set, but no extraction zone is given.");
    Heading("Insertion Zone");
    if (!mAdversarial && mInsertionZones.empty())
        Problem("Warning: No insertion zone exists.");
    Heading("Landmarks");
    Heading("Touchplates");
    Heading("Sound Emitters");
    return true;
}

void MissionDetails::HideAll() {
    for (const auto& team : mTeams)
        if (team)
            team->SaveVisibilityAndHide();
    for (MEPlanMapPoint* point : mSpawnPoints) {
        point->mMarker.mModel->mHidden = true;
        for (auto& connector : point->mConnectors)
            connector->mModel->mHidden = true;
        if (point->mActionIcon)
            point->mActionIcon->mHidden = true;
        point->mHiddenState = true;
    }
}

void MissionDetails::RestoreVisibility() {
    for (const auto& team : mTeams)
        if (team)
            team->RestoreVisibility();
    for (MEPlanMapPoint* point : mSpawnPoints)
        point->mMarker.mModel->mHidden = false;
}

void MissionDetails::SetIconScale(const Vector3& markerScale, float connectorScale) {
    for (const auto& team : mTeams)
        if (team)
            team->SetIconScale(markerScale, connectorScale);
    for (MEPlanMapPoint* point : mSpawnPoints)
        point->mMarker.mModel->mScale = markerScale;
}

bool MissionDetails::GetInsertionZonePoint(int32_t index, Vector3& position, float& height) const {
    (void)index;
    (void)position;
    (void)height;
    return false;
}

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
int32_t MissionDetails::CountVehicles(const String&) const {
    return 0;
}
int32_t MissionDetails::CountObjectiveObjects(const String&) const {
    return 0;
}

void MissionDetails::ReadIconDescriptions(const String& name) {
    (void)name;
}

void MissionDetails::ReadIconDescriptionsFrom(std::istream& in, const String& path) {
    (void)in;
    (void)path;
}

void MissionDetails::WriteLocalizedTextTo(std::ostream& out) const {
    (void)out;
}

bool MissionDetails::WriteLocalizedText(const FileName& path, MissionEditorUI* ui) {
    (void)path;
    (void)ui;
    return true;
}
