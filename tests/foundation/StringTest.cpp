/*
 * Tests String, a text value that tells having no buffer apart from having an empty text, and its
 * binary form written by WriteString and read by ReadString. Binary captures WriteString's bytes
 * and Count builds a 32-bit count lowest byte first, so expected forms read as a capacity followed
 * by the whole buffer. The cases pin down comparison order, when a buffer is kept, grown or freed,
 * how substrings clamp, Find and EndsWith, ASCII-only case changes, and how ReadString reuses,
 * grows or refuses a buffer both over an ordinary stream and over a MemoryStreamBuffer.
 */
#include "foundation/String.h"

#include "foundation/MemoryStreamBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

namespace {

std::string Binary(const String& s) {
    std::ostringstream out(std::ios::binary);
    WriteString(out, s);
    return out.str();
}

// Lowest byte first: Count(7) is the bytes 07 00 00 00.
std::string Count(uint32_t n) {
    return std::string{static_cast<char>(n & 0xff), static_cast<char>((n >> 8) & 0xff),
                       static_cast<char>((n >> 16) & 0xff), static_cast<char>(n >> 24)};
}

} // namespace

TEST(String, NoBufferAndEmptyTextAreDifferentValues) {
    const String none;
    const String nullText(static_cast<const char*>(nullptr));
    const String empty("");
    EXPECT_EQ(none.Length(), 0u);
    EXPECT_EQ(empty.Length(), 0u);
    EXPECT_EQ(none.Text(), nullptr);
    EXPECT_FALSE(nullText.HasBuffer());
    ASSERT_NE(empty.Text(), nullptr);
    // Capacity counts the closing NUL, so String("") has capacity 1 and writes as count 1 plus one
    // zero byte, while no buffer writes only a zero count.
    EXPECT_EQ(empty.Capacity(), 1u);
    EXPECT_FALSE(none == empty);
    // No buffer orders before every text, the empty one included.
    EXPECT_TRUE(none < empty);
    EXPECT_TRUE(none == nullText);
    EXPECT_EQ(Binary(none), Count(0));
    EXPECT_EQ(Binary(empty), Count(1) + std::string(1, '\0'));
}

TEST(String, ComparisonsOrderNoBufferFirstThenTextsByUnsignedBytes) {
    // Expected order by hand: -1 left before right, 0 equal, 1 after.
    struct Case {
        const char* left;
        const char* right;
        int order;
    };
    // Bytes compare unsigned, so \xe9 and \x80 sort after plain ASCII, and "Z" (0x5A) before "a"
    // (0x61).
    const Case cases[] = {
        {nullptr, nullptr, 0}, {nullptr, "", -1}, {"", nullptr, 1},   {nullptr, "a", -1},  {"a", nullptr, 1},
        {"", "", 0},           {"", "a", -1},     {"abc", "abd", -1}, {"ab", "abc", -1},   {"abc", "ab", 1},
        {"abc", "abc", 0},     {"\xe9", "z", 1},  {"Z", "a", -1},     {"\x80", "\x7f", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left ? c.left : "(none)") + " vs " + (c.right ? c.right : "(none)"));
        const String left(c.left);
        const String right(c.right);
        // Each operator is checked against a raw pointer, a null one included, and against a
        // String.
        EXPECT_EQ(left == c.right, c.order == 0);
        EXPECT_EQ(left != c.right, c.order != 0);
        EXPECT_EQ(left < c.right, c.order < 0);
        EXPECT_EQ(left > c.right, c.order > 0);
        EXPECT_EQ(left <= c.right, c.order <= 0);
        EXPECT_EQ(left >= c.right, c.order >= 0);
        EXPECT_EQ(left == right, c.order == 0);
        EXPECT_EQ(left != right, c.order != 0);
        EXPECT_EQ(left < right, c.order < 0);
        EXPECT_EQ(left > right, c.order > 0);
        EXPECT_EQ(left <= right, c.order <= 0);
        EXPECT_EQ(left >= right, c.order >= 0);
    }
    const String self("abc");
    // Comparing with its own text pointer must still give equal.
    EXPECT_TRUE(self == self.Text());
}

TEST(String, SetReusesALargeEnoughBufferAndNeverShrinks) {
    String s("abcdef");
    const char* buffer = s.Text();
    s = "ab";
    EXPECT_EQ(s, "ab");
    // "ab" fits the 7-byte buffer, so buffer and capacity stay, and the binary form still writes
    // all 7 bytes, the unused ones as zeros.
    EXPECT_EQ(s.Text(), buffer);
    EXPECT_EQ(s.Capacity(), 7u);
    EXPECT_EQ(Binary(s), Count(7) + std::string("ab\0\0\0\0\0", 7));

    s = "longer text";
    // Eleven characters need 12 bytes, more than 7, so a buffer of exactly 12 is taken.
    EXPECT_EQ(s.Capacity(), 12u);
    // Set(nullptr) returns the string to no buffer with capacity 0.
    s.Set(nullptr);
    EXPECT_FALSE(s.HasBuffer());
    EXPECT_EQ(s.Capacity(), 0u);
}

TEST(String, CopiesTakeExactlyTheirLength) {
    String big;
    big.Reserve(16);
    big = "abc";
    const String copy(big);
    EXPECT_EQ(copy, "abc");
    // A copy takes only length plus one: "abc" from a 16-byte buffer gives capacity 4 in a buffer
    // of its own.
    EXPECT_EQ(copy.Capacity(), 4u);
    EXPECT_NE(copy.Text(), big.Text());
    const String noneCopy{String()};
    EXPECT_FALSE(noneCopy.HasBuffer());
}

TEST(String, AssignmentFromItselfOrItsOwnTextChangesNothing) {
    String s("abc");
    String& alias = s;
    const char* buffer = s.Text();
    s = alias;
    s = s.Text();
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(s.Text(), buffer);
    // Assigning from inside its own buffer must not lose the source: the tail from index 1 gives
    // "bc".
    s = s.Text() + 1; // a tail of its own buffer
    EXPECT_EQ(s, "bc");
}

TEST(String, ClearFreeAndReserve) {
    String s("abc");
    s.Clear();
    EXPECT_EQ(s, "");
    // Clear empties the text but keeps the 4-byte buffer; on no buffer it creates none.
    EXPECT_EQ(s.Capacity(), 4u);
    EXPECT_EQ(Binary(s), Count(4) + std::string(4, '\0'));

    String none;
    none.Clear();
    EXPECT_FALSE(none.HasBuffer());

    s = "abc";
    // Zero and negative sizes do nothing; a real size gives an empty buffer of that capacity and
    // drops the text.
    s.Reserve(0);
    s.Reserve(-5);
    EXPECT_EQ(s, "abc");
    s.Reserve(8);
    EXPECT_EQ(s, "");
    EXPECT_EQ(s.Capacity(), 8u);
    s.Free();
    EXPECT_FALSE(s.HasBuffer());
    EXPECT_EQ(s.Capacity(), 0u);
}

TEST(String, AppendingGrowsToExactlyWhatIsNeeded) {
    String s("ab"); // capacity 3
    s += 'c';
    EXPECT_EQ(s, "abc");
    // Each append grows to exactly length plus one: "abc" needs 4, "abcde" 6.
    EXPECT_EQ(s.Capacity(), 4u);
    s += "de";
    EXPECT_EQ(s, "abcde");
    EXPECT_EQ(s.Capacity(), 6u);
    s += String("f");
    EXPECT_EQ(s, "abcdef");

    String roomy;
    roomy.Reserve(10);
    roomy = "ab";
    const char* buffer = roomy.Text();
    roomy += 'c';
    roomy += "def";
    EXPECT_EQ(roomy, "abcdef");
    // While the 10 reserved bytes suffice, appends write in place and keep buffer and capacity.
    EXPECT_EQ(roomy.Text(), buffer);
    EXPECT_EQ(roomy.Capacity(), 10u);

    String none;
    none += 'x';
    EXPECT_EQ(none, "x");
    // Appending to no buffer creates one of two bytes, "x" and its NUL.
    EXPECT_EQ(none.Capacity(), 2u);

    String self("ab");
    // Appending itself must read the source before the buffer grows, giving "abab".
    self += self;
    EXPECT_EQ(self, "abab");
}

TEST(String, AppendingNothingLeavesTheStringUntouched) {
    String s("abc");
    const char* buffer = s.Text();
    s += "";
    s += static_cast<const char*>(nullptr);
    s += String();
    // Empty, null and no-buffer appends neither reallocate nor, on no buffer, create one.
    EXPECT_EQ(s.Text(), buffer);
    EXPECT_EQ(s.Capacity(), 4u);
    String none;
    none += "";
    none += static_cast<const char*>(nullptr);
    EXPECT_FALSE(none.HasBuffer());
}

TEST(String, ConcatenationBuildsANewString) {
    const String a("ab");
    EXPECT_EQ(a + "cd", "abcd");
    EXPECT_EQ("xy" + a, "xyab");
    EXPECT_EQ(a + a, "abab");
    EXPECT_EQ(String() + "cd", "cd");
    // No buffer plus empty text stays without a buffer, while a non-empty side gives a new text.
    EXPECT_FALSE((String() + "").HasBuffer());
    EXPECT_EQ(a, "ab");
}

TEST(String, SubStringsFollowTheirClampingRules) {
    struct Case {
        const char* source;
        char op; // 'M'id, 'L'eft, 'R'ight
        uint32_t a;
        uint32_t b;
        const char* out;
    };
    // Left past the length gives the whole text but Right past it gives empty text, and Mid from
    // the very end gives empty text.
    const Case cases[] = {
        {"abcdef", 'M', 2, 10, "abcdef"}, // past the end: the whole text, not the tail
        {"abcdef", 'M', 2, 3, "cde"},
        {"abcdef", 'M', 6, 1, ""},
        {"abcdef", 'M', 0, 0, ""},
        {"abcdef", 'M', 0, 6, "abcdef"},
        {"abcdef", 'M', 5, 1, "f"},
        {"abc", 'L', 10, 0, "abc"},
        {"abc", 'R', 10, 0, ""},
        {"abc", 'R', 2, 0, "bc"},
        {"abc", 'L', 0, 0, ""},
        {"abc", 'R', 3, 0, "abc"},
        {"", 'M', 0, 1, ""},
        {"abc", 'M', 1, 0xFFFFFFFFu, "abc"}, // start + count overflows 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.op + std::to_string(c.a) + "," + std::to_string(c.b));
        const String s(c.source);
        const String piece = c.op == 'M' ? s.Mid(c.a, c.b) : c.op == 'L' ? s.Left(c.a) : s.Right(c.a);
        EXPECT_EQ(piece, c.out);
        // Each piece has a fresh buffer of exactly its length plus one, and the source is left
        // unchanged.
        EXPECT_EQ(piece.Capacity(), std::string(c.out).size() + 1);
        EXPECT_EQ(s, c.source);
    }
    const String none;
    // A source without a buffer gives pieces without one.
    EXPECT_FALSE(none.Mid(0, 3).HasBuffer());
    EXPECT_FALSE(none.Left(2).HasBuffer());
    EXPECT_FALSE(none.Right(2).HasBuffer());
}

TEST(String, FindAndEndsWith) {
    const String name("name");
    EXPECT_EQ(name.Find(0, '.'), -1);
    // The -1 cast to uint32_t is 0xFFFFFFFF, past any length, so Left returns the whole name.
    EXPECT_EQ(name.Left(static_cast<uint32_t>(name.Find(0, '.'))), "name");
    const String file("a.b.c");
    EXPECT_EQ(file.Find(0, '.'), 1);
    EXPECT_EQ(file.Find(2, '.'), 3);
    EXPECT_EQ(file.Find(4, '.'), -1);
    // The c sits at index 4, so a search from 5 finds nothing.
    EXPECT_EQ(file.Find(5, 'c'), -1);
    EXPECT_EQ(String().Find(0, 'a'), -1);

    EXPECT_TRUE(file.EndsWith(String("b.c")));
    EXPECT_TRUE(file.EndsWith(String("a.b.c")));
    EXPECT_FALSE(file.EndsWith(String("xa.b.c")));
    EXPECT_FALSE(file.EndsWith(String("b")));
    // Any text with a buffer ends with an empty or missing suffix, but a String without a buffer
    // ends with nothing, not even another without one.
    EXPECT_TRUE(file.EndsWith(String("")));
    EXPECT_TRUE(file.EndsWith(String()));
    EXPECT_TRUE(String("").EndsWith(String()));
    EXPECT_FALSE(String().EndsWith(String("")));
    EXPECT_FALSE(String().EndsWith(String()));
}

TEST(String, CaseConversionTouchesOnlyAsciiLetters) {
    // Only a-z and A-Z change; bytes from 0x80 up and the punctuation beside the letter ranges
    // stay as they are.
    String s("aZ09_\xe9\xc9\x80{}@[`");
    s.ToUpper();
    EXPECT_EQ(s, "AZ09_\xe9\xc9\x80{}@[`");
    s.ToLower();
    EXPECT_EQ(s, "az09_\xe9\xc9\x80{}@[`");
    s.Replace('z', '/');
    EXPECT_EQ(s, "a/09_\xe9\xc9\x80{}@[`");
    String none;
    none.ToUpper();
    none.Replace('a', 'b');
    EXPECT_FALSE(none.HasBuffer());
}

TEST(String, TextOutputWritesTheTextOnly) {
    std::ostringstream out;
    // Text output writes the characters only: no count, no NUL, nothing for no buffer.
    out << String("ab") << String() << String("") << String("c");
    EXPECT_EQ(out.str(), "abc");
}

TEST(String, BinaryFormIsTheCapacityAndTheWholeBuffer) {
    String roomy;
    roomy.Reserve(16);
    roomy = "abc";
    struct Case {
        const char* name;
        const String* value;
        std::string bytes;
    };
    const String exact("abc");
    const String none;
    const String empty("");
    // The roomy case writes count 0x10 then all 16 bytes: "abc" and 13 zeros.
    const Case cases[] = {
        {"exact buffer", &exact, std::string("\x04\0\0\0abc\0", 8)},
        {"16-byte buffer", &roomy, std::string("\x10\0\0\0abc", 7) + std::string(13, '\0')},
        {"no buffer", &none, std::string(4, '\0')},
        {"empty text", &empty, std::string("\x01\0\0\0\0", 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Binary(*c.value), c.bytes);
        std::istringstream in(c.bytes, std::ios::binary);
        String back("previous text");
        // Reading each form back must consume exactly the bytes written and give the same length.
        ReadString(in, back);
        ASSERT_TRUE(in);
        EXPECT_EQ(back.Length(), c.value->Length());
        // A zero count keeps back's old buffer emptied, so for no buffer only the lengths are
        // compared.
        if (c.value->HasBuffer()) {
            EXPECT_EQ(back, *c.value);
        }
        EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
    }
}

TEST(String, ReadStringReusesOrGrowsTheBuffer) {
    // Fits: the buffer and its capacity stay.
    String roomy;
    roomy.Reserve(16);
    std::istringstream fits(std::string("\x04\0\0\0xyz\0", 8));
    ReadString(fits, roomy);
    EXPECT_EQ(roomy, "xyz");
    EXPECT_EQ(roomy.Capacity(), 16u);

    // Larger than the capacity: a buffer of exactly count bytes.
    String small("a");
    std::istringstream grows(std::string("\x06\0\0\0hello\0", 10));
    ReadString(grows, small);
    EXPECT_EQ(small, "hello");
    // "hello" and its NUL are 6 bytes, more than small's 2, so a buffer of exactly 6 is taken.
    EXPECT_EQ(small.Capacity(), 6u);

    // No NUL among the bytes: the text is all of them, and old text behind them is not added.
    String old("0123456789");
    std::istringstream noNul(std::string("\x03\0\0\0abc", 7));
    ReadString(noNul, old);
    EXPECT_EQ(old, "abc");

    // Count 0: the old buffer is emptied and kept; no buffer stays none.
    String kept("abc");
    std::istringstream zero(std::string(4, '\0'));
    ReadString(zero, kept);
    EXPECT_EQ(kept, "");
    // The old 4-byte buffer stays.
    EXPECT_EQ(kept.Capacity(), 4u);
    String none;
    std::istringstream zeroAgain(std::string(4, '\0'));
    ReadString(zeroAgain, none);
    EXPECT_FALSE(none.HasBuffer());
}

TEST(String, ReadStringRefusesACountBeyondTheStream) {
    const std::string damaged[] = {
        std::string("\x09\0\0\0abc\0", 8), // 9 promised, 4 present
        std::string("\xff\xff\xff\xff"
                    "abc",
                    7),           // 4 GiB promised
        std::string("\x02\0", 2), // the count itself is cut
    };
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        String s("keep");
        const char* buffer = s.Text();
        std::istringstream in(bytes, std::ios::binary);
        ReadString(in, s);
        // A count the stream cannot supply fails the stream and leaves text, buffer and 5-byte
        // capacity as they were.
        EXPECT_TRUE(in.fail());
        EXPECT_EQ(s, "keep");
        EXPECT_EQ(s.Text(), buffer);
        EXPECT_EQ(s.Capacity(), 5u);
    }
}

// Over a memory buffer the text is taken from where it lies; over any other stream it is read
// aside. Both give the same text and capacity, the same refusal, and leave the next field next.
TEST(String, ReadStringOverMemoryReadsAsOverAnyStream) {
    const std::string longText(300, 'x');
    const std::string longCount("\x2c\x01\0\0", 4); // 300
    struct Case {
        const char* name;
        std::string bytes;
        const char* text; // null: refused, the old text kept
    };
    const Case cases[] = {
        {"a name, then a field", std::string("\x04\0\0\0abc\0*", 9), "abc"},
        {"no NUL, then a field", std::string("\x03\0\0\0abc*", 8), "abc"},
        {"past the stack buffer", longCount + longText + "*", longText.c_str()},
        {"the text ends the bytes", std::string("\x02\0\0\0z\0", 6), "z"},
        {"a count beyond the bytes", std::string("\x09\0\0\0abc\0", 8), nullptr},
        {"a long count beyond the bytes", longCount + std::string(100, 'y'), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream stream(c.bytes, std::ios::binary);
        MemoryStreamBuffer buffer(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        std::istream memory(&buffer);
        for (std::istream* in : {static_cast<std::istream*>(&stream), &memory}) {
            SCOPED_TRACE(in == &memory ? "memory" : "stream");
            String s("previous");
            ReadString(*in, s);
            // Both stream kinds must agree: failure only for counts beyond the bytes.
            EXPECT_EQ(in->fail(), c.text == nullptr);
            EXPECT_EQ(s, c.text != nullptr ? c.text : "previous");
            if (c.text == nullptr)
                continue;
            // The old buffer (9 bytes) is kept when the stored count fits in it.
            uint32_t count = 0;
            std::memcpy(&count, c.bytes.data(), sizeof count);
            // "previous" holds 9 bytes, so capacity stays 9 unless the stored count is larger, as
            // with 300.
            EXPECT_EQ(s.Capacity(), std::max(count, 9u));
            const bool fieldFollows = c.bytes.back() == '*';
            // The next byte must be the following field, showing exactly count bytes were
            // consumed.
            EXPECT_EQ(in->get(), fieldFollows ? '*' : std::char_traits<char>::eof());
        }
    }
}

TEST(String, SpareCapacityReachesAFileAsZerosOnly) {
    // Old text behind a shorter one that was read into the same buffer.
    String reread("0123456789abcde");
    std::istringstream in(std::string("\x03\0\0\0xy\0", 7), std::ios::binary);
    ReadString(in, reread);
    ASSERT_TRUE(in);
    EXPECT_EQ(reread, "xy");
    EXPECT_EQ(std::string(reread.Text(), reread.Capacity() + 1), std::string("xy") + std::string(15, '\0'));
    // The written form is capacity 16, "xy" and 14 zeros, with none of the old digits.
    EXPECT_EQ(Binary(reread), Count(16) + "xy" + std::string(14, '\0'));

    // Bytes a caller left behind the NUL through the raw buffer.
    String scribbled;
    scribbled.Reserve(8);
    std::memcpy(scribbled.Buffer(), "ab\0defgh", 8);
    // Bytes after the first NUL go out as zeros even when put there through Buffer().
    EXPECT_EQ(Binary(scribbled), Count(8) + "ab" + std::string(6, '\0'));

    // A buffer longer than one block of zeros.
    String big;
    big.Reserve(1000);
    std::memset(big.Buffer(), 'q', 1000);
    big.Buffer()[1] = '\0';
    // With a NUL at index 1 in 1000 bytes, the output is count 1000, one "q" and 999 zeros.
    EXPECT_EQ(Binary(big), Count(1000) + "q" + std::string(999, '\0'));
}
