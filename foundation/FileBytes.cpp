/*
 * Reads a whole file into a buffer the object owns and offers an std::istream over it. Both
 * openers pass a descriptor and size to ReadWhole, which first drops the previous stream and
 * bytes, so each call, failing or not, ends the stream an earlier call returned.
 */
#include "foundation/FileBytes.h"

#include "foundation/FileName.h"
#include "foundation/MappedFile.h"

#include <unistd.h>

#include <cerrno>
#include <new>

std::istream* FileBytes::Open(const FileName& name) {
    uint32_t size = 0;
    const int fd = OpenWholeFile(name, size);
    return ReadWhole(fd, size);
}

std::istream* FileBytes::OpenFound(const std::filesystem::path& path) {
    uint32_t size = 0;
    const int fd = OpenWholeFileAt(path.c_str(), size);
    return ReadWhole(fd, size);
}

std::istream* FileBytes::ReadWhole(int fd, uint32_t size) {
    mStream.reset();
    mBytes.reset();
    if (fd < 0)
        return nullptr;
    // Left uninitialised: the read fills it, and a short read refuses the file.
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[size]);
    uint32_t got = 0;
    while (bytes && got < size) {
        const ssize_t n = ::read(fd, bytes.get() + got, size - got);
        // An interrupted read is retried; an error or end of file stops the loop with got below
        // size, and the check after it refuses the file.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<uint32_t>(n);
    }
    ::close(fd);
    if (!bytes || got != size)
        return nullptr;
    mBytes = std::move(bytes);
    mBuffer.Set(mBytes.get(), size);
    mStream = std::make_unique<std::istream>(&mBuffer);
    return mStream.get();
}
