#pragma once

#include "foundation/MappedFile.h"
#include "foundation/MemoryStreamBuffer.h"

#include <cstdint>
#include <istream>
#include <memory>

class FileName;

// A whole file mapped read-only and offered as a seekable input stream over the mapped bytes,
// for the binary readers. A read past the end fails the stream as a file stream would.
// Pointers into the view stay valid only until Close.
class MappedFileStream {
public:
    MappedFileStream() = default;
    explicit MappedFileStream(const FileName& name);
    ~MappedFileStream();
    MappedFileStream(const MappedFileStream&) = delete;
    MappedFileStream& operator=(const MappedFileStream&) = delete;

    // The view, or null on failure (see MappedFile::Open); nothing is logged, the readers log
    // their own messages. An open object is closed first.
    const char* Open(const FileName& name);
    void Close();

    // Null while closed.
    std::istream* Stream() { return mStream.get(); }
    uint32_t Size() const { return mFile.Size(); }
    const char* View() const { return mFile.View(); }

private:
    std::unique_ptr<MemoryStreamBuffer> mBuffer;
    std::unique_ptr<std::istream> mStream;
    MappedFile mFile;
};
