// Feeds the renderer's own software rasteriser random targets, textures, state words, colour
// keys, viewports and the triangles and lines of one batch. Vertices are either the input's
// bytes as they come (NaN, infinities, huge and degenerate included) or points of a viewport
// rectangle that may reach past the target on every side. Nothing may write outside the target,
// the z-buffer or the texture (their guard rows are checked after every batch), and no input may
// make a draw run away.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "direct3d/Direct3DPrimitiveDriver.h"
#include "direct3d/SoftwareRasterizer.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/StandInFuzzSupport.h"
#include "platform/directx/StandIn.h"

namespace {

using fuzzsupport::CheckGuards;
using fuzzsupport::Input;
using fuzzsupport::MakeSurface;

struct Viewport {
    float left, top, right, bottom;
};

Direct3DVertex MakeVertex(Input& in, bool raw, const Viewport& view) {
    Direct3DVertex v;
    if (raw) {
        v.mX = in.F32();
        v.mY = in.F32();
        v.mZ = in.F32();
        v.mRhw = in.F32();
        v.mU = in.F32();
        v.mV = in.F32();
    } else {
        v.mX = in.Between(view.left, view.right);
        v.mY = in.Between(view.top, view.bottom);
        v.mZ = in.Between(-0.25f, 1.25f);
        v.mRhw = in.Between(0.0f, 2.0f);
        v.mU = in.Between(-4.0f, 4.0f);
        v.mV = in.Between(-4.0f, 4.0f);
    }
    v.mDiffuse = in.U32();
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    qvdirectx::ResetConfig();
    IDirectDraw4* draw = fuzzsupport::CreateDirectDraw4();

    // Mostly small targets, so that edges are met often; now and then one too wide to draw.
    const uint8_t shape = in.U8();
    const uint32_t width = (shape & 0xF0) == 0xF0 ? 641 + in.U8() % 8 : 1 + in.U8() % 48;
    const uint32_t height = 1 + in.U8() % 48;
    const bool rgb555 = (shape & 1) != 0;
    // Two guard rows before and after every surface.
    qvdirectx::Config().guardBytes = 4 * width;
    const DDPIXELFORMAT format = rgb555 ? qvdirectx::Format555() : qvdirectx::Format565();
    IDirectDrawSurface4* target = MakeSurface(draw, width, height, format, DDSCAPS_OFFSCREENPLAIN);
    IDirectDrawSurface4* z = MakeSurface(draw, width, height, qvdirectx::FormatZ(16), DDSCAPS_ZBUFFER);
    const uint32_t textureWidth = 1u << (in.U8() % 7);
    const uint32_t textureHeight = (shape & 2) != 0 ? 1 + in.U8() % 9 : 1u << (in.U8() % 7);
    IDirectDrawSurface4* texture = MakeSurface(draw, textureWidth, textureHeight, format, DDSCAPS_TEXTURE);
    if (target == nullptr || z == nullptr || texture == nullptr)
        std::abort();

    SoftwareRasterizer rasterizer;
    rasterizer.mStateWord = rgb555 ? RASTER_RGB555 : 0;
    const uint8_t keyRed = in.U8();
    const uint8_t keyGreen = in.U8();
    const uint8_t keyBlue = in.U8();
    rasterizer.SetColorKey(keyRed, keyGreen, keyBlue);
    const Viewport view{in.Between(-80.0f, 40.0f), in.Between(-80.0f, 40.0f), in.Between(0.0f, 120.0f),
                        in.Between(0.0f, 120.0f)};

    while (in.Left() > 0) {
        const uint8_t command = in.U8();
        rasterizer.mStateWord = (rasterizer.mStateWord & RASTER_RGB555) | (in.U16() & 0x1FE);
        if (!rasterizer.BeginTarget(target, z)) {
            // Refused (too wide, odd pitch): nothing may be drawn either.
            rasterizer.SelectRasterRoutine(rasterizer.mStateWord);
            const Direct3DVertex v = MakeVertex(in, false, view);
            rasterizer.DrawTriangle(&v, &v, &v);
            rasterizer.DrawLine(0, 0, 10, 10, 0xFFFF);
            continue;
        }
        const bool textured = (command & 1) != 0;
        rasterizer.SetTexture(textured ? texture : nullptr);
        rasterizer.SelectRasterRoutine(rasterizer.mStateWord);
        const uint32_t count = 1 + in.U8() % 6;
        for (uint32_t i = 0; i < count; ++i) {
            const bool rawVertices = (command & 2) != 0;
            const Direct3DVertex a = MakeVertex(in, rawVertices, view);
            const Direct3DVertex b = MakeVertex(in, rawVertices, view);
            const Direct3DVertex c = MakeVertex(in, rawVertices, view);
            if ((command & 4) != 0)
                rasterizer.DrawLine(a.mX, a.mY, b.mX, b.mY, static_cast<uint16_t>(c.mDiffuse));
            else
                rasterizer.DrawTriangle(&a, &b, &c);
        }
        rasterizer.EndTexture();
        rasterizer.EndTarget();
        CheckGuards(target);
        CheckGuards(z);
        CheckGuards(texture);
    }
    texture->Release();
    z->Release();
    target->Release();
    draw->Release();
    return 0;
}
