#pragma once

#include <cstdint>

// What the plan map needs of the program's clock: the tick count that paces the blink of the
// selected point, and the length of the frame that the camera steps by.
class PlanMapClock {
public:
    virtual ~PlanMapClock() = default;
    // Milliseconds, wrapping at 2^32.
    virtual uint32_t GetTickCount() = 0;
    // Seconds since the frame before.
    virtual float GetFrameSeconds() = 0;
};
