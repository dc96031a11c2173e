#include "platform/registry/RegistryKey.h"

#include <utility>

namespace qvplatform {

const char* RegistryRootName(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::LocalMachine:
        break;
    }
    return "HKEY_LOCAL_MACHINE";
}

bool RegistryKey::Create(RegistryRoot root, std::string_view subKey, std::string_view className) {
    Close();
    mFile = RegistryFile::DefaultPath();
    if (!mStore.Load(mFile))
        return false;
    mPath = RegistryRootName(root);
    if (!subKey.empty()) {
        mPath += '\\';
        mPath += subKey;
    }
    if (!mStore.FindKey(mPath)) {
        if (!mStore.AddKey(mPath, className) || !mStore.Save(mFile))
            return false;
    }
    mOpen = true;
    return true;
}

void RegistryKey::Close() {
    mOpen = false;
    mStore = RegistryFile();
    mPath.clear();
}

const RegistryValue* RegistryKey::QueryValue(std::string_view name) const {
    const RegistryFile::Key* key = mOpen ? mStore.FindKey(mPath) : nullptr;
    return key ? RegistryFile::FindValue(*key, name) : nullptr;
}

bool RegistryKey::SetValue(std::string_view name, uint32_t type, std::string_view data) {
    if (!mOpen)
        return false;
    RegistryFile updated = mStore;
    RegistryFile::Key* key = updated.FindKey(mPath);
    if (!key || !RegistryFile::SetValue(*key, RegistryValue{std::string(name), type, std::string(data)}) ||
        !updated.Save(mFile))
        return false;
    mStore = std::move(updated);
    return true;
}

} // namespace qvplatform
