#pragma once

#include <cstdint>

#include "renderer/FogApplier.h"

class Direct3DDevice;
class IDirect3DDevice3;

// Sends fog to the Direct3D device: the mode (with its start, end and density) when it changes,
// the colour on every call. Without table fog on the device, linear fog is switched off and the
// exponential modes go without a table.
class Direct3DFogApplier final : public FogApplier {
public:
    // Takes the record's device interface and whether it has table fog for triangles.
    bool SetDevice(Direct3DDevice* device);
    void Apply(FogMode mode, uint32_t red, uint32_t green, uint32_t blue, float start, float end,
               float density) override;

    uint32_t mMode = 6;
    uint32_t mRed = 0;
    uint32_t mGreen = 0;
    uint32_t mBlue = 0;
    float mStart = 0.0f;
    float mEnd = 1.0f;
    float mDensity = 1.0f;
    bool mTableFog = true;

private:
    void Send(uint32_t state, uint32_t value);
    void SendFloat(uint32_t state, float value);

    IDirect3DDevice3* mDevice = nullptr;
};
