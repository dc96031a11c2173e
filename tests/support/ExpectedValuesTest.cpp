/*
 * Checks TryParseJson and the JsonValue accessors against inline JSON texts and against the real
 * expected-values files. Inline tests cover every shape of value, every escape form, and a set of
 * malformed texts; each malformed text must be refused with a byte offset in its message. The last
 * test walks the sample data tree and requires each expected-values file to parse as an object.
 */
#include "tests/support/ExpectedValues.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qvtest::JsonValue;
using qvtest::TryParseJson;

// One object holding every kind of value; its eight members are count, names, result, none, rgba,
// empty, scroll and big.
TEST(ExpectedValues, ReadsTheShapesTheGeneratorWrites) {
    const std::string text = "{\n \"count\": 2,\n \"names\": [\n  \"english\",\n  \"french\"\n ],\n"
                             " \"result\": true, \"none\": null,\n"
                             " \"rgba\": [[[250, 10], [0, 255]], [[1, 2]]], \"empty\": [],\n"
                             " \"scroll\": [-0.5, 1e-3, 2.5E+2, 0.0], \"big\": 4294967295\n}";
    std::string error;
    const auto value = TryParseJson(text, &error);
    ASSERT_TRUE(value) << error;
    const JsonValue& v = *value;
    EXPECT_EQ(v["count"].Integer(), 2);
    EXPECT_EQ(v["names"].Texts(), (std::vector<std::string>{"english", "french"}));
    EXPECT_TRUE(v["result"].Bool());
    EXPECT_EQ(v["none"].GetKind(), JsonValue::Kind::kNull);
    // Three levels of lists flatten in document order to six integers.
    EXPECT_EQ(v["rgba"].Integers(), (std::vector<int64_t>{250, 10, 0, 255, 1, 2}));
    EXPECT_TRUE(v["empty"].Items().empty());
    EXPECT_EQ(v["scroll"].Numbers(), (std::vector<double>{-0.5, 0.001, 250.0, 0.0}));
    // 4294967295 is larger than a 32-bit int but is exact as a double and fits in int64_t.
    EXPECT_EQ(v["big"].Integer(), 4294967295);
    EXPECT_TRUE(v.Has("none"));
    EXPECT_FALSE(v.Has("missing"));
    EXPECT_EQ(v.Members().size(), 8u);
}

TEST(ExpectedValues, TextEscapesDecodeToUtf8) {
    struct Case {
        const char* json;
        std::string text;
    };
    const Case cases[] = {
        {R"("a\"b\\c\/d")", "a\"b\\c/d"},          {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("caf\u00e9")", "caf\xC3\xA9"},         {R"("\u20AC")", "\xE2\x82\xAC"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"}, {R"("\u0000x")", std::string("\0x", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        const auto value = TryParseJson(c.json, &error);
        ASSERT_TRUE(value) << error;
        EXPECT_EQ(value->Text(), c.text);
    }
}

TEST(ExpectedValues, MalformedTextIsRefusedWithItsPlace) {
    // Each case fails at a different step; "1e999" matches the grammar and fails only in
    // from_chars, and "" fails with "a value is missing at byte 0".
    const char* const cases[] = {
        "",       "{",       "{\"a\" 1}", "{\"a\": 1,}", "[1 2]",       "[1,]",          "{a: 1}",   "01",
        "1.",     ".5",      "-",         "1e",          "+1",          "NaN",           "Infinity", "tru",
        "\"open", "\"\\x\"", "\"\\u12\"", "\"\\ud83d\"", "\"\\ude00\"", "\"tab\there\"", "1 2",      "[1] x",
        "1e999",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(TryParseJson(text, &error));
        EXPECT_NE(error.find(" at byte "), std::string::npos) << error;
    }
    // A damaged file nested without end stops at a depth limit instead of the stack's.
    EXPECT_FALSE(TryParseJson(std::string(100000, '[')));
}

TEST(ExpectedValues, EveryExpectedValuesFileOfTheSampleTreeParses) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(qvtest::SampleDataDir())) {
        const std::string name = entry.path().string();
        const std::string suffix = ".expected.json";
        // Keeps only names ending in .expected.json; the suffix is cut off again because
        // ExpectedValues appends it.
        if (name.size() < suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        SCOPED_TRACE(name);
        ++files;
        const JsonValue value = qvtest::ExpectedValues(name.substr(0, name.size() - suffix.size()));
        EXPECT_EQ(value.GetKind(), JsonValue::Kind::kObject);
    }
    // The count keeps an empty or wrongly located sample tree from passing with no files checked.
    EXPECT_GT(files, 0);
}
