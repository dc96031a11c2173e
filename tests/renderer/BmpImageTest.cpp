/*
 * Tests a BMP reader and writer against files laid out by hand, files made by ImageMagick and
 * files from the sample tree. BuildBmp writes headers, palette, gap and pixel bytes field by
 * field, so each damaged or unsupported variant is the default 2 × 2 24-bit layout with a field or
 * two changed. DecodedRgb turns a loaded picture into top-row-first red, green, blue bytes, which
 * are compared with ImageMagick's own decoding or with stored expectations. The BmpMagick fixture
 * needs ImageMagick and a temporary directory, and draws its source pictures with TestColour. The
 * refusal tests check the result code, the GetRefusal text, that no pixels remain, and that a
 * later good read clears the text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "renderer/BmpImage.h"
#include "tests/renderer/ImageTestSupport.h"
#include "tests/support/TestSupport.h"

using imagetest::Bytes;
using imagetest::Quoted;

namespace {

// Distinct enough colours that ImageMagick keeps an 8-bit palette (it drops to 1 or 4 bits for
// 16 colours or fewer) and every misplaced byte shows.
uint32_t TestColour(uint32_t x, uint32_t y) {
    // Each channel is reduced mod 256, and the three are packed as 0xRRGGBB.
    const uint32_t r = (x * 29 + y * 7 + 5) % 256;
    const uint32_t g = (y * 13 + x * 5 + 90) % 256;
    const uint32_t b = (x * y * 11 + 40) % 256;
    return r << 16 | g << 8 | b;
}

// The picture as red, green, blue bytes top row first, through the palette for 8 bits.
std::string DecodedRgb(const BmpImage& bmp) {
    std::string out;
    const uint32_t count = bmp.GetWidth() * bmp.GetHeight();
    for (uint32_t i = 0; i < count; ++i) {
        // Pixels are held without row padding. A 24-bit pixel i starts at byte 3i, while an 8-bit
        // byte indexes a palette entry; both are stored blue, green, red and are reversed here.
        const uint8_t* bgr =
            bmp.GetBytesPerPixel() == 3 ? bmp.GetPixels() + i * 3 : bmp.GetPaletteEntry(bmp.GetPixels()[i]);
        out.push_back(static_cast<char>(bgr[2]));
        out.push_back(static_cast<char>(bgr[1]));
        out.push_back(static_cast<char>(bgr[0]));
    }
    return out;
}

uint32_t ReadBmp(BmpImage& bmp, const std::string& bytes) {
    std::istringstream in(bytes);
    return bmp.Read(in);
}

// The defaults describe a readable 2 × 2, 24-bit file with a 40-byte information header and no
// palette.
struct BmpLayout {
    int32_t width = 2;
    int32_t height = 2;
    uint32_t bits = 24;
    uint32_t headerSize = 40;
    uint32_t planes = 1;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
    uint32_t paletteEntries = 0;
    uint32_t imageSize = 0;
    // Bytes between the palette and the pixels; a negative value moves the data offset back.
    int32_t gap = 0;
    // Bytes of pixel data actually present; -1 for all padded rows.
    int64_t dataBytes = -1;
};

// A BMP file laid out by hand; pixel bytes are 0x11, 0x22, ... so that a shifted read shows.
std::string BuildBmp(const BmpLayout& l) {
    const uint32_t bytesPerPixel = l.bits / 8;
    // Each row is rounded up to whole 4-byte words: a width of 5 at 3 bytes per pixel gives 15
    // bytes, rounded to 16.
    const int64_t stride = ((int64_t{l.width} * bytesPerPixel + 3) / 4) * 4;
    // A negative height counts rows the same way, so a top-down layout still gets full data.
    const int64_t full = stride * (l.height < 0 ? -int64_t{l.height} : l.height);
    const int64_t data = l.dataBytes < 0 ? full : l.dataBytes;
    // The offset is computed from the layout, so a negative gap makes it point back into the
    // palette without removing any bytes. Four entries and a gap of -8 give 14 + 40 + 16 - 8 = 62.
    const uint32_t offset = static_cast<uint32_t>(14 + l.headerSize + l.paletteEntries * 4 + l.gap);
    Bytes b;
    // This is the 14-byte file header: the signature, the total size, two reserved words and the
    // data offset.
    b.U8('B').U8('M').U32(static_cast<uint32_t>(offset + data)).U16(0).U16(0).U32(offset);
    // These are the 40 bytes of a version 3 information header, with a fixed resolution of 2835
    // and an important-colour count of 0.
    b.U32(l.headerSize).I32(l.width).I32(l.height).U16(l.planes).U16(l.bits).U32(l.compression);
    b.U32(l.imageSize).I32(2835).I32(2835).U32(l.coloursUsed).U32(0);
    // A larger header size such as 124 is written as these 40 bytes followed by zeros.
    b.Fill(l.headerSize > 40 ? l.headerSize - 40 : 0, 0);
    // Palette entries take 4 bytes each, so palette length and offset agree with the count
    // written.
    for (uint32_t i = 0; i < l.paletteEntries; ++i)
        b.U8(i).U8(255 - i).U8(i / 2).U8(0);
    // The gap is filled with 0xEE.
    b.Fill(l.gap > 0 ? static_cast<std::size_t>(l.gap) : 0, 0xEE);
    // Data byte i holds 0x11 × (i mod 15 + 1), so bytes 0, 14 and 16 hold 0x11, 0xFF and 0x22.
    for (int64_t i = 0; i < data; ++i)
        b.U8(static_cast<uint32_t>(0x11 * (i % 15 + 1)));
    return b.Str();
}

class BmpMagick : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_IMAGEMAGICK(); }

    // An ImageMagick BMP of the test colours; 8 or 24 bits per pixel, no compression.
    std::filesystem::path Make(uint32_t width, uint32_t height, uint32_t bits) {
        // The source name depends only on width, so it is rewritten for each depth, while the BMP
        // name carries both width and depth.
        const auto ppm = mDir / ("src" + std::to_string(width) + ".ppm");
        const auto bmp = mDir / ("w" + std::to_string(width) + "_" + std::to_string(bits) + ".bmp");
        imagetest::WritePpm(ppm, width, height, TestColour);
        // The palette type asks ImageMagick for an indexed picture and true colour asks for 24
        // bits. The BMP3: prefix selects the version 3 format with its 40-byte header.
        const std::string type = bits == 8 ? "-type Palette" : "-type TrueColor";
        EXPECT_TRUE(imagetest::Convert(Quoted(ppm) + " " + type + " -compress None BMP3:" + Quoted(bmp)));
        return bmp;
    }

    qvtest::TempDir mDir;
};

} // namespace

TEST_F(BmpMagick, PicturesOfEveryRowPaddingDecodeToThePixelsImageMagickReads) {
    // Widths 1 to 9 give every padding of 8-bit rows (3, 2, 1, 0) and of 24-bit rows (1, 2, 3, 0).
    for (uint32_t bits : {8u, 24u}) {
        for (uint32_t width = 1; width <= 9; ++width) {
            SCOPED_TRACE("bits " + std::to_string(bits) + ", width " + std::to_string(width));
            const auto file = Make(width, 20, bits);
            BmpImage bmp;
            std::ifstream in(file, std::ios::binary);
            ASSERT_EQ(bmp.Read(in), BmpImage::kOk);
            // ImageMagick may still choose another depth, and the case then stops rather than
            // comparing pixels of the wrong kind.
            ASSERT_EQ(bmp.mInfoHeader.mBitsPerPixel, bits) << "ImageMagick chose another depth";
            EXPECT_TRUE(bmp.IsLoaded());
            EXPECT_EQ(bmp.GetWidth(), width);
            EXPECT_EQ(bmp.GetHeight(), 20u);
            // MagickPixels gives ImageMagick's decoding of the same file as raw red, green, blue
            // bytes, top row first, which is the order DecodedRgb builds.
            EXPECT_EQ(DecodedRgb(bmp), imagetest::MagickPixels(file, "rgb"));
        }
    }
}

TEST_F(BmpMagick, WrittenFileComparesEqualToItsSource) {
    for (uint32_t bits : {8u, 24u}) {
        for (uint32_t width : {1u, 2u, 3u, 5u, 8u, 9u}) {
            SCOPED_TRACE("bits " + std::to_string(bits) + ", width " + std::to_string(width));
            const auto source = Make(width, 20, bits);
            BmpImage bmp;
            std::ifstream in(source, std::ios::binary);
            ASSERT_EQ(bmp.Read(in), BmpImage::kOk);

            const auto written = mDir / "written.bmp";
            {
                std::ofstream out(written, std::ios::binary);
                ASSERT_EQ(bmp.Write(out), BmpImage::kOk);
            }
            std::string metric;
            // compare's AE metric counts differing pixels and is printed on standard error, hence
            // 2>&1 into metric. An exit status of 0 together with a count of 0 means the written
            // file shows the same pixels.
            const int status = imagetest::RunCommand(
                "compare -metric AE " + Quoted(source) + " " + Quoted(written) + " null: 2>&1", &metric);
            EXPECT_EQ(status, 0) << metric;
            EXPECT_EQ(metric, "0");

            BmpImage again;
            std::ifstream back(written, std::ios::binary);
            ASSERT_EQ(again.Read(back), BmpImage::kOk);
            // Reading the written file back must give the same pixels as the source read.
            EXPECT_EQ(DecodedRgb(again), DecodedRgb(bmp));
        }
    }
}

TEST_F(BmpMagick, HeadersFilledByTheCallerWriteAPictureImageMagickReads) {
    // As the screenshot writer does it: headers, then the rows top row first.
    BmpImage bmp;
    bmp.mInfoHeader.mWidth = 4;
    bmp.mInfoHeader.mHeight = 3;
    bmp.mInfoHeader.mBitsPerPixel = 24;
    bmp.mInfoHeader.mXPixelsPerMetre = bmp.mInfoHeader.mYPixelsPerMetre = 4740;
    // The buffer is allocated from the header fields just set, so width, height and depth must be
    // filled in first.
    uint8_t* pixels = bmp.AllocatePixels();
    ASSERT_NE(pixels, nullptr);
    std::string expected;
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            const uint32_t c = TestColour(x, y);
            // Pixels are written blue, green, red, top row first and unpadded, while expected gets
            // the same colour as red, green, blue.
            uint8_t* p = pixels + (y * 4 + x) * 3;
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
            expected += {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
        }
    }
    const auto file = mDir / "shot.bmp";
    {
        std::ofstream out(file, std::ios::binary);
        ASSERT_EQ(bmp.Write(out), BmpImage::kOk);
    }
    EXPECT_EQ(imagetest::MagickPixels(file, "rgb"), expected);
    const std::string bytes = qvtest::ReadFileBytes(file);
    // The file is 54 bytes of headers (14 + 40) with no palette, then 3 rows of 4 × 3 = 12 bytes
    // each, which need no padding.
    ASSERT_EQ(bytes.size(), 54u + 3 * 12);
    EXPECT_EQ(bytes[10], 54); // data offset
}

TEST(BmpImage, SampleTreeFilesDecodeToTheirExpectedPixels) {
    for (const char* name : {"img_stripes24.bmp", "img_palette8.bmp", "img_gap8.bmp"}) {
        SCOPED_TRACE(name);
        // The expected width, height and pixels for each sample file come from ExpectedNumbers and
        // ExpectedBytes.
        const auto file = qvtest::SampleDataDir() / "data" / "bitmap" / name;
        BmpImage bmp;
        std::ifstream in(file, std::ios::binary);
        ASSERT_EQ(bmp.Read(in), BmpImage::kOk);
        EXPECT_EQ(bmp.GetWidth(), imagetest::ExpectedNumbers(file, "width").at(0));
        EXPECT_EQ(bmp.GetHeight(), imagetest::ExpectedNumbers(file, "height").at(0));
        EXPECT_EQ(DecodedRgb(bmp), imagetest::ExpectedBytes(file, "rgb"));
    }
}

TEST(BmpImage, PaletteOfColoursUsedZeroHas256EntriesAndTheDataOffsetIsHonoured) {
    BmpImage full;
    std::ifstream in(qvtest::SampleDataDir() / "data" / "bitmap" / "img_palette8.bmp", std::ios::binary);
    ASSERT_EQ(full.Read(in), BmpImage::kOk);
    // With 8 bits and a colours-used field of 0, the full 256-entry palette is read.
    EXPECT_EQ(full.mPaletteCount, 256u);

    // Six filler bytes of 0xEE between palette and pixels must not be taken as pixels.
    BmpLayout l;
    l.width = 3;
    l.height = 1;
    l.bits = 8;
    l.coloursUsed = l.paletteEntries = 20;
    l.gap = 6;
    BmpImage gap;
    // With 20 entries the data starts at 14 + 40 + 80 + 6 = 140, and the first row reads 0x11,
    // 0x22, 0x33. Reading straight after the palette would have given 0xEE.
    ASSERT_EQ(ReadBmp(gap, BuildBmp(l)), BmpImage::kOk);
    EXPECT_EQ(gap.mPaletteCount, 20u);
    EXPECT_EQ(gap.GetPixels()[0], 0x11);
    EXPECT_EQ(gap.GetPixels()[2], 0x33);
}

TEST(BmpImage, AColoursUsedOf256IsTheLargestPaletteRead) {
    for (uint32_t entries : {256u, 257u}) {
        SCOPED_TRACE(entries);
        BmpLayout l;
        l.bits = 8;
        l.coloursUsed = l.paletteEntries = entries;
        BmpImage bmp;
        // 257 entries are refused as a bad file, and the palette count is left at 0 rather than at
        // a partial read.
        EXPECT_EQ(ReadBmp(bmp, BuildBmp(l)), entries <= 256 ? BmpImage::kOk : BmpImage::kBadFile);
        EXPECT_EQ(bmp.mPaletteCount, entries <= 256 ? entries : 0u);
    }
}

TEST(BmpImage, RowsArePaddedToWholeWordsWhateverTheImageSizeField) {
    // 5 pixels of 24 bits: 15 bytes and one padding byte per row, rows bottom first.
    BmpLayout l;
    l.width = 5;
    l.height = 2;
    const std::string file = BuildBmp(l);
    // The stored image size is either 0 or the true 2 × 16 = 32. The read succeeds either way, and
    // the loaded header holds 32 in both cases.
    for (uint32_t imageSize : {0u, 32u}) {
        SCOPED_TRACE(imageSize);
        l.imageSize = imageSize;
        BmpImage bmp;
        ASSERT_EQ(ReadBmp(bmp, BuildBmp(l)), BmpImage::kOk);
        // The file's first row (bytes 0-14 of the data) is the picture's bottom row; its 16th
        // byte is padding; the second file row starts at data byte 16.
        const uint8_t* top = bmp.GetPixels();
        const uint8_t* bottom = bmp.GetPixels() + 15;
        EXPECT_EQ(bottom[0], 0x11);
        EXPECT_EQ(bottom[14], 0xFF);
        // Data byte 16 begins the second file row: 16 mod 15 + 1 = 2, so 0x22. Byte 14, the last
        // pixel byte of the first row, is 0xFF.
        EXPECT_EQ(top[0], static_cast<uint8_t>(0x11 * (16 % 15 + 1)));
        EXPECT_EQ(bmp.mInfoHeader.mImageSize, 32u);
    }
}

TEST(BmpImage, UnsupportedOrDamagedHeadersAreRefusedWithTheirResultAndReason) {
    struct Case {
        const char* what;
        BmpLayout layout;
        uint32_t result;
        const char* refusal;
    };
    // Builds the default layout and applies one change, so each case states only what differs.
    auto with = [](auto change) {
        BmpLayout l;
        change(l);
        return l;
    };
    const Case cases[] = {
        {"planes 2", with([](BmpLayout& l) { l.planes = 2; }), BmpImage::kBadFile,
         "Unsupported BMP: 2 colour planes (a BMP has 1)"},
        {"16 bits per pixel", with([](BmpLayout& l) { l.bits = 16; }), BmpImage::kUnsupportedDepth,
         "Unsupported BMP: 16 bits per pixel (save with 24 bits, or 8 bits with a palette)"},
        {"32 bits per pixel", with([](BmpLayout& l) { l.bits = 32; }), BmpImage::kUnsupportedDepth,
         "Unsupported BMP: 32 bits per pixel (save with 24 bits, or 8 bits with a palette)"},
        {"run-length compression", with([](BmpLayout& l) { l.compression = 1; }), BmpImage::kCompressed,
         "Unsupported BMP: 8-bit run-length compression (save uncompressed)"},
        {"compression 9", with([](BmpLayout& l) { l.compression = 9; }), BmpImage::kCompressed,
         "Unsupported BMP: compression type 9 (save uncompressed)"},
        {"124-byte header", with([](BmpLayout& l) { l.headerSize = 124; }), BmpImage::kBadFile,
         "Unsupported BMP: a 124-byte information header (save as a version 3 BMP, without colour-space "
         "information)"},
        {"12-byte header", with([](BmpLayout& l) { l.headerSize = 12; }), BmpImage::kBadFile,
         "Unsupported BMP: a 12-byte information header (save as a version 3 BMP, without colour-space "
         "information)"},
        {"32 bits with bit fields in a 124-byte header", with([](BmpLayout& l) {
             // With three faults at once, the refusal lists each reason, joined by semicolons in
             // the order depth, compression, header, and the result is the depth code.
             l.bits = 32;
             l.compression = 3;
             l.headerSize = 124;
         }),
         BmpImage::kUnsupportedDepth,
         "Unsupported BMP: 32 bits per pixel (save with 24 bits, or 8 bits with a palette); bit-field "
         "compression (save uncompressed); a 124-byte information header (save as a version 3 BMP, without "
         "colour-space information)"},
        {"width 0", with([](BmpLayout& l) { l.width = 0; }), BmpImage::kBadFile,
         "Unsupported BMP: a width of 0 (a side of 1 to 16384 pixels is read)"},
        {"negative width", with([](BmpLayout& l) { l.width = -3; }), BmpImage::kBadFile,
         "Unsupported BMP: a width of -3 (a side of 1 to 16384 pixels is read)"},
        {"top-down file", with([](BmpLayout& l) { l.height = -2; }), BmpImage::kBadFile,
         "Unsupported BMP: rows stored top row first, a negative height (save bottom row first)"},
        {"height 0", with([](BmpLayout& l) { l.height = 0; }), BmpImage::kBadFile,
         "Unsupported BMP: a height of 0 (a side of 1 to 16384 pixels is read)"},
        {"width beyond the bound", with([](BmpLayout& l) {
             l.width = BmpImage::kMaxSide + 1;
             // There is no pixel data, so the width check alone has to refuse this file.
             l.dataBytes = 0;
         }),
         BmpImage::kBadFile, "Unsupported BMP: a width of 16385 (a side of 1 to 16384 pixels is read)"},
        {"16384 x 16384 in a tiny file", with([](BmpLayout& l) {
             l.width = l.height = BmpImage::kMaxSide;
             // Both sides are within the bound, but 64 bytes cannot hold 16384 rows, so the
             // refusal is about the data running short.
             l.dataBytes = 64;
         }),
         BmpImage::kBadFile, "Damaged BMP: the file ends before the last of its 16384 pixel rows"},
        {"300 palette entries", with([](BmpLayout& l) {
             l.bits = 8;
             l.coloursUsed = l.paletteEntries = 300;
         }),
         BmpImage::kBadFile, "Unsupported BMP: a palette of 300 colours (at most 256)"},
        {"palette cut short", with([](BmpLayout& l) {
             l.bits = 8;
             // The header promises 200 colours, but only 2 are written and nothing follows, so
             // reading the palette runs off the end.
             l.coloursUsed = 200;
             l.paletteEntries = 2;
             l.dataBytes = 0;
         }),
         BmpImage::kBadFile, "Damaged BMP: the file ends inside its palette"},
        {"data offset inside the palette", with([](BmpLayout& l) {
             l.bits = 8;
             l.coloursUsed = l.paletteEntries = 4;
             // The offset 14 + 40 + 16 - 8 = 62 lands on the third of the four palette entries.
             l.gap = -8;
         }),
         BmpImage::kBadFile, "Damaged BMP: the pixel data offset 62 points into the headers or the palette"},
        {"pixel rows cut short", with([](BmpLayout& l) { l.dataBytes = 10; }), BmpImage::kBadFile,
         "Damaged BMP: the file ends before the last of its 2 pixel rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BmpImage bmp;
        EXPECT_EQ(ReadBmp(bmp, BuildBmp(c.layout)), c.result);
        // A refused read leaves no picture: the object is not loaded and holds no pixels.
        EXPECT_FALSE(bmp.IsLoaded());
        EXPECT_EQ(bmp.GetPixels(), nullptr);
        EXPECT_EQ(bmp.GetRefusal(), c.refusal);
        // A good file read next leaves no reason behind.
        ASSERT_EQ(ReadBmp(bmp, BuildBmp(BmpLayout{})), BmpImage::kOk);
        EXPECT_EQ(bmp.GetRefusal(), "");
    }

    BmpImage empty;
    EXPECT_EQ(ReadBmp(empty, ""), BmpImage::kBadFile);
    EXPECT_EQ(empty.GetRefusal(), "Damaged BMP: the file ends inside its headers");
    // Three reads from a two-byte stream pass its end and leave it failed, so Read meets a stream
    // in error before any header.
    std::istringstream ended("BM");
    ended.get();
    ended.get();
    ended.get();
    EXPECT_EQ(empty.Read(ended), BmpImage::kBadFile);
    EXPECT_EQ(empty.GetRefusal(), "Damaged BMP: the file is empty or cannot be read");
}

TEST_F(BmpMagick, ImageMagicksOtherVariantsAreRefusedSayingWhatToChange) {
    // What a paint program writes unless told otherwise: the newest header, alpha as bit fields.
    const auto ppm = mDir / "src.ppm";
    imagetest::WritePpm(ppm, 6, 4, TestColour);
    struct Case {
        const char* arguments;
        uint32_t result;
        std::string refusal;
    };
    const std::string header124 =
        "a 124-byte information header (save as a version 3 BMP, without colour-space information)";
    const Case cases[] = {
        {"-type TrueColor -compress None BMP:", BmpImage::kBadFile, "Unsupported BMP: " + header124},
        {"-alpha set -channel A -fx 0.5 -type TrueColorAlpha BMP:", BmpImage::kUnsupportedDepth,
         "Unsupported BMP: 32 bits per pixel (save with 24 bits, or 8 bits with a palette); bit-field "
         "compression (save uncompressed); " +
             header124},
        {"-type Palette -compress RLE BMP3:", BmpImage::kCompressed,
         "Unsupported BMP: 8-bit run-length compression (save uncompressed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto file = mDir / "variant.bmp";
        // The arguments end in the format prefix, so the quoted path follows it with no space.
        ASSERT_TRUE(imagetest::Convert(Quoted(ppm) + " " + c.arguments + Quoted(file)));
        BmpImage bmp;
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(bmp.Read(in), c.result);
        EXPECT_EQ(bmp.GetRefusal(), c.refusal);
    }
}

TEST(BmpImage, LastRowMayLackItsPadding) {
    BmpLayout l;
    l.width = 1;
    l.height = 2;
    // Width 1 at 24 bits is 3 bytes padded to 4. The second file row, which is the picture's top
    // row, has its 3 bytes but no padding.
    l.dataBytes = 4 + 3;
    BmpImage bmp;
    ASSERT_EQ(ReadBmp(bmp, BuildBmp(l)), BmpImage::kOk);
    // The top row's first byte is data byte 4: 0x11 × (4 mod 15 + 1) = 0x55.
    EXPECT_EQ(bmp.GetPixels()[0], static_cast<uint8_t>(0x11 * 5));
}

TEST(BmpImage, WriteRefusesAFailedStreamOrAMissingPicture) {
    BmpImage none;
    std::ostringstream out;
    // With nothing loaded, Write refuses and puts no byte into the stream.
    EXPECT_EQ(none.Write(out), BmpImage::kBadFile);
    EXPECT_TRUE(out.str().empty());

    BmpImage bmp;
    BmpLayout l;
    ASSERT_EQ(ReadBmp(bmp, BuildBmp(l)), BmpImage::kOk);
    std::ostringstream failed;
    // A stream already in a bad state fails the write, even for a loaded picture.
    failed.setstate(std::ios::badbit);
    EXPECT_EQ(bmp.Write(failed), BmpImage::kBadFile);
}
