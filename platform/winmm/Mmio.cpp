/*
 * Implements the multimedia file calls over std::filebuf. Each handle is a heap MmioFile whose own
 * position is the logical offset, and every read or write seeks the buffer there explicitly before
 * moving bytes. mmioOpen also serves name-only requests (temporary name, delete, exist), returning
 * their status encoded in the pointer. The chunk calls build on that position: mmioCreateChunk
 * writes a header and marks the chunk dirty, the caller writes data, and mmioAscend patches the
 * size and pad.
 */
#include "platform/winmm/Mmio.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include "platform/files/PathResolver.h"

// position, not the filebuf's own pointer, is the handle's offset; it stays within 0..INT32_MAX so
// it fits the int32 results.
struct MmioFile {
    std::filebuf file;
    int64_t position = 0;
};

namespace {

// Packs a status code into the handle type for name-only requests; MMSYSERR_NOERROR becomes null.
HMMIO Result(uint32_t code) {
    return reinterpret_cast<HMMIO>(static_cast<uintptr_t>(code));
}

HMMIO Fail(MMIOINFO* info, uint32_t code) {
    if (info)
        info->wErrorRet = code;
    return nullptr;
}

uint32_t ReadLE32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
           (uint32_t(bytes[3]) << 24);
}

void WriteLE32(unsigned char* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Only validates and stores the offset; the stream is moved on the next read or write, and an
// offset past the end is accepted.
bool SeekTo(MmioFile* file, int64_t position) {
    if (position < 0 || position > INT32_MAX)
        return false;
    file->position = position;
    return true;
}

int64_t Size(MmioFile* file) {
    const auto end = file->file.pubseekoff(0, std::ios::end);
    return end == std::streampos(-1) ? -1 : static_cast<int64_t>(end);
}

int64_t ReadAt(MmioFile* file, int64_t position, char* buffer, int64_t bytes) {
    if (file->file.pubseekpos(position) == std::streampos(-1))
        return -1;
    return file->file.sgetn(buffer, bytes);
}

int64_t WriteAt(MmioFile* file, int64_t position, const char* buffer, int64_t bytes) {
    if (file->file.pubseekpos(position) == std::streampos(-1))
        return -1;
    return file->file.sputn(buffer, bytes);
}

uint32_t MakeTemporaryFile(char* name) {
    // Only the buffer's first three characters are kept; for example, "WAVE" with counter 0x1A2B
    // gives WAV1A2B.TMP.
    const std::string prefix = std::string(name).substr(0, 3);
    const std::filesystem::path folder = qvwinmm::TemporaryFolder();
    if (folder.empty())
        return MMIOERR_FILENOTFOUND;
    // Seeded with the process id; being atomic, the counter gives concurrent calls in this process
    // different numbers.
    static std::atomic<uint32_t> next{static_cast<uint32_t>(getpid())};
    // 0x10000 attempts cover every four-digit hex suffix before giving up.
    for (int attempt = 0; attempt < 0x10000; ++attempt) {
        char unique[8];
        std::snprintf(unique, sizeof unique, "%04X", (next++) & 0xFFFFu);
        const std::filesystem::path candidate = folder / (prefix + unique + ".TMP");
        // O_EXCL fails when the name exists, so an existing file is never reused; EEXIST moves on
        // to the next number.
        const int fd = ::open(candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return MMIOERR_FILENOTFOUND;
        }
        ::close(fd);
        const std::string full = candidate.string();
        // A full name that would not fit the caller's buffer with its zero is removed rather than
        // left behind unnamed.
        if (full.size() >= kMmioNameSize) {
            std::error_code ignored;
            std::filesystem::remove(candidate, ignored);
            return MMIOERR_FILENOTFOUND;
        }
        std::memcpy(name, full.c_str(), full.size() + 1);
        return MMSYSERR_NOERROR;
    }
    return MMIOERR_FILENOTFOUND;
}

} // namespace

namespace qvwinmm {

std::filesystem::path TemporaryFolder() {
    std::filesystem::path folder;
    // A non-empty QVEDITOR_TEMP wins; otherwise a subfolder named by the numeric user id keeps
    // users' files apart.
    if (const char* set = std::getenv("QVEDITOR_TEMP"); set && *set) {
        folder = set;
    } else {
        std::error_code error;
        folder = std::filesystem::temp_directory_path(error);
        if (error)
            return {};
        folder /= "qveditor-" + std::to_string(getuid());
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Any failure to find or create the folder yields an empty path, which MakeTemporaryFile turns
    // into MMIOERR_FILENOTFOUND.
    return error ? std::filesystem::path() : folder;
}

} // namespace qvwinmm

HMMIO mmioOpen(char* name, MMIOINFO* info, uint32_t flags) {
    if (info)
        info->wErrorRet = MMSYSERR_NOERROR;
    if (!name)
        return Fail(info, MMIOERR_FILENOTFOUND);
    if (flags & MMIO_GETTEMP)
        return Result(MakeTemporaryFile(name));
    // Delete and exist accept only regular files; a directory or an unresolved name reports
    // MMIOERR_FILENOTFOUND.
    if (flags & (MMIO_DELETE | MMIO_EXIST)) {
        const auto path = qvplatform::ResolvePath(name);
        if (!path || !std::filesystem::is_regular_file(*path))
            return Result(MMIOERR_FILENOTFOUND);
        if (flags & MMIO_DELETE) {
            std::error_code error;
            if (!std::filesystem::remove(*path, error))
                return Result(MMIOERR_CANNOTOPEN);
        }
        return Result(MMSYSERR_NOERROR);
    }

    std::optional<std::filesystem::path> path;
    std::ios::openmode mode = std::ios::binary;
    const uint32_t access = flags & 0x3;
    // Creating truncates; without MMIO_CREATE, write access opens in|out, which keeps the contents
    // and needs the file to exist.
    if (flags & MMIO_CREATE) {
        path = qvplatform::ResolvePathForWriting(name);
        mode |= std::ios::out | std::ios::trunc;
        if (access == MMIO_READWRITE)
            mode |= std::ios::in;
    } else {
        path = qvplatform::ResolvePath(name);
        mode |= std::ios::in;
        if (access != MMIO_READ)
            mode |= std::ios::out;
    }
    if (!path)
        return Fail(info, MMIOERR_FILENOTFOUND);
    if (std::filesystem::is_directory(*path))
        return Fail(info, MMIOERR_CANNOTOPEN);
    auto* file = new MmioFile;
    if (!file->file.open(*path, mode)) {
        delete file;
        return Fail(info, MMIOERR_CANNOTOPEN);
    }
    return file;
}

uint32_t mmioClose(HMMIO file, uint32_t) {
    if (!file)
        return MMIOERR_CANNOTCLOSE;
    // The handle is freed even when closing (and flushing) fails; that failure is reported as
    // MMIOERR_CANNOTWRITE.
    const bool closed = file->file.close() != nullptr;
    delete file;
    return closed ? MMSYSERR_NOERROR : MMIOERR_CANNOTWRITE;
}

int32_t mmioRead(HMMIO file, char* buffer, int32_t bytes) {
    if (!file || bytes < 0 || (!buffer && bytes > 0))
        return -1;
    const int64_t got = ReadAt(file, file->position, buffer, bytes);
    if (got < 0)
        return -1;
    file->position += got;
    return static_cast<int32_t>(got);
}

int32_t mmioWrite(HMMIO file, const char* buffer, int32_t bytes) {
    if (!file || bytes < 0 || (!buffer && bytes > 0))
        return -1;
    // Refuses writes that would carry the position past INT32_MAX, so seek results and chunk
    // offsets stay representable.
    if (file->position + bytes > INT32_MAX)
        return -1;
    const int64_t put = WriteAt(file, file->position, buffer, bytes);
    if (put < 0)
        return -1;
    file->position += put;
    return static_cast<int32_t>(put);
}

int32_t mmioSeek(HMMIO file, int32_t offset, int origin) {
    if (!file)
        return -1;
    int64_t base = 0;
    if (origin == SEEK_CUR) {
        base = file->position;
    } else if (origin == SEEK_END) {
        base = Size(file);
        if (base < 0)
            return -1;
    } else if (origin != SEEK_SET) {
        return -1;
    }
    if (!SeekTo(file, base + offset))
        return -1;
    return static_cast<int32_t>(file->position);
}

uint32_t mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, uint32_t flags) {
    if (!file || !chunk)
        return MMIOERR_CHUNKNOTFOUND;
    // With no parent the search runs to the end of the file; for a RIFF or LIST parent,
    // dwDataOffset points at the type and cksize counts it, so the end is exact.
    const int64_t end = parent ? int64_t(parent->dwDataOffset) + parent->cksize : INT64_MAX;
    int64_t position = file->position;
    for (;;) {
        // On any failure the handle's position is left where it was, since only a match calls
        // SeekTo.
        if (position + 8 > end)
            return MMIOERR_CHUNKNOTFOUND;
        unsigned char header[12];
        if (ReadAt(file, position, reinterpret_cast<char*>(header), 8) != 8)
            return MMIOERR_CHUNKNOTFOUND;
        MMCKINFO found;
        found.ckid = ReadLE32(header);
        found.cksize = ReadLE32(header + 4);
        found.dwDataOffset = static_cast<uint32_t>(position + 8);
        // RIFF and LIST chunks carry a four-byte type after the size, and it is read only for
        // them.
        const bool isForm = found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST;
        if (isForm) {
            if (position + 12 > end ||
                ReadAt(file, position + 8, reinterpret_cast<char*>(header + 8), 4) != 4)
                return MMIOERR_CHUNKNOTFOUND;
            found.fccType = ReadLE32(header + 8);
        }
        bool match = true;
        // With no find flag, the first chunk read matches.
        if (flags & MMIO_FINDCHUNK)
            match = found.ckid == chunk->ckid;
        else if (flags & MMIO_FINDRIFF)
            match = found.ckid == FOURCC_RIFF && found.fccType == chunk->fccType;
        else if (flags & MMIO_FINDLIST)
            match = found.ckid == FOURCC_LIST && found.fccType == chunk->fccType;
        if (match) {
            *chunk = found;
            SeekTo(file, position + (isForm ? 12 : 8));
            return MMSYSERR_NOERROR;
        }
        // Chunks are padded to an even size.
        position += 8 + int64_t(found.cksize) + (found.cksize & 1);
        // For example, a chunk of size 5 at offset 12 moves the search to 12+8+5+1 = 26; the bound
        // stops the walk once offsets leave the int32 range.
        if (position > INT32_MAX)
            return MMIOERR_CHUNKNOTFOUND;
    }
}

uint32_t mmioAscend(HMMIO file, MMCKINFO* chunk, uint32_t) {
    if (!file || !chunk)
        return MMIOERR_CANNOTSEEK;
    // Only chunks made by mmioCreateChunk are patched; chunks entered by descending are simply
    // skipped to their end.
    if (chunk->dwFlags & MMIO_DIRTY) {
        if (file->position < chunk->dwDataOffset)
            return MMIOERR_CANNOTSEEK;
        // Data at offset 12 and position 17 give size 5, written at offset 8, with a pad byte at
        // 17 and a final position of 18.
        const uint32_t size = static_cast<uint32_t>(file->position - chunk->dwDataOffset);
        if (size != chunk->cksize) {
            unsigned char bytes[4];
            WriteLE32(bytes, size);
            if (WriteAt(file, int64_t(chunk->dwDataOffset) - 4, reinterpret_cast<char*>(bytes), 4) != 4)
                return MMIOERR_CANNOTWRITE;
            chunk->cksize = size;
        }
        if (size & 1) {
            const char pad = 0;
            if (WriteAt(file, int64_t(chunk->dwDataOffset) + size, &pad, 1) != 1)
                return MMIOERR_CANNOTWRITE;
        }
        chunk->dwFlags &= ~MMIO_DIRTY;
    }
    if (!SeekTo(file, int64_t(chunk->dwDataOffset) + chunk->cksize + (chunk->cksize & 1)))
        return MMIOERR_CANNOTSEEK;
    return MMSYSERR_NOERROR;
}

uint32_t mmioCreateChunk(HMMIO file, MMCKINFO* chunk, uint32_t flags) {
    if (!file || !chunk)
        return MMIOERR_CANNOTWRITE;
    if (flags & MMIO_CREATERIFF)
        chunk->ckid = FOURCC_RIFF;
    else if (flags & MMIO_CREATELIST)
        chunk->ckid = FOURCC_LIST;
    // The type is written only for RIFF and LIST; other chunks get an eight-byte header.
    const bool isForm = chunk->ckid == FOURCC_RIFF || chunk->ckid == FOURCC_LIST;
    unsigned char header[12];
    WriteLE32(header, chunk->ckid);
    // The size written here stands until mmioAscend rewrites it whenever it differs from the data
    // actually written.
    WriteLE32(header + 4, chunk->cksize);
    WriteLE32(header + 8, chunk->fccType);
    const int64_t length = isForm ? 12 : 8;
    if (WriteAt(file, file->position, reinterpret_cast<char*>(header), length) != length)
        return MMIOERR_CANNOTWRITE;
    // Eight past the header start, so for RIFF or LIST this points at the type and mmioAscend's
    // size includes it.
    chunk->dwDataOffset = static_cast<uint32_t>(file->position + 8);
    chunk->dwFlags = MMIO_DIRTY;
    file->position += length;
    return MMSYSERR_NOERROR;
}
