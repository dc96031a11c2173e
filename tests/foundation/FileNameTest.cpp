/*
 * Tests how a path string is split into drive, directory, name, base name and extension, and how
 * each setter rebuilds the text around the part it replaces. It also tests how Exists and
 * IsOlderThan consult the disk. Forward and back slashes are both separators, the directory keeps
 * its trailing separator, and the extension is whatever follows the last dot of the name. Disk
 * queries ignore case, accept * and ? wildcards, and return false on empty or overlong paths.
 */
#include "foundation/FileName.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(FileName, GettersCutThePathIntoItsParts) {
    struct Case {
        const char* in;
        const char* drive;
        const char* dir;
        const char* name;
        const char* base;
        const char* ext;
    };
    // The extension is taken after the last dot only, so m.tar.gz gives base m.tar. A trailing dot
    // gives an empty extension while the name keeps the dot.
    const Case cases[] = {
        {R"(C:\data\maps\Level1.map)", "C:", R"(\data\maps\)", "Level1.map", "Level1", "map"},
        {"Level1.map", "", "", "Level1.map", "Level1", "map"},
        {"data/map/m01.map", "", "data/map/", "m01.map", "m01", "map"},
        {R"(C:\data/mixed\m.tar.gz)", "C:", R"(\data/mixed\)", "m.tar.gz", "m.tar", "gz"},
        {R"(C:\m\Mission)", "C:", R"(\m\)", "Mission", "Mission", ""},
        {R"(\rooted\)", "", R"(\rooted\)", "", "", ""},
        {"name.", "", "", "name.", "name", ""},
        {"", "", "", "", "", ""},
        // A dot in a folder belongs to the folder: the name has no extension.
        {R"(C:\dir.x\file)", "C:", R"(\dir.x\)", "file", "file", ""},
        {"/home/u/.config/qveditor/m1", "", "/home/u/.config/qveditor/", "m1", "m1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const FileName f(c.in);
        EXPECT_EQ(f.GetDrive(), c.drive);
        EXPECT_EQ(f.GetDirectory(), c.dir);
        EXPECT_EQ(f.GetName(), c.name);
        EXPECT_EQ(f.GetBaseName(), c.base);
        EXPECT_EQ(f.GetExtension(), c.ext);
    }
}

TEST(FileName, WithoutBufferEveryPartHasNoBuffer) {
    // A default FileName has no buffer, and every getter passes that on instead of returning an
    // empty text.
    const FileName f;
    EXPECT_FALSE(f.GetDrive().HasBuffer());
    EXPECT_FALSE(f.GetDirectory().HasBuffer());
    EXPECT_FALSE(f.GetName().HasBuffer());
    EXPECT_FALSE(f.GetBaseName().HasBuffer());
    EXPECT_FALSE(f.GetExtension().HasBuffer());
    EXPECT_FALSE(f.Exists());
}

TEST(FileName, SettersRebuildTheWholeText) {
    enum Op { Drive, Directory, Name, Base, Extension };
    struct Case {
        const char* in;
        Op op;
        const char* arg;
        const char* out;
    };
    // Setting an empty extension, or a base on a name without extension, leaves a trailing dot. A
    // directory holding a drive replaces the drive too. A drive alone or an empty directory
    // changes nothing, and a missing trailing separator is added.
    const Case cases[] = {
        {R"(C:\m\Mission.mis)", Extension, "mdf", R"(C:\m\Mission.mdf)"},
        {R"(C:\m\Mission)", Extension, "mdf", R"(C:\m\Mission.mdf)"},
        {R"(C:\m\Mission.mis)", Extension, "", R"(C:\m\Mission.)"},
        {R"(C:\a\f.txt)", Directory, R"(D:\x)", R"(D:\x\f.txt)"},
        {R"(C:\a\f.txt)", Directory, R"(\y\)", R"(C:\y\f.txt)"},
        {R"(C:\a\f.txt)", Directory, "C:", R"(C:\a\f.txt)"},
        {R"(C:\a\f.txt)", Directory, "", R"(C:\a\f.txt)"},
        {"data/a/f.txt", Directory, "data/b", "data/b/f.txt"},
        {"data/a/f.txt", Directory, "data/b/", "data/b/f.txt"},
        {R"(C:\a\f.txt)", Drive, "", R"(C:\a\f.txt)"},
        {R"(C:\a\f.txt)", Drive, "E:", R"(E:\a\f.txt)"},
        {R"(\a\f.txt)", Drive, "E:", R"(E:\a\f.txt)"},
        {R"(C:\a\f.txt)", Name, "g.bmp", R"(C:\a\g.bmp)"},
        {"", Name, R"(C:\full\path.txt)", R"(C:\full\path.txt)"},
        {R"(C:\a\f.txt)", Base, "g", R"(C:\a\g.txt)"},
        {R"(C:\a\f)", Base, "g", R"(C:\a\g.)"},
        {R"(C:\v1.2\Mission)", Extension, "mis", R"(C:\v1.2\Mission.mis)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in) + " <- " + c.arg);
        FileName f(c.in);
        switch (c.op) {
        case Drive:
            f.SetDrive(c.arg);
            break;
        case Directory:
            f.SetDirectory(c.arg);
            break;
        case Name:
            f.SetName(c.arg);
            break;
        case Base:
            f.SetBaseName(c.arg);
            break;
        case Extension:
            f.SetExtension(c.arg);
            break;
        }
        EXPECT_EQ(f, c.out);
    }
}

TEST(FileName, SetNameOnAFileNameWithoutBufferKeepsTheGivenPath) {
    FileName f;
    // With no buffer, SetName takes the whole text, directory included, as in the empty-path
    // setter case.
    f.SetName("maps/m01.map");
    EXPECT_EQ(f, "maps/m01.map");
}

TEST(FileName, ExistsFindsFilesFoldersAndWildcardsWithoutRegardToCase) {
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "Data/Maps/Level1.MAP", "x");
    const std::string root = dir.Path().string();
    struct Case {
        std::string path;
        bool exists;
    };
    // Each component is matched without regard to case, and a pattern counts as existing when any
    // entry matches it. A name longer than PATH_MAX and the empty path both give false.
    const Case cases[] = {
        {root + "/Data/Maps/Level1.MAP", true},
        {root + R"(\data\maps\level1.map)", true},
        {root + "/Data/Maps", true}, // a folder without a trailing separator
        {root + "/data/MAPS/*.map", true},
        {root + "/Data/Maps/Level?.map", true},
        {root + "/Data/Maps/*.qob", false},
        {root + "/Data/Maps/Level2.map", false},
        {root + "/Nowhere/*", false},
        {"", false},
        {root + "/" + std::string(PATH_MAX, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 200));
        EXPECT_EQ(FileName(c.path.c_str()).Exists(), c.exists);
    }
}

TEST(FileName, IsOlderThanComparesLastWriteTimesStrictly) {
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "old.txt", "o");
    qvtest::WriteFileBytes(dir / "new.txt", "n");
    qvtest::WriteFileBytes(dir / "same.txt", "s");
    // The times are set two hours apart, and new and same share one time, so a strict comparison
    // can be told from a less-or-equal one.
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(dir / "old.txt", now - std::chrono::hours(2));
    fs::last_write_time(dir / "new.txt", now);
    fs::last_write_time(dir / "same.txt", now);

    const FileName older((dir / "old.txt").c_str());
    // The upper-case spelling shows that the time lookup also ignores case.
    const FileName newer((dir / "NEW.TXT").c_str());
    const FileName same((dir / "same.txt").c_str());
    const FileName missing((dir / "missing.txt").c_str());
    EXPECT_TRUE(older.IsOlderThan(newer));
    EXPECT_FALSE(newer.IsOlderThan(older));
    EXPECT_FALSE(newer.IsOlderThan(same));
    EXPECT_FALSE(same.IsOlderThan(newer));
    // A missing file on either side of the comparison gives false.
    EXPECT_FALSE(missing.IsOlderThan(newer));
    EXPECT_FALSE(older.IsOlderThan(missing));
}
