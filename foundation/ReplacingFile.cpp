/*
 * Puts new contents in a temporary sibling file and renames it over the target only after every
 * write, the permission copy and an fsync have succeeded. Buffer's Drain moves bytes to the
 * descriptor and records any failure in mFailed; Commit drains, syncs, closes and renames; Discard
 * removes a temporary that was never committed.
 */
#include "foundation/ReplacingFile.h"

#include "platform/files/PathResolver.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <locale>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Retries short writes and writes interrupted by a signal (EINTR); any other error returns false.
bool WriteAll(int fd, const char* data, std::size_t left) {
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

// The put area is reset even after a failed write, so later output keeps landing in the buffer;
// the failure stays in mFailed.
bool ReplacingFile::Buffer::Drain() {
    const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    if (size > 0 && (mFile.mFd < 0 || !WriteAll(mFile.mFd, pbase(), size)))
        mFile.mFailed = true;
    setp(mData, mData + sizeof mData);
    return !mFile.mFailed;
}

ReplacingFile::Buffer::int_type ReplacingFile::Buffer::overflow(int_type c) {
    if (!Drain())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

ReplacingFile::ReplacingFile() : mBuffer(*this), mStream(&mBuffer) {
    mStream.imbue(std::locale::classic());
}

ReplacingFile::~ReplacingFile() {
    Discard();
}

void ReplacingFile::Discard() {
    if (mFd >= 0) {
        ::close(mFd);
        ::unlink(mTemporary.c_str());
    }
    mFd = -1;
}

bool ReplacingFile::Open(const char* dataName) {
    // Drops a temporary left by an earlier Open that was never committed.
    Discard();
    mFailed = false;
    mStream.clear();
    if (dataName == nullptr || *dataName == '\0')
        return false;
    const auto resolved = qvplatform::ResolvePathForWriting(dataName);
    if (!resolved)
        return false;
    std::error_code ec;
    std::filesystem::path target = *resolved;
    // Replace what a link points at, not the link.
    if (std::filesystem::is_symlink(target, ec)) {
        target = std::filesystem::weakly_canonical(target, ec);
        if (ec)
            return false;
    }
    if (std::filesystem::is_directory(target, ec))
        return false;
    mTemporary = target.string() + ".XXXXXX";
    // mkostemp replaces the X's in place, so mTemporary then holds the real name.
    mFd = ::mkostemp(mTemporary.data(), O_CLOEXEC);
    if (mFd < 0)
        return false;
    mTarget = target;
    return true;
}

bool ReplacingFile::Commit() {
    if (mFd < 0)
        return false;
    mStream.flush();
    bool ok = mBuffer.Drain() && !mStream.bad();
    // A replaced file keeps its permissions; a new one gets the usual ones.
    struct stat info {};
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    const mode_t mode = ::stat(mTarget.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0644;
    ok = ok && ::fchmod(mFd, mode) == 0 && ::fsync(mFd) == 0;
    if (::close(mFd) != 0)
        ok = false;
    // Marked closed before the rename, so the destructor's Discard cannot unlink what is now the
    // target.
    mFd = -1;
    if (ok && ::rename(mTemporary.c_str(), mTarget.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlink(mTemporary.c_str());
    return ok;
}
