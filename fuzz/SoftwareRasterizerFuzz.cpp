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
#include "platform/directx/DirectDraw.h"
#include "platform/directx/StandIn.h"

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    uint8_t U8() { return mPosition < mSize ? mData[mPosition++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(U8() | U8() << 8); }
    uint32_t U32() { return static_cast<uint32_t>(U16()) | static_cast<uint32_t>(U16()) << 16; }
    float F32() {
        const uint32_t bits = U32();
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    // A value from low to high in 1/256 steps.
    float Between(float low, float high) { return low + (high - low) * static_cast<float>(U8()) / 255.0f; }
    size_t Left() const { return mSize - mPosition; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPosition = 0;
};

IDirectDrawSurface4* Make(IDirectDraw4* draw, uint32_t width, uint32_t height, const DDPIXELFORMAT& format,
                          uint32_t caps) {
    DDSURFACEDESC2 desc = qvdirectx::MakeSurfaceDesc(width, height, format, caps | DDSCAPS_SYSTEMMEMORY);
    IDirectDrawSurface4* surface = nullptr;
    draw->CreateSurface(&desc, &surface, nullptr);
    return surface;
}

void Check(IDirectDrawSurface4* surface) {
    if (surface != nullptr && !qvdirectx::GuardsIntact(surface))
        std::abort();
}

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
    IDirectDraw* first = nullptr;
    if (DirectDrawCreate(nullptr, &first, nullptr) != DD_OK)
        std::abort();
    void* raw = nullptr;
    first->QueryInterface(IID_IDirectDraw4, &raw);
    first->Release();
    auto* draw = static_cast<IDirectDraw4*>(raw);

    // Mostly small targets, so that edges are met often; now and then one too wide to draw.
    const uint8_t shape = in.U8();
    const uint32_t width = (shape & 0xF0) == 0xF0 ? 641 + in.U8() % 8 : 1 + in.U8() % 48;
    const uint32_t height = 1 + in.U8() % 48;
    const bool rgb555 = (shape & 1) != 0;
    // Two guard rows before and after every surface.
    qvdirectx::Config().guardBytes = 4 * width;
    const DDPIXELFORMAT format = rgb555 ? qvdirectx::Format555() : qvdirectx::Format565();
    IDirectDrawSurface4* target = Make(draw, width, height, format, DDSCAPS_OFFSCREENPLAIN);
    IDirectDrawSurface4* z = Make(draw, width, height, qvdirectx::FormatZ(16), DDSCAPS_ZBUFFER);
    const uint32_t textureWidth = 1u << (in.U8() % 7);
    const uint32_t textureHeight = (shape & 2) != 0 ? 1 + in.U8() % 9 : 1u << (in.U8() % 7);
    IDirectDrawSurface4* texture = Make(draw, textureWidth, textureHeight, format, DDSCAPS_TEXTURE);
    if (target == nullptr || z == nullptr || texture == nullptr)
        std::abort();

    SoftwareRasterizer rasterizer;
    rasterizer.mStateWord = rgb555 ? RASTER_RGB555 : 0;
    rasterizer.SetColorKey(in.U8(), in.U8(), in.U8());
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
        Check(target);
        Check(z);
        Check(texture);
    }
    texture->Release();
    z->Release();
    target->Release();
    draw->Release();
    return 0;
}
