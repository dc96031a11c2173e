#pragma once

#include <cstdint>
#include <memory>

#include "platform/directsound/DirectSound.h"
#include "sound/CdAudio.h"
#include "sound/EaxManager.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundCache.h"

namespace qvplatform {
class Window;
}

// The sound system's entry point: opens a DirectSound device with a 22050 Hz stereo 16-bit
// primary buffer, hands out sounds by file name from a cache shared by reference count,
// unloads idle ones, watches streams and plays fire-and-forget sounds in ten slots. Until Init
// has succeeded every request yields no sound and Update does nothing: the editor never
// initialises it.
class SoundManager {
public:
    static constexpr int32_t kCacheSize = 257;
    static constexpr int32_t kSlotCount = 10;
    static constexpr int32_t kStreamCount = 5;
    static constexpr uint32_t kMaxDirectoryLength = 259;

    SoundManager();
    virtual ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    bool Init(qvplatform::Window* window, bool want3D);
    virtual void Update(float seconds, bool maintain);
    SoundBuffer* CreateSound(const char* fileName, bool want3D, bool streaming, bool deferred,
                             uint32_t bufferFlags);
    virtual SoundBuffer* Create3DSound(const char* fileName, bool streaming, bool deferred,
                                       uint32_t bufferFlags);
    virtual SoundBuffer* GetSound(const char* fileName, bool want3D, bool streaming, bool deferred,
                                  uint32_t bufferFlags);
    SoundBuffer* GetCachedSound(const char* fileName, bool want3D, bool streaming, bool deferred,
                                uint32_t bufferFlags);
    virtual bool ReleaseSound(SoundBuffer* sound);
    void PlayNamedSound(const char* fileName, int32_t loopMode, float volume);
    SoundBuffer* PlaySlotSound(const WaveDataBlock& block, const WAVEFORMATEX* format, bool want3D);
    void StopAllSounds();
    void ClearCache();
    int32_t GetTotalCachedBytes(bool includeUnloaded);
    // Keeps the old folder (and logs) when the text is longer than 259 characters.
    void SetSoundDirectory(const char* directory);
    void SetAxisConversion(bool on);

    // The listener, passed on to the EAX manager once it is ready (the environment needs only
    // the manager); false otherwise.
    bool SetDistanceFactor(float factor);
    bool SetDopplerFactor(float factor);
    bool SetRolloffFactor(float factor);
    bool SetListenerPosition(const Vector3& at);
    bool SetListenerVelocity(const Vector3& velocity);
    bool SetListenerOrientation(const Quaternion& rotation);
    bool SetEnvironment(uint32_t environment);
    bool GetDistanceFactor(float* factor);
    bool GetDopplerFactor(float* factor);
    bool GetRolloffFactor(float* factor);
    bool GetListenerPosition(Vector3* at);
    virtual void Release();

    // How Init picks its device: by enumeration (the first that plays at least 8000 Hz), or the
    // device of the GUID, falling back to the default device.
    void SetUseEnumeration(bool on) { useEnumeration = on; }
    void SetDeviceGuid(const GUID& guid) { deviceGuid = guid; }
    void SetTempCopyOnUnload(bool on) { tempCopyOnUnload = on; }
    void SetUseSoundDirectory(bool on) { useSoundDirectory = on; }

    bool IsInitialised() const { return initialised; }
    IDirectSound* GetDirectSound() const { return directSound; }
    const char* GetSoundDirectory() const { return soundDirectory; }
    float GetClock() const { return clock; }
    int32_t GetCachedCount() const { return cachedCount; }
    int32_t GetCachedBytes() const { return cachedBytes; }
    SoundBuffer* GetSlot(int32_t index) const { return slots[index]; }
    int32_t GetNextSlot() const { return nextSlot; }
    SoundBuffer* GetStream(int32_t index) const { return streams[index]; }
    SoundCache* GetCache() const { return cache.get(); }
    float GetIdleLimit() const { return idleLimit; }
    CdAudio* GetCdAudio() const { return cdAudio.get(); }
    EaxManager* GetEaxManager() const { return eax.get(); }

    // Called for each enumerated device while Init looks for one.
    static bool SoundDeviceEnumCallback(GUID* guid, const char* description, const char* module,
                                        void* context);

private:
    SoundBuffer* MakeSound(bool want3D, bool streaming);
    void SetListenerReferences();
    void Maintain(float seconds);
    int32_t FirstEmptySlot() const;

    GUID deviceGuid;
    bool useEnumeration = false;
    bool deviceChosen = false;
    bool initialised = false;
    IDirectSound* directSound = nullptr;
    IDirectSoundBuffer* primaryBuffer = nullptr;
    std::unique_ptr<EaxManager> eax;
    char soundDirectory[kMaxDirectoryLength + 1] = {};
    bool tempCopyOnUnload = false;
    bool listenerReady = false;
    std::unique_ptr<SoundCache> cache;
    int32_t cachedCount = 0;
    int32_t cacheSize = 0;
    SoundBuffer* slots[kSlotCount] = {};
    int32_t nextSlot = 0;
    float idleLimit = 15.0f;
    float maintenanceTimer = 0.5f;
    int32_t unloadMode = 0;
    bool axisConversion = true;
    std::unique_ptr<CdAudio> cdAudio;
    int32_t cachedBytes = 0;
    float masterVolume = 1.0f;
    bool applyMasterVolume = true;
    SoundBuffer* streams[kStreamCount] = {};
    bool useSoundDirectory = true;
    float clock = 0.0f;
};
