/*
 * Defines the word tables behind the plan vocabulary and the lookups between words and numbers.
 * Keywords and voice cues are found by position, so a kind or cue number is its table index.
 * Animation words carry an explicit code instead, and both directions find it by linear scan. The
 * writer uses the number-to-word direction and falls back to a stored word when there is no match.
 * ParseStanceType is the one lookup that logs on failure.
 */
#include "mission/PlanVocabulary.h"

#include "foundation/LogStream.h"
#include "foundation/String.h"

#include <cstring>

// Entry i must be the keyword of PlanKind value i, because WritePlanElement indexes this table by
// mKind.
const char* const PlanElementKeywords[PlanKind::Count] = {
    "PlanElement",
    "MoveTo",
    "FollowActor",
    "FindPath",
    "OpenDoor",
    "BeginLadderClimb",
    "ClimbLadderUp",
    "ClimbLadderDown",
    "YieldToActor",
    "CharacterStuck",
    "EliminateThreat",
    "WaitForFollowers",
    "WaitFor",
    "ROE",
    "TurnOnHumanCollision",
    "ClearRoom",
    "PlanLoop",
    "PlanTrack",
    "Sleep",
    "SearchAndDestroy",
    "FindCover",
    "EngageEnemy",
    "InvestigateDisturbance",
    "HoldGround",
    "Defend",
    "Snipe",
    "Cover",
    "ShootGlass",
    "GrenadeRoom",
    "BreachDoor",
    "SetBreachingCharge",
    "DetonateBreachingCharge",
    "ActivateTeam",
    "ShotgunBreach",
    "PatrolRoom",
    "PatrolLevel",
    "Wait",
    "RadioCheckIn",
    "UseRadio",
    "ResetCautiousWalkCounter",
    "Hesitate",
    "RetreatToInsertion",
    "Berserk",
    "Duck",
    "Surrender",
    "Cower",
    "EscortHostage",
    "EngageHostagesOn",
    "EngageHostagesOff",
    "TargetActor",
    "ManipulateObject",
    "AddZone",
    "ClearZones",
    "PatrolZones",
    "PatrolZone",
    "PlayAnimation",
    "PlaySound",
    "GuardSpot",
    "KillSelf",
    "PlayStartleAnimation",
    "Panic",
    "ScanForThreats",
    "AvoidVehicle",
    "EngageFromCover",
    "LookAtGreande",
    "ManipulateMissionObjective",
};

// Codes are not in table order, so both lookups scan the whole table. The last entry has no word:
// FindAnimationCode skips it, yet FindAnimationIndex still finds its code.
const AnimationWord AnimationWords[kAnimationWordCount] = {
    {"ReactGunButtToBackCaptive", 71},
    {"ReactGunButtToFrontCaptive", 72},
    {"ReactFrontalHitToHeadKneeling", 73},
    {"ReactBackHitToHeadKneeling", 74},
    {"ReactQuickPhoneCallUpright", 76},
    {"ReactNudgingBodyWithFootUpright", 77},
    {"ReactCheckingBodyWithHandUpright", 78},
    {"TerroristHandGesture1", 70},
    {"TerroristHandGesture2", 84},
    {"TerroristHandGesture3", 85},
    {"TerroristHandGesture4", 86},
    {nullptr, 87},
};

// The index here is the cue number, so FindVoiceCue("AmISafe") gives 2 and VoiceCueWord(2) gives
// the word back.
const char* const VoiceCueWords[kVoiceCueWordCount] = {
    "RightBehindYou",
    "LeadTheWay",
    "AmISafe",
    "GetMeOut",
    "IllWaitHere",
    "IllStayHere",
    "PleaseDontLeave",
    "PleaseDontGo",
    "HostageStartle1",
    "HostageStartle2",
    "HostageScream1",
    "HostageScream2",
    "HostagePanic1",
    "HostagePanic2",
    "HostagePanic3",
    "HostageWound1",
    "HostageWound2",
    "HostageIncap1",
    "HostageIncap2",
    "TerroristYawn1",
    "TerroristYawn2",
    "TerroristCough1",
    "TerroristCough2",
    "TerroristStartle1",
    "TerroristStartle2",
    "TerroristStartle3",
    "WhatWasThat",
    "WhoIsThere",
    "Huh",
    "Hmmm",
    "What",
    "Intruders",
    "SoundTheAlarm",
    "LetsGo",
    "ThisWay",
    "OverHere",
    "WhereAreThey",
    "Come",
    "Stay",
    "Hurry",
    "Excellent",
    "OhYeah",
    "OneDown",
    "Yeah",
    "GotHim",
    "CantTakeIt",
    "FallBack",
    "RunRun",
    "Nooo",
    "SmallScream",
    "ISurrender",
    "IGiveUp",
    "DontShoot",
    "Grenade",
    "Run",
    "TerroristWound1",
    "TerroristWound2",
    "TerroristWound3",
    "TerroristIncap1",
    "TerroristIncap2",
    "TerroristIncap3",
    "SayGoodbye",
    "EndOfStory",
    "YouAskedForIt",
    "ThisIsIt",
};

// Laid out in rows, so "BulletToChestFront" is type 4.
const char* const DeathTypeWords[kDeathTypeWordCount] = {
    "BulletToHeadFront",     "BulletToHeadBack",     "BulletToHeadLeftSide",     "BulletToHeadRightSide",
    "BulletToChestFront",    "BulletToChestBack",    "BulletToChestLeftSide",    "BulletToChestRightSide",
    "ExplosionToChestFront", "ExplosionToChestBack", "ExplosionToChestLeftSide", "ExplosionToChestRightSide",
};

int32_t FindAnimationCode(const char* word) {
    // word must not be null, since it goes to strcmp; the first matching entry wins.
    for (const AnimationWord& entry : AnimationWords)
        if (entry.word && std::strcmp(entry.word, word) == 0)
            return entry.code;
    return -1;
}

int32_t FindAnimationIndex(int32_t code) {
    for (int32_t i = 0; i < kAnimationWordCount; ++i)
        if (AnimationWords[i].code == code)
            return i;
    return -1;
}

// Code 87 finds index 11, whose word is null, so it maps to no word just as an unknown code does.
const char* AnimationCodeWord(int32_t code) {
    const int32_t index = FindAnimationIndex(code);
    return index >= 0 ? AnimationWords[index].word : nullptr;
}

int32_t FindVoiceCue(const char* word) {
    for (int32_t i = 0; i < kVoiceCueWordCount; ++i)
        if (std::strcmp(VoiceCueWords[i], word) == 0)
            return i;
    return -1;
}

const char* VoiceCueWord(int32_t cue) {
    // The range check comes first, so a negative or too-large number never indexes the table.
    return cue >= 0 && cue < kVoiceCueWordCount ? VoiceCueWords[cue] : nullptr;
}

const char* DeathTypeWord(int32_t type) {
    return type >= 0 && type < kDeathTypeWordCount ? DeathTypeWords[type] : nullptr;
}

bool ParseStanceType(const String& word, int32_t& index) {
    // A null text is compared as empty, which matches no entry and is therefore logged.
    const char* text = word.Text() ? word.Text() : "";
    for (int32_t i = 0; i < kDeathTypeWordCount; ++i) {
        if (std::strcmp(DeathTypeWords[i], text) == 0) {
            index = i;
            return true;
        }
    }
    Log() << "STANCETYPE: Unknown string " << text << " passed" << '\n';
    Log().Emit();
    // Even on failure, index is left holding a usable type: the first one.
    index = 0;
    return false;
}
