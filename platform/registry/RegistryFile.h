#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The registry kept as one REGEDIT4 text file:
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
namespace qvplatform {

// Value types, numbered as "hex(N):" numbers them.
enum RegistryType : uint32_t {
    RegNone = 0,
    RegString = 1,
    RegExpandString = 2,
    RegBinary = 3,
    RegDword = 4,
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
        std::vector<RegistryValue> values;
    };

    // Larger files are refused rather than read into memory.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

    // $QVEDITOR_REGISTRY, else $XDG_CONFIG_HOME/qveditor/registry.reg, else
    // ~/.config/qveditor/registry.reg. Empty when no home directory is known.
    static std::filesystem::path DefaultPath();

    // Replaces the contents with the text's keys. False, leaving the store empty, when the
    // text is neither empty nor starts with the "REGEDIT4" line; lines that cannot be read are
    // skipped and counted. CRLF and LF line ends alike.
    bool Parse(std::string_view text);
    std::string Format() const;

    // A missing file is an empty registry. False when the file cannot be read, is too large
    // or is not a registry file.
    bool Load(const std::filesystem::path& file);
    // Writes a temporary file beside the target (mode 0600), syncs it and renames it over.
    bool Save(const std::filesystem::path& file) const;

    // Key paths and value names compare without regard to ASCII case.
    Key* FindKey(std::string_view path);
    const Key* FindKey(std::string_view path) const;
    // Null when the path or class cannot be written to the file (empty, a line break, a NUL,
    // or a path that would read as a deletion).
    Key* AddKey(std::string_view path, std::string_view className);

    static const RegistryValue* FindValue(const Key& key, std::string_view name);
    // Replaces a value of the same name in place or appends it. False when the name cannot be
    // written to the file (a line break or a NUL).
    static bool SetValue(Key& key, RegistryValue value);

    const std::vector<Key>& Keys() const { return mKeys; }
    std::size_t SkippedLines() const { return mSkippedLines; }

private:
    std::vector<Key> mKeys;
    std::size_t mSkippedLines = 0;
};

} // namespace qvplatform
