/*
 * Turns the renderer's state calls into Direct3D render states on the device taken by SetDevice.
 * Each setter stores its value in a cache field and sends it only when it lies in the state's
 * valid range. Every state except alpha blend and colour key is also sent only when its value
 * differs from the cached one. ResetCache puts each cache past its range, so the first in-range
 * call after it is always sent.
 */
#include "direct3d/AlphaBlendApplier.h"

#include "direct3d/Direct3DEnumeration.h"
#include "platform/directx/DirectDraw.h"

namespace {

// The renderer's blend factors 0 to 9 as device blend factors.
constexpr uint32_t kBlendFactors[] = {D3DBLEND_ZERO,           D3DBLEND_ONE,          D3DBLEND_SRCALPHA,
                                      D3DBLEND_INVSRCALPHA,    D3DBLEND_SRCCOLOR,     D3DBLEND_INVSRCCOLOR,
                                      D3DBLEND_DESTCOLOR,      D3DBLEND_INVDESTCOLOR, D3DBLEND_BOTHSRCALPHA,
                                      D3DBLEND_BOTHINVSRCALPHA};
// Ten entries, so factor values of 10 and up, such as the 10 that ResetCache leaves, index nothing
// and are not sent.
constexpr uint32_t kBlendFactorCount = sizeof(kBlendFactors) / sizeof(kBlendFactors[0]);

} // namespace

void AlphaBlendApplier::ResetCache() {
    mBlendEnable = 2;
    mSourceFactor = 10;
    mDestFactor = 10;
    mAntiAlias = 2;
    mColorKeyEnable = 2;
    mKeyRed = mKeyGreen = mKeyBlue = 0;
    mDither = 2;
    mFillMode = 3;
    mTexturePerspective = 2;
    mShadeMode = 2;
    mZEnable = 2;
    mZFunction = 8;
    mZWrite = 2;
    mZBiasEnable = 2;
    // mZBias can stay 0 because mZBiasEnable at 2 already makes the next SetZBuffer with enable 0
    // or 1 count as a change.
    mZBias = 0;
}

bool AlphaBlendApplier::SetDevice(Direct3DDevice* device) {
    // Clearing the cache here makes a new device receive every state afresh instead of relying on
    // what the previous device was told.
    ResetCache();
    mDevice = device != nullptr ? device->mDevice : nullptr;
    return true;
}

void AlphaBlendApplier::Send(uint32_t state, uint32_t value) {
    // Results are not looked at: a state the device refuses leaves the picture as it was.
    if (mDevice != nullptr)
        mDevice->SetRenderState(state, value);
}

bool AlphaBlendApplier::Changed(uint32_t& cached, uint32_t value) {
    if (value == cached)
        return false;
    cached = value;
    return true;
}

void AlphaBlendApplier::SetAlphaBlend(StateSwitch blendSwitch, BlendFactor source, BlendFactor dest) {
    const auto blend = static_cast<uint32_t>(blendSwitch);
    const auto sourceFactor = static_cast<uint32_t>(source);
    const auto destFactor = static_cast<uint32_t>(dest);
    // The cache is written but not compared, so all three states go to the device on every call.
    mBlendEnable = blend;
    mSourceFactor = sourceFactor;
    mDestFactor = destFactor;
    mLastAlphaBlend = AlphaBlendState{blendSwitch, source, dest};
    // Switch 0 turns blending on and 1 turns it off; any other value leaves the device's setting
    // as it is.
    if (blend <= 1)
        Send(D3DRENDERSTATE_ALPHABLENDENABLE, blend == 0 ? 1 : 0);
    if (sourceFactor < kBlendFactorCount)
        Send(D3DRENDERSTATE_SRCBLEND, kBlendFactors[sourceFactor]);
    if (destFactor < kBlendFactorCount)
        Send(D3DRENDERSTATE_DESTBLEND, kBlendFactors[destFactor]);
}

void AlphaBlendApplier::SetAntiAlias(StateSwitch mode) {
    const auto value = static_cast<uint32_t>(mode);
    // Changed runs before the range test, so an out-of-range value is cached though not sent; a
    // later 0 or 1 then differs from it and goes out.
    if (Changed(mAntiAlias, value) && value <= 1)
        Send(D3DRENDERSTATE_ANTIALIAS, value == 0 ? D3DANTIALIAS_SORTDEPENDENT : D3DANTIALIAS_NONE);
}

void AlphaBlendApplier::SetColorKey(StateSwitch keySwitch, uint32_t red, uint32_t green, uint32_t blue) {
    const auto mode = static_cast<uint32_t>(keySwitch);
    mColorKeyEnable = mode;
    // Textures carry their own keys; the colour is only remembered.
    mKeyRed = red;
    mKeyGreen = green;
    mKeyBlue = blue;
    if (mode <= 1)
        Send(D3DRENDERSTATE_COLORKEYENABLE, mode == 0 ? 1 : 0);
}

void AlphaBlendApplier::SetDither(StateSwitch mode) {
    const auto value = static_cast<uint32_t>(mode);
    if (Changed(mDither, value) && value <= 1)
        Send(D3DRENDERSTATE_DITHERENABLE, value == 0 ? 1 : 0);
}

void AlphaBlendApplier::SetFillMode(FillMode mode) {
    const auto value = static_cast<uint32_t>(mode);
    constexpr uint32_t kModes[] = {D3DFILL_POINT, D3DFILL_WIREFRAME, D3DFILL_SOLID};
    // 0, 1 and 2 select point, wireframe and solid; the range test keeps kModes from being read
    // past its end.
    if (Changed(mFillMode, value) && value < 3)
        Send(D3DRENDERSTATE_FILLMODE, kModes[value]);
}

void AlphaBlendApplier::SetTexturePerspective(uint32_t value) {
    if (Changed(mTexturePerspective, value) && value <= 1)
        Send(D3DRENDERSTATE_TEXTUREPERSPECTIVE, value);
}

void AlphaBlendApplier::SetShadeMode(ShadeMode mode) {
    const auto value = static_cast<uint32_t>(mode);
    if (Changed(mShadeMode, value) && value <= 1)
        Send(D3DRENDERSTATE_SHADEMODE, value == 0 ? D3DSHADE_FLAT : D3DSHADE_GOURAUD);
}

void AlphaBlendApplier::SetZBuffer(uint32_t enable, ZFunction function, uint32_t write, uint32_t biasEnable,
                                   uint32_t bias) {
    const auto compare = static_cast<uint32_t>(function);
    if (Changed(mZEnable, enable) && enable <= 1)
        Send(D3DRENDERSTATE_ZENABLE, enable);
    // The renderer's compare functions 0 to 7 are shifted by one to the device's numbering, so 0
    // is sent as 1 and 7 as 8.
    if (Changed(mZFunction, compare) && compare <= 7)
        Send(D3DRENDERSTATE_ZFUNC, compare + 1);
    if (Changed(mZWrite, write) && write <= 1)
        Send(D3DRENDERSTATE_ZWRITEENABLE, write);
    // Enable and bias are cached as a pair, so a new bias with the same enable is sent again.
    // Enable 0 sends a bias of 0 whatever bias was given, and an enable above 1 is only cached.
    if (biasEnable != mZBiasEnable || bias != mZBias) {
        mZBiasEnable = biasEnable;
        mZBias = bias;
        if (biasEnable == 0)
            Send(D3DRENDERSTATE_ZBIAS, 0);
        else if (biasEnable == 1)
            Send(D3DRENDERSTATE_ZBIAS, bias);
    }
}
