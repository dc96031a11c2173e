#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Helpers of the picture tests: hand-built little-endian files, the sample tree's expected
// values, and ImageMagick, whose own reading of a file is the reference the decoders must meet.
namespace imagetest {

// Builds file bytes field by field, independently of the readers and writers under test.
class Bytes {
public:
    Bytes& U8(uint32_t v);
    Bytes& U16(uint32_t v);
    Bytes& U32(uint32_t v);
    Bytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    Bytes& Raw(const std::string& bytes);
    Bytes& Fill(std::size_t count, uint8_t value);
    const std::string& Str() const { return mBytes; }
    std::size_t Size() const { return mBytes.size(); }

private:
    std::string mBytes;
};

// Every integer under the key in <file>.expected.json, nested lists flattened, in order.
std::vector<int64_t> ExpectedNumbers(const std::filesystem::path& file, const std::string& key);
// The same numbers taken as one byte each, as pixel bytes are listed there.
std::string ExpectedBytes(const std::filesystem::path& file, const std::string& key);

// A binary PPM (P6) whose pixel (x, y) is colour(x, y) as three bytes.
void WritePpm(const std::filesystem::path& file, uint32_t width, uint32_t height,
              uint32_t (*colour)(uint32_t x, uint32_t y));

// A PAM file (P7, RGB_ALPHA) whose pixel (x, y) is colour(x, y) as 0xRRGGBBAA.
void WritePam(const std::filesystem::path& file, uint32_t width, uint32_t height,
              uint32_t (*colour)(uint32_t x, uint32_t y));

// Runs a shell command; its standard output into out when given; the exit status.
int RunCommand(const std::string& command, std::string* out = nullptr);
// True when ImageMagick's convert and compare can be run.
bool HaveImageMagick();
// "'path'" for a shell command line.
std::string Quoted(const std::filesystem::path& file);
// Runs convert with the arguments; true on success.
bool Convert(const std::string& arguments);
// The picture as ImageMagick reads it, displayed orientation, top row first, 8 bits per channel:
// "rgb" three bytes per pixel, "rgba" four.
std::string MagickPixels(const std::filesystem::path& file, const std::string& map);

} // namespace imagetest

// Skips the test when ImageMagick is not installed (CI installs it).
#define REQUIRE_IMAGEMAGICK()                                                                                \
    do {                                                                                                     \
        if (!imagetest::HaveImageMagick())                                                                   \
            GTEST_SKIP() << "ImageMagick's convert and compare are not installed (apt-get install "          \
                            "imagemagick); the pictures it makes are the reference of this test";            \
    } while (false)
