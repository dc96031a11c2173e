/*
 * Resolves a name once when constructed and keeps the match for Exists, IsOlderThan and Open. A
 * plain name is resolved as a path and opened from that path; a wildcard name is matched as
 * FileName::Exists matches it but opened by its own text.
 */
#include "foundation/FoundFile.h"

#include "foundation/FileBytes.h"
#include "foundation/FileName.h"
#include "platform/files/PathResolver.h"

#include <cstring>
#include <system_error>

FoundFile::FoundFile(const FileName& name) : mName(name) {
    // A name without a buffer leaves no match and mPlain false, so Open hands the name to
    // FileBytes::Open.
    if (!name.HasBuffer())
        return;
    // Without '*' or '?' the first match is the name resolved, which is what opening it resolves.
    mPlain = std::strpbrk(name.Text(), "*?") == nullptr;
    mMatch = mPlain ? qvplatform::ResolvePath(name.Text()) : qvplatform::FindFirstMatch(name.Text());
}

bool FoundFile::IsOlderThan(const FoundFile& other) const {
    if (!mMatch || !other.mMatch)
        return false;
    std::error_code ec1;
    std::error_code ec2;
    const auto myTime = std::filesystem::last_write_time(*mMatch, ec1);
    const auto theirTime = std::filesystem::last_write_time(*other.mMatch, ec2);
    return !ec1 && !ec2 && myTime < theirTime;
}

std::istream* FoundFile::Open(FileBytes& bytes) const {
    if (!mPlain)
        return bytes.Open(mName);
    return mMatch ? bytes.OpenFound(*mMatch) : bytes.OpenFound(std::filesystem::path());
}
