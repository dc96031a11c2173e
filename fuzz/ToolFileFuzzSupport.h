#pragma once

#include "foundation/String.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace fuzzsupport {

// The folder of one tool-file fuzz target: the input is written to `in` and read by name, and a
// record that read is written to out1 and read back, written to out2, and the two saves must be
// the same bytes.
struct ToolFileRun {
    explicit ToolFileRun(const char* prefix) : dir(prefix) {}

    String Dir() const { return String(dir.path.c_str()); }
    void Input(const char* name, const uint8_t* data, size_t size) const {
        WriteInput(dir.path / name, data, size);
    }
    std::string Bytes(const char* name) const {
        std::ifstream in(dir.path / name, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    InputDir dir;
};

} // namespace fuzzsupport
