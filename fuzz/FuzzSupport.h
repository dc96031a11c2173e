#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "foundation/FastSqrt.h"
#include "foundation/LogStream.h"

namespace fuzzsupport {

// Once per process: the debug log quiet and the square-root tables made.
inline void PrepareProcess() {
    static const bool ready = [] {
        Log().SetDebugOutput(false);
        InitSqrtTables();
        return true;
    }();
    (void)ready;
}

// A folder of this process's own for the input files of readers that take a file name, removed
// at exit.
struct InputDir {
    explicit InputDir(const std::string& prefix)
        : path(std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()))) {
        Log().SetDebugOutput(false);
        std::filesystem::create_directories(path);
    }
    InputDir(const InputDir&) = delete;
    InputDir& operator=(const InputDir&) = delete;
    ~InputDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// Takes little-endian values from the input in order; zeros once it runs out.
class Input {
public:
    Input(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    uint8_t U8() { return mPosition < mSize ? mData[mPosition++] : 0; }
    uint16_t U16() {
        const uint8_t low = U8();
        return static_cast<uint16_t>(low | U8() << 8);
    }
    uint32_t U32() {
        const uint32_t low = U16();
        return low | uint32_t{U16()} << 16;
    }
    float F32() {
        const uint32_t bits = U32();
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    // A value from low to high in 1/256 steps.
    float Between(float low, float high) { return low + (high - low) * static_cast<float>(U8()) / 255.0f; }
    size_t Left() const { return mSize - mPosition; }
    // The next n bytes; n is at most Left().
    const uint8_t* Take(size_t n) {
        const uint8_t* at = mData + mPosition;
        mPosition += n;
        return at;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPosition = 0;
};

inline void WriteInput(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace fuzzsupport
