/*
 * Gives tests fresh temporary folders, writable copies of the sample tree, whole-file reads and
 * writes, shell commands, and scoped changes to process-wide state (the registry file variable and
 * the global locale). Each scoped type records what it changes in its constructor and puts it back
 * in its destructor, so it must outlive the code that relies on the change. The comma locale is
 * tried in three steps: an installed locale first, then one compiled once per process into a
 * temporary folder of its own, then a locale built in code.
 */
#include "tests/support/TestSupport.h"

#include "tests/support/CommaLocale.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <sys/wait.h>

namespace qvtest {

TempDir::TempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    // A name that is already taken makes create_directory return false, so up to 100 names are
    // tried before giving up. Each name is a fresh random number with the attempt number appended.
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
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(mPath, ec);
}

ScopedRegistryFile::ScopedRegistryFile(const std::filesystem::path& file) {
    // The earlier value is kept so the destructor can restore it. A variable that was unset before
    // is unset again rather than left empty.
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
    // Streams the whole file in binary. A file that cannot be opened gives an empty string.
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
    // Missing parent folders are made first, and an existing file is truncated.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path SampleDataDir() {
    // These paths and the interpreter come from macros the build defines.
    return QVEDITOR_SAMPLEDATA_DIR;
}
std::filesystem::path SourceDir() {
    return QVEDITOR_SOURCE_DIR;
}
std::string Python3() {
    return QVEDITOR_PYTHON3;
}

namespace {

// std::filesystem::copy gives a copied folder the source's permissions before it fills it, which
// fails when the source is read-only: the folders are made, the files copied and made writable.
void CopyWritable(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    constexpr fs::perms kOwn = fs::perms::owner_read | fs::perms::owner_write;
    if (!fs::is_directory(from)) {
        fs::create_directories(to.parent_path());
        fs::copy_file(from, to);
        // Adds owner read and write to whatever bits the copy kept, rather than replacing them.
        fs::permissions(to, kOwn, fs::perm_options::add);
        return;
    }
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from))
        CopyWritable(entry.path(), to / entry.path().filename());
}

} // namespace

SampleTreeCopy::SampleTreeCopy(std::initializer_list<std::filesystem::path> parts) {
    // Each part keeps its relative path: "data/map" lands at <temp>/data/map, with its parents
    // made on the way.
    for (const std::filesystem::path& part : parts)
        CopyWritable(SampleDataDir() / part, mDir.Path() / part);
}

int RunCommand(const std::string& command, std::string* out) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    std::size_t n = 0;
    // The output is read to the end even when it is not kept, so the command is not left blocked
    // on a full pipe while pclose waits for it.
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        if (out)
            out->append(buffer, n);
    }
    const int status = ::pclose(pipe);
    // A command ended by a signal counts as not exiting and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const std::filesystem::path& file) {
    std::string out = "'";
    for (char c : file.string()) {
        // Each quote closes the quoted run, adds an escaped quote and reopens the run: it's
        // becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

namespace {

bool SetGlobalLocale(const char* name) {
    try {
        std::locale::global(std::locale(name)); // a named locale sets the C locale too
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// A German locale compiled once per process into a folder of its own, for machines that have
// none installed; empty when localedef cannot make one.
const std::filesystem::path& CompiledCommaLocaleDir() {
    // As function statics, the folder and the localedef run happen once per process, and the
    // folder lasts until exit.
    static const TempDir dir;
    static const bool made =
        RunCommand("localedef -i de_DE -f UTF-8 " + Quoted(dir / "de_DE.UTF-8") + " >/dev/null 2>&1") == 0;
    static const std::filesystem::path none;
    return made ? dir.Path() : none;
}

} // namespace

ScopedCommaLocale::ScopedCommaLocale() : mOld(std::locale()) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"}) {
        if (SetGlobalLocale(name)) {
            mReal = true;
            return;
        }
    }
    if (const std::filesystem::path& dir = CompiledCommaLocaleDir(); !dir.empty()) {
        ::setenv("LOCPATH", dir.c_str(), 1);
        mReal = SetGlobalLocale("de_DE.UTF-8");
        ::unsetenv("LOCPATH");
        if (mReal)
            return;
    }
    // mReal stays false here: this locale has no name, so std::locale::global leaves the C locale
    // as it was.
    std::locale::global(CommaDecimalLocale());
}

ScopedCommaLocale::~ScopedCommaLocale() {
    std::locale::global(mOld);
    // The C locale is set back to "C" explicitly, because std::locale::global changes it only when
    // given a named locale.
    std::setlocale(LC_ALL, "C");
}

} // namespace qvtest
