/*
 * Keeps a placement as rotation, position and scale plus a matrix, with one flag per form saying
 * whether it is current. Setters overwrite one component and clear the matrix flag. Getters
 * rebuild a stale form from the other form, cache it and mark it current, which is why they are
 * not const. Equality, binary Read and Write, and Print look at the flags and use only the forms
 * marked current.
 */
#include "foundation/maths/Transform.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "foundation/ByteWriter.h"

namespace {

// Compares count floats pairwise within Vector3::kTolerance, inclusive: 1.0 and 1.00005 differ by
// 0.00005 and match. The test is written negated so that a NaN on either side, whose comparison is
// false, makes the arrays unequal.
bool NearlyEqual(const float* a, const float* b, int count) {
    for (int i = 0; i < count; ++i) {
        if (!(std::fabs(a[i] - b[i]) <= Vector3::kTolerance)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Only the matrix is current; each component getter derives its value from it on first request.
Transform::Transform(const Matrix43& matrix)
    : mRotation(), mPosition(Vector3::Zero), mScale(1.0f, 1.0f, 1.0f), mMatrix(matrix), mRotationValid(false),
      mPositionValid(false), mScaleValid(false), mMatrixValid(true) {}

Transform::Transform(const Vector3& position, const Quaternion& rotation, const Vector3& scale)
    : mRotation(rotation), mPosition(position), mScale(scale), mMatrix(), mRotationValid(true),
      mPositionValid(true), mScaleValid(true), mMatrixValid(false) {}

// Flags are copied with the values, so the copy has the same stale forms as the source.
Transform& Transform::operator=(const Transform& other) {
    if (this != &other) {
        mRotation = other.mRotation;
        mPosition = other.mPosition;
        mScale = other.mScale;
        mMatrix = other.mMatrix;
        mRotationValid = other.mRotationValid;
        mPositionValid = other.mPositionValid;
        mScaleValid = other.mScaleValid;
        mMatrixValid = other.mMatrixValid;
    }
    return *this;
}

void Transform::Init() {
    mRotation = Quaternion();
    mPosition = Vector3::Zero;
    mScale = Vector3(1.0f, 1.0f, 1.0f);
    mMatrix = Matrix43();
    mRotationValid = true;
    mPositionValid = true;
    mScaleValid = true;
    mMatrixValid = false;
}

// Like Init, but the default-constructed matrix is also marked current, so GetMatrix returns it
// without rebuilding; the result is always true.
bool Transform::Reset() {
    Init();
    mMatrixValid = true;
    return true;
}

// Reads mMatrix without checking mMatrixValid, so the matrix must be current whenever this flag is
// clear; later calls return the cached value. Position and scale follow the same pattern.
const Quaternion& Transform::GetRotation() {
    if (!mRotationValid) {
        mRotation.FromMatrix43(mMatrix);
        mRotationValid = true;
    }
    return mRotation;
}

const Vector3& Transform::GetPosition() {
    if (!mPositionValid) {
        mMatrix.GetTranslation(mPosition);
        mPositionValid = true;
    }
    return mPosition;
}

const Vector3& Transform::GetScale() {
    if (!mScaleValid) {
        mMatrix.GetScale(mScale);
        mScaleValid = true;
    }
    return mScale;
}

const Matrix43& Transform::GetMatrix() {
    if (!mMatrixValid) {
        // Rotation and position are used as they stand, valid or not; only the scale is
        // skipped when it is not valid.
        if (mScaleValid) {
            // The scale goes on the diagonal first, then the rotation is applied to it, and the
            // translation is applied last.
            mMatrix = Matrix43(mScale.x, 0, 0, 0, mScale.y, 0, 0, 0, mScale.z, 0, 0, 0);
            mMatrix.Rotate(mRotation);
        } else {
            mMatrix.FromQuaternion(mRotation);
        }
        mMatrix.Translate(mPosition);
        mMatrixValid = true;
    }
    return mMatrix;
}

// Only this component's flag is set and the matrix flag is cleared; the other components keep
// their own flags and values.
void Transform::SetRotation(const Quaternion& rotation) {
    mRotation = rotation;
    mRotationValid = true;
    mMatrixValid = false;
}

void Transform::SetPosition(const Vector3& position) {
    mPosition = position;
    mPositionValid = true;
    mMatrixValid = false;
}

void Transform::SetPosition(float x, float y, float z) {
    SetPosition(Vector3(x, y, z));
}

void Transform::SetScale(const Vector3& scale) {
    mScale = scale;
    mScaleValid = true;
    mMatrixValid = false;
}

void Transform::SetScale(float scale) {
    SetScale(Vector3(scale, scale, scale));
}

void Transform::SetScale(float x, float y, float z) {
    SetScale(Vector3(x, y, z));
}

// Matrices decide whenever both are current, even if the components differ. A transform whose only
// current form is the matrix never equals one whose only current forms are the components.
bool Transform::operator==(const Transform& other) const {
    if (mMatrixValid && other.mMatrixValid) {
        return NearlyEqual(mMatrix.m, other.mMatrix.m, 12);
    }
    const bool componentsValid = mRotationValid && mPositionValid && mScaleValid;
    const bool otherComponentsValid = other.mRotationValid && other.mPositionValid && other.mScaleValid;
    if (componentsValid && otherComponentsValid) {
        // Position, rotation x, y, z, w, then scale, in the same order on both sides, so one pass
        // compares all ten floats.
        const float a[10] = {mPosition.x, mPosition.y, mPosition.z, mRotation.x, mRotation.y,
                             mRotation.z, mRotation.w, mScale.x,    mScale.y,    mScale.z};
        const float b[10] = {other.mPosition.x, other.mPosition.y, other.mPosition.z, other.mRotation.x,
                             other.mRotation.y, other.mRotation.z, other.mRotation.w, other.mScale.x,
                             other.mScale.y,    other.mScale.z};
        return NearlyEqual(a, b, 10);
    }
    return false;
}

// Flags come in the order matrix, position, rotation, scale, and any non-zero byte counts as set.
// If the four bytes can't be read, t is left untouched; failures in the later reads are only
// reported through the stream.
std::istream& Transform::Read(std::istream& in, Transform& t) {
    char flags[4];
    if (!in.read(flags, 4)) {
        return in;
    }
    t.mMatrixValid = flags[0] != 0;
    t.mPositionValid = flags[1] != 0;
    t.mRotationValid = flags[2] != 0;
    t.mScaleValid = flags[3] != 0;
    if (t.mMatrixValid) {
        Matrix43::Read(in, t.mMatrix);
    }
    if (t.mPositionValid) {
        Vector3::Read(in, t.mPosition);
    }
    if (t.mRotationValid) {
        Quaternion::Read(in, t.mRotation);
    }
    if (t.mScaleValid) {
        Vector3::Read(in, t.mScale);
    }
    return in;
}

// One byte of 1 or 0 per flag in Read's order, followed only by the current forms.
std::ostream& Transform::Write(std::ostream& out, const Transform& t) {
    ByteWriter writer(out);
    for (bool valid : {t.mMatrixValid, t.mPositionValid, t.mRotationValid, t.mScaleValid}) {
        writer.Write<uint8_t>(valid ? 1 : 0);
    }
    if (t.mMatrixValid) {
        Matrix43::Write(out, t.mMatrix);
    }
    if (t.mPositionValid) {
        Vector3::Write(out, t.mPosition);
    }
    if (t.mRotationValid) {
        Quaternion::Write(out, t.mRotation);
    }
    if (t.mScaleValid) {
        Vector3::Write(out, t.mScale);
    }
    return out;
}

// Each line is flushed as soon as it is written.
std::ostream& Transform::Print(std::ostream& out, const Transform& t) {
    if (!t.mMatrixValid && !t.mPositionValid && !t.mRotationValid && !t.mScaleValid) {
        return out << "No valid fields." << '\n' << std::flush;
    }
    if (t.mMatrixValid) {
        Matrix43::Print(out << "Matrix  : ", t.mMatrix) << '\n' << std::flush;
    }
    if (t.mPositionValid) {
        Vector3::Print(out << "Position: ", t.mPosition) << '\n' << std::flush;
    }
    if (t.mRotationValid) {
        Quaternion::Print(out << "Rotation: ", t.mRotation) << '\n' << std::flush;
    }
    if (t.mScaleValid) {
        Vector3::Print(out << "Scale   : ", t.mScale) << '\n' << std::flush;
    }
    return out;
}
