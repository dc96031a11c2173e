/*
 * Gives the picture tests their reference data: numbers or bytes from a file's expected-values
 * JSON, small PPM and PAM pictures whose pixels come from a colour callback, and ImageMagick's own
 * decoding of a file. The ImageMagick helpers run shell commands through RunCommand, so a test
 * checks HaveImageMagick, or uses REQUIRE_IMAGEMAGICK, before calling them.
 */
#include "tests/renderer/ImageTestSupport.h"

#include "tests/support/ExpectedValues.h"
#include "tests/support/TestSupport.h"

namespace imagetest {

std::vector<int64_t> ExpectedNumbers(const std::filesystem::path& file, const std::string& key) {
    return qvtest::ExpectedValues(file)[key].Integers();
}

std::string ExpectedBytes(const std::filesystem::path& file, const std::string& key) {
    std::string out;
    // The char cast keeps each number's low 8 bits, so 255 becomes byte 0xFF.
    for (int64_t v : ExpectedNumbers(file, key))
        out.push_back(static_cast<char>(v));
    return out;
}

void WritePpm(const std::filesystem::path& file, uint32_t width, uint32_t height,
              uint32_t (*colour)(uint32_t x, uint32_t y)) {
    std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            // Only the low 24 bits are used, read as 0xRRGGBB: 0x00FF8000 writes FF 80 00.
            bytes.push_back(static_cast<char>((c >> 16) & 0xFF));
            bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
            bytes.push_back(static_cast<char>(c & 0xFF));
        }
    }
    qvtest::WriteFileBytes(file, bytes);
}

void WritePam(const std::filesystem::path& file, uint32_t width, uint32_t height,
              uint32_t (*colour)(uint32_t x, uint32_t y)) {
    std::string bytes = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
                        "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            // Shifts of 24, 16, 8 and 0 write the top byte first, so 0x11223344 becomes 11 22 33
            // 44 in R, G, B, A order.
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.push_back(static_cast<char>((c >> shift) & 0xFF));
        }
    }
    qvtest::WriteFileBytes(file, bytes);
}

bool HaveImageMagick() {
    // The static is set on the first call only, so both probes run once per process and both must
    // exit with 0.
    static const bool available = RunCommand("convert -version >/dev/null 2>&1") == 0 &&
                                  RunCommand("compare -version >/dev/null 2>&1") == 0;
    return available;
}

bool Convert(const std::string& arguments) {
    return RunCommand("convert " + arguments + " 2>&1") == 0;
}

std::string MagickPixels(const std::filesystem::path& file, const std::string& map) {
    std::string out;
    // The map names ImageMagick's output format, and "-" sends the raw pixels to stdout. On a
    // failed run the output is cleared, so callers get an empty string rather than partial bytes.
    if (RunCommand("convert " + Quoted(file) + " -auto-orient -depth 8 " + map + ":- 2>/dev/null", &out) != 0)
        out.clear();
    return out;
}

} // namespace imagetest
