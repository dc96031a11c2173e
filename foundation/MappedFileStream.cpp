/*
 * Maps a file and reads it through a std::istream built on a MemoryStreamBuffer over the view;
 * Close tears these down in reverse order.
 */
#include "foundation/MappedFileStream.h"

#include "foundation/FileName.h"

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
    mBuffer = std::make_unique<MemoryStreamBuffer>(view, mFile.Size());
    mStream = std::make_unique<std::istream>(mBuffer.get());
    return view;
}

// The stream reads through the buffer and the buffer into the view, so both go before the file is
// unmapped.
void MappedFileStream::Close() {
    mStream.reset();
    mBuffer.reset();
    mFile.Close();
}
