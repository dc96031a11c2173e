/*
 * Builds the one read-only settings object. The constructor sets every text default and the
 * plan-map camera's tilt limits, and takes the default multiplayer password from the environment.
 * Instance returns a function-local static built on its first call. A namespace-scope reference
 * makes that call during static initialisation, so the object exists before main, and a static
 * elsewhere that calls Instance earlier still gets a finished object.
 */
#include "foundation/GameSettings.h"

#include <cstdlib>

namespace {

constexpr float kPi = 3.14159265358979323846f;

} // namespace

// The tilts are in radians: pi/12 (15 degrees) to start, with pi/180 (1 degree) and pi/3 (60
// degrees) as the limits.
GameSettings::GameSettings()
    : mGameTitle("Tesmark"), mSecondGameTitle("Tesmark"), mRegistryPath("Software\\Parlowe\\Tesmark"),
      mCameraName("CinemaCamera"), mGadgetNames{"Flashbang",       "FragGrenade",
                                                "SmokeGrenade",    "BreachingCharge",
                                                "HeartbeatSensor", "HeartbeatSensorJammer"},
      mGadgetModelFiles{"flashbang.dob", "grenade.dob", "motion_sensor.qob", "hbjammer.qob"},
      mMultiplayerPlayerName("JOHN DOE"), mMultiplayerServerName("TESMARK GAME SERVER"),
      mMultiplayerClanName("CORVANE"), mMultiplayerWelcomeMessage("Welcome to Tesmark"),
      mMultiplayerPassword(""), mGameFileName("Survival.mgt"), mSelectionTexts{"Random", "Random", "Random"},
      mMultiplayerCharacter("tovrin.act"), mPrimaryWeaponFile("pw_smg5.wpn"),
      mSecondaryWeaponFile("sw_9mm.wpn"), mPrimaryAmmoFile("9mmP(FMJ).amo"), mPrimaryAmmoName("9mmP(FMJ)"),
      mSecondaryAmmoFile("9mmP(FMJ).amo"), mSecondaryAmmoName("9mmP(FMJ)"), mFirstItemFile("flashbng.eq"),
      mSecondItemFile("frag.eq"), mMissionListFile("mission.lst"), mProgramFileName("netplay.exe"),
      mInstallTypes{"Full", "Typical", "Minimal"}, mEffectModelNames{"sparkfxmodel", "smokefxmodel"},
      mInitialTilt(kPi / 12.0f), mMinimumTilt(kPi / 180.0f), mMaximumTilt(kPi / 3.0f) {
    // getenv gives null for an unset variable, which leaves the empty password.
    if (const char* password = std::getenv(kPasswordVariable))
        mMultiplayerPassword = password;
}

GameSettings::~GameSettings() = default;

const GameSettings& GameSettings::Instance() {
    static const GameSettings settings;
    return settings;
}

namespace {

// Built before main, as the settings always were; first use from another static still works.
[[maybe_unused]] const GameSettings& sBuiltBeforeMain = GameSettings::Instance();

} // namespace
