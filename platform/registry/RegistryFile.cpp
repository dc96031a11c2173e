#include "platform/registry/RegistryFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvplatform {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kClassPrefix = ";Class=";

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

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Texts that one quoted field of one line can hold.
bool FitsOneLine(std::string_view s) {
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

// A double-quoted field starting at pos: "\\" and "\"" are the escapes. A backslash before any
// other character stands for itself, so hand-written Windows paths read as meant.
bool ParseQuoted(std::string_view s, std::size_t& pos, std::string& out) {
    if (pos >= s.size() || s[pos] != '"')
        return false;
    ++pos;
    while (pos < s.size()) {
        const char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\' && pos + 1 < s.size() && (s[pos + 1] == '\\' || s[pos + 1] == '"')) {
            out += s[pos + 1];
            pos += 2;
            continue;
        }
        out += c;
        ++pos;
    }
    return false;
}

void AppendQuoted(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

void AppendHexByte(std::string& out, unsigned char b) {
    static const char kDigits[] = "0123456789abcdef";
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
}

// The lines of the text without their line ends; a CR before the LF belongs to the line end.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Comma-separated bytes; a backslash at the end of a line continues the list on the next.
class HexListReader {
public:
    HexListReader(const std::vector<std::string_view>& lines, std::size_t& index)
        : mLines(lines), mIndex(index) {}

    bool Read(std::string_view rest, std::string& out) {
        for (;;) {
            rest = TrimBlanks(rest);
            if (rest.empty())
                return true;
            if (rest == "\\") {
                if (mIndex + 1 >= mLines.size())
                    return false;
                rest = mLines[++mIndex];
                continue;
            }
            std::size_t digits = 0;
            while (digits < rest.size() && digits < 2 && HexDigit(rest[digits]) >= 0)
                ++digits;
            if (digits == 0)
                return false;
            uint32_t byte = 0;
            ParseHexNumber(rest.substr(0, digits), byte);
            out += static_cast<char>(byte);
            rest = TrimBlanks(rest.substr(digits));
            if (rest.empty())
                return true;
            if (rest.front() == ',')
                rest.remove_prefix(1);
            else if (rest != "\\")
                return false;
        }
    }

private:
    const std::vector<std::string_view>& mLines;
    std::size_t& mIndex;
};

// The data after "=": a quoted text, dword:, hex: or hex(N):.
bool ParseData(const std::vector<std::string_view>& lines, std::size_t& index, std::string_view rest,
               RegistryValue& value) {
    rest = TrimBlanks(rest);
    if (!rest.empty() && rest.front() == '"') {
        std::size_t pos = 0;
        std::string text;
        if (!ParseQuoted(rest, pos, text) || !TrimBlanks(rest.substr(pos)).empty())
            return false;
        value.type = RegString;
        value.data = std::move(text);
        value.data += '\0';
        return true;
    }
    if (rest.substr(0, 6) == "dword:") {
        uint32_t number = 0;
        if (!ParseHexNumber(TrimBlanks(rest.substr(6)), number))
            return false;
        value.type = RegDword;
        value.data.clear();
        for (int i = 0; i < 4; ++i)
            value.data += static_cast<char>((number >> (8 * i)) & 0xff);
        return true;
    }
    if (rest.substr(0, 3) != "hex")
        return false;
    rest.remove_prefix(3);
    uint32_t type = RegBinary;
    if (!rest.empty() && rest.front() == '(') {
        const std::size_t close = rest.find(')');
        if (close == std::string_view::npos || !ParseHexNumber(rest.substr(1, close - 1), type))
            return false;
        rest.remove_prefix(close + 1);
    }
    if (rest.empty() || rest.front() != ':')
        return false;
    std::string bytes;
    if (!HexListReader(lines, index).Read(rest.substr(1), bytes))
        return false;
    value.type = type;
    value.data = std::move(bytes);
    return true;
}

bool ParseValueLine(const std::vector<std::string_view>& lines, std::size_t& index, RegistryValue& value) {
    const std::string_view line = lines[index];
    std::size_t pos = 0;
    std::string name;
    if (line[0] == '@') {
        pos = 1;
    } else if (!ParseQuoted(line, pos, name)) {
        return false;
    }
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    if (pos >= line.size() || line[pos] != '=')
        return false;
    value.name = std::move(name);
    return ParseData(lines, index, line.substr(pos + 1), value);
}

// A text value goes between quotes when that gives back exactly its bytes: one terminating
// NUL and nothing that breaks the line. Anything else keeps its bytes as hex(1).
bool WritesAsQuotedText(const RegistryValue& value) {
    if (value.type != RegString || value.data.empty() || value.data.back() != '\0')
        return false;
    return FitsOneLine(std::string_view(value.data).substr(0, value.data.size() - 1));
}

void AppendValue(std::string& out, const RegistryValue& value) {
    if (value.name.empty())
        out += '@';
    else
        AppendQuoted(out, value.name);
    out += '=';
    if (WritesAsQuotedText(value)) {
        AppendQuoted(out, std::string_view(value.data).substr(0, value.data.size() - 1));
    } else if (value.type == RegDword && value.data.size() == 4) {
        out += "dword:";
        for (int i = 3; i >= 0; --i)
            AppendHexByte(out, static_cast<unsigned char>(value.data[i]));
    } else {
        out += "hex";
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
        for (std::size_t i = 0; i < value.data.size(); ++i) {
            if (i > 0)
                out += ',';
            AppendHexByte(out, static_cast<unsigned char>(value.data[i]));
        }
    }
    out += '\n';
}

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

bool RegistryFile::Parse(std::string_view text) {
    mKeys.clear();
    mSkippedLines = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<std::string_view> lines = SplitLines(text);
    for (std::string_view& line : lines)
        line = TrimBlanks(line);
    std::size_t first = 0;
    while (first < lines.size() && lines[first].empty())
        ++first;
    if (first == lines.size())
        return true;
    if (first != 0 || lines[0] != kHeader)
        return false;

    Key* current = nullptr;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty())
            continue;
        if (line.front() == ';') {
            if (current && line.substr(0, kClassPrefix.size()) == kClassPrefix) {
                std::size_t pos = kClassPrefix.size();
                std::string className;
                if (ParseQuoted(line, pos, className) && pos == line.size())
                    current->className = std::move(className);
                else
                    ++mSkippedLines;
            }
            continue;
        }
        if (line.front() == '[') {
            const std::size_t close = line.rfind(']');
            current = nullptr;
            if (close == std::string_view::npos || close == 1 || line[1] == '-') {
                ++mSkippedLines;
                continue;
            }
            const std::string_view path = line.substr(1, close - 1);
            current = FindKey(path);
            if (!current) {
                mKeys.push_back(Key{std::string(path), {}, {}});
                current = &mKeys.back();
            }
            continue;
        }
        RegistryValue value;
        std::size_t index = i;
        if (!current || !ParseValueLine(lines, index, value)) {
            ++mSkippedLines;
            i = index;
            continue;
        }
        i = index;
        SetValue(*current, std::move(value));
    }
    return true;
}

std::string RegistryFile::Format() const {
    std::string out(kHeader);
    out += "\n\n";
    for (const Key& key : mKeys) {
        out += '[';
        out += key.path;
        out += "]\n";
        if (!key.className.empty()) {
            out += kClassPrefix;
            AppendQuoted(out, key.className);
            out += '\n';
        }
        for (const RegistryValue& value : key.values)
            AppendValue(out, value);
        out += '\n';
    }
    return out;
}

bool RegistryFile::Load(const std::filesystem::path& file) {
    mKeys.clear();
    mSkippedLines = 0;
    if (file.empty())
        return false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<uint64_t>(info.st_size) > kMaxFileBytes) {
        ::close(fd);
        return false;
    }
    std::string bytes;
    char chunk[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // The file may have grown since fstat.
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxFileBytes) {
            ok = false;
            break;
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok && Parse(bytes);
}

bool RegistryFile::Save(const std::filesystem::path& file) const {
    if (file.empty())
        return false;
    std::error_code ec;
    std::filesystem::path target = file;
    // Replace what a link points at, not the link.
    if (std::filesystem::is_symlink(target, ec)) {
        target = std::filesystem::weakly_canonical(target, ec);
        if (ec)
            return false;
    }
    const std::filesystem::path dir = target.parent_path();
    if (!dir.empty())
        std::filesystem::create_directories(dir, ec);

    std::string name = target.string() + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, Format()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(name.c_str(), target.c_str()) != 0) {
        ::unlink(name.c_str());
        return false;
    }
    // The rename itself is not synced: after a crash the folder holds the old file or the new
    // one, each of them whole.
    return true;
}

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

RegistryFile::Key* RegistryFile::AddKey(std::string_view path, std::string_view className) {
    if (Key* existing = FindKey(path))
        return existing;
    if (path.empty() || path.front() == '-' || !FitsOneLine(path) || !FitsOneLine(className))
        return nullptr;
    mKeys.push_back(Key{std::string(path), std::string(className), {}});
    return &mKeys.back();
}

const RegistryValue* RegistryFile::FindValue(const Key& key, std::string_view name) {
    for (const RegistryValue& value : key.values) {
        if (EqualsNoCase(value.name, name))
            return &value;
    }
    return nullptr;
}

bool RegistryFile::SetValue(Key& key, RegistryValue value) {
    if (!FitsOneLine(value.name))
        return false;
    for (RegistryValue& existing : key.values) {
        if (EqualsNoCase(existing.name, value.name)) {
            existing = std::move(value);
            return true;
        }
    }
    key.values.push_back(std::move(value));
    return true;
}

} // namespace qvplatform
