// Filling DirectDraw surfaces from the renderer's images and from RGB data.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "direct3d/Direct3DEnumeration.h"
#include "direct3d/DirectDrawSurface.h"
#include "direct3d/DirectXError.h"
#include "foundation/LogStream.h"
#include "renderer/Image.h"
#include "renderer/MaterialRecord.h"
#include "renderer/Renderer.h"
#include "renderer/Surface.h"

namespace {

// One converted level: rows of the destination start pitch bytes apart; the source is read
// densely, sourceWidth pixels a row. Only the part both cover is written.
struct Rows {
    uint8_t* dest;
    int32_t pitch;
    uint32_t width;
    uint32_t height;
    const uint16_t* source;
    uint32_t sourceWidth;

    // Computed in 64 bits so y times a large pitch cannot overflow 32 bits; the source row uses
    // size_t for the same reason.
    uint16_t* DestRow(uint32_t y) const { return reinterpret_cast<uint16_t*>(dest + int64_t{y} * pitch); }
    const uint16_t* SourceRow(uint32_t y) const { return source + size_t{y} * sourceWidth; }
};

// Applies convert to each covered pixel, row by row; the column and row are passed so a converter
// can vary by position, as the screen-door masks do.
template <class Convert>
void ConvertRows(const Rows& rows, Convert convert) {
    for (uint32_t y = 0; y < rows.height; ++y) {
        uint16_t* out = rows.DestRow(y);
        const uint16_t* in = rows.SourceRow(y);
        for (uint32_t x = 0; x < rows.width; ++x)
            out[x] = convert(in[x], x, y);
    }
}

void CopyPixels16(const Rows& rows) {
    // When destination rows are packed with no padding and the widths agree, the level is one
    // contiguous block: 64 pixels wide with pitch 128 copies 64 × height × 2 bytes at once.
    // Otherwise each row is copied alone, skipping the pitch padding.
    if (rows.pitch == static_cast<int32_t>(2 * rows.width) && rows.width == rows.sourceWidth) {
        std::memcpy(rows.dest, rows.source, size_t{rows.width} * rows.height * 2);
        return;
    }
    for (uint32_t y = 0; y < rows.height; ++y)
        std::memcpy(rows.DestRow(y), rows.SourceRow(y), size_t{rows.width} * 2);
}

// Keeps the four bits of red, green and blue and puts each at the top of its 565 field, leaving
// the low bits zero and dropping alpha: 0xFF00, opaque pure red, gives 0xF000, red 30 of 31.
uint16_t From4444To565(uint16_t p) {
    return static_cast<uint16_t>((((p >> 8) & 0xF) << 12) | (((p >> 4) & 0xF) << 7) | ((p & 0xF) << 1));
}
// The 555 counterpart: red goes to bits 14-11, green to 9-6, blue to 4-1, and bit 15 stays clear.
uint16_t From4444To555(uint16_t p) {
    return static_cast<uint16_t>((((p >> 8) & 0xF) << 11) | (((p >> 4) & 0xF) << 6) | ((p & 0xF) << 1));
}
// Moves red and green down one bit; the 0x7FE0 mask then drops green's lowest bit so each field
// has five bits. 0xFFFF gives 0x7FFF.
uint16_t From565To555(uint16_t p) {
    return static_cast<uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x1F));
}
uint16_t From565To4444(uint16_t p) {
    // Keeps the top four bits of each 565 field as the 4444 red, green and blue; the alpha nibble
    // is left zero for the caller to set.
    return static_cast<uint16_t>((((p >> 12) & 0xF) << 8) | (((p >> 7) & 0xF) << 4) | ((p >> 1) & 0xF));
}

void Argb4444To565(const Rows& rows) {
    ConvertRows(rows, [](uint16_t p, uint32_t, uint32_t) { return From4444To565(p); });
}
void Argb4444To555(const Rows& rows) {
    ConvertRows(rows, [](uint16_t p, uint32_t, uint32_t) { return From4444To555(p); });
}
void Rgb565To555(const Rows& rows) {
    ConvertRows(rows, [](uint16_t p, uint32_t, uint32_t) { return From565To555(p); });
}
// Every pixel gets alpha bit 15 except those equal to the key, compared in their 565 form before
// conversion.
void Rgb565To1555Keyed(const Rows& rows, uint16_t key) {
    ConvertRows(rows, [key](uint16_t p, uint32_t, uint32_t) {
        return static_cast<uint16_t>(From565To555(p) | (p != key ? 0x8000 : 0));
    });
}
// No key: alpha is forced to 0xF, fully opaque.
void Rgb565To4444(const Rows& rows) {
    ConvertRows(rows, [](uint16_t p, uint32_t, uint32_t) {
        return static_cast<uint16_t>(From565To4444(p) | 0xF000);
    });
}
// Pixels equal to the key get alpha 0, all others alpha 0xF.
void Rgb565To4444Keyed(const Rows& rows, uint16_t key) {
    ConvertRows(rows, [key](uint16_t p, uint32_t, uint32_t) {
        return static_cast<uint16_t>(From565To4444(p) | (p != key ? 0xF000 : 0));
    });
}
// A pixel with a zero alpha nibble becomes the software key colour. With screenDoor set, each
// pixel whose x + y is odd becomes the key as well, whatever its alpha, giving a checkerboard:
// (1,0) and (0,1) are keyed, (0,0) and (1,1) converted.
void Argb4444To565Masked(const Rows& rows, bool screenDoor) {
    ConvertRows(rows, [screenDoor](uint16_t p, uint32_t x, uint32_t y) {
        if ((p >> 12) == 0 || (screenDoor && (x + y) % 2 == 1))
            return DirectDrawSurface::kSoftwareKey565;
        return From4444To565(p);
    });
}
// The 555 counterpart of the masked 565 conversion, using the 555 software key.
void Argb4444To555Masked(const Rows& rows, bool screenDoor) {
    ConvertRows(rows, [screenDoor](uint16_t p, uint32_t x, uint32_t y) {
        if ((p >> 12) == 0 || (screenDoor && (x + y) % 2 == 1))
            return DirectDrawSurface::kSoftwareKey555;
        return From4444To555(p);
    });
}

// Only an image of exactly four bits per channel, alpha included, takes the 4444 paths in
// ConvertQVB.
bool Is4444(const Image& image) {
    return image.GetRedBits() == 4 && image.GetGreenBits() == 4 && image.GetBlueBits() == 4 &&
           image.GetAlphaBits() == 4;
}

uint32_t KeyByte(float component) {
    const long value = std::lround(component * 255.0f);
    return static_cast<uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// The index of the highest set bit: 256 gives 8, 300 gives 8, and both 0 and 1 give 0.
uint32_t FloorLog2(uint32_t n) {
    return n == 0 ? 0 : static_cast<uint32_t>(std::bit_width(n)) - 1;
}

} // namespace

// The largest power of two not above n, with 1 for 0 and 1: 300 gives 256, 64 stays 64.
uint32_t FloorPowerOfTwo(uint32_t n) {
    return n < 2 ? 1 : std::bit_floor(n);
}

// Shrinks a dense pixel block by averaging: each target pixel takes the mean of the block of
// source pixels dealt to it. Null for null input, a zero size or bytesPerPixel, any target side
// larger than the source, so it never enlarges, or a failed allocation of the zero-filled buffer.
std::unique_ptr<uint8_t[]> BoxReduce(const uint8_t* pixels, uint32_t bytesPerPixel, uint32_t sourceWidth,
                                     uint32_t sourceHeight, uint32_t targetWidth, uint32_t targetHeight) {
    if (pixels == nullptr || targetWidth > sourceWidth || targetHeight > sourceHeight || targetWidth == 0 ||
        targetHeight == 0 || bytesPerPixel == 0)
        return nullptr;
    const uint64_t size = uint64_t{targetWidth} * targetHeight * bytesPerPixel;
    std::unique_ptr<uint8_t[]> target(new (std::nothrow) uint8_t[size]());
    if (!target)
        return nullptr;
    // Source rows and columns are dealt to target rows and columns by an error accumulator.
    uint32_t sourceRow = 0;
    // Each target row adds sourceHeight and takes one source row per targetHeight it can remove.
    // For 5 rows into 2: the first takes rows 0-1 (5 to 3 to 1), the second rows 2-4 (6 to 4 to 2
    // to 0), so every source row is used exactly once and blocks differ by at most one row.
    uint32_t rowAccumulator = 0;
    for (uint32_t ty = 0; ty < targetHeight; ++ty) {
        rowAccumulator += sourceHeight;
        const uint32_t firstRow = sourceRow;
        while (rowAccumulator >= targetHeight) {
            rowAccumulator -= targetHeight;
            ++sourceRow;
        }
        const uint32_t rows = sourceRow - firstRow;
        uint32_t sourceColumn = 0;
        uint32_t columnAccumulator = 0;
        // Columns are dealt the same way within each target row, the accumulator restarting at
        // zero for every row.
        for (uint32_t tx = 0; tx < targetWidth; ++tx) {
            columnAccumulator += sourceWidth;
            const uint32_t firstColumn = sourceColumn;
            while (columnAccumulator >= targetWidth) {
                columnAccumulator -= targetWidth;
                ++sourceColumn;
            }
            const uint32_t columns = sourceColumn - firstColumn;
            const uint32_t count = columns * rows;
            if (count == 0)
                continue;
            uint8_t* out = target.get() + (uint64_t{ty} * targetWidth + tx) * bytesPerPixel;
            for (uint32_t sy = firstRow; sy < sourceRow; ++sy) {
                for (uint32_t sx = firstColumn; sx < sourceColumn; ++sx) {
                    const uint8_t* in = pixels + (uint64_t{sy} * sourceWidth + sx) * bytesPerPixel;
                    // Each sample is divided by the block count before it is added, so the byte
                    // sum cannot pass 255: samples 10 and 20 in a block of 2 give 5 + 10 = 15.
                    for (uint32_t b = 0; b < bytesPerPixel; ++b)
                        out[b] = static_cast<uint8_t>(out[b] + in[b] / count);
                }
            }
        }
    }
    return target;
}

// Fits the first image to the chosen size, creates the surface when create is set, and fills the
// top level and each attached mip level. False for an empty set, a zero size, an image without
// pixels, a failed creation or no surface; true once the top level has been attempted, even if
// fewer mip levels were filled.
bool DirectDrawSurface::CreateFromImages(Surface& images, const DDPIXELFORMAT& format, uint32_t capabilities,
                                         uint32_t fitMode, uint32_t divisor, bool powerOfTwo, bool create,
                                         const MaterialRecord* material) {
    if (images.GetImageCount() == 0)
        return false;
    const Image& first = images.GetImage(0);
    // A material marked as not subsampled keeps the full image size whatever divisor is asked for.
    if (material != nullptr && (material->mFlags & MaterialRecord::kNoSubsample) != 0)
        divisor = 1;
    if (divisor == 0)
        divisor = 1;
    uint32_t width = first.GetWidth() / divisor;
    uint32_t height = first.GetHeight() / divisor;

    // Only fit mode 1 adjusts the size; any other mode keeps the divided size, which can be zero
    // for an image narrower than the divisor and is then rejected below.
    if (fitMode == 1) {
        if (powerOfTwo) {
            width = FloorPowerOfTwo(width);
            height = FloorPowerOfTwo(height);
        }
        if (mDevice != nullptr) {
            const D3DDEVICEDESC& device = mDevice->mDescription;
            // On a square-only device both sides take the smaller: 256 × 64 becomes 64 × 64. The
            // minimum clamps below, at least 8 on each side, run after this.
            if ((device.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0 && width != height)
                width = height = std::min(width, height);
            // A device that names no maximum sets no upper limit.
            width = std::max(width, std::max(device.dwMinTextureWidth, 8u));
            if (device.dwMaxTextureWidth > 0)
                width = std::min(width, device.dwMaxTextureWidth);
            height = std::max(height, std::max(device.dwMinTextureHeight, 8u));
            if (device.dwMaxTextureHeight > 0)
                height = std::min(height, device.dwMaxTextureHeight);
        }
    }
    if (width == 0 || height == 0 || first.GetPixels() == nullptr)
        return false;

    Image fitted;
    const Image* top = &first;
    if (width != first.GetWidth() || height != first.GetHeight()) {
        first.Scale(fitted, width, height, false, Colour());
        top = &fitted;
    }

    if (create) {
        // The mip level count comes from the material, a negative count taken as 0; without the
        // mipmap flag 0 is passed to CreateSurface.
        const bool mipmapped = material != nullptr && (material->mFlags & MaterialRecord::kMipmap) != 0;
        const uint32_t count = mipmapped ? static_cast<uint32_t>(std::max(material->mMipLevelCount, 0)) : 0;
        if (!CreateSurface(format, capabilities, width, height, count))
            return false;
        GetSurfaceDesc();
    }
    // Without create the surface already held is refilled; with neither there is nothing to fill.
    if (mSurface == nullptr)
        return false;
    // The key is set before any level is filled, since ConvertQVB reads mColorKeyed and mColorKey
    // for each level.
    if (material != nullptr && (material->mFlags & MaterialRecord::kColourKey) != 0)
        SetColorKey(material->mColourKey);

    uint32_t levels = 1;
    // A level count above 1 is capped by the floor log2 of each side: 256 × 64 with 9 levels gives
    // min(9, 8, 6) = 6.
    if (mMipMapCount > 1)
        levels = std::min({mMipMapCount, FloorLog2(width), FloorLog2(height)});
    levels = std::max(levels, 1u);

    SurfaceDescription description;
    ConvertQVB(mSurface, *top, description);
    IDirectDrawSurface4* level = mSurface;
    // The extra reference makes the loop uniform: each pass releases the level it leaves,
    // GetAttachedSurface having added a reference to the next, and the last level is released
    // after the loop.
    level->AddRef();
    const DDSCAPS2 mipCaps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0};
    const uint32_t imageCount = images.GetImageCount();
    for (uint32_t l = 1; l < levels; ++l) {
        IDirectDrawSurface4* next = nullptr;
        if (FAILED(level->GetAttachedSurface(&mipCaps, &next)) || next == nullptr)
            break;
        level->Release();
        level = next;
        // Level l takes image l; when there are fewer images than levels, the last image fills the
        // rest, scaled by ConvertQVB to each level's size.
        const Image& image = images.GetImage(l < imageCount ? l : imageCount - 1);
        ConvertQVB(level, image, description);
    }
    level->Release();
    return true;
}

// Locks one surface level and writes the image into it in the level's 16-bit format. A failed lock
// is reported and ends the call; a destination that is not 16 bits is unlocked and logged.
void DirectDrawSurface::ConvertQVB(IDirectDrawSurface4* level, const Image& image,
                                   SurfaceDescription& description) {
    if (level == nullptr)
        return;
    description.Reset();
    const HRESULT result = level->Lock(nullptr, &description.mDesc, 0, nullptr);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__,
                           "DirectDrawSurface::ConvertQVB() : Lock failed while converting QVB.", result);
        return;
    }
    const uint32_t levelWidth = description.mDesc.dwWidth;
    const uint32_t levelHeight = description.mDesc.dwHeight;
    Image scaled;
    const Image* source = &image;
    // The image is scaled to the size the lock reports, so mip levels smaller than their image are
    // filled from a matching copy.
    if (image.GetWidth() != levelWidth || image.GetHeight() != levelHeight) {
        image.Scale(scaled, levelWidth, levelHeight, false, Colour());
        source = &scaled;
    }
    const bool image4444 = Is4444(image);
    uint16_t key = 0;
    // The key is packed in the source image's format so it can be compared with raw source pixels:
    // for a 565 source, key (1, 0, 1) gives 31 << 11 | 0 | 31 = 0xF81F.
    if (mColorKeyed) {
        const uint32_t r = KeyByte(mColorKey.r), g = KeyByte(mColorKey.g), b = KeyByte(mColorKey.b),
                       a = KeyByte(mColorKey.a);
        key = image4444 ? static_cast<uint16_t>((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4))
                        : static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    }
    description.Analyse();
    if (description.mRGBBitCount != 16) {
        level->Unlock(nullptr);
        Log() << "DirectDrawSurface::ConvertQVB() : Unknown pixel desc." << '\n';
        Log().Emit();
        return;
    }
    if (source->GetPixels() == nullptr) {
        level->Unlock(nullptr);
        return;
    }
    // An image that could not be brought to the level's size fills what it covers.
    const Rows rows{static_cast<uint8_t*>(description.mDesc.lpSurface),
                    description.mDesc.lPitch,
                    std::min(levelWidth, source->GetWidth()),
                    std::min(levelHeight, source->GetHeight()),
                    source->GetPixels(),
                    source->GetWidth()};
    // A destination counts as 4444 only when alpha, red, green and blue start at bits 12, 8, 4 and
    // 0.
    const bool dest4444 = description.mAlphaShift == 12 && description.mRedShift == 8 &&
                          description.mGreenShift == 4 && description.mBlueShift == 0;
    const uint32_t redShift = description.mRedShift;
    // Without a renderer the hardware paths are taken.
    const bool hardware = gRenderer == nullptr || gRenderer->IsHardware();
    const bool keyed = mColorKeyed != 0;
    // A 4444 image on hardware is copied into a 4444 level, or has its alpha dropped for 565 (red
    // at bit 11) and otherwise 555. In software it goes through the masked conversions, where
    // transparency becomes the software key.
    if (image4444) {
        if (hardware) {
            if (dest4444)
                CopyPixels16(rows);
            else if (redShift == 11)
                Argb4444To565(rows);
            else
                Argb4444To555(rows);
        } else if (!dest4444) {
            if (redShift == 11)
                Argb4444To565Masked(rows, sScreenDoor);
            else
                Argb4444To555Masked(rows, sScreenDoor);
        }
    } else if (redShift == 10) {
        if (keyed && description.mAlphaBits == 1)
            Rgb565To1555Keyed(rows, key);
        else
            Rgb565To555(rows);
    } else if (redShift == 8) {
        // Red at bit 8 means a 4444 destination; alpha comes from the key or is made opaque.
        if (keyed)
            Rgb565To4444Keyed(rows, key);
        else
            Rgb565To4444(rows);
    } else {
        // Any other 16-bit layout, 565 included, takes the source pixels unchanged.
        CopyPixels16(rows);
    }
    level->Unlock(nullptr);
}

// Builds a new surface from 3- or 4-byte pixels. The size is divided, optionally floored to powers
// of two and squared, then clamped to the limits, where 0 means no limit: 300 × 200 with divisor
// 1, powerOfTwo and square gives 256 × 128, then 128 × 128, reached through BoxReduce.
bool DirectDrawSurface::ConvertRGBData(const uint8_t* pixels, uint32_t bytesPerPixel, uint32_t width,
                                       uint32_t height, const DDPIXELFORMAT& format, uint32_t capabilities,
                                       uint32_t divisor, uint32_t minWidth, uint32_t maxWidth,
                                       uint32_t minHeight, uint32_t maxHeight, bool powerOfTwo, bool square) {
    if (pixels == nullptr || (bytesPerPixel != 3 && bytesPerPixel != 4))
        return false;
    if (divisor == 0)
        divisor = 1;
    uint32_t w = width / divisor;
    uint32_t h = height / divisor;
    if (powerOfTwo) {
        w = FloorPowerOfTwo(w);
        h = FloorPowerOfTwo(h);
    }
    if (square && w != h)
        w = h = std::min(w, h);
    if (minWidth > 0)
        w = std::max(w, minWidth);
    if (maxWidth > 0)
        w = std::min(w, maxWidth);
    if (minHeight > 0)
        h = std::max(h, minHeight);
    if (maxHeight > 0)
        h = std::min(h, maxHeight);

    std::unique_ptr<uint8_t[]> reduced;
    const uint8_t* source = pixels;
    if (w != width || h != height) {
        // Never enlarged: a size beyond the source stops the conversion.
        reduced = BoxReduce(pixels, bytesPerPixel, width, height, w, h);
        if (!reduced)
            return false;
        source = reduced.get();
    }
    if (!CreateSurface(format, capabilities, w, h, 0))
        return false;
    SurfaceDescription description;
    // A failed lock releases the surface just created before reporting, and the call fails.
    if (FAILED(mSurface->Lock(nullptr, &description.mDesc, 0, nullptr))) {
        Release();
        ReportDirectXError(__FILE__, __LINE__,
                           "DirectDrawSurface::ConvertRGBData() : Lock failed while converting RGB data.", 0);
        return false;
    }
    description.Analyse();
    const uint32_t bits = description.mDesc.ddpfPixelFormat.dwRGBBitCount;
    // Only 8-, 16-, 24- and 32-bit formats are written; any other unlocks, releases the surface
    // and fails.
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        mSurface->Unlock(nullptr);
        Release();
        Log() << "Unknown pixel format (loadtex)." << '\n';
        Log().Emit();
        return false;
    }
    const uint32_t outBytes = bits / 8;
    // Alpha is written only when the source has an alpha byte and the destination an alpha mask.
    const bool hasAlpha = bytesPerPixel == 4 && description.mDesc.ddpfPixelFormat.dwRGBAlphaBitMask != 0;
    // Each byte is divided by the channel's scale from the analysed description and shifted into
    // its place; a channel with scale 0 contributes nothing.
    const auto channel = [](uint32_t value, uint32_t scale, uint32_t shift) {
        return scale == 0 ? 0u : (value / scale) << shift;
    };
    auto* out = static_cast<uint8_t*>(description.mDesc.lpSurface);
    const uint32_t outWidth = std::min(w, description.mDesc.dwWidth);
    const uint32_t outHeight = std::min(h, description.mDesc.dwHeight);
    for (uint32_t y = 0; y < outHeight; ++y) {
        // The source is dense at the reduced width w, while output rows advance by the lock's
        // pitch and stop at the smaller of the asked and reported sizes.
        const uint8_t* in = source + size_t{y} * w * bytesPerPixel;
        uint8_t* row = out + int64_t{y} * description.mDesc.lPitch;
        for (uint32_t x = 0; x < outWidth; ++x, in += bytesPerPixel) {
            // A 4-byte source pixel is alpha followed by blue, green and red; a 3-byte pixel is
            // blue, green and red.
            const uint8_t* bgr = bytesPerPixel == 4 ? in + 1 : in;
            uint32_t value = channel(bgr[2], description.mRedScale, description.mRedShift) |
                             channel(bgr[1], description.mGreenScale, description.mGreenShift) |
                             channel(bgr[0], description.mBlueScale, description.mBlueShift);
            if (hasAlpha)
                value |= channel(in[0], description.mAlphaScale, description.mAlphaShift);
            // Only the first outBytes bytes of value are stored, which on a little-endian host are
            // its low bytes holding the packed channels.
            std::memcpy(row + size_t{x} * outBytes, &value, outBytes);
        }
    }
    mSurface->Unlock(nullptr);
    return true;
}

// Finds the closest of exactly 256 entries by the sum of absolute differences of the three low
// bytes, ignoring the top byte: 0x102030 against 0x112233 scores 1 + 2 + 3 = 6. Ties keep the
// lower index, an exact match stops the search, and colour is replaced by the chosen entry.
uint32_t FindNearestPaletteEntry(const uint32_t* palette, uint32_t& colour) {
    uint32_t best = 0;
    uint32_t bestDistance = UINT32_MAX;
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t distance = 0;
        for (uint32_t shift = 0; shift < 24; shift += 8) {
            const int32_t a = static_cast<int32_t>((palette[i] >> shift) & 0xFF);
            const int32_t b = static_cast<int32_t>((colour >> shift) & 0xFF);
            distance += static_cast<uint32_t>(std::abs(a - b));
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0)
                break;
        }
    }
    colour = palette[best];
    return best;
}

bool DirectDrawSurface::SetPaletteFromColours(const uint32_t* colours, uint32_t count, uint32_t paletteCaps) {
    if (mSurface == nullptr || mDirectDraw == nullptr || colours == nullptr)
        return false;
    PALETTEENTRY entries[256];
    // Colours are read as 0x00RRGGBB into red, green and blue with flags 0; entries from count up
    // to 256 are black with flag byte 0x80, and colours past the 256th are ignored.
    for (uint32_t i = 0; i < 256; ++i) {
        if (i < count) {
            entries[i] = {static_cast<uint8_t>(colours[i] >> 16), static_cast<uint8_t>(colours[i] >> 8),
                          static_cast<uint8_t>(colours[i]), 0};
        } else {
            entries[i] = {0, 0, 0, 0x80};
        }
    }
    IDirectDrawPalette* palette = nullptr;
    HRESULT result = mDirectDraw->CreatePalette(paletteCaps | DDPCAPS_8BIT, entries, &palette, nullptr);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "Create palette failed while loading surface (loadtex).",
                           result);
        return false;
    }
    result = mSurface->SetPalette(palette);
    // The surface keeps its own reference; ours goes either way.
    palette->Release();
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "SetPalette failed while loading surface (loadtex).", result);
        return false;
    }
    return true;
}

// Writes the image under the given name with its extension set to QVB, then restores the image's
// own name whether or not the write succeeded; a failure is logged.
bool WriteQvbFile(const FileName& fileName, Image& image) {
    FileName name = fileName;
    name.SetExtension("QVB");
    const FileName previous = image.GetName();
    image.SetName(name);
    const bool written = image.WriteQvbFile();
    image.SetName(previous);
    if (!written) {
        Log() << "Cannot write [" << name << "]" << '\n';
        Log().Emit();
    }
    return written;
}
