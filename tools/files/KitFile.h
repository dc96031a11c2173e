#pragma once

#include "foundation/String.h"

#include <cstdint>
#include <vector>

// A kit (".kit"): type, name, up to two weapons with magazine counts, a model folder with its
// levels of detail, an armour file and up to two further pieces of equipment with counts.
// Counts are held as the text of their edits.
struct KitRecord {
    static constexpr int32_t kLevelSlots = 3;

    struct Item {
        bool used = false;
        String file;
        String count;
    };

    // Position in the type table, -1 for a keyword that is none of them.
    int32_t type = 0;
    // The keyword as read: written back when the type is unknown, so that no other type is
    // substituted for it.
    String typeKeyword;
    String name;
    Item primary;
    Item secondary;
    String modelFolder;
    bool levelUsed[kLevelSlots] = {};
    String levels[kLevelSlots];
    // Levels of detail past the dialog's three slots, written back after the checked slots.
    std::vector<String> extraLevels;
    String armor;
    Item equipment[2];
    // Equipment lines past the two the dialog shows, written back after them.
    std::vector<Item> extraEquipment;
};

inline constexpr int32_t kKitTypeCount = 4;
inline constexpr int32_t kKitCountLow = 1, kKitCountHigh = 30;
inline constexpr const char* kKitExtension = ".kit";

// The keyword and label of a type position (0 to 3).
const char* KitTypeKeyword(int32_t type);
const char* KitTypeLabel(int32_t type);
// The position of the keyword, compared after upper-casing; -1 when it is none of them.
int32_t KitTypeFromName(const char* keyword);
// The type of the file's first token; -1 when unknown or unreadable. readable, when given, says
// whether the first token could be read at all.
int32_t KitTypeOfFile(const String& path, bool* readable = nullptr);

// Reads directory/fileName; on failure the kit is unchanged and
// "[KitEditor] error reading file <path>" is logged.
bool ReadKitFile(const String& directory, const String& fileName, KitRecord& kit);
// Writes directory/fileName (".kit" appended unless present): Primary before Secondary, the
// checked levels of detail in slot order, then the equipment. False, with nothing written, when
// the file cannot be written, a text cannot be held by the file, or the kit has neither a type
// nor a keyword read.
bool WriteKitFile(const String& directory, const String& fileName, const KitRecord& kit);
// A new kit's values.
void SetKitDefaults(KitRecord& kit);
