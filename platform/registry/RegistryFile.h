#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The registry kept as one text file in the format that regedit exports:
//
//     REGEDIT4
//
//     [HKEY_LOCAL_MACHINE\Software\Parlowe\Tesmark]
//     ;Class="Dorvik Values"
//     "Language"=dword:00000000
//     "MapPath"="C:\\games\\data\\map"
//     "SoundDeviceGuid"=hex:00,01,...
//
// The format has no place for a key's class, so it goes into a comment line after the key
// header, which other readers of the format skip.
//
// The file is the user's as much as the program's: every line is kept as it was read, and a
// rewrite changes only the lines of the values the program set. A line the reader does not
// understand stays in its place and is reported as a problem; a value whose name can be read
// but whose data cannot is known to exist, so that nobody replaces it with a default.
//
// Both of regedit's formats are read: "REGEDIT4" (bytes, taken as Windows-1252) and
// "Windows Registry Editor Version 5.00" (UTF-16 with a byte-order mark, or UTF-8). A file is
// written back in the format, encoding and line ends it was read in; a new file is REGEDIT4 with
// line feeds. Inside the program texts are Windows-1252 bytes whatever the file's encoding.
namespace qvplatform {

// Value types, numbered as "hex(N):" numbers them.
enum RegistryType : uint32_t {
    RegNone = 0,
    RegString = 1,
    RegExpandString = 2,
    RegBinary = 3,
    RegDword = 4,
    RegMultiString = 7,
};

struct RegistryValue {
    std::string name; // empty: the key's default value, "@" in the file
    uint32_t type = RegNone;
    std::string data; // raw bytes; a text value carries its terminating NUL
};

class RegistryFile {
public:
    struct Key {
        std::string path; // with its root: "HKEY_LOCAL_MACHINE\Software\Parlowe\Tesmark"
        std::string className;
        // Change them only through SetValue, which knows where the file holds them.
        std::vector<RegistryValue> values;
        // Values whose name was read but whose data was not: they exist and stay as written.
        std::vector<std::string> unreadable;
    };

    // Lines the reader did not understand; they stay in the file as they are.
    struct Problem {
        std::size_t firstLine = 0; // counted from 1
        std::size_t lastLine = 0;
        std::string reason;
    };

    enum class Encoding { Bytes, Utf8, Utf16LE, Utf16BE };

    // Larger files are refused rather than read into memory.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

    // $QVEDITOR_REGISTRY, else $XDG_CONFIG_HOME/qveditor/registry.reg, else
    // ~/.config/qveditor/registry.reg. Empty when no home directory is known.
    static std::filesystem::path DefaultPath();

    // Replaces the contents with the file's text. Text that is empty or blank is an empty
    // registry. False, leaving the store empty and saying why, when the first line that is not
    // blank is neither regedit header or the text cannot be decoded. CRLF and LF alike.
    bool Parse(std::string_view bytes, std::string* why = nullptr);
    // The file's text: its own lines where nothing changed, in its own encoding and line ends.
    std::string Format() const;

    // A missing file is an empty registry. False, with the reason, when the file cannot be
    // read, is too large or is not a registry file.
    bool Load(const std::filesystem::path& file, std::string* why = nullptr);
    // Writes a temporary file beside the target (mode 0600), syncs it and renames it over. A
    // read-only file is left alone. False, with the reason, when any step fails.
    bool Save(const std::filesystem::path& file, std::string* why = nullptr) const;

    // Key paths and value names compare without regard to ASCII case.
    Key* FindKey(std::string_view path);
    const Key* FindKey(std::string_view path) const;
    // Null when the path or class cannot be written to the file (empty, a line break, a NUL,
    // or a path that would read as a deletion).
    Key* AddKey(std::string_view path, std::string_view className);
    // The line of a key header naming this path that could not be read (its closing bracket
    // is missing), or 0. Such a key's values are in the file, out of the reader's reach.
    std::size_t DamagedHeaderLine(std::string_view path) const;

    static const RegistryValue* FindValue(const Key& key, std::string_view name);
    static bool HasUnreadableValue(const Key& key, std::string_view name);
    // Replaces a value of the same name in place or adds it after the key's last value. False
    // when the name cannot be written to the file (a line break or a NUL). The key must be
    // one of this file's.
    bool SetValue(Key& key, RegistryValue value);

    const std::vector<Key>& Keys() const { return mKeys; }
    const std::vector<Problem>& Problems() const { return mProblems; }
    Encoding TextEncoding() const { return mEncoding; }
    bool IsVersion5() const { return mVersion5; }

private:
    // One line, or the lines of one continued value, as read.
    struct Element {
        std::size_t firstLine = 0; // index into mLines
        std::size_t lineCount = 1;
        std::size_t value = kNone; // index into the key's values, for the value the reader took
        bool isClass = false;
    };
    // A key header and the lines up to the next one; the first block holds the lines before
    // the first header, the file's own header among them.
    struct Block {
        std::size_t headerLine = kNone;
        std::size_t key = kNone; // none: the lines before any key, or a header not read
        std::vector<Element> elements;
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    bool Unicode() const {
        return mVersion5 || mEncoding == Encoding::Utf16LE || mEncoding == Encoding::Utf16BE;
    }
    void Clear();
    bool ParseText(std::string bytes, std::string* why);
    void ParseBody(std::size_t headerLine, const std::vector<std::string_view>& lines);
    std::string_view Line(std::size_t index) const;
    std::string FormatValue(const RegistryValue& value) const;
    std::string FormatKeyHeader(const Key& key) const;

    // The text as read (decoded from UTF-16), and where each line stands in it without its
    // line end.
    std::string mText;
    struct Span {
        std::size_t begin = 0;
        std::size_t length = 0;
    };
    std::vector<Span> mLines;
    std::vector<Block> mBlocks;
    std::vector<Key> mKeys;
    // Per key, per value: set by the program since reading, so written anew.
    std::vector<std::vector<bool>> mChanged;
    std::vector<std::pair<std::string, std::size_t>> mDamagedHeaders; // path as far as read, line
    std::vector<Problem> mProblems;
    Encoding mEncoding = Encoding::Bytes;
    bool mByteOrderMark = false;
    bool mVersion5 = false;
    std::string mLineEnd = "\n";
};

} // namespace qvplatform
