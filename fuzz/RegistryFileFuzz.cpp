// Feeds arbitrary bytes to the registry file reader. Whatever it keeps must write out as a file
// that reads back to the same registry.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/registry/RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvplatform::RegistryFile file;
    if (!file.Parse(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    const std::string text = file.Format();
    qvplatform::RegistryFile again;
    if (!again.Parse(text) || again.SkippedLines() != 0 || again.Format() != text)
        __builtin_trap();
    if (const qvplatform::RegistryFile::Key* key =
            file.FindKey("HKEY_LOCAL_MACHINE\\Software\\Parlowe\\Tesmark"))
        qvplatform::RegistryFile::FindValue(*key, "MapPath");
    return 0;
}
