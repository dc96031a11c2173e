#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// Builds expected little-endian byte strings by hand, independently of the writers under test.
class ByteBuilder {
public:
    ByteBuilder& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            mBytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    ByteBuilder& F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    // The String form of a freshly set text: its capacity (length + 1), then the text and its NUL.
    ByteBuilder& Str(const char* text) {
        const uint32_t n = static_cast<uint32_t>(std::strlen(text)) + 1;
        U32(n);
        mBytes.append(text, n);
        return *this;
    }
    const std::string& Bytes() const { return mBytes; }

private:
    std::string mBytes;
};
