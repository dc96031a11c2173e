#pragma once

#include "foundation/maths/Quaternion.h"
#include "foundation/maths/Vector3.h"

#include <cstdint>
#include <iosfwd>

// The placement record every simulation object carries: position, rotation, scale and two state
// fields, with a fixed 45-byte binary form.
class SimState {
public:
    static constexpr uint32_t kBinarySize = 45;

    SimState() = default;
    virtual ~SimState() = default;

    virtual void ClearFlag() { mFlag = 0; }
    // False, with a log line, when the stream ends inside the record.
    virtual bool Read(std::istream& in);
    virtual void Write(std::ostream& out) const;

    Vector3& GetPosition() { return mPosition; }
    Quaternion& GetRotation() { return mRotation; }
    Vector3& GetScale() { return mScale; }
    const Vector3& GetPosition() const { return mPosition; }
    const Quaternion& GetRotation() const { return mRotation; }
    const Vector3& GetScale() const { return mScale; }
    void SetPosition(const Vector3& position) { mPosition = position; }
    void SetRotation(const Quaternion& rotation) { mRotation = rotation; }
    void SetScale(const Vector3& scale) { mScale = scale; }

    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Quaternion mRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3 mScale{1.0f, 1.0f, 1.0f};
    uint32_t mWord = 0;
    uint8_t mFlag = 0;
};
