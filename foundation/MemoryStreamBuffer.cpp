/*
 * Points the streambuf get area at bytes owned elsewhere and seeks within them; seekpos is seekoff
 * from the start.
 */
#include "foundation/MemoryStreamBuffer.h"

void MemoryStreamBuffer::Set(const char* data, uint32_t size) {
    // The get area is never written through: putback of a different character fails.
    char* begin = const_cast<char*>(data);
    setg(begin, begin, begin + size);
}

MemoryStreamBuffer::pos_type MemoryStreamBuffer::seekoff(off_type offset, std::ios::seekdir dir,
                                                         std::ios::openmode which) {
    // Only an input side exists, so a seek of the output side alone fails.
    if (!(which & std::ios::in))
        return pos_type(off_type(-1));
    off_type base = 0;
    if (dir == std::ios::cur)
        base = gptr() - eback();
    else if (dir == std::ios::end)
        base = egptr() - eback();
    const off_type size = egptr() - eback();
    // A target before the first byte or past the last fails, while the end itself is allowed: with
    // size 10 and base 4, offsets -4 through 6 succeed.
    if ((offset < 0 && -offset > base) || (offset > 0 && offset > size - base))
        return pos_type(off_type(-1));
    setg(eback(), eback() + base + offset, egptr());
    return pos_type(base + offset);
}

MemoryStreamBuffer::pos_type MemoryStreamBuffer::seekpos(pos_type position, std::ios::openmode which) {
    return seekoff(off_type(position), std::ios::beg, which);
}
