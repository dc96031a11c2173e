#pragma once

#include <filesystem>
#include <istream>
#include <optional>

class FileBytes;
class FileName;

// One look-up of a data file for a caller that asks after it several times (is it there, is it
// older than another, its bytes): the answers FileName::Exists, FileName::IsOlderThan and
// FileBytes::Open give, with the search through the folders made once. A name whose last part
// holds wildcards is found as Exists matches it and opened by its own text, as FileBytes opens it.
class FoundFile {
public:
    // The name must outlive the found file.
    explicit FoundFile(const FileName& name);

    bool Exists() const { return mMatch.has_value(); }
    // The name asked after, as the caller gave it.
    const FileName& Name() const { return mName; }
    // True only when both exist and this one was last written strictly earlier.
    bool IsOlderThan(const FoundFile& other) const;
    // The whole file in `bytes`, or null when it cannot be read whole.
    std::istream* Open(FileBytes& bytes) const;

private:
    const FileName& mName;
    std::optional<std::filesystem::path> mMatch;
    // No wildcard: the match is where opening the name leads.
    bool mPlain = false;
};
