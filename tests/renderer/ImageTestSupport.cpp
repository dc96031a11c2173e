#include "tests/renderer/ImageTestSupport.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>

#include "tests/support/TestSupport.h"

namespace imagetest {

Bytes& Bytes::U8(uint32_t v) {
    mBytes.push_back(static_cast<char>(v & 0xFF));
    return *this;
}

Bytes& Bytes::U16(uint32_t v) {
    return U8(v).U8(v >> 8);
}

Bytes& Bytes::U32(uint32_t v) {
    return U16(v & 0xFFFF).U16(v >> 16);
}

Bytes& Bytes::Raw(const std::string& bytes) {
    mBytes += bytes;
    return *this;
}

Bytes& Bytes::Fill(std::size_t count, uint8_t value) {
    mBytes.append(count, static_cast<char>(value));
    return *this;
}

std::vector<int64_t> ExpectedNumbers(const std::filesystem::path& file, const std::string& key) {
    const std::string text = qvtest::ReadFileBytes(file.string() + ".expected.json");
    std::vector<int64_t> out;
    std::size_t at = text.find("\"" + key + "\":");
    if (at == std::string::npos)
        return out;
    at += key.size() + 3;
    int depth = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (--depth <= 0)
                break;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            int64_t value = 0;
            const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value);
            out.push_back(value);
            at = static_cast<std::size_t>(result.ptr - text.data());
            if (depth == 0)
                break;
            continue;
        } else if ((c == ',' || c == '}') && depth == 0) {
            break;
        }
        ++at;
    }
    return out;
}

std::string ExpectedBytes(const std::filesystem::path& file, const std::string& key) {
    std::string out;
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
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.push_back(static_cast<char>((c >> shift) & 0xFF));
        }
    }
    qvtest::WriteFileBytes(file, bytes);
}

int RunCommand(const std::string& command, std::string* out) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        if (out)
            out->append(buffer, n);
    }
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveImageMagick() {
    static const bool available = RunCommand("convert -version >/dev/null 2>&1") == 0 &&
                                  RunCommand("compare -version >/dev/null 2>&1") == 0;
    return available;
}

std::string Quoted(const std::filesystem::path& file) {
    std::string out = "'";
    for (char c : file.string()) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

bool Convert(const std::string& arguments) {
    return RunCommand("convert " + arguments + " 2>&1") == 0;
}

std::string MagickPixels(const std::filesystem::path& file, const std::string& map) {
    std::string out;
    if (RunCommand("convert " + Quoted(file) + " -auto-orient -depth 8 " + map + ":- 2>/dev/null", &out) != 0)
        out.clear();
    return out;
}

} // namespace imagetest
