#pragma once

#include <cfloat>
#include <iosfwd>

#include "foundation/maths/Vector3.h"

class Matrix3;
class Matrix4;
class Matrix43;

// A rotation (x, y, z, w), vector part first. q turns v into q·v·q⁻¹ (right-hand rule), and
// a·b turns by b first. Not kept normalised: Rotate accepts any non-zero quaternion, the other
// operations expect unit length.
class Quaternion {
public:
    float x, y, z, w;

    // The identity rotation.
    constexpr Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // The pure quaternion (v, 0).
    explicit Quaternion(const Vector3& v);
    // The shortest rotation from one direction onto the other.
    Quaternion(const Vector3& from, const Vector3& to);

    Quaternion& FromMatrix4(const Matrix4& m);
    Quaternion& FromMatrix43(const Matrix43& m);
    Quaternion& FromMatrix3(const Matrix3& m);
    // Turns about x by angles.z, then about y by angles.y, then about z by angles.x.
    Quaternion& FromEuler(const Vector3& angles);
    // The axis need not be unit length; one shorter than 0.0001 gives the identity.
    Quaternion& FromAxisAngle(const Vector3& axis, float angle);
    Quaternion& FromTwoDirections(const Vector3& a, const Vector3& b);

    // this = this·other (other may be this).
    Quaternion& operator*=(const Quaternion& other);
    // this = this·b⁻¹; the zero quaternion as b leaves this unchanged.
    Quaternion& operator/=(const Quaternion& b);
    // out = a·b; out may be a or b.
    static Quaternion& Multiply(Quaternion& out, const Quaternion& a, const Quaternion& b);

    // q·v·q⁻¹ for any non-zero q; the zero quaternion leaves v as it is. out may be v.
    Vector3& Rotate(Vector3& out, const Vector3& v) const {
        float terms[11];
        return RotateByTerms(out, v, GetRotationTerms(terms));
    }
    Vector3& RotateAroundPoint(Vector3& out, const Vector3& p, const Vector3& centre) const;
    // x², y², z², w², 2xy, 2xz, 2yz, 2zw, 2wy, 2xw, 1/(x²+y²+z²+w²): computed once to turn many
    // vectors by one quaternion with RotateByTerms.
    const float* GetRotationTerms(float terms[11]) const {
        const float n = x * x + y * y + z * z + w * w;
        terms[0] = x * x;
        terms[1] = y * y;
        terms[2] = z * z;
        terms[3] = w * w;
        terms[4] = 2.0f * x * y;
        terms[5] = 2.0f * x * z;
        terms[6] = 2.0f * y * z;
        terms[7] = 2.0f * z * w;
        terms[8] = 2.0f * w * y;
        terms[9] = 2.0f * x * w;
        // The zero quaternion turns nothing: its terms then give back the vector unchanged.
        const bool zero = n < FLT_MIN;
        terms[3] = zero ? 1.0f : terms[3];
        terms[10] = zero ? 1.0f : 1.0f / n;
        return terms;
    }
    // out may be v.
    static Vector3& RotateByTerms(Vector3& out, const Vector3& v, const float t[11]) {
        const float xx = t[0], yy = t[1], zz = t[2], ww = t[3];
        const float xy = t[4], xz = t[5], yz = t[6], zw = t[7], wy = t[8], xw = t[9], inv = t[10];
        const Vector3 u = v;
        out = Vector3(((ww + xx - yy - zz) * u.x + (xy - zw) * u.y + (wy + xz) * u.z) * inv,
                      ((xy + zw) * u.x + (ww + yy - xx - zz) * u.y + (yz - xw) * u.z) * inv,
                      ((xz - wy) * u.x + (yz + xw) * u.y + (ww + zz - xx - yy) * u.z) * inv);
        return out;
    }

    Quaternion& Normalize();
    // The vector part taken as axis times angle.
    Quaternion& Exp();
    Quaternion& Log();
    static Quaternion& Log(Quaternion& out, const Quaternion& q);
    // Shorter-arc spherical blend from a (t = 0) to b (t = 1); not normalised again.
    static Quaternion& Slerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t);
    static Quaternion& Lerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t);
    // s: unit vector in the x/y plane perpendicular to the axis; r: s turned by half the angle.
    void ToReflectionPair(Vector3& s, Vector3& r) const;

    // Binary form: x, y, z, w as little-endian f32, 16 bytes.
    static std::istream& Read(std::istream& in, Quaternion& q);
    static std::ostream& Write(std::ostream& out, const Quaternion& q);
    // Text form "<x, y, z, w>".
    static std::ostream& Print(std::ostream& out, const Quaternion& q);
};

static_assert(sizeof(Quaternion) == 16);

std::ostream& operator<<(std::ostream& out, const Quaternion& q);
