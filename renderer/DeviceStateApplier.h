#pragma once

#include <cstdint>

// Applies the device states the renderer's setters hand it, with the value meanings of the
// render-state attributes. The back end implements it and skips repeated values where it can.
class DeviceStateApplier {
public:
    virtual ~DeviceStateApplier() = default;

    virtual void SetAlphaBlend(uint32_t blend, uint32_t sourceFactor, uint32_t destFactor) = 0;
    virtual void SetAntiAlias(uint32_t value) = 0;
    virtual void SetColorKey(uint32_t mode, uint32_t red, uint32_t green, uint32_t blue) = 0;
    virtual void SetDither(uint32_t value) = 0;
    virtual void SetFillMode(uint32_t value) = 0;
    virtual void SetTexturePerspective(uint32_t value) = 0;
    virtual void SetShadeMode(uint32_t value) = 0;
    virtual void SetZBuffer(uint32_t enable, uint32_t compare, uint32_t write, uint32_t biasEnable,
                            uint32_t bias) = 0;

    // The alpha-blend state last sent, which the renderer records beside every SetAlphaBlend, so
    // that a multi-pass draw can put the drawable's blend back after its extra passes.
    uint32_t mLastAlphaBlend[3] = {0, 0, 0};
};
