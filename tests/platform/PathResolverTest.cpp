/*
 * Checks how qvplatform turns Windows-style file names into paths on a case-sensitive file system.
 * Backslashes and drive letters are converted and trailing dots and spaces dropped. Each name is
 * matched in any case, with a fixed preference among spellings, and folders of several spellings
 * are each searched for the rest of the name. The same resolution is tested through ResolvePath,
 * FindFirstMatch for wildcard names, ResolvePathForWriting and the stream openers. GameTree builds
 * a temporary tree of mixed-case names that most tests share, and the last test checks that no
 * look-up result survives a change to the tree.
 */
#include "platform/files/PathResolver.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A tree spelled the way game data unpacked from Windows often is.
struct GameTree {
    qvtest::TempDir dir;
    // Two folders, each holding files whose spellings differ from the requests the tests make;
    // "[notes].txt" and "README" serve the wildcard tests.
    GameTree() {
        qvtest::WriteFileBytes(dir / "Data/Missions/M01.mis", "mission");
        qvtest::WriteFileBytes(dir / "Data/Missions/m01.MDF", "details");
        qvtest::WriteFileBytes(dir / "Data/Text/cv_string_table.txt", "strings");
        qvtest::WriteFileBytes(dir / "Data/Text/[notes].txt", "bracket");
        qvtest::WriteFileBytes(dir / "Data/Text/README", "no extension");
    }
    // A string rather than a path so tests can append names starting with '/' or '\' by
    // concatenation; fs::path's operator/ would treat a name starting with '/' as absolute and
    // replace the root.
    std::string Root() const { return dir.Path().string(); }
};

} // namespace

TEST(PathResolver, FindsNamesWithEitherSeparatorAndAnyCase) {
    GameTree tree;
    const fs::path mis = tree.dir / "Data/Missions/M01.mis";
    struct Case {
        std::string name;
        fs::path found;
    };
    // In the ".." case, "missions" before ".." must itself be resolved to its real spelling
    // "Missions" first. A trailing separator resolves to the folder itself.
    const Case cases[] = {
        {tree.Root() + "/Data/Missions/M01.mis", mis},
        {tree.Root() + R"(\Data\Missions\M01.mis)", mis},
        {tree.Root() + "/DATA/missions/m01.MIS", mis},
        {tree.Root() + R"(\data/MISSIONS\M01.mis)", mis},
        {tree.Root() + "/data/./missions/../Missions/m01.mis",
         tree.dir / "Data/Missions/../Missions/M01.mis"},
        {tree.Root() + "/Data/Missions/", tree.dir / "Data/Missions/"},
        {tree.Root() + "/data/text/CV_STRING_TABLE.TXT", tree.dir / "Data/Text/cv_string_table.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = qvplatform::ResolvePath(c.name);
        ASSERT_TRUE(found.has_value());
        // Both sides are normalised, so a '.' or a trailing separator left in the result does not
        // matter.
        EXPECT_EQ(found->lexically_normal(), c.found.lexically_normal());
    }
}

TEST(PathResolver, PrefersTheExactSpellingThenLowerCaseThenByteOrder) {
    GameTree tree;
    qvtest::WriteFileBytes(tree.dir / "Data/Missions/m01.mis", "other");
    qvtest::WriteFileBytes(tree.dir / "Data/Missions/M01.MIS", "third");
    qvtest::WriteFileBytes(tree.dir / "Data/Missions/Sky.tga", "one");
    qvtest::WriteFileBytes(tree.dir / "Data/Missions/SKY.tga", "two");
    struct Case {
        const char* request;
        const char* found;
    };
    // For "sKY.TGA" the same rule applies: neither Sky.tga nor SKY.tga is its exact spelling, and
    // its lower-case form sky.tga does not exist, so byte order picks SKY.tga.
    const Case cases[] = {
        {"m01.mis", "m01.mis"}, {"M01.mis", "M01.mis"},
        {"M01.MIS", "M01.MIS"}, {"m01.MIS", "m01.mis"}, // no exact spelling: the lower-case one
        {"sky.tga", "SKY.tga"},                         // none in lower case: byte order, 'K' before 'k'
        {"sKY.TGA", "SKY.tga"}, {"Sky.tga", "Sky.tga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(qvplatform::ResolvePath(tree.Root() + "/Data/Missions/" + c.request),
                  tree.dir / "Data/Missions" / c.found);
        // Through a folder spelled in another case, so that the exact whole path is missing.
        const auto found = qvplatform::ResolvePath(tree.Root() + "/data/missions/" + c.request);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->filename(), c.found);
    }
}

TEST(PathResolver, FoldersThatDifferOnlyInCaseAreEachTriedForTheRestOfTheName) {
    // As two archives unpack into one tree: each spelling of a folder holds part of the files.
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "Data/Text/english/a.txt", "a");
    qvtest::WriteFileBytes(dir / "Data/text/English/b.txt", "b");
    qvtest::WriteFileBytes(dir / "Data/Text/Mission/m.txt", "m");
    // A file named "Maps" beside the folder "maps", so a matching name that is not a folder must
    // be passed over.
    qvtest::WriteFileBytes(dir / "Data/Maps", "a file named as the folder");
    qvtest::WriteFileBytes(dir / "Data/maps/m01.map", "map");
    struct Case {
        const char* request;
        const char* found; // relative to the tree, or null for no match
    };
    // Folders are backtracked. For "/data/TEXT/ENGLISH/a.txt" there is no exact "TEXT", so the
    // lower-case "text" is tried first. Data/text/English has no a.txt, so the search continues
    // into Data/Text/english.
    const Case cases[] = {
        {"/data/TEXT/ENGLISH/a.txt", "Data/Text/english/a.txt"},
        {"/data/TEXT/ENGLISH/b.txt", "Data/text/English/b.txt"},
        {"/Data/text/english/a.txt", "Data/Text/english/a.txt"},
        {"/Data/Text/English/b.txt", "Data/text/English/b.txt"},
        {"/data/text/mission/M.TXT", "Data/Text/Mission/m.txt"},
        {"/data/text/english/", "Data/text/English"}, // the exact "text" holds an "english" folder
        {"/data/Maps/m01.map", "Data/maps/m01.map"},  // the exact "Maps" is a file
        {"/data/Maps/", "Data/maps"},
        {"/data/text/english/c.txt", nullptr},
        {"/data/text/../Text/english/a.txt", "Data/text/../Text/english/a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const auto found = qvplatform::ResolvePath(dir.Path().string() + c.request);
        if (!c.found) {
            EXPECT_FALSE(found.has_value());
            continue;
        }
        ASSERT_TRUE(found.has_value());
        // Compared without normalising, so the last case shows that ".." and the spellings around
        // it are kept as resolved.
        EXPECT_EQ(*found, dir / c.found);
    }
    // A wildcard search goes through the folders the same way.
    EXPECT_EQ(qvplatform::FindFirstMatch(dir.Path().string() + "/DATA/TEXT/ENGLISH/a.*"),
              dir / "Data/Text/english/a.txt");
    EXPECT_EQ(qvplatform::FindFirstMatch(dir.Path().string() + "/DATA/TEXT/ENGLISH/b*"),
              dir / "Data/text/English/b.txt");
}

TEST(PathResolver, TrailingDotsAndSpacesGoAsWindowsDropsThemFromAFullPath) {
    // Every trailing dot and space of the last name; one trailing dot of a folder name; names of
    // dots only, and a folder name's spaces, stay.
    struct Case {
        const char* in;
        const char* out;
    };
    // "maps.." loses only one dot as a folder name. As the last name, "..." loses every dot and
    // leaves only the separator. The whole name ". " loses its space and its dot and leaves an
    // empty path.
    const Case cases[] = {
        {R"(C:\data\maps\m.map.)", "/data/maps/m.map"},
        {R"(data\m.map . .)", "data/m.map"},
        {R"(data\maps.\m.map)", "data/maps/m.map"},
        {R"(data\maps..\m.map)", "data/maps./m.map"},
        {R"(data\maps \m.map)", "data/maps /m.map"},
        {R"(data\...\m.map)", "data/.../m.map"},
        {R"(data\..\m.map)", "data/../m.map"},
        {R"(data\maps\.)", "data/maps/."},
        {R"(data\maps\..)", "data/maps/.."},
        {R"(data\maps.\)", "data/maps/"},
        {R"(data\maps\...)", "data/maps/"},
        {R"(data\.hidden)", "data/.hidden"},
        {". ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(qvplatform::ToNativePath(c.in), fs::path(c.out));
    }

    GameTree tree;
    // Both "missions." and "M01.MIS. " are cut before matching, so they resolve to the real
    // spellings.
    EXPECT_EQ(qvplatform::ResolvePath(tree.Root() + R"(\data\missions.\M01.MIS. )"),
              tree.dir / "Data/Missions/M01.mis");
    EXPECT_EQ(qvplatform::FindFirstMatch(tree.Root() + "/Data/Text/README."), tree.dir / "Data/Text/README");
    // For writing, the cut name "New.mis" is kept as given inside the resolved folder.
    EXPECT_EQ(qvplatform::ResolvePathForWriting(tree.Root() + R"(\data\missions\New.mis .)"),
              tree.dir / "Data/Missions/New.mis");
    std::ifstream in;
    // The two trailing dots of the last name go before opening.
    EXPECT_TRUE(qvplatform::OpenInputFile(in, tree.Root() + "/Data/Text/cv_string_table.txt.."));
}

TEST(PathResolver, RefusesMissingTooLongAndMalformedNames) {
    GameTree tree;
    // A bare "C:" is refused like the empty name. The last case's 15 bytes are "/Data", a NUL and
    // "/Missions" (5 + 1 + 9), so the NUL sits inside the name.
    const std::string cases[] = {
        tree.Root() + "/Data/Missions/M02.mis",
        tree.Root() + "/Data/Missing/M01.mis",
        tree.Root() + "/Data/Missions/M01.mis/", // a file named as a folder
        tree.Root() + "/Data/Missions/M01.mis/inner",
        "",
        "C:",
        tree.Root() + "/" + std::string(PATH_MAX, 'x'),
        tree.Root() + std::string("/Data\0/Missions", 15),
    };
    for (const std::string& name : cases) {
        // Cut to 120 characters so the PATH_MAX-long name does not flood the failure message.
        SCOPED_TRACE(name.substr(0, 120));
        EXPECT_FALSE(qvplatform::ResolvePath(name).has_value());
    }
}

TEST(PathResolver, DropsADriveLetterAndTurnsBackslashes) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A drive letter with no separator after it leaves a relative path.
    const Case cases[] = {
        {R"(C:\data\maps\m.map)", "/data/maps/m.map"},
        {R"(d:data\m.map)", "data/m.map"},
        {R"(data\maps\)", "data/maps/"},
        {"1:\\x", "1:/x"}, // only a letter makes a drive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(qvplatform::ToNativePath(c.in), fs::path(c.out));
    }
    // The limit is exact: PATH_MAX - 1 characters convert, PATH_MAX do not.
    EXPECT_TRUE(qvplatform::ToNativePath(std::string(PATH_MAX - 1, 'a')).has_value());
    EXPECT_FALSE(qvplatform::ToNativePath(std::string(PATH_MAX, 'a')).has_value());
}

TEST(PathResolver, WildcardsMatchTheLastComponentLikeTheWindowsSearch) {
    GameTree tree;
    struct Case {
        std::string pattern;
        const char* found; // relative to the tree, or null for no match
    };
    // "*" takes the first in name order: M01.mis comes before m01.MDF because 'M' (0x4D) sorts
    // before 'm' (0x6D). "n*" finds nothing because "[notes].txt" begins with '['.
    const Case cases[] = {
        {"/data/missions/*.MIS", "Data/Missions/M01.mis"},
        {"/data/missions/m0?.mdf", "Data/Missions/m01.MDF"},
        {"/Data/Missions/*", "Data/Missions/M01.mis"}, // the first in name order
        {"/Data/Missions/*.qob", nullptr},
        {"/Data/Text/[notes].*", "Data/Text/[notes].txt"}, // '[' is an ordinary character
        {"/Data/Text/n*", nullptr},
        {"/Data/Text/READ*.*", "Data/Text/README"}, // ".*" also matches no extension
        {"/Nowhere/*", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto found = qvplatform::FindFirstMatch(tree.Root() + c.pattern);
        if (!c.found) {
            EXPECT_FALSE(found.has_value());
            continue;
        }
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, tree.dir / c.found);
    }
}

TEST(PathResolver, WritingKeepsTheGivenNameInTheResolvedFolder) {
    GameTree tree;
    EXPECT_EQ(qvplatform::ResolvePathForWriting(tree.Root() + R"(\data\missions\New.mis)"),
              tree.dir / "Data/Missions/New.mis");
    // An existing file is returned in its real spelling, so writing replaces it rather than adding
    // a second spelling beside it.
    EXPECT_EQ(qvplatform::ResolvePathForWriting(tree.Root() + "/DATA/MISSIONS/m01.mis"),
              tree.dir / "Data/Missions/M01.mis");
    // The folder must already exist; only the last name may be new.
    EXPECT_FALSE(qvplatform::ResolvePathForWriting(tree.Root() + "/Data/Nowhere/New.mis").has_value());
}

TEST(PathResolver, OpensResolvedFilesAndRefusesFolders) {
    GameTree tree;
    std::ifstream in;
    ASSERT_TRUE(qvplatform::OpenInputFile(in, tree.Root() + R"(\DATA\Missions\m01.mdf)"));
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "details");

    // The stream was open on m01.mdf, and the refused call must also leave it closed.
    EXPECT_FALSE(qvplatform::OpenInputFile(in, tree.Root() + "/Data/Missions"));
    EXPECT_FALSE(in.is_open());
    // OpenInputStream signals a miss with a null pointer.
    EXPECT_EQ(qvplatform::OpenInputStream(tree.Root() + "/Data/Missions/none.mis"), nullptr);
    auto stream = qvplatform::OpenInputStream(tree.Root() + "/data/text/cv_string_table.TXT");
    ASSERT_NE(stream, nullptr);
    std::getline(*stream, text);
    EXPECT_EQ(text, "strings");
}

TEST(PathResolver, SeesFilesAndFoldersChangedSinceTheLastLookUp) {
    // The editor writes files and reads them back, and another program may change the tree at
    // any time: what a look-up found or missed must not outlive the change.
    struct Case {
        const char* what;
        std::vector<const char*> files;
        const char* request;
        const char* before; // relative to the tree, or null for no match
        std::function<void(const fs::path&)> change;
        const char* after;
    };
    // In the last two cases the request "TEXT" has no exact spelling, so the lower-case "text" is
    // tried first, as in the preference test.
    const Case cases[] = {
        {"a file created after a miss",
         {"Data/Maps/m01.map"},
         "/data/maps/m01.DMP",
         nullptr,
         [](const fs::path& root) { qvtest::WriteFileBytes(root / "Data/Maps/M01.dmp", "dump"); },
         "Data/Maps/M01.dmp"},
        {"a file created under a new spelling of a folder",
         {"Data/Maps/m01.map"},
         "/data/maps/x.txt",
         nullptr,
         [](const fs::path& root) { qvtest::WriteFileBytes(root / "DATA/maps/x.txt", "x"); },
         "DATA/maps/x.txt"},
        {"a file removed after a hit",
         {"Data/Maps/M01.dmp"},
         "/data/maps/m01.dmp",
         "Data/Maps/M01.dmp",
         [](const fs::path& root) { fs::remove(root / "Data/Maps/M01.dmp"); },
         nullptr},
        {"a folder renamed away",
         {"Data/Maps/m01.map"},
         "/data/maps/m01.map",
         "Data/Maps/m01.map",
         [](const fs::path& root) { fs::rename(root / "Data", root / "Old"); },
         nullptr},
        {"a folder renamed to another spelling",
         {"Data/Maps/m01.map"},
         "/data/maps/m01.map",
         "Data/Maps/m01.map",
         [](const fs::path& root) { fs::rename(root / "Data", root / "DATA"); },
         "DATA/Maps/m01.map"},
        {"a folder replaced by another of the same name",
         {"Data/Maps/M01.map"},
         "/data/maps/m01.map",
         "Data/Maps/M01.map",
         [](const fs::path& root) {
             // Both moves happen before the next look-up, so anything kept for the old Data/Maps
             // must not be used for the new folder.
             fs::rename(root / "Data/Maps", root / "Data/Gone");
             qvtest::WriteFileBytes(root / "Data/Maps/m01.MAP", "new");
         },
         "Data/Maps/m01.MAP"},
        // "text" comes before "Text" for "TEXT": the first spelling gains the file.
        {"the first of two spellings of a folder gains the file",
         {"Data/text/a.txt", "Data/Text/b.txt"},
         "/data/TEXT/b.txt",
         "Data/Text/b.txt",
         [](const fs::path& root) { qvtest::WriteFileBytes(root / "Data/text/B.TXT", "b"); },
         "Data/text/B.TXT"},
        {"the first of two spellings of a folder loses the file",
         {"Data/text/B.txt", "Data/Text/b.txt"},
         "/data/TEXT/b.txt",
         "Data/text/B.txt",
         [](const fs::path& root) { fs::remove(root / "Data/text/B.txt"); },
         "Data/Text/b.txt"},
    };
    // Each case gets its own tree, and all are built before the pause so that one wait ages every
    // one of them.
    std::vector<std::unique_ptr<qvtest::TempDir>> trees;
    for (const Case& c : cases) {
        trees.push_back(std::make_unique<qvtest::TempDir>());
        for (const char* file : c.files)
            qvtest::WriteFileBytes(*trees.back() / file, "data");
    }
    // Old enough that the folders' names may be kept between look-ups, as a game tree's are.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    auto expect = [](const qvtest::TempDir& tree, const char* request, const char* relative) {
        const std::string name = tree.Path().string() + request;
        // A name with no wildcard must give the same result through FindFirstMatch as through
        // ResolvePath.
        for (const auto& found : {qvplatform::ResolvePath(name), qvplatform::FindFirstMatch(name)}) {
            if (relative == nullptr)
                EXPECT_FALSE(found.has_value());
            else
                EXPECT_EQ(found, tree / relative);
        }
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        // Done twice so the second look-up can be answered from whatever the first one kept; the
        // checks after the change then test that kept state.
        expect(*trees[i], cases[i].request, cases[i].before);
        expect(*trees[i], cases[i].request, cases[i].before);
    }
    // Every change happens after every first look-up has finished.
    for (size_t i = 0; i < std::size(cases); ++i)
        cases[i].change(trees[i]->Path());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        expect(*trees[i], cases[i].request, cases[i].after);
    }
}
