// Feeds arbitrary bytes to the colour-table reader, which takes a file name.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "foundation/ColorTable.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzsupport::InputDir dir("qv-colortable-fuzz-");
    const std::filesystem::path file = dir.path / "cv_color_table.txt";
    fuzzsupport::WriteInput(file, data, size);
    ColorTable table;
    table.Read(String(file.c_str()));
    table.GetColour("QVC_PMAP_WALL_COLOR");
    table.GetValue16("QVC_WHITE");
    return 0;
}
