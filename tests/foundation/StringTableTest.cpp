#include "foundation/StringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/LogStream.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

using qvtest::LogCapture;

std::string Looked(const StringTable& table, const char* key, bool* found = nullptr) {
    String result;
    const bool present = table.Lookup(String(key), result);
    if (found != nullptr)
        *found = present;
    return result.HasBuffer() ? result.Text() : "<none>";
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    // Two hex digits per byte; the loop bound drops an odd trailing digit.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

struct StringTableFile : testing::Test {
    qvtest::TempDir dir;
    StringTable table;

    String Write(const std::string& text) {
        // Always the same name, so each call replaces the text written before.
        qvtest::WriteFileBytes(dir / "cv_string_table.txt", text);
        return String((dir / "cv_string_table.txt").c_str());
    }
};

} // namespace

TEST_F(StringTableFile, PairsWithQuotedValuesAndComments) {
    // Both comment forms are skipped, an empty quoted value still counts as a pair, and the byte
    // \xEA passes through unchanged.
    EXPECT_TRUE(table.Read(Write("// texts\r\n"
                                 "TITLE \"Mission Editor\"\r\n"
                                 "EMPTY \"\" /* nothing */ PLAIN word\r\n"
                                 "ACCENT \"for\xEAt\"\r\n"
                                 "STRING_TABLE_END\r\n")));
    // Four pairs: TITLE, EMPTY, PLAIN and ACCENT.
    EXPECT_EQ(table.Size(), 4u);
    EXPECT_EQ(Looked(table, "TITLE"), "Mission Editor");
    EXPECT_EQ(Looked(table, "EMPTY"), "");
    EXPECT_EQ(Looked(table, "PLAIN"), "word");
    EXPECT_EQ(Looked(table, "ACCENT"), "for\xEAt");
}

TEST_F(StringTableFile, MissingKeyYieldsTheKeyItself) {
    EXPECT_TRUE(table.Read(Write("A b\nSTRING_TABLE_END\n")));
    bool found = true;
    // An absent key yields the key text itself, and keys match by case: "a" does not find "A".
    EXPECT_EQ(Looked(table, "UNKNOWN_KEY", &found), "UNKNOWN_KEY");
    EXPECT_FALSE(found);
    EXPECT_EQ(Looked(table, "a", &found), "a");
    EXPECT_FALSE(found);
    EXPECT_EQ(Looked(table, "A", &found), "b");
    EXPECT_TRUE(found);
}

TEST_F(StringTableFile, TheFirstValueOfAKeyWinsAndNothingAfterTheEndIsRead) {
    // The second K is ignored and LATE, after the marker, is never read, leaving one key.
    EXPECT_TRUE(table.Read(Write("K first\nK second\nSTRING_TABLE_END\nLATE value\n")));
    EXPECT_EQ(Looked(table, "K"), "first");
    EXPECT_EQ(table.Size(), 1u);
}

TEST_F(StringTableFile, MissingEndMarkerKeepsCompletePairsAndLogs) {
    LogCapture log;
    const String file = Write("A one\nB \"two words\"\nC");
    // Without the marker Read fails yet keeps the pairs completed before the end; the dangling C
    // has no value and is not stored.
    EXPECT_FALSE(table.Read(file));
    EXPECT_EQ(Looked(table, "A"), "one");
    EXPECT_EQ(Looked(table, "B"), "two words");
    bool found = true;
    Looked(table, "C", &found);
    EXPECT_FALSE(found);
    // Exactly one log line, naming the file.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], std::string("STRINGTABLE: Could not read file ") + file.Text() + "\n");
}

TEST_F(StringTableFile, MissingFileFailsAndLogs) {
    LogCapture log;
    EXPECT_FALSE(table.Read(String((dir / "none.txt").c_str())));
    ASSERT_EQ(log.Lines().size(), 1u);
    // rfind at position 0 only tests that the line starts with the prefix.
    EXPECT_EQ(log.Lines()[0].rfind("STRINGTABLE: Could not read file ", 0), 0u);
}

TEST_F(StringTableFile, ClearEmptiesTheTable) {
    // The marker may follow the pair on the same line.
    EXPECT_TRUE(table.Read(Write("A b STRING_TABLE_END")));
    table.Clear();
    bool found = true;
    Looked(table, "A", &found);
    EXPECT_FALSE(found);
}

TEST(StringTable, InstanceIsOneTable) {
    EXPECT_EQ(&StringTable::Instance(), &StringTable::Instance());
}

TEST(StringTable, SampleTablesOfEveryLanguageGiveTheirExpectedTexts) {
    for (const char* language : {"english", "french"}) {
        SCOPED_TRACE(language);
        const std::filesystem::path file =
            qvtest::SampleDataDir() / "data" / "text" / "interface" / language / "cv_string_table.txt";
        // key -> the value's bytes in hex
        const auto& expected = qvtest::ExpectedValues(file)["entries"].Members();
        // An empty expectation would let the loop below pass without checking anything.
        ASSERT_FALSE(expected.empty());
        StringTable table;
        ASSERT_TRUE(table.Read(String(file.c_str())));
        // Equal sizes mean the file holds no keys beyond the expected ones.
        EXPECT_EQ(table.Size(), expected.size());
        for (const auto& [key, hex] : expected) {
            SCOPED_TRACE(key);
            EXPECT_EQ(Looked(table, key.c_str()), FromHex(hex.Text()));
        }
    }
}
