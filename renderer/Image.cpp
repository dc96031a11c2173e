#include "renderer/Image.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <limits>
#include <new>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/FileLocator.h"
#include "foundation/LogStream.h"
#include "platform/files/PathResolver.h"
#include "renderer/BmpImage.h"
#include "renderer/MessageDialog.h"
#include "renderer/Renderer.h"
#include "renderer/TgaImage.h"

bool Image::sBuildBinary = false;

namespace {

// The bytes of the version-0 legacy block besides its width x height part.
constexpr uint64_t kLegacyBlockExtra = 1025 + 1;

// A 0..1 channel as a byte: nearest integer, ties to even, kept within 0..255.
uint32_t ChannelByte(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint32_t>(std::lrint(scaled));
}

uint32_t LargestPowerOfTwoAtMost(uint32_t value) {
    if (value < 2)
        return value;
    uint32_t power = 1;
    while (power <= value / 2)
        power *= 2;
    return power;
}

void ShowRendererMessage(const String& text, MessageIcon icon) {
    if (gRenderer)
        gRenderer->ShowMessage(text.Text(), icon);
}

bool FindRendererFile(FileName& result, const FileName& name) {
    return gRenderer && gRenderer->FindFile(result, name);
}

// A read-only stream buffer over an open file, for loading one qvb: small reads come from a
// little buffer, a large one goes from the file straight into the caller's array, and a seek
// only moves the position the next read starts from. So the checks of a BoundedReader (a seek to
// the end and back, the position at every size check) cost no system call, where a file stream
// asks the system each time and fills its buffer with the first pixels.
class QvbFileBuffer : public std::streambuf {
public:
    // Takes the descriptor of a file of size bytes, read from its start.
    QvbFileBuffer(int fd, uint64_t size) : mFd(fd), mSize(static_cast<off_type>(size)) {
        setg(mBuffer, mBuffer, mBuffer);
    }
    ~QvbFileBuffer() override { ::close(mFd); }
    QvbFileBuffer(const QvbFileBuffer&) = delete;
    QvbFileBuffer& operator=(const QvbFileBuffer&) = delete;

protected:
    int_type underflow() override {
        const std::streamsize count = ReadFile(mBuffer, sizeof mBuffer);
        if (count <= 0)
            return traits_type::eof();
        setg(mBuffer, mBuffer, mBuffer + count);
        return traits_type::to_int_type(mBuffer[0]);
    }

    std::streamsize xsgetn(char* data, std::streamsize count) override {
        const std::streamsize buffered = std::min<std::streamsize>(count, egptr() - gptr());
        std::memcpy(data, gptr(), static_cast<size_t>(buffered));
        gbump(static_cast<int>(buffered));
        const std::streamsize rest = count - buffered;
        if (rest < static_cast<std::streamsize>(sizeof mBuffer))
            return buffered + std::streambuf::xsgetn(data + buffered, rest);
        return buffered + std::max<std::streamsize>(ReadFile(data + buffered, rest), 0);
    }

    pos_type seekoff(off_type offset, std::ios::seekdir dir, std::ios::openmode which) override {
        if (!(which & std::ios::in))
            return pos_type(off_type(-1));
        const off_type here = mEnd - (egptr() - gptr());
        const off_type base = dir == std::ios::beg ? 0 : dir == std::ios::cur ? here : mSize;
        if ((offset > 0 && offset > std::numeric_limits<off_type>::max() - base) || base + offset < 0)
            return pos_type(off_type(-1));
        const off_type target = base + offset;
        if (target != here) {
            setg(mBuffer, mBuffer, mBuffer);
            mEnd = target;
        }
        return pos_type(target);
    }

    pos_type seekpos(pos_type position, std::ios::openmode which) override {
        return seekoff(off_type(position), std::ios::beg, which);
    }

private:
    // Up to count bytes from mEnd on; -1 when the file cannot be read there.
    std::streamsize ReadFile(char* data, std::streamsize count) {
        if (mFileOffset != mEnd) {
            if (::lseek(mFd, mEnd, SEEK_SET) < 0)
                return -1;
            mFileOffset = mEnd;
        }
        std::streamsize done = 0;
        while (done < count) {
            const ssize_t n = ::read(mFd, data + done, static_cast<size_t>(count - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        mFileOffset += done;
        mEnd += done;
        return done;
    }

    int mFd;
    off_type mSize;
    // The file position of the buffer's end, and where the descriptor stands.
    off_type mEnd = 0;
    off_type mFileOffset = 0;
    char mBuffer[256];
};

// The descriptor of the regular file a data name resolves to, and its size; -1 when there is
// none. The exact spelling is opened first, as ResolvePath looks for it first, so the usual name
// costs one walk of its path, not a test for it and then the open.
int OpenRegularFile(const FileName& name, uint64_t& size) {
    if (!name.Text())
        return -1;
    const std::optional<std::filesystem::path> native = qvplatform::ToNativePath(name.Text());
    if (!native)
        return -1;
    int fd = ::open(native->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        const std::optional<std::filesystem::path> resolved = qvplatform::ResolvePath(name.Text());
        fd = resolved ? ::open(resolved->c_str(), O_RDONLY | O_CLOEXEC) : -1;
    }
    if (fd < 0)
        return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = static_cast<uint64_t>(status.st_size);
    return fd;
}

} // namespace

Image::Image(const Image& other)
    : mVersion(other.mVersion), mWidth(other.mWidth), mHeight(other.mHeight), mRedBits(other.mRedBits),
      mGreenBits(other.mGreenBits), mBlueBits(other.mBlueBits), mAlphaBits(other.mAlphaBits),
      mName(other.mName) {
    if (other.mPixels) {
        const uint64_t count = uint64_t{mWidth} * mHeight;
        mPixels.reset(new uint16_t[count]);
        std::memcpy(mPixels.get(), other.mPixels.get(), count * sizeof(uint16_t));
    }
}

Image& Image::operator=(const Image& other) {
    if (this != &other) {
        Image copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void Image::FreePixels() {
    mPixels.reset();
}

bool Image::Allocate(uint32_t width, uint32_t height) {
    const uint64_t count = uint64_t{width} * height;
    mPixels.reset(new (std::nothrow) uint16_t[count]());
    if (!mPixels) {
        mWidth = mHeight = 0;
        return false;
    }
    mWidth = width;
    mHeight = height;
    return true;
}

void Image::SetFormat(uint32_t redBits, uint32_t greenBits, uint32_t blueBits, uint32_t alphaBits) {
    mRedBits = redBits;
    mGreenBits = greenBits;
    mBlueBits = blueBits;
    mAlphaBits = alphaBits;
}

uint16_t Image::PackColour(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) const {
    red = std::min(red, 255u);
    green = std::min(green, 255u);
    blue = std::min(blue, 255u);
    alpha = std::min(alpha, 255u);
    if (Is565())
        return static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
    return static_cast<uint16_t>((alpha >> 4) << 12 | (red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4));
}

void Image::UnpackColour(uint16_t pixel, uint32_t& red, uint32_t& green, uint32_t& blue,
                         uint32_t& alpha) const {
    if (Is565()) {
        red = (pixel >> 8) & 0xF8u;
        green = (pixel >> 3) & 0xFCu;
        blue = (pixel & 31u) * 8;
        alpha = 0;
    } else {
        alpha = (pixel >> 8) & 0xF0u;
        red = (pixel >> 4) & 0xF0u;
        green = pixel & 0xF0u;
        blue = (pixel & 15u) * 16;
    }
}

bool Image::FromRGB(const uint8_t* bytes, uint32_t bytesPerPixel, uint32_t width, uint32_t height) {
    if (!bytes || (bytesPerPixel != 3 && bytesPerPixel != 4))
        return false;
    SetFormat(5, 6, 5, 0);
    if (!Allocate(width, height))
        return false;
    // A 4-byte pixel carries a leading byte that is not part of the colour.
    const uint8_t* in = bytes + (bytesPerPixel - 3);
    uint16_t* out = mPixels.get();
    const uint64_t count = uint64_t{width} * height;
    for (uint64_t i = 0; i < count; ++i, in += bytesPerPixel)
        out[i] = PackColour(in[2], in[1], in[0], 0);
    return true;
}

bool Image::FromARGB(const uint8_t* bytes, uint32_t width, uint32_t height) {
    if (!bytes)
        return false;
    SetFormat(4, 4, 4, 4);
    if (!Allocate(width, height))
        return false;
    uint16_t* out = mPixels.get();
    const uint64_t count = uint64_t{width} * height;
    for (uint64_t i = 0; i < count; ++i, bytes += 4)
        out[i] = PackColour(bytes[3], bytes[2], bytes[1], bytes[0]);
    return true;
}

bool Image::FromFloatRGBA(const float* values, uint32_t width, uint32_t height) {
    if (!values)
        return false;
    SetFormat(5, 6, 5, 0);
    if (!mPixels || width != mWidth || height != mHeight) {
        if (!Allocate(width, height))
            return false;
    }
    uint16_t* out = mPixels.get();
    const uint64_t count = uint64_t{width} * height;
    for (uint64_t i = 0; i < count; ++i, values += 4)
        out[i] = PackColour(ChannelByte(values[0]), ChannelByte(values[1]), ChannelByte(values[2]), 0);
    return true;
}

bool Image::FromBmp(const BmpImage& bmp) {
    if (!bmp.IsLoaded() || !bmp.GetPixels())
        return false;
    const uint32_t width = bmp.GetWidth();
    const uint32_t height = bmp.GetHeight();
    if (bmp.GetBytesPerPixel() == 3)
        return FromRGB(bmp.GetPixels(), 3, width, height);

    // One byte per pixel is a palette index, never three bytes of colour.
    SetFormat(5, 6, 5, 0);
    if (!Allocate(width, height))
        return false;
    uint16_t palette[BmpImage::kMaxPaletteEntries];
    for (uint32_t i = 0; i < BmpImage::kMaxPaletteEntries; ++i) {
        const uint8_t* entry = bmp.GetPaletteEntry(i);
        palette[i] = PackColour(entry[2], entry[1], entry[0], 0);
    }
    const uint8_t* in = bmp.GetPixels();
    uint16_t* out = mPixels.get();
    const uint64_t count = uint64_t{width} * height;
    for (uint64_t i = 0; i < count; ++i)
        out[i] = palette[in[i]];
    return true;
}

bool Image::FromTga(const TgaImage& tga) {
    if (!tga.GetPixels() || tga.GetBytesPerPixel() != 4)
        return false;
    return FromARGB(tga.GetPixels(), tga.GetWidth(), tga.GetHeight());
}

bool Image::ReadQvb(std::istream& in) {
    if (!in.good())
        return false;
    FreePixels();
    mWidth = mHeight = 0;

    BoundedReader reader(in);
    uint32_t version = 0, width = 0, height = 0;
    if (!reader.Read(version) || !reader.Read(width) || !reader.Read(height))
        return false;
    const uint64_t count = uint64_t{width} * height;
    if (version == 0) {
        uint32_t legacy = 0;
        if (!reader.Read(legacy))
            return false;
        if (legacy != 0 && !reader.Skip(kLegacyBlockExtra + count))
            return false;
    }
    uint32_t bits[4] = {};
    for (uint32_t& b : bits) {
        if (!reader.Read(b))
            return false;
    }
    // The size must be one the file's remaining bytes hold, before anything is allocated.
    if (count == 0 || !reader.Fits(count, sizeof(uint16_t)))
        return reader.Fail();
    std::unique_ptr<uint16_t[]> pixels(new (std::nothrow) uint16_t[count]);
    if (!pixels || !reader.ReadArray(pixels.get(), count))
        return false;

    mVersion = version;
    mWidth = width;
    mHeight = height;
    SetFormat(bits[0], bits[1], bits[2], bits[3]);
    mPixels = std::move(pixels);
    return true;
}

bool Image::WriteQvb(std::ostream& out) const {
    if (!out.good() || !mPixels)
        return false;
    ByteWriter writer(out);
    writer.Write(kVersion);
    writer.Write(mWidth);
    writer.Write(mHeight);
    writer.Write(mRedBits);
    writer.Write(mGreenBits);
    writer.Write(mBlueBits);
    writer.Write(mAlphaBits);
    const uint64_t count = uint64_t{mWidth} * mHeight;
    writer.WriteArray(mPixels.get(), count);
    return out.good();
}

bool Image::LoadQvbFile() {
    // The header comes in one read and the pixels in one more, straight into the array; mapping
    // the file would add a page fault per page and a second copy, for nothing a qvb needs.
    uint64_t size = 0;
    const int fd = OpenRegularFile(mName, size);
    bool loaded = false;
    if (fd >= 0) {
        QvbFileBuffer buffer(fd, size);
        std::istream file(&buffer);
        loaded = ReadQvb(file);
    }
    if (!loaded) {
        Log() << "Cannot read " << mName << '\n';
        Log().Emit();
        return false;
    }
    return true;
}

bool Image::WriteQvbFile() const {
    if (!mName.Text())
        return false;
    const auto target = qvplatform::ResolvePathForWriting(mName.Text());
    if (!target)
        return false;
    // A new file beside the old one, renamed over it, so a failed write never leaves half a file.
    std::string temporary = target->string() + ".tmp" + std::to_string(::getpid());
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out.is_open()) {
            written = WriteQvb(out);
            out.close();
            written = written && !out.fail();
        }
    }
    if (!written || std::rename(temporary.c_str(), target->c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

void Image::CopyHeader(Image& target) const {
    target.mVersion = mVersion;
    target.mWidth = mWidth;
    target.mHeight = mHeight;
    target.SetFormat(mRedBits, mGreenBits, mBlueBits, mAlphaBits);
    // Scaled in place the image stays itself: its name is still the file it reloads from.
    if (&target != this)
        target.mName = "Copy of " + mName;
}

bool Image::Scale(Image& target, uint32_t width, uint32_t height, bool useColourKey,
                  const Colour& key) const {
    CopyHeader(target);
    const uint16_t keyPixel = useColourKey ? PackColour(ChannelByte(key.r), ChannelByte(key.g),
                                                        ChannelByte(key.b), ChannelByte(key.a))
                                           : 0;
    if (width > mWidth || height > mHeight || width == 0 || height == 0 || !mPixels) {
        if (&target != this) {
            target.mPixels.reset();
            if (mPixels) {
                const uint64_t count = uint64_t{mWidth} * mHeight;
                target.mPixels.reset(new (std::nothrow) uint16_t[count]);
                if (target.mPixels)
                    std::memcpy(target.mPixels.get(), mPixels.get(), count * sizeof(uint16_t));
            }
        }
        return false;
    }

    // Source rows and columns are dealt to target rows and columns by an error accumulator, so
    // every source pixel lands in exactly one block.
    std::vector<uint32_t> targetColumn(mWidth), columnsIn(width, 0);
    for (uint32_t tx = 0, sx = 0, acc = 0; tx < width; ++tx) {
        acc += mWidth;
        while (acc >= width) {
            acc -= width;
            targetColumn[sx++] = tx;
            ++columnsIn[tx];
        }
    }
    std::vector<uint32_t> targetRow(mHeight), rowsIn(height, 0);
    for (uint32_t ty = 0, sy = 0, acc = 0; ty < height; ++ty) {
        acc += mHeight;
        while (acc >= height) {
            acc -= height;
            targetRow[sy++] = ty;
            ++rowsIn[ty];
        }
    }

    struct Cell {
        uint32_t red = 0, green = 0, blue = 0, alpha = 0, count = 0;
    };
    std::vector<Cell> cells(uint64_t{width} * height);
    const uint16_t* source = mPixels.get();
    for (uint32_t sy = 0; sy < mHeight; ++sy) {
        Cell* cellRow = cells.data() + uint64_t{targetRow[sy]} * width;
        for (uint32_t sx = 0; sx < mWidth; ++sx) {
            const uint16_t pixel = *source++;
            if (useColourKey && pixel == keyPixel)
                continue;
            uint32_t r, g, b, a;
            UnpackColour(pixel, r, g, b, a);
            Cell& cell = cellRow[targetColumn[sx]];
            cell.red += r;
            cell.green += g;
            cell.blue += b;
            cell.alpha += a;
            ++cell.count;
        }
    }

    std::unique_ptr<uint16_t[]> pixels(new (std::nothrow) uint16_t[cells.size()]);
    if (!pixels)
        return false;
    for (uint32_t ty = 0; ty < height; ++ty) {
        for (uint32_t tx = 0; tx < width; ++tx) {
            const Cell& cell = cells[uint64_t{ty} * width + tx];
            const uint32_t full = rowsIn[ty] * columnsIn[tx];
            pixels[uint64_t{ty} * width + tx] =
                cell.count != 0 && cell.count == full
                    ? PackColour(cell.red / cell.count, cell.green / cell.count, cell.blue / cell.count,
                                 cell.alpha / cell.count)
                    : keyPixel;
        }
    }
    target.mWidth = width;
    target.mHeight = height;
    target.mPixels = std::move(pixels);
    return true;
}

bool Image::ScaleToPowerOfTwo(Image& target) const {
    const uint32_t side = LargestPowerOfTwoAtMost(std::min(mWidth, mHeight));
    return Scale(target, side, side, false, Colour());
}

bool Image::Load(const FileName& name, bool search) {
    String extension = name.GetExtension();
    extension.ToLower();
    const bool isBmp = extension == "bmp";
    const bool isTga = extension == "tga";
    const bool isQvb = extension == "qvb";
    if (!isBmp && !isTga && !isQvb) {
        ShowRendererMessage("Cannot read files with extension = " + extension, MessageIcon::FileError);
        return false;
    }

    // A BMP and a TGA of one base name must not share a qvb.
    FileName qvbName = name;
    if (isTga)
        qvbName.SetBaseName("TGA" + name.GetBaseName());
    qvbName.SetExtension("qvb");

    FileName source = name;
    const bool sourceFound = sBuildBinary && FindRendererFile(source, name);

    const bool useTempDirectory = gRenderer && gRenderer->mTempDirectoryFlag != 0;
    FileName qvbPath = qvbName;
    bool qvbFound = false;
    if (useTempDirectory) {
        qvbPath.SetDrive(gRenderer->mTempDrive);
        qvbPath.SetDirectory(gRenderer->mTempDirectory);
        qvbFound = qvbPath.Exists();
    } else if (!search && isQvb) {
        qvbFound = true;
    } else {
        qvbFound = FindRendererFile(qvbPath, qvbName);
    }

    if (qvbFound && (!sourceFound || !qvbPath.IsOlderThan(source))) {
        mName = qvbPath;
        return LoadQvbFile();
    }
    if (!sourceFound) {
        ShowRendererMessage("Unable to find " + name + " anywhere.", MessageIcon::FileError);
        return false;
    }

    // Rebuild the qvb from its source.
    std::ifstream in;
    const bool opened = qvplatform::OpenInputFile(in, source.Text() ? source.Text() : "");
    String sourceExtension = source.GetExtension();
    sourceExtension.ToLower();
    if (sourceExtension == "bmp") {
        BmpImage bmp;
        if (!opened || bmp.Read(in) != BmpImage::kOk || !FromBmp(bmp)) {
            Log() << "Cannot read " << source << " as a .BMP file" << '\n';
            Log().Emit();
            // What the file holds that the reader refuses, so that its maker knows what to change.
            if (!bmp.GetRefusal().empty()) {
                Log() << bmp.GetRefusal() << '\n';
                Log().Emit();
            }
            return false;
        }
    } else {
        TgaImage tga;
        if (!opened || sourceExtension != "tga" || !tga.Read(in) || !FromTga(tga)) {
            Log() << "Cannot read " << source << '\n';
            Log().Emit();
            return false;
        }
    }

    FileName output = qvbName;
    if (useTempDirectory) {
        output.SetDrive(gRenderer->mTempDrive);
        output.SetDirectory(gRenderer->mTempDirectory);
    } else {
        output.SetDrive(source.GetDrive());
        output.SetDirectory(source.GetDirectory());
    }
    mName = output;
    // The converted picture is good whether or not it could be kept for next time.
    if (!WriteQvbFile()) {
        Log() << "Cannot write " << mName << '\n';
        Log().Emit();
    } else if (gRenderer && gRenderer->GetFileLocator().IsIndexed()) {
        String directory = output.GetDrive() + output.GetDirectory();
        while (directory.Length() > 1 && (directory.Text()[directory.Length() - 1] == '\\' ||
                                          directory.Text()[directory.Length() - 1] == '/'))
            directory = directory.Left(directory.Length() - 1);
        gRenderer->GetFileLocator().AddFile(output, directory);
    }
    return true;
}
