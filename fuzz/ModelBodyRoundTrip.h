#pragma once

#include "foundation/FastSqrt.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

// Feeds bytes to a model body reader. A body that reads must write, and what it writes must read
// back and write the very same bytes again: a read object is always one this system can store.
template <typename T>
void CheckModelBody(const uint8_t* data, size_t size) {
    // Reading a line mesh computes its bounds through the square-root tables.
    InitSqrtTables();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    T object;
    std::istringstream in(bytes, std::ios::binary);
    if (!object.Read(in))
        return;
    std::ostringstream first(std::ios::binary);
    if (!object.Write(first))
        std::abort();
    T again;
    std::istringstream in2(first.str(), std::ios::binary);
    if (!again.Read(in2))
        std::abort();
    std::ostringstream second(std::ios::binary);
    if (!again.Write(second) || second.str() != first.str())
        std::abort();
}
