#pragma once

#include "foundation/String.h"

#include <cstdint>
#include <iosfwd>

class METeamMissionData;
class Parser;

// One member of a team: a team member, hostage or terrorist with its profile, kit and starting
// state. The mission container owns it in its character table; its team holds the slot index.
class MECharacterData {
public:
    enum Kind : int32_t { TeamMember = 0, Hostage = 1, Terrorist = 2 };

    static constexpr int32_t kAlertnessCount = 3;
    static constexpr int32_t kRadioTypeCount = 3;
    static constexpr int32_t kStanceCount = 8;
    static const char* const kKindWords[3];
    static const char* const kAlertnessWords[kAlertnessCount];
    static const char* const kRadioTypeWords[kRadioTypeCount];
    static const char* const kStanceWords[kStanceCount];
    static constexpr int32_t kRadioNone = 0;
    static constexpr int32_t kStand = 4;

    // The kind from the word: "TeamMember" 0, "Terrorist" 2, any other word 1.
    MECharacterData(const char* kindWord, METeamMissionData* team);
    MECharacterData(const MECharacterData&) = delete;
    ~MECharacterData() = default;
    // Copies everything but the initial alertness and the team.
    MECharacterData& operator=(const MECharacterData& other);

    // The block after its kind word.
    bool Read(Parser& parser);
    // The whole block, kind line included, and the empty line after it.
    void Write(std::ostream& out) const;
    bool Validate() const;

    // The word of the kind as the character block holds it.
    const char* GetKindWord() const;

    METeamMissionData* mTeam = nullptr;
    int32_t mKind = Hostage;
    String mName{"Actor"};
    String mActorFile;
    String mKitFile{"M0KST1_SMG5.kit"};
    int32_t mInitialAlertness = 0;
    int32_t mInitialStance = kStand;
    int32_t mRadioType = kRadioNone;
    bool mPrimaryObjective = false;
};
