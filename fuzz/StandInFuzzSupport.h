#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/directx/DirectDraw.h"
#include "platform/directx/StandIn.h"

namespace fuzzsupport {

// The stand-in's DirectDraw object through the interface the renderer uses; aborts without one.
inline IDirectDraw4* CreateDirectDraw4() {
    IDirectDraw* first = nullptr;
    if (DirectDrawCreate(nullptr, &first, nullptr) != DD_OK)
        std::abort();
    void* raw = nullptr;
    first->QueryInterface(IID_IDirectDraw4, &raw);
    first->Release();
    return static_cast<IDirectDraw4*>(raw);
}

// A system-memory surface, or null where the stand-in refuses it.
inline IDirectDrawSurface4* MakeSurface(IDirectDraw4* draw, uint32_t width, uint32_t height,
                                        const DDPIXELFORMAT& format, uint32_t caps) {
    DDSURFACEDESC2 desc = qvdirectx::MakeSurfaceDesc(width, height, format, caps | DDSCAPS_SYSTEMMEMORY);
    IDirectDrawSurface4* surface = nullptr;
    draw->CreateSurface(&desc, &surface, nullptr);
    return surface;
}

// Aborts when something was written into the guard bytes around the surface's pixels.
inline void CheckGuards(IDirectDrawSurface4* surface) {
    if (surface != nullptr && !qvdirectx::GuardsIntact(surface))
        std::abort();
}

} // namespace fuzzsupport
