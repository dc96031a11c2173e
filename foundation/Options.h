#pragma once

#include "foundation/GameSettings.h"
#include "foundation/LanguageList.h"
#include "foundation/PathTable.h"
#include "foundation/Registry.h"
#include "foundation/String.h"

#include <cstdint>

// The user's installation and game options, read once at start-up from the registry key
// "Software\Parlowe\Tesmark" (missing values are written with their defaults) and read
// directly by the rest of the program.
class Options {
public:
    static constexpr const char* kRegistryKey = "Software\\Parlowe\\Tesmark";
    // The installation directory when the current directory cannot be had.
    static constexpr const char* kDefaultInstallation = "C:\\develop\\varnek\\release";
    // Player and clan names are cut to this many characters when read.
    static constexpr uint32_t kMaxNameLength = 32;

    // Fills every field with its default; the multiplayer defaults come from the settings.
    explicit Options(const GameSettings& settings = GameSettings::Instance());
    virtual ~Options();
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    // Reads the 120 values, writing each missing one with the field's value. True only when
    // every read succeeded. The registry file is read once; each value written replaces it.
    bool Load();
    // Writes them; true only when every write succeeded.
    bool Save();

    String mRegistryKey;
    Registry mRegistry;
    PathTable mPathTable;

    bool mMovieOn = true;
    bool mSoundsOn = true;
    bool mFullScreen = false;
    bool mSoftwareOnly = true;
    float mMouseRadiansPerPixel;
    float mVolume = 1.0f;
    int32_t mLanguage = 0;
    bool mGameNeverRun = true;
    bool mGameHasBeenWon = false;
    bool mPlayIntroMovie = true;
    String mMultiplayerPlayerName;
    String mMultiplayerServerName;
    String mMultiplayerClanName;
    String mMultiplayerMessageName;
    int32_t mMultiplayerGameJoinPort = 2346;
    String mMultiplayerManualJoinPort;
    String mMultiplayerManualHostAddress;
    int32_t mMultiplayerGameAnnouncePort = 2347;
    int32_t mMultiplayerGameInfoPort = 2348;
    int32_t mMultiplayerConnectionType;
    String mMultiplayerPassword;
    bool mMultiplayerAnnounceGames;
    bool mMultiplayerRequirePassword;
    bool mMultiplayerBehindFirewall = false;
    bool mMultiplayerUseVoice = false;
    bool mMultiplayerAllowVoice = false;
    bool mMultiplayerOnLan = false;
    int32_t mMultiplayerArmPatch = 0;
    bool mMultiplayerUseArmPatch = true;
    bool mMultiplayerDisplayNamesOnMap = true;
    bool mMultiplayerUseKitRestrictions = false;
    bool mMultiplayerAutotargetting;
    bool mMultiplayerRandomTeams;
    bool mMultiplayerRandomMaps;
    int32_t mMultiplayerGameType;
    int32_t mMultiplayerGameLength;
    bool mMultiplayerShowEnemies;
    bool mMultiplayerTimeLimit;
    String mMultiplayerAdversarialGame;
    int32_t mMultiplayerSpecialty;
    String mMultiplayerCharacter;
    int32_t mMultiplayerUniform;
    String mMultiplayerWeapon1;
    String mMultiplayerWeapon1AmmoType;
    String mMultiplayerWeapon2;
    String mMultiplayerWeapon2AmmoType;
    String mMultiplayerItem1;
    String mMultiplayerItem2;
    String mMultiplayerMissionMapCoop;
    String mMultiplayerMissionMapAdvr;
    int32_t mMultiplayerDifficulty = 0;
    int32_t mMultiplayerAiBackup = 0;
    int32_t mMultiplayerGender = 0;
    bool mRequireInsertionPoint = true;
    String mDifficultySetting;
    bool mGoreOn = true;
    bool mInvertMouse = false;
    bool mUseMaxSounds = false;
    bool mPromptForDefaultPlan = true;
    bool mPromptForGameStart = true;
    float mGammaValue = 1.5f;
    bool mAutoTarget = true;
    bool mShowFog = true;
    bool mMusicOn = true;
    float mRadioVolume = 1.0f;
    float mSoundFxVolume = 1.0f;
    bool mRadioChatterOn = true;
    bool mSoundFxOn = true;
    float mActionMusicVolume = 100.0f;
    String mVideoResolution;
    bool mUseSoundDeviceGuid = false;
    Guid mSoundDeviceGuid{};
    bool mForbidVoiceRecord = false;
    bool mReverseSoundInitializationOrder = false;
    bool mUsePrimaryDisplay = false;
    bool mUseDisplayDeviceGuid = false;
    Guid mDisplayDeviceGuid{};
    bool mRecordMission = true;
    int32_t mMaxFrameRate = 60;
    int32_t mDetailLevel = 1;

    // Its current language is mLanguage.
    LanguageList mLanguageList;
};
