#pragma once

#include "foundation/String.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>

// The game's built-in defaults: the registry path, equipment names and files, the multiplayer
// defaults that Options copies, and the tuning values that the plan map and the simulation
// read. One instance is built before main runs and never changes afterwards.
class GameSettings {
public:
    // The default multiplayer password comes from this variable (empty when it is unset), so
    // that no password is built into the program.
    static constexpr const char* kPasswordVariable = "QVEDITOR_DEFAULT_MP_PASSWORD";

    GameSettings();
    virtual ~GameSettings();

    static const GameSettings& Instance();

    String mGameTitle;
    String mSecondGameTitle;
    String mRegistryPath;
    String mCameraName;
    String mGadgetNames[6];
    String mGadgetModelFiles[4];
    String mMultiplayerPlayerName;
    String mMultiplayerServerName;
    String mMultiplayerClanName;
    String mMultiplayerWelcomeMessage;
    String mMultiplayerPassword;
    String mGameFileName;
    String mSelectionTexts[3];
    String mMultiplayerCharacter;
    String mPrimaryWeaponFile;
    String mSecondaryWeaponFile;
    String mPrimaryAmmoFile;
    String mPrimaryAmmoName;
    String mSecondaryAmmoFile;
    String mSecondaryAmmoName;
    String mFirstItemFile;
    String mSecondItemFile;
    String mMissionListFile;
    String mProgramFileName;
    String mInstallTypes[3];
    String mEffectModelNames[2];

    bool mProfilingEnabled = false;
    // The most that one scene-manager update adds.
    uint32_t mSceneStepLimit = 100;
    // Squared distances within which a door breach and a room clearing find their portal.
    float mDoorPortalDistanceSquared = 10000.0f;
    float mRoomPortalDistanceSquared = 15625.0f;
    float mCharacterRadius = 36.25f;
    Vector3 mForwardVector{0.0f, 0.0f, 1.0f};
    Vector3 mUpVector{0.0f, 1.0f, 0.0f};
    Vector3 mRightVector{1.0f, 0.0f, 0.0f};
    float mMaxStepHeight = 61.0f;
    float mLevelChangeHeight = 175.0f;
    int32_t mRoomWalkDepth = 4;
    float mLineNodeDistance = 60.0f;
    float mCornerNodeDistance = 60.0f;
    float mNodeClearance = 40.0f;

    uint32_t mMultiplayerConnectionType = 0;
    bool mMultiplayerAnnounceGames = true;
    bool mMultiplayerRequirePassword = false;
    bool mMultiplayerShowEnemies = false;
    bool mMultiplayerAutotargetting = false;
    bool mMultiplayerRandomMaps = false;
    bool mMultiplayerRandomTeams = false;
    uint32_t mMultiplayerGameType = 0;
    uint32_t mMultiplayerGameLength = 0;
    bool mMultiplayerTimeLimit = false;
    uint32_t mMultiplayerUniform = 1;
    uint32_t mMultiplayerSpecialty = 0;

    // The plan-map camera: seconds before a held key accelerates, speeds in units (radians for
    // turns and tilts) per second with their accelerations per second, and the glide time.
    float mCameraAccelerationDelay = 1.0f;
    float mPanTopSpeed = 1200.0f;
    float mZoomTopSpeed = 1000.0f;
    float mPanAcceleration = 120.0f;
    float mZoomAcceleration = 160.0f;
    float mTurnAcceleration = 0.0872f;
    float mTurnTopSpeed = 1.57f;
    float mPanStartSpeed = 600.0f;
    float mZoomStartSpeed = 500.0f;
    float mTurnStartSpeed = 0.785f;
    float mInitialTilt;
    float mMinimumTilt;
    float mMaximumTilt;
    float mTiltSpeed = 5.0f;
    float mGlideTime = 0.2f;
    float mCameraUnusedDistance = 50.0f;
    float mCameraSpeedFactor = 1.0f;

    Vector3 mLadderIconScale{2.0f, 2.0f, 2.0f};
    Vector3 mStairIconScale{1.4f, 1.4f, 1.4f};
    // Factor on a room walk's range through a portal whose walk flag is clear.
    float mClosedPortalRangeFactor = 0.67f;
    // Pixels from the window edge at which the plan-map camera follows the mouse.
    uint32_t mCameraFollowMarginX = 45;
    uint32_t mCameraFollowMarginY = 30;
    bool mBuildNavigationGraph = true;
};
