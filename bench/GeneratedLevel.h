#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace benchlevel {

// A level of `rooms` rooms in a line, written afresh by the sample-data generator into a folder of
// the benchmarks' own (a build writes its cache beside it, and the fresh map makes any old cache
// stale); empty when the generator fails.
inline std::string GeneratedLevel(int rooms) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "qv_bench_levels";
    std::error_code ignored;
    fs::create_directories(folder, ignored);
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
