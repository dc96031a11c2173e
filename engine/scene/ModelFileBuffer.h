#pragma once

#include <cstdint>
#include <ios>
#include <memory>
#include <streambuf>

class FileName;

// A read-only, seekable stream buffer over an open file for the model loaders. Fields come
// through a small buffer; a read larger than it (a table of the model) goes from the file
// straight into the caller's memory, so a load copies each table out of the page cache once
// instead of into a whole-file buffer first and from there into the model.
class ModelFileBuffer : public std::streambuf {
public:
    ModelFileBuffer() = default;
    ModelFileBuffer(const ModelFileBuffer&) = delete;
    ModelFileBuffer& operator=(const ModelFileBuffer&) = delete;
    ~ModelFileBuffer() override;

    // Refuses what FileBytes refuses (missing, not regular, empty, larger than a 32-bit size);
    // nothing is logged. The size is the file's when it was opened.
    bool Open(const FileName& name);
    void Close();
    uint32_t Size() const { return mSize; }

protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* s, std::streamsize n) override;
    std::streamsize showmanyc() override;
    pos_type seekoff(off_type offset, std::ios::seekdir dir, std::ios::openmode which) override;
    pos_type seekpos(pos_type position, std::ios::openmode which) override;

private:
    static constexpr uint32_t kBufferSize = 16 * 1024;
    // What a table's read takes of the bytes after it.
    static constexpr uint32_t kReadAhead = 4 * 1024;

    // The file offset of the next byte the stream gives.
    uint64_t Position() const { return mGetStart + static_cast<uint64_t>(gptr() - eback()); }
    // Reads n bytes at the offset into memory; false on an error or a short read.
    bool ReadAt(char* into, uint64_t n, uint64_t offset);
    // ReadAt for a table, with the bytes after it read into the buffer at the same time.
    bool ReadTable(char* into, uint64_t n, uint64_t offset);
    // Puts the stream at the offset: within the buffered bytes when they hold it, otherwise with
    // an empty get area. The buffered bytes stay, so that a seek away and back (a reader asking
    // for the file's length) costs no read.
    void MoveTo(uint64_t offset);

    int mFd = -1;
    uint32_t mSize = 0;
    // The file offset of the get area's first byte.
    uint64_t mGetStart = 0;
    // The bytes the buffer holds: their file offset and number.
    uint64_t mBufferStart = 0;
    uint64_t mBuffered = 0;
    std::unique_ptr<char[]> mBuffer;
};
