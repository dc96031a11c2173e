#pragma once

#include <climits>

#include "platform/registry/RegistryKey.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class String;

// A GUID as the registry keeps it: 16 raw bytes.
using Guid = std::array<uint8_t, 16>;

// Typed values under one root key. Every read takes a default and writes it back when the value
// is missing, so the registry fills itself on the first run. Each operation opens its sub-key
// (creating it with the class text "Dorvik Values"), works and closes it again; each write
// replaces the file at once. A value's own failure is reported only by the result. What
// concerns the file itself is logged once, naming the file: lines it keeps without
// understanding them, and a file that cannot be read or written.
class Registry {
public:
    // A stored text, float or bool of more bytes than this (terminator included) is not read.
    // Texts hold paths, so the limit is the system's path limit rather than a fixed buffer.
    static constexpr uint32_t kMaxTextBytes = PATH_MAX;

    // While one lives, the operations share one reading of the file instead of reading it
    // each time; writes still go to the file one by one.
    class Batch {
    public:
        explicit Batch(Registry& registry);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Registry& mRegistry;
        bool mOwns;
    };

    Registry() = default;

    // The registry file in use (empty when none is known).
    static std::string FilePath();

    bool ReadString(const char* subKey, const char* name, String& result, const String& defaultValue);
    bool WriteString(const char* subKey, const char* name, const String& value);
    bool ReadDword(const char* subKey, const char* name, uint32_t& result, uint32_t defaultValue);
    bool WriteDword(const char* subKey, const char* name, uint32_t value);
    bool ReadFloat(const char* subKey, const char* name, float& result, float defaultValue);
    bool WriteFloat(const char* subKey, const char* name, float value);
    bool ReadGuid(const char* subKey, const char* name, Guid& result, const Guid& defaultValue);
    bool WriteGuid(const char* subKey, const char* name, const Guid& value);
    bool ReadBool(const char* subKey, const char* name, bool& result, bool defaultValue);
    bool WriteBool(const char* subKey, const char* name, bool value);

    // The last operation failed because of the file (it could not be read or written, or the
    // sub-key's header is damaged) rather than the value; the reason has been logged.
    bool FileFailed() const { return mFileFailed; }

private:
    template <class Accept, class TakeDefault>
    bool ReadValue(const char* subKey, const char* name, uint32_t type,
                   const std::optional<std::string>& defaultData, Accept accept, TakeDefault takeDefault);
    bool WriteValue(const char* subKey, const char* name, uint32_t type,
                    const std::optional<std::string>& data);
    void Report(qvplatform::RegistrySession& session, const std::string& failure);
    void LogOnce(const std::string& line);

    qvplatform::RegistryRoot mRoot = qvplatform::RegistryRoot::LocalMachine;
    std::unique_ptr<qvplatform::RegistrySession> mBatch;
    bool mFileFailed = false;
    std::vector<std::string> mLogged;
};

// "TRUE" or "FALSE".
void BoolToString(bool value, String& result);
// "TRUE" and "FALSE" in any case; any other text leaves the result as it was.
void StringToBool(const String& text, bool& result);
