#pragma once

#include <climits>

#include "platform/registry/RegistryKey.h"

#include <array>
#include <cstdint>

class String;

// A GUID as the registry keeps it: 16 raw bytes.
using Guid = std::array<uint8_t, 16>;

// Typed values under one root key. Every read takes a default and writes it back when the value
// is missing, so the registry fills itself on the first run. Each operation opens its sub-key
// (creating it with the class text "Dorvik Values"), works and closes it again. Failures are
// reported only by the result.
class Registry {
public:
    // A stored text, float or bool of more bytes than this (terminator included) is not read.
    // Texts hold paths, so the limit is the system's path limit rather than a fixed buffer.
    static constexpr uint32_t kMaxTextBytes = PATH_MAX;

    Registry() = default;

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

private:
    qvplatform::RegistryRoot mRoot = qvplatform::RegistryRoot::LocalMachine;
};

// "TRUE" or "FALSE".
void BoolToString(bool value, String& result);
// "TRUE" and "FALSE" in any case; any other text leaves the result as it was.
void StringToBool(const String& text, bool& result);
