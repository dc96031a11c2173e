#pragma once

#include "foundation/Colour.h"
#include "foundation/String.h"

// Constants shared by the whole program. The texts are inline variables so that they stand
// before the static objects of any file that includes this one.

struct MathConstants {
    static constexpr float Pi = 3.1415927f;
    static constexpr float HalfPi = 1.5707964f;
    static constexpr float TwoPi = 6.2831855f;
    static constexpr float Sqrt2 = 1.4142135f;
    static constexpr float Sqrt3 = 1.7320508f;
    static constexpr float SixthPi = Pi * 0.16666667f;
    static constexpr float Pi015 = static_cast<float>(static_cast<double>(Pi) * 0.15);
};

// The empty text, and one blank.
inline const String EmptyString[2] = {"", " "};

inline const String EffectModelNames[2] = {"sparkfxmodel", "smokefxmodel"};

inline const String GadgetNames[9] = {"Flashbang",
                                      "FragGrenade",
                                      "SmokeGrenade",
                                      "BreachingCharge",
                                      "HeartbeatSensor",
                                      "HeartbeatSensorJammer",
                                      "RemoteHeartbeatSensor",
                                      "RemoteHeartbeatSensorJammer",
                                      "RemoteFakeHeartbeatPuck"};

inline const String EffectTextureNames[2] = {"grenade_smoke_1.tga", "flare_center_01.tga"};

// Colour-table entries that every view asks for.
inline const String StandardColourNames[3] = {"QVC_WHITE", "QVC_BLACK", "QVC_TRANSPARENT"};

// The words that close a team's plan block and a trigger block, and the word for no name.
inline const String PlanFileKeywords[3] = {"EndTeamPlan", "EndTriggers", "NONE"};

inline const String SkyboxModelName = "skybox.qob";

inline const String DefaultMissionName = "M??: Mission Name";

// A double quote, a blank and a tab: the quote around quoted values, the tab before the comment
// that follows a value on its line.
inline const String TokenDelimiters[3] = {"\"", " ", "\t"};

inline const Colour DefaultGreyColours[3] = {Colour(55, 55, 55, 255), Colour(55, 55, 55, 255),
                                             Colour(0, 0, 0, 255)};

// Indexed by EAX 1.0 reverb environment number.
inline const String EAXRoomNames[26] = {
    "GENERIC",     "PADDEDCELL", "ROOM",    "BATHROOM",  "LIVINGROOM",      "STONEROOM", "AUDITORIUM",
    "CONCERTHALL", "CAVE",       "ARENA",   "HANGAR",    "CARPETEDHALLWAY", "HALLWAY",   "STONECORRIDOR",
    "ALLEY",       "FOREST",     "CITY",    "MOUNTAINS", "QUARRY",          "PLAIN",     "PARKINGLOT",
    "SEWERPIPE",   "UNDERWATER", "DRUGGED", "DIZZY",     "PSYCHOTIC"};

// A load-progress callback that does nothing.
void NullLoadCallback();
