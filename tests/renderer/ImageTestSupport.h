#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ByteBuilder.h"
#include "tests/support/TestSupport.h"

// Helpers of the picture tests: hand-built little-endian files, the sample tree's expected
// values, and ImageMagick, whose own reading of a file is the reference the decoders must meet.
namespace imagetest {

// Pictures are built with the shared little-endian builder.
using Bytes = qvtest::ByteBuilder;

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

using qvtest::Quoted;
using qvtest::RunCommand;
// True when ImageMagick's convert and compare can be run.
bool HaveImageMagick();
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
