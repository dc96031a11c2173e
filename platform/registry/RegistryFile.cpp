/*
 * Reads and writes a text registry export (a "REGEDIT4" or version 5 file) so that every line the
 * program does not change is written back byte for byte. Load or Parse hands the bytes to
 * ParseText, which decodes UTF-16 by its byte-order mark, splits the text into lines kept as
 * offsets into mText and checks the header; ParseBody then groups the lines into blocks, one per
 * key header, whose elements are single lines or multi-line values, and fills mKeys, whose texts
 * are in Windows-1252 form. SetValue and AddKey mark values and keys as changed or added. Format
 * replays the stored lines, rewrites changed values, inserts added ones and encodes the text as it
 * was read, and Save writes it to a temporary file and renames that over the target.
 */
#include "platform/registry/RegistryFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace qvplatform {

namespace {

// The first nonblank line must equal one of these, ignoring ASCII case and surrounding blanks; the
// version 5 header makes a file without a UTF-16 mark read as UTF-8.
constexpr std::string_view kHeader4 = "REGEDIT4";
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
// Only a comment line that starts exactly so, in this case, inside a key's block gives that key
// its class name.
constexpr std::string_view kClassPrefix = ";Class=";
// The UTF-8 byte-order mark; when a file starts with it, it is skipped while reading and written
// back in front of the text.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kNotWindows1252 = "a character that Windows-1252 cannot hold";

// Only A to Z are folded, so names compare without case for ASCII letters while every other byte,
// accented Windows-1252 letters included, must match exactly.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

// Keys for the hash maps in ParseBody, folded exactly as EqualsNoCase folds, so that a map hit and
// a linear EqualsNoCase search agree.
std::string LowerCopy(std::string_view s) {
    std::string lower(s);
    for (char& c : lower)
        c = LowerAscii(c);
    return lower;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Only spaces and tabs: carriage returns have already been cut off when the text was split into
// lines.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The system's message for an errno value, used as the reason Load and Save give.
std::string ErrnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Texts that one quoted field of one line can hold.
bool FitsOneLine(std::string_view s) {
    // The length 3 is needed: built from a plain literal, the view would stop at the NUL and NULs
    // would never be found.
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// At most eight hex digits, the whole of the text.
bool ParseHexNumber(std::string_view s, uint32_t& value) {
    // Eight hex digits fit in 32 bits, so the shifts cannot overflow; "1A" gives 26, while "",
    // "0x1A" or "123456789" fail and leave value untouched.
    if (s.empty() || s.size() > 8)
        return false;
    uint32_t v = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        if (d < 0)
            return false;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    value = v;
    return true;
}

// ---- Text encodings ----

// Windows-1252 0x80 to 0x9f; the five unassigned bytes map to the C1 controls, as Windows maps
// them, so that every byte survives the trip.
constexpr char32_t kHighCp1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Bytes 0x80 to 0x9f go through the table; every other byte is the code point of the same number,
// as in Latin-1.
char32_t FromCp1252(unsigned char b) {
    return (b >= 0x80 && b < 0xa0) ? kHighCp1252[b - 0x80] : b;
}

// The reverse of FromCp1252, searching the table for 0x80 to 0x9f: U+20AC gives 0x80, and the five
// C1 controls in the table come back as themselves, but any other code point from 0x80 to 0x9f, or
// above 0xff and not in the table, fails.
bool ToCp1252(char32_t c, char& out) {
    if (c < 0x80 || (c >= 0xa0 && c <= 0xff)) {
        out = static_cast<char>(c);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kHighCp1252[i] == c) {
            out = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

// Callers give code points up to 0x10ffff; U+20AC, for example, becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// One well-formed UTF-8 sequence at pos (no overlong forms, no surrogates).
bool NextUtf8(std::string_view s, std::size_t& pos, char32_t& c) {
    // The caller must have pos inside s; on failure pos stays where it was. C3 A9 gives (3 << 6) |
    // 0x29 = U+00E9, while C0 80 decodes to 0, below the two-byte minimum of 0x80, and is refused.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        c = lead;
        ++pos;
        return true;
    } else if ((lead & 0xe0) == 0xc0) {
        length = 2, min = 0x80, c = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3, min = 0x800, c = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4, min = 0x10000, c = lead & 0x07;
    } else {
        return false;
    }
    if (pos + length > s.size())
        return false;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xc0) != 0x80)
            return false;
        c = (c << 6) | (byte(pos + i) & 0x3f);
    }
    if (c < min || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        return false;
    pos += length;
    return true;
}

// Never fails, since every byte has a code point; ASCII stays one byte, the rest take two or
// three.
std::string Cp1252ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char b : s)
        AppendUtf8(out, FromCp1252(static_cast<unsigned char>(b)));
    return out;
}

// All or nothing: out changes only when every code point has a Windows-1252 byte.
bool Utf8ToCp1252(std::string_view s, std::string& out) {
    std::string result;
    result.reserve(s.size() + 1);
    for (std::size_t pos = 0; pos < s.size();) {
        char32_t c = 0;
        char b = 0;
        if (!NextUtf8(s, pos, c) || !ToCp1252(c, b))
            return false;
        result += b;
    }
    out = std::move(result);
    return true;
}

// Needs i + 1 inside bytes; the callers step by two over an even length.
char16_t Unit16(std::string_view bytes, std::size_t i, bool bigEndian) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
}

// False, saying where, at an odd length or a surrogate without its partner.
bool Utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string& out, std::string* why) {
    // A high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = U+1F600. A high surrogate at the end or before anything else is left alone and
    // refused by the next check; the byte offset counts from the start of bytes.
    if (bytes.size() % 2 != 0) {
        if (why)
            *why = "UTF-16 text of an odd number of bytes";
        return false;
    }
    out.clear();
    // A rough guess of the UTF-8 size, not a limit.
    out.reserve(bytes.size() / 2 * 3 / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = Unit16(bytes, i, bigEndian);
        if (c >= 0xd800 && c <= 0xdbff && i + 3 < bytes.size()) {
            const char16_t low = Unit16(bytes, i + 2, bigEndian);
            if (low >= 0xdc00 && low <= 0xdfff) {
                c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
                i += 2;
            }
        }
        if (c >= 0xd800 && c <= 0xdfff) {
            if (why)
                *why = "not UTF-16: an unpaired surrogate at byte " + std::to_string(i);
            return false;
        }
        AppendUtf8(out, c);
    }
    return true;
}

// Code points above the BMP become a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving D83D
// and DE00.
void AppendUtf16(std::string& out, char32_t c, bool bigEndian) {
    const auto unit = [&](char32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xff);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    if (c >= 0x10000) {
        c -= 0x10000;
        unit(0xd800 + (c >> 10));
        unit(0xdc00 + (c & 0x3ff));
    } else {
        unit(c);
    }
}

// The lines of a UTF-16 file were decoded into well-formed UTF-8, and what the program adds is
// converted from Windows-1252, so every byte here is part of a valid sequence.
std::string Utf8ToUtf16(std::string_view s, bool bigEndian) {
    std::string out;
    out.reserve(s.size() * 2);
    for (std::size_t pos = 0; pos < s.size();) {
        char32_t c = 0xfffd;
        // NextUtf8 does not move pos when it fails, so the step past one byte is taken here and
        // each bad byte becomes one U+FFFD.
        if (!NextUtf8(s, pos, c)) {
            c = 0xfffd;
            ++pos;
        }
        AppendUtf16(out, c, bigEndian);
    }
    return out;
}

// Text types stored as hex hold UTF-16LE in a Unicode file.
bool IsTextType(uint32_t type) {
    // Only these types are converted between UTF-16LE and Windows-1252 when a Unicode file stores
    // them as hex.
    return type == RegString || type == RegExpandString || type == RegMultiString;
}

// Fails on an odd byte count, an unpaired surrogate or a character Windows-1252 cannot hold; a
// terminating 00 00 becomes one NUL byte.
bool Utf16LEToCp1252(std::string_view bytes, std::string& out) {
    std::string utf8;
    return Utf16ToUtf8(bytes, false, utf8, nullptr) && Utf8ToCp1252(utf8, out);
}

// Every Windows-1252 byte maps into the BMP, so the result is always exactly twice the input's
// size.
std::string Cp1252ToUtf16LE(std::string_view s) {
    std::string out;
    for (char b : s)
        AppendUtf16(out, FromCp1252(static_cast<unsigned char>(b)), false);
    return out;
}

// ---- Reading ----

// A double-quoted field starting at pos: "\\" and "\"" are the escapes. A backslash before any
// other character stands for itself, so hand-written Windows paths read as meant.
bool ParseQuoted(std::string_view s, std::size_t& pos, std::string& out) {
    // Appends to out without clearing it; on failure pos is left at the end of s. "a\\b" and "a\b"
    // both give a\b, and "x\"y" gives x"y.
    if (pos >= s.size() || s[pos] != '"')
        return false;
    ++pos;
    // Room for the terminator that a text value gets.
    out.reserve(out.size() + s.size() - pos + 1);
    while (pos < s.size()) {
        const std::size_t stop = s.find_first_of("\"\\", pos);
        if (stop == std::string_view::npos) {
            out.append(s.substr(pos));
            pos = s.size();
            return false;
        }
        out.append(s.substr(pos, stop - pos));
        pos = stop;
        if (s[pos] == '"') {
            ++pos;
            return true;
        }
        // A backslash that is the last character of s, or that is followed by anything other than
        // a backslash or quote, is copied as it is.
        if (pos + 1 < s.size() && (s[pos + 1] == '\\' || s[pos + 1] == '"')) {
            out += s[pos + 1];
            pos += 2;
        } else {
            out += '\\';
            ++pos;
        }
    }
    return false;
}

// A line that begins an entry of its own rather than continuing a hex list.
bool StartsEntry(std::string_view line) {
    // Callers give a trimmed line; a comment, key header or value name each stop a hex list.
    return !line.empty() &&
           (line.front() == '"' || line.front() == '@' || line.front() == '[' || line.front() == ';');
}

// Comma-separated bytes; a backslash at the end of a line continues the list on the next. The
// end of the file, a blank line or a line that begins another entry also ends the list, so that
// a line added after a value never changes how the value reads. On failure index is the line
// that failed.
bool ReadHexList(const std::vector<std::string_view>& lines, std::size_t& index, std::string_view rest,
                 std::string& out) {
    // Each byte is one or two hex digits followed by a comma, a continuation backslash or the end.
    // "00,01,\" followed by a line "  02" gives three bytes with index moved to the second line;
    // "123" reads 0x12 and then fails at "3". A trailing comma is accepted.
    for (;;) {
        rest = TrimBlanks(rest);
        if (rest.empty())
            return true;
        if (rest == "\\") {
            // When the continuation has no next line, or the next line is blank or starts an
            // entry, the list ends there and index stays on the current line, so the next line is
            // read on its own.
            if (index + 1 >= lines.size())
                return true;
            const std::string_view next = TrimBlanks(lines[index + 1]);
            if (next.empty() || StartsEntry(next))
                return true;
            rest = next;
            ++index;
            continue;
        }
        std::size_t digits = 0;
        while (digits < rest.size() && digits < 2 && HexDigit(rest[digits]) >= 0)
            ++digits;
        if (digits == 0)
            return false;
        uint32_t byte = 0;
        // Cannot fail, since every digit taken was checked above; at most two digits keep the
        // value within one byte.
        ParseHexNumber(rest.substr(0, digits), byte);
        out += static_cast<char>(byte);
        rest = TrimBlanks(rest.substr(digits));
        if (rest.empty())
            return true;
        // After a byte, a lone backslash is accepted even without a comma before it, and the loop
        // then handles it as a continuation.
        if (rest.front() == ',')
            rest.remove_prefix(1);
        else if (rest != "\\")
            return false;
    }
}

// Reads one value entry for ParseBody; reason describes the latest failure and is overwritten by
// the next one, and named is cleared by ParseBody before each value.
struct ValueReader {
    const std::vector<std::string_view>& lines;
    bool unicode;
    std::string reason;
    bool named = false; // the name was read: a value of that name exists

    // In a Unicode file the line text is UTF-8 and becomes Windows-1252, failing on a character it
    // cannot hold; in a REGEDIT4 file the bytes are kept as they are.
    bool Text(std::string raw, std::string& out) {
        if (!unicode) {
            out = std::move(raw);
            return true;
        }
        return Utf8ToCp1252(raw, out);
    }

    // The data after "=": a quoted text, dword:, hex: or hex(N):. last is the last line the
    // value takes.
    bool Data(std::size_t first, std::size_t& last, std::string_view rest, RegistryValue& value) {
        // A quoted text becomes a string value with a NUL appended, the form WritesAsQuotedText
        // looks for; "dword:0000002a" becomes the four little-endian bytes 2a 00 00 00; hex(N):
        // takes N in hex as the type, and plain hex: is binary.
        rest = TrimBlanks(rest);
        if (!rest.empty() && rest.front() == '"') {
            std::size_t pos = 0;
            std::string text;
            if (!ParseQuoted(rest, pos, text)) {
                // A text that ends in backslash and quote had its closing quote taken as an
                // escape, as in "C:\dir\", so the reason points at that.
                reason = rest.size() >= 3 && rest.substr(rest.size() - 2) == "\\\""
                             ? "text without its closing quote (a backslash before a quote escapes it; "
                               "a path that ends in a backslash is written with \\\\)"
                             : "text without its closing quote";
                return false;
            }
            if (!TrimBlanks(rest.substr(pos)).empty()) {
                reason = "something after the text's closing quote";
                return false;
            }
            if (!Text(std::move(text), value.data)) {
                reason = "text with " + std::string(kNotWindows1252);
                return false;
            }
            value.type = RegString;
            value.data += '\0';
            return true;
        }
        if (StartsWithNoCase(rest, "dword:")) {
            // "dword:" is six characters; blanks around the digits are allowed.
            const std::string_view digits = TrimBlanks(rest.substr(6));
            uint32_t number = 0;
            if (!ParseHexNumber(digits, number)) {
                reason = digits.size() > 8 ? "a dword of more than eight hex digits"
                                           : "a dword that is not a hex number";
                return false;
            }
            value.type = RegDword;
            value.data.clear();
            for (int i = 0; i < 4; ++i)
                value.data += static_cast<char>((number >> (8 * i)) & 0xff);
            return true;
        }
        if (!StartsWithNoCase(rest, "hex")) {
            reason = "data that is neither a quoted text, dword: nor hex:";
            return false;
        }
        rest.remove_prefix(3);
        uint32_t type = RegBinary;
        if (!rest.empty() && rest.front() == '(') {
            const std::size_t close = rest.find(')');
            // With "hex()" close is 1, the number's text is empty and ParseHexNumber refuses it.
            if (close == std::string_view::npos || !ParseHexNumber(rest.substr(1, close - 1), type)) {
                reason = "a hex(...) type that is not a hex number";
                return false;
            }
            rest.remove_prefix(close + 1);
        }
        if (rest.empty() || rest.front() != ':') {
            reason = "data that is neither a quoted text, dword: nor hex:";
            return false;
        }
        std::string bytes;
        // ReadHexList moves index forward over each continuation line it takes, so last covers
        // every line of the value.
        std::size_t index = first;
        if (!ReadHexList(lines, index, rest.substr(1), bytes)) {
            reason = "a hex list that is not comma-separated hex bytes";
            // A continuation line that fails is read again on its own.
            last = index > first ? index - 1 : first;
            return false;
        }
        last = index;
        // In a Unicode file text types stored as hex hold UTF-16LE; they are turned into
        // Windows-1252 here, so data has the same form whatever encoding the file had.
        if (unicode && IsTextType(type)) {
            std::string text;
            if (!Utf16LEToCp1252(bytes, text)) {
                reason = "UTF-16 text that is broken or has " + std::string(kNotWindows1252);
                return false;
            }
            bytes = std::move(text);
        }
        value.type = type;
        value.data = std::move(bytes);
        return true;
    }

    // ParseBody only calls this for lines that are not blank, comments or key headers, so front()
    // has a character to read. "@" is the default value, whose name is empty.
    bool Value(std::size_t first, std::size_t& last, RegistryValue& value) {
        const std::string_view line = TrimBlanks(lines[first]);
        last = first;
        std::size_t pos = 0;
        std::string name;
        if (line.front() == '@') {
            pos = 1;
        } else if (line.front() != '"') {
            reason = "a line that is neither a key, a value nor a comment";
            return false;
        } else if (!ParseQuoted(line, pos, name)) {
            reason = "a value name without its closing quote";
            return false;
        }
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        if (pos >= line.size() || line[pos] != '=') {
            reason = "no \"=\" after the value name";
            return false;
        }
        if (!Text(std::move(name), value.name)) {
            reason = "a value name with " + std::string(kNotWindows1252);
            return false;
        }
        // Set only once the name has been read and converted, so a value whose data then fails is
        // still recorded by name as unreadable.
        named = true;
        return Data(first, last, line.substr(pos + 1), value);
    }
};

// ---- Writing ----

void AppendQuoted(std::string& out, std::string_view s) {
    // The inverse of ParseQuoted: only backslashes and quotes are escaped, so C:\a is written
    // "C:\\a".
    out += '"';
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

void AppendHexByte(std::string& out, unsigned char b) {
    // Two lower-case digits per byte: 10 becomes "0a".
    static const char kDigits[] = "0123456789abcdef";
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
}

// A text value goes between quotes when that gives back exactly its bytes: one terminating
// NUL and nothing that breaks the line. Anything else keeps its bytes as hex(1).
bool WritesAsQuotedText(const RegistryValue& value) {
    if (value.type != RegString || value.data.empty() || value.data.back() != '\0')
        return false;
    return FitsOneLine(std::string_view(value.data).substr(0, value.data.size() - 1));
}

// Keeps writing after short writes and retries when interrupted; on another failure errno still
// holds the cause, which Save reads.
bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// The path comes from QVEDITOR_REGISTRY, else an absolute XDG_CONFIG_HOME, else the home folder
// from HOME or the password database; with none of them the path is empty, which Load and Save
// report as an error.
std::filesystem::path RegistryFile::DefaultPath() {
    if (const char* file = std::getenv("QVEDITOR_REGISTRY"); file && *file)
        return file;
    const std::filesystem::path tail = std::filesystem::path("qveditor") / "registry.reg";
    // The XDG base-directory rules ignore a relative XDG_CONFIG_HOME.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::filesystem::path(config) / tail;
    std::filesystem::path home;
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = env;
    } else {
        // Room for the strings of the password entry that getpwuid_r fills in.
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir && *found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty())
        return {};
    return home / ".config" / tail;
}

// Every member goes back to its default by assignment from a fresh object.
void RegistryFile::Clear() {
    *this = RegistryFile();
}

// The bytes are copied because ParseText keeps its text in mText, which the line offsets refer to.
bool RegistryFile::Parse(std::string_view bytes, std::string* why) {
    return ParseText(std::string(bytes), why);
}

// A view into mText; it stays valid only while mText is unchanged.
std::string_view RegistryFile::Line(std::size_t index) const {
    return std::string_view(mText).substr(mLines[index].begin, mLines[index].length);
}

// Text with a UTF-16 mark is decoded to UTF-8 and mEncoding remembers which order it had; any
// other text is kept as its bytes. On failure the object is left empty.
bool RegistryFile::ParseText(std::string bytes, std::string* why) {
    Clear();
    std::size_t start = 0;
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
        // FE FF is the big-endian mark, FF FE the little-endian one.
        const bool bigEndian = bytes[0] == '\xFE';
        std::string decoded;
        if (!Utf16ToUtf8(std::string_view(bytes).substr(2), bigEndian, decoded, why))
            return false;
        mEncoding = bigEndian ? Encoding::Utf16BE : Encoding::Utf16LE;
        mText = std::move(decoded);
    } else {
        mText = std::move(bytes);
        // mText keeps the mark, but the first line starts after it; mByteOrderMark makes Format
        // put it back in front.
        if (mText.compare(0, kUtf8Mark.size(), kUtf8Mark) == 0) {
            mByteOrderMark = true;
            start = kUtf8Mark.size();
        }
    }

    // The lines are kept as places in the text, which every copy of the file shares the
    // layout of.
    std::vector<std::string_view> lines;
    std::vector<bool> crlf;
    // A text that ends with a line feed gives no empty last line, while a last line without one is
    // still kept; "a\r\r\nb" gives the lines "a", ending in a carriage return, and "b".
    for (std::size_t at = start; at < mText.size();) {
        std::size_t end = mText.find('\n', at);
        const std::size_t next = end == std::string::npos ? mText.size() : end + 1;
        if (end == std::string::npos)
            end = mText.size();
        // A carriage return at a line's end is part of its line end, however many there are.
        std::size_t length = end - at;
        const bool cr = length > 0 && mText[at + length - 1] == '\r';
        while (length > 0 && mText[at + length - 1] == '\r')
            --length;
        mLines.push_back({at, length});
        lines.push_back(std::string_view(mText).substr(at, length));
        crlf.push_back(cr);
        at = next;
    }

    std::size_t header = 0;
    // Blank lines before the header are allowed; ParseBody keeps them with the header in the first
    // block.
    while (header < lines.size() && TrimBlanks(lines[header]).empty())
        ++header;
    if (header == lines.size()) {
        // Nothing to keep: written again as a new file.
        Clear();
        return true;
    }
    const std::string_view first = TrimBlanks(lines[header]);
    if (EqualsNoCase(first, kHeader5)) {
        mVersion5 = true;
        // A version 5 file without a UTF-16 mark is read as UTF-8.
        if (mEncoding == Encoding::Bytes)
            mEncoding = Encoding::Utf8;
    } else if (!EqualsNoCase(first, kHeader4)) {
        // A UTF-16 file without its mark shows NUL bytes between the characters of its first line.
        const bool looksWide = first.find('\0') != std::string_view::npos;
        Clear();
        if (why) {
            *why = looksWide ? "UTF-16 text without a byte-order mark"
                             : "not a registry file: its first line is neither \"REGEDIT4\" nor "
                               "\"Windows Registry Editor Version 5.00\"";
        }
        return false;
    }
    // Format ends every line it writes with the header line's ending, so a file whose lines end
    // differently comes back with one kind of ending.
    mLineEnd = crlf[header] ? "\r\n" : "\n";
    ParseBody(header, lines);
    return true;
}

void RegistryFile::ParseBody(std::size_t header, const std::vector<std::string_view>& lines) {
    // The first block has no key and no header line of its own; it holds the header and the blank
    // lines before it.
    mBlocks.emplace_back();
    for (std::size_t i = 0; i <= header; ++i)
        mBlocks.back().elements.push_back(Element{i, 1, kNone, false});

    // Where each value the reader took stands, so that a later one of the same name can
    // take its place; keys and values by their lower-case names, so that a large file reads in
    // one pass.
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> where;
    std::unordered_map<std::string, std::size_t> keyIndex;
    std::vector<std::unordered_map<std::string, std::size_t>> valueIndex;
    std::unordered_set<std::string> unreadableIndex;
    std::size_t damaged = kNone; // the problem that covers the block of a header not read
    // Unicode() decides whether the reader converts UTF-8 text to Windows-1252.
    ValueReader reader{lines, Unicode(), {}, false};

    for (std::size_t i = header + 1; i < lines.size(); ++i) {
        const std::string_view line = TrimBlanks(lines[i]);
        if (!line.empty() && line.front() == '[') {
            Block block;
            block.headerLine = i;
            damaged = kNone;
            // The last bracket closes the path, so a path that holds "]" still reads; text after
            // the last bracket is ignored. "[]" gives a close of 1.
            const std::size_t close = line.rfind(']');
            std::string path;
            std::string reason;
            if (close == std::string_view::npos || close == 1) {
                reason =
                    close == 1 ? "a key header without a key" : "a key header without its closing bracket";
                std::string named;
                // An unclosed header's text is remembered with its 1-based line, so
                // DamagedHeaderLine can say where a key failed to read.
                if (close != 1 && reader.Text(std::string(TrimBlanks(line.substr(1))), named))
                    mDamagedHeaders.emplace_back(std::move(named), i + 1);
            } else if (line[1] == '-') {
                reason = "a key deletion, which is not applied";
            } else if (!reader.Text(std::string(line.substr(1, close - 1)), path)) {
                reason = "a key path with " + std::string(kNotWindows1252);
            }
            // A block with a problem keeps key kNone, so its lines are written back as they are
            // and later nonblank lines extend the problem's range.
            if (!reason.empty()) {
                damaged = mProblems.size();
                mProblems.push_back(
                    {i + 1, i + 1, reason + "; the key's lines are kept as they are and not read"});
            } else {
                // Headers of the same path, ignoring ASCII case, share one Key, so a key in two
                // places has two blocks; the first spelling of the path is kept.
                const auto [found, added] = keyIndex.try_emplace(LowerCopy(path), mKeys.size());
                block.key = found->second;
                if (added) {
                    // mChanged, where and valueIndex grow together with mKeys, so every key index
                    // is valid in each.
                    mKeys.push_back(Key{std::move(path), {}, {}, {}});
                    mChanged.emplace_back();
                    where.emplace_back();
                    valueIndex.emplace_back();
                }
            }
            mBlocks.push_back(std::move(block));
            continue;
        }

        Block& block = mBlocks.back();
        const std::size_t blockIndex = mBlocks.size() - 1;
        Element element{i, 1, kNone, false};
        // A block without a key is the first block or the block of a header that could not be
        // read.
        if (block.key == kNone) {
            if (damaged != kNone) {
                // Comments count too: they stretch the range of the damaged block's problem.
                if (!line.empty())
                    mProblems[damaged].lastLine = i + 1;
            } else if (!line.empty() && line.front() != ';') {
                mProblems.push_back({i + 1, i + 1, "a value outside any key; the line is kept as it is"});
            }
            block.elements.push_back(element);
            continue;
        }
        Key& key = mKeys[block.key];
        if (line.empty() || line.front() == ';') {
            // A later class comment in the same key replaces an earlier one; anything after the
            // closing quote makes the line a problem, since the line is trimmed and pos must reach
            // its end.
            if (line.substr(0, kClassPrefix.size()) == kClassPrefix) {
                std::size_t pos = kClassPrefix.size();
                std::string raw;
                std::string className;
                if (ParseQuoted(line, pos, raw) && pos == line.size() &&
                    reader.Text(std::move(raw), className)) {
                    key.className = std::move(className);
                    // Format puts added values after the last element that is a value or a class
                    // line.
                    element.isClass = true;
                } else {
                    mProblems.push_back(
                        {i + 1, i + 1,
                         "a class comment that is not one quoted text; the line is kept as it is"});
                }
            }
            block.elements.push_back(element);
            continue;
        }

        RegistryValue value;
        std::size_t last = i;
        reader.named = false;
        if (reader.Value(i, last, value)) {
            auto& places = where[block.key];
            // Duplicate names are found across every block of the key, by the lower-case name.
            const auto [found, added] =
                valueIndex[block.key].try_emplace(LowerCopy(value.name), key.values.size());
            const std::size_t index = found->second;
            if (!added) {
                // The later one counts, as for regedit; the earlier stays as text.
                const auto [b, e] = places[index];
                // The earlier element loses its value, so it is always written from its original
                // lines even after the value changes.
                mBlocks[b].elements[e].value = kNone;
                key.values[index] = std::move(value);
            } else {
                key.values.push_back(std::move(value));
                mChanged[block.key].push_back(false);
                places.emplace_back();
            }
            // The element is pushed just below, so its index is the block's current element count.
            places[index] = {blockIndex, block.elements.size()};
            element.value = index;
        } else {
            mProblems.push_back(
                {i + 1, last + 1,
                 reader.reason + (last == i ? "; the line is kept as it is and not read"
                                            : "; the lines are kept as they are and not read")});
            // Each unreadable name is listed once per key; the path and name are joined by a line
            // feed, which no line can hold, so two different pairs never give the same text.
            if (reader.named && unreadableIndex.insert(LowerCopy(key.path + '\n' + value.name)).second)
                key.unreadable.push_back(value.name);
        }
        // A value spread over continuation lines is one element, and the loop resumes after its
        // last line.
        element.lineCount = last - i + 1;
        block.elements.push_back(element);
        i = last;
    }
}

std::string RegistryFile::FormatValue(const RegistryValue& value) const {
    // In a Unicode file the Windows-1252 form becomes UTF-8 again, the form of Format's text
    // before it is encoded.
    const auto text = [&](std::string_view s) { return Unicode() ? Cp1252ToUtf8(s) : std::string(s); };
    std::string out;
    if (value.name.empty())
        out += '@';
    else
        AppendQuoted(out, text(value.name));
    out += '=';
    if (WritesAsQuotedText(value)) {
        AppendQuoted(out, text(std::string_view(value.data).substr(0, value.data.size() - 1)));
    } else if (value.type == RegDword && value.data.size() == 4) {
        out += "dword:";
        for (int i = 3; i >= 0; --i)
            AppendHexByte(out, static_cast<unsigned char>(value.data[i]));
    } else {
        out += "hex";
        // The type is written in lower-case hex without leading zeros: 2 gives hex(2), 16 gives
        // hex(10); the do-while makes type 0 give hex(0).
        if (value.type != RegBinary) {
            out += '(';
            static const char kDigits[] = "0123456789abcdef";
            std::string digits;
            uint32_t t = value.type;
            do {
                digits.insert(digits.begin(), kDigits[t & 15]);
                t >>= 4;
            } while (t != 0);
            out += digits;
            out += ')';
        }
        out += ':';
        // A Unicode file's text types go back to UTF-16LE, so a value read from hex gives the same
        // bytes: "A" and its NUL become 41,00,00,00.
        const std::string bytes =
            Unicode() && IsTextType(value.type) ? Cp1252ToUtf16LE(value.data) : value.data;
        // Every byte goes on one line, with no continuation lines.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (i > 0)
                out += ',';
            AppendHexByte(out, static_cast<unsigned char>(bytes[i]));
        }
    }
    return out;
}

std::string RegistryFile::FormatKeyHeader(const Key& key) const {
    return "[" + (Unicode() ? Cp1252ToUtf8(key.path) : key.path) + "]";
}

// Each line is followed by mLineEnd, so the text always ends with a line end; lastBlank tells
// whether a blank line must come before a key added at the end.
std::string RegistryFile::Format() const {
    std::string text;
    bool lastBlank = true;
    const auto put = [&](std::string_view line) {
        text += line;
        text += mLineEnd;
        lastBlank = TrimBlanks(line).empty();
    };

    // The values the program added go after the last value (or the class) of the key's last
    // block; a key that has no block yet is written at the end.
    std::vector<std::size_t> lastBlock(mKeys.size(), kNone);
    std::vector<std::vector<bool>> placed(mKeys.size());
    for (std::size_t k = 0; k < mKeys.size(); ++k)
        placed[k].assign(mKeys[k].values.size(), false);
    // A value with an element in some block came from the file; one without any is a value the
    // program added, which putAdded writes.
    for (std::size_t b = 0; b < mBlocks.size(); ++b) {
        const Block& block = mBlocks[b];
        if (block.key == kNone)
            continue;
        lastBlock[block.key] = b;
        for (const Element& element : block.elements) {
            if (element.value != kNone)
                placed[block.key][element.value] = true;
        }
    }
    const auto putAdded = [&](std::size_t k) {
        for (std::size_t v = 0; v < mKeys[k].values.size(); ++v) {
            if (!placed[k][v])
                put(FormatValue(mKeys[k].values[v]));
        }
    };

    // No blocks means no header was read, as for a new file, a missing one or one of only blank
    // lines, so a REGEDIT4 header is written first.
    if (mBlocks.empty()) {
        put(kHeader4);
        put("");
    }
    for (std::size_t b = 0; b < mBlocks.size(); ++b) {
        const Block& block = mBlocks[b];
        // The first block has no header line of its own.
        if (block.headerLine != kNone)
            put(Line(block.headerLine));
        std::size_t insertAt = kNone;
        // With elements [value, blank, comment] insertAt is 1, so an added value goes right after
        // the last value and before the blank line; with no value or class line it is 0, right
        // after the header.
        if (block.key != kNone && lastBlock[block.key] == b) {
            insertAt = 0;
            for (std::size_t e = 0; e < block.elements.size(); ++e) {
                if (block.elements[e].value != kNone || block.elements[e].isClass)
                    insertAt = e + 1;
            }
        }
        for (std::size_t e = 0; e < block.elements.size(); ++e) {
            if (e == insertAt)
                putAdded(block.key);
            const Element& element = block.elements[e];
            // A changed value is written again as one line in place of all its original lines;
            // every other element keeps its original lines.
            if (element.value != kNone && mChanged[block.key][element.value]) {
                put(FormatValue(mKeys[block.key].values[element.value]));
            } else {
                for (std::size_t l = 0; l < element.lineCount; ++l)
                    put(Line(element.firstLine + l));
            }
        }
        // When the last element is a value or class line, insertAt equals the element count, which
        // the loop never reaches, so the added values follow the block here.
        if (insertAt == block.elements.size())
            putAdded(block.key);
    }
    // Keys with no block, the ones AddKey created, are written at the end, each after a blank line
    // and followed by one.
    for (std::size_t k = 0; k < mKeys.size(); ++k) {
        if (lastBlock[k] != kNone)
            continue;
        if (!lastBlank)
            put("");
        put(FormatKeyHeader(mKeys[k]));
        if (!mKeys[k].className.empty()) {
            std::string line(kClassPrefix);
            AppendQuoted(line, Unicode() ? Cp1252ToUtf8(mKeys[k].className) : mKeys[k].className);
            put(line);
        }
        putAdded(k);
        put("");
    }

    // UTF-16 files get their mark back and are encoded in their byte order; other files keep their
    // bytes, with the UTF-8 mark if they had one.
    switch (mEncoding) {
    case Encoding::Utf16LE:
        return "\xFF\xFE" + Utf8ToUtf16(text, false);
    case Encoding::Utf16BE:
        return "\xFE\xFF" + Utf8ToUtf16(text, true);
    case Encoding::Bytes:
    case Encoding::Utf8:
        break;
    }
    return mByteOrderMark ? std::string(kUtf8Mark) + text : text;
}

// Leaves the object empty on any failure. A missing file is not an error: Load succeeds with an
// empty object, and Save then creates the file.
bool RegistryFile::Load(const std::filesystem::path& file, std::string* why) {
    Clear();
    const auto fail = [&](std::string reason) {
        if (why)
            *why = std::move(reason);
        return false;
    };
    if (file.empty())
        return fail("no registry file is known: neither QVEDITOR_REGISTRY nor a home folder is set");
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // Only a missing file succeeds here; any other open error fails with its message.
    if (fd < 0)
        return errno == ENOENT || fail(ErrnoText(errno));
    struct stat info {};
    // Directories, devices and other non-regular files are refused.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    // The limit in whole megabytes, for the message.
    const std::string tooLarge = "larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    if (static_cast<uint64_t>(info.st_size) > kMaxFileBytes) {
        ::close(fd);
        return fail(tooLarge);
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            return fail(ErrnoText(error));
        }
        if (n == 0)
            break;
        // The file may have grown since fstat.
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxFileBytes) {
            ::close(fd);
            return fail(tooLarge);
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ParseText(std::move(bytes), why);
}

// Writes the whole Format() text to a new file beside the target and renames it over the target,
// so the target is either the old file or the new one, never a partial write.
bool RegistryFile::Save(const std::filesystem::path& file, std::string* why) const {
    const auto fail = [&](std::string reason) {
        if (why)
            *why = std::move(reason);
        return false;
    };
    if (file.empty())
        return fail("no registry file is known: neither QVEDITOR_REGISTRY nor a home folder is set");
    std::error_code ec;
    std::filesystem::path target = file;
    // Replace what a link points at, not the link.
    if (std::filesystem::is_symlink(target, ec)) {
        // The link is followed to its end; the final file need not exist yet.
        target = std::filesystem::weakly_canonical(target, ec);
        if (ec)
            return fail(ec.message());
    }
    // Replacing by rename needs no right to the file itself, so a read-only file is honoured
    // here.
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (::access(target.c_str(), W_OK) != 0)
            return fail(ErrnoText(errno));
        // access can succeed for a privileged user even when no write bit is set, so the mode bits
        // are checked as well.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return fail("the file is read-only");
    }
    const std::filesystem::path dir = target.parent_path();
    if (!dir.empty()) {
        // The folder is made on a first save, as for a fresh ~/.config/qveditor.
        std::filesystem::create_directories(dir, ec);
        if (ec)
            return fail(ec.message());
    }

    std::string name = target.string() + ".XXXXXX";
    // The temporary file lies in the target's folder, so the rename stays within one file system.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(ErrnoText(errno));
    int error = 0;
    // The new file is readable and writable by its owner only, whatever mode the old file had; the
    // fsync puts its contents on disk before the rename.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || !WriteAll(fd, Format()) || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // The rename happens only when every earlier step succeeded.
    if (error == 0 && ::rename(name.c_str(), target.c_str()) != 0)
        error = errno;
    // On any failure the temporary file is removed and the target is left as it was.
    if (error != 0) {
        ::unlink(name.c_str());
        return fail(ErrnoText(error));
    }
    // The rename itself is not synced: after a crash the folder holds the old file or the new
    // one, each of them whole.
    return true;
}

// A linear search ignoring ASCII case, the same comparison ParseBody uses when it merges headers.
RegistryFile::Key* RegistryFile::FindKey(std::string_view path) {
    for (Key& key : mKeys) {
        if (EqualsNoCase(key.path, path))
            return &key;
    }
    return nullptr;
}

const RegistryFile::Key* RegistryFile::FindKey(std::string_view path) const {
    for (const Key& key : mKeys) {
        if (EqualsNoCase(key.path, path))
            return &key;
    }
    return nullptr;
}

// A key that already exists is returned as it is, even if className differs. Refused: an empty
// path, a path starting with "-", which would read back as a deletion, and line breaks in the path
// or class. A new key has no block, so Format writes it at the end.
RegistryFile::Key* RegistryFile::AddKey(std::string_view path, std::string_view className) {
    if (Key* existing = FindKey(path))
        return existing;
    if (path.empty() || path.front() == '-' || !FitsOneLine(path) || !FitsOneLine(className))
        return nullptr;
    mKeys.push_back(Key{std::string(path), std::string(className), {}, {}});
    mChanged.emplace_back();
    return &mKeys.back();
}

// The 1-based line of a header with no closing bracket whose text matches path; 0 when there is
// none.
std::size_t RegistryFile::DamagedHeaderLine(std::string_view path) const {
    for (const auto& [named, line] : mDamagedHeaders) {
        if (EqualsNoCase(named, path))
            return line;
    }
    return 0;
}

const RegistryValue* RegistryFile::FindValue(const Key& key, std::string_view name) {
    for (const RegistryValue& value : key.values) {
        if (EqualsNoCase(value.name, name))
            return &value;
    }
    return nullptr;
}

// Names whose value lines failed to read, so a caller can tell a value that is absent from one
// that is present but unreadable.
bool RegistryFile::HasUnreadableValue(const Key& key, std::string_view name) {
    for (const std::string& unreadable : key.unreadable) {
        if (EqualsNoCase(unreadable, name))
            return true;
    }
    return false;
}

// The key must belong to this file; it is found by address, since a Key holds no index of its own.
// A value of an existing name, ignoring ASCII case, is replaced and takes the new name's spelling;
// Format rewrites it in its original place. A new name is appended and is added after the key's
// last block.
bool RegistryFile::SetValue(Key& key, RegistryValue value) {
    if (!FitsOneLine(value.name))
        return false;
    std::size_t k = 0;
    while (k < mKeys.size() && &mKeys[k] != &key)
        ++k;
    if (k == mKeys.size())
        return false;
    for (std::size_t v = 0; v < key.values.size(); ++v) {
        if (EqualsNoCase(key.values[v].name, value.name)) {
            key.values[v] = std::move(value);
            mChanged[k][v] = true;
            return true;
        }
    }
    key.values.push_back(std::move(value));
    mChanged[k].push_back(true);
    return true;
}

} // namespace qvplatform
