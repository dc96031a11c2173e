/*
 * Tests MappedFileStream, which maps a whole file into memory and offers its bytes both as a raw
 * View with a Size and as a seekable std::istream. Also tested are MappedFile, which maps a file
 * without a stream, and BoundedReader, which reads little-endian fields from such a stream and
 * checks each count against the bytes left. Each test writes its files into its own TempDir.
 * NameOf converts a filesystem path to the FileName these classes take.
 */
#include "foundation/MappedFileStream.h"

#include "foundation/BoundedReader.h"
#include "foundation/FileName.h"
#include "foundation/MappedFile.h"
#include "foundation/String.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Goes through the narrow string form of the path, because FileName is built from a C string.
FileName NameOf(const std::filesystem::path& path) {
    return FileName(path.string().c_str());
}

} // namespace

TEST(MappedFileStream, FilesThatCannotBeMappedLeaveItClosed) {
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "empty.bin", "");
    std::filesystem::create_directory(dir / "folder");
    // Three ways mapping fails: no such file, a file of zero bytes, and a directory. Each is
    // checked both through the constructor and through Open.
    const char* names[] = {"missing.bin", "empty.bin", "folder"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        MappedFileStream stream(NameOf(dir / name));
        EXPECT_EQ(stream.View(), nullptr);
        EXPECT_EQ(stream.Stream(), nullptr);
        EXPECT_EQ(stream.Size(), 0u);
        MappedFileStream later;
        EXPECT_EQ(later.Open(NameOf(dir / name)), nullptr);
        EXPECT_EQ(later.Stream(), nullptr);
    }
    MappedFileStream none;
    // A default FileName fails the same way.
    EXPECT_EQ(none.Open(FileName()), nullptr);
}

TEST(MappedFileStream, OffersTheWholeFileAsAStream) {
    qvtest::TempDir dir;
    // The length 13 is given explicitly because the embedded zero would otherwise end the literal:
    // 4 header bytes, 3 small bytes, one 0xff byte and 5 bytes of " tail".
    const std::string bytes("QOB\0\x01\x02\x03\xff tail", 13);
    qvtest::WriteFileBytes(dir / "model.qob", bytes);

    MappedFileStream stream(NameOf(dir / "model.qob"));
    ASSERT_NE(stream.View(), nullptr);
    ASSERT_NE(stream.Stream(), nullptr);
    EXPECT_EQ(stream.Size(), bytes.size());
    EXPECT_EQ(std::string(stream.View(), stream.Size()), bytes);

    std::istream& in = *stream.Stream();
    char head[4];
    ASSERT_TRUE(in.read(head, 4));
    EXPECT_EQ(std::memcmp(head, "QOB\0", 4), 0);
    // After the 4-byte read the stream position is 4.
    EXPECT_EQ(in.tellg(), 4);
    // Five bytes back from the end of 13 is position 8, where " tail" starts.
    in.seekg(-5, std::ios::end);
    std::string rest(5, '\0');
    ASSERT_TRUE(in.read(rest.data(), 5));
    EXPECT_EQ(rest, " tail");
    in.seekg(0);
    EXPECT_EQ(in.get(), 'Q');
    // The get at 0 left the position at 1, so 2 more gives 3, which holds the zero byte of the
    // header.
    in.seekg(2, std::ios::cur);
    EXPECT_EQ(in.get(), 0);
    // unget steps back over the byte just read, so the same byte comes again.
    in.unget();
    EXPECT_EQ(in.get(), 0);
}

TEST(MappedFileStream, ReadsAndSeeksPastTheEndFailTheStream) {
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "short.bin", "abc");

    MappedFileStream stream(NameOf(dir / "short.bin"));
    ASSERT_NE(stream.Stream(), nullptr);
    std::istream& in = *stream.Stream();
    char buffer[8];
    // Asking for 8 bytes of a 3-byte file copies the 3 that exist and then fails the stream.
    in.read(buffer, 8);
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(in.gcount(), 3);

    // A second stream is used because the first one is left in the failed state.
    MappedFileStream again(NameOf(dir / "short.bin"));
    std::istream& seek = *again.Stream();
    // Position 4 is one past the end of a 3-byte file, and a negative position is before the
    // start; both fail the seek.
    seek.seekg(4);
    EXPECT_TRUE(seek.fail());
    seek.clear();
    seek.seekg(-1, std::ios::beg);
    EXPECT_TRUE(seek.fail());
    seek.clear();
    // Seeking to exactly the end is allowed; the next get then returns end of file.
    seek.seekg(3);
    EXPECT_FALSE(seek.fail());
    EXPECT_EQ(seek.get(), std::char_traits<char>::eof());
}

TEST(MappedFileStream, FindsAMixedCaseNameAndSeparatorsOfEitherKind) {
    qvtest::TempDir dir;
    std::filesystem::create_directories(dir / "Data" / "Map");
    qvtest::WriteFileBytes(dir / "Data" / "Map" / "M01.MAP", "map!");

    // On disk the file is Data/Map/M01.MAP, but the name uses lower case and backslashes below the
    // temporary folder, so the lookup must ignore case and accept either separator.
    const std::string name = dir.Path().string() + "\\data\\map\\m01.map";
    MappedFileStream stream{FileName(name.c_str())};
    ASSERT_NE(stream.View(), nullptr);
    EXPECT_EQ(std::string(stream.View(), stream.Size()), "map!");
}

TEST(MappedFileStream, OpeningAgainClosesTheFirstFile) {
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "a.bin", "first");
    qvtest::WriteFileBytes(dir / "b.bin", "second!");

    MappedFileStream stream(NameOf(dir / "a.bin"));
    // Opening b while a is mapped replaces a: the size and bytes are b's.
    ASSERT_NE(stream.Open(NameOf(dir / "b.bin")), nullptr);
    EXPECT_EQ(stream.Size(), 7u);
    EXPECT_EQ(std::string(stream.View(), stream.Size()), "second!");
    // A failed Open does not keep the earlier file; the stream ends up closed with size 0.
    EXPECT_EQ(stream.Open(NameOf(dir / "missing.bin")), nullptr);
    EXPECT_EQ(stream.Stream(), nullptr);
    EXPECT_EQ(stream.Size(), 0u);
    stream.Close();
    // Closing a stream that is already closed does no harm.
    stream.Close();
    EXPECT_EQ(stream.View(), nullptr);
}

TEST(MappedFile, MapsWithoutAStream) {
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "cache.bin", "12345");
    qvtest::WriteFileBytes(dir / "empty.bin", "");
    MappedFile file;
    ASSERT_NE(file.Open(NameOf(dir / "cache.bin")), nullptr);
    EXPECT_EQ(std::string(file.View(), file.Size()), "12345");
    // A failed Open on an empty file also releases the file that was mapped before.
    EXPECT_EQ(file.Open(NameOf(dir / "empty.bin")), nullptr);
    EXPECT_EQ(file.View(), nullptr);
    EXPECT_EQ(file.Size(), 0u);
}

TEST(BoundedReader, ReadsLittleEndianFields) {
    qvtest::TempDir dir;
    // u16 0x0201, u32 0x07060504, i32 -2, f32 1.5 (0x3FC00000), u8 0xAB.
    const std::string bytes("\x01\x02"
                            "\x04\x05\x06\x07"
                            "\xfe\xff\xff\xff"
                            "\x00\x00\xc0\x3f"
                            "\xab",
                            15);
    qvtest::WriteFileBytes(dir / "fields.bin", bytes);
    MappedFileStream stream(NameOf(dir / "fields.bin"));
    ASSERT_NE(stream.Stream(), nullptr);
    BoundedReader in(*stream.Stream());
    // BytesLeft starts at the whole file: 2 + 4 + 4 + 4 + 1 = 15.
    EXPECT_EQ(in.BytesLeft(), 15u);
    uint16_t a = 0;
    uint32_t b = 0;
    int32_t c = 0;
    float d = 0;
    uint8_t e = 0;
    // Each Read consumes the size of its argument's type, in file order.
    ASSERT_TRUE(in.Read(a) && in.Read(b) && in.Read(c) && in.Read(d) && in.Read(e));
    EXPECT_EQ(a, 0x0201);
    EXPECT_EQ(b, 0x07060504u);
    EXPECT_EQ(c, -2);
    EXPECT_EQ(d, 1.5f);
    EXPECT_EQ(e, 0xAB);
    EXPECT_EQ(in.BytesLeft(), 0u);
    // At the end a further read fails, and the reader then reports not Ok.
    EXPECT_FALSE(in.Read(e));
    EXPECT_FALSE(in.Ok());
}

TEST(BoundedReader, CountsBeyondTheEndFailWithoutReading) {
    qvtest::TempDir dir;
    // Three little-endian 16-bit values: 2, 3 and 4.
    qvtest::WriteFileBytes(dir / "array.bin", std::string("\x02\x00\x03\x00\x04\x00", 6));
    MappedFileStream stream(NameOf(dir / "array.bin"));
    ASSERT_NE(stream.Stream(), nullptr);
    {
        BoundedReader in(*stream.Stream());
        // Fits checks count × size against the bytes left: 3 × 2 = 6 fits into 6, and 4 × 2 = 8
        // does not.
        EXPECT_TRUE(in.Fits(3, 2));
        EXPECT_FALSE(in.Fits(4, 2));
        // A count that would overflow count * size must not pass.
        EXPECT_FALSE(in.Fits(UINT64_MAX / 2 + 1, 4));
        uint16_t items[4] = {};
        // The four-item read is refused before any byte is copied, so items[0] keeps its 0.
        EXPECT_FALSE(in.ReadArray(items, 4));
        EXPECT_EQ(items[0], 0);
        EXPECT_FALSE(in.Ok());
    }
    // clear resets any error state left by the refused read, so that the seekg back to the start
    // can act.
    stream.Stream()->clear();
    stream.Stream()->seekg(0);
    {
        BoundedReader in(*stream.Stream());
        uint16_t items[3] = {};
        ASSERT_TRUE(in.ReadArray(items, 3));
        EXPECT_EQ(items[0], 2);
        EXPECT_EQ(items[2], 4);
    }
    // Only seekg is needed here, because the previous full read left the stream good.
    stream.Stream()->seekg(0);
    {
        BoundedReader in(*stream.Stream());
        // Skipping 4 of 6 bytes leaves 2, so skipping 3 more is refused and marks the reader not
        // Ok.
        EXPECT_TRUE(in.Skip(4));
        EXPECT_EQ(in.BytesLeft(), 2u);
        EXPECT_FALSE(in.Skip(3));
        EXPECT_FALSE(in.Ok());
    }
}
