/*
 * Builds and frees a surface's textures for the Direct3D texture cache. Init records the device
 * and DirectDraw, enumerates the texture formats and splits the reported texture memory over one
 * or two pools. CreateSystemCopy then builds the system-memory texture in a format chosen for the
 * surface's material, CreateTexture makes the pool's texture from that copy's description, and
 * Upload blits the copy into it level by level. mFreeMemory is the per-pool budget these calls
 * share: CreateTexture charges the measured drop in device memory to it, Evict credits it back,
 * and Release evicts and then drops the system copy.
 */
#include "direct3d/Direct3DTextureLoader.h"

#include <algorithm>
#include <memory>

#include "direct3d/Direct3DEnumeration.h"
#include "direct3d/Direct3DEnvironment.h"
#include "direct3d/Direct3DTexture.h"
#include "direct3d/DirectXError.h"
#include "foundation/LogStream.h"
#include "platform/directx/DirectDraw.h"
#include "renderer/MaterialRecord.h"
#include "renderer/Renderer.h"
#include "renderer/Surface.h"

namespace {

// Fields a video texture description carries: the copy of the system description keeps its size,
// format and caps, but its mip count and texture stage are stated anew.
constexpr uint32_t kVideoTextureFlags =
    DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT | DDSD_TEXTURESTAGE;

// Null when there is no renderer or no material under the surface's name; callers then treat the
// flags as zero.
const MaterialRecord* MaterialOf(const Surface& surface) {
    return gRenderer != nullptr ? gRenderer->FindMaterial(surface.GetName()) : nullptr;
}

// Null when the pool slot is empty or holds a surface that is not a Direct3DTexture.
Direct3DTexture* TextureOf(Surface& surface, uint32_t pool) {
    return dynamic_cast<Direct3DTexture*>(static_cast<DirectDrawSurface*>(surface.mTexture[pool]));
}

DirectDrawSurface* SystemTextureOf(const Surface& surface) {
    return static_cast<DirectDrawSurface*>(surface.mSystemCopy);
}

// Deletes the system-memory texture, which may double as the 2D device surface.
void DeleteSystemTexture(Surface& surface) {
    // A surface made by CreateTextureSurface uses one object for both, so the device pointer is
    // cleared before the object is deleted.
    if (surface.mDeviceSurface == surface.mSystemCopy)
        surface.mDeviceSurface = nullptr;
    delete SystemTextureOf(surface);
    surface.mSystemCopy = nullptr;
}

// Compares the red, green, blue and alpha bit counts and nothing else of the two formats.
bool SameChannelDepths(DirectDrawSurface& a, DirectDrawSurface& b) {
    SurfaceDescription& x = a.mDescription;
    SurfaceDescription& y = b.mDescription;
    return x.GetRedBits() == y.GetRedBits() && x.GetGreenBits() == y.GetGreenBits() &&
           x.GetBlueBits() == y.GetBlueBits() && x.GetAlphaBits() == y.GetAlphaBits();
}

} // namespace

Direct3DTextureLoader::Direct3DTextureLoader() = default;

bool Direct3DTextureLoader::IsHardware() const {
    return mDevice != nullptr && mDevice->mHardware != 0;
}

bool Direct3DTextureLoader::UsesSoftwareRasteriser() const {
    return gRenderer != nullptr && gRenderer->UsesSoftwareRasteriser();
}

bool Direct3DTextureLoader::Init(Direct3DDevice* device, IDirectDraw4* directDraw) {
    mDevice = device;
    mDirectDraw = directDraw;
    const bool separate =
        device != nullptr && (device->mDescription.dwDevCaps & D3DDEVCAPS_SEPARATETEXTUREMEMORIES) != 0;
    // Two pools only when the device keeps separate texture memories; CreateTexture then selects
    // one through the texture stage.
    mPoolCount = separate ? 2 : 1;
    // Emptied first so a repeated Init does not add the formats to the old list; if enumeration
    // fails the list stays empty and Init still returns true.
    mTextureFormats.SetSize(0);
    if (device != nullptr && device->mDevice != nullptr) {
        const HRESULT result =
            device->mDevice->EnumTextureFormats(EnumTextureFormatCallback, &mTextureFormats);
        if (FAILED(result))
            ReportDirectXError(__FILE__, __LINE__, "Enumeration of texture formats failed.", result);
    }
    MeasureMemory();
    return true;
}

void Direct3DTextureLoader::MeasureMemory() {
    mNextPool = 0;
    uint32_t total = 0;
    uint32_t free = 0;
    QueryMemory(total, free);
    // Pools beyond the count get zero total and free memory, so CreateTexture refuses them for any
    // surface with measured bytes. Example: total 8,000,000 and free 6,000,000 over 2 pools give
    // each pool 4,000,000 total and 3,000,000 free.
    const uint32_t pools = std::clamp<uint32_t>(mPoolCount, 1, kMaxPools);
    for (uint32_t p = 0; p < kMaxPools; ++p) {
        mTotalMemory[p] = p < pools ? total / pools : 0;
        mFreeMemory[p] = p < pools ? free / pools : 0;
    }
}

const SurfaceDescription* Direct3DTextureLoader::FindTextureFormat(const TextureFormatRequest& request) {
    return ::FindTextureFormat(mTextureFormats, request);
}

bool Direct3DTextureLoader::QueryMemory(uint32_t& total, uint32_t& free) {
    // Both outputs are zero on every failing path, so a caller that ignores the result reads zero.
    total = 0;
    free = 0;
    if (mDirectDraw == nullptr)
        return false;
    DDSCAPS2 caps;
    caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY;
    const HRESULT result = mDirectDraw->GetAvailableVidMem(&caps, &total, &free);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "GetAvailableVidMem() failed", result);
        total = 0;
        free = 0;
        return false;
    }
    return true;
}

bool Direct3DTextureLoader::CreateSystemCopy(Surface* surface) {
    if (surface == nullptr || mDirectDraw == nullptr)
        return false;
    const MaterialRecord* material = MaterialOf(*surface);
    const uint32_t flags = material != nullptr ? material->mFlags : 0;
    auto texture = std::make_unique<Direct3DTexture>(mDevice, mDirectDraw);
    texture->mLoader = this;

    TextureFormatRequest request;
    // An alpha format is asked for only on a hardware device with an alpha-blended material; a
    // negative alpha bit count becomes 0.
    if ((flags & MaterialRecord::kAlphaBlend) != 0 && IsHardware()) {
        request.mAlpha = 1;
        request.mAlphaBitCount = static_cast<uint32_t>(std::max(material->mAlphaBits, 0));
    }
    const bool softwareRasteriser = UsesSoftwareRasteriser() && !IsHardware();
    // A static shared by every surface and rewritten on each call, so it holds the setting of the
    // surface built last.
    DirectDrawSurface::sScreenDoor = softwareRasteriser && (flags & MaterialRecord::kSoftwareAlpha) != 0 &&
                                     (flags & MaterialRecord::kAlphaBlend) != 0;
    DDPIXELFORMAT format;
    if (softwareRasteriser) {
        // On the software rasteriser textures take the back buffer's pixel format; without an
        // environment or a back buffer nothing is built.
        DirectDrawSurface* backBuffer = mEnvironment != nullptr ? mEnvironment->GetBackBuffer() : nullptr;
        if (backBuffer == nullptr)
            return false;
        format = backBuffer->GetDescription().mDesc.ddpfPixelFormat;
    } else {
        const SurfaceDescription* found = FindTextureFormat(request);
        if (found == nullptr)
            return false;
        format = found->mDesc.ddpfPixelFormat;
    }

    // The old system texture is dropped only after a format is found, so the early returns above
    // keep it.
    DeleteSystemTexture(*surface);
    // Each image is fetched before the build, and the pixels are released after it whether or not
    // it succeeded.
    for (uint32_t i = 0; i < surface->GetImageCount(); ++i)
        surface->GetImage(i);
    // A zero factor counts as 1. Example: mSizeDivisor 0 and mDownscale 2 give a divisor of 2.
    const uint32_t divisor = std::max(mSizeDivisor, 1u) * std::max(surface->mDownscale, 1u);
    const bool made =
        texture->CreateFromImages(*surface, format, DDSCAPS_SYSTEMMEMORY, 1, divisor, true, true, material);
    surface->ReleaseImagePixels();
    // A texture that could not be built or queried is not kept: the next use tries again.
    if (!made || !texture->GetSurfaceDesc() || !texture->QueryTexture())
        return false;
    // The surface takes the built texture's size, which the divisor may have made smaller than the
    // images.
    surface->mWidth = texture->GetDescription().mDesc.dwWidth;
    surface->mHeight = texture->GetDescription().mDesc.dwHeight;
    surface->mSystemCopy = texture.release();
    return true;
}

bool Direct3DTextureLoader::CreateTexture(uint32_t poolIndex, Surface* surface) {
    // A pool that already holds a texture for this surface is not rebuilt.
    if (surface == nullptr || poolIndex >= kMaxPools || mDirectDraw == nullptr ||
        surface->mTexture[poolIndex] != nullptr)
        return false;
    DirectDrawSurface* system = SystemTextureOf(*surface);
    // mTextureBytes is what the surface's texture took last time; it is zero after Release, so the
    // first build passes this test.
    if (system == nullptr || system->mSurface == nullptr || mFreeMemory[poolIndex] < surface->mTextureBytes)
        return false;
    const MaterialRecord* material = MaterialOf(*surface);

    SurfaceDescription description = system->GetDescription();
    DDSURFACEDESC2& desc = description.mDesc;
    desc.dwFlags = kVideoTextureFlags;
    // The pool index is the texture stage, which picks the texture memory on devices with separate
    // memories.
    desc.dwTextureStage = poolIndex;
    uint32_t levels = 1;
    // Mip levels only for mipmapped materials with a level count. Example: 8 requested over a
    // 5-level system texture give 5; over a single-level system texture, 1.
    if (material != nullptr && (material->mFlags & MaterialRecord::kMipmap) != 0 &&
        material->mMipLevelCount > 0) {
        // The chain cannot be deeper than the system texture it is copied from.
        levels =
            std::min(static_cast<uint32_t>(material->mMipLevelCount), std::max(system->mMipMapCount, 1u));
    }
    desc.dwMipMapCount = levels;
    // Video memory on hardware devices, system memory otherwise.
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX |
                          (IsHardware() ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);

    auto texture = std::make_unique<Direct3DTexture>(mDevice, mDirectDraw);
    texture->mLoader = this;
    uint32_t total = 0;
    uint32_t freeBefore = 0;
    // The free video memory is read before and after creation, and its drop is what the pool is
    // charged.
    QueryMemory(total, freeBefore);
    const HRESULT result = mDirectDraw->CreateSurface(&desc, &texture->mSurface, nullptr);
    if (FAILED(result)) {
        texture->mSurface = nullptr;
        Log() << "Surface = " << surface->GetName().Text();
        Log().Emit();
        return false;
    }
    uint32_t freeAfter = 0;
    QueryMemory(total, freeAfter);
    // Example: 3,000,000 free before and 2,737,856 after give 262,144; no drop gives 0.
    const uint32_t used = freeBefore > freeAfter ? freeBefore - freeAfter : 0;
    if (material != nullptr && (material->mFlags & MaterialRecord::kColourKey) != 0)
        texture->SetColorKey(material->mColourKey);
    // A texture that fails the query is destroyed by its unique_ptr and the slot stays empty.
    if (!texture->QueryTexture())
        return false;
    texture->GetSurfaceDesc();
    surface->mTexture[poolIndex] = texture.release();
    surface->mTextureBytes = used;
    // The charge never takes the pool's free memory below zero.
    mFreeMemory[poolIndex] -= std::min(used, mFreeMemory[poolIndex]);
    return true;
}

bool Direct3DTextureLoader::Upload(uint32_t poolIndex, Surface* source, Surface* target) {
    if (source == nullptr || target == nullptr || poolIndex >= kMaxPools)
        return false;
    DirectDrawSurface* system = SystemTextureOf(*source);
    Direct3DTexture* texture = TextureOf(*target, poolIndex);
    if (system == nullptr || system->mSurface == nullptr || texture == nullptr ||
        texture->mSurface == nullptr)
        return false;
    // Null rectangles copy the whole top level.
    const HRESULT result = texture->mSurface->Blt(nullptr, system->mSurface, nullptr, DDBLT_WAIT, nullptr);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "Direct3DTextureLoader::CopyToVideo()", result);
        return false;
    }
    // A single-level system texture has nothing more to copy.
    if (system->mMipMapCount <= 1)
        return true;

    DDSCAPS2 caps;
    caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
    IDirectDrawSurface4* from = system->mSurface;
    IDirectDrawSurface4* to = texture->mSurface;
    // The extra references balance the loop's Release of the current level from the first pass on,
    // since each GetAttachedSurface returns the next level with its own reference.
    from->AddRef();
    to->AddRef();
    uint32_t width = texture->GetDescription().mDesc.dwWidth;
    uint32_t height = texture->GetDescription().mDesc.dwHeight;
    bool ok = true;
    for (uint32_t level = 1;; ++level) {
        IDirectDrawSurface4* nextFrom = nullptr;
        IDirectDrawSurface4* nextTo = nullptr;
        // If the source has no next level the target is not asked, so nextTo stays null; the loop
        // ends when either chain runs out.
        const bool both = SUCCEEDED(from->GetAttachedSurface(&caps, &nextFrom)) &&
                          SUCCEEDED(to->GetAttachedSurface(&caps, &nextTo));
        from->Release();
        to->Release();
        from = nextFrom;
        to = nextTo;
        if (!both)
            break;
        // Each level halves, not below 1. Example: 256 by 4 gives 128 by 2, then 64 by 1, then 32
        // by 1.
        width = std::max(width / 2, 1u);
        height = std::max(height / 2, 1u);
        // The destination rectangle is this level's size and the source rectangle is null, so the
        // whole source level is stretched into it.
        const RECT rect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
        if (FAILED(to->Blt(&rect, from, nullptr, DDBLT_WAIT, nullptr))) {
            Log() << "##### Unable to blit mip-map level " << level << " for surface.\n";
            Log().Emit();
            ok = false;
            break;
        }
    }
    // Releases whatever level each walk stopped at: the next level after a chain ran out, or the
    // current one after a failed blit.
    if (from != nullptr)
        from->Release();
    if (to != nullptr)
        to->Release();
    return ok;
}

Surface* Direct3DTextureLoader::FindReusable(Surface* surface, TexturePool& pool, uint8_t setFlag) {
    if (surface == nullptr)
        return nullptr;
    // A category outside 0 to kCount, or a surface with no system texture, finds nothing.
    const int32_t category = surface->GetTextureCategory(setFlag);
    DirectDrawSurface* system = SystemTextureOf(*surface);
    if (category < 0 || category >= texturecategory::kCount || system == nullptr)
        return nullptr;
    const uint32_t p = pool.mIndex;
    // Walks the category list from its last entry back through this pool's previous links,
    // returning the first other surface that holds a texture in this pool and has matching channel
    // depths.
    for (Surface* other = pool.mLists[category].mLast; other != nullptr; other = other->mCachePrevious[p]) {
        DirectDrawSurface* otherSystem = SystemTextureOf(*other);
        if (other == surface || other->mTexture[p] == nullptr || otherSystem == nullptr)
            continue;
        if (SameChannelDepths(*system, *otherSystem))
            return other;
    }
    return nullptr;
}

bool Direct3DTextureLoader::Evict(Surface* surface, TexturePool& pool) {
    if (surface == nullptr)
        return false;
    const uint32_t p = pool.mIndex;
    // The surface leaves the pool's lists even when it has no texture to free.
    Unlink(pool, surface);
    auto* texture = static_cast<DirectDrawSurface*>(surface->mTexture[p]);
    if (texture == nullptr)
        return false;
    delete texture;
    surface->mTexture[p] = nullptr;
    // The bytes come back capped at the pool's total; a successful device query then replaces the
    // figure.
    mFreeMemory[p] = std::min(mFreeMemory[p] + surface->mTextureBytes, mTotalMemory[p]);
    // What the device reports is shared by the pools alike, as MeasureMemory shares it.
    uint32_t total = 0;
    uint32_t free = 0;
    if (QueryMemory(total, free))
        mFreeMemory[p] = free / std::clamp<uint32_t>(mPoolCount, 1, kMaxPools);
    return true;
}

bool Direct3DTextureLoader::Release(Surface* surface, TexturePool& pool) {
    if (surface == nullptr)
        return false;
    // Evict's result is ignored, so a surface with no pool texture still loses its system copy.
    Evict(surface, pool);
    // False when there was no system copy to free.
    if (surface->mSystemCopy == nullptr)
        return false;
    DeleteSystemTexture(*surface);
    // The next system texture may be of another size: its use is measured afresh.
    surface->mTextureBytes = 0;
    return true;
}
