#pragma once

#include "foundation/String.h"

#include <cstdint>

// A terrorist (".ter") or hostage (".hst") actor profile: 29 commented lines holding 31 values.
// Numbers are held as the editor shows them: skills and pitch as clamped integers, the scale as
// the text of its edit (written back as typed).
struct ActorProfile {
    // The skills in the order of the file.
    enum Skill : int32_t {
        Health,
        Fatigue,
        Aggression,
        Leadership,
        SelfControl,
        Stamina,
        Sniper,
        Demolitions,
        Electronics,
        Assault,
        Grenades,
        Stealth,
        SkillCount
    };
    enum class Sex { Male, Female, Unknown };
    enum Texture : int32_t { Eyes, Lips, Chest, Hair, TextureCount };

    String name;
    int32_t skills[SkillCount] = {};
    int32_t pitch = 1000;
    // Kept values: no control shows them; they are written back as read.
    String headshot;
    String background;
    Sex sex = Sex::Male;
    String width;
    String height;
    String textures[TextureCount];
    bool threat = false;
};

enum class ActorPreset { Recruit, Veteran, Elite, Nervous, Steady, Fanatical };

inline constexpr int32_t kSkillLow = 1, kSkillHigh = 100;
inline constexpr int32_t kPitchLow = 0, kPitchHigh = 2000;
inline constexpr float kScaleLow = 0.75f, kScaleHigh = 1.25f;
inline constexpr const char* kTerroristExtension = ".ter";
inline constexpr const char* kHostageExtension = ".hst";

// Whether a profile of that name is a terrorist: it ends with ".ter" in any case.
bool IsTerroristFileName(const String& fileName);

// Reads directory/fileName. On success the profile holds the file's values, each number clamped
// to its range; on failure it is unchanged and "[TerrHostageEditor] error reading file <path>" is
// logged. An unknown sex word reads as Sex::Unknown with its own log line.
bool ReadActorProfile(const String& directory, const String& fileName, ActorProfile& profile);
// Writes directory/fileName, with ".ter" or ".hst" by the kind appended unless present. The
// constant lines are written with their constant values. False, with nothing written, when the
// file cannot be written or a text cannot be held by the file.
bool WriteActorProfile(const String& directory, const String& fileName, const ActorProfile& profile,
                       bool terrorist);
// The check before saving: an empty name (10000), a width (10001) or height (10002) outside
// 0.75 to 1.25. The first failure wins; its message goes into `message`.
bool CheckActorProfile(const ActorProfile& profile, String& message);
// A new file's values; the kept headshot and background stay those of the file read last.
void SetActorDefaults(ActorProfile& profile, bool terrorist);
// Sets the preset's columns, and nothing else.
void ApplyActorPreset(ActorProfile& profile, ActorPreset preset);
