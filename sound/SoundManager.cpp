/*
 * Opens a DirectSound device with a looping 22050 Hz stereo 16-bit primary buffer and hands out
 * sounds of three kinds, each owned in its own way. Sounds loaded from files are recorded in a
 * cache under their lowercase file name and shared by reference count. Sounds made from memory sit
 * in ten slots, and streams sit in five stream entries. Update drives the upkeep: every half
 * second it frees slot sounds that have stopped and unloads cached sounds left idle too long.
 * Nothing but Release works until Init has succeeded.
 */
#include "sound/SoundManager.h"

#include <cstring>
#include <filesystem>
#include <fnmatch.h>

#include "foundation/LogStream.h"
#include "foundation/String.h"
#include "platform/winmm/Mmio.h"
#include "sound/Sound3D.h"
#include "sound/StreamingSound.h"

namespace {

// The enumeration callback skips any device whose highest secondary sample rate is below this.
constexpr uint32_t kMinSampleRate = 8000;
// The prefix and pattern of the temporary WAVE copies that sounds make when they unload.
constexpr const char* kTempCopyPattern = "QVE*.TMP";

// Cache keys are lowercased, so "Boom.WAV" and "boom.wav" find the same entries.
String LowerCased(const char* text) {
    String key(text);
    key.ToLower();
    return key;
}

} // namespace

SoundManager::SoundManager() = default;

// Qualified so that this class's Release runs; during destruction a derived override would not run
// anyway.
SoundManager::~SoundManager() {
    SoundManager::Release();
}

// Returning true goes on to the next device, and false ends the enumeration. The first device that
// passes is kept, and the manager then owns the interface it holds.
bool SoundManager::SoundDeviceEnumCallback(GUID* guid, const char* description, const char* module,
                                           void* context) {
    // The entry without GUID is the primary sound driver, which the default device stands for.
    if (!guid)
        return true;
    auto* manager = static_cast<SoundManager*>(context);
    IDirectSound* device = nullptr;
    if (FAILED(DirectSoundCreate(guid, &device, nullptr)))
        return true;
    DSCAPS caps;
    caps.dwSize = DSCAPS::kSize;
    // A device that cannot report its caps, or that is too slow, is released here so that it does
    // not leak.
    if (FAILED(device->GetCaps(&caps)) || caps.dwMaxSecondarySampleRate < kMinSampleRate) {
        device->Release();
        return true;
    }
    Log() << "Selecting sound device " << description << '\n';
    Log().Emit();
    Log() << "   driver is " << module << '\n';
    Log().Emit();
    manager->deviceGuid = *guid;
    manager->deviceChosen = true;
    manager->directSound = device;
    return false;
}

bool SoundManager::Init(qvplatform::Window* window, bool want3D) {
    if (initialised)
        return true;
    HRESULT result = DS_OK;
    // The result holds the last failing create and is used only for the log. When the callback has
    // chosen a device, it stays DS_OK.
    if (useEnumeration) {
        deviceChosen = false;
        DirectSoundEnumerateA(&SoundManager::SoundDeviceEnumCallback, this);
        if (!deviceChosen)
            result = DirectSoundCreate(nullptr, &directSound, nullptr);
    } else if (FAILED(DirectSoundCreate(&deviceGuid, &directSound, nullptr))) {
        result = DirectSoundCreate(nullptr, &directSound, nullptr);
    }
    if (!directSound) {
        Log() << "ERROR creating primary DirectSound device: error code is " << result << '\n';
        Log().Emit();
        return false;
    }
    // Each failure calls Release to undo what has been set up so far. The initialised flag stays
    // false, so Init may be tried again.
    if (FAILED(directSound->SetCooperativeLevel(window, DSSCL_EXCLUSIVE))) {
        Release();
        return false;
    }
    DSBUFFERDESC desc;
    desc.dwSize = DSBUFFERDESC::kSize;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | (want3D ? DSBCAPS_CTRL3D : 0);
    if (FAILED(directSound->CreateSoundBuffer(&desc, &primaryBuffer, nullptr))) {
        // This is cleared before Release, so that Release never releases whatever the failed call
        // left in it.
        primaryBuffer = nullptr;
        Release();
        return false;
    }
    if (want3D) {
        // The EAX settings are deferred and take effect when Update commits them. Doppler starts
        // at zero, and the listener setters work only once listenerReady is set.
        eax = std::make_unique<EaxManager>();
        if (!eax->Init(primaryBuffer, directSound, DS3D_DEFERRED)) {
            Release();
            return false;
        }
        SetListenerReferences();
        eax->SetDopplerFactor(0.0f);
        listenerReady = true;
    }
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 22050;
    // 22050 samples × 2 channels × 2 bytes gives 88200 bytes a second, and the block align is 2 ×
    // 2 = 4.
    format.nAvgBytesPerSec = 88200;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    if (FAILED(primaryBuffer->SetFormat(&format))) {
        Release();
        return false;
    }
    primaryBuffer->Play(0, 0, DSBPLAY_LOOPING);
    cachedCount = 0;
    cacheSize = 0;
    // The CD player is kept across a second Init, and only its window is replaced.
    if (!cdAudio)
        cdAudio = std::make_unique<CdAudio>();
    cdAudio->SetWindow(window);

    // Copies that an earlier run left behind when it ended without freeing its sounds.
    const std::filesystem::path folder = qvwinmm::TemporaryFolder();
    // Errors go into the error code, so a folder that cannot be read, or a file that cannot be
    // removed, is skipped without an exception.
    std::error_code error;
    if (!folder.empty()) {
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string file = entry.path().filename().string();
            if (entry.is_regular_file(error) && fnmatch(kTempCopyPattern, file.c_str(), FNM_CASEFOLD) == 0)
                std::filesystem::remove(entry.path(), error);
        }
    }
    // This is set last, so any earlier failure leaves the manager uninitialised.
    initialised = true;
    return true;
}

void SoundManager::SetListenerReferences() {
    // The reference pair swaps with axisConversion, so SetAxisConversion must call this again
    // whenever the setting changes.
    eax->SetAxisConversion(axisConversion);
    if (axisConversion)
        eax->SetReferences(Vector3(0.0f, 0.0f, 1.0f), Vector3(1.0f, 0.0f, 0.0f));
    else
        eax->SetReferences(Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
}

namespace {

Vector3 ConeReference(bool axisConversion) {
    return axisConversion ? Vector3(1.0f, 0.0f, 0.0f) : Vector3(0.0f, 0.0f, 1.0f);
}

} // namespace

// A 3D request takes precedence over streaming, so a 3D streaming request yields a Sound3D.
SoundBuffer* SoundManager::MakeSound(bool want3D, bool streaming) {
    if (want3D) {
        auto* sound = new Sound3D;
        sound->SetAxisConversion(axisConversion, ConeReference(axisConversion));
        return sound;
    }
    if (streaming)
        return new StreamingSound;
    return new SoundBuffer;
}

// Always loads a new sound, even when one with the same name is already cached. GetSound is the
// call that reuses them.
SoundBuffer* SoundManager::CreateSound(const char* fileName, bool want3D, bool streaming, bool deferred,
                                       uint32_t bufferFlags) {
    if (!fileName || !*fileName || !initialised)
        return nullptr;
    if (!cache) {
        cache = std::make_unique<SoundCache>(kCacheSize, "", nullptr);
        cacheSize = kCacheSize;
    }
    const String key = LowerCased(fileName);
    SoundBuffer* sound = MakeSound(want3D, streaming);
    if (!sound)
        return nullptr;
    if (!sound->Load(key.Text(), useSoundDirectory ? soundDirectory : nullptr, directSound, deferred,
                     bufferFlags)) {
        delete sound;
        return nullptr;
    }
    // A stream is kept in the first empty stream entry, where Update watches for its end and
    // ReleaseSound finds it.
    if (streaming) {
        for (SoundBuffer*& stream : streams) {
            if (!stream) {
                stream = sound;
                break;
            }
        }
        return sound;
    }
    cachedBytes += sound->GetSize();
    // Several sounds may share a key. GetSound and ReleaseSound walk from Find along Next to reach
    // them.
    const int32_t index = cache->FindFree(key.Text());
    if (index >= 0) {
        cache->At(index).key = key;
        cache->At(index).value = sound;
        ++cachedCount;
    }
    return sound;
}

SoundBuffer* SoundManager::Create3DSound(const char* fileName, bool streaming, bool deferred,
                                         uint32_t bufferFlags) {
    return CreateSound(fileName, true, streaming, deferred, bufferFlags);
}

// Reuses a cached sound with the same name and the same 3D choice that is not playing. The walk
// stops at an empty entry or after Size steps. When no such sound is found, a new one is created.
SoundBuffer* SoundManager::GetSound(const char* fileName, bool want3D, bool streaming, bool deferred,
                                    uint32_t bufferFlags) {
    if (!fileName || !*fileName || !initialised)
        return nullptr;
    if (!cache)
        return CreateSound(fileName, want3D, streaming, deferred, bufferFlags);
    const String key = LowerCased(fileName);
    const int32_t first = cache->Find(key.Text());
    if (first >= 0) {
        int32_t index = first;
        for (int32_t visited = 0; visited < cache->Size(); ++visited, index = cache->Next(index)) {
            SoundBuffer* sound = cache->At(index).value;
            if (!sound)
                break;
            if (sound->Is3D() == want3D && !sound->IsPlaying() && sound->GetName() == key) {
                // An unloaded sound is reloaded when the caller needs it now; if the reload fails,
                // the walk goes on to the next entry.
                if (!deferred && sound->IsUnloaded() && !sound->Reload())
                    continue;
                return sound;
            }
        }
    }
    return CreateSound(fileName, want3D, streaming, deferred, bufferFlags);
}

// Returns the first cached entry for the name, even one that is playing, with one more reference.
// Before any sound has created the cache, this returns null without loading anything.
SoundBuffer* SoundManager::GetCachedSound(const char* fileName, bool want3D, bool streaming, bool deferred,
                                          uint32_t bufferFlags) {
    if (!fileName || !*fileName || !initialised || !cache)
        return nullptr;
    const String key = LowerCased(fileName);
    const int32_t index = cache->Find(key.Text());
    if (index < 0)
        return CreateSound(fileName, want3D, streaming, deferred, bufferFlags);
    SoundBuffer* sound = cache->At(index).value;
    sound->SetIdleTime(0.0f);
    sound->AddRef();
    return sound;
}

// Playing sounds are refused. A cached sound is deleted only when its last reference goes.
bool SoundManager::ReleaseSound(SoundBuffer* sound) {
    if (!initialised || !sound || sound->IsPlaying())
        return false;
    if (!sound->GetName().HasBuffer() || sound->GetName() == "") {
        // A slot must not keep a sound deleted under it.
        for (SoundBuffer*& slot : slots) {
            if (slot == sound)
                slot = nullptr;
        }
        if (nextSlot < 0)
            nextSlot = FirstEmptySlot();
        delete sound;
        return true;
    }
    for (SoundBuffer*& stream : streams) {
        if (stream == sound) {
            delete sound;
            stream = nullptr;
            return true;
        }
    }
    if (!cache)
        return false;
    const int32_t first = cache->Find(sound->GetName().Text());
    if (first < 0)
        return false;
    int32_t index = first;
    for (int32_t visited = 0; visited < cache->Size(); ++visited, index = cache->Next(index)) {
        if (cache->At(index).value != sound)
            continue;
        if (sound->ReleaseRef() < 1) {
            // An unloaded sound's bytes were already taken off when Maintain unloaded it.
            if (!sound->IsUnloaded())
                cachedBytes -= sound->GetSize();
            delete sound;
            --cachedCount;
            cache->Clear(index);
        }
        return true;
    }
    return false;
}

void SoundManager::PlayNamedSound(const char* fileName, int32_t loopMode, float playVolume) {
    SoundBuffer* sound = GetCachedSound(fileName, false, false, false, 0);
    if (!sound)
        return;
    if (sound->IsUnloaded())
        cachedBytes += sound->GetSize();
    // With a master volume of 0.8, a volume of 0.5 plays at 0.4. The reference that GetCachedSound
    // added is given back afterwards, so the cache keeps the sound.
    sound->Play(applyMasterVolume ? playVolume * masterVolume : playVolume, loopMode);
    sound->ReleaseRef();
}

int32_t SoundManager::FirstEmptySlot() const {
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if (!slots[i])
            return i;
    }
    // -1 means all ten slots are taken.
    return -1;
}

SoundBuffer* SoundManager::PlaySlotSound(const WaveDataBlock& block, const WAVEFORMATEX* format,
                                         bool want3D) {
    if (!initialised)
        return nullptr;
    // A taken slot is never overwritten: its sound would be lost, never released.
    if (nextSlot < 0 || slots[nextSlot]) {
        nextSlot = FirstEmptySlot();
        if (nextSlot < 0) {
            Log() << "CreateSound: can't create sound because no free sound slots\n";
            Log().Emit();
            return nullptr;
        }
    }
    SoundBuffer* sound = MakeSound(want3D, false);
    if (!sound)
        return nullptr;
    if (!sound->CreateFromMemory(block, format, directSound)) {
        delete sound;
        return nullptr;
    }
    cachedBytes += sound->GetSize();
    slots[nextSlot] = sound;
    // This is found again at once, so the next call usually finds nextSlot free.
    nextSlot = FirstEmptySlot();
    return sound;
}

void SoundManager::Update(float seconds, bool maintain) {
    if (!initialised)
        return;
    // The clock only grows while the manager is initialised.
    clock += seconds;
    if (maintain)
        Maintain(seconds);
    if (listenerReady)
        eax->Commit();
    // A stream whose end has been played is stopped, which ends its thread.
    for (SoundBuffer* stream : streams) {
        // Empty entries and streams that are not StreamingSound yield null here and are skipped.
        auto* streaming = dynamic_cast<StreamingSound*>(stream);
        if (streaming && streaming->IsFinished())
            streaming->Stop();
    }
    if (cdAudio)
        cdAudio->Update(seconds);
}

void SoundManager::Maintain(float seconds) {
    // With updates of 0.2 s the timer goes 0.3, 0.1, then −0.1, so the upkeep runs on the third
    // call.
    maintenanceTimer -= seconds;
    if (maintenanceTimer > 0.0f)
        return;
    maintenanceTimer = 0.5f;
    // Every slot, not only those below the next free one (with all ten taken none would be), and
    // whether or not any named sound has made the cache yet.
    for (SoundBuffer*& slot : slots) {
        if (slot && !slot->IsPlaying()) {
            SoundBuffer* sound = slot;
            cachedBytes -= sound->GetSize();
            // The slot is emptied before ReleaseSound, so it never points at a deleted sound.
            slot = nullptr;
            ReleaseSound(sound);
        }
    }
    if (nextSlot < 0)
        nextSlot = FirstEmptySlot();
    // Idle unloading happens only when unloadMode is 0.
    if (!cache || unloadMode != 0)
        return;
    for (int32_t i = 0; i < cache->Size(); ++i) {
        SoundBuffer* sound = cache->At(i).value;
        if (!sound || sound->IsUnloaded() || !sound->HasBuffer() || !sound->IsUnloadable())
            continue;
        sound->AddIdleTime(seconds);
        // After idleLimit seconds of idle time (15 by default), the sound is unloaded. Its bytes
        // come off the count only if Unload succeeds.
        if (sound->GetIdleTime() > idleLimit && sound->Unload(tempCopyOnUnload))
            cachedBytes -= sound->GetSize();
    }
}

// Stops cached sounds only; slots and streams keep playing.
void SoundManager::StopAllSounds() {
    if (!cache)
        return;
    for (int32_t i = 0; i < cache->Size(); ++i) {
        if (SoundBuffer* sound = cache->At(i).value)
            sound->Stop();
    }
}

// Deletes every occupied entry whatever its reference count, and zeroes both counters even when
// there is no cache.
void SoundManager::ClearCache() {
    if (cache) {
        for (int32_t i = 0; i < cache->Size(); ++i) {
            if (!cache->IsFree(i)) {
                delete cache->At(i).value;
                cache->Clear(i);
            }
        }
    }
    cachedBytes = 0;
    cachedCount = 0;
}

// Summed from the cache itself, so slot sounds and streams are not counted.
int32_t SoundManager::GetTotalCachedBytes(bool includeUnloaded) {
    int32_t total = 0;
    if (!cache)
        return total;
    for (int32_t i = 0; i < cache->Size(); ++i) {
        SoundBuffer* sound = cache->At(i).value;
        if (sound && (includeUnloaded || !sound->IsUnloaded()))
            total += sound->GetSize();
    }
    return total;
}

void SoundManager::SetSoundDirectory(const char* directory) {
    if (!directory)
        return;
    const size_t length = std::strlen(directory);
    // 259 characters plus the terminator fill the 260-char array exactly.
    if (length > kMaxDirectoryLength) {
        Log() << "SoundManager: sound directory of " << length << " characters is too long; keeping \""
              << soundDirectory << "\"\n";
        Log().Emit();
        return;
    }
    // The length + 1 bytes copied include the terminator.
    std::memcpy(soundDirectory, directory, length + 1);
}

void SoundManager::SetAxisConversion(bool on) {
    axisConversion = on;
    if (eax)
        SetListenerReferences();
    if (!cache)
        return;
    for (int32_t i = 0; i < cache->Size(); ++i) {
        if (SoundBuffer* sound = cache->At(i).value; sound && sound->Is3D())
            static_cast<Sound3D*>(sound)->SetAxisConversion(on, ConeReference(on));
    }
}

bool SoundManager::SetDistanceFactor(float factor) {
    return eax && listenerReady && eax->SetDistanceFactor(factor);
}

bool SoundManager::SetDopplerFactor(float factor) {
    // Factors outside 0 to 10 inclusive are refused before they reach the EAX manager.
    return eax && listenerReady && factor >= 0.0f && factor <= 10.0f && eax->SetDopplerFactor(factor);
}

bool SoundManager::SetRolloffFactor(float factor) {
    return eax && listenerReady && factor >= 0.0f && factor <= 10.0f && eax->SetRolloffFactor(factor);
}

bool SoundManager::SetListenerPosition(const Vector3& at) {
    return eax && listenerReady && eax->SetPosition(at);
}

bool SoundManager::SetListenerVelocity(const Vector3& velocity) {
    return eax && listenerReady && eax->SetVelocity(velocity);
}

bool SoundManager::SetListenerOrientation(const Quaternion& rotation) {
    return eax && listenerReady && eax->SetOrientation(rotation);
}

// Needs only the EAX manager, not a ready listener, and returns true whatever the manager does
// with the value.
bool SoundManager::SetEnvironment(uint32_t environment) {
    if (!eax)
        return false;
    eax->SetEnvironment(environment);
    return true;
}

bool SoundManager::GetDistanceFactor(float* factor) {
    return eax && listenerReady && eax->GetDistanceFactor(factor);
}

bool SoundManager::GetDopplerFactor(float* factor) {
    return eax && listenerReady && eax->GetDopplerFactor(factor);
}

bool SoundManager::GetRolloffFactor(float* factor) {
    return eax && listenerReady && eax->GetRolloffFactor(factor);
}

bool SoundManager::GetListenerPosition(Vector3* at) {
    return eax && listenerReady && eax->GetPosition(at);
}

// Every sound is deleted before the EAX manager, the primary buffer and the device are let go.
// Slot sounds are stopped first if they are playing.
void SoundManager::Release() {
    ClearCache();
    cache.reset();
    for (SoundBuffer*& slot : slots) {
        if (slot) {
            if (slot->IsPlaying())
                slot->Stop();
            delete slot;
            slot = nullptr;
        }
    }
    nextSlot = 0;
    for (SoundBuffer*& stream : streams) {
        if (stream) {
            stream->Stop();
            delete stream;
            stream = nullptr;
        }
    }
    listenerReady = false;
    eax.reset();
    ReleaseInterface(primaryBuffer);
    ReleaseInterface(directSound);
    cdAudio.reset();
}
