/*
 * Unit tests for the tool value helpers: clamping numbers into a range and formatting them, range
 * messages, the closed range check, adding extensions, bare file name checks, token writing
 * checked by reading back through Parser, and listing tool files. Only the listing test touches
 * the file system, through a ToolFolder.
 */
#include "tools/files/ToolValues.h"
#include "tools/files/ToolMessages.h"

#include "foundation/Parser.h"
#include "tests/support/CommaLocale.h"
#include "tests/tools/ToolFileFixture.h"

#include <gtest/gtest.h>

#include <sstream>

using tooltest::Str;

TEST(ToolValues, ClampingLimitsTheValueAndFormatsIt) {
    struct IntCase {
        int32_t in, low, high, out;
        const char* text;
    };
    // Each case is {input, low, high, clamped value, text}. For example, 250 in [1, 100] must
    // become 100, and the variable itself is expected to be changed, since the test checks it
    // after the call.
    const IntCase ints[] = {{0, 1, 100, 1, "1"}, {250, 1, 100, 100, "100"}, {-7, -10, 10, -7, "-7"}};
    for (const IntCase& c : ints) {
        int32_t value = c.in;
        EXPECT_EQ(Str(ClampIntToText(value, c.low, c.high)), c.text);
        EXPECT_EQ(value, c.out);
    }
    struct FloatCase {
        float in, low, high;
        const char* text;
    };
    // The text always has two decimals and is rounded, so 2.345 gives 2.35. A clamped -0.004 keeps
    // its sign as "-0.00", and 300 in [-255, 255] becomes "255.00".
    const FloatCase floats[] = {{0.5f, 0.75f, 1.25f, "0.75"},
                                {1.1f, 0.75f, 1.25f, "1.10"},
                                {300.0f, -255.0f, 255.0f, "255.00"},
                                {-0.004f, -1.0f, 1.0f, "-0.00"},
                                {2.345f, 0.0f, 10.0f, "2.35"}};
    for (const FloatCase& c : floats) {
        float value = c.in;
        EXPECT_EQ(Str(ClampFloatToText(value, c.low, c.high)), c.text) << c.in;
    }
    // The byte clamp bounds both ways to 0..255.
    EXPECT_EQ(Str(ClampByteToText(300)), "255");
    EXPECT_EQ(Str(ClampByteToText(-3)), "0");
}

TEST(ToolValues, NumbersIgnoreTheUsersDecimalComma) {
    // While this object lives the locale uses a decimal comma; the expected dots show that
    // formatting does not follow the process locale.
    qvtest::ScopedCommaLocale comma;
    EXPECT_EQ(Str(FormatFixed2(0.7)), "0.70");
    EXPECT_EQ(Str(FormatRangeMessage(ToolMessage(toolmessage::kScaleWidth), 0.70f, 0.75f, 1.25f)),
              "Scale width of 0.70 is out of range (0.75, 1.25)\n");
}

TEST(ToolValues, RangeMessagesTakeTheNameBeforeTheNumbers) {
    // The extra word "run" is placed inside the field's name, before "of" and the value, and every
    // number in the message has two decimals.
    EXPECT_EQ(Str(FormatRangeMessage(ToolMessage(toolmessage::kAccuracy), 150.0, 0.0, 100.0, "run")),
              "Accuracy run multiplier of 150.00 is out of range (0.00, 100.00)\n");
    EXPECT_EQ(Str(FormatRangeMessage(ToolMessage(toolmessage::kGunTipZ), 300.0, -255.0, 255.0)),
              "Gun tip Z of 300.00 is out of range (-255.00, 255.00)\n");
}

TEST(ToolValues, InRangeIsClosedAtBothEnds) {
    // Both ends count as inside.
    EXPECT_TRUE(IsInRange(0.75f, 0.75f, 1.25f));
    EXPECT_TRUE(IsInRange(1.25f, 0.75f, 1.25f));
    EXPECT_FALSE(IsInRange(0.7f, 0.75f, 1.25f));
    // 0.009 against a 0.01 minimum shows that no tolerance is applied at the lower bound.
    EXPECT_FALSE(IsInRange(0.009f, 0.01f, 20.0f));
}

TEST(ToolValues, ExtensionIsAppendedOnlyWhenMissingInAnyCase) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The extension is matched at the end of the name, ignoring case. "a.kit.bak" gains another
    // ".kit", and "kit" without its dot is not taken as the extension.
    const Case cases[] = {{"a", "a.kit"},
                          {"a.kit", "a.kit"},
                          {"A.KIT", "A.KIT"},
                          {"a.Kit", "a.Kit"},
                          {"a.kit.bak", "a.kit.bak.kit"},
                          {"kit", "kit.kit"}};
    for (const Case& c : cases)
        EXPECT_EQ(Str(WithExtension(c.in, ".kit")), c.out) << c.in;
}

TEST(ToolValues, OnlyBareFileNamesAreAccepted) {
    struct Case {
        const char* name;
        bool ok;
    };
    // Names are rejected when empty, when they are a parent reference, or when they contain either
    // slash, a drive colon, a quote, a newline or a wildcard. Spaces and inner dots are accepted.
    const Case cases[] = {{"heavy_1", true}, {"Heavy Vest.eq", true}, {"", false},     {"../x", false},
                          {"..", false},     {"a/b", false},          {"a\\b", false}, {"C:x", false},
                          {"a\"b", false},   {"a\nb", false},         {"a*", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsBareFileName(c.name), c.ok) << c.name;
}

TEST(ToolValues, EveryWrittenTokenReadsBackAsItself) {
    // The texts include what a bare token could not carry: an empty string, whitespace, comment
    // starters and a leading digit. Each pass writes all of them, once with quoted false and once
    // with quoted true, and then reads them back in order.
    const char* const texts[] = {"plain", "two words", "", "tab\there", "//comment", "/*x", "a//b", "9mm"};
    for (bool quoted : {false, true}) {
        std::ostringstream out;
        for (const char* text : texts) {
            ASSERT_TRUE(WriteToken(out, text, quoted)) << text;
            out << '\n';
        }
        std::istringstream in(out.str());
        Parser parser(in);
        for (const char* text : texts) {
            ASSERT_TRUE(parser.NextToken()) << text;
            EXPECT_STREQ(parser.Token(), text);
        }
        // Nothing follows the last token, so no text was written as two tokens.
        EXPECT_FALSE(parser.NextToken());
    }
    // A quote inside a quoted token, or a newline in an unquoted one, cannot read back as itself.
    // WriteToken must refuse both and write nothing to the stream.
    std::ostringstream out;
    EXPECT_FALSE(WriteToken(out, "say \"hi\"", true));
    EXPECT_FALSE(WriteToken(out, "two\nlines", false));
    EXPECT_EQ(out.str(), "");
}

TEST(ToolValues, ListingTakesTheExtensionInAnyCaseAndSortsIgnoringCase) {
    tooltest::ToolFolder folder;
    // The names differ in case, include a near-miss extension (.kitx), an unrelated one (.txt) and
    // a name that is only the extension. A directory named e.kit is added too. Only the three
    // regular .kit files are expected, sorted ignoring case.
    for (const char* name : {"b.kit", "A.KIT", "c.kitx", "d.txt", "C.Kit", ".kit"})
        folder.Write(name, "x");
    std::filesystem::create_directory(folder.Path("e.kit"));
    EXPECT_EQ(tooltest::Texts(ListToolFiles(folder.Dir(), "kit")),
              (std::vector<std::string>{"A.KIT", "b.kit", "C.Kit"}));
    // A folder that does not exist yields an empty list rather than an error.
    EXPECT_TRUE(ListToolFiles(String((folder.Path("missing")).c_str()), "kit").empty());
}
