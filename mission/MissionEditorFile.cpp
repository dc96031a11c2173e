// The mission file: its header block, the detail files and the briefing, as the editor opens
// and saves them.
#include "foundation/DataFile.h"
#include "foundation/FileName.h"
#include "foundation/HeaderTables.h"
#include "foundation/LanguageList.h"
#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "foundation/PathTable.h"
#include "foundation/ReplacingFile.h"
#include "mission/MEPlanMap.h"
#include "mission/MissionDetails.h"
#include "mission/MissionEditor.h"
#include "mission/MissionEditorUI.h"
#include "mission/PlanText.h"
#include "platform/files/PathResolver.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <ostream>

namespace {

using PlanText::WriteFloat;
using PlanText::WriteName;
using PlanText::WriteWord;

const char* const kRule = "//---------------------------------------------------------";
// The five room sections, in the order WriteHeader writes them and ReadRoomSections demands them;
// each one ends with "End".
const char* const kRoomSections[5] = {"RoomFlags", "BackgroundColors", "EAXRooms", "ZoneRooms", "DoorStates"};

void WriteFlag(std::ostream& out, bool flag) {
    // Read back by NextFlag, which takes any non-zero integer as true.
    out << (flag ? '1' : '0');
}

// ReadHeader reads no token for the trailing comment, only the value before it.
void WriteFloatLine(std::ostream& out, float value, const char* comment) {
    WriteFloat(out, value);
    out << '\t' << comment << '\n';
}

void WriteFlagLine(std::ostream& out, bool flag, const char* comment) {
    WriteFlag(out, flag);
    out << '\t' << comment << '\n';
}

void WriteNameLine(std::ostream& out, const String& name, const char* comment) {
    WriteName(out, name);
    out << '\t' << comment << '\n';
}

// The satellite position is written tab-separated and the weather direction space-separated.
void WriteVector(std::ostream& out, const Vector3& v, char separator) {
    WriteFloat(out, v.x);
    out << separator;
    WriteFloat(out, v.y);
    out << separator;
    WriteFloat(out, v.z);
}

String NextToken(Parser& parser) {
    String token;
    parser.ReadToken(token);
    return token;
}

// Each numeric reader consumes exactly one token; for a flag, "2" reads as true just as "1" does.
int32_t NextInt(Parser& parser) {
    return ParseInt(NextToken(parser).Text());
}

bool NextFlag(Parser& parser) {
    return NextInt(parser) != 0;
}

float NextFloat(Parser& parser) {
    return ParseFloat(NextToken(parser).Text());
}

// Room flags are written unsigned, so all 32 bits come back.
uint32_t NextFlags(Parser& parser) {
    // from_chars covers the full unsigned range, so "4294967295" gives every bit set, and it stops
    // at the first non-digit, so "12abc" gives 12. A token it cannot take, such as "-1" or an
    // out-of-range number, goes to ParseInt instead, and the cast keeps that result's bits.
    const String token = NextToken(parser);
    const char* text = token.Text();
    uint32_t value = 0;
    const auto result = std::from_chars(text, text + std::strlen(text), value);
    if (result.ec == std::errc() && result.ptr != text)
        return value;
    return static_cast<uint32_t>(ParseInt(text));
}

Colour NextColour(Parser& parser) {
    const int32_t red = NextInt(parser);
    const int32_t green = NextInt(parser);
    const int32_t blue = NextInt(parser);
    // The inverse of WriteColourBytes: 255 scales back to about 1.0. Alpha is always 1.
    constexpr float kByteToUnit = 0.003921569f;
    return Colour(static_cast<float>(red) * kByteToUnit, static_cast<float>(green) * kByteToUnit,
                  static_cast<float>(blue) * kByteToUnit, 1.0f);
}

// Reads names up to the count; no room is made before a token has arrived, so a lying count
// costs nothing but the tokens that are there.
void ReadNames(Parser& parser, std::vector<String>& names) {
    const int32_t count = NextInt(parser);
    // A zero or negative count keeps the names already there instead of clearing them.
    if (count <= 0)
        return;
    names.clear();
    for (int32_t i = 0; i < count; ++i)
        names.push_back(NextToken(parser));
}

// An unrecognised word, or one that is not among the first 26 names, gives index 0.
int32_t EnvironmentIndex(const String& word) {
    for (int32_t i = 0; i < 26; ++i)
        if (EAXRoomNames[i] == word)
            return i;
    return 0;
}

} // namespace

void WriteColourBytes(std::ostream& out, const Colour& colour) {
    const float components[3] = {colour.r, colour.g, colour.b};
    for (float component : components) {
        // Nearest, ties to even, then modulo 256 as a byte would keep it.
        double value = std::nearbyint(static_cast<double>(component * 255.0f));
        value = std::isfinite(value) ? std::fmod(value, 256.0) : 0.0;
        if (value < 0.0)
            value += 256.0;
        out << static_cast<int32_t>(value) << ' ';
    }
}

void MissionEditor::WriteHeader(std::ostream& out) const {
    // Writes the header in exactly the token order ReadHeader reads it, so any field added here
    // must be read at the same point there.
    out << kRule << '\n' << "// MISSION DATA\n" << kRule << '\n';
    WriteNameLine(out, mMapFile, "// Map Filename");
    WriteNameLine(out, mMapDirectory, "// Map Directory");
    WriteNameLine(out, mMissionName, "// Mission Name");
    WriteNameLine(out, mDefaultPlan, "// Default Plan");
    WriteNameLine(out, mStartSound, "// // Sound to play at mission start");
    out << "\n// Renderer options\n";
    WriteFloatLine(out, mNearHardwareClip, "// Near hardware clipping distance");
    WriteFloatLine(out, mFarHardwareClip, "// Far hardware clipping distance");
    WriteFloatLine(out, mNearSoftwareClip, "// Near software clipping distance");
    WriteFloatLine(out, mFarSoftwareClip, "// Far software clipping distance");
    WriteFlagLine(out, mFogOn, "// Is fog on?");
    WriteColourBytes(out, mFogColour);
    out << "\t// Fog Color\n";
    WriteFloatLine(out, mFogStart, "// Fog Start");
    WriteFloatLine(out, mFogEnd, "// Fog End");
    WriteColourBytes(out, mAmbientColour);
    out << "\t// Ambient light color\n";
    WriteColourBytes(out, mBackgroundColour);
    out << "\t// Background color\n";
    out << "\n// Skybox information\n";
    WriteFlagLine(out, mSkyboxOn, "// Skybox on?");
    // The skybox model and the satellite flag are written only when the skybox is on, and the
    // satellite texture, position and radius only when there is a satellite. ReadHeader reads them
    // under the same two flags.
    if (mSkyboxOn) {
        WriteNameLine(out, mSkyboxModel, "// Skybox model filename");
        WriteFlag(out, mHasSatellite);
        out << '\n';
        if (mHasSatellite) {
            WriteName(out, mSatelliteTexture);
            out << '\n';
            WriteVector(out, mSatellitePosition, '\t');
            out << '\n';
            WriteFloat(out, mSatelliteRadius);
            out << '\n';
        }
    }
    out << '\n';
    // Room and zone names are quoted, so that names with blanks read back.
    out << "RoomFlags\n";
    for (const MERoomData& room : mRooms) {
        // Only rooms that differ from the reset state get a line in each section: non-zero flags,
        // a set background colour, an environment index in range, or a non-empty zone.
        if (room.mFlags != 0) {
            out << '\t';
            WriteName(out, room.mRoomName);
            out << '\t' << room.mFlags << '\n';
        }
    }
    out << "End\nBackgroundColors\n";
    for (const MERoomData& room : mRooms) {
        if (room.mHasBackgroundColour) {
            out << '\t';
            WriteName(out, room.mRoomName);
            out << '\t';
            WriteColourBytes(out, room.mBackgroundColour);
            out << '\n';
        }
    }
    out << "End\nEAXRooms\n";
    for (const MERoomData& room : mRooms) {
        // An index outside 0 to 25 writes no line, so that room keeps its reset environment when
        // read back.
        if (room.mEAXEnvironment >= 0 && room.mEAXEnvironment < 26) {
            out << '\t';
            WriteName(out, room.mRoomName);
            out << '\t' << EAXRoomNames[room.mEAXEnvironment] << '\n';
        }
    }
    out << "End\nZoneRooms\n";
    for (const MERoomData& room : mRooms) {
        if (room.mZoneName.Text() && room.mZoneName.Length() > 0) {
            out << '\t';
            WriteName(out, room.mRoomName);
            out << '\t';
            WriteName(out, room.mZoneName);
            out << '\n';
        }
    }
    out << "End\nDoorStates\n";
    for (const DoorState& door : mDoorStates) {
        // Doors at None are skipped, although entries read from a file may hold any state.
        if (door.mState != 0) {
            WriteName(out, door.mName);
            out << '\t' << door.mState << '\n';
        }
    }
    out << "End\n\n// Rain or Snow direction\n";
    WriteVector(out, mWeatherDirection, ' ');
    out << "\n\n// AI Info\n";
    WriteFloatLine(out, mMaxLosDistance, "// Max LOS Distance");
    WriteFlagLine(out, mRussianTerrorists, "// Terrorists speak Russian?");
    out << "\n// Rules info\n";
    WriteFlagLine(out, mSurveillance, "// Is under surveillance?");
    out << "\n// Gore info\n";
    WriteFlagLine(out, mGoreDisabled, "// Is gore disabled?");
    out << "\n// Plan map info.\n";
    WriteFloatLine(out, mInitialZoom, "// Initial zoom distance( cm )");
    WriteFloatLine(out, mMinimumZoom, "// Minimum zoom distance( cm )");
    WriteFloatLine(out, mMaximumZoom, "// Maximum zoom distance( cm )");
    WriteFloatLine(out, mInitialRotation, "// Initial camera rotation( degrees )");
    WriteFloatLine(out, mRotationToNorth, "// Rotation to north( degrees )");
    out << '\n';
    // Three pairs, for waypoint, connector and icon scale, one pair per line, in the order
    // ReadHeader reads them.
    for (const float* pair : {mWaypointScale, mConnectorScale, mIconScale}) {
        WriteFloat(out, pair[0]);
        out << '\t';
        WriteFloat(out, pair[1]);
        out << '\n';
    }
    out << '\n' << mWeeksSinceLastMission << "\t// Number of weeks since last mission\n";
    out << "\n// Filtered Kits\n";
    // Each list is preceded by its size, which tells the reader how many tokens follow.
    out << mFilteredKits.size() << "\t// Number of filtered kits\n";
    for (int32_t kit : mFilteredKits)
        out << kit << '\n';
    out << "\n// Roster modifiers\n";
    WriteFlagLine(out, mRestrictToPreviousRoster,
                  "// restrict to operatives that went on the previous mission");
    WriteFlagLine(out, mOnlyPreviousRoster, "// only allow operatives that went on the previous mission");
    out << mOperativesToAdd.size() << "\t// Number operatives to add\n";
    for (const String& name : mOperativesToAdd) {
        WriteName(out, name);
        out << '\n';
    }
    out << '\n' << mOperativesToRemove.size() << "\t// Number operatives to remove\n";
    for (const String& name : mOperativesToRemove) {
        WriteName(out, name);
        out << '\n';
    }
    out << '\n';
    // The last header value decides what follows: three detail file names when true, or the Easy
    // container's body when false.
    WriteFlagLine(out, mDifficultySettingsExist, "// Difficulty Setting Exist");
}

void MissionEditor::ReadRoomSections(Parser& parser) {
    // The sections must come in fixed order. Any other word is logged and throws, which ends the
    // read in ReadMission's handler.
    for (int32_t section = 0; section < 5; ++section) {
        const String word = NextToken(parser);
        if (word != kRoomSections[section]) {
            Log() << "MISSION: Found string " << word << " while looking for " << kRoomSections[section]
                  << '\n';
            Log().Emit();
            throw Parser::ReadException();
        }
        for (String name = NextToken(parser); name != "End"; name = NextToken(parser)) {
            MERoomData* room = nullptr;
            for (MERoomData& candidate : mRooms) {
                if (candidate.mRoomName == name) {
                    room = &candidate;
                    break;
                }
            }
            // Each entry's value is read even when no room has that name, so the token stream
            // stays in step.
            switch (section) {
            case 0: {
                const uint32_t flags = NextFlags(parser);
                if (room)
                    room->mFlags = flags;
                break;
            }
            case 1: {
                const Colour colour = NextColour(parser);
                if (room) {
                    room->mBackgroundColour = colour;
                    room->mHasBackgroundColour = true;
                }
                break;
            }
            case 2: {
                const int32_t environment = EnvironmentIndex(NextToken(parser));
                if (room)
                    room->mEAXEnvironment = environment;
                break;
            }
            case 3: {
                const String zone = NextToken(parser);
                if (room)
                    room->mZoneName = zone;
                break;
            }
            default:
                // Door states are kept by name without checking the map's rooms, and appended in
                // file order after any entries already present.
                mDoorStates.push_back(DoorState{name, NextInt(parser)});
                break;
            }
        }
    }
}

void MissionEditor::ReadHeader(Parser& parser) {
    const String mapFile = NextToken(parser);
    const String mapDirectory = NextToken(parser);
    // Loading a different map closes the mission, and its settings reset clears mMissionFile, so
    // the path is saved and put back around the load. With the same map, the rooms stay and are
    // only reset.
    if (mapFile != mMapFile) {
        const FileName path = mMissionFile;
        LoadMap(mapFile, mapDirectory);
        mMissionFile = path;
    } else {
        for (MERoomData& room : mRooms)
            room.Reset();
    }
    // Set in both cases, so the directory comes from the file even when the map file matched.
    mMapFile = mapFile;
    mMapDirectory = mapDirectory;
    mMissionName = NextToken(parser);
    mDefaultPlan = NextToken(parser);
    mStartSound = NextToken(parser);
    mNearHardwareClip = NextFloat(parser);
    mFarHardwareClip = NextFloat(parser);
    mNearSoftwareClip = NextFloat(parser);
    mFarSoftwareClip = NextFloat(parser);
    mFogOn = NextFlag(parser);
    mFogColour = NextColour(parser);
    mFogStart = NextFloat(parser);
    mFogEnd = NextFloat(parser);
    mAmbientColour = NextColour(parser);
    mBackgroundColour = NextColour(parser);
    mSkyboxOn = NextFlag(parser);
    if (mSkyboxOn) {
        mSkyboxModel = NextToken(parser);
        mHasSatellite = NextFlag(parser);
        if (mHasSatellite) {
            mSatelliteTexture = NextToken(parser);
            mSatellitePosition.x = NextFloat(parser);
            mSatellitePosition.y = NextFloat(parser);
            mSatellitePosition.z = NextFloat(parser);
            mSatelliteRadius = NextFloat(parser);
        }
    }
    ReadRoomSections(parser);
    mWeatherDirection.x = NextFloat(parser);
    mWeatherDirection.y = NextFloat(parser);
    mWeatherDirection.z = NextFloat(parser);
    mMaxLosDistance = NextFloat(parser);
    mRussianTerrorists = NextFlag(parser);
    mSurveillance = NextFlag(parser);
    mGoreDisabled = NextFlag(parser);
    mInitialZoom = NextFloat(parser);
    mMinimumZoom = NextFloat(parser);
    mMaximumZoom = NextFloat(parser);
    mInitialRotation = NextFloat(parser);
    mRotationToNorth = NextFloat(parser);
    for (float* pair : {mWaypointScale, mConnectorScale, mIconScale}) {
        pair[0] = NextFloat(parser);
        pair[1] = NextFloat(parser);
    }
    mWeeksSinceLastMission = NextInt(parser);
    const int32_t kits = NextInt(parser);
    // The kit list is replaced only when its count is positive, as ReadNames does for the
    // operative lists.
    if (kits > 0) {
        mFilteredKits.clear();
        for (int32_t i = 0; i < kits; ++i)
            mFilteredKits.push_back(NextInt(parser));
    }
    mRestrictToPreviousRoster = NextFlag(parser);
    mOnlyPreviousRoster = NextFlag(parser);
    ReadNames(parser, mOperativesToAdd);
    ReadNames(parser, mOperativesToRemove);
    // Read last, as it is written last; ReadMission branches on it.
    mDifficultySettingsExist = NextFlag(parser);
}

bool MissionEditor::ReadDetailFiles(Parser& parser) {
    String names[DifficultyCount];
    // All three names are read before any file is loaded, so the parser is past them whatever the
    // loads do.
    for (String& name : names)
        name = NextToken(parser);
    bool allRead = true;
    for (int32_t difficulty = Easy; difficulty < DifficultyCount; ++difficulty) {
        // Only the name part: a token never reaches outside the mission's folder.
        FileName path = mMissionFile;
        // For example, a token "..\Other\OpEasy.mdf" loads OpEasy.mdf from beside the mission
        // file.
        path.SetName(FileName(names[difficulty]).GetName());
        const String name = FileName(names[difficulty]).GetName();
        bool read = false;
        // An empty, "." or ".." name is not loaded and counts as a failure.
        if (name.Length() > 0 && name != "." && name != "..")
            read = mMissionDetails[difficulty]->Load(path);
        if (read) {
            // Each loaded container starts hidden; LoadMission later shows the current one.
            mMissionDetails[difficulty]->HideAll();
        } else {
            Log() << "MissionEditor: Couldn't find file " << path << '\n';
            Log().Emit();
            ShowMessage("Report", String("Couldn't load ") + path);
            // A failure is reported, but the remaining difficulties are still loaded.
            allRead = false;
        }
    }
    return allRead;
}

bool MissionEditor::ReadMission() {
    // The wait cursor is cleared afterwards on success, on failure and after a ReadException
    // alike.
    if (mUI)
        mUI->SetWaitCursor(true);
    bool result = false;
    std::ifstream file;
    qvplatform::OpenInputFile(file, mMissionFile.Text() ? mMissionFile.Text() : "");
    Parser parser(file);
    try {
        ReadHeader(parser);
        if (mDifficultySettingsExist)
            result = ReadDetailFiles(parser);
        else
            result = mMissionDetails[Easy]->Read(mMissionFile, parser);
    } catch (const Parser::ReadException&) {
        Log() << "MISSION: Could not read file " << mMissionFile << '\n';
        Log().Emit();
        result = false;
    }
    if (mUI)
        mUI->SetWaitCursor(false);
    return result;
}

bool MissionEditor::LoadMission(const String& path) {
    // The reset comes before the path is set, because resetting clears mMissionFile.
    ResetMission();
    mMissionFile = path;
    // On failure, whatever was read stays in the containers and the UI is not given the details.
    if (!ReadMission())
        return false;
    MissionDetails* details = mMissionDetails[mCurrentDifficulty].get();
    if (mUI) {
        mUI->ClearMissionDetails();
        mUI->SetMissionDetails(details);
    }
    details->RestoreVisibility();
    // Glide to the first insertion zone that has its three points; one read over no room has
    // none.
    Vector3 position;
    float height = 0.0f;
    // Only the first complete zone moves the view, and the position and height are filled only by
    // such a zone.
    for (int32_t i = 0; i < static_cast<int32_t>(details->mInsertionZones.size()); ++i) {
        if (details->GetInsertionZonePoint(i, position, height)) {
            if (MEPlanMap* planMap = CurrentPlanMap())
                planMap->MoveViewTo(position, height);
            break;
        }
    }
    return true;
}

bool MissionEditor::NewMission() {
    if (!mMapLoaded)
        return false;
    // A loaded map and a UI are required. The dialog may change mMissionName before CloseMission,
    // which leaves the name alone.
    if (mUI == nullptr || !mUI->ShowNewMissionDialog(mMissionName))
        return false;
    CloseMission();
    mUI->ShowProperties();
    mUI->ClearMissionDetails();
    mUI->SetMissionDetails(mMissionDetails[mCurrentDifficulty].get());
    return true;
}

FileName MissionEditor::LocalizedTextPath(const String& baseName) const {
    // The mission text folder, with the current language appended when a language list is set,
    // then a backslash, the base name and ".mtd". With neither set, the path is a backslash
    // followed by the base name and ".mtd".
    String directory = mPaths ? (*mPaths)[PathTable::MissionTextPath] : String("");
    if (mLanguages)
        mLanguages->AppendCurrent(directory, true);
    FileName path(directory + "\\" + baseName + ".mtd");
    return path;
}

bool MissionEditor::SaveMission() {
    // Every difficulty must pass validation before anything is written.
    if (!ValidateMission())
        return false;
    // The header and any inline body go through ReplacingFile, which is committed only after every
    // part has been written.
    ReplacingFile file;
    if (!file.Open(mMissionFile.Text())) {
        ShowMessage("Save Error", String("Couldn't save ") + mMissionFile);
        return false;
    }
    std::ostream& out = file.Stream();
    WriteHeader(out);
    bool allWritten = true;
    if (mDifficultySettingsExist) {
        FileName detail = mMissionFile;
        detail.SetExtension("mdf");
        const String baseName = mMissionFile.GetBaseName();
        for (int32_t difficulty = Easy; difficulty < DifficultyCount; ++difficulty) {
            detail.SetBaseName(baseName + kDetailSuffixes[difficulty]);
            // Only the file name goes into the header, which is what ReadDetailFiles expects.
            WriteWord(out, detail.GetName());
            out << '\n';
            // Every difficulty is tried; one that fails makes the whole save fail.
            if (!mMissionDetails[difficulty]->Save(detail)) {
                ShowMessage("Report", String("Couldn't save ") + detail);
                allWritten = false;
            } else {
                // Localized text is written only for a difficulty whose detail file saved, and its
                // own result does not affect the save.
                mMissionDetails[difficulty]->WriteLocalizedText(LocalizedTextPath(detail.GetBaseName()), mUI);
            }
        }
    } else {
        // Without difficulty settings, the Easy body follows the header after blank lines, to be
        // read back by the same parser.
        out << "\n\n";
        mMissionDetails[Easy]->Write(out);
        mMissionDetails[Easy]->WriteLocalizedText(LocalizedTextPath(mMissionFile.GetBaseName()), mUI);
    }
    if (!file.Commit()) {
        ShowMessage("Save Error", String("Couldn't save ") + mMissionFile);
        return false;
    }
    // A failed detail file still lets the header commit, but the call returns false without the
    // saved report.
    if (!allWritten)
        return false;
    ShowMessage("Report", "Mission Saved");
    return true;
}

bool MissionEditor::SaveMissionAs(const String& path) {
    // The new path stays even if the save fails.
    mMissionFile = path;
    return SaveMission();
}

bool MissionEditor::WriteBriefing(const FileName& path) {
    // The layout must match ReadBriefing token for token.
    ReplacingFile file;
    if (!file.Open(path.Text())) {
        ShowMessage("Problem", String("Couldn't open ") + path);
        return false;
    }
    std::ostream& out = file.Stream();
    for (const String& text : mMissionInfo) {
        WriteName(out, text);
        out << '\n';
    }
    out << '\n' << mBitmaps.size() << "\t\t// number of mission-specific bitmaps\n";
    for (const String& bitmap : mBitmaps) {
        WriteName(out, bitmap);
        out << '\n';
    }
    WriteName(out, mMissionFile.GetName());
    // The brief count includes the mission orders block, so it is one more than the number of
    // briefers, and ReadBriefing takes that one off.
    out << '\n' << mBriefers.size() + 1 << "\t// number of briefs\n";
    // The orders block is two empty strings, the orders, then one more empty string; the reader
    // skips the empty ones.
    out << "// mission orders\n\"\"\n\"\"\n";
    WriteName(out, mMissionOrders);
    out << "\n\"\"\n";
    for (const BriefEntry& entry : mBriefers) {
        for (const String* text : {&entry.mName, &entry.mPicture, &entry.mText, &entry.mAudio}) {
            WriteName(out, *text);
            out << '\n';
        }
    }
    if (!file.Commit()) {
        ShowMessage("Problem", String("Couldn't open ") + path);
        return false;
    }
    return true;
}

bool MissionEditor::ReadBriefing() {
    DataFile briefing;
    if (mPaths)
        briefing.SetDirectory((*mPaths)[PathTable::BriefingTextPath]);
    if (!briefing.Find(mMissionFile.GetBaseName() + ".brf"))
        return true;
    std::ifstream file;
    qvplatform::OpenInputFile(file, briefing.Text());
    Parser parser(file);
    try {
        for (String& text : mMissionInfo)
            text = NextToken(parser);
        const int32_t bitmaps = NextInt(parser);
        // The bitmap list is replaced only when its count is positive.
        if (bitmaps > 0) {
            mBitmaps.clear();
            for (int32_t i = 0; i < bitmaps; ++i)
                mBitmaps.push_back(NextToken(parser));
        }
        // Skips the mission file name that WriteBriefing puts here.
        NextToken(parser);
        const int32_t briefs = NextInt(parser);
        // Skips the two empty strings before the orders.
        NextToken(parser);
        NextToken(parser);
        mMissionOrders = NextToken(parser);
        // Skips the empty string after the orders.
        NextToken(parser);
        // The count takes in the mission orders read above; the briefers follow them. Compared
        // before anything is taken from it, so no stored count can overflow.
        if (briefs > 1) {
            mBriefers.clear();
            for (int32_t i = 1; i < briefs; ++i) {
                BriefEntry entry;
                entry.mName = NextToken(parser);
                entry.mPicture = NextToken(parser);
                entry.mText = NextToken(parser);
                parser.ReadToken(entry.mAudio);
                mBriefers.push_back(entry);
            }
        }
    } catch (const Parser::ReadException&) {
        Log() << "MISSION: Could not read file " << briefing << '\n';
        Log().Emit();
        return false;
    }
    return true;
}
