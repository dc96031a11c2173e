#pragma once

#include <iosfwd>

#include "foundation/maths/Vector3.h"

class Matrix3;
class Matrix4;
class Quaternion;
struct Vector4;

// The engine's affine transform: rows 0 to 2 (m0..m8) the rotation-and-scale part R, row 3
// (m9, m10, m11) the translation t. A point maps as p' = p·R + t, and A × B applies A first.
class Matrix43 {
public:
    float m[12];

    // The identity.
    Matrix43();
    Matrix43(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
             float m9, float m10, float m11);
    // Columns 0 to 2 of the four rows.
    explicit Matrix43(const Matrix4& a);
    explicit Matrix43(const Matrix3& a);
    explicit Matrix43(const Vector3& translation);
    explicit Matrix43(const Quaternion& q);
    Matrix43(const Vector3& axis, float angle);

    // Any non-zero quaternion; the zero quaternion gives the identity.
    Matrix43& FromQuaternion(const Quaternion& q);
    // Turns about x by a2, then about y by a1, then about z by a0.
    Matrix43& FromEuler(float a0, float a1, float a2);
    Matrix43& FromEuler(const Vector3& angles);
    // View matrix: a world point lands at ((p - eye)·side, (p - eye)·up, (p - eye)·forward).
    // The side's sign follows the look-at handedness flag (Matrix4.h).
    Matrix43& LookAt(const Vector3& eye, const Vector3& target, const Vector3& up);

    Matrix43& operator*=(const Matrix43& other);
    Matrix43& Rotate(const Quaternion& q);
    Matrix43& RotateAxisAngle(const Vector3& axis, float angle);
    Matrix43& RotateEuler(const Vector3& angles);
    Matrix43& Translate(const Vector3& v);
    Matrix43& ClearTranslation();
    // this × diag(s): column j of all four rows, translation included, times s_j.
    Matrix43& Scale(const Vector3& s);
    // Every column of R made unit length (the translation divided alike); a zero column stays
    // zero.
    Matrix43& RemoveScale();

    // out may be the input.
    Vector3& TransformPoint(Vector3& out, const Vector3& p) const {
        const Vector3 u = p;
        out =
            Vector3(u.x * m[0] + u.y * m[3] + u.z * m[6] + m[9], u.x * m[1] + u.y * m[4] + u.z * m[7] + m[10],
                    u.x * m[2] + u.y * m[5] + u.z * m[8] + m[11]);
        return out;
    }
    Vector3& TransformVector(Vector3& out, const Vector3& v) const {
        const Vector3 u = v;
        out = Vector3(u.x * m[0] + u.y * m[3] + u.z * m[6], u.x * m[1] + u.y * m[4] + u.z * m[7],
                      u.x * m[2] + u.y * m[5] + u.z * m[8]);
        return out;
    }
    Vector3& GetTranslation(Vector3& out) const;
    // Lengths of R's three columns.
    Vector3& GetScale(Vector3& out) const;
    float Determinant() const;
    // The plane (n, d) holding the images of the given plane's points; (0, 0, 0, d) when R is
    // singular (|det| <= 0.0001). The normal is not normalised again.
    Vector4& TransformPlane(Vector4& out, const Vector4& plane) const;
    // The adjugate of the 4x4 form: det(R) times the inverse.
    Matrix43& Adjoint(Matrix43& out) const;
    // In-place inverses of a rotation times a uniform scale, and of a rotation plus translation.
    Matrix43& InvertUniformScale();
    Matrix43& InvertRigid();

    // Binary form: twelve little-endian f32, 48 bytes.
    static std::istream& Read(std::istream& in, Matrix43& a);
    static std::ostream& Write(std::ostream& out, const Matrix43& a);
    // Text form "[<m0,m1,m2>,<m3,m4,m5>,<m6,m7,m8>,<m9,m10,m11>]".
    static std::ostream& Print(std::ostream& out, const Matrix43& a);
    static std::istream& ReadText(std::istream& in, Matrix43& a);
};

static_assert(sizeof(Matrix43) == 48);

// Each out may alias an input.
Matrix43& Multiply(Matrix43& out, const Matrix43& a, const Matrix43& b);
Matrix43& Rotate(Matrix43& out, const Matrix43& m, const Quaternion& q);
Matrix43& RotateAxisAngle(Matrix43& out, const Matrix43& m, const Vector3& axis, float angle);
Matrix43& RotateEuler(Matrix43& out, const Matrix43& m, const Vector3& angles);
Matrix43& Translate(Matrix43& out, const Matrix43& m, const Vector3& v);
Matrix43& Scale(Matrix43& out, const Matrix43& m, const Vector3& s);
Matrix43& InvertUniformScale(Matrix43& out, const Matrix43& m);
Matrix43& InvertRigid(Matrix43& out, const Matrix43& m);
Vector3& TransformPointByMatrix43(Vector3& out, const Vector3& p, const Matrix43& m);
// The 4x4 form times a column vector, and a homogeneous row vector times the 4x4 form.
Vector4& MultiplyColumn4(Vector4& out, const Matrix43& m, const Vector4& v);
Vector4& MultiplyRow4(Vector4& out, const Vector4& v, const Matrix43& m);
