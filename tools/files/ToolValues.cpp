/*
 * Shared helpers of the tool file readers and writers: clamping numbers and formatting them as
 * editor text, building range-check messages, comparing names while ignoring ASCII case, checking
 * file names and texts, writing tokens with quotes where needed, listing a folder and joining
 * paths. The clamp functions change the caller's variable as well as returning its text, so the
 * stored value and the shown text agree.
 */
#include "tools/files/ToolValues.h"

#include "foundation/FileLocator.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <system_error>

// Both bounds are inclusive and the comparison is made in double; a nan is never in range.
bool IsInRange(float value, float low, float high) {
    const double v = value;
    return static_cast<double>(low) <= v && v <= static_cast<double>(high);
}

// Clamps in place: 150 with bounds 1 and 100 sets the value to 100 and returns "100".
String ClampIntToText(int32_t& value, int32_t low, int32_t high) {
    if (value < low)
        value = low;
    if (value > high)
        value = high;
    return FormatInt(value);
}

String ClampFloatToText(float& value, float low, float high) {
    // A nan compares false both ways; it shows as the low bound rather than as "nan".
    if (!(value >= low))
        value = low;
    // For example 1.4 with bounds 0.75 and 1.25 becomes 1.25 and the text "1.25".
    if (value > high)
        value = high;
    return FormatFixed2(value);
}

// Unlike the other clamps, this one leaves the caller's value as it was.
String ClampByteToText(int32_t value) {
    return FormatInt(std::clamp(value, 0, 255));
}

// Fixed notation of the largest double needs a little over 300 characters, so 400 holds any finite
// value; one character is kept back for the terminator, and any conversion error gives "0.00".
String FormatFixed2(double value) {
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 2);
    if (result.ec != std::errc())
        return String("0.00");
    *result.ptr = '\0';
    return String(text);
}

// Sixteen characters hold any int32_t, the longest being eleven characters with its sign.
String FormatInt(int32_t value) {
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    *result.ptr = '\0';
    return String(text);
}

// A small formatter of its own: "%s" takes the name (null gives nothing), and each "%.2f" takes
// the next of value, low and high; a fourth "%.2f" and any other character are copied as they are.
// Format 10001 with 1.3, 0.75 and 1.25 gives "Scale width of 1.30 is out of range (0.75, 1.25)"
// and its line break.
String FormatRangeMessage(const char* format, double value, double low, double high, const char* name) {
    String out("");
    const double numbers[] = {value, low, high};
    int next = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += name != nullptr ? name : "";
            ++p;
        } else if (std::strncmp(p, "%.2f", 4) == 0 && next < 3) {
            out += FormatFixed2(numbers[next++]);
            p += 3;
        } else {
            out += *p;
        }
    }
    return out;
}

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only A to Z are folded; the result is the sign of the first differing byte, or 0 when both texts
// end together.
int CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const auto ca = static_cast<unsigned char>(LowerAscii(*a));
        const auto cb = static_cast<unsigned char>(LowerAscii(*b));
        if (ca != cb || ca == 0)
            return ca < cb ? -1 : (ca > cb ? 1 : 0);
    }
}

} // namespace

bool EqualsNoCase(const char* a, const char* b) {
    return CompareNoCase(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

// The text may be null, but the suffix must not be.
bool EndsWithNoCase(const char* text, const char* suffix) {
    text = text != nullptr ? text : "";
    const std::size_t length = std::strlen(text), suffixLength = std::strlen(suffix);
    return length >= suffixLength && EqualsNoCase(text + length - suffixLength, suffix);
}

// "vest" with ".eq" gives "vest.eq"; "vest.EQ" is returned unchanged.
String WithExtension(const String& name, const char* extension) {
    String result(name.Text() != nullptr ? name.Text() : "");
    if (!EndsWithNoCase(result.Text(), extension))
        result += extension;
    return result;
}

// Rejects an empty name, any "..", control characters, and the folder, drive and wildcard
// characters that the bad-name notice lists.
bool IsBareFileName(const char* name) {
    if (name == nullptr || *name == '\0' || std::strstr(name, "..") != nullptr)
        return false;
    for (const char* p = name; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 32 || std::strchr("/\\:*?\"<>|", c) != nullptr)
            return false;
    }
    return true;
}

// A null text counts as acceptable and is written as empty; a quote, carriage return or line feed,
// or more than kMaxFileText characters, is refused.
bool IsFileText(const char* text) {
    return text == nullptr || (std::strpbrk(text, "\"\r\n") == nullptr && std::strlen(text) <= kMaxFileText);
}

// Quotes are added when asked for or when the text is empty, starts with a quote, holds a space or
// tab, or begins like a comment; "tr arm" is written as "\"tr arm\"" and a count "5" as 5.
bool WriteToken(std::ostream& out, const char* text, bool quoted) {
    text = text != nullptr ? text : "";
    if (!IsFileText(text))
        return false;
    const bool needsQuotes = *text == '\0' || *text == '"' || std::strpbrk(text, " \t") != nullptr ||
                             std::strncmp(text, "//", 2) == 0 || std::strncmp(text, "/*", 2) == 0;
    if (quoted || needsQuotes)
        out << '"' << text << '"';
    else
        out << text;
    return true;
}

// Lists only regular files whose names end in "." plus the extension and are longer than that
// suffix, so a file named just ".kit" is left out; an empty folder name gives an empty list, and a
// folder error ends the listing early. Names sort ignoring case, with ties broken by byte order so
// the order is fixed.
std::vector<String> ListToolFiles(const String& directory, const char* extension) {
    std::vector<String> names;
    String full(directory.Text() != nullptr ? directory.Text() : "");
    if (full.Length() == 0)
        return names;
    FileLocator::GetFullPath(full);
    std::error_code ec;
    const String suffix = String(".") + extension;
    for (std::filesystem::directory_iterator it(full.Text(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > suffix.Length() && EndsWithNoCase(name.c_str(), suffix.Text()) &&
            it->is_regular_file(ec))
            names.emplace_back(name.c_str());
    }
    std::sort(names.begin(), names.end(), [](const String& a, const String& b) {
        const int order = CompareNoCase(a.Text(), b.Text());
        return order != 0 ? order < 0 : std::strcmp(a.Text(), b.Text()) < 0;
    });
    return names;
}

// A '/' is added only between a non-empty folder and a name when the folder lacks a separator:
// "data" and "a.eq" give "data/a.eq", while "" and "a.eq" give "a.eq".
String JoinPath(const String& directory, const String& name) {
    String path(directory.Text() != nullptr ? directory.Text() : "");
    const uint32_t length = path.Length();
    if (length > 0 && path.Text()[length - 1] != '/' && path.Text()[length - 1] != '\\')
        path += '/';
    path += name.Text() != nullptr ? name.Text() : "";
    return path;
}

// The index of the first match, or -1; a null text compares as empty either way.
int32_t FindText(const std::vector<String>& texts, const char* text, bool ignoreCase) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const char* entry = texts[i].Text() != nullptr ? texts[i].Text() : "";
        if (ignoreCase ? EqualsNoCase(entry, text) : std::strcmp(entry, text != nullptr ? text : "") == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}
