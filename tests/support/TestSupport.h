#pragma once

#include <filesystem>
#include <string>

namespace qvtest {

// A fresh directory under the system temporary folder, removed with its contents when it ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return mPath; }
    std::filesystem::path operator/(const std::string& name) const { return mPath / name; }

private:
    std::filesystem::path mPath;
};

// Points the registry stand-in at a file of its own for the lifetime of the object.
class ScopedRegistryFile {
public:
    explicit ScopedRegistryFile(const std::filesystem::path& file);
    ~ScopedRegistryFile();
    ScopedRegistryFile(const ScopedRegistryFile&) = delete;
    ScopedRegistryFile& operator=(const ScopedRegistryFile&) = delete;

private:
    std::string mPrevious;
    bool mHadPrevious = false;
};

std::string ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);

// The generated sample data tree and the source tree.
std::filesystem::path SampleDataDir();
std::filesystem::path SourceDir();
std::string Python3();

// Runs a shell command; its standard output into out when given; its exit status, -1 when it
// could not run or did not exit.
int RunCommand(const std::string& command, std::string* out = nullptr);
// "'path'" for a shell command line, whatever quotes the path holds.
std::string Quoted(const std::filesystem::path& file);

} // namespace qvtest
