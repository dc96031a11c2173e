/*
 * Tests ReplacingFile, whose writes through Stream() after Open leave the named file as it was
 * until Commit puts the new bytes in its place. FilesIn lists a directory so each test can check
 * that nothing besides the target is left behind. The cases cover a commit that keeps the target's
 * permissions, an object dropped without a commit, and names that refuse to open.
 */
#include "foundation/ReplacingFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Sorted so the comparison with an expected vector does not depend on the order the directory
    // yields entries.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(ReplacingFile, CommitReplacesTheTargetAndKeepsItsPermissions) {
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "Mission.MIS", "old");
    // Unusual permission bits, so the check after the commit shows they were carried over to the
    // new contents.
    fs::permissions(dir / "Mission.MIS",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ReplacingFile file;
    // Another spelling and the other separator find the same file.
    ASSERT_TRUE(file.Open((dir.Path().string() + "\\mission.mis").c_str()));
    // Large enough to pass through the buffer more than once.
    const std::string text(200000, 'x');
    // Text and numbers share the one stream; 1.5 and 1234567 with the space come out as "1.5
    // 1234567" after the x's.
    file.Stream() << text << 1.5 << ' ' << 1234567;
    // Until the commit the target is untouched.
    EXPECT_EQ(qvtest::ReadFileBytes(dir / "Mission.MIS"), "old");
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(qvtest::ReadFileBytes(dir / "Mission.MIS"), text + "1.5 1234567");
    // Only the target remains: whatever held the new bytes before the commit is gone afterwards.
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"Mission.MIS"});
    EXPECT_EQ(fs::status(dir / "Mission.MIS").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(ReplacingFile, WithoutCommitNothingChangesAndNothingIsLeft) {
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "a.txt", "old");
    {
        ReplacingFile file;
        ASSERT_TRUE(file.Open((dir / "a.txt").string().c_str()));
        file.Stream() << "new";
    }
    EXPECT_EQ(qvtest::ReadFileBytes(dir / "a.txt"), "old");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"a.txt"});
}

TEST(ReplacingFile, RefusesFoldersAndMissingFolders) {
    qvtest::TempDir dir;
    fs::create_directory(dir / "folder.mdf");
    // A directory, a path under a folder that does not exist, and an empty name.
    const std::string cases[] = {(dir / "folder.mdf").string(), (dir / "missing" / "a.txt").string(), ""};
    for (const std::string& name : cases) {
        SCOPED_TRACE(name);
        ReplacingFile file;
        EXPECT_FALSE(file.Open(name.c_str()));
        // After a refused Open, Commit reports failure too.
        EXPECT_FALSE(file.Commit());
    }
    // Refused opens create nothing in the directory.
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"folder.mdf"});
}
