#include "foundation/ColorTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/LogStream.h"
#include "foundation/PixelFormat.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

using qvtest::LogCapture;

// Red goes in the low byte, as GetPacked stores it: Packed(1, 2, 3) is 0x030201.
uint32_t Packed(uint32_t r, uint32_t g, uint32_t b) {
    return r | g << 8 | b << 16;
}

struct ColorTableFile : testing::Test {
    qvtest::TempDir dir;
    ColorTable table;

    // Writes the text into the temporary directory and returns the path as the String that Read
    // takes.
    String Write(const std::string& text, const std::string& name = "cv_color_table.txt") {
        qvtest::WriteFileBytes(dir / name, text);
        return String((dir / name).c_str());
    }
};

} // namespace

TEST_F(ColorTableFile, EndMarkerAloneGivesAnEmptyTable) {
    EXPECT_TRUE(table.Read(Write("COLOR_TABLE_END\n")));
    EXPECT_EQ(table.Size(), 0u);
}

TEST_F(ColorTableFile, EntriesWithCommentsAndCrlfLineEnds) {
    const String file = Write("// colours\r\n"
                              "QVC_A 1 2 3 // first\r\n"
                              "/* a comment\r\n across lines */ QVC_B\t10\r\n20 /* inside */ 30\r\n"
                              "COLOR_TABLE_END\r\n");
    EXPECT_TRUE(table.Read(file));
    EXPECT_EQ(table.Size(), 2u);
    EXPECT_EQ(table.GetPacked("QVC_A"), Packed(1, 2, 3));
    EXPECT_EQ(table.GetPacked("QVC_B"), Packed(10, 20, 30));
}

TEST_F(ColorTableFile, OnlyTheLowEightBitsOfEachNumberCount) {
    EXPECT_TRUE(
        table.Read(Write("QVC_PMAP_WALL_COLOR 300 -1 128\nQVC_JUNK 12abc x 99999999999\nCOLOR_TABLE_END")));
    // Only the low eight bits count: 300 keeps 300 - 256 = 44 and -1 keeps 255.
    EXPECT_EQ(table.GetPacked("QVC_PMAP_WALL_COLOR"), Packed(44, 255, 128));
    // A malformed number reads as its valid beginning or 0; one beyond 32 bits clamps.
    EXPECT_EQ(table.GetPacked("QVC_JUNK"), Packed(12, 0, 255));
}

TEST_F(ColorTableFile, TheFirstEntryOfANameWins) {
    EXPECT_TRUE(table.Read(Write("QVC_X 1 1 1\nQVC_X 2 2 2\nCOLOR_TABLE_END\n")));
    EXPECT_EQ(table.GetPacked("QVC_X"), Packed(1, 1, 1));
    // A second file adds to the table, again without replacing.
    EXPECT_TRUE(table.Read(Write("QVC_X 3 3 3\nQVC_Y 4 4 4\nCOLOR_TABLE_END\n", "second.txt")));
    EXPECT_EQ(table.GetPacked("QVC_X"), Packed(1, 1, 1));
    EXPECT_EQ(table.GetPacked("QVC_Y"), Packed(4, 4, 4));
}

TEST_F(ColorTableFile, NothingAfterTheEndMarkerIsRead) {
    // The end marker stops reading even mid-line, so QVC_B and the incomplete QVC_C after it are
    // ignored and Read still succeeds.
    EXPECT_TRUE(table.Read(Write("QVC_A 1 2 3 COLOR_TABLE_END QVC_B 4 5 6\nQVC_C 7")));
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.GetPacked("QVC_B"), ColorTable::kMissingPacked);
}

TEST_F(ColorTableFile, MissingEndMarkerKeepsCompleteEntriesAndLogs) {
    LogCapture log;
    const String file = Write("QVC_A 1 2 3\nQVC_B 4 5 6\nQVC_C 7 8");
    // Without the end marker Read fails, yet the two complete entries stay, and the trailing
    // "QVC_C 7 8", short of a blue value, is dropped.
    EXPECT_FALSE(table.Read(file));
    EXPECT_EQ(table.GetPacked("QVC_A"), Packed(1, 2, 3));
    EXPECT_EQ(table.GetPacked("QVC_B"), Packed(4, 5, 6));
    EXPECT_EQ(table.GetPacked("QVC_C"), ColorTable::kMissingPacked);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], std::string("COLORTABLE: Could not read file ") + file.Text() + "\n");
}

TEST_F(ColorTableFile, MissingFileFailsWithTheSameLogLine) {
    LogCapture log;
    const String file((dir / "absent.txt").c_str());
    EXPECT_FALSE(table.Read(file));
    EXPECT_EQ(table.Size(), 0u);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], std::string("COLORTABLE: Could not read file ") + file.Text() + "\n");
}

TEST_F(ColorTableFile, FileIsFoundWhateverTheCaseAndSeparators) {
    // The file is stored in mixed case and asked for in lower case with a backslash before its
    // name, yet Read finds it.
    Write("QVC_A 9 9 9\nCOLOR_TABLE_END\n", "CV_Color_Table.TXT");
    std::string windowsName = dir.Path().string() + "\\cv_color_table.txt";
    EXPECT_TRUE(table.Read(String(windowsName.c_str())));
    EXPECT_EQ(table.GetPacked("QVC_A"), Packed(9, 9, 9));
}

TEST_F(ColorTableFile, NamesAreCaseSensitiveAndTakeBytesAboveAscii) {
    // One name holds a byte above 127. Lookups match names exactly, so "qvc_a" does not answer
    // "QVC_A" and QVC_GRUN is a separate entry.
    EXPECT_TRUE(table.Read(Write("QVC_GR\xDCN 1 2 3\nqvc_a 4 5 6\nQVC_GRUN 7 8 9\nCOLOR_TABLE_END\n")));
    EXPECT_EQ(table.GetPacked("QVC_GR\xDCN"), Packed(1, 2, 3));
    EXPECT_EQ(table.GetPacked("QVC_GRUN"), Packed(7, 8, 9));
    EXPECT_EQ(table.GetPacked("QVC_A"), ColorTable::kMissingPacked);
}

TEST_F(ColorTableFile, ColoursAndPixelsOfPresentAndMissingNames) {
    EXPECT_TRUE(table.Read(Write("QVC_BLACK 0 0 0\nQVC_RED 255 0 0\nQVC_MID 55 255 0\nCOLOR_TABLE_END\n")));
    struct Case {
        const char* name;
        Colour colour;
        uint16_t pixel565;
    };
    // QVC_MID's 55 becomes 55 / 255 = 0.21568629. In 565, red keeps 55 >> 3 = 6, shifted to
    // 0x3000, and green keeps 255 >> 2 = 63, shifted to 0x07E0, giving 0x37E0.
    const Case cases[] = {
        {"QVC_BLACK", Colour(0.0f, 0.0f, 0.0f, 1.0f), 0x0000},
        {"QVC_RED", Colour(1.0f, 0.0f, 0.0f, 1.0f), 0xF800},
        {"QVC_MID", Colour(0.21568629f, 1.0f, 0.0f, 1.0f), 0x37E0},
        {"QVC_MISSING", Colour(1.0f, 1.0f, 1.0f, 1.0f), 0xFFFF},
    };
    // The display pixel format is global, so it is saved, set to 565 for the cases and restored at
    // the end.
    const PixelShifts saved = DisplayPixelShifts();
    SetDisplayPixelShifts(PixelShifts::Rgb565());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Colour colour = table.GetColour(c.name);
        EXPECT_EQ(colour.r, c.colour.r);
        EXPECT_EQ(colour.g, c.colour.g);
        EXPECT_EQ(colour.b, c.colour.b);
        EXPECT_EQ(colour.a, c.colour.a);
        EXPECT_EQ(table.GetValue16(c.name), c.pixel565);
        EXPECT_EQ(table.GetValue(c.name), c.pixel565);
    }
    SetDisplayPixelShifts(PixelShifts::Rgb555());
    // A missing name gives white in either format: all 15 bits set in 555, where 565 set all 16.
    EXPECT_EQ(table.GetValue16("QVC_MISSING"), 0x7FFF);
    SetDisplayPixelShifts(saved);
}

TEST_F(ColorTableFile, ClearEmptiesTheTable) {
    EXPECT_TRUE(table.Read(Write("QVC_A 1 2 3\nCOLOR_TABLE_END\n")));
    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.GetPacked("QVC_A"), ColorTable::kMissingPacked);
}

TEST(ColorTable, InstanceIsOneTable) {
    // Instance hands back the same object on every call.
    EXPECT_EQ(&ColorTable::Instance(), &ColorTable::Instance());
}

TEST(ColorTable, SampleFileGivesItsExpectedColours) {
    const std::filesystem::path file = qvtest::SampleDataDir() / "data" / "text" / "cv_color_table.txt";
    const auto& expected = qvtest::ExpectedValues(file)["packed"].Members();
    ASSERT_FALSE(expected.empty());
    ColorTable table;
    ASSERT_TRUE(table.Read(String(file.c_str())));
    // Matching the count of expected entries means the table holds nothing beyond them.
    EXPECT_EQ(table.Size(), expected.size());
    for (const auto& [name, packed] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(table.GetPacked(String(name.c_str())), packed.Integer());
    }
}
