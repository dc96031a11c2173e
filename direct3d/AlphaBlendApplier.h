#pragma once

#include <cstdint>

#include "renderer/DeviceStateApplier.h"

class Direct3DDevice;
class IDirect3DDevice3;

// Sends the renderer's render-state attributes to the Direct3D device as render states. Every
// state's last value is cached and an unchanged value is not sent again, except alpha blend and
// colour key, which go out on every call.
class AlphaBlendApplier final : public DeviceStateApplier {
public:
    AlphaBlendApplier() { ResetCache(); }

    // Values are cached as their numbers, so that one outside a family is kept as it came.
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

    uint32_t mBlendEnable = 0;
    uint32_t mSourceFactor = 0;
    uint32_t mDestFactor = 0;
    uint32_t mAntiAlias = 0;
    uint32_t mColorKeyEnable = 0;
    uint32_t mKeyRed = 0;
    uint32_t mKeyGreen = 0;
    uint32_t mKeyBlue = 0;
    uint32_t mDither = 0;
    uint32_t mFillMode = 0;
    uint32_t mTexturePerspective = 0;
    uint32_t mShadeMode = 0;
    uint32_t mZEnable = 0;
    uint32_t mZFunction = 0;
    uint32_t mZWrite = 0;
    uint32_t mZBiasEnable = 0;
    uint32_t mZBias = 0;

private:
    void Send(uint32_t state, uint32_t value);

    IDirect3DDevice3* mDevice = nullptr;
};
