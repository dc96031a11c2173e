#pragma once

#include "foundation/String.h"

#include <cstdint>
#include <vector>

// A weapon (".wpn"): one value or group of values a line, no comments. Values that the editor
// takes as typed text are held as text; spin values and list positions as numbers.
struct WeaponRecord {
    enum Flag : int32_t { Safety, SingleShot, ThreeShot, FullAuto, FlagCount };
    enum Sound : int32_t {
        SingleShotSound,
        ThreeShotSound,
        BurstShotSound,
        EndShotSound,
        MagazineChange,
        ShellClink,
        SoundCount
    };
    enum Accuracy : int32_t { Stopped, Shuffle, Walk, WalkFast, Run, Crouch, AccuracyCount };

    struct ShotgunEntry {
        String name;
        int32_t value = 1;
    };

    // Kept: the first token, written back unchanged as the first line.
    String leading;
    String planningBitmap;
    String inventoryBitmap;
    int32_t rounds = 30;
    int32_t rateOfFire = 800;
    bool flags[FlagCount] = {};
    bool soundUsed[SoundCount] = {};
    String sounds[SoundCount];
    int32_t fireMotion = 0;
    int32_t reloadMotion = 0;
    int32_t carryMotion = 0;
    String model;
    String gunTip[3];
    // Shown only for a shotgun (reload motion "shotgun").
    String spread;
    // Kept between files: a weapon that is no shotgun leaves the list of the one read before.
    std::vector<ShotgunEntry> shotgun;
    String ammoType;
    String accuracy[AccuracyCount];
    String accuracyChange;
    String reticuleTime;
    String muzzleFlash;
    bool zoomUsed[2] = {};
    String zoom[2];
    bool silenced = false;
    int32_t encumbrance = 0;
    // The reticule type's name, as read.
    String reticule;
};

// reticules.txt: a count, then pairs of a reticule name and a second value.
struct NamePair {
    String name;
    String value;
};

inline constexpr int32_t kFireMotionCount = 8, kReloadMotionCount = 5, kCarryMotionCount = 6;
inline constexpr const char* kWeaponExtension = ".wpn";
inline constexpr const char* kReticuleFile = "reticules.txt";
inline constexpr const char* kAmmoTypeFile = "gfcm.txt";

// Keywords and labels of the three motion tables by position; "" past the end.
const char* FireMotionKeyword(int32_t position);
const char* FireMotionLabel(int32_t position);
const char* ReloadMotionKeyword(int32_t position);
const char* ReloadMotionLabel(int32_t position);
const char* CarryMotionKeyword(int32_t position);
const char* CarryMotionLabel(int32_t position);
// The position of the keyword (exact comparison); an unknown one is logged and gives 0.
int32_t GetFireMotionType(const char* keyword);
int32_t GetReloadMotionType(const char* keyword);
int32_t GetCarryMotionType(const char* keyword);
// The position of the name among the reticule names (exact comparison); an unknown one is
// logged and gives -1, so that the caller keeps the name rather than show another one.
int32_t GetReticuleType(const std::vector<NamePair>& reticules, const char* name);
// "stopped", "shuffle", ... in the order of the accuracy fields.
const char* AccuracyName(int32_t accuracy);

bool IsShotgun(const WeaponRecord& weapon);

// Reads directory/fileName into the weapon; on failure it is unchanged and
// "[WeaponEditor] error reading file <path>" is logged. The shotgun list is replaced only by a
// shotgun; the reticule names serve only to log an unknown one.
bool ReadWeaponFile(const String& directory, const String& fileName, WeaponRecord& weapon,
                    const std::vector<NamePair>& reticules);
// Writes directory/fileName (".wpn" appended unless present). False, with nothing written, when
// the file cannot be written, the weapon has no leading value, or a text cannot be held.
bool WriteWeaponFile(const String& directory, const String& fileName, const WeaponRecord& weapon);
// True when the file reads as far as its fire motion and that is not "grenade launcher".
bool IsListedWeaponFile(const String& path);
// Reads reticules.txt of the directory; false (logged) when it is missing or short.
bool ReadReticules(const String& directory, std::vector<NamePair>& reticules);
// The entry names of gfcm.txt of the directory, as far as it reads; nothing is logged.
std::vector<String> ReadAmmoTypes(const String& directory);
// The entry that is the name, compared ignoring case; -1 when none is.
int32_t FindAmmoType(const std::vector<String>& types, const char* name);

// The check before saving: the first field out of its range gives its message (10003 to
// 10011); a weapon without a leading value cannot be written either.
bool CheckWeapon(const WeaponRecord& weapon, String& message);
// A new weapon's values. Reload and carry motions, the reticule, the spread, the leading value
// and the shotgun list stay as they are.
void SetWeaponDefaults(WeaponRecord& weapon, const char* firstAmmoType);
