/*
 * Builds Direct3DSurface objects for the renderer. CreateSurface makes a system-memory DirectDraw
 * surface in the back buffer's pixel format and uses that one wrapper as both device surface and
 * system copy. CreateSurfaceForFile loads image 0 and the mip-level images named by the surface's
 * material, then registers animation frames and scrolling with the global renderer.
 * Direct3DTextureSurfaceCreator, given its device and template by Init, builds a system-memory
 * device surface from a surface's images on first request.
 */
#include "direct3d/Direct3DSurfaceManager.h"

#include <memory>

#include "direct3d/Direct3DEnvironment.h"
#include "direct3d/Direct3DSurface.h"
#include "direct3d/DirectDrawSurface.h"
#include "direct3d/DirectXError.h"
#include "renderer/AnimatedSurfaceList.h"
#include "renderer/MaterialRecord.h"
#include "renderer/Renderer.h"
#include "renderer/ScrollingSurfaceList.h"
#include "renderer/TextureCache.h"
#include "renderer/TextureManager.h"

Direct3DSurfaceManager::Direct3DSurfaceManager(const Direct3DEnvironment& environment)
    : mEnvironment(environment) {}

Surface* Direct3DSurfaceManager::CreateSurface(uint32_t width, uint32_t height) {
    // Before the renderer has a back buffer there is no pixel format to copy, so nothing is made.
    DirectDrawSurface* backBuffer = mEnvironment.GetBackBuffer();
    IDirectDraw4* directDraw = mEnvironment.GetDirectDraw();
    if (backBuffer == nullptr || directDraw == nullptr)
        return nullptr;
    SurfaceDescription description;
    description.mDesc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    description.mDesc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    description.mDesc.dwWidth = width;
    description.mDesc.dwHeight = height;
    description.mDesc.ddpfPixelFormat = backBuffer->GetDescription().mDesc.ddpfPixelFormat;

    // Both objects stay in unique_ptr until success, so every early return deletes them.
    auto surface = std::make_unique<Direct3DSurface>(&mEnvironment);
    auto wrapper = std::make_unique<DirectDrawSurface>(mEnvironment.GetCurrentDevice(), directDraw);
    const HRESULT result = directDraw->CreateSurface(&description.mDesc, &wrapper->mSurface, nullptr);
    if (FAILED(result)) {
        // The out pointer is cleared before the wrapper is deleted on return.
        wrapper->mSurface = nullptr;
        ReportDirectXError(__FILE__, __LINE__, "CreateSurface() failed", result);
        return nullptr;
    }
    // The surface's size is read from the description after GetSurfaceDesc, not taken from the
    // request.
    wrapper->GetSurfaceDesc();
    surface->mWidth = wrapper->GetDescription().mDesc.dwWidth;
    surface->mHeight = wrapper->GetDescription().mDesc.dwHeight;
    // One wrapper fills both slots; ReleaseDeviceSurfaces in Direct3DSurface sees they are equal
    // and deletes it once.
    surface->mDeviceSurface = wrapper.get();
    surface->mSystemCopy = wrapper.release();
    return surface.release();
}

Surface* Direct3DSurfaceManager::CreateSurfaceForFile(const String& fileName, uint32_t loadFlag) {
    auto surface = std::make_unique<Direct3DSurface>(&mEnvironment);
    surface->SetFile(FileName(fileName));
    // The material is looked up by the name SetFile gave the surface.
    const MaterialRecord* material = FindMaterial(surface->GetName());
    const bool mipmapped = material != nullptr && (material->mFlags & MaterialRecord::kMipmap) != 0;
    // Example: a material with kMipmap and three level names gives 3, so images 1 to 3 are loaded
    // after image 0; without kMipmap or a material it is 0.
    const int32_t extraLevels = mipmapped ? material->mMipLevelNames.Count() : 0;
    if (extraLevels > 0)
        surface->GetImage(static_cast<uint32_t>(extraLevels));
    // A failed image 0 deletes the surface through the unique_ptr; nothing has been registered
    // yet.
    if (!surface->LoadImage(FileName(fileName), loadFlag))
        return nullptr;
    surface->mWidth = surface->GetImage(0).GetWidth();
    surface->mHeight = surface->GetImage(0).GetHeight();
    if (material == nullptr)
        return surface.release();

    // Every level image is loaded before the surface is registered anywhere, so a missing one
    // leaves no animation or scrolling entry pointing at a deleted surface.
    for (int32_t i = 0; i < extraLevels; ++i) {
        const String& name = material->mMipLevelNames[i];
        // Level i + 1 is loaded from level name i, with the load flag passed on as a bool.
        if (!surface->GetImage(static_cast<uint32_t>(i) + 1).Load(FileName(name), loadFlag != 0))
            return nullptr;
    }

    if ((material->mFlags & MaterialRecord::kAnimated) != 0 && gRenderer != nullptr) {
        // The surface is registered before its frames are made, so it is in the animation list
        // even if every frame fails.
        AnimatedSurface* animation = gRenderer->AddAnimatedSurface(
            surface.get(), static_cast<uint32_t>(material->mAnimationMode), material->mFrameTime);
        TextureManager* textures = gRenderer->GetTextureManager();
        TextureCache* cache = textures != nullptr ? textures->GetCache() : nullptr;
        for (const String& frameName : material->mFrameNames) {
            Surface* frame = GetSurface(frameName, loadFlag);
            // A frame that cannot be made is left out of the animation.
            if (frame == nullptr)
                continue;
            // A frame without a system copy gets one from the texture cache; with no texture
            // manager or cache it is appended without one.
            if (cache != nullptr && frame->mSystemCopy == nullptr)
                cache->CreateSystemCopy(frame);
            // If AddAnimatedSurface gives null, frames are still made but not appended.
            if (animation != nullptr)
                animation->mFrames.Append(frame);
        }
    }
    if ((material->mFlags & MaterialRecord::kScrolling) != 0 && gRenderer != nullptr) {
        if (ScrollingSurface* scrolling =
                gRenderer->AddScrollingSurface(surface.get(), static_cast<uint32_t>(material->mScrollMode))) {
            // The first and second scroll speeds become the u and v speeds.
            scrolling->mUSpeed = material->mScrollSpeed1;
            scrolling->mVSpeed = material->mScrollSpeed2;
        }
    }
    return surface.release();
}

void Direct3DSurfaceManager::ReleaseDeviceSurface(Surface& surface) {
    // Surfaces of other types are left untouched.
    if (auto* direct3d = dynamic_cast<Direct3DSurface*>(&surface))
        direct3d->ReleaseDeviceSurfaces();
}

// Stores the pointers without owning them and always gives true.
bool Direct3DTextureSurfaceCreator::Init(Direct3DDevice* device, IDirectDraw4* directDraw,
                                         DirectDrawSurface* templateSurface) {
    mDevice = device;
    mDirectDraw = directDraw;
    mTemplate = templateSurface;
    return true;
}

void* Direct3DTextureSurfaceCreator::CreateDeviceSurface(Surface* surface) {
    if (surface == nullptr)
        return nullptr;
    // A surface that already has a device surface gets it back, so repeated calls build only one.
    if (surface->mDeviceSurface != nullptr)
        return surface->mDeviceSurface;
    auto wrapper = std::make_unique<DirectDrawSurface>(mDevice, mDirectDraw);
    for (uint32_t i = 0; i < surface->GetImageCount(); ++i)
        surface->GetImage(i);
    DDPIXELFORMAT format;
    // The pixel format is taken from the template surface given to Init.
    if (mTemplate != nullptr)
        format = mTemplate->GetDescription().mDesc.ddpfPixelFormat;
    wrapper->CreateFromImages(*surface, format, DDSCAPS_SYSTEMMEMORY, 0, 1, false, true, nullptr);
    // The image pixels are released once the DirectDraw surface has been built from them.
    surface->ReleaseImagePixels();
    // The surface holds the wrapper from here on, and ReleaseDeviceSurfaces deletes it; the same
    // pointer is returned.
    surface->mDeviceSurface = wrapper.get();
    const MaterialRecord* material =
        gRenderer != nullptr ? gRenderer->FindMaterial(surface->GetName()) : nullptr;
    // Only materials with kColourKey set a colour key, using the material's key value.
    if (material != nullptr && (material->mFlags & MaterialRecord::kColourKey) != 0)
        wrapper->SetColorKey(material->mColourKey);
    return wrapper.release();
}
