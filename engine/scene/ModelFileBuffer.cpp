#include "engine/scene/ModelFileBuffer.h"

#include "foundation/MappedFile.h"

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
    MoveTo(0);
    return true;
}

void ModelFileBuffer::Close() {
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
    mSize = 0;
    mBufferStart = 0;
    setg(nullptr, nullptr, nullptr);
}

void ModelFileBuffer::MoveTo(uint64_t offset) {
    mBufferStart = offset;
    setg(mBuffer.get(), mBuffer.get(), mBuffer.get());
}

bool ModelFileBuffer::ReadAt(char* into, uint64_t n, uint64_t offset) {
    while (n > 0) {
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

ModelFileBuffer::int_type ModelFileBuffer::underflow() {
    if (mFd < 0)
        return traits_type::eof();
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const uint64_t at = Position();
    if (at >= mSize)
        return traits_type::eof();
    const uint64_t n = std::min<uint64_t>(kBufferSize, mSize - at);
    MoveTo(at);
    if (!ReadAt(mBuffer.get(), n, at))
        return traits_type::eof();
    setg(mBuffer.get(), mBuffer.get(), mBuffer.get() + n);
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
    if (want >= kBufferSize) {
        // A table: straight into the caller's memory.
        if (!ReadAt(s + done, want, at))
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
    if ((offset < 0 && -offset > base) || (offset > 0 && offset > size - base))
        return pos_type(off_type(-1));
    const uint64_t target = static_cast<uint64_t>(base + offset);
    // Within the buffer: only the read position moves.
    if (target >= mBufferStart && target <= mBufferStart + static_cast<uint64_t>(egptr() - eback()))
        setg(eback(), eback() + (target - mBufferStart), egptr());
    else
        MoveTo(target);
    return pos_type(static_cast<off_type>(target));
}

ModelFileBuffer::pos_type ModelFileBuffer::seekpos(pos_type position, std::ios::openmode which) {
    return seekoff(off_type(position), std::ios::beg, which);
}
