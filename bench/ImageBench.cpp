// Picture loading: BMP and TGA decoding into the renderer's 16-bit images, and loading a qvb,
// each beside a plain read() of the same file, the physical limit of getting its bytes; the qvb
// load also beside a plain loader that opens the file, checks the header as the load does and
// reads the pixels with one read().
#include "renderer/BmpImage.h"
#include "renderer/Image.h"
#include "renderer/TgaImage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Width and height of every test picture; 512 divides into 32 blocks of 16 pixels, so each TGA row
// below ends on a whole run/raw pair.
constexpr uint32_t kSide = 512;

// Appends only the low byte of v, so higher bits are dropped: 300 is written as 44 (300 & 0xFF).
void PutU8(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
}

// Little-endian, low byte first: 512 is written as 0x00, 0x02, which is the byte order the TGA
// header expects.
void PutU16(std::string& out, uint32_t v) {
    PutU8(out, v);
    PutU8(out, v >> 8);
}

// A 512 x 512 picture of each kind in a folder of its own.
struct Files {
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the new folder's path; all five
    // pictures are written here, once, before any benchmark reads them.
    Files() {
        std::string pattern = (fs::temp_directory_path() / "qvimagebench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a folder under " + fs::temp_directory_path().string());
        root = pattern;
        // Palette entries are filled on both passes, but mPaletteCount is 256 only for the 8-bit
        // file.
        for (uint32_t bits : {8u, 24u}) {
            BmpImage bmp;
            bmp.mInfoHeader.mWidth = bmp.mInfoHeader.mHeight = kSide;
            bmp.mInfoHeader.mBitsPerPixel = static_cast<uint16_t>(bits);
            bmp.mPaletteCount = bits == 8 ? 256 : 0;
            for (uint32_t i = 0; i < 256; ++i) {
                bmp.mPalette[i][0] = static_cast<uint8_t>(i);
                bmp.mPalette[i][1] = static_cast<uint8_t>(255 - i);
                bmp.mPalette[i][2] = static_cast<uint8_t>(i * 3);
            }
            uint8_t* pixels = bmp.AllocatePixels();
            // Pixel bytes are 512 * 512 * bytes per pixel; the i * 7 + i / 1024 pattern, cut to 8
            // bits, keeps neighbouring bytes different.
            const size_t bytes = size_t{kSide} * kSide * bmp.GetBytesPerPixel();
            for (size_t i = 0; i < bytes; ++i)
                pixels[i] = static_cast<uint8_t>(i * 7 + i / 1024);
            std::ofstream out(Bmp(bits), std::ios::binary);
            bmp.Write(out);
        }
        // Hand-built 18-byte TGA header: no ID, no colour map, image type 2 (uncompressed true
        // colour) or 10 (run-length true colour).
        for (bool runLength : {false, true}) {
            std::string file;
            for (uint32_t v : {0u, 0u, runLength ? 10u : 2u})
                PutU8(file, v);
            for (uint32_t v : {0u, 0u})
                PutU16(file, v);
            PutU8(file, 0);
            // X and y origin 0, then width and height of 512 each.
            for (uint32_t v : {0u, 0u, kSide, kSide})
                PutU16(file, v);
            PutU8(file, 32);
            // Descriptor 0x28: 8 alpha bits (0x08) and top-left origin (0x20), matching the 32
            // bits per pixel just written.
            PutU8(file, 0x28);
            // Rows of alternating runs of 16 equal pixels and 16 different ones.
            for (uint32_t y = 0; y < kSide; ++y) {
                for (uint32_t x = 0; x < kSide; x += 16) {
                    const bool run = (x / 16) % 2 == 0;
                    if (runLength)
                        PutU8(file, (run ? 0x80 : 0) | 15);
                    // A run packet carries one pixel, a raw packet 16; the plain file writes all
                    // 16 for a run block too, and i * 0 keeps them identical.
                    for (uint32_t i = 0; i < (runLength && run ? 1 : 16); ++i)
                        for (uint32_t c = 0; c < 4; ++c)
                            PutU8(file, x * 3 + y + i * (run ? 0 : 5) + c * 40);
                }
            }
            std::ofstream(Tga(runLength), std::ios::binary) << file;
        }
        // A float RGBA ramp (i % 255 / 255) turned into the renderer's image; its name is the file
        // path, as BM_QvbLoad also sets before loading.
        std::vector<float> rgba(size_t{kSide} * kSide * 4);
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = static_cast<float>(i % 255) / 255.0f;
        Image qvb;
        qvb.FromFloatRGBA(rgba.data(), kSide, kSide);
        qvb.SetName(Qvb().c_str());
        qvb.WriteQvbFile();
    }
    // Runs at static destruction; the error code swallows failures so teardown never throws.
    ~Files() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path Bmp(uint32_t bits) const { return root / ("pic" + std::to_string(bits) + ".bmp"); }
    fs::path Tga(bool runLength) const { return root / (runLength ? "rle.tga" : "raw.tga"); }
    fs::path Qvb() const { return root / "pic.qvb"; }

    fs::path root;
};

const Files& TheFiles() {
    // Built on first use, so the files are written by the first benchmark that asks, not at
    // program start.
    static const Files files;
    return files;
}

const fs::path& FileOf(int index) {
    // Order matches the argument numbers at the registrations below; at() throws on any other
    // index.
    static const std::vector<fs::path> paths = {TheFiles().Bmp(8), TheFiles().Bmp(24), TheFiles().Tga(false),
                                                TheFiles().Tga(true), TheFiles().Qvb()};
    return paths.at(static_cast<size_t>(index));
}

void SetBytes(benchmark::State& state, const fs::path& file) {
    // Bytes are iterations times file size, so decoders and the plain read of the same file report
    // comparable rates.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(file)));
}

// The baseline: open, read() the whole file into a buffer, close.
void BM_PlainRead(benchmark::State& state) {
    const fs::path& file = FileOf(static_cast<int>(state.range(0)));
    // Sized once outside the timed loop, so the loop times only open, read and close.
    std::vector<char> buffer(fs::file_size(file));
    for (auto _ : state) {
        const int fd = ::open(file.c_str(), O_RDONLY);
        size_t done = 0;
        // read() may return fewer bytes than asked, so the loop continues from done; it stops on
        // end of file (0) or error (-1).
        while (done < buffer.size()) {
            const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    SetBytes(state, file);
}

void BM_BmpDecode(benchmark::State& state) {
    const fs::path& file = FileOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        BmpImage bmp;
        Image image;
        // A fresh stream, BmpImage and Image every iteration, so each pass pays the full decode
        // and conversion.
        if (bmp.Read(in) != BmpImage::kOk || !image.FromBmp(bmp))
            state.SkipWithError("BMP not read");
        benchmark::DoNotOptimize(image.GetPixels());
    }
    SetBytes(state, file);
}

void BM_TgaDecode(benchmark::State& state) {
    const fs::path& file = FileOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        TgaImage tga;
        Image image;
        if (!tga.Read(in) || !image.FromTga(tga))
            state.SkipWithError("TGA not read");
        benchmark::DoNotOptimize(image.GetPixels());
    }
    SetBytes(state, file);
}

// The baseline of the qvb load: open, read the header with the loader's checks (version 1, a
// size the file holds, no more), allocate the pixels and fill them with one read().
bool PlainQvbLoad(const char* path, std::unique_ptr<uint16_t[]>& pixels) {
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0)
        return false;
    uint32_t header[7] = {};
    struct stat status {};
    // 28 bytes of header: a version word, then two words whose product is the pixel count.
    bool ok = ::fstat(fd, &status) == 0 && ::read(fd, header, sizeof header) == ssize_t{sizeof header} &&
              header[0] == Image::kVersion;
    // Multiplied in 64 bits so two 32-bit fields cannot wrap: 65536 * 65536 is 2^32 and still
    // fits.
    const uint64_t count = uint64_t{header[1]} * header[2];
    // Two bytes a pixel: 512 * 512 needs 524,288 bytes after the header; the && order means the
    // subtraction runs only after fstat succeeded and 28 bytes were read.
    ok = ok && count != 0 && count <= (static_cast<uint64_t>(status.st_size) - sizeof header) / 2;
    if (ok) {
        // nothrow new gives null on failure, which the next line turns into false instead of an
        // exception.
        pixels.reset(new (std::nothrow) uint16_t[count]);
        const auto bytes = static_cast<ssize_t>(count * 2);
        // One read() must return every byte; a short read counts as failure.
        ok = pixels && ::read(fd, pixels.get(), static_cast<size_t>(bytes)) == bytes;
    }
    ::close(fd);
    return ok;
}

void BM_PlainQvbLoad(benchmark::State& state) {
    const fs::path& file = FileOf(4);
    for (auto _ : state) {
        // Allocated and freed each iteration, matching the allocation the real loader pays.
        std::unique_ptr<uint16_t[]> pixels;
        if (!PlainQvbLoad(file.c_str(), pixels))
            state.SkipWithError("qvb not read");
        benchmark::DoNotOptimize(pixels.get());
    }
    SetBytes(state, file);
}

void BM_QvbLoad(benchmark::State& state) {
    const fs::path& file = FileOf(4);
    for (auto _ : state) {
        // A fresh Image each pass, so LoadQvbFile never reuses pixels from the previous iteration.
        Image image;
        image.SetName(file.c_str());
        if (!image.LoadQvbFile())
            state.SkipWithError("qvb not read");
        benchmark::DoNotOptimize(image.GetPixels());
    }
    SetBytes(state, file);
}

} // namespace

// Argument: 0 8-bit BMP, 1 24-bit BMP, 2 plain TGA, 3 run-length TGA, 4 qvb.
BENCHMARK(BM_PlainRead)->DenseRange(0, 4);
BENCHMARK(BM_BmpDecode)->Arg(0)->Arg(1);
BENCHMARK(BM_TgaDecode)->Arg(2)->Arg(3);
BENCHMARK(BM_QvbLoad);
BENCHMARK(BM_PlainQvbLoad);
