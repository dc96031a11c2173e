#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// Little-endian body bytes built by hand, field by field, for the byte-exact body tests.
namespace scenetest {

class BodyBytes {
public:
    BodyBytes& U8(uint8_t v) {
        mBytes.push_back(static_cast<char>(v));
        return *this;
    }
    BodyBytes& U16(uint16_t v) {
        U8(static_cast<uint8_t>(v & 0xFF));
        return U8(static_cast<uint8_t>(v >> 8));
    }
    BodyBytes& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    BodyBytes& F32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return U32(bits);
    }
    // A String as this system writes it: the buffer's capacity (text plus its NUL), then the
    // whole buffer.
    BodyBytes& Name(const char* text) {
        const uint32_t capacity = static_cast<uint32_t>(std::strlen(text)) + 1;
        U32(capacity);
        mBytes.append(text, capacity);
        return *this;
    }
    BodyBytes& Sphere(float x, float y, float z, float r) { return F32(x).F32(y).F32(z).F32(r); }
    BodyBytes& Append(const BodyBytes& other) {
        mBytes += other.mBytes;
        return *this;
    }

    const std::string& Str() const { return mBytes; }
    std::size_t Size() const { return mBytes.size(); }

private:
    std::string mBytes;
};

} // namespace scenetest
