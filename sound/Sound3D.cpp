/*
 * Adds DirectSound 3D placement and optional EAX 2.0 values to a SoundBuffer. Each path that
 * builds a buffer (a non-deferred Load, CreateFromMemory and Reload) ends in InitEaxProperties,
 * which queries the 3D interface and, where the card supports it, the EAX set. Setters and getters
 * fail through Ready() while the sound is unloaded. Min and max distance and position are stored
 * before that check, so Reload can apply them again.
 */
#include "sound/Sound3D.h"

#include <cmath>

#include "foundation/LogStream.h"

namespace {

// Deferred changes wait until the listener commits its deferred settings.
uint32_t Apply(bool immediate) {
    return immediate ? DS3D_IMMEDIATE : DS3D_DEFERRED;
}

IKsPropertySet* PropertySet(IUnknown* properties) {
    return static_cast<IKsPropertySet*>(properties);
}

} // namespace

// With conversion, engine (1, 2, 3) becomes (-2, 3, 1), and FromDirectSoundAxes turns (-2, 3, 1)
// back into (1, 2, 3), so the two functions undo each other.
Vector3 ToDirectSoundAxes(const Vector3& v, bool convert) {
    return convert ? Vector3(-v.y, v.z, v.x) : v;
}

Vector3 FromDirectSoundAxes(const D3DVECTOR& v, bool convert) {
    return convert ? Vector3(v.z, -v.x, v.y) : Vector3(v.x, v.y, v.z);
}

Sound3D::~Sound3D() {
    Release3D();
}

void Sound3D::Release3D() {
    ReleaseInterface(buffer3D);
}

// Computes 1000 x ln(volume / 100), truncated toward zero: 100 gives 0, 50 gives -693 and 1 gives
// -4605. Zero or less counts as 1, not as silence.
int32_t Sound3D::Volume3DToDirectSound(float volume) {
    if (volume <= 0.0f)
        volume = 1.0f;
    if (volume > 100.0f)
        volume = 100.0f;
    return static_cast<int32_t>(1000.0 * std::log(double(volume) / 100.0));
}

// A deferred load returns once the base has checked that the file exists, and Reload makes the 3D
// interface later.
bool Sound3D::Load(const char* fileName, const char* directory, IDirectSound* device, bool deferred,
                   uint32_t bufferFlags) {
    if (!SoundBuffer::Load(fileName, directory, device, deferred, bufferFlags))
        return false;
    return deferred || InitEaxProperties();
}

bool Sound3D::CreateFromMemory(const WaveDataBlock& block, const WAVEFORMATEX* format, IDirectSound* device) {
    return SoundBuffer::CreateFromMemory(block, format, device) && InitEaxProperties();
}

void Sound3D::Free() {
    Release3D();
    SoundBuffer::Free();
}

// The 3D interface is released only when the base unload succeeds, so a sound refused because it
// is playing keeps its placement.
bool Sound3D::Unload(bool makeTemporaryCopy) {
    if (!SoundBuffer::Unload(makeTemporaryCopy))
        return false;
    Release3D();
    return true;
}

// After the new buffer gets its 3D interface, the stored distances and position are applied
// immediately. Velocity, cone and mode are not restored.
bool Sound3D::Reload() {
    if (!unloaded)
        return true;
    if (!SoundBuffer::Reload() || !InitEaxProperties())
        return false;
    SetMinDistance(minDistance, true);
    SetMaxDistance(maxDistance, true);
    SetPosition(position, true);
    return true;
}

// Returns false only when there is no base buffer or no 3D interface. A missing or incomplete EAX
// set still returns true with properties left null, so HasEax() reads false.
bool Sound3D::InitEaxProperties() {
    // Shared by all Sound3D objects, so the notice below is logged once per process.
    static bool reported = false;
    Release3D();
    if (!buffer ||
        FAILED(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&buffer3D)))) {
        buffer3D = nullptr;
        return false;
    }
    // Each new 3D interface starts in normal mode, so a mode set by SetMode does not survive a
    // reload.
    buffer3D->SetMode(DS3DMODE_NORMAL, DS3D_IMMEDIATE);
    ReleaseInterface(properties);
    IKsPropertySet* set = nullptr;
    // The 3D interface is asked first, then the base buffer. When both fail, the sound works
    // without EAX.
    if (FAILED(buffer3D->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&set))) &&
        FAILED(buffer->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&set))))
        return true;
    uint32_t support = 0;
    // Both get and set support are needed. Support for set alone releases the interface and leaves
    // properties null.
    if (SUCCEEDED(set->QuerySupport(DSPROPSETID_EAX20_BufferProperties, DSPROPERTY_EAXBUFFER_ALLPARAMETERS,
                                    &support)) &&
        (support & (KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET)) ==
            (KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET)) {
        properties = set;
        return true;
    }
    if (!reported) {
        reported = true;
        Log() << "SOUND3D: EAX Buffer Properties not supported\n";
        Log().Emit();
    }
    set->Release();
    return true;
}

void Sound3D::SetEaxProperties(int32_t obstruction, float obstructionLF, int32_t occlusion, float occlusionLF,
                               float occlusionRoomRatio, int32_t room) {
    if (!buffer3D || !properties)
        return;
    IKsPropertySet* set = PropertySet(properties);
    const GUID& id = DSPROPSETID_EAX20_BufferProperties;
    const uint32_t deferred = DSPROPERTY_EAXBUFFER_DEFERRED;
    set->Set(id, DSPROPERTY_EAXBUFFER_ROOM | deferred, nullptr, 0, &room, 4);
    set->Set(id, DSPROPERTY_EAXBUFFER_OBSTRUCTION | deferred, nullptr, 0, &obstruction, 4);
    set->Set(id, DSPROPERTY_EAXBUFFER_OBSTRUCTIONLFRATIO | deferred, nullptr, 0, &obstructionLF, 4);
    set->Set(id, DSPROPERTY_EAXBUFFER_OCCLUSION | deferred, nullptr, 0, &occlusion, 4);
    set->Set(id, DSPROPERTY_EAXBUFFER_OCCLUSIONLFRATIO | deferred, nullptr, 0, &occlusionLF, 4);
    // The last one without the deferred bit makes all of them take effect.
    set->Set(id, DSPROPERTY_EAXBUFFER_OCCLUSIONROOMRATIO, nullptr, 0, &occlusionRoomRatio, 4);
}

// The distance is stored before Ready() is checked, so a distance given while unloaded returns
// false yet is applied by Reload.
bool Sound3D::SetMinDistance(float distance, bool immediate) {
    minDistance = distance;
    return Ready() && SUCCEEDED(buffer3D->SetMinDistance(distance, Apply(immediate)));
}

bool Sound3D::SetMaxDistance(float distance, bool immediate) {
    maxDistance = distance;
    return Ready() && SUCCEEDED(buffer3D->SetMaxDistance(distance, Apply(immediate)));
}

// The position is stored in engine axes and converted each time it is applied, so Reload converts
// it with the current axisConversion.
bool Sound3D::SetPosition(const Vector3& at, bool immediate) {
    position = at;
    if (!Ready())
        return false;
    const Vector3 v = ToDirectSoundAxes(at, axisConversion);
    return SUCCEEDED(buffer3D->SetPosition(v.x, v.y, v.z, Apply(immediate)));
}

bool Sound3D::SetVelocity(const Vector3& velocity, bool immediate) {
    if (!Ready())
        return false;
    const Vector3 v = ToDirectSoundAxes(velocity, axisConversion);
    return SUCCEEDED(buffer3D->SetVelocity(v.x, v.y, v.z, Apply(immediate)));
}

// The cone points along coneReference turned by the rotation. With the default reference (0, 0,
// 1), an identity rotation and conversion on, DirectSound gets (0, 1, 0).
bool Sound3D::SetOrientation(const Quaternion& rotation, bool immediate) {
    if (!Ready())
        return false;
    Vector3 turned;
    rotation.Rotate(turned, coneReference);
    const Vector3 v = ToDirectSoundAxes(turned, axisConversion);
    return SUCCEEDED(buffer3D->SetConeOrientation(v.x, v.y, v.z, Apply(immediate)));
}

bool Sound3D::SetPlacement(const Vector3& at, const Quaternion& rotation, const Vector3& velocity,
                           bool immediate) {
    SetPosition(at, immediate);
    SetOrientation(rotation, immediate);
    return SetVelocity(velocity, immediate);
}

bool Sound3D::SetConeAngles(uint32_t inside, uint32_t outside, bool immediate) {
    return Ready() && SUCCEEDED(buffer3D->SetConeAngles(inside % 360, outside % 360, Apply(immediate)));
}

bool Sound3D::SetMode(uint32_t mode, bool immediate) {
    return Ready() && SUCCEEDED(buffer3D->SetMode(mode, Apply(immediate)));
}

// The base buffer's SetVolume takes no apply mode, so immediate affects only the cone volume. The
// value is not stored in volume, so Reload restores the last SetVolume or Play value instead.
bool Sound3D::SetVolume3D(int32_t which, float volume, bool immediate) {
    if (!Ready())
        return false;
    const int32_t value = Volume3DToDirectSound(volume);
    if (which == 0)
        return SUCCEEDED(buffer->SetVolume(value));
    return SUCCEEDED(buffer3D->SetConeOutsideVolume(value, Apply(immediate)));
}

// Negates hundredths of a decibel into decibels: -693 reads as 6.93. This is not the 0-100 scale
// that SetVolume3D takes.
bool Sound3D::GetVolume3D(int32_t which, float* volume) {
    if (!Ready() || !volume)
        return false;
    int32_t value = 0;
    const HRESULT result = which == 0 ? buffer->GetVolume(&value) : buffer3D->GetConeOutsideVolume(&value);
    if (FAILED(result))
        return false;
    *volume = float(value) * -0.01f;
    return true;
}

bool Sound3D::GetConeAngles(uint32_t* inside, uint32_t* outside) {
    return Ready() && SUCCEEDED(buffer3D->GetConeAngles(inside, outside));
}

bool Sound3D::GetMinDistance(float* distance) {
    return Ready() && SUCCEEDED(buffer3D->GetMinDistance(distance));
}

bool Sound3D::GetMaxDistance(float* distance) {
    return Ready() && SUCCEEDED(buffer3D->GetMaxDistance(distance));
}

// Any value other than 1 or 2 reads as 0, the normal mode.
bool Sound3D::GetMode(uint32_t* mode) {
    uint32_t value = 0;
    if (!Ready() || !mode || FAILED(buffer3D->GetMode(&value)))
        return false;
    *mode = value == 2 ? 2 : value == 1 ? 1 : 0;
    return true;
}

bool Sound3D::GetPosition(Vector3* at) {
    D3DVECTOR v;
    if (!Ready() || !at || FAILED(buffer3D->GetPosition(&v)))
        return false;
    *at = FromDirectSoundAxes(v, axisConversion);
    return true;
}

bool Sound3D::GetVelocity(Vector3* velocity) {
    D3DVECTOR v;
    if (!Ready() || !velocity || FAILED(buffer3D->GetVelocity(&v)))
        return false;
    *velocity = FromDirectSoundAxes(v, axisConversion);
    return true;
}
