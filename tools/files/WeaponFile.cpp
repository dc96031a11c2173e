/*
 * Reads, writes and checks weapon files for the weapon editor, and reads the reticule list and
 * ammo-type names the editor offers. ReadWeaponFile takes tokens through ToolTextReader in a fixed
 * order into a copy of the record, clamping numbers on the way, and copies it over the caller's
 * record only if no read threw Parser::ReadException. WriteWeaponFile writes the same order back
 * through a ReplacingFile and commits only when every token could be written. The motion tables
 * map between the keywords that files hold and the labels the editor shows, by position.
 * CheckWeapon tests the typed texts against the bounds the reader clamps to.
 */
#include "tools/files/WeaponFile.h"

#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "foundation/ReplacingFile.h"
#include "tools/files/ToolMessages.h"
#include "tools/files/ToolTextReader.h"
#include "tools/files/ToolValues.h"

#include <cstring>
#include <ostream>

namespace {

// One table row: the keyword stored in a file and the label shown for it; the record keeps the
// row's position.
struct Motion {
    const char* keyword;
    const char* label;
};

// Row order fixes what WeaponRecord::fireMotion means in memory: SetWeaponDefaults sets 2, which
// is "machine pistol". Row 0, "none", is what an unknown keyword falls back to.
constexpr Motion kFireMotions[kFireMotionCount] = {
    {"none", "No Gun"},
    {"pistol", "Pistol"},
    {"machine pistol", "Machine Pistol"},
    {"subgun", "Sub Machine Gun"},
    {"compact", "Compact"},
    {"long arm", "Long Arm"},
    {"sniper", "Sniper"},
    {"bolt action", "Bolt Action"},
};
// The "shotgun" row is what IsShotgun tests for, so the writer's shotgun block depends on it.
constexpr Motion kReloadMotions[kReloadMotionCount] = {
    {"none", "No Gun"},     {"pistol", "Pistol"},           {"subgun", "Sub Machine Gun"},
    {"shotgun", "Shotgun"}, {"bolt action", "Bolt Action"},
};
constexpr Motion kCarryMotions[kCarryMotionCount] = {
    {"none", "No Gun"},     {"pistol", "Pistol"},     {"subgun", "Sub Machine Gun"},
    {"compact", "Compact"}, {"long arm", "Long Arm"}, {"sniper", "Sniper"},
};

// In the order of WeaponRecord::Accuracy; CheckWeapon also passes these as the "%s" name in an
// accuracy range message.
constexpr const char* kAccuracyNames[WeaponRecord::AccuracyCount] = {"stopped",   "shuffle", "walk",
                                                                     "walk fast", "run",     "crouch"};

const char* const kReadError = "[WeaponEditor] error reading file ";
// Not a keyword of kFireMotions, so reading such a file would log it and give position 0;
// IsListedWeaponFile keeps these files out of the list.
const char* const kGrenadeLauncher = "grenade launcher";
const char* const kShotgun = "shotgun";

// A position outside [0, N) gives "", so the writer emits an empty quoted token instead of
// indexing past the table.
template <int32_t N>
const char* At(const Motion (&table)[N], int32_t position, bool label) {
    if (position < 0 || position >= N)
        return "";
    return label ? table[position].label : table[position].keyword;
}

// Case-sensitive linear search: "Pistol" matches nothing, is logged with the calling function's
// name and gives 0, the "none" row of every table.
template <int32_t N>
int32_t Lookup(const Motion (&table)[N], const char* keyword, const char* function) {
    for (int32_t i = 0; i < N; ++i) {
        if (std::strcmp(table[i].keyword, keyword) == 0)
            return i;
    }
    Log() << function << ' ' << keyword << " is not valid...setting type to 0." << '\n';
    Log().Emit();
    return 0;
}

// ClampFloatToText clamps through a reference, so the read value is taken by copy here; for
// example 300.0 with bounds -255 and 255 gives "255.00".
String ClampedFloat(float value, float low, float high) {
    return ClampFloatToText(value, low, high);
}

} // namespace

const char* FireMotionKeyword(int32_t p) {
    return At(kFireMotions, p, false);
}
const char* FireMotionLabel(int32_t p) {
    return At(kFireMotions, p, true);
}
const char* ReloadMotionKeyword(int32_t p) {
    return At(kReloadMotions, p, false);
}
const char* ReloadMotionLabel(int32_t p) {
    return At(kReloadMotions, p, true);
}
const char* CarryMotionKeyword(int32_t p) {
    return At(kCarryMotions, p, false);
}
const char* CarryMotionLabel(int32_t p) {
    return At(kCarryMotions, p, true);
}

// Each wrapper passes its own name so the log line says which table rejected the keyword.
int32_t GetFireMotionType(const char* keyword) {
    return Lookup(kFireMotions, keyword, "GetFireMotionType");
}
int32_t GetReloadMotionType(const char* keyword) {
    return Lookup(kReloadMotions, keyword, "GetReloadMotionType");
}
int32_t GetCarryMotionType(const char* keyword) {
    return Lookup(kCarryMotions, keyword, "GetCarryMotionType");
}

// The first match wins when names repeat; an empty list always logs and gives -1.
int32_t GetReticuleType(const std::vector<NamePair>& reticules, const char* name) {
    for (std::size_t i = 0; i < reticules.size(); ++i) {
        if (reticules[i].name == name)
            return static_cast<int32_t>(i);
    }
    Log() << "GetReticuleType " << name << " is not valid...setting type to 0." << '\n';
    Log().Emit();
    return -1;
}

const char* AccuracyName(int32_t accuracy) {
    return accuracy >= 0 && accuracy < WeaponRecord::AccuracyCount ? kAccuracyNames[accuracy] : "";
}

// Decided by the reload motion alone; an out-of-range position gives "" and so false.
bool IsShotgun(const WeaponRecord& weapon) {
    return std::strcmp(ReloadMotionKeyword(weapon.reloadMotion), kShotgun) == 0;
}

bool ReadWeaponFile(const String& directory, const String& fileName, WeaponRecord& weapon,
                    const std::vector<NamePair>& reticules) {
    const String path = JoinPath(directory, fileName);
    // Starting from the caller's record keeps its shotgun list for a non-shotgun file, and working
    // on a copy leaves the caller's record untouched when a read throws part-way.
    WeaponRecord read = weapon;
    try {
        ToolTextReader in;
        // A file that cannot be opened goes down the same logging path as a short one.
        if (!in.Open(path))
            throw Parser::ReadException();
        read.leading = in.ReadText();
        read.planningBitmap = in.ReadText();
        read.inventoryBitmap = in.ReadText();
        read.rounds = in.ReadInt();
        // The clamp changes read.rounds in place and its text is not needed: 0 becomes 1, and a
        // rate of 5000 becomes 2000 below.
        ClampIntToText(read.rounds, 1, 200);
        read.rateOfFire = in.ReadInt();
        ClampIntToText(read.rateOfFire, 1, 2000);
        for (bool& flag : read.flags)
            flag = in.ReadInt() != 0;
        for (int32_t i = 0; i < WeaponRecord::SoundCount; ++i) {
            read.sounds[i] = in.ReadText();
            // Only the exact text "NONE" marks a sound unused; the text itself is still stored.
            read.soundUsed[i] = read.sounds[i] != "NONE";
        }
        read.fireMotion = GetFireMotionType(in.ReadText().Text());
        // The raw token is kept because the shotgun test below compares it rather than the mapped
        // position.
        const String reload = in.ReadText();
        read.reloadMotion = GetReloadMotionType(reload.Text());
        read.carryMotion = GetCarryMotionType(in.ReadText().Text());
        read.model = in.ReadText();
        for (String& tip : read.gunTip)
            tip = ClampedFloat(in.ReadFloat(), -255.0f, 255.0f);
        // Spread and the shotgun list exist only in shotgun files; the writer emits them under the
        // same condition.
        if (reload == kShotgun) {
            read.spread = ClampedFloat(in.ReadFloat(), 1.0f, 50.0f);
            // The list grows entry by entry, so its size is bounded by what the file holds.
            const int32_t count = in.ReadInt();
            // Cleared so the file's list replaces the old one; a count of zero or less leaves it
            // empty.
            read.shotgun.clear();
            for (int32_t i = 0; i < count; ++i) {
                WeaponRecord::ShotgunEntry entry;
                entry.name = in.ReadText();
                entry.value = in.ReadInt();
                read.shotgun.push_back(entry);
            }
        } else {
            read.spread = "";
        }
        read.ammoType = in.ReadText();
        for (String& accuracy : read.accuracy)
            accuracy = ClampedFloat(in.ReadFloat(), 0.0f, 100.0f);
        read.accuracyChange = ClampedFloat(in.ReadFloat(), 0.01f, 20.0f);
        read.reticuleTime = ClampedFloat(in.ReadFloat(), 0.01f, 20.0f);
        read.muzzleFlash = ClampedFloat(in.ReadFloat(), 0.01f, 10.0f);
        // The count says how many zoom values follow: 0 reads none, 1 reads one, and 2 or more
        // reads two, so a count of 3 still reads two floats.
        const int32_t zooms = in.ReadInt();
        for (int32_t i = 0; i < 2; ++i) {
            read.zoomUsed[i] = zooms > i;
            read.zoom[i] = zooms > i ? ClampedFloat(in.ReadFloat(), 1.0f, 20.0f) : String("");
        }
        read.silenced = in.ReadInt() != 0;
        read.encumbrance = in.ReadInt();
        ClampIntToText(read.encumbrance, 0, 255);
        read.reticule = in.ReadText();
    } catch (const Parser::ReadException&) {
        Log() << kReadError << path << '\n';
        Log().Emit();
        return false;
    }
    // The result is discarded; the call only logs a name not in the list.
    GetReticuleType(reticules, read.reticule.Text());
    // Reached only when every read succeeded.
    weapon = read;
    return true;
}

bool WriteWeaponFile(const String& directory, const String& fileName, const WeaponRecord& weapon) {
    // Checked before opening, so no file is opened for a weapon without a leading value.
    if (weapon.leading.Text() == nullptr || weapon.leading.Length() == 0)
        return false;
    ReplacingFile file;
    if (!file.Open(JoinPath(directory, WithExtension(fileName, kWeaponExtension)).Text()))
        return false;
    std::ostream& out = file.Stream();
    bool ok = true;
    // WriteToken runs before "&& ok", so a failed token still lets the rest be written, but ok
    // stays false and Commit is skipped.
    auto token = [&](const String& text, bool quoted, const char* end) {
        ok = WriteToken(out, text.Text(), quoted) && ok;
        out << end;
    };
    token(weapon.leading, false, "\n");
    token(weapon.planningBitmap, true, "\n");
    token(weapon.inventoryBitmap, true, "\n");
    // Written as stored; values read from a file were already clamped.
    out << weapon.rounds << '\n' << weapon.rateOfFire << '\n';
    for (int32_t i = 0; i < WeaponRecord::FlagCount; ++i)
        out << (weapon.flags[i] ? 1 : 0) << (i + 1 < WeaponRecord::FlagCount ? '\t' : '\n');
    for (int32_t i = 0; i < WeaponRecord::SoundCount; ++i)
        token(weapon.soundUsed[i] ? weapon.sounds[i] : String("NONE"), true, "\n");
    token(FireMotionKeyword(weapon.fireMotion), true, "\n");
    token(ReloadMotionKeyword(weapon.reloadMotion), true, "\n");
    token(CarryMotionKeyword(weapon.carryMotion), true, "\n");
    token(weapon.model, true, "\n");
    token(weapon.gunTip[0], false, "\t");
    token(weapon.gunTip[1], false, "\t");
    token(weapon.gunTip[2], false, "\n");
    // The same test the reader makes on the reload keyword, so the optional block reads back in
    // step.
    if (IsShotgun(weapon)) {
        token(weapon.spread, false, "\n");
        // The count, then one line per entry: a tab, the quoted name, a tab and the value.
        out << weapon.shotgun.size() << '\n';
        for (const WeaponRecord::ShotgunEntry& entry : weapon.shotgun) {
            out << '\t';
            token(entry.name, true, "\t");
            out << entry.value << '\n';
        }
    }
    token(weapon.ammoType, true, "\n");
    for (const String& accuracy : weapon.accuracy)
        token(accuracy, false, "\n");
    token(weapon.accuracyChange, false, "\n");
    token(weapon.reticuleTime, false, "\n");
    token(weapon.muzzleFlash, false, "\n");
    // The count is the number of zoom flags set; the reader fills slots from the first, so a lone
    // second zoom reads back as the first.
    out << (weapon.zoomUsed[0] ? 1 : 0) + (weapon.zoomUsed[1] ? 1 : 0) << '\n';
    for (int32_t i = 0; i < 2; ++i) {
        if (weapon.zoomUsed[i])
            token(weapon.zoom[i], false, "\n");
    }
    out << (weapon.silenced ? 1 : 0) << '\n' << weapon.encumbrance << '\n';
    token(weapon.reticule, true, "\n");
    // Commit is only attempted when every token was written.
    return ok && file.Commit();
}

// Any open or read failure counts as not listed.
bool IsListedWeaponFile(const String& path) {
    try {
        ToolTextReader in;
        if (!in.Open(path))
            return false;
        // Leading value, two bitmaps, rounds, rate, four flags and six sounds.
        for (int i = 0; i < 15; ++i)
            in.ReadText();
        return in.ReadText() != kGrenadeLauncher;
    } catch (const Parser::ReadException&) {
        return false;
    }
}

// Built in a local list so the caller's list is replaced only when every pair was read; a count of
// zero or less succeeds with an empty list.
bool ReadReticules(const String& directory, std::vector<NamePair>& reticules) {
    const String path = JoinPath(directory, kReticuleFile);
    std::vector<NamePair> read;
    try {
        ToolTextReader in;
        if (!in.Open(path))
            throw Parser::ReadException();
        const int32_t count = in.ReadInt();
        for (int32_t i = 0; i < count; ++i) {
            NamePair pair;
            pair.name = in.ReadText();
            pair.value = in.ReadText();
            read.push_back(pair);
        }
    } catch (const Parser::ReadException&) {
        Log() << kReadError << path << '\n';
        Log().Emit();
        return false;
    }
    reticules = std::move(read);
    return true;
}

// After one leading token, each entry is its name, thirteen tokens, then groups until "EndList";
// each group is two tokens and then three-token items until "EndList". A read failure keeps the
// names gathered so far, and a missing file gives none.
std::vector<String> ReadAmmoTypes(const String& directory) {
    std::vector<String> names;
    try {
        ToolTextReader in;
        if (!in.Open(JoinPath(directory, kAmmoTypeFile)))
            return names;
        in.ReadText();
        String name = in.ReadText();
        while (name != "EndList") {
            names.push_back(name);
            for (int i = 0; i < 12; ++i)
                in.ReadText();
            in.ReadText();
            name = in.ReadText();
            while (name != "EndList") {
                in.ReadText();
                name = in.ReadText();
                while (name != "EndList") {
                    in.ReadText();
                    in.ReadText();
                    name = in.ReadText();
                }
                name = in.ReadText();
            }
            name = in.ReadText();
        }
    } catch (const Parser::ReadException&) {
    }
    return names;
}

int32_t FindAmmoType(const std::vector<String>& types, const char* name) {
    return FindText(types, name, true);
}

// Fields are checked in order (gun tip, accuracies, change, reticule time, muzzle flash, used
// zooms), so only the first failure is reported, and the empty leading value is reported only when
// every range passes.
bool CheckWeapon(const WeaponRecord& weapon, String& message) {
    struct Field {
        const String* text;
        float low, high;
        int32_t id;
        const char* name;
    };
    std::vector<Field> fields = {
        {&weapon.gunTip[0], -255.0f, 255.0f, toolmessage::kGunTipX, nullptr},
        {&weapon.gunTip[1], -255.0f, 255.0f, toolmessage::kGunTipY, nullptr},
        {&weapon.gunTip[2], -255.0f, 255.0f, toolmessage::kGunTipZ, nullptr},
    };
    for (int32_t i = 0; i < WeaponRecord::AccuracyCount; ++i)
        fields.push_back({&weapon.accuracy[i], 0.0f, 100.0f, toolmessage::kAccuracy, kAccuracyNames[i]});
    fields.push_back({&weapon.accuracyChange, 0.01f, 20.0f, toolmessage::kAccuracyChange, nullptr});
    fields.push_back({&weapon.reticuleTime, 0.01f, 20.0f, toolmessage::kReticuleTime, nullptr});
    fields.push_back({&weapon.muzzleFlash, 0.01f, 10.0f, toolmessage::kMuzzleFlash, nullptr});
    if (weapon.zoomUsed[0])
        fields.push_back({&weapon.zoom[0], 1.0f, 20.0f, toolmessage::kZoom1, nullptr});
    if (weapon.zoomUsed[1])
        fields.push_back({&weapon.zoom[1], 1.0f, 20.0f, toolmessage::kZoom2, nullptr});
    for (const Field& field : fields) {
        const float value = ParseFloat(field.text->Text());
        if (!IsInRange(value, field.low, field.high)) {
            message = FormatRangeMessage(ToolMessage(field.id), value, field.low, field.high, field.name);
            return false;
        }
    }
    if (weapon.leading.Text() == nullptr || weapon.leading.Length() == 0) {
        message = kNoLeadingValueText;
        return false;
    }
    return true;
}

// The leading value is left alone, so a record that had none still fails CheckWeapon. The accuracy
// texts follow the Accuracy order, stopped "1.00" through crouch "0.70"; a null ammo type gives
// "".
void SetWeaponDefaults(WeaponRecord& weapon, const char* firstAmmoType) {
    weapon.planningBitmap = "none.bmp";
    weapon.inventoryBitmap = "none.bmp";
    weapon.model = "none.dob";
    weapon.rounds = 30;
    weapon.rateOfFire = 800;
    for (bool& flag : weapon.flags)
        flag = true;
    weapon.silenced = true;
    for (int32_t i = 0; i < WeaponRecord::SoundCount; ++i) {
        weapon.soundUsed[i] = false;
        weapon.sounds[i] = "NONE";
    }
    weapon.fireMotion = 2;
    weapon.ammoType = firstAmmoType != nullptr ? firstAmmoType : "";
    for (String& tip : weapon.gunTip)
        tip = "0.00";
    const char* const accuracies[] = {"1.00", "1.20", "2.00", "6.00", "10.00", "0.70"};
    for (int32_t i = 0; i < WeaponRecord::AccuracyCount; ++i)
        weapon.accuracy[i] = accuracies[i];
    weapon.accuracyChange = "1.50";
    weapon.reticuleTime = "1.00";
    weapon.muzzleFlash = "0.30";
    for (int32_t i = 0; i < 2; ++i) {
        weapon.zoomUsed[i] = false;
        weapon.zoom[i] = "";
    }
    weapon.encumbrance = 0;
}
