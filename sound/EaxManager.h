/*
 * Declares EaxManager, whose listener setters and getters return false until Init has obtained a
 * listener. The apply mode defaults to deferred, the orientation references to +Y up and +Z front,
 * and axis conversion to off. The setters below can change these before or after Init.
 */
#pragma once

#include <cstdint>

#include "foundation/maths/Quaternion.h"
#include "foundation/maths/Vector3.h"
#include "platform/directsound/DirectSound.h"

// The listener of the primary buffer and the card's EAX environment: detects at start-up
// whether the card offers the EAX 2.0 property sets and the voice manager, and logs it.
class EaxManager {
public:
    EaxManager() = default;
    virtual ~EaxManager();
    EaxManager(const EaxManager&) = delete;
    EaxManager& operator=(const EaxManager&) = delete;

    bool Init(IDirectSoundBuffer* primary, IDirectSound* device, uint32_t applyMode);
    bool Commit();
    bool SetDistanceFactor(float factor);
    bool SetDopplerFactor(float factor);
    bool SetRolloffFactor(float factor);
    bool SetPosition(const Vector3& at);
    bool SetVelocity(const Vector3& velocity);
    bool SetOrientation(const Quaternion& rotation);
    bool GetDistanceFactor(float* factor);
    bool GetDopplerFactor(float* factor);
    bool GetRolloffFactor(float* factor);
    bool GetPosition(Vector3* at);
    void SetEnvironment(uint32_t environment);

    void SetAxisConversion(bool on) { axisConversion = on; }
    void SetReferences(const Vector3& top, const Vector3& front) {
        topReference = top;
        frontReference = front;
    }
    // True only while both the probe buffer and the property set have survived Init's EAX checks.
    bool HasEax() const { return probeBuffer && propertySet; }

private:
    IDirectSound3DListener* listener = nullptr;
    uint32_t applyMode = DS3D_DEFERRED;
    Vector3 topReference{0.0f, 1.0f, 0.0f};
    Vector3 frontReference{0.0f, 0.0f, 1.0f};
    // Kept alive only for propertySet, which is queried from it.
    IDirectSoundBuffer* probeBuffer = nullptr;
    IKsPropertySet* propertySet = nullptr;
    bool axisConversion = false;
};
