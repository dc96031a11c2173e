#pragma once

#include "direct3d/DirectDrawSurface.h"

class Direct3DTextureLoader;
class IDirect3DTexture2;

// A DirectDraw texture surface together with its Direct3D texture interface.
class Direct3DTexture : public DirectDrawSurface {
public:
    Direct3DTexture(Direct3DDevice* device, IDirectDraw4* directDraw);
    // The texture interface goes first, then the surface.
    ~Direct3DTexture() override;

    void ReleaseTexture();
    // Queries the texture interface of the surface; false (and nothing kept) on failure.
    bool QueryTexture();
    // IDirect3DTexture2::Load from the source. A load the device refuses gives false; any other
    // failure is reported and raises a RendererError.
    bool Load(IDirect3DTexture2* source);
    // Blits the system texture onto this one; false without one.
    bool CopySystemToVideo(DirectDrawSurface* systemTexture);

    IDirect3DTexture2* mTexture = nullptr;
    Direct3DTextureLoader* mLoader = nullptr;
};
