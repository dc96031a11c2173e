#include "platform/directsound/DirectSound.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/directsound/SoundStandIn.h"

const GUID IID_IDirectSound = {0x51a0d501, 0x7d11, 0x4b2e, {0x9a, 0x10, 0x22, 0x05, 0x0a, 0x11, 0x00, 0x01}};
const GUID IID_IDirectSoundBuffer = {
    0x51a0d502, 0x7d11, 0x4b2e, {0x9a, 0x10, 0x22, 0x05, 0x0a, 0x11, 0x00, 0x02}};

namespace qvdirectsound {

namespace {

// OpenAL has one current context per process; every call of the stand-in holds this lock and
// makes its device's context current first, so that devices and threads do not interleave.
std::recursive_mutex& StandInLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::atomic<int32_t> gLiveObjects{0};

void Use(ALCcontext* context) {
    if (alcGetCurrentContext() != context)
        alcMakeContextCurrent(context);
}

GUID EnumeratedGuid(uint32_t index) {
    return GUID{0x51a0e000u + index, 0x7d11, 0x4b2e, {0x9a, 0x10, 0x22, 0x05, 0x0a, 0x11, 0x10, 0x00}};
}

// One device as enumerated, with the OpenAL device name it opens (empty: the default).
struct Entry {
    DeviceConfig config;
    std::string alName;
};

std::vector<Entry> Devices() {
    std::vector<Entry> entries;
    const StandInConfig& config = Config();
    if (!config.devices.empty()) {
        for (const DeviceConfig& device : config.devices)
            entries.push_back({device, std::string()});
        return entries;
    }
    if (config.loopback) {
        entries.push_back({{EnumeratedGuid(0), "OpenAL Soft loopback", "libopenal.so.1"}, std::string()});
        return entries;
    }
    const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
    const ALCchar* list = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
    uint32_t index = 0;
    while (list && *list) {
        const std::string name(list);
        entries.push_back({{EnumeratedGuid(index++), name, "libopenal.so.1"}, name});
        list += name.size() + 1;
    }
    return entries;
}

template <class Interface>
class Counted : public Interface {
public:
    Counted() { ++gLiveObjects; }
    virtual ~Counted() { --gLiveObjects; }
    uint32_t AddRef() override { return ++mReferences; }
    uint32_t Release() override {
        std::lock_guard<std::recursive_mutex> guard(StandInLock());
        const uint32_t left = --mReferences;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<uint32_t> mReferences{1};
};

bool IsPlayableFormat(const WAVEFORMATEX& format) {
    return format.wFormatTag == WAVE_FORMAT_PCM && (format.nChannels == 1 || format.nChannels == 2) &&
           (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
           format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8 &&
           format.nSamplesPerSec >= DSBFREQUENCY_MIN && format.nSamplesPerSec <= DSBFREQUENCY_MAX &&
           format.nAvgBytesPerSec == format.nSamplesPerSec * format.nBlockAlign;
}

class PrimaryBuffer;

class Device final : public Counted<IDirectSound> {
public:
    Device(ALCdevice* device, ALCcontext* context, bool loopback, uint32_t maxRate)
        : mDevice(device), mContext(context), mLoopback(loopback), mMaxRate(maxRate) {}
    ~Device() override {
        if (alcGetCurrentContext() == mContext)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(mContext);
        alcCloseDevice(mDevice);
    }

    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (!out)
            return DSERR_INVALIDPARAM;
        *out = nullptr;
        if (!(iid == IID_IDirectSound))
            return DSERR_NOINTERFACE;
        AddRef();
        *out = static_cast<IDirectSound*>(this);
        return DS_OK;
    }
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out, IUnknown* outer) override;
    HRESULT GetCaps(DSCAPS* caps) override {
        if (!caps || caps->dwSize != DSCAPS::kSize)
            return DSERR_INVALIDPARAM;
        caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
        caps->dwMaxSecondarySampleRate = mMaxRate;
        caps->dwMaxHwMixingAllBuffers = 0;
        caps->dwFreeHwMixingAllBuffers = 0;
        return DS_OK;
    }
    HRESULT SetCooperativeLevel(qvplatform::Window*, uint32_t level) override {
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
            return DSERR_INVALIDPARAM;
        mLevel = level;
        return DS_OK;
    }

    ALCdevice* AlDevice() const { return mDevice; }
    ALCcontext* Context() const { return mContext; }
    bool IsLoopback() const { return mLoopback; }
    uint32_t Level() const { return mLevel; }
    PrimaryBuffer* mPrimary = nullptr;

private:
    ALCdevice* mDevice;
    ALCcontext* mContext;
    bool mLoopback;
    uint32_t mMaxRate;
    uint32_t mLevel = 0;
};

// The primary buffer stands for the device's mix: its volume is the listener's gain and its
// format is recorded; it holds no memory of its own.
class PrimaryBuffer final : public Counted<IDirectSoundBuffer> {
public:
    explicit PrimaryBuffer(Device* device) : mDevice(device) {
        mDevice->AddRef();
        mFormat = {WAVE_FORMAT_PCM, 2, 22050, 44100, 2, 8, 0};
    }
    ~PrimaryBuffer() override {
        mDevice->mPrimary = nullptr;
        mDevice->Release();
    }

    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (!out)
            return DSERR_INVALIDPARAM;
        *out = nullptr;
        if (!(iid == IID_IDirectSoundBuffer))
            return DSERR_NOINTERFACE;
        AddRef();
        *out = static_cast<IDirectSoundBuffer*>(this);
        return DS_OK;
    }
    HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) override {
        if (play)
            *play = 0;
        if (write)
            *write = 0;
        return DS_OK;
    }
    HRESULT GetFormat(WAVEFORMATEX* format, uint32_t size, uint32_t* written) override {
        if (!format || size < sizeof(WAVEFORMATEX))
            return DSERR_INVALIDPARAM;
        *format = mFormat;
        if (written)
            *written = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    HRESULT GetVolume(int32_t* volume) override {
        if (!volume)
            return DSERR_INVALIDPARAM;
        *volume = mVolume;
        return DS_OK;
    }
    HRESULT GetPan(int32_t* pan) override {
        if (!pan)
            return DSERR_INVALIDPARAM;
        *pan = 0;
        return DS_OK;
    }
    HRESULT GetFrequency(uint32_t*) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT GetStatus(uint32_t* status) override {
        if (!status)
            return DSERR_INVALIDPARAM;
        *status = mPlaying ? (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING) : 0;
        return DS_OK;
    }
    HRESULT Lock(uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*, uint32_t) override {
        return DSERR_PRIOLEVELNEEDED;
    }
    HRESULT Play(uint32_t, uint32_t, uint32_t flags) override {
        // The primary buffer only plays looping: it keeps the mixer running.
        if (!(flags & DSBPLAY_LOOPING))
            return DSERR_INVALIDPARAM;
        mPlaying = true;
        return DS_OK;
    }
    HRESULT SetCurrentPosition(uint32_t) override { return DSERR_INVALIDCALL; }
    HRESULT SetFormat(const WAVEFORMATEX* format) override {
        if (!format)
            return DSERR_INVALIDPARAM;
        if (mDevice->Level() < DSSCL_PRIORITY)
            return DSERR_PRIOLEVELNEEDED;
        if (!IsPlayableFormat(*format))
            return DSERR_BADFORMAT;
        mFormat = *format;
        mFormat.cbSize = 0;
        return DS_OK;
    }
    HRESULT SetVolume(int32_t volume) override {
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> guard(StandInLock());
        Use(mDevice->Context());
        alListenerf(AL_GAIN, volume <= DSBVOLUME_MIN ? 0.0f : std::pow(10.0f, volume / 2000.0f));
        mVolume = volume;
        return DS_OK;
    }
    HRESULT SetPan(int32_t) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT SetFrequency(uint32_t) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT Stop() override {
        mPlaying = false;
        return DS_OK;
    }
    HRESULT Unlock(void*, uint32_t, void*, uint32_t) override { return DSERR_INVALIDCALL; }

private:
    Device* mDevice;
    WAVEFORMATEX mFormat;
    int32_t mVolume = 0;
    bool mPlaying = false;
};

// A secondary buffer: the bytes the caller locks and writes, played by one OpenAL source. The
// source plays a stereo 16-bit copy of the bytes with the pan applied, on channels of its own
// (no spatialisation), so a buffer sounds as it would on the card: mono at full level on both
// sides, stereo channel for channel.
class SecondaryBuffer final : public Counted<IDirectSoundBuffer> {
public:
    SecondaryBuffer(Device* device, const DSBUFFERDESC& desc)
        : mDevice(device), mFlags(desc.dwFlags), mFormat(*desc.lpwfxFormat), mMemory(desc.dwBufferBytes) {
        mFormat.cbSize = 0;
        mDevice->AddRef();
        Use(mDevice->Context());
        alGenSources(1, &mSource);
        alGenBuffers(1, &mAlBuffer);
        alSourcei(mSource, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(mSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcei(mSource, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        alSourcef(mSource, AL_ROLLOFF_FACTOR, 0.0f);
    }
    ~SecondaryBuffer() override {
        Use(mDevice->Context());
        alSourceStop(mSource);
        alSourcei(mSource, AL_BUFFER, 0);
        alDeleteSources(1, &mSource);
        alDeleteBuffers(1, &mAlBuffer);
        mDevice->Release();
    }

    bool Ready() { return alGetError() == AL_NO_ERROR && mSource != 0 && mAlBuffer != 0; }

    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (!out)
            return DSERR_INVALIDPARAM;
        *out = nullptr;
        if (!(iid == IID_IDirectSoundBuffer))
            return DSERR_NOINTERFACE;
        AddRef();
        *out = static_cast<IDirectSoundBuffer*>(this);
        return DS_OK;
    }

    HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) override {
        std::lock_guard<std::recursive_mutex> guard(StandInLock());
        const uint32_t position = CurrentPosition();
        if (play)
            *play = position;
        if (write) {
            // A few milliseconds ahead of the play cursor when playing, as a card's mixer is.
            const uint32_t lead =
                mPlaying ? (mFormat.nAvgBytesPerSec / 100) / mFormat.nBlockAlign * mFormat.nBlockAlign : 0;
            *write = static_cast<uint32_t>((uint64_t(position) + lead) % mMemory.size());
        }
        return DS_OK;
    }
    HRESULT GetFormat(WAVEFORMATEX* format, uint32_t size, uint32_t* written) override {
        if (!format || size < sizeof(WAVEFORMATEX))
            return DSERR_INVALIDPARAM;
        *format = mFormat;
        if (written)
            *written = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    HRESULT GetVolume(int32_t* volume) override {
        if (!volume)
            return DSERR_INVALIDPARAM;
        if (!(mFlags & DSBCAPS_CTRLVOLUME))
            return DSERR_CONTROLUNAVAIL;
        *volume = mVolume;
        return DS_OK;
    }
    HRESULT GetPan(int32_t* pan) override {
        if (!pan)
            return DSERR_INVALIDPARAM;
        if (!(mFlags & DSBCAPS_CTRLPAN))
            return DSERR_CONTROLUNAVAIL;
        *pan = mPan;
        return DS_OK;
    }
    HRESULT GetFrequency(uint32_t* frequency) override {
        if (!frequency)
            return DSERR_INVALIDPARAM;
        *frequency = mFrequency ? mFrequency : mFormat.nSamplesPerSec;
        return DS_OK;
    }
    HRESULT GetStatus(uint32_t* status) override {
        if (!status)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> guard(StandInLock());
        RefreshPlaying();
        *status = mPlaying ? (DSBSTATUS_PLAYING | (mLooping ? DSBSTATUS_LOOPING : 0)) : 0;
        return DS_OK;
    }
    HRESULT Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                 uint32_t* secondBytes, uint32_t flags) override {
        if (!first || !firstBytes)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> guard(StandInLock());
        const uint32_t size = static_cast<uint32_t>(mMemory.size());
        if (flags & DSBLOCK_FROMWRITECURSOR)
            GetCurrentPosition(nullptr, &offset);
        if (flags & DSBLOCK_ENTIREBUFFER)
            bytes = size;
        if (offset >= size || bytes == 0 || bytes > size)
            return DSERR_INVALIDPARAM;
        const uint32_t head = std::min(bytes, size - offset);
        if (bytes > head && (!second || !secondBytes))
            return DSERR_INVALIDPARAM;
        *first = mMemory.data() + offset;
        *firstBytes = head;
        if (second)
            *second = bytes > head ? mMemory.data() : nullptr;
        if (secondBytes)
            *secondBytes = bytes - head;
        return DS_OK;
    }
    HRESULT Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes) override {
        if (!Within(first, firstBytes) || (second && !Within(second, secondBytes)))
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> guard(StandInLock());
        Upload();
        return DS_OK;
    }
    HRESULT Play(uint32_t, uint32_t, uint32_t flags) override {
        std::lock_guard<std::recursive_mutex> guard(StandInLock());
        Use(mDevice->Context());
        RefreshPlaying();
        mLooping = (flags & DSBPLAY_LOOPING) != 0;
        alSourcei(mSource, AL_LOOPING, mLooping ? AL_TRUE : AL_FALSE);
        if (!mPlaying) {
            // A paused source resumes where it stopped without the fade-in OpenAL gives a source
            // started part-way.
            ALint state = AL_INITIAL;
            alGetSourcei(mSource, AL_SOURCE_STATE, &state);
            if (state != AL_PAUSED || mPausedAt != mPosition)
                alSourcei(mSource, AL_SAMPLE_OFFSET, static_cast<ALint>(mPosition / mFormat.nBlockAlign));
            alSourcePlay(mSource);
            mPlaying = true;
        }
        return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
    }
    HRESULT SetCurrentPosition(uint32_t position) override {
        std::lock_guard<std::recursive_mutex> guard(StandInLock());
        if (position >= mMemory.size())
            return DSERR_INVALIDPARAM;
        position -= position % mFormat.nBlockAlign;
        RefreshPlaying();
        if (mPlaying) {
            Use(mDevice->Context());
            alSourcei(mSource, AL_SAMPLE_OFFSET, static_cast<ALint>(position / mFormat.nBlockAlign));
        }
        mPosition = position;
        return DS_OK;
    }
    HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_INVALIDCALL; }
    HRESULT SetVolume(int32_t volume) override {
        if (!(mFlags & DSBCAPS_CTRLVOLUME))
            return DSERR_CONTROLUNAVAIL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> guard(StandInLock());
        Use(mDevice->Context());
        alSourcef(mSource, AL_GAIN, volume <= DSBVOLUME_MIN ? 0.0f : std::pow(10.0f, volume / 2000.0f));
        mVolume = volume;
        return DS_OK;
    }
    HRESULT SetPan(int32_t pan) override {
        if (!(mFlags & DSBCAPS_CTRLPAN))
            return DSERR_CONTROLUNAVAIL;
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> guard(StandInLock());
        if (pan != mPan) {
            mPan = pan;
            Upload();
        }
        return DS_OK;
    }
    HRESULT SetFrequency(uint32_t frequency) override {
        if (!(mFlags & DSBCAPS_CTRLFREQUENCY))
            return DSERR_CONTROLUNAVAIL;
        if (frequency != DSBFREQUENCY_ORIGINAL &&
            (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> guard(StandInLock());
        Use(mDevice->Context());
        mFrequency = frequency;
        const uint32_t rate = frequency ? frequency : mFormat.nSamplesPerSec;
        alSourcef(mSource, AL_PITCH, static_cast<float>(rate) / static_cast<float>(mFormat.nSamplesPerSec));
        return DS_OK;
    }
    HRESULT Stop() override {
        std::lock_guard<std::recursive_mutex> guard(StandInLock());
        mPosition = CurrentPosition();
        RefreshPlaying();
        Use(mDevice->Context());
        if (mPlaying) {
            alSourcePause(mSource);
            mPausedAt = mPosition;
        }
        mPlaying = false;
        return DS_OK;
    }

private:
    bool Within(void* piece, uint32_t bytes) const {
        const uint8_t* start = static_cast<const uint8_t*>(piece);
        return start >= mMemory.data() && start <= mMemory.data() + mMemory.size() &&
               bytes <= static_cast<size_t>(mMemory.data() + mMemory.size() - start);
    }

    // A source that has played to its end has stopped on its own; the buffer then stands at 0.
    void RefreshPlaying() {
        if (!mPlaying)
            return;
        Use(mDevice->Context());
        ALint state = AL_STOPPED;
        alGetSourcei(mSource, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) {
            mPlaying = false;
            mPosition = 0;
        }
    }

    uint32_t CurrentPosition() {
        RefreshPlaying();
        if (!mPlaying)
            return mPosition;
        ALint frame = 0;
        alGetSourcei(mSource, AL_SAMPLE_OFFSET, &frame);
        return static_cast<uint32_t>((uint64_t(frame) * mFormat.nBlockAlign) % mMemory.size());
    }

    // Gives the source the buffer's bytes as they now are; a playing source goes on from where
    // it was.
    void Upload() {
        Use(mDevice->Context());
        RefreshPlaying();
        ALint frame = 0;
        if (mPlaying)
            alGetSourcei(mSource, AL_SAMPLE_OFFSET, &frame);
        alSourceStop(mSource);
        alSourcei(mSource, AL_BUFFER, 0);

        const float left = mPan > 0 ? std::pow(10.0f, -mPan / 2000.0f) : 1.0f;
        const float right = mPan < 0 ? std::pow(10.0f, mPan / 2000.0f) : 1.0f;
        const uint32_t frames = static_cast<uint32_t>(mMemory.size() / mFormat.nBlockAlign);
        std::vector<int16_t> stereo(size_t(frames) * 2);
        const uint32_t bytesPerSample = mFormat.wBitsPerSample / 8;
        for (uint32_t i = 0; i < frames; ++i) {
            const uint8_t* frame0 = mMemory.data() + size_t(i) * mFormat.nBlockAlign;
            int32_t sample[2];
            for (uint32_t c = 0; c < 2; ++c) {
                const uint8_t* at = frame0 + (mFormat.nChannels == 2 ? c : 0) * bytesPerSample;
                sample[c] =
                    bytesPerSample == 1 ? (int32_t(at[0]) - 128) * 256 : int16_t(at[0] | (at[1] << 8));
            }
            stereo[2 * i] = static_cast<int16_t>(mPan > 0 ? std::lround(sample[0] * left) : sample[0]);
            stereo[2 * i + 1] = static_cast<int16_t>(mPan < 0 ? std::lround(sample[1] * right) : sample[1]);
        }
        alBufferData(mAlBuffer, AL_FORMAT_STEREO16, stereo.data(), static_cast<ALsizei>(stereo.size() * 2),
                     static_cast<ALsizei>(mFormat.nSamplesPerSec));
        alSourcei(mSource, AL_BUFFER, static_cast<ALint>(mAlBuffer));
        if (mPlaying) {
            alSourcei(mSource, AL_SAMPLE_OFFSET, frame);
            alSourcePlay(mSource);
        }
    }

    Device* mDevice;
    uint32_t mFlags;
    WAVEFORMATEX mFormat;
    std::vector<uint8_t> mMemory;
    ALuint mSource = 0;
    ALuint mAlBuffer = 0;
    bool mPlaying = false;
    bool mLooping = false;
    // Where a stopped buffer goes on from, in bytes, and where its source was paused.
    uint32_t mPosition = 0;
    uint32_t mPausedAt = UINT32_MAX;
    int32_t mVolume = 0;
    int32_t mPan = 0;
    uint32_t mFrequency = 0;
};

// Largest secondary buffer: 16 MB of sound, far more than any sound of the game.
constexpr uint32_t kMaxBufferBytes = 16u << 20;

HRESULT Device::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out, IUnknown* outer) {
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (!desc || desc->dwSize != DSBUFFERDESC::kSize || outer)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> guard(StandInLock());
    if (mLevel == 0)
        return DSERR_INVALIDCALL;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat)
            return DSERR_INVALIDPARAM;
        if (mPrimary) {
            mPrimary->AddRef();
        } else {
            mPrimary = new PrimaryBuffer(this);
        }
        *out = mPrimary;
        return DS_OK;
    }
    if (!desc->lpwfxFormat || !IsPlayableFormat(*desc->lpwfxFormat))
        return DSERR_BADFORMAT;
    if (desc->dwBufferBytes < desc->lpwfxFormat->nBlockAlign || desc->dwBufferBytes > kMaxBufferBytes)
        return DSERR_INVALIDPARAM;
    Use(mContext);
    alGetError();
    auto* buffer = new SecondaryBuffer(this, *desc);
    if (!buffer->Ready()) {
        buffer->Release();
        return DSERR_OUTOFMEMORY;
    }
    *out = buffer;
    return DS_OK;
}

} // namespace

StandInConfig& Config() {
    static StandInConfig config;
    return config;
}

void ResetConfig() {
    Config() = StandInConfig();
}

std::vector<int16_t> RenderLoopback(IDirectSound* device, uint32_t frames) {
    auto* ours = dynamic_cast<Device*>(device);
    if (!ours || !ours->IsLoopback())
        return {};
    std::lock_guard<std::recursive_mutex> guard(StandInLock());
    std::vector<int16_t> samples(size_t(frames) * 2);
    Use(ours->Context());
    alcRenderSamplesSOFT(ours->AlDevice(), samples.data(), static_cast<ALCsizei>(frames));
    return samples;
}

int32_t LiveObjectCount() {
    return gLiveObjects;
}

} // namespace qvdirectsound

HRESULT DirectSoundCreate(const GUID* guid, IDirectSound** out, IUnknown* outer) {
    using namespace qvdirectsound;
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> guard(StandInLock());
    const StandInConfig& config = Config();
    std::string alName;
    uint32_t maxRate = DSBFREQUENCY_MAX;
    if (!guid) {
        if (config.defaultCreateFails)
            return DSERR_NODRIVER;
    } else {
        bool found = false;
        for (const Entry& entry : Devices()) {
            if (entry.config.guid == *guid) {
                if (entry.config.createFails)
                    return DSERR_NODRIVER;
                alName = entry.alName;
                maxRate = entry.config.maxSecondaryRate;
                found = true;
                break;
            }
        }
        if (!found)
            return DSERR_NODRIVER;
    }
    ALCdevice* device = config.loopback ? alcLoopbackOpenDeviceSOFT(nullptr)
                                        : alcOpenDevice(alName.empty() ? nullptr : alName.c_str());
    if (!device)
        return DSERR_NODRIVER;
    std::vector<ALCint> attributes = {ALC_FREQUENCY, static_cast<ALCint>(config.mixRate)};
    if (config.loopback) {
        attributes.insert(attributes.end(),
                          {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT});
    }
    // Levels pass unchanged: a card's mixer only clips.
    attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, ALC_HRTF_SOFT, ALC_FALSE, 0});
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context) {
        alcCloseDevice(device);
        return DSERR_NODRIVER;
    }
    *out = new Device(device, context, config.loopback, maxRate);
    return DS_OK;
}

HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context) {
    using namespace qvdirectsound;
    if (!callback)
        return DSERR_INVALIDPARAM;
    std::vector<Entry> devices;
    {
        std::lock_guard<std::recursive_mutex> guard(StandInLock());
        devices = Devices();
    }
    if (!callback(nullptr, "Primary Sound Driver", "", context))
        return DS_OK;
    for (Entry& entry : devices) {
        if (!callback(&entry.config.guid, entry.config.description.c_str(), entry.config.module.c_str(),
                      context))
            break;
    }
    return DS_OK;
}
