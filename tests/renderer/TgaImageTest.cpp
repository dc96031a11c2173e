/*
 * Tests TgaImage::Read on 32-bit true-colour TGA files, both plain (type 2) and run-length packed
 * (type 10). Files come from three sources: ImageMagick conversions of a generated picture, sample
 * files checked against expected values, and byte strings built here with Header, Px and the Bytes
 * builder. DecodedRgba turns the decoded buffer into top-row-first RGBA, so every expectation
 * compares one layout whatever the file's orientation. The cases cover both packet kinds, row
 * order, right-to-left rows, packets crossing a row or the picture's end, short input, oversize
 * headers and the header fields the reader refuses.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "renderer/TgaImage.h"
#include "tests/renderer/ImageTestSupport.h"
#include "tests/support/TestSupport.h"

using imagetest::Bytes;
using imagetest::Quoted;

namespace {

// Runs of four equal pixels (so run-length packing has something to pack) over a pattern
// whose every channel, alpha included, changes across the picture.
uint32_t TestColour(uint32_t x, uint32_t y) {
    // Dividing x by 4 is what makes the runs: columns 0 to 3 share one colour, 4 to 7 the next.
    const uint32_t block = x / 4;
    const uint32_t r = (block * 37 + y * 11 + 3) % 256;
    const uint32_t g = (block * 5 + y * 59 + 100) % 256;
    const uint32_t b = (block * 71 + y * 3) % 256;
    const uint32_t a = (block * 23 + y * 41 + 17) % 256;
    // Red goes in the top byte and alpha in the lowest. For example, block 0, row 0 gives r 3, g
    // 100, b 0, a 17.
    return r << 24 | g << 16 | b << 8 | a;
}

// The decoded picture as red, green, blue, alpha bytes top row first (stored: alpha, blue,
// green, red).
std::string DecodedRgba(const TgaImage& tga) {
    std::string out;
    // Walks every pixel of the buffer, four bytes each, and emits p[3] first, turning the stored
    // order around.
    const uint32_t count = tga.GetWidth() * tga.GetHeight();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = tga.GetPixels() + i * 4;
        out += {static_cast<char>(p[3]), static_cast<char>(p[2]), static_cast<char>(p[1]),
                static_cast<char>(p[0])};
    }
    return out;
}

bool ReadTga(TgaImage& tga, const std::string& bytes) {
    std::istringstream in(bytes);
    return tga.Read(in);
}

struct TgaHeader {
    // The defaults describe a 2 x 2 uncompressed (type 2) 32-bit picture with no ID and no colour
    // map.
    uint32_t idLength = 0;
    uint32_t colourMapType = 0;
    uint32_t imageType = 2;
    uint32_t colourMapFirst = 0;
    uint32_t colourMapLength = 0;
    uint32_t colourMapBits = 0;
    uint32_t width = 2;
    uint32_t height = 2;
    uint32_t depth = 32;
    // 0x28 sets descriptor bit 5 (0x20), putting the top row first, and its low four bits give 8
    // alpha bits, as the TGA descriptor byte defines them.
    uint32_t descriptor = 0x28;
};

Bytes Header(const TgaHeader& h) {
    Bytes b;
    // The 18 header bytes in file order; the two zero words are the x and y origins.
    b.U8(h.idLength).U8(h.colourMapType).U8(h.imageType).U16(h.colourMapFirst).U16(h.colourMapLength);
    b.U8(h.colourMapBits).U16(0).U16(0).U16(h.width).U16(h.height).U8(h.depth).U8(h.descriptor);
    return b;
}

// A file pixel: blue, green, red, alpha.
std::string Px(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), static_cast<char>(a)};
}

std::string Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b), static_cast<char>(a)};
}

} // namespace

TEST(TgaImage, ImageMagickPicturesPlainAndRunLengthDecodeToThePixelsItReads) {
    REQUIRE_IMAGEMAGICK();
    qvtest::TempDir dir;
    struct Size {
        uint32_t width, height;
    };
    // 300 columns need runs longer than one packet; 1 x 1 is the smallest picture.
    const Size sizes[] = {{1, 1}, {3, 2}, {7, 5}, {300, 3}};
    for (const Size& size : sizes) {
        const auto pam = dir / "src.pam";
        imagetest::WritePam(pam, size.width, size.height, TestColour);
        for (const char* compress : {"None", "RLE"}) {
            // Each orientation sets a different row and column order, so every combination of
            // bottom-up and right-to-left is read.
            for (const std::string orient : {"BottomLeft", "TopLeft", "TopRight", "BottomRight"}) {
                SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", " +
                             compress + ", " + orient);
                const auto file = dir / "out.tga";
                ASSERT_TRUE(imagetest::Convert(Quoted(pam) + " -orient " + orient +
                                               " -type TrueColorAlpha -compress " + compress + " " +
                                               Quoted(file)));
                const std::string bytes = qvtest::ReadFileBytes(file);
                ASSERT_GE(bytes.size(), 18u);
                // Byte 2 is the image type: 10 when ImageMagick packed with RLE and 2 when it did
                // not, so each case really takes the intended path.
                ASSERT_EQ(bytes[2], std::string(compress) == "RLE" ? 10 : 2);
                TgaImage tga;
                ASSERT_TRUE(ReadTga(tga, bytes));
                EXPECT_EQ(tga.GetWidth(), size.width);
                EXPECT_EQ(tga.GetHeight(), size.height);
                // Orientations starting with Bottom must read as bottom-up, and those containing
                // Right as right-to-left.
                EXPECT_EQ(tga.IsBottomUp(), orient.rfind("Bottom", 0) == 0);
                EXPECT_EQ(tga.IsRightToLeft(), orient.find("Right") != std::string::npos);
                // The reference is ImageMagick's own reading of the same file, so orientation
                // handling and unpacking are checked together.
                EXPECT_EQ(DecodedRgba(tga), imagetest::MagickPixels(file, "rgba"));
            }
        }
    }
}

TEST(TgaImage, SampleTreeFilesDecodeToTheirExpectedPixels) {
    for (const char* name : {"img_raw32.tga", "img_rle32.tga"}) {
        SCOPED_TRACE(name);
        const auto file = qvtest::SampleDataDir() / "data" / "texture" / name;
        TgaImage tga;
        ASSERT_TRUE(ReadTga(tga, qvtest::ReadFileBytes(file)));
        // Width, height and pixels are compared with values the imagetest helpers give for the
        // same file.
        EXPECT_EQ(tga.GetWidth(), imagetest::ExpectedNumbers(file, "width").at(0));
        EXPECT_EQ(tga.GetHeight(), imagetest::ExpectedNumbers(file, "height").at(0));
        EXPECT_EQ(DecodedRgba(tga), imagetest::ExpectedBytes(file, "rgba"));
    }
}

TEST(TgaImage, RunPacketRepeatsOnePixelAndRawPacketCarriesItsOwn) {
    // 4 x 2, top row first: 0x83 fills row 0 with one pixel; 0x03 is followed by four pixels.
    TgaHeader h;
    // Type 10 with width 4 and the default height 2 gives eight places.
    h.imageType = 10;
    h.width = 4;
    const std::string file =
        Header(h)
            .U8(0x83)
            .Raw(Px(1, 2, 3, 4))
            .U8(0x03)
            .Raw(Px(10, 20, 30, 40) + Px(11, 21, 31, 41) + Px(12, 22, 32, 42) + Px(13, 23, 33, 43))
            .Str();
    TgaImage tga;
    ASSERT_TRUE(ReadTga(tga, file));
    // IsRunLength reports that the type 10 path was taken.
    EXPECT_TRUE(tga.IsRunLength());
    EXPECT_EQ(DecodedRgba(tga), Rgba(1, 2, 3, 4) + Rgba(1, 2, 3, 4) + Rgba(1, 2, 3, 4) + Rgba(1, 2, 3, 4) +
                                    Rgba(10, 20, 30, 40) + Rgba(11, 21, 31, 41) + Rgba(12, 22, 32, 42) +
                                    Rgba(13, 23, 33, 43));
    // Stored bytes: alpha, blue, green, red.
    EXPECT_EQ(tga.GetPixels()[0], 4);
    // Byte 1 of the first pixel is blue (3) and byte 3 is red (1), confirming the stored order.
    EXPECT_EQ(tga.GetPixels()[1], 3);
    EXPECT_EQ(tga.GetPixels()[3], 1);
}

TEST(TgaImage, BottomUpFileFillsThePictureFromItsLastRow) {
    TgaHeader h;
    h.width = 1;
    // 0x08 keeps the 8 alpha bits but clears bit 5, so the file's first row is the picture's
    // bottom row: file pixels 1 then 2 decode as 2 then 1.
    h.descriptor = 0x08;
    const std::string file = Header(h).Raw(Px(1, 1, 1, 1) + Px(2, 2, 2, 2)).Str();
    TgaImage tga;
    ASSERT_TRUE(ReadTga(tga, file));
    EXPECT_EQ(DecodedRgba(tga), Rgba(2, 2, 2, 2) + Rgba(1, 1, 1, 1));
}

TEST(TgaImage, RightToLeftFileFillsEachRowFromItsRightEdge) {
    // 3 x 2, descriptor bit 4: each file row's first pixel is the picture's rightmost.
    TgaHeader h;
    h.width = 3;
    // 0x38 is top row first plus bit 4 for right-to-left.
    h.descriptor = 0x38;
    const std::string rows =
        Px(1, 1, 1, 1) + Px(2, 2, 2, 2) + Px(3, 3, 3, 3) + Px(4, 4, 4, 4) + Px(5, 5, 5, 5) + Px(6, 6, 6, 6);
    TgaImage topRight;
    ASSERT_TRUE(ReadTga(topRight, Header(h).Raw(rows).Str()));
    EXPECT_EQ(DecodedRgba(topRight), Rgba(3, 3, 3, 3) + Rgba(2, 2, 2, 2) + Rgba(1, 1, 1, 1) +
                                         Rgba(6, 6, 6, 6) + Rgba(5, 5, 5, 5) + Rgba(4, 4, 4, 4));

    // 0x18 clears bit 5 as well, so rows are bottom-up and right-to-left and the six file pixels
    // come out fully reversed.
    h.descriptor = 0x18;
    TgaImage bottomRight;
    ASSERT_TRUE(ReadTga(bottomRight, Header(h).Raw(rows).Str()));
    EXPECT_EQ(DecodedRgba(bottomRight), Rgba(6, 6, 6, 6) + Rgba(5, 5, 5, 5) + Rgba(4, 4, 4, 4) +
                                            Rgba(3, 3, 3, 3) + Rgba(2, 2, 2, 2) + Rgba(1, 1, 1, 1));

    // A row cut short keeps what it has at the right edge, where the file started it.
    h.descriptor = 0x38;
    // One row of three with only two pixels given.
    h.height = 1;
    TgaImage cut;
    ASSERT_TRUE(ReadTga(cut, Header(h).Raw(Px(1, 1, 1, 1) + Px(2, 2, 2, 2)).Str()));
    // Pixel 1 lands at the right edge, pixel 2 beside it, and the left place stays zero.
    EXPECT_EQ(DecodedRgba(cut), Rgba(0, 0, 0, 0) + Rgba(2, 2, 2, 2) + Rgba(1, 1, 1, 1));
}

TEST(TgaImage, PacketRunningPastARowGoesOnInTheNextAsImageMagickReadsIt) {
    REQUIRE_IMAGEMAGICK();
    // 3 x 2 top row first: a raw packet of 2, a run of 3 across the row end, a raw packet of 1.
    TgaHeader h;
    h.imageType = 10;
    h.width = 3;
    // In a packet header the high bit marks a run and the low seven bits are the count minus one:
    // 0x01 is a raw packet of 2, 0x82 a run of 3, and 0x00 a raw packet of 1.
    const std::string file = Header(h)
                                 .U8(0x01)
                                 .Raw(Px(9, 8, 7, 255) + Px(6, 5, 4, 255))
                                 .U8(0x82)
                                 .Raw(Px(100, 150, 200, 255))
                                 .U8(0x00)
                                 .Raw(Px(1, 2, 3, 255))
                                 .Str();
    TgaImage tga;
    ASSERT_TRUE(ReadTga(tga, file));
    const std::string expected = Rgba(9, 8, 7, 255) + Rgba(6, 5, 4, 255) + Rgba(100, 150, 200, 255) +
                                 Rgba(100, 150, 200, 255) + Rgba(100, 150, 200, 255) + Rgba(1, 2, 3, 255);
    // The raw 2 fill row 0's first two places. The run's first pixel ends row 0 and its other two
    // start row 1, and the last raw pixel ends row 1.
    EXPECT_EQ(DecodedRgba(tga), expected);
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "cross.tga", file);
    // ImageMagick reads the same bytes to the same pixels, so the crossing behaviour matches it.
    EXPECT_EQ(imagetest::MagickPixels(dir / "cross.tga", "rgba"), expected);
}

TEST(TgaImage, PacketsRunningPastTheLastRowAreClampedToThePicture) {
    // 2 x 2 = 4 places; a run of 128 and a raw packet of 128 pixels both stop at the picture's end.
    TgaHeader h;
    h.imageType = 10;
    // 0xFF is a run of 128, far more than the 4 places of the default 2 x 2 picture.
    const std::string run = Header(h).U8(0xFF).Raw(Px(5, 6, 7, 8)).Str();
    TgaImage tga;
    ASSERT_TRUE(ReadTga(tga, run));
    EXPECT_EQ(DecodedRgba(tga), Rgba(5, 6, 7, 8) + Rgba(5, 6, 7, 8) + Rgba(5, 6, 7, 8) + Rgba(5, 6, 7, 8));

    // 0x7F is a raw packet of 128 pixels. Red counts 0 to 127, so the pixels that were kept can be
    // told apart.
    Bytes raw = Header(h).U8(0x7F);
    for (int i = 0; i < 128; ++i)
        raw.Raw(Px(static_cast<uint8_t>(i), 0, 0, 0));
    TgaImage rawTga;
    ASSERT_TRUE(ReadTga(rawTga, raw.Str()));
    // Only the first four raw pixels are used; the other 124 are dropped.
    EXPECT_EQ(DecodedRgba(rawTga), Rgba(0, 0, 0, 0) + Rgba(1, 0, 0, 0) + Rgba(2, 0, 0, 0) + Rgba(3, 0, 0, 0));
}

TEST(TgaImage, PixelStreamEndingEarlyLeavesTheRestZero) {
    TgaHeader h;
    h.width = 3;
    h.height = 1;
    TgaImage plain;
    // A plain file with two of its three pixels: the third place stays zero and Read still
    // succeeds.
    ASSERT_TRUE(ReadTga(plain, Header(h).Raw(Px(1, 2, 3, 4) + Px(5, 6, 7, 8)).Str()));
    EXPECT_EQ(DecodedRgba(plain), Rgba(1, 2, 3, 4) + Rgba(5, 6, 7, 8) + Rgba(0, 0, 0, 0));

    h.imageType = 10;
    TgaImage packed;
    // A raw packet of one, then 0x05, a raw packet of six with only one pixel after it.
    ASSERT_TRUE(ReadTga(packed, Header(h).U8(0x00).Raw(Px(1, 2, 3, 4)).U8(0x05).Raw(Px(9, 9, 9, 9)).Str()));
    // The raw packet promises six pixels and brings one.
    EXPECT_EQ(DecodedRgba(packed), Rgba(1, 2, 3, 4) + Rgba(9, 9, 9, 9) + Rgba(0, 0, 0, 0));
}

TEST(TgaImage, PictureLargerThanItsBytesCouldHoldIsRefusedBeforeAllocating) {
    // 65535 x 65535 would take 17 GB; ten bytes of packets describe at most 256 pixels.
    TgaHeader h;
    h.imageType = 10;
    h.width = h.height = 65535;
    TgaImage tga;
    // Refused from the header and the input alone, so no buffer is made and GetPixels stays null.
    EXPECT_FALSE(ReadTga(tga, Header(h).Fill(10, 0xFF).Str()));
    EXPECT_EQ(tga.GetPixels(), nullptr);
}

TEST(TgaImage, HeadersOutsideThirtyTwoBitTrueColourAreRefused) {
    struct Case {
        const char* what;
        TgaHeader header;
        std::string after;
        bool accepted;
    };
    // Builds a default header with one field changed by the given lambda.
    auto with = [](auto change) {
        TgaHeader h;
        change(h);
        return h;
    };
    const std::string pixels = Px(1, 2, 3, 4) + Px(1, 2, 3, 4) + Px(1, 2, 3, 4) + Px(1, 2, 3, 4);
    // Three 24-bit colour-map entries take 9 bytes; the 16-bit map of three takes 6 and the
    // 300-entry map 900.
    const std::string map3 = std::string(9, '\x40');
    // Only the 32-bit types 2 and 10 are accepted. Of the colour maps here, only the three-entry
    // 24-bit map starting at 0 passes.
    const Case cases[] = {
        {"type 2, 32 bits", TgaHeader{}, pixels, true},
        {"type 10, 32 bits", with([](TgaHeader& h) { h.imageType = 10; }), "\x83" + Px(1, 2, 3, 4), true},
        {"type 2, 24 bits", with([](TgaHeader& h) { h.depth = 24; }), pixels, false},
        {"type 1, colour-mapped", with([](TgaHeader& h) { h.imageType = 1; }), pixels, false},
        {"type 3, grey", with([](TgaHeader& h) { h.imageType = 3; }), pixels, false},
        {"depth 12", with([](TgaHeader& h) { h.depth = 12; }), pixels, false},
        {"depth 40", with([](TgaHeader& h) { h.depth = 40; }), pixels, false},
        {"descriptor 64", with([](TgaHeader& h) { h.descriptor = 64; }), pixels, false},
        {"colour-map type 2", with([](TgaHeader& h) { h.colourMapType = 2; }), pixels, false},
        {"colour-map type 1 without entries", with([](TgaHeader& h) { h.colourMapType = 1; }), pixels, false},
        {"24-bit colour map of 3", with([](TgaHeader& h) {
             h.colourMapType = 1;
             h.colourMapLength = 3;
             h.colourMapBits = 24;
         }),
         map3 + pixels, true},
        {"16-bit colour map", with([](TgaHeader& h) {
             h.colourMapType = 1;
             h.colourMapLength = 3;
             h.colourMapBits = 16;
         }),
         std::string(6, '\x40') + pixels, false},
        {"colour map not starting at 0", with([](TgaHeader& h) {
             h.colourMapType = 1;
             h.colourMapFirst = 1;
             h.colourMapLength = 3;
             h.colourMapBits = 24;
         }),
         map3 + pixels, false},
        {"colour map of 300", with([](TgaHeader& h) {
             h.colourMapType = 1;
             h.colourMapLength = 300;
             h.colourMapBits = 24;
         }),
         std::string(900, '\x40') + pixels, false},
        {"width 0", with([](TgaHeader& h) { h.width = 0; }), pixels, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TgaImage tga;
        // Each header is followed by the bytes it asks for, so a refusal comes from the header and
        // not from missing data.
        EXPECT_EQ(ReadTga(tga, Header(c.header).Raw(c.after).Str()), c.accepted);
    }
    TgaImage empty;
    // Empty input and a header one byte short of 18 are refused too.
    EXPECT_FALSE(ReadTga(empty, ""));
    EXPECT_FALSE(ReadTga(empty, Header(TgaHeader{}).Str().substr(0, 17)));
}

TEST(TgaImage, ImageIdIsSkippedAndColourMapEntriesStoredReversed) {
    TgaHeader h;
    h.idLength = 5;
    h.colourMapType = 1;
    h.colourMapLength = 1;
    h.colourMapBits = 24;
    h.width = h.height = 1;
    TgaImage tga;
    // The five ID bytes and then the three map bytes are skipped before the pixel is read.
    ASSERT_TRUE(ReadTga(tga, Header(h).Raw("ident").U8(10).U8(20).U8(30).Raw(Px(7, 8, 9, 10)).Str()));
    EXPECT_EQ(DecodedRgba(tga), Rgba(7, 8, 9, 10));
    ASSERT_EQ(tga.GetColourMapLength(), 1u);
    // The entry bytes 10, 20, 30 are stored as 30, 20, 10.
    EXPECT_EQ(tga.GetColourMapEntry(0)[0], 30);
    EXPECT_EQ(tga.GetColourMapEntry(0)[2], 10);
}
