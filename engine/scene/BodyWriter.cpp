/*
 * Writes each field byte by byte in little-endian order, whatever the host's byte order, and
 * floats go through the same 32-bit path as their raw bit patterns. Failures are not reported by
 * each call; they stay in the stream's state for Ok to read.
 */
#include "engine/scene/BodyWriter.h"

#include "foundation/String.h"

#include <cstring>
#include <ostream>

bool BodyWriter::Ok() const {
    return static_cast<bool>(mOut);
}

void BodyWriter::U8(uint8_t value) {
    mOut.put(static_cast<char>(value));
}

void BodyWriter::U16(uint16_t value) {
    // For example, 0x1234 is written as 0x34, then 0x12.
    const char b[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    mOut.write(b, 2);
}

void BodyWriter::U32(uint32_t value) {
    const char b[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                       static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
    mOut.write(b, 4);
}

void BodyWriter::F32(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    U32(bits);
}

void BodyWriter::F32s(const float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        F32(values[i]);
}

void BodyWriter::U16s(const uint16_t* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        U16(values[i]);
}

void BodyWriter::Text(const String& value) {
    WriteString(mOut, value);
}
