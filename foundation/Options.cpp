/*
 * Binds each stored option to a field of Options, or to a PathTable slot, through a variant of
 * member pointers, and drives Load and Save from two ordered lists of these bindings. LoadOrder is
 * spelled out once and SaveOrder is derived from it. The constructor fills the defaults, including
 * paths under the current directory. Load then overwrites fields from the registry and trims the
 * names, and Save writes the fields back. Both go on after a failure, except at the three display
 * values.
 */
#include "foundation/Options.h"

#include "foundation/LogStream.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace {

using Field = std::variant<bool Options::*, int32_t Options::*, float Options::*, String Options::*,
                           Guid Options::*, PathTable::PathId>;

// One stored value: its name under the key, and where it lives, either a member of Options picked
// by type or a PathTable slot picked by id.
struct OptionValue {
    const char* name;
    Field field;
};

// Load matches DetailLevel by this text and reads it with a fixed default.
constexpr const char* kDetailLevel = "DetailLevel";

// A failed read or write of any of these three display values ends Load or Save at once with
// false; other failures only make the result false.
bool IsStopAtOnce(const char* name) {
    const std::string_view n(name);
    return n == "UsePrimaryDisplay" || n == "UseDisplayDeviceGuid" || n == "DisplayDeviceGuid";
}

// The 120 values in the order in which Load reads them.
const std::vector<OptionValue>& LoadOrder() {
    // Built on the first call only; C++ makes threads that call at the same moment wait for that
    // one build.
    static const std::vector<OptionValue> order = [] {
        std::vector<OptionValue> v = {
            {"Movie On", &Options::mMovieOn},
            {"Sounds On", &Options::mSoundsOn},
            {"FullScreen", &Options::mFullScreen},
            {"SoftwareOnly", &Options::mSoftwareOnly},
            {"MouseRadiansPerPixel", &Options::mMouseRadiansPerPixel},
            {"Volume", &Options::mVolume},
            {"Language", &Options::mLanguage},
        };
        // The paths in index order, except that "PlanPath" and "MissionTextPath" come before
        // their neighbours; "UserPath" is only written.
        for (int32_t i = PathTable::InstallationPath; i <= PathTable::InstallType; ++i) {
            // Every index is visited once, so each path is still read once; only the places of the
            // two swapped pairs change.
            auto id = static_cast<PathTable::PathId>(i);
            if (id == PathTable::UserPath)
                continue;
            if (id == PathTable::PlotPath)
                id = PathTable::PlanPath;
            else if (id == PathTable::PlanPath)
                id = PathTable::PlotPath;
            else if (id == PathTable::EquipTextPath)
                id = PathTable::MissionTextPath;
            else if (id == PathTable::MissionTextPath)
                id = PathTable::EquipTextPath;
            // The variant holds the id, so Load and Save reach the string through mPathTable[id].
            v.push_back({PathTable::ValueName(id), id});
        }
        const OptionValue rest[] = {
            {"GameNeverRun", &Options::mGameNeverRun},
            {"GameHasBeenWon", &Options::mGameHasBeenWon},
            {"PlayIntroMovie", &Options::mPlayIntroMovie},
            {"MultiplayerPlayerName", &Options::mMultiplayerPlayerName},
            {"MultiplayerServerName", &Options::mMultiplayerServerName},
            {"MultiplayerClanName", &Options::mMultiplayerClanName},
            {"MultiplayerMessageName", &Options::mMultiplayerMessageName},
            {"MultiplayerGameJoinPort", &Options::mMultiplayerGameJoinPort},
            {"MultiplayerManualJoinPort", &Options::mMultiplayerManualJoinPort},
            {"MultiplayerManualHostAddress", &Options::mMultiplayerManualHostAddress},
            {"MultiplayerGameAnnouncePort", &Options::mMultiplayerGameAnnouncePort},
            {"MultiplayerGameInfoPort", &Options::mMultiplayerGameInfoPort},
            {"MultiplayerConnectionType", &Options::mMultiplayerConnectionType},
            {"MultiplayerPassword", &Options::mMultiplayerPassword},
            {"MultiplayerAnnounceGames", &Options::mMultiplayerAnnounceGames},
            {"MultiplayerRequirePassword", &Options::mMultiplayerRequirePassword},
            {"MultiplayerBehindFirewall", &Options::mMultiplayerBehindFirewall},
            {"MultiplayerUseVoice", &Options::mMultiplayerUseVoice},
            {"MultiplayerAllowVoice", &Options::mMultiplayerAllowVoice},
            {"MultiplayerOnLan", &Options::mMultiplayerOnLan},
            {"MultiplayerArmPatch", &Options::mMultiplayerArmPatch},
            {"MultiplayerUseArmPatch", &Options::mMultiplayerUseArmPatch},
            {"MultiplayerDisplayNamesOnMap", &Options::mMultiplayerDisplayNamesOnMap},
            {"MultiplayerUseKitRestrictions", &Options::mMultiplayerUseKitRestrictions},
            {"MultiplayerAutotargetting", &Options::mMultiplayerAutotargetting},
            {"MultiplayerRandomTeams", &Options::mMultiplayerRandomTeams},
            {"MultiplayerRandomMaps", &Options::mMultiplayerRandomMaps},
            {"MultiplayerGameType", &Options::mMultiplayerGameType},
            {"MultiplayerGameLength", &Options::mMultiplayerGameLength},
            {"MultiplayerShowEnemies", &Options::mMultiplayerShowEnemies},
            {"MultiplayerTimeLimit", &Options::mMultiplayerTimeLimit},
            {"MultiplayerAdversarialGame", &Options::mMultiplayerAdversarialGame},
            {"MultiplayerSpecialty", &Options::mMultiplayerSpecialty},
            {"MultiplayerCharacter", &Options::mMultiplayerCharacter},
            {"MultiplayerUniform", &Options::mMultiplayerUniform},
            {"MultiplayerWeapon1", &Options::mMultiplayerWeapon1},
            {"MultiplayerWeapon1AmmoType", &Options::mMultiplayerWeapon1AmmoType},
            {"MultiplayerWeapon2", &Options::mMultiplayerWeapon2},
            {"MultiplayerWeapon2AmmoType", &Options::mMultiplayerWeapon2AmmoType},
            {"MultiplayerItem1", &Options::mMultiplayerItem1},
            {"MultiplayerItem2", &Options::mMultiplayerItem2},
            {"MultiplayerMissionMapCoop", &Options::mMultiplayerMissionMapCoop},
            {"MultiplayerMissionMapAdvr", &Options::mMultiplayerMissionMapAdvr},
            {"MultiplayerDifficulty", &Options::mMultiplayerDifficulty},
            {"MultiplayerAiBackup", &Options::mMultiplayerAiBackup},
            {"MultiplayerGender", &Options::mMultiplayerGender},
            {"RequireInsertionPoint", &Options::mRequireInsertionPoint},
            {"DifficultySetting", &Options::mDifficultySetting},
            {"GoreOn", &Options::mGoreOn},
            {"InvertMouse", &Options::mInvertMouse},
            {"UseMaxSounds", &Options::mUseMaxSounds},
            {"PromptForDefaultPlan", &Options::mPromptForDefaultPlan},
            {"PromptForGameStart", &Options::mPromptForGameStart},
            {"GammaValue", &Options::mGammaValue},
            {"AutoTarget", &Options::mAutoTarget},
            {"ShowFog", &Options::mShowFog},
            {"MusicOn", &Options::mMusicOn},
            {"RadioVolume", &Options::mRadioVolume},
            {"SoundFxVolume", &Options::mSoundFxVolume},
            {"RadioChatterOn", &Options::mRadioChatterOn},
            {"SoundFxOn", &Options::mSoundFxOn},
            {"ActionMusicVolume", &Options::mActionMusicVolume},
            {"VideoResolution", &Options::mVideoResolution},
            {"UseSoundDeviceGuid", &Options::mUseSoundDeviceGuid},
            {"SoundDeviceGuid", &Options::mSoundDeviceGuid},
            {"ForbidVoiceRecord", &Options::mForbidVoiceRecord},
            {"ReverseSoundInitializationOrder", &Options::mReverseSoundInitializationOrder},
            {"UsePrimaryDisplay", &Options::mUsePrimaryDisplay},
            {"UseDisplayDeviceGuid", &Options::mUseDisplayDeviceGuid},
            {"DisplayDeviceGuid", &Options::mDisplayDeviceGuid},
            {"RecordMission", &Options::mRecordMission},
            {"MaxFrameRate", &Options::mMaxFrameRate},
            {kDetailLevel, &Options::mDetailLevel},
        };
        // The listed values follow the paths, so the whole path block sits between Language and
        // GameNeverRun.
        v.insert(v.end(), std::begin(rest), std::end(rest));
        return v;
    }();
    return order;
}

// Saving moves "RecordMission" and "MaxFrameRate" up to second and third place and writes
// "UserPath" after "ModsPath".
const std::vector<OptionValue>& SaveOrder() {
    // Derived from LoadOrder on its first call, so a value added there is also saved, in the same
    // relative place.
    static const std::vector<OptionValue> order = [] {
        std::vector<OptionValue> v;
        std::vector<OptionValue> moved;
        for (const OptionValue& value : LoadOrder()) {
            const std::string_view name(value.name);
            // Both are held back and, after the loop, put back right behind the first entry.
            if (name == "RecordMission" || name == "MaxFrameRate")
                moved.push_back(value);
            else
                v.push_back(value);
            // UserPath is absent from LoadOrder, so it is added here, straight after ModsPath, and
            // is only ever written.
            if (name == "ModsPath")
                v.push_back({PathTable::ValueName(PathTable::UserPath), PathTable::UserPath});
        }
        // Inserting after index 0 gives Movie On, RecordMission, MaxFrameRate, Sounds On, and then
        // the rest in load order.
        v.insert(v.begin() + 1, moved.begin(), moved.end());
        return v;
    }();
    return order;
}

// Keeps the first length characters; a text of that length or shorter is left alone, so a
// 40-character name becomes its first 32.
void CutToLength(String& text, uint32_t length) {
    if (text.Length() > length)
        text = text.Left(length);
}

} // namespace

// The key is the settings' registry path when that is non-empty, else kRegistryKey; the
// multiplayer fields start from the settings and the rest from the member initialisers.
Options::Options(const GameSettings& settings)
    : mRegistryKey(settings.mRegistryPath.Length() > 0 ? settings.mRegistryPath : String(kRegistryKey)),
      mMouseRadiansPerPixel(6.2831855f * 0.0013888889f),
      mMultiplayerPlayerName(settings.mMultiplayerPlayerName),
      mMultiplayerServerName(settings.mMultiplayerServerName),
      mMultiplayerClanName(settings.mMultiplayerClanName),
      mMultiplayerMessageName(settings.mMultiplayerWelcomeMessage), mMultiplayerManualJoinPort(""),
      mMultiplayerManualHostAddress(""),
      mMultiplayerConnectionType(static_cast<int32_t>(settings.mMultiplayerConnectionType)),
      mMultiplayerPassword(settings.mMultiplayerPassword),
      mMultiplayerAnnounceGames(settings.mMultiplayerAnnounceGames),
      mMultiplayerRequirePassword(settings.mMultiplayerRequirePassword),
      mMultiplayerAutotargetting(settings.mMultiplayerAutotargetting),
      mMultiplayerRandomTeams(settings.mMultiplayerRandomTeams),
      mMultiplayerRandomMaps(settings.mMultiplayerRandomMaps),
      mMultiplayerGameType(static_cast<int32_t>(settings.mMultiplayerGameType)),
      mMultiplayerGameLength(static_cast<int32_t>(settings.mMultiplayerGameLength)),
      mMultiplayerShowEnemies(settings.mMultiplayerShowEnemies),
      mMultiplayerTimeLimit(settings.mMultiplayerTimeLimit), mMultiplayerAdversarialGame(""),
      mMultiplayerSpecialty(static_cast<int32_t>(settings.mMultiplayerSpecialty)),
      mMultiplayerCharacter(settings.mMultiplayerCharacter),
      mMultiplayerUniform(static_cast<int32_t>(settings.mMultiplayerUniform)),
      mMultiplayerWeapon1(settings.mPrimaryWeaponFile),
      mMultiplayerWeapon1AmmoType(settings.mPrimaryAmmoName),
      mMultiplayerWeapon2(settings.mSecondaryWeaponFile),
      mMultiplayerWeapon2AmmoType(settings.mSecondaryAmmoName), mMultiplayerItem1(settings.mFirstItemFile),
      mMultiplayerItem2(settings.mSecondItemFile), mMultiplayerMissionMapCoop(""),
      mMultiplayerMissionMapAdvr(""), mDifficultySetting("EASY"), mVideoResolution("640x480") {
    // The error_code overload reports failure instead of throwing; a failure or an empty path both
    // fall back to kDefaultInstallation after logging.
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    String installation;
    if (error || current.empty()) {
        Log() << "OPTIONS: Error getting current directory: " << error.message() << '\n';
        Log().Emit();
        Log() << "OPTIONS: Using default of " << kDefaultInstallation << '\n';
        Log().Emit();
        installation = kDefaultInstallation;
    } else {
        installation = current.c_str();
    }

    // DataPath and ModsPath hold relative pieces that begin with a backslash, and UserPath is
    // empty, while the paths set in the loop below are absolute.
    mPathTable[PathTable::InstallationPath] = installation;
    mPathTable[PathTable::DataPath] = "\\data";
    mPathTable[PathTable::ModsPath] = "\\mods";
    mPathTable[PathTable::UserPath] = "";
    // Relies on ActorPath through ReplayPath being contiguous ids. Each becomes the installation
    // plus \data plus its own subdirectory, so an installation of Q:\run gives Q:\run\data
    // followed by that subdirectory.
    for (int32_t i = PathTable::ActorPath; i <= PathTable::ReplayPath; ++i) {
        const auto id = static_cast<PathTable::PathId>(i);
        mPathTable[id] = installation + "\\data" + PathTable::DataSubdirectory(id);
    }
    mPathTable[PathTable::InstallType] = "Full";
    // The list is given the address of mLanguage; Options can be neither copied nor moved, so that
    // address does not change during the object's life.
    mLanguageList.SetCurrentIndexSource(&mLanguage);
}

Options::~Options() = default;

// Walks LoadOrder and reads each value into its field, passing the field's present value as the
// default. It goes on past failures except at the three display values, and trims the player and
// clan names.
bool Options::Load() {
    const char* key = kRegistryKey;
    // One reading of the file for all 120 values; each default written still replaces the file.
    const Registry::Batch batch(mRegistry);
    bool result = true;
    for (const OptionValue& value : LoadOrder()) {
        bool ok = true;
        // Here a fixed default of 1 is passed, where the other values pass the field itself, and
        // the field changes only when the read succeeds.
        if (std::string_view(value.name) == kDetailLevel) {
            uint32_t level = static_cast<uint32_t>(mDetailLevel);
            ok = mRegistry.ReadDword(key, value.name, level, 1);
            if (ok)
                mDetailLevel = static_cast<int32_t>(level);
        } else {
            // The lambda is instantiated once for each alternative of Field; if constexpr picks
            // the registry call that matches the member's type, and the final branch is the PathId
            // case.
            ok = std::visit(
                [&](auto field) {
                    using T = decltype(field);
                    if constexpr (std::is_same_v<T, bool Options::*>) {
                        return mRegistry.ReadBool(key, value.name, this->*field, this->*field);
                    } else if constexpr (std::is_same_v<T, int32_t Options::*>) {
                        // The registry takes unsigned 32-bit words, so the value goes through
                        // uint32_t and back: -1 is passed as 4294967295 and comes back as -1.
                        uint32_t number = static_cast<uint32_t>(this->*field);
                        const bool read = mRegistry.ReadDword(key, value.name, number, number);
                        this->*field = static_cast<int32_t>(number);
                        return read;
                    } else if constexpr (std::is_same_v<T, float Options::*>) {
                        return mRegistry.ReadFloat(key, value.name, this->*field, this->*field);
                    } else if constexpr (std::is_same_v<T, String Options::*>) {
                        return mRegistry.ReadString(key, value.name, this->*field, this->*field);
                    } else if constexpr (std::is_same_v<T, Guid Options::*>) {
                        return mRegistry.ReadGuid(key, value.name, this->*field, this->*field);
                    } else {
                        // Paths are strings kept in mPathTable, indexed by the id that the variant
                        // holds.
                        return mRegistry.ReadString(key, value.name, mPathTable[field], mPathTable[field]);
                    }
                },
                value.field);
        }
        if (!ok) {
            // A failure of the file itself has been logged once, with its reason; only the
            // name here: the value may be the multiplayer password.
            if (!mRegistry.FileFailed()) {
                Log() << "OPTIONS: Could not read registry value " << value.name << '\n';
                Log().Emit();
            }
            // An ordinary failure does not stop the loop, so the later values are still read and
            // defaulted.
            result = false;
            // In load order the display values are followed by RecordMission, MaxFrameRate and
            // DetailLevel, which then keep their constructor defaults.
            if (IsStopAtOnce(value.name))
                return false;
        }
        // Comparing the variant with a member pointer matches both the alternative and the
        // pointer. The cut applies whether or not the read succeeded.
        if (value.field == Field(&Options::mMultiplayerPlayerName))
            CutToLength(mMultiplayerPlayerName, kMaxNameLength);
        else if (value.field == Field(&Options::mMultiplayerClanName))
            CutToLength(mMultiplayerClanName, kMaxNameLength);
    }
    return result;
}

// Writes every value in SaveOrder from its field and logs nothing itself; like Load, it stops
// early only at the display values.
bool Options::Save() {
    const char* key = kRegistryKey;
    const Registry::Batch batch(mRegistry);
    bool result = true;
    for (const OptionValue& value : SaveOrder()) {
        const bool ok = std::visit(
            [&](auto field) {
                using T = decltype(field);
                if constexpr (std::is_same_v<T, bool Options::*>) {
                    return mRegistry.WriteBool(key, value.name, this->*field);
                } else if constexpr (std::is_same_v<T, int32_t Options::*>) {
                    // The same signed-to-unsigned cast as in Load, so negative values survive the
                    // round trip.
                    return mRegistry.WriteDword(key, value.name, static_cast<uint32_t>(this->*field));
                } else if constexpr (std::is_same_v<T, float Options::*>) {
                    return mRegistry.WriteFloat(key, value.name, this->*field);
                } else if constexpr (std::is_same_v<T, String Options::*>) {
                    return mRegistry.WriteString(key, value.name, this->*field);
                } else if constexpr (std::is_same_v<T, Guid Options::*>) {
                    return mRegistry.WriteGuid(key, value.name, this->*field);
                } else {
                    return mRegistry.WriteString(key, value.name, mPathTable[field]);
                }
            },
            value.field);
        if (!ok) {
            result = false;
            // In save order only DetailLevel comes after the display values, because RecordMission
            // and MaxFrameRate were moved to the front.
            if (IsStopAtOnce(value.name))
                return false;
        }
    }
    return result;
}
