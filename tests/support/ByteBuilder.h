#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace qvtest {

// File bytes built by hand, field by field, little-endian, independently of the readers and
// writers under test.
class ByteBuilder {
public:
    ByteBuilder& U8(uint32_t v) {
        mBytes.push_back(static_cast<char>(v & 0xFF));
        return *this;
    }
    ByteBuilder& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    ByteBuilder& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    ByteBuilder& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    ByteBuilder& F32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return U32(bits);
    }
    ByteBuilder& F32s(std::initializer_list<float> values) {
        for (float f : values)
            F32(f);
        return *this;
    }
    // A String as this system writes it: the buffer's capacity (the text and its NUL), then the
    // whole buffer.
    ByteBuilder& Text(const char* text) {
        const uint32_t capacity = static_cast<uint32_t>(std::strlen(text)) + 1;
        U32(capacity);
        mBytes.append(text, capacity);
        return *this;
    }
    ByteBuilder& Raw(const std::string& bytes) {
        mBytes += bytes;
        return *this;
    }
    ByteBuilder& Fill(std::size_t count, uint8_t value) {
        mBytes.append(count, static_cast<char>(value));
        return *this;
    }
    ByteBuilder& Append(const ByteBuilder& other) { return Raw(other.mBytes); }

    const std::string& Str() const { return mBytes; }
    std::size_t Size() const { return mBytes.size(); }

private:
    std::string mBytes;
};

// The little-endian u32 at a byte offset of file bytes, for tests that find their way through a
// file to the field they change.
inline uint32_t U32At(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= uint32_t{static_cast<unsigned char>(bytes.at(at + i))} << (8 * i);
    return value;
}

} // namespace qvtest
