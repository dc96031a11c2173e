/*
 * Checks RiffFile and CopyWaveFile, and the mmio chunk calls beneath them: creating, ascending and
 * descending chunks. Results are compared byte for byte with files built by ByteBuilder and
 * WaveBytes, and against the sox and soxi command-line tools. The tests cover padding of odd
 * chunks, searches that stay inside their parent, reads that stop at the end of the data chunk,
 * and refusal of malformed or out-of-order use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundTestSupport.h"
#include "platform/winmm/Mmio.h"
#include "sound/RiffFile.h"

namespace {

using qvtest::ByteBuilder;
using soundtest::WaveBytes;

// Runs soxi with one option on the file. It expects exit status 0 and strips trailing newlines and
// spaces, so the result compares as a bare value.
std::string Soxi(const char* option, const std::filesystem::path& file) {
    std::string out;
    EXPECT_EQ(qvtest::RunCommand(std::string("soxi ") + option + " " + qvtest::Quoted(file), &out), 0);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

TEST(RiffFile, WaveWrittenThroughChunksIsAcceptedBySoxi) {
    qvtest::TempDir dir;
    const auto file = dir / "written.wav";
    // Stereo 16-bit at 22050 Hz gives a block alignment of 2 · 2 = 4 and 22050 · 4 = 88200 bytes
    // per second.
    const WAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    const std::vector<int16_t> samples = soundtest::Tone(440.0, 8000.0, 1001, 2);
    RiffFile riff;
    ASSERT_EQ(riff.OpenWrite(file.c_str(), &format), 0);
    // Written in uneven pieces, as a copy writes them.
    const std::string bytes = soundtest::SampleBytes(samples);
    // Write returns the number of bytes it took, and a write may be any size. Here 1000 bytes are
    // followed by the remaining 3004 of the 1001 four-byte frames.
    ASSERT_EQ(riff.Write(bytes.data(), 1000), 1000);
    ASSERT_EQ(riff.Write(bytes.data() + 1000, int32_t(bytes.size() - 1000)), int32_t(bytes.size() - 1000));
    // Close is where the RIFF and data sizes must be written, since neither was known when the
    // file was opened.
    ASSERT_TRUE(riff.Close());

    EXPECT_EQ(Soxi("-r", file), "22050");
    EXPECT_EQ(Soxi("-c", file), "2");
    EXPECT_EQ(Soxi("-s", file), "1001");
    EXPECT_EQ(Soxi("-b", file), "16");
    // The whole file is the 44-byte header and the samples: both chunk sizes were fixed.
    EXPECT_EQ(qvtest::ReadFileBytes(file), WaveBytes(2, 22050, 16, bytes));
}

// The chunk "odd " with the three bytes "abc", written where the file stands, and ascended from.
void WriteOddChunk(HMMIO out) {
    // Three bytes is an odd length, so ascending must add one pad byte.
    MMCKINFO odd;
    odd.ckid = mmioFOURCC('o', 'd', 'd', ' ');
    ASSERT_EQ(mmioCreateChunk(out, &odd, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioWrite(out, "abc", 3), 3);
    ASSERT_EQ(mmioAscend(out, &odd, 0), MMSYSERR_NOERROR);
}

TEST(RiffFile, OddChunkGetsItsPadByteAndTheNextChunkIsFoundAfterIt) {
    qvtest::TempDir dir;
    const auto file = dir / "odd.riff";
    std::string name = file.string();
    HMMIO out = mmioOpen(name.data(), nullptr, MMIO_CREATE | MMIO_READWRITE);
    ASSERT_NE(out, nullptr);
    MMCKINFO form;
    form.fccType = mmioFOURCC('T', 'E', 'S', 'T');
    // MMIO_CREATERIFF writes the RIFF header with form type TEST, and its size is fixed when the
    // form is ascended.
    ASSERT_EQ(mmioCreateChunk(out, &form, MMIO_CREATERIFF), MMSYSERR_NOERROR);
    ASSERT_NO_FATAL_FAILURE(WriteOddChunk(out));
    MMCKINFO next;
    next.ckid = mmioFOURCC('n', 'e', 'x', 't');
    ASSERT_EQ(mmioCreateChunk(out, &next, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioWrite(out, "xy", 2), 2);
    ASSERT_EQ(mmioAscend(out, &next, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioAscend(out, &form, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioClose(out, 0), MMSYSERR_NOERROR);

    // The RIFF size is 26. That is 4 for "TEST", 12 for the odd chunk (8 header, 3 data, 1 pad)
    // and 10 for "next" (8 header, 2 data). The pad byte sits between "abc" and "next".
    const std::string expected = ByteBuilder()
                                     .Raw("RIFF")
                                     .U32(4 + 12 + 10)
                                     .Raw("TEST")
                                     .Raw("odd ")
                                     .U32(3)
                                     .Raw("abc")
                                     .U8(0)
                                     .Raw("next")
                                     .U32(2)
                                     .Raw("xy")
                                     .Str();
    EXPECT_EQ(qvtest::ReadFileBytes(file), expected);

    HMMIO in = mmioOpen(name.data(), nullptr, MMIO_READ);
    ASSERT_NE(in, nullptr);
    MMCKINFO readForm;
    readForm.fccType = mmioFOURCC('T', 'E', 'S', 'T');
    ASSERT_EQ(mmioDescend(in, &readForm, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    MMCKINFO found;
    found.ckid = mmioFOURCC('n', 'e', 'x', 't');
    // Finding "next" inside the form means skipping "odd ", and that only works if the search
    // steps over its pad byte.
    ASSERT_EQ(mmioDescend(in, &found, &readForm, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    EXPECT_EQ(found.cksize, 2u);
    char bytes[2];
    EXPECT_EQ(mmioRead(in, bytes, 2), 2);
    EXPECT_EQ(std::string(bytes, 2), "xy");
    mmioClose(in, 0);
}

TEST(RiffFile, AnOddChunkThatEndsTheFileIsPaddedToEven) {
    // Nothing follows the chunk, so only its own pad byte can make the file even.
    struct Case {
        const char* name;
        bool inForm;
        std::size_t size; // 12 for a form's header, 8 for the chunk's, 3 of data, 1 of pad
    };
    const Case cases[] = {
        {"the last chunk of a form", true, 12 + 8 + 3 + 1},
        {"the file's only chunk", false, 8 + 3 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::TempDir dir;
        std::string name = (dir / "last.riff").string();
        HMMIO out = mmioOpen(name.data(), nullptr, MMIO_CREATE | MMIO_READWRITE);
        ASSERT_NE(out, nullptr);
        MMCKINFO form;
        form.fccType = mmioFOURCC('T', 'E', 'S', 'T');
        if (c.inForm)
            ASSERT_EQ(mmioCreateChunk(out, &form, MMIO_CREATERIFF), MMSYSERR_NOERROR);
        ASSERT_NO_FATAL_FAILURE(WriteOddChunk(out));
        if (c.inForm)
            ASSERT_EQ(mmioAscend(out, &form, 0), MMSYSERR_NOERROR);
        ASSERT_EQ(mmioClose(out, 0), MMSYSERR_NOERROR);

        const std::string chunk = ByteBuilder().Raw("odd ").U32(3).Raw("abc").U8(0).Str();
        const std::string expected =
            c.inForm ? ByteBuilder().Raw("RIFF").U32(4 + 12).Raw("TEST").Str() + chunk : chunk;
        const std::string bytes = qvtest::ReadFileBytes(name);
        EXPECT_EQ(bytes.size(), c.size);
        EXPECT_EQ(bytes, expected);
        // The form's size field counts everything after its first 8 bytes, pad included.
        if (c.inForm && bytes.size() >= 8)
            EXPECT_EQ(bytes.substr(4, 4), ByteBuilder().U32(uint32_t(bytes.size() - 8)).Str());
    }
}

TEST(RiffFile, FindChunkDoesNotLeaveItsParent) {
    qvtest::TempDir dir;
    const auto file = dir / "nested.riff";
    // RIFF 'WAVE' { LIST 'INFO' { 'note' }, 'late' }, then 'tail' outside the form.
    const std::string list =
        ByteBuilder().Raw("LIST").U32(4 + 12).Raw("INFO").Raw("note").U32(4).Raw("1234").Str();
    const std::string late = ByteBuilder().Raw("late").U32(2).Raw("ok").Str();
    const std::string body = "WAVE" + list + late;
    qvtest::WriteFileBytes(
        file,
        ByteBuilder().Raw("RIFF").U32(uint32_t(body.size())).Raw(body).Raw("tail").U32(2).Raw("zz").Str());
    std::string name = file.string();

    struct Case {
        const char* label;
        bool intoList;
        FOURCC wanted;
        bool found;
    };
    // A search never goes past its parent's end. Searching inside the list cannot reach "late",
    // which follows the list. Searching inside the form cannot reach "tail".
    const Case cases[] = {
        {"a chunk inside the list", true, mmioFOURCC('n', 'o', 't', 'e'), true},
        {"the form's chunk after the list, from inside the list", true, mmioFOURCC('l', 'a', 't', 'e'),
         false},
        {"a chunk of the form after the list", false, mmioFOURCC('l', 'a', 't', 'e'), true},
        {"a chunk after the form ends", false, mmioFOURCC('t', 'a', 'i', 'l'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HMMIO in = mmioOpen(name.data(), nullptr, MMIO_READ);
        ASSERT_NE(in, nullptr);
        MMCKINFO form;
        form.fccType = mmioFOURCC('W', 'A', 'V', 'E');
        ASSERT_EQ(mmioDescend(in, &form, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
        MMCKINFO parent = form;
        if (c.intoList) {
            MMCKINFO info;
            info.fccType = mmioFOURCC('I', 'N', 'F', 'O');
            ASSERT_EQ(mmioDescend(in, &info, &form, MMIO_FINDLIST), MMSYSERR_NOERROR);
            parent = info;
        }
        MMCKINFO chunk;
        chunk.ckid = c.wanted;
        EXPECT_EQ(mmioDescend(in, &chunk, &parent, MMIO_FINDCHUNK) == MMSYSERR_NOERROR, c.found);
        mmioClose(in, 0);
    }
}

TEST(RiffFile, CopyOfASoxFileHasTheSameSamplesAndFormat) {
    qvtest::TempDir dir;
    const auto source = dir / "sox.wav";
    const auto copy = dir / "copy.wav";
    // This makes a stereo 16-bit 11025 Hz file of two mixed sines lasting 0.37 s. Redirecting
    // 2>/dev/null hides sox's messages.
    ASSERT_EQ(qvtest::RunCommand("sox -n -r 11025 -c 2 -b 16 " + qvtest::Quoted(source) +
                                 " synth 0.37 sine 300 sine 500 vol 0.5 2>/dev/null"),
              0);
    ASSERT_TRUE(CopyWaveFile(copy.c_str(), source.c_str()));
    for (const char* option : {"-r", "-c", "-b", "-s"})
        EXPECT_EQ(Soxi(option, copy), Soxi(option, source)) << option;
    // Converting both files to headerless raw lets cmp compare only the samples.
    const auto raw = [&](const std::filesystem::path& file) {
        return qvtest::RunCommand("sox " + qvtest::Quoted(file) + " -t raw " +
                                  qvtest::Quoted(file.string() + ".raw"));
    };
    ASSERT_EQ(raw(source), 0);
    ASSERT_EQ(raw(copy), 0);
    EXPECT_EQ(qvtest::RunCommand("cmp -s " + qvtest::Quoted(source.string() + ".raw") + " " +
                                 qvtest::Quoted(copy.string() + ".raw")),
              0);
}

TEST(RiffFile, ReadGoesInPiecesAndStopsAtTheEndOfTheDataChunk) {
    qvtest::TempDir dir;
    const auto file = dir / "thousand.wav";
    std::string data;
    // The multiples of 7, cast to char, give 1000 varied bytes, so a shifted or repeated read
    // would show up.
    for (int i = 0; i < 1000; ++i)
        data += static_cast<char>(i * 7);
    // A chunk after the samples, which must not be played as sound.
    std::string bytes = WaveBytes(1, 8000, 8, data);
    const std::string trailer = ByteBuilder().Raw("LIST").U32(8).Raw("INFOabcd").Str();
    bytes += trailer;
    const uint32_t riffSize = uint32_t(bytes.size() - 8);
    // The RIFF size is rewritten so that the form includes the trailing LIST chunk.
    bytes.replace(4, 4, ByteBuilder().U32(riffSize).Str());
    qvtest::WriteFileBytes(file, bytes);

    RiffFile riff;
    WAVEFORMATEX format;
    // OpenRead returns the size of the data chunk.
    ASSERT_EQ(riff.OpenRead(file.c_str(), &format), 1000);
    std::string read;
    std::vector<int32_t> pieces;
    char piece[256];
    for (int32_t got; (got = riff.Read(piece, 256)) > 0;) {
        pieces.push_back(got);
        read.append(piece, size_t(got));
    }
    // 1000 = 3 · 256 + 232. The last read is short and the next one returns 0, so the LIST bytes
    // after the data are never read.
    EXPECT_EQ(pieces, (std::vector<int32_t>{256, 256, 256, 232}));
    EXPECT_EQ(read, data);
    EXPECT_EQ(riff.Read(piece, 256), 0);
    EXPECT_TRUE(riff.Close());

    // A copy of it takes the same pieces and has correct chunk sizes.
    const auto copy = dir / "copy.wav";
    ASSERT_TRUE(CopyWaveFile(copy.c_str(), file.c_str()));
    // The copy holds only the 44-byte header and the data, so the trailer is dropped.
    EXPECT_EQ(qvtest::ReadFileBytes(copy), WaveBytes(1, 8000, 8, data));
}

TEST(RiffFile, FormatDetailsAndStateRules) {
    qvtest::TempDir dir;
    const auto file = dir / "long-fmt.wav";
    // An 18-byte format chunk (with an extra-size field of 22) opens; the extra size reads 0.
    const std::string data(40, '\x10');
    // The 18-byte format chunk ends with an extra-size field of 22. No extra bytes follow it, and
    // the data chunk comes straight after.
    const std::string body = ByteBuilder()
                                 .Raw("WAVE")
                                 .Raw("fmt ")
                                 .U32(18)
                                 .U16(1)
                                 .U16(1)
                                 .U32(8000)
                                 .U32(16000)
                                 .U16(2)
                                 .U16(16)
                                 .U16(22)
                                 .Raw("data")
                                 .U32(40)
                                 .Raw(data)
                                 .Str();
    qvtest::WriteFileBytes(file, ByteBuilder().Raw("RIFF").U32(uint32_t(body.size())).Raw(body).Str());
    RiffFile riff;
    WAVEFORMATEX format;
    // Setting cbSize to 99 first shows that OpenRead overwrites it with 0 rather than leaving it
    // alone.
    format.cbSize = 99;
    ASSERT_EQ(riff.OpenRead(file.c_str(), &format), 40);
    EXPECT_EQ(format.nSamplesPerSec, 8000u);
    EXPECT_EQ(format.nBlockAlign, 2u);
    EXPECT_EQ(format.cbSize, 0u);
    // Open twice without closing: refused.
    EXPECT_EQ(riff.OpenRead(file.c_str(), &format), -1);
    EXPECT_EQ(riff.OpenWrite((dir / "other.wav").c_str(), &format), -1);
    EXPECT_EQ(riff.Write(data.data(), 4), -1);
    EXPECT_TRUE(riff.Close());
    char byte;
    EXPECT_EQ(riff.Read(&byte, 1), -1);
}

TEST(RiffFile, MalformedFormatsAndSizesAreRefusedBeforeAnythingIsRead) {
    const std::string samples(64, '\x20');
    // Each file gets a 16-byte PCM format truncated to fmtSize, with a header that claims exactly
    // that size, so a short chunk is still laid out consistently.
    const auto withFormat = [&](uint32_t fmtSize, uint16_t channels, uint32_t bytesPerSecond,
                                uint16_t align) {
        ByteBuilder fmt;
        fmt.U16(1).U16(channels).U32(22050).U32(bytesPerSecond).U16(align).U16(16);
        std::string fmtBytes = fmt.Str().substr(0, fmtSize);
        const std::string body = ByteBuilder()
                                     .Raw("WAVE")
                                     .Raw("fmt ")
                                     .U32(fmtSize)
                                     .Raw(fmtBytes)
                                     .Raw("data")
                                     .U32(uint32_t(samples.size()))
                                     .Raw(samples)
                                     .Str();
        return ByteBuilder().Raw("RIFF").U32(uint32_t(body.size())).Raw(body).Str();
    };
    const auto withDataSize = [&](uint32_t claimed) {
        std::string bytes = WaveBytes(2, 22050, 16, samples);
        // In the 44-byte header from WaveBytes, the data size field is at offset 40: 12 for the
        // RIFF header and 24 for the format chunk put "data" at 36.
        bytes.replace(40, 4, ByteBuilder().U32(claimed).Str());
        return bytes;
    };
    std::string notWave = WaveBytes(2, 22050, 16, samples);
    // Offset 8 is the form type, and offset 36 is the data chunk's id.
    notWave.replace(8, 4, "AVI ");
    std::string noData = WaveBytes(2, 22050, 16, samples);
    noData.replace(36, 4, "junk");

    struct Case {
        const char* label;
        std::string bytes;
        int32_t expected;
    };
    // The file holds 64 sample bytes. A claimed size of 65 runs past the end and 0xC0000000 is 3
    // GB, but exactly 64 opens. Zero channels, bytes per second or alignment are each refused, as
    // is a 14-byte format chunk.
    const Case cases[] = {
        {"a good file", withFormat(16, 2, 88200, 4), 64},
        {"a format chunk of 14 bytes, which would read into the data chunk", withFormat(14, 2, 88200, 4), -1},
        {"no channels", withFormat(16, 0, 88200, 4), -1},
        {"no bytes per second", withFormat(16, 2, 0, 4), -1},
        {"no block alignment", withFormat(16, 2, 88200, 0), -1},
        {"a form that is not WAVE", notWave, -1},
        {"no data chunk", noData, -1},
        {"a data size one byte beyond the file", withDataSize(65), -1},
        {"a data size of 3 GB", withDataSize(0xC0000000u), -1},
        {"the data size of the whole rest of the file", withDataSize(64), 64},
    };
    qvtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto file = dir / "case.wav";
        qvtest::WriteFileBytes(file, c.bytes);
        RiffFile riff;
        WAVEFORMATEX format;
        EXPECT_EQ(riff.OpenRead(file.c_str(), &format), c.expected);
        // The file counts as open for reading exactly when OpenRead returned a size.
        EXPECT_EQ(riff.IsOpenForRead(), c.expected >= 0);
    }
}

} // namespace
