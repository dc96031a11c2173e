#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "direct3d/DirectDrawSurface.h"
#include "platform/directx/DirectDraw.h"
#include "platform/directx/StandIn.h"
#include "renderer/Image.h"
#include "tests/support/TestSupport.h"

namespace qvdirectx {
// gtest finds this printer by argument-dependent lookup, so it has to stay in the namespace of
// DeviceCall.
inline void PrintTo(const DeviceCall& call, std::ostream* out) {
    *out << call.method << "(" << call.first << ", " << call.second << ", " << call.third << ", "
         << call.object << ")";
}
} // namespace qvdirectx

namespace d3dtest {

// A DirectDraw object of the stand-in's default configuration (or the one set up before), with
// guard bytes around every surface; the configuration is restored afterwards.
class StandInDraw {
public:
    explicit StandInDraw(bool resetConfig = true) {
        if (resetConfig)
            qvdirectx::ResetConfig();
        // Set after the optional reset, so the guard bytes apply even when a caller's own
        // configuration is kept.
        qvdirectx::Config().guardBytes = 32;
        IDirectDraw* first = nullptr;
        EXPECT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
        void* draw = nullptr;
        EXPECT_EQ(first->QueryInterface(IID_IDirectDraw4, &draw), DD_OK);
        // Only the IDirectDraw4 reference is kept; the destructor releases it.
        first->Release();
        mDraw = static_cast<IDirectDraw4*>(draw);
    }
    ~StandInDraw() {
        mDraw->Release();
        // Runs after the release so the next test starts from the defaults, whatever this one
        // changed.
        qvdirectx::ResetConfig();
    }
    StandInDraw(const StandInDraw&) = delete;
    StandInDraw& operator=(const StandInDraw&) = delete;

    IDirectDraw4* Get() const { return mDraw; }

    // A wrapper around a new system-memory surface (off-screen plain unless caps say otherwise).
    std::unique_ptr<DirectDrawSurface> Make(uint32_t width, uint32_t height, const DDPIXELFORMAT& format,
                                            uint32_t caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY) {
        auto wrapper = std::make_unique<DirectDrawSurface>(nullptr, mDraw);
        DDSURFACEDESC2 desc = qvdirectx::MakeSurfaceDesc(width, height, format, caps);
        EXPECT_EQ(mDraw->CreateSurface(&desc, &wrapper->mSurface, nullptr), DD_OK);
        wrapper->GetSurfaceDesc();
        return wrapper;
    }

    // The stand-in's RGB Direct3D device drawing into target, through *device. Fatal failures
    // stop the caller only through ASSERT_NO_FATAL_FAILURE.
    void MakeRgbDevice(DirectDrawSurface& target, IDirect3DDevice3** device) {
        void* raw = nullptr;
        ASSERT_EQ(mDraw->QueryInterface(IID_IDirect3D3, &raw), DD_OK);
        auto* d3d = static_cast<IDirect3D3*>(raw);
        const HRESULT created = d3d->CreateDevice(IID_IDirect3DRGBDevice, target.mSurface, device, nullptr);
        // Released before the assertion, which returns early on failure, so the interface is never
        // left referenced.
        d3d->Release();
        ASSERT_EQ(created, D3D_OK);
    }

private:
    IDirectDraw4* mDraw = nullptr;
};

// The pixels of a 16-bit surface level, row by row.
inline std::vector<uint16_t> Pixels16(IDirectDrawSurface4* surface) {
    DDSURFACEDESC2 desc;
    desc.dwSize = DDSURFACEDESC2::kSize;
    std::vector<uint16_t> pixels;
    // A failed lock records a non-fatal failure and yields an empty vector, so any comparison
    // against expected pixels fails too.
    if (surface->Lock(nullptr, &desc, 0, nullptr) != DD_OK) {
        ADD_FAILURE() << "cannot lock";
        return pixels;
    }
    for (uint32_t y = 0; y < desc.dwHeight; ++y) {
        // Rows step by lPitch in bytes, which can exceed twice the width; for example, 7 pixels in
        // a 16-byte pitch give 7 values per row and skip the padding.
        const auto* row =
            reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
        pixels.insert(pixels.end(), row, row + desc.dwWidth);
    }
    surface->Unlock(nullptr);
    return pixels;
}

inline void SetPixels16(IDirectDrawSurface4* surface,
                        const std::function<uint16_t(uint32_t, uint32_t)>& value) {
    DDSURFACEDESC2 desc;
    desc.dwSize = DDSURFACEDESC2::kSize;
    // A failed assertion here returns only from this helper; the caller goes on unless it checks
    // for fatal failures.
    ASSERT_EQ(surface->Lock(nullptr, &desc, 0, nullptr), DD_OK);
    for (uint32_t y = 0; y < desc.dwHeight; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
        for (uint32_t x = 0; x < desc.dwWidth; ++x)
            row[x] = value(x, y);
    }
    surface->Unlock(nullptr);
}

// A 5-6-5 picture saved as the qvb of the bmp name.
inline void WritePicture(const qvtest::TempDir& dir, const std::string& bmpName, uint32_t width,
                         uint32_t height, uint16_t (*pixel)(uint32_t x, uint32_t y)) {
    Image image;
    // The zeroed RGB bytes only give the image its size; every pixel is then overwritten with the
    // callback's value.
    const std::vector<uint8_t> bytes(size_t{width} * height * 3, 0);
    image.FromRGB(bytes.data(), 3, width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            image.GetPixels()[y * width + x] = pixel(x, y);
    ASSERT_TRUE(WriteQvbFile(FileName((dir / bmpName).string().c_str()), image));
}

} // namespace d3dtest
