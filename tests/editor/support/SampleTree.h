#pragma once

#include <filesystem>
#include <optional>

#include "tests/editor/support/RecordingServices.h"
#include "tests/support/TestSupport.h"

// The current directory for the life of the object.
class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::filesystem::path& directory);
    ~ScopedCurrentDirectory();
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

private:
    std::filesystem::path mPrevious;
};

// A copy of the sample data tree in a fresh folder that is the current directory, with a
// registry file of its own and the recording services in place: the program's first run there
// finds the tree as its installation.
class SampleTree {
public:
    SampleTree();

    std::filesystem::path Root() const { return mDir.Root(); }
    std::filesystem::path Text() const { return mDir.Data() / "text"; }
    std::filesystem::path RegistryFile() const { return mDir.Root() / "registry.reg"; }

    qvtest::SampleTreeCopy mDir;
    qvtest::ScopedRegistryFile mRegistry;
    ScopedCurrentDirectory mCurrent;
    RecordingServices services;
};
