/*
 * Tests LanguageList, which reads a count and a list of names from a languages.dir file and
 * appends the current or an indexed name to a path. The fixture points the list's current index at
 * its own language field, so a test selects a language by assigning that field before calling
 * AppendCurrent or GetCurrent. Failure cases cover short, negative, oversized and missing files,
 * and a final test checks the sample data's list against its expected names.
 */
#include "foundation/LanguageList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ExpectedValues.h"
#include "tests/support/TestSupport.h"

namespace {

std::string TextOf(const String& s) {
    return s.HasBuffer() ? s.Text() : "<none>";
}

struct LanguageListFile : testing::Test {
    qvtest::TempDir dir;
    LanguageList list;
    int32_t language = 0;

    // This runs before each test, so AppendCurrent and GetCurrent read the index from this
    // fixture's field.
    void SetUp() override { list.SetCurrentIndexSource(&language); }

    String Write(const std::string& text, const std::string& name = "languages.dir") {
        qvtest::WriteFileBytes(dir / name, text);
        // Read is handed the folder rather than the file, and finds languages.dir inside it.
        return String(dir.Path().c_str());
    }
};

} // namespace

TEST_F(LanguageListFile, CurrentLanguageIsAppendedAsASubFolder) {
    ASSERT_TRUE(list.Read(Write("2 english french\n")));
    EXPECT_EQ(list.Count(), 2);

    // Index 1 selects french; with true, a backslash goes in before the name, and with false
    // (below) the name is appended directly.
    language = 1;
    String path(R"(C:\t)");
    EXPECT_TRUE(list.AppendCurrent(path, true));
    EXPECT_EQ(TextOf(path), R"(C:\t\french)");
    EXPECT_EQ(TextOf(list.GetCurrent()), "french");

    String bare("x");
    EXPECT_TRUE(list.AppendCurrent(bare, false));
    EXPECT_EQ(TextOf(bare), "xfrench");
}

TEST_F(LanguageListFile, IndexOutsideTheListLeavesThePathAlone) {
    ASSERT_TRUE(list.Read(Write("2 english french\n")));
    // 5 and 2 lie past the end of a two-name list and -1 lies before it. Every one fails, leaves
    // the path unchanged, and makes GetCurrent give an empty text that still has a buffer.
    for (int32_t index : {5, 2, -1}) {
        SCOPED_TRACE(index);
        language = index;
        String path(R"(C:\t)");
        EXPECT_FALSE(list.AppendCurrent(path, true));
        EXPECT_EQ(TextOf(path), R"(C:\t)");
        EXPECT_TRUE(list.GetCurrent().HasBuffer());
        EXPECT_EQ(list.GetCurrent().Length(), 0u);
    }
}

TEST_F(LanguageListFile, WithoutAnOptionTheFirstLanguageIsCurrent) {
    // A list with no index source treats index 0 as current.
    LanguageList plain;
    ASSERT_TRUE(plain.Read(Write("2 english french\n")));
    EXPECT_EQ(TextOf(plain.GetCurrent()), "english");
}

TEST_F(LanguageListFile, ShortListKeepsTheCountAndTheNamesRead) {
    // Only two of the three promised names follow, on CRLF lines. Read fails, yet the count 3 and
    // both names read are kept.
    EXPECT_FALSE(list.Read(Write("3\r\nenglish\r\nfrench\r\n")));
    EXPECT_EQ(list.Count(), 3);
    String path("p");
    EXPECT_TRUE(list.AppendDirectory(1, path, true));
    EXPECT_EQ(TextOf(path), "p\\french");
    // The name the read never reached has no text, which is not the empty text: only the
    // separator goes in.
    String last("p");
    EXPECT_TRUE(list.AppendDirectory(2, last, true));
    EXPECT_EQ(TextOf(last), "p\\");
}

TEST_F(LanguageListFile, EmptyNameAppendsNothing) {
    // Quotes allow an empty name; appending it adds neither the name nor the separator, unlike the
    // unread name above.
    ASSERT_TRUE(list.Read(Write("2 \"\" german\n")));
    String path("p");
    EXPECT_TRUE(list.AppendDirectory(0, path, true));
    EXPECT_EQ(TextOf(path), "p");
}

TEST_F(LanguageListFile, NegativeCountFails) {
    EXPECT_FALSE(list.Read(Write("-2 english french\n")));
    String path("p");
    EXPECT_FALSE(list.AppendDirectory(0, path, true));
}

TEST_F(LanguageListFile, CountBeyondWhatTheFileCanHoldFailsWithoutSizingTheList) {
    for (const char* text :
         {"1000000 english\n", "2147483647 a b c\n", "40 a b c d e f g h i j k l m n o p"}) {
        SCOPED_TRACE(text);
        LanguageList fresh;
        EXPECT_FALSE(fresh.Read(Write(text)));
        EXPECT_EQ(fresh.Count(), 0);
        String path("p");
        EXPECT_FALSE(fresh.AppendDirectory(0, path, true));
    }
}

TEST_F(LanguageListFile, MissingFileFails) {
    // The folder exists but holds no languages.dir.
    EXPECT_FALSE(list.Read(String(dir.Path().c_str())));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(LanguageListFile, FileNameIsFoundWhateverItsCase) {
    // The file is written as LANGUAGES.DIR, yet Read still finds it.
    EXPECT_TRUE(list.Read(Write("1 english", "LANGUAGES.DIR")));
    EXPECT_EQ(TextOf(list.GetCurrent()), "english");
}

TEST(LanguageList, SampleListGivesItsExpectedNames) {
    const std::filesystem::path textDir = qvtest::SampleDataDir() / "data" / "text";
    const auto expected = qvtest::ExpectedValues(textDir / "languages.dir")["names"].Texts();
    ASSERT_FALSE(expected.empty());
    LanguageList list;
    ASSERT_TRUE(list.Read(String(textDir.c_str())));
    ASSERT_EQ(list.Count(), static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < list.Count(); ++i) {
        String path("");
        // Appending with false to an empty path yields each name on its own, so the result can be
        // compared directly with the expected text.
        EXPECT_TRUE(list.AppendDirectory(i, path, false));
        EXPECT_EQ(TextOf(path), expected[static_cast<std::size_t>(i)]);
    }
}
