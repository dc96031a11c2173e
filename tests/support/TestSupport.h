#pragma once

#include <filesystem>
#include <initializer_list>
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

// A writable copy of parts of the generated sample tree in a fresh folder, removed when it ends.
// Every suite reads the shared tree at once, and the program writes beside what it reads (a
// level's simulation cache and room light file beside its map, saved missions): a test that lets
// it write works on a copy, so no suite reads what another wrote.
class SampleTreeCopy {
public:
    // The files and folders named relative to the tree ("data/map"), the whole of "data" when
    // none are named. Copies are the test's own to write even when the shared tree is read-only.
    explicit SampleTreeCopy(std::initializer_list<std::filesystem::path> parts = {"data"});

    const std::filesystem::path& Root() const { return mDir.Path(); }
    std::filesystem::path Data() const { return mDir.Path() / "data"; }

private:
    TempDir mDir;
};
std::filesystem::path SourceDir();
std::string Python3();

// Runs a shell command; its standard output into out when given; its exit status, -1 when it
// could not run or did not exit.
int RunCommand(const std::string& command, std::string* out = nullptr);
// "'path'" for a shell command line, whatever quotes the path holds.
std::string Quoted(const std::filesystem::path& file);

} // namespace qvtest
