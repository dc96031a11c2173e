// The stand-in's blits on a 640 x 480 16-bit surface beside memset, wmemset and memcpy of the
// same bytes (their physical limit), a keyed BltFast, and the conversion of a 256 x 256 picture
// into a surface level.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <vector>

#include "direct3d/DirectDrawSurface.h"
#include "platform/directx/DirectDraw.h"
#include "platform/directx/StandIn.h"
#include "renderer/Image.h"

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
constexpr size_t kBytes = size_t{kWidth} * kHeight * 2;

struct Draw {
    Draw() {
        IDirectDraw* first = nullptr;
        DirectDrawCreate(nullptr, &first, nullptr);
        void* raw = nullptr;
        first->QueryInterface(IID_IDirectDraw4, &raw);
        first->Release();
        draw = static_cast<IDirectDraw4*>(raw);
    }
    ~Draw() { draw->Release(); }
    IDirectDrawSurface4* Make(uint32_t width, uint32_t height, const DDPIXELFORMAT& format) const {
        DDSURFACEDESC2 desc =
            qvdirectx::MakeSurfaceDesc(width, height, format, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
        IDirectDrawSurface4* surface = nullptr;
        draw->CreateSurface(&desc, &surface, nullptr);
        return surface;
    }
    IDirectDraw4* draw = nullptr;
};

void Memset(benchmark::State& state) {
    std::vector<uint8_t> target(kBytes);
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(target.data(), value++, kBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(Memset);

// memset hands a fill this size to the string instruction (rep stosb), which on the machines
// measured here is slower for a block that stays in the cache than the library's vector-store
// loop that wmemset, and so BltFill, takes: BltFill beating Memset is that, not a fill that skips
// bytes. A wmemset of the same bytes is the floor BltFill is held to.
void Wmemset(benchmark::State& state) {
    std::vector<wchar_t> target(kBytes / sizeof(wchar_t));
    wchar_t value = 0;
    for (auto _ : state) {
        std::wmemset(target.data(), ++value, target.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(Wmemset);

void BltFill(benchmark::State& state) {
    Draw draw;
    IDirectDrawSurface4* target = draw.Make(kWidth, kHeight, qvdirectx::Format565());
    DDBLTFX fx;
    fx.dwSize = DDBLTFX::kSize;
    for (auto _ : state) {
        ++fx.dwFillColor;
        target->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
    target->Release();
}
BENCHMARK(BltFill);

void Memcpy(benchmark::State& state) {
    std::vector<uint8_t> source(kBytes, 0x5A);
    std::vector<uint8_t> target(kBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(Memcpy);

void BltCopy(benchmark::State& state) {
    Draw draw;
    IDirectDrawSurface4* source = draw.Make(kWidth, kHeight, qvdirectx::Format565());
    IDirectDrawSurface4* target = draw.Make(kWidth, kHeight, qvdirectx::Format565());
    for (auto _ : state) {
        target->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
    source->Release();
    target->Release();
}
BENCHMARK(BltCopy);

void BltFastCopy(benchmark::State& state) {
    Draw draw;
    IDirectDrawSurface4* source = draw.Make(kWidth, kHeight, qvdirectx::Format565());
    IDirectDrawSurface4* target = draw.Make(kWidth, kHeight, qvdirectx::Format565());
    for (auto _ : state) {
        target->BltFast(0, 0, source, nullptr, DDBLTFAST_WAIT);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
    source->Release();
    target->Release();
}
BENCHMARK(BltFastCopy);

// Half of the source pixels are the key.
void BltFastKeyed(benchmark::State& state) {
    Draw draw;
    IDirectDrawSurface4* source = draw.Make(kWidth, kHeight, qvdirectx::Format565());
    IDirectDrawSurface4* target = draw.Make(kWidth, kHeight, qvdirectx::Format565());
    DDSURFACEDESC2 desc;
    desc.dwSize = DDSURFACEDESC2::kSize;
    source->Lock(nullptr, &desc, 0, nullptr);
    for (uint32_t y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
        for (uint32_t x = 0; x < kWidth; ++x)
            row[x] = (x / 7 + y) % 2 == 0 ? 0xF81F : static_cast<uint16_t>(x * 31 + y);
    }
    source->Unlock(nullptr);
    const DDCOLORKEY key{0xF81F, 0xF81F};
    source->SetColorKey(DDCKEY_SRCBLT, &key);
    for (auto _ : state) {
        target->BltFast(0, 0, source, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
    source->Release();
    target->Release();
}
BENCHMARK(BltFastKeyed);

// A 256 x 256 picture into a level: 5-6-5 into 5-6-5 (a straight copy, the baseline), 5-6-5
// into 5-5-5, and 4-4-4-4 into 5-6-5.
void ConvertQVB(benchmark::State& state) {
    const bool image4444 = state.range(0) == 2;
    const DDPIXELFORMAT format = state.range(0) == 1 ? qvdirectx::Format555() : qvdirectx::Format565();
    Draw draw;
    DirectDrawSurface surface(nullptr, draw.draw);
    surface.mSurface = draw.Make(256, 256, format);
    std::vector<uint8_t> bytes(256 * 256 * 4, 0x7B);
    Image image;
    if (image4444)
        image.FromARGB(bytes.data(), 256, 256);
    else
        image.FromRGB(bytes.data(), 3, 256, 256);
    SurfaceDescription description;
    for (auto _ : state) {
        surface.ConvertQVB(surface.mSurface, image, description);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 256 * 256));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 256 * 256 * 2));
}
BENCHMARK(ConvertQVB)->Arg(0)->Arg(1)->Arg(2);

} // namespace
