#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <system_error>

namespace benchlevel {

// The benchmarks' own folder, one per process and removed at its end: a run deletes and rewrites
// the caches beside the maps, so two runs at once (other worktrees, other users) must not share it.
inline const std::filesystem::path& LevelFolder() {
    namespace fs = std::filesystem;
    struct Folder {
        fs::path path;
        Folder() {
            std::string pattern = (fs::temp_directory_path() / "qv_bench_levels.XXXXXX").string();
            if (::mkdtemp(pattern.data()) != nullptr)
                path = pattern;
        }
        ~Folder() {
            std::error_code ignored;
            if (!path.empty())
                fs::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

// A level of `rooms` rooms in a line, written afresh by the sample-data generator into the
// benchmarks' folder (a build writes its cache beside it, and the fresh map makes any old cache
// stale); empty when the folder or the generator fails.
inline std::string GeneratedLevel(int rooms) {
    namespace fs = std::filesystem;
    const fs::path& folder = LevelFolder();
    if (folder.empty())
        return std::string();
    const fs::path path = folder / ("line" + std::to_string(rooms) + ".map");
    const fs::path script = fs::path(QVEDITOR_SOURCE_DIR) / "sampledata" / "generate_level.py";
    const std::string command =
        "python3 '" + script.string() + "' '" + path.string() + "' " + std::to_string(rooms) + " >/dev/null";
    return std::system(command.c_str()) == 0 ? path.string() : std::string();
}

// The simulation cache a build writes beside the map.
inline std::filesystem::path CacheOf(const std::string& map) {
    return std::filesystem::path(map).replace_extension(".DKC");
}

} // namespace benchlevel
