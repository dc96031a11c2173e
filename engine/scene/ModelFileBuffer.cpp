/*
 * Serves a model file to istream readers through a 16 KiB buffer, reading with pread so no read
 * depends on the descriptor's own offset. The stream position is mGetStart plus the get pointer's
 * distance into the buffer, while mBufferStart and mBuffered say which file bytes the buffer truly
 * holds; MoveTo reconciles the two after each read or seek. Reads of 16 KiB or more go through
 * ReadTable straight into the caller's memory.
 */
#include "engine/scene/ModelFileBuffer.h"

#include "foundation/MappedFile.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

ModelFileBuffer::~ModelFileBuffer() {
    Close();
}

bool ModelFileBuffer::Open(const FileName& name) {
    Close();
    uint32_t size = 0;
    const int fd = OpenWholeFile(name, size);
    if (fd < 0)
        return false;
    if (!mBuffer)
        mBuffer.reset(new (std::nothrow) char[kBufferSize]);
    if (!mBuffer) {
        ::close(fd);
        return false;
    }
    mFd = fd;
    mSize = size;
    mBufferStart = 0;
    mBuffered = 0;
    MoveTo(0);
    return true;
}

void ModelFileBuffer::Close() {
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
    mSize = 0;
    mGetStart = 0;
    mBufferStart = 0;
    mBuffered = 0;
    setg(nullptr, nullptr, nullptr);
}

void ModelFileBuffer::MoveTo(uint64_t offset) {
    char* buffer = mBuffer.get();
    // The buffered end counts as held: with 50 bytes buffered from offset 100, offset 130 puts
    // gptr 30 bytes in, 150 leaves gptr at egptr so the next read refills, and 200 gives an empty
    // area with mGetStart 200.
    if (offset >= mBufferStart && offset - mBufferStart <= mBuffered) {
        mGetStart = mBufferStart;
        setg(buffer, buffer + (offset - mBufferStart), buffer + mBuffered);
    } else {
        mGetStart = offset;
        setg(buffer, buffer, buffer);
    }
}

bool ModelFileBuffer::ReadAt(char* into, uint64_t n, uint64_t offset) {
    while (n > 0) {
        // A return of 0, meaning the file ended before n bytes, fails the read; an interrupted
        // call is retried.
        const ssize_t got = ::pread(mFd, into, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        n -= static_cast<uint64_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

bool ModelFileBuffer::ReadTable(char* into, uint64_t n, uint64_t offset) {
    // The fields after a table come in the same read, so that they cost no read of their own: a
    // read costs far more than the few bytes it adds.
    const uint64_t end = offset + n;
    // For a 100000-byte file and a 20000-byte table at 1000, end is 21000 and ahead is 4096; a
    // table reaching the file's end gets 0 and a one-piece read.
    const uint64_t ahead = std::min<uint64_t>(kReadAhead, mSize - std::min<uint64_t>(end, mSize));
    mBuffered = 0;
    iovec pieces[2] = {{into, n}, {mBuffer.get(), ahead}};
    ssize_t got = -1;
    do {
        got = ::preadv(mFd, pieces, ahead > 0 ? 2 : 1, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    if (got <= 0)
        return false;
    const uint64_t read = static_cast<uint64_t>(got);
    // A short read can stop inside the table; the rest is read plainly and the buffer stays empty.
    if (read < n)
        return ReadAt(into + read, n - read, offset + read);
    mBufferStart = end;
    mBuffered = read - n;
    return true;
}

ModelFileBuffer::int_type ModelFileBuffer::underflow() {
    if (mFd < 0)
        return traits_type::eof();
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const uint64_t at = Position();
    if (at >= mSize)
        return traits_type::eof();
    const uint64_t n = std::min<uint64_t>(kBufferSize, mSize - at);
    // The buffer is overwritten: until the read is whole it holds nothing.
    mBuffered = 0;
    // The get area stays empty at the same position until the read succeeds, so a failure leaves
    // no stale bytes behind.
    MoveTo(at);
    if (!ReadAt(mBuffer.get(), n, at))
        return traits_type::eof();
    mBufferStart = at;
    mBuffered = n;
    MoveTo(at);
    return traits_type::to_int_type(*gptr());
}

std::streamsize ModelFileBuffer::xsgetn(char* s, std::streamsize n) {
    if (n <= 0 || mFd < 0)
        return 0;
    std::streamsize done = 0;
    const std::streamsize buffered = std::min<std::streamsize>(n, egptr() - gptr());
    if (buffered > 0) {
        std::memcpy(s, gptr(), static_cast<size_t>(buffered));
        gbump(static_cast<int>(buffered));
        done = buffered;
    }
    if (done == n)
        return done;
    const uint64_t at = Position();
    const uint64_t left = at < mSize ? mSize - at : 0;
    const uint64_t want = std::min<uint64_t>(static_cast<uint64_t>(n - done), left);
    // In a large enough file, with 1000 bytes in the get area, a 40000-byte request reads its
    // other 39000 through ReadTable; a 10000-byte request would go buffer by buffer.
    if (want >= kBufferSize) {
        // A table: straight into the caller's memory.
        if (!ReadTable(s + done, want, at))
            return done;
        MoveTo(at + want);
        return done + static_cast<std::streamsize>(want);
    }
    while (done < n && underflow() != traits_type::eof()) {
        const std::streamsize chunk = std::min<std::streamsize>(n - done, egptr() - gptr());
        std::memcpy(s + done, gptr(), static_cast<size_t>(chunk));
        gbump(static_cast<int>(chunk));
        done += chunk;
    }
    return done;
}

std::streamsize ModelFileBuffer::showmanyc() {
    const uint64_t at = Position();
    return at < mSize ? static_cast<std::streamsize>(mSize - at) : -1;
}

ModelFileBuffer::pos_type ModelFileBuffer::seekoff(off_type offset, std::ios::seekdir dir,
                                                   std::ios::openmode which) {
    if (!(which & std::ios::in) || mFd < 0)
        return pos_type(off_type(-1));
    off_type base = 0;
    if (dir == std::ios::cur)
        base = static_cast<off_type>(Position());
    else if (dir == std::ios::end)
        base = static_cast<off_type>(mSize);
    const off_type size = static_cast<off_type>(mSize);
    // Targets stay within 0 to the size inclusive: at 900 in a 1000-byte file, +100 reaches the
    // end while +101 and −901 are refused.
    if ((offset < 0 && -offset > base) || (offset > 0 && offset > size - base))
        return pos_type(off_type(-1));
    const uint64_t target = static_cast<uint64_t>(base + offset);
    MoveTo(target);
    return pos_type(static_cast<off_type>(target));
}

ModelFileBuffer::pos_type ModelFileBuffer::seekpos(pos_type position, std::ios::openmode which) {
    return seekoff(off_type(position), std::ios::beg, which);
}
