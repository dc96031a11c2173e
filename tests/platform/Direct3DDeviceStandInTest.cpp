/*
 * Checks the software Direct3D device behind the DirectDraw interfaces pixel by pixel. Each test
 * draws pre-transformed vertices through the fixture's device onto a 64 by 48 RGB565 target with a
 * 16-bit z-buffer, then reads the surfaces back. The results are compared with values worked out
 * by hand, an exact coverage oracle, ImageMagick's fills or stored hashes. The fixture opens a
 * scene in SetUp and ends it in TearDown, so every draw falls inside a scene unless a test ends it
 * itself. TearDown also requires each surface's guard bytes intact and the live object count back
 * where it started.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "platform/directx/DirectDraw.h"
#include "platform/directx/StandIn.h"
#include "tests/support/TestSupport.h"

namespace {

// The triangle vertex of the back end: position, rhw, diffuse, specular, two coordinate pairs.
struct Vertex {
    // x and y are screen pixels, z the depth from 0 to 1, and rhw the weight the colour test uses
    // for perspective-correct interpolation.
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v, u2, v2;
};
// Ten four-byte fields; every draw with kVertexFormat reads vertices at this stride, and the line
// test relies on the first 32 bytes forming the shorter line vertex.
static_assert(sizeof(Vertex) == 40);
// The format code handed with every draw of Vertex; another code such as 0x142 is refused by the
// device.
constexpr uint32_t kVertexFormat = 0x2C4;

// Defaults give an opaque white vertex at depth 0.5 with rhw 1; specular and the second coordinate
// pair are always zero. rhw comes last here although it is the fourth field.
Vertex V(float x, float y, float z = 0.5f, uint32_t diffuse = 0xFFFFFFFFu, float u = 0.0f, float v = 0.0f,
         float rhw = 1.0f) {
    return Vertex{x, y, z, rhw, diffuse, 0, u, v, 0.0f, 0.0f};
}

// Nothing is masked, so the caller keeps red and blue below 32 and green below 64. For example,
// Rgb565(8, 16, 8) is 0x4000 | 0x200 | 8 = 0x4208.
uint16_t Rgb565(uint32_t r5, uint32_t g6, uint32_t b5) {
    return static_cast<uint16_t>(r5 << 11 | g6 << 5 | b5);
}

// A 16-bit target with an attached 16-bit z-buffer, the RGB device on it and a viewport over all
// of it; every surface has guard bytes that the tear-down checks.
class Device : public ::testing::Test {
protected:
    // At, the oracle loops and the viewport all assume this size.
    static constexpr uint32_t kWidth = 64;
    static constexpr uint32_t kHeight = 48;

    // ResetConfig and the guard size come first so every surface made below gets guard bytes. The
    // live count is taken before anything is created, so TearDown can compare against it.
    void SetUp() override {
        qvdirectx::ResetConfig();
        qvdirectx::Config().guardBytes = 64;
        mLiveAtStart = qvdirectx::LiveObjectCount();
        // The first interface only serves to reach IDirectDraw4 and is released at once; the
        // fixture keeps the IDirectDraw4 and IDirect3D3 references.
        IDirectDraw* first = nullptr;
        ASSERT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
        void* out = nullptr;
        ASSERT_EQ(first->QueryInterface(IID_IDirectDraw4, &out), DD_OK);
        first->Release();
        mDraw = static_cast<IDirectDraw4*>(out);
        ASSERT_EQ(mDraw->QueryInterface(IID_IDirect3D3, &out), DD_OK);
        mD3D = static_cast<IDirect3D3*>(out);

        mTarget = Make(kWidth, kHeight, qvdirectx::Format565(), DDSCAPS_3DDEVICE | DDSCAPS_OFFSCREENPLAIN);
        mZ = Make(kWidth, kHeight, qvdirectx::FormatZ(16), DDSCAPS_ZBUFFER);
        // The z-buffer is attached before CreateDevice, so the device is made on a target that
        // already has its depth surface.
        ASSERT_EQ(mTarget->AddAttachedSurface(mZ), DD_OK);
        ASSERT_EQ(mD3D->CreateDevice(IID_IDirect3DRGBDevice, mTarget, &mDevice, nullptr), D3D_OK);
        ASSERT_EQ(mD3D->CreateViewport(&mViewport, nullptr), D3D_OK);
        ASSERT_EQ(mDevice->AddViewport(mViewport), D3D_OK);
        // Only the size and extent are filled in; the viewport covers the whole target.
        D3DVIEWPORT2 data;
        data.dwSize = D3DVIEWPORT2::kSize;
        data.dwWidth = kWidth;
        data.dwHeight = kHeight;
        ASSERT_EQ(mViewport->SetViewport2(&data), D3D_OK);
        ASSERT_EQ(mDevice->SetCurrentViewport(mViewport), D3D_OK);
        // Both windings draw unless a test sets a cull mode itself, as the cull test does.
        mDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        // Untextured unless a test binds a texture.
        mDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
        mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        // Each test starts with a black target and every depth at 1.0, the far end.
        ClearAll(0, 1.0f);
        // Draws outside a scene are refused, so the scene stays open for the whole test and
        // TearDown ends it.
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    }

    // Ends the scene first and checks guards while every surface is alive. It then detaches the
    // z-buffer, releases viewport and device before the surfaces they use, and releases the two
    // interfaces last. Only then is the live count compared, and recording and config are reset so
    // the next test starts clean.
    void TearDown() override {
        if (mDevice != nullptr)
            mDevice->EndScene();
        for (IDirectDrawSurface4* surface : mSurfaces)
            EXPECT_TRUE(qvdirectx::GuardsIntact(surface));
        if (mTarget != nullptr)
            mTarget->DeleteAttachedSurface(0, mZ);
        if (mViewport != nullptr)
            mViewport->Release();
        if (mDevice != nullptr)
            mDevice->Release();
        for (IDirectDrawSurface4* surface : mSurfaces)
            surface->Release();
        mD3D->Release();
        mDraw->Release();
        EXPECT_EQ(qvdirectx::LiveObjectCount(), mLiveAtStart);
        qvdirectx::RecordDeviceCalls(false);
        qvdirectx::ClearRecordedDeviceCalls();
        qvdirectx::ResetConfig();
    }

    // Every surface is placed in system memory and pushed onto mSurfaces, so the fixture holds one
    // reference to each and checks its guards at tear-down. On failure it records a test failure
    // and returns null.
    IDirectDrawSurface4* Make(uint32_t width, uint32_t height, const DDPIXELFORMAT& format, uint32_t caps) {
        DDSURFACEDESC2 desc = qvdirectx::MakeSurfaceDesc(width, height, format, caps | DDSCAPS_SYSTEMMEMORY);
        IDirectDrawSurface4* surface = nullptr;
        EXPECT_EQ(mDraw->CreateSurface(&desc, &surface, nullptr), DD_OK);
        if (surface != nullptr)
            mSurfaces.push_back(surface);
        return surface;
    }

    // A 16-bit texture with the given texels, row by row, and its texture interface.
    IDirect3DTexture2* MakeTexture(uint32_t width, uint32_t height, const std::vector<uint16_t>& texels,
                                   const DDPIXELFORMAT& format = qvdirectx::Format565()) {
        // The texels are written before the texture interface is taken, so the texture sees them
        // from the start.
        IDirectDrawSurface4* surface = Make(width, height, format, DDSCAPS_TEXTURE);
        Write(surface, texels);
        void* out = nullptr;
        EXPECT_EQ(surface->QueryInterface(IID_IDirect3DTexture2, &out), DD_OK);
        // The texture face shares the surface's count; the fixture releases the surface.
        auto* texture = static_cast<IDirect3DTexture2*>(out);
        texture->Release();
        return texture;
    }

    // Copies each row by lPitch into a packed vector of width times height words, so callers index
    // y * width + x whatever the surface's pitch. Assumes two bytes a pixel.
    static std::vector<uint16_t> Read(IDirectDrawSurface4* surface) {
        DDSURFACEDESC2 desc;
        desc.dwSize = DDSURFACEDESC2::kSize;
        std::vector<uint16_t> pixels;
        EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        for (uint32_t y = 0; y < desc.dwHeight; ++y) {
            const auto* row =
                reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            pixels.insert(pixels.end(), row, row + desc.dwWidth);
        }
        surface->Unlock(nullptr);
        return pixels;
    }

    // The vector must hold at least width times height words. Each row copies exactly width * 2
    // bytes, leaving any row padding past the width untouched.
    static void Write(IDirectDrawSurface4* surface, const std::vector<uint16_t>& pixels) {
        DDSURFACEDESC2 desc;
        desc.dwSize = DDSURFACEDESC2::kSize;
        ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        for (uint32_t y = 0; y < desc.dwHeight; ++y)
            std::memcpy(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch,
                        pixels.data() + y * desc.dwWidth, desc.dwWidth * 2);
        surface->Unlock(nullptr);
    }

    // Writes straight into the target, bypassing the device; the z-buffer is not touched.
    void Fill(uint16_t value) { Write(mTarget, std::vector<uint16_t>(kWidth * kHeight, value)); }

    // Clears through the viewport, the path the renderer uses; z is a depth from 0 to 1.
    void ClearAll(D3DCOLOR color, float z) {
        D3DRECT all{0, 0, static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight)};
        ASSERT_EQ(mViewport->Clear2(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, z, 0), D3D_OK);
    }

    // Takes the vector by value so tests can pass brace lists. D3DDP_DONOTCLIP is always passed,
    // yet tests draw vertices beyond the 64 by 48 target through here, so the device must keep
    // pixels inside by itself.
    HRESULT Triangles(std::vector<Vertex> vertices) {
        return mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, kVertexFormat, vertices.data(),
                                      static_cast<uint32_t>(vertices.size()), D3DDP_DONOTCLIP);
    }

    // A rectangle from (x0, y0) to (x1, y1) as two triangles, texture coordinates 0 to 1.
    HRESULT Quad(float x0, float y0, float x1, float y1, float z, uint32_t diffuse) {
        // Both triangles share the diagonal from (x0, y0) to (x1, y1); by the top-left rule each
        // pixel on it belongs to one of them only.
        return Triangles({V(x0, y0, z, diffuse, 0, 0), V(x1, y0, z, diffuse, 1, 0),
                          V(x1, y1, z, diffuse, 1, 1), V(x0, y0, z, diffuse, 0, 0),
                          V(x1, y1, z, diffuse, 1, 1), V(x0, y1, z, diffuse, 0, 1)});
    }

    // Only valid for target-sized buffers read by Read; a texture's pixels need their own width.
    uint16_t At(const std::vector<uint16_t>& pixels, uint32_t x, uint32_t y) const {
        return pixels[y * kWidth + x];
    }

    // Each interface pointer holds one reference, released in TearDown.
    IDirectDraw4* mDraw = nullptr;
    IDirect3D3* mD3D = nullptr;
    IDirectDrawSurface4* mTarget = nullptr;
    IDirectDrawSurface4* mZ = nullptr;
    IDirect3DDevice3* mDevice = nullptr;
    IDirect3DViewport3* mViewport = nullptr;
    std::vector<IDirectDrawSurface4*> mSurfaces;
    // Objects alive before SetUp made anything; TearDown expects the count back at this value.
    int32_t mLiveAtStart = 0;
};

// Coverage by the top-left rule, found another way: a pixel centre belongs to the triangle when
// the centre moved by (e, e*e), e tiny and positive, lies strictly inside. Moving right takes a
// centre on a left edge inside, moving down one on a horizontal top edge. Coordinates in 1/16.
bool OracleCovers(const int64_t* x, const int64_t* y, int64_t px, int64_t py) {
    // Twice the signed area in 1/16 units; a zero-area triangle covers no pixel.
    const int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    if (area == 0)
        return false;
    // Multiplying by the sign makes inside positive for either winding, so both windings give the
    // same coverage.
    const int64_t sign = area > 0 ? 1 : -1;
    // Example with (0,0), (32,0), (0,32) in 1/16 units, area 1024. The centre (0,16) gives c0 =
    // 512 on the first two edges; on the left edge from (0,32) to (0,0), c0 = 0 and c1 = 32 > 0,
    // so it is covered. The centre (16,0) on the top edge has c0 = c1 = 0 and c2 = 32 > 0, so it
    // is covered too.
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        // Cross product of the edge with (p - start), as a polynomial in e: c0 + c1 e + c2 e^2.
        const int64_t ex = x[j] - x[i];
        const int64_t ey = y[j] - y[i];
        // All values stay within a few thousand, so the products fit easily in 64 bits and the
        // test is exact.
        const int64_t c0 = sign * (ex * (py - y[i]) - ey * (px - x[i]));
        const int64_t c1 = sign * (-ey);
        const int64_t c2 = sign * ex;
        // For a tiny positive e the first non-zero coefficient decides the sign; all three zero
        // means the moved point is on the edge, which counts as outside.
        const bool inside = c0 != 0 ? c0 > 0 : (c1 != 0 ? c1 > 0 : c2 > 0);
        if (!inside)
            return false;
    }
    return true;
}

TEST_F(Device, RandomTrianglesCoverThePixelsOfTheTopLeftRule) {
    // A fixed seed makes every run draw the same 300 triangles.
    std::mt19937 random(18);
    // x runs from -8 to 72 pixels, past both sides of the 64-wide target. y is scaled by 48 / 64
    // to about -6 to 54 pixels.
    std::uniform_int_distribution<int> coordinate(-8 * 16, 72 * 16);
    // Small triangles and ones on the pixel grid exercise the ties; big ones the clipping.
    std::uniform_int_distribution<int> grid(0, 16);
    for (int round = 0; round < 300; ++round) {
        int64_t x[3];
        int64_t y[3];
        for (int i = 0; i < 3; ++i) {
            x[i] = coordinate(random);
            y[i] = coordinate(random) * 48 / 64;
            // Every third round, each vertex is moved by whole pixels from vertex 0, so all three
            // share one sub-pixel fraction and lie within 8 pixels of each other per axis. This
            // gives many small, axis-aligned or zero-area triangles.
            if (round % 3 == 0) {
                x[i] = x[0] + (grid(random) - 8) * 16;
                y[i] = y[0] + (grid(random) - 8) * 16;
            }
        }
        // The previous round's pixels are cleared, so only this triangle is counted.
        Fill(0);
        std::vector<Vertex> triangle;
        for (int i = 0; i < 3; ++i)
            triangle.push_back(V(static_cast<float>(x[i]) / 16.0f, static_cast<float>(y[i]) / 16.0f));
        ASSERT_EQ(Triangles(triangle), D3D_OK);
        const std::vector<uint16_t> pixels = Read(mTarget);
        int mismatches = 0;
        for (uint32_t py = 0; py < kHeight; ++py) {
            for (uint32_t px = 0; px < kWidth; ++px) {
                // Pixel centres sit at whole coordinates here, so pixel (px, py) is tested at (px
                // * 16, py * 16).
                const bool expected = OracleCovers(x, y, px * 16, py * 16);
                // The vertices are white and untextured, so a covered pixel is exactly 0xFFFF.
                if (expected != (At(pixels, px, py) == 0xFFFF))
                    ++mismatches;
            }
        }
        ASSERT_EQ(mismatches, 0) << "round " << round;
    }
}

TEST_F(Device, TrianglesSharingAnEdgeCoverEachPixelOnce) {
    // A fan of triangles around a centre off the grid: with additive blending a pixel drawn twice
    // would come out brighter.
    mDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    mDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    mDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    const uint32_t grey = 0xFF404040u;
    const float cx = 30.5f;
    const float cy = 20.0f;
    const float ring[][2] = {{2, 2}, {30, 2}, {60, 2}, {60, 20}, {60, 45}, {30, 45}, {2, 45}, {2, 20}};
    std::vector<Vertex> fan;
    for (int i = 0; i < 8; ++i) {
        const int j = (i + 1) % 8;
        // Each triangle has the centre and two neighbouring ring points, so every inner edge is
        // shared by two triangles and the outer ring closes at index 0.
        fan.push_back(V(cx, cy, 0.5f, grey));
        fan.push_back(V(ring[i][0], ring[i][1], 0.5f, grey));
        fan.push_back(V(ring[j][0], ring[j][1], 0.5f, grey));
    }
    ASSERT_EQ(Triangles(fan), D3D_OK);
    // Grey 0x40 once over black: 64 >> 3 = 8 in red and blue, 64 >> 2 = 16 in green. Twice would
    // give 16, 32, 16.
    const uint16_t once = Rgb565(8, 16, 8);
    for (uint16_t pixel : Read(mTarget))
        ASSERT_TRUE(pixel == 0 || pixel == once) << std::hex << pixel;
    // The ring's top-left corner lies on a top and a left edge, so the top-left rule draws it.
    EXPECT_EQ(At(Read(mTarget), 2, 2), once);
}

TEST_F(Device, OverlappingQuadsGiveTheSameImageInEitherOrderWithLessEqual) {
    // The depths differ, so with LESSEQUAL the nearer quad wins whichever is drawn first, and
    // target and z must match in both orders.
    mDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    mDevice->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
    auto near = [&] { ASSERT_EQ(Quad(4, 4, 40, 30, 0.25f, 0xFFFF0000u), D3D_OK); };
    auto far = [&] { ASSERT_EQ(Quad(20, 10, 60, 44, 0.75f, 0xFF00FF00u), D3D_OK); };
    near();
    far();
    const std::vector<uint16_t> first = Read(mTarget);
    const std::vector<uint16_t> firstZ = Read(mZ);
    ClearAll(0, 1.0f);
    far();
    near();
    EXPECT_EQ(Read(mTarget), first);
    EXPECT_EQ(Read(mZ), firstZ);
    // (30, 20) lies in both quads and gets the near red; (50, 40) lies only in the far quad and
    // gets green.
    EXPECT_EQ(At(first, 30, 20), 0xF800);
    EXPECT_EQ(At(first, 50, 40), 0x07E0);
    // Depth 0.25 of 65535, rounded.
    EXPECT_EQ(At(firstZ, 30, 20), 16384);
}

TEST_F(Device, ZWriteOffLeavesTheZBufferBytesUnchanged) {
    mDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    // The quad still draws, as (10, 10) shows, but the stored depths must stay as cleared.
    mDevice->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    const std::vector<uint16_t> before = Read(mZ);
    ASSERT_EQ(Quad(0, 0, 64, 48, 0.5f, 0xFFFFFFFFu), D3D_OK);
    EXPECT_EQ(Read(mZ), before);
    EXPECT_EQ(At(Read(mTarget), 10, 10), 0xFFFF);
}

TEST_F(Device, ZFunctionsCompareWithTheStoredDepth) {
    // Stored depth 0.5; a quad at 0.5 or 0.25 passes or fails by the function.
    struct Case {
        uint32_t function;
        float z;
        bool drawn;
    };
    const Case cases[] = {
        {D3DCMP_NEVER, 0.25f, false},   {D3DCMP_LESS, 0.5f, false},        {D3DCMP_LESS, 0.25f, true},
        {D3DCMP_EQUAL, 0.5f, true},     {D3DCMP_LESSEQUAL, 0.5f, true},    {D3DCMP_GREATER, 0.25f, false},
        {D3DCMP_NOTEQUAL, 0.5f, false}, {D3DCMP_GREATEREQUAL, 0.5f, true}, {D3DCMP_ALWAYS, 0.75f, true},
    };
    mDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    // Every case clears z to 0.5 and the target to black, then compares the quad's depth with the
    // stored 0.5. For example LESS draws at 0.25 but not at 0.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        ClearAll(0, 0.5f);
        mDevice->SetRenderState(D3DRENDERSTATE_ZFUNC, c.function);
        ASSERT_EQ(Quad(0, 0, 64, 48, c.z, 0xFFFFFFFFu), D3D_OK);
        // Drawn means white at (5, 5); refused leaves the cleared black.
        EXPECT_EQ(At(Read(mTarget), 5, 5), c.drawn ? 0xFFFF : 0);
    }
}

TEST_F(Device, ModulateOfATwoByTwoTextureByVertexColourWithPointFiltering) {
    // Texels white, red, green, blue; a magenta vertex colour keeps red and blue channels only.
    IDirect3DTexture2* texture = MakeTexture(2, 2, {0xFFFF, 0xF800, 0x07E0, 0x001F});
    mDevice->SetTexture(0, texture);
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // The 16-pixel quad spans one texture repeat, so each texel covers 8 by 8 pixels. Vertex green
    // is 0, so green texels turn black.
    ASSERT_EQ(Quad(0, 0, 16, 16, 0.5f, 0xFFFF00FFu), D3D_OK);
    const std::vector<uint16_t> pixels = Read(mTarget);
    // Pixel centres 0..7 sample the first texel column, 8..15 the second.
    EXPECT_EQ(At(pixels, 0, 0), 0xF81F);
    EXPECT_EQ(At(pixels, 7, 7), 0xF81F);
    EXPECT_EQ(At(pixels, 8, 0), 0xF800);
    EXPECT_EQ(At(pixels, 15, 7), 0xF800);
    EXPECT_EQ(At(pixels, 0, 8), 0x0000);
    EXPECT_EQ(At(pixels, 15, 15), 0x001F);
    // The quad covers centres 0 to 15, so column 16 stays cleared.
    EXPECT_EQ(At(pixels, 16, 0), 0x0000);
    mDevice->SetTexture(0, nullptr);
}

TEST_F(Device, LinearFilteringBlendsNeighbouringTexelsAndWrapOrClampDecidesTheEdge) {
    // One black and one white texel in a row: at the texel centres the colour is exact; at the
    // left edge wrap mixes in the far texel while clamp does not.
    IDirect3DTexture2* texture = MakeTexture(2, 1, {0x0000, 0xFFFF});
    mDevice->SetTexture(0, texture);
    // SELECTARG1 shows the filtered texel alone, with no vertex colour.
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    // 8 pixels over u 0..1: centre x maps to u = x / 8, texel space s = x / 4.
    ASSERT_EQ(Quad(0, 0, 8, 4, 0.5f, 0xFFFFFFFFu), D3D_OK);
    std::vector<uint16_t> wrapped = Read(mTarget);
    EXPECT_EQ(At(wrapped, 2, 0), 0x0000);    // s = 0.5: texel 0 centre
    EXPECT_EQ(At(wrapped, 6, 0), 0xFFFF);    // s = 1.5: texel 1 centre
    // >> 11 keeps the five red bits.
    EXPECT_EQ(At(wrapped, 4, 0) >> 11, 16u); // s = 1.0: halfway, 15.5 of 31 rounded up
    EXPECT_EQ(At(wrapped, 0, 0) >> 11, 16u); // s = 0: halfway to the wrapped white texel
    // Only U is clamped; with one row of texels V has nothing to mix.
    mDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    ASSERT_EQ(Quad(0, 0, 8, 4, 0.5f, 0xFFFFFFFFu), D3D_OK);
    EXPECT_EQ(At(Read(mTarget), 0, 0), 0x0000);
    mDevice->SetTexture(0, nullptr);
}

TEST_F(Device, DestColourZeroBlendingOnGreyGivesTheProduct) {
    // A mid grey of 16 / 31 in red and blue and 32 / 63 in green.
    Fill(Rgb565(16, 32, 16));
    mDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    // DESTCOLOR with ZERO gives source times target, the product the test checks.
    mDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_DESTCOLOR);
    mDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
    ASSERT_EQ(Quad(0, 0, 64, 48, 0.5f, 0xFF808080u), D3D_OK);
    const uint16_t pixel = At(Read(mTarget), 20, 20);
    // Grey 16/31 times 128/255, in 5 and 6 bits.
    const double red = 16.0 / 31.0 * 128.0 / 255.0 * 31.0;
    const double green = 32.0 / 63.0 * 128.0 / 255.0 * 63.0;
    // A tolerance of one step allows either rounding. Red comes to about 8.03.
    EXPECT_NEAR(pixel >> 11, red, 1.0);
    EXPECT_NEAR((pixel >> 5) & 63, green, 1.0);
    EXPECT_NEAR(pixel & 31, red, 1.0);
}

TEST_F(Device, SourceAlphaBlendingAtHalfAlphaGivesTheMidpoint) {
    Fill(0);
    mDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    mDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    mDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Alpha 0x80 is 128 / 255, just over half, so white over black gives about 15.5 in five bits
    // and 31.5 in six.
    ASSERT_EQ(Quad(0, 0, 64, 48, 0.5f, 0x80FFFFFFu), D3D_OK);
    const uint16_t pixel = At(Read(mTarget), 20, 20);
    EXPECT_NEAR(pixel >> 11, 15.5, 1.0);
    EXPECT_NEAR((pixel >> 5) & 63, 31.5, 1.0);
    EXPECT_NEAR(pixel & 31, 15.5, 1.0);
}

// Source-alpha factors over a grey target of no alpha, with a red source of alpha 64: each factor
// is the source's alpha a = 64 / 255 or 1 - a, never the target's (opaque) alpha, so the result
// is red times the source factor plus grey times the destination factor.
TEST_F(Device, SourceAlphaFactorsWeighSourceAndTargetByTheSourcesAlpha) {
    struct Case {
        const char* what;
        uint32_t source;
        uint32_t dest;
        // The factors applied to source and target.
        double fs, fd;
    };
    // The source vertex's alpha, 0x40.
    const double a = 64.0 / 255.0;
    const Case cases[] = {
        {"source alpha, inverse source alpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, a, 1.0 - a},
        {"inverse source alpha, source alpha", D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, 1.0 - a, a},
        {"both source alpha", D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, a, 1.0 - a},
        {"both inverse source alpha", D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ZERO, 1.0 - a, a},
        {"one, inverse source alpha", D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, 1.0, 1.0 - a},
    };
    // Worked case one: red = 31 * 0.251 + 16 * 0.749, about 19.8, and green = 32 * 0.749, about
    // 24. With ONE and INVSRCALPHA red would be about 43, so it saturates to 31.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(Rgb565(16, 32, 16));
        // Each case resets the target and both factors, so the cases do not affect one another.
        mDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        mDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, c.source);
        mDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, c.dest);
        ASSERT_EQ(Quad(0, 0, 64, 48, 0.5f, 0x40FF0000u), D3D_OK);
        const uint16_t pixel = At(Read(mTarget), 20, 20);
        // In 5 and 6 bits: red 1 and grey 16 / 31 (32 / 63 in green).
        EXPECT_NEAR(pixel >> 11, std::min(31.0, 31.0 * c.fs + 16.0 * c.fd), 1.0);
        EXPECT_NEAR((pixel >> 5) & 63, 32.0 * c.fd, 1.0);
        EXPECT_NEAR(pixel & 31, 16.0 * c.fd, 1.0);
    }
}

TEST_F(Device, LinearTableFogReachesTheFogColourAfterItsEndAndNothingBeforeItsStart) {
    mDevice->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
    // Table fog works from the pixel's depth z. Before the start nothing is mixed; after the end
    // only the fog colour shows.
    mDevice->SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR);
    mDevice->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0xFF00FF00u);
    // The render state takes the float's bits as its value, hence the bit cast.
    mDevice->SetRenderState(D3DRENDERSTATE_FOGTABLESTART, std::bit_cast<uint32_t>(0.25f));
    mDevice->SetRenderState(D3DRENDERSTATE_FOGTABLEEND, std::bit_cast<uint32_t>(0.75f));
    // Depths 0.1, 0.9 and 0.5 fall before the start, after the end and halfway between.
    ASSERT_EQ(Quad(0, 0, 20, 20, 0.1f, 0xFFFF0000u), D3D_OK);
    ASSERT_EQ(Quad(30, 0, 50, 20, 0.9f, 0xFFFF0000u), D3D_OK);
    ASSERT_EQ(Quad(0, 25, 20, 45, 0.5f, 0xFFFF0000u), D3D_OK);
    const std::vector<uint16_t> pixels = Read(mTarget);
    EXPECT_EQ(At(pixels, 10, 10), 0xF800);
    EXPECT_EQ(At(pixels, 40, 10), 0x07E0);
    // Halfway: half red, half green.
    const uint16_t mid = At(pixels, 10, 35);
    EXPECT_NEAR(mid >> 11, 15.5, 1.0);
    EXPECT_NEAR((mid >> 5) & 63, 31.5, 1.0);
}

TEST_F(Device, KeyedTexelsLeaveTheTargetUnchanged) {
    IDirectDrawSurface4* surface = Make(2, 1, qvdirectx::Format565(), DDSCAPS_TEXTURE);
    Write(surface, {0xF81F, 0x07E0});
    // Low and high are equal, so only this exact colour is keyed.
    DDCOLORKEY key{0xF81F, 0xF81F};
    ASSERT_EQ(surface->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    void* out = nullptr;
    ASSERT_EQ(surface->QueryInterface(IID_IDirect3DTexture2, &out), DD_OK);
    auto* texture = static_cast<IDirect3DTexture2*>(out);
    mDevice->SetTexture(0, texture);
    // The fixture's mSurfaces holds the surface's reference, which the texture shares, so
    // releasing here leaves the texture alive while bound.
    texture->Release();
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    mDevice->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
    // A marker colour, so untouched pixels can be told apart from black.
    Fill(0x1234);
    ASSERT_EQ(Quad(0, 0, 16, 8, 0.5f, 0xFFFFFFFFu), D3D_OK);
    std::vector<uint16_t> pixels = Read(mTarget);
    // Pixels 0 to 7 sample the keyed texel and keep the marker; pixels 8 to 15 sample green.
    EXPECT_EQ(At(pixels, 3, 3), 0x1234);
    EXPECT_EQ(At(pixels, 12, 3), 0x07E0);
    // Without keying the key colour is drawn like any other.
    mDevice->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 0);
    ASSERT_EQ(Quad(0, 0, 16, 8, 0.5f, 0xFFFFFFFFu), D3D_OK);
    EXPECT_EQ(At(Read(mTarget), 3, 3), 0xF81F);
    mDevice->SetTexture(0, nullptr);
}

TEST_F(Device, ClearOfARectangleChangesTargetAndZOnlyInsideIt) {
    ClearAll(0, 1.0f);
    D3DRECT rect{10, 5, 30, 25};
    // The rectangle's right and bottom are exclusive: columns 10 to 29 and rows 5 to 24. Depth is
    // cleared to 0 inside.
    ASSERT_EQ(mViewport->Clear2(1, &rect, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000u, 0.0f, 0), D3D_OK);
    const std::vector<uint16_t> pixels = Read(mTarget);
    const std::vector<uint16_t> depth = Read(mZ);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 5 && y < 25;
            ASSERT_EQ(At(pixels, x, y), inside ? 0xF800 : 0) << x << "," << y;
            ASSERT_EQ(depth[y * kWidth + x], inside ? 0 : 0xFFFF) << x << "," << y;
        }
    }
    // A rectangle reaching outside the target is clipped to it.
    D3DRECT outside{-100, -100, 1000, 1000};
    ASSERT_EQ(mViewport->Clear2(1, &outside, D3DCLEAR_TARGET, 0xFF0000FFu, 0.0f, 0), D3D_OK);
    // Pixel (63, 47), the last one, is cleared, so the clip reaches the far corner.
    EXPECT_EQ(At(Read(mTarget), 63, 47), 0x001F);
}

TEST_F(Device, FlatRectanglesMatchImageMagicksFills) {
    // RunCommand returns the command's exit status; without convert there is nothing to compare
    // with.
    if (qvtest::RunCommand("convert -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed; its fills are the reference here";
    // ImageMagick fills pixel columns left..right inclusive; a quad from x0 to x1 covers the
    // centres x0 .. x1 - 1.
    ASSERT_EQ(Quad(10, 5, 30, 25, 0.5f, 0xFFFF0000u), D3D_OK);
    // The green quad is drawn after the red one and covers their overlap, as ImageMagick's later
    // fill does.
    ASSERT_EQ(Quad(20, 15, 61, 40, 0.5f, 0xFF00FF00u), D3D_OK);
    ASSERT_EQ(Quad(0, 44, 64, 48, 0.5f, 0xFF0000FFu), D3D_OK);
    std::string rgb;
    ASSERT_EQ(qvtest::RunCommand("convert -size 64x48 xc:black +antialias -stroke none "
                                 "-fill '#FF0000' -draw 'rectangle 10,5 29,24' "
                                 "-fill '#00FF00' -draw 'rectangle 20,15 60,39' "
                                 "-fill '#0000FF' -draw 'rectangle 0,44 63,47' -depth 8 rgb:- 2>/dev/null",
                                 &rgb),
              0);
    // Raw 8-bit RGB, three bytes a pixel, row by row.
    ASSERT_EQ(rgb.size(), size_t{kWidth} * kHeight * 3);
    const std::vector<uint16_t> pixels = Read(mTarget);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const auto r = static_cast<uint8_t>(rgb[i * 3]);
        const auto g = static_cast<uint8_t>(rgb[i * 3 + 1]);
        const auto b = static_cast<uint8_t>(rgb[i * 3 + 2]);
        // Truncating to 5 and 6 bits maps 0xFF to 31 and 63, the full channel the device writes.
        ASSERT_EQ(pixels[i], Rgb565(r >> 3, g >> 2, b >> 3)) << "pixel " << i % kWidth << "," << i / kWidth;
    }
}

TEST_F(Device, FlatShadingTakesTheFirstVertexColour) {
    // In flat mode the whole triangle takes the first vertex's blue; the three pixels probed sit
    // near each vertex.
    mDevice->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
    ASSERT_EQ(
        Triangles({V(0, 0, 0.5f, 0xFF0000FFu), V(60, 0, 0.5f, 0xFFFF0000u), V(0, 40, 0.5f, 0xFF00FF00u)}),
        D3D_OK);
    const std::vector<uint16_t> pixels = Read(mTarget);
    EXPECT_EQ(At(pixels, 1, 1), 0x001F);
    EXPECT_EQ(At(pixels, 40, 2), 0x001F);
    EXPECT_EQ(At(pixels, 2, 30), 0x001F);
}

TEST_F(Device, ColoursInterpolatePerspectiveCorrectFromRhw) {
    // Black at x 0 with rhw 1, white at x 32 with rhw 1/3: at screen x 16 the perspective-correct
    // weight of the white end is (0.5 / 3) / (0.5 + 0.5 / 3) = 1/4.
    const float third = 1.0f / 3.0f;
    ASSERT_EQ(Triangles({V(0, 0, 0.5f, 0xFF000000u, 0, 0, 1.0f), V(32, 0, 0.5f, 0xFFFFFFFFu, 0, 0, third),
                         V(32, 8, 0.5f, 0xFFFFFFFFu, 0, 0, third), V(0, 0, 0.5f, 0xFF000000u, 0, 0, 1.0f),
                         V(32, 8, 0.5f, 0xFFFFFFFFu, 0, 0, third), V(0, 8, 0.5f, 0xFF000000u, 0, 0, 1.0f)}),
              D3D_OK);
    const uint16_t pixel = At(Read(mTarget), 16, 4);
    // A quarter of full scale: 31 / 4 = 7.75 in red and 63 / 4 = 15.75 in green.
    EXPECT_NEAR(pixel >> 11, 31.0 / 4.0, 1.0);
    EXPECT_NEAR((pixel >> 5) & 63, 63.0 / 4.0, 1.0);
}

TEST_F(Device, LinesCoverTheirFirstEndAndStopBeforeTheLast) {
    std::vector<Vertex> line = {V(2, 5), V(10, 5), V(20, 2), V(20, 12)};
    // A format whose vertex is the shorter 32-byte layout packed below.
    ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_LINELIST, 0x1C4, line.data(), 0, 0), D3D_OK);
    // The line vertex is the first 32 bytes of the triangle vertex; pack them.
    std::vector<uint8_t> packed;
    for (const Vertex& v : line)
        packed.insert(packed.end(), reinterpret_cast<const uint8_t*>(&v),
                      reinterpret_cast<const uint8_t*>(&v) + 32);
    // Consecutive pairs make the two lines.
    const uint16_t indices[] = {0, 1, 2, 3};
    ASSERT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_LINELIST, 0x1C4, packed.data(), 4, indices, 4, 0), D3D_OK);
    const std::vector<uint16_t> pixels = Read(mTarget);
    int lit = 0;
    for (uint16_t p : pixels)
        lit += p == 0xFFFF ? 1 : 0;
    // The first line covers columns 2 to 9 (8 pixels) and the second rows 2 to 11 (10 pixels);
    // neither last end is drawn.
    EXPECT_EQ(lit, 8 + 10);
    EXPECT_EQ(At(pixels, 2, 5), 0xFFFF);
    EXPECT_EQ(At(pixels, 9, 5), 0xFFFF);
    EXPECT_EQ(At(pixels, 10, 5), 0);
    EXPECT_EQ(At(pixels, 20, 2), 0xFFFF);
    EXPECT_EQ(At(pixels, 20, 12), 0);
}

TEST_F(Device, CullModeDropsTheWindingItNames) {
    // With y pointing down, going right and then down-left is clockwise on screen; the second list
    // is its reverse. Pixel (2, 2) lies inside both.
    const std::vector<Vertex> clockwise = {V(0, 0), V(20, 0), V(0, 20)};
    const std::vector<Vertex> counter = {V(0, 0), V(0, 20), V(20, 0)};
    struct Case {
        uint32_t mode;
        bool clockwiseDrawn;
        bool counterDrawn;
    };
    for (const Case& c :
         {Case{D3DCULL_NONE, true, true}, Case{D3DCULL_CW, false, true}, Case{D3DCULL_CCW, true, false}}) {
        SCOPED_TRACE(c.mode);
        mDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, c.mode);
        Fill(0);
        ASSERT_EQ(Triangles(clockwise), D3D_OK);
        EXPECT_EQ(At(Read(mTarget), 2, 2) != 0, c.clockwiseDrawn);
        Fill(0);
        ASSERT_EQ(Triangles(counter), D3D_OK);
        EXPECT_EQ(At(Read(mTarget), 2, 2) != 0, c.counterDrawn);
    }
}

TEST_F(Device, DamagedVerticesNeverWriteOutsideTargetZOrTexture) {
    IDirect3DTexture2* texture = MakeTexture(4, 4, std::vector<uint16_t>(16, 0x1234));
    mDevice->SetTexture(0, texture);
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    mDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    mDevice->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
    mDevice->SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_EXP2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float huge = 3e38f;
    // NaN, infinities and values far outside the target, depth and texture ranges. Each vertex
    // takes six random picks, for x, y, z, u, v and rhw.
    const float values[] = {nan,         inf,  -inf,  huge,  -huge, 1e7f,  -1e7f,  4194303.0f,
                            -4194303.0f, 0.0f, 31.5f, 64.0f, 48.0f, -0.5f, 1e-30f, 65536.0f};
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> pick(0, std::size(values) - 1);
    for (int round = 0; round < 2000; ++round) {
        std::vector<Vertex> vertices;
        for (int i = 0; i < 3; ++i) {
            Vertex v = V(values[pick(random)], values[pick(random)], values[pick(random)], 0xFFFFFFFFu,
                         values[pick(random)], values[pick(random)], values[pick(random)]);
            vertices.push_back(v);
        }
        // A repeated vertex gives a zero-area triangle.
        if (round % 5 == 0)
            vertices[2] = vertices[1]; // degenerate
        // Every draw must still succeed. Nothing about pixels is checked, only that no write
        // leaves the surfaces, through the guard bytes.
        ASSERT_EQ(Triangles(vertices), D3D_OK);
        ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_LINELIST, kVertexFormat, vertices.data(), 2, 0), D3D_OK);
        ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_POINTLIST, kVertexFormat, vertices.data(), 3, 0), D3D_OK);
    }
    // Indices past the vertices drop their triangle.
    const std::vector<Vertex> three = {V(0, 0), V(20, 0), V(0, 20)};
    // 60000 is far past the three vertices.
    const uint16_t indices[] = {0, 1, 60000};
    ASSERT_EQ(
        mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kVertexFormat, three.data(), 3, indices, 3, 0),
        D3D_OK);
    for (IDirectDrawSurface4* surface : mSurfaces)
        EXPECT_TRUE(qvdirectx::GuardsIntact(surface));
    mDevice->SetTexture(0, nullptr);
}

TEST_F(Device, DrawsOutsideASceneAndBadFormatsAreRefused) {
    const std::vector<Vertex> three = {V(0, 0), V(20, 0), V(0, 20)};
    // Both an unknown vertex format and primitive type 7 are refused with invalid params.
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0x142, three.data(), 3, 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(mDevice->DrawPrimitive(7, kVertexFormat, three.data(), 3, 0), DDERR_INVALIDPARAMS);
    ASSERT_EQ(mDevice->EndScene(), D3D_OK);
    // Outside a scene the draw is refused and the target stays black.
    EXPECT_EQ(Triangles(three), D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(At(Read(mTarget), 2, 2), 0);
    // The scene is reopened so TearDown's EndScene finds one open.
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
}

TEST_F(Device, RecordingLogsEveryStateCallInOrder) {
    qvdirectx::ClearRecordedDeviceCalls();
    // Recording is cleared and switched on only around the four calls, so the fifth call below is
    // left out of the log.
    qvdirectx::RecordDeviceCalls(true);
    mDevice->SetRenderState(D3DRENDERSTATE_DITHERENABLE, 1);
    mDevice->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    mDevice->SetLightState(D3DLIGHTSTATE_FOGMODE, D3DFOG_NONE);
    mDevice->SetTexture(0, nullptr);
    qvdirectx::RecordDeviceCalls(false);
    mDevice->SetRenderState(D3DRENDERSTATE_DITHERENABLE, 0);
    // Each entry holds the call's name, its arguments in call order with unused slots zero, and a
    // pointer slot that is null here.
    const std::vector<qvdirectx::DeviceCall> expected = {
        {"SetRenderState", 26, 1, 0, nullptr},
        {"SetTextureStageState", 1, 4, 1, nullptr},
        {"SetLightState", 4, 0, 0, nullptr},
        {"SetTexture", 0, 0, 0, nullptr},
    };
    EXPECT_EQ(qvdirectx::RecordedDeviceCalls(), expected);
    uint32_t value = 0;
    // The unrecorded call still took effect.
    ASSERT_EQ(mDevice->GetRenderState(D3DRENDERSTATE_DITHERENABLE, &value), D3D_OK);
    EXPECT_EQ(value, 0u);
}

TEST_F(Device, TextureLoadCopiesALikeTextureAndRefusesAnother) {
    IDirect3DTexture2* source = MakeTexture(2, 2, {1, 2, 3, 4});
    IDirect3DTexture2* target = MakeTexture(2, 2, {0, 0, 0, 0});
    IDirect3DTexture2* other = MakeTexture(4, 2, std::vector<uint16_t>(8, 0));
    // A texture of the same size and format loads; a 4 by 2 target is refused.
    EXPECT_EQ(target->Load(source), D3D_OK);
    EXPECT_EQ(other->Load(source), D3DERR_TEXTURE_LOAD_FAILED);
    void* out = nullptr;
    // This query adds a reference that is released below, so the live count balances at tear-down.
    ASSERT_EQ(target->QueryInterface(IID_IDirectDrawSurface4, &out), DD_OK);
    auto* surface = static_cast<IDirectDrawSurface4*>(out);
    EXPECT_EQ(Read(surface), (std::vector<uint16_t>{1, 2, 3, 4}));
    surface->Release();
}

// FNV-1a over the 16-bit words.
uint64_t Hash(const std::vector<uint16_t>& words) {
    uint64_t hash = 0xCBF29CE484222325ull;
    // Each word is hashed low byte then high byte, so the hash does not depend on the host's byte
    // order.
    for (uint16_t word : words) {
        for (int shift : {0, 8}) {
            hash ^= (word >> shift) & 0xFFu;
            hash *= 0x100000001B3ull;
        }
    }
    return hash;
}

// The same random scene under each state combination the renderer uses, and a few it does not:
// a change to the pixel path that alters any pixel or depth shows here. The hashes were taken
// from the rasteriser before its inner loop was specialised by state.
TEST_F(Device, FramesUnderEachStateCombinationKeepEveryPixel) {
    struct State {
        uint32_t state;
        uint32_t value;
    };
    struct StageState {
        uint32_t stage;
        uint32_t state;
        uint32_t value;
    };
    struct Case {
        const char* what;
        std::vector<State> states;
        std::vector<StageState> stages;
        bool textured;
        uint64_t target;
        uint64_t z;
    };
    // The modulate stage setup shared by several cases.
    const std::vector<StageState> modulate = {{0, D3DTSS_COLOROP, D3DTOP_MODULATE},
                                              {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                                              {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE}};
    // Returns base with more appended, leaving the shared list unchanged.
    auto with = [](std::vector<StageState> base, std::vector<StageState> more) {
        base.insert(base.end(), more.begin(), more.end());
        return base;
    };
    // Equal z hashes mean equal depths. Texturing, blending and filtering leave depth alone; only
    // the colour-key case and the no-z-write case store different depths.
    const Case cases[] = {
        {"untextured Gouraud, less-equal",
         {{D3DRENDERSTATE_ZENABLE, 1}},
         {},
         false,
         0xCDE847B3F714F2CDull,
         0x8ED663BC5B7E2DFEull},
        {"modulate, point, wrap",
         {{D3DRENDERSTATE_ZENABLE, 1}},
         modulate,
         true,
         0x575FBDD7079ADCEFull,
         0x8ED663BC5B7E2DFEull},
        {"modulate, linear, clamp",
         {{D3DRENDERSTATE_ZENABLE, 1}},
         with(modulate, {{0, D3DTSS_MAGFILTER, D3DTFG_LINEAR},
                         {0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP},
                         {0, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR}}),
         true,
         0xD4CB2B291A724BC3ull,
         0x8ED663BC5B7E2DFEull},
        {"modulate, alpha from texture and diffuse, blended",
         {{D3DRENDERSTATE_ZENABLE, 1},
          {D3DRENDERSTATE_ALPHABLENDENABLE, 1},
          {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA},
          {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA}},
         with(modulate, {{0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
                         {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
                         {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}}),
         true,
         0x76234635CC9EF6DAull,
         0x8ED663BC5B7E2DFEull},
        {"select texture, dest-colour blend, colour key",
         {{D3DRENDERSTATE_ZENABLE, 1},
          {D3DRENDERSTATE_COLORKEYENABLE, 1},
          {D3DRENDERSTATE_ALPHABLENDENABLE, 1},
          {D3DRENDERSTATE_SRCBLEND, D3DBLEND_DESTCOLOR},
          {D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO}},
         {{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE}},
         true,
         0x4F5BDAE0BB420FC2ull,
         0x5C37E203124C50CBull},
        {"table fog and specular, flat, less, no z write",
         {{D3DRENDERSTATE_ZENABLE, 1},
          {D3DRENDERSTATE_ZFUNC, D3DCMP_LESS},
          {D3DRENDERSTATE_ZWRITEENABLE, 0},
          {D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT},
          {D3DRENDERSTATE_FOGENABLE, 1},
          {D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR},
          {D3DRENDERSTATE_FOGCOLOR, 0xFFFF8000u},
          {D3DRENDERSTATE_SPECULARENABLE, 1}},
         modulate,
         true,
         0x0F2F161FBB086AC0ull,
         0x7CD7BE9CEA0ADB25ull},
        {"vertex fog from specular alpha, no perspective, two stages",
         {{D3DRENDERSTATE_ZENABLE, 1},
          {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 0},
          {D3DRENDERSTATE_FOGENABLE, 1},
          {D3DRENDERSTATE_FOGCOLOR, 0xFF2040A0u},
          {D3DRENDERSTATE_TEXTUREFACTOR, 0x80C08040u}},
         with(modulate, {{1, D3DTSS_COLOROP, D3DTOP_ADD},
                         {1, D3DTSS_COLORARG1, D3DTA_TFACTOR},
                         {1, D3DTSS_COLORARG2, D3DTA_CURRENT | D3DTA_COMPLEMENT}}),
         true,
         0xDFB16770C0714F6Dull,
         0x8ED663BC5B7E2DFEull},
    };
    std::vector<uint16_t> texels(16 * 16);
    for (uint32_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint16_t>(i * 0x9E37u + 0x1234u);
    // A key range that some texels fall in.
    texels[17] = texels[40] = texels[200] = 0xF81F;
    IDirect3DTexture2* texture = MakeTexture(16, 16, texels);
    // MakeTexture's Make pushed the texture's surface last.
    IDirectDrawSurface4* keyedSurface = mSurfaces.back();
    DDCOLORKEY key;
    key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = 0xF81F;
    ASSERT_EQ(keyedSurface->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh device state for every case.
        mDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
        mDevice->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
        mDevice->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
        mDevice->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
        mDevice->SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
        mDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        mDevice->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 0);
        mDevice->SetRenderState(D3DRENDERSTATE_FOGENABLE, 0);
        mDevice->SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_NONE);
        mDevice->SetRenderState(D3DRENDERSTATE_FOGTABLESTART, std::bit_cast<uint32_t>(0.2f));
        mDevice->SetRenderState(D3DRENDERSTATE_FOGTABLEEND, std::bit_cast<uint32_t>(0.8f));
        mDevice->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, 0);
        mDevice->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0xFFFFFFFFu);
        for (uint32_t stage = 0; stage < 2; ++stage) {
            mDevice->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
            mDevice->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
            mDevice->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTFG_POINT);
            mDevice->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
            mDevice->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        }
        for (const State& state : c.states)
            mDevice->SetRenderState(state.state, state.value);
        for (const StageState& state : c.stages)
            mDevice->SetTextureStageState(state.stage, state.state, state.value);
        // Untextured cases unbind stage 0; stage 1 never has a texture.
        mDevice->SetTexture(0, c.textured ? texture : nullptr);
        mDevice->SetTexture(1, nullptr);
        // A non-black clear colour, so pixels the scene leaves untouched also enter the hash.
        ClearAll(0xFF304050u, 1.0f);

        // Raw generator words only, so that the scene does not depend on the library's
        // distributions.
        std::mt19937 random(2026);
        // The top 24 bits of a word over 2 ^ 24, a value in [0, 1).
        auto unit = [&] { return static_cast<float>(random() >> 8) / 16777216.0f; };
        std::vector<Vertex> vertices;
        // 40 triangles. Positions run from -8 to 72 by -8 to 56, past the target; u and v run from
        // -1 to 2 to reach wrap, clamp and mirror; rhw runs from 0.25 to 2.25.
        for (int i = 0; i < 40 * 3; ++i) {
            Vertex v =
                V(unit() * 80.0f - 8.0f, unit() * 64.0f - 8.0f, unit(), static_cast<uint32_t>(random()),
                  unit() * 3.0f - 1.0f, unit() * 3.0f - 1.0f, 0.25f + unit() * 2.0f);
            // A random specular colour and alpha feeds the specular and vertex fog cases.
            v.specular = static_cast<uint32_t>(random());
            vertices.push_back(v);
        }
        ASSERT_EQ(Triangles(vertices), D3D_OK);
        // Twenty vertices make ten lines; the next twenty are drawn as points.
        ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_LINELIST, kVertexFormat, vertices.data(), 20, D3DDP_DONOTCLIP),
                  D3D_OK);
        ASSERT_EQ(
            mDevice->DrawPrimitive(D3DPT_POINTLIST, kVertexFormat, vertices.data() + 20, 20, D3DDP_DONOTCLIP),
            D3D_OK);
        // Both target and depth are hashed.
        EXPECT_EQ(Hash(Read(mTarget)), c.target);
        EXPECT_EQ(Hash(Read(mZ)), c.z);
    }
}

} // namespace
