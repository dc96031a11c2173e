#pragma once

#include "foundation/FileName.h"

#include <vector>

class FileLocator;
class LanguageList;
class Options;
class PathTable;

// A file name found in the game's data tree by its bare name ("grenade_smoke_1.tga"). The data
// directories are listed once into four in-memory indexes: the game's directories, their
// per-language sub-directories, and the same two under the active mod directory, whose copy of
// a file wins over the game's own. Lookups touch no disk.
class DataFile : public FileName {
public:
    // The directories of the index, as the path table gives them.
    struct IndexPaths {
        // The path "InstallationPath", behind which the data directory lies.
        String installation;
        // The path "DataPath"; mod directories are the game's with this text replaced.
        String dataDirectory;
        // The current language's folder name.
        String language;
        // In search order; the list ends at the first entry without text. At most 31 are used.
        std::vector<String> main;
        // The directories that hold one sub-directory per language; at most 10 are used.
        std::vector<String> localized;
    };

    DataFile() = default;
    DataFile(const char* text) : FileName(text) {}
    DataFile(const String& text) : FileName(text) {}
    DataFile(const DataFile& other) = default;
    ~DataFile() override;

    DataFile& operator=(const char* text);
    DataFile& operator=(const String& text);
    DataFile& operator=(const DataFile& other);

    // True when the name was found: this then holds the file's full path as spelled on the
    // disk. The mod index is searched before the game's; a name ending in ".bmp" that is found
    // nowhere is tried once more as ".qvb". On failure this holds the requested name,
    // lower-cased, after the drive and directory it had before.
    bool Find(const String& name);
    // The same over the two per-language indexes, without the ".qvb" fallback.
    bool FindLocalized(const String& name);
    // The directory becomes the given one followed by the current language's folder.
    void SetLocalizedDirectory(const String& directory);

    // Deletes the old indexes and builds all four. modDirectory replaces the data directory in
    // each path to give the mod's copy; a null text leaves the mod indexes out of every lookup.
    // Missing directories are skipped silently.
    static void BuildIndex(const String& modDirectory, const IndexPaths& paths);
    // The same from the options' path table and current language, as at start-up, where the
    // mod directory is the path "ModsPath" followed by the path "UserPath".
    static void BuildIndex(const String& modDirectory, const Options& options);
    // The index's directories in their build order: 31 path-table entries for the main index,
    // 8 for the localized one.
    static IndexPaths PathsFrom(const PathTable& paths, const LanguageList& languages);
    // Deletes the four indexes; the directory lists stay.
    static void ClearIndex();
    // Registers a file written after the index was built under one of the main index's
    // directories. False when either text is null, the directory is not indexed or it already
    // holds the name.
    static bool AddToIndex(const String& file, const String& directory);
    static bool IsIndexBuilt();

    // The mod directory's counterpart of a path of the data tree: the data directory where it
    // stands right after the installation path (or at the start, when it is a full path itself)
    // is replaced by the mod directory. Letters match in any case and either separator matches
    // either; the data directory must end where a folder name ends. Unchanged when no mod
    // directory is set or the path does not lie in the data directory.
    static String ToModPath(const String& path);

    // The indexes, for inspection; null before BuildIndex.
    static const FileLocator* MainIndex();
    static const FileLocator* LocalizedIndex();
    static const FileLocator* ModIndex();
    static const FileLocator* ModLocalizedIndex();

private:
    bool FindIn(const String& name, const FileLocator* mod, const FileLocator* main);
};
