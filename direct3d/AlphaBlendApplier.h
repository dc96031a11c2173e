#pragma once

#include <cstdint>

#include "direct3d/RenderStateNumbers.h"
#include "renderer/DeviceStateApplier.h"

class Direct3DDevice;
class IDirect3DDevice3;

// Sends the renderer's render-state attributes to the Direct3D device as render states. Every
// state's last value is cached and an unchanged value is not sent again, except alpha blend and
// colour key, which go out on every call.
class AlphaBlendApplier final : public DeviceStateApplier, public RenderStateNumbers {
public:
    AlphaBlendApplier() { ResetCache(); }

    // Every cached value becomes one past its valid range, so that the next call of each state
    // reaches the device whatever its value.
    void ResetCache();
    // ResetCache, then take the record's device interface.
    bool SetDevice(Direct3DDevice* device);

    void SetAlphaBlend(StateSwitch blend, BlendFactor sourceFactor, BlendFactor destFactor) override;
    void SetAntiAlias(StateSwitch value) override;
    void SetColorKey(StateSwitch mode, uint32_t red, uint32_t green, uint32_t blue) override;
    void SetDither(StateSwitch value) override;
    void SetFillMode(FillMode value) override;
    void SetTexturePerspective(uint32_t value) override;
    void SetShadeMode(ShadeMode value) override;
    void SetZBuffer(uint32_t enable, ZFunction compare, uint32_t write, uint32_t biasEnable,
                    uint32_t bias) override;

    uint32_t mZBiasEnable = 0;
    uint32_t mZBias = 0;

private:
    void Send(uint32_t state, uint32_t value);
    // Puts the value into its cache; false when it was there already.
    static bool Changed(uint32_t& cached, uint32_t value);

    IDirect3DDevice3* mDevice = nullptr;
};
