#pragma once

#include <iosfwd>

class Matrix43;

// The system's point and direction: x and z span the floor, y is height. Stored raw as these
// twelve bytes in every binary file of the engine, so it has no other members.
class Vector3 {
public:
    // The usual tolerance of the maths library: two coordinates within it count as equal.
    static constexpr float kTolerance = 0.0001f;

    float x, y, z;

    // Coordinates left unset: arrays of vectors are made in bulk and filled afterwards.
    Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vector3(const Vector3&) = default;
    Vector3& operator=(const Vector3&) = default;

    static const Vector3 UnitX;
    static const Vector3 UnitY;
    static const Vector3 UnitZ;
    static const Vector3 Zero;

    // s times a, scalar first.
    static Vector3 Scale(float s, const Vector3& a) { return Vector3(s * a.x, s * a.y, s * a.z); }
    // One reciprocal, then three products.
    Vector3 operator/(float s) const {
        const float r = 1.0f / s;
        return Vector3(x * r, y * r, z * r);
    }

    static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // out may be a or b.
    static Vector3& Cross(const Vector3& a, const Vector3& b, Vector3& out) {
        out = Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        return out;
    }
    float LengthSquared() const { return x * x + y * y + z * z; }
    // Scales by FastInvSqrt of the squared length; the zero vector stays zero.
    Vector3& Normalize();
    // Row vector times the matrix, translation included, in place.
    Vector3& TransformByMatrix43(const Matrix43& m);

    // Every coordinate within the tolerance (inclusive) of the other's.
    bool ApproxEqual(const Vector3& other, float tolerance = kTolerance) const;

    // Binary form: x, y, z as little-endian f32. A short read sets fail and eof and leaves the
    // coordinates not yet read unchanged.
    static std::istream& Read(std::istream& in, Vector3& v);
    static std::ostream& Write(std::ostream& out, const Vector3& v);
    // Text form "<x, y, z>"; the reader also takes a plain list "x y z".
    static std::istream& ReadText(std::istream& in, Vector3& v);
    static std::ostream& Print(std::ostream& out, const Vector3& v);
};

static_assert(sizeof(Vector3) == 12);

inline Vector3 operator+(const Vector3& a, const Vector3& b) {
    return Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector3 operator-(const Vector3& a, const Vector3& b) {
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector3 operator*(const Vector3& a, float s) {
    return Vector3(a.x * s, a.y * s, a.z * s);
}

// The text form, for log lines.
std::ostream& operator<<(std::ostream& out, const Vector3& v);
