#pragma once

#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>

// A file written beside its target and renamed over it on Commit, so that a crash or a full disk
// never leaves the target half written: it holds the old bytes or the new. The bytes go straight
// into the new file through a buffer of the object's own.
class ReplacingFile {
public:
    ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Without a Commit the new file is removed and the target stays as it was.
    ~ReplacingFile();

    // Resolves the data name (either separator, any case) to the file that will be replaced and
    // creates the new file beside it. False when the folder does not exist, the target is a
    // folder, or the new file cannot be made.
    bool Open(const char* dataName);
    bool IsOpen() const { return mFd >= 0; }
    // Numbers written here follow the "C" locale.
    std::ostream& Stream() { return mStream; }
    // Writes out what is buffered, syncs the new file and renames it over the target. False (the
    // target untouched, no new file left) when any write or step failed.
    bool Commit();
    const std::filesystem::path& Target() const { return mTarget; }

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(ReplacingFile& file) : mFile(file) { setp(mData, mData + sizeof mData); }
        bool Drain();

    protected:
        int_type overflow(int_type c) override;
        int sync() override { return Drain() ? 0 : -1; }

    private:
        ReplacingFile& mFile;
        char mData[64 * 1024];
    };

    void Discard();

    Buffer mBuffer;
    std::ostream mStream;
    std::filesystem::path mTarget;
    std::string mTemporary;
    int mFd = -1;
    bool mFailed = false;
};
