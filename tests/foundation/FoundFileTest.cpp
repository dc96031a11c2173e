/*
 * Checks that a FoundFile, built once from a FileName, answers Exists, Open and IsOlderThan
 * exactly as the FileName itself does. The paths tried are exact, differently cased, wildcard,
 * folder, missing, empty and overlong. File times are set relative to stamp.txt, so each case's
 * older-than answer is known in advance.
 */
#include "foundation/FoundFile.h"

#include "foundation/FileBytes.h"
#include "foundation/FileName.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// The stream's bytes, or "(none)" for no stream.
std::string Contents(std::istream* stream) {
    // Reads the stream to its end through istreambuf_iterator, so the whole content is compared.
    return stream ? std::string(std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>())
                  : std::string("(none)");
}

} // namespace

TEST(FoundFile, AnswersAsTheNameItselfWouldWithOneSearch) {
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "Data/Maps/Level1.MAP", "level");
    // A name with a wildcard in it: the match comes first in name order, opening takes the name.
    qvtest::WriteFileBytes(dir / "Data/odd?.txt", "literal");
    // '0' sorts before '?', so odd0.txt is the first match of the pattern odd?.txt. odd0.txt is
    // two hours old while the literal odd?.txt is two hours ahead, so olderThanStamp being true
    // shows the time comes from the match. The contents come from the literal file.
    qvtest::WriteFileBytes(dir / "Data/odd0.txt", "match");
    qvtest::WriteFileBytes(dir / "Data/stamp.txt", "s");
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(dir / "Data/Maps/Level1.MAP", now - std::chrono::hours(2));
    fs::last_write_time(dir / "Data/odd0.txt", now - std::chrono::hours(2));
    fs::last_write_time(dir / "Data/odd?.txt", now + std::chrono::hours(2));
    fs::last_write_time(dir / "Data/stamp.txt", now);
    // The folder is newer than the stamp, so it is not older. Wildcard and folder paths open no
    // stream.
    fs::last_write_time(dir / "Data/Maps", now + std::chrono::hours(2));
    const std::string root = dir.Path().string();
    const FileName stampName((dir / "Data/stamp.txt").c_str());
    const FoundFile stamp(stampName);
    struct Case {
        std::string path;
        bool exists;
        std::string contents;
        bool olderThanStamp;
    };
    const Case cases[] = {
        {root + "/Data/Maps/Level1.MAP", true, "level", true},
        {root + R"(\data\maps\level1.map)", true, "level", true},
        {root + "/Data/Maps/Level?.map", true, "(none)", true},
        {root + "/data/odd?.txt", true, "literal", true},
        {root + "/Data/Maps", true, "(none)", false},
        {root + "/Data/Maps/Level2.map", false, "(none)", false},
        {"", false, "(none)", false},
        {root + "/" + std::string(PATH_MAX, 'a'), false, "(none)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 200));
        const FileName name(c.path.c_str());
        const FoundFile found(name);
        EXPECT_EQ(found.Exists(), c.exists);
        EXPECT_EQ(found.Exists(), name.Exists());
        FileBytes bytes;
        FileBytes byName;
        EXPECT_EQ(Contents(found.Open(bytes)), c.contents);
        EXPECT_EQ(Contents(byName.Open(name)), c.contents);
        EXPECT_EQ(found.IsOlderThan(stamp), c.olderThanStamp);
        EXPECT_EQ(found.IsOlderThan(stamp), name.IsOlderThan(stampName));
        // Comparing in both directions covers FoundFile on either side of the call.
        EXPECT_EQ(stamp.IsOlderThan(found), stampName.IsOlderThan(name));
    }
}
