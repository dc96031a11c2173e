/*
 * Maps hit-reaction indices to names and back through one table, whose order defines the index, so
 * StanceTypeName(i) parsed again gives i.
 */
#include "engine/sim/StanceType.h"

#include "foundation/LogStream.h"
#include "foundation/String.h"

namespace {
// Position is the index: 0–3 head, 4–7 chest bullet, 8–11 explosion; inserting an entry moves
// every later index.
constexpr const char* kStanceNames[kStanceTypeCount] = {
    "BulletToHeadFront",     "BulletToHeadBack",     "BulletToHeadLeftSide",     "BulletToHeadRightSide",
    "BulletToChestFront",    "BulletToChestBack",    "BulletToChestLeftSide",    "BulletToChestRightSide",
    "ExplosionToChestFront", "ExplosionToChestBack", "ExplosionToChestLeftSide", "ExplosionToChestRightSide",
};
} // namespace

const char* StanceTypeName(int32_t index) {
    // Negative or too-large indices give null instead of reading past the table.
    return index >= 0 && index < kStanceTypeCount ? kStanceNames[index] : nullptr;
}

// Linear scan with exact String comparison; even on failure index is left at 0, a valid entry.
bool ParseStanceType(const String& word, int32_t& index) {
    for (int32_t i = 0; i < kStanceTypeCount; ++i) {
        if (word == kStanceNames[i]) {
            index = i;
            return true;
        }
    }
    Log() << "STANCETYPE: Unknown string " << word << " passed" << '\n';
    Log().Emit();
    index = 0;
    return false;
}
