/*
 * Builds a static DirectSound buffer that holds a whole sound, either from a WAVE file read
 * through RiffFile or from a memory block, and lets it give the buffer back while idle. Load and
 * CreateFromMemory begin with Free, so one object can be loaded again. Play, the getters and
 * SetFrequency reload an unloaded sound first. SetVolume and SetPan only store their value while
 * unloaded, and Reload applies it. Unload can copy the file to a temporary one, which Reload
 * prefers and Free deletes.
 */
#include "sound/SoundBuffer.h"

#include <cmath>
#include <cstring>

#include "sound/RiffFile.h"

namespace {

// Buffers loaded from a file get no pan control unless the caller's flags add it.
constexpr uint32_t kLoadFlags = DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME;
constexpr uint32_t kMemoryFlags = DSBCAPS_STATIC | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
constexpr uint32_t k3DFlags = DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE;
constexpr int32_t kLoopModeLoop = 1;

// Locks the whole of a new buffer, lets fill write it (true when it wrote all), and unlocks it;
// true when all three succeed.
template <class Fill>
bool FillNewBuffer(IDirectSoundBuffer* buffer, uint32_t bytes, Fill fill) {
    void* memory = nullptr;
    uint32_t locked = 0;
    if (FAILED(buffer->Lock(0, bytes, &memory, &locked, nullptr, nullptr, 0)))
        return false;
    const bool filled = fill(memory, locked);
    // Unlocks even when fill failed, so the buffer is never left locked.
    return SUCCEEDED(buffer->Unlock(memory, locked, nullptr, 0)) && filled;
}

} // namespace

SoundBuffer::~SoundBuffer() {
    SoundBuffer::Free();
}

// 50 gives 5000 x log10(0.5) = -1505. 1 gives exactly -10000. 0.5 would give -11505 and is raised
// to -10000.
int32_t SoundBuffer::VolumeToDirectSound(float volume) {
    if (volume <= 0.0f)
        return DSBVOLUME_MIN;
    if (volume > 100.0f)
        volume = 100.0f;
    const int32_t value = static_cast<int32_t>(5000.0 * std::log10(double(volume) / 100.0));
    // Below 1 the curve leaves the device's range, which it would refuse.
    return value < DSBVOLUME_MIN ? DSBVOLUME_MIN : value;
}

// The device and flags are kept for Reload even when loading fails. Name, path and loaded are set
// only on success.
bool SoundBuffer::Load(const char* fileName, const char* directory, IDirectSound* device, bool deferred,
                       uint32_t bufferFlags) {
    Free();
    directSound = device;
    flags = bufferFlags;
    const FileName full = FullPath(fileName, directory);
    if (deferred) {
        if (!full.Exists())
            return false;
        unloaded = true;
    } else {
        WAVEFORMATEX format;
        if (!LoadWave(full.Text(), device, &format, flags))
            return false;
    }
    name = fileName;
    path = full;
    loaded = true;
    return true;
}

// "sounds" and "hit.wav" give sounds\hit.wav, while "sounds/" keeps its own separator.
FileName SoundBuffer::FullPath(const char* fileName, const char* directory) {
    // A folder given without its closing separator still names the folder.
    FileName full;
    if (directory && *directory) {
        full = directory;
        const char last = directory[std::strlen(directory) - 1];
        if (last != '\\' && last != '/')
            full += "\\";
        full += fileName;
    } else {
        full = fileName;
    }
    return full;
}

bool SoundBuffer::LoadWave(const char* file, IDirectSound* device, WAVEFORMATEX* format,
                           uint32_t bufferFlags) {
    if (!file || !*file || !device || !format)
        return false;
    RiffFile riff;
    // OpenRead gives the data size or -1, and a file with no samples is refused too.
    const int32_t bytes = riff.OpenRead(file, format);
    if (bytes <= 0)
        return false;
    size = bytes;
    DSBUFFERDESC desc;
    desc.dwSize = DSBUFFERDESC::kSize;
    desc.dwFlags = bufferFlags | kLoadFlags | (Is3D() ? k3DFlags : 0);
    desc.dwBufferBytes = uint32_t(bytes);
    desc.lpwfxFormat = format;
    if (FAILED(device->CreateSoundBuffer(&desc, &buffer, nullptr))) {
        buffer = nullptr;
        riff.Close();
        return false;
    }
    // Fails unless the read returns exactly the file's data size.
    const bool filled = FillNewBuffer(buffer, uint32_t(bytes), [&riff, bytes](void* memory, uint32_t locked) {
        return riff.Read(memory, int32_t(locked)) == bytes;
    });
    if (!filled) {
        riff.Close();
        ReleaseInterface(buffer);
        return false;
    }
    // Seconds of sound: 88200 bytes at 44100 bytes per second give 2.0. OpenRead has already
    // refused a zero rate.
    duration = float(bytes) / float(format->nAvgBytesPerSec);
    frequency = format->nSamplesPerSec;
    riff.Close();
    return true;
}

bool SoundBuffer::CreateFromMemory(const WaveDataBlock& block, const WAVEFORMATEX* format,
                                   IDirectSound* device) {
    Free();
    directSound = device;
    // The zero-rate check keeps the duration below from dividing by zero.
    if (!device || !format || block.bytes <= 0 || !block.data || format->nAvgBytesPerSec == 0)
        return false;
    size = block.bytes;
    DSBUFFERDESC desc;
    desc.dwSize = DSBUFFERDESC::kSize;
    desc.dwFlags = kMemoryFlags | (Is3D() ? k3DFlags : 0);
    desc.dwBufferBytes = uint32_t(block.bytes);
    desc.lpwfxFormat = format;
    if (FAILED(device->CreateSoundBuffer(&desc, &buffer, nullptr))) {
        buffer = nullptr;
        return false;
    }
    const bool filled = FillNewBuffer(buffer, uint32_t(block.bytes), [&block](void* memory, uint32_t locked) {
        std::memcpy(memory, block.data, locked);
        return true;
    });
    if (!filled) {
        ReleaseInterface(buffer);
        return false;
    }
    duration = float(block.bytes) / float(format->nAvgBytesPerSec);
    buffer->GetFrequency(&frequency);
    // A buffer made from memory has no path, so once unloaded it has nothing for Reload to load,
    // and Reload fails.
    loaded = true;
    return true;
}

// Leaves size, duration, pan, volume, flags, idle time and refCount as they were.
void SoundBuffer::Free() {
    directSound = nullptr;
    ReleaseInterface(properties);
    ReleaseInterface(buffer);
    name = "";
    path = "";
    // tempFile is set only when Unload makes a copy, and the copy is deleted here.
    if (tempFile[0]) {
        mmioOpen(tempFile, nullptr, MMIO_DELETE);
        tempFile[0] = '\0';
    }
    looping = false;
    unloaded = false;
    unloadable = true;
    loaded = false;
}

bool SoundBuffer::Play(float playVolume, int32_t loopMode) {
    if (unloaded && !Reload())
        return false;
    if (!buffer)
        return false;
    looping = loopMode == kLoopModeLoop;
    SetVolume(playVolume);
    if (FAILED(buffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0)))
        return false;
    idleTime = 0.0f;
    return true;
}

bool SoundBuffer::Stop() {
    return buffer && SUCCEEDED(buffer->Stop());
}

bool SoundBuffer::IsPlaying() {
    uint32_t status = 0;
    return buffer && SUCCEEDED(buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}

bool SoundBuffer::SetVolume(float value) {
    // Stored first, so a volume set while unloaded is applied by Reload.
    volume = value;
    if (unloaded || !buffer)
        return false;
    return SUCCEEDED(buffer->SetVolume(VolumeToDirectSound(value)));
}

bool SoundBuffer::SetPan(int32_t value) {
    pan = value;
    if (unloaded || !buffer)
        return false;
    return SUCCEEDED(buffer->SetPan(value));
}

// Unlike volume and pan, the rate is not stored. It forces a reload, and a later reload returns to
// the file's rate.
bool SoundBuffer::SetFrequency(uint32_t hertz) {
    if (unloaded && !Reload())
        return false;
    return buffer && SUCCEEDED(buffer->SetFrequency(hertz));
}

HRESULT SoundBuffer::SetPlayPosition(uint32_t offset) {
    if (unloaded && !Reload())
        return DSERR_GENERIC;
    if (!buffer)
        return DSERR_INVALIDCALL;
    return buffer->SetCurrentPosition(offset);
}

bool SoundBuffer::GetVolume(int32_t* value) {
    if (unloaded && !Reload())
        return false;
    return buffer && SUCCEEDED(buffer->GetVolume(value));
}

bool SoundBuffer::GetPan(int32_t* value) {
    if (unloaded && !Reload())
        return false;
    return buffer && SUCCEEDED(buffer->GetPan(value));
}

bool SoundBuffer::GetFrequency(uint32_t* value) {
    if (unloaded && !Reload())
        return false;
    return buffer && SUCCEEDED(buffer->GetFrequency(value));
}

bool SoundBuffer::Unload(bool makeTemporaryCopy) {
    if (!buffer)
        return false;
    // A playing sound is refused, and its idle time starts again from zero.
    if (IsPlaying()) {
        idleTime = 0.0f;
        return false;
    }
    if (makeTemporaryCopy && !tempFile[0]) {
        // mmioOpen in GETTEMP mode writes a temporary file name into tempFile. The copy is made
        // once and reused by later unloads.
        std::strcpy(tempFile, "QVE");
        if (MmioResult(mmioOpen(tempFile, nullptr, MMIO_GETTEMP)) != MMSYSERR_NOERROR) {
            tempFile[0] = '\0';
            return false;
        }
        if (!CopyWaveFile(tempFile, path.Text())) {
            mmioOpen(tempFile, nullptr, MMIO_DELETE);
            tempFile[0] = '\0';
            return false;
        }
    }
    ReleaseInterface(properties);
    ReleaseInterface(buffer);
    unloaded = true;
    return true;
}

bool SoundBuffer::Reload() {
    if (!unloaded)
        return true;
    WAVEFORMATEX format;
    // The temporary copy is preferred to the original file. The device and flags come from the
    // stored members.
    if (!LoadWave(tempFile[0] ? tempFile : path.Text(), directSound, &format, flags))
        return false;
    idleTime = 0.0f;
    unloaded = false;
    // Pan and volume stored while the sound was unloaded are applied to the new buffer.
    SetPan(pan);
    SetVolume(volume);
    return true;
}
