#pragma once

#include <cstdint>

#include "renderer/Surface.h"

class Direct3DEnvironment;
class DirectDrawSurface;

// The renderer's texture and 2D image with its DirectDraw surfaces: the device surface for 2D
// drawing, the system-memory texture and the texture of each pool, all owned.
class Direct3DSurface : public Surface {
public:
    explicit Direct3DSurface(const Direct3DEnvironment* environment);
    ~Direct3DSurface() override;

    // The drawing slots give true even when DirectDraw fails; without a device surface there is
    // nothing to draw and they give false.
    bool BlitToBackBuffer(int32_t x, int32_t y, uint32_t unused) override;
    bool BlitToSurface(Surface& destination, int32_t x, int32_t y, uint32_t unused) override;
    bool BlitRectToBackBuffer(const SurfaceRect& source, const SurfaceRect& destination,
                              uint32_t unused) override;
    bool BlitRectToSurface(Surface& destination, const SurfaceRect& source,
                           const SurfaceRect& destinationRect, uint32_t unused) override;
    bool FillRect(const SurfaceRect& rect, const uint32_t* colour) override;
    bool FillSystemRect(const SurfaceRect& rect, const uint32_t* colour) override;
    bool SpareOperationA() override { return false; }
    bool SpareOperationB() override { return false; }

    DirectDrawSurface* GetDirectDrawDeviceSurface();
    DirectDrawSurface* GetSystemTexture() const { return static_cast<DirectDrawSurface*>(mSystemCopy); }

    // Deletes the device surface (when it is not the system-memory texture), then the
    // system-memory texture, clearing both.
    void ReleaseDeviceSurfaces();

private:
    const Direct3DEnvironment* mEnvironment;
};
