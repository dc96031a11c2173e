#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qvtest {

// The bytes of a UTF-16 text with its byte-order mark, as regedit exports it.
inline std::string Utf16WithMark(std::u16string_view text, bool bigEndian = false) {
    std::string bytes;
    for (char16_t unit : u"\uFEFF" + std::u16string(text)) {
        const char low = static_cast<char>(unit & 0xff), high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// The UTF-8 bytes of a text of the basic multilingual plane.
inline std::string Utf8Of(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        if (unit < 0x80) {
            bytes += static_cast<char>(unit);
        } else if (unit < 0x800) {
            bytes += static_cast<char>(0xc0 | (unit >> 6));
            bytes += static_cast<char>(0x80 | (unit & 0x3f));
        } else {
            bytes += static_cast<char>(0xe0 | (unit >> 12));
            bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3f));
            bytes += static_cast<char>(0x80 | (unit & 0x3f));
        }
    }
    return bytes;
}

// The lines of a text, without their line ends (LF or CRLF).
inline std::vector<std::string> TextLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Every line of the original stands in the rewritten text, in the same order, with other lines
// between them at most.
inline testing::AssertionResult EveryLineKept(std::string_view original, std::string_view rewritten) {
    const std::vector<std::string> before = TextLines(original);
    const std::vector<std::string> after = TextLines(rewritten);
    std::size_t at = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        while (at < after.size() && after[at] != before[i])
            ++at;
        if (at == after.size())
            return testing::AssertionFailure() << "line " << (i + 1) << " is gone: " << before[i];
        ++at;
    }
    return testing::AssertionSuccess();
}

} // namespace qvtest
