/*
 * Reads and writes uncompressed 8-bit paletted and 24-bit BMP files. Read runs four stages in
 * order (file header, info header, palette, pixels) over a BoundedReader. Each stage returns a
 * Result code and records the refusal text, and the first failure stops the read and discards any
 * pixels. Pixels are held top row first without padding. Write reverses this, rebuilding every
 * layout field from the width, height and depth rather than trusting the stored headers. Refusal
 * texts start with either the unsupported or the damaged prefix.
 */
#include "renderer/BmpImage.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <new>
#include <ostream>

#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"

namespace {

// The prefix for files that are well formed but use features this reader does not support.
const char kUnsupported[] = "Unsupported BMP: ";
// The prefix for files that are truncated or internally inconsistent.
const char kDamaged[] = "Damaged BMP: ";

std::string CompressionName(uint32_t compression) {
    switch (compression) {
    case 1:
        return "8-bit run-length compression";
    case 2:
        return "4-bit run-length compression";
    case 3:
        return "bit-field compression";
    case 4:
        return "JPEG compression";
    case 5:
        return "PNG compression";
    case 6:
        return "alpha bit-field compression";
    default:
        return "compression type " + std::to_string(compression);
    }
}

std::string HeaderSizeProblem(uint32_t size) {
    return "a " + std::to_string(size) +
           "-byte information header (save as a version 3 BMP, without colour-space information)";
}

std::string SideProblem(const char* side, int32_t value) {
    return std::string("a ") + side + " of " + std::to_string(value) + " (a side of 1 to " +
           std::to_string(BmpImage::kMaxSide) + " pixels is read)";
}

} // namespace

uint32_t BmpImage::Refuse(uint32_t result, const std::string& reason) {
    mRefusal = reason;
    return result;
}

uint32_t BmpImage::RefuseDamaged(const std::string& what) {
    mRefusal.assign(kDamaged).append(what);
    return kBadFile;
}

uint64_t BmpImage::FileRowBytes() const {
    // Rows on disk are padded to whole 4-byte words whatever the image-size field says: that
    // field may be 0, and a writer that fills it wrongly still pads its rows.
    const uint64_t rowBytes = static_cast<uint64_t>(GetWidth()) * GetBytesPerPixel();
    // For example, a 24-bit row 5 pixels wide holds 15 bytes and is stored as 16.
    return (rowBytes + 3) & ~uint64_t{3};
}

void BmpImage::FreePixels() {
    mPixels.reset();
    mLoaded = 0;
}

uint8_t* BmpImage::AllocatePixels() {
    FreePixels();
    const BmpInfoHeader& info = mInfoHeader;
    // Applies the same checks as Write, so pixels it allocates can be written out.
    if (info.mWidth <= 0 || info.mHeight <= 0 || info.mWidth > kMaxSide || info.mHeight > kMaxSide ||
        (info.mBitsPerPixel != 8 && info.mBitsPerPixel != 24))
        return nullptr;
    const uint64_t size = uint64_t{GetWidth()} * GetHeight() * GetBytesPerPixel();
    // Value-initialized, so every pixel starts at 0. It returns null when the nothrow allocation
    // fails.
    mPixels.reset(new (std::nothrow) uint8_t[size]());
    return mPixels.get();
}

uint32_t BmpImage::Read(std::istream& in) {
    FreePixels();
    mPaletteCount = 0;
    // The palette and its count are cleared first, so a failed read never leaves a previous file's
    // colours behind.
    std::memset(mPalette, 0, sizeof(mPalette));
    mRefusal.clear();
    if (!in.good())
        return RefuseDamaged("the file is empty or cannot be read");

    BoundedReader reader(in);
    uint32_t result = ReadFileHeader(reader);
    if (result == kOk)
        result = ReadInfoHeader(reader);
    if (result == kOk)
        result = ReadPalette(reader);
    if (result == kOk) {
        // The header is known to be exactly 40 bytes by this point. For example, with a full
        // 256-colour palette this is 14+40+1024 = 1078.
        const uint64_t bytesRead = kFileHeaderSize + kInfoHeaderSize + uint64_t{mPaletteCount} * 4;
        result = ReadPixels(reader, bytesRead);
    }
    if (result != kOk) {
        // Any pixels allocated before a failure are dropped. mLoaded was already cleared by
        // FreePixels.
        mPixels.reset();
        return result;
    }
    mLoaded = 1;
    return kOk;
}

uint32_t BmpImage::ReadFileHeader(BoundedReader& in) {
    BmpFileHeader& h = mFileHeader;
    if (!in.Read(h.mType) || !in.Read(h.mFileSize) || !in.Read(h.mReserved1) || !in.Read(h.mReserved2) ||
        !in.Read(h.mDataOffset))
        return RefuseDamaged("the file ends inside its headers");
    return kOk;
}

uint32_t BmpImage::ReadInfoHeader(BoundedReader& in) {
    BmpInfoHeader& h = mInfoHeader;
    if (!in.Read(h.mSize) || !in.Read(h.mWidth) || !in.Read(h.mHeight) || !in.Read(h.mPlanes) ||
        !in.Read(h.mBitsPerPixel) || !in.Read(h.mCompression) || !in.Read(h.mImageSize) ||
        !in.Read(h.mXPixelsPerMetre) || !in.Read(h.mYPixelsPerMetre) || !in.Read(h.mColoursUsed) ||
        !in.Read(h.mColoursImportant))
        return RefuseDamaged("the file ends inside its headers");

    // A shorter header (an OS/2 one) puts other fields where these were read.
    if (h.mSize < kInfoHeaderSize)
        return Refuse(kBadFile, kUnsupported + HeaderSizeProblem(h.mSize));

    // Everything that has to change goes in one line, so that one new export mends it all; the
    // result is the first refusal in the order planes, depth, compression, layout.
    std::string problems;
    // The first problem gets the unsupported prefix and each later one is joined with "; ".
    auto problem = [&problems](const std::string& text) {
        problems += problems.empty() ? kUnsupported : "; ";
        problems += text;
    };
    uint32_t result = kOk;
    // Only the first refusal code is kept. For example, a 32-bit bit-field file lists both its
    // depth and its compression but returns kUnsupportedDepth.
    auto refuse = [&result](uint32_t code) {
        if (result == kOk)
            result = code;
    };
    if (h.mPlanes != 1) {
        problem(std::to_string(h.mPlanes) + " colour planes (a BMP has 1)");
        refuse(kBadFile);
    }
    if (h.mBitsPerPixel != 8 && h.mBitsPerPixel != 24) {
        problem(std::to_string(h.mBitsPerPixel) +
                " bits per pixel (save with 24 bits, or 8 bits with a palette)");
        refuse(kUnsupportedDepth);
    }
    if (h.mCompression != 0) {
        problem(CompressionName(h.mCompression) + " (save uncompressed)");
        refuse(kCompressed);
    }
    // Longer headers would put the palette elsewhere; a negative height is a top-down file.
    // Neither is read here.
    if (h.mSize != kInfoHeaderSize) {
        problem(HeaderSizeProblem(h.mSize));
        refuse(kBadFile);
    }
    // A negative height within range gets the top-down advice. Zero, oversized, or below -kMaxSide
    // heights fall to the side message.
    if (h.mHeight < 0 && h.mHeight >= -kMaxSide) {
        problem("rows stored top row first, a negative height (save bottom row first)");
        refuse(kBadFile);
    } else if (h.mHeight <= 0 || h.mHeight > kMaxSide) {
        problem(SideProblem("height", h.mHeight));
        refuse(kBadFile);
    }
    if (h.mWidth <= 0 || h.mWidth > kMaxSide) {
        problem(SideProblem("width", h.mWidth));
        refuse(kBadFile);
    }
    if (result != kOk)
        return Refuse(result, problems);
    if (h.mImageSize == 0) {
        const uint64_t size = FileRowBytes() * GetHeight();
        // A zero image size is replaced by the padded size of all rows, capped at the largest
        // 32-bit value.
        h.mImageSize = static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
    }
    return kOk;
}

uint32_t BmpImage::ReadPalette(BoundedReader& in) {
    if (mInfoHeader.mBitsPerPixel != 8)
        return kOk;
    // A colours-used value of 0 means a full palette of 256 entries.
    const uint32_t count = mInfoHeader.mColoursUsed == 0 ? kMaxPaletteEntries : mInfoHeader.mColoursUsed;
    if (count > kMaxPaletteEntries)
        return Refuse(kBadFile,
                      kUnsupported + ("a palette of " + std::to_string(count) + " colours (at most " +
                                      std::to_string(kMaxPaletteEntries) + ")"));
    // Reads count*4 bytes straight into the palette rows, so entries past the count stay zero from
    // Read's reset.
    if (!in.ReadBytes(mPalette, uint64_t{count} * 4))
        return RefuseDamaged("the file ends inside its palette");
    mPaletteCount = count;
    return kOk;
}

uint32_t BmpImage::ReadPixels(BoundedReader& in, uint64_t bytesRead) {
    const uint64_t offset = mFileHeader.mDataOffset;
    // The offset counts from the start of the file. Any gap between the palette and the pixels is
    // skipped.
    if (offset < bytesRead)
        return RefuseDamaged("the pixel data offset " + std::to_string(offset) +
                             " points into the headers or the palette");
    if (!in.Skip(offset - bytesRead))
        return RefuseDamaged("the pixel data offset " + std::to_string(offset) +
                             " lies past the end of the file");

    const uint32_t width = GetWidth();
    const uint32_t height = GetHeight();
    const uint64_t rowBytes = uint64_t{width} * GetBytesPerPixel();
    const uint64_t stride = FileRowBytes();
    // The last row's padding may be missing; every other byte must be there before anything is
    // allocated, so a damaged header cannot ask for more than the file holds.
    if (!in.Fits(stride * (height - 1) + rowBytes, 1))
        return RefuseDamaged("the file ends before the last of its " + std::to_string(height) +
                             " pixel rows");
    mPixels.reset(new (std::nothrow) uint8_t[rowBytes * height]);
    if (!mPixels)
        return Refuse(kNoMemory, "No memory for the BMP's pixels");

    // All rows in one read (the last one's padding only when it is there), then the file's
    // rows, bottom to top, without their padding.
    const uint64_t dataBytes = std::min(stride * height, in.BytesLeft());
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[dataBytes]);
    if (!data)
        return Refuse(kNoMemory, "No memory for the BMP's pixels");
    if (!in.ReadBytes(data.get(), dataBytes))
        return RefuseDamaged("the pixel rows cannot be read");
    for (uint32_t k = 0; k < height; ++k)
        std::memcpy(mPixels.get() + (height - 1 - k) * rowBytes, data.get() + k * stride, rowBytes);
    return kOk;
}

uint32_t BmpImage::Write(std::ostream& out) const {
    if (!out.good() || !mPixels)
        return kBadFile;
    const BmpInfoHeader& info = mInfoHeader;
    if (info.mWidth <= 0 || info.mHeight <= 0 || info.mWidth > kMaxSide || info.mHeight > kMaxSide ||
        (info.mBitsPerPixel != 8 && info.mBitsPerPixel != 24))
        return kBadFile;

    const uint32_t width = GetWidth();
    const uint32_t height = GetHeight();
    const bool paletted = info.mBitsPerPixel == 8;
    // The palette count is capped at 256, so the palette write can never read past the array.
    const uint32_t paletteCount = paletted ? std::min(mPaletteCount, kMaxPaletteEntries) : 0;
    const uint64_t rowBytes = uint64_t{width} * GetBytesPerPixel();
    const uint64_t stride = FileRowBytes();
    const uint32_t dataOffset = kFileHeaderSize + kInfoHeaderSize + paletteCount * 4;
    const uint64_t imageSize = stride * height;

    ByteWriter writer(out);
    writer.Write(mFileHeader.mType);
    // The file size is capped at the largest 32-bit value rather than wrapping.
    writer.Write(static_cast<uint32_t>(std::min<uint64_t>(dataOffset + imageSize, UINT32_MAX)));
    writer.Write(mFileHeader.mReserved1);
    writer.Write(mFileHeader.mReserved2);
    writer.Write(dataOffset);

    // A reader takes colours-used 0 as 256 entries, so 0 stays 0 only for a full palette.
    uint32_t coloursUsed = info.mColoursUsed;
    // For example, a 16-entry palette writes 16. A full palette keeps a stored 0, and any other
    // stored value is replaced by the count.
    if (paletted && !(coloursUsed == 0 && paletteCount == kMaxPaletteEntries))
        coloursUsed = paletteCount;
    writer.Write(kInfoHeaderSize);
    writer.Write(info.mWidth);
    writer.Write(info.mHeight);
    writer.Write(info.mPlanes);
    writer.Write(info.mBitsPerPixel);
    // Compression is always written as none, because only uncompressed rows are written.
    writer.Write(uint32_t{0});
    writer.Write(static_cast<uint32_t>(std::min<uint64_t>(imageSize, UINT32_MAX)));
    writer.Write(info.mXPixelsPerMetre);
    writer.Write(info.mYPixelsPerMetre);
    writer.Write(coloursUsed);
    writer.Write(info.mColoursImportant);
    if (paletteCount > 0)
        writer.WriteBytes(mPalette, uint64_t{paletteCount} * 4);

    const char zeros[4] = {};
    for (uint32_t k = 0; k < height; ++k) {
        const uint8_t* row = mPixels.get() + (height - 1 - k) * rowBytes;
        writer.WriteBytes(row, rowBytes);
        // Pads each row with 0 to 3 zero bytes, up to the 4-byte file stride.
        writer.WriteBytes(zeros, stride - rowBytes);
    }
    return writer.Ok() ? kOk : kBadFile;
}
