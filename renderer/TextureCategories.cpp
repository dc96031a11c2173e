/*
 * Maps a power-of-two width and height to a texture category by a linear search of a size table.
 * Each row gives a plain and an alternate index in the first half. The set flag moves the answer
 * into the second half by adding kPerHalf.
 */
#include "renderer/TextureCategories.h"

namespace texturecategory {

namespace {

struct SizeClass {
    uint32_t width;
    uint32_t height;
    int32_t plain;
    // kNotFound: the size has no alternate variant.
    int32_t alternate;
};

const SizeClass kClasses[] = {
    {1, 1, 0, 1},      {2, 2, 2, 3},      {4, 4, 4, 5},       {8, 8, 6, 7},       {8, 16, 8, kNotFound},
    {16, 16, 9, 10},   {32, 32, 11, 12},  {32, 64, 13, 15},   {64, 32, 14, 16},   {64, 64, 17, 20},
    {32, 128, 18, 21}, {128, 32, 19, 22}, {64, 128, 23, 25},  {128, 64, 24, 26},  {128, 128, 27, 30},
    {64, 256, 28, 31}, {256, 64, 29, 32}, {256, 128, 33, 35}, {128, 256, 34, 36}, {256, 256, 37, 38},
};

} // namespace

// For example, Find(false, true, 8, 16) matches the row whose plain index is 8 and returns 47.
// Find(true, false, 8, 16) returns kNotFound because that row has no alternate.
int32_t Find(bool alternate, bool setFlag, uint32_t width, uint32_t height) {
    for (const SizeClass& c : kClasses) {
        if (c.width != width || c.height != height)
            continue;
        const int32_t category = alternate ? c.alternate : c.plain;
        if (category == kNotFound)
            return kNotFound;
        return setFlag ? category + kPerHalf : category;
    }
    return kNotFound;
}

uint32_t LargestPowerOfTwoNotAbove(uint32_t value) {
    uint32_t power = 1;
    // The test against value / 2 means the doubled power never passes the value, so it cannot
    // overflow. For 100 the loop stops at 64.
    while (power <= value / 2)
        power *= 2;
    return power;
}

} // namespace texturecategory
