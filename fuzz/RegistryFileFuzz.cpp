// Feeds arbitrary bytes to the registry file reader. A file it takes writes out as a file that
// reads back to the same registry with the same problems; and once the program has changed a
// value, added one and added a key, every other value reads back as before and no problem
// line is gained or lost.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry/RegistryFile.h"

using qvplatform::RegistryFile;
using qvplatform::RegistryValue;

namespace {

// Every key and value of a is in b, alike.
bool Holds(const RegistryFile& a, const RegistryFile& b) {
    for (const RegistryFile::Key& key : a.Keys()) {
        const RegistryFile::Key* other = b.FindKey(key.path);
        if (!other || other->className != key.className || other->unreadable.size() != key.unreadable.size())
            return false;
        for (const RegistryValue& value : key.values) {
            const RegistryValue* found = RegistryFile::FindValue(*other, value.name);
            if (!found || found->type != value.type || found->data != value.data)
                return false;
        }
    }
    return true;
}

bool Same(const RegistryFile& a, const RegistryFile& b) {
    return a.Keys().size() == b.Keys().size() && a.Problems().size() == b.Problems().size() && Holds(a, b) &&
           Holds(b, a);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegistryFile file;
    if (!file.Parse(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    const std::string text = file.Format();
    RegistryFile again;
    if (!again.Parse(text) || again.Format() != text || !Same(file, again))
        __builtin_trap();

    RegistryFile edited = again;
    if (!edited.Keys().empty()) {
        RegistryFile::Key* key = edited.FindKey(edited.Keys().front().path);
        if (!key->values.empty()) {
            RegistryValue changed = key->values.front();
            changed.data += "\x01";
            edited.SetValue(*key, changed);
        }
        edited.SetValue(*key, {"FuzzAdded", qvplatform::RegDword, std::string("\x01\x02\x03\x04", 4)});
    }
    if (RegistryFile::Key* added = edited.AddKey("HKEY_LOCAL_MACHINE\\Fuzz\\Added", "Dorvik Values"))
        edited.SetValue(*added, {"Text", qvplatform::RegString, std::string("a \"b\" \\c\xe9") + '\0'});
    RegistryFile reread;
    if (!reread.Parse(edited.Format()) || !Same(edited, reread))
        __builtin_trap();
    return 0;
}
