/*
 * Reads and writes WAVE files through the Windows mmio functions, keeping one handle and the RIFF
 * and data chunk positions between calls. OpenRead or OpenWrite must come first and leaves the
 * handle inside the data chunk. After that, Read consumes at most the chunk's remaining bytes and
 * Write appends to it. Close ascends out of the data and RIFF chunks before closing the file. Only
 * the 16-byte PCM core of the format chunk is handled, converted to and from little-endian byte by
 * byte. CopyWaveFile chains the two directions to copy a file's format and sound data.
 */
#include "sound/RiffFile.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFormat = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');
// Only the PCM part of the format chunk is read or written.
constexpr int32_t kFormatBytes = 16;

// Assembles the value byte by byte, so the result does not depend on the host's byte order: bytes
// 01 02 03 04 give 0x04030201.
uint32_t LE32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
           (uint32_t(bytes[3]) << 24);
}

uint16_t LE16(const unsigned char* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Writes the low byte first: value 0x1234 with count 2 writes 34 12.
void PutLE(unsigned char* bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

HMMIO Open(const char* name, uint32_t flags) {
    if (!name)
        return nullptr;
    // The copy gives mmioOpen the writable character buffer it takes.
    std::string buffer(name);
    return mmioOpen(buffer.data(), nullptr, flags);
}

} // namespace

// Clears every field without closing the handle.
void RiffFile::Reset() {
    handle = nullptr;
    dataChunk = MMCKINFO();
    riffChunk = MMCKINFO();
    openForRead = false;
    openForWrite = false;
    dataRemaining = 0;
}

int32_t RiffFile::OpenRead(const char* name, WAVEFORMATEX* format) {
    if (openForRead || openForWrite || !format)
        return -1;
    // A handle left by an earlier failed open goes first.
    CloseHandle();
    handle = Open(name, MMIO_READ | MMIO_ALLOCBUF);
    if (!handle)
        return -1;

    riffChunk = MMCKINFO();
    riffChunk.fccType = kWave;
    if (mmioDescend(handle, &riffChunk, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR)
        return -1;
    MMCKINFO formatChunk;
    formatChunk.ckid = kFormat;
    if (mmioDescend(handle, &formatChunk, &riffChunk, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
        return -1;
    // A shorter chunk would have the format read out of whatever follows it.
    if (formatChunk.cksize < uint32_t(kFormatBytes))
        return -1;
    unsigned char bytes[kFormatBytes];
    if (mmioRead(handle, reinterpret_cast<char*>(bytes), kFormatBytes) != kFormatBytes)
        return -1;
    WAVEFORMATEX read;
    read.wFormatTag = LE16(bytes);
    read.nChannels = LE16(bytes + 2);
    read.nSamplesPerSec = LE32(bytes + 4);
    read.nAvgBytesPerSec = LE32(bytes + 8);
    read.nBlockAlign = LE16(bytes + 12);
    read.wBitsPerSample = LE16(bytes + 14);
    read.cbSize = 0;
    // Every user of the format divides by these.
    if (read.nChannels == 0 || read.nBlockAlign == 0 || read.nAvgBytesPerSec == 0)
        return -1;
    *format = read;
    // Leaving the format chunk lets the data chunk be searched for as a sibling inside the RIFF
    // chunk.
    if (mmioAscend(handle, &formatChunk, 0) != MMSYSERR_NOERROR)
        return -1;

    dataChunk = MMCKINFO();
    dataChunk.ckid = kData;
    if (mmioDescend(handle, &dataChunk, &riffChunk, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
        return -1;
    // The size sizes the caller's buffer: it must be there to be read.
    const int32_t start = mmioSeek(handle, 0, SEEK_CUR);
    const int32_t end = mmioSeek(handle, 0, SEEK_END);
    // The seek to the end measures the file. The seek back must land exactly at the start of the
    // data, or later reads would come from elsewhere.
    if (start < 0 || end < start || mmioSeek(handle, start, SEEK_SET) != start)
        return -1;
    // A header that claims 1000 data bytes when only 400 are left in the file is rejected.
    if (dataChunk.cksize > uint32_t(end - start))
        return -1;
    openForRead = true;
    // Read counts this down and RewindData restores it.
    dataRemaining = dataChunk.cksize;
    return static_cast<int32_t>(dataChunk.cksize);
}

int32_t RiffFile::OpenWrite(const char* name, const WAVEFORMATEX* format) {
    if (openForRead || openForWrite || !format)
        return -1;
    CloseHandle();
    handle = Open(name, MMIO_CREATE | MMIO_READWRITE | MMIO_ALLOCBUF);
    if (!handle)
        return -1;
    riffChunk = MMCKINFO();
    riffChunk.fccType = kWave;
    if (mmioCreateChunk(handle, &riffChunk, MMIO_CREATERIFF) != MMSYSERR_NOERROR)
        return -1;
    MMCKINFO formatChunk;
    formatChunk.ckid = kFormat;
    formatChunk.cksize = kFormatBytes;
    if (mmioCreateChunk(handle, &formatChunk, 0) != MMSYSERR_NOERROR)
        return -1;
    unsigned char bytes[kFormatBytes];
    PutLE(bytes, format->wFormatTag, 2);
    PutLE(bytes + 2, format->nChannels, 2);
    PutLE(bytes + 4, format->nSamplesPerSec, 4);
    PutLE(bytes + 8, format->nAvgBytesPerSec, 4);
    PutLE(bytes + 12, format->nBlockAlign, 2);
    PutLE(bytes + 14, format->wBitsPerSample, 2);
    if (mmioWrite(handle, reinterpret_cast<const char*>(bytes), kFormatBytes) != kFormatBytes)
        return -1;
    if (mmioAscend(handle, &formatChunk, 0) != MMSYSERR_NOERROR)
        return -1;
    dataChunk = MMCKINFO();
    dataChunk.ckid = kData;
    // The data chunk stays open: Write appends into it, and Close ascends out of it so that mmio
    // can correct its size.
    if (mmioCreateChunk(handle, &dataChunk, 0) != MMSYSERR_NOERROR)
        return -1;
    openForWrite = true;
    return 0;
}

int32_t RiffFile::Read(void* buffer, int32_t bytes) {
    if (!openForRead || bytes < 0 || (!buffer && bytes > 0))
        return -1;
    // What follows the data chunk is not sound.
    const int32_t wanted = static_cast<int32_t>(std::min<uint32_t>(uint32_t(bytes), dataRemaining));
    const int32_t got = mmioRead(handle, static_cast<char*>(buffer), wanted);
    if (got < 0)
        return -1;
    // A short read at the end of the file lowers the count only by the bytes that actually
    // arrived.
    dataRemaining -= uint32_t(got);
    return got;
}

int32_t RiffFile::Write(const void* buffer, int32_t bytes) {
    if (!openForWrite)
        return -1;
    return mmioWrite(handle, static_cast<const char*>(buffer), bytes);
}

bool RiffFile::RewindData() {
    if (!openForRead)
        return false;
    // dwDataOffset is the start of the chunk's payload, as found by the descent in OpenRead.
    if (mmioSeek(handle, int32_t(dataChunk.dwDataOffset), SEEK_SET) != int32_t(dataChunk.dwDataOffset))
        return false;
    dataRemaining = dataChunk.cksize;
    return true;
}

bool RiffFile::Close() {
    openForRead = false;
    openForWrite = false;
    dataRemaining = 0;
    if (!handle)
        return false;
    bool ok = mmioAscend(handle, &dataChunk, 0) == MMSYSERR_NOERROR;
    // The RIFF ascend is attempted only after the data ascend succeeded.
    ok = ok && mmioAscend(handle, &riffChunk, 0) == MMSYSERR_NOERROR;
    // mmioClose is evaluated first so that the file is closed even when an ascend failed.
    ok = mmioClose(handle, 0) == MMSYSERR_NOERROR && ok;
    handle = nullptr;
    return ok;
}

void RiffFile::CloseHandle() {
    if (handle)
        mmioClose(handle, 0);
    handle = nullptr;
}

bool CopyWaveFile(const char* destination, const char* source) {
    RiffFile in;
    WAVEFORMATEX format;
    const int32_t size = in.OpenRead(source, &format);
    // A failed open or an empty data chunk copies nothing and counts as failure.
    if (size <= 0)
        return false;
    RiffFile out;
    if (out.OpenWrite(destination, &format) == -1)
        return false;
    constexpr int32_t kPiece = 256;
    char piece[kPiece];
    int32_t remaining = size;
    while (remaining > 0) {
        // A data chunk of 600 bytes is copied in pieces of 256, 256 and 88.
        const int32_t got = in.Read(piece, std::min(remaining, kPiece));
        if (got <= 0)
            break;
        if (out.Write(piece, got) != got) {
            in.Close();
            out.Close();
            return false;
        }
        remaining -= got;
    }
    // Both closes run before their results are combined.
    const bool inClosed = in.Close();
    const bool outClosed = out.Close();
    return inClosed && outClosed && remaining == 0;
}
