#pragma once

#include <cstdint>

// Applies fog to the device: mode 0 off, 1 exponential, 2 squared exponential, 3 linear, 4 and 5
// on without a table mode; the colour goes out as 0xFF000000 | red << 16 | green << 8 | blue.
class FogApplier {
public:
    virtual ~FogApplier() = default;
    virtual void Apply(uint32_t mode, uint32_t red, uint32_t green, uint32_t blue, float start, float end,
                       float density) = 0;
};
