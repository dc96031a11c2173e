#pragma once

#include <cstdint>

// The multimedia timer: milliseconds from a steady clock, wrapping at 2^32 as the original's
// count does (about every 49.7 days). Only differences of two readings mean anything.
uint32_t timeGetTime();
