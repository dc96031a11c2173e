/*
 * Tests Image's 16-bit colour packing, its conversion from BMP, TGA, raw byte and float pixels,
 * its QVB binary format, its scaling, and Load's search for and building of QVB files. Expected
 * pixels come from three independent sources: arithmetic packing here, files converted by
 * ImageMagick, or numbers stored for each sample file and read through imagetest::ExpectedNumbers.
 * The ImageLoad fixture points a recording renderer's search path at a temporary folder. It also
 * resets Image::sBuildBinary, the static switch that lets Load build a missing or older QVB from
 * its source picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/FileLocator.h"
#include "renderer/BmpImage.h"
#include "renderer/Image.h"
#include "renderer/TgaImage.h"
#include "tests/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/render/RecordingDevice.h"

using imagetest::Bytes;
using imagetest::Quoted;
namespace fs = std::filesystem;

namespace {

// The two pixel formats packed by plain arithmetic, apart from the bit operations under test.
uint16_t Independent565(uint32_t r, uint32_t g, uint32_t b) {
    // Keeps the top 5, 6 and 5 bits and places them by multiplication. For example, (255,0,255)
    // gives 31*2048 + 31 = 63519.
    return static_cast<uint16_t>((r / 8) * 2048 + (g / 4) * 32 + b / 8);
}

uint16_t Independent4444(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // Keeps the top 4 bits of each channel, with alpha in the highest nibble and blue in the
    // lowest.
    return static_cast<uint16_t>((a / 16) * 4096 + (r / 16) * 256 + (g / 16) * 16 + b / 16);
}

std::vector<uint16_t> Pixels(const Image& image) {
    const uint16_t* p = image.GetPixels();
    // An image with no pixels gives an empty vector, so a comparison fails rather than reading
    // through null.
    return p ? std::vector<uint16_t>(p, p + image.GetWidth() * image.GetHeight()) : std::vector<uint16_t>{};
}

std::vector<uint16_t> ExpectedPixels(const fs::path& file, const std::string& key) {
    std::vector<uint16_t> out;
    for (int64_t v : imagetest::ExpectedNumbers(file, key))
        out.push_back(static_cast<uint16_t>(v));
    return out;
}

fs::path SampleTexture(const char* name) {
    return qvtest::SampleDataDir() / "data" / "texture" / name;
}

fs::path SampleBitmap(const char* name) {
    return qvtest::SampleDataDir() / "data" / "bitmap" / name;
}

// Builds four bytes from x and y, high byte to low, so neighbouring pixels differ in every
// channel.
uint32_t MagickColour(uint32_t x, uint32_t y) {
    return ((x * 41 + y * 17) % 256) << 24 | ((x * 7 + y * 83 + 30) % 256) << 16 |
           ((x * y * 13 + 200) % 256) << 8 | ((x * 61 + y * 29 + 5) % 256);
}

bool ReadQvbBytes(Image& image, const std::string& bytes) {
    std::istringstream in(bytes);
    return image.ReadQvb(in);
}

std::string WriteQvbBytes(const Image& image) {
    std::ostringstream out;
    // A failed write marks the calling test as failed but still returns whatever bytes were
    // written.
    EXPECT_TRUE(image.WriteQvb(out));
    return out.str();
}

bool LogHas(const qvtest::LogCapture& log, const std::string& text) {
    // Matches a whole captured line, trailing newline included.
    return std::any_of(log.Lines().begin(), log.Lines().end(),
                       [&](const std::string& line) { return line == text; });
}

} // namespace

TEST(Image, PackingMatchesAnIndependentPackingOfEveryChannelValue) {
    Image rgb;
    rgb.SetFormat(5, 6, 5, 0);
    Image argb;
    argb.SetFormat(4, 4, 4, 4);
    for (uint32_t v = 0; v < 256; ++v) {
        SCOPED_TRACE(v);
        // Green runs opposite to red and blue is spread by 7, so each channel covers all 256
        // values without the three moving together.
        EXPECT_EQ(rgb.PackColour(v, 255 - v, (v * 7) % 256, v), Independent565(v, 255 - v, (v * 7) % 256));
        EXPECT_EQ(argb.PackColour(v, 255 - v, (v * 7) % 256, (v * 3) % 256),
                  Independent4444(v, 255 - v, (v * 7) % 256, (v * 3) % 256));
    }
}

TEST(Image, UnpackingGivesTheTopBitsOfEachChannel) {
    Image rgb;
    rgb.SetFormat(5, 6, 5, 0);
    uint32_t r, g, b, a;
    // Unpacking keeps the packed bits in the top of each byte and zeroes the low bits. All ones
    // gives 248, 252, 248. With no alpha bits, alpha is 0.
    rgb.UnpackColour(0xFFFF, r, g, b, a);
    EXPECT_EQ(std::vector<uint32_t>({r, g, b, a}), std::vector<uint32_t>({248, 252, 248, 0}));
    rgb.UnpackColour(Independent565(200, 100, 50), r, g, b, a);
    // Blue 50 keeps its top five bits, 50/8 = 6, and comes back as 48.
    EXPECT_EQ(std::vector<uint32_t>({r, g, b, a}), std::vector<uint32_t>({200, 100, 48, 0}));

    Image argb;
    argb.SetFormat(4, 4, 4, 4);
    argb.UnpackColour(0x1234, r, g, b, a);
    // Each nibble comes back as nibble*16: alpha 1, red 2, green 3, blue 4.
    EXPECT_EQ(std::vector<uint32_t>({r, g, b, a}), std::vector<uint32_t>({0x20, 0x30, 0x40, 0x10}));
}

TEST(Image, BmpPicturesMadeByImageMagickConvertTo565AsAnIndependentPackingOfItsPixels) {
    REQUIRE_IMAGEMAGICK();
    qvtest::TempDir dir;
    for (const char* type : {"Palette", "TrueColor"}) {
        // Row widths of 3, 12 and 21 bytes at 24 bits, and 1, 4 and 7 at 8 bits, cover rows that
        // need padding to four bytes and rows that need none.
        for (uint32_t width : {1u, 4u, 7u}) {
            SCOPED_TRACE(std::string(type) + " width " + std::to_string(width));
            imagetest::WritePam(dir / "src.pam", width, 20, MagickColour);
            const fs::path file = dir / "pic.bmp";
            ASSERT_TRUE(imagetest::Convert(Quoted(dir / "src.pam") + " -alpha off -type " + type +
                                           " -compress None BMP3:" + Quoted(file)));
            BmpImage bmp;
            std::ifstream in(file, std::ios::binary);
            ASSERT_EQ(bmp.Read(in), BmpImage::kOk);
            ASSERT_EQ(bmp.mInfoHeader.mBitsPerPixel, std::string(type) == "Palette" ? 8 : 24);

            Image image;
            ASSERT_TRUE(image.FromBmp(bmp));
            EXPECT_TRUE(image.Is565());
            // ImageMagick's own reading of the file gives three bytes per pixel, packed
            // independently for comparison.
            const std::string rgb = imagetest::MagickPixels(file, "rgb");
            std::vector<uint16_t> expected;
            for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
                expected.push_back(Independent565(static_cast<uint8_t>(rgb[i]),
                                                  static_cast<uint8_t>(rgb[i + 1]),
                                                  static_cast<uint8_t>(rgb[i + 2])));
            EXPECT_EQ(Pixels(image), expected);
        }
    }
}

TEST(Image, TgaPicturesMadeByImageMagickConvertTo4444AsAnIndependentPackingOfItsPixels) {
    REQUIRE_IMAGEMAGICK();
    qvtest::TempDir dir;
    imagetest::WritePam(dir / "src.pam", 9, 5, MagickColour);
    for (const char* compress : {"None", "RLE"}) {
        SCOPED_TRACE(compress);
        const fs::path file = dir / "pic.tga";
        // The same source is written both plain and run-length encoded, and both must give the
        // same 4444 pixels.
        ASSERT_TRUE(imagetest::Convert(Quoted(dir / "src.pam") + " -type TrueColorAlpha -compress " +
                                       compress + " " + Quoted(file)));
        TgaImage tga;
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(tga.Read(in));
        Image image;
        ASSERT_TRUE(image.FromTga(tga));
        EXPECT_EQ(image.GetAlphaBits(), 4u);
        const std::string rgba = imagetest::MagickPixels(file, "rgba");
        std::vector<uint16_t> expected;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
            expected.push_back(
                Independent4444(static_cast<uint8_t>(rgba[i]), static_cast<uint8_t>(rgba[i + 1]),
                                static_cast<uint8_t>(rgba[i + 2]), static_cast<uint8_t>(rgba[i + 3])));
        EXPECT_EQ(Pixels(image), expected);
    }
}

TEST(Image, SampleSourcesConvertToTheGeneratorsPackedPixels) {
    struct Case {
        fs::path file;
        bool tga;
    };
    const Case cases[] = {{SampleBitmap("img_stripes24.bmp"), false},
                          {SampleBitmap("img_palette8.bmp"), false},
                          {SampleBitmap("img_gap8.bmp"), false},
                          {SampleTexture("img_raw32.tga"), true},
                          {SampleTexture("img_rle32.tga"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        std::ifstream in(c.file, std::ios::binary);
        Image image;
        if (c.tga) {
            TgaImage tga;
            ASSERT_TRUE(tga.Read(in));
            ASSERT_TRUE(image.FromTga(tga));
        } else {
            // An 8-bit picture goes through its palette, never three bytes per one-byte index.
            BmpImage bmp;
            ASSERT_EQ(bmp.Read(in), BmpImage::kOk);
            ASSERT_TRUE(image.FromBmp(bmp));
        }
        EXPECT_EQ(Pixels(image), ExpectedPixels(c.file, "packed"));
    }
}

// Three-byte pixels are read blue first: 10,20,30 packs as red 30, green 20, blue 10.
TEST(Image, FromRGBSkipsTheFirstByteOfFourBytePixels) {
    const uint8_t three[] = {10, 20, 30, 40, 50, 60};
    const uint8_t four[] = {99, 10, 20, 30, 99, 40, 50, 60};
    Image a, b;
    ASSERT_TRUE(a.FromRGB(three, 3, 2, 1));
    ASSERT_TRUE(b.FromRGB(four, 4, 2, 1));
    const std::vector<uint16_t> expected = {Independent565(30, 20, 10), Independent565(60, 50, 40)};
    EXPECT_EQ(Pixels(a), expected);
    EXPECT_EQ(Pixels(b), expected);
    // Two bytes per pixel is refused.
    EXPECT_FALSE(a.FromRGB(three, 2, 2, 1));
}

TEST(Image, FromFloatRGBARoundsClampsAndReusesTheArrayOfTheSameSize) {
    // 0.5 x 255 = 127.5 rounds to the even 128; values outside 0..1 stay within a byte.
    const float values[] = {0.5f, 1.0f, 0.0f, 0.3f, 2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                            1.0f};
    Image image;
    ASSERT_TRUE(image.FromFloatRGBA(values, 2, 1));
    // The second pixel (2, -1, NaN) clamps to 255, 0, 0, so NaN comes out as 0. The fourth float
    // of each pixel is alpha, which 565 drops.
    EXPECT_EQ(Pixels(image), (std::vector<uint16_t>{Independent565(128, 255, 0), Independent565(255, 0, 0)}));
    const uint16_t* before = image.GetPixels();
    ASSERT_TRUE(image.FromFloatRGBA(values, 2, 1));
    // A second load of the same size reuses the pixel array, so its address is unchanged.
    EXPECT_EQ(image.GetPixels(), before);
}

TEST(Image, QvbFilesOfTheSampleTreeReadToTheirExpectedValues) {
    for (const char* name : {"img_ramp.qvb", "img_alpha.qvb", "img_legacy.qvb"}) {
        SCOPED_TRACE(name);
        const fs::path file = SampleTexture(name);
        Image image;
        ASSERT_TRUE(ReadQvbBytes(image, qvtest::ReadFileBytes(file)));
        EXPECT_EQ(image.GetWidth(), imagetest::ExpectedNumbers(file, "width").at(0));
        EXPECT_EQ(image.GetHeight(), imagetest::ExpectedNumbers(file, "height").at(0));
        EXPECT_EQ(image.GetVersion(), imagetest::ExpectedNumbers(file, "version").at(0));
        const auto bits = imagetest::ExpectedNumbers(file, "bits");
        EXPECT_EQ(std::vector<int64_t>(
                      {image.GetRedBits(), image.GetGreenBits(), image.GetBlueBits(), image.GetAlphaBits()}),
                  bits);
        EXPECT_EQ(Pixels(image), ExpectedPixels(file, "pixels"));
    }
}

TEST(Image, QvbWrittenAndReadBackIsByteIdentical) {
    for (const char* name : {"img_ramp.qvb", "img_alpha.qvb"}) {
        SCOPED_TRACE(name);
        const std::string original = qvtest::ReadFileBytes(SampleTexture(name));
        Image image;
        ASSERT_TRUE(ReadQvbBytes(image, original));
        EXPECT_EQ(WriteQvbBytes(image), original);
    }
    // A version-0 file is written as version 1 without its legacy block.
    Image legacy;
    ASSERT_TRUE(ReadQvbBytes(legacy, qvtest::ReadFileBytes(SampleTexture("img_legacy.qvb"))));
    const std::string written = WriteQvbBytes(legacy);
    Bytes expected;
    // The legacy sample is rewritten as version 1, 3 x 2 pixels with 5-6-5-0 bits, then its 16-bit
    // pixels.
    expected.U32(1).U32(3).U32(2).U32(5).U32(6).U32(5).U32(0);
    for (uint16_t p : ExpectedPixels(SampleTexture("img_legacy.qvb"), "pixels"))
        expected.U16(p);
    EXPECT_EQ(written, expected.Str());
    Image again;
    ASSERT_TRUE(ReadQvbBytes(again, written));
    EXPECT_EQ(WriteQvbBytes(again), written);

    // Through the file: the name, written beside no old file, then loaded.
    qvtest::TempDir dir;
    legacy.SetName(FileName((dir / "out.qvb").c_str()));
    ASSERT_TRUE(legacy.WriteQvbFile());
    EXPECT_EQ(qvtest::ReadFileBytes(dir / "out.qvb"), written);
    // The folder holds the new file as its first entry, with nothing left beside it by the write.
    EXPECT_EQ(fs::directory_iterator(dir.Path())->path().filename(), "out.qvb");
}

TEST(Image, TruncatedOrOversizedQvbIsAFailureWithNoPixels) {
    const std::string whole = qvtest::ReadFileBytes(SampleTexture("img_ramp.qvb"));
    const std::string legacy = qvtest::ReadFileBytes(SampleTexture("img_legacy.qvb"));
    struct Case {
        std::string what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"inside the header", whole.substr(0, 10)},
        {"inside the bit counts", whole.substr(0, 20)},
        {"one pixel byte short", whole.substr(0, whole.size() - 1)},
        {"inside the legacy block", legacy.substr(0, 500)},
        // 65536 x 65536 is 0 in 32 bits: the size must not wrap into a small allocation.
        {"width x height wraps in 32 bits",
         Bytes().U32(1).U32(65536).U32(65536).U32(5).U32(6).U32(5).U32(0).U16(7).Str()},
        {"huge size in a small file",
         Bytes().U32(1).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(5).U32(6).U32(5).U32(0).Fill(64, 1).Str()},
        {"huge legacy block", Bytes().U32(0).U32(0x7FFFFFFF).U32(0x7FFFFFFF).U32(1).Fill(64, 1).Str()},
        {"zero size", Bytes().U32(1).U32(0).U32(4).U32(5).U32(6).U32(5).U32(0).Str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        ASSERT_TRUE(ReadQvbBytes(image, whole));
        EXPECT_FALSE(ReadQvbBytes(image, c.bytes));
        EXPECT_EQ(image.GetPixels(), nullptr);
    }

    // From a file: a failure with the log line.
    qvtest::TempDir dir;
    // Two bytes short of the pixel data, so LoadQvbFile fails and logs the path.
    qvtest::WriteFileBytes(dir / "cut.qvb", whole.substr(0, whole.size() - 2));
    qvtest::LogCapture log;
    Image image;
    image.SetName(FileName((dir / "cut.qvb").c_str()));
    EXPECT_FALSE(image.LoadQvbFile());
    EXPECT_TRUE(LogHas(log, "Cannot read " + (dir / "cut.qvb").string() + "\n"));
}

TEST(Image, QvbStreamsAlreadyAtTheirEndAreRefused) {
    Image image;
    std::istringstream ended(qvtest::ReadFileBytes(SampleTexture("img_ramp.qvb")));
    // The bytes are all present, but the stream already shows end of file, so the read is refused.
    ended.setstate(std::ios::eofbit);
    EXPECT_FALSE(image.ReadQvb(ended));
    std::ostringstream bad;
    bad.setstate(std::ios::badbit);
    ASSERT_TRUE(ReadQvbBytes(image, qvtest::ReadFileBytes(SampleTexture("img_ramp.qvb"))));
    EXPECT_FALSE(image.WriteQvb(bad));
}

TEST(Image, QvbFilesLoadFromTheirNamesAsTheirBytesRead) {
    // Both forms, named exactly, in another case and with Windows separators.
    qvtest::TempDir dir;
    fs::create_directories(dir / "Tex");
    for (const char* name : {"img_ramp.qvb", "img_legacy.qvb"}) {
        SCOPED_TRACE(name);
        const fs::path sample = SampleTexture(name);
        fs::copy_file(sample, dir / "Tex" / name);
        const std::string folder = dir.Path().string();
        std::string upper = name;
        // Three spellings are tried for each sample: exact, with the folder in lower case and the
        // name in capitals, and with backslash separators.
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        for (const std::string& given :
             {folder + "/Tex/" + name, folder + "/tex/" + upper, folder + "\\Tex\\" + name}) {
            SCOPED_TRACE(given);
            Image image;
            image.SetName(FileName(given.c_str()));
            ASSERT_TRUE(image.LoadQvbFile());
            EXPECT_EQ(image.GetVersion(), imagetest::ExpectedNumbers(sample, "version").at(0));
            EXPECT_EQ(image.GetWidth(), imagetest::ExpectedNumbers(sample, "width").at(0));
            EXPECT_EQ(Pixels(image), ExpectedPixels(sample, "pixels"));
        }
    }

    // Damaged files fail as their bytes do, with the log line and no pixels left; a folder and a
    // missing file of the name fail with the log line.
    const std::string whole = qvtest::ReadFileBytes(SampleTexture("img_ramp.qvb"));
    const std::string legacy = qvtest::ReadFileBytes(SampleTexture("img_legacy.qvb"));
    // These reproduce the stream failures through files, so LoadQvbFile must refuse each one and
    // log it.
    const std::string damaged[] = {
        "",
        whole.substr(0, 20),
        whole.substr(0, whole.size() - 1),
        legacy.substr(0, 500),
        Bytes().U32(1).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(5).U32(6).U32(5).U32(0).Fill(64, 1).Str(),
        // 512 MB claimed by a file of 92 bytes: refused before the allocation, which the
        // suites' allocation ceiling would stop.
        Bytes().U32(1).U32(16384).U32(16384).U32(5).U32(6).U32(5).U32(0).Fill(64, 1).Str(),
        Bytes().U32(0).U32(0x7FFFFFFF).U32(0x7FFFFFFF).U32(1).Fill(64, 1).Str(),
    };
    fs::create_directories(dir / "folder.qvb");
    // A folder and a missing file are refused before any bytes are read. Only regular files are
    // checked below for dropped pixels.
    std::vector<fs::path> bad = {dir / "folder.qvb", dir / "missing.qvb"};
    for (size_t i = 0; i < std::size(damaged); ++i) {
        bad.push_back(dir / ("bad" + std::to_string(i) + ".qvb"));
        qvtest::WriteFileBytes(bad.back(), damaged[i]);
    }
    for (const fs::path& file : bad) {
        SCOPED_TRACE(file);
        qvtest::LogCapture log;
        Image image;
        ASSERT_TRUE(ReadQvbBytes(image, whole));
        image.SetName(FileName(file.c_str()));
        EXPECT_FALSE(image.LoadQvbFile());
        if (fs::is_regular_file(file)) {
            EXPECT_EQ(image.GetPixels(), nullptr);
        }
        EXPECT_TRUE(LogHas(log, "Cannot read " + file.string() + "\n"));
    }
}

TEST(Image, ScalingWithAKeyTurnsBlocksThatHeldTheKeyIntoTheKey) {
    // 4 x 4 of 5-6-5 to 2 x 2: the top-left block holds one magenta key pixel.
    Image image;
    const uint16_t key = Independent565(255, 0, 255);
    const uint16_t p[16] = {
        key,
        Independent565(8, 8, 8),
        Independent565(16, 0, 0),
        Independent565(32, 0, 0),
        Independent565(8, 8, 8),
        Independent565(8, 8, 8),
        Independent565(48, 0, 0),
        Independent565(64, 0, 0),
        Independent565(0, 4, 0),
        Independent565(0, 8, 0),
        Independent565(0, 0, 8),
        Independent565(0, 0, 8),
        Independent565(0, 12, 0),
        Independent565(0, 16, 0),
        Independent565(0, 0, 16),
        Independent565(0, 0, 32),
    };
    // Unpacks each 565 value to blue, green and red bytes, each field times its step, so FromRGB
    // rebuilds exactly p, as the next check confirms. The key comes back as 248, 0, 248.
    std::vector<uint8_t> bgr;
    for (uint16_t v : p)
        bgr.insert(bgr.end(), {static_cast<uint8_t>((v & 31) * 8), static_cast<uint8_t>(((v >> 5) & 63) * 4),
                               static_cast<uint8_t>((v >> 11) * 8)});
    ASSERT_TRUE(image.FromRGB(bgr.data(), 3, 4, 4));
    ASSERT_EQ(Pixels(image), std::vector<uint16_t>(p, p + 16));
    image.SetName("wall.qvb");

    Image target;
    // The key colour is given as floats, red 1, green 0, blue 1. The scaled copy is named "Copy
    // of" plus the source name.
    ASSERT_TRUE(image.Scale(target, 2, 2, true, Colour(1.0f, 0.0f, 1.0f, 0.0f)));
    EXPECT_EQ(target.GetWidth(), 2u);
    EXPECT_EQ(target.GetHeight(), 2u);
    EXPECT_STREQ(target.GetName().Text(), "Copy of wall.qvb");
    // Averages by hand: (16+32+48+64)/4 = 40 red; (4+8+12+16)/4 = 10 green; (8+8+16+32)/4 = 16 blue.
    EXPECT_EQ(Pixels(target), (std::vector<uint16_t>{key, Independent565(40, 0, 0), Independent565(0, 10, 0),
                                                     Independent565(0, 0, 16)}));

    // Without the key the magenta pixel is averaged in: (248+8+8+8)/4 = 68 red, 6 green (0+8+8+8)/4,
    // (248+8+8+8)/4 = 68 blue.
    Image plain;
    ASSERT_TRUE(image.Scale(plain, 2, 2, false, Colour()));
    EXPECT_EQ(Pixels(plain)[0], Independent565(68, 6, 68));
}

TEST(Image, ScalingDealsUnevenRowsAndColumnsByTheErrorAccumulator) {
    // 5 x 3 to 2 x 2: target row 0 takes source row 0, row 1 rows 1-2; target column 0 takes
    // columns 0-1, column 1 columns 2-4.
    std::vector<uint8_t> bgr;
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            bgr.insert(bgr.end(), {0, 0, static_cast<uint8_t>(8 * (y * 5 + x))});
    Image image;
    ASSERT_TRUE(image.FromRGB(bgr.data(), 3, 5, 3));
    Image target;
    ASSERT_TRUE(image.Scale(target, 2, 2, false, Colour()));
    auto red = [](std::initializer_list<uint32_t> cells) {
        uint32_t sum = 0;
        for (uint32_t c : cells)
            sum += 8 * c;
        // Integer average of the cells' red values. For example, cells 7, 8, 9, 12, 13 and 14 sum
        // to 8*63 = 504, and 504/6 = 84.
        return Independent565(sum / static_cast<uint32_t>(cells.size()), 0, 0);
    };
    EXPECT_EQ(Pixels(target), (std::vector<uint16_t>{red({0, 1}), red({2, 3, 4}), red({5, 6, 10, 11}),
                                                     red({7, 8, 9, 12, 13, 14})}));
}

TEST(Image, EnlargingFailsAndLeavesTheTargetACopyAtTheImagesSize) {
    const uint8_t bgr[] = {1, 2, 3, 4, 5, 6};
    Image image;
    ASSERT_TRUE(image.FromRGB(bgr, 3, 2, 1));
    Image target;
    // The requested 4 x 1 is larger than the 2 x 1 source, so Scale fails. The target is still
    // left holding its own copy of the pixels at the source size.
    EXPECT_FALSE(image.Scale(target, 4, 1, false, Colour()));
    EXPECT_EQ(target.GetWidth(), 2u);
    EXPECT_EQ(target.GetHeight(), 1u);
    EXPECT_EQ(Pixels(target), Pixels(image));
    EXPECT_NE(target.GetPixels(), image.GetPixels());
}

TEST(Image, ScaleToPowerOfTwoMakesTheLargestSquareThatFits) {
    struct Case {
        uint32_t width, height, side;
    };
    // The side is the largest power of two that fits the shorter side: 60 gives 32, 7 gives 1, 129
    // gives 128.
    for (const Case& c : {Case{100, 60, 32}, Case{1, 7, 1}, Case{256, 256, 256}, Case{300, 129, 128}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::vector<uint8_t> bgr(c.width * c.height * 3, 77);
        Image image;
        ASSERT_TRUE(image.FromRGB(bgr.data(), 3, c.width, c.height));
        image.SetName("pic.qvb");
        // Scaled in place, as a surface does, the image keeps the name it reloads from.
        ASSERT_TRUE(image.ScaleToPowerOfTwo(image));
        EXPECT_EQ(image.GetWidth(), c.side);
        EXPECT_EQ(image.GetHeight(), c.side);
        // A uniform grey of 77 averages to itself at any size.
        EXPECT_EQ(Pixels(image), std::vector<uint16_t>(c.side * c.side, Independent565(77, 77, 77)));
        EXPECT_STREQ(image.GetName().Text(), "pic.qvb");
    }
}

// Image::Load against a recording renderer whose search path is a folder of this test.
class ImageLoad : public ::testing::Test {
protected:
    void SetUp() override {
        mRenderer.AddSearchPath(mDir.Path().c_str());
        // sBuildBinary is static, so both set-up and tear-down reset it to stop one test's setting
        // reaching the next.
        Image::sBuildBinary = false;
    }
    void TearDown() override { Image::sBuildBinary = false; }

    void Copy(const fs::path& from, const std::string& to) { fs::copy_file(from, mDir / to); }
    // Only the dialog lines; the messages' trailing number is part of the recorded call.
    std::vector<std::string> Messages() const { return recording::Filter(mRenderer.mLog, "Dialog.Show"); }
    void SetAge(const std::string& name, const std::string& reference, int seconds) {
        // Sets name's modification time to reference's plus the given seconds.
        fs::last_write_time(mDir / name,
                            fs::last_write_time(mDir / reference) + std::chrono::seconds(seconds));
    }

    qvtest::TempDir mDir;
    recording::RecordingRenderer mRenderer;
    qvtest::LogCapture mLogLines;
};

TEST_F(ImageLoad, ExtensionOtherThanBmpTgaQvbIsReportedAndRefused) {
    Image image;
    EXPECT_FALSE(image.Load("wall.png", true));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Dialog.Show Cannot read files with extension = png 3"});
}

TEST_F(ImageLoad, WithoutTheSwitchAMissingQvbIsNotFoundEvenBesideItsBmp) {
    Copy(SampleBitmap("img_stripes24.bmp"), "wall.bmp");
    Image image;
    // Without the build switch Load looks only for wall.qvb, so the BMP beside it is never
    // converted.
    EXPECT_FALSE(image.Load("wall.bmp", true));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Dialog.Show Unable to find wall.bmp anywhere. 3"});
    EXPECT_FALSE(fs::exists(mDir / "wall.qvb"));
}

TEST_F(ImageLoad, WithTheSwitchAMissingQvbIsBuiltBesideItsSourceAndLoadedNextTime) {
    Image::sBuildBinary = true;
    Copy(SampleBitmap("img_palette8.bmp"), "wall.bmp");
    Image image;
    ASSERT_TRUE(image.Load("wall.bmp", false));
    EXPECT_TRUE(Messages().empty());
    const auto expected = ExpectedPixels(SampleBitmap("img_palette8.bmp"), "packed");
    EXPECT_EQ(Pixels(image), expected);
    ASSERT_TRUE(fs::exists(mDir / "wall.qvb"));
    // After a build the image carries the QVB's full path as its name, not the source's.
    EXPECT_EQ(fs::path(image.GetName().Text()), mDir / "wall.qvb");

    // The qvb written holds the picture; a later load reads it.
    Image again;
    ASSERT_TRUE(again.Load("wall.bmp", false));
    EXPECT_EQ(Pixels(again), expected);
}

TEST_F(ImageLoad, QvbAsNewAsItsSourceIsLoadedAndOneASecondOlderIsRebuilt) {
    Image::sBuildBinary = true;
    Copy(SampleBitmap("img_stripes24.bmp"), "wall.bmp");
    // A qvb of other pixels shows which of the two was read.
    Copy(SampleTexture("img_ramp.qvb"), "wall.qvb");
    // Equal times count as up to date. The QVB holds different pixels, so the check shows which
    // file was read.
    SetAge("wall.qvb", "wall.bmp", 0);
    Image same;
    ASSERT_TRUE(same.Load("wall.bmp", true));
    EXPECT_EQ(Pixels(same), ExpectedPixels(SampleTexture("img_ramp.qvb"), "pixels"));

    // A QVB one second older than its source is rebuilt from the BMP and rewritten, which the
    // reread confirms.
    SetAge("wall.qvb", "wall.bmp", -1);
    Image older;
    ASSERT_TRUE(older.Load("wall.bmp", true));
    EXPECT_EQ(Pixels(older), ExpectedPixels(SampleBitmap("img_stripes24.bmp"), "packed"));
    Image reread;
    reread.SetName(FileName((mDir / "wall.qvb").c_str()));
    ASSERT_TRUE(reread.LoadQvbFile());
    EXPECT_EQ(Pixels(reread), Pixels(older));
}

TEST_F(ImageLoad, TgaInCapitalsGetsAQvbNamedWithTheTgaPrefix) {
    Image::sBuildBinary = true;
    Copy(SampleTexture("img_rle32.tga"), "wall.TGA");
    Copy(SampleBitmap("img_stripes24.bmp"), "wall.bmp");
    Image tga;
    ASSERT_TRUE(tga.Load("wall.TGA", true));
    // The QVB name takes the extension in its own case as a prefix, so wall.TGA and wall.bmp never
    // share a QVB.
    EXPECT_TRUE(fs::exists(mDir / "TGAwall.qvb"));
    EXPECT_EQ(Pixels(tga), ExpectedPixels(SampleTexture("img_rle32.tga"), "packed"));
    // The BMP of the same base name keeps a qvb of its own.
    Image bmp;
    ASSERT_TRUE(bmp.Load("wall.bmp", true));
    EXPECT_EQ(Pixels(bmp), ExpectedPixels(SampleBitmap("img_stripes24.bmp"), "packed"));
}

TEST_F(ImageLoad, SourceFoundByAnotherSpellingOfItsName) {
    Image::sBuildBinary = true;
    Copy(SampleTexture("Img_MixedCase.BMP"), "Img_MixedCase.BMP");
    Image image;
    // The name carries a folder and other capitals, yet the search path still finds the source.
    ASSERT_TRUE(image.Load("textures\\IMG_MIXEDCASE.bmp", true));
    EXPECT_EQ(Pixels(image), ExpectedPixels(SampleTexture("Img_MixedCase.BMP"), "packed"));
}

TEST_F(ImageLoad, QvbNameWithoutSearchIsReadFromThatVeryName) {
    Copy(SampleTexture("img_alpha.qvb"), "pic.qvb");
    Image image;
    ASSERT_TRUE(image.Load(FileName((mDir / "pic.qvb").c_str()), false));
    EXPECT_EQ(Pixels(image), ExpectedPixels(SampleTexture("img_alpha.qvb"), "pixels"));

    // The bare name is not searched for: it is read from the current folder, where it is not.
    Image bare;
    EXPECT_FALSE(bare.Load("pic.qvb", false));
    // Without the search flag, a bare name is opened only as given.
    EXPECT_TRUE(LogHas(mLogLines, "Cannot read pic.qvb\n"));
    // With the search flag the search paths find it.
    ASSERT_TRUE(bare.Load("pic.qvb", true));
}

TEST_F(ImageLoad, UnreadableSourceIsLoggedAndRefused) {
    Image::sBuildBinary = true;
    qvtest::WriteFileBytes(mDir / "bad.bmp", "BM not a picture");
    // 18 zero bytes make a TGA header that the reader refuses.
    qvtest::WriteFileBytes(mDir / "bad.tga", std::string(18, '\0'));
    Image image;
    EXPECT_FALSE(image.Load("bad.bmp", true));
    EXPECT_TRUE(LogHas(mLogLines, "Cannot read " + (mDir / "bad.bmp").string() + " as a .BMP file\n"));
    EXPECT_FALSE(image.Load("bad.tga", true));
    EXPECT_TRUE(LogHas(mLogLines, "Cannot read " + (mDir / "bad.tga").string() + "\n"));
    // A refused source leaves no QVB behind.
    EXPECT_FALSE(fs::exists(mDir / "bad.qvb"));
}

TEST_F(ImageLoad, RefusedBmpVariantIsLoggedWithASecondLineSayingWhatToChange) {
    Image::sBuildBinary = true;
    std::string bytes = qvtest::ReadFileBytes(SampleBitmap("img_stripes24.bmp"));
    // Patching a 24-bit sample gives a 32-bit, bit-field, 124-byte-header BMP. The two lines
    // logged name all three refused features, and nothing else is logged.
    bytes[14] = 124; // information header size, low byte
    bytes[28] = 32;  // bits per pixel
    bytes[30] = 3;   // compression: bit fields
    qvtest::WriteFileBytes(mDir / "new.bmp", bytes);
    Image image;
    EXPECT_FALSE(image.Load("new.bmp", true));
    const std::vector<std::string> expected = {
        "Cannot read " + (mDir / "new.bmp").string() + " as a .BMP file\n",
        "Unsupported BMP: 32 bits per pixel (save with 24 bits, or 8 bits with a palette); bit-field "
        "compression "
        "(save uncompressed); a 124-byte information header (save as a version 3 BMP, without colour-space "
        "information)\n"};
    EXPECT_EQ(mLogLines.Lines(), expected);
    EXPECT_FALSE(fs::exists(mDir / "new.qvb"));
}

TEST_F(ImageLoad, NewQvbIsRegisteredWithAnIndexedLocator) {
    Image::sBuildBinary = true;
    Copy(SampleBitmap("img_stripes24.bmp"), "wall.bmp");
    recording::RecordingRenderer indexed;
    // A second renderer with an indexed locator fails to find wall.qvb before the load and finds
    // it after the build.
    indexed.GetFileLocator().SetIndexed(true);
    indexed.AddSearchPath(mDir.Path().c_str());
    FileName found;
    ASSERT_FALSE(indexed.FindFile(found, "wall.qvb"));
    Image image;
    ASSERT_TRUE(image.Load("wall.bmp", true));
    ASSERT_TRUE(indexed.FindFile(found, "wall.qvb"));
    EXPECT_EQ(fs::path(found.Text()), mDir / "wall.qvb");
}

TEST_F(ImageLoad, TemporaryDirectoryHoldsTheQvbWhenItsFlagIsSet) {
    Image::sBuildBinary = true;
    Copy(SampleBitmap("img_stripes24.bmp"), "wall.bmp");
    qvtest::TempDir temp;
    mRenderer.mTempDirectoryFlag = 1;
    mRenderer.mTempDrive = "";
    // The drive is empty and the folder ends in a separator, so the QVB name is the folder
    // followed directly by the file name.
    mRenderer.mTempDirectory = (temp.Path().string() + "/").c_str();
    Image image;
    ASSERT_TRUE(image.Load("wall.bmp", true));
    EXPECT_TRUE(fs::exists(temp / "wall.qvb"));
    EXPECT_FALSE(fs::exists(mDir / "wall.qvb"));
    Image again;
    ASSERT_TRUE(again.Load("wall.bmp", true));
    // The next load takes the QVB from the temporary folder, not from beside the source.
    EXPECT_EQ(fs::path(again.GetName().Text()), temp / "wall.qvb");
}
