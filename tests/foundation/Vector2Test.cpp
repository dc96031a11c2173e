/*
 * Tests Vector2's cross sign, relative bearing and its binary and text stream forms against
 * hand-worked cases and an independent atan2 computation. Bytes captures the binary output as a
 * string so it can be compared or fed back to Read. Bits exposes a float's raw pattern, so round
 * trips are checked bit for bit. AngleGap compares angles on the circle, so a wrapped bearing
 * still matches an expected value that was never wrapped.
 */
#include "foundation/maths/Vector2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/FastSqrt.h"
#include "tests/foundation/FoundationChecks.h"

namespace {

std::string Bytes(const Vector2& v) {
    std::ostringstream out;
    v.Write(out);
    return out.str();
}

// The pattern is copied with memcpy, so -0.0f and +0.0f give different results even though they
// compare equal as floats.
uint32_t Bits(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Difference of two angles on the circle, in [0, pi].
double AngleGap(double a, double b) {
    // fmod brings the absolute difference into [0, 2pi), and the min takes the shorter way round.
    // For example, a = 3.1 and b = -3.1 give a gap of 6.2, and 2pi - 6.2 ≈ 0.083 is returned.
    const double gap = std::fmod(std::fabs(a - b), 2.0 * std::numbers::pi);
    return std::min(gap, 2.0 * std::numbers::pi - gap);
}

} // namespace

TEST(Vector2, CrossSignTellsTheSideOfTheOtherDirection) {
    struct Case {
        Vector2 a, b;
        int sign;
    };
    // In the last case the tiny y gives 1·0 − 1e-20·1, which is negative, and the test expects -1,
    // so such a small product must not be dropped as zero.
    const Case cases[] = {
        {{1, 0}, {0, 1}, 1}, {{1, 0}, {0, -1}, -1}, {{1, 0}, {2, 0}, 0},       {{1, 0}, {-3, 0}, 0},
        {{0, 0}, {5, 5}, 0}, {{2, 1}, {1, 2}, 1},   {{1, 1e-20f}, {1, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " x " << c.b.x << "," << c.b.y);
        EXPECT_EQ(c.a.CrossSign(c.b), c.sign);
    }
}

TEST(Vector2, RelativeBearingOfTheEdgeCases) {
    const Vector2 from(0, 0);
    EXPECT_NEAR(from.RelativeBearing(0.0f, {1, 0}), 0.0f, 1e-6f);
    // With heading 0, a target straight down negative y gives -pi/2, the same sign as atan2(-1,
    // 0).
    EXPECT_NEAR(from.RelativeBearing(0.0f, {0, -1}), -std::numbers::pi_v<float> / 2, 1e-6f);
}

TEST(Vector2, RelativeBearingIsTheTargetDirectionLessTheHeading) {
    // Written out independently: the angle of the target seen from the point, turned back by
    // the heading, on the circle.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
    std::uniform_real_distribution<float> heading(-7.0f, 7.0f);
    // The fixed seed makes the 500 cases repeatable. Headings in [-7, 7] go past pi both ways, so
    // the bearing has to wrap into [-pi, pi).
    for (int i = 0; i < 500; ++i) {
        const Vector2 from(coordinate(random), coordinate(random));
        const Vector2 target(coordinate(random), coordinate(random));
        const float h = heading(random);
        // The expected value is worked in double and left unwrapped, which is why AngleGap
        // compares it rather than a direct difference.
        const double expected =
            std::atan2(double(target.y) - from.y, double(target.x) - from.x) - static_cast<double>(h);
        const float bearing = from.RelativeBearing(h, target);
        SCOPED_TRACE(i);
        EXPECT_GE(bearing, -std::numbers::pi_v<float>);
        EXPECT_LT(bearing, std::numbers::pi_v<float>);
        EXPECT_LT(AngleGap(bearing, expected), 1e-4);
    }
}

TEST(Vector2, BinaryFormIsTwoLittleEndianFloats) {
    EXPECT_EQ(Bytes({1.5f, -2.0f}), std::string("\x00\x00\xC0\x3F\x00\x00\x00\xC0", 8));

    // Negative zero and a subnormal are compared through Bits, because float equality would accept
    // +0 for -0. back starts at 7, 7 so a read that did nothing would show.
    const Vector2 odd(-0.0f, 1e-40f);
    std::istringstream in(Bytes(odd));
    Vector2 back(7, 7);
    back.Read(in);
    EXPECT_EQ(Bits(back.x), Bits(odd.x));
    EXPECT_EQ(Bits(back.y), Bits(odd.y));
}

TEST(Vector2, ShortReadFailsAndKeepsTheUnreadCoordinate) {
    // The six bytes hold one whole float and half of another, so x is read, the read of y fails,
    // and y keeps its old 6.
    std::istringstream in(std::string("\x00\x00\x80\x3F\x00\x00", 6));
    Vector2 v(5, 6);
    v.Read(in);
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 6.0f);
}

TEST(Vector2, TextFormRoundTrips) {
    std::ostringstream out;
    Vector2(1.5f, -2.0f).Print(out);
    EXPECT_EQ(out.str(), "<1.5, -2>");

    struct Case {
        const char* text;
        float x, y;
        const char* rest;
    };
    // The reader takes both the bracketed printed form and bare space-separated numbers. It stops
    // right after the closing bracket, which leaves " tail" unread.
    const Case cases[] = {
        {"<1.5, -2>", 1.5f, -2.0f, ""},
        {"<1.5, -2> tail", 1.5f, -2.0f, " tail"},
        {"3 4", 3.0f, 4.0f, ""},
        {"<1e-05, 123457>", 1e-5f, 123457.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        Vector2 v;
        v.ReadText(in);
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.y);
        std::string rest;
        // getline with a '\0' delimiter gathers everything left, so rest shows exactly where
        // ReadText stopped.
        std::getline(in, rest, '\0');
        EXPECT_EQ(rest, c.rest);
    }
}

TEST(Vector2, TextReadThatEndsEarlyKeepsTheRest) {
    // The input ends after the first number, so x becomes 8 and y keeps its 2.
    std::istringstream in("<8");
    Vector2 v(1, 2);
    v.ReadText(in);
    EXPECT_EQ(v.x, 8.0f);
    EXPECT_EQ(v.y, 2.0f);
}
