#pragma once

#include <cstdint>
#include <filesystem>

// The multimedia file service: RIFF files read and written chunk by chunk over standard
// streams, with the calls and flags the sound component uses. Names are data names: either
// separator, found without regard to case.

using FOURCC = uint32_t;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');

// Open flags.
constexpr uint32_t MMIO_READ = 0x0;
constexpr uint32_t MMIO_WRITE = 0x1;
constexpr uint32_t MMIO_READWRITE = 0x2;
constexpr uint32_t MMIO_CREATE = 0x1000;
constexpr uint32_t MMIO_DELETE = 0x200;
constexpr uint32_t MMIO_EXIST = 0x4000;
constexpr uint32_t MMIO_ALLOCBUF = 0x10000;
constexpr uint32_t MMIO_GETTEMP = 0x20000;

// Descend, ascend and create-chunk flags.
constexpr uint32_t MMIO_FINDCHUNK = 0x10;
constexpr uint32_t MMIO_FINDRIFF = 0x20;
constexpr uint32_t MMIO_FINDLIST = 0x40;
constexpr uint32_t MMIO_CREATERIFF = 0x20;
constexpr uint32_t MMIO_CREATELIST = 0x40;
// Set in a chunk's flags by mmioCreateChunk: its size is fixed on ascending.
constexpr uint32_t MMIO_DIRTY = 0x10000000;

// Results.
constexpr uint32_t MMSYSERR_NOERROR = 0;
constexpr uint32_t MMIOERR_FILENOTFOUND = 257;
constexpr uint32_t MMIOERR_OUTOFMEMORY = 258;
constexpr uint32_t MMIOERR_CANNOTOPEN = 259;
constexpr uint32_t MMIOERR_CANNOTCLOSE = 260;
constexpr uint32_t MMIOERR_CANNOTREAD = 261;
constexpr uint32_t MMIOERR_CANNOTWRITE = 262;
constexpr uint32_t MMIOERR_CANNOTSEEK = 263;
constexpr uint32_t MMIOERR_CANNOTEXPAND = 264;
constexpr uint32_t MMIOERR_CHUNKNOTFOUND = 265;

// The name buffer of mmioOpen holds at most this many characters with the terminating zero.
constexpr uint32_t kMmioNameSize = 260;

struct MMCKINFO {
    FOURCC ckid = 0;
    uint32_t cksize = 0;
    // The form or list type of a RIFF or LIST chunk.
    FOURCC fccType = 0;
    // Where the chunk's data starts (for a RIFF or LIST chunk, its type).
    uint32_t dwDataOffset = 0;
    uint32_t dwFlags = 0;
};

struct MMIOINFO {
    // The error of a failed mmioOpen.
    uint32_t wErrorRet = 0;
};

struct MmioFile;
using HMMIO = MmioFile*;

// Opens a file, or with MMIO_GETTEMP, MMIO_DELETE or MMIO_EXIST works on the name only: then
// nothing is opened and the result, read with MmioResult, is MMSYSERR_NOERROR or the error.
// MMIO_GETTEMP makes a new empty file in TemporaryFolder() whose name starts with the prefix
// the buffer holds and ends in ".TMP", and writes its full name into the buffer
// (kMmioNameSize characters).
HMMIO mmioOpen(char* name, MMIOINFO* info, uint32_t flags);
inline uint32_t MmioResult(HMMIO result) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(result));
}
uint32_t mmioClose(HMMIO file, uint32_t flags);
// Bytes read (0 at the end of the file), or -1.
int32_t mmioRead(HMMIO file, char* buffer, int32_t bytes);
// Bytes written, or -1.
int32_t mmioWrite(HMMIO file, const char* buffer, int32_t bytes);
// The new position, or -1. Origin: SEEK_SET, SEEK_CUR or SEEK_END.
int32_t mmioSeek(HMMIO file, int32_t offset, int origin);
// Reads the header of the chunk at the current position, or with a find flag the first chunk
// from here whose id (or RIFF or LIST type) matches the one in chunk, stopping at the end of the
// parent chunk when one is given; leaves the file at the chunk's data (after its type).
uint32_t mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, uint32_t flags);
// Leaves the chunk: a chunk made by mmioCreateChunk gets its size (the data written up to the
// current position) and a pad byte when the size is odd; the file then stands after the chunk.
uint32_t mmioAscend(HMMIO file, MMCKINFO* chunk, uint32_t flags);
// Writes a chunk header at the current position and leaves the file at its data.
uint32_t mmioCreateChunk(HMMIO file, MMCKINFO* chunk, uint32_t flags);

namespace qvwinmm {

// Where MMIO_GETTEMP makes its files: $QVEDITOR_TEMP when set, else a folder of this user's
// under the system's temporary folder. Created on demand.
std::filesystem::path TemporaryFolder();

} // namespace qvwinmm
