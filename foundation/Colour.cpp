/*
 * Implements the float RGBA colour: conversion from the 0-255 scale, distances and arithmetic on
 * the colour channels, and two stream forms. The binary form is written with ByteWriter and read
 * with BoundedReader. The text form holds the stream to the "C" locale while it prints or parses.
 */
#include "foundation/Colour.h"

#include <cmath>
#include <istream>
#include <locale>
#include <ostream>

#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"

namespace {

// 1/255 rounded to float; each product is rounded to float as well.
constexpr float kByteScale = 0.003921569f;

float FromByteScale(int32_t value) {
    // Example: 128 gives 128 * 0.003921569, about 0.502.
    return static_cast<float>(value) * kByteScale;
}

// Puts the "C" locale on a stream for the lifetime of the object, so that numbers in files never
// follow the user's locale.
class ClassicLocale {
public:
    // imbue returns the locale it replaces, and the destructor puts that locale back on every
    // return path, including a failed parse.
    explicit ClassicLocale(std::ios& stream)
        : mStream(stream), mPrevious(stream.imbue(std::locale::classic())) {}
    ~ClassicLocale() { mStream.imbue(mPrevious); }
    // Copying is deleted so that the previous locale is restored exactly once.
    ClassicLocale(const ClassicLocale&) = delete;
    ClassicLocale& operator=(const ClassicLocale&) = delete;

private:
    std::ios& mStream;
    std::locale mPrevious;
};

} // namespace

Colour::Colour(int32_t red, int32_t green, int32_t blue, int32_t alpha)
    : r(FromByteScale(red)), g(FromByteScale(green)), b(FromByteScale(blue)), a(FromByteScale(alpha)) {}

void Colour::GetRGB(float& red, float& green, float& blue) const {
    red = r;
    green = g;
    blue = b;
}

void Colour::GetRGBA(float& red, float& green, float& blue, float& alpha) const {
    GetRGB(red, green, blue);
    alpha = a;
}

float Colour::ManhattanDistance(const Colour& other) const {
    return std::fabs(r - other.r) + std::fabs(g - other.g) + std::fabs(b - other.b);
}

float Colour::DistanceSquared(const Colour& other) const {
    const float dr = r - other.r;
    const float dg = g - other.g;
    const float db = b - other.b;
    return dr * dr + dg * dg + db * db;
}

Colour Colour::operator*(float factor) const {
    // Alpha is scaled along with the colour, unlike operator+, which keeps the left alpha.
    return Colour(r * factor, g * factor, b * factor, a * factor);
}

Colour Colour::operator+(const Colour& other) const {
    return Colour(r + other.r, g + other.g, b + other.b, a);
}

std::ostream& Colour::Write(std::ostream& out) const {
    ByteWriter writer(out);
    // Fields go out in the order Read expects them; a write failure shows only in the returned
    // stream's state.
    writer.Write(r);
    writer.Write(g);
    writer.Write(b);
    writer.Write(a);
    return out;
}

std::istream& Colour::Read(std::istream& in) {
    BoundedReader reader(in);
    float values[4];
    // No member changes until all four floats have been read, so a short read leaves the colour as
    // it was and the stream failed.
    for (float& value : values) {
        if (!reader.Read(value))
            return in;
    }
    r = values[0];
    g = values[1];
    b = values[2];
    a = values[3];
    return in;
}

std::ostream& Colour::Print(std::ostream& out) const {
    ClassicLocale classic(out);
    out << r << ", " << g << ", " << b << ", " << a;
    return out;
}

std::istream& Colour::ReadText(std::istream& in) {
    ClassicLocale classic(in);
    float values[4];
    // As in Read, all four values must parse before any member changes; a failure is reported only
    // through the stream's state.
    if (in >> values[0] >> values[1] >> values[2] >> values[3]) {
        r = values[0];
        g = values[1];
        b = values[2];
        a = values[3];
    }
    return in;
}
