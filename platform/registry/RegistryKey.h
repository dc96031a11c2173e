#pragma once

#include "platform/registry/RegistryFile.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qvplatform {

enum class RegistryRoot { LocalMachine };

// "HKEY_LOCAL_MACHINE"
const char* RegistryRootName(RegistryRoot root);

// One reading of the registry file, shared by the keys opened through it: the file is read at
// the first open and every later operation works on that reading, while each change is still
// written to the file at once. A run of operations (loading every option) shares one session;
// a single operation uses one of its own, so that it sees what others wrote since.
class RegistrySession {
public:
    // The file at RegistryFile::DefaultPath.
    RegistrySession();
    explicit RegistrySession(std::filesystem::path file);
    RegistrySession(const RegistrySession&) = delete;
    RegistrySession& operator=(const RegistrySession&) = delete;

    const std::filesystem::path& File() const { return mFile; }
    // Reads the file at the first call; false, with Failure set, when it cannot be read (at
    // every later call too, without reading again).
    bool Open();
    RegistryFile& Store() { return mStore; }
    // Writes the updated registry over the file, after which it is this session's reading;
    // false, with Failure set and nothing changed, when the file cannot be written.
    bool Replace(RegistryFile updated);
    // Why the last failed operation failed, naming the file.
    const std::string& Failure() const { return mFailure; }
    void SetFailure(std::string failure) { mFailure = std::move(failure); }
    // The problems of the reading, once: later calls give nothing.
    std::vector<RegistryFile::Problem> TakeProblems();

private:
    std::filesystem::path mFile;
    RegistryFile mStore;
    enum class State { Unread, Read, Unreadable } mState = State::Unread;
    std::string mFailure;
    bool mProblemsTaken = false;
};

// An open key of the registry file, with the rights to query and to set values. Each change is
// written to the file at once, so a key is opened, used and closed again within one operation.
class RegistryKey {
public:
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens root\subKey in the session's file, creating the key with the class text when it is
    // missing. False when the file cannot be read, is not a registry file, holds the key under
    // a header that cannot be read, or the new key cannot be written; Failure says why.
    bool Create(RegistryRoot root, std::string_view subKey, std::string_view className,
                RegistrySession& session);
    // The same in a session of its own on the file at RegistryFile::DefaultPath.
    bool Create(RegistryRoot root, std::string_view subKey, std::string_view className);
    bool IsOpen() const { return mSession != nullptr; }
    void Close();

    // Null when the key has no readable value of that name.
    const RegistryValue* QueryValue(std::string_view name) const;
    // A value of that name is in the file but could not be read.
    bool HasUnreadableValue(std::string_view name) const;
    // Sets the value and writes the file; false, with nothing changed, when that fails.
    bool SetValue(std::string_view name, uint32_t type, std::string_view data);

    // Why the last Create or SetValue failed when the file was the cause, naming the file;
    // empty when it was not (a name the file cannot hold).
    const std::string& Failure() const { return mFailure; }

private:
    std::unique_ptr<RegistrySession> mOwnSession;
    RegistrySession* mSession = nullptr;
    std::string mPath;
    std::string mFailure;
};

} // namespace qvplatform
