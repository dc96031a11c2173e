#pragma once

#include <cstdint>
#include <memory>

#include "renderer/Surface.h"

// The texture memory of the in-memory back end: a budget in bytes and what its live textures take.
struct FakeTextureMemory {
    explicit FakeTextureMemory(uint32_t total) : mTotal(total) {}
    uint32_t mTotal = 0;
    uint32_t mUsed = 0;
    // Device objects alive: leaks and double frees show here.
    int32_t mLiveObjects = 0;
};

// A device texture that gives its bytes back when it goes.
struct FakeDeviceTexture {
    FakeDeviceTexture(std::shared_ptr<FakeTextureMemory> memory, uint32_t bytes);
    ~FakeDeviceTexture();
    std::shared_ptr<FakeTextureMemory> mMemory;
    uint32_t mBytes = 0;
};

// A system-memory copy or a device surface: only its size and pixel format matter here.
struct FakeDeviceImage {
    FakeDeviceImage(std::shared_ptr<FakeTextureMemory> memory, uint32_t width, uint32_t height);
    ~FakeDeviceImage();
    std::shared_ptr<FakeTextureMemory> mMemory;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
};

// The back end's surface: the device operations do nothing and say so; the device objects it
// holds are deleted with it, as the real back end's are.
class FakeSurface : public Surface {
public:
    FakeSurface() = default;
    // A surface of that picture size without images: the system copy is made from the size.
    FakeSurface(uint32_t width, uint32_t height);
    ~FakeSurface() override;

    bool BlitToBackBuffer(int32_t, int32_t, uint32_t) override { return mDeviceSurface != nullptr; }
    bool BlitToSurface(Surface&, int32_t, int32_t, uint32_t) override { return mDeviceSurface != nullptr; }
    bool BlitRectToBackBuffer(const SurfaceRect&, const SurfaceRect&, uint32_t) override {
        return mDeviceSurface != nullptr;
    }
    bool BlitRectToSurface(Surface&, const SurfaceRect&, const SurfaceRect&, uint32_t) override {
        return mDeviceSurface != nullptr;
    }
    bool FillRect(const SurfaceRect&, const uint32_t*) override { return mDeviceSurface != nullptr; }
    bool FillSystemRect(const SurfaceRect&, const uint32_t*) override { return mSystemCopy != nullptr; }
    bool SpareOperationA() override { return false; }
    bool SpareOperationB() override { return false; }

    // Deletes the device surface and the system copy, clearing both.
    void ReleaseDeviceImages();

    uint32_t mSourceWidth = 0;
    uint32_t mSourceHeight = 0;
};
