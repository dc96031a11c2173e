/*
 * Checks DataFile's global lookup index against the file system. BuildIndex scans the main and
 * localized folder lists, and the mod copy of each folder. Find and FindLocalized then answer a
 * bare file name whatever its case, with the mod copy beating the game's and earlier folders
 * beating later ones, and only Find retries a missing .bmp as .qvb. Expected answers come from
 * running find -iname over a real temporary tree and taking the first hit in a precedence list.
 * The index is static, so tests clear it, and nothing is found before BuildIndex or after
 * ClearIndex.
 */
#include "foundation/DataFile.h"

#include "foundation/FileLocator.h"
#include "foundation/Options.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every path that `find ROOT -iname NAME` reports.
std::vector<std::string> FindIname(const fs::path& root, const std::string& name) {
    std::string out;
    // Runs under the C locale so that find's case folding does not depend on the host's settings,
    // and returns one path per output line.
    qvtest::RunCommand("LC_ALL=C find " + qvtest::Quoted(root) + " -iname " + qvtest::Quoted(name), &out);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The answer the index must give: of find's hits, the one in the first directory of the
// precedence order; a ".bmp" found nowhere is looked for again as ".qvb".
std::string Expected(const fs::path& root, const std::vector<fs::path>& precedence,
                     const std::string& request, bool qvbFallback) {
    // Drops any directory part at the last slash or backslash: "textures\door.qob" gives
    // "door.qob", and with no separator npos + 1 wraps to 0, keeping the whole request.
    const std::string name = request.substr(request.find_last_of("\\/") + 1);
    const std::vector<std::string> hits = FindIname(root, name);
    for (const fs::path& dir : precedence) {
        std::vector<std::string> inDir;
        for (const std::string& hit : hits) {
            // Only hits lying directly in the folder count. The request "interface" matches the
            // folder Data/Text/Interface, whose parent Data/Text is listed, while files deeper
            // below a listed folder do not.
            if (fs::path(hit).parent_path() == dir)
                inDir.push_back(hit);
        }
        // Two hits in one folder would leave no single right answer.
        EXPECT_LE(inDir.size(), 1u) << "the tree holds no names that differ only in case";
        if (!inDir.empty())
            return inDir.front();
    }
    std::string lowered = name;
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The retry passes false, so it happens once: "x.bmp.bmp" is looked for again as "x.bmp.qvb",
    // which exists, while "y.bmp.bmp" becomes "y.bmp.qvb" and then gives "(none)".
    if (qvbFallback && lowered.size() >= 4 && lowered.compare(lowered.size() - 4, 4, ".bmp") == 0)
        return Expected(root, precedence, name.substr(0, name.size() - 4) + ".qvb", false);
    return "(none)";
}

// Returns the path the DataFile holds after a successful lookup, or the same "(none)" marker
// Expected uses on failure.
std::string Found(const char* request, bool localized = false) {
    DataFile file;
    const bool found = localized ? file.FindLocalized(String(request)) : file.Find(String(request));
    return found ? std::string(file.Text()) : "(none)";
}

void Touch(const fs::path& file) {
    // Each file's content is its own name, so no file is empty.
    qvtest::WriteFileBytes(file, file.filename().string());
}

// A game tree under an installation folder, with a mod overlay and two languages. Folder names on
// the disk are mixed-case, the paths are written as the registry holds them (backslashes, lower
// case), and the current language is "english" where the disk says "English".
class DataFileTree : public ::testing::Test {
protected:
    // Clears first in case an earlier test left an index behind. The tree holds clashes that
    // precedence must settle: logo in mod and game, shared.tga in Bitmap and Texture, sky as .qvb
    // in both, and m01.mtd in the mod's and the game's mission folders.
    void SetUp() override {
        DataFile::ClearIndex();
        const fs::path data = mInstall.Path() / "Data";
        const fs::path mod = mInstall.Path() / "Mods" / "MyMod";
        Touch(data / "Bitmap" / "Wall.BMP");
        Touch(data / "Bitmap" / "logo.bmp");
        Touch(data / "Bitmap" / "Shared.TGA");
        Touch(data / "Model" / "Door.QOB");
        Touch(data / "Model" / "x.bmp.qvb");
        Touch(data / "Texture" / "shared.tga");
        Touch(data / "Texture" / "Only_Tex.QVB");
        Touch(data / "Texture" / "Sky.qvb");
        Touch(data / "Texture" / "GRENADE_SMOKE_1.tga");
        Touch(data / "Text" / "Interface" / "English" / "cv_string_table.txt");
        Touch(data / "Text" / "Interface" / "French" / "cv_string_table.txt");
        Touch(data / "Text" / "Interface" / "English" / "Menu.bmp");
        Touch(data / "Text" / "Interface" / "English" / "Title.qvb");
        Touch(data / "Text" / "Mission" / "English" / "M01.MTD");
        Touch(data / "Text" / "Mission" / "English" / "M02.mtd");
        Touch(mod / "Bitmap" / "LOGO.bmp");
        Touch(mod / "Bitmap" / "Extra.QVB");
        Touch(mod / "Texture" / "sky.QVB");
        Touch(mod / "Text" / "Mission" / "english" / "m01.mtd");

        // The installation is the temporary folder behind a drive prefix, and the data directory
        // is a backslashed relative name. The index must map these registry-style paths onto the
        // mixed-case folders actually on disk.
        mPaths.installation = Windows("");
        mPaths.dataDirectory = "\\data";
        mPaths.language = "english";
        // No Armpatch folder exists in the tree, so a listed folder missing on disk must not stop
        // the build.
        for (const char* sub : {"armpatch", "bitmap", "model", "texture", "text"})
            mPaths.main.push_back(Windows("\\data\\" + std::string(sub)));
        for (const char* sub : {"bios", "briefing", "mission", "interface"})
            mPaths.localized.push_back(Windows("\\data\\text\\" + std::string(sub)));

        // Both lists use the on-disk spelling, since Expected compares find's output to them
        // exactly. The mod folders lead because a mod copy wins.
        mMainPrecedence = {mod / "Bitmap", mod / "Texture",  data / "Bitmap",
                           data / "Model", data / "Texture", data / "Text"};
        mLocalizedPrecedence = {mod / "Text" / "Mission" / "english", data / "Text" / "Mission" / "English",
                                data / "Text" / "Interface" / "English"};
    }

    void TearDown() override { DataFile::ClearIndex(); }

    // Prefixes "C:" to the temporary path so the index sees a drive-letter path.
    String Windows(const std::string& tail) const {
        return String(("C:" + mInstall.Path().string() + tail).c_str());
    }

    // As the game passes it: the path "ModsPath" followed by the path "UserPath".
    void Build() { DataFile::BuildIndex(String("\\mods\\mymod"), mPaths); }

    qvtest::TempDir mInstall;
    // The folder lists, data directory and language handed to BuildIndex, filled in SetUp.
    DataFile::IndexPaths mPaths;
    // Folders in the order whose first hit Expected returns, this one for Find and the next for
    // FindLocalized.
    std::vector<fs::path> mMainPrecedence;
    std::vector<fs::path> mLocalizedPrecedence;
};

} // namespace

TEST_F(DataFileTree, AnswersAsFindInameDoesInPrecedenceOrder) {
    Build();
    ASSERT_TRUE(DataFile::IsIndexBuilt());
    const char* requests[] = {
        "wall.bmp",     // game bitmap, stored as Wall.BMP
        "WALL.bmp",     //
        "logo.bmp",     // the mod's LOGO.bmp wins over the game's logo.bmp
        "shared.tga",   // the bitmap folder comes before the texture folder
        "sky.bmp",      // no sky.bmp anywhere: the mod's sky.QVB wins over the game's Sky.qvb
        "only_tex.bmp", // only Only_Tex.QVB exists
        "extra.bmp",    // only in the mod, as .QVB
        "x.bmp.bmp",    // tried once more as x.bmp.qvb
        "y.bmp.bmp",    // neither form exists
        R"(textures\door.qob)",
        "Grenade_Smoke_1.TGA",
        "interface", // folders are entries too
        "nothing.tga",
        "m01.mtd", // only in the language folders
    };
    for (const char* request : requests) {
        SCOPED_TRACE(request);
        // Each request is compared with find's answer in the main precedence, with the .bmp to
        // .qvb retry enabled.
        EXPECT_EQ(Found(request), Expected(mInstall.Path(), mMainPrecedence, request, true));
    }
    // A few answers by hand, so the comparison above cannot pass by agreeing on nothing.
    const fs::path data = mInstall.Path() / "Data";
    EXPECT_EQ(Found("WALL.bmp"), (data / "Bitmap" / "Wall.BMP").string());
    EXPECT_EQ(Found("logo.bmp"), (mInstall.Path() / "Mods" / "MyMod" / "Bitmap" / "LOGO.bmp").string());
    EXPECT_EQ(Found("sky.bmp"), (mInstall.Path() / "Mods" / "MyMod" / "Texture" / "sky.QVB").string());
    EXPECT_EQ(Found("x.bmp.bmp"), (data / "Model" / "x.bmp.qvb").string());
}

TEST_F(DataFileTree, LocalizedLookupsSearchTheLanguageFoldersWithoutTheQvbFallback) {
    // Only the language folders are searched and there is no .qvb retry. Title.qvb exists, yet
    // "title.bmp" finds nothing, and wall.bmp, which lives only in Bitmap, finds nothing either.
    Build();
    const char* requests[] = {"CV_String_Table.txt", "m01.mtd", "M02.MTD", "menu.bmp",
                              "title.bmp",           "wall.bmp"};
    for (const char* request : requests) {
        SCOPED_TRACE(request);
        EXPECT_EQ(Found(request, true), Expected(mInstall.Path(), mLocalizedPrecedence, request, false));
    }
    const fs::path data = mInstall.Path() / "Data";
    EXPECT_EQ(Found("CV_String_Table.txt", true),
              (data / "Text" / "Interface" / "English" / "cv_string_table.txt").string());
    EXPECT_EQ(Found("m01.mtd", true),
              (mInstall.Path() / "Mods" / "MyMod" / "Text" / "Mission" / "english" / "m01.mtd").string());
    EXPECT_EQ(Found("title.bmp", true), "(none)");
}

TEST_F(DataFileTree, WithoutAModDirectoryTheGameCopyIsFound) {
    // An empty mod path still leaves a mod index, but one with no directories. The mod-only
    // extra.bmp is therefore not found, and the game's logo.bmp answers.
    DataFile::BuildIndex(String(), mPaths);
    EXPECT_EQ(Found("logo.bmp"), (mInstall.Path() / "Data" / "Bitmap" / "logo.bmp").string());
    EXPECT_EQ(Found("extra.bmp"), "(none)");
    EXPECT_EQ(DataFile::ModIndex()->DirectoryCount(), 0u);
}

TEST_F(DataFileTree, NothingIsFoundBeforeTheIndexIsBuiltOrAfterItIsCleared) {
    // Lookups fail cleanly before any build, and after ClearIndex MainIndex is null again.
    EXPECT_FALSE(DataFile::IsIndexBuilt());
    EXPECT_EQ(Found("wall.bmp"), "(none)");
    EXPECT_EQ(Found("cv_string_table.txt", true), "(none)");
    Build();
    EXPECT_NE(Found("wall.bmp"), "(none)");
    DataFile::ClearIndex();
    EXPECT_FALSE(DataFile::IsIndexBuilt());
    EXPECT_EQ(DataFile::MainIndex(), nullptr);
    EXPECT_EQ(Found("wall.bmp"), "(none)");
}

TEST_F(DataFileTree, NewFilesNeedARebuildOrRegistration) {
    Build();
    const fs::path bitmap = mInstall.Path() / "Data" / "Bitmap";
    // The index is a snapshot taken by Build: files created afterwards are unknown until
    // registered or rebuilt.
    Touch(bitmap / "Late.qvb");
    Touch(bitmap / "Later.tga");
    EXPECT_EQ(Found("late.bmp"), "(none)");

    // Registering Late.qvb in its folder lets the .bmp request find it through the .qvb retry.
    // Registering it again, registering into a folder the index lacks, or registering an empty
    // name returns false.
    EXPECT_TRUE(DataFile::AddToIndex(String("Late.qvb"), String(bitmap.string().c_str())));
    EXPECT_EQ(Found("late.bmp"), (bitmap / "Late.qvb").string());
    EXPECT_FALSE(DataFile::AddToIndex(String("Late.qvb"), String(bitmap.string().c_str())));
    EXPECT_FALSE(DataFile::AddToIndex(String("x.qvb"), String("/not/indexed")));
    EXPECT_FALSE(DataFile::AddToIndex(String(), String(bitmap.string().c_str())));

    Build();
    // A rebuild picks up Later.tga, which was never registered.
    EXPECT_EQ(Found("later.tga"), (bitmap / "Later.tga").string());
}

TEST_F(DataFileTree, EmptyAndFailedRequestsLeaveTheRequestedName) {
    Build();
    DataFile file(R"(C:\old\dir\previous.txt)");
    // A failed lookup keeps the DataFile's old directory. An empty request leaves just that
    // directory with its trailing backslash, and a missing name is stored lower-cased after it.
    EXPECT_FALSE(file.Find(String("")));
    EXPECT_EQ(std::string(file.Text()), R"(C:\old\dir\)");
    EXPECT_FALSE(file.Find(String()));

    DataFile missing(R"(C:\old\dir\previous.txt)");
    EXPECT_FALSE(missing.Find(String("Missing.BMP")));
    EXPECT_EQ(std::string(missing.Text()), R"(C:\old\dir\missing.bmp)");
    EXPECT_FALSE(missing.FindLocalized(String("Gone.TXT")));
    EXPECT_EQ(std::string(missing.Text()), R"(C:\old\dir\gone.txt)");
}

TEST_F(DataFileTree, DirectoryListsEndAtANullEntryOrTheirLastSlot) {
    const fs::path extra = mInstall.Path() / "Extra";
    std::vector<String> many;
    // Thirty-three folders, each with one file, go into the main list.
    for (int i = 0; i < 33; ++i) {
        const fs::path dir = extra / ("d" + std::to_string(i));
        Touch(dir / ("only" + std::to_string(i) + ".txt"));
        many.push_back(String(dir.string().c_str()));
    }
    DataFile::IndexPaths paths = mPaths;
    paths.main = many;
    DataFile::BuildIndex(String(), paths);
    // Only the first 31 entries, d0 to d30, are indexed, so only30 is found and only31 is not.
    EXPECT_NE(Found("only30.txt"), "(none)");
    EXPECT_EQ(Found("only31.txt"), "(none)");
    EXPECT_EQ(DataFile::MainIndex()->DirectoryCount(), 31u);

    // A null String ends the list early: d1, after it, is never indexed although it exists.
    paths.main = {many[0], String(), many[1]};
    DataFile::BuildIndex(String(), paths);
    EXPECT_NE(Found("only0.txt"), "(none)");
    EXPECT_EQ(Found("only1.txt"), "(none)");
}

TEST(DataFile, ModPathReplacesTheDataDirectoryWhereItFollowsTheInstallation) {
    struct Case {
        const char* installation;
        const char* data;
        const char* mod;
        const char* in;
        const char* out;
    };
    const char* game = "/data/games/corvane"; // an installation below a folder named like the data
    // A path is rewritten only when it starts with the data directory, or with the installation
    // followed by the data directory when that is relative. The match ignores case and slash
    // direction, and the prefix must end the path or be followed by a separator. The mod path then
    // replaces the prefix and the rest keeps its own separators. "database" therefore stays, as do
    // a bare installation and paths under another folder named data. An installation in upper case
    // with a trailing slash still matches.
    const Case cases[] = {
        // A full data directory, with or without the installation known.
        {R"(C:\g)", R"(C:\g\data)", R"(C:\g\mods\m)", R"(C:\g\data\bitmap)", R"(C:\g\mods\m\bitmap)"},
        {"", R"(C:\g\data)", R"(C:\g\mods\m)", R"(C:\g\data\bitmap)", R"(C:\g\mods\m\bitmap)"},
        {"", R"(C:\g\data)", R"(C:\g\mods\m)", "C:/g/data/text/bios", R"(C:\g\mods\m/text/bios)"},
        {"", R"(C:\g\data)", R"(C:\g\mods\m)", R"(C:\other\bitmap)", R"(C:\other\bitmap)"},
        // As the options give them: the installation, then "\data"; the mod is "\mods" + the user's.
        {game, R"(\data)", R"(\mods\mine)", R"(/data/games/corvane\data\bitmap)",
         R"(/data/games/corvane\mods\mine\bitmap)"},
        {game, R"(\data)", R"(\mods\mine)", "/data/games/corvane/DATA/Text/bios",
         R"(/data/games/corvane\mods\mine/Text/bios)"},
        {game, R"(\Data)", R"(\mods\mine)", R"(/data/games/corvane\data\map)",
         R"(/data/games/corvane\mods\mine\map)"},
        {"/DATA/Games/Corvane/", R"(\data)", R"(\mods\mine)", R"(/data/games/corvane\data\map)",
         R"(/data/games/corvane\mods\mine\map)"},
        {R"(C:\g\)", R"(\data)", R"(\mods\m)", R"(C:\g\data\bitmap)", R"(C:\g\mods\m\bitmap)"},
        {game, R"(\data)", R"(\mods\mine)", R"(/data/games/corvane\data)",
         R"(/data/games/corvane\mods\mine)"},
        // Not in the data directory: unchanged.
        {game, R"(\data)", R"(\mods\mine)", R"(/data/games/corvane\database\map)",
         R"(/data/games/corvane\database\map)"},
        {game, R"(\data)", R"(\mods\mine)", game, game},
        {game, R"(\data)", R"(\mods\mine)", R"(/data/other\data\map)", R"(/data/other\data\map)"},
        {game, R"(\data)", R"(\mods\mine)", R"(/srv/corvane\data\map)", R"(/srv/corvane\data\map)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.installation) + " + " + c.data + ": " + c.in);
        DataFile::IndexPaths paths;
        paths.installation = c.installation;
        paths.dataDirectory = c.data;
        // Each case builds with no folders, only to set the installation, data directory and mod
        // path that ToModPath uses.
        DataFile::BuildIndex(String(c.mod), paths);
        EXPECT_EQ(std::string(DataFile::ToModPath(String(c.in)).Text()), c.out);
    }
    DataFile::IndexPaths paths;
    paths.dataDirectory = R"(C:\g\data)";
    // With no mod path, even a path inside the data directory comes back unchanged.
    DataFile::BuildIndex(String(), paths);
    EXPECT_EQ(std::string(DataFile::ToModPath(String(R"(C:\g\data\bitmap)")).Text()), R"(C:\g\data\bitmap)");
    DataFile::ClearIndex();
}

TEST(DataFile, ModCopiesAreFoundUnderAnInstallationBelowAFolderNamedData) {
    qvtest::TempDir root;
    const fs::path install = root.Path() / "data" / "Corvane";
    Touch(install / "Data" / "Bitmap" / "logo.bmp");
    Touch(install / "Mods" / "Mine" / "Bitmap" / "Logo.bmp");
    Touch(install / "Data" / "Text" / "Mission" / "English" / "m01.mtd");
    Touch(install / "Mods" / "Mine" / "Text" / "Mission" / "english" / "M01.mtd");
    DataFile::IndexPaths paths;
    // The installation lies below a folder named data, and the mod folders on disk differ in case
    // from the mod path. Both the main and the localized lookups still reach the mod copies.
    paths.installation = install.string().c_str();
    paths.dataDirectory = "\\Data";
    paths.language = "english";
    paths.main = {String((install.string() + "\\data\\bitmap").c_str())};
    paths.localized = {String((install.string() + "\\data\\text\\mission").c_str())};
    DataFile::BuildIndex(String("\\mods\\mine"), paths);
    EXPECT_EQ(Found("logo.bmp"), (install / "Mods" / "Mine" / "Bitmap" / "Logo.bmp").string());
    EXPECT_EQ(Found("m01.mtd", true),
              (install / "Mods" / "Mine" / "Text" / "Mission" / "english" / "M01.mtd").string());
    DataFile::ClearIndex();
}

TEST(DataFile, FoldersThatDifferOnlyInCaseAreBothIndexed) {
    // Unpacked from two archives: "Text" holds the missions' texts, "text" the interface's.
    qvtest::TempDir install;
    Touch(install / "Data" / "Text" / "Mission" / "english" / "m01.mtd");
    Touch(install / "Data" / "text" / "Interface" / "English" / "cv_string_table.txt");
    Touch(install / "Data" / "text" / "readme.txt");
    Touch(install / "Data" / "Text" / "Menu.bmp");
    DataFile::IndexPaths paths;
    paths.installation = install.Path().string().c_str();
    paths.dataDirectory = "\\data";
    paths.language = "english";
    paths.main = {String((install.Path().string() + "\\data\\text").c_str())};
    paths.localized = {String((install.Path().string() + "\\data\\text\\mission").c_str()),
                       String((install.Path().string() + "\\data\\text\\interface").c_str())};
    DataFile::BuildIndex(String(), paths);
    const fs::path data = install.Path() / "Data";
    // Localized lookups reach the mission file under Text and the string table under text, so both
    // spellings are scanned.
    EXPECT_EQ(Found("m01.mtd", true), (data / "Text" / "Mission" / "english" / "m01.mtd").string());
    EXPECT_EQ(Found("cv_string_table.txt", true),
              (data / "text" / "Interface" / "English" / "cv_string_table.txt").string());
    // A directory of the main index is one folder: the lower-case spelling of the two.
    EXPECT_EQ(Found("readme.txt"), (data / "text" / "readme.txt").string());
    EXPECT_EQ(Found("menu.bmp"), "(none)");
    DataFile::ClearIndex();
}

TEST(DataFile, LocalizedDirectoryAddsTheCurrentLanguage) {
    DataFile::IndexPaths paths;
    paths.language = "french";
    DataFile::BuildIndex(String(), paths);
    DataFile file("cv_string_table.txt");
    // SetLocalizedDirectory puts the language of the last BuildIndex, here french, between the
    // directory and the file name the DataFile already held.
    file.SetLocalizedDirectory(String(R"(C:\game\data\text)"));
    EXPECT_EQ(std::string(file.Text()), R"(C:\game\data\text\french\cv_string_table.txt)");
    DataFile::ClearIndex();
}

TEST(DataFile, BuildsFromTheOptionsPathTableAndLanguage) {
    qvtest::TempDir install;
    qvtest::ScopedRegistryFile registry(install / "registry.reg");
    // The language list names two languages; with mLanguage 1 the second, french, is current.
    qvtest::WriteFileBytes(install / "Data" / "Text" / "languages.dir", "2 english french\r\n");
    Touch(install / "Data" / "Bitmap" / "Wall.bmp");
    Touch(install / "Data" / "Texture" / "Wall.bmp");
    Touch(install / "Data" / "Texture" / "Floor.tga");
    Touch(install / "Data" / "Text" / "Interface" / "French" / "cv_string_table.txt");
    Touch(install / "Mods" / "MyMod" / "Texture" / "floor.TGA");

    const fs::path previous = fs::current_path();
    // The working directory is the temporary install while Options is built and its paths are
    // used, and it is restored before the lookups.
    fs::current_path(install.Path());
    {
        Options options;
        options.mLanguage = 1;
        options.mPathTable[PathTable::UserPath] = "\\mymod";
        ASSERT_TRUE(options.mLanguageList.Read(options.mPathTable[PathTable::TextPath]));
        const DataFile::IndexPaths paths = DataFile::PathsFrom(options.mPathTable, options.mLanguageList);
        // PathsFrom turns the path table into 31 main folders, the same number at which directory
        // lists stop, and 8 localized ones.
        EXPECT_EQ(paths.main.size(), 31u);
        EXPECT_EQ(paths.localized.size(), 8u);
        EXPECT_EQ(std::string(paths.language.Text()), "french");

        // The mod path is ModsPath followed by UserPath, which is set above to \mymod.
        DataFile::BuildIndex(
            options.mPathTable[PathTable::ModsPath] + options.mPathTable[PathTable::UserPath], options);
    }
    fs::current_path(previous);
    // Wall.bmp exists in Bitmap and Texture, and the Bitmap copy wins. The mod's floor.TGA beats
    // the game's Floor.tga, and the string table comes from the French folder.
    EXPECT_EQ(Found("wall.bmp"), (install.Path() / "Data" / "Bitmap" / "Wall.bmp").string());
    EXPECT_EQ(Found("floor.tga"), (install.Path() / "Mods" / "MyMod" / "Texture" / "floor.TGA").string());
    EXPECT_EQ(Found("cv_string_table.txt", true),
              (install.Path() / "Data" / "Text" / "Interface" / "French" / "cv_string_table.txt").string());
    DataFile::ClearIndex();
}
