#include "platform/files/PathResolver.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fnmatch.h>
#include <functional>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unordered_map>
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

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int64_t Nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Proving a name missing lists every folder above it for other spellings, and a build asks after
// files that are not there (a light dump) each time. So a folder's names are kept and used again
// while the folder is the same one (device, inode) with the same change times: creating, removing
// or renaming an entry sets both. A listing is kept only once its folder's last change is old
// enough that a later change cannot carry the same times.
class FolderListings {
public:
    // The names in the folder, other than `name`, that equal it without regard to case; in the
    // order the file system lists them.
    std::vector<std::string> OtherSpellings(const fs::path& folder, const std::string& name) {
        const char* text = folder.empty() ? "." : folder.c_str();
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // Before the listing: a change between the two leaves older times than the listing.
        struct stat info {};
        if (::stat(text, &info) != 0 || !S_ISDIR(info.st_mode))
            return {};
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mListings.find(text);
        if (found == mListings.end() || !found->second.Matches(info)) {
            if (found != mListings.end()) {
                mNameCount -= found->second.names.size();
                mListings.erase(found);
            }
            Listing listing{info.st_dev, info.st_ino, info.st_mtim, info.st_ctim,
                            ListFolder(folder, [](std::string_view) { return true; })};
            if (!Settled(info, now))
                return Matching(listing.names, name);
            if (mListings.size() >= kMaxFolders || mNameCount + listing.names.size() > kMaxNames) {
                mListings.clear();
                mNameCount = 0;
            }
            mNameCount += listing.names.size();
            found = mListings.emplace(text, std::move(listing)).first;
        }
        return Matching(found->second.names, name);
    }

private:
    struct Listing {
        dev_t device;
        ino_t inode;
        timespec modified;
        timespec changed;
        std::vector<std::string> names;

        bool Matches(const struct stat& info) const {
            return device == info.st_dev && inode == info.st_ino && SameTime(modified, info.st_mtim) &&
                   SameTime(changed, info.st_ctim);
        }
    };

    // A folder is small next to these; the bounds only keep a long session from growing.
    static constexpr size_t kMaxFolders = 256;
    static constexpr size_t kMaxNames = 200000;

    // Times come from a clock that lags by up to a tick and are cut to the file system's
    // resolution: whole seconds (two on FAT) where the nanoseconds are always zero.
    static bool Settled(const struct stat& info, const timespec& now) {
        const bool wholeSeconds = info.st_mtim.tv_nsec == 0 && info.st_ctim.tv_nsec == 0;
        const int64_t margin = wholeSeconds ? int64_t{3000000000} : int64_t{50000000};
        const int64_t last = std::max(Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim));
        return Nanoseconds(now) - last >= margin;
    }

    static std::vector<std::string> Matching(const std::vector<std::string>& names, const std::string& name) {
        std::vector<std::string> spellings;
        for (const std::string& entry : names) {
            if (entry != name && EqualNoCase(entry, name))
                spellings.push_back(entry);
        }
        return spellings;
    }

    std::mutex mMutex;
    std::unordered_map<std::string, Listing> mListings;
    size_t mNameCount = 0;
};

FolderListings& Listings() {
    static FolderListings listings;
    return listings;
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
    std::vector<std::string> spellings = Listings().OtherSpellings(current, name);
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

std::string ShownPath(std::string_view dataName) {
    if (const std::optional<fs::path> native = ToNativePath(dataName))
        return native->generic_string();
    std::string text(dataName);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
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
