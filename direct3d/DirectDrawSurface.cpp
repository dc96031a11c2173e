/*
 * Implements the DirectDraw surface wrapper: texture creation, locking, fills, colour keys, GDI
 * contexts, hardware blits and two software passes over 16-bit pixels. Code that needs a size or
 * format first refreshes mDescription through GetSurfaceDesc, so it reads the live surface. A lost
 * surface is handled in three ways: Lock and FillRect restore and retry once, the Blt blits other
 * than BlitNoScale restore both sides through HandleBlitError without retrying, and BlitNoScale
 * and the BltFast blits only report. Once SetColorKeyValue succeeds, every hardware blit from this
 * surface adds source keying.
 */
#include "direct3d/DirectDrawSurface.h"

#include <algorithm>
#include <cmath>

#include "direct3d/DirectXError.h"
#include "foundation/LogStream.h"
#include "platform/present/Gdi.h"
#include "renderer/Renderer.h"

namespace {

// Adds DDBLT_DDFX and the no-tear effect only when noTearing is exactly 1; callers pass fx to Blt
// only when that flag is set, so any other value blits with no effect structure.
DDBLTFX NoTearing(uint32_t noTearing, uint32_t& flags) {
    DDBLTFX fx;
    if (noTearing == 1) {
        fx.dwSize = DDBLTFX::kSize;
        fx.dwDDFX = DDBLTFX_NOTEARING;
        flags |= DDBLT_DDFX;
    }
    return fx;
}

// Scales a 0-1 channel to 0-255 with rounding, then clamps: 0.5 gives 128 (127.5 rounded away from
// zero), 1.2 gives 255 and -0.1 gives 0.
uint8_t ToByte(float component) {
    const long value = std::lround(component * 255.0f);
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

} // namespace

bool DirectDrawSurface::sScreenDoor = false;

DirectDrawSurface::DirectDrawSurface(Direct3DDevice* device, IDirectDraw4* directDraw)
    : mDevice(device), mDirectDraw(directDraw) {}

// Gives back the owned surface reference; mDevice and mDirectDraw are not released here.
DirectDrawSurface::~DirectDrawSurface() {
    Release();
}

void DirectDrawSurface::Release() {
    if (mSurface != nullptr)
        mSurface->Release();
    mSurface = nullptr;
    // The lock pointer is cleared too, since that memory belonged to the surface just released.
    mLocked = nullptr;
}

bool DirectDrawSurface::CreateSurface(const DDPIXELFORMAT& format, uint32_t capabilities, uint32_t width,
                                      uint32_t height, uint32_t mipMapCount) {
    if (mDirectDraw == nullptr)
        return false;
    SurfaceDescription description;
    description.mDesc.ddpfPixelFormat = format;
    description.mDesc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    // DDSCAPS_TEXTURE is always added, so every surface made here is a texture whatever the caller
    // passes.
    description.mDesc.ddsCaps.dwCaps = capabilities | DDSCAPS_TEXTURE;
    description.mDesc.dwHeight = height;
    description.mDesc.dwWidth = width;
    // The count is not named in the flags, so DirectDraw makes the whole chain.
    if (mipMapCount >= 1) {
        description.mDesc.dwMipMapCount = mipMapCount;
        description.mDesc.ddsCaps.dwCaps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    } else {
        description.mDesc.dwMipMapCount = 1;
    }
    // The old surface is released first, so a failed create leaves the wrapper with no surface at
    // all.
    Release();
    const HRESULT result = mDirectDraw->CreateSurface(&description.mDesc, &mSurface, nullptr);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "DirectDrawSurface::CreateSurface()", result);
        mSurface = nullptr;
        return false;
    }
    // Fills mDescription and mMipMapCount from the new surface; a failure here is reported, but
    // the create still returns true.
    GetSurfaceDesc();
    return true;
}

bool DirectDrawSurface::GetSurfaceDesc() {
    // Reset first, so a missing or failing surface leaves a reset description rather than the
    // previous one.
    mDescription.Reset();
    if (mSurface == nullptr)
        return false;
    const HRESULT result = mSurface->GetSurfaceDesc(&mDescription.mDesc);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "DirectDrawSurface::GetSurfaceDesc()", result);
        return false;
    }
    mMipMapCount = mDescription.mDesc.dwMipMapCount;
    return true;
}

bool DirectDrawSurface::Lock(void** pixels, SurfaceDescription& description) {
    description.Reset();
    if (mSurface == nullptr)
        return false;
    // DDLOCK_WAIT waits while the surface is busy; the null rectangle locks all of it.
    HRESULT result = mSurface->Lock(nullptr, &description.mDesc, DDLOCK_WAIT, nullptr);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "DirectDrawSurface::Lock()", result);
        // Only a lost surface is retried; any other error fails at once.
        if (result != DDERR_SURFACELOST)
            return false;
        if (!Restore()) {
            ReportDirectXError(__FILE__, __LINE__, "DirectDrawSurface::Lock() failed twice.", result);
            return false;
        }
        // Reset again so the retry starts from a fresh description, just as the first try did.
        description.Reset();
        result = mSurface->Lock(nullptr, &description.mDesc, DDLOCK_WAIT, nullptr);
        if (FAILED(result)) {
            ReportDirectXError(__FILE__, __LINE__, "DirectDrawSurface::Lock() failed after Restore()",
                               result);
            return false;
        }
    }
    // mLocked keeps the pixel pointer until Unlock or Release; pixels may be null when only the
    // description is wanted.
    mLocked = description.mDesc.lpSurface;
    if (pixels != nullptr)
        *pixels = mLocked;
    return true;
}

bool DirectDrawSurface::Unlock() {
    if (mSurface == nullptr)
        return false;
    const HRESULT result = mSurface->Unlock(nullptr);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "DirectDrawSurface::Unlock()", result);
        return false;
    }
    // Only a successful unlock clears mLocked.
    mLocked = nullptr;
    return true;
}

bool DirectDrawSurface::Restore() {
    if (mSurface == nullptr)
        return false;
    const HRESULT result = mSurface->Restore();
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "DirectDrawSurface::Restore()", result);
        return false;
    }
    return true;
}

bool DirectDrawSurface::FillRect(const RECT* rect, uint32_t value) {
    if (mSurface == nullptr)
        return false;
    DDBLTFX fx;
    fx.dwSize = DDBLTFX::kSize;
    fx.dwFillColor = value;
    // DDBLT_COLORFILL writes dwFillColor as a raw pixel, so value must already be in the surface's
    // format, as ColorToValue gives it.
    const uint32_t flags = DDBLT_COLORFILL | DDBLT_DDFX | DDBLT_WAIT;
    HRESULT result = mSurface->Blt(rect, nullptr, nullptr, flags, &fx);
    if (SUCCEEDED(result))
        return true;
    // A lost surface is restored and the fill is tried once more; the report below covers both
    // another error and a failed retry, with the last result.
    if (result == DDERR_SURFACELOST && Restore()) {
        result = mSurface->Blt(rect, nullptr, nullptr, flags, &fx);
        if (SUCCEEDED(result))
            return true;
    }
    ReportDirectXError(__FILE__, __LINE__, "DirectDrawSurface::FillRect failed twice", result);
    return false;
}

uint32_t DirectDrawSurface::ColorToValue(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    // The description is refreshed and analysed on each call, so the packing follows the surface's
    // current format.
    if (!GetSurfaceDesc())
        return 0;
    SurfaceDescription& d = mDescription;
    d.Analyse();
    switch (d.mRGBBitCount) {
    case 8:
        // Fixed packing from the top bits: red's top 3 go to bits 5-7, green's top 3 to bits 2-4
        // and blue's top 2 to bits 0-1; white 255,255,255 gives 0xE0 + 0x1C + 3 = 0xFF. Alpha is
        // ignored.
        return (red & 0xE0) + ((green >> 3) & 0x1C) + (blue >> 6);
    case 24:
        // No masks are read and alpha is ignored: red, green and blue go to bytes 2, 1 and 0.
        return (red << 16) | (green << 8) | blue;
    case 16: {
        // A channel without a mask has no scale and contributes nothing.
        const auto part = [](uint32_t value, uint32_t scale, uint32_t shift) {
            return scale == 0 ? 0u : (value / scale) << shift;
        };
        // Each channel is divided by its scale and shifted into place; for example, a scale of 8
        // and a shift of 11 turn red 200 into 25 << 11 = 51200.
        uint32_t value = part(red, d.mRedScale, d.mRedShift) + part(green, d.mGreenScale, d.mGreenShift) +
                         part(blue, d.mBlueScale, d.mBlueShift);
        // Alpha is added only when the format has an alpha mask.
        if (d.mDesc.ddpfPixelFormat.dwRGBAlphaBitMask != 0)
            value += part(alpha, d.mAlphaScale, d.mAlphaShift);
        return value;
    }
    default:
        // Any other depth, 32 included, logs and gives 0.
        Log() << "ColorToValue() : Unknown bit depth (" << d.mRGBBitCount << ")" << '\n';
        Log().Emit();
        return 0;
    }
}

bool DirectDrawSurface::SetColorKeyValue(uint32_t value) {
    if (mSurface == nullptr)
        return false;
    // Both ends of the key range hold the same value, so only that exact pixel value is
    // transparent.
    const DDCOLORKEY key{value, value};
    const HRESULT result = mSurface->SetColorKey(DDCKEY_SRCBLT, &key);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "DirectDrawSurface::SetColorKeyValue()", result);
        return false;
    }
    // Set only on success; every hardware blit from this surface reads it to add source keying.
    mColorKeyed = 1;
    return true;
}

bool DirectDrawSurface::SetColorKeyColor(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    // A format ColorToValue cannot pack gives 0, which is then set as the key like any other
    // value.
    if (!SetColorKeyValue(ColorToValue(red, green, blue, alpha))) {
        Log() << "DirectDrawSurface::SetColorKeyColor" << '\n';
        Log().Emit();
        return false;
    }
    // mColorKey keeps the same key as 0-1 floats; red 255 is stored as 1.0.
    mColorKey = Colour(static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                       static_cast<float>(blue) / 255.0f, static_cast<float>(alpha) / 255.0f);
    return true;
}

bool DirectDrawSurface::SetColorKey(const Colour& colour) {
    return SetColorKeyColor(ToByte(colour.r), ToByte(colour.g), ToByte(colour.b), ToByte(colour.a));
}

GdiContext* DirectDrawSurface::CreateCompatibleDC() {
    if (mSurface == nullptr)
        return nullptr;
    HDC surfaceDc = nullptr;
    const HRESULT result = mSurface->GetDC(&surfaceDc);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "DirectDrawSurface::CreateCompatibleDC()", result);
        return nullptr;
    }
    // The surface's own DC is only used to make the compatible context and is released before
    // returning.
    GdiContext* context = ::CreateCompatibleDC(surfaceDc);
    mSurface->ReleaseDC(surfaceDc);
    return context;
}

bool DirectDrawSurface::BlitNoScaleNoClip(DirectDrawSurface& destination, int32_t x, int32_t y) {
    if (mSurface == nullptr || destination.mSurface == nullptr)
        return false;
    const uint32_t flags = DDBLTFAST_WAIT | (mColorKeyed ? DDBLTFAST_SRCCOLORKEY : 0);
    // Copies the whole source unscaled with its top-left at x,y, with no clipping and no retry on
    // a lost surface.
    const HRESULT result = destination.mSurface->BltFast(x, y, mSurface, nullptr, flags);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "DirectDrawSurface::BlitNoScaleNoClip()", result);
        return false;
    }
    return true;
}

bool DirectDrawSurface::BlitNoScaleNoClipFromRect(const RECT& sourceRect, DirectDrawSurface& destination,
                                                  int32_t x, int32_t y) {
    if (mSurface == nullptr || destination.mSurface == nullptr)
        return false;
    const uint32_t flags = DDBLTFAST_WAIT | (mColorKeyed ? DDBLTFAST_SRCCOLORKEY : 0);
    const HRESULT result = destination.mSurface->BltFast(x, y, mSurface, &sourceRect, flags);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "DirectDrawSurface::BlitNoScaleNoClipFromRect()", result);
        return false;
    }
    return true;
}

bool DirectDrawSurface::BlitNoScale(DirectDrawSurface& destination, int32_t x, int32_t y,
                                    uint32_t noTearing) {
    if (mSurface == nullptr || destination.mSurface == nullptr)
        return false;
    // The refreshed size places the source's current size at x,y: a 64x32 source at 10,5 goes to
    // (10,5)-(74,37).
    GetSurfaceDesc();
    const RECT rect{x, y, x + static_cast<int32_t>(mDescription.mDesc.dwWidth),
                    y + static_cast<int32_t>(mDescription.mDesc.dwHeight)};
    uint32_t flags = DDBLT_WAIT | (mColorKeyed ? DDBLT_KEYSRC : 0);
    const DDBLTFX fx = NoTearing(noTearing, flags);
    const HRESULT result =
        destination.mSurface->Blt(&rect, mSurface, nullptr, flags, (flags & DDBLT_DDFX) != 0 ? &fx : nullptr);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "DirectDrawSurface::BlitNoScale()", result);
        Log() << "\tRectangle = "
              << "(" << rect.left << ", " << rect.top << ") - (" << rect.right << ", " << rect.bottom << ")"
              << '\n';
        Log().Emit();
        return false;
    }
    return true;
}

bool DirectDrawSurface::BlitNoScaleFromRect(const RECT& sourceRect, DirectDrawSurface& destination, int32_t x,
                                            int32_t y, uint32_t noTearing) {
    if (mSurface == nullptr || destination.mSurface == nullptr)
        return false;
    // The destination keeps the source rectangle's size, so nothing is stretched: source
    // (16,0)-(48,32) at 100,50 becomes (100,50)-(132,82).
    const RECT rect{x, y, x + (sourceRect.right - sourceRect.left), y + (sourceRect.bottom - sourceRect.top)};
    uint32_t flags = DDBLT_WAIT | (mColorKeyed ? DDBLT_KEYSRC : 0);
    const DDBLTFX fx = NoTearing(noTearing, flags);
    const HRESULT result = destination.mSurface->Blt(&rect, mSurface, &sourceRect, flags,
                                                     (flags & DDBLT_DDFX) != 0 ? &fx : nullptr);
    if (FAILED(result))
        return HandleBlitError("DirectDrawSurface::BlitNoScaleFromRect()", result, destination);
    return true;
}

bool DirectDrawSurface::Blit(DirectDrawSurface& destination, uint32_t noTearing) {
    if (mSurface == nullptr || destination.mSurface == nullptr)
        return false;
    uint32_t flags = DDBLT_WAIT | (mColorKeyed ? DDBLT_KEYSRC : 0);
    const DDBLTFX fx = NoTearing(noTearing, flags);
    // Null rectangles on both sides stretch the whole source over the whole destination.
    const HRESULT result = destination.mSurface->Blt(nullptr, mSurface, nullptr, flags,
                                                     (flags & DDBLT_DDFX) != 0 ? &fx : nullptr);
    if (FAILED(result))
        return HandleBlitError("DirectDrawSurface::Blit()", result, destination);
    return true;
}

bool DirectDrawSurface::BlitFromRect(const RECT& sourceRect, DirectDrawSurface& destination,
                                     uint32_t noTearing) {
    if (mSurface == nullptr || destination.mSurface == nullptr)
        return false;
    uint32_t flags = DDBLT_WAIT | (mColorKeyed ? DDBLT_KEYSRC : 0);
    const DDBLTFX fx = NoTearing(noTearing, flags);
    // The null destination rectangle stretches the chosen source area over the whole destination.
    const HRESULT result = destination.mSurface->Blt(nullptr, mSurface, &sourceRect, flags,
                                                     (flags & DDBLT_DDFX) != 0 ? &fx : nullptr);
    if (FAILED(result))
        return HandleBlitError("DirectDrawSurface::BlitFromRect()", result, destination);
    return true;
}

bool DirectDrawSurface::BlitToRect(DirectDrawSurface& destination, const RECT& destRect, uint32_t noTearing) {
    if (mSurface == nullptr || destination.mSurface == nullptr)
        return false;
    uint32_t flags = DDBLT_WAIT | (mColorKeyed ? DDBLT_KEYSRC : 0);
    const DDBLTFX fx = NoTearing(noTearing, flags);
    // The whole source is stretched into destRect.
    const HRESULT result = destination.mSurface->Blt(&destRect, mSurface, nullptr, flags,
                                                     (flags & DDBLT_DDFX) != 0 ? &fx : nullptr);
    if (FAILED(result)) {
        Log() << "\t\tDestination Rectangle = "
              << "( " << destRect.left << ", " << destRect.top << " ) - "
              << "( " << destRect.right << ", " << destRect.bottom << " )" << '\n';
        Log().Emit();
        return HandleBlitError("DirectDrawSurface::BlitToRect()", result, destination);
    }
    return true;
}

bool DirectDrawSurface::BlitFromRectToRect(const RECT& sourceRect, DirectDrawSurface& destination,
                                           const RECT& destRect, uint32_t noTearing) {
    if (mSurface == nullptr || destination.mSurface == nullptr)
        return false;
    uint32_t flags = DDBLT_WAIT | (mColorKeyed ? DDBLT_KEYSRC : 0);
    const DDBLTFX fx = NoTearing(noTearing, flags);
    const HRESULT result = destination.mSurface->Blt(&destRect, mSurface, &sourceRect, flags,
                                                     (flags & DDBLT_DDFX) != 0 ? &fx : nullptr);
    if (FAILED(result))
        return HandleBlitError("DirectDrawSurface::BlitFromRectToRect()", result, destination);
    return true;
}

bool DirectDrawSurface::BlitFastClip(DirectDrawSurface& destination, int32_t x, int32_t y,
                                     const RECT* sourceRect) {
    if (mSurface == nullptr || destination.mSurface == nullptr)
        return false;
    // Both descriptions are refreshed: the source's for the default rectangle, the destination's
    // for the clip sizes.
    GetSurfaceDesc();
    destination.GetSurfaceDesc();
    RECT rect = sourceRect != nullptr ? *sourceRect
                                      : RECT{0, 0, static_cast<int32_t>(mDescription.mDesc.dwWidth),
                                             static_cast<int32_t>(mDescription.mDesc.dwHeight)};
    // An area with no positive right or bottom has nothing to copy and counts as success.
    if (rect.right <= 0 || rect.bottom <= 0)
        return true;
    const int64_t width = destination.mDescription.mDesc.dwWidth;
    const int64_t height = destination.mDescription.mDesc.dwHeight;
    // Sums are taken in 64 bits so that x plus the width cannot overflow. Example: a destination
    // 640 wide, x 600 and source 0-100 give 700 > 640, so right becomes 640 - 600 + 0 = 40. At x
    // 700 the floor of left + 1 keeps one column, and x is pulled back to 639.
    if (int64_t{x} + (int64_t{rect.right} - rect.left) > width) {
        rect.right = static_cast<int32_t>(std::max<int64_t>(width - x + rect.left, int64_t{rect.left} + 1));
        x = static_cast<int32_t>(std::min<int64_t>(x, width - 1));
    }
    // Rows are cut the same way, but y is pulled back to height - 1 only when it lies at or past
    // the bottom.
    if (int64_t{y} + (int64_t{rect.bottom} - rect.top) > height) {
        rect.bottom = static_cast<int32_t>(std::max<int64_t>(height - y + rect.top, int64_t{rect.top} + 1));
        if (y >= height)
            y = static_cast<int32_t>(height - 1);
    }
    const uint32_t flags = DDBLTFAST_WAIT | (mColorKeyed ? DDBLTFAST_SRCCOLORKEY : 0);
    const HRESULT result = destination.mSurface->BltFast(x, y, mSurface, &rect, flags);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "DirectDrawSurface::BlitFastClip()", result);
        Log() << "\tPosition = (" << x << ", " << y << ")" << '\n';
        Log().Emit();
        return false;
    }
    return true;
}

bool DirectDrawSurface::HandleBlitError(const char* name, HRESULT result, DirectDrawSurface& destination) {
    ReportDirectXError(__FILE__, __LINE__, name, result);
    if (result != DDERR_SURFACELOST)
        return false;
    // The destination is restored before the source; a failure of either ends the sequence with
    // its own log line.
    if (!destination.Restore()) {
        Log() << "DirectDrawSurface::HandleBlitError - destinationSurface.Restore() failed." << '\n';
        Log().Emit();
        return false;
    }
    if (!Restore()) {
        Log() << "DirectDrawSurface::HandleBlitError - Restore() failed." << '\n';
        Log().Emit();
        return false;
    }
    // The surfaces are back, but the blit was not repeated.
    return false;
}

bool DirectDrawSurface::BlitFromRectBlended(DirectDrawSurface& destination, int32_t x, int32_t y,
                                            int32_t percent) {
    if (mSurface == nullptr || destination.mSurface == nullptr)
        return false;
    // The whole source, at its refreshed size, is the area to blend.
    GetSurfaceDesc();
    const RECT whole{0, 0, static_cast<int32_t>(mDescription.mDesc.dwWidth),
                     static_cast<int32_t>(mDescription.mDesc.dwHeight)};
    return Blended(destination, whole, x, y, percent);
}

bool DirectDrawSurface::BlitFromRectBlended(DirectDrawSurface& destination, const RECT& sourceRect, int32_t x,
                                            int32_t y, int32_t percent) {
    if (mSurface == nullptr || destination.mSurface == nullptr)
        return false;
    // Refreshed here because Blended reads this surface's size and bit count from mDescription
    // without refreshing it.
    GetSurfaceDesc();
    return Blended(destination, sourceRect, x, y, percent);
}

bool DirectDrawSurface::Blended(DirectDrawSurface& destination, const RECT& area, int32_t x, int32_t y,
                                int32_t percent) {
    // Only the destination is refreshed here; both callers have already refreshed the source.
    destination.GetSurfaceDesc();
    const int64_t width = int64_t{area.right} - area.left;
    const int64_t height = int64_t{area.bottom} - area.top;
    const int64_t destWidth = destination.mDescription.mDesc.dwWidth;
    const int64_t destHeight = destination.mDescription.mDesc.dwHeight;
    // Both sides are read as 16-bit pixels, and neither may be left: the area must lie inside the
    // source and strictly inside the destination.
    const bool fits = x >= 0 && y >= 0 && x + width < destWidth && y + height < destHeight && width >= 0 &&
                      height >= 0 && area.left >= 0 && area.top >= 0 &&
                      area.right <= static_cast<int64_t>(mDescription.mDesc.dwWidth) &&
                      area.bottom <= static_cast<int64_t>(mDescription.mDesc.dwHeight) &&
                      mDescription.mDesc.ddpfPixelFormat.dwRGBBitCount == 16 &&
                      destination.mDescription.mDesc.ddpfPixelFormat.dwRGBBitCount == 16;
    // Example: with a 640-wide destination, x 600 and width 40 sum to 640, which is not below 640,
    // so the call fails; width 39 passes.
    if (!fits) {
        Log() << "Surface: BlitFromRectBlended failed due to surface being clipped" << '\n';
        Log().Emit();
        Log() << "Surface: postion = " << x << ", " << y << '\n';
        Log().Emit();
        Log() << "Surface: our size = " << mDescription.mDesc.dwWidth << ", " << mDescription.mDesc.dwHeight
              << '\n';
        Log().Emit();
        Log() << "Surface: our rect = "
              << "(" << area.left << ", " << area.top << ") - (" << area.right << ", " << area.bottom << ")"
              << '\n';
        Log().Emit();
        Log() << "Surface: destination size is " << destWidth << ", " << destHeight << '\n';
        Log().Emit();
        return false;
    }
    SurfaceDescription sourceDesc;
    SurfaceDescription destDesc;
    void* sourceBits = nullptr;
    void* destBits = nullptr;
    // The source is locked first; when the destination then fails to lock, the source is unlocked
    // again so no lock is left behind.
    if (!Lock(&sourceBits, sourceDesc))
        return false;
    if (!destination.Lock(&destBits, destDesc)) {
        Unlock();
        return false;
    }
    destDesc.Analyse();
    // A red shift of 11 is read as 5-6-5 and anything else as 5-5-5; source pixels are unpacked
    // with the same layout, as only the destination is analysed.
    const bool is565 = destDesc.mRedShift == 11;
    const uint32_t greenMask = is565 ? 63 : 31;
    const uint32_t redShift = is565 ? 11 : 10;
    const uint16_t key = is565 ? kBlendKey565 : kBlendKey555;
    // percent becomes a weight out of 256: 50 gives a = 128 and b = 128, while 100 gives a = 256
    // and b = 0, a plain copy of the pixels that are not the key.
    const int32_t a = percent * 256 / 100;
    const int32_t b = 256 - a;
    const auto blend = [&](uint16_t s, uint16_t d) {
        const auto channel = [&](uint32_t shift, uint32_t mask) {
            // Each channel is mixed as (s*a + d*b) >> 8 and masked back into place; at 75 percent,
            // a = 192, so red 31 over red 0 gives 5952 >> 8 = 23.
            const int32_t value = (static_cast<int32_t>((s >> shift) & mask) * a +
                                   static_cast<int32_t>((d >> shift) & mask) * b) >>
                                  8;
            return (static_cast<uint32_t>(value) & mask) << shift;
        };
        return static_cast<uint16_t>(channel(redShift, 31) | channel(5, greenMask) | channel(0, 31));
    };
    // Two pixels at a time: an odd last column is left alone.
    const int64_t pairs = width / 2;
    for (int64_t row = 0; row < height; ++row) {
        // Rows are found by pitch in bytes, then pixels in 16-bit steps, starting at
        // area.top,area.left in the source and y,x in the destination.
        const auto* src = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(sourceBits) +
                                                            (area.top + row) * sourceDesc.mDesc.lPitch) +
                          area.left;
        auto* dst =
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(destBits) + (y + row) * destDesc.mDesc.lPitch) +
            x;
        for (int64_t pair = 0; pair < pairs; ++pair) {
            const uint16_t s0 = src[2 * pair];
            const uint16_t s1 = src[2 * pair + 1];
            // Source pixels equal to the key are skipped, so the destination pixel stays as it
            // was.
            if (s0 != key)
                dst[2 * pair] = blend(s0, dst[2 * pair]);
            if (s1 != key)
                dst[2 * pair + 1] = blend(s1, dst[2 * pair + 1]);
        }
    }
    // Unlocked in the reverse order of locking.
    destination.Unlock();
    Unlock();
    return true;
}

void DirectDrawSurface::ApplyGamma() {
    // With no renderer, or a gamma of exactly 1, the surface is left alone without being locked.
    if (gRenderer == nullptr || gRenderer->GetGamma() == 1.0f)
        return;
    SurfaceDescription description;
    void* bits = nullptr;
    if (!Lock(&bits, description))
        return;
    description.Analyse();
    // Only non-palettised 16-bit surfaces with a scale for each colour channel are rewritten; any
    // other surface is just locked and unlocked.
    if (!description.mPalettised && description.mRGBBitCount == 16 && description.mRedScale != 0 &&
        description.mGreenScale != 0 && description.mBlueScale != 0) {
        const uint8_t* table = gRenderer->GetGammaTable();
        const DDPIXELFORMAT& f = description.mDesc.ddpfPixelFormat;
        const SurfaceDescription& d = description;
        // Packed as ColorToValue packs a 16-bit pixel.
        const auto pack = [&d, &f](uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
            uint32_t value = ((r / d.mRedScale) << d.mRedShift) + ((g / d.mGreenScale) << d.mGreenShift) +
                             ((b / d.mBlueScale) << d.mBlueShift);
            if (f.dwRGBAlphaBitMask != 0 && d.mAlphaScale != 0)
                value += (a / d.mAlphaScale) << d.mAlphaShift;
            return static_cast<uint16_t>(value);
        };
        // Rows step by lPitch, which can be wider than the width times two bytes.
        for (uint32_t y = 0; y < d.mDesc.dwHeight; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(bits) + y * d.mDesc.lPitch);
            for (uint32_t x = 0; x < d.mDesc.dwWidth; ++x) {
                const uint32_t p = row[x];
                // Each channel is unpacked to 0-255 by masking, shifting down and multiplying by
                // its scale, then capped at 255 so it can index the table; with a scale of 8, a
                // 5-bit value of 31 gives 248.
                const uint32_t r = std::min(((p & f.dwRBitMask) >> d.mRedShift) * d.mRedScale, 255u);
                const uint32_t g = std::min(((p & f.dwGBitMask) >> d.mGreenShift) * d.mGreenScale, 255u);
                const uint32_t b = std::min(((p & f.dwBBitMask) >> d.mBlueShift) * d.mBlueScale, 255u);
                // Alpha skips the gamma table and the cap, and pack puts it back as it was.
                const uint32_t a = ((p & f.dwRGBAlphaBitMask) >> d.mAlphaShift) * d.mAlphaScale;
                row[x] = pack(table[r], table[g], table[b], a);
            }
        }
    }
    Unlock();
}
