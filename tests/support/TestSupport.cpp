#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace qvtest {

TempDir::TempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("qvtest-" + std::to_string(rd()) + std::to_string(attempt));
        if (std::filesystem::create_directory(candidate)) {
            mPath = candidate;
            return;
        }
    }
    throw std::runtime_error("TempDir: cannot create a temporary directory");
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
}

ScopedRegistryFile::ScopedRegistryFile(const std::filesystem::path& file) {
    if (const char* previous = std::getenv("QVEDITOR_REGISTRY")) {
        mPrevious = previous;
        mHadPrevious = true;
    }
    ::setenv("QVEDITOR_REGISTRY", file.c_str(), 1);
}

ScopedRegistryFile::~ScopedRegistryFile() {
    if (mHadPrevious)
        ::setenv("QVEDITOR_REGISTRY", mPrevious.c_str(), 1);
    else
        ::unsetenv("QVEDITOR_REGISTRY");
}

std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path SampleDataDir() {
    return QVEDITOR_SAMPLEDATA_DIR;
}
std::filesystem::path SourceDir() {
    return QVEDITOR_SOURCE_DIR;
}
std::string Python3() {
    return QVEDITOR_PYTHON3;
}

} // namespace qvtest
