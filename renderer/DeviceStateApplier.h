#pragma once

#include <cstdint>

#include "renderer/RenderStateValues.h"

// Applies the device states the renderer's setters hand it, with the value meanings of the
// render-state attributes. The back end implements it and skips repeated values where it can.
class DeviceStateApplier {
public:
    virtual ~DeviceStateApplier() = default;

    virtual void SetAlphaBlend(StateSwitch blend, BlendFactor sourceFactor, BlendFactor destFactor) = 0;
    virtual void SetAntiAlias(StateSwitch value) = 0;
    virtual void SetColorKey(StateSwitch mode, uint32_t red, uint32_t green, uint32_t blue) = 0;
    virtual void SetDither(StateSwitch value) = 0;
    virtual void SetFillMode(FillMode value) = 0;
    virtual void SetTexturePerspective(uint32_t value) = 0;
    virtual void SetShadeMode(ShadeMode value) = 0;
    virtual void SetZBuffer(uint32_t enable, ZFunction compare, uint32_t write, uint32_t biasEnable,
                            uint32_t bias) = 0;

    struct AlphaBlendState {
        StateSwitch mBlend = StateSwitch::On;
        BlendFactor mSourceFactor = BlendFactor::Zero;
        BlendFactor mDestFactor = BlendFactor::Zero;
    };
    // The alpha-blend state last sent, which the renderer records beside every SetAlphaBlend, so
    // that a multi-pass draw can put the drawable's blend back after its extra passes.
    AlphaBlendState mLastAlphaBlend;
};
