/*
 * Exercises the game object the editor runs: how it parses its command line, how it builds its
 * fatal message box from a shell text file, how start-up failures show in WinMain's return code
 * and log, and how the frame clock behaves, including the millisecond wrap. It also checks the
 * global hooks the game sets for missions and planning levels while it lives, the main loop's
 * pause under a modal dialog, and the F2 screenshot. Each test runs inside a SampleTree whose
 * recorded services take queued message-box answers, hold the clock value the game reads and keep
 * each box shown. Tests that call BreakRegistry get a Game whose start-up stops early, then fill
 * in by hand only the members the call under test reads.
 */
#include <algorithm>
#include <filesystem>
#include <string>

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include "editor/Display.h"
#include "editor/Game.h"
#include "editor/Input.h"
#include "editor/MainWindow.h"
#include "editor/WinMain.h"
#include "engine/scene/VarnekModelManager.h"
#include "engine/sim/PlanningLevel.h"
#include "engine/sim/SimScene.h"
#include "foundation/LanguageList.h"
#include "foundation/Options.h"
#include "foundation/PathTable.h"
#include "mission/MEMarkerModels.h"
#include "renderer/Image.h"
#include "tests/editor/support/DialogWatch.h"
#include "tests/editor/support/SampleTree.h"
#include "tests/editor/support/WidgetTestApplication.h"
#include "tests/support/LogCapture.h"

namespace {

// True when any captured line contains text anywhere in it, so a test can look for one message
// among the start-up logs without matching whole lines.
bool Logged(const qvtest::LogCapture& log, const std::string& text) {
    return std::any_of(log.Lines().begin(), log.Lines().end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

class GameTest : public ::testing::Test {
protected:
    // A widget application has to exist before any Game or dialog makes windows, so SetUp asks for
    // it before each test body runs.
    void SetUp() override { WidgetTestApplication(); }

    // A registry file that is not one: the options cannot load, so the game stops at once and
    // only what a test sets up by hand exists.
    void BreakRegistry() { qvtest::WriteFileBytes(mTree.RegistryFile(), "my notes\n"); }

    // The data tree the Game reads; tests edit its files before constructing a Game, and its
    // services record the boxes shown and hold the clock.
    SampleTree mTree;
};

// The cases trace the parse. "MAP d f" shows the keyword matches in any case and takes the next
// two tokens as folder and file. A quoted token keeps its blanks. "map d" and a bare "map" give no
// map because a token is missing. "map a b Map c d" ends with c and d, so a later keyword wins.
// "-buildBINARY" also matches in any case, and "maps" is not the keyword.
TEST_F(GameTest, TheCommandLineNamesAMapAndTheBinaryDataFlags) {
    BreakRegistry();
    qvtest::LogCapture quiet;
    struct Case {
        const char* line;
        bool mapGiven;
        const char* directory;
        const char* file;
        bool binary;
    };
    const Case cases[] = {
        {"MAP d f", true, "d", "f", false},
        {"map \"C:\\My Maps\\Dock Yard\" dock.map", true, "C:\\My Maps\\Dock Yard", "dock.map", false},
        {"map d", false, "d", "", false},
        {"map", false, "", "", false},
        {"-BuildBinary", false, "", "", true},
        {"-buildBINARY map a b", true, "a", "b", true},
        {"map a b Map c d", true, "c", "d", false},
        {"verbose maps x", false, "", "", false},
        {"", false, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Both flags are static and outlive each Game, so clearing them for each case keeps one
        // case's "-BuildBinary" from making the next case pass.
        SimScene::sBuildBinary = false;
        Image::sBuildBinary = false;
        Game game("");
        // With the broken registry start-up has not run, so the parse is the only thing that sets
        // these members.
        ASSERT_FALSE(game.StartedUp());
        game.ParseCommandLine(c.line);
        EXPECT_EQ(game.mMapGiven, c.mapGiven);
        // An unset name may give a null Text(), which EXPECT_STREQ treats differently from "", so
        // null is compared as empty.
        EXPECT_STREQ(game.mMapDirectory.Text() ? game.mMapDirectory.Text() : "", c.directory);
        EXPECT_STREQ(game.mMapFile.Text() ? game.mMapFile.Text() : "", c.file);
        EXPECT_EQ(SimScene::sBuildBinary, c.binary);
        EXPECT_EQ(Image::sBuildBinary, c.binary);
    }
    // Reset again so later tests in the same process start with both flags off.
    SimScene::sBuildBinary = false;
    Image::sBuildBinary = false;
}

// The language list makes english 0 and french 1. A file with two tokens, quoted or not, gives the
// caption and then the message. One token, an empty file, language 2 (past the two-entry list) or
// -1 each fall back to the built-in caption and message.
TEST_F(GameTest, TheFatalMessageComesFromTheLanguagesTextFileOnlyWhenItHoldsBothTexts) {
    BreakRegistry();
    const std::filesystem::path shell = mTree.Root() / "shell";
    std::filesystem::create_directories(shell / "english");
    qvtest::WriteFileBytes(shell / "languages.dir", "2\nenglish\nfrench\n");
    struct Case {
        const char* name;
        const char* file;
        int32_t language;
        const char* caption;
        const char* message;
    };
    const Case cases[] = {
        {"two quoted phrases", "\"Corvane Fehler\" \"Bitte spielen Sie es neu auf, danke\"\n", 0,
         "Corvane Fehler", "Bitte spielen Sie es neu auf, danke"},
        {"two plain tokens", "Oops Broken\n", 0, "Oops", "Broken"},
        {"one token", "\"Only a caption\"\n", 0, "Corvane Error", "Fatal error; Please reinstall Corvane"},
        {"empty file", "", 0, "Corvane Error", "Fatal error; Please reinstall Corvane"},
        {"language out of range", "Oops Broken\n", 2, "Corvane Error",
         "Fatal error; Please reinstall Corvane"},
        {"negative language", "Oops Broken\n", -1, "Corvane Error", "Fatal error; Please reinstall Corvane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the english folder exists, so the language number decides whether this file can be
        // found at all.
        qvtest::WriteFileBytes(shell / "english" / "GeneralBootError.txt", c.file);
        Game game("");
        // The Game built over the broken registry has no options, so the test makes them and
        // points the path table and language list at their members, which ShowFatalError reaches
        // through the Game.
        game.mOptions = std::make_unique<Options>();
        game.mPathTable = &game.mOptions->mPathTable;
        game.mLanguageList = &game.mOptions->mLanguageList;
        (*game.mPathTable)[PathTable::ShellTextPath] = shell.c_str();
        ASSERT_TRUE(game.mLanguageList->Read(shell.c_str()));
        game.mOptions->mLanguage = c.language;
        mTree.services.messages.shown.clear();
        // One OK answer for the one box; the shown list is cleared first so index 0 is this case's
        // box.
        mTree.services.messages.answers.push_back(MessageResult::Ok);

        qvtest::LogCapture log;
        game.ShowFatalError("GeneralBootError.txt");
        ASSERT_EQ(mTree.services.messages.shown.size(), 1u);
        const MessageBoxRequest& box = mTree.services.messages.shown[0];
        EXPECT_STREQ(box.caption.Text(), c.caption);
        EXPECT_STREQ(box.text.Text(), c.message);
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.buttons, MessageButtons::Ok);
        EXPECT_EQ(box.icon, MessageBoxIcon::None);
        // Two lines per box: the fixed header, then the chosen message indented by two blanks, so
        // the logged text matches the box's.
        ASSERT_EQ(log.Lines().size(), 2u);
        EXPECT_EQ(log.Lines()[0], "Displaying fatal message box with the following message:\n");
        EXPECT_EQ(log.Lines()[1], std::string("  ") + c.message + "\n");
    }
}

// Closes the main window once the main loop handles events; never fires when no loop runs.
class CloseWhenLooping {
public:
    // A zero-interval single-shot timer runs its slot only when an event loop processes events, so
    // fired records whether WinMain reached its main loop. Closing the display's window then ends
    // that loop so WinMain returns. The checks on gGame and mDisplay cover a start-up that never
    // created them.
    CloseWhenLooping() {
        mTimer.setSingleShot(true);
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            fired = true;
            if (gGame != nullptr && gGame->mDisplay != nullptr)
                gGame->mDisplay->GetWindow()->close();
        });
        mTimer.start(0);
    }
    // Read after WinMain returns and compared with the case's loopRuns.
    bool fired = false;

private:
    QTimer mTimer;
};

// The cases trace the return codes. The whole tree runs the loop and returns 0. A registry that is
// not one returns 1 before the loop, and so does a missing string table. A missing colour table is
// only logged, so the loop still runs and the code stays 0.
TEST_F(GameTest, StartUpFailuresEndWithTheirLogLinesBoxesAndANonZeroCode) {
    struct Case {
        const char* name;
        const char* removed;
        bool brokenRegistry;
        int code;
        const char* logged;
        bool loopRuns;
    };
    const Case cases[] = {
        {"whole tree", nullptr, false, 0, "String table: ", true},
        {"options cannot load", nullptr, true, 1, "Could not read the registry file", false},
        {"string table missing", "interface/english/cv_string_table.txt", false, 1,
         "GAME: Could not load string table ", false},
        {"colour table missing", "cv_color_table.txt", false, 0, "Game: Could not find color table ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tree for each case, so a file removed for one case is back for the next.
        SampleTree tree;
        if (c.removed != nullptr)
            std::filesystem::remove(tree.Text() / c.removed);
        if (c.brokenRegistry)
            qvtest::WriteFileBytes(tree.RegistryFile(), "my notes\n");
        qvtest::LogCapture log;
        CloseWhenLooping closer;
        EXPECT_EQ(WinMain(""), c.code);
        EXPECT_TRUE(Logged(log, c.logged));
        EXPECT_EQ(closer.fired, c.loopRuns);
        // None of these shows a box: the options and the string table only log.
        EXPECT_TRUE(tree.services.messages.shown.empty());
        // Whichever way WinMain ends, it leaves no global game behind for the next case.
        EXPECT_EQ(gGame, nullptr);
    }
}

TEST_F(GameTest, TheFrameClockStartsEvenWhenTheColourTableIsMissing) {
    std::filesystem::remove(mTree.Text() / "cv_color_table.txt");
    // Start-up reads 5,000,000 ms and stores it as the last frame time. After 16 ms more, Tick's
    // step is 16 / 1000 = 0.016 s.
    mTree.services.clock.now = 5'000'000;
    Game game("");
    ASSERT_TRUE(game.StartedUp());
    EXPECT_EQ(game.mLastFrameTime, 5'000'000u);
    mTree.services.clock.Advance(16);
    game.Tick();
    EXPECT_FLOAT_EQ(game.mFrameSeconds, 0.016f);
}

// Without them the running program drew no stair icons or element markers, and the pages browsed
// the working folder instead of the data tree's.
TEST_F(GameTest, TheDataTreeAndModelManagerReachTheMissionAndThePlanningLevelsForTheGamesLife) {
    {
        // The inner scope ends the Game's life, so the checks after it show the hooks are cleared
        // when the game is destroyed rather than left pointing at its tables.
        Game game("");
        ASSERT_TRUE(game.StartedUp());
        EXPECT_EQ(CurrentMissionPathTable(), game.mPathTable);
        const ModelManager* models = game.mModelManager.get();
        EXPECT_EQ(CurrentMissionModelManager(), models);
        EXPECT_EQ(PlanningLevel::GetIconModelManager(), models);
    }
    EXPECT_EQ(CurrentMissionPathTable(), nullptr);
    EXPECT_EQ(CurrentMissionModelManager(), nullptr);
    EXPECT_EQ(PlanningLevel::GetIconModelManager(), nullptr);
}

// The clock starts 16 ms before the 32-bit counter wraps. Advancing 0x20 leaves it at 0x10, and
// the unsigned difference 0x10 - 0xFFFFFFF0 is 0x20 = 32 ms, so the step is 0.032 s and not a huge
// value.
TEST_F(GameTest, TheStepAcrossTheMillisecondCounterWrapIsTheTimeThatPassed) {
    mTree.services.clock.now = 0xFFFFFFF0u;
    Game game("");
    ASSERT_TRUE(game.StartedUp());
    mTree.services.clock.Advance(0x20);
    game.Tick();
    EXPECT_FLOAT_EQ(game.mFrameSeconds, 0.032f);
}

// The clock every pass of the main loop reads once: its readings tell when passes ran.
class ReadingClock : public MillisecondClock {
public:
    // Records each reading in order and returns now unchanged, so a test can count the passes and
    // see what each one read.
    uint32_t Milliseconds() override {
        reads.push_back(now);
        return now;
    }
    // Starts at 1000, so the readings before and after the 5000 ms jump are 1000 and 6000.
    uint32_t now = 1000;
    std::vector<uint32_t> reads;
};

// The clock is installed in the services before the Game is built, so the game reads it. A zero
// timer fires inside the main loop and opens a modal dialog, whose beat timer moves the clock on
// by 5000 at the third beat and accepts at the sixth. Equal read counts before and after exec mean
// no pass read the clock during the dialog. The first read afterwards is 6000 against the last
// read of 1000 before it, a step of 5000 ms.
TEST_F(GameTest, NoFrameRunsWhileAModalDialogIsOpenAndTheNextStepSpansIt) {
    ReadingClock clock;
    EditorServices services = Services();
    services.clock = &clock;
    InstallServices(services);
    Game game("");
    ASSERT_TRUE(game.StartedUp());
    game.Start();
    ASSERT_TRUE(game.mRunning);

    std::size_t readsBeforeDialog = 0;
    std::size_t readsAfterDialog = 0;
    bool dialogDone = false;
    QTimer::singleShot(0, [&] {
        readsBeforeDialog = clock.reads.size();
        QDialog dialog(game.mDisplay->GetWindow());
        // Declares this dialog, matched by address, as the one the test means to show.
        const ExpectedDialogs expected([&dialog](QDialog& shown) { return &shown == &dialog; });
        int beats = 0;
        QTimer beat;
        // The dialog stays open for several passes of its own loop while 5 seconds go by.
        QObject::connect(&beat, &QTimer::timeout, [&] {
            if (++beats == 3)
                clock.now += 5000;
            if (beats == 6)
                dialog.accept();
        });
        beat.start(5);
        dialog.exec();
        readsAfterDialog = clock.reads.size();
        dialogDone = true;
    });
    QTimer watch;
    // The window closes only after a pass has read the clock following the dialog, so the reading
    // the final checks compare exists before the loop ends.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (dialogDone && clock.reads.size() > readsAfterDialog)
            game.mDisplay->GetWindow()->close();
    });
    watch.start(5);
    RunMainLoop(game);

    ASSERT_GT(readsBeforeDialog, 0u);
    EXPECT_EQ(readsAfterDialog, readsBeforeDialog) << "a frame ran while the dialog was open";
    ASSERT_GT(clock.reads.size(), readsAfterDialog);
    // The first step after the dialog spans the whole time it was open.
    EXPECT_EQ(clock.reads[readsAfterDialog] - clock.reads[readsAfterDialog - 1], 5000u);
    // 6000 is the clock after the jump, so the last frame time has taken the post-dialog reading.
    EXPECT_GE(game.mLastFrameTime, 6000u);
}

// A key-down of F2 records the engine code and writes the first numbered screenshot into the
// tree's root. The file is a 54-byte header plus 640 * 480 pixels of 3 bytes, 921,654 bytes in
// all, and starts with "BM". The key-up writes nothing, so no second numbered file appears.
TEST_F(GameTest, F2WritesAScreenshotOfTheFrame) {
    Game game("");
    ASSERT_TRUE(game.StartedUp());
    game.mInput->KeyDown(vk::kF2);
    EXPECT_EQ(game.mInput->mKeyCode, keys::kF2);
    const std::string bytes = qvtest::ReadFileBytes(mTree.Root() / "DorvikScreenShot0.bmp");
    ASSERT_EQ(bytes.size(), 54u + 640u * 3u * 480u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    game.mInput->KeyUp(vk::kF2);
    EXPECT_FALSE(std::filesystem::exists(mTree.Root() / "DorvikScreenShot1.bmp"));
}

} // namespace
