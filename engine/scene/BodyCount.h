#pragma once

#include "foundation/BoundedReader.h"
#include "foundation/GrowArray.h"
#include "foundation/TableSlab.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

// A count read from a body is usable when count items of itemSize bytes are still in the
// stream and the count fits the engine's 32-bit signed array sizes; otherwise the read fails.
inline bool CheckBodyCount(BoundedReader& reader, uint64_t count, uint64_t itemSize) {
    if (count > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) || !reader.Fits(count, itemSize))
        return reader.Fail();
    return reader.Ok();
}

// Grows an array to at least n entries, keeping what it holds; never shrinks it. False when n
// is beyond the engine's 32-bit signed array sizes or cannot be allocated.
template <typename T>
bool GrowToAtLeast(GrowArray<T>& array, uint64_t n) {
    if (n <= static_cast<uint64_t>(array.Count()))
        return true;
    if (n > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return false;
    return array.SetSize(static_cast<int32_t>(n));
}

// SetSize for a table about to be read whole: an array without a block takes it from the table
// slab open on this thread, if any (TableSlab::Use).
template <typename T>
bool SizeTable(GrowArray<T>& array, uint64_t n) {
    return array.SetSizeIn(TableSlab::Current(), static_cast<int32_t>(n));
}

// Sizes an array for a table about to be read whole. An array that never had a block keeps none
// for an empty table: a size of 0 would still make one of a whole grow step.
template <typename T>
bool SizeForTable(GrowArray<T>& array, uint64_t n) {
    if (n == 0 && array.Capacity() == 0)
        return true;
    return SizeTable(array, n);
}

// count little-endian fields of T from bytes a caller has checked are there, as
// BoundedReader::ReadArray stores them.
template <typename T>
void CopyFields(T* items, const unsigned char* bytes, uint64_t count) {
    static_assert(std::is_arithmetic_v<T>, "arrays of plain fields only");
    if (count == 0)
        return;
    std::memcpy(items, bytes, count * sizeof(T));
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
        auto* fields = reinterpret_cast<unsigned char*>(items);
        for (uint64_t i = 0; i < count; ++i)
            std::reverse(fields + i * sizeof(T), fields + (i + 1) * sizeof(T));
    }
}
