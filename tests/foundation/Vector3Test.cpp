/*
 * Tests Vector3's static text and binary stream functions, its approximate equality, arithmetic,
 * Matrix43 transform and axis constants. Printed and Bytes capture the two forms as strings, so
 * cases can compare them directly and feed them back into the readers. The text cases check the
 * default six-significant-digit float form, that a comma-decimal stream locale has no effect, and
 * parsing that stops at the closing bracket. They also check that coordinates not reached when the
 * input ends early stay as they were. The binary cases compare raw bytes and bit patterns,
 * including a read that runs short.
 */
#include "foundation/maths/Vector3.h"

#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/maths/Matrix43.h"
#include "tests/support/CommaLocale.h"

namespace {

std::string Printed(const Vector3& v) {
    std::ostringstream out;
    Vector3::Print(out, v);
    return out.str();
}

std::string Bytes(const Vector3& v) {
    std::ostringstream out;
    Vector3::Write(out, v);
    return out.str();
}

} // namespace

TEST(Vector3, PrintWritesAngleBracketsAndDefaultFloatForm) {
    struct Case {
        Vector3 v;
        const char* text;
    };
    // The default float form keeps six significant digits: 1234567 prints as 1.23457e+06 and
    // 0.333333343 as 0.333333.
    const Case cases[] = {
        {{1.0f, 2.5f, -3.0f}, "<1, 2.5, -3>"},
        {{0.0f, 1e-5f, 1234567.0f}, "<0, 1e-05, 1.23457e+06>"},
        {{0.333333343f, 100.0f, -0.0001f}, "<0.333333, 100, -0.0001>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Printed(c.v), c.text);
    }
}

TEST(Vector3, TextFormsIgnoreTheStreamLocale) {
    std::ostringstream out;
    // The stream is imbued with a comma-decimal locale, yet the test expects a point and no
    // grouping both when writing and when reading. So neither Print nor ReadText may take number
    // formatting from the stream.
    out.imbue(qvtest::CommaDecimalLocale());
    Vector3::Print(out, Vector3(1234.5f, 2.5f, -3.0f));
    EXPECT_EQ(out.str(), "<1234.5, 2.5, -3>");

    std::istringstream in("<1234.5, 2.5, -3>");
    in.imbue(qvtest::CommaDecimalLocale());
    Vector3 v(0, 0, 0);
    Vector3::ReadText(in, v);
    EXPECT_EQ(v.x, 1234.5f);
    EXPECT_EQ(v.y, 2.5f);
    EXPECT_EQ(v.z, -3.0f);
}

TEST(Vector3, ReadTextTakesPrintedFormPlainListsAndStopsAtTheEnd) {
    struct Case {
        const char* text;
        Vector3 expected;
        const char* rest;
    };
    // The third case shows that leading spaces are skipped and commas without spaces are accepted.
    // Reading stops after the first '>', which leaves "  >" behind.
    const Case cases[] = {
        {"<1.5, 2, -3>tail", {1.5f, 2.0f, -3.0f}, "tail"},
        {"4 5 6", {4.0f, 5.0f, 6.0f}, ""},
        {"  <7,8,9>  >", {7.0f, 8.0f, 9.0f}, "  >"},
        {"<1e2, -2.5e-1, +3>", {100.0f, -0.25f, 3.0f}, ""},
        // Input that ends early leaves the coordinates not read as they were.
        {"<1.5, 2", {1.5f, 2.0f, 99.0f}, ""},
        {"<1.5,", {1.5f, 99.0f, 99.0f}, ""},
        {"", {99.0f, 99.0f, 99.0f}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        Vector3 v(99.0f, 99.0f, 99.0f);
        Vector3::ReadText(in, v);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.z, c.expected.z);
        in.clear();
        // The rest is copied straight from the stream buffer, so it holds every character ReadText
        // did not consume.
        std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(rest, c.rest);
    }
}

TEST(Vector3, PrintedTextReadsBackForAwkwardValues) {
    // These are values near the float limits and values that need more than six digits. For
    // example, 1/3 prints as 0.333333, which is off by about 3.4e-7 and inside the relative bound
    // of 3.3e-6.
    const Vector3 values[] = {{1e-30f, -3.4e38f, 0.1f}, {123456.0f, -7.25e-7f, 1.0f / 3.0f}};
    for (const Vector3& v : values) {
        std::istringstream in(Printed(v));
        Vector3 back(0, 0, 0);
        Vector3::ReadText(in, back);
        // Six significant digits survive the round trip.
        EXPECT_NEAR(back.x, v.x, std::fabs(v.x) * 1e-5f);
        EXPECT_NEAR(back.y, v.y, std::fabs(v.y) * 1e-5f);
        EXPECT_NEAR(back.z, v.z, std::fabs(v.z) * 1e-5f);
    }
}

TEST(Vector3, BinaryFormIsThreeLittleEndianFloats) {
    const std::string expected("\x00\x00\x80\x3F\x00\x00\x00\x00\x00\x00\x00\x00", 12);
    EXPECT_EQ(Bytes(Vector3::UnitX), expected);
    EXPECT_EQ(Bytes(Vector3(-2.0f, 0.5f, 1.0f)),
              std::string("\x00\x00\x00\xC0\x00\x00\x00\x3F\x00\x00\x80\x3F", 12));

    // Bit for bit, negative zero and a NaN payload included.
    const uint32_t bits[3] = {0x80000000u, 0x7FC01234u, 0x00000001u};
    // memcpy fills the vector from three raw patterns, and the memcmp below reads it back the same
    // way. Both rely on Vector3 being exactly three packed floats.
    Vector3 odd;
    std::memcpy(&odd, bits, sizeof bits);
    std::istringstream in(Bytes(odd));
    Vector3 back(0, 0, 0);
    Vector3::Read(in, back);
    // good() also shows that reading exactly twelve bytes did not set end of file.
    EXPECT_TRUE(in.good());
    EXPECT_EQ(std::memcmp(&back, bits, sizeof bits), 0);
}

TEST(Vector3, ShortBinaryReadFailsAndKeepsTheRest) {
    // Only x is filled. The read of y runs out, which sets both fail and eof, and y and z keep 8
    // and 9.
    std::istringstream in(std::string("\x00\x00\x80\x3F\x00\x00", 6));
    Vector3 v(7.0f, 8.0f, 9.0f);
    Vector3::Read(in, v);
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(in.eof());
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 8.0f);
    EXPECT_EQ(v.z, 9.0f);
}

TEST(Vector3, ApproxEqualIsInclusiveAtTheTolerance) {
    struct Case {
        Vector3 a, b;
        bool equal;
    };
    // The bound is inclusive at 0.0001: an offset of exactly 0.0001f counts as equal and 0.0002f
    // does not. Each case is checked in both argument orders, so the test also requires the
    // comparison to be symmetric.
    const Case cases[] = {
        {{0, 0, 0}, {0.0001f, 0, 0}, true},  {{0, 0, 0}, {0, -0.0001f, 0}, true},
        {{0, 0, 0}, {0, 0, 0.0002f}, false}, {{10, 20, 30}, {10.00005f, 19.99995f, 30}, true},
        {{1, 1, 1}, {1, 1, 1.001f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(c.a.ApproxEqual(c.b), c.equal);
        EXPECT_EQ(c.b.ApproxEqual(c.a), c.equal);
    }
}

TEST(Vector3, ArithmeticMatchesHandComputation) {
    const Vector3 a(1, 2, 3), b(4, -5, 6);
    Vector3 c;
    Vector3::Cross(a, b, c);
    // (2·6 − 3·−5, 3·4 − 1·6, 1·−5 − 2·4)
    EXPECT_EQ(c.x, 27.0f);
    EXPECT_EQ(c.y, 6.0f);
    EXPECT_EQ(c.z, -13.0f);
    // The dot product is 1·4 + 2·−5 + 3·6 = 12, and the squared length is 1 + 4 + 9 = 14.
    EXPECT_EQ(Vector3::Dot(a, b), 12.0f);
    EXPECT_EQ(a.LengthSquared(), 14.0f);
    const Vector3 half = b / 2.0f;
    EXPECT_EQ(half.y, -2.5f);
    const Vector3 scaled = Vector3::Scale(3.0f, a);
    EXPECT_EQ(scaled.z, 9.0f);
    // Cross into one of its own inputs.
    Vector3 d = a;
    // Passing d as both an input and the output checks that Cross reads all its inputs before
    // writing. Otherwise the y and z terms would use the new x.
    Vector3::Cross(d, b, d);
    EXPECT_EQ(d.x, 27.0f);
    EXPECT_EQ(d.z, -13.0f);

    Vector3 n(3, 0, 4);
    // (3, 0, 4) has length 5, so normalising gives 0.6 and 0.8.
    n.Normalize();
    EXPECT_NEAR(n.x, 0.6f, 1e-6f);
    EXPECT_NEAR(n.z, 0.8f, 1e-6f);
}

TEST(Vector3, TransformByMatrix43IsRowVectorTimesMatrix) {
    const Matrix43 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    Vector3 p(1, -1, 2);
    // The fourth row is added unscaled, as a translation of the point, and the expected sums
    // follow from that.
    p.TransformByMatrix43(m);
    // (1·1 − 4 + 2·7 + 10, 2 − 5 + 16 + 11, 3 − 6 + 18 + 12)
    EXPECT_EQ(p.x, 21.0f);
    EXPECT_EQ(p.y, 24.0f);
    EXPECT_EQ(p.z, 27.0f);
}

TEST(Vector3, ConstantsAreTheAxesAndZero) {
    EXPECT_EQ(Printed(Vector3::UnitX), "<1, 0, 0>");
    EXPECT_EQ(Printed(Vector3::UnitY), "<0, 1, 0>");
    EXPECT_EQ(Printed(Vector3::UnitZ), "<0, 0, 1>");
    EXPECT_EQ(Printed(Vector3::Zero), "<0, 0, 0>");
}
