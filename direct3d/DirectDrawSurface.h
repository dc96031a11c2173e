#pragma once

#include <cstdint>
#include <memory>

#include "direct3d/SurfaceDescription.h"
#include "foundation/Colour.h"
#include "foundation/FileName.h"
#include "platform/directx/DirectDraw.h"

class Direct3DDevice;
class GdiContext;
class Image;
class Surface;
struct MaterialRecord;

// The wrapper of every DirectDraw surface of the renderer: buffers, textures, glyphs and 2D
// images. It owns one reference of its surface. Every blit is called on the source and gives
// false without doing anything when either side has no surface.
class DirectDrawSurface {
public:
    // Key value of the software blend: pixels equal to it are not drawn.
    static constexpr uint16_t kBlendKey565 = 0xF810;
    static constexpr uint16_t kBlendKey555 = 0x7C10;
    // The transparent colour of the software path.
    static constexpr uint16_t kSoftwareKey565 = 0xF81F;
    static constexpr uint16_t kSoftwareKey555 = 0x7C1F;

    // Set by the texture loader for "softwarealpha" materials on the software rasteriser: every
    // other pixel of a converted 4-4-4-4 image becomes transparent.
    static bool sScreenDoor;

    DirectDrawSurface(Direct3DDevice* device, IDirectDraw4* directDraw);
    virtual ~DirectDrawSurface();
    DirectDrawSurface(const DirectDrawSurface&) = delete;
    DirectDrawSurface& operator=(const DirectDrawSurface&) = delete;

    void Release();
    // capabilities gain DDSCAPS_TEXTURE; a mip-map count of 1 or more makes a mip-mapped chain.
    bool CreateSurface(const DDPIXELFORMAT& format, uint32_t capabilities, uint32_t width, uint32_t height,
                       uint32_t mipMapCount);
    bool GetSurfaceDesc();
    // Locks the whole surface, restoring it once when it was lost.
    bool Lock(void** pixels, SurfaceDescription& description);
    bool Unlock();
    bool Restore();
    // A null rectangle fills the whole surface.
    bool FillRect(const RECT* rect, uint32_t value);
    // Channels 0-255 packed into this surface's pixel format; 0 for a format it cannot pack.
    uint32_t ColorToValue(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
    bool SetColorKeyValue(uint32_t value);
    bool SetColorKeyColor(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
    bool SetColorKey(const Colour& colour);
    // A GDI memory context whose bitmaps take this surface's pixel format; null without a surface
    // or when its context cannot be had. The caller deletes it with DeleteDC.
    GdiContext* CreateCompatibleDC();

    // --- Blits: this surface is the source ---
    bool BlitNoScaleNoClip(DirectDrawSurface& destination, int32_t x, int32_t y);
    bool BlitNoScaleNoClipFromRect(const RECT& sourceRect, DirectDrawSurface& destination, int32_t x,
                                   int32_t y);
    bool BlitNoScale(DirectDrawSurface& destination, int32_t x, int32_t y, uint32_t noTearing);
    bool BlitNoScaleFromRect(const RECT& sourceRect, DirectDrawSurface& destination, int32_t x, int32_t y,
                             uint32_t noTearing);
    bool Blit(DirectDrawSurface& destination, uint32_t noTearing);
    bool BlitFromRect(const RECT& sourceRect, DirectDrawSurface& destination, uint32_t noTearing);
    bool BlitToRect(DirectDrawSurface& destination, const RECT& destRect, uint32_t noTearing);
    bool BlitFromRectToRect(const RECT& sourceRect, DirectDrawSurface& destination, const RECT& destRect,
                            uint32_t noTearing);
    // BltFast with the source cut to what fits right of x and below y.
    bool BlitFastClip(DirectDrawSurface& destination, int32_t x, int32_t y, const RECT* sourceRect);
    // Restores both surfaces after a lost-surface failure. Always false: the blit was not done.
    bool HandleBlitError(const char* name, HRESULT result, DirectDrawSurface& destination);
    // Software blend of 16-bit pixels; the area must lie strictly inside the destination.
    bool BlitFromRectBlended(DirectDrawSurface& destination, int32_t x, int32_t y, int32_t percent);
    bool BlitFromRectBlended(DirectDrawSurface& destination, const RECT& sourceRect, int32_t x, int32_t y,
                             int32_t percent);
    // Rewrites a 16-bit surface through the renderer's gamma table, unless the gamma is 1.
    void ApplyGamma();

    // --- Pixel conversion ---
    // Makes (with create set) or fills this surface from the images of the surface, level by
    // level. fitMode 1 fits the size to the device.
    bool CreateFromImages(Surface& images, const DDPIXELFORMAT& format, uint32_t capabilities,
                          uint32_t fitMode, uint32_t divisor, bool powerOfTwo, bool create,
                          const MaterialRecord* material);
    // Writes one image into one level, scaled to the level's size.
    void ConvertQVB(IDirectDrawSurface4* level, const Image& image, SurfaceDescription& description);
    // Makes this surface from rows of 3- or 4-byte pixels (alpha, blue, green, red in memory).
    bool ConvertRGBData(const uint8_t* pixels, uint32_t bytesPerPixel, uint32_t width, uint32_t height,
                        const DDPIXELFORMAT& format, uint32_t capabilities, uint32_t divisor,
                        uint32_t minWidth, uint32_t maxWidth, uint32_t minHeight, uint32_t maxHeight,
                        bool powerOfTwo, bool square);
    bool SetPaletteFromColours(const uint32_t* colours, uint32_t count, uint32_t paletteCaps);

    IDirectDrawSurface4* GetInterface() const { return mSurface; }
    const SurfaceDescription& GetDescription() const { return mDescription; }
    bool IsColorKeyed() const { return mColorKeyed != 0; }

    void* mLocked = nullptr;
    IDirectDrawSurface4* mSurface = nullptr;
    SurfaceDescription mDescription;
    Direct3DDevice* mDevice = nullptr;
    IDirectDraw4* mDirectDraw = nullptr;
    Colour mColorKey;
    uint8_t mColorKeyed = 0;
    uint32_t mMipMapCount = 0;

private:
    bool Blended(DirectDrawSurface& destination, const RECT& area, int32_t x, int32_t y, int32_t percent);
};

// The largest power of two not above n; 1 for n below 2.
uint32_t FloorPowerOfTwo(uint32_t n);
// Box-filtered reduction into a new buffer of target width x height pixels; null when the target
// is larger than the source either way, or empty.
std::unique_ptr<uint8_t[]> BoxReduce(const uint8_t* pixels, uint32_t bytesPerPixel, uint32_t sourceWidth,
                                     uint32_t sourceHeight, uint32_t targetWidth, uint32_t targetHeight);
// The index of the palette colour nearest to the colour, which it replaces.
uint32_t FindNearestPaletteEntry(const uint32_t* palette, uint32_t& colour);
// Writes the image as a qvb under the name with the extension "QVB".
bool WriteQvbFile(const FileName& fileName, Image& image);
