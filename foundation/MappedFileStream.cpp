#include "foundation/MappedFileStream.h"

#include "foundation/FileName.h"

MappedFileStream::MemoryBuffer::MemoryBuffer(const char* data, uint32_t size) {
    // The get area is never written through: putback of a different character fails.
    char* begin = const_cast<char*>(data);
    setg(begin, begin, begin + size);
}

MappedFileStream::MemoryBuffer::pos_type
MappedFileStream::MemoryBuffer::seekoff(off_type offset, std::ios::seekdir dir, std::ios::openmode which) {
    if (!(which & std::ios::in))
        return pos_type(off_type(-1));
    off_type base = 0;
    if (dir == std::ios::cur)
        base = gptr() - eback();
    else if (dir == std::ios::end)
        base = egptr() - eback();
    const off_type size = egptr() - eback();
    if ((offset < 0 && -offset > base) || (offset > 0 && offset > size - base))
        return pos_type(off_type(-1));
    setg(eback(), eback() + base + offset, egptr());
    return pos_type(base + offset);
}

MappedFileStream::MemoryBuffer::pos_type MappedFileStream::MemoryBuffer::seekpos(pos_type position,
                                                                                 std::ios::openmode which) {
    return seekoff(off_type(position), std::ios::beg, which);
}

MappedFileStream::MappedFileStream(const FileName& name) {
    Open(name);
}

MappedFileStream::~MappedFileStream() {
    Close();
}

const char* MappedFileStream::Open(const FileName& name) {
    Close();
    const char* view = mFile.Open(name);
    if (!view)
        return nullptr;
    mBuffer = std::make_unique<MemoryBuffer>(view, mFile.Size());
    mStream = std::make_unique<std::istream>(mBuffer.get());
    return view;
}

void MappedFileStream::Close() {
    mStream.reset();
    mBuffer.reset();
    mFile.Close();
}
