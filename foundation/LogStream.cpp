#include "foundation/LogStream.h"

#include <cstdio>
#include <locale>

LogStream::Buffer::Buffer() {
    Rewind();
}

void LogStream::Buffer::Rewind() {
    setp(mData, mData + kBufferSize - 1);
}

const char* LogStream::Buffer::Terminate() {
    *pptr() = '\0';
    return mData;
}

// The buffer is full: the character is dropped, but the stream stays good so that the line's
// beginning still goes out with the next Emit.
LogStream::Buffer::int_type LogStream::Buffer::overflow(int_type c) {
    return traits_type::eq_int_type(c, traits_type::eof()) ? traits_type::not_eof(c) : c;
}

LogStream::LogStream() : std::ostream(&mBuffer) {
    // The log is a file like any other: numbers in it never follow the user's locale.
    imbue(std::locale::classic());
}

LogStream::~LogStream() {
    Close();
}

bool LogStream::Open(const char* fileName) {
    Close();
    // Binary, so that a line feed stays a line feed on disk.
    mFile.open(fileName ? fileName : "", std::ios::out | std::ios::trunc | std::ios::binary);
    mFileOpen = mFile.is_open();
    if (!mFileOpen) {
        *this << "Unable to open the file [" << (fileName ? fileName : "") << "]\n";
        Emit();
    }
    return mFileOpen;
}

void LogStream::Close() {
    if (mFileOpen) {
        mFile.close();
        mFileOpen = false;
    }
}

void LogStream::Emit() {
    flush();
    const char* text = mBuffer.Terminate();
    if (mFileOpen) {
        mFile << text;
        mFile.flush();
        mFile.clear(); // a failed write is ignored
    }
    if (mDebugOutput) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
    if (mCallback)
        mCallback(text);
    mBuffer.Rewind();
    clear();
}

LogStream& Log() {
    static LogStream log;
    return log;
}
