/*
 * Implements the Quaternion operations declared in Quaternion.h. The three matrix readers copy
 * their rotation part row by row into one 3x3 array and share a single conversion. Euler angles go
 * through Matrix43, and FromTwoDirections ends in FromAxisAngle. Products and blends build the
 * result before writing out, so out may alias an input.
 */
#include "foundation/maths/Quaternion.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "foundation/FastSqrt.h"
#include "foundation/maths/FloatIO.h"
#include "foundation/maths/Matrix3.h"
#include "foundation/maths/Matrix4.h"
#include "foundation/maths/Matrix43.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The rotation of a 3x3 part given row by row (r[row][col]). Non-rotations that leave no
// positive root give the identity instead of infinities.
Quaternion FromRotationPart(const float r[3][3]) {
    Quaternion q;
    // The trace t is 4w² - 1 for a unit quaternion; when it is positive, w is large enough to
    // divide by. The identity gives t = 3, s = 2, w = 1 and a zero vector part.
    const float t = r[0][0] + r[1][1] + r[2][2];
    if (t > 0.0f) {
        const float s = FastSqrt(t + 1.0f);
        const float f = 0.5f / s;
        q.w = s * 0.5f;
        q.x = (r[1][2] - r[2][1]) * f;
        q.y = (r[2][0] - r[0][2]) * f;
        q.z = (r[0][1] - r[1][0]) * f;
        return q;
    }
    int i = 0;
    if (r[1][1] > r[0][0]) {
        i = 1;
    }
    // i ends on the largest diagonal entry, with ties keeping the lower index, so its component is
    // the largest one to divide by.
    if (r[2][2] > r[i][i]) {
        i = 2;
    }
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    // s = 2|v_i|. A half turn about x, diag(1, -1, -1), gives i = 0, s = 2 and the quaternion (1,
    // 0, 0, 0).
    const float s = FastSqrt(r[i][i] - (r[k][k] + r[j][j]) + 1.0f);
    if (s <= 0.0f) {
        return Quaternion();
    }
    const float f = 0.5f / s;
    float v[3];
    v[i] = s * 0.5f;
    v[j] = (r[i][j] + r[j][i]) * f;
    v[k] = (r[k][i] + r[i][k]) * f;
    q.x = v[0];
    q.y = v[1];
    q.z = v[2];
    q.w = (r[j][k] - r[k][j]) * f;
    return q;
}

} // namespace

Quaternion::Quaternion(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}

Quaternion::Quaternion(const Vector3& from, const Vector3& to) {
    FromTwoDirections(from, to);
}

Quaternion& Quaternion::FromMatrix4(const Matrix4& a) {
    const float* m = a.m;
    const float r[3][3] = {{m[0], m[1], m[2]}, {m[4], m[5], m[6]}, {m[8], m[9], m[10]}};
    return *this = FromRotationPart(r);
}

Quaternion& Quaternion::FromMatrix43(const Matrix43& a) {
    const float* m = a.m;
    const float r[3][3] = {{m[0], m[1], m[2]}, {m[3], m[4], m[5]}, {m[6], m[7], m[8]}};
    return *this = FromRotationPart(r);
}

Quaternion& Quaternion::FromMatrix3(const Matrix3& a) {
    const float* m = a.m;
    const float r[3][3] = {{m[0], m[1], m[2]}, {m[3], m[4], m[5]}, {m[6], m[7], m[8]}};
    return *this = FromRotationPart(r);
}

Quaternion& Quaternion::FromEuler(const Vector3& angles) {
    return FromMatrix43(Matrix43().FromEuler(angles));
}

Quaternion& Quaternion::FromAxisAngle(const Vector3& axis, float angle) {
    const float length = FastSqrt(axis.LengthSquared());
    if (std::fabs(length) > 0.0001f) {
        // This is the unit axis times sin(angle/2), with w = cos(angle/2): axis (0, 0, 2) and
        // angle π give (0, 0, 1, 0).
        const Vector3 v = (axis / length) * std::sin(angle * 0.5f);
        *this = Quaternion(v.x, v.y, v.z, std::cos(angle * 0.5f));
    } else {
        *this = Quaternion();
    }
    return *this;
}

Quaternion& Quaternion::FromTwoDirections(const Vector3& a, const Vector3& b) {
    const Vector3 unitA = a * FastInvSqrt(a.LengthSquared());
    const Vector3 unitB = b * FastInvSqrt(b.LengthSquared());
    Vector3 c;
    Vector3::Cross(unitA, unitB, c);
    // The angle whose sine is |A × B| and whose cosine is A·B. Taking it from both keeps it
    // accurate near a right angle, where the arcsine of the rounded sine alone is off by up to a
    // quarter of a degree.
    const float theta = std::atan2(FastSqrt(c.LengthSquared()), Vector3::Dot(unitA, unitB));
    // theta lies in [0, π] because the sine argument is never negative; near zero the directions
    // agree and no turn is needed.
    if (std::fabs(theta) <= 0.0001f) {
        *this = Quaternion();
        return *this;
    }
    Vector3 axis = c;
    // (0, a.z, -a.y) has a zero dot product with a, but it vanishes when a lies along x; UnitZ,
    // also perpendicular to a, is used there.
    if (std::fabs(kPi - theta) <= 0.0001) {
        // Opposite directions: any axis perpendicular to a will do.
        axis = unitA.y * unitA.y + unitA.z * unitA.z <= 0.0001f ? Vector3::UnitZ
                                                                : Vector3(0.0f, unitA.z, -unitA.y);
    }
    axis.Normalize();
    FromAxisAngle(axis, theta);
    return Normalize();
}

Quaternion& Quaternion::operator*=(const Quaternion& other) {
    return Multiply(*this, *this, other);
}

Quaternion& Quaternion::operator/=(const Quaternion& b) {
    // The inverse is the conjugate over the squared norm: b = (0, 0, 0, 2) gives n = 4 and b⁻¹ =
    // (0, 0, 0, 0.5).
    const float n = b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w;
    if (n < FLT_MIN) {
        return *this;
    }
    const float r = 1.0f / n;
    return *this *= Quaternion(-b.x * r, -b.y * r, -b.z * r, b.w * r);
}

Quaternion& Quaternion::Multiply(Quaternion& out, const Quaternion& a, const Quaternion& b) {
    const Quaternion r(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    out = r;
    return out;
}

Vector3& Quaternion::RotateAroundPoint(Vector3& out, const Vector3& p, const Vector3& centre) const {
    // centre is copied because Rotate writes out first, and out may be centre.
    const Vector3 c = centre;
    Rotate(out, p - c);
    out = out + c;
    return out;
}

Quaternion& Quaternion::Normalize() {
    const float k = FastInvSqrt(x * x + y * y + z * z + w * w);
    x *= k;
    y *= k;
    z *= k;
    w *= k;
    return *this;
}

Quaternion& Quaternion::Exp() {
    const float length = FastSqrt(x * x + y * y + z * z);
    // The input w is ignored. A vector part (π/2, 0, 0) becomes (1, 0, 0) with w = 0. Below a
    // length of 0.0001, sin(l)/l is taken as 1.
    const float k = std::fabs(length) <= 0.0001f ? 1.0f : std::sin(length) / length;
    x *= k;
    y *= k;
    z *= k;
    w = std::cos(length);
    return *this;
}

Quaternion& Quaternion::Log() {
    return Log(*this, *this);
}

Quaternion& Quaternion::Log(Quaternion& out, const Quaternion& q) {
    const float length = FastSqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // For a unit q = (axis·sin θ, cos θ), atan2 gives θ, so the vector part becomes axis·θ,
    // undoing Exp. For example, (0, 0, 1, 0) gives (0, 0, π/2, 0), and a zero vector part gives
    // zero.
    const float k = length > 0.0f ? std::atan2(length, q.w) / length : 0.0f;
    out = Quaternion(q.x * k, q.y * k, q.z * k, 0.0f);
    return out;
}

Quaternion& Quaternion::Slerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    Quaternion start = a;
    // A negative dot product means a and b lie on opposite hemispheres; negating a keeps the same
    // rotation and takes the shorter arc.
    if (d < 0.0f) {
        d = -d;
        start = Quaternion(-a.x, -a.y, -a.z, -a.w);
    }
    float k0;
    float k1;
    // Also blends linearly above 1 (quaternions not quite of unit length), where arccos has
    // no value.
    if (1.0f - d <= 0.0001f) {
        k0 = 1.0f - t;
        k1 = t;
    } else {
        const float omega = std::acos(d);
        const float sinOmega = std::sin(omega);
        k0 = std::sin((1.0f - t) * omega) / sinOmega;
        k1 = std::sin(t * omega) / sinOmega;
    }
    out = Quaternion(k0 * start.x + k1 * b.x, k0 * start.y + k1 * b.y, k0 * start.z + k1 * b.z,
                     k0 * start.w + k1 * b.w);
    return out;
}

Quaternion& Quaternion::Lerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t) {
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // This uses the same hemisphere flip as Slerp, then blends componentwise without normalising.
    const Quaternion s = d < 0.0f ? Quaternion(-a.x, -a.y, -a.z, -a.w) : a;
    out = Quaternion(s.x + (b.x - s.x) * t, s.y + (b.y - s.y) * t, s.z + (b.z - s.z) * t,
                     s.w + (b.w - s.w) * t);
    return out;
}

void Quaternion::ToReflectionPair(Vector3& s, Vector3& r) const {
    const float length = FastSqrt(x * x + y * y);
    // When x and y are both nearly zero, the vector part lies along z and UnitY is used.
    const Vector3 side =
        std::fabs(length) <= 0.0001f ? Vector3::UnitY : Vector3(-y / length, x / length, 0.0f);
    r = Vector3(w * side.x - side.y * z, w * side.y + side.x * z, side.y * x - side.x * y);
    s = w < 0.0f ? Vector3(-side.x, -side.y, 0.0f) : side;
}

std::istream& Quaternion::Read(std::istream& in, Quaternion& q) {
    ReadRawFloat(in, q.x);
    ReadRawFloat(in, q.y);
    ReadRawFloat(in, q.z);
    return ReadRawFloat(in, q.w);
}

std::ostream& Quaternion::Write(std::ostream& out, const Quaternion& q) {
    WriteRawFloat(out, q.x);
    WriteRawFloat(out, q.y);
    WriteRawFloat(out, q.z);
    return WriteRawFloat(out, q.w);
}

std::ostream& Quaternion::Print(std::ostream& out, const Quaternion& q) {
    out << '<';
    PrintFloat(out, q.x) << ", ";
    PrintFloat(out, q.y) << ", ";
    PrintFloat(out, q.z) << ", ";
    PrintFloat(out, q.w);
    return out << '>';
}

std::ostream& operator<<(std::ostream& out, const Quaternion& q) {
    return Quaternion::Print(out, q);
}
