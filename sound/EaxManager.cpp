/*
 * Holds the DirectSound 3D listener of the primary buffer and, when the card offers them, its EAX
 * 2.0 listener properties. Init must come first. It takes the listener, then creates a tiny static
 * 3D buffer only to query the card's property set, enables the automatic voice manager and checks
 * for EAX support. It keeps the buffer and property set only when the listener environment can be
 * both read and written. Every listener setter passes the stored apply mode, so in deferred mode
 * changes wait for Commit. Positions, velocities and orientations go through the optional axis
 * conversion on the way in and out.
 */
#include "sound/EaxManager.h"

#include "foundation/LogStream.h"
#include "sound/Sound3D.h"

namespace {

// A property counts as usable only when both bits are present, so a property that can only be read
// or only be written fails the test.
constexpr uint32_t kGetAndSet = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
constexpr uint32_t kVoiceManagerAutomatic = 1;

} // namespace

EaxManager::~EaxManager() {
    ReleaseInterface(propertySet);
    ReleaseInterface(probeBuffer);
    ReleaseInterface(listener);
}

bool EaxManager::Init(IDirectSoundBuffer* primary, IDirectSound* device, uint32_t mode) {
    // Without a listener nothing else here works, so only this failure makes Init return false. A
    // card without EAX still returns true.
    if (!primary || !device ||
        FAILED(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)))) {
        listener = nullptr;
        return false;
    }
    applyMode = mode;

    // A small 3D buffer, made only to reach the card's property sets.
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 8000;
    format.nAvgBytesPerSec = 8000;
    format.nBlockAlign = 1;
    format.wBitsPerSample = 8;
    DSBUFFERDESC desc;
    desc.dwSize = DSBUFFERDESC::kSize;
    desc.dwFlags = DSBCAPS_CTRL3D | DSBCAPS_STATIC;
    // Eight bytes of 8 kHz mono 8-bit sound: the buffer is never filled or played here.
    desc.dwBufferBytes = 8;
    desc.lpwfxFormat = &format;
    if (FAILED(device->CreateSoundBuffer(&desc, &probeBuffer, nullptr)))
        probeBuffer = nullptr;
    if (probeBuffer &&
        FAILED(probeBuffer->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&propertySet)))) {
        propertySet = nullptr;
        ReleaseInterface(probeBuffer);
    }
    bool voiceManager = false;
    bool eax2 = false;
    if (propertySet) {
        uint32_t automatic = kVoiceManagerAutomatic;
        // The voice manager result is only logged; nothing else depends on it.
        voiceManager = SUCCEEDED(propertySet->Set(DSPROPSETID_VoiceManager, DSPROPERTY_VMANAGER_MODE, nullptr,
                                                  0, &automatic, sizeof automatic));
        uint32_t support = 0;
        if (FAILED(propertySet->QuerySupport(DSPROPSETID_EAX20_ListenerProperties,
                                             DSPROPERTY_EAXLISTENER_ENVIRONMENT, &support)) ||
            (support & kGetAndSet) != kGetAndSet) {
            // Without a get-and-set environment property, both interfaces are released and the
            // card is treated as having no EAX.
            ReleaseInterface(propertySet);
            ReleaseInterface(probeBuffer);
        } else {
            support = 0;
            // EAX 2 also needs the per-buffer all-parameters property. A card with only the
            // listener environment is logged as EAX 1.
            eax2 = SUCCEEDED(propertySet->QuerySupport(DSPROPSETID_EAX20_BufferProperties,
                                                       DSPROPERTY_EAXBUFFER_ALLPARAMETERS, &support)) &&
                   (support & kGetAndSet) == kGetAndSet;
        }
    }
    Log() << (eax2          ? "EAX 2 Support detected"
              : probeBuffer ? "EAX 1 Support detected"
                            : "EAX Support not available")
          << '\n';
    Log().Emit();
    Log() << (voiceManager ? "Voice Manager activated" : "Voice Manager not available") << '\n';
    Log().Emit();
    return true;
}

bool EaxManager::Commit() {
    // In immediate mode there is nothing to commit, so this returns false even when the listener
    // is present.
    return listener && applyMode == DS3D_DEFERRED && SUCCEEDED(listener->CommitDeferredSettings());
}

bool EaxManager::SetDistanceFactor(float factor) {
    return listener && SUCCEEDED(listener->SetDistanceFactor(factor, applyMode));
}

bool EaxManager::SetDopplerFactor(float factor) {
    return listener && SUCCEEDED(listener->SetDopplerFactor(factor, applyMode));
}

bool EaxManager::SetRolloffFactor(float factor) {
    return listener && SUCCEEDED(listener->SetRolloffFactor(factor, applyMode));
}

bool EaxManager::SetPosition(const Vector3& at) {
    const Vector3 v = ToDirectSoundAxes(at, axisConversion);
    return listener && SUCCEEDED(listener->SetPosition(v.x, v.y, v.z, applyMode));
}

bool EaxManager::SetVelocity(const Vector3& velocity) {
    const Vector3 v = ToDirectSoundAxes(velocity, axisConversion);
    return listener && SUCCEEDED(listener->SetVelocity(v.x, v.y, v.z, applyMode));
}

bool EaxManager::SetOrientation(const Quaternion& rotation) {
    if (!listener)
        return false;
    Vector3 front;
    Vector3 top;
    // Rotating the stored front and top references gives DirectSound's two orientation vectors;
    // SetReferences changes those references.
    rotation.Rotate(front, frontReference);
    rotation.Rotate(top, topReference);
    front = ToDirectSoundAxes(front, axisConversion);
    top = ToDirectSoundAxes(top, axisConversion);
    return SUCCEEDED(listener->SetOrientation(front.x, front.y, front.z, top.x, top.y, top.z, applyMode));
}

bool EaxManager::GetDistanceFactor(float* factor) {
    return listener && SUCCEEDED(listener->GetDistanceFactor(factor));
}

bool EaxManager::GetDopplerFactor(float* factor) {
    return listener && SUCCEEDED(listener->GetDopplerFactor(factor));
}

bool EaxManager::GetRolloffFactor(float* factor) {
    return listener && SUCCEEDED(listener->GetRolloffFactor(factor));
}

bool EaxManager::GetPosition(Vector3* at) {
    D3DVECTOR v;
    if (!listener || !at || FAILED(listener->GetPosition(&v)))
        return false;
    *at = FromDirectSoundAxes(v, axisConversion);
    return true;
}

void EaxManager::SetEnvironment(uint32_t environment) {
    // The result of Set is ignored. Without both interfaces the call does nothing.
    if (probeBuffer && propertySet)
        propertySet->Set(DSPROPSETID_EAX20_ListenerProperties, DSPROPERTY_EAXLISTENER_ENVIRONMENT, nullptr, 0,
                         &environment, sizeof environment);
}
