/*
 * Tests NameToLastFirst and the two readers that fill the editor's name lists. ReadUniformList
 * reads the uniform item file under a sample installation, and ReadActorList reads each actor file
 * in a folder. Expected lists come from values stored next to the sample files. The uniform file
 * is then rewritten with damaged contents to show the reader keeps only whole records, and actor
 * folders of different sizes, mixed with files that are not actor files, show one entry per actor
 * file.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/ActorLists.h"
#include "tests/editor/CommandsWorld.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/TestSupport.h"

namespace actorlists_test {

// A String whose Text is null becomes an empty std::string, so lists with missing names can still
// be compared.
std::vector<std::string> Plain(const std::vector<String>& names) {
    std::vector<std::string> out;
    for (const String& name : names)
        out.emplace_back(name.Text() != nullptr ? name.Text() : "");
    return out;
}

TEST(NameToLastFirst, TheFirstWordGoesBehindTheRestAfterAComma) {
    struct Case {
        const char* in;
        const char* out;
    };
    // "Trailing " splits into the first word "Trailing" and an empty rest, which gives an empty
    // rest, then ", ", then the first word. A name of one word, or an empty name, is left
    // unchanged.
    const Case cases[] = {
        {"Ana Ortiz", "Ortiz, Ana"}, {"Dirk van Dam", "van Dam, Dirk"}, {"Ghost", "Ghost"}, {"", ""},
        {"Trailing ", ", Trailing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        String name(c.in);
        NameToLastFirst(name);
        EXPECT_EQ(std::string(name.Text() != nullptr ? name.Text() : ""), c.out);
    }
}

TEST(ActorLists, TheSampleListsAreTheGeneratorsWithAMissingKeyShownAsTheKey) {
    SampleInstallation sample;
    std::vector<String> uniforms;
    // ReadUniformList takes no path; it reads the uniforms file of the installation that the
    // SampleInstallation object sets up.
    ReadUniformList(uniforms);
    EXPECT_EQ(Plain(uniforms),
              qvtest::ExpectedValues(sample.Data() / "kit" / "uniforms.itm")["names"].Texts());

    // Only real names: the file without a name adds no empty line, and nothing pads the list.
    std::vector<String> actors;
    ReadActorList(sample.Paths()[PathTable::ActorPath], actors);
    EXPECT_EQ(Plain(actors), qvtest::ExpectedValues(sample.Data() / "actor" / "ortiz.act")["names"].Texts());
}

TEST(ActorLists, ACountAboveTheRecordsListsWhatIsThereAndAllocatesNothingForTheRest) {
    SampleInstallation sample;
    const std::filesystem::path file = sample.Data() / "kit" / "uniforms.itm";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> names;
    };
    // The suite runs under an allocation ceiling: a list sized by the count would abort it.
    const Case cases[] = {
        {"good control",
         "2 UNIFORM_STREET a b c UNIFORM_URBAN a b c",
         {"Street Clothes", "Urban Camouflage"}},
        {"huge count", "2000000000 UNIFORM_STREET a b c", {"Street Clothes"}},
        {"cut inside a record", "3 UNIFORM_STREET a b c UNIFORM_URBAN a b", {"Street Clothes"}},
        {"negative count", "-5 UNIFORM_STREET a b c", {}},
        {"not a number", "many UNIFORM_STREET a b c", {}},
        {"empty file", "", {"kept"}},
    };
    // Records are a key followed by three fields. A count above the records present lists only the
    // complete ones, a negative or non-numeric count lists nothing, and an empty file leaves the
    // list as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::WriteFileBytes(file, c.text);
        // The list starts with "kept", so each case shows whether the reader replaced the list or
        // left it alone.
        std::vector<String> names{String("kept")};
        ReadUniformList(names);
        EXPECT_EQ(Plain(names), c.names);
    }
}

TEST(ActorLists, EveryActorFileGivesOneEntryWhateverTheirNumber) {
    qvtest::TempDir dir;
    // 31 files are used alongside 3, so the list is read correctly whatever the number of files.
    for (int count : {3, 31}) {
        SCOPED_TRACE(count);
        const std::filesystem::path folder = dir.Path() / std::to_string(count);
        std::filesystem::create_directories(folder);
        for (int i = 0; i < count; ++i) {
            char name[16];
            // The zero-padded names make name order and number order agree, which the front and
            // back checks rely on.
            std::snprintf(name, sizeof name, "a%02d.act", i);
            // Each file holds a quoted "First<i> Last", which must come back turned to "Last,
            // First<i>".
            qvtest::WriteFileBytes(folder / name, "\"First" + std::to_string(i) + " Last\"\r\n");
        }
        // Not actor files.
        qvtest::WriteFileBytes(folder / "a00.act.bak", "\"Not Listed\"\n");
        // Neither file ends in .act, so neither may appear in the list.
        qvtest::WriteFileBytes(folder / "profile.ter", "\"Not Listed\"\n");
        std::vector<String> names;
        ReadActorList(folder.string().c_str(), names);
        ASSERT_EQ(names.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(std::string(names.front().Text()), "Last, First0");
        EXPECT_EQ(std::string(names.back().Text()), "Last, First" + std::to_string(count - 1));
    }
    // No actor file, or no folder: the list stays as it was.
    std::vector<String> names{String("kept")};
    // A missing folder and an empty folder must both leave the "kept" entry untouched.
    ReadActorList((dir.Path() / "missing").string().c_str(), names);
    std::filesystem::create_directories(dir.Path() / "empty");
    ReadActorList((dir.Path() / "empty").string().c_str(), names);
    EXPECT_EQ(Plain(names), std::vector<std::string>{"kept"});
}

} // namespace actorlists_test
