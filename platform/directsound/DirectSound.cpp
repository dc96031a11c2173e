/*
 * Implements the DirectSound COM-style interfaces on top of OpenAL. DirectSoundCreate opens an
 * OpenAL device (or a loopback device) and wraps it in Device. Device::CreateSoundBuffer hands out
 * one shared PrimaryBuffer that stands for the mix, and SecondaryBuffer objects that each own a
 * byte array and one OpenAL source. QueryInterface on these objects creates listener, 3D,
 * notification and property-set objects, each holding a reference to what it forwards to. A static
 * buffer is converted and uploaded whole at each Unlock. A buffer with position notifications
 * plays as a ring of small queued pieces, advanced by Device::ServiceStreams from a watcher thread
 * or from RenderLoopback. Every entry point takes one process-wide recursive lock.
 */
#include "platform/directsound/DirectSound.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/directsound/SoundStandIn.h"

// The interface identifiers each QueryInterface compares against; only equality between
// identifiers is ever tested.
const GUID IID_IDirectSound = {0x51a0d501, 0x7d11, 0x4b2e, {0x9a, 0x10, 0x22, 0x05, 0x0a, 0x11, 0x00, 0x01}};
const GUID IID_IDirectSoundBuffer = {
    0x51a0d502, 0x7d11, 0x4b2e, {0x9a, 0x10, 0x22, 0x05, 0x0a, 0x11, 0x00, 0x02}};
const GUID IID_IDirectSound3DListener = {
    0x51a0d503, 0x7d11, 0x4b2e, {0x9a, 0x10, 0x22, 0x05, 0x0a, 0x11, 0x00, 0x03}};
const GUID IID_IDirectSound3DBuffer = {
    0x51a0d504, 0x7d11, 0x4b2e, {0x9a, 0x10, 0x22, 0x05, 0x0a, 0x11, 0x00, 0x04}};
const GUID IID_IKsPropertySet = {
    0x51a0d505, 0x7d11, 0x4b2e, {0x9a, 0x10, 0x22, 0x05, 0x0a, 0x11, 0x00, 0x05}};
const GUID IID_IDirectSoundNotify = {
    0x51a0d506, 0x7d11, 0x4b2e, {0x9a, 0x10, 0x22, 0x05, 0x0a, 0x11, 0x00, 0x06}};
// The property-set identifiers PropertySetObject::Supported checks. It returns false for the voice
// manager set, so that set is never supported.
const GUID DSPROPSETID_EAX20_ListenerProperties = {
    0x0306A6A8, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};
const GUID DSPROPSETID_EAX20_BufferProperties = {
    0x0306A6A7, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};
const GUID DSPROPSETID_VoiceManager = {
    0x62A69BAE, 0xDF9D, 0x11D1, {0x99, 0xA6, 0x00, 0xC0, 0x4F, 0xC9, 0x9D, 0x46}};

namespace qvdirectsound {

namespace {

// OpenAL has one current context per process; every call of the stand-in holds this lock and
// makes its device's context current first, so that devices and threads do not interleave.
std::recursive_mutex& StandInLock() {
    // A function-local static, so the lock exists before its first use. It is recursive because
    // locked methods call other locked ones: Lock calls GetCurrentPosition, and Release can run
    // destructors that release owners, which lock again.
    static std::recursive_mutex lock;
    return lock;
}

// Incremented by each Counted constructor and decremented by each destructor; LiveObjectCount
// reads it.
std::atomic<int32_t> gLiveObjects{0};

// Skips alcMakeContextCurrent when the context is already current, so repeated calls for one
// device cost only the query.
void Use(ALCcontext* context) {
    if (alcGetCurrentContext() != context)
        alcMakeContextCurrent(context);
}

// Holds the stand-in's lock for a call; given a device's context, makes it current as well.
class StandInGuard {
public:
    // The lock-only form is for calls that make no AL call, or that call Use themselves before any
    // AL call.
    StandInGuard() : mLock(StandInLock()) {}
    explicit StandInGuard(ALCcontext* context) : mLock(StandInLock()) { Use(context); }

private:
    std::lock_guard<std::recursive_mutex> mLock;
};

// A volume in hundredths of a decibel, DSBVOLUME_MIN (silence) to DSBVOLUME_MAX, as a gain.
bool IsVolume(int32_t volume) {
    return volume >= DSBVOLUME_MIN && volume <= DSBVOLUME_MAX;
}
float GainOf(int32_t volume) {
    // Converts hundredths of a decibel to a linear gain: -600 gives 10^-0.3 ≈ 0.5 and 0 gives 1.
    // DSBVOLUME_MIN and anything below it map to exact silence rather than to a tiny gain.
    return volume <= DSBVOLUME_MIN ? 0.0f : std::pow(10.0f, volume / 2000.0f);
}

// The getters' common form: a null out is refused, otherwise it takes the value.
template <class T>
HRESULT ReadValue(T* out, const T& value) {
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = value;
    return DS_OK;
}

// Copies only the fixed WAVEFORMATEX and refuses a caller's size smaller than that. written
// reports the bytes copied. Stored formats have cbSize 0, so nothing follows the struct.
HRESULT ReadFormat(const WAVEFORMATEX& format, WAVEFORMATEX* out, uint32_t size, uint32_t* written) {
    if (!out || size < sizeof(WAVEFORMATEX))
        return DSERR_INVALIDPARAM;
    *out = format;
    if (written)
        *written = sizeof(WAVEFORMATEX);
    return DS_OK;
}

// Numbers enumerated devices by adding the index to the first field of a fixed identifier. Devices
// 0, 1, 2 get consecutive values, so the same list order yields the same GUIDs on every call.
GUID EnumeratedGuid(uint32_t index) {
    return GUID{0x51a0e000u + index, 0x7d11, 0x4b2e, {0x9a, 0x10, 0x22, 0x05, 0x0a, 0x11, 0x10, 0x00}};
}

// One device as enumerated, with the OpenAL device name it opens (empty: the default).
struct Entry {
    DeviceConfig config;
    std::string alName;
};

// Configured devices win outright and open OpenAL's default device, since their alName stays
// empty. Without them, a loopback configuration yields a single entry; otherwise OpenAL's own
// device-name list is walked.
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
    // ALC_ENUMERATE_ALL_EXT lists every output rather than one per driver; without it, the plain
    // device specifier list is used.
    const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
    const ALCchar* list = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
    uint32_t index = 0;
    // The list is a run of NUL-terminated names closed by an empty one, and each step skips a name
    // and its terminator. For example, "A\0BC\0\0" yields A with index 0 and BC with index 1.
    while (list && *list) {
        const std::string name(list);
        entries.push_back({{EnumeratedGuid(index++), name, "libopenal.so.1"}, name});
        list += name.size() + 1;
    }
    return entries;
}

// Gives every interface object a reference count that starts at 1 (the creator's reference) and
// adds it to the live-object tally.
template <class Interface>
class Counted : public Interface {
public:
    Counted() { ++gLiveObjects; }
    virtual ~Counted() { --gLiveObjects; }
    // AddRef takes no lock because the counter is atomic. Release takes the global lock so that
    // the last reference's destructor, which frees AL objects and releases owners, runs under it.
    uint32_t AddRef() override { return ++mReferences; }
    uint32_t Release() override {
        const StandInGuard guard;
        const uint32_t left = --mReferences;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    // QueryInterface of an object that answers to its own interface alone.
    HRESULT AnswerAs(const GUID& own, const GUID& iid, void** out) {
        // Clears out before any refusal; on success the caller receives a new reference.
        if (!out)
            return DSERR_INVALIDPARAM;
        *out = nullptr;
        if (!(iid == own))
            return DSERR_NOINTERFACE;
        AddRef();
        *out = static_cast<Interface*>(this);
        return DS_OK;
    }

private:
    std::atomic<uint32_t> mReferences{1};
};

// Accepts only consistent PCM: 1 or 2 channels of 8 or 16 bits, a block size equal to channels ×
// bytes per sample, and a byte rate equal to rate × block. For example, 22050 Hz stereo 16-bit
// needs nBlockAlign 4 and nAvgBytesPerSec 88200.
bool IsPlayableFormat(const WAVEFORMATEX& format) {
    return format.wFormatTag == WAVE_FORMAT_PCM && (format.nChannels == 1 || format.nChannels == 2) &&
           (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
           format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8 &&
           format.nSamplesPerSec >= DSBFREQUENCY_MIN && format.nSamplesPerSec <= DSBFREQUENCY_MAX &&
           format.nAvgBytesPerSec == format.nSamplesPerSec * format.nBlockAlign;
}

class PrimaryBuffer;
class SecondaryBuffer;

// DirectSound's axes are left-handed (z ahead), OpenAL's right-handed (z behind).
void ToAl(float out[3], float x, float y, float z) {
    // Every position, velocity and direction sent to OpenAL has its z negated, including those in
    // the inline lambdas below. For example, a source 5 units ahead at (0,0,5) is placed at
    // (0,0,-5).
    out[0] = x;
    out[1] = y;
    out[2] = -z;
}

// Owns the OpenAL device and context. Every buffer takes a reference to the device, so the context
// outlives every source made in it. The device also keeps the listener state, the 3D and ring
// buffer lists, the deferred 3D changes and the reverb slot.
class Device final : public Counted<IDirectSound> {
public:
    Device(ALCdevice* device, ALCcontext* context, bool loopback, uint32_t maxRate, EaxSupport eax)
        : mDevice(device), mContext(context), mLoopback(loopback), mMaxRate(maxRate), mEax(eax) {}
    // Stops the watcher first so that no service pass runs while the context is torn down. The
    // context is made non-current before it is destroyed, if it is current.
    ~Device() override {
        StopWatcher();
        Use(mContext);
        if (mSlot)
            alDeleteAuxiliaryEffectSlots(1, &mSlot);
        if (mEffect)
            alDeleteEffects(1, &mEffect);
        if (alcGetCurrentContext() == mContext)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(mContext);
        alcCloseDevice(mDevice);
    }

    HRESULT QueryInterface(const GUID& iid, void** out) override {
        return AnswerAs(IID_IDirectSound, iid, out);
    }
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out, IUnknown* outer) override;
    // Fills in only the sample-rate range and zero hardware buffers; the caller's struct must
    // carry DSCAPS::kSize. The maximum rate comes from the device entry that was opened.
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
        // mLevel stays 0 until this succeeds, and CreateSoundBuffer refuses every request while it
        // is 0.
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
            return DSERR_INVALIDPARAM;
        mLevel = level;
        return DS_OK;
    }

    ALCdevice* AlDevice() const { return mDevice; }
    ALCcontext* Context() const { return mContext; }
    bool IsLoopback() const { return mLoopback; }
    uint32_t Level() const { return mLevel; }
    EaxSupport Eax() const { return mEax; }
    // The single primary buffer, not a counted reference: CreateSoundBuffer returns it with an
    // AddRef, and ~PrimaryBuffer clears this pointer.
    PrimaryBuffer* mPrimary = nullptr;

    // 3D settings take effect now, or at the next commit when deferred.
    void Apply(uint32_t apply, std::function<void()> change) {
        // Deferred changes are kept as closures that capture values and run in order at Commit.
        // Immediate changes run now, with this device's context current.
        if (apply == DS3D_DEFERRED) {
            mDeferred.push_back(std::move(change));
        } else {
            Use(mContext);
            change();
        }
    }
    // Swaps the queue out before running it, so a closure that defers another change adds to a
    // fresh list instead of the one being walked.
    void Commit() {
        Use(mContext);
        std::vector<std::function<void()>> changes;
        changes.swap(mDeferred);
        for (auto& change : changes)
            change();
    }
    // The listener as the program set it (left-handed).
    struct Listener {
        D3DVECTOR position;
        D3DVECTOR velocity;
        float distanceFactor = 1.0f;
        float dopplerFactor = 1.0f;
        float rolloffFactor = 1.0f;
    } listener;
    // Raw pointers that SecondaryBuffer adds and removes itself; SetRolloff and SetEnvironment
    // walk them.
    std::vector<SecondaryBuffer*> sources3D;
    // The buffers that play as rings, refilled by the program while they play.
    std::vector<SecondaryBuffer*> streamers;
    // Moves every ring along: queues what comes next and collects the notifications its play
    // position has reached.
    void ServiceStreams(std::vector<HANDLE>& reached);
    // A device that mixes on its own keeps its rings going from a thread of its own; a loopback
    // device does it as it renders.
    void StartWatcher();
    void SetRolloff(float factor);
    // The EAX environment: the same-numbered EAX reverb preset on the one effect slot that every
    // 3D source sends to.
    bool SetEnvironment(uint32_t environment);
    uint32_t Environment() const { return mEnvironment; }
    ALuint Slot() const { return mSlot; }

private:
    ALCdevice* mDevice;
    ALCcontext* mContext;
    bool mLoopback;
    uint32_t mMaxRate;
    EaxSupport mEax;
    uint32_t mLevel = 0;
    std::vector<std::function<void()>> mDeferred;
    // Stays 0 until the first SetEnvironment creates the slot and its effect; buffers test Slot()
    // before connecting a send.
    ALuint mSlot = 0;
    ALuint mEffect = 0;
    uint32_t mEnvironment = 0;
    // mWatcherLock guards only mWatcherStop and the timed wait, not any AL state; the AL work is
    // guarded by the global lock.
    std::thread mWatcher;
    std::mutex mWatcherLock;
    std::condition_variable mWatcherWake;
    bool mWatcherStop = false;

    // Sets the flag under the mutex before notifying, so the waiting thread cannot miss it, then
    // joins. Does nothing when no watcher was started.
    void StopWatcher() {
        if (!mWatcher.joinable())
            return;
        {
            std::lock_guard<std::mutex> guard(mWatcherLock);
            mWatcherStop = true;
        }
        mWatcherWake.notify_all();
        mWatcher.join();
    }
};

// The primary buffer stands for the device's mix: its volume is the listener's gain and its
// format is recorded; it holds no memory of its own.
class PrimaryBuffer final : public Counted<IDirectSoundBuffer> {
public:
    // Holds a reference to the device, so the device lives at least as long as the primary buffer.
    // The recorded format starts as 22050 Hz stereo 8-bit with consistent block and byte rate.
    explicit PrimaryBuffer(Device* device) : mDevice(device) {
        mDevice->AddRef();
        mFormat = {WAVE_FORMAT_PCM, 2, 22050, 44100, 2, 8, 0};
    }
    ~PrimaryBuffer() override {
        // Clears the device's pointer before dropping the reference, so the next primary request
        // makes a new object.
        mDevice->mPrimary = nullptr;
        mDevice->Release();
    }

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    Device* Owner() const { return mDevice; }
    // Always reports 0, because the primary buffer has no memory for a cursor to move through.
    HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) override {
        if (play)
            *play = 0;
        if (write)
            *write = 0;
        return DS_OK;
    }
    HRESULT GetFormat(WAVEFORMATEX* format, uint32_t size, uint32_t* written) override {
        return ReadFormat(mFormat, format, size, written);
    }
    HRESULT GetVolume(int32_t* volume) override { return ReadValue(volume, mVolume); }
    HRESULT GetPan(int32_t* pan) override { return ReadValue<int32_t>(pan, 0); }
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
        // Needs DSSCL_PRIORITY or above, and only records the format. The OpenAL mix rate was
        // fixed when the context was created.
        if (mDevice->Level() < DSSCL_PRIORITY)
            return DSERR_PRIOLEVELNEEDED;
        if (!IsPlayableFormat(*format))
            return DSERR_BADFORMAT;
        mFormat = *format;
        mFormat.cbSize = 0;
        return DS_OK;
    }
    HRESULT SetVolume(int32_t volume) override {
        if (!IsVolume(volume))
            return DSERR_INVALIDPARAM;
        const StandInGuard guard(mDevice->Context());
        // The primary volume scales the whole mix through the listener gain; GetVolume reads back
        // the stored value rather than querying OpenAL.
        alListenerf(AL_GAIN, GainOf(volume));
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
    // The format is copied with cbSize zeroed, and the memory starts zero-filled at dwBufferBytes.
    // AL errors from the calls below are left for Ready to read, and CreateSoundBuffer clears the
    // AL error state beforehand.
    SecondaryBuffer(Device* device, const DSBUFFERDESC& desc)
        : mDevice(device), mFlags(desc.dwFlags), mFormat(*desc.lpwfxFormat), mMemory(desc.dwBufferBytes) {
        mFormat.cbSize = 0;
        mDevice->AddRef();
        Use(mDevice->Context());
        alGenSources(1, &mSource);
        alGenBuffers(1, &mAlBuffer);
        if (Is3D()) {
            // A 3D buffer is a mono source placed in the listener's space, with the card's
            // inverse-distance rolloff from its minimum distance.
            alSourcei(mSource, AL_SOURCE_RELATIVE, AL_FALSE);
            // A reference distance of 1 and a maximum distance of 1e9 match Buffer3DObject's mMin
            // and mMax defaults, so the getters agree with the source before anything is set.
            alSourcef(mSource, AL_REFERENCE_DISTANCE, 1.0f);
            alSourcef(mSource, AL_MAX_DISTANCE, 1.0e9f);
            // Starts at the listener's current rolloff, because SetRolloff reaches only the
            // buffers already in sources3D.
            alSourcef(mSource, AL_ROLLOFF_FACTOR, mDevice->listener.rolloffFactor);
            mDevice->sources3D.push_back(this);
            if (mDevice->Slot())
                ConnectSend();
        } else {
            alSourcei(mSource, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(mSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
            // Direct channels keep the stereo copy from being spatialised, and a rolloff of 0
            // removes distance attenuation.
            alSourcei(mSource, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
            alSourcef(mSource, AL_ROLLOFF_FACTOR, 0.0f);
        }
        if (Streams()) {
            // Pieces of about 10 ms, and 100 ms of them queued ahead: enough for a mixer's
            // period, little enough that a refill lands long before it is heard.
            mPieceBytes = std::max<uint32_t>(1, mFormat.nSamplesPerSec / 100) * mFormat.nBlockAlign;
            mLeadBytes = std::min(10 * mPieceBytes, static_cast<uint32_t>(mMemory.size()) / 2);
            mDevice->streamers.push_back(this);
            // A loopback device services its rings inside RenderLoopback, so only a real device
            // starts the watcher. StartWatcher does nothing when the watcher is already running.
            if (!mDevice->IsLoopback())
                mDevice->StartWatcher();
        }
    }
    // Runs inside Release under the global lock, which the watcher must also hold to service. The
    // buffer leaves both device lists before its AL objects go. A ring's queued and spare AL
    // buffers are deleted before the single static one.
    ~SecondaryBuffer() override {
        Use(mDevice->Context());
        if (Is3D()) {
            auto& sources = mDevice->sources3D;
            sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
        }
        if (Streams()) {
            auto& rings = mDevice->streamers;
            rings.erase(std::remove(rings.begin(), rings.end(), this), rings.end());
            alSourceStop(mSource);
            UnqueueAll();
            if (!mSpare.empty())
                alDeleteBuffers(static_cast<ALsizei>(mSpare.size()), mSpare.data());
        }
        if (mDirectFilter)
            alDeleteFilters(1, &mDirectFilter);
        if (mSendFilter)
            alDeleteFilters(1, &mSendFilter);
        alSourceStop(mSource);
        alSourcei(mSource, AL_BUFFER, 0);
        alDeleteSources(1, &mSource);
        alDeleteBuffers(1, &mAlBuffer);
        mDevice->Release();
    }

    // Reads and clears the AL error left by the constructor. A false result makes
    // CreateSoundBuffer release the buffer and report DSERR_OUTOFMEMORY.
    bool Ready() { return alGetError() == AL_NO_ERROR && mSource != 0 && mAlBuffer != 0; }

    // The creation flags fix the buffer's kind for its whole life: DSBCAPS_CTRL3D makes it a mono
    // 3D source, and DSBCAPS_CTRLPOSITIONNOTIFY makes it a ring.
    bool Is3D() const { return (mFlags & DSBCAPS_CTRL3D) != 0; }
    bool Streams() const { return (mFlags & DSBCAPS_CTRLPOSITIONNOTIFY) != 0; }
    Device* Owner() const { return mDevice; }
    ALuint Source() const { return mSource; }

    // The EAX 2.0 buffer values (room, obstruction, occlusion), applied as a low-pass filter on
    // the direct sound and a gain on the reverb send.
    struct EaxValues {
        int32_t room = 0;
        int32_t obstruction = 0;
        float obstructionLF = 0.0f;
        int32_t occlusion = 0;
        float occlusionLF = 0.25f;
        float occlusionRoom = 0.5f;
    } eax;
    // Values are in hundredths of a decibel. The low-pass gain is the LF-weighted attenuation, and
    // GAINHF is the full attenuation relative to it. For example, obstruction -1000 with an LF
    // ratio of 0 gives low = 1 and high = 10^-0.5 ≈ 0.32, so only the highs are cut.
    void ApplyEax() {
        Use(mDevice->Context());
        if (!mDirectFilter)
            alGenFilters(1, &mDirectFilter);
        const float high = std::pow(10.0f, float(eax.obstruction + eax.occlusion) / 2000.0f);
        const float low = std::pow(
            10.0f, (eax.obstruction * eax.obstructionLF + eax.occlusion * eax.occlusionLF) / 2000.0f);
        alFilteri(mDirectFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        alFilterf(mDirectFilter, AL_LOWPASS_GAIN, std::min(1.0f, low));
        alFilterf(mDirectFilter, AL_LOWPASS_GAINHF, std::min(1.0f, low > 0.0f ? high / low : 0.0f));
        alSourcei(mSource, AL_DIRECT_FILTER, static_cast<ALint>(mDirectFilter));
        if (mDevice->Slot())
            ConnectSend();
    }
    // The send gain combines room with occlusion scaled by occlusionRoom. For example, occlusion
    // -2000 at the default ratio of 0.5 with room 0 gives 10^-0.5 ≈ 0.32. The send uses index 0,
    // the single auxiliary send the context is created with.
    void ConnectSend() {
        if (!mSendFilter)
            alGenFilters(1, &mSendFilter);
        alFilteri(mSendFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        alFilterf(mSendFilter, AL_LOWPASS_GAIN,
                  std::min(1.0f, std::pow(10.0f, (eax.room + eax.occlusion * eax.occlusionRoom) / 2000.0f)));
        alFilterf(mSendFilter, AL_LOWPASS_GAINHF, 1.0f);
        alSource3i(mSource, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(mDevice->Slot()), 0,
                   static_cast<ALint>(mSendFilter));
    }

    HRESULT QueryInterface(const GUID& iid, void** out) override;

    // Refused while playing. Each offset must lie inside the buffer or be DSBPN_OFFSETSTOP. A new
    // call replaces the whole list, and a count of 0 clears it.
    HRESULT SetNotifications(uint32_t count, const DSBPOSITIONNOTIFY* positions) {
        if (count > 0 && !positions)
            return DSERR_INVALIDPARAM;
        const StandInGuard guard;
        if (mPlaying)
            return DSERR_INVALIDCALL;
        for (uint32_t i = 0; i < count; ++i) {
            if (positions[i].dwOffset != DSBPN_OFFSETSTOP && positions[i].dwOffset >= mMemory.size())
                return DSERR_INVALIDPARAM;
        }
        mNotifications.assign(positions, positions + count);
        return DS_OK;
    }

    // Hands the mixer what comes next and collects the events of the positions the play
    // position has reached since the last call.
    void Service(std::vector<HANDLE>& reached) {
        // Runs with the global lock held, from the watcher thread or from RenderLoopback.
        if (!mPlaying)
            return;
        Use(mDevice->Context());
        ALint processed = 0;
        alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed);
        // Each processed piece's AL buffer goes back to mSpare for reuse. The front of mQueued is
        // the oldest piece, which matches the order in which OpenAL unqueues.
        while (processed-- > 0 && !mQueued.empty()) {
            ALuint done = 0;
            alSourceUnqueueBuffers(mSource, 1, &done);
            mSpare.push_back(mQueued.front().buffer);
            mQueued.pop_front();
        }
        const uint32_t now = mQueued.empty() ? mQueueEnd : RingPosition();
        const uint32_t size = static_cast<uint32_t>(mMemory.size());
        for (const DSBPOSITIONNOTIFY& n : mNotifications) {
            // Stop offsets are handled by SignalStop, and a position that has not moved reaches
            // nothing.
            if (n.dwOffset == DSBPN_OFFSETSTOP || now == mLastPosition)
                continue;
            // Reached: the position moved on to or past the offset, perhaps across the end.
            const bool hit = mLastPosition < now ? (n.dwOffset > mLastPosition && n.dwOffset <= now)
                                                 : (n.dwOffset > mLastPosition || n.dwOffset <= now);
            if (hit)
                reached.push_back(n.hEventNotify);
        }
        mLastPosition = now;
        // A queue end of 0 with mQueuedToEnd set means the piece ending at the buffer's end was
        // queued without looping. Stop events are collected into reached, so they are signalled
        // after the lock is dropped.
        if (mQueued.empty() && mQueueEnd == 0 && mQueuedToEnd) {
            // Played once through to the end without looping: the buffer stops at its start.
            mPlaying = false;
            mPosition = 0;
            mLastPosition = 0;
            SignalStop(&reached);
            return;
        }
        // Tops the queue up first, so the restart below has something to play.
        QueueAhead(now, size);
        ALint state = AL_STOPPED;
        alGetSourcei(mSource, AL_SOURCE_STATE, &state);
        // Not started yet, or the mixer ran dry: go on with what is queued.
        if (state != AL_PLAYING && !mQueued.empty())
            alSourcePlay(mSource);
    }

    // Takes the lock but not the context; CurrentPosition makes the context current when it needs
    // to query the source.
    HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) override {
        const StandInGuard guard;
        const uint32_t position = CurrentPosition();
        if (play)
            *play = position;
        if (write && Streams()) {
            // What is queued is on its way: the first byte still free to write follows it.
            *write = mPlaying ? mQueueEnd : position;
        } else if (write) {
            // A few milliseconds ahead of the play cursor when playing, as a card's mixer is.
            const uint32_t lead =
                mPlaying ? (mFormat.nAvgBytesPerSec / 100) / mFormat.nBlockAlign * mFormat.nBlockAlign : 0;
            *write = static_cast<uint32_t>((uint64_t(position) + lead) % mMemory.size());
        }
        return DS_OK;
    }
    HRESULT GetFormat(WAVEFORMATEX* format, uint32_t size, uint32_t* written) override {
        return ReadFormat(mFormat, format, size, written);
    }
    HRESULT GetVolume(int32_t* volume) override { return ReadControl(volume, mVolume, DSBCAPS_CTRLVOLUME); }
    HRESULT GetPan(int32_t* pan) override { return ReadControl(pan, mPan, DSBCAPS_CTRLPAN); }
    HRESULT GetFrequency(uint32_t* frequency) override {
        // A stored frequency of 0 means the format's own rate.
        return ReadValue(frequency, mFrequency ? mFrequency : mFormat.nSamplesPerSec);
    }
    HRESULT GetStatus(uint32_t* status) override {
        if (!status)
            return DSERR_INVALIDPARAM;
        const StandInGuard guard;
        RefreshPlaying();
        *status = mPlaying ? (DSBSTATUS_PLAYING | (mLooping ? DSBSTATUS_LOOPING : 0)) : 0;
        return DS_OK;
    }
    // Returns one or two pointers straight into mMemory, so writes land there with no copy. For
    // example, with size 8000, offset 6000 and 4000 bytes, the first piece is 2000 bytes at 6000
    // and the second is 2000 bytes at 0.
    HRESULT Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                 uint32_t* secondBytes, uint32_t flags) override {
        if (!first || !firstBytes)
            return DSERR_INVALIDPARAM;
        const StandInGuard guard;
        const uint32_t size = static_cast<uint32_t>(mMemory.size());
        if (flags & DSBLOCK_FROMWRITECURSOR)
            GetCurrentPosition(nullptr, &offset);
        if (flags & DSBLOCK_ENTIREBUFFER)
            bytes = size;
        // bytes equal to size with a nonzero offset is accepted and wraps around the whole buffer.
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
        // Checks only that the pointers lie within mMemory. A static buffer is converted and
        // uploaded whole on each Unlock, whatever range was written.
        if (!Within(first, firstBytes) || (second && !Within(second, secondBytes)))
            return DSERR_INVALIDPARAM;
        const StandInGuard guard;
        // A ring's bytes are taken as they are queued.
        if (!Streams())
            Upload();
        return DS_OK;
    }
    // Only DSBPLAY_LOOPING is read. A ring that is already playing just takes the new looping
    // flag, which QueueAhead reads for the pieces it queues from then on.
    HRESULT Play(uint32_t, uint32_t, uint32_t flags) override {
        const StandInGuard guard(mDevice->Context());
        if (Streams()) {
            mLooping = (flags & DSBPLAY_LOOPING) != 0;
            if (!mPlaying)
                StartRing(mPosition);
            return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
        }
        RefreshPlaying();
        mLooping = (flags & DSBPLAY_LOOPING) != 0;
        alSourcei(mSource, AL_LOOPING, mLooping ? AL_TRUE : AL_FALSE);
        if (!mPlaying) {
            // A paused source resumes where it stopped without the fade-in OpenAL gives a source
            // started part-way.
            ALint state = AL_INITIAL;
            alGetSourcei(mSource, AL_SOURCE_STATE, &state);
            // A paused source resumes in place only when the position has not changed since Stop.
            // From any other state, the byte position is converted to frames: mPosition 4000 with
            // block 4 seeks to frame 1000.
            if (state != AL_PAUSED || mPausedAt != mPosition)
                alSourcei(mSource, AL_SAMPLE_OFFSET, static_cast<ALint>(mPosition / mFormat.nBlockAlign));
            alSourcePlay(mSource);
            mPlaying = true;
        }
        return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
    }
    HRESULT SetCurrentPosition(uint32_t position) override {
        // Rounds down to a block boundary, so 4003 with block 4 becomes 4000. A playing ring
        // restarts on a fresh queue from there; a playing static source seeks in place.
        const StandInGuard guard;
        if (position >= mMemory.size())
            return DSERR_INVALIDPARAM;
        position -= position % mFormat.nBlockAlign;
        if (Streams()) {
            mPosition = position;
            if (mPlaying) {
                Use(mDevice->Context());
                alSourceStop(mSource);
                UnqueueAll();
                StartRing(position);
            }
            return DS_OK;
        }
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
        if (!Has(DSBCAPS_CTRLVOLUME))
            return DSERR_CONTROLUNAVAIL;
        if (!IsVolume(volume))
            return DSERR_INVALIDPARAM;
        const StandInGuard guard(mDevice->Context());
        alSourcef(mSource, AL_GAIN, GainOf(volume));
        mVolume = volume;
        return DS_OK;
    }
    HRESULT SetPan(int32_t pan) override {
        if (!Has(DSBCAPS_CTRLPAN))
            return DSERR_CONTROLUNAVAIL;
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
            return DSERR_INVALIDPARAM;
        const StandInGuard guard;
        if (pan != mPan) {
            mPan = pan;
            // A ring takes the pan with the pieces queued from now on.
            if (!Streams())
                Upload();
        }
        return DS_OK;
    }
    HRESULT SetFrequency(uint32_t frequency) override {
        if (!Has(DSBCAPS_CTRLFREQUENCY))
            return DSERR_CONTROLUNAVAIL;
        if (frequency != DSBFREQUENCY_ORIGINAL &&
            (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
            return DSERR_INVALIDPARAM;
        const StandInGuard guard(mDevice->Context());
        mFrequency = frequency;
        const uint32_t rate = frequency ? frequency : mFormat.nSamplesPerSec;
        alSourcef(mSource, AL_PITCH, static_cast<float>(rate) / static_cast<float>(mFormat.nSamplesPerSec));
        return DS_OK;
    }
    HRESULT Stop() override {
        // A ring drops its queue and remembers its position, since it has no paused source to
        // resume, and signals its stop events at once. A static buffer pauses its source and notes
        // where, so Play can resume without a seek.
        const StandInGuard guard;
        if (Streams()) {
            if (mPlaying) {
                mPosition = CurrentPosition();
                Use(mDevice->Context());
                alSourceStop(mSource);
                UnqueueAll();
                mPlaying = false;
                SignalStop();
            }
            return DS_OK;
        }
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
    bool Has(uint32_t control) const { return (mFlags & control) != 0; }
    // A getter of a control the buffer was made with.
    template <class T>
    HRESULT ReadControl(T* out, const T& value, uint32_t control) const {
        if (!out)
            return DSERR_INVALIDPARAM;
        if (!Has(control))
            return DSERR_CONTROLUNAVAIL;
        *out = value;
        return DS_OK;
    }

    // The pointer must fall within [data, data + size], and the length must fit in what is left. A
    // piece ending exactly at the end is accepted.
    bool Within(void* piece, uint32_t bytes) const {
        const uint8_t* start = static_cast<const uint8_t*>(piece);
        return start >= mMemory.data() && start <= mMemory.data() + mMemory.size() &&
               bytes <= static_cast<size_t>(mMemory.data() + mMemory.size() - start);
    }

    // A source that has played to its end has stopped on its own; the buffer then stands at 0.
    void RefreshPlaying() {
        // Rings are skipped because their source can run dry between service passes and Service
        // restarts it, so the source state does not tell whether the ring plays.
        if (!mPlaying || Streams())
            return;
        Use(mDevice->Context());
        ALint state = AL_STOPPED;
        alGetSourcei(mSource, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) {
            mPlaying = false;
            mPosition = 0;
        }
    }

    // The modulo keeps the result below the buffer size: frame 2500 with block 4 and size 8000
    // gives 2000.
    uint32_t CurrentPosition() {
        RefreshPlaying();
        if (!mPlaying)
            return mPosition;
        if (Streams())
            return RingPosition();
        ALint frame = 0;
        alGetSourcei(mSource, AL_SAMPLE_OFFSET, &frame);
        return static_cast<uint32_t>((uint64_t(frame) * mFormat.nBlockAlign) % mMemory.size());
    }

    // Gives the source the buffer's bytes as they now are; a playing source goes on from where
    // it was.
    void Upload() {
        // The source is stopped and its buffer detached before alBufferData replaces the data. The
        // frame read beforehand restores the play point afterwards.
        Use(mDevice->Context());
        RefreshPlaying();
        ALint frame = 0;
        if (mPlaying)
            alGetSourcei(mSource, AL_SAMPLE_OFFSET, &frame);
        alSourceStop(mSource);
        alSourcei(mSource, AL_BUFFER, 0);

        if (Is3D())
            BufferMono();
        else
            BufferStereo();
        alSourcei(mSource, AL_BUFFER, static_cast<ALint>(mAlBuffer));
        if (mPlaying) {
            alSourcei(mSource, AL_SAMPLE_OFFSET, frame);
            alSourcePlay(mSource);
        }
    }

    // The ring from the given position on: the source starts on a fresh queue.
    void StartRing(uint32_t position) {
        // Callers make the device's context current first. Both the queue end and the last
        // position start at the given position, so notifications count from there.
        UnqueueAll();
        mQueueEnd = position;
        mLastPosition = position;
        mQueuedToEnd = false;
        mPlaying = true;
        QueueAhead(position, static_cast<uint32_t>(mMemory.size()));
        if (!mQueued.empty())
            alSourcePlay(mSource);
    }

    void UnqueueAll() {
        // Stopping marks every queued buffer processed, and detaching the buffer unqueues them
        // all. Their names move to mSpare for reuse.
        alSourceStop(mSource);
        alSourcei(mSource, AL_BUFFER, 0);
        for (const Piece& piece : mQueued)
            mSpare.push_back(piece.buffer);
        mQueued.clear();
    }

    // Copies pieces of the ring into the queue until the lead ahead of the play position is
    // covered; without looping, never past the end.
    void QueueAhead(uint32_t now, uint32_t size) {
        // Measures the distance forward from now to the queue end across the wrap: with size 8000,
        // now 7000 and end 1000, it gives 2000.
        auto ahead = [&] { return mQueueEnd >= now ? mQueueEnd - now : size - now + mQueueEnd; };
        uint32_t queuedBytes = 0;
        for (const Piece& piece : mQueued)
            queuedBytes += piece.bytes;
        // For example, with size 8000, pieces of 440 and a lead of 4400, starting at 0 queues ten
        // pieces. A piece is cut at the buffer's end, so a full pass splits into 18 pieces of 440
        // and one of 80. The total queued never exceeds size.
        while (!mQueuedToEnd && (mQueued.empty() || ahead() < mLeadBytes) && queuedBytes < size) {
            const uint32_t bytes = std::min(mPieceBytes, size - mQueueEnd);
            ALuint piece = 0;
            if (mSpare.empty()) {
                alGenBuffers(1, &piece);
            } else {
                piece = mSpare.back();
                mSpare.pop_back();
            }
            Convert(mQueueEnd, bytes, piece);
            alSourceQueueBuffers(mSource, 1, &piece);
            mQueued.push_back({mQueueEnd, bytes, piece});
            queuedBytes += bytes;
            mQueueEnd = (mQueueEnd + bytes) % size;
            // Without looping, the buffer's end is the last thing queued; Service stops the buffer
            // once those pieces have played.
            if (mQueueEnd == 0 && !mLooping)
                mQueuedToEnd = true;
        }
    }

    // Where in the ring the mixer is: the start of the piece it plays plus its offset into it.
    uint32_t RingPosition() {
        // The source's sample offset counts from the first piece still queued, and walking the
        // pieces maps it back to a ring byte. For example, with pieces at 7920 (80 bytes) and 0
        // (440 bytes), an offset of 100 bytes is 20 past the first piece, so the position is 20.
        ALint frame = 0;
        alGetSourcei(mSource, AL_SAMPLE_OFFSET, &frame);
        uint32_t offset = static_cast<uint32_t>(std::max(frame, 0)) * mFormat.nBlockAlign;
        for (const Piece& piece : mQueued) {
            if (offset < piece.bytes)
                return piece.start + offset;
            offset -= piece.bytes;
        }
        return mQueueEnd;
    }

    void SignalStop(std::vector<HANDLE>* later = nullptr) {
        // Acts only when the configuration enables stop notifications. With later given, the
        // events are collected for the caller to signal once the lock is dropped; otherwise they
        // are set at once.
        if (!Config().stopNotifies)
            return;
        for (const DSBPOSITIONNOTIFY& n : mNotifications) {
            if (n.dwOffset != DSBPN_OFFSETSTOP)
                continue;
            if (later)
                later->push_back(n.hEventNotify);
            else
                SetEvent(n.hEventNotify);
        }
    }

    // A piece of a ring in the form the source plays.
    void Convert(uint32_t start, uint32_t bytes, ALuint target) {
        if (Is3D())
            BufferMono(start, bytes, target);
        else
            BufferStereo(start, bytes, target);
    }

    // The stereo copy a 2D buffer plays, with the pan taken off the other side.
    void BufferStereo() { BufferStereo(0, static_cast<uint32_t>(mMemory.size()), mAlBuffer); }
    void BufferStereo(uint32_t start, uint32_t bytes, ALuint target) {
        // Pan is in hundredths of a decibel taken off the far side. Pan 600 leaves the right at
        // full level and scales the left by 10^-0.3 ≈ 0.5; pan -600 does the reverse.
        const float left = mPan > 0 ? std::pow(10.0f, -mPan / 2000.0f) : 1.0f;
        const float right = mPan < 0 ? std::pow(10.0f, mPan / 2000.0f) : 1.0f;
        const uint32_t frames = bytes / mFormat.nBlockAlign;
        std::vector<int16_t> stereo(size_t(frames) * 2);
        const uint32_t bytesPerSample = mFormat.wBitsPerSample / 8;
        for (uint32_t i = 0; i < frames; ++i) {
            const uint8_t* frame0 = mMemory.data() + start + size_t(i) * mFormat.nBlockAlign;
            int32_t sample[2];
            for (uint32_t c = 0; c < 2; ++c) {
                // A mono frame feeds both channels from its one sample. 8-bit unsigned samples are
                // centred and scaled by 256, so 0 becomes -32768 and 255 becomes 32512.
                const uint8_t* at = frame0 + (mFormat.nChannels == 2 ? c : 0) * bytesPerSample;
                sample[c] =
                    bytesPerSample == 1 ? (int32_t(at[0]) - 128) * 256 : int16_t(at[0] | (at[1] << 8));
            }
            stereo[2 * i] = static_cast<int16_t>(mPan > 0 ? std::lround(sample[0] * left) : sample[0]);
            stereo[2 * i + 1] = static_cast<int16_t>(mPan < 0 ? std::lround(sample[1] * right) : sample[1]);
        }
        // The length is in bytes, two per int16 sample.
        alBufferData(target, AL_FORMAT_STEREO16, stereo.data(), static_cast<ALsizei>(stereo.size() * 2),
                     static_cast<ALsizei>(mFormat.nSamplesPerSec));
    }

    void BufferMono() { BufferMono(0, static_cast<uint32_t>(mMemory.size()), mAlBuffer); }
    // CreateSoundBuffer only lets mono formats be 3D, so each block holds exactly one sample.
    void BufferMono(uint32_t start, uint32_t bytes, ALuint target) {
        const uint32_t frames = bytes / mFormat.nBlockAlign;
        std::vector<int16_t> mono(frames);
        for (uint32_t i = 0; i < frames; ++i) {
            const uint8_t* at = mMemory.data() + start + size_t(i) * mFormat.nBlockAlign;
            mono[i] = mFormat.wBitsPerSample == 8 ? int16_t((int32_t(at[0]) - 128) * 256)
                                                  : int16_t(at[0] | (at[1] << 8));
        }
        alBufferData(target, AL_FORMAT_MONO16, mono.data(), static_cast<ALsizei>(mono.size() * 2),
                     static_cast<ALsizei>(mFormat.nSamplesPerSec));
    }

    Device* mDevice;
    uint32_t mFlags;
    WAVEFORMATEX mFormat;
    std::vector<uint8_t> mMemory;
    ALuint mDirectFilter = 0;
    ALuint mSendFilter = 0;
    ALuint mSource = 0;
    ALuint mAlBuffer = 0;
    bool mPlaying = false;
    bool mLooping = false;
    // Where a stopped buffer goes on from, in bytes, and where its source was paused.
    uint32_t mPosition = 0;
    // UINT32_MAX equals no buffer position, so Play always seeks until a Stop has paused the
    // source.
    uint32_t mPausedAt = UINT32_MAX;
    int32_t mVolume = 0;
    int32_t mPan = 0;
    uint32_t mFrequency = 0;

    // A ring: the pieces queued on the source in play order, the AL buffers free for the next
    // ones, where the next piece starts, and where the play position was at the last service.
    struct Piece {
        uint32_t start;
        uint32_t bytes;
        ALuint buffer;
    };
    std::deque<Piece> mQueued;
    std::vector<ALuint> mSpare;
    uint32_t mQueueEnd = 0;
    uint32_t mLastPosition = 0;
    // Set once the piece ending at the buffer's end has been queued without looping; StartRing
    // clears it.
    bool mQueuedToEnd = false;
    // Set in the constructor for rings only, and 0 for static buffers.
    uint32_t mPieceBytes = 0;
    uint32_t mLeadBytes = 0;
    std::vector<DSBPOSITIONNOTIFY> mNotifications;
};

// The position notifications of a ring buffer.
class NotifyObject final : public Counted<IDirectSoundNotify> {
public:
    // Holds a reference to its buffer for as long as it lives; only ring buffers create one.
    explicit NotifyObject(SecondaryBuffer* buffer) : mBuffer(buffer) { mBuffer->AddRef(); }
    ~NotifyObject() override { mBuffer->Release(); }

    HRESULT QueryInterface(const GUID& iid, void** out) override {
        return AnswerAs(IID_IDirectSoundNotify, iid, out);
    }
    HRESULT SetNotificationPositions(uint32_t count, const DSBPOSITIONNOTIFY* positions) override {
        return mBuffer->SetNotifications(count, positions);
    }

private:
    SecondaryBuffer* mBuffer;
};

// The listener of a device. Values read back are the last ones set, deferred or not.
class ListenerObject final : public Counted<IDirectSound3DListener> {
public:
    // Holds the primary buffer, which in turn holds the device, so Dev() stays valid for this
    // object's life.
    explicit ListenerObject(PrimaryBuffer* primary) : mPrimary(primary) { mPrimary->AddRef(); }
    ~ListenerObject() override { mPrimary->Release(); }

    HRESULT QueryInterface(const GUID& iid, void** out) override {
        return AnswerAs(IID_IDirectSound3DListener, iid, out);
    }
    HRESULT GetDistanceFactor(float* factor) override { return ReadValue(factor, State().distanceFactor); }
    HRESULT GetDopplerFactor(float* factor) override { return ReadValue(factor, State().dopplerFactor); }
    HRESULT GetRolloffFactor(float* factor) override { return ReadValue(factor, State().rolloffFactor); }
    HRESULT GetPosition(D3DVECTOR* position) override { return ReadValue(position, State().position); }
    HRESULT SetDistanceFactor(float factor, uint32_t apply) override {
        if (factor <= 0.0f)
            return DSERR_INVALIDPARAM;
        const StandInGuard guard;
        State().distanceFactor = factor;
        // Distances are in units of this many metres: sound travels 343.3 m/s.
        Dev()->Apply(apply, [factor] { alSpeedOfSound(343.3f / factor); });
        return DS_OK;
    }
    HRESULT SetDopplerFactor(float factor, uint32_t apply) override {
        if (factor < 0.0f || factor > 10.0f)
            return DSERR_INVALIDPARAM;
        const StandInGuard guard;
        State().dopplerFactor = factor;
        Dev()->Apply(apply, [factor] { alDopplerFactor(factor); });
        return DS_OK;
    }
    HRESULT SetRolloffFactor(float factor, uint32_t apply) override {
        if (factor < 0.0f || factor > 10.0f)
            return DSERR_INVALIDPARAM;
        const StandInGuard guard;
        State().rolloffFactor = factor;
        Device* device = Dev();
        // Runs through Device::SetRolloff on the 3D sources that exist when the change runs;
        // sources created later read the stored factor in their constructor.
        device->Apply(apply, [device, factor] { device->SetRolloff(factor); });
        return DS_OK;
    }
    HRESULT SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz,
                           uint32_t apply) override {
        const StandInGuard guard;
        float orientation[6];
        ToAl(orientation, fx, fy, fz);
        ToAl(orientation + 3, tx, ty, tz);
        // The six values are owned by the closure, so a deferred change does not read this stack
        // array after the method returns.
        std::vector<float> values(orientation, orientation + 6);
        Dev()->Apply(apply, [values] { alListenerfv(AL_ORIENTATION, values.data()); });
        return DS_OK;
    }
    HRESULT SetPosition(float x, float y, float z, uint32_t apply) override {
        const StandInGuard guard;
        State().position = {x, y, z};
        Dev()->Apply(apply, [x, y, z] { alListener3f(AL_POSITION, x, y, -z); });
        return DS_OK;
    }
    HRESULT SetVelocity(float x, float y, float z, uint32_t apply) override {
        const StandInGuard guard;
        State().velocity = {x, y, z};
        Dev()->Apply(apply, [x, y, z] { alListener3f(AL_VELOCITY, x, y, -z); });
        return DS_OK;
    }
    HRESULT CommitDeferredSettings() override {
        const StandInGuard guard;
        Dev()->Commit();
        return DS_OK;
    }

private:
    Device* Dev() const { return mPrimary->Owner(); }
    // The listener state lives in the device, so every ListenerObject of a device reads and writes
    // the same values.
    Device::Listener& State() const { return Dev()->listener; }

    PrimaryBuffer* mPrimary;
};

// The 3D face of a secondary buffer.
class Buffer3DObject final : public Counted<IDirectSound3DBuffer> {
public:
    // Holds a reference to its buffer; the stored values below are what the getters return.
    explicit Buffer3DObject(SecondaryBuffer* buffer) : mBuffer(buffer) { mBuffer->AddRef(); }
    ~Buffer3DObject() override { mBuffer->Release(); }

    HRESULT QueryInterface(const GUID& iid, void** out) override {
        return AnswerAs(IID_IDirectSound3DBuffer, iid, out);
    }
    HRESULT GetConeAngles(uint32_t* inside, uint32_t* outside) override {
        if (!inside || !outside)
            return DSERR_INVALIDPARAM;
        *inside = mInside;
        *outside = mOutside;
        return DS_OK;
    }
    HRESULT GetConeOutsideVolume(int32_t* volume) override { return ReadValue(volume, mOutsideVolume); }
    HRESULT GetMaxDistance(float* distance) override { return ReadValue(distance, mMax); }
    HRESULT GetMinDistance(float* distance) override { return ReadValue(distance, mMin); }
    HRESULT GetMode(uint32_t* mode) override { return ReadValue(mode, mMode); }
    HRESULT GetPosition(D3DVECTOR* position) override { return ReadValue(position, mPosition); }
    HRESULT GetVelocity(D3DVECTOR* velocity) override { return ReadValue(velocity, mVelocity); }
    HRESULT SetConeAngles(uint32_t inside, uint32_t outside, uint32_t apply) override {
        // Cone angles are in degrees, from 0 to 360 inclusive.
        if (inside > 360 || outside > 360)
            return DSERR_INVALIDPARAM;
        const StandInGuard guard;
        mInside = inside;
        mOutside = outside;
        ApplyToSource(apply, [inside, outside](ALuint source) {
            alSourcef(source, AL_CONE_INNER_ANGLE, float(inside));
            alSourcef(source, AL_CONE_OUTER_ANGLE, float(outside));
        });
        return DS_OK;
    }
    HRESULT SetConeOrientation(float x, float y, float z, uint32_t apply) override {
        const StandInGuard guard;
        ApplyToSource(apply, [x, y, z](ALuint source) { alSource3f(source, AL_DIRECTION, x, y, -z); });
        return DS_OK;
    }
    HRESULT SetConeOutsideVolume(int32_t volume, uint32_t apply) override {
        if (!IsVolume(volume))
            return DSERR_INVALIDPARAM;
        const StandInGuard guard;
        mOutsideVolume = volume;
        const float gain = GainOf(volume);
        ApplyToSource(apply, [gain](ALuint source) { alSourcef(source, AL_CONE_OUTER_GAIN, gain); });
        return DS_OK;
    }
    HRESULT SetMaxDistance(float distance, uint32_t apply) override {
        // Writing the test as !(distance > 0) also refuses NaN.
        if (!(distance > 0.0f))
            return DSERR_INVALIDPARAM;
        const StandInGuard guard;
        mMax = distance;
        ApplyToSource(apply, [distance](ALuint source) { alSourcef(source, AL_MAX_DISTANCE, distance); });
        return DS_OK;
    }
    HRESULT SetMinDistance(float distance, uint32_t apply) override {
        if (!(distance > 0.0f))
            return DSERR_INVALIDPARAM;
        const StandInGuard guard;
        mMin = distance;
        ApplyToSource(apply,
                      [distance](ALuint source) { alSourcef(source, AL_REFERENCE_DISTANCE, distance); });
        return DS_OK;
    }
    HRESULT SetMode(uint32_t mode, uint32_t apply) override {
        if (mode > DS3DMODE_DISABLE)
            return DSERR_INVALIDPARAM;
        const StandInGuard guard;
        mMode = mode;
        const D3DVECTOR position = mPosition;
        // The position is captured at call time. Only DS3DMODE_NORMAL is world-relative. Every
        // other accepted mode is listener-relative, and DISABLE also moves the source onto the
        // listener.
        ApplyToSource(apply, [mode, position](ALuint source) {
            // Disabled: heard at the listener's head, without distance.
            alSourcei(source, AL_SOURCE_RELATIVE, mode == DS3DMODE_NORMAL ? AL_FALSE : AL_TRUE);
            if (mode == DS3DMODE_DISABLE)
                alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
            else
                alSource3f(source, AL_POSITION, position.x, position.y, -position.z);
        });
        return DS_OK;
    }
    HRESULT SetPosition(float x, float y, float z, uint32_t apply) override {
        const StandInGuard guard;
        mPosition = {x, y, z};
        // While disabled, a new position is stored but not sent, so the source stays on the
        // listener; SetMode sends the stored position again.
        if (mMode != DS3DMODE_DISABLE)
            ApplyToSource(apply, [x, y, z](ALuint source) { alSource3f(source, AL_POSITION, x, y, -z); });
        return DS_OK;
    }
    HRESULT SetVelocity(float x, float y, float z, uint32_t apply) override {
        const StandInGuard guard;
        mVelocity = {x, y, z};
        ApplyToSource(apply, [x, y, z](ALuint source) { alSource3f(source, AL_VELOCITY, x, y, -z); });
        return DS_OK;
    }

private:
    Device* Dev() const { return mBuffer->Owner(); }
    // Applies the change to the buffer's source now, or at the next commit when deferred.
    template <class Change>
    void ApplyToSource(uint32_t apply, Change change) {
        const ALuint source = mBuffer->Source();
        Dev()->Apply(apply, [source, change] { change(source); });
    }

    SecondaryBuffer* mBuffer;
    uint32_t mInside = 360;
    uint32_t mOutside = 360;
    int32_t mOutsideVolume = 0;
    // These defaults match the reference and maximum distances set in the SecondaryBuffer
    // constructor.
    float mMin = 1.0f;
    float mMax = 1.0e9f;
    uint32_t mMode = DS3DMODE_NORMAL;
    D3DVECTOR mPosition;
    D3DVECTOR mVelocity;
};

// The property sets of a 3D buffer: the EAX 2.0 listener environment and buffer values as the
// configured card supports them; the voice manager never.
class PropertySetObject final : public Counted<IKsPropertySet> {
public:
    explicit PropertySetObject(SecondaryBuffer* buffer) : mBuffer(buffer) { mBuffer->AddRef(); }
    ~PropertySetObject() override { mBuffer->Release(); }

    HRESULT QueryInterface(const GUID& iid, void** out) override {
        return AnswerAs(IID_IKsPropertySet, iid, out);
    }
    // The deferred bit is masked out before the check, so deferred and immediate ids answer alike.
    HRESULT QuerySupport(const GUID& set, uint32_t id, uint32_t* support) override {
        if (!support)
            return DSERR_INVALIDPARAM;
        *support = Supported(set, id & ~DSPROPERTY_EAXBUFFER_DEFERRED)
                       ? KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET
                       : 0;
        return *support ? DS_OK : DSERR_UNSUPPORTED;
    }
    // Values go out as four raw bytes, with integers and floats copied bit for bit rather than
    // converted. The listener set answers with the current environment number.
    HRESULT Get(const GUID& set, uint32_t id, void*, uint32_t, void* data, uint32_t dataBytes,
                uint32_t* returned) override {
        id &= ~DSPROPERTY_EAXBUFFER_DEFERRED;
        if (!Supported(set, id) || !data)
            return DSERR_UNSUPPORTED;
        const StandInGuard guard;
        const SecondaryBuffer::EaxValues& eax = mBuffer->eax;
        uint32_t value = 0;
        if (set == DSPROPSETID_EAX20_ListenerProperties)
            value = mBuffer->Owner()->Environment();
        else if (!ValueOf(id, eax, value))
            return DSERR_UNSUPPORTED;
        if (dataBytes < 4)
            return DSERR_INVALIDPARAM;
        std::memcpy(data, &value, 4);
        if (returned)
            *returned = 4;
        return DS_OK;
    }
    HRESULT Set(const GUID& set, uint32_t id, void*, uint32_t, void* data, uint32_t dataBytes) override {
        // The four bytes are read both as an integer and as a float, and each id takes the form
        // its field needs. A deferred buffer value is only stored; the next immediate Set applies
        // every stored value through ApplyEax. The environment applies at once, with or without
        // the bit.
        const bool deferred = (id & DSPROPERTY_EAXBUFFER_DEFERRED) != 0;
        id &= ~DSPROPERTY_EAXBUFFER_DEFERRED;
        if (!Supported(set, id))
            return DSERR_UNSUPPORTED;
        if (!data || dataBytes < 4)
            return DSERR_INVALIDPARAM;
        const StandInGuard guard;
        uint32_t raw = 0;
        std::memcpy(&raw, data, 4);
        if (set == DSPROPSETID_EAX20_ListenerProperties)
            return mBuffer->Owner()->SetEnvironment(raw) ? DS_OK : DSERR_INVALIDPARAM;
        int32_t whole = 0;
        float ratio = 0.0f;
        std::memcpy(&whole, data, 4);
        std::memcpy(&ratio, data, 4);
        SecondaryBuffer::EaxValues& eax = mBuffer->eax;
        switch (id) {
        case DSPROPERTY_EAXBUFFER_ROOM:
            eax.room = whole;
            break;
        case DSPROPERTY_EAXBUFFER_OBSTRUCTION:
            eax.obstruction = whole;
            break;
        case DSPROPERTY_EAXBUFFER_OBSTRUCTIONLFRATIO:
            eax.obstructionLF = ratio;
            break;
        case DSPROPERTY_EAXBUFFER_OCCLUSION:
            eax.occlusion = whole;
            break;
        case DSPROPERTY_EAXBUFFER_OCCLUSIONLFRATIO:
            eax.occlusionLF = ratio;
            break;
        case DSPROPERTY_EAXBUFFER_OCCLUSIONROOMRATIO:
            eax.occlusionRoom = ratio;
            break;
        default:
            return DSERR_UNSUPPORTED;
        }
        if (!deferred)
            mBuffer->ApplyEax();
        return DS_OK;
    }

private:
    // EaxSupport::None refuses both sets, and any other level gets the environment. Only Eax2 adds
    // the buffer values: ALLPARAMETERS plus the id range from room to occlusion room ratio.
    bool Supported(const GUID& set, uint32_t id) const {
        const EaxSupport eax = mBuffer->Owner()->Eax();
        if (set == DSPROPSETID_EAX20_ListenerProperties)
            return eax != EaxSupport::None && id == DSPROPERTY_EAXLISTENER_ENVIRONMENT;
        if (set == DSPROPSETID_EAX20_BufferProperties)
            return eax == EaxSupport::Eax2 &&
                   (id == DSPROPERTY_EAXBUFFER_ALLPARAMETERS ||
                    (id >= DSPROPERTY_EAXBUFFER_ROOM && id <= DSPROPERTY_EAXBUFFER_OCCLUSIONROOMRATIO));
        return false;
    }
    static bool ValueOf(uint32_t id, const SecondaryBuffer::EaxValues& eax, uint32_t& value) {
        switch (id) {
        case DSPROPERTY_EAXBUFFER_ROOM:
            std::memcpy(&value, &eax.room, 4);
            return true;
        case DSPROPERTY_EAXBUFFER_OBSTRUCTION:
            std::memcpy(&value, &eax.obstruction, 4);
            return true;
        case DSPROPERTY_EAXBUFFER_OBSTRUCTIONLFRATIO:
            std::memcpy(&value, &eax.obstructionLF, 4);
            return true;
        case DSPROPERTY_EAXBUFFER_OCCLUSION:
            std::memcpy(&value, &eax.occlusion, 4);
            return true;
        case DSPROPERTY_EAXBUFFER_OCCLUSIONLFRATIO:
            std::memcpy(&value, &eax.occlusionLF, 4);
            return true;
        case DSPROPERTY_EAXBUFFER_OCCLUSIONROOMRATIO:
            std::memcpy(&value, &eax.occlusionRoom, 4);
            return true;
        default:
            return false;
        }
    }

    SecondaryBuffer* mBuffer;
};

HRESULT PrimaryBuffer::QueryInterface(const GUID& iid, void** out) {
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    // Each listener request creates a new ListenerObject with its initial reference; all of them
    // share the device's listener state.
    if (iid == IID_IDirectSound3DListener) {
        const StandInGuard guard;
        *out = static_cast<IDirectSound3DListener*>(new ListenerObject(this));
        return DS_OK;
    }
    if (!(iid == IID_IDirectSoundBuffer))
        return DSERR_NOINTERFACE;
    AddRef();
    *out = static_cast<IDirectSoundBuffer*>(this);
    return DS_OK;
}

// The extra interfaces exist only for buffers made for them: 3D for CTRL3D buffers, notify for
// rings, and the property set for 3D buffers on a device with EAX. Each request creates a new
// object.
HRESULT SecondaryBuffer::QueryInterface(const GUID& iid, void** out) {
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    const StandInGuard guard;
    if (iid == IID_IDirectSoundBuffer) {
        AddRef();
        *out = static_cast<IDirectSoundBuffer*>(this);
        return DS_OK;
    }
    if (iid == IID_IDirectSound3DBuffer && Is3D()) {
        *out = static_cast<IDirectSound3DBuffer*>(new Buffer3DObject(this));
        return DS_OK;
    }
    if (iid == IID_IDirectSoundNotify && Streams()) {
        *out = static_cast<IDirectSoundNotify*>(new NotifyObject(this));
        return DS_OK;
    }
    if (iid == IID_IKsPropertySet && Is3D() && mDevice->Eax() != EaxSupport::None) {
        *out = static_cast<IKsPropertySet*>(new PropertySetObject(this));
        return DS_OK;
    }
    return DSERR_NOINTERFACE;
}

// Runs with the global lock held. Each Service makes the device's context current before its AL
// calls.
void Device::ServiceStreams(std::vector<HANDLE>& reached) {
    for (SecondaryBuffer* ring : streamers)
        ring->Service(reached);
}

void Device::StartWatcher() {
    if (mWatcher.joinable())
        return;
    mWatcher = std::thread([this] {
        std::unique_lock<std::mutex> wake(mWatcherLock);
        // wait_for with a predicate returns true only once stopped, so the loop runs a service
        // pass about every 5 ms until StopWatcher.
        while (!mWatcherWake.wait_for(wake, std::chrono::milliseconds(5), [this] { return mWatcherStop; })) {
            std::vector<HANDLE> reached;
            {
                // Never blocks on the stand-in's lock: the device may be going away under it.
                std::unique_lock<std::recursive_mutex> guard(StandInLock(), std::try_to_lock);
                if (!guard.owns_lock())
                    continue;
                ServiceStreams(reached);
            }
            // Events are set after the global lock is released.
            for (HANDLE event : reached)
                SetEvent(event);
        }
    });
}

// Runs through Apply or Commit, which make this device's context current first.
void Device::SetRolloff(float factor) {
    for (SecondaryBuffer* source : sources3D)
        alSourcef(source->Source(), AL_ROLLOFF_FACTOR, factor);
}

// An out-of-range number returns false and changes nothing. The slot and effect are created on
// first use, and the existing 3D sources connect their sends then; later 3D sources connect in
// their constructors. The result reports any AL error raised along the way.
bool Device::SetEnvironment(uint32_t environment) {
    static const EFXEAXREVERBPROPERTIES kPresets[EAX_ENVIRONMENT_COUNT] = {
        EFX_REVERB_PRESET_GENERIC,    EFX_REVERB_PRESET_PADDEDCELL,    EFX_REVERB_PRESET_ROOM,
        EFX_REVERB_PRESET_BATHROOM,   EFX_REVERB_PRESET_LIVINGROOM,    EFX_REVERB_PRESET_STONEROOM,
        EFX_REVERB_PRESET_AUDITORIUM, EFX_REVERB_PRESET_CONCERTHALL,   EFX_REVERB_PRESET_CAVE,
        EFX_REVERB_PRESET_ARENA,      EFX_REVERB_PRESET_HANGAR,        EFX_REVERB_PRESET_CARPETEDHALLWAY,
        EFX_REVERB_PRESET_HALLWAY,    EFX_REVERB_PRESET_STONECORRIDOR, EFX_REVERB_PRESET_ALLEY,
        EFX_REVERB_PRESET_FOREST,     EFX_REVERB_PRESET_CITY,          EFX_REVERB_PRESET_MOUNTAINS,
        EFX_REVERB_PRESET_QUARRY,     EFX_REVERB_PRESET_PLAIN,         EFX_REVERB_PRESET_PARKINGLOT,
        EFX_REVERB_PRESET_SEWERPIPE,  EFX_REVERB_PRESET_UNDERWATER,    EFX_REVERB_PRESET_DRUGGED,
        EFX_REVERB_PRESET_DIZZY,      EFX_REVERB_PRESET_PSYCHOTIC,
    };
    if (environment >= EAX_ENVIRONMENT_COUNT)
        return false;
    Use(mContext);
    if (!mSlot) {
        alGenAuxiliaryEffectSlots(1, &mSlot);
        alGenEffects(1, &mEffect);
        alEffecti(mEffect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
        for (SecondaryBuffer* source : sources3D)
            source->ConnectSend();
    }
    const EFXEAXREVERBPROPERTIES& p = kPresets[environment];
    alEffectf(mEffect, AL_EAXREVERB_DENSITY, p.flDensity);
    alEffectf(mEffect, AL_EAXREVERB_DIFFUSION, p.flDiffusion);
    alEffectf(mEffect, AL_EAXREVERB_GAIN, p.flGain);
    alEffectf(mEffect, AL_EAXREVERB_GAINHF, p.flGainHF);
    alEffectf(mEffect, AL_EAXREVERB_GAINLF, p.flGainLF);
    alEffectf(mEffect, AL_EAXREVERB_DECAY_TIME, p.flDecayTime);
    alEffectf(mEffect, AL_EAXREVERB_DECAY_HFRATIO, p.flDecayHFRatio);
    alEffectf(mEffect, AL_EAXREVERB_DECAY_LFRATIO, p.flDecayLFRatio);
    alEffectf(mEffect, AL_EAXREVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
    alEffectf(mEffect, AL_EAXREVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
    alEffectfv(mEffect, AL_EAXREVERB_REFLECTIONS_PAN, p.flReflectionsPan);
    alEffectf(mEffect, AL_EAXREVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
    alEffectf(mEffect, AL_EAXREVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
    alEffectfv(mEffect, AL_EAXREVERB_LATE_REVERB_PAN, p.flLateReverbPan);
    alEffectf(mEffect, AL_EAXREVERB_ECHO_TIME, p.flEchoTime);
    alEffectf(mEffect, AL_EAXREVERB_ECHO_DEPTH, p.flEchoDepth);
    alEffectf(mEffect, AL_EAXREVERB_MODULATION_TIME, p.flModulationTime);
    alEffectf(mEffect, AL_EAXREVERB_MODULATION_DEPTH, p.flModulationDepth);
    alEffectf(mEffect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
    alEffectf(mEffect, AL_EAXREVERB_HFREFERENCE, p.flHFReference);
    alEffectf(mEffect, AL_EAXREVERB_LFREFERENCE, p.flLFReference);
    alEffectf(mEffect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
    alEffecti(mEffect, AL_EAXREVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
    alAuxiliaryEffectSloti(mSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(mEffect));
    mEnvironment = environment;
    return alGetError() == AL_NO_ERROR;
}

// Largest secondary buffer: 16 MB of sound, far more than any sound of the game.
constexpr uint32_t kMaxBufferBytes = 16u << 20;

// Checks the arguments first, then the cooperative level, then the buffer kind. A second primary
// request returns the same object with another reference.
HRESULT Device::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out, IUnknown* outer) {
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (!desc || desc->dwSize != DSBUFFERDESC::kSize || outer)
        return DSERR_INVALIDPARAM;
    const StandInGuard guard;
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
    // A 3D buffer is mono and has no pan: its place gives its sides.
    if ((desc->dwFlags & DSBCAPS_CTRL3D) &&
        (desc->lpwfxFormat->nChannels != 1 || (desc->dwFlags & DSBCAPS_CTRLPAN)))
        return DSERR_INVALIDPARAM;
    // At least one block and at most kMaxBufferBytes (16 << 20 = 16777216 bytes).
    if (desc->dwBufferBytes < desc->lpwfxFormat->nBlockAlign || desc->dwBufferBytes > kMaxBufferBytes)
        return DSERR_INVALIDPARAM;
    Use(mContext);
    // Clears any earlier AL error, so Ready sees only the errors from the constructor.
    alGetError();
    auto* buffer = new SecondaryBuffer(this, *desc);
    if (!buffer->Ready()) {
        // Release runs the destructor, which deletes whatever AL objects were made.
        buffer->Release();
        return DSERR_OUTOFMEMORY;
    }
    *out = buffer;
    return DS_OK;
}

} // namespace

// A single process-wide configuration, read by device creation, enumeration, stop notifications
// and loopback rendering; ResetConfig restores its defaults.
StandInConfig& Config() {
    static StandInConfig config;
    return config;
}

void ResetConfig() {
    Config() = StandInConfig();
}

// Returns an empty vector for any device that is not a loopback device made here. Otherwise it
// returns interleaved stereo 16-bit, two samples per frame. For example, at a mix rate of 44100
// the steps are 441 frames, so 1000 frames render as 441, 441 and 118.
std::vector<int16_t> RenderLoopback(IDirectSound* device, uint32_t frames) {
    auto* ours = dynamic_cast<Device*>(device);
    if (!ours || !ours->IsLoopback())
        return {};
    std::vector<int16_t> samples(size_t(frames) * 2);
    // In steps of 10 ms, so that rings are refilled and notifications raised as a card would.
    const uint32_t step = std::max<uint32_t>(1, Config().mixRate / 100);
    const uint32_t handshake = Config().notificationHandshakeMs;
    for (uint32_t done = 0; done < frames;) {
        const uint32_t now = std::min(step, frames - done);
        std::vector<HANDLE> reached;
        {
            const StandInGuard guard(ours->Context());
            // Servicing before the render queues what the mix needs; servicing after it collects
            // the notifications for positions the render passed.
            ours->ServiceStreams(reached);
            alcRenderSamplesSOFT(ours->AlDevice(), samples.data() + size_t(done) * 2,
                                 static_cast<ALCsizei>(now));
            ours->ServiceStreams(reached);
        }
        // Without the stand-in's lock: the notified thread needs it for its refill.
        for (HANDLE event : reached) {
            // With a handshake time configured, each event goes to SignalAndAwaitNextWait with
            // that time in milliseconds instead of a plain SetEvent.
            if (handshake)
                SignalAndAwaitNextWait(event, handshake);
            else
                SetEvent(event);
        }
        done += now;
    }
    return samples;
}

int32_t LiveObjectCount() {
    return gLiveObjects;
}

} // namespace qvdirectsound

// A null guid opens OpenAL's default device unless the configuration makes that fail. A given guid
// must match an enumerated entry, whose OpenAL name and maximum rate are used. Loopback ignores
// the name.
HRESULT DirectSoundCreate(const GUID* guid, IDirectSound** out, IUnknown* outer) {
    using namespace qvdirectsound;
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer)
        return DSERR_INVALIDPARAM;
    const StandInGuard guard;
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
    // Key and value pairs closed by 0. Loopback must state its channel layout and sample type. The
    // tail turns off the limiter and HRTF and allows one auxiliary send per source, the one
    // ConnectSend uses.
    std::vector<ALCint> attributes = {ALC_FREQUENCY, static_cast<ALCint>(config.mixRate)};
    if (config.loopback) {
        attributes.insert(attributes.end(),
                          {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT});
    }
    // Levels pass unchanged: a card's mixer only clips.
    attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, ALC_HRTF_SOFT, ALC_FALSE,
                                         ALC_MAX_AUXILIARY_SENDS, 1, 0});
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context) {
        alcCloseDevice(device);
        return DSERR_NODRIVER;
    }
    *out = new Device(device, context, config.loopback, maxRate, config.eax);
    return DS_OK;
}

HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context) {
    using namespace qvdirectsound;
    // The device list is gathered under the lock, but the callback runs without it. The default
    // device comes first with a null GUID, and a false return from the callback ends the walk.
    if (!callback)
        return DSERR_INVALIDPARAM;
    std::vector<Entry> devices;
    {
        const StandInGuard guard;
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
