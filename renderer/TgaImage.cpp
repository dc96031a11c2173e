#include "renderer/TgaImage.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <new>

#include "foundation/BoundedReader.h"

namespace {

constexpr uint32_t kTrueColourType = 2;
constexpr uint32_t kRunLengthTypeOffset = 8;
// A run packet: one header byte and one pixel for at most 128 places.
constexpr uint64_t kMaxPacketPixels = 128;
constexpr uint64_t kRunPacketBytes = 5;
// Image descriptor bits that give the corner the file's first pixel belongs to.
constexpr uint8_t kRightToLeftBit = 0x10;
constexpr uint8_t kTopToBottomBit = 0x20;

// File bytes blue, green, red, alpha become alpha, blue, green, red: the little-endian u32
// rotated left by 8 bits.
inline void StorePixel(const uint8_t* file, uint8_t* out) {
    const uint8_t alpha = file[3];
    out[3] = file[2];
    out[2] = file[1];
    out[1] = file[0];
    out[0] = alpha;
}

void MirrorRow(uint8_t* row, uint32_t width) {
    for (uint32_t left = 0, right = width; left + 1 < right; ++left) {
        --right;
        uint8_t held[4];
        std::memcpy(held, row + uint64_t{left} * 4, 4);
        std::memcpy(row + uint64_t{left} * 4, row + uint64_t{right} * 4, 4);
        std::memcpy(row + uint64_t{right} * 4, held, 4);
    }
}

} // namespace

bool TgaImage::Read(std::istream& in) {
    mPixels.reset();
    mWidth = mHeight = 0;
    mDecoder = mCurrentRow = mCurrentColumn = mPacketCount = mBytesPerPixel = mColourMapLength = 0;
    mPacketIsRun = mRunLength = mBottomUp = mRightToLeft = 0;
    if (!in.good())
        return false;

    BoundedReader reader(in);
    if (!ReadHeader(reader))
        return false;
    const uint64_t pixelCount = uint64_t{mWidth} * mHeight;
    if (pixelCount == 0)
        return false;
    // Even a damaged file may not make the picture larger than its bytes could describe in the
    // densest 32-bit encoding (plain pixels, or run packets of 128).
    const uint64_t packets = (pixelCount + kMaxPacketPixels - 1) / kMaxPacketPixels;
    const uint64_t bytesLeft = reader.BytesLeft();
    if (bytesLeft < std::min(pixelCount * 4, packets * kRunPacketBytes))
        return false;
    mPixels.reset(new (std::nothrow) uint8_t[pixelCount * mBytesPerPixel]());
    if (!mPixels)
        return false;

    // The pixel bytes in one read: at most what the picture can use, a header byte per pixel
    // in the worst packing.
    const uint64_t wanted = std::min(bytesLeft, pixelCount * (mRunLength ? 5 : 4));
    std::unique_ptr<uint8_t[]> body(new (std::nothrow) uint8_t[wanted]);
    if (!body || !reader.ReadBytes(body.get(), wanted)) {
        mPixels.reset();
        return false;
    }
    const uint8_t* cursor = body.get();
    const uint8_t* end = body.get() + wanted;
    const uint64_t rowBytes = uint64_t{mWidth} * mBytesPerPixel;
    for (mCurrentRow = 0; mCurrentRow < mHeight; ++mCurrentRow) {
        const uint32_t row = mBottomUp ? mHeight - 1 - mCurrentRow : mCurrentRow;
        uint8_t* out = mPixels.get() + row * rowBytes;
        const bool complete = ReadRow(cursor, end, out);
        // A row cut short keeps its pixels at the edge the file starts from.
        if (mRightToLeft)
            MirrorRow(out, mWidth);
        if (!complete)
            break;
    }
    return true;
}

bool TgaImage::ReadHeader(BoundedReader& in) {
    uint8_t idLength = 0, colourMapType = 0, imageType = 0, colourMapEntryBits = 0, depth = 0, descriptor = 0;
    uint16_t colourMapFirst = 0, colourMapLength = 0, xOrigin = 0, yOrigin = 0, width = 0, height = 0;
    if (!in.Read(idLength) || !in.Read(colourMapType) || !in.Read(imageType) || !in.Read(colourMapFirst) ||
        !in.Read(colourMapLength) || !in.Read(colourMapEntryBits) || !in.Read(xOrigin) || !in.Read(yOrigin) ||
        !in.Read(width) || !in.Read(height) || !in.Read(depth) || !in.Read(descriptor))
        return false;

    mWidth = width;
    mHeight = height;
    mBytesPerPixel = depth / 8u;
    mBottomUp = (descriptor & kTopToBottomBit) == 0 ? 1 : 0;
    mRightToLeft = (descriptor & kRightToLeftBit) != 0 ? 1 : 0;
    if (colourMapType >= 2 || depth < 8 || mBytesPerPixel > 4 || depth % 8 != 0 || descriptor >= 64)
        return false;

    uint32_t type = imageType;
    if (type > kRunLengthTypeOffset) {
        mRunLength = 1;
        type -= kRunLengthTypeOffset;
    }
    if (type != kTrueColourType || mBytesPerPixel != 4)
        return false;
    mDecoder = kTrueColourDecoder;

    if (!in.Skip(idLength))
        return false;
    if (colourMapLength == 0)
        return colourMapType == 0;
    if (colourMapLength <= kMaxColourMapEntries && colourMapFirst == 0)
        return ReadColourMap(in, colourMapLength, colourMapEntryBits);
    return false;
}

bool TgaImage::ReadColourMap(BoundedReader& in, uint32_t count, uint32_t entryBits) {
    if (entryBits != 24 || count > kMaxColourMapEntries)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t entry[3];
        if (!in.ReadBytes(entry, sizeof(entry)))
            return false;
        mColourMap[i][0] = entry[2];
        mColourMap[i][1] = entry[1];
        mColourMap[i][2] = entry[0];
        mColourMap[i][3] = 0;
    }
    mColourMapLength = count;
    return true;
}

bool TgaImage::ReadRow(const uint8_t*& in, const uint8_t* end, uint8_t* row) {
    mCurrentColumn = 0;
    if (!mRunLength) {
        // The whole pixels that are left when the row is not all there.
        const uint64_t count = std::min<uint64_t>(mWidth, static_cast<uint64_t>(end - in) / 4);
        for (uint64_t i = 0; i < count; ++i, in += 4)
            StorePixel(in, row + i * 4);
        mCurrentColumn = static_cast<uint32_t>(count);
        return count == mWidth;
    }

    // A packet may run on into the next row; what it owes past the last row is dropped.
    while (mCurrentColumn < mWidth) {
        if (mPacketCount == 0) {
            if (in == end)
                return false;
            const uint8_t header = *in++;
            mPacketCount = (header & 127u) + 1;
            mPacketIsRun = (header & 0x80) != 0 ? 1 : 0;
            if (mPacketIsRun) {
                if (end - in < 4)
                    return false;
                StorePixel(in, mRunPixel);
                in += 4;
            }
        }
        uint32_t take = std::min(mPacketCount, mWidth - mCurrentColumn);
        uint8_t* out = row + uint64_t{mCurrentColumn} * 4;
        if (mPacketIsRun) {
            for (uint32_t i = 0; i < take; ++i)
                std::memcpy(out + i * 4, mRunPixel, 4);
        } else {
            take = static_cast<uint32_t>(std::min<uint64_t>(take, static_cast<uint64_t>(end - in) / 4));
            for (uint32_t i = 0; i < take; ++i, in += 4)
                StorePixel(in, out + i * 4);
            if (take == 0)
                return false;
        }
        mPacketCount -= take;
        mCurrentColumn += take;
    }
    return true;
}
