#pragma once

#include <cstdint>

namespace qvtest {

// Items for the tests of growing arrays and the tables carved for them.

// A record with default member values, as the model tables hold.
struct DefaultedRecord {
    float value = 7.0f;
    int32_t index = -1;
};

// Counts the items alive, so that every item a block makes is destroyed once.
struct Counted {
    static inline int alive = 0;
    int32_t value = 0;
    Counted() { ++alive; }
    explicit Counted(int32_t v) : value(v) { ++alive; }
    Counted(const Counted& other) : value(other.value) { ++alive; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --alive; }
};

} // namespace qvtest
