#pragma once

#include <filesystem>
#include <sstream>
#include <string>

// A text or binary file written beside its target and renamed over it on Commit, so that a
// crash or a full disk never leaves the target half written: it holds the old bytes or the new.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile() = default;

    // Resolves the data name (either separator, any case) to the file that will be replaced.
    // False when its folder does not exist or the target is a folder.
    bool Open(const char* dataName);
    bool IsOpen() const { return mOpen; }
    std::ostream& Stream() { return mBuffer; }
    // Writes the bytes to a new file in the target's folder, syncs it and renames it over the
    // target. False (the target untouched, no temporary left) when any step fails.
    bool Commit();
    const std::filesystem::path& Target() const { return mTarget; }

private:
    std::ostringstream mBuffer;
    std::filesystem::path mTarget;
    bool mOpen = false;
};
