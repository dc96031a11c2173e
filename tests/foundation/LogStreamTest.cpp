/*
 * Checks that LogStream gathers the text inserted between Emit calls into one text, and writes
 * each text to a file that Open empties first and that holds the text as soon as it is emitted.
 * Each text also goes to the callback that LogCapture records. The tests also cover a failed Open,
 * which is reported through the other outputs, over-long text, which is cut, and numbers, which
 * are formatted whatever the global locale is. Each test builds its own CapturedLog, so no test
 * sees texts from another.
 */
#include "foundation/LogStream.h"

#include "foundation/String.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <locale>
#include <string>
#include <vector>

namespace {

// A log of its own per test, silent on standard error, that records what its callback gets.
struct CapturedLog {
    LogStream log;
    // Members are built in declaration order, so capture is declared after log and gets a stream
    // that is already constructed.
    qvtest::LogCapture capture{log};
    const std::vector<std::string>& Texts() const { return capture.Lines(); }
};

} // namespace

TEST(LogStream, OpenTruncatesAndEachLineIsOnDiskAsSoonAsItIsEmitted) {
    qvtest::TempDir dir;
    const auto file = dir / "QVEditor.log";
    qvtest::WriteFileBytes(file, "left over from the last run\n");
    CapturedLog c;
    ASSERT_TRUE(c.log.Open(file.c_str()));
    EXPECT_TRUE(c.log.IsFileOpen());
    // Open has emptied the file: the line written before it is gone although nothing has been
    // emitted yet.
    EXPECT_EQ(qvtest::ReadFileBytes(file), "");

    c.log << "GAME: first " << 42 << '\n';
    c.log.Emit();
    // The file is read back while still open, so this passes only if Emit writes the text through
    // to disk at once.
    EXPECT_EQ(qvtest::ReadFileBytes(file), "GAME: first 42\n");
    c.log << "MAPLoader: " << String("m01.map") << ' ' << 1.5f << '\n';
    c.log.Emit();
    EXPECT_EQ(qvtest::ReadFileBytes(file), "GAME: first 42\nMAPLoader: m01.map 1.5\n");
}

TEST(LogStream, InsertionsUpToAnEmitFormOneText) {
    qvtest::TempDir dir;
    CapturedLog c;
    ASSERT_TRUE(c.log.Open((dir / "log.txt").c_str()));
    c.log << "part one, ";
    c.log << "part two\n";
    // Insertions stay in the stream and reach no sink until Emit.
    EXPECT_TRUE(c.Texts().empty());
    c.log.Emit();
    ASSERT_EQ(c.Texts().size(), 1u);
    EXPECT_EQ(c.Texts()[0], "part one, part two\n");
    EXPECT_EQ(qvtest::ReadFileBytes(dir / "log.txt"), "part one, part two\n");
}

TEST(LogStream, EmitWithNothingInsertedSendsAnEmptyText) {
    CapturedLog c;
    c.log.Emit();
    ASSERT_EQ(c.Texts().size(), 1u);
    EXPECT_EQ(c.Texts()[0], "");
}

TEST(LogStream, OpenFailureIsLoggedToTheOtherSinksAndLoggingGoesOn) {
    qvtest::TempDir dir;
    // The folder does not exist, so Open must fail.
    const std::string name = (dir / "missing-folder" / "QVEditor.log").string();
    CapturedLog c;
    c.log.SetDebugOutput(true);
    // With debug output on, every text is also written to standard error, which gtest captures
    // here for comparison.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.log.Open(name.c_str()));
    c.log << "later line\n";
    c.log.Emit();
    const std::string debugOutput = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(c.log.IsFileOpen());
    ASSERT_EQ(c.Texts().size(), 2u);
    // The failure message goes through the same callback as ordinary texts and comes before them.
    EXPECT_EQ(c.Texts()[0], "Unable to open the file [" + name + "]\n");
    EXPECT_EQ(c.Texts()[1], "later line\n");
    EXPECT_EQ(debugOutput, "Unable to open the file [" + name + "]\nlater line\n");
}

TEST(LogStream, TextPastTheBufferIsCutAtFourThousandNinetyFiveCharacters) {
    CapturedLog c;
    std::string longText;
    for (int i = 0; i < 5000; ++i)
        longText += static_cast<char>('a' + i % 26);
    c.log << longText << '\n';
    // Cutting the text does not put the stream into a failed state.
    EXPECT_TRUE(c.log.good());
    c.log.Emit();
    c.log << "short\n";
    c.log.Emit();
    ASSERT_EQ(c.Texts().size(), 2u);
    // Of the 5001 characters inserted (5000 letters and a newline), only the first 4095 arrive, so
    // the newline is lost as well.
    EXPECT_EQ(c.Texts()[0], longText.substr(0, 4095));
    // The next text starts empty, so nothing of the cut-off text carries over.
    EXPECT_EQ(c.Texts()[1], "short\n");
}

TEST(LogStream, NumbersIgnoreTheGlobalLocale) {
    // std::locale::global returns the locale it replaces, which is put back after the block.
    const std::locale previous = std::locale::global(qvtest::CommaDecimalLocale());
    {
        CapturedLog c;
        c.log << 1.5 << ' ' << 1234567 << ' ' << 1.0f / 3.0f << '\n';
        c.log.Emit();
        ASSERT_EQ(c.Texts().size(), 1u);
        // The comma locale has no effect on either number: 1.5 keeps its point and 1234567 gets no
        // grouping; 1/3 prints with the default six significant digits.
        EXPECT_EQ(c.Texts()[0], "1.5 1234567 0.333333\n");
    }
    std::locale::global(previous);
}
