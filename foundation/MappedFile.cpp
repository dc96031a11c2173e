/*
 * Maps a whole regular file read-only into memory. OpenWholeFile resolves the name, and
 * OpenWholeFileAt opens the file and checks its size. Open maps that descriptor, closes it and
 * keeps the view and its length until Close or the destructor unmaps them.
 */
#include "foundation/MappedFile.h"

#include "foundation/FileName.h"
#include "platform/files/PathResolver.h"

#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

MappedFile::~MappedFile() {
    Close();
}

int OpenWholeFile(const FileName& name, uint32_t& size) {
    size = 0;
    if (!name.Text())
        return -1;
    const auto path = qvplatform::ResolvePath(name.Text());
    if (!path)
        return -1;
    return OpenWholeFileAt(path->c_str(), size);
}

int OpenWholeFileAt(const char* path, uint32_t& size) {
    size = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    // Only regular files of 1 to 4294967295 bytes pass: an empty file cannot be mapped, and the
    // size must fit the uint32_t that Open maps with.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        static_cast<uint64_t>(info.st_size) > std::numeric_limits<uint32_t>::max()) {
        ::close(fd);
        return -1;
    }
    size = static_cast<uint32_t>(info.st_size);
    return fd;
}

const char* MappedFile::Open(const FileName& name) {
    // One object holds at most one view, so an earlier one is unmapped first.
    Close();
    uint32_t size = 0;
    const int fd = OpenWholeFile(name, size);
    if (fd < 0)
        return nullptr;
    // Every file is read whole right after it is mapped: fault its pages in at once rather
    // than one by one.
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (view == MAP_FAILED)
        return nullptr;
    // Readers walk the file front to back once.
    ::madvise(view, size, MADV_SEQUENTIAL);
    mView = static_cast<const char*>(view);
    mSize = size;
    return mView;
}

void MappedFile::Close() {
    if (mView)
        ::munmap(const_cast<char*>(mView), mSize);
    mView = nullptr;
    mSize = 0;
}
