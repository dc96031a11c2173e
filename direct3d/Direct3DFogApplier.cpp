/*
 * Turns a fog request into render and light states on the bound Direct3D device interface.
 * SetDevice takes the interface and its table-fog capability; Apply sends the mode, with the table
 * parameters that mode uses, only when the mode changes, and sends the colour on every call. Each
 * send is dropped while no interface is bound.
 */
#include "direct3d/Direct3DFogApplier.h"

#include <bit>

#include "direct3d/Direct3DEnumeration.h"
#include "platform/directx/DirectDraw.h"

bool Direct3DFogApplier::SetDevice(Direct3DDevice* device) {
    mDevice = device != nullptr ? device->mDevice : nullptr;
    mTableFog =
        device != nullptr && (device->mDescription.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_FOGTABLE) != 0;
    return true;
}

void Direct3DFogApplier::Send(uint32_t state, uint32_t value) {
    if (mDevice != nullptr)
        mDevice->SetRenderState(state, value);
}

void Direct3DFogApplier::SendFloat(uint32_t state, float value) {
    // A float render state is sent as its bit pattern, so 1.0f goes out as 0x3F800000.
    Send(state, std::bit_cast<uint32_t>(value));
}

void Direct3DFogApplier::Apply(FogMode fogMode, uint32_t red, uint32_t green, uint32_t blue, float start,
                               float end, float density) {
    const auto mode = static_cast<uint32_t>(fogMode);
    // mMode starts at 6, outside cases 0 to 5, so the first call with one of those modes sends it.
    // With an unchanged mode, a new start, end or density is only stored.
    if (mode != mMode) {
        mMode = mode;
        auto fogOn = [&](uint32_t tableMode) {
            Send(D3DRENDERSTATE_FOGENABLE, 1);
            if (mDevice != nullptr)
                mDevice->SetLightState(D3DLIGHTSTATE_FOGMODE, D3DFOG_NONE);
            Send(D3DRENDERSTATE_FOGTABLEMODE, tableMode);
        };
        auto fogOff = [&] {
            Send(D3DRENDERSTATE_FOGENABLE, 0);
            if (mDevice != nullptr)
                mDevice->SetLightState(D3DLIGHTSTATE_FOGMODE, D3DFOG_NONE);
            Send(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_NONE);
        };
        switch (mode) {
        case 0:
            fogOff();
            break;
        case 1:
        case 2:
            if (mTableFog) {
                fogOn(mode == 1 ? D3DFOG_EXP : D3DFOG_EXP2);
                SendFloat(D3DRENDERSTATE_FOGTABLEDENSITY, density);
            } else {
                fogOn(D3DFOG_NONE);
            }
            break;
        case 3:
            if (mTableFog) {
                fogOn(D3DFOG_LINEAR);
                SendFloat(D3DRENDERSTATE_FOGTABLESTART, start);
                SendFloat(D3DRENDERSTATE_FOGTABLEEND, end);
            } else {
                fogOff();
            }
            break;
        case 4:
        case 5:
            fogOn(D3DFOG_NONE);
            break;
        default:
            break;
        }
    }
    mRed = red;
    mGreen = green;
    mBlue = blue;
    // Packed with full alpha from the low 8 bits of each channel: red 0x12, green 0x34 and blue
    // 0x56 give 0xFF123456, and a red of 300 counts as 44.
    Send(D3DRENDERSTATE_FOGCOLOR, 0xFF000000u | (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF));
    mStart = start;
    mEnd = end;
    mDensity = density;
}
