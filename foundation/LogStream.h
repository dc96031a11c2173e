#pragma once

#include <cstddef>
#include <fstream>
#include <functional>
#include <ostream>
#include <streambuf>

// The one program log. Components insert a line (prefix, text, values, '\n') and call Emit,
// which writes it to the log file (flushed at once, so a crash loses nothing emitted), to the
// debugger output (standard error here) and to an optional callback.
//
//     Log() << "COLORTABLE: Could not read file " << name << '\n';
//     Log().Emit();
class LogStream : public std::ostream {
public:
    static constexpr std::size_t kBufferSize = 4096;
    using Callback = std::function<void(const char* text)>;

    LogStream();
    ~LogStream() override;
    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;

    // Creates or truncates the file. On failure logs "Unable to open the file [name]" to the
    // other sinks and runs on without a file.
    bool Open(const char* fileName);
    void Close();
    void Emit();
    void SetDebugOutput(bool on) { mDebugOutput = on; }
    void SetCallback(Callback callback) { mCallback = std::move(callback); }
    bool IsFileOpen() const { return mFileOpen; }

private:
    // Formats into a fixed buffer; text past 4095 characters is dropped until the next Emit.
    class Buffer : public std::streambuf {
    public:
        Buffer();
        const char* Terminate();
        void Rewind();

    protected:
        int_type overflow(int_type c) override;

    private:
        char mData[kBufferSize];
    };

    Buffer mBuffer;
    std::ofstream mFile;
    bool mFileOpen = false;
    bool mDebugOutput = true;
    Callback mCallback;
};

// The global log, alive from first use until after main returns.
LogStream& Log();
