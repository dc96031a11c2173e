/*
 * Implements the general 4x4 matrix: identity, conversions from Matrix3, Matrix43, quaternions,
 * axis-angle and Euler angles, products, scale, translate and rotate updates, and the determinant
 * and adjugate from 3x3 minors. It also provides inverses, point and vector transforms in
 * row-vector and column-vector forms, and binary and text I/O. The rotation builders go through
 * Matrix3, so both classes share one formula, and the rotate updates post-multiply through
 * Multiply. The file also keeps one process-wide look-at handedness flag, changed and read only
 * through SetLookAtHandedness and GetLookAtHandedness.
 */
#include "foundation/maths/Matrix4.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "foundation/maths/FloatIO.h"
#include "foundation/maths/Matrix3.h"
#include "foundation/maths/Matrix43.h"
#include "foundation/maths/Quaternion.h"

namespace {

// Starts at 1 and changes only through SetLookAtHandedness.
uint8_t gLookAtHandedness = 1;

// Determinant of the 3x3 minor of a that leaves out row `row` and column `col`.
float Minor(const float* a, int row, int col) {
    // Keeps, in ascending order, the three row and column indices other than row and col. Example:
    // row 0, col 1 keeps rows 1, 2, 3 and columns 0, 2, 3.
    int r[3];
    int c[3];
    for (int i = 0, n = 0; i < 4; ++i) {
        if (i != row) {
            r[n++] = i;
        }
    }
    for (int i = 0, n = 0; i < 4; ++i) {
        if (i != col) {
            c[n++] = i;
        }
    }
    return Matrix3(a[4 * r[0] + c[0]], a[4 * r[0] + c[1]], a[4 * r[0] + c[2]], a[4 * r[1] + c[0]],
                   a[4 * r[1] + c[1]], a[4 * r[1] + c[2]], a[4 * r[2] + c[0]], a[4 * r[2] + c[1]],
                   a[4 * r[2] + c[2]])
        .Determinant();
}

// Inverse of an affine matrix whose 3x3 part is k times an orthonormal one.
Matrix4& InvertScaledOrthogonal(Matrix4& out, const Matrix4& a, float k) {
    // With 3x3 part A = sQ, the inverse part is Aᵀ/s², so k must be 1/s². The new translation
    // -t·A⁻¹ is -k times each row of A dotted with t. The dots read the original a and the result
    // is built in the copy r, so out may be a; column 3 keeps a's values.
    const float* m = a.m;
    const float t0 = m[12], t1 = m[13], t2 = m[14];
    const float row0t = m[0] * t0 + m[1] * t1 + m[2] * t2;
    const float row1t = m[4] * t0 + m[5] * t1 + m[6] * t2;
    const float row2t = m[8] * t0 + m[9] * t1 + m[10] * t2;
    Matrix4 r = a;
    r.m[0] = k * m[0];
    r.m[1] = k * m[4];
    r.m[2] = k * m[8];
    r.m[4] = k * m[1];
    r.m[5] = k * m[5];
    r.m[6] = k * m[9];
    r.m[8] = k * m[2];
    r.m[9] = k * m[6];
    r.m[10] = k * m[10];
    r.m[12] = -k * row0t;
    r.m[13] = -k * row1t;
    r.m[14] = -k * row2t;
    out = r;
    return out;
}

} // namespace

Matrix4::Matrix4() {
    SetIdentity();
}

Matrix4::Matrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                 float m9, float m10, float m11, float m12, float m13, float m14, float m15)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15} {}

Matrix4& Matrix4::SetIdentity() {
    *this = Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return *this;
}

// Clears the translation row and column 3, except m15 = 1.
Matrix4& Matrix4::FromMatrix3(const Matrix3& a) {
    const float* s = a.m;
    *this = Matrix4(s[0], s[1], s[2], 0, s[3], s[4], s[5], 0, s[6], s[7], s[8], 0, 0, 0, 0, 1);
    return *this;
}

// Elements 9 to 11 of the Matrix43 become the translation in m12 to m14.
Matrix4& Matrix4::FromMatrix43(const Matrix43& a) {
    const float* s = a.m;
    *this = Matrix4(s[0], s[1], s[2], 0, s[3], s[4], s[5], 0, s[6], s[7], s[8], 0, s[9], s[10], s[11], 1);
    return *this;
}

// This goes through Matrix3, so the zero quaternion gives the identity here as well.
Matrix4& Matrix4::FromQuaternion(const Quaternion& q) {
    return FromMatrix3(Matrix3().FromQuaternion(q));
}

Matrix4& Matrix4::FromAxisAngle(const Vector3& axis, float angle) {
    return FromQuaternion(Quaternion().FromAxisAngle(axis, angle));
}

Matrix4& Matrix4::FromEuler(const Vector3& angles) {
    return FromMatrix3(Matrix3().FromEuler(angles));
}

Matrix4& Matrix4::FromTranslation(const Vector3& t) {
    *this = Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1);
    return *this;
}

// Post-multiplies, making *this equal to *this·b, so under row vectors the current transform
// applies first; Multiply's buffering allows the self-alias.
Matrix4& Matrix4::operator*=(const Matrix4& b) {
    return Multiply(*this, *this, b);
}

// Multiplies only the 3x3 parts and treats column 3 of both inputs as (0,0,0,1). The result is the
// affine map of a followed by b. The buffer r lets out alias a or b.
Matrix4& Matrix4::AffineProduct(Matrix4& out, const Matrix4& a, const Matrix4& b) {
    const float* x = a.m;
    const float* y = b.m;
    float r[16];
    for (int row = 0; row < 4; ++row) {
        const float a0 = x[4 * row], a1 = x[4 * row + 1], a2 = x[4 * row + 2];
        for (int col = 0; col < 3; ++col) {
            r[4 * row + col] = a0 * y[col] + a1 * y[4 + col] + a2 * y[8 + col];
        }
        r[4 * row + 3] = 0.0f;
    }
    // Row 3 so far holds a's translation through b's 3x3; adding b's translation completes it.
    r[12] += y[12];
    r[13] += y[13];
    r[14] += y[14];
    r[15] = 1.0f;
    for (int i = 0; i < 16; ++i) {
        out.m[i] = r[i];
    }
    return out;
}

Matrix4& Matrix4::AffineMultiply(const Matrix4& b) {
    return AffineProduct(*this, *this, b);
}

// Scales columns 0 to 2 of every row, the translation row included, so the scale applies after the
// existing transform: (2,1,1) on a translation by (1,0,0) gives translation (2,0,0).
Matrix4& Matrix4::Scale(const Vector3& s) {
    for (int row = 0; row < 4; ++row) {
        m[4 * row] *= s.x;
        m[4 * row + 1] *= s.y;
        m[4 * row + 2] *= s.z;
    }
    return *this;
}

// Adds to the translation row directly, so the offset applies after the existing transform and is
// not turned by its 3x3 part.
Matrix4& Matrix4::Translate(const Vector3& t) {
    m[12] += t.x;
    m[13] += t.y;
    m[14] += t.z;
    return *this;
}

// The rotation is multiplied on the right, so it turns the existing translation too.
Matrix4& Matrix4::RotateAxisAngle(const Vector3& axis, float angle) {
    return *this *= Matrix4().FromAxisAngle(axis, angle);
}

Matrix4& Matrix4::RotateEuler(const Vector3& angles) {
    return *this *= Matrix4().FromEuler(angles);
}

Matrix4 Matrix4::Scaled(const Matrix4& a, const Vector3& s) {
    Matrix4 r = a;
    return r.Scale(s);
}

Matrix4 Matrix4::Rotated(const Matrix4& a, const Quaternion& q) {
    Matrix4 r;
    return Multiply(r, a, Matrix4().FromQuaternion(q));
}

Matrix4 Matrix4::Rotated(const Matrix4& a, const Vector3& axis, float angle) {
    Matrix4 r;
    return Multiply(r, a, Matrix4().FromAxisAngle(axis, angle));
}

Matrix4 Matrix4::Rotated(const Matrix4& a, const Vector3& angles) {
    Matrix4 r;
    return Multiply(r, a, Matrix4().FromEuler(angles));
}

Matrix4 Matrix4::Rotated(const Matrix4& a, float a0, float a1, float a2) {
    return Rotated(a, Vector3(a0, a1, a2));
}

Matrix4 operator/(const Matrix4& a, float s) {
    // One reciprocal, then sixteen multiplications instead of sixteen divisions.
    const float r = 1.0f / s;
    Matrix4 out;
    for (int i = 0; i < 16; ++i) {
        out.m[i] = a.m[i] * r;
    }
    return out;
}

Matrix4& Matrix4::Adjoint(Matrix4& out) const {
    Matrix4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            // The cofactor sign is (-1)^(row+col), and writing to m[4·col + row] transposes.
            // Example: row 0, col 1 gets sign -1 and lands in m[4].
            const float sign = ((row + col) & 1) != 0 ? -1.0f : 1.0f;
            r.m[4 * col + row] = sign * Minor(m, row, col);
        }
    }
    out = r;
    return out;
}

float Matrix4::Determinant() const {
    // Laplace expansion along row 0 with alternating signs, reusing Minor.
    return m[0] * Minor(m, 0, 0) - m[1] * Minor(m, 0, 1) + m[2] * Minor(m, 0, 2) - m[3] * Minor(m, 0, 3);
}

Vector4& Matrix4::InverseTransform(Vector4& out, const Vector4& v) const {
    const float det = Determinant();
    if (std::fabs(det) <= 0.0001f) {
        out = v;
        return out;
    }
    Matrix4 adjoint;
    Adjoint(adjoint);
    // The inverse as adjugate / det, applied as a column vector M⁻¹·v through
    // TransformVector4ByRows rather than in the row-vector form of TransformVector4.
    return TransformVector4ByRows(out, adjoint / det, v);
}

Matrix4& Matrix4::InvertUniformScale(Matrix4& out, const Matrix4& a) {
    // The squared length of column 0 (m0, m4, m8) equals the common squared row length of a
    // uniformly scaled rotation. Example: a 3x3 of 2I gives k = 1/4 and an inverse 3x3 of 0.5I.
    const float lengthSquared = a.m[0] * a.m[0] + a.m[4] * a.m[4] + a.m[8] * a.m[8];
    // A zero matrix has no inverse; it maps to zero rather than to infinities.
    const float k = lengthSquared > 0.0f ? 1.0f / lengthSquared : 0.0f;
    return InvertScaledOrthogonal(out, a, k);
}

Matrix4& Matrix4::InvertUniformScale() {
    return InvertUniformScale(*this, *this);
}

Matrix4& Matrix4::InvertOrthonormal(Matrix4& out, const Matrix4& a) {
    // k = 1 makes the inverse part the plain transpose, with translation -t·Aᵀ; a translation by
    // (1,2,3) alone gives (-1,-2,-3).
    return InvertScaledOrthogonal(out, a, 1.0f);
}

Matrix4& Matrix4::InvertOrthonormal() {
    return InvertOrthonormal(*this, *this);
}

Vector3& Matrix4::TransformPoint(Vector3& out, const Vector3& p) const {
    const Vector3 v = p;
    // A row-vector point transform: adds the translation row, ignores column 3 and never divides
    // by w.
    out = Vector3(v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12], v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13],
                  v.x * m[2] + v.y * m[6] + v.z * m[10] + m[14]);
    return out;
}

Vector3& Matrix4::TransformPoint(Vector3& out, const Vector3& p, const Matrix4& a) {
    return a.TransformPoint(out, p);
}

Vector3& Matrix4::TransformVector(Vector3& out, const Vector3& v) const {
    const Vector3 u = v;
    out = Vector3(u.x * m[0] + u.y * m[4] + u.z * m[8], u.x * m[1] + u.y * m[5] + u.z * m[9],
                  u.x * m[2] + u.y * m[6] + u.z * m[10]);
    return out;
}

Vector4& Matrix4::TransformVector4(Vector4& out, const Vector4& v) const {
    const Vector4 u = v;
    // The full row-vector product, column 3 included, so a projective w appears in out.w.
    out = Vector4{u.x * m[0] + u.y * m[4] + u.z * m[8] + u.w * m[12],
                  u.x * m[1] + u.y * m[5] + u.z * m[9] + u.w * m[13],
                  u.x * m[2] + u.y * m[6] + u.z * m[10] + u.w * m[14],
                  u.x * m[3] + u.y * m[7] + u.z * m[11] + u.w * m[15]};
    return out;
}

Vector4& Matrix4::TransformVector4(Vector4& out, const Vector4& v, const Matrix4& a) {
    return a.TransformVector4(out, v);
}

Vector3& Matrix4::GetTranslation(Vector3& out) const {
    out = Vector3(m[12], m[13], m[14]);
    return out;
}

Vector4& TransformVector4ByRows(Vector4& out, const Matrix4& a, const Vector4& v) {
    const float* m = a.m;
    const Vector4 u = v;
    // Each output is a stored row dotted with v, the transposed use of the same storage.
    out = Vector4{m[0] * u.x + m[1] * u.y + m[2] * u.z + m[3] * u.w,
                  m[4] * u.x + m[5] * u.y + m[6] * u.z + m[7] * u.w,
                  m[8] * u.x + m[9] * u.y + m[10] * u.z + m[11] * u.w,
                  m[12] * u.x + m[13] * u.y + m[14] * u.z + m[15] * u.w};
    return out;
}

Vector3& TransformPointByRows(Vector3& out, const Matrix4& a, const Vector3& p) {
    const float* m = a.m;
    const Vector3 u = p;
    // m3, m7 and m11 act as the translation and row 3 is ignored, which suits a matrix laid out
    // for column vectors.
    out = Vector3(m[0] * u.x + m[1] * u.y + m[2] * u.z + m[3], m[4] * u.x + m[5] * u.y + m[6] * u.z + m[7],
                  m[8] * u.x + m[9] * u.y + m[10] * u.z + m[11]);
    return out;
}

std::istream& Matrix4::Read(std::istream& in, Matrix4& a) {
    // Storage order m0 to m15, the same as Write and the layout in memory.
    for (float& element : a.m) {
        ReadRawFloat(in, element);
    }
    return in;
}

std::ostream& Matrix4::Write(std::ostream& out, const Matrix4& a) {
    for (float element : a.m) {
        WriteRawFloat(out, element);
    }
    return out;
}

std::ostream& Matrix4::Print(std::ostream& out, const Matrix4& a) {
    out << '[';
    for (int row = 0; row < 4; ++row) {
        out << '<';
        for (int col = 0; col < 4; ++col) {
            if (col > 0) {
                out << ',';
            }
            PrintFloat(out, a.m[4 * row + col]);
        }
        out << (row < 3 ? ">," : ">]");
    }
    return out;
}

std::istream& Matrix4::ReadText(std::istream& in, Matrix4& a) {
    for (float& element : a.m) {
        ReadLenientFloat(in, element);
    }
    // After the sixteen values, the last '>' and ']' that Print writes must follow.
    SkipExpectedChar(in, '>');
    return SkipExpectedChar(in, ']');
}

void SetLookAtHandedness(uint8_t value) {
    // The value is stored as given, with no range check, and takes effect at the next
    // GetLookAtHandedness read.
    gLookAtHandedness = value;
}

uint8_t GetLookAtHandedness() {
    return gLookAtHandedness;
}
