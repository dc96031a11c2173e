#pragma once

#include <cstdint>

#include "direct3d/RenderStateNumbers.h"
#include "renderer/DeviceStateApplier.h"

class SoftwareRasterizer;

// The render-state applier of the software path: each state sets or clears a bit of the
// rasteriser's state word; anti-aliasing, dithering and the fill mode have no bit.
class SoftwareStateApplier final : public DeviceStateApplier, public RenderStateNumbers {
public:
    explicit SoftwareStateApplier(SoftwareRasterizer& rasterizer) : mRasterizer(rasterizer) {}

    void SetAlphaBlend(StateSwitch blend, BlendFactor sourceFactor, BlendFactor destFactor) override;
    void SetAntiAlias(StateSwitch value) override;
    void SetColorKey(StateSwitch mode, uint32_t red, uint32_t green, uint32_t blue) override;
    void SetDither(StateSwitch value) override;
    void SetFillMode(FillMode value) override;
    void SetTexturePerspective(uint32_t value) override;
    void SetShadeMode(ShadeMode value) override;
    void SetZBuffer(uint32_t enable, ZFunction compare, uint32_t write, uint32_t biasEnable,
                    uint32_t bias) override;

private:
    void Switch(uint32_t bit, bool on);

    SoftwareRasterizer& mRasterizer;
};
