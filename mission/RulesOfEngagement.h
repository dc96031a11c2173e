#pragma once

#include <cstdint>

class String;

// The rules an AI character acts under: a mode of one family (team member, terrorist, hostage)
// and a speed. In plans they travel as single words; a word never moves a character into another
// family.
class RulesOfEngagement {
public:
    enum Mode : int32_t {
        Engage = 0,
        SilentEngage = 1,
        Recon = 2,
        Escort = 3,
        Investigate = 4,
        Defend = 5,
        Advance = 6,
        TerroristEscort = 7,
        Hostage = 8,
        HostageCaptive = 9,
    };
    enum Speed : int32_t { Cautious = 0, Normal = 1, Blitz = 2 };

    static constexpr int32_t kModeCount = 10;
    static constexpr int32_t kSpeedCount = 3;
    static constexpr int32_t kInvestigatePreset = 1;
    static constexpr int32_t kHostagePreset = 2;
    // Seconds after StartAlert during which the character still counts as alerted.
    static constexpr float kAlertSeconds = 10.0f;

    // Indexed by mode and speed number.
    static const char* const kModeWords[kModeCount];
    static const char* const kSpeedWords[kSpeedCount];

    explicit RulesOfEngagement(int32_t preset = 0);

    // The number of a mode or speed word (exact, case included), or -1.
    static int32_t FindModeWord(const char* word);
    static int32_t FindSpeedWord(const char* word);
    // The word of a number, or null when the number names none.
    static const char* ModeWord(int32_t mode);
    static const char* SpeedWord(int32_t speed);

    void Parse(const String& word);
    void Parse(const char* word);

    static bool IsTeamMemberMode(int32_t mode) { return mode >= Engage && mode <= Escort; }
    static bool IsTerroristMode(int32_t mode) { return mode >= Investigate && mode <= TerroristEscort; }
    static bool IsHostageMode(int32_t mode) { return mode == Hostage || mode == HostageCaptive; }
    bool IsTeamMemberMode() const { return IsTeamMemberMode(mMode); }
    bool IsTerroristMode() const { return IsTerroristMode(mMode); }
    bool IsHostageMode() const { return IsHostageMode(mMode); }

    bool IsEngageAtWalkingSpeed() const;
    int32_t Level() const;
    bool IsEscortMode() const { return mMode == Escort || mMode == TerroristEscort; }
    void NextTeamMemberMode();
    void NextSpeed();
    bool IsQuiet() const;
    bool IsHurried() const;
    bool IsCautious() const { return mSpeed == Cautious; }
    bool IsInvestigate() const { return mMode == Investigate; }
    bool IsSilentOrRecon() const { return mMode == SilentEngage || mMode == Recon; }
    bool MayEngage();
    bool MayEngageSilently();
    // Clears the alert once it is older than kAlertSeconds of scene time.
    bool IsRecentlyAlerted();
    void StartAlert();
    bool IsNotAdvancingInBlitz() const { return !(mMode == Advance && mSpeed == Blitz); }
    bool IsHostageCaptive() const { return mMode == HostageCaptive; }
    bool IsReconWithoutAlert();
    int32_t SpeedLevel() const;

    int32_t mMode;
    int32_t mSpeed;
    int32_t mCounter = 0;
    bool mAlert = false;
    float mAlertTime = 0.0f;
};
