/*
 * Checks how Parser splits a stream into tokens and how ParseInt and ParseFloat turn text into
 * numbers. TokensOf and AllTokens drain a parser through NextToken and Token. Table tests pin each
 * rule: blanks separate tokens, line and block comments vanish, quotes group, and lines arrive in
 * pieces of at most 1023 characters. A Python reference script is run over fixed and seeded random
 * inputs, and its hex-encoded token lists must match token for token. A streambuf that trickles
 * out bytes checks that buffering never changes the result. The number tests run in the classic
 * locale and again under comma-decimal locales.
 */
#include "foundation/Parser.h"

#include "foundation/String.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// Calls NextToken until it returns false and copies each Token() into its own string. Empty tokens
// in the middle of the input are kept as empty strings.
std::vector<std::string> AllTokens(Parser& parser) {
    std::vector<std::string> tokens;
    while (parser.NextToken())
        tokens.emplace_back(parser.Token());
    return tokens;
}

// A string stream hands out every byte unchanged, CR and NUL included, so each case sees exactly
// the text written in its table.
std::vector<std::string> TokensOf(const std::string& text) {
    std::istringstream in(text);
    Parser parser(in);
    return AllTokens(parser);
}

using Tokens = std::vector<std::string>;

} // namespace

TEST(Parser, CutsTokensAsTheRulesSay) {
    // With a 1023-character cut, this 1500-character line splits into a first piece of 1023 and a
    // second of 1500 - 1023 = 477, as the case below expects.
    const std::string line1500(1500, 'x');
    struct Case {
        const char* name;
        std::string in;
        Tokens out;
    };
    // Some rules below are easy to miss. A quote opens a token only at its start, and a comment
    // marker counts only between tokens. An unclosed quote runs to the end of its line, while an
    // unclosed block comment swallows the rest of the file. A CR ends a line only right before an
    // LF.
    const Case cases[] = {
        {"empty file", "", {}},
        {"blanks and comments only", "  \t \n// one\n/* two\n three */  \n\t// four", {}},
        {"words, blanks and a line comment", "abc  def // note\nghi\n", {"abc", "def", "ghi"}},
        {"quoted token keeps blanks, tabs and slashes",
         "Name \"The  Last\t// Stand\" x",
         {"Name", "The  Last\t// Stand", "x"}},
        {"two quotes make an empty token", "a \"\" b", {"a", "", "b"}},
        {"quote at the end of a line makes an empty token", "a \"\nb", {"a", "", "b"}},
        {"unclosed quote takes the rest of its line", "\"open ended line\nnext", {"open ended line", "next"}},
        {"quote inside a plain token is ordinary", "ab\"cd ef", {"ab\"cd", "ef"}},
        {"slashes inside a token are ordinary", "abc//x def/*y*/", {"abc//x", "def/*y*/"}},
        {"a quoted token ends at its quote, not at a blank", "\"ab\"cd", {"ab", "cd"}},
        {"block comment across lines", "a /* b\nc\n d */ e", {"a", "e"}},
        {"block comment ends at the first star-slash", "/* a */ b */", {"b", "*/"}},
        {"star and slash on different lines do not close", "/* a *\n/ b */ c", {"c"}},
        {"slash-star-slash does not close", "/*/ a */ b", {"b"}},
        {"comment starts right after a token ends", "a /**/b", {"a", "b"}},
        {"unclosed block comment ends the input", "a b /* c\nd\n", {"a", "b"}},
        {"lone slash is a token", "/ a", {"/", "a"}},
        {"last token without a line feed", "a\nlast", {"a", "last"}},
        {"file ends inside a quoted token", "a \"b c", {"a", "b c"}},
        {"CRLF line ends", "a b\r\n\"c d\"\r\n// x\r\ne\r\n", {"a", "b", "c d", "e"}},
        {"a CR elsewhere is an ordinary character", "a\rb c\r \r\n", {"a\rb", "c\r"}},
        {"a long line comes in pieces", line1500, {std::string(1023, 'x'), std::string(477, 'x')}},
        {"text after a NUL byte on its line is lost", std::string("ab\0cd ef\ngh", 11), {"ab", "gh"}},
    };
    for (const Case& c : cases) {
        // The case name goes into the trace so a failure shows which rule broke.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TokensOf(c.in), c.out);
    }
}

TEST(Parser, LineOfExactlyMaximumLengthTakesItsLineFeed) {
    // 1023 characters then CRLF is one line: the CR goes with the LF and no empty piece follows.
    // The quote is the 1023rd and last character: an empty token, then the next line.
    EXPECT_EQ(TokensOf(std::string(1021, 'a') + " \"\r\nb"), (Tokens{std::string(1021, 'a'), "", "b"}));
    // Without the quote, the cut still falls exactly at the CR, and that CR is still taken with
    // its LF, so b follows directly.
    EXPECT_EQ(TokensOf(std::string(1023, 'a') + "\r\nb"), (Tokens{std::string(1023, 'a'), "b"}));
    // With no LF after it, the CR following the 1023rd character is not a line end: it starts the
    // next piece and stays inside the token made of CR and b.
    EXPECT_EQ(TokensOf(std::string(1023, 'a') + "\rb"), (Tokens{std::string(1023, 'a'), "\rb"}));
}

TEST(Parser, AfterTheEndEveryCallReturnsFalseWithAnEmptyToken) {
    std::istringstream in("only");
    Parser parser(in);
    ASSERT_TRUE(parser.NextToken());
    EXPECT_STREQ(parser.Token(), "only");
    // Three more calls show that the end state lasts, rather than giving false just once.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(parser.NextToken());
        EXPECT_STREQ(parser.Token(), "");
    }
    // Push-back cannot revive a finished input.
    parser.PushBack();
    EXPECT_FALSE(parser.NextToken());
}

TEST(Parser, PushBackDeliversTheSameTokenOnceMore) {
    std::istringstream in("first second");
    Parser parser(in);
    ASSERT_TRUE(parser.NextToken());
    // PushBack right after a successful NextToken makes the next call return true with the same
    // text; reading then resumes with the following token.
    parser.PushBack();
    ASSERT_TRUE(parser.NextToken());
    EXPECT_STREQ(parser.Token(), "first");
    ASSERT_TRUE(parser.NextToken());
    EXPECT_STREQ(parser.Token(), "second");
    EXPECT_FALSE(parser.NextToken());
}

TEST(Parser, ReadTokenThrowsWhenTheTokenIsMissing) {
    std::istringstream in("\"Mission One\"");
    Parser parser(in);
    String name;
    // The quotes are stripped and the blank between the words is kept.
    parser.ReadToken(name);
    EXPECT_EQ(name, "Mission One");
    // The second call finds no token, throws ReadException and leaves the String as the first call
    // set it.
    EXPECT_THROW(parser.ReadToken(name), Parser::ReadException);
    EXPECT_EQ(name, "Mission One");
}

TEST(Parser, StreamsThatDeliverNothingEndAtOnce) {
    std::ifstream missing("/nonexistent/qveditor/parser-test.txt");
    // An ifstream that failed to open and a parser with no stream at all both act as an input that
    // is already exhausted, with an empty token.
    Parser overMissing(missing);
    EXPECT_FALSE(overMissing.NextToken());

    Parser withoutSource;
    EXPECT_FALSE(withoutSource.NextToken());
    EXPECT_STREQ(withoutSource.Token(), "");
}

TEST(Parser, AttachStartsAfreshOnAnotherStream) {
    std::istringstream first("a b\nc d");
    std::istringstream second("x");
    Parser parser(first);
    ASSERT_TRUE(parser.NextToken());
    // The pushed-back token belongs to the first stream, and Attach drops it, so only x comes out
    // of the second.
    parser.PushBack();
    parser.Attach(second);
    EXPECT_EQ(AllTokens(parser), Tokens{"x"});
    // The parser reads a line at a time: the lines after the current one are still there.
    std::string rest;
    // The parser took only the line a b, so getline on the first stream finds the second line
    // untouched.
    std::getline(first, rest);
    EXPECT_EQ(rest, "c d");
}

// ---- Agreement with an independent reading of the same rules ------------------------------

namespace {

// Builds a mission-like file from the given generator, so the same seed always yields the same
// text. The word list holds comment markers and quotes inside tokens, stray CRs and bytes above
// 127, so the ordinary-character rules get exercised.
std::string RandomMissionText(std::mt19937& rng) {
    static const char* const words[] = {
        "Team",          "Character", "Name",  "Plan", "Zone",      "Landmark", "Touchplate", "END",
        "TriggerPlan",   "GoCode",    "Alpha", "{",    "}",         "1",        "0",          "-12",
        "3.5",           "-0.25",     "1e-3",  "2500", "44.7041",   "abc//def", "a\"b",       "x/*y",
        "path\\to\\map", "/",         "*",     "*/",   "\xe9t\xe9", "\x80\xff", "\r",         "a\rb"};
    static const char* const quoted[] = {
        "Red Team", "", "Bravo // not a comment", "a/*b*/c", "tab\there", "Stand and Deliver", "\xc9quipe"};
    // pick gives 0 to 99, so each pick(rng) < N below is an N-percent choice.
    std::uniform_int_distribution<int> pick(0, 99);
    auto choose = [&](auto& table) { return table[rng() % std::size(table)]; };

    std::string text;
    // Half the files use CRLF line ends throughout and half use plain LF, including the line break
    // inside block comments.
    const bool crlf = pick(rng) < 50;
    const int lines = 20 + pick(rng);
    for (int l = 0; l < lines; ++l) {
        // kind decides each line: 0-4 gives a block comment across two lines, 5-7 a long run of k,
        // 8-9 an unclosed quote, and 10-99 ordinary tokens.
        const int kind = pick(rng);
        if (kind < 5) {
            // Comment that spans lines, sometimes closed on a line with tokens after it.
            text += "/* block ";
            text += choose(words);
            text += crlf ? "\r\n" : "\n";
            // A star and a slash separated by a blank do not close the comment; the final
            // star-slash does.
            text += "  still comment ** / */";
        } else if (kind < 8) {
            // 1000 + pick*7 runs from 1000 to 1693. Picks 0 to 3 give at most 1021 and stay under
            // the cut, while pick 4 already gives 1028.
            text += std::string(1000 + pick(rng) * 7, 'k'); // crosses the 1023-character cut
        } else if (kind < 10) {
            text += "\"unclosed quote ";
            text += choose(words);
        } else {
            // One to six tokens, each led by a tab 20% of the time and by a blank otherwise, so
            // every token is separated from the one before it.
            const int count = 1 + pick(rng) % 6;
            for (int t = 0; t < count; ++t) {
                text += (pick(rng) < 20) ? "\t" : " ";
                if (pick(rng) < 15) {
                    text += '"';
                    text += choose(quoted);
                    text += '"';
                } else {
                    text += choose(words);
                }
            }
            // Token lines get a trailing comment 30% of the time. Of the block ones, 70% close on
            // the same line and are followed by the word tail; the rest stay open into the
            // following lines.
            if (pick(rng) < 30) {
                const bool block = pick(rng) < 50;
                text += block ? " /* " : "\t// ";
                text += choose(words);
                if (block && pick(rng) < 70)
                    text += " */ tail";
            }
        }
        text += crlf ? "\r\n" : "\n";
    }
    if (pick(rng) < 50) {
        // End inside a token, without a final line feed.
        text += pick(rng) < 50 ? "lastToken" : "\"last quoted";
    }
    return text;
}

// Hand-written inputs sit at the line-length and CR edges. They are followed by 40 random files
// from a fixed seed, so every run sees the same text and a mismatch can be reproduced.
std::vector<std::pair<std::string, std::string>> AgreementInputs() {
    std::vector<std::pair<std::string, std::string>> files = {
        {"empty", ""},
        {"blank_lines", "\n\n   \n\t\n"},
        {"comment_only", "// a\n/* b\nc */\n// d"},
        {"line_comments", "abc  def // ghi jkl\nmno//pqr // stu\n"},
        {"block_comments", "a /* b\nc d\ne */ f /* g */ h\n/**/i/***/j\n"},
        {"quoted", "\"Mission One\" \"\" \"a\"b \"x y\nz\n\"\n\"\"\"\n"},
        {"long_line_1500", std::string(1500, 'L') + "\nafter\n"},
        {"long_line_3000_crlf", std::string(2000, 'M') + " " + std::string(999, 'N') + "\r\nafter\r\n"},
        {"exact_1023_crlf", std::string(1023, 'e') + "\r\nnext\r\n"},
        {"cr_at_1024", std::string(1023, 'f') + "\r\nnext"},
        {"crlf_at_1023", std::string(1022, 'g') + "\r\nnext"},
        {"crlf", "Team\r\n{\r\n\tName \"Red\"\t// team name\r\n}\r\n"},
        {"lone_cr", "a\rb\r\rc \r"},
        {"ends_in_plain_token", "x y z"},
        {"ends_in_quoted_token", "x \"y z"},
        {"unclosed_quote", "\"never closed\nnext line\n"},
        {"unclosed_comment", "a b /* never closed\nc d\n"},
        {"nul_byte", std::string("one\0two three\nfour", 18)},
        {"high_bytes", "\xe9quipe \"\xc0 \xff\" \x80\n"},
    };
    std::mt19937 rng(20240611);
    for (int i = 0; i < 40; ++i)
        files.emplace_back("random_" + std::to_string(i), RandomMissionText(rng));
    return files;
}

// Reads the reference output for one input, one token per line. The first two characters are
// skipped and each following pair of hex digits becomes one byte, so a line of just two characters
// is an empty token and CR or NUL bytes survive. A line reading END marks the end, and a file
// without it fails the test.
Tokens ReadReferenceTokens(const std::filesystem::path& file) {
    std::ifstream in(file);
    Tokens tokens;
    std::string line;
    bool ended = false;
    while (std::getline(in, line)) {
        if (line == "END") {
            ended = true;
            break;
        }
        std::string token;
        // i + 1 < size takes only whole pairs; for example, a tail of four hex digits gives a
        // two-byte token.
        for (size_t i = 2; i + 1 < line.size(); i += 2)
            token += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
        tokens.push_back(token);
    }
    EXPECT_TRUE(ended) << file;
    return tokens;
}

} // namespace

// Writes every input as a file in a temporary directory, runs the reference script once over all
// of them, and compares the script's tokens with Parser's.
TEST(Parser, AgreesTokenForTokenWithTheReferenceReader) {
    qvtest::TempDir dir;
    const auto inputs = AgreementInputs();
    // Each path is wrapped in single quotes so the shell passes it as one argument even if it
    // holds blanks.
    std::string command = "'" + qvtest::Python3() + "' '" +
                          (qvtest::SourceDir() / "tests/foundation/parser_reference.py").string() + "'";
    for (const auto& [name, text] : inputs) {
        qvtest::WriteFileBytes(dir / (name + ".txt"), text);
        command += " '" + (dir / (name + ".txt")).string() + "'";
    }
    // A nonzero exit status stops the test before any comparison and prints the command so it can
    // be rerun.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    for (const auto& [name, text] : inputs) {
        SCOPED_TRACE(name);
        // Binary mode hands the parser the exact bytes the script read, CRLF included.
        std::ifstream in(dir / (name + ".txt"), std::ios::binary);
        Parser parser(in);
        const Tokens ours = AllTokens(parser);
        const Tokens reference = ReadReferenceTokens(dir / (name + ".txt.tokens"));
        // Sizes are compared first, then each token with ASSERT, so the report names the first
        // differing token index instead of printing two whole lists.
        ASSERT_EQ(ours.size(), reference.size());
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(ours[i], reference[i]) << "token " << i;
    }
}

namespace {

// Hands its text out a few characters per refill, or with a chunk of 0 without any get area:
// every character through underflow and uflow, as an unbuffered source gives it.
class TrickleBuffer : public std::streambuf {
public:
    TrickleBuffer(std::string text, std::size_t chunk) : mText(std::move(text)), mChunk(chunk) {}

protected:
    // With a chunk size, the next chunk of mText becomes the get area, with no put-back room, and
    // mNext moves past it. With chunk 0, the next character is only peeked and mNext stays where
    // it is.
    int_type underflow() override {
        if (mNext >= mText.size())
            return traits_type::eof();
        if (mChunk == 0)
            return traits_type::to_int_type(mText[mNext]);
        char* begin = mText.data() + mNext;
        const std::size_t count = std::min(mChunk, mText.size() - mNext);
        setg(begin, begin, begin + count);
        mNext += count;
        return traits_type::to_int_type(*begin);
    }
    // With a chunk size, the base uflow calls underflow and then takes one character from the get
    // area. With chunk 0 there is no get area, so this method hands out the character at mNext
    // itself and advances.
    int_type uflow() override {
        if (mChunk != 0)
            return std::streambuf::uflow();
        if (mNext >= mText.size())
            return traits_type::eof();
        return traits_type::to_int_type(mText[mNext++]);
    }

private:
    // The get area points into this string, so the buffer must outlive any stream that reads from
    // it.
    std::string mText;
    std::size_t mChunk;
    // Index of the first character not yet placed in a get area or handed out.
    std::size_t mNext = 0;
};

} // namespace

// The tokens of a string stream, which the reference reader checks above, are the tokens of any
// other way of handing out the same bytes: lines that run across refills (the 1023-character
// cut and a CRLF split between two refills among them) and a source with no buffer at all.
TEST(Parser, ReadsAStreamHandedOutInPiecesAsAWholeOne) {
    for (const auto& [name, text] : AgreementInputs()) {
        SCOPED_TRACE(name);
        const Tokens whole = TokensOf(text);
        // 0 means unbuffered, 1 and 2 split a CRLF between refills, 7 is an odd size, and 1023 and
        // 1024 sit at the line cut.
        for (const std::size_t chunk : {0, 1, 2, 7, 1023, 1024}) {
            SCOPED_TRACE(chunk);
            TrickleBuffer buffer(text, chunk);
            std::istream in(&buffer);
            Parser parser(in);
            EXPECT_EQ(AllTokens(parser), whole);
        }
    }
}

// A line read piece by piece must stop right after its line feed. After the first token and an
// Attach, line one and its CRLF are gone and the second line is still whole in the stream.
TEST(Parser, TakesNoMoreThanTheCurrentLineFromAStreamHandedOutInPieces) {
    for (const std::size_t chunk : {0, 1, 3}) {
        SCOPED_TRACE(chunk);
        TrickleBuffer buffer("a b\r\nc d\n", chunk);
        std::istream in(&buffer);
        std::istringstream other("x");
        Parser parser(in);
        ASSERT_TRUE(parser.NextToken());
        EXPECT_STREQ(parser.Token(), "a");
        parser.Attach(other);
        std::string rest;
        std::getline(in, rest);
        EXPECT_EQ(rest, "c d");
    }
}

// ---- Number conversions -------------------------------------------------------------------

namespace {

// Shared by the classic-locale and comma-locale tests, so both check exactly the same table.
void ExpectConversions() {
    struct IntCase {
        const char* in;
        int32_t out;
    };
    // ParseInt skips leading blanks including CR and LF, takes one optional sign and reads decimal
    // digits up to the first other character. It clamps to the int32 range: 2147483648 gives
    // 2147483647, and a huge negative gives the minimum. 0x1F gives 0 because reading stops at the
    // x, and a blank after the sign gives 0.
    const IntCase ints[] = {
        {"42", 42},
        {"  \t-17", -17},
        {"+8", 8},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"3.9", 3},
        {"1,5", 1},
        {" \n\r 7", 7},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999999999999", -2147483647 - 1},
        {"0x1F", 0},
        {"- 5", 0},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ParseInt(c.in), c.out);
    }
    // A null pointer reads as no digits at all.
    EXPECT_EQ(ParseInt(nullptr), 0);

    struct FloatCase {
        const char* in;
        float out;
    };
    // ParseFloat reads an exponent only when digits follow the e or its sign, so 2e and 2e+ give
    // 2. A comma ends the number, inf, nan and hex give 0, and 1e-60 underflows to 0.
    const FloatCase floats[] = {
        {"1.5", 1.5f},    {"  -0.25", -0.25f},
        {"+2.", 2.0f},    {".5", 0.5f},
        {"1e3", 1000.0f}, {"1.5E-2", 0.015f},
        {"2e", 2.0f},     {"2e+", 2.0f},
        {"3,5", 3.0f},    {"44.7041", 44.7041f},
        {"abc", 0.0f},    {".", 0.0f},
        {"-", 0.0f},      {"7x", 7.0f},
        {"0x10", 0.0f},   {"inf", 0.0f},
        {"nan", 0.0f},    {"3.4028235e38", std::numeric_limits<float>::max()},
        {"1e-60", 0.0f},  {"0.02236931", 0.02236931f},
    };
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ParseFloat(c.in), c.out);
    }
    // Overflow gives an infinity carrying the number's sign rather than clamping to the largest
    // float.
    EXPECT_EQ(ParseFloat("1e60"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ParseFloat("-1e999999999999999999"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(ParseFloat(nullptr), 0.0f);
}

} // namespace

TEST(ParseNumbers, UsualDecimalConversionsInTheClassicLocale) {
    ExpectConversions();
}

TEST(ParseNumbers, AreUntouchedByACommaDecimalLocale) {
    // First only the C++ global locale is swapped for a comma-decimal one and then restored.
    // ScopedCommaLocale then changes the locale again, for the C library too, until the end of the
    // test.
    const std::locale previous = std::locale::global(qvtest::CommaDecimalLocale());
    ExpectConversions();
    std::locale::global(previous);

    const qvtest::ScopedCommaLocale comma;
    if (!comma.CLibraryToo())
        GTEST_SKIP() << "no comma-decimal C locale: the C-library half is not checked";
    // This proves the C locale really changed, so the conversions that follow test something.
    EXPECT_EQ(std::atof("1,5"), 1.5); // the C library now reads a comma decimal point
    ExpectConversions();
}
