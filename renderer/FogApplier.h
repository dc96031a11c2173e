#pragma once

#include <cstdint>

#include "renderer/RenderStateValues.h"

// Applies fog to the device; the colour goes out as 0xFF000000 | red << 16 | green << 8 | blue.
class FogApplier {
public:
    virtual ~FogApplier() = default;
    virtual void Apply(FogMode mode, uint32_t red, uint32_t green, uint32_t blue, float start, float end,
                       float density) = 0;
};
