/*
 * Splits a path held as text into drive, directory, name, base name and extension, and rebuilds it
 * from changed parts. The getters look for the first ':', the last '\' or '/' and the last dot
 * after that separator; each setter joins the other parts, read through these getters, with the
 * new one and assigns the whole text back. A FileName without a buffer makes every getter return a
 * default String, while a part that is merely absent comes back empty. Exists and IsOlderThan ask
 * the platform's matcher for the file.
 */
#include "foundation/FileName.h"

#include "platform/files/PathResolver.h"

#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Index of the last separator in [0, end), or -1.
int64_t LastSeparator(const char* text, size_t end) {
    // Scans backwards, so the answer is the separator nearest end; an end of 0 gives -1.
    for (size_t i = end; i > 0; --i) {
        if (IsSeparator(text[i - 1]))
            return static_cast<int64_t>(i - 1);
    }
    return -1;
}

String Piece(const char* text, size_t start, size_t end) {
    // Starts from "" so an empty range gives an empty String, unlike the default String a getter
    // returns for a FileName without a buffer.
    String result("");
    if (end > start) {
        const std::string copy(text + start, end - start);
        result = copy.c_str();
    }
    return result;
}

// The dot that starts the extension: the last one in the name. A dot in a folder name ("maps.v2",
// ".config") belongs to the folder, so it is never taken for an extension.
int64_t ExtensionDot(const char* text, size_t length) {
    const int64_t nameStart = LastSeparator(text, length) + 1;
    for (int64_t i = static_cast<int64_t>(length) - 1; i >= nameStart; --i) {
        if (text[i] == '.')
            return i;
    }
    return -1;
}

} // namespace

FileName::~FileName() = default;

FileName& FileName::operator=(const char* text) {
    String::operator=(text);
    return *this;
}

FileName& FileName::operator=(const String& text) {
    String::operator=(text);
    return *this;
}

FileName& FileName::operator=(const FileName& other) {
    String::operator=(other);
    return *this;
}

FileName& FileName::operator=(FileName&& other) noexcept {
    String::operator=(std::move(other));
    return *this;
}

String FileName::GetDrive() const {
    if (!HasBuffer())
        return String();
    const char* text = Text();
    const char* colon = std::strchr(text, ':');
    // Everything up to and including the first colon: "C:\data\a.map" gives "C:"; no colon gives
    // an empty string.
    return colon ? Piece(text, 0, static_cast<size_t>(colon - text) + 1) : String("");
}

String FileName::GetDirectory() const {
    if (!HasBuffer())
        return String();
    const char* text = Text();
    const int64_t last = LastSeparator(text, Length());
    if (last < 0)
        return String("");
    size_t start = 0;
    // Only a colon before the last separator counts as a drive; the directory keeps its leading
    // and trailing separators, as in "\data\maps\".
    if (const void* colon = std::memchr(text, ':', static_cast<size_t>(last) + 1))
        start = static_cast<size_t>(static_cast<const char*>(colon) - text) + 1;
    return Piece(text, start, static_cast<size_t>(last) + 1);
}

String FileName::GetName() const {
    if (!HasBuffer())
        return String();
    const char* text = Text();
    const size_t length = Length();
    return Piece(text, static_cast<size_t>(LastSeparator(text, length) + 1), length);
}

String FileName::GetBaseName() const {
    if (!HasBuffer())
        return String();
    const char* text = Text();
    const size_t length = Length();
    const int64_t dot = ExtensionDot(text, length);
    const size_t end = dot < 0 ? length : static_cast<size_t>(dot);
    // The base name ends at the extension's dot, so "a/.config" has base name "" and extension
    // "config".
    return Piece(text, static_cast<size_t>(LastSeparator(text, end) + 1), end);
}

String FileName::GetExtension() const {
    if (!HasBuffer())
        return String();
    const char* text = Text();
    const size_t length = Length();
    const int64_t dot = ExtensionDot(text, length);
    return dot < 0 ? String("") : Piece(text, static_cast<size_t>(dot) + 1, length);
}

void FileName::SetDrive(const String& drive) {
    // An empty drive leaves the path untouched; otherwise the old drive is replaced, since
    // GetDirectory returns the directory without it.
    if (drive.Length() == 0)
        return;
    *this = drive + GetDirectory() + GetName();
}

void FileName::SetDirectory(const String& directory) {
    String drive;
    String folder = directory;
    // A drive at the front of the argument replaces the current one; without one the current drive
    // is kept.
    if (folder.Length() >= 2 && folder.Text()[1] == ':') {
        drive = folder.Left(2);
        folder = folder.Mid(2, folder.Length() - 2);
    }
    // An argument that is empty or only a drive leaves the path unchanged.
    if (folder.Length() == 0)
        return;
    if (!drive.HasBuffer())
        drive = GetDrive();
    // Example: "C:\a\x.txt" given "/maps/new" becomes "C:/maps/new/x.txt".
    const char last = folder.Text()[folder.Length() - 1];
    if (!IsSeparator(last)) {
        // Keep the style of the argument: a folder written with '/' gets a '/'.
        const bool forward = folder.Find(0, '/') >= 0 && folder.Find(0, '\\') < 0;
        folder += forward ? '/' : '\\';
    }
    *this = drive + folder + GetName();
}

void FileName::SetName(const String& name) {
    *this = GetDrive() + GetDirectory() + name;
}

void FileName::SetBaseName(const String& baseName) {
    *this = GetDrive() + GetDirectory() + baseName + "." + GetExtension();
}

void FileName::SetExtension(const String& extension) {
    *this = GetDrive() + GetDirectory() + GetBaseName() + "." + extension;
}

bool FileName::Exists() const {
    if (!HasBuffer())
        return false;
    return qvplatform::FindFirstMatch(Text()).has_value();
}

bool FileName::IsOlderThan(const FileName& other) const {
    if (!HasBuffer() || !other.HasBuffer())
        return false;
    const auto mine = qvplatform::FindFirstMatch(Text());
    const auto theirs = qvplatform::FindFirstMatch(other.Text());
    if (!mine || !theirs)
        return false;
    std::error_code ec1;
    std::error_code ec2;
    const auto myTime = std::filesystem::last_write_time(*mine, ec1);
    const auto theirTime = std::filesystem::last_write_time(*theirs, ec2);
    // A timestamp that cannot be read also gives false.
    return !ec1 && !ec2 && myTime < theirTime;
}
