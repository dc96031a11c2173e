#pragma once

#include <cstdint>

#include "platform/directsound/Event.h"
#include "platform/directx/DirectDraw.h"

namespace qvplatform {
class Window;
}

// The DirectSound interfaces of the stand-in, with the records, flags and result codes the sound
// component uses. Objects count references as the DirectDraw stand-in's do (IUnknown, GUID and
// HRESULT are shared with it). Buffers play through OpenAL Soft.

// Result codes (facility 0x878 for DirectSound's own).
constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DSERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DSERR_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000Au);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);

// Cooperative levels.
constexpr uint32_t DSSCL_NORMAL = 1;
constexpr uint32_t DSSCL_PRIORITY = 2;
constexpr uint32_t DSSCL_EXCLUSIVE = 3;
constexpr uint32_t DSSCL_WRITEPRIMARY = 4;

// Buffer-description flags.
constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr uint32_t DSBCAPS_STATIC = 0x2;
constexpr uint32_t DSBCAPS_LOCHARDWARE = 0x4;
constexpr uint32_t DSBCAPS_LOCSOFTWARE = 0x8;
constexpr uint32_t DSBCAPS_CTRL3D = 0x10;
constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr uint32_t DSBCAPS_CTRLPAN = 0x40;
constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x80;
constexpr uint32_t DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;
constexpr uint32_t DSBCAPS_GLOBALFOCUS = 0x8000;
constexpr uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x10000;
constexpr uint32_t DSBCAPS_MUTE3DATMAXDISTANCE = 0x20000;

constexpr uint32_t DSBPLAY_LOOPING = 0x1;
constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
constexpr uint32_t DSBSTATUS_BUFFERLOST = 0x2;
constexpr uint32_t DSBSTATUS_LOOPING = 0x4;
constexpr uint32_t DSBLOCK_FROMWRITECURSOR = 0x1;
constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x2;
// The notification offset that stands for "the buffer has stopped".
constexpr uint32_t DSBPN_OFFSETSTOP = 0xFFFFFFFFu;

constexpr int32_t DSBVOLUME_MIN = -10000;
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr int32_t DSBPAN_LEFT = -10000;
constexpr int32_t DSBPAN_RIGHT = 10000;
constexpr uint32_t DSBFREQUENCY_ORIGINAL = 0;
constexpr uint32_t DSBFREQUENCY_MIN = 100;
constexpr uint32_t DSBFREQUENCY_MAX = 100000;

constexpr uint16_t WAVE_FORMAT_PCM = 1;

// The interface identifiers of the stand-in (its own values).
extern const GUID IID_IDirectSound;
extern const GUID IID_IDirectSoundBuffer;
extern const GUID IID_IDirectSound3DListener;
extern const GUID IID_IDirectSound3DBuffer;
extern const GUID IID_IKsPropertySet;
extern const GUID IID_IDirectSoundNotify;

// The EAX 2.0 and voice-manager property sets, with their published identifiers.
extern const GUID DSPROPSETID_EAX20_ListenerProperties;
extern const GUID DSPROPSETID_EAX20_BufferProperties;
extern const GUID DSPROPSETID_VoiceManager;
constexpr uint32_t DSPROPERTY_EAXLISTENER_ENVIRONMENT = 11;
constexpr uint32_t DSPROPERTY_EAXBUFFER_ALLPARAMETERS = 1;
constexpr uint32_t DSPROPERTY_EAXBUFFER_ROOM = 4;
constexpr uint32_t DSPROPERTY_EAXBUFFER_OBSTRUCTION = 7;
constexpr uint32_t DSPROPERTY_EAXBUFFER_OBSTRUCTIONLFRATIO = 8;
constexpr uint32_t DSPROPERTY_EAXBUFFER_OCCLUSION = 9;
constexpr uint32_t DSPROPERTY_EAXBUFFER_OCCLUSIONLFRATIO = 10;
constexpr uint32_t DSPROPERTY_EAXBUFFER_OCCLUSIONROOMRATIO = 11;
// Added to a property id: the value waits for the next immediate setting.
constexpr uint32_t DSPROPERTY_EAXBUFFER_DEFERRED = 0x80000000u;
constexpr uint32_t DSPROPERTY_VMANAGER_MODE = 0;
constexpr uint32_t KSPROPERTY_SUPPORT_GET = 1;
constexpr uint32_t KSPROPERTY_SUPPORT_SET = 2;
// EAX environments 0 (generic) to 25 (psychotic).
constexpr uint32_t EAX_ENVIRONMENT_STONEROOM = 5;
constexpr uint32_t EAX_ENVIRONMENT_COUNT = 26;

constexpr uint32_t DS3D_IMMEDIATE = 0;
constexpr uint32_t DS3D_DEFERRED = 1;
constexpr uint32_t DS3DMODE_NORMAL = 0;
constexpr uint32_t DS3DMODE_HEADRELATIVE = 1;
constexpr uint32_t DS3DMODE_DISABLE = 2;

struct D3DVECTOR {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The wave format. Only PCM with one or two channels of 8 or 16 bits plays.
struct WAVEFORMATEX {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
};

// The buffer description. Its size field reads 20, the record's size in the 32-bit layout the
// component was written for; the stand-in refuses another value.
struct DSBUFFERDESC {
    static constexpr uint32_t kSize = 20;
    uint32_t dwSize = 0;
    uint32_t dwFlags = 0;
    uint32_t dwBufferBytes = 0;
    uint32_t dwReserved = 0;
    const WAVEFORMATEX* lpwfxFormat = nullptr;
};

// The device capabilities, as far as the component reads them; size 96 as in the 32-bit layout.
struct DSCAPS {
    static constexpr uint32_t kSize = 96;
    uint32_t dwSize = 0;
    uint32_t dwFlags = 0;
    uint32_t dwMinSecondarySampleRate = 0;
    uint32_t dwMaxSecondarySampleRate = 0;
    uint32_t dwMaxHwMixingAllBuffers = 0;
    uint32_t dwFreeHwMixingAllBuffers = 0;
};

class IDirectSoundBuffer : public IUnknown {
public:
    // Bytes from the start of the buffer: where playback is, and where it is safe to write.
    virtual HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
    virtual HRESULT GetFormat(WAVEFORMATEX* format, uint32_t size, uint32_t* written) = 0;
    virtual HRESULT GetVolume(int32_t* volume) = 0;
    virtual HRESULT GetPan(int32_t* pan) = 0;
    virtual HRESULT GetFrequency(uint32_t* frequency) = 0;
    virtual HRESULT GetStatus(uint32_t* status) = 0;
    // A region that runs past the end of the buffer comes back in two pieces, the second from
    // the start of the buffer.
    virtual HRESULT Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                         uint32_t* secondBytes, uint32_t flags) = 0;
    virtual HRESULT Play(uint32_t reserved, uint32_t priority, uint32_t flags) = 0;
    virtual HRESULT SetCurrentPosition(uint32_t position) = 0;
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    // Hundredths of a decibel, -10000 (silence) to 0.
    virtual HRESULT SetVolume(int32_t volume) = 0;
    // Hundredths of a decibel taken off the other side: -10000 left only, 10000 right only.
    virtual HRESULT SetPan(int32_t pan) = 0;
    virtual HRESULT SetFrequency(uint32_t frequency) = 0;
    // Stopping keeps the position; the next Play goes on from there.
    virtual HRESULT Stop() = 0;
    virtual HRESULT Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes) = 0;
};

// The listener of a device, reached from the primary buffer. Left-handed like the card's: x to
// the right, y up, z ahead. Deferred settings wait for CommitDeferredSettings.
class IDirectSound3DListener : public IUnknown {
public:
    virtual HRESULT GetDistanceFactor(float* factor) = 0;
    virtual HRESULT GetDopplerFactor(float* factor) = 0;
    virtual HRESULT GetRolloffFactor(float* factor) = 0;
    virtual HRESULT GetPosition(D3DVECTOR* position) = 0;
    virtual HRESULT SetDistanceFactor(float factor, uint32_t apply) = 0;
    virtual HRESULT SetDopplerFactor(float factor, uint32_t apply) = 0;
    virtual HRESULT SetRolloffFactor(float factor, uint32_t apply) = 0;
    virtual HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY,
                                   float topZ, uint32_t apply) = 0;
    virtual HRESULT SetPosition(float x, float y, float z, uint32_t apply) = 0;
    virtual HRESULT SetVelocity(float x, float y, float z, uint32_t apply) = 0;
    virtual HRESULT CommitDeferredSettings() = 0;
};

// The 3D face of a buffer made with DSBCAPS_CTRL3D (mono only). Volumes in hundredths of a
// decibel; angles in degrees.
class IDirectSound3DBuffer : public IUnknown {
public:
    virtual HRESULT GetConeAngles(uint32_t* inside, uint32_t* outside) = 0;
    virtual HRESULT GetConeOutsideVolume(int32_t* volume) = 0;
    virtual HRESULT GetMaxDistance(float* distance) = 0;
    virtual HRESULT GetMinDistance(float* distance) = 0;
    virtual HRESULT GetMode(uint32_t* mode) = 0;
    virtual HRESULT GetPosition(D3DVECTOR* position) = 0;
    virtual HRESULT GetVelocity(D3DVECTOR* velocity) = 0;
    virtual HRESULT SetConeAngles(uint32_t inside, uint32_t outside, uint32_t apply) = 0;
    virtual HRESULT SetConeOrientation(float x, float y, float z, uint32_t apply) = 0;
    virtual HRESULT SetConeOutsideVolume(int32_t volume, uint32_t apply) = 0;
    virtual HRESULT SetMaxDistance(float distance, uint32_t apply) = 0;
    virtual HRESULT SetMinDistance(float distance, uint32_t apply) = 0;
    virtual HRESULT SetMode(uint32_t mode, uint32_t apply) = 0;
    virtual HRESULT SetPosition(float x, float y, float z, uint32_t apply) = 0;
    virtual HRESULT SetVelocity(float x, float y, float z, uint32_t apply) = 0;
};

// Property sets of a 3D buffer: the EAX listener and buffer properties (on OpenAL Soft's EFX
// reverb) and the voice manager, which the stand-in does not offer.
class IKsPropertySet : public IUnknown {
public:
    virtual HRESULT Get(const GUID& set, uint32_t id, void* instance, uint32_t instanceBytes, void* data,
                        uint32_t dataBytes, uint32_t* returned) = 0;
    virtual HRESULT Set(const GUID& set, uint32_t id, void* instance, uint32_t instanceBytes, void* data,
                        uint32_t dataBytes) = 0;
    virtual HRESULT QuerySupport(const GUID& set, uint32_t id, uint32_t* support) = 0;
};

// Where a buffer's play position signals an event.
struct DSBPOSITIONNOTIFY {
    uint32_t dwOffset = 0;
    HANDLE hEventNotify = nullptr;
};

// The position notifications of a buffer made with DSBCAPS_CTRLPOSITIONNOTIFY. Such a buffer
// plays as a ring that the caller refills while it plays: the bytes between the play and the
// write position are already on their way to the mixer. An event is signalled when the play
// position reaches its offset, and the DSBPN_OFFSETSTOP events when the buffer stops. Positions
// can only be set while the buffer is stopped.
class IDirectSoundNotify : public IUnknown {
public:
    virtual HRESULT SetNotificationPositions(uint32_t count, const DSBPOSITIONNOTIFY* positions) = 0;
};

class IDirectSound : public IUnknown {
public:
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out,
                                      IUnknown* outer) = 0;
    virtual HRESULT GetCaps(DSCAPS* caps) = 0;
    virtual HRESULT SetCooperativeLevel(qvplatform::Window* window, uint32_t level) = 0;
};

// Releases the object, if any, and forgets it.
template <class Interface>
void ReleaseInterface(Interface*& object) {
    if (object)
        object->Release();
    object = nullptr;
}

// Called once for the primary sound driver (null GUID) and once per device; false stops.
using LPDSENUMCALLBACKA = bool (*)(GUID* guid, const char* description, const char* module, void* context);

// A null GUID opens the default device.
HRESULT DirectSoundCreate(const GUID* guid, IDirectSound** out, IUnknown* outer);
HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context);
