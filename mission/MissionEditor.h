#pragma once

#include "foundation/Colour.h"
#include "foundation/FileName.h"
#include "foundation/String.h"
#include "foundation/StringList.h"
#include "foundation/maths/Vector3.h"
#include "mission/MEPlanEditorHost.h"
#include "mission/MERoomData.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class LanguageList;
class MissionDetails;
class MissionEditorUI;
class MissionMapLoader;
class Parser;
class PathTable;

// A briefing record: who briefs, with which picture, text and audio.
struct BriefEntry {
    String mName{"No Name"};
    String mPicture{""};
    String mText{""};
    String mAudio{""};
};

// A door's state as the mission sets it.
struct DoorState {
    // The states in the order of the door dialog's list; a door with no state has no entry.
    enum : int32_t { None = 0, Locked = 1, SealedShut = 2, StartsOpen = 3, Count = 4 };
    static const char* const kNames[Count];

    String mName;
    int32_t mState = None;
};

// The editor's top-level object without its windows: the mission-wide settings of the mission
// file's header, the room records of the loaded map, the door states, the briefing, the three
// mission containers (Easy, Medium, Hard) with the current one, and the validation error list.
// It opens and saves missions; dialogs, cursor and status bar go through MissionEditorUI and the
// level through MissionMapLoader.
class MissionEditor : public MEPlanEditorHost {
public:
    enum Difficulty : int32_t { Easy = 0, Medium = 1, Hard = 2, DifficultyCount = 3 };
    static const char* const kDifficultyNames[DifficultyCount];
    static const char* const kDetailSuffixes[DifficultyCount];

    MissionEditor(MissionEditorUI* ui, MissionMapLoader* mapLoader);
    MissionEditor(const MissionEditor&) = delete;
    MissionEditor& operator=(const MissionEditor&) = delete;
    ~MissionEditor() override;

    // Where the localized texts are written and the briefing is found; null for none.
    void SetDataPaths(const PathTable* paths, const LanguageList* languages);

    // The editor's windows; false when they cannot be made.
    bool Create();
    // One frame: the plan map draws, and once a map is loaded the frame is shown.
    void RunFrame();
    void ResetMission();
    void CloseMission();
    void LoadMap(const String& mapFile, const String& mapDirectory);
    // False, with a message and nothing changed, for a map outside the map folder or one that
    // cannot be read as a map.
    bool OpenMapFile(const String& path);
    bool SetDifficulty(int32_t difficulty);
    bool ValidateMission();
    bool ValidateDifficulty(int32_t difficulty);
    bool ZoneExists(const String& zone) override;
    // The "Edit Door Properties" dialog over the door's state; a door left at "None" has no
    // entry afterwards.
    void EditDoorState(const String& doorName);
    // The door's state, None when the mission gives it none.
    int32_t GetDoorState(const String& doorName) const;

    bool LoadMission(const String& path);
    bool ReadMission();
    bool NewMission();
    bool SaveMission();
    bool SaveMissionAs(const String& path);
    void WriteHeader(std::ostream& out) const;
    bool ReadBriefing();
    bool WriteBriefing(const FileName& path);

    MissionDetails* GetMissionDetails(int32_t difficulty) const { return mMissionDetails[difficulty].get(); }
    MissionDetails* GetCurrentMissionDetails() const { return mMissionDetails[mCurrentDifficulty].get(); }
    int32_t GetCurrentDifficulty() const { return mCurrentDifficulty; }
    const StringList& GetErrorList() const { return mErrorList; }
    bool HasErrors() const { return mErrorsPresent; }
    MissionDetails* GetValidatedDetails() const { return mValidated; }

    // The editor's side of the mission model.
    void ShowMessage(const String& caption, const String& text) override;
    void AddValidationError(const String& line) override;
    int32_t GetValidationLineCount() override;
    void InsertValidationLine(int32_t place, const String& line, bool problem) override;
    int32_t CountCharacters(const String& name) override;
    int32_t CountObjectiveObjects(const String& name) override;
    int32_t CountTeams(const String& name) override;
    int32_t CountVehicles(const String& name) override;

    bool mMapLoaded = false;
    String mMapFile{"NONE"};
    String mMapDirectory{"NONE"};
    String mMissionName{""};
    FileName mMissionFile{""};
    String mDefaultPlan{"NONE"};
    String mStartSound{"[None]"};
    bool mSurveillance = false;
    bool mGoreDisabled = false;
    int32_t mWeeksSinceLastMission = 0;
    std::array<String, 4> mMissionInfo{"[None]", "[None]", "[None]", "[None]"};
    std::vector<String> mBitmaps;
    String mMissionOrders{""};
    std::vector<BriefEntry> mBriefers;
    bool mDifficultySettingsExist = false;
    float mNearHardwareClip = 10.0f;
    float mFarHardwareClip = 15000.0f;
    float mNearSoftwareClip = 10.0f;
    float mFarSoftwareClip = 15000.0f;
    bool mFogOn = false;
    float mFogStart = 600.0f;
    float mFogEnd = 6000.0f;
    Colour mFogColour;
    Colour mAmbientColour;
    Colour mBackgroundColour;
    bool mSkyboxOn = false;
    bool mHasSatellite = false;
    Vector3 mSatellitePosition{0.0f, 0.0f, 0.0f};
    float mSatelliteRadius = 0.0f;
    String mSatelliteTexture{"none.bmp"};
    String mSkyboxModel{"skybox.qob"};
    Vector3 mWeatherDirection{0.0f, -1.0f, 0.0f};
    float mMaxLosDistance = 2500.0f;
    bool mRussianTerrorists = false;
    float mInitialZoom = 2000.0f;
    float mMinimumZoom = 500.0f;
    float mMaximumZoom = 4000.0f;
    float mInitialRotation = 0.0f;
    float mWaypointScale[2] = {1.0f, 2.5f};
    float mConnectorScale[2] = {2.5f, 6.0f};
    float mIconScale[2] = {1.0f, 2.5f};
    float mRotationToNorth = 0.0f;
    bool mRestrictToPreviousRoster = false;
    bool mOnlyPreviousRoster = false;
    std::vector<int32_t> mFilteredKits;
    std::vector<String> mOperativesToAdd;
    std::vector<String> mOperativesToRemove;
    std::vector<MERoomData> mRooms;
    std::vector<DoorState> mDoorStates;

private:
    void ReadHeader(Parser& parser);
    void ReadRoomSections(Parser& parser);
    bool ReadDetailFiles(Parser& parser);
    FileName LocalizedTextPath(const String& baseName) const;
    void ResetSettings();
    void ValidateRoomNames();

    MissionEditorUI* mUI;
    MissionMapLoader* mMapLoader;
    const PathTable* mPaths = nullptr;
    const LanguageList* mLanguages = nullptr;
    int32_t mCurrentDifficulty = Easy;
    std::array<std::unique_ptr<MissionDetails>, DifficultyCount> mMissionDetails;
    StringList mErrorList;
    bool mErrorsPresent = false;
    MissionDetails* mValidated = nullptr;
};

// A colour as three integers 0 to 255, each followed by one blank; alpha is not written.
void WriteColourBytes(std::ostream& out, const Colour& colour);
