/*
 * Implements the in-memory device objects and the fake surface that deletes them. Device textures
 * charge the shared texture memory and refund it when they go.
 */
#include "tests/support/render/FakeSurface.h"

FakeDeviceTexture::FakeDeviceTexture(std::shared_ptr<FakeTextureMemory> memory, uint32_t bytes)
    : mMemory(std::move(memory)), mBytes(bytes) {
    // Textures take their bytes from the budget, while images only count as live objects.
    mMemory->mUsed += bytes;
    ++mMemory->mLiveObjects;
}

FakeDeviceTexture::~FakeDeviceTexture() {
    mMemory->mUsed -= mBytes;
    --mMemory->mLiveObjects;
}

FakeDeviceImage::FakeDeviceImage(std::shared_ptr<FakeTextureMemory> memory, uint32_t width, uint32_t height)
    : mMemory(std::move(memory)), mWidth(width), mHeight(height) {
    ++mMemory->mLiveObjects;
}

FakeDeviceImage::~FakeDeviceImage() {
    --mMemory->mLiveObjects;
}

FakeSurface::FakeSurface(uint32_t width, uint32_t height) : mSourceWidth(width), mSourceHeight(height) {
    // mWidth and mHeight belong to Surface, so they are set in the body rather than in the
    // initializer list.
    mWidth = width;
    mHeight = height;
}

FakeSurface::~FakeSurface() {
    for (void*& texture : mTexture) {
        // Every pool slot is deleted in turn, empty ones included, since deleting a null pointer
        // does nothing.
        delete static_cast<FakeDeviceTexture*>(texture);
        texture = nullptr;
    }
    ReleaseDeviceImages();
}

void FakeSurface::ReleaseDeviceImages() {
    delete static_cast<FakeDeviceImage*>(mSystemCopy);
    // Each pointer is cleared after deletion, so a later call or the destructor does not delete it
    // again.
    mSystemCopy = nullptr;
    delete static_cast<FakeDeviceImage*>(mDeviceSurface);
    mDeviceSurface = nullptr;
}
