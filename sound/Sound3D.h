#pragma once

#include <cstdint>

#include "foundation/maths/Quaternion.h"
#include "foundation/maths/Vector3.h"
#include "sound/SoundBuffer.h"

// Engine axes and DirectSound's: with conversion an engine vector (x, y, z) is (-y, z, x) on the
// card, and a card vector (X, Y, Z) is (Z, -X, Y) in the engine.
Vector3 ToDirectSoundAxes(const Vector3& v, bool convert);
Vector3 FromDirectSoundAxes(const D3DVECTOR& v, bool convert);

// A sound placed in space: a SoundBuffer with a DirectSound 3D buffer (position, velocity,
// cone, distances) and the EAX 2.0 per-sound values where the card has them.
class Sound3D : public SoundBuffer {
public:
    Sound3D() = default;
    ~Sound3D() override;

    bool Load(const char* name, const char* directory, IDirectSound* device, bool deferred,
              uint32_t flags) override;
    bool CreateFromMemory(const WaveDataBlock& block, const WAVEFORMATEX* format,
                          IDirectSound* device) override;
    // Also gives back the 3D buffer, so that a sound loaded again holds only its new one.
    void Free() override;
    bool Unload(bool makeTemporaryCopy) override;
    bool Reload() override;
    bool Is3D() const override { return true; }
    void SetEaxProperties(int32_t obstruction, float obstructionLF, int32_t occlusion, float occlusionLF,
                          float occlusionRoomRatio, int32_t room) override;

    void SetAxisConversion(bool on, const Vector3& reference) {
        axisConversion = on;
        coneReference = reference;
    }
    bool SetMinDistance(float distance, bool immediate);
    bool SetMaxDistance(float distance, bool immediate);
    bool SetPosition(const Vector3& at, bool immediate);
    bool SetVelocity(const Vector3& velocity, bool immediate);
    bool SetOrientation(const Quaternion& rotation, bool immediate);
    bool SetPlacement(const Vector3& at, const Quaternion& rotation, const Vector3& velocity, bool immediate);
    bool SetConeAngles(uint32_t inside, uint32_t outside, bool immediate);
    bool SetMode(uint32_t mode, bool immediate);
    // which 0: the buffer's volume; else the cone's outside volume. 0-100 on a natural-log curve.
    bool SetVolume3D(int32_t which, float volume, bool immediate);
    // Attenuation in decibels (positive).
    bool GetVolume3D(int32_t which, float* volume);
    bool GetConeAngles(uint32_t* inside, uint32_t* outside);
    bool GetMinDistance(float* distance);
    bool GetMaxDistance(float* distance);
    bool GetMode(uint32_t* mode);
    bool GetPosition(Vector3* at);
    bool GetVelocity(Vector3* velocity);
    bool HasEax() const { return properties != nullptr; }
    bool Has3DBuffer() const { return buffer3D != nullptr; }

    static int32_t Volume3DToDirectSound(float volume);

private:
    bool InitEaxProperties();
    bool Ready() const { return buffer && buffer3D; }
    void Release3D();

    IDirectSound3DBuffer* buffer3D = nullptr;
    bool axisConversion = false;
    Vector3 coneReference{0.0f, 0.0f, 1.0f};
    float minDistance = 500.0f;
    float maxDistance = 2000.0f;
    Vector3 position{0.0f, 0.0f, 0.0f};
};
