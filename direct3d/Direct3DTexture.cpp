/*
 * Wraps a DirectDraw surface with its IDirect3DTexture2 interface. QueryTexture replaces any held
 * interface with one queried from mSurface, Load copies another texture in through it, and
 * CopySystemToVideo fills this surface by blitting a system-memory texture onto it.
 */
#include "direct3d/Direct3DTexture.h"

#include "direct3d/DirectXError.h"
#include "platform/directx/DirectDraw.h"

Direct3DTexture::Direct3DTexture(Direct3DDevice* device, IDirectDraw4* directDraw)
    : DirectDrawSurface(device, directDraw) {}

Direct3DTexture::~Direct3DTexture() {
    ReleaseTexture();
}

void Direct3DTexture::ReleaseTexture() {
    if (mTexture != nullptr)
        mTexture->Release();
    mTexture = nullptr;
}

bool Direct3DTexture::QueryTexture() {
    // Released first, so a failed query leaves mTexture null, not the old interface.
    ReleaseTexture();
    if (mSurface == nullptr)
        return false;
    void* out = nullptr;
    const HRESULT result = mSurface->QueryInterface(IID_IDirect3DTexture2, &out);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "Unable to QueryInterface() for texture", result);
        return false;
    }
    mTexture = static_cast<IDirect3DTexture2*>(out);
    return true;
}

bool Direct3DTexture::Load(IDirect3DTexture2* source) {
    if (mTexture == nullptr || source == nullptr)
        return false;
    const HRESULT result = mTexture->Load(source);
    if (SUCCEEDED(result))
        return true;
    // Only this code gives a plain false; every other failure is reported and raised, so no value
    // is returned on that path.
    if (result == D3DERR_TEXTURE_LOAD_FAILED)
        return false;
    ReportDirectXError(__FILE__, __LINE__, "Unable to Load() texture", result);
    ThrowRendererError(__LINE__, __FILE__, "Load()", result);
}

bool Direct3DTexture::CopySystemToVideo(DirectDrawSurface* systemTexture) {
    if (systemTexture == nullptr)
        return false;
    if (systemTexture->Blit(*this, 0))
        return true;
    // Blit gives only a bool, so DDERR_GENERIC stands as the reported code.
    ReportDirectXError(__FILE__, __LINE__, "Direct3DTexture::CopySystemToVideo() failed.\n", DDERR_GENERIC);
    return false;
}
