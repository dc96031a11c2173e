#pragma once

#include "foundation/String.h"

#include <cstdint>

// Body armour (".eq" with "BodyArmor" as its third token): encumbrance, the protection of
// chest, stomach, legs and head, and the motion type.
struct ArmorRecord {
    enum Part : int32_t { Chest, Stomach, Legs, Head, PartCount };

    int32_t encumbrance = 0;
    int32_t protection[PartCount] = {};
    int32_t motion = 0;
};

inline constexpr int32_t kProtectionCount = 3, kArmorMotionCount = 5;
inline constexpr const char* kArmorExtension = ".eq";

const char* ProtectionKeyword(int32_t position);
const char* ProtectionLabel(int32_t position);
const char* ArmorMotionKeyword(int32_t position);
const char* ArmorMotionLabel(int32_t position);
// The position of the keyword (exact comparison); an unknown one is logged and gives 0.
int32_t ArmorTypeFromName(const char* keyword);
int32_t ArmorMotionTypeFromName(const char* keyword);

// True when the file reads as far as its third token and that is "BodyArmor".
bool IsArmorFile(const String& path);
// Reads directory/fileName; on failure the armour is unchanged. A file that is no armour file
// fails without a log line; one that ends early logs "[ArmorEditor] Could not read file <path>".
bool ReadArmorFile(const String& directory, const String& fileName, ArmorRecord& armor);
// Writes the nine lines (".eq" appended unless present); false, with nothing written, when the
// file cannot be written.
bool WriteArmorFile(const String& directory, const String& fileName, const ArmorRecord& armor);
// A new armour file's values: every list at its first entry, encumbrance 0.
void SetArmorDefaults(ArmorRecord& armor);
