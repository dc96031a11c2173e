#include "tests/editor/support/SampleTree.h"

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::filesystem::path& directory)
    : mPrevious(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
    std::error_code error;
    std::filesystem::current_path(mPrevious, error);
}

namespace {

const std::filesystem::path& Copied(const std::filesystem::path& root) {
    std::filesystem::copy(qvtest::SampleDataDir() / "data", root / "data",
                          std::filesystem::copy_options::recursive);
    return root;
}

} // namespace

SampleTree::SampleTree() : mRegistry(mDir.Path() / "registry.reg"), mCurrent(Copied(mDir.Path())) {}
