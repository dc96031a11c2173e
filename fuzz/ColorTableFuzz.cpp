// Feeds arbitrary bytes to the colour-table reader, which takes a file name.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "foundation/ColorTable.h"
#include "foundation/LogStream.h"

namespace {

// A folder of this process's own for the input file, removed at exit.
struct InputDir {
    InputDir()
        : path(std::filesystem::temp_directory_path() / ("qv-colortable-fuzz-" + std::to_string(getpid()))) {
        Log().SetDebugOutput(false);
        std::filesystem::create_directories(path);
    }
    ~InputDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const InputDir dir;
    const std::filesystem::path file = dir.path / "cv_color_table.txt";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ColorTable table;
    table.Read(String(file.c_str()));
    table.GetColour("QVC_PMAP_WALL_COLOR");
    table.GetValue16("QVC_WHITE");
    return 0;
}
