#pragma once

#include <cstdint>
#include <iosfwd>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "foundation/maths/Vector3.h"

class Matrix3;
class Matrix43;
class Quaternion;

// A homogeneous 4-vector (x, y, z, w), as the full matrix takes and gives it.
struct Vector4 {
    float x, y, z, w;
};

static_assert(sizeof(Vector4) == 16);

// The general 4x4 matrix, stored row by row (element (r, c) is m[4r + c]). Row-vector
// convention: p' = (p, 1)·M, rows 0 to 2 are the images of the axes, row 3 the translation, and
// A·B applies A first.
class Matrix4 {
public:
    float m[16];

    // The identity.
    Matrix4();
    Matrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
            float m9, float m10, float m11, float m12, float m13, float m14, float m15);

    Matrix4& SetIdentity();
    Matrix4& FromMatrix3(const Matrix3& a);
    Matrix4& FromMatrix43(const Matrix43& a);
    // Any non-zero quaternion; the zero quaternion gives the identity.
    Matrix4& FromQuaternion(const Quaternion& q);
    Matrix4& FromAxisAngle(const Vector3& axis, float angle);
    // Turns about x by angles.z, then about y by angles.y, then about z by angles.x.
    Matrix4& FromEuler(const Vector3& angles);
    Matrix4& FromTranslation(const Vector3& t);

    // out = a·b; out may be a or b.
    static Matrix4& Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b) {
        // Each result row is a blend of b's four rows; all four are formed before any is
        // stored, so out may be a or b.
#if defined(__SSE__)
        const __m128 b0 = _mm_loadu_ps(b.m), b1 = _mm_loadu_ps(b.m + 4);
        const __m128 b2 = _mm_loadu_ps(b.m + 8), b3 = _mm_loadu_ps(b.m + 12);
        __m128 rows[4];
        for (int row = 0; row < 4; ++row) {
            const float* ar = a.m + 4 * row;
            rows[row] = _mm_add_ps(
                _mm_add_ps(_mm_mul_ps(_mm_set1_ps(ar[0]), b0), _mm_mul_ps(_mm_set1_ps(ar[1]), b1)),
                _mm_add_ps(_mm_mul_ps(_mm_set1_ps(ar[2]), b2), _mm_mul_ps(_mm_set1_ps(ar[3]), b3)));
        }
        for (int row = 0; row < 4; ++row) {
            _mm_storeu_ps(out.m + 4 * row, rows[row]);
        }
#else
        float r[16];
        for (int row = 0; row < 4; ++row) {
            const float a0 = a.m[4 * row], a1 = a.m[4 * row + 1], a2 = a.m[4 * row + 2],
                        a3 = a.m[4 * row + 3];
            for (int col = 0; col < 4; ++col) {
                r[4 * row + col] = a0 * b.m[col] + a1 * b.m[4 + col] + a2 * b.m[8 + col] + a3 * b.m[12 + col];
            }
        }
        for (int i = 0; i < 16; ++i) {
            out.m[i] = r[i];
        }
#endif
        return out;
    }
    Matrix4& operator*=(const Matrix4& b);
    // As affine matrices: column 3 of the result is (0, 0, 0, 1) whatever the inputs hold.
    Matrix4& AffineMultiply(const Matrix4& b);
    static Matrix4& AffineProduct(Matrix4& out, const Matrix4& a, const Matrix4& b);
    Matrix4& Scale(const Vector3& s);
    Matrix4& Translate(const Vector3& t);
    Matrix4& RotateAxisAngle(const Vector3& axis, float angle);
    Matrix4& RotateEuler(const Vector3& angles);
    static Matrix4 Scaled(const Matrix4& a, const Vector3& s);
    static Matrix4 Rotated(const Matrix4& a, const Quaternion& q);
    static Matrix4 Rotated(const Matrix4& a, const Vector3& axis, float angle);
    static Matrix4 Rotated(const Matrix4& a, const Vector3& angles);
    static Matrix4 Rotated(const Matrix4& a, float a0, float a1, float a2);

    // The adjugate (transposed cofactors), not divided by the determinant.
    Matrix4& Adjoint(Matrix4& out) const;
    float Determinant() const;
    // The inverse applied to v as a column; a matrix with |det| <= 0.0001 counts as the
    // identity, so v comes back unchanged.
    Vector4& InverseTransform(Vector4& out, const Vector4& v) const;
    // Inverses of affine matrices whose rows 0 to 2 are orthogonal and of one common length
    // (uniform scale) or of length 1 (orthonormal). Column 3 stays as it was.
    Matrix4& InvertUniformScale();
    static Matrix4& InvertUniformScale(Matrix4& out, const Matrix4& a);
    Matrix4& InvertOrthonormal();
    static Matrix4& InvertOrthonormal(Matrix4& out, const Matrix4& a);

    // (p, 1)·M, (v, 0)·M and v·M; out may alias the input.
    Vector3& TransformPoint(Vector3& out, const Vector3& p) const;
    static Vector3& TransformPoint(Vector3& out, const Vector3& p, const Matrix4& m);
    Vector3& TransformVector(Vector3& out, const Vector3& v) const;
    Vector4& TransformVector4(Vector4& out, const Vector4& v) const;
    static Vector4& TransformVector4(Vector4& out, const Vector4& v, const Matrix4& m);
    Vector3& GetTranslation(Vector3& out) const;

    // Binary form: m0..m15 as little-endian f32, 64 bytes.
    static std::istream& Read(std::istream& in, Matrix4& a);
    static std::ostream& Write(std::ostream& out, const Matrix4& a);
    // Text form "[<m0,m1,m2,m3>,<...>,<...>,<m12,m13,m14,m15>]".
    static std::ostream& Print(std::ostream& out, const Matrix4& a);
    static std::istream& ReadText(std::istream& in, Matrix4& a);
};

static_assert(sizeof(Matrix4) == 64);

// Every element times 1/s.
Matrix4 operator/(const Matrix4& a, float s);

// The stored rows taken as the rows of a column-vector matrix: M·v and M·(p, 1).
Vector4& TransformVector4ByRows(Vector4& out, const Matrix4& m, const Vector4& v);
Vector3& TransformPointByRows(Vector3& out, const Matrix4& m, const Vector3& p);

// The look-at handedness flag read by Matrix43::LookAt: 1 at start (side = forward × up),
// 0 gives side = up × forward.
void SetLookAtHandedness(uint8_t value);
uint8_t GetLookAtHandedness();
