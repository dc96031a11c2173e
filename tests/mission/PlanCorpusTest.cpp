/*
 * Checks the plan reader and writer against text kept on disk: hand-written corpus pairs under the
 * source tree, and plans that a Python generator script writes at run time next to its own dump of
 * each. Each test loads bytes through a Parser into a Plan without a start block, saves that plan,
 * and reloads the saved form. It then compares either the saved text or a DumpPlan listing with
 * the expected data. Wait lines are taken out of the expected dump before it is compared with a
 * reloaded plan, because these tests expect a plan read back from its saved form to hold no Wait
 * elements.
 */
#include "tests/mission/PlanDump.h"

#include "foundation/Parser.h"
#include "mission/Plan.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

std::filesystem::path CorpusDir() {
    return qvtest::SourceDir() / "tests/mission/corpus";
}

// Reads from an in-memory copy of the bytes; false means no start block is read before BeginPlan.
// The result is Load's own flag, and running out of tokens throws Parser::ReadException instead of
// returning false.
bool LoadBytes(const std::string& bytes, Plan& plan) {
    std::istringstream in(bytes);
    Parser parser(in);
    return plan.Load(parser, false);
}

std::string SaveBytes(const Plan& plan) {
    std::ostringstream out;
    plan.Save(out, false);
    return out.str();
}

// Keeps every line except those whose first non-space text is "Wait ", at any indent. For example
// "  Wait 4.5" is dropped, while "WaitFor 7" stays because "Wait" is followed by "F", and "ROE
// [Wait x]" stays because the match is not at the line's start.
std::string WithoutWaits(const std::string& dump) {
    std::istringstream in(dump);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("Wait ") == std::string::npos || line.find("Wait ") != line.find_first_not_of(' '))
            out += line + "\n";
    return out;
}

} // namespace

// The expected files were written by hand from the plan language's written forms.
TEST(PlanCorpus, LoadThenSaveGivesTheExpectedTextByteForByte) {
    const char* names[] = {"every_keyword", "nesting", "numbers", "unknown_words", "windows_lines"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        qvtest::LogCapture log;
        const std::string input = qvtest::ReadFileBytes(CorpusDir() / (std::string(name) + ".plan"));
        const std::string expected = qvtest::ReadFileBytes(CorpusDir() / (std::string(name) + ".expected"));
        ASSERT_FALSE(input.empty());

        Plan first;
        ASSERT_TRUE(LoadBytes(input, first));
        const std::string saved = SaveBytes(first);
        EXPECT_EQ(saved, expected);

        Plan second;
        ASSERT_TRUE(LoadBytes(saved, second));
        EXPECT_EQ(SaveBytes(second), expected) << "the written form is its own fixpoint";
        // Comparing the second dump with the first's (minus Waits) checks that the save lost no
        // field.
        if (std::string(name) != "numbers") { // six significant digits change some of its floats
            EXPECT_EQ(missiontest::DumpPlan(second), WithoutWaits(missiontest::DumpPlan(first)));
        }

        // The hand-written expected text must itself read to the same elements as the reloaded
        // save, not just print alike.
        Plan fromExpected;
        ASSERT_TRUE(LoadBytes(expected, fromExpected));
        EXPECT_EQ(missiontest::DumpPlan(fromExpected), missiontest::DumpPlan(second));
    }
}

// A few hundred random plans from an independent generator of the grammar, with the elements it
// expects: the reader must build exactly those, and a save must read back to them.
TEST(PlanCorpus, ReaderAgreesWithAnIndependentGenerator) {
    qvtest::TempDir dir;
    const int count = 300;
    // Each path is wrapped in single quotes so that a path with spaces reaches the script as one
    // argument; the arguments are the output directory, the plan count and 15, passed as given.
    const std::string command = "'" + qvtest::Python3() + "' '" +
                                (qvtest::SourceDir() / "tests/mission/plan_generator.py").string() + "' '" +
                                dir.Path().string() + "' " + std::to_string(count) + " 15";
    // A nonzero status stops the test before any generated file is read, and the command is
    // printed.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const std::string text = qvtest::ReadFileBytes(dir / ("plan_" + std::to_string(i) + ".txt"));
        const std::string expected = qvtest::ReadFileBytes(dir / ("plan_" + std::to_string(i) + ".dump"));
        Plan plan;
        ASSERT_TRUE(LoadBytes(text, plan)) << text;
        ASSERT_EQ(missiontest::DumpPlan(plan), expected) << text;
        Plan back;
        ASSERT_TRUE(LoadBytes(SaveBytes(plan), back));
        // The saved form is read back and must match the generator's dump with its Wait lines
        // removed.
        ASSERT_EQ(missiontest::DumpPlan(back), WithoutWaits(expected)) << SaveBytes(plan);
    }
}
