#pragma once

#include <iosfwd>

#include "foundation/maths/Matrix43.h"
#include "foundation/maths/Quaternion.h"
#include "foundation/maths/Vector3.h"

// The placement of one object, held as components (rotation, position, scale) and as a
// Matrix43, each with a validity flag. A point p of the object lands at p·S·R + T. A form that
// is not valid is derived from the other only when asked for; a setter invalidates the matrix.
class Transform {
public:
    // Identity components, all three flagged valid; the matrix identity but not valid.
    Transform() { Init(); }
    Transform(const Transform& other) = default;
    // Only the matrix valid; the components hold identity values, not valid.
    explicit Transform(const Matrix43& matrix);
    Transform(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    ~Transform() = default;

    Transform& operator=(const Transform& other);

    void Init();
    // Identity everywhere, all four forms valid.
    bool Reset();

    // Each derives its member first when its flag is clear, and sets the flag.
    const Quaternion& GetRotation();
    const Vector3& GetPosition();
    const Vector3& GetScale();
    const Matrix43& GetMatrix();

    void SetRotation(const Quaternion& rotation);
    void SetPosition(const Vector3& position);
    void SetPosition(float x, float y, float z);
    void SetScale(const Vector3& scale);
    void SetScale(float scale);
    void SetScale(float x, float y, float z);

    bool IsRotationValid() const { return mRotationValid; }
    bool IsPositionValid() const { return mPositionValid; }
    bool IsScaleValid() const { return mScaleValid; }
    bool IsMatrixValid() const { return mMatrixValid; }

    // Element by element within 0.0001: the matrices when both are valid, else the three
    // components when all are valid on both sides; anything else is unequal.
    bool operator==(const Transform& other) const;
    bool operator!=(const Transform& other) const { return !(*this == other); }

    // Binary form: four flag bytes (matrix, position, rotation, scale), then only the valid
    // forms in that order. Forms whose flag is clear keep their values on reading.
    static std::istream& Read(std::istream& in, Transform& t);
    static std::ostream& Write(std::ostream& out, const Transform& t);
    // One line per valid form, or "No valid fields.".
    static std::ostream& Print(std::ostream& out, const Transform& t);

private:
    Quaternion mRotation;
    Vector3 mPosition;
    Vector3 mScale;
    Matrix43 mMatrix;
    bool mRotationValid;
    bool mPositionValid;
    bool mScaleValid;
    bool mMatrixValid;
};

static_assert(sizeof(Transform) == 92);
