// The stand-in device drawing textured, Gouraud-shaded, z-buffered triangles into a 640 x 480
// 16-bit target: small (about 10 pixels), medium (1,000) and large (50,000) triangles, and a
// frame of 2,000 triangles that covers the screen twice. The baseline is a plain loop writing
// the same number of 16-bit pixels, the memory-bound limit. Items are pixels. Five runs on a
// machine at load 9-17 (release build with GCC 12, one pinned core, CPU time, medians of 3): the
// 2,000-triangle frame 27-31 ms, 370-580x a memset of the frame and its z-buffer (the plain
// loop, which the compiler turns into vector stores, 250-390x).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/directx/DirectDraw.h"
#include "platform/directx/StandIn.h"

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;

struct Vertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v, u2, v2;
};

IDirectDrawSurface4* Make(IDirectDraw4* draw, uint32_t width, uint32_t height, const DDPIXELFORMAT& format,
                          uint32_t caps) {
    DDSURFACEDESC2 desc = qvdirectx::MakeSurfaceDesc(width, height, format, caps | DDSCAPS_SYSTEMMEMORY);
    IDirectDrawSurface4* surface = nullptr;
    draw->CreateSurface(&desc, &surface, nullptr);
    return surface;
}

// A device on a 640 x 480 target with z-buffer and a 64 x 64 texture modulated by the colour.
struct Scene {
    Scene() {
        IDirectDraw* first = nullptr;
        DirectDrawCreate(nullptr, &first, nullptr);
        void* raw = nullptr;
        first->QueryInterface(IID_IDirectDraw4, &raw);
        first->Release();
        draw = static_cast<IDirectDraw4*>(raw);
        draw->QueryInterface(IID_IDirect3D3, &raw);
        d3d = static_cast<IDirect3D3*>(raw);
        target =
            Make(draw, kWidth, kHeight, qvdirectx::Format565(), DDSCAPS_3DDEVICE | DDSCAPS_OFFSCREENPLAIN);
        z = Make(draw, kWidth, kHeight, qvdirectx::FormatZ(16), DDSCAPS_ZBUFFER);
        texture = Make(draw, 64, 64, qvdirectx::Format565(), DDSCAPS_TEXTURE);
        target->AddAttachedSurface(z);
        d3d->CreateDevice(IID_IDirect3DRGBDevice, target, &device, nullptr);
        texture->QueryInterface(IID_IDirect3DTexture2, &raw);
        auto* face = static_cast<IDirect3DTexture2*>(raw);
        device->SetTexture(0, face);
        face->Release();
        device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->BeginScene();
    }
    ~Scene() {
        device->EndScene();
        device->Release();
        target->DeleteAttachedSurface(0, z);
        texture->Release();
        z->Release();
        target->Release();
        d3d->Release();
        draw->Release();
    }
    IDirectDraw4* draw = nullptr;
    IDirect3D3* d3d = nullptr;
    IDirectDrawSurface4* target = nullptr;
    IDirectDrawSurface4* z = nullptr;
    IDirectDrawSurface4* texture = nullptr;
    IDirect3DDevice3* device = nullptr;
};

Vertex MakeVertex(float x, float y, std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto c = static_cast<uint32_t>(random());
    return Vertex{
        x, y, unit(random), 0.5f + unit(random), c | 0xFF000000u, 0, unit(random) * 2, unit(random) * 2,
        0, 0};
}

// Right triangles of the given area (legs sqrt(2 area)) placed at random on the screen.
std::vector<Vertex> Triangles(int count, float area, uint32_t seed) {
    std::mt19937 random(seed);
    const float leg = std::sqrt(2.0f * area);
    std::uniform_real_distribution<float> x(0.0f, kWidth - leg);
    std::uniform_real_distribution<float> y(0.0f, kHeight - std::min(leg, static_cast<float>(kHeight)));
    std::vector<Vertex> vertices;
    for (int i = 0; i < count; ++i) {
        const float x0 = x(random);
        const float y0 = y(random);
        const float legY = std::min(leg, static_cast<float>(kHeight));
        const float legX = 2.0f * area / legY;
        vertices.push_back(MakeVertex(x0, y0, random));
        vertices.push_back(MakeVertex(x0 + legX, y0, random));
        vertices.push_back(MakeVertex(x0, y0 + legY, random));
    }
    return vertices;
}

void DrawTriangles(benchmark::State& state, float area) {
    Scene scene;
    const std::vector<Vertex> vertices = Triangles(300, area, 1);
    for (auto _ : state) {
        scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0x2C4, vertices.data(),
                                    static_cast<uint32_t>(vertices.size()), 0);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 300 * static_cast<int64_t>(area));
}

void SmallTriangles(benchmark::State& state) {
    DrawTriangles(state, 10.0f);
}
void MediumTriangles(benchmark::State& state) {
    DrawTriangles(state, 1000.0f);
}
void LargeTriangles(benchmark::State& state) {
    DrawTriangles(state, 50000.0f);
}

// 2,000 triangles of 307 pixels each: the screen twice over.
void FullFrame(benchmark::State& state) {
    Scene scene;
    const float area = 2.0f * kWidth * kHeight / 2000.0f;
    const std::vector<Vertex> vertices = Triangles(2000, area, 2);
    for (auto _ : state) {
        scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0x2C4, vertices.data(),
                                    static_cast<uint32_t>(vertices.size()), 0);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2 * kWidth * kHeight);
}

// The memory-bound limit: the same pixels written by a plain loop.
void PlainPixelLoop(benchmark::State& state) {
    std::vector<uint16_t> target(size_t{kWidth} * kHeight);
    uint16_t value = 0;
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            for (uint16_t& pixel : target)
                pixel = value++;
        }
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2 * kWidth * kHeight);
}

// The physical floor the frame is judged against: a memset of the target and its z-buffer.
void MemsetFrameAndZ(benchmark::State& state) {
    const size_t bytes = size_t{kWidth} * kHeight * 2;
    std::vector<uint8_t> target(bytes);
    std::vector<uint8_t> z(bytes);
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(target.data(), value, bytes);
        std::memset(z.data(), value++, bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::DoNotOptimize(z.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * bytes));
}

} // namespace

BENCHMARK(SmallTriangles);
BENCHMARK(MediumTriangles);
BENCHMARK(LargeTriangles);
BENCHMARK(FullFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainPixelLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(MemsetFrameAndZ)->Unit(benchmark::kMicrosecond);
