/*
 * Three-component vector arithmetic, with point transformation by a matrix, tolerance comparison,
 * and binary and text stream forms.
 */
#include "foundation/maths/Vector3.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "foundation/FastSqrt.h"
#include "foundation/maths/FloatIO.h"
#include "foundation/maths/Matrix43.h"

// The constructor is constexpr, so these constants are constant-initialized and already set before
// any dynamic initializer elsewhere reads them.
const Vector3 Vector3::UnitX(1.0f, 0.0f, 0.0f);
const Vector3 Vector3::UnitY(0.0f, 1.0f, 0.0f);
const Vector3 Vector3::UnitZ(0.0f, 0.0f, 1.0f);
const Vector3 Vector3::Zero(0.0f, 0.0f, 0.0f);

// Uses a fast inverse square root, so the length is only approximately 1: (3,0,4) has squared
// length 25 and comes out near (0.6, 0, 0.8).
Vector3& Vector3::Normalize() {
    const float k = FastInvSqrt(x * x + y * y + z * z);
    x *= k;
    y *= k;
    z *= k;
    return *this;
}

// p keeps the old coordinates, because x is overwritten before y and z are computed. Rows m[0..2],
// m[3..5] and m[6..8] form the linear part, and m[9..11] is added as the translation. For example,
// (1,2,3) with identity rows and translation (10,0,0) becomes (11,2,3).
Vector3& Vector3::TransformByMatrix43(const Matrix43& matrix) {
    const float* m = matrix.m;
    const Vector3 p = *this;
    x = p.x * m[0] + p.y * m[3] + p.z * m[6] + m[9];
    y = p.x * m[1] + p.y * m[4] + p.z * m[7] + m[10];
    z = p.x * m[2] + p.y * m[5] + p.z * m[8] + m[11];
    return *this;
}

// Any NaN coordinate makes the result false.
bool Vector3::ApproxEqual(const Vector3& other, float tolerance) const {
    return std::fabs(x - other.x) <= tolerance && std::fabs(y - other.y) <= tolerance &&
           std::fabs(z - other.z) <= tolerance;
}

std::istream& Vector3::Read(std::istream& in, Vector3& v) {
    ReadRawFloat(in, v.x);
    ReadRawFloat(in, v.y);
    return ReadRawFloat(in, v.z);
}

std::ostream& Vector3::Write(std::ostream& out, const Vector3& v) {
    WriteRawFloat(out, v.x);
    WriteRawFloat(out, v.y);
    return WriteRawFloat(out, v.z);
}

std::istream& Vector3::ReadText(std::istream& in, Vector3& v) {
    ReadLenientFloat(in, v.x);
    ReadLenientFloat(in, v.y);
    ReadLenientFloat(in, v.z);
    return SkipExpectedChar(in, '>');
}

std::ostream& Vector3::Print(std::ostream& out, const Vector3& v) {
    out << '<';
    PrintFloat(out, v.x) << ", ";
    PrintFloat(out, v.y) << ", ";
    PrintFloat(out, v.z);
    return out << '>';
}

std::ostream& operator<<(std::ostream& out, const Vector3& v) {
    return Vector3::Print(out, v);
}
