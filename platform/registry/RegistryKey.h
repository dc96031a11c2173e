#pragma once

#include "platform/registry/RegistryFile.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace qvplatform {

enum class RegistryRoot { LocalMachine };

// "HKEY_LOCAL_MACHINE"
const char* RegistryRootName(RegistryRoot root);

// An open key of the registry file, with the rights to query and to set values. Each change is
// written to the file at once, so a key is opened, used and closed again within one operation.
class RegistryKey {
public:
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens root\subKey in the file at RegistryFile::DefaultPath, creating the key with the
    // class text when it is missing. False when the file cannot be read, is not a registry
    // file, or the new key cannot be written.
    bool Create(RegistryRoot root, std::string_view subKey, std::string_view className);
    bool IsOpen() const { return mOpen; }
    void Close();

    // Null when the key has no value of that name.
    const RegistryValue* QueryValue(std::string_view name) const;
    // Sets the value and writes the file; false, with nothing changed, when that fails.
    bool SetValue(std::string_view name, uint32_t type, std::string_view data);

private:
    std::filesystem::path mFile;
    RegistryFile mStore;
    std::string mPath;
    bool mOpen = false;
};

} // namespace qvplatform
