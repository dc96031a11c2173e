/*
 * Reads and writes typed values under subkeys of one root using the qvplatform registry file. Each
 * Read and Write opens a session, or uses the session a live Batch holds. It creates the key and
 * either applies or converts the value. It then logs the file's problems through LogOnce and sets
 * mFileFailed when the key reports a failure. Reads write the default into the file when the value
 * is missing, and leave result untouched when a stored value has the wrong type or size.
 */
#include "foundation/Registry.h"

#include "foundation/LogStream.h"
#include "foundation/String.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <optional>
#include <string>

using qvplatform::RegistryKey;
using qvplatform::RegistryRoot;
using qvplatform::RegistrySession;
using qvplatform::RegistryValue;

namespace {

constexpr const char* kClassText = "Dorvik Values";

// Building a string_view from a null pointer is undefined, so null names become empty views.
std::string_view View(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

// A text as stored, with its terminator; none when it would not fit the read buffer, since a
// value written so could never be read back.
std::optional<std::string> TextData(const char* text) {
    // The stored size counts the terminator, so the longest text accepted is kMaxTextBytes - 1
    // characters.
    std::string data(View(text));
    data += '\0';
    if (data.size() > Registry::kMaxTextBytes)
        return std::nullopt;
    return data;
}

// The text of a stored value of the text type that fits the read buffer.
std::optional<std::string> StoredText(const RegistryValue& value) {
    if (value.type != qvplatform::RegString || value.data.size() > Registry::kMaxTextBytes)
        return std::nullopt;
    // Cuts at the first NUL; when there is none, find returns npos and the whole data is kept.
    return value.data.substr(0, value.data.find('\0'));
}

// Fixed notation with six decimals, so 1.5f is written as "1.500000".
std::string FloatText(float value) {
    // "%f" of the value, independent of the process locale.
    char buffer[128];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

// The C locale is created once and reused; parsing in it reads "1.5" with a point whatever the
// process locale is.
float TextToFloat(const std::string& text) {
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return static_cast<float>(::strtod_l(text.c_str(), nullptr, cLocale));
}

// Little-endian: 0x01020304 is stored as the bytes 04 03 02 01, matching the decoding in
// ReadDword.
std::string DwordData(uint32_t value) {
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    return data;
}

} // namespace

// Only the outermost Batch creates the shared session; a nested Batch leaves it in place.
// Operations inside the outermost Batch's lifetime then share one session.
Registry::Batch::Batch(Registry& registry) : mRegistry(registry), mOwns(!registry.mBatch) {
    if (mOwns)
        mRegistry.mBatch = std::make_unique<RegistrySession>();
}

// The session is dropped only by the Batch that created it, so leaving a nested Batch does not end
// the outer one.
Registry::Batch::~Batch() {
    if (mOwns)
        mRegistry.mBatch.reset();
}

std::string Registry::FilePath() {
    return qvplatform::RegistryFile::DefaultPath().string();
}

// Lines already logged by this Registry are skipped, so a problem repeated on every read is logged
// once.
void Registry::LogOnce(const std::string& line) {
    if (std::find(mLogged.begin(), mLogged.end(), line) != mLogged.end())
        return;
    mLogged.push_back(line);
    Log() << line.c_str() << '\n';
    Log().Emit();
}

void Registry::Report(RegistrySession& session, const std::string& failure) {
    for (const qvplatform::RegistryFile::Problem& problem : session.TakeProblems()) {
        std::string line = "REGISTRY: " + session.File().string();
        line += problem.firstLine == problem.lastLine
                    ? " line " + std::to_string(problem.firstLine)
                    : " lines " + std::to_string(problem.firstLine) + "-" + std::to_string(problem.lastLine);
        LogOnce(line + ": " + problem.reason);
    }
    if (!failure.empty()) {
        mFileFailed = true;
        LogOnce("REGISTRY: " + failure);
    }
}

// What every read shares: an existing value goes through accept, which fails, leaving the value
// stored as it is, when it does not fit the kind; a value that is in the file but could not be
// read fails the same way; a missing one is written as the default.
template <class Accept, class TakeDefault>
bool Registry::ReadValue(const char* subKey, const char* name, uint32_t type,
                         const std::optional<std::string>& defaultData, Accept accept,
                         TakeDefault takeDefault) {
    // Cleared first, so mFileFailed describes only this call.
    mFileFailed = false;
    std::optional<RegistrySession> own;
    // Without a Batch, the optional holds a session that lasts until this function returns.
    RegistrySession& session = mBatch ? *mBatch : own.emplace();
    RegistryKey key;
    bool ok = false;
    if (!key.Create(mRoot, View(subKey), kClassText, session)) {
        ok = false;
    } else if (const RegistryValue* value = key.QueryValue(View(name))) {
        ok = accept(*value);
    } else if (!key.HasUnreadableValue(View(name)) && defaultData &&
               key.SetValue(View(name), type, *defaultData)) {
        takeDefault();
        ok = true;
    }
    // Runs on every path, including a failed Create, so problems and failures are always logged.
    Report(session, key.Failure());
    return ok;
}

bool Registry::WriteValue(const char* subKey, const char* name, uint32_t type,
                          const std::optional<std::string>& data) {
    mFileFailed = false;
    // A text too long for the read buffer is refused before any session or key is opened.
    if (!data)
        return false;
    std::optional<RegistrySession> own;
    RegistrySession& session = mBatch ? *mBatch : own.emplace();
    RegistryKey key;
    const bool ok =
        key.Create(mRoot, View(subKey), kClassText, session) && key.SetValue(View(name), type, *data);
    Report(session, key.Failure());
    return ok;
}

bool Registry::ReadString(const char* subKey, const char* name, String& result, const String& defaultValue) {
    // The default may be the result itself.
    const String fallback(defaultValue);
    return ReadValue(
        subKey, name, qvplatform::RegString, TextData(fallback.Text()),
        [&](const RegistryValue& value) {
            const std::optional<std::string> text = StoredText(value);
            if (!text)
                return false;
            result = text->c_str();
            return true;
        },
        [&] { result = fallback; });
}

bool Registry::WriteString(const char* subKey, const char* name, const String& value) {
    return WriteValue(subKey, name, qvplatform::RegString, TextData(value.Text()));
}

// The default is encoded before the read, in the same four-byte layout that accept decodes.
bool Registry::ReadDword(const char* subKey, const char* name, uint32_t& result, uint32_t defaultValue) {
    return ReadValue(
        subKey, name, qvplatform::RegDword, DwordData(defaultValue),
        [&](const RegistryValue& value) {
            if (value.type != qvplatform::RegDword || value.data.size() != 4)
                return false;
            uint32_t number = 0;
            for (int i = 0; i < 4; ++i)
                number |= static_cast<uint32_t>(static_cast<unsigned char>(value.data[i])) << (8 * i);
            result = number;
            return true;
        },
        [&] { result = defaultValue; });
}

bool Registry::WriteDword(const char* subKey, const char* name, uint32_t value) {
    return WriteValue(subKey, name, qvplatform::RegDword, DwordData(value));
}

// Floats are kept as text values: the default is written in FloatText form and parsed back by
// TextToFloat.
bool Registry::ReadFloat(const char* subKey, const char* name, float& result, float defaultValue) {
    return ReadValue(
        subKey, name, qvplatform::RegString, TextData(FloatText(defaultValue).c_str()),
        [&](const RegistryValue& value) {
            const std::optional<std::string> text = StoredText(value);
            if (!text)
                return false;
            result = TextToFloat(*text);
            return true;
        },
        [&] { result = defaultValue; });
}

bool Registry::WriteFloat(const char* subKey, const char* name, float value) {
    return WriteValue(subKey, name, qvplatform::RegString, TextData(FloatText(value).c_str()));
}

bool Registry::ReadGuid(const char* subKey, const char* name, Guid& result, const Guid& defaultValue) {
    // Copied because the default may alias result, which accept can overwrite byte by byte.
    const Guid fallback = defaultValue;
    return ReadValue(
        subKey, name, qvplatform::RegBinary,
        std::string(reinterpret_cast<const char*>(fallback.data()), fallback.size()),
        [&](const RegistryValue& value) {
            if (value.type != qvplatform::RegBinary || value.data.size() != result.size())
                return false;
            std::memcpy(result.data(), value.data.data(), result.size());
            return true;
        },
        [&] { result = fallback; });
}

bool Registry::WriteGuid(const char* subKey, const char* name, const Guid& value) {
    return WriteValue(subKey, name, qvplatform::RegBinary,
                      std::string(reinterpret_cast<const char*>(value.data()), value.size()));
}

// The default travels as "TRUE" or "FALSE" text through ReadString. A stored text that is neither
// leaves result unchanged, even though ok is true.
bool Registry::ReadBool(const char* subKey, const char* name, bool& result, bool defaultValue) {
    String defaultText;
    BoolToString(defaultValue, defaultText);
    String text;
    const bool ok = ReadString(subKey, name, text, defaultText);
    StringToBool(text, result);
    return ok;
}

bool Registry::WriteBool(const char* subKey, const char* name, bool value) {
    String text;
    BoolToString(value, text);
    return WriteString(subKey, name, text);
}

void BoolToString(bool value, String& result) {
    result = value ? "TRUE" : "FALSE";
}

// A match is case-insensitive and must cover the whole text: "True" matches, "TRUEX" does not. Any
// other text, or a null Text(), leaves result as it was.
void StringToBool(const String& text, bool& result) {
    // ASCII case folding: the process locale must not decide what "true" means.
    const auto equalsUpper = [](const char* s, const char* upper) {
        for (; *s && *upper; ++s, ++upper) {
            const char c = (*s >= 'a' && *s <= 'z') ? static_cast<char>(*s - 'a' + 'A') : *s;
            if (c != *upper)
                return false;
        }
        return *s == '\0' && *upper == '\0';
    };
    if (!text.Text())
        return;
    if (equalsUpper(text.Text(), "TRUE"))
        result = true;
    else if (equalsUpper(text.Text(), "FALSE"))
        result = false;
}
