/*
 * Tests the editor widget built inside the main window: its nine tabbed pages and the order of
 * their protocol calls, the plan window's fixed layout, the toolbar states and the main window's
 * actions. EditorWidgetTest builds the widget through Create and can swap in ProbePage through the
 * page factory. The factory has to be set before Create, because Create makes the pages. Each
 * ProbePage appends "<call> <index>" to the fixture's one shared log, so a test can compare the
 * exact call order across all pages with an expected list. RecordingPlanInput takes the plan
 * window's input to show which clicks reach it.
 */
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTest>

#include "editor/EditorPage.h"
#include "editor/EditorWidget.h"
#include "editor/EditorWindow.h"
#include "editor/MainWindow.h"
#include "editor/PlanWindow.h"
#include "mission/MissionDetails.h"
#include "tests/editor/support/RecordingServices.h"
#include "tests/editor/support/WidgetTestApplication.h"

namespace {

// A page that writes down every call of the protocol it receives.
class ProbePage : public EditorPage {
public:
    // Each probe logs "create" while it is built, so the log shows when the widget makes each page
    // relative to the other pages' calls.
    ProbePage(int32_t index, QWidget* frame, std::vector<std::string>& log)
        : EditorPage(900 + index, frame), mIndex(index), mLog(log) {
        Note("create");
    }
    // The base call comes first. The expected logs show "first initialise" before "initialise",
    // and only on a page's first initialisation, so the base runs InitialisePage once per page.
    void OnPageInitialise() override {
        EditorPage::OnPageInitialise();
        Note("initialise");
    }
    void OnPageActivated() override { Note("activated"); }
    void OnPageDeactivated() override { Note("deactivated"); }
    void OnHotKey(HotKey key) override { Note(key == HotKey::Copy ? "copy" : "paste"); }
    void FillPage(MissionDetails&) override { Note("fill"); }
    void ReselectPage() override { Note("reselect"); }
    void ClearPage() override { Note("clear"); }

protected:
    void InitialisePage() override { Note("first initialise"); }

private:
    // Entries read like "activated 3". The log is the fixture's mLog, held by reference.
    void Note(const char* what) { mLog.push_back(std::string(what) + " " + std::to_string(mIndex)); }
    int32_t mIndex;
    std::vector<std::string>& mLog;
};

// The application comes before the main window that is a member.
class EditorWidgetTest : public ::testing::Test, public WithWidgetApplication {
protected:
    // With probes, the factory replaces the nine real pages. Showing the window and waiting until
    // it is exposed gives the later visibility, geometry and click checks a real on-screen window.
    void Create(bool probes) {
        if (probes) {
            mWidget.SetPageFactory(
                [this](int32_t index, QWidget* frame) { return new ProbePage(index, frame, mLog); });
        }
        ASSERT_TRUE(mWidget.Create(&mMain));
        mMain.resize(870, 640);
        mMain.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mMain));
    }

    RecordingServices mServices;
    MainWindow mMain;
    EditorWidget mWidget;
    std::vector<std::string> mLog;
};

TEST_F(EditorWidgetTest, TheNinePagesHaveTheirTitlesAndTemplatesInTabOrder) {
    Create(false);
    const EditorWindow* tabs = mWidget.GetEditorWindow();
    ASSERT_EQ(tabs->objectName(), "Editor Window");
    ASSERT_EQ(mWidget.GetPlanWindow()->objectName(), "Plan Window");
    const struct {
        const char* title;
        const char* page;
    } expected[] = {{"Character", "d135"},   {"Vehicle", "d121"},    {"Landmark", "d127"},
                    {"Mission Obj", "d130"}, {"Touchplate", "d136"}, {"Sounds", "d169"},
                    {"Single Plr", "d131"},  {"Multi Plr", "d129"},  {"Room", "d128"}};
    // Create initialises all nine pages, yet only the first is current and visible.
    ASSERT_EQ(tabs->count(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tabs->tabText(i).toStdString(), expected[i].title);
        ASSERT_NE(mWidget.GetPage(i), nullptr);
        EXPECT_EQ(mWidget.GetPage(i)->objectName().toStdString(), expected[i].page);
        EXPECT_TRUE(mWidget.GetPage(i)->IsInitialised());
    }
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(mWidget.GetCurrentPage(), mWidget.GetPage(0));
    EXPECT_TRUE(mWidget.GetPage(0)->isVisible());
    EXPECT_FALSE(mWidget.GetPage(1)->isVisible());
}

// Every page's name can be read and clicked at once in the Editor Window's width: none is
// scrolled or folded out of sight.
TEST_F(EditorWidgetTest, EveryPageNameIsInSightAndAClickOnItShowsItsPage) {
    Create(false);
    EditorWindow* pages = mWidget.GetEditorWindow();
    ASSERT_EQ(pages->count(), 9);
    const QRect window = pages->rect();
    // The pages are visited in a scrambled order, so no switch goes to a neighbour. Each name must
    // lie inside the window and be at least as wide as its text, so none is clipped or elided.
    for (int i : {8, 3, 0, 5, 7, 1, 6, 2, 4}) {
        QAbstractButton* name = pages->TabButton(i);
        SCOPED_TRACE(name->text().toStdString());
        ASSERT_TRUE(name->isVisible());
        const QRect place(name->mapTo(pages, QPoint(0, 0)), name->size());
        EXPECT_TRUE(window.contains(place));
        EXPECT_GE(place.width(), name->fontMetrics().horizontalAdvance(name->text()));
        QTest::mouseClick(name, Qt::LeftButton);
        EXPECT_EQ(pages->currentIndex(), i);
        EXPECT_EQ(mWidget.GetCurrentPage(), mWidget.GetPage(i));
        for (int other = 0; other < pages->count(); ++other)
            EXPECT_EQ(pages->TabButton(other)->isChecked(), other == i) << other;
    }
    // The page sits below the names, over the rest of the column.
    const QRect shown(mWidget.GetPage(4)->mapTo(pages, QPoint(0, 0)), mWidget.GetPage(4)->size());
    // Page 4's frame must start below the last name button, 8, so the names and the page do not
    // overlap.
    EXPECT_GT(shown.top(), pages->TabButton(8)->geometry().bottom());
    EXPECT_TRUE(window.contains(shown));
}

// A page chosen by the program rather than by a click shows itself and checks its own name
// alone, whether or not the window tells of the change.
TEST_F(EditorWidgetTest, SetCurrentIndexShowsThePageAndChecksItsNameAlone) {
    Create(false);
    EditorWindow* pages = mWidget.GetEditorWindow();
    ASSERT_EQ(pages->count(), 9);
    struct Case {
        int index;
        bool quiet;
    };
    // Every page, none after its neighbour, the shown one again, and some with signals blocked.
    const Case cases[] = {{8, false}, {3, false}, {3, false}, {0, false}, {5, true}, {7, false},
                          {1, true},  {6, false}, {2, false}, {4, true},  {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.index << (c.quiet ? ", quiet" : ""));
        {
            // A QSignalBlocker built on nullptr blocks nothing; built on the window, it stops the
            // window's signals. The stack and name checks must therefore hold from setCurrentIndex
            // alone, and the widget's current page is checked only when it heard of the change.
            const QSignalBlocker quiet(c.quiet ? pages : nullptr);
            pages->setCurrentIndex(c.index);
        }
        EXPECT_EQ(pages->currentIndex(), c.index);
        EXPECT_EQ(pages->Pages()->currentWidget(), pages->Frame(c.index));
        if (!c.quiet) {
            EXPECT_EQ(mWidget.GetCurrentPage(), mWidget.GetPage(c.index));
            EXPECT_TRUE(mWidget.GetPage(c.index)->isVisible());
        }
        for (int other = 0; other < pages->count(); ++other)
            EXPECT_EQ(pages->TabButton(other)->isChecked(), other == c.index) << "name of page " << other;
    }
}

TEST_F(EditorWidgetTest, PagesAreMadeOnceInTabOrderAndEachSwitchDeactivatesBeforeTheNextIsShown) {
    Create(true);
    std::vector<std::string> expected;
    // Page i's block is the previous page's deactivation, then its own creation, first
    // initialisation, initialisation and activation. For i = 1 that gives "deactivated 0", "create
    // 1", "first initialise 1", "initialise 1", "activated 1".
    for (int i = 0; i < 9; ++i) {
        const std::string n = std::to_string(i);
        if (i > 0)
            expected.push_back("deactivated " + std::to_string(i - 1));
        expected.insert(expected.end(),
                        {"create " + n, "first initialise " + n, "initialise " + n, "activated " + n});
    }
    // Once all nine pages are built, the widget returns to page 0, which is initialised and
    // activated again but neither made nor first-initialised again.
    expected.insert(expected.end(), {"deactivated 8", "initialise 0", "activated 0"});
    EXPECT_EQ(mLog, expected);

    // The user picks the Room tab, then the Vehicle tab.
    mLog.clear();
    mWidget.GetEditorWindow()->TabButton(8)->click();
    mWidget.GetEditorWindow()->TabButton(1)->click();
    EXPECT_EQ(mLog, (std::vector<std::string>{"deactivated 0", "initialise 8", "activated 8", "deactivated 8",
                                              "initialise 1", "activated 1"}));
    // The deactivated page is left disabled and the shown one enabled.
    EXPECT_FALSE(mWidget.GetPage(0)->isEnabled());
    EXPECT_TRUE(mWidget.GetPage(1)->isEnabled());

    // Ctrl+C and Ctrl+V in the active main window reach the shown page only.
    mMain.activateWindow();
    // The key clicks are sent only once the main window is active. The log is cleared after the
    // wait, so only the calls from the keys remain.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mMain));
    mLog.clear();
    QTest::keyClick(&mMain, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&mMain, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(mLog, (std::vector<std::string>{"copy 1", "paste 1"}));
}

TEST_F(EditorWidgetTest, RefreshFillsOrClearsThePagesInTheRefreshOrder) {
    Create(true);
    MissionDetails details;
    mLog.clear();
    mWidget.SetMissionDetails(&details);
    std::vector<std::string> filled;
    // The refresh order is not the tab order: 3 comes after 4 and 5, and 7 comes before 6. Each
    // page is filled and then reselected before the next page starts.
    for (const int i : {0, 1, 2, 4, 5, 3, 7, 6, 8}) {
        filled.push_back("fill " + std::to_string(i));
        filled.push_back("reselect " + std::to_string(i));
    }
    EXPECT_EQ(mLog, filled);

    // No data: the pages keep what they show until the next refresh.
    mLog.clear();
    // A null mission makes no page call at all.
    mWidget.SetMissionDetails(nullptr);
    EXPECT_TRUE(mLog.empty());

    // mCurrentPane is set to 3 first, so that its reset to -1 by the clear can be seen.
    mWidget.mCurrentPane = 3;
    mWidget.ClearMissionDetails();
    std::vector<std::string> cleared;
    for (const int i : {0, 1, 2, 4, 5, 3, 7, 6, 8})
        cleared.push_back("clear " + std::to_string(i));
    EXPECT_EQ(mLog, cleared);
    EXPECT_EQ(mWidget.mCurrentPane, -1);
}

TEST_F(EditorWidgetTest, ThePlanWindowIsCentredLeftOfTheEditorWindowAndNeverResized) {
    Create(false);
    PlanWindow* plan = mWidget.GetPlanWindow();
    struct Case {
        int clientWidth;
        int x;
    };
    // x = (client width - 862) / 2: 862 is the Plan Window and the Editor Window side by side.
    const Case cases[] = {{862, 0}, {1000, 69}, {870, 4}, {863, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clientWidth);
        mMain.resize(c.clientWidth, 700);
        QCoreApplication::processEvents();
        QWidget* client = mMain.ClientArea();
        ASSERT_EQ(client->width(), c.clientWidth);
        EXPECT_EQ(plan->x(), c.x);
        // The plan window is also centred vertically: the client area's spare height around its
        // 480 is split in two.
        EXPECT_EQ(plan->y(), (client->height() - 480) / 2);
        EXPECT_EQ(plan->size(), QSize(640, 480));
        const EditorWindow* tabs = mWidget.GetEditorWindow();
        // The Editor Window fills the right-hand 222 pixels of the client area at full height,
        // whatever the width, and 640 + 222 = 862.
        EXPECT_EQ(tabs->geometry(), QRect(c.clientWidth - 222, 0, 222, client->height()));
    }
    // The renderer asking for another size changes nothing.
    plan->Resize(320, 200);
    // Resize from the renderer is ignored, and GetPlanWindowSize also reports the fixed 640 by
    // 480.
    EXPECT_EQ(plan->size(), QSize(640, 480));
    int32_t width = 0;
    int32_t height = 0;
    mWidget.GetPlanWindowSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
}

TEST_F(EditorWidgetTest, ToolbarModesGreyTheirTransformButtons) {
    Create(false);
    // The transform buttons are checked by id; 40021, the 3D toggle, is checked separately.
    const int32_t buttons[] = {40022, 40023, 40024, 40026, 40027, 40028, 40029, 40058};
    // The toolbar starts all greyed, the 3D toggle too.
    for (const int32_t id : buttons)
        EXPECT_FALSE(mMain.FindAction(id)->isEnabled()) << id;
    EXPECT_FALSE(mMain.FindAction(40021)->isEnabled());

    struct Case {
        int32_t mode;
        std::set<int32_t> greyed;
    };
    const std::set<int32_t> all(std::begin(buttons), std::end(buttons));
    // Mode 0 greys every transform button and mode 1 greys none. Mode 1 is repeated last, so
    // re-enabling after a fully greyed mode is covered too.
    const Case cases[] = {
        {1, {}}, {0, all}, {2, {40022}}, {3, {40023, 40058}}, {4, {40024}}, {5, {40023, 40024}}, {1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Translate and Snap Rotation left down: every button comes up, greyed or not.
        for (const int32_t id : {40022, 40058}) {
            // The two buttons are made enabled and checked before each mode, so the test can see
            // SetToolbarStates uncheck them even in modes that leave them enabled.
            mMain.FindAction(id)->setEnabled(true);
            mMain.FindAction(id)->setChecked(true);
        }
        mWidget.SetToolbarStates(c.mode);
        for (const int32_t id : buttons)
            EXPECT_EQ(mMain.FindAction(id)->isEnabled(), c.greyed.count(id) == 0) << id;
        for (const int32_t id : {40022, 40058})
            EXPECT_FALSE(mMain.FindAction(id)->isChecked()) << id;
    }
}

TEST_F(EditorWidgetTest, EveryPageShownLetsTranslateUp) {
    Create(false);
    QAction* translate = mMain.FindAction(40022);
    // Shown, each page sets its toolbar mode: the objects' pages leave Translate enabled, the
    // others grey it; either way it comes up.
    struct Case {
        const char* page;
        int32_t tab;
        bool translate;
    };
    const Case cases[] = {{"Character", 0, false},  {"Vehicle", 1, false},   {"Landmark", 2, false},
                          {"Mission Obj", 3, true}, {"Touchplate", 4, true}, {"Room", 8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // The Sounds page enables Translate; the designer presses it.
        mWidget.GetEditorWindow()->setCurrentIndex(5);
        ASSERT_TRUE(translate->isEnabled());
        translate->trigger();
        ASSERT_TRUE(translate->isChecked());
        mWidget.GetEditorWindow()->setCurrentIndex(c.tab);
        EXPECT_EQ(translate->isEnabled(), c.translate);
        EXPECT_FALSE(translate->isChecked());
    }
}

// Records what reaches the plan map from the Plan Window.
class RecordingPlanInput : public PlanWindowInput {
public:
    void OnPlanMouseMove(int32_t, int32_t) override {}
    // Only button presses are kept, with their plan-window coordinates. The other handlers ignore
    // their input, and the key handlers return false.
    void OnPlanButtonDown(Button, int32_t x, int32_t y) override { downs.push_back(QPoint(x, y)); }
    void OnPlanButtonUp(Button, int32_t, int32_t) override {}
    bool OnPlanKeyDown(const QKeyEvent&) override { return false; }
    bool OnPlanKeyUp(const QKeyEvent&) override { return false; }
    std::vector<QPoint> downs;
};

TEST_F(EditorWidgetTest, AClickOnThePlanWindowWithoutFocusOnlyGivesItTheFocus) {
    Create(false);
    mMain.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mMain));
    RecordingPlanInput input;
    PlanWindow* plan = mWidget.GetPlanWindow();
    plan->SetInput(&input);
    ASSERT_FALSE(plan->hasFocus());

    // The first click only gives the plan window focus. OnPlanButtonDown is not called for it, so
    // downs stays empty.
    QTest::mouseClick(plan, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    EXPECT_TRUE(plan->hasFocus());
    EXPECT_TRUE(input.downs.empty());

    QTest::mouseClick(plan, Qt::LeftButton, Qt::NoModifier, QPoint(120, 60));
    ASSERT_EQ(input.downs.size(), 1u);
    EXPECT_EQ(input.downs[0], QPoint(120, 60));
    // The widget is set back as the plan window's input, so the window no longer points at the
    // local recorder once the test ends.
    plan->SetInput(&mWidget);
}

TEST_F(EditorWidgetTest, TheMainWindowHasItsTitleMenuToolbarAndStatusBar) {
    Create(false);
    EXPECT_EQ(mMain.windowTitle(), "Corvane: Mission Editor");
    struct Case {
        int32_t id;
        bool enabled;
    };
    // Each id is looked up as well as checked for its enabled state, so an id that FindAction
    // cannot find fails with that id.
    const Case items[] = {{40006, false}, {40012, true},  {40009, true},  {40038, false},
                          {40019, false}, {40017, false}, {40034, true},  {40005, false},
                          {40014, false}, {40015, false}, {40016, false}, {40053, true},
                          {40054, true},  {40055, true},  {40056, true},  {40035, true}};
    for (const Case& c : items) {
        QAction* action = mMain.FindAction(c.id);
        ASSERT_NE(action, nullptr) << c.id;
        EXPECT_EQ(action->isEnabled(), c.enabled) << c.id;
    }
    EXPECT_TRUE(mMain.FindAction(40014)->isChecked());
    EXPECT_EQ(mMain.FindAction(40022)->toolTip(), "Translate Object");
    EXPECT_EQ(mMain.FindAction(40021)->toolTip(), "Toggle 3D Mode");
    // Only the presence of child widgets with these object names is checked.
    EXPECT_NE(mMain.findChild<QWidget*>("c400"), nullptr);
    EXPECT_NE(mMain.findChild<QWidget*>("c1"), nullptr);

    EXPECT_FALSE(mMain.IsClosed());
    // Triggering 40034 closes the main window, and IsClosed then reports it.
    mMain.FindAction(40034)->trigger();
    EXPECT_TRUE(mMain.IsClosed());
}

} // namespace
