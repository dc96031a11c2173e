#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/directx/DirectDraw.h"
#include "platform/directx/StandIn.h"

// Shared between the stand-in's objects; not for its users.
namespace qvdirectx::detail {

// The failure a FailCall set up for the method, taken once; DD_OK when none.
HRESULT TakeFailure(const char* method);
void ObjectCreated();
void ObjectDestroyed();

// The video memory of one DirectDraw object, shared with the surfaces made from it, so that a
// surface may outlive its object.
struct VideoMemory {
    uint32_t total = 0;
    uint32_t used = 0;
};

struct SurfaceRequest {
    uint32_t width = 0;
    uint32_t height = 0;
    DDPIXELFORMAT format;
    uint32_t caps = 0;
    // 1 for a single surface.
    uint32_t levels = 1;
    // Back buffers of a primary flipping chain.
    uint32_t backBuffers = 0;
};

// Makes the surface (with its mip chain) or gives the failure.
HRESULT CreateSurface(const SurfaceRequest& request, std::shared_ptr<VideoMemory> memory,
                      IDirectDrawSurface4** out);
HRESULT CreateClipper(IDirectDrawClipper** out);
HRESULT CreatePalette(uint32_t flags, const PALETTEENTRY* entries, IDirectDrawPalette** out);
// Bytes per pixel of a format the stand-in stores, or 0.
uint32_t BytesPerPixel(const DDPIXELFORMAT& format);
// Writes count pixels of the given size (1 to 4 bytes) holding value, from at on.
void FillPixels(uint8_t* at, size_t count, uint32_t bytes, uint32_t value);

// A surface's memory as the device draws into it, without a lock.
struct SurfaceMemory {
    uint8_t* bits = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t pitch = 0;
    DDPIXELFORMAT format;
    bool lost = false;
    // The source colour key, which textures carry.
    bool keyed = false;
    DDCOLORKEY key;
};
bool GetSurfaceMemory(IDirectDrawSurface4* surface, SurfaceMemory& memory);
// The z-buffer attached to a render target, without a reference; null when none.
IDirectDrawSurface4* AttachedZBuffer(IDirectDrawSurface4* surface);
// The surface behind a texture interface of the stand-in, without a reference.
IDirectDrawSurface4* SurfaceOfTexture(IDirect3DTexture2* texture);

HRESULT CreateDevice(const DriverConfig& driver, const DeviceConfig& device, IDirectDrawSurface4* target,
                     IDirect3DDevice3** out);
HRESULT CreateViewport(IDirect3DViewport3** out);

// The reference count every stand-in object keeps; the last Release deletes it. Created and
// destroyed objects are counted for the tests' leak checks.
template <class Interface>
class Counted : public Interface {
public:
    Counted() { ObjectCreated(); }
    ~Counted() override { ObjectDestroyed(); }
    uint32_t AddRef() override { return ++mReferences; }
    uint32_t Release() override {
        const uint32_t left = --mReferences;
        if (left == 0)
            delete this;
        return left;
    }

private:
    uint32_t mReferences = 1;
};

} // namespace qvdirectx::detail
