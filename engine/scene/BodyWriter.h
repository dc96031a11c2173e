#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

class String;

// Writes the little-endian fields of a model body. Ok() reports whether every write reached the
// stream.
class BodyWriter {
public:
    explicit BodyWriter(std::ostream& out) : mOut(out) {}

    bool Ok() const;

    void U8(uint8_t value);
    void U16(uint16_t value);
    void U32(uint32_t value);
    void F32(float value);
    void F32s(const float* values, std::size_t count);
    void U16s(const uint16_t* values, std::size_t count);
    void Text(const String& value);

    std::ostream& Stream() { return mOut; }

private:
    std::ostream& mOut;
};
