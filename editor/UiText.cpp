/*
 * Converts text between the engine's single-byte Windows-1252 strings and the toolkit's UTF-16
 * strings. Bytes below 0x80 and from 0xA0 up map one to one onto the same code point; only
 * 0x80–0x9F go through kHigh, indexed by byte minus 0x80. ToEngineString runs the same table in
 * reverse by linear search, so the two directions stay consistent as long as the table does.
 */
#include "editor/UiText.h"

#include <cstring>
#include <string>

#include "foundation/String.h"

namespace {

// Windows-1252 bytes 0x80-0x9F where they differ from Latin-1; 0 marks an unassigned byte,
// which is kept as the control character of the same value.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

QString ToQString(const char* text) {
    QString result;
    // A null pointer gives an empty string rather than a failure.
    if (text == nullptr)
        return result;
    const std::size_t count = std::strlen(text);
    result.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // An entry of 0 keeps the byte as the control character of that value; for example, byte
        // 0xE9 skips the table and becomes U+00E9.
        if (byte >= 0x80 && byte < 0xA0 && kHigh[byte - 0x80] != 0)
            result.append(QChar(kHigh[byte - 0x80]));
        else
            result.append(QChar(static_cast<char16_t>(byte)));
    }
    return result;
}

QString ToQString(const String& text) {
    return ToQString(text.Text());
}

String ToEngineString(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The result is built from a C string, which would end here anyway, so the rest of the
        // text is dropped.
        if (u == 0)
            break;
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes.push_back(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        // Each QChar is one UTF-16 unit, so a character outside the Basic Multilingual Plane
        // becomes two '?' bytes.
        for (int i = 0; i < 32; ++i) {
            if (kHigh[i] == u || (kHigh[i] == 0 && u == 0x80 + i)) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        bytes.push_back(mapped);
    }
    return String(bytes.c_str());
}
