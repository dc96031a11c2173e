#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <type_traits>

// Little-endian field writes to a binary stream, the twin of BoundedReader: every binary form is
// written through it, so no writer spells out its own byte order. A failed write fails the
// stream; Ok() tells whether every write so far reached it.
//
//     ByteWriter out(stream);
//     out.Write(static_cast<uint32_t>(count));
//     out.WriteArray(values, count);
//     return out.Ok();
class ByteWriter {
public:
    explicit ByteWriter(std::ostream& out) : mOut(out) {}

    std::ostream& Stream() { return mOut; }
    bool Ok() const { return !mOut.fail(); }

    template <typename T>
    bool Write(T value) {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "fields are written one by one");
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        if constexpr (std::endian::native == std::endian::big)
            std::reverse(bytes, bytes + sizeof(T));
        return WriteBytes(bytes, sizeof(T));
    }

    // count fields of T, each in file order.
    template <typename T>
    bool WriteArray(const T* items, uint64_t count) {
        static_assert(std::is_arithmetic_v<T>, "arrays of plain fields only");
        if constexpr (std::endian::native == std::endian::little || sizeof(T) == 1) {
            return WriteBytes(items, count * sizeof(T));
        } else {
            for (uint64_t i = 0; i < count; ++i)
                Write(items[i]);
            return Ok();
        }
    }

    bool WriteBytes(const void* data, uint64_t size) {
        if (size > 0)
            mOut.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        return Ok();
    }

private:
    std::ostream& mOut;
};
