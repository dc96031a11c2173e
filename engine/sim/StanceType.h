#pragma once

#include <cstdint>

class String;

// The hit reactions by which a plan can make a character die, in index order.
constexpr int32_t kStanceTypeCount = 12;
const char* StanceTypeName(int32_t index);

// The index of the reaction named exactly (case included). An unknown word is logged and gives
// index 0 with a false answer.
bool ParseStanceType(const String& word, int32_t& index);
