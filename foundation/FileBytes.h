#pragma once

#include "foundation/MemoryStreamBuffer.h"

#include <filesystem>
#include <istream>
#include <memory>

class FileName;

// A whole file read into memory with one read() and offered as a seekable input stream. For
// readers that walk a file front to back once: one copy out of the page cache and no mapping to
// set up and tear down. Refuses what MappedFile refuses (missing, not regular, empty, larger
// than a 32-bit size) and a short read.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // The stream over the bytes, or null when the file cannot be read whole. Nothing is logged;
    // the readers log their own messages.
    std::istream* Open(const FileName& name);
    // The same for a file already found: a native path as qvplatform::ResolvePath gives it.
    std::istream* OpenFound(const std::filesystem::path& path);

private:
    // The open descriptor's `size` bytes (the descriptor is closed); null when it is -1.
    std::istream* ReadWhole(int fd, uint32_t size);

    std::unique_ptr<char[]> mBytes;
    MemoryStreamBuffer mBuffer;
    std::unique_ptr<std::istream> mStream;
};
