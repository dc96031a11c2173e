#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "renderer/RenderAttribute.h"

// A drawable's attribute stream as a model body holds it: typed attributes one after another.
// Every one that reads whole must write back and read again to the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (int i = 0; i < 64; ++i) {
        AttributeRef attribute = ReadTypedAttribute(in);
        if (!attribute)
            break;
        std::ostringstream out;
        WriteTypedAttribute(out, *attribute);
        std::istringstream again(out.str());
        AttributeRef copy = ReadTypedAttribute(again);
        std::ostringstream out2;
        if (!copy || !WriteTypedAttribute(out2, *copy) || out2.str() != out.str())
            __builtin_trap();
    }
    return 0;
}
