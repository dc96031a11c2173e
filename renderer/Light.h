#pragma once

#include <cstdint>
#include <iosfwd>

#include "foundation/Colour.h"
#include "foundation/String.h"
#include "foundation/maths/Quaternion.h"
#include "foundation/maths/Vector3.h"

class LightManager;

// One light source of a level. Owners switch lights on for vertex lighting through
// Camera::PushLight, which hands them to the renderer's LightManager; the manager lights from
// its own pooled copy, refreshed whenever mRevision changes.
class Light {
public:
    static constexpr uint32_t kAmbient = 0;
    static constexpr uint32_t kDirectional = 1;
    static constexpr uint32_t kPoint = 2;
    static constexpr uint32_t kPointAttenuated = 3;
    static constexpr uint32_t kPointAttenuated2 = 4;
    static constexpr uint32_t kSpot = 5;
    static constexpr uint32_t kSpotAttenuated = 6;
    static constexpr uint32_t kSpotAttenuated2 = 7;
    // Kinds 8 and 9 are accepted and give only their ambient colour.
    static constexpr uint32_t kLastKind = 9;
    // The binary record after the name.
    static constexpr uint32_t kRecordSize = 121;

    Light();
    // A copy is the same light (same id and revision); the manager links are not copied.
    Light(const Light& other);
    Light& operator=(const Light& other);
    virtual ~Light() = default;

    virtual void Disable() { mOn = 0; }
    virtual void Enable() { mOn = 1; }
    // The binary record: name, kind, direction, position, cone angle, its squared sine and
    // cosine, attenuation, range, ambient, diffuse and specular colours, orientation, on flag.
    virtual bool Write(std::ostream& out) const;
    // Id, revision, monochrome flag and intensity are not in the record and keep their values.
    // A short or damaged record gives false and leaves the light unchanged.
    virtual bool Read(std::istream& in);

    // The next value of the program-wide id counter, without taking it.
    static uint32_t PeekNextId();

    uint8_t mOn = 0;
    uint32_t mId = 0;
    uint32_t mRevision = 0;
    uint32_t mKind = kPointAttenuated;
    uint8_t mMonochrome = 0;
    float mIntensity = 1.0f;
    Quaternion mOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Vector3 mDirection{1.0f, 0.0f, 0.0f};
    // Degrees in a light; radians in a manager copy.
    float mConeAngle = 1.5707964f;
    float mConeSin2 = 1.0f;
    float mConeCos2 = 0.0f;
    float mAttenuation[3] = {1.0f, 1.0f, 1.0f};
    float mRange = 0.0f;
    Colour mAmbient{1.0f, 1.0f, 1.0f, 1.0f};
    Colour mDiffuse{1.0f, 1.0f, 1.0f, 1.0f};
    Colour mSpecular{1.0f, 1.0f, 1.0f, 1.0f};

    // Manager links, used only in the manager's copies: the free-list or id-bucket chain, the
    // neighbours in an enabled list, and the light a copy was made from.
    Light* mLink = nullptr;
    Light* mPrevious = nullptr;
    Light* mNext = nullptr;
    const Light* mSource = nullptr;

    String mName;

private:
    friend class LightManager;
    struct PoolRecord {};

public:
    // A pooled record of the manager (only it can name the tag): takes an id like every light,
    // every other field zero.
    explicit Light(PoolRecord);

private:
    void CopyFields(const Light& other);
};
