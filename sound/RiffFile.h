#pragma once

#include <cstdint>

#include "platform/directsound/DirectSound.h"
#include "platform/winmm/Mmio.h"

// A RIFF WAVE file read or written through the multimedia file service. Opened for reading it
// stands at the first sample byte and reads no further than the 'data' chunk; opened for
// writing it has laid out the form and the format, and the samples written go into 'data'.
class RiffFile {
public:
    RiffFile() { Reset(); }
    // Closes a handle still open without fixing chunk sizes.
    ~RiffFile() { CloseHandle(); }
    RiffFile(const RiffFile&) = delete;
    RiffFile& operator=(const RiffFile&) = delete;

    void Reset();
    // The size of the sample data, or -1. A format that cannot be played as PCM (no channels,
    // no block alignment, no bytes per second) and a data chunk larger than the rest of the
    // file are refused.
    int32_t OpenRead(const char* name, WAVEFORMATEX* format);
    // 0, or -1.
    int32_t OpenWrite(const char* name, const WAVEFORMATEX* format);
    // Bytes read (0 after the last sample), or -1 when not open for reading.
    int32_t Read(void* buffer, int32_t bytes);
    // Bytes written, or -1 when not open for writing.
    int32_t Write(const void* buffer, int32_t bytes);
    bool Close();
    void CloseHandle();

    bool IsOpenForRead() const { return openForRead; }
    bool IsOpenForWrite() const { return openForWrite; }
    // Sample bytes not yet read.
    uint32_t DataRemaining() const { return dataRemaining; }
    // Back to the first sample byte of a file open for reading.
    bool RewindData();

private:
    HMMIO handle = nullptr;
    MMCKINFO dataChunk;
    MMCKINFO riffChunk;
    bool openForRead = false;
    bool openForWrite = false;
    uint32_t dataRemaining = 0;
};

// Copies a WAVE file's format and samples into a new WAVE file, 256 bytes at a time.
bool CopyWaveFile(const char* destination, const char* source);
