#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "foundation/Colour.h"
#include "foundation/FileName.h"

class BmpImage;
class TgaImage;

// The renderer's in-memory picture: width x height 16-bit pixels, row by row, top row first, in
// one of two formats, 5-6-5 (no alpha) or 4-4-4-4 (alpha in the top nibble). Textures are made
// from images; on disk they live in the system's own qvb form, converted once from the BMP and
// TGA sources of the data tree.
//
// qvb file, little-endian: version (u32, 1; 0 for the older form), width, height (u32); in
// version 0 only a legacy flag (u32) and, when it is non-zero, a block of 1025 + width x height
// + 1 bytes that is skipped; the four bit counts (u32 red, green, blue, alpha); the pixels
// (width x height u16).
class Image {
public:
    static constexpr uint32_t kVersion = 1;

    // Set by the command-line switch "-buildbinary": Load then rebuilds a qvb that is missing or
    // older than its BMP or TGA source.
    static bool sBuildBinary;

    Image() = default;
    // Copies hold their own pixels.
    Image(const Image& other);
    Image& operator=(const Image& other);
    Image(Image&& other) noexcept = default;
    Image& operator=(Image&& other) noexcept = default;
    ~Image() = default;

    // Null when no picture is loaded.
    uint16_t* GetPixels() { return mPixels.get(); }
    const uint16_t* GetPixels() const { return mPixels.get(); }
    void FreePixels();

    uint32_t GetVersion() const { return mVersion; }
    uint32_t GetWidth() const { return mWidth; }
    uint32_t GetHeight() const { return mHeight; }
    uint32_t GetRedBits() const { return mRedBits; }
    uint32_t GetGreenBits() const { return mGreenBits; }
    uint32_t GetBlueBits() const { return mBlueBits; }
    uint32_t GetAlphaBits() const { return mAlphaBits; }
    bool Is565() const { return mRedBits == 5 && mGreenBits == 6 && mBlueBits == 5 && mAlphaBits == 0; }

    // The file the image was loaded from or written to.
    const FileName& GetName() const { return mName; }
    void SetName(const FileName& name) { mName = name; }

    void SetFormat(uint32_t redBits, uint32_t greenBits, uint32_t blueBits, uint32_t alphaBits);

    // Channels 0..255. Any format other than 5-6-5 is taken as 4-4-4-4.
    uint16_t PackColour(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) const;
    void UnpackColour(uint16_t pixel, uint32_t& red, uint32_t& green, uint32_t& blue, uint32_t& alpha) const;

    // 5-6-5 from packed rows, top row first, no padding; a 3-byte pixel is (blue, green, red), a
    // 4-byte pixel skips its first byte and takes the next three as (blue, green, red).
    bool FromRGB(const uint8_t* bytes, uint32_t bytesPerPixel, uint32_t width, uint32_t height);
    // 4-4-4-4 from 4-byte pixels (alpha, blue, green, red), packed rows, top row first.
    bool FromARGB(const uint8_t* bytes, uint32_t width, uint32_t height);
    // 5-6-5 from four floats per pixel (red, green, blue, alpha in 0..1; alpha ignored).
    bool FromFloatRGBA(const float* values, uint32_t width, uint32_t height);
    // A 24-bit picture as it is; an 8-bit one through its palette.
    bool FromBmp(const BmpImage& bmp);
    bool FromTga(const TgaImage& tga);

    // Both refuse a stream that is already at its end or failed. The reader frees the old
    // pixels and fails, leaving no pixels, on a truncated or oversized file.
    bool ReadQvb(std::istream& in);
    bool WriteQvb(std::ostream& out) const;
    // Read from or written to the image's name; a failed read logs "Cannot read " + the name.
    bool LoadQvbFile();
    bool WriteQvbFile() const;

    // The target takes this image's version, size and bit counts and the name "Copy of " +
    // this image's name (its pixels are left alone).
    void CopyHeader(Image& target) const;
    // Box-filtered reduction to width x height; the target may be this image. Source pixels
    // equal to the key are left out; a target pixel whose block lost one becomes the key. An
    // enlargement answers false and leaves the target a copy of this image at its own size.
    bool Scale(Image& target, uint32_t width, uint32_t height, bool useColourKey, const Colour& key) const;
    // To s x s, s the largest power of two not above the smaller side, without a key.
    bool ScaleToPowerOfTwo(Image& target) const;

    // Loads the qvb that belongs to a bmp, tga or qvb name: name.qvb, or TGAname.qvb for a TGA,
    // found through the renderer's search paths (a qvb name without the search flag is read
    // from that very name) or in the renderer's temporary directory when its flag is set. With
    // sBuildBinary, a qvb that is missing or older than its source is rebuilt from the source
    // and written beside it. Failures go to the renderer's message dialog or the log.
    bool Load(const FileName& name, bool search);

private:
    // Allocates width x height pixels (zeroed) and sets the size; false when it cannot.
    bool Allocate(uint32_t width, uint32_t height);

    uint32_t mVersion = kVersion;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mRedBits = 0;
    uint32_t mGreenBits = 0;
    uint32_t mBlueBits = 0;
    uint32_t mAlphaBits = 0;
    std::unique_ptr<uint16_t[]> mPixels;
    FileName mName;
};
