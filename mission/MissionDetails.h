#pragma once

#include "foundation/FileName.h"
#include "foundation/String.h"
#include "mission/MEBasePairData.h"
#include "mission/MELandmarkData.h"
#include "mission/MEMissionObjectiveData.h"
#include "mission/MEPlanMapPoint.h"
#include "mission/MEPlanStep.h"
#include "mission/MESoundEmitterData.h"
#include "mission/METeamMissionData.h"
#include "mission/METouchplateData.h"
#include "mission/MEVehicleData.h"
#include "mission/MEZoneData.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class MEBasePairData;
class MECharacterData;
class MELandmarkData;
class MEMissionObjectiveData;
class MESoundEmitterData;
class METeamMissionData;
class METouchplateData;
class MEVehicleData;
class MEZoneData;
class MissionEditorUI;
class Parser;

// One difficulty level's mission: teams in fixed slots, characters in fixed slots, the placed
// elements in lists, the extraction zone and the adversarial data. It owns every element.
// Lists hold their elements first to last; every add and every read puts the new element first,
// except base pairs read from a file, which go last.
class MissionDetails : public MECharacterTable {
public:
    static constexpr int32_t kTeamSlots = 128;
    static constexpr int32_t kCharacterSlots = 256;
    static constexpr int32_t kPageStateWords = 9;
    static constexpr int32_t kMinimumSpawnPoints = 16;

    MissionDetails();
    MissionDetails(const MissionDetails&) = delete;
    MissionDetails& operator=(const MissionDetails&) = delete;
    ~MissionDetails() override;

    bool Load(const FileName& path);
    bool Read(const FileName& path, Parser& parser);
    // Writes beside the file and renames over it.
    bool Save(const FileName& path);
    bool Write(std::ostream& out);
    // False (after the "Couldn't save localized mission text file " box) when it cannot be written.
    bool WriteLocalizedText(const FileName& path, MissionEditorUI* ui);
    // name: the name and extension of the body's file.
    void ReadIconDescriptions(const String& name);
    void ReadIconDescriptionsFrom(std::istream& in, const String& path);
    void WriteLocalizedTextTo(std::ostream& out) const;
    bool Validate();

    void HideAll();
    void RestoreVisibility();
    void SetIconScale(const Vector3& markerScale, float connectorScale);
    // The centre of the index-th insertion zone and the height of its level. False, with
    // nothing written, when there is no such zone or it is incomplete.
    bool GetInsertionZonePoint(int32_t index, Vector3& position, float& height) const;

    METeamMissionData* AddTeam(const char* kindWord, const char* name);
    MECharacterData* AddHostage(const char* name, METeamMissionData* team);
    MECharacterData* AddTerrorist(const char* name, METeamMissionData* team);
    MEVehicleData* AddVehicle(const char* name);
    MEMissionObjectiveData* AddMissionObjective();
    MELandmarkData* AddLandmark();
    METouchplateData* AddTouchplate();
    MESoundEmitterData* AddSoundEmitter();
    MEBasePairData* AddBasePair(const char* name);
    MEZoneData* AddInsertionZone();

    void RemoveTeam(METeamMissionData* team);
    void RemoveCharacterFromTeams(int32_t slot);
    void RemoveCharacter(MECharacterData* character);
    void DeleteCharacter(int32_t slot);
    void RemoveVehicle(MEVehicleData* vehicle);
    void RemoveMissionObjective(MEMissionObjectiveData* object);
    void RemoveLandmark(MELandmarkData* landmark);
    void RemoveTouchplate(METouchplateData* touchplate);
    void RemoveSoundEmitter(MESoundEmitterData* emitter);
    void RemoveBasePair(MEBasePairData* pair);
    void RemoveInsertionZone(MEZoneData* zone);

    int32_t CountCharacters(const String& name) const;
    int32_t CountTeams(const String& name) const;
    int32_t CountVehicles(const String& name) const;
    int32_t CountObjectiveObjects(const String& name) const;
    bool IsUniqueCharacterName(const String& name) const { return CountCharacters(name) == 1; }
    bool IsUniqueTeamName(const String& name) const { return CountTeams(name) == 1; }
    bool IsUniqueVehicleName(const String& name) const { return CountVehicles(name) == 1; }
    bool HasMissionObjectiveObject(const String& name) const { return CountObjectiveObjects(name) > 0; }

    METeamMissionData* GetTeam(int32_t slot) const;
    MECharacterData* GetCharacter(int32_t slot) const override;
    int32_t FindCharacterSlot(const MECharacterData* character) const;

    String mVictoryConditionsFile{"VicCondNone.txt"};
    std::array<std::unique_ptr<METeamMissionData>, kTeamSlots> mTeams;
    std::array<std::unique_ptr<MECharacterData>, kCharacterSlots> mCharacters;
    std::vector<std::unique_ptr<MEVehicleData>> mVehicles;
    std::vector<std::unique_ptr<MEMissionObjectiveData>> mObjectives;
    bool mAdversarial = false;
    MEPlanMapPath mSpawnPoints;
    std::vector<std::unique_ptr<MEBasePairData>> mBasePairs;
    bool mExtractionZoneDefined = false;
    MEZoneData mExtractionZone;
    bool mExtractionZoneRequired = false;
    std::vector<std::unique_ptr<MEZoneData>> mInsertionZones;
    std::vector<std::unique_ptr<MELandmarkData>> mLandmarks;
    std::vector<std::unique_ptr<METouchplateData>> mTouchplates;
    std::vector<std::unique_ptr<MESoundEmitterData>> mSoundEmitters;
    std::array<int32_t, kPageStateWords> mPageState{};

private:
    // False as soon as an element's own reader fails; a missing token throws.
    bool ReadBody(const FileName& path, Parser& parser);
    bool ReadTeams(Parser& parser);
    MECharacterData* AddCharacter(const char* kindWord, const char* name, const char* actorFile,
                                  METeamMissionData* team);
    void WriteTeams(std::ostream& out) const;
    void ReadSpawnPoints(Parser& parser, int32_t count);
};
