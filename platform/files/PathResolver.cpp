#include "platform/files/PathResolver.h"

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <fnmatch.h>
#include <functional>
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

// The names in a folder that the test accepts. Callers sort them, so that a choice among several
// never depends on the order the file system lists them in; only the few accepted are kept.
template <typename Accept>
std::vector<std::string> ListFolder(const fs::path& folder, Accept accept) {
    std::vector<std::string> names;
    // readdir, not a directory_iterator: a game folder holds thousands of names, and the
    // iterator makes a full path of each.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != ".." && accept(name))
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

fs::path Join(const fs::path& base, const fs::path& component) {
    return base.empty() ? component : base / component;
}

bool IsLowerCase(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool IsDotsOnly(std::string_view name) {
    return name.find_first_not_of('.') == std::string_view::npos;
}

// What Windows makes of the names when it builds a full path. A last name of dots and spaces
// only vanishes, leaving the folder before it.
std::string StripTrailingDotsAndSpaces(std::string_view text, bool keepLast) {
    std::string result;
    result.reserve(text.size());
    size_t start = 0;
    while (true) {
        const size_t slash = text.find('/', start);
        const bool last = slash == std::string_view::npos;
        std::string_view name = text.substr(start, last ? std::string_view::npos : slash - start);
        if (name != "." && name != "..") {
            if (last && !keepLast) {
                while (!name.empty() && (name.back() == '.' || name.back() == ' '))
                    name.remove_suffix(1);
            } else if (!last && !name.empty() && name.back() == '.' && !IsDotsOnly(name)) {
                name.remove_suffix(1);
            }
        }
        result += name;
        if (last)
            break;
        result += '/';
        start = slash + 1;
    }
    return result;
}

std::optional<fs::path> ToNative(std::string_view dataName, bool keepLast) {
    // PATH_MAX counts the terminator; a longer name is refused, never cut.
    if (dataName.size() >= PATH_MAX || dataName.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (dataName.size() >= 2 && dataName[1] == ':' &&
        ((dataName[0] >= 'A' && dataName[0] <= 'Z') || (dataName[0] >= 'a' && dataName[0] <= 'z')))
        dataName.remove_prefix(2);
    std::string text(dataName);
    std::replace(text.begin(), text.end(), '\\', '/');
    return fs::path(StripTrailingDotsAndSpaces(text, keepLast));
}

// What is found at the end of a path, given the folder or file the path's names led to.
using Finish = std::function<std::optional<fs::path>(const fs::path&)>;

// The names of a path below `current`, from `next` on. Each name is taken in its exact spelling
// first, then in every other case that exists, in the order of SpellingPrecedes, so that a folder
// that does not hold the rest ("Text/english" beside "text/English") does not hide one that does.
std::optional<fs::path> ResolveNames(const fs::path& current, const std::vector<std::string>& names,
                                     size_t next, const Finish& finish) {
    if (next == names.size())
        return finish(current);
    const std::string& name = names[next];
    if (name == "..")
        return ResolveNames(Join(current, name), names, next + 1, finish);
    const fs::path exact = Join(current, name);
    if (Exists(exact)) {
        if (std::optional<fs::path> found = ResolveNames(exact, names, next + 1, finish))
            return found;
    }
    if (!IsDirectory(current.empty() ? fs::path(".") : current))
        return std::nullopt;
    std::vector<std::string> spellings = ListFolder(
        current, [&name](std::string_view entry) { return entry != name && EqualNoCase(entry, name); });
    std::sort(spellings.begin(), spellings.end(),
              [&](const std::string& a, const std::string& b) { return SpellingPrecedes(a, b, name); });
    for (const std::string& spelling : spellings) {
        if (std::optional<fs::path> found = ResolveNames(Join(current, spelling), names, next + 1, finish))
            return found;
    }
    return std::nullopt;
}

std::optional<fs::path> ResolveNames(const fs::path& native, const Finish& finish) {
    std::vector<std::string> names;
    for (const fs::path& component : native.relative_path()) {
        const std::string& name = component.native();
        if (!name.empty() && name != ".")
            names.push_back(name);
    }
    return ResolveNames(native.root_path(), names, 0, finish);
}

// Resolves a path that already uses '/' and has no drive.
std::optional<fs::path> ResolveNative(const fs::path& native) {
    if (native.empty())
        return std::nullopt;
    const bool wantsFolder = native.native().back() == '/';
    if (Exists(native) && (!wantsFolder || IsDirectory(native)))
        return native;
    return ResolveNames(native, [wantsFolder](const fs::path& found) -> std::optional<fs::path> {
        if (found.empty() || !Exists(found) || (wantsFolder && !IsDirectory(found)))
            return std::nullopt;
        return found;
    });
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

bool SpellingPrecedes(std::string_view a, std::string_view b, std::string_view wanted) {
    if ((a == wanted) != (b == wanted))
        return a == wanted;
    if (IsLowerCase(a) != IsLowerCase(b))
        return IsLowerCase(a);
    return a < b;
}

std::optional<fs::path> ToNativePath(std::string_view dataName) {
    return ToNative(dataName, false);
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
    // A pattern's dots are its own ("*." is not "*"); only a plain name is stripped.
    const std::optional<fs::path> native = ToNative(pattern, true);
    if (!native || native->empty())
        return std::nullopt;
    const std::string last = native->filename().string();
    if (!HasWildcard(last))
        return ResolveNative(*ToNative(pattern, false));
    const std::string fnPattern = ToFnmatchPattern(last);
    return ResolveNames(native->parent_path(), [&](const fs::path& folder) -> std::optional<fs::path> {
        if (!IsDirectory(folder.empty() ? fs::path(".") : folder))
            return std::nullopt;
        const std::vector<std::string> matches = ListFolder(folder, [&fnPattern](std::string_view entry) {
            return WildcardMatches(fnPattern, std::string(entry));
        });
        if (matches.empty())
            return std::nullopt;
        // The first in name order.
        return Join(folder, *std::min_element(matches.begin(), matches.end()));
    });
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
