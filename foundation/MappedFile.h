#pragma once

#include <cstdint>

class FileName;

// Opens a file for reading whole: its descriptor, or -1 when it is missing, is not a regular
// file, is empty or is larger than a 32-bit size. The caller closes the descriptor.
int OpenWholeFile(const FileName& name, uint32_t& size);
// The same for a native path already resolved (qvplatform::ResolvePath).
int OpenWholeFileAt(const char* path, uint32_t& size);

// A whole file mapped read-only into memory. The descriptor is closed as soon as the view
// exists; the view keeps the bytes reachable until Close.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // The view, or null when the file is missing, is not a regular file, is empty (an empty
    // file cannot be mapped) or is larger than a 32-bit size. An open object is closed first.
    const char* Open(const FileName& name);
    void Close();

    const char* View() const { return mView; }
    uint32_t Size() const { return mSize; }

private:
    uint32_t mSize = 0;
    const char* mView = nullptr;
};
