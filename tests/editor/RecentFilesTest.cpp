/*
 * Tests RecentFiles, which keeps at most four recently used mission names both as numbered items
 * in the main window's File menu and in a text file. Each test builds a RecentFiles on a
 * MainWindow and a file in a temporary folder through Make, which loads the file at once. Adding a
 * name rewrites the file, as the read-backs right after each AddRecentFile show. The file holds a
 * count line and then one quoted name per line, newest first.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "editor/DialogUtilities.h"
#include "editor/MainWindow.h"
#include "editor/RecentFiles.h"
#include "tests/editor/support/WidgetTestApplication.h"
#include "tests/support/TestSupport.h"

namespace recentfiles_test {

class RecentFilesTest : public ::testing::Test, public WithWidgetApplication {
protected:
    std::filesystem::path File() const { return mDir / "recent.txt"; }
    // Replaces any earlier RecentFiles; the third argument is the folder that bare names in the
    // file are resolved against, as in the nine-of-nine case.
    RecentFiles& Make() {
        mRecent =
            std::make_unique<RecentFiles>(mWindow.get(), File().string().c_str(), "/games/data/mission");
        mRecent->LoadRecentFiles();
        return *mRecent;
    }
    // The texts of the File menu's items from "Save As..." down to "Exit", separators as "-".
    std::vector<std::string> MenuTail() const {
        QMenu* file = mWindow->menuBar()->actions().front()->menu();
        std::vector<std::string> texts;
        bool started = false;
        for (QAction* action : file->actions()) {
            // started turns true at the action named ControlName(40017), which the expectations
            // show is Save As, and stays true for the rest of the menu.
            started = started || action->objectName() == ControlName(40017);
            if (started)
                texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        }
        return texts;
    }

    qvtest::TempDir mDir;
    // Declared before mRecent, so it is destroyed after the RecentFiles that was given it.
    std::unique_ptr<MainWindow> mWindow = std::make_unique<MainWindow>();
    std::unique_ptr<RecentFiles> mRecent;
};

TEST_F(RecentFilesTest, AFifthMissionDropsTheOldestFromTheMenuAndTheFile) {
    RecentFiles& recent = Make();
    // With no names the two separators stand next to each other.
    EXPECT_EQ(MenuTail(), (std::vector<std::string>{"Save &As...", "-", "-", "E&xit"}));
    for (const char* name : {"/m/a.mis", "/m/b.mis", "/m/c.mis", "/m/d.mis", "/m/e.mis"})
        recent.AddRecentFile(name);
    EXPECT_EQ(MenuTail(), (std::vector<std::string>{"Save &As...", "-", "&1 /m/e.mis", "&2 /m/d.mis",
                                                    "&3 /m/c.mis", "&4 /m/b.mis", "-", "E&xit"}));
    // Five adds keep four: a.mis, the oldest, drops from both the menu and the file.
    EXPECT_EQ(qvtest::ReadFileBytes(File()), "4\n\"/m/e.mis\"\n\"/m/d.mis\"\n\"/m/c.mis\"\n\"/m/b.mis\"\n");
    // The items are numbered 39900 up, above the separator 39899.
    EXPECT_EQ(mWindow->FindAction(39903)->text().toStdString(), "&4 /m/b.mis");
}

TEST_F(RecentFilesTest, TheCountIsTheNamesReadAtMostFour) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"nine of nine",
         "9\na\nb\nc\nd\ne\nf\ng\nh\ni\n",
         {"/games/data/mission/a", "/games/data/mission/b", "/games/data/mission/c",
          "/games/data/mission/d"}},
        {"three announced, one held", "3\r\n\"/x/only one.mis\"\r\n", {"/x/only one.mis"}},
        {"negative", "-2\na\n", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window per case, so items left from the previous case cannot satisfy the item
        // checks.
        mWindow = std::make_unique<MainWindow>();
        qvtest::WriteFileBytes(File(), c.text);
        RecentFiles& recent = Make();
        std::vector<std::string> listed;
        for (int32_t i = 0; i < recent.Count(); ++i)
            listed.emplace_back(recent.Name(i).Text());
        EXPECT_EQ(listed, c.listed);
        // One item per listed name and none beyond.
        for (int32_t i = 0; i < RecentFiles::kMaxListed; ++i)
            EXPECT_EQ(mWindow->FindAction(RecentFiles::kFirstItemId + i) != nullptr,
                      i < static_cast<int32_t>(c.listed.size()))
                << i;
    }
    // A later mission goes on top of the names read, not after the announced count.
    {
        mWindow = std::make_unique<MainWindow>();
        qvtest::WriteFileBytes(File(), "3\n\"/x/only one.mis\"\n");
        RecentFiles& recent = Make();
        recent.AddRecentFile("/x/new.mis");
        // Two is written, the number of names held, not the three the file announced.
        EXPECT_EQ(qvtest::ReadFileBytes(File()), "2\n\"/x/new.mis\"\n\"/x/only one.mis\"\n");
    }
}

TEST_F(RecentFilesTest, AnEntryMovesToTheTopAndAListedNameAddedAgainKeepsTheOrder) {
    RecentFiles& recent = Make();
    for (const char* name : {"/m/a.mis", "/m/b.mis", "/m/c.mis"})
        recent.AddRecentFile(name);
    std::vector<int32_t> chosen;
    recent.SetChosenHandler([&](int32_t slot) { chosen.push_back(slot); });
    // With a, b and c added the list is c, b, a, so item 39902 is slot 2, holding a.mis; moving it
    // to the top gives a, c, b, and adding c or b again leaves that order.
    mWindow->FindAction(39902)->trigger();
    EXPECT_EQ(chosen, std::vector<int32_t>{2});
    recent.MoveRecentFileToTop(2);
    recent.AddRecentFile("/m/c.mis");
    // Either separator names the same file.
    recent.AddRecentFile("\\m\\b.mis");
    EXPECT_EQ(MenuTail(), (std::vector<std::string>{"Save &As...", "-", "&1 /m/a.mis", "&2 /m/c.mis",
                                                    "&3 /m/b.mis", "-", "E&xit"}));
    EXPECT_EQ(qvtest::ReadFileBytes(File()), "3\n\"/m/a.mis\"\n\"/m/c.mis\"\n\"/m/b.mis\"\n");
}

TEST_F(RecentFilesTest, NamesWithBlanksSurviveTheNextRun) {
    {
        RecentFiles& recent = Make();
        recent.AddRecentFile("/home/ann/My Missions/harbour raid.mis");
        recent.AddRecentFile("/m/plain.mis");
    }
    mWindow = std::make_unique<MainWindow>();
    // A second RecentFiles reading the same file stands for the next run; the quoting keeps the
    // blanks inside each name.
    RecentFiles& again = Make();
    ASSERT_EQ(again.Count(), 2);
    EXPECT_STREQ(again.Name(0).Text(), "/m/plain.mis");
    EXPECT_STREQ(again.Name(1).Text(), "/home/ann/My Missions/harbour raid.mis");
    EXPECT_EQ(mWindow->FindAction(39901)->text().toStdString(), "&2 /home/ann/My Missions/harbour raid.mis");
}

TEST_F(RecentFilesTest, AListThatCannotBeWrittenStaysInTheMenu) {
    mRecent =
        std::make_unique<RecentFiles>(mWindow.get(), (mDir / "missing" / "recent.txt").string().c_str(), "");
    mRecent->LoadRecentFiles();
    mRecent->AddRecentFile("/m/a.mis");
    // The folder named missing does not exist, so saving fails without creating it, yet the name
    // added stays counted.
    EXPECT_FALSE(mRecent->SaveRecentFiles());
    EXPECT_EQ(mRecent->Count(), 1);
    EXPECT_FALSE(std::filesystem::exists(mDir / "missing"));
}

} // namespace recentfiles_test
