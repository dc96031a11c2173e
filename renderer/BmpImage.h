#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class BoundedReader;

// The 14-byte file header of a BMP file.
struct BmpFileHeader {
    uint16_t mType = 0x4D42; // "BM"
    uint32_t mFileSize = 0;
    uint16_t mReserved1 = 0;
    uint16_t mReserved2 = 0;
    uint32_t mDataOffset = 0;
};

// The 40-byte information header of a BMP file.
struct BmpInfoHeader {
    uint32_t mSize = 40;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    uint16_t mPlanes = 1;
    uint16_t mBitsPerPixel = 24;
    uint32_t mCompression = 0;
    uint32_t mImageSize = 0;
    int32_t mXPixelsPerMetre = 0;
    int32_t mYPixelsPerMetre = 0;
    uint32_t mColoursUsed = 0;
    uint32_t mColoursImportant = 0;
};

// An uncompressed 8-bit (palette) or 24-bit Windows BMP picture, kept as rows of bytes without
// padding, top row first: blue, green, red per pixel, or one palette index per pixel.
class BmpImage {
public:
    // Results of Read and Write.
    enum Result : uint32_t {
        kOk = 0,
        // Truncated, planes other than 1, or header values that describe no sane picture.
        kBadFile = 1,
        kUnsupportedDepth = 2,
        kCompressed = 3,
        kNoMemory = 4,
    };
    static constexpr uint32_t kFileHeaderSize = 14;
    static constexpr uint32_t kInfoHeaderSize = 40;
    static constexpr uint32_t kMaxPaletteEntries = 256;
    // Larger sides are refused before anything is allocated.
    static constexpr int32_t kMaxSide = 16384;

    BmpImage() = default;
    BmpImage(const BmpImage&) = delete;
    BmpImage& operator=(const BmpImage&) = delete;
    ~BmpImage() = default;

    // Reads the picture from the stream's read position, which is where the file starts.
    uint32_t Read(std::istream& in);
    // Writes the held picture as a BMP file: the headers as held except the fields that describe
    // the layout (file size, data offset, header size, compression, image size and an 8-bit
    // picture's colours used), which follow from the picture; rows bottom row first, each padded
    // to a multiple of 4 bytes, so a picture read in is written back unchanged. kBadFile when the
    // stream is already at its end or failed, the picture is not complete, or the write fails.
    uint32_t Write(std::ostream& out) const;

    void FreePixels();
    // A zeroed pixel array for the width, height and depth in the info header (for a writer
    // that fills the headers itself); null when those describe no sane picture.
    uint8_t* AllocatePixels();

    uint8_t* GetPixels() { return mPixels.get(); }
    const uint8_t* GetPixels() const { return mPixels.get(); }
    bool IsLoaded() const { return mLoaded != 0; }
    uint32_t GetWidth() const {
        return mInfoHeader.mWidth > 0 ? static_cast<uint32_t>(mInfoHeader.mWidth) : 0;
    }
    uint32_t GetHeight() const {
        return mInfoHeader.mHeight > 0 ? static_cast<uint32_t>(mInfoHeader.mHeight) : 0;
    }
    // 3 for 24 bits per pixel, 1 for 8.
    uint32_t GetBytesPerPixel() const { return mInfoHeader.mBitsPerPixel == 8 ? 1 : 3; }
    // Why the last Read refused the file, in words for whoever made it: what the file holds and
    // what to save instead, every unsupported feature at once. Empty after a successful read.
    const std::string& GetRefusal() const { return mRefusal; }
    // Entry i: blue, green, red, reserved. Entries beyond the palette count are zero.
    const uint8_t* GetPaletteEntry(uint32_t index) const { return mPalette[index]; }

    BmpFileHeader mFileHeader;
    BmpInfoHeader mInfoHeader;
    // Entries of an 8-bit picture: the colours-used value, or 256 when that is 0.
    uint32_t mPaletteCount = 0;
    uint8_t mPalette[kMaxPaletteEntries][4] = {};

private:
    uint32_t ReadFileHeader(BoundedReader& in);
    uint32_t ReadInfoHeader(BoundedReader& in);
    uint32_t ReadPalette(BoundedReader& in);
    uint32_t ReadPixels(BoundedReader& in, uint64_t bytesRead);
    // Bytes of one file row, padding included.
    uint64_t FileRowBytes() const;

    uint32_t Refuse(uint32_t result, const std::string& reason);
    // kBadFile, with "Damaged BMP: " and what is wrong with the file as the refusal.
    uint32_t RefuseDamaged(const std::string& what);

    std::unique_ptr<uint8_t[]> mPixels;
    uint8_t mLoaded = 0;
    std::string mRefusal;
};
