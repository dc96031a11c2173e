/*
 * Keeps an ordered list of search directories and finds a bare file name in the first one that
 * holds it. Each directory is stored under the full path GetFullPath gives, and duplicates are
 * found by that path. In indexed mode ScanDirectory lists a directory once into a map keyed by the
 * lower-cased name, which FindFile and AddFile then use. Otherwise FindFile joins each directory
 * with the name and asks the platform resolver.
 */
#include "foundation/FileLocator.h"

#include "platform/files/PathResolver.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The same folding as String::ToLower, so stored keys and requested names always agree.
std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Rejects null, empty, "." and "..", which would name the directory itself or its parent rather
// than a file in it.
bool IsUsableName(const String& name) {
    return name.Text() && name.Length() > 0 && name != "." && name != "..";
}

// The existing part of the path as spelled on the disk, the missing rest lower-cased.
std::optional<fs::path> ResolveLongestPrefix(const std::string& text) {
    // Example: for "/Game/DATA/new/a.tga" where only "/game/data" exists, spelled "/game/Data",
    // the whole path fails, the lower-cased path is walked up from "/game/data/new" to
    // "/game/data", which resolves, and the result is "/game/Data/new/a.tga".
    if (std::optional<fs::path> whole = qvplatform::ResolvePath(text))
        return whole;
    // When the text cannot become a native path there is no result, and GetFullPath then only
    // lower-cases the text.
    std::optional<fs::path> native = qvplatform::ToNativePath(LowerAscii(text));
    if (!native)
        return std::nullopt;
    fs::path missing;
    fs::path prefix = *native;
    while (prefix.has_relative_path()) {
        missing = missing.empty() ? prefix.filename() : prefix.filename() / missing;
        prefix = prefix.parent_path();
        // The root itself, or the empty parent of a relative path, is never resolved; the
        // lower-cased path is then returned as it stands.
        if (prefix.empty() || !prefix.has_relative_path())
            break;
        const std::optional<fs::path> found = qvplatform::ResolvePath(prefix.string());
        if (!found)
            continue;
        return *found / missing;
    }
    return native;
}

std::string JoinPath(const String& directory, const char* name) {
    std::string path = directory.Text();
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + name;
}

} // namespace

void FileLocator::GetFullPath(String& path) {
    if (!path.Text() || path.Length() == 0)
        return;
    const std::optional<fs::path> resolved = ResolveLongestPrefix(path.Text());
    if (!resolved) {
        path.ToLower();
        return;
    }
    std::error_code ec;
    // A path that cannot be made absolute is kept as resolved; lexically_normal then drops "." and
    // ".." parts, and the loop strips trailing '/' but keeps a lone root.
    fs::path full = fs::absolute(*resolved, ec);
    if (ec)
        full = *resolved;
    std::string text = full.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    path = text.c_str();
}

bool FileLocator::PrepareEntry(const String& directory, DirectoryEntry& entry) const {
    if (!directory.Text() || directory.Length() == 0)
        return false;
    entry.path = directory;
    GetFullPath(entry.path);
    return !HasSearchPath(entry.path);
}

void FileLocator::PrependSearchPath(const String& directory) {
    DirectoryEntry entry;
    if (!PrepareEntry(directory, entry))
        return;
    // The directory is listed before it joins the list, so only directories added while indexed
    // mode is on carry a listing.
    if (mIndexed)
        ScanDirectory(entry);
    mDirectories.Prepend(std::move(entry));
}

void FileLocator::AppendSearchPath(const String& directory) {
    DirectoryEntry entry;
    if (!PrepareEntry(directory, entry))
        return;
    if (mIndexed)
        ScanDirectory(entry);
    mDirectories.Append(std::move(entry));
}

void FileLocator::RemoveSearchPath(const String& directory) {
    if (!directory.Text())
        return;
    DirectoryEntry key;
    key.path = directory;
    // Normalised as when adding, since entries compare by path alone and the stored path is the
    // full one.
    GetFullPath(key.path);
    if (auto* node = mDirectories.Find(key))
        mDirectories.Erase(node);
}

void FileLocator::RemoveFirstSearchPath() {
    if (auto* head = mDirectories.Head())
        mDirectories.Erase(head);
}

bool FileLocator::HasSearchPath(const String& fullPath) const {
    for (const auto* node = mDirectories.Head(); node; node = node->next) {
        if (node->item.path == fullPath)
            return true;
    }
    return false;
}

void FileLocator::ScanDirectory(DirectoryEntry& entry) {
    std::error_code ec;
    fs::directory_iterator it(entry.path.Text(), fs::directory_options::skip_permission_denied, ec);
    // An error opening or advancing the listing ends it quietly, keeping the files read so far;
    // unreadable entries are skipped.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::string key = LowerAscii(name);
        // Of names that differ only in case, the index keeps the one a path lookup of the
        // lower-cased key would open.
        auto found = entry.files.find(key);
        if (found != entry.files.end() &&
            !qvplatform::SpellingPrecedes(name, found->second.path.GetName().Text(), key))
            continue;
        FileEntry file;
        file.name = key.c_str();
        file.path = JoinPath(entry.path, name.c_str()).c_str();
        entry.files[std::move(key)] = std::move(file);
    }
}

bool FileLocator::FindFile(FileName& result, const FileName& name) const {
    // Copied before result is written, so result and name may be the same object.
    const String namePart = name.GetName();
    if (!IsUsableName(namePart))
        return false;
    if (mIndexed) {
        const std::string key = LowerAscii(namePart.Text());
        for (const auto* node = mDirectories.Head(); node; node = node->next) {
            const auto found = node->item.files.find(key);
            if (found != node->item.files.end()) {
                result = found->second.path;
                return true;
            }
        }
        // Indexed mode never touches the disk, so a file created after the listing is found only
        // once AddFile registers it.
        return false;
    }
    for (const auto* node = mDirectories.Head(); node; node = node->next) {
        const std::string candidate = JoinPath(node->item.path, namePart.Text());
        if (const std::optional<fs::path> found = qvplatform::ResolvePath(candidate)) {
            result = found->string().c_str();
            return true;
        }
    }
    return false;
}

bool FileLocator::AddFile(const FileName& file, const String& directory) {
    const String namePart = file.GetName();
    if (!IsUsableName(namePart) || !directory.Text())
        return false;
    DirectoryEntry key;
    key.path = directory;
    // The text as given is tried first, which saves a disk lookup when it already is the stored
    // full path.
    auto* node = mDirectories.Find(key);
    if (!node) {
        // Entries hold the directory as spelled on the disk; a caller that lower-cased it, as
        // the game's own did on a file system without case, still names the same directory.
        GetFullPath(key.path);
        node = mDirectories.Find(key);
    }
    if (!node)
        return false;
    std::string fileKey = LowerAscii(namePart.Text());
    if (node->item.files.count(fileKey))
        return false;
    FileEntry entry;
    entry.name = fileKey.c_str();
    // The path uses the caller's spelling of the name; the file's presence on the disk is not
    // checked.
    entry.path = (JoinPath(node->item.path, namePart.Text())).c_str();
    node->item.files.emplace(std::move(fileKey), std::move(entry));
    return true;
}
