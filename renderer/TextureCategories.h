#pragma once

#include <cstdint>

// The 78 size classes by which texture memory is managed. Each half (without and with the set
// flag) holds 39 classes that grow with the texel count; a size that exists in both variants
// lists its plain variant first.
namespace texturecategory {

constexpr int32_t kCount = 78;
constexpr int32_t kPerHalf = 39;
// A surface filed in no list of a pool.
constexpr int32_t kNone = 78;
// Find's answer for a size that has no category in that variant.
constexpr int32_t kNotFound = -1;
// Sides never exceed this.
constexpr uint32_t kMaxSide = 256;

// The category of a power-of-two size, or kNotFound when the size has none for that variant. Width is
// the first dimension: 8 x 16 has a category, 16 x 8 has none.
int32_t Find(bool alternate, bool setFlag, uint32_t width, uint32_t height);

// The largest power of two not above the value; 1 for 0 and 1.
uint32_t LargestPowerOfTwoNotAbove(uint32_t value);

} // namespace texturecategory
