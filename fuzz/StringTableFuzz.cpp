// Feeds arbitrary bytes to the string-table reader and to the language-list reader, which both
// take their input from a file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "foundation/LanguageList.h"
#include "foundation/LogStream.h"
#include "foundation/StringTable.h"

namespace {

// A folder of this process's own for the input files, removed at exit.
struct InputDir {
    InputDir()
        : path(std::filesystem::temp_directory_path() / ("qv-stringtable-fuzz-" + std::to_string(getpid()))) {
        Log().SetDebugOutput(false);
        std::filesystem::create_directories(path);
    }
    ~InputDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

void WriteInput(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const InputDir dir;
    const std::filesystem::path tableFile = dir.path / "cv_string_table.txt";
    WriteInput(tableFile, data, size);
    StringTable table;
    table.Read(String(tableFile.c_str()));
    String text;
    table.Lookup("LANGUAGE_NAME", text);

    WriteInput(dir.path / "languages.dir", data, size);
    LanguageList languages;
    languages.Read(String(dir.path.c_str()));
    for (int32_t i = -1; i <= languages.Count() && i < 64; ++i) {
        String path("p");
        languages.AppendDirectory(i, path, true);
    }
    languages.GetCurrent();
    return 0;
}
