#pragma once

#include <cstdint>
#include <iosfwd>

// RGBA as four floats, 0 to 1 by convention (nothing clamps). Copied by value.
class Colour {
public:
    constexpr Colour() = default;
    constexpr Colour(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    // From the 0-255 scale: each component times the float 1/255, so 255 gives exactly 1.
    Colour(int32_t red, int32_t green, int32_t blue, int32_t alpha);

    static const Colour White;
    static const Colour Red;
    static const Colour Green;
    static const Colour Blue;
    static const Colour Yellow;
    static const Colour Cyan;
    static const Colour Magenta;
    static const Colour Black;

    void GetRGB(float& red, float& green, float& blue) const;
    void GetRGBA(float& red, float& green, float& blue, float& alpha) const;

    // Both ignore alpha.
    float ManhattanDistance(const Colour& other) const;
    float DistanceSquared(const Colour& other) const;

    Colour operator*(float factor) const;
    // Adds red, green and blue; keeps the alpha of the left operand.
    Colour operator+(const Colour& other) const;

    // Binary form: red, green, blue, alpha as little-endian f32, 16 bytes.
    std::ostream& Write(std::ostream& out) const;
    std::istream& Read(std::istream& in);

    // "r, g, b, a" in the stream's float format, always with the "C" locale's decimal point.
    std::ostream& Print(std::ostream& out) const;
    // Four floats separated by white space, read in the "C" locale.
    std::istream& ReadText(std::istream& in);

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

inline constexpr Colour Colour::White{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Colour Colour::Red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Colour Colour::Green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Colour Colour::Blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Colour Colour::Yellow{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Colour Colour::Cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Colour Colour::Magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Colour Colour::Black{0.0f, 0.0f, 0.0f, 1.0f};
