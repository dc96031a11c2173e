#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

class BoundedReader;

// A 32-bit true-colour TGA picture, plain or run-length packed, kept as rows of 4-byte pixels
// top row first and left column first, whichever corner the file starts from; each pixel's bytes
// alpha, blue, green, red (what Image::FromARGB takes).
class TgaImage {
public:
    static constexpr uint32_t kHeaderSize = 18;
    static constexpr uint32_t kTrueColourDecoder = 3;
    static constexpr uint32_t kMaxColourMapEntries = 256;

    TgaImage() = default;
    TgaImage(const TgaImage&) = delete;
    TgaImage& operator=(const TgaImage&) = delete;
    virtual ~TgaImage() = default;

    // False for every header that is refused. A pixel stream that ends early leaves the rest of
    // the picture zero and still answers true; a file too short to hold its picture even in the
    // densest encoding is refused before anything is allocated.
    bool Read(std::istream& in);

    const uint8_t* GetPixels() const { return mPixels.get(); }
    uint32_t GetWidth() const { return mWidth; }
    uint32_t GetHeight() const { return mHeight; }
    uint32_t GetBytesPerPixel() const { return mBytesPerPixel; }
    bool IsRunLength() const { return mRunLength != 0; }
    bool IsBottomUp() const { return mBottomUp != 0; }
    // The file's rows run from the right edge to the left (descriptor bit 4).
    bool IsRightToLeft() const { return mRightToLeft != 0; }
    uint32_t GetColourMapLength() const { return mColourMapLength; }
    // Entry i as read: its three bytes in reverse order, then a zero byte.
    const uint8_t* GetColourMapEntry(uint32_t index) const { return mColourMap[index]; }

private:
    bool ReadHeader(BoundedReader& in);
    bool ReadColourMap(BoundedReader& in, uint32_t count, uint32_t entryBits);
    // Fills one picture row from the pixel bytes at in, which it advances; false when they
    // ended first.
    bool ReadRow(const uint8_t*& in, const uint8_t* end, uint8_t* row);

    std::unique_ptr<uint8_t[]> mPixels;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mDecoder = 0;
    uint32_t mCurrentRow = 0;
    uint32_t mCurrentColumn = 0;
    // Pixels still owed by the current run-length packet, which may go on into the next row.
    uint32_t mPacketCount = 0;
    uint8_t mPacketIsRun = 0;
    uint8_t mRunPixel[4] = {};
    uint32_t mBytesPerPixel = 0;
    uint8_t mRunLength = 0;
    uint8_t mBottomUp = 0;
    uint8_t mRightToLeft = 0;
    uint8_t mColourMap[kMaxColourMapEntries][4] = {};
    uint32_t mColourMapLength = 0;
};
