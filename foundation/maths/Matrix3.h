#pragma once

#include <iosfwd>

#include "foundation/maths/Vector3.h"

class Matrix4;
class Matrix43;
class Quaternion;

// A 3x3 rotation-and-scale matrix, rows r0 = (m0, m1, m2) .. r2, used with row vectors
// (v' = v·M) like the 3x3 part of a Matrix43. As a 2-D affine transform its 2x2 part is
// (m0, m1 / m3, m4), its translation (m6, m7) and its third column (0, 0, 1).
class Matrix3 {
public:
    float m[9];

    // The identity.
    Matrix3();
    Matrix3(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8);
    explicit Matrix3(const Matrix4& a);
    explicit Matrix3(const Matrix43& a);

    // Any non-zero quaternion; the zero quaternion gives the identity.
    Matrix3& FromQuaternion(const Quaternion& q);
    Matrix3& FromEuler(const Vector3& angles);
    Matrix3& Rotate(const Quaternion& q);
    Matrix3& RotateAxisAngle(const Vector3& axis, float angle);
    Matrix3& RotateEuler(const Vector3& angles);

    float Determinant() const;
    // v·M.
    Vector3& TransformVector(Vector3& out, const Vector3& v) const;
    // M·v, v as a column.
    static Vector3& MultiplyVector(Vector3& out, const Matrix3& m, const Vector3& v);
    // det times the inverse (transposed cofactors).
    Matrix3& Adjoint(Matrix3& out) const;
    // M⁻¹·v as a column; the zero vector when |det| <= 0.0001.
    Vector3& InverseMultiplyVector(Vector3& out, const Vector3& v) const;
    // 2-D affine inverses; m2, m5 and m8 stay as they are.
    Matrix3& InvertRigid2D();
    Matrix3& InvertUniformScale2D();

    // Binary form: nine little-endian f32, 36 bytes.
    static std::istream& Read(std::istream& in, Matrix3& a);
    static std::ostream& Write(std::ostream& out, const Matrix3& a);
    // Text form "[<m0,m1,m2>,<m3,m4,m5>,<m6,m7,m8>]".
    static std::ostream& Print(std::ostream& out, const Matrix3& a);
    static std::istream& ReadText(std::istream& in, Matrix3& a);
};

static_assert(sizeof(Matrix3) == 36);

// Each out may alias an input.
Matrix3& Rotate(Matrix3& out, const Matrix3& m, const Quaternion& q);
Matrix3& RotateAxisAngle(Matrix3& out, const Matrix3& m, const Vector3& axis, float angle);
Matrix3& RotateEuler(Matrix3& out, const Matrix3& m, const Vector3& angles);
Vector3& TransformVectorByMatrix3(Vector3& out, const Vector3& v, const Matrix3& m);
// 2-D affine product, a first.
Matrix3& MultiplyAffine2D(Matrix3& out, const Matrix3& a, const Matrix3& b);
Matrix3& InvertRigid2D(Matrix3& out, const Matrix3& m);
Matrix3& InvertUniformScale2D(Matrix3& out, const Matrix3& m);
