// Feeds arbitrary bytes to the string-table reader and to the language-list reader, which both
// take their input from a file.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "foundation/LanguageList.h"
#include "foundation/StringTable.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzsupport::InputDir dir("qv-stringtable-fuzz-");
    const std::filesystem::path tableFile = dir.path / "cv_string_table.txt";
    fuzzsupport::WriteInput(tableFile, data, size);
    StringTable table;
    table.Read(String(tableFile.c_str()));
    String text;
    table.Lookup("LANGUAGE_NAME", text);

    fuzzsupport::WriteInput(dir.path / "languages.dir", data, size);
    LanguageList languages;
    languages.Read(String(dir.path.c_str()));
    for (int32_t i = -1; i <= languages.Count() && i < 64; ++i) {
        String path("p");
        languages.AppendDirectory(i, path, true);
    }
    languages.GetCurrent();
    return 0;
}
