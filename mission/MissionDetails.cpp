#include "mission/MissionDetails.h"

#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "foundation/ReplacingFile.h"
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
        host->AddValidationHeading(String("      --- Validating ") + name + " ---");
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
    DeletePathPoints(mSpawnPoints);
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

void MissionDetails::ReadBody(const FileName& path, Parser& parser, bool& elementsFailed) {
    (void)path;
    mVictoryConditionsFile = NextToken(parser);
    if (NextInt(parser) > 0)
        elementsFailed = true;
    if (NextInt(parser) > 0)
        elementsFailed = true;
    NextToken(parser);
    if (NextToken(parser) != "EndTeams")
        elementsFailed = true;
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
}

bool MissionDetails::Read(const FileName& path, Parser& parser) {
    bool elementsFailed = false;
    bool result = true;
    try {
        ReadBody(path, parser, elementsFailed);
    } catch (const Parser::ReadException&) {
        Log() << "MissionDetails: Could not read file " << path << '\n';
        Log().Emit();
        result = false;
    }
    ReadIconDescriptions(path.GetName());
    return result && !elementsFailed;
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

bool MissionDetails::Validate() {
    Heading("Teams");
    Heading("Characters");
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
    for (MEPlanMapPoint* point : mSpawnPoints)
        point->mMarker.mModel->mHidden = false;
}

void MissionDetails::SetIconScale(const Vector3& markerScale, float connectorScale) {
    (void)connectorScale;
    for (MEPlanMapPoint* point : mSpawnPoints)
        point->mMarker.mModel->mScale = markerScale;
}

bool MissionDetails::GetInsertionZonePoint(int32_t index, Vector3& position, float& height) const {
    (void)index;
    (void)position;
    (void)height;
    return false;
}

int32_t MissionDetails::CountCharacters(const String&) const {
    return 0;
}
int32_t MissionDetails::CountTeams(const String&) const {
    return 0;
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
