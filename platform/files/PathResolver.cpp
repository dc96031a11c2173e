#include "platform/files/PathResolver.h"

#include <algorithm>
#include <climits>
#include <fnmatch.h>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace qvplatform {

namespace {

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool IsDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// The entries of a folder, sorted so that a choice among several matches never depends on the
// order the file system lists them in.
std::vector<std::string> ListFolder(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

fs::path Join(const fs::path& base, const fs::path& component) {
    return base.empty() ? component : base / component;
}

// Resolves a path that already uses '/' and has no drive.
std::optional<fs::path> ResolveNative(const fs::path& native) {
    if (native.empty())
        return std::nullopt;
    const bool wantsFolder = native.native().back() == '/';
    auto accept = [&](const fs::path& found) -> std::optional<fs::path> {
        if (wantsFolder && !IsDirectory(found))
            return std::nullopt;
        return found;
    };
    if (Exists(native))
        return accept(native);

    fs::path current = native.root_path();
    for (const fs::path& component : native.relative_path()) {
        const std::string& name = component.native();
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            current = Join(current, component);
            continue;
        }
        const fs::path exact = Join(current, component);
        if (Exists(exact)) {
            current = exact;
            continue;
        }
        if (!IsDirectory(current.empty() ? fs::path(".") : current))
            return std::nullopt;
        bool found = false;
        for (const std::string& entry : ListFolder(current)) {
            if (EqualNoCase(entry, name)) {
                current = Join(current, entry);
                found = true;
                break;
            }
        }
        if (!found)
            return std::nullopt;
    }
    if (current.empty())
        return std::nullopt;
    return accept(current);
}

bool HasWildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

// Windows wildcards know only '*' and '?': a '[' in a name is an ordinary character.
std::string ToFnmatchPattern(std::string_view pattern) {
    std::string result;
    for (char c : pattern) {
        if (c == '[')
            result += "[[]";
        else
            result += c;
    }
    return result;
}

bool WildcardMatches(const std::string& pattern, const std::string& name) {
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0)
        return true;
    // The Windows search lets a final ".*" match names without any dot ("*.*" is every file).
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0) {
        const std::string shorter = pattern.substr(0, pattern.size() - 2);
        return name.find('.') == std::string::npos &&
               fnmatch(shorter.c_str(), name.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0;
    }
    return false;
}

} // namespace

std::optional<fs::path> ToNativePath(std::string_view dataName) {
    // PATH_MAX counts the terminator; a longer name is refused, never cut.
    if (dataName.size() >= PATH_MAX || dataName.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (dataName.size() >= 2 && dataName[1] == ':' &&
        ((dataName[0] >= 'A' && dataName[0] <= 'Z') || (dataName[0] >= 'a' && dataName[0] <= 'z')))
        dataName.remove_prefix(2);
    std::string text(dataName);
    std::replace(text.begin(), text.end(), '\\', '/');
    return fs::path(std::move(text));
}

std::optional<fs::path> ResolvePath(std::string_view dataName) {
    const std::optional<fs::path> native = ToNativePath(dataName);
    if (!native)
        return std::nullopt;
    return ResolveNative(*native);
}

std::optional<fs::path> ResolvePathForWriting(std::string_view dataName) {
    const std::optional<fs::path> native = ToNativePath(dataName);
    if (!native || native->empty())
        return std::nullopt;
    if (std::optional<fs::path> existing = ResolveNative(*native))
        return existing;
    const fs::path name = native->filename();
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    const fs::path parent = native->parent_path();
    if (parent.empty())
        return name;
    std::optional<fs::path> folder = ResolveNative(parent);
    if (!folder || !IsDirectory(*folder))
        return std::nullopt;
    return *folder / name;
}

std::optional<fs::path> FindFirstMatch(std::string_view pattern) {
    const std::optional<fs::path> native = ToNativePath(pattern);
    if (!native || native->empty())
        return std::nullopt;
    const std::string last = native->filename().string();
    if (!HasWildcard(last))
        return ResolveNative(*native);
    fs::path folder = native->parent_path();
    if (!folder.empty()) {
        std::optional<fs::path> resolved = ResolveNative(folder);
        if (!resolved || !IsDirectory(*resolved))
            return std::nullopt;
        folder = *resolved;
    }
    const std::string fnPattern = ToFnmatchPattern(last);
    for (const std::string& entry : ListFolder(folder)) {
        if (WildcardMatches(fnPattern, entry))
            return Join(folder, entry);
    }
    return std::nullopt;
}

bool OpenInputFile(std::ifstream& stream, std::string_view dataName, std::ios::openmode mode) {
    if (stream.is_open())
        stream.close();
    const std::optional<fs::path> path = ResolvePath(dataName);
    if (!path || IsDirectory(*path))
        return false;
    stream.open(*path, mode | std::ios::in);
    return stream.is_open();
}

std::unique_ptr<std::ifstream> OpenInputStream(std::string_view dataName, std::ios::openmode mode) {
    auto stream = std::make_unique<std::ifstream>();
    if (!OpenInputFile(*stream, dataName, mode))
        return nullptr;
    return stream;
}

} // namespace qvplatform
