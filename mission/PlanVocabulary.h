#pragma once

#include <cstdint>

class String;

// The game's plan vocabulary: one keyword per element kind, the kind being the keyword's index,
// and the word tables of the elements that carry a word. Files keep these numbers.
namespace PlanKind {
enum : int32_t {
    PlanElement = 0, // also the kind of a PlanGroup
    MoveTo = 1,
    FollowActor = 2,
    FindPath = 3,
    OpenDoor = 4,
    BeginLadderClimb = 5,
    ClimbLadderUp = 6,
    ClimbLadderDown = 7,
    YieldToActor = 8,
    CharacterStuck = 9,
    EliminateThreat = 10,
    WaitForFollowers = 11,
    WaitFor = 12,
    ROE = 13,
    TurnOnHumanCollision = 14,
    ClearRoom = 15,
    PlanLoop = 16,
    PlanTrack = 17,
    Sleep = 18,
    SearchAndDestroy = 19,
    FindCover = 20,
    EngageEnemy = 21,
    InvestigateDisturbance = 22,
    HoldGround = 23,
    Defend = 24,
    Snipe = 25,
    Cover = 26,
    ShootGlass = 27,
    GrenadeRoom = 28,
    BreachDoor = 29,
    SetBreachingCharge = 30,
    DetonateBreachingCharge = 31,
    ActivateTeam = 32,
    ShotgunBreach = 33,
    PatrolRoom = 34,
    PatrolLevel = 35,
    Wait = 36,
    RadioCheckIn = 37,
    UseRadio = 38,
    ResetCautiousWalkCounter = 39,
    Hesitate = 40,
    RetreatToInsertion = 41,
    Berserk = 42,
    Duck = 43,
    Surrender = 44,
    Cower = 45,
    EscortHostage = 46,
    EngageHostagesOn = 47,
    EngageHostagesOff = 48,
    TargetActor = 49,
    ManipulateObject = 50,
    AddZone = 51,
    ClearZones = 52,
    PatrolZones = 53,
    PatrolZone = 54,
    PlayAnimation = 55,
    PlaySound = 56,
    GuardSpot = 57,
    KillSelf = 58,
    PlayStartleAnimation = 59,
    Panic = 60,
    ScanForThreats = 61,
    AvoidVehicle = 62,
    EngageFromCover = 63,
    LookAtGreande = 64,
    ManipulateMissionObjective = 65,
    Count = 66,
};
} // namespace PlanKind

extern const char* const PlanElementKeywords[PlanKind::Count];

struct AnimationWord {
    const char* word; // null for the last entry, which no word reaches
    int32_t code;
};

constexpr int32_t kAnimationWordCount = 12;
constexpr int32_t kVoiceCueWordCount = 65;
constexpr int32_t kDeathTypeWordCount = 12;

extern const AnimationWord AnimationWords[kAnimationWordCount];
extern const char* const VoiceCueWords[kVoiceCueWordCount];
extern const char* const DeathTypeWords[kDeathTypeWordCount];

// The code of an animation word, or -1.
int32_t FindAnimationCode(const char* word);
// The index of the entry holding a code, or -1 when no entry does.
int32_t FindAnimationIndex(int32_t code);
// The word of an animation code, or null when no word has it.
const char* AnimationCodeWord(int32_t code);
// The index of a voice-cue word, or -1.
int32_t FindVoiceCue(const char* word);
// The word of a cue or death type, or null when the number is outside its table.
const char* VoiceCueWord(int32_t cue);
const char* DeathTypeWord(int32_t type);

// The death type of a word: its index on an exact match; otherwise logs
// "STANCETYPE: Unknown string <word> passed", stores 0 and returns false.
bool ParseStanceType(const String& word, int32_t& index);
