/*
 * Holds the editor's mission-wide state: it builds the three difficulty containers, resets the
 * header settings, loads a map's room records through the map loader, switches and validates
 * difficulties, and keeps the door states. OpenMapFile checks the folder and asks the loader
 * before it calls LoadMap. LoadMap closes the open mission before it reads rooms. During
 * validation, mValidated points at one container and this editor is made the plan editor host, so
 * the model's count and validation-line calls come back here and land in mErrorList. Messages and
 * dialogs happen only when a UI is present; with none they are skipped and validation passes.
 */
#include "mission/MissionEditor.h"

#include "foundation/FileName.h"
#include "foundation/HeaderTables.h"
#include "foundation/PathTable.h"
#include "mission/MEPlanMap.h"
#include "mission/MissionDetails.h"
#include "mission/MissionEditorUI.h"
#include "mission/PlanText.h"
#include "platform/files/PathResolver.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

// Indexed by Difficulty; these names head a difficulty's error list.
const char* const MissionEditor::kDifficultyNames[DifficultyCount] = {"EASY", "MEDIUM", "HARD"};
// Appended to the mission's base name to name its detail files, e.g. a mission "Op1" saves
// "Op1Easy.mdf", "Op1Med.mdf" and "Op1Hard.mdf".
const char* const MissionEditor::kDetailSuffixes[DifficultyCount] = {"Easy", "Med", "Hard"};
// Indexed by the DoorState values, None through StartsOpen.
const char* const DoorState::kNames[DoorState::Count] = {"None", "Locked", "Sealed Shut", "Starts Open"};

namespace {

constexpr const char* kEditorCaption = "Corvane: Mission Editor";

// The folder as an absolute path with "." and ".." and symbolic links resolved, found
// case-insensitively as the data is; empty when it cannot be worked out.
std::filesystem::path CanonicalFolder(const String& name) {
    // The resolver is tried first, and ToNativePath only when it gives nothing.
    std::optional<std::filesystem::path> resolved = qvplatform::ResolvePath(name.Text() ? name.Text() : "");
    if (!resolved)
        resolved = qvplatform::ToNativePath(name.Text() ? name.Text() : "");
    if (!resolved)
        return {};
    std::error_code error;
    // With an error code, weakly_canonical reports failure instead of throwing, and any error
    // gives the empty path, which callers treat as unknown.
    std::filesystem::path canonical =
        std::filesystem::weakly_canonical(std::filesystem::absolute(*resolved), error);
    return error ? std::filesystem::path() : canonical;
}

// A path as the user is shown it.
String ShownPath(const String& name) {
    return String(qvplatform::ShownPath(name.Text() ? name.Text() : "").c_str());
}

} // namespace

// The UI and the map loader may be null, and each use of them is guarded. Settings are reset
// before the containers are made, and the editor becomes the plan editor host at once.
MissionEditor::MissionEditor(MissionEditorUI* ui, MissionMapLoader* mapLoader)
    : mUI(ui), mMapLoader(mapLoader) {
    ResetSettings();
    for (auto& details : mMissionDetails)
        details = std::make_unique<MissionDetails>();
    SetPlanEditorHost(this);
}

// The containers go first, and the host is cleared only if it is still this editor, so a host set
// by someone else is left in place.
MissionEditor::~MissionEditor() {
    for (auto& details : mMissionDetails)
        details.reset();
    if (CurrentPlanEditorHost() == this)
        SetPlanEditorHost(nullptr);
}

void MissionEditor::SetDataPaths(const PathTable* paths, const LanguageList* languages) {
    mPaths = paths;
    mLanguages = languages;
}

bool MissionEditor::Create() {
    // With no UI there are no windows to make, so creation counts as done.
    return mUI == nullptr || mUI->CreateWindows();
}

void MissionEditor::RunFrame() {
    if (mUI)
        mUI->RenderFrame(mMapLoaded);
}

// Map file, map directory, mission name, room records and the error list are left alone here; the
// mission file path is cleared.
void MissionEditor::ResetSettings() {
    mCurrentDifficulty = Easy;
    mMissionFile = "";
    mDefaultPlan = "NONE";
    mStartSound = "[None]";
    mMissionInfo = {"[None]", "[None]", "[None]", "[None]"};
    mMissionOrders = "";
    mSurveillance = false;
    mGoreDisabled = false;
    mWeeksSinceLastMission = 0;
    mDifficultySettingsExist = false;
    mNearHardwareClip = 10.0f;
    mFarHardwareClip = 15000.0f;
    mNearSoftwareClip = 10.0f;
    mFarSoftwareClip = 15000.0f;
    mFogOn = false;
    mFogStart = 600.0f;
    mFogEnd = 6000.0f;
    // The three default greys go in order to fog, ambient and background.
    mFogColour = DefaultGreyColours[0];
    mAmbientColour = DefaultGreyColours[1];
    mBackgroundColour = DefaultGreyColours[2];
    mSkyboxOn = false;
    mSkyboxModel = SkyboxModelName;
    mHasSatellite = false;
    mSatelliteTexture = "none.bmp";
    mSatellitePosition = Vector3(0.0f, 0.0f, 0.0f);
    mSatelliteRadius = 0.0f;
    mWeatherDirection = Vector3(0.0f, -1.0f, 0.0f);
    mMaxLosDistance = 2500.0f;
    mRussianTerrorists = false;
    mInitialZoom = 2000.0f;
    mMinimumZoom = 500.0f;
    mMaximumZoom = 4000.0f;
    mInitialRotation = 0.0f;
    mRotationToNorth = 0.0f;
    mWaypointScale[0] = 1.0f;
    mWaypointScale[1] = 2.5f;
    mConnectorScale[0] = 2.5f;
    mConnectorScale[1] = 6.0f;
    mIconScale[0] = 1.0f;
    mIconScale[1] = 2.5f;
    mRestrictToPreviousRoster = false;
    mOnlyPreviousRoster = false;
    mDoorStates.clear();
    mFilteredKits.clear();
    mOperativesToAdd.clear();
    mOperativesToRemove.clear();
    mBitmaps.clear();
    mBriefers.clear();
}

void MissionEditor::ResetMission() {
    ResetSettings();
    // mValidated would point into a container destroyed below, so it is cleared first.
    mValidated = nullptr;
    // The plan map must not go on editing a path of the containers that go now.
    if (MEPlanMap* planMap = CurrentPlanMap())
        planMap->SetCurrentPath(nullptr);
    for (auto& details : mMissionDetails) {
        // The old container's points leave the plan map before the new one exists.
        details.reset();
        details = std::make_unique<MissionDetails>();
    }
}

void MissionEditor::CloseMission() {
    if (mUI)
        mUI->ClearMissionDetails();
    // The room list belongs to the map and stays; only each record is reset.
    for (MERoomData& room : mRooms)
        room.Reset();
    ResetMission();
}

void MissionEditor::LoadMap(const String& mapFile, const String& mapDirectory) {
    if (mUI) {
        mUI->SetStatusText("Loading Map...", 0);
        mUI->SetWaitCursor(true);
    }
    // The mission is closed before the map names change, and the names are set afterwards.
    CloseMission();
    mMapFile = mapFile;
    mMapDirectory = mapDirectory;
    mRooms.clear();
    if (mMapLoader) {
        mMapLoader->LoadMap(mMapFile, mMapDirectory);
        const int32_t count = mMapLoader->GetRoomCount();
        // A negative room count from the loader gives an empty list rather than a huge size.
        mRooms.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
        for (int32_t i = 0; i < count; ++i)
            mRooms[static_cast<std::size_t>(i)].mRoomName = mMapLoader->GetRoomName(i);
    }
    // Set even without a loader, so RunFrame starts passing a loaded map to the UI.
    mMapLoaded = true;
    if (mUI) {
        mUI->SetWaitCursor(false);
        mUI->SetStatusText("", 0);
    }
}

bool MissionEditor::OpenMapFile(const String& path) {
    const FileName file(path);
    String directory = file.GetDirectory();
    // Only the last folder of the directory: maps lie one folder below the map path.
    const FileName folder(directory.Length() > 0 ? directory.Left(directory.Length() - 1) : String(""));
    // With the directory's last character dropped, "Maps\Dock\" becomes "Maps\Dock", whose name is
    // "Dock". Without a path table, this name is used unchecked.
    String mapDirectory = folder.GetName();
    if (mPaths) {
        // Loading goes by the map path and one folder name: a map chosen anywhere else would load
        // another file of that name, or none, so it is refused.
        const std::filesystem::path mapPath = CanonicalFolder((*mPaths)[PathTable::MapPath]);
        const std::filesystem::path chosen =
            CanonicalFolder(directory.Length() > 0 ? directory : String("."));
        const std::filesystem::path relative =
            mapPath.empty() || chosen.empty() ? std::filesystem::path() : chosen.lexically_relative(mapPath);
        // One name: "." for the map folder itself, or a folder directly inside it.
        const bool oneName = !relative.empty() && std::next(relative.begin()) == relative.end();
        // For example, a map in the map folder itself gives ".", and one in MapPath/Dock gives
        // "Dock". One in a sibling folder gives "../Other", which is two names and is refused, and
        // ".." alone is refused just below.
        const bool direct = oneName && relative.native() == ".";
        const bool oneFolder = oneName && !direct && relative.native() != "..";
        if (!direct && !oneFolder) {
            ShowMessage(kEditorCaption, String("The map ") + ShownPath(path) + " is not in the map folder " +
                                            ShownPath((*mPaths)[PathTable::MapPath]) +
                                            " or a folder directly inside it; copy it there to open it.");
            return false;
        }
        // A map in the map folder itself is stored with an empty directory name.
        mapDirectory = direct ? String("") : String(relative.c_str());
    }
    // Loading gives up the open mission first: a file that is no map would leave neither.
    if (mMapLoader && !mMapLoader->CanLoadMap(file.GetName(), mapDirectory)) {
        ShowMessage(kEditorCaption,
                    String("The file ") + ShownPath(path) + " is not a map that can be opened.");
        return false;
    }
    LoadMap(file.GetName(), mapDirectory);
    return true;
}

bool MissionEditor::SetDifficulty(int32_t difficulty) {
    // Nothing changes without difficulty settings, for the current difficulty, or for an
    // out-of-range value; false means no switch took place.
    if (!mDifficultySettingsExist || difficulty == mCurrentDifficulty || difficulty < Easy ||
        difficulty >= DifficultyCount)
        return false;
    // The old container's elements are hidden before the new one's are shown, so only the current
    // difficulty is visible.
    mMissionDetails[mCurrentDifficulty]->HideAll();
    mCurrentDifficulty = difficulty;
    mMissionDetails[mCurrentDifficulty]->RestoreVisibility();
    if (mUI)
        mUI->SetMissionDetails(mMissionDetails[mCurrentDifficulty].get());
    return true;
}

bool MissionEditor::ValidateMission() {
    // A mission without difficulty settings checks Easy alone. Each failure stops the run, so
    // later difficulties go unchecked.
    if (!ValidateDifficulty(Easy))
        return false;
    if (mDifficultySettingsExist)
        return ValidateDifficulty(Medium) && ValidateDifficulty(Hard);
    return true;
}

bool MissionEditor::ValidateDifficulty(int32_t difficulty) {
    if (difficulty < Easy || difficulty >= DifficultyCount)
        return false;
    // Each difficulty starts a fresh error list, and mValidated keeps pointing at this container
    // afterwards.
    mErrorList.Clear();
    mErrorsPresent = false;
    mValidated = mMissionDetails[difficulty].get();
    // The previous host is put back afterwards, so validation works whichever host was current.
    MEPlanEditorHost* previous = CurrentPlanEditorHost();
    SetPlanEditorHost(this);
    mValidated->Validate();
    ValidateRoomNames();
    SetPlanEditorHost(previous);
    if (!mErrorsPresent)
        return true;
    mErrorList.Prepend(String("Difficulty Setting: ") + kDifficultyNames[difficulty]);
    // With errors, the result is whatever the error box returns; with no UI, errors do not stop
    // the caller.
    return mUI == nullptr || mUI->ShowErrorMessages(mErrorList);
}

void MissionEditor::ValidateRoomNames() {
    // The header carries room and zone names between double quotes, which cannot hold a double
    // quote or a line break; only a mission with such a name gets this section.
    bool heading = false;
    for (const MERoomData& room : mRooms) {
        // Both names of each room are checked, so a room with two bad names gets two errors.
        for (const String* name : {&room.mRoomName, &room.mZoneName}) {
            if (PlanText::IsWritableName(name->Text() ? name->Text() : ""))
                continue;
            if (!heading) {
                // The heading is appended once, before the first room error, and is not counted as
                // a problem.
                InsertValidationLine(GetValidationLineCount(), "      --- Validating Rooms ---", false);
                heading = true;
            }
            AddValidationError(String("Error: Room: ") + room.mRoomName +
                               (name == &room.mZoneName ? String(", zone ") + room.mZoneName : String("")) +
                               " holds a double quote or a line break.");
        }
    }
}

bool MissionEditor::ZoneExists(const String& zone) {
    // Compares by String equality against every room's zone name.
    for (const MERoomData& room : mRooms)
        if (room.mZoneName == zone)
            return true;
    return false;
}

void MissionEditor::EditDoorState(const String& doorName) {
    // Doors are matched by exact name. An unknown door is inserted at the front as None, so the
    // dialog has a state to start from.
    auto found = std::find_if(mDoorStates.begin(), mDoorStates.end(),
                              [&](const DoorState& door) { return door.mName == doorName; });
    if (found == mDoorStates.end())
        found = mDoorStates.insert(mDoorStates.begin(), DoorState{doorName, DoorState::None});
    int32_t state = found->mState;
    // The dialog's value is kept only if the dialog was accepted and the value is in range;
    // otherwise the old state stays.
    if (mUI && mUI->ShowDoorStateDialog(state) && state >= DoorState::None && state < DoorState::Count)
        found->mState = state;
    // A door left at None is removed, so edited doors in the list always carry a state.
    if (found->mState == DoorState::None)
        mDoorStates.erase(found);
}

int32_t MissionEditor::GetDoorState(const String& doorName) const {
    for (const DoorState& door : mDoorStates)
        if (door.mName == doorName)
            return door.mState;
    return DoorState::None;
}

void MissionEditor::ShowMessage(const String& caption, const String& text) {
    if (mUI)
        mUI->ShowMessage(caption, text);
}

void MissionEditor::AddValidationError(const String& line) {
    // Every appended line counts as an error.
    mErrorList.Append(line);
    mErrorsPresent = true;
}

int32_t MissionEditor::GetValidationLineCount() {
    return static_cast<int32_t>(mErrorList.Count());
}

void MissionEditor::InsertValidationLine(int32_t place, const String& line, bool problem) {
    // Place 0 goes before the first line; a place past the end appends.
    StringList::Iterator after = nullptr;
    if (place > 0) {
        after = mErrorList.Head();
        for (int32_t i = 1; i < place && after && after->Next(); ++i)
            after = after->Next();
    }
    mErrorList.InsertAfter(after, line);
    // Only lines marked as problems raise the error flag; headings do not.
    if (problem)
        mErrorsPresent = true;
}

int32_t MissionEditor::CountCharacters(const String& name) {
    // With no container under validation, every count is 0.
    return mValidated ? mValidated->CountCharacters(name) : 0;
}

int32_t MissionEditor::CountObjectiveObjects(const String& name) {
    return mValidated ? mValidated->CountObjectiveObjects(name) : 0;
}

int32_t MissionEditor::CountTeams(const String& name) {
    return mValidated ? mValidated->CountTeams(name) : 0;
}

int32_t MissionEditor::CountVehicles(const String& name) {
    return mValidated ? mValidated->CountVehicles(name) : 0;
}
