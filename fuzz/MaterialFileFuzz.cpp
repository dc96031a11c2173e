// Feeds arbitrary bytes to the material-file reader and files every block as the surface
// manager does, then looks a few keys up.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "renderer/MaterialFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<MaterialRecord> records;
    MaterialFile::Read(in, [&records, size](const String& key, const MaterialRecord& record) {
        if (key.Length() > size)
            __builtin_trap();
        records.push_back(record);
    });
    for (const MaterialRecord& record : records) {
        // Names never outnumber the tokens the input could hold.
        if (static_cast<size_t>(record.mFrameNames.Count()) > size ||
            static_cast<size_t>(record.mMipLevelNames.Count()) > size)
            __builtin_trap();
    }
    return 0;
}
