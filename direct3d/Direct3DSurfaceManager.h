#pragma once

#include <cstdint>

#include "renderer/SurfaceManager.h"
#include "renderer/TextureSurfaceCreator.h"

class Direct3DDevice;
class Direct3DEnvironment;
class DirectDrawSurface;
class IDirectDraw4;

// Makes the Direct3D surfaces of the renderer: surfaces of a size, and surfaces for image files
// with their material's mip-map images, animation and scrolling.
class Direct3DSurfaceManager : public SurfaceManager {
public:
    explicit Direct3DSurfaceManager(const Direct3DEnvironment& environment);

    // A system-memory surface in the back buffer's format, which is both its device surface and
    // its system-memory texture; null when DirectDraw cannot make it. The caller owns it.
    Surface* CreateSurface(uint32_t width, uint32_t height) override;
    // Null, with nothing registered, when image 0 or an extra level image cannot be loaded.
    Surface* CreateSurfaceForFile(const String& fileName, uint32_t loadFlag) override;
    void ReleaseDeviceSurface(Surface& surface) override;

private:
    const Direct3DEnvironment& mEnvironment;
};

// Makes the 2D device surface of a surface on its first use, in the back buffer's format.
class Direct3DTextureSurfaceCreator : public TextureSurfaceCreator {
public:
    bool Init(Direct3DDevice* device, IDirectDraw4* directDraw, DirectDrawSurface* templateSurface);
    void* CreateDeviceSurface(Surface* surface) override;

private:
    Direct3DDevice* mDevice = nullptr;
    IDirectDraw4* mDirectDraw = nullptr;
    DirectDrawSurface* mTemplate = nullptr;
};
