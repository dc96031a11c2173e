#pragma once

#include <cstdint>
#include <ios>
#include <streambuf>

// A read-only, seekable stream buffer over bytes someone else owns, for the binary readers. A
// read past the end fails the stream as a file stream would; a seek outside the bytes fails.
class MemoryStreamBuffer : public std::streambuf {
public:
    MemoryStreamBuffer() = default;
    MemoryStreamBuffer(const char* data, uint32_t size) { Set(data, size); }

    void Set(const char* data, uint32_t size);

    // For readers that decode straight from the bytes: the next byte, how many remain, and a
    // move past n of them (n no more than remain).
    const char* Next() const { return gptr(); }
    uint64_t Available() const { return static_cast<uint64_t>(egptr() - gptr()); }
    void Advance(uint64_t n) { setg(eback(), gptr() + n, egptr()); }

protected:
    pos_type seekoff(off_type offset, std::ios::seekdir dir, std::ios::openmode which) override;
    pos_type seekpos(pos_type position, std::ios::openmode which) override;
};
