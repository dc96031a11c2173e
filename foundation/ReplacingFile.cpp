#include "foundation/ReplacingFile.h"

#include "platform/files/PathResolver.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <locale>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

bool ReplacingFile::Open(const char* dataName) {
    mOpen = false;
    mBuffer.str(std::string());
    mBuffer.clear();
    // Numbers in files never follow the user's locale.
    mBuffer.imbue(std::locale::classic());
    if (dataName == nullptr || *dataName == '\0')
        return false;
    const auto target = qvplatform::ResolvePathForWriting(dataName);
    if (!target)
        return false;
    std::error_code ec;
    if (std::filesystem::is_directory(*target, ec))
        return false;
    mTarget = *target;
    mOpen = true;
    return true;
}

bool ReplacingFile::Commit() {
    if (!mOpen)
        return false;
    mOpen = false;
    std::error_code ec;
    std::filesystem::path target = mTarget;
    // Replace what a link points at, not the link.
    if (std::filesystem::is_symlink(target, ec)) {
        target = std::filesystem::weakly_canonical(target, ec);
        if (ec)
            return false;
    }
    if (std::filesystem::is_directory(target, ec))
        return false;
    std::string name = target.string() + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // A replaced file keeps its permissions; a new one gets the usual ones.
    struct stat info {};
    const mode_t mode = ::stat(target.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0644;
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, mBuffer.str()) && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok && ::rename(name.c_str(), target.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlink(name.c_str());
    return ok;
}
