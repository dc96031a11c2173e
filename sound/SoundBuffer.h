#pragma once

#include <cstdint>

#include "foundation/FileName.h"
#include "platform/directsound/DirectSound.h"
#include "platform/winmm/Mmio.h"

// A block of sample bytes in memory, as a sound is made from it.
struct WaveDataBlock {
    const uint8_t* data = nullptr;
    uint32_t reserved = 0;
    int32_t bytes = 0;
};

// One sound: a static DirectSound buffer holding the whole of a WAVE file (or of a block of
// memory), which can give its DirectSound memory back while idle ("unloaded") and load itself
// again, from its file or from a temporary copy, on its next use.
class SoundBuffer {
public:
    SoundBuffer() = default;
    virtual ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // The file is the directory joined with the name (the name alone without a directory).
    // Deferred: only checks that the file exists; the buffer is made on first use.
    virtual bool Load(const char* name, const char* directory, IDirectSound* device, bool deferred,
                      uint32_t flags);
    virtual bool CreateFromMemory(const WaveDataBlock& block, const WAVEFORMATEX* format,
                                  IDirectSound* device);
    virtual void Free();
    // Volume 0-100; loop mode 1 loops.
    virtual bool Play(float volume, int32_t loopMode);
    virtual bool Stop();
    virtual bool Unload(bool makeTemporaryCopy);
    virtual bool Reload();
    virtual bool Is3D() const { return false; }
    virtual void SetEaxProperties(int32_t, float, int32_t, float, float, int32_t) {}

    bool LoadWave(const char* file, IDirectSound* device, WAVEFORMATEX* format, uint32_t flags);
    bool IsPlaying();
    bool SetVolume(float volume);
    bool SetPan(int32_t value);
    bool SetFrequency(uint32_t hertz);
    HRESULT SetPlayPosition(uint32_t offset);
    bool GetVolume(int32_t* value);
    bool GetPan(int32_t* value);
    bool GetFrequency(uint32_t* value);

    const FileName& GetName() const { return name; }
    const FileName& GetPath() const { return path; }
    const char* GetTempFile() const { return tempFile; }
    bool IsLoaded() const { return loaded; }
    bool IsUnloaded() const { return unloaded; }
    bool IsUnloadable() const { return unloadable; }
    bool HasBuffer() const { return buffer != nullptr; }
    int32_t GetSize() const { return size; }
    float GetDuration() const { return duration; }
    float GetIdleTime() const { return idleTime; }
    void SetIdleTime(float seconds) { idleTime = seconds; }
    void AddIdleTime(float seconds) { idleTime += seconds; }
    int32_t GetRefCount() const { return refCount; }
    void AddRef() { ++refCount; }
    int32_t ReleaseRef() { return --refCount; }

    // The volume scale: hundredths of a decibel for a percentage, 5000 x log10(volume / 100)
    // truncated toward zero, never below silence (-10000).
    static int32_t VolumeToDirectSound(float volume);

protected:
    // The directory joined with the name; the name alone without a directory.
    static FileName FullPath(const char* name, const char* directory);

    IDirectSound* directSound = nullptr;
    IDirectSoundBuffer* buffer = nullptr;
    IUnknown* properties = nullptr;
    bool loaded = false;
    FileName name;
    FileName path;
    char tempFile[kMmioNameSize] = {};
    uint32_t frequency = 0;
    bool looping = false;
    bool unloaded = false;
    bool unloadable = true;
    float idleTime = 0.0f;
    int32_t refCount = 1;
    float duration = 0.0f;
    int32_t size = 0;
    int32_t pan = 0;
    float volume = 1.0f;
    uint32_t flags = 0;
};
