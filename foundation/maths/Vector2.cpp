/*
 * Two-component vector arithmetic, plus side and bearing tests between points on a plane, with
 * binary and text stream forms.
 */
#include "foundation/maths/Vector2.h"

#include <cmath>
#include <istream>
#include <numbers>
#include <ostream>

#include "foundation/maths/FloatIO.h"

// One reciprocal and two products. An s of zero makes r infinite under IEEE floats.
Vector2 Vector2::operator/(float s) const {
    const float r = 1.0f / s;
    return {x * r, y * r};
}

Vector2& Vector2::operator+=(const Vector2& v) {
    x += v.x;
    y += v.y;
    return *this;
}

Vector2& Vector2::operator-=(const Vector2& v) {
    x -= v.x;
    y -= v.y;
    return *this;
}

Vector2& Vector2::operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
}

// Sign of x·v.y − y·v.x: for (1,0) and (0,1) that is 1, so the result is 1.
int Vector2::CrossSign(const Vector2& v) const {
    const float c = x * v.y - y * v.x;
    if (c > 0.0f) {
        return 1;
    }
    return c < 0.0f ? -1 : 0;
}

// Rotates the offset to the target by the negated heading, then takes its angle. For example, from
// (0,0) with heading 0 toward (0,1): dx 0, dy −1, atan2(−1, 0) = −pi/2, so the bearing is pi/2.
float Vector2::RelativeBearing(float heading, const Vector2& target) const {
    const float a = -heading;
    const float dx = target.x - x;
    // The bearing is measured with the second axis flipped.
    const float dy = -(target.y - y);
    const float c = std::cos(a);
    const float s = std::sin(a);
    const float bearing = -std::atan2(dy * c - dx * s, dy * s + dx * c);
    // atan2 of a negative zero gives -pi, whose negation would leave the half-open range.
    constexpr float kPi = std::numbers::pi_v<float>;
    return bearing >= kPi ? -kPi : bearing;
}

std::istream& Vector2::Read(std::istream& in) {
    ReadRawFloat(in, x);
    return ReadRawFloat(in, y);
}

std::ostream& Vector2::Write(std::ostream& out) const {
    WriteRawFloat(out, x);
    return WriteRawFloat(out, y);
}

std::ostream& Vector2::Print(std::ostream& out) const {
    out << '<';
    PrintFloat(out, x) << ", ";
    PrintFloat(out, y);
    return out << '>';
}

std::istream& Vector2::ReadText(std::istream& in) {
    ReadLenientFloat(in, x);
    ReadLenientFloat(in, y);
    return SkipExpectedChar(in, '>');
}
