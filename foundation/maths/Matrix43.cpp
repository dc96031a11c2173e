/*
 * Implements the row-vector affine transform declared in Matrix43.h: builders that fill all twelve
 * floats, composition through the free Multiply, inverses, and binary and text stream I/O. Each
 * member operation forwards to the free function of the same name, passing this as both out and
 * input. Those functions build the result before assigning out, which is what lets out alias an
 * input. The rotation builders go through Matrix3 and always end with a zero translation.
 */
#include "foundation/maths/Matrix43.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "foundation/FastSqrt.h"
#include "foundation/maths/FloatIO.h"
#include "foundation/maths/Matrix3.h"
#include "foundation/maths/Matrix4.h"
#include "foundation/maths/Quaternion.h"

namespace {

// Inverse of an affine matrix whose R is k⁻½ times a rotation: R' = k·Rᵀ, t' = -t·R'.
Matrix43& InvertScaledRotation(Matrix43& out, const Matrix43& a, float k) {
    const float* m = a.m;
    const float t0 = m[9], t1 = m[10], t2 = m[11];
    // Row i of r is k times column i of R, so R' = k·Rᵀ. Translation entry j is -k times t dotted
    // with row j of R. For R = 2Q with Q a rotation, k = 1/4 gives R' = Qᵀ/2, the true inverse of
    // R.
    const Matrix43 r(k * m[0], k * m[3], k * m[6], k * m[1], k * m[4], k * m[7], k * m[2], k * m[5], k * m[8],
                     -k * (t0 * m[0] + t1 * m[1] + t2 * m[2]), -k * (t0 * m[3] + t1 * m[4] + t2 * m[5]),
                     -k * (t0 * m[6] + t1 * m[7] + t2 * m[8]));
    // r is finished before out is written, so out may be a.
    out = r;
    return out;
}

} // namespace

Matrix43::Matrix43() : m{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0} {}

Matrix43::Matrix43(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                   float m9, float m10, float m11)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11} {}

// The source rows are four floats apart, so its fourth column (m[3], m[7], m[11], m[15]) is
// dropped.
Matrix43::Matrix43(const Matrix4& a)
    : m{a.m[0], a.m[1], a.m[2], a.m[4], a.m[5], a.m[6], a.m[8], a.m[9], a.m[10], a.m[12], a.m[13], a.m[14]} {}

Matrix43::Matrix43(const Matrix3& a)
    : m{a.m[0], a.m[1], a.m[2], a.m[3], a.m[4], a.m[5], a.m[6], a.m[7], a.m[8], 0, 0, 0} {}

Matrix43::Matrix43(const Vector3& translation)
    : m{1, 0, 0, 0, 1, 0, 0, 0, 1, translation.x, translation.y, translation.z} {}

Matrix43::Matrix43(const Quaternion& q) {
    FromQuaternion(q);
}

// An axis shorter than 0.0001 yields the identity through FromAxisAngle.
Matrix43::Matrix43(const Vector3& axis, float angle) {
    FromQuaternion(Quaternion().FromAxisAngle(axis, angle));
}

Matrix43& Matrix43::FromQuaternion(const Quaternion& q) {
    // Replaces all twelve elements, so any previous translation is cleared; the Euler builders
    // below do the same.
    return *this = Matrix43(Matrix3().FromQuaternion(q));
}

Matrix43& Matrix43::FromEuler(float a0, float a1, float a2) {
    return *this = Matrix43(Matrix3().FromEuler(Vector3(a0, a1, a2)));
}

Matrix43& Matrix43::FromEuler(const Vector3& angles) {
    return *this = Matrix43(Matrix3().FromEuler(angles));
}

Matrix43& Matrix43::LookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
    Vector3 forward = target - eye;
    forward = forward * FastInvSqrt(forward.LengthSquared());
    // Subtracting the part of up along forward leaves upright perpendicular to forward, so the
    // three axes come out orthonormal.
    Vector3 upright = up - forward * Vector3::Dot(forward, up);
    upright = upright * FastInvSqrt(upright.LengthSquared());
    // side, upright and forward become the columns of R, so p·R yields their dot products with p.
    // The translation -(axis·eye) takes eye to the origin.
    Vector3 side;
    // A non-zero flag gives forward × upright; zero gives upright × forward, the opposite sign.
    if (GetLookAtHandedness() != 0) {
        Vector3::Cross(forward, upright, side);
    } else {
        Vector3::Cross(upright, forward, side);
    }
    *this = Matrix43(side.x, upright.x, forward.x, side.y, upright.y, forward.y, side.z, upright.z, forward.z,
                     -Vector3::Dot(side, eye), -Vector3::Dot(upright, eye), -Vector3::Dot(forward, eye));
    return *this;
}

Matrix43& Matrix43::operator*=(const Matrix43& other) {
    // Computes this × other, so other is applied after the current transform.
    return Multiply(*this, *this, other);
}

Matrix43& Matrix43::Rotate(const Quaternion& q) {
    return ::Rotate(*this, *this, q);
}

Matrix43& Matrix43::RotateAxisAngle(const Vector3& axis, float angle) {
    return ::RotateAxisAngle(*this, *this, axis, angle);
}

Matrix43& Matrix43::RotateEuler(const Vector3& angles) {
    return ::RotateEuler(*this, *this, angles);
}

Matrix43& Matrix43::Translate(const Vector3& v) {
    // The offset is added to t, so it acts after the current rotation and scale.
    return ::Translate(*this, *this, v);
}

Matrix43& Matrix43::ClearTranslation() {
    m[9] = m[10] = m[11] = 0.0f;
    return *this;
}

Matrix43& Matrix43::Scale(const Vector3& s) {
    return ::Scale(*this, *this, s);
}

Matrix43& Matrix43::RemoveScale() {
    Vector3 g;
    GetScale(g);
    // A zero column has no direction to keep; it stays zero rather than turning infinite.
    const Vector3 inverse(g.x > 0.0f ? 1.0f / g.x : 1.0f, g.y > 0.0f ? 1.0f / g.y : 1.0f,
                          g.z > 0.0f ? 1.0f / g.z : 1.0f);
    // Scale also multiplies the translation row, so t is divided by the same column lengths. For
    // example, column lengths (2, 1, 0) give the factors (0.5, 1, 1).
    return Scale(inverse);
}

Vector3& Matrix43::GetTranslation(Vector3& out) const {
    out = Vector3(m[9], m[10], m[11]);
    return out;
}

Vector3& Matrix43::GetScale(Vector3& out) const {
    // Column j is m[j], m[j+3], m[j+6]; after Scale((2, 3, 4)) on the identity this gives (2, 3,
    // 4).
    out = Vector3(FastSqrt(m[0] * m[0] + m[3] * m[3] + m[6] * m[6]),
                  FastSqrt(m[1] * m[1] + m[4] * m[4] + m[7] * m[7]),
                  FastSqrt(m[2] * m[2] + m[5] * m[5] + m[8] * m[8]));
    return out;
}

float Matrix43::Determinant() const {
    // The 4x4 form has last column (0, 0, 0, 1), so its determinant is that of R alone.
    return Matrix3(*this).Determinant();
}

Vector4& Matrix43::TransformPlane(Vector4& out, const Vector4& plane) const {
    const float det = Determinant();
    // Starts as all zeros so that a singular R leaves the zero matrix, and MultiplyColumn4 then
    // returns (0, 0, 0, plane.w).
    Matrix43 inverse(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    if (std::fabs(det) > 0.0001f) {
        Adjoint(inverse);
        const float r = 1.0f / det;
        // Dividing all twelve entries by det turns adj(R) into R⁻¹ and -t·adj(R) into -t·R⁻¹, the
        // full inverse.
        for (float& element : inverse.m) {
            element *= r;
        }
    }
    // A point p' = p·M lies on the new plane exactly when p lies on the old one; that plane is M⁻¹
    // times the old plane taken as a column.
    return MultiplyColumn4(out, inverse, plane);
}

Matrix43& Matrix43::Adjoint(Matrix43& out) const {
    Matrix3 adjoint;
    Matrix3(*this).Adjoint(adjoint);
    const float* a = adjoint.m;
    const float t0 = m[9], t1 = m[10], t2 = m[11];
    // The translation row is -t·adj(R). The 4x4 adjugate's corner entry, det(R), is not stored.
    out = Matrix43(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], -(t0 * a[0] + t1 * a[3] + t2 * a[6]),
                   -(t0 * a[1] + t1 * a[4] + t2 * a[7]), -(t0 * a[2] + t1 * a[5] + t2 * a[8]));
    return out;
}

Matrix43& Matrix43::InvertUniformScale() {
    return ::InvertUniformScale(*this, *this);
}

Matrix43& Matrix43::InvertRigid() {
    return ::InvertRigid(*this, *this);
}

std::istream& Matrix43::Read(std::istream& in, Matrix43& a) {
    for (float& element : a.m) {
        ReadRawFloat(in, element);
    }
    return in;
}

std::ostream& Matrix43::Write(std::ostream& out, const Matrix43& a) {
    for (float element : a.m) {
        WriteRawFloat(out, element);
    }
    return out;
}

std::ostream& Matrix43::Print(std::ostream& out, const Matrix43& a) {
    out << '[';
    for (int row = 0; row < 4; ++row) {
        out << '<';
        PrintFloat(out, a.m[3 * row]) << ',';
        PrintFloat(out, a.m[3 * row + 1]) << ',';
        PrintFloat(out, a.m[3 * row + 2]);
        out << (row < 3 ? ">," : ">]");
    }
    return out;
}

std::istream& Matrix43::ReadText(std::istream& in, Matrix43& a) {
    for (float& element : a.m) {
        ReadLenientFloat(in, element);
    }
    // Only the last row's '>' and the final ']' are matched here.
    SkipExpectedChar(in, '>');
    return SkipExpectedChar(in, ']');
}

Matrix43& Multiply(Matrix43& out, const Matrix43& a, const Matrix43& b) {
    const float* x = a.m;
    const float* y = b.m;
    // R = Ra·Rb and t = ta·Rb + tb, so a point goes through a first and then b.
    const Matrix43 r(
        x[0] * y[0] + x[1] * y[3] + x[2] * y[6], x[0] * y[1] + x[1] * y[4] + x[2] * y[7],
        x[0] * y[2] + x[1] * y[5] + x[2] * y[8], x[3] * y[0] + x[4] * y[3] + x[5] * y[6],
        x[3] * y[1] + x[4] * y[4] + x[5] * y[7], x[3] * y[2] + x[4] * y[5] + x[5] * y[8],
        x[6] * y[0] + x[7] * y[3] + x[8] * y[6], x[6] * y[1] + x[7] * y[4] + x[8] * y[7],
        x[6] * y[2] + x[7] * y[5] + x[8] * y[8], x[9] * y[0] + x[10] * y[3] + x[11] * y[6] + y[9],
        x[9] * y[1] + x[10] * y[4] + x[11] * y[7] + y[10], x[9] * y[2] + x[10] * y[5] + x[11] * y[8] + y[11]);
    // Assigning only after r is complete lets out alias a or b.
    out = r;
    return out;
}

Matrix43& Rotate(Matrix43& out, const Matrix43& m, const Quaternion& q) {
    // The rotation comes after m, so m's translation is rotated too.
    return Multiply(out, m, Matrix43().FromQuaternion(q));
}

Matrix43& RotateAxisAngle(Matrix43& out, const Matrix43& m, const Vector3& axis, float angle) {
    return Multiply(out, m, Matrix43(axis, angle));
}

Matrix43& RotateEuler(Matrix43& out, const Matrix43& m, const Vector3& angles) {
    return Multiply(out, m, Matrix43().FromEuler(angles));
}

Matrix43& Translate(Matrix43& out, const Matrix43& m, const Vector3& v) {
    out = m;
    out.m[9] += v.x;
    out.m[10] += v.y;
    out.m[11] += v.z;
    return out;
}

Matrix43& Scale(Matrix43& out, const Matrix43& m, const Vector3& s) {
    out = m;
    // All four rows are scaled, so a translation (1, 0, 0) under s = (2, 1, 1) becomes (2, 0, 0).
    for (int row = 0; row < 4; ++row) {
        out.m[3 * row] *= s.x;
        out.m[3 * row + 1] *= s.y;
        out.m[3 * row + 2] *= s.z;
    }
    return out;
}

Matrix43& InvertUniformScale(Matrix43& out, const Matrix43& m) {
    // Only the first column's squared length is used, taken as the squared scale of every column;
    // a scale of 2 gives 4 and k = 0.25.
    const float lengthSquared = m.m[0] * m.m[0] + m.m[3] * m.m[3] + m.m[6] * m.m[6];
    // A zero matrix has no inverse; it maps to zero rather than to infinities.
    return InvertScaledRotation(out, m, lengthSquared > 0.0f ? 1.0f / lengthSquared : 0.0f);
}

Matrix43& InvertRigid(Matrix43& out, const Matrix43& m) {
    // With k = 1 the result is Rᵀ and -t·Rᵀ, which is the inverse only when R's columns are
    // orthonormal.
    return InvertScaledRotation(out, m, 1.0f);
}

Vector3& TransformPointByMatrix43(Vector3& out, const Vector3& p, const Matrix43& m) {
    return m.TransformPoint(out, p);
}

Vector4& MultiplyColumn4(Vector4& out, const Matrix43& a, const Vector4& v) {
    const float* m = a.m;
    const Vector4 u = v;
    out = Vector4{m[0] * u.x + m[1] * u.y + m[2] * u.z, m[3] * u.x + m[4] * u.y + m[5] * u.z,
                  m[6] * u.x + m[7] * u.y + m[8] * u.z, m[9] * u.x + m[10] * u.y + m[11] * u.z + u.w};
    return out;
}

Vector4& MultiplyRow4(Vector4& out, const Vector4& v, const Matrix43& a) {
    const float* m = a.m;
    const Vector4 u = v;
    // w passes through unchanged, as the 4x4 form's last column is (0, 0, 0, 1).
    out = Vector4{u.x * m[0] + u.y * m[3] + u.z * m[6] + u.w * m[9],
                  u.x * m[1] + u.y * m[4] + u.z * m[7] + u.w * m[10],
                  u.x * m[2] + u.y * m[5] + u.z * m[8] + u.w * m[11], u.w};
    return out;
}
