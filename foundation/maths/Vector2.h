#pragma once

#include <iosfwd>

// A point or direction on the floor plane; the simulation code keeps world x and z in x and y.
class Vector2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    Vector2() = default;
    Vector2(float xValue, float yValue) : x(xValue), y(yValue) {}

    Vector2 operator+(const Vector2& v) const { return {x + v.x, y + v.y}; }
    Vector2 operator-(const Vector2& v) const { return {x - v.x, y - v.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2 operator/(float s) const;
    Vector2& operator+=(const Vector2& v);
    Vector2& operator-=(const Vector2& v);
    Vector2& operator*=(float s);

    float Dot(const Vector2& v) const { return x * v.x + y * v.y; }
    float LengthSquared() const { return x * x + y * y; }

    // 1, -1 or 0: the side of this direction on which v lies (sign of the 2-D cross product).
    int CrossSign(const Vector2& v) const;
    // Radians in [-pi, pi): where target lies from this point, relative to heading.
    float RelativeBearing(float heading, const Vector2& target) const;

    // Binary form: x, y as little-endian f32, 8 bytes.
    std::istream& Read(std::istream& in);
    std::ostream& Write(std::ostream& out) const;
    // Text form "<x, y>"; ReadText also accepts plain "x y".
    std::ostream& Print(std::ostream& out) const;
    std::istream& ReadText(std::istream& in);
};

static_assert(sizeof(Vector2) == 8);
