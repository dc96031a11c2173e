/*
 * Implements the DirectDraw side of the renderer's surfaces. Each drawing slot resolves this
 * surface's device surface and, where needed, the back buffer of the environment given at
 * construction or the destination's device surface, then passes the copy or fill to the DirectDraw
 * wrapper. The device surface and the system-memory texture may be one object, so release compares
 * them before deleting.
 */
#include "direct3d/Direct3DSurface.h"

#include "direct3d/Direct3DEnvironment.h"
#include "direct3d/DirectDrawSurface.h"

namespace {

// Copies field for field; both types keep left, top, right, bottom in that order.
RECT ToRect(const SurfaceRect& rect) {
    return RECT{rect.mLeft, rect.mTop, rect.mRight, rect.mBottom};
}

// Red in the lowest byte, then green, then blue; drawn at full alpha.
bool Fill(DirectDrawSurface* surface, const SurfaceRect& rect, const uint32_t* colour) {
    // A null colour pointer gives false with nothing drawn, the same as a missing surface.
    if (surface == nullptr || colour == nullptr)
        return false;
    // Example: colour 0x00336699 gives red 0x99, green 0x66, blue 0x33; the top byte is never read
    // and alpha is always 255.
    const uint32_t value =
        surface->ColorToValue(*colour & 0xFF, (*colour >> 8) & 0xFF, (*colour >> 16) & 0xFF, 255);
    const RECT area = ToRect(rect);
    surface->FillRect(&area, value);
    return true;
}

} // namespace

Direct3DSurface::Direct3DSurface(const Direct3DEnvironment* environment) : mEnvironment(environment) {}

Direct3DSurface::~Direct3DSurface() {
    // Device surfaces go first, then each pool texture in mTexture is deleted as a
    // DirectDrawSurface and its slot cleared.
    ReleaseDeviceSurfaces();
    for (void*& texture : mTexture) {
        delete static_cast<DirectDrawSurface*>(texture);
        texture = nullptr;
    }
}

void Direct3DSurface::ReleaseDeviceSurfaces() {
    // The surface manager's CreateSurface stores one wrapper in both slots; deleting it here as
    // well as below would free it twice, so a shared wrapper is deleted only through mSystemCopy.
    if (mDeviceSurface != mSystemCopy)
        delete static_cast<DirectDrawSurface*>(mDeviceSurface);
    mDeviceSurface = nullptr;
    delete static_cast<DirectDrawSurface*>(mSystemCopy);
    mSystemCopy = nullptr;
}

DirectDrawSurface* Direct3DSurface::GetDirectDrawDeviceSurface() {
    return static_cast<DirectDrawSurface*>(GetDeviceSurface());
}

// The back buffer comes from the environment, so a surface made with a null environment gives
// false here; the last argument is ignored and the blit flags are always 0.
bool Direct3DSurface::BlitToBackBuffer(int32_t x, int32_t y, uint32_t) {
    DirectDrawSurface* source = GetDirectDrawDeviceSurface();
    DirectDrawSurface* backBuffer = mEnvironment != nullptr ? mEnvironment->GetBackBuffer() : nullptr;
    if (source == nullptr || backBuffer == nullptr)
        return false;
    source->BlitNoScale(*backBuffer, x, y, 0);
    return true;
}

bool Direct3DSurface::BlitToSurface(Surface& destination, int32_t x, int32_t y, uint32_t) {
    DirectDrawSurface* source = GetDirectDrawDeviceSurface();
    // The destination's device surface is read as a DirectDrawSurface, so a destination whose
    // device surface is of another kind would be misread; a destination without one gives false.
    auto* target = static_cast<DirectDrawSurface*>(destination.GetDeviceSurface());
    if (source == nullptr || target == nullptr)
        return false;
    source->BlitNoScale(*target, x, y, 0);
    return true;
}

bool Direct3DSurface::BlitRectToBackBuffer(const SurfaceRect& source, const SurfaceRect& destination,
                                           uint32_t) {
    DirectDrawSurface* surface = GetDirectDrawDeviceSurface();
    DirectDrawSurface* backBuffer = mEnvironment != nullptr ? mEnvironment->GetBackBuffer() : nullptr;
    if (surface == nullptr || backBuffer == nullptr)
        return false;
    surface->BlitFromRectToRect(ToRect(source), *backBuffer, ToRect(destination), 0);
    return true;
}

bool Direct3DSurface::BlitRectToSurface(Surface& destination, const SurfaceRect& source,
                                        const SurfaceRect& destinationRect, uint32_t) {
    DirectDrawSurface* surface = GetDirectDrawDeviceSurface();
    auto* target = static_cast<DirectDrawSurface*>(destination.GetDeviceSurface());
    if (surface == nullptr || target == nullptr)
        return false;
    surface->BlitFromRectToRect(ToRect(source), *target, ToRect(destinationRect), 0);
    return true;
}

bool Direct3DSurface::FillRect(const SurfaceRect& rect, const uint32_t* colour) {
    return Fill(GetDirectDrawDeviceSurface(), rect, colour);
}

bool Direct3DSurface::FillSystemRect(const SurfaceRect& rect, const uint32_t* colour) {
    // Fills the system-memory texture instead of the device surface; for surfaces from
    // CreateSurface these are the same wrapper.
    return Fill(GetSystemTexture(), rect, colour);
}
