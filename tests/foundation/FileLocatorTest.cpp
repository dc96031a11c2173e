/*
 * Exercises search-path file lookup, in both indexed and direct mode, against small directory
 * trees made in a temporary folder. A request is matched on its last name component without regard
 * to case, directories are searched in list order, and the answer uses the spelling found on disk.
 * Further cases cover one directory written many ways being listed once, and indexed mode seeing
 * only files present when a directory was added or later registered by AddFile. They also cover
 * GetFullPath keeping the existing part of a path as on disk and lower-casing the rest.
 */
#include "foundation/FileLocator.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

String Text(const fs::path& path) {
    return String(path.string().c_str());
}

// Presets the result to a marker and maps a failed lookup to "(none)", so a failure reads the same
// whatever was left in result.
std::string Found(const FileLocator& locator, const char* name) {
    FileName result("unchanged");
    if (!locator.FindFile(result, FileName(name)))
        return "(none)";
    return result.Text();
}

class ScopedCurrentPath {
public:
    // Saves the working directory before switching, and the destructor restores it, so relative
    // spellings in one test cannot change where later tests look.
    explicit ScopedCurrentPath(const fs::path& path) : mPrevious(fs::current_path()) {
        fs::current_path(path);
    }
    ~ScopedCurrentPath() { fs::current_path(mPrevious); }

private:
    fs::path mPrevious;
};

// Two folders: Bitmap holds Wall.BMP and Shared.tga, texture holds shared.TGA and a.bmp.
class FileLocatorTree : public ::testing::Test {
protected:
    // The two folder names differ in case style, and each folder holds a name matching one in the
    // other, so which file comes back shows the search order.
    void SetUp() override {
        qvtest::WriteFileBytes(mDir / "Bitmap" / "Wall.BMP", "w");
        qvtest::WriteFileBytes(mDir / "Bitmap" / "Shared.tga", "s1");
        qvtest::WriteFileBytes(mDir / "texture" / "shared.TGA", "s2");
        qvtest::WriteFileBytes(mDir / "texture" / "a.bmp", "a");
        mBitmap = mDir.Path() / "Bitmap";
        mTexture = mDir.Path() / "texture";
    }

    qvtest::TempDir mDir;
    fs::path mBitmap;
    fs::path mTexture;
};

} // namespace

TEST_F(FileLocatorTree, IndexedLookupIgnoresCaseAndGivesTheNameAsOnDisk) {
    // Both modes must give the same answer for every request.
    for (bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "indexed" : "direct");
        FileLocator locator;
        locator.SetIndexed(indexed);
        locator.AppendSearchPath(Text(mBitmap));
        locator.AppendSearchPath(Text(mTexture));
        struct Case {
            const char* request;
            fs::path expected;
        };
        // Only the last component of a request is looked up: the directory in "textures\A.BMP" and
        // the drive in "C:/elsewhere/a.bmp" are ignored. Shared.tga comes from Bitmap because
        // Bitmap was appended first.
        const Case cases[] = {
            {"wall.bmp", mBitmap / "Wall.BMP"},         {"WALL.Bmp", mBitmap / "Wall.BMP"},
            {"shared.tga", mBitmap / "Shared.tga"},     {R"(textures\A.BMP)", mTexture / "a.bmp"},
            {"C:/elsewhere/a.bmp", mTexture / "a.bmp"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.request);
            EXPECT_EQ(Found(locator, c.request), c.expected.string());
        }
        EXPECT_EQ(Found(locator, "missing.tga"), "(none)");
        // An empty name, a request ending in a separator and ".." leave no file name to look up,
        // so they find nothing.
        EXPECT_EQ(Found(locator, ""), "(none)");
        EXPECT_EQ(Found(locator, R"(textures\)"), "(none)");
        EXPECT_EQ(Found(locator, ".."), "(none)");
    }
}

TEST_F(FileLocatorTree, ResultMayBeTheNameItself) {
    FileLocator locator;
    locator.SetIndexed(true);
    locator.AppendSearchPath(Text(mTexture));
    FileName name("A.bmp");
    // The same object is both request and result: on success it takes the found path, and on
    // failure it keeps its own text.
    ASSERT_TRUE(locator.FindFile(name, name));
    EXPECT_EQ(std::string(name.Text()), (mTexture / "a.bmp").string());
    FileName missing("nothing.bmp");
    EXPECT_FALSE(locator.FindFile(missing, missing));
    EXPECT_EQ(std::string(missing.Text()), "nothing.bmp");
}

TEST_F(FileLocatorTree, PrependedDirectoryIsSearchedFirst) {
    FileLocator locator;
    locator.SetIndexed(true);
    locator.AppendSearchPath(Text(mBitmap));
    locator.PrependSearchPath(Text(mTexture));
    EXPECT_EQ(Found(locator, "shared.tga"), (mTexture / "shared.TGA").string());
    // Removing the prepended entry makes Bitmap the first match again. The third removal runs on
    // an empty list and the count stays zero.
    locator.RemoveFirstSearchPath();
    EXPECT_EQ(Found(locator, "shared.tga"), (mBitmap / "Shared.tga").string());
    locator.RemoveFirstSearchPath();
    locator.RemoveFirstSearchPath();
    EXPECT_EQ(locator.DirectoryCount(), 0u);
}

TEST_F(FileLocatorTree, OneDirectoryWrittenAnyWayIsListedOnce) {
    // The relative spellings "bitmap" and "./BitMap/" resolve against the temporary folder.
    ScopedCurrentPath here(mDir.Path());
    FileLocator locator;
    locator.SetIndexed(true);
    // A drive prefix, backslashes, upper case and a trailing separator around the absolute path
    // still name the Bitmap folder.
    const std::string windows = R"(C:)" + mDir.Path().string() + R"(\BITMAP\)";
    const String spellings[] = {Text(mBitmap), String("bitmap"), String("./BitMap/"), String(windows.c_str()),
                                Text(mTexture / ".." / "Bitmap")};
    for (const String& spelling : spellings) {
        SCOPED_TRACE(spelling.Text());
        locator.AppendSearchPath(spelling);
        locator.PrependSearchPath(spelling);
        // Appending and prepending every spelling leaves a single entry, so duplicates are
        // detected after the spelling is resolved.
        EXPECT_EQ(locator.DirectoryCount(), 1u);
    }
    EXPECT_TRUE(locator.HasSearchPath(Text(mBitmap)));
    // Null and empty strings are not added as directories.
    locator.AppendSearchPath(String());
    locator.AppendSearchPath(String(""));
    EXPECT_EQ(locator.DirectoryCount(), 1u);

    // Removal matches without regard to case. Removing a null string afterwards is a no-op on the
    // empty list.
    locator.RemoveSearchPath(String("BITMAP"));
    EXPECT_EQ(locator.DirectoryCount(), 0u);
    locator.RemoveSearchPath(String());
}

TEST_F(FileLocatorTree, DirectModeSeesNewFilesAndIndexedModeOnlyRegisteredOnes) {
    FileLocator direct;
    FileLocator indexed;
    indexed.SetIndexed(true);
    direct.AppendSearchPath(Text(mTexture));
    indexed.AppendSearchPath(Text(mTexture));
    // Written after both locators were given the directory.
    qvtest::WriteFileBytes(mTexture / "Converted.qvb", "q");

    EXPECT_EQ(Found(direct, "converted.qvb"), (mTexture / "Converted.qvb").string());
    // The index was built when the directory was added, so the new file stays unseen in indexed
    // mode until AddFile registers it.
    EXPECT_EQ(Found(indexed, "converted.qvb"), "(none)");

    EXPECT_TRUE(indexed.AddFile(FileName("Converted.qvb"), Text(mTexture)));
    EXPECT_EQ(Found(indexed, "CONVERTED.QVB"), (mTexture / "Converted.qvb").string());
    // Already listed, under any spelling of its name.
    EXPECT_FALSE(indexed.AddFile(FileName("converted.QVB"), Text(mTexture)));
    // a.bmp was indexed when the directory was added, so it already counts as listed.
    EXPECT_FALSE(indexed.AddFile(FileName("a.bmp"), Text(mTexture)));
    // Not a listed directory.
    EXPECT_FALSE(indexed.AddFile(FileName("b.qvb"), Text(mBitmap)));
    EXPECT_FALSE(indexed.AddFile(FileName("b.qvb"), String()));
    EXPECT_FALSE(indexed.AddFile(FileName(""), Text(mTexture)));
}

TEST_F(FileLocatorTree, AddFileAcceptsTheDirectoryLowerCased) {
    FileLocator locator;
    locator.SetIndexed(true);
    locator.AppendSearchPath(Text(mBitmap));
    qvtest::WriteFileBytes(mBitmap / "new.qvb", "n");
    String lowered = Text(mBitmap);
    lowered.ToLower();
    // Guards that the temporary path contains upper-case letters; otherwise lowering it would test
    // nothing.
    ASSERT_NE(std::string(lowered.Text()), mBitmap.string());
    EXPECT_TRUE(locator.AddFile(FileName("new.qvb"), lowered));
    EXPECT_EQ(Found(locator, "new.qvb"), (mBitmap / "new.qvb").string());
}

TEST(FileLocator, NamesThatDifferOnlyInCaseResolveAsThePathResolverDoes) {
    qvtest::TempDir dir;
    qvtest::WriteFileBytes(dir / "one" / "Wall.bmp", "1");
    qvtest::WriteFileBytes(dir / "one" / "wall.bmp", "2");
    qvtest::WriteFileBytes(dir / "one" / "WALL.BMP", "3");
    qvtest::WriteFileBytes(dir / "two" / "Sky.tga", "1");
    qvtest::WriteFileBytes(dir / "two" / "SKY.tga", "2");
    // Folders too are entries of a listed directory.
    fs::create_directories(dir / "two" / "Maps");
    fs::create_directories(dir / "two" / "MAPS");
    struct Case {
        const char* request;
        fs::path found;
    };
    // The all-lower-case spelling first, then the first in byte order ('K' < 'k', 'A' < 'a').
    const Case cases[] = {
        {"wall.bmp", dir / "one" / "wall.bmp"},
        {"sky.tga", dir / "two" / "SKY.tga"},
        {"maps", dir / "two" / "MAPS"},
    };
    // Both modes follow the same rule, and the folders Maps and MAPS resolve just as files do.
    for (bool indexed : {true, false}) {
        FileLocator locator;
        locator.SetIndexed(indexed);
        locator.AppendSearchPath(Text(dir / "one"));
        locator.AppendSearchPath(Text(dir / "two"));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(indexed ? "indexed, " : "direct, ") + c.request);
            EXPECT_EQ(Found(locator, c.request), c.found.string());
        }
    }
    // The index folds the request; a path lookup that spells it otherwise keeps the rule.
    FileLocator locator;
    locator.SetIndexed(true);
    locator.AppendSearchPath(Text(dir / "one"));
    // Even the exact on-disk spelling Wall.BMP gives wall.bmp in indexed mode.
    EXPECT_EQ(Found(locator, "Wall.BMP"), (dir / "one" / "wall.bmp").string());
}

TEST(FileLocator, FullPathKeepsTheExistingPartAsOnDiskAndLowerCasesTheRest) {
    qvtest::TempDir dir;
    fs::create_directories(dir / "Data" / "Bitmap");
    struct Case {
        std::string in;
        fs::path out;
    };
    // Data/Bitmap exists and keeps its case, while New/Dir does not exist and comes back
    // lower-cased. "." and ".." are resolved, and the trailing separator is dropped.
    const Case cases[] = {
        {dir.Path().string() + "/data/BITMAP/", dir.Path() / "Data" / "Bitmap"},
        {dir.Path().string() + R"(\DATA\New\Dir)", dir.Path() / "Data" / "new" / "dir"},
        {dir.Path().string() + "/data/./bitmap/../Bitmap", dir.Path() / "Data" / "Bitmap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        String path(c.in.c_str());
        FileLocator::GetFullPath(path);
        EXPECT_EQ(std::string(path.Text()), c.out.string());
    }
    // A String without a buffer comes back still without one.
    String none;
    FileLocator::GetFullPath(none);
    EXPECT_FALSE(none.HasBuffer());
}
