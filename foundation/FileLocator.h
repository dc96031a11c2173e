#pragma once

#include "foundation/FileName.h"
#include "foundation/String.h"
#include "foundation/ValueList.h"

#include <string>
#include <unordered_map>

// One file of a listed directory.
struct FileEntry {
    // The lookup key: the file-name part, lower-cased.
    String name;
    // The directory's path joined with the name as it is spelled on the disk.
    FileName path;
};

// One directory of a search list.
struct DirectoryEntry {
    // The directory's full path (FileLocator::GetFullPath).
    String path;
    // Filled only in indexed mode and by FileLocator::AddFile, keyed by FileEntry::name.
    std::unordered_map<std::string, FileEntry> files;

    bool operator==(const DirectoryEntry& other) const { return path == other.path; }
};

// An ordered list of search directories. In direct mode every lookup probes the disk; in indexed
// mode each directory is listed once when it is added and lookups only search memory. Either
// way the first directory in list order that holds the name wins.
class FileLocator {
public:
    FileLocator() = default;
    virtual ~FileLocator() = default;
    FileLocator(const FileLocator&) = delete;
    FileLocator& operator=(const FileLocator&) = delete;

    bool IsIndexed() const { return mIndexed; }
    // Directories already in the list are listed only when they are added again.
    void SetIndexed(bool indexed) { mIndexed = indexed; }

    // Adds the directory's full path at the head (searched first) or the tail (searched last);
    // nothing when the text is null or empty or the full path is already listed.
    void PrependSearchPath(const String& directory);
    void AppendSearchPath(const String& directory);
    void RemoveSearchPath(const String& directory);
    void RemoveFirstSearchPath();
    bool HasSearchPath(const String& fullPath) const;

    // Looks up the file-name part of the name (any directory in it is ignored). On success the
    // result holds the file's full path as spelled on the disk; otherwise it is unchanged.
    // Result and name may be the same object.
    bool FindFile(FileName& result, const FileName& name) const;

    // Registers one file under a directory that is already listed, so later lookups find it
    // without a new listing. False when the directory is not listed or already holds the name.
    bool AddFile(const FileName& file, const String& directory);

    // The directory as an absolute path with '/' separators and no trailing separator, spelled
    // as on the disk when it exists (found without regard to case) and lower-cased when it does
    // not, so that one directory written in any case or relative to the current one is one entry.
    static void GetFullPath(String& path);

    uint32_t DirectoryCount() const { return mDirectories.Count(); }

private:
    // False when the directory is null, empty or already listed.
    bool PrepareEntry(const String& directory, DirectoryEntry& entry) const;
    static void ScanDirectory(DirectoryEntry& entry);

    bool mIndexed = false;
    ValueList<DirectoryEntry> mDirectories;
};
