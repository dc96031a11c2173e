/*
 * Writes arithmetic values to a stream as little-endian bytes, swapping the bytes only on
 * big-endian hosts. A colour is written and read as r, g, b, a in that order. GetColour stops at
 * the first failed read, leaving the later channels untouched.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <type_traits>

#include "foundation/BoundedReader.h"
#include "foundation/Colour.h"

// Little-endian field writes for the renderer's stream forms; reads go through BoundedReader.
namespace streamfields {

template <typename T>
void Put(std::ostream& out, T value) {
    static_assert(std::is_arithmetic_v<T>);
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    }
    out.write(reinterpret_cast<const char*>(bytes), sizeof(T));
}

inline void PutColour(std::ostream& out, const Colour& c) {
    Put(out, c.r);
    Put(out, c.g);
    Put(out, c.b);
    Put(out, c.a);
}

inline bool GetColour(BoundedReader& in, Colour& c) {
    return in.Read(c.r) && in.Read(c.g) && in.Read(c.b) && in.Read(c.a);
}

} // namespace streamfields
