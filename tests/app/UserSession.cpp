/*
 * Runs the session on timers. A zero-interval ticker runs one step per pass of whichever event
 * loop is spinning. mBusy keeps a modal loop opened by a step from starting the next step. Each
 * answerer has its own heap timer that polls the active modal widget. A single-shot watchdog and,
 * once abandoned, a repeating closer tear the program down. The input helpers send real mouse and
 * key events through QTest and check the outcome with gtest assertions, whose fatal failures
 * RunNext and the answerers turn into an abandoned session.
 */
#include "tests/app/UserSession.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

#include "editor/DialogUtilities.h"
#include "editor/EditorWindow.h"
#include "editor/MainWindow.h"

#include <gtest/gtest.h>

namespace e2e {

namespace {

// How often an answerer looks for its window.
constexpr int kAnswerPollMilliseconds = 5;

} // namespace

// Either naming matches: "d" followed by the id (for id 12, "d12"), or whatever ControlName gives
// for the id.
bool IsDialog(const QWidget* window, int32_t templateId) {
    return window->objectName() == QStringLiteral("d%1").arg(templateId) ||
           window->objectName() == ControlName(templateId);
}

// Asks FindControl for a plain QWidget, so a control of any widget type counts.
bool HoldsControl(const QWidget* window, int32_t id) {
    return FindControl<QWidget>(window, id) != nullptr;
}

// Builds the text from the active modal widget alone. A message box adds its text, and every row
// of each list widget under the window goes on its own line, which shows what a chooser offered
// when a step could not find its entry.
std::string DescribeModalWindow() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr)
        return "no modal window is open";
    std::string text = std::string("the modal window open is a ") + modal->metaObject()->className() + " \"" +
                       modal->windowTitle().toStdString() + "\" (" + modal->objectName().toStdString() + ")";
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        text += " saying \"" + box->text().toStdString() + "\"";
    for (const QListWidget* list : modal->findChildren<QListWidget*>())
        for (int row = 0; row < list->count(); ++row)
            text += "\n  " + list->item(row)->text().toStdString();
    return text;
}

// The watchdog starts here rather than in Start, so any time spent before Start counts against
// timeLimit.
UserSession::UserSession(MainWindow& window, std::chrono::milliseconds timeLimit) : mWindow(window) {
    connect(&mTicker, &QTimer::timeout, this, [this] { RunNext(); });
    mWatchdog.setSingleShot(true);
    // The message names the step still pending; past the last step it means the program was
    // expected to end but did not.
    connect(&mWatchdog, &QTimer::timeout, this, [this] {
        Abandon("the session did not end within its time; step " +
                (mNext < mSteps.size() ? mSteps[mNext].what : std::string("(after the last)")));
    });
    mWatchdog.start(timeLimit);
    // Once abandoned: every modal window is closed, then the main window, until the loop ends.
    connect(&mCloser, &QTimer::timeout, this, [this] {
        // Only one modal window is handled per tick. A dialog is rejected so its exec returns
        // through its usual path, and the return waits for the next tick so the nested loop can
        // unwind before the next window is dealt with.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        // Reached only when no modal window is left; the closer keeps firing until the main loop
        // ends.
        mWindow.SetCloseQuery({});
        mWindow.close();
    });
}

// Answerers whose step never reached ExpectAllAnswered still own their timers here;
// ExpectAllAnswered deletes the rest and empties the list, so no timer is deleted twice.
UserSession::~UserSession() {
    for (Answerer& answerer : mAnswerers)
        delete answerer.timer;
}

void UserSession::Then(std::string what, std::function<void()> action) {
    mSteps.push_back({std::move(what), std::move(action)});
}

// A zero interval fires each time the event loop has handled its pending events, so each step runs
// only after what the previous one queued.
void UserSession::Start() {
    mTicker.start(0);
}

void UserSession::RunNext() {
    // The ticker fires in the loops of the modal windows a step opens too.
    if (mBusy || mAbandoned)
        return;
    // Once every step has run the ticker stops; the session is then Finished and waits for the
    // last step to have ended the program.
    if (mNext >= mSteps.size()) {
        mTicker.stop();
        return;
    }
    // mBusy stays set while the action runs, including inside any modal loop it opens, so ticks
    // from that loop return at once.
    mBusy = true;
    const Step& step = mSteps[mNext];
    {
        // The trace covers this block only, so failures in the action and reports of unanswered
        // answerers are tagged with the step's name.
        SCOPED_TRACE("step: " + step.what);
        step.action();
        // Answerers are checked and dropped right after their step, so one step's answerer can
        // never answer a later step's window.
        ExpectAllAnswered();
    }
    // The index moves on before the failure check, so a failed last step also leaves Finished
    // true; Abandoned tells the two apart.
    ++mNext;
    mBusy = false;
    // HasFatalFailure stays true for the rest of the test once any assertion has failed, so the
    // first failing step abandons the session and later ticks return on mAbandoned.
    if (::testing::Test::HasFatalFailure())
        Abandon("a step failed: " + step.what);
}

// The watchdog, a failed step and a failed answer may all call this; only the first reason is
// reported.
void UserSession::Abandon(const std::string& why) {
    if (mAbandoned)
        return;
    mAbandoned = true;
    ADD_FAILURE() << "session abandoned: " << why << "; " << DescribeModalWindow();
    mTicker.stop();
    // The timers are stopped, not deleted, which leaves alive a timer whose callback may be the
    // caller; the destructor deletes them.
    for (Answerer& answerer : mAnswerers)
        answerer.timer->stop();
    // Repeating every 20 ms, each tick of the closer takes down one more modal window until the
    // main window itself goes.
    mCloser.start(20);
}

void UserSession::Answer(std::string what, std::function<bool(QWidget*)> match,
                         std::function<void(QWidget*)> act) {
    // The flag is shared by the record in mAnswerers and the timer's callback, so
    // ExpectAllAnswered can read what the callback set.
    auto answered = std::make_shared<bool>(false);
    // The timer has no parent; it is owned through mAnswerers and deleted by ExpectAllAnswered or
    // the destructor.
    auto* timer = new QTimer;
    mAnswerers.push_back({what, answered, timer});
    connect(timer, &QTimer::timeout, this, [this, timer, answered, match, act, what] {
        QWidget* modal = QApplication::activeModalWidget();
        // A window still being shown, or one that match rejects, is left alone and polled again;
        // after abandonment the closer deals with every window.
        if (modal == nullptr || !modal->isVisible() || !match(modal) || mAbandoned)
            return;
        // The timer stops before act runs, so an answerer fires at most once even if act spins a
        // nested loop in which the window is still modal.
        timer->stop();
        *answered = true;
        SCOPED_TRACE("answering: " + what);
        act(modal);
        // A window left open by a failed answer would hold the program until the watchdog.
        if (::testing::Test::HasFatalFailure())
            Abandon("an answer failed: " + what);
    });
    timer->start(kAnswerPollMilliseconds);
}

void UserSession::ExpectAllAnswered() {
    for (Answerer& answerer : mAnswerers) {
        // EXPECT rather than ASSERT, so every missing window is reported and every timer freed.
        EXPECT_TRUE(*answerer.answered) << "no window came for: " << answerer.what;
        delete answerer.timer;
    }
    mAnswerers.clear();
}

// The action must be enabled and sit in a QMenu whose title shows in the menu bar. An action found
// only in a submenu has no title geometry in the bar and fails the check below.
void UserSession::ChooseMenuItem(int32_t command) {
    QAction* action = mWindow.FindAction(command);
    ASSERT_NE(action, nullptr) << "command " << command;
    ASSERT_TRUE(action->isEnabled()) << action->text().toStdString() << " is greyed";
    QMenu* menu = nullptr;
    for (QObject* holder : action->associatedObjects())
        if ((menu = qobject_cast<QMenu*>(holder)) != nullptr)
            break;
    ASSERT_NE(menu, nullptr);
    QMenuBar* bar = mWindow.menuBar();
    const QRect title = bar->actionGeometry(menu->menuAction());
    ASSERT_FALSE(title.isEmpty());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, title.center());
    // Gives the popup up to five seconds to become visible before its item geometry is read.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000)) << "the menu did not open";
    const QRect item = menu->actionGeometry(action);
    ASSERT_FALSE(item.isEmpty());
    // The item is chosen on the release, which runs its command (and any modal window it opens).
    QTest::mouseMove(menu, item.center());
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, item.center());
}

void UserSession::Click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString() << " is not shown";
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString() << " is greyed";
    // A check box or radio button takes clicks on its box and caption only, at its left.
    const bool boxed =
        qobject_cast<QCheckBox*>(button) != nullptr || qobject_cast<QRadioButton*>(button) != nullptr;
    // For a 100 by 20 check box the click lands at (8, 10), on the box; for one 10 wide, at (5,
    // 10).
    const QPoint at =
        boxed ? QPoint(std::min(button->width() / 2, 8), button->height() / 2) : button->rect().center();
    const bool wasChecked = button->isChecked();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
    // Only check boxes must change state: clicking a radio button that is already checked leaves
    // it checked.
    if (boxed && qobject_cast<QCheckBox*>(button) != nullptr)
        EXPECT_NE(button->isChecked(), wasChecked)
            << button->objectName().toStdString() << " did not take the click";
}

void UserSession::TypeInto(QLineEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isEnabled()) << edit->objectName().toStdString() << " is greyed";
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    // What is there goes: all selected, then typed over.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // An empty text has nothing to type over the selection, so Delete removes it instead.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
    // The text must come out exactly as typed, so an edit that reworks its input fails here;
    // PasteInto checks nothing.
    ASSERT_EQ(edit->text(), text);
}

void UserSession::PasteInto(QLineEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isEnabled()) << edit->objectName().toStdString() << " is greyed";
    // The clipboard keeps this text after the paste.
    QApplication::clipboard()->setText(text);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

void UserSession::ChooseInCombo(QComboBox* combo, const QString& text) {
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->isEnabled()) << combo->objectName().toStdString() << " is greyed";
    const int index = combo->findText(text);
    // A text that is not offered ends the helper before any key is sent.
    ASSERT_GE(index, 0) << text.toStdString() << " is not offered";
    // The keyboard walks the closed list one entry at a time, each step a choice of the user's.
    while (combo->currentIndex() < index)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > index)
        QTest::keyClick(combo, Qt::Key_Up);
    ASSERT_EQ(combo->currentText(), text);
}

void UserSession::SelectInList(QListWidget* list, const QString& text) {
    ASSERT_NE(list, nullptr);
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString() << " is not listed";
    // Only the first exact match is used. It is scrolled into view before its rectangle is read,
    // and the click must land inside the viewport, which is what receives it.
    list->scrollToItem(found.front());
    const QRect place = list->visualItemRect(found.front());
    ASSERT_TRUE(list->viewport()->rect().contains(place.center()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    ASSERT_TRUE(found.front()->isSelected()) << text.toStdString();
}

void UserSession::SelectInTree(QTreeWidget* tree, QTreeWidgetItem* item) {
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(item, nullptr);
    tree->scrollToItem(item);
    const QRect place = tree->visualItemRect(item);
    ASSERT_TRUE(tree->viewport()->rect().contains(place.center()));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    // Success is judged by the current item, not by the selection.
    ASSERT_EQ(tree->currentItem(), item);
}

void UserSession::ShowTab(QTabWidget* tabs, int index) {
    ASSERT_NE(tabs, nullptr);
    QTabBar* bar = tabs->tabBar();
    // The tab row scrolls: its arrow buttons bring the tab into sight as the user would.
    for (int tries = 0; tries < 2 * tabs->count() && !bar->rect().contains(bar->tabRect(index)); ++tries) {
        // A tab whose left edge is negative lies off to the left.
        const Qt::ArrowType way = bar->tabRect(index).left() < 0 ? Qt::LeftArrow : Qt::RightArrow;
        QToolButton* arrow = nullptr;
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            if (button->arrowType() == way && button->isVisible())
                arrow = button;
        ASSERT_NE(arrow, nullptr) << "no scroll arrow for tab " << index;
        Click(arrow);
    }
    // A tab that is already current is not clicked again.
    if (bar->currentIndex() != index) {
        const QRect tab = bar->tabRect(index);
        ASSERT_TRUE(bar->rect().contains(tab.center())) << "tab " << index << " is out of sight";
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, tab.center());
    }
    ASSERT_EQ(tabs->currentIndex(), index);
}

void UserSession::ShowTab(EditorWindow* pages, int index) {
    ASSERT_NE(pages, nullptr);
    // Click's checks that the button is shown and enabled apply to whatever TabButton gives.
    Click(pages->TabButton(index));
    ASSERT_EQ(pages->currentIndex(), index);
}

void UserSession::ActivateMainWindow() {
    if (QApplication::activeWindow() == &mWindow)
        return;
    // Activation comes back from the window system, so the wait allows up to five seconds.
    mWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mWindow, 5000)) << "the main window did not become active";
}

} // namespace e2e
