/*
 * Implements the 3x3 matrix: construction from values, from the 3x3 part of a Matrix4 or Matrix43,
 * from a quaternion or from Euler angles; the determinant and adjugate; row- and column-vector
 * transforms; and binary and text I/O. The rotation methods delegate to free functions that build
 * a rotation and multiply it on the right through Multiply3x3. Multiply3x3 buffers its product, so
 * out may alias an input. Separate helpers treat the matrix as a 2-D affine transform, using its
 * 2x2 part and translation row. The inverse helpers map singular input to zero rather than to
 * infinities.
 */
#include "foundation/maths/Matrix3.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "foundation/maths/FloatIO.h"
#include "foundation/maths/Matrix4.h"
#include "foundation/maths/Matrix43.h"
#include "foundation/maths/Quaternion.h"

namespace {

// out = a·b for 3x3 parts stored row by row; out may alias a or b.
void Multiply3x3(float* out, const float* a, const float* b) {
    // The product goes to a local buffer first; writing out directly would overwrite a or b while
    // later rows still read them.
    float r[9];
    for (int row = 0; row < 3; ++row) {
        const float a0 = a[3 * row], a1 = a[3 * row + 1], a2 = a[3 * row + 2];
        for (int col = 0; col < 3; ++col) {
            r[3 * row + col] = a0 * b[col] + a1 * b[3 + col] + a2 * b[6 + col];
        }
    }
    for (int i = 0; i < 9; ++i) {
        out[i] = r[i];
    }
}

} // namespace

Matrix3::Matrix3() : m{1, 0, 0, 0, 1, 0, 0, 0, 1} {}

Matrix3::Matrix3(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8} {}

// Takes the upper-left 3x3 of the row-major 4x4 and skips elements 3, 7 and 11 to 15.
Matrix3::Matrix3(const Matrix4& a)
    : m{a.m[0], a.m[1], a.m[2], a.m[4], a.m[5], a.m[6], a.m[8], a.m[9], a.m[10]} {}

Matrix3::Matrix3(const Matrix43& a)
    : m{a.m[0], a.m[1], a.m[2], a.m[3], a.m[4], a.m[5], a.m[6], a.m[7], a.m[8]} {}

Matrix3& Matrix3::FromQuaternion(const Quaternion& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // s = 2/|q|², so q need not be of unit length. Example: q = (0,0,2,0) gives n = 4 and s = 0.5,
    // so m0 = m4 = -1 and m8 = 1, a half turn about z.
    const float n = x * x + y * y + z * z + w * w;
    // The zero quaternion has no rotation; s = 0 makes it the identity instead of infinities.
    const float s = n > 0.0f ? 2.0f / n : 0.0f;
    m[0] = 1.0f - s * (y * y + z * z);
    m[1] = s * (x * y + w * z);
    m[2] = s * (x * z - w * y);
    m[3] = s * (x * y - w * z);
    m[4] = 1.0f - s * (x * x + z * z);
    m[5] = s * (y * z + w * x);
    m[6] = s * (x * z + w * y);
    m[7] = s * (y * z - w * x);
    m[8] = 1.0f - s * (x * x + y * y);
    return *this;
}

// Example: angles = (π/2, 0, 0) gives rows (0,1,0), (-1,0,0) and (0,0,1) up to rounding, so v·M
// takes x to y.
Matrix3& Matrix3::FromEuler(const Vector3& angles) {
    const float c0 = std::cos(angles.x), s0 = std::sin(angles.x);
    const float c1 = std::cos(angles.y), s1 = std::sin(angles.y);
    const float c2 = std::cos(angles.z), s2 = std::sin(angles.z);
    m[0] = c1 * c0;
    m[1] = c1 * s0;
    m[2] = -s1;
    m[3] = s2 * s1 * c0 - c2 * s0;
    m[4] = s2 * s1 * s0 + c2 * c0;
    m[5] = s2 * c1;
    m[6] = c2 * s1 * c0 + s2 * s0;
    m[7] = c2 * s1 * s0 - s2 * c0;
    m[8] = c2 * c1;
    return *this;
}

// Post-multiplies, making *this M·R, so under v·M the existing transform applies first and the
// rotation after it.
Matrix3& Matrix3::Rotate(const Quaternion& q) {
    return ::Rotate(*this, *this, q);
}

Matrix3& Matrix3::RotateAxisAngle(const Vector3& axis, float angle) {
    return ::RotateAxisAngle(*this, *this, axis, angle);
}

Matrix3& Matrix3::RotateEuler(const Vector3& angles) {
    return ::RotateEuler(*this, *this, angles);
}

// Cofactor expansion along row 0.
float Matrix3::Determinant() const {
    return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[1] * (m[3] * m[8] - m[6] * m[5]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

Vector3& Matrix3::TransformVector(Vector3& out, const Vector3& v) const {
    // v is copied first, so out may be v itself.
    const Vector3 u = v;
    out = Vector3(u.x * m[0] + u.y * m[3] + u.z * m[6], u.x * m[1] + u.y * m[4] + u.z * m[7],
                  u.x * m[2] + u.y * m[5] + u.z * m[8]);
    return out;
}

Vector3& Matrix3::MultiplyVector(Vector3& out, const Matrix3& a, const Vector3& v) {
    const float* m = a.m;
    const Vector3 u = v;
    out = Vector3(m[0] * u.x + m[1] * u.y + m[2] * u.z, m[3] * u.x + m[4] * u.y + m[5] * u.z,
                  m[6] * u.x + m[7] * u.y + m[8] * u.z);
    return out;
}

Matrix3& Matrix3::Adjoint(Matrix3& out) const {
    // r is built in full before it is assigned, so out may be *this; the adjugate times M is det
    // times the identity.
    const Matrix3 r(m[4] * m[8] - m[7] * m[5], m[7] * m[2] - m[8] * m[1], m[5] * m[1] - m[4] * m[2],
                    m[6] * m[5] - m[3] * m[8], m[0] * m[8] - m[6] * m[2], m[3] * m[2] - m[0] * m[5],
                    m[3] * m[7] - m[6] * m[4], m[6] * m[1] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]);
    out = r;
    return out;
}

// |det| <= 0.0001 yields the zero vector; otherwise the result is adj·v / det. Example:
// diag(2,2,2) has det 8 and adjugate diag(4,4,4), so v = (2,0,0) gives (1,0,0).
Vector3& Matrix3::InverseMultiplyVector(Vector3& out, const Vector3& v) const {
    const float det = Determinant();
    if (std::fabs(det) <= 0.0001f) {
        out = Vector3::Zero;
        return out;
    }
    Matrix3 adjoint;
    Adjoint(adjoint);
    MultiplyVector(out, adjoint, v);
    out = out * (1.0f / det);
    return out;
}

Matrix3& Matrix3::InvertRigid2D() {
    return ::InvertRigid2D(*this, *this);
}

Matrix3& Matrix3::InvertUniformScale2D() {
    return ::InvertUniformScale2D(*this, *this);
}

std::istream& Matrix3::Read(std::istream& in, Matrix3& a) {
    for (float& element : a.m) {
        ReadRawFloat(in, element);
    }
    return in;
}

std::ostream& Matrix3::Write(std::ostream& out, const Matrix3& a) {
    for (float element : a.m) {
        WriteRawFloat(out, element);
    }
    return out;
}

std::ostream& Matrix3::Print(std::ostream& out, const Matrix3& a) {
    out << '[';
    for (int row = 0; row < 3; ++row) {
        out << '<';
        PrintFloat(out, a.m[3 * row]) << ',';
        PrintFloat(out, a.m[3 * row + 1]) << ',';
        PrintFloat(out, a.m[3 * row + 2]);
        out << (row < 2 ? ">," : ">]");
    }
    return out;
}

std::istream& Matrix3::ReadText(std::istream& in, Matrix3& a) {
    for (float& element : a.m) {
        ReadLenientFloat(in, element);
    }
    SkipExpectedChar(in, '>');
    return SkipExpectedChar(in, ']');
}

// Forms m·R, so under row vectors m's transform applies before the rotation.
Matrix3& Rotate(Matrix3& out, const Matrix3& m, const Quaternion& q) {
    const Matrix3 rotation = Matrix3().FromQuaternion(q);
    Multiply3x3(out.m, m.m, rotation.m);
    return out;
}

Matrix3& RotateAxisAngle(Matrix3& out, const Matrix3& m, const Vector3& axis, float angle) {
    return Rotate(out, m, Quaternion().FromAxisAngle(axis, angle));
}

Matrix3& RotateEuler(Matrix3& out, const Matrix3& m, const Vector3& angles) {
    const Matrix3 rotation = Matrix3().FromEuler(angles);
    Multiply3x3(out.m, m.m, rotation.m);
    return out;
}

Vector3& TransformVectorByMatrix3(Vector3& out, const Vector3& v, const Matrix3& m) {
    return m.TransformVector(out, v);
}

// Only the 2x2 parts and translations are used, and the third column is written as (0,0,1). The
// translation is a's translation through b's 2x2 plus b's. Example: a translating by (1,0) and b
// with 2x2 rows (0,1), (-1,0) give translation (0,1).
Matrix3& MultiplyAffine2D(Matrix3& out, const Matrix3& a, const Matrix3& b) {
    const float* x = a.m;
    const float* y = b.m;
    const Matrix3 r(x[0] * y[0] + x[1] * y[3], x[0] * y[1] + x[1] * y[4], 0.0f, x[3] * y[0] + x[4] * y[3],
                    x[3] * y[1] + x[4] * y[4], 0.0f, x[6] * y[0] + x[7] * y[3] + y[6],
                    x[6] * y[1] + x[7] * y[4] + y[7], 1.0f);
    out = r;
    return out;
}

// Transposes the 2x2 part and sets the translation to -t·Rᵀ, which inverts only an orthonormal 2x2
// part. Example: a pure translation by (3,4) gives (-3,-4).
Matrix3& InvertRigid2D(Matrix3& out, const Matrix3& a) {
    const float* m = a.m;
    const Matrix3 r(m[0], m[3], m[2], m[1], m[4], m[5], -(m[6] * m[0] + m[7] * m[1]),
                    -(m[6] * m[3] + m[7] * m[4]), m[8]);
    out = r;
    return out;
}

// Divides the transpose by the squared length of the column (m0, m3), which is the squared scale
// for a uniformly scaled rotation. Example: 2x2 = 2I with translation (2,0) gives s = 1/4, a 2x2
// of 0.5I and translation (-1,0).
Matrix3& InvertUniformScale2D(Matrix3& out, const Matrix3& a) {
    const float* m = a.m;
    const float lengthSquared = m[0] * m[0] + m[3] * m[3];
    // A zero 2x2 part maps to zero rather than to infinities.
    const float s = lengthSquared > 0.0f ? 1.0f / lengthSquared : 0.0f;
    const Matrix3 r(s * m[0], s * m[3], m[2], s * m[1], s * m[4], m[5], -s * (m[6] * m[0] + m[7] * m[1]),
                    -s * (m[6] * m[3] + m[7] * m[4]), m[8]);
    out = r;
    return out;
}
