/*
 * Gives a key of the registry file, found by its path, its own calls for reading and setting
 * values. A RegistrySession reads the file at most once and holds the store. A RegistryKey works
 * through one session, either its own or one that several keys share. Each write copies the store,
 * changes the copy and saves it, and only a successful save makes the copy the session's store, so
 * the store and the file on disk stay the same.
 */
#include "platform/registry/RegistryKey.h"

#include <utility>

namespace qvplatform {

// The returned name starts every key path that Create builds.
const char* RegistryRootName(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::LocalMachine:
        break;
    }
    return "HKEY_LOCAL_MACHINE";
}

RegistrySession::RegistrySession() : mFile(RegistryFile::DefaultPath()) {}

RegistrySession::RegistrySession(std::filesystem::path file) : mFile(std::move(file)) {}

// The file is read only on the first call; a failure is kept, so later calls return false without
// reading again.
bool RegistrySession::Open() {
    if (mState == State::Unread) {
        std::string why;
        if (mStore.Load(mFile, &why)) {
            mState = State::Read;
        } else {
            mState = State::Unreadable;
            mFailure = "Could not read the registry file " + mFile.string() + ": " + why;
        }
    }
    return mState == State::Read;
}

bool RegistrySession::Replace(RegistryFile updated) {
    std::string why;
    if (!updated.Save(mFile, &why)) {
        mFailure = "Could not write the registry file " + mFile.string() + ": " + why;
        return false;
    }
    mStore = std::move(updated);
    return true;
}

// Problems come out once per session, and only after a successful read.
std::vector<RegistryFile::Problem> RegistrySession::TakeProblems() {
    if (mProblemsTaken || mState != State::Read)
        return {};
    mProblemsTaken = true;
    return mStore.Problems();
}

bool RegistryKey::Create(RegistryRoot root, std::string_view subKey, std::string_view className) {
    auto own = std::make_unique<RegistrySession>();
    const bool created = Create(root, subKey, className, *own);
    // The move must come after the inner Create, whose Close() resets mOwnSession; mSession still
    // points to the session, which the move does not relocate.
    mOwnSession = std::move(own);
    if (!created)
        mOwnSession.reset();
    return created;
}

bool RegistryKey::Create(RegistryRoot root, std::string_view subKey, std::string_view className,
                         RegistrySession& session) {
    Close();
    if (!session.Open()) {
        mFailure = session.Failure();
        return false;
    }
    std::string path = RegistryRootName(root);
    if (!subKey.empty()) {
        path += '\\';
        path += subKey;
    }
    // When the key already exists it is used as it is, and className is ignored.
    if (!session.Store().FindKey(path)) {
        // Its values are in the file under a header the reader could not take: a new key
        // would hide them behind defaults.
        if (const std::size_t line = session.Store().DamagedHeaderLine(path)) {
            mFailure = "The key " + path + " in the registry file " + session.File().string() +
                       " is not used: its header at line " + std::to_string(line) + " cannot be read";
            return false;
        }
        RegistryFile updated = session.Store();
        if (!updated.AddKey(path, className))
            return false;
        if (!session.Replace(std::move(updated))) {
            mFailure = session.Failure();
            return false;
        }
    }
    mPath = std::move(path);
    mSession = &session;
    return true;
}

void RegistryKey::Close() {
    mSession = nullptr;
    mOwnSession.reset();
    mPath.clear();
    mFailure.clear();
}

const RegistryValue* RegistryKey::QueryValue(std::string_view name) const {
    // The key is looked up again on every call because Replace swaps the whole store, so any
    // pointer into the earlier store no longer points into the current one.
    const RegistryFile::Key* key = mSession ? mSession->Store().FindKey(mPath) : nullptr;
    return key ? RegistryFile::FindValue(*key, name) : nullptr;
}

bool RegistryKey::HasUnreadableValue(std::string_view name) const {
    const RegistryFile::Key* key = mSession ? mSession->Store().FindKey(mPath) : nullptr;
    return key && RegistryFile::HasUnreadableValue(*key, name);
}

bool RegistryKey::SetValue(std::string_view name, uint32_t type, std::string_view data) {
    mFailure.clear();
    if (!mSession)
        return false;
    RegistryFile updated = mSession->Store();
    RegistryFile::Key* key = updated.FindKey(mPath);
    if (!key || !updated.SetValue(*key, RegistryValue{std::string(name), type, std::string(data)}))
        return false;
    if (!mSession->Replace(std::move(updated))) {
        mFailure = mSession->Failure();
        return false;
    }
    return true;
}

} // namespace qvplatform
