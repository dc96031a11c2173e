/*
 * Sets the current directory for a scope and builds the sample tree around a fresh folder.
 */
#include "tests/editor/support/SampleTree.h"

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::filesystem::path& directory)
    : mPrevious(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
    std::error_code error;
    // The error_code overload reports a failure instead of throwing from the destructor.
    std::filesystem::current_path(mPrevious, error);
}

SampleTree::SampleTree() : mRegistry(mDir.Root() / "registry.reg"), mCurrent(mDir.Root()) {}
