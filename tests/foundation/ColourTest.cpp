/*
 * Checks Colour's arithmetic and its binary and text forms. The byte constructor divides each
 * component by 255, named constants are opaque, and a default colour is all zeros. Distances use
 * only red, green and blue, while + keeps the left alpha and * scales all four components. The
 * binary form is four little-endian floats, and a short binary Read fails without touching the
 * colour. Print and ReadText use a decimal point whatever locale the stream carries.
 */
#include "foundation/Colour.h"

#include "tests/support/CommaLocale.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>

TEST(Colour, ByteScaleConstructorRoundsEachComponentToFloat) {
    // 55 / 255 = 0.21568629 and 44 / 255 = 0.17254902, as nearest floats.
    const Colour c(255, 55, 0, 44);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 0.21568629f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_EQ(c.a, 0.17254902f);
}

TEST(Colour, NamedConstantsAreOpaque) {
    struct Case {
        const char* name;
        Colour colour;
        float r, g, b;
    };
    const Case cases[] = {
        {"White", Colour::White, 1, 1, 1},     {"Red", Colour::Red, 1, 0, 0},
        {"Green", Colour::Green, 0, 1, 0},     {"Blue", Colour::Blue, 0, 0, 1},
        {"Yellow", Colour::Yellow, 1, 1, 0},   {"Cyan", Colour::Cyan, 0, 1, 1},
        {"Magenta", Colour::Magenta, 1, 0, 1}, {"Black", Colour::Black, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.colour.r, c.r);
        EXPECT_EQ(c.colour.g, c.g);
        EXPECT_EQ(c.colour.b, c.b);
        EXPECT_EQ(c.colour.a, 1.0f);
    }
    const Colour none;
    EXPECT_EQ(none.r + none.g + none.b + none.a, 0.0f);
}

TEST(Colour, DistancesIgnoreAlpha) {
    const Colour a(0.5f, 0.25f, 1.0f, 0.0f);
    const Colour b(0.0f, 0.75f, 0.5f, 1.0f);
    // Each colour channel differs by 0.5 while alpha differs by 1, and the sums leave alpha out.
    EXPECT_FLOAT_EQ(a.ManhattanDistance(b), 0.5f + 0.5f + 0.5f);
    EXPECT_FLOAT_EQ(a.DistanceSquared(b), 0.25f + 0.25f + 0.25f);
}

TEST(Colour, SumKeepsTheLeftAlphaAndScalingScalesAll) {
    const Colour sum = Colour(0.25f, 0.5f, 0.0f, 0.3f) + Colour(0.5f, 0.25f, 1.0f, 0.9f);
    EXPECT_FLOAT_EQ(sum.r, 0.75f);
    EXPECT_FLOAT_EQ(sum.g, 0.75f);
    EXPECT_FLOAT_EQ(sum.b, 1.0f);
    EXPECT_FLOAT_EQ(sum.a, 0.3f);
    const Colour scaled = Colour(0.5f, 1.0f, 0.25f, 1.0f) * 2.0f;
    EXPECT_FLOAT_EQ(scaled.r, 1.0f);
    EXPECT_FLOAT_EQ(scaled.g, 2.0f);
    EXPECT_FLOAT_EQ(scaled.b, 0.5f);
    EXPECT_FLOAT_EQ(scaled.a, 2.0f);
    float r, g, b, alpha;
    scaled.GetRGBA(r, g, b, alpha);
    // GetRGBA hands out the scaled alpha of 2 without clamping it.
    EXPECT_EQ(alpha, 2.0f);
    EXPECT_EQ(r, 1.0f);
}

TEST(Colour, BinaryFormIsFourLittleEndianFloats) {
    std::ostringstream out;
    Colour(1.0f, 0.5f, -2.0f, 0.0f).Write(out);
    // 1.0 = 0x3F800000, 0.5 = 0x3F000000, -2.0 = 0xC0000000.
    const std::string expected("\x00\x00\x80\x3F"
                               "\x00\x00\x00\x3F"
                               "\x00\x00\x00\xC0"
                               "\x00\x00\x00\x00",
                               16);
    EXPECT_EQ(out.str(), expected);

    std::istringstream in(expected);
    Colour back;
    EXPECT_TRUE(back.Read(in));
    EXPECT_EQ(back.r, 1.0f);
    EXPECT_EQ(back.g, 0.5f);
    EXPECT_EQ(back.b, -2.0f);
    EXPECT_EQ(back.a, 0.0f);
}

TEST(Colour, ShortBinaryInputFailsAndLeavesTheColourAlone) {
    // Six bytes hold one whole float and part of the next. The colour keeps even its red, so
    // nothing is stored unless the whole form arrives.
    std::istringstream in(std::string("\x00\x00\x80\x3F\x00\x00", 6));
    Colour c(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FALSE(c.Read(in));
    EXPECT_EQ(c.r, 0.1f);
    EXPECT_EQ(c.a, 0.4f);
}

TEST(Colour, PrintWritesCommaSeparatedComponentsWithADecimalPointInAnyLocale) {
    for (bool comma : {false, true}) {
        std::ostringstream out;
        out.imbue(comma ? qvtest::CommaDecimalLocale() : std::locale::classic());
        Colour(1.0f, 0.5f, 0.0f, 1.0f).Print(out);
        EXPECT_EQ(out.str(), "1, 0.5, 0, 1");
        // The stream's own locale is back in place afterwards.
        out << ' ' << 0.5;
        // substr(13) skips the twelve characters of the printed colour and the space, leaving only
        // the number written in the stream's own locale.
        EXPECT_EQ(out.str().substr(13), comma ? "0,5" : "0.5");
    }
}

TEST(Colour, ReadTextTakesFourFloatsInTheCLocale) {
    // Tabs, a newline and an exponent form are accepted although the stream carries a comma
    // decimal point, and the token after the fourth number is left unread.
    std::istringstream in("0.25\t0.5\n 0.75 1e0 rest");
    in.imbue(qvtest::CommaDecimalLocale());
    Colour c;
    EXPECT_TRUE(c.ReadText(in));
    EXPECT_EQ(c.r, 0.25f);
    EXPECT_EQ(c.g, 0.5f);
    EXPECT_EQ(c.b, 0.75f);
    EXPECT_EQ(c.a, 1.0f);
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "rest");
}
