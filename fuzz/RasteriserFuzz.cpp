// Feeds arbitrary states and vertex batches to the stand-in's Direct3D device: render states,
// texture-stage states and a bound texture from the input, then triangle, line and point lists
// whose vertices are the input's bytes as they come (NaN, infinities, huge and degenerate
// included). Nothing may write outside the target, the z-buffer or the texture (their guard
// bytes are checked after every batch), and no input may make a draw run away.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/StandInFuzzSupport.h"
#include "platform/directx/StandIn.h"

namespace {

using fuzzsupport::CheckGuards;
using fuzzsupport::Input;
using fuzzsupport::MakeSurface;

// The render states and stage states the back end sets, with the ones the draw looks at.
constexpr uint32_t kRenderStates[] = {4, 7, 8, 9, 14, 19, 20, 22, 23, 27, 28, 29, 34, 35, 36, 37, 38, 41, 60};
constexpr uint32_t kStageStates[] = {1, 2, 3, 4, 5, 6, 12, 13, 14, 16, 17, 18};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    qvdirectx::ResetConfig();
    qvdirectx::Config().guardBytes = 64;
    IDirectDraw4* draw = fuzzsupport::CreateDirectDraw4();
    void* raw = nullptr;
    draw->QueryInterface(IID_IDirect3D3, &raw);
    auto* d3d = static_cast<IDirect3D3*>(raw);

    // A small target whose size comes from the input, so that edges are met often.
    const uint32_t width = 1 + in.U8() % 40;
    const uint32_t height = 1 + in.U8() % 40;
    const bool wide = (in.U8() & 1) != 0;
    IDirectDrawSurface4* target =
        MakeSurface(draw, width, height, wide ? qvdirectx::Format8888() : qvdirectx::Format565(),
                    DDSCAPS_3DDEVICE | DDSCAPS_OFFSCREENPLAIN);
    IDirectDrawSurface4* z = MakeSurface(draw, width, height, qvdirectx::FormatZ(16), DDSCAPS_ZBUFFER);
    const DDPIXELFORMAT textureFormats[] = {qvdirectx::Format565(), qvdirectx::Format1555(),
                                            qvdirectx::Format4444(), qvdirectx::Format8888()};
    // Drawn into locals first: the order of a call's arguments is unspecified, and a replayed
    // input must give the same case on every compiler.
    const uint32_t textureWidth = 1 + in.U8() % 8;
    const uint32_t textureHeight = 1 + in.U8() % 8;
    const DDPIXELFORMAT& textureFormat = textureFormats[in.U8() % 4];
    IDirectDrawSurface4* texture =
        MakeSurface(draw, textureWidth, textureHeight, textureFormat, DDSCAPS_TEXTURE);
    if (target == nullptr || z == nullptr || texture == nullptr)
        std::abort();
    target->AddAttachedSurface(z);
    DDCOLORKEY key{in.U32() & 0xFFFF, in.U32() & 0xFFFF};
    texture->SetColorKey(DDCKEY_SRCBLT, &key);
    IDirect3DDevice3* device = nullptr;
    if (d3d->CreateDevice(IID_IDirect3DRGBDevice, target, &device, nullptr) != D3D_OK)
        std::abort();
    texture->QueryInterface(IID_IDirect3DTexture2, &raw);
    auto* face = static_cast<IDirect3DTexture2*>(raw);
    device->SetTexture(0, face);
    device->SetTexture(1, (in.U8() & 1) != 0 ? face : nullptr);
    face->Release();
    device->BeginScene();

    while (in.Left() > 0) {
        const uint8_t command = in.U8();
        switch (command % 4) {
        case 0: {
            const auto state = kRenderStates[in.U8() % std::size(kRenderStates)];
            const uint32_t value = in.U32();
            device->SetRenderState(state, value);
            break;
        }
        case 1: {
            const uint32_t stage = in.U8() % 2;
            const auto state = kStageStates[in.U8() % std::size(kStageStates)];
            const uint32_t value = in.U32();
            device->SetTextureStageState(stage, state, value);
            break;
        }
        default: {
            const uint32_t types[] = {D3DPT_POINTLIST, D3DPT_LINELIST, D3DPT_TRIANGLELIST};
            const uint32_t type = types[in.U8() % 3];
            const uint32_t count = 1 + in.U8() % 9;
            const uint32_t stride = 40;
            std::vector<uint8_t> vertices(size_t{count} * stride, 0);
            const size_t n = std::min(vertices.size(), in.Left());
            std::memcpy(vertices.data(), in.Take(n), n);
            if (command % 4 == 2) {
                device->DrawPrimitive(type, 0x2C4, vertices.data(), count, 0);
            } else {
                std::vector<uint16_t> indices(count);
                for (uint16_t& index : indices)
                    index = static_cast<uint16_t>(in.U8() % (count + 2));
                device->DrawIndexedPrimitive(type, 0x2C4, vertices.data(), count, indices.data(), count, 0);
            }
            CheckGuards(target);
            CheckGuards(z);
            CheckGuards(texture);
            break;
        }
        }
    }
    device->EndScene();
    device->Release();
    target->DeleteAttachedSurface(0, z);
    texture->Release();
    z->Release();
    target->Release();
    d3d->Release();
    draw->Release();
    qvdirectx::ResetConfig();
    return 0;
}
