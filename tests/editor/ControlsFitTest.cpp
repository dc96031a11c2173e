// Every page, pane, property-sheet page and dialog of the editor, shown at the size the program
// gives it over the sample mission: no control shows less than its whole text, and no two
// controls are drawn over each other.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "editor/CharacterPage.h"
#include "editor/DoorPropertiesDialog.h"
#include "editor/EditorWidget.h"
#include "editor/MissionDialogs.h"
#include "editor/MissionPropertySheet.h"
#include "editor/RoomPage.h"
#include "foundation/StringList.h"
#include "mission/MEPlan.h"
#include "mission/MEPlanStep.h"
#include "mission/METeamMissionData.h"
#include "mission/MissionDetails.h"
#include "tests/editor/CommandsWorld.h"
#include "tests/editor/support/ControlFit.h"
#include "tests/editor/support/WidgetTestApplication.h"
#include "tests/support/LogCapture.h"

namespace controls_fit_test {

using C = MainWindowCommands;

// The main window at the size the program opens it, over the sample mission.
class ControlsFit : public ::testing::Test {
protected:
    // The rooms page (tab 8) is given the mission editor; the file chooser's answer is queued
    // before OpenMission triggers, since opening takes the path from that answer; layouts settle
    // last so every test starts from final geometry.
    ControlsFit() {
        dynamic_cast<RoomPage&>(Page(8)).SetMissionEditor(&world.editor);
        world.window.resize(870, 640);
        world.window.show();
        world.tree.services.files.answers.push_back(world.SampleMission().string().c_str());
        world.Action(C::OpenMission)->trigger();
        EXPECT_TRUE(world.commands.IsMissionOpen());
        SettleLayouts();
    }

    // The editor widget the UI created on the window; Page(tab) is its page at that tab index.
    EditorWidget& Widget() const { return *world.ui.GetEditorWidget(); }
    QWidget& Page(int tab) const { return *Widget().GetPage(tab); }
    // Layouts settle after the switch so the page's controls have their final geometry before
    // being measured.
    void ShowPage(int tab) const {
        Widget().GetEditorWindow()->setCurrentIndex(tab);
        SettleLayouts();
    }
    template <class Control = QWidget>
    Control* On(int tab, int32_t id) const {
        // A missing control is a non-fatal failure and comes back null, so each caller checks
        // before using it.
        Control* control = FindControl<Control>(&Page(tab), id);
        EXPECT_NE(control, nullptr) << "tab " << tab << " has no c" << id;
        return control;
    }
    // Selects the row of the page's list as a click does.
    void SelectRow(int tab, int32_t list, int row) const {
        // The selection is cleared first so that in a multiple-selection list only the wanted row
        // ends up selected; the ASSERT returns from this helper only.
        if (auto* control = On<QListWidget>(tab, list)) {
            ASSERT_LT(row, control->count()) << "tab " << tab << ", c" << list;
            control->clearSelection();
            control->setCurrentRow(row);
        }
    }
    void SelectTreeItem(const char* label) const {
        // Tab 0's tree; MatchRecursive finds members under their teams, and the label must match
        // exactly one entry.
        auto* tree = On<QTreeWidget>(0, 1075);
        ASSERT_NE(tree, nullptr);
        const QList<QTreeWidgetItem*> found =
            tree->findItems(QString::fromLatin1(label), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << label;
        tree->setCurrentItem(found.front());
    }
    // Shows Red Cell's default plan with its first step of that name selected.
    void SelectStep(const char* name) const {
        // Index 1 of the plan combo 1043 is the default plan; the first step whose text starts
        // with the name is selected.
        SelectTreeItem("Red Cell");
        ChooseCombo(0, 1043, 1);
        auto* steps = On<QListWidget>(0, 1035);
        ASSERT_NE(steps, nullptr);
        const QList<QListWidgetItem*> found =
            steps->findItems(QString::fromLatin1(name), Qt::MatchStartsWith);
        ASSERT_FALSE(found.isEmpty()) << name;
        steps->clearSelection();
        steps->setCurrentItem(found.front());
    }
    void ChooseCombo(int tab, int32_t id, int index) const {
        if (auto* combo = On<QComboBox>(tab, id)) {
            combo->setCurrentIndex(index);
            // setCurrentIndex alone does not emit activated, so it is emitted here as a user's
            // choice would emit it, reaching handlers connected to that signal.
            emit combo->activated(index);
        }
    }

    // Clicks the control and checks the dialog it opens.
    void ExpectDialogFits(const QWidget& parent, int32_t button, const std::string& where) const {
        // The button must exist and be enabled; its click runs inside VisitModalDialog so the
        // dialog's modal loop runs while the check measures it.
        auto* control = FindControl<QAbstractButton>(&parent, button);
        ASSERT_NE(control, nullptr) << where << ": no c" << button;
        ASSERT_TRUE(control->isEnabled()) << where << ": c" << button << " is greyed";
        const bool opened = VisitModalDialog([control] { control->click(); },
                                             [&where](QDialog& dialog) { ExpectControlsFit(dialog, where); });
        EXPECT_TRUE(opened) << where << ": no dialog opened";
    }

    // Declared before world, so capture is in place while the world is built and lasts until after
    // it is destroyed.
    qvtest::LogCapture log;
    CommandsWorld world;
};

// The Character page's team "Red Cell" with one step of every kind a character plan takes
// appended to its default plan.
void AddEveryCharacterStep(MissionDetails& details) {
    // Only the first team named Red Cell gets steps; null entries are skipped, and reaching the
    // end of the list means there is no such team.
    for (const auto& team : details.mTeams) {
        if (team == nullptr || team->mName != "Red Cell")
            continue;
        // Every step type but the two skipped, i.e. Count - 2 steps, each appended (-1) to plan 1.
        for (int32_t type = 0; type < MEPlanStepType::Count; ++type) {
            if (type != MEPlanStepType::VehiclePatrolPath && type != MEPlanStepType::ChangeSpeed)
                team->GetPlan(1)->InsertStep(NewPlanStep(type), -1);
        }
        return;
    }
    ADD_FAILURE() << "no team Red Cell";
}

TEST_F(ControlsFit, EveryPageInEveryStateShowsItsControlsWhole) {
    AddEveryCharacterStep(*Widget().GetMissionDetails());
    // A page state: its tab, the name used in traces, and the action that reaches it; none means
    // the page as it opens.
    struct State {
        int tab;
        const char* name;
        std::function<void()> enter;
    };
    // The order matters: selections on a tab persist, so the truck's patrol path (list 1083) is
    // reached with the truck already selected.
    const std::vector<State> states = {
        {0, "as opened", {}},
        {0, "a team root", [this] { SelectTreeItem("Terrorist Teams"); }},
        {0, "a team's last plan", [this] { SelectTreeItem("Red Cell"); }},
        {0, "a team's start locations", [this] { ChooseCombo(0, 1043, 0); }},
        {0, "a character", [this] { SelectTreeItem("Olga"); }},
        {1, "as opened", {}},
        {1, "the truck", [this] { SelectRow(1, 1097, 0); }},
        {1, "the truck's patrol path", [this] { SelectRow(1, 1083, 0); }},
        {1, "the truck's speed change", [this] { SelectRow(1, 1083, 1); }},
        {2, "as opened", {}},
        {2, "a landmark", [this] { SelectRow(2, 1101, 0); }},
        {3, "as opened", {}},
        {3, "an objective", [this] { SelectRow(3, 1125, 0); }},
        {4, "as opened", {}},
        {4, "a touchplate", [this] { SelectRow(4, 1160, 1); }},
        {5, "as opened", {}},
        {5, "a sound emitter", [this] { SelectRow(5, 1360, 0); }},
        {6, "as opened", {}},
        {6, "the insertion zones", [this] { On<QAbstractButton>(6, 1139)->click(); }},
        {6, "an insertion zone", [this] { SelectRow(6, 1145, 0); }},
        {6, "the extraction zone", [this] { On<QAbstractButton>(6, 1140)->click(); }},
        {7, "as opened", {}},
        {7, "the spawn points", [this] { On<QAbstractButton>(7, 1112)->click(); }},
        {7, "the base pairs", [this] { On<QAbstractButton>(7, 1113)->click(); }},
        {7, "a base pair", [this] { SelectRow(7, 1115, 0); }},
        {8, "as opened", {}},
        {8, "a room", [this] { SelectRow(8, 1151, 0); }},
    };
    for (const State& state : states) {
        const std::string where = "tab " + std::to_string(state.tab) + ", " + state.name;
        SCOPED_TRACE(where);
        // The tab is shown before entering the state so the action works on a current, laid-out
        // page.
        ShowPage(state.tab);
        if (state.enter)
            state.enter();
        // The whole window is measured, not just the page, so an overlap with the surrounding
        // window also fails.
        ExpectControlsFit(world.window, where);
    }

    // Every plan-step pane: Red Cell's default plan holds a step of every kind.
    ShowPage(0);
    SelectTreeItem("Red Cell");
    ChooseCombo(0, 1043, 1);
    auto* steps = On<QListWidget>(0, 1035);
    ASSERT_NE(steps, nullptr);
    // At least the Count - 2 steps AddEveryCharacterStep appended.
    ASSERT_GE(steps->count(), MEPlanStepType::Count - 2);
    for (int row = 0; row < steps->count(); ++row) {
        const std::string where = "the step " + steps->item(row)->text().toStdString();
        SCOPED_TRACE(where);
        SelectRow(0, 1035, row);
        ExpectControlsFit(world.window, where);
    }
}

// The tree stays where it is whatever the selection shows below it: a pane that shows up must not
// move the entries under the mouse.
TEST_F(ControlsFit, TheCharacterTreeKeepsItsHeightWhateverIsSelected) {
    AddEveryCharacterStep(*Widget().GetMissionDetails());
    ShowPage(0);
    auto* tree = On<QTreeWidget>(0, 1075);
    ASSERT_NE(tree, nullptr);
    SelectTreeItem("Hostage Teams");
    SettleLayouts();
    // The tree's height with a team root selected is the baseline every later selection must keep.
    const int height = tree->height();
    // Six entries at least: two roots, a team and its members can be seen at once.
    const int row = tree->visualItemRect(tree->topLevelItem(0)).height();
    ASSERT_GT(row, 0);
    EXPECT_GE(tree->viewport()->height(), 6 * row);

    std::vector<std::pair<std::string, std::function<void()>>> selections = {
        {"a team", [this] { SelectTreeItem("Red Cell"); }},
        {"a character", [this] { SelectTreeItem("Ivan"); }},
        {"a hostage", [this] { SelectTreeItem("Mr. Gray"); }},
        {"the default plan", [this] { ChooseCombo(0, 1043, 1); }},
    };
    // The same step types AddEveryCharacterStep added, each selected by its name.
    for (int type = 0; type < MEPlanStepType::Count; ++type) {
        if (type != MEPlanStepType::VehiclePatrolPath && type != MEPlanStepType::ChangeSpeed) {
            const char* name = PlanStepTypeNames[type];
            selections.emplace_back(name, [this, name] { SelectStep(name); });
        }
    }
    for (const auto& [what, select] : selections) {
        SCOPED_TRACE(what);
        select();
        // Layouts settle before measuring, otherwise a pane just shown might not have resized the
        // tree yet.
        SettleLayouts();
        EXPECT_EQ(tree->height(), height);
    }
}

TEST_F(ControlsFit, EveryPageOfGeneralPropertiesShowsItsControlsWhole) {
    const bool opened = VisitModalDialog([this] { world.Action(C::GeneralProperties)->trigger(); },
                                         [](QDialog& sheet) {
                                             // Each tab of the sheet is made current in turn and
                                             // checked under its tab text.
                                             auto* tabs = sheet.findChild<QTabWidget*>();
                                             ASSERT_NE(tabs, nullptr);
                                             for (int i = 0; i < tabs->count(); ++i) {
                                                 tabs->setCurrentIndex(i);
                                                 ExpectControlsFit(sheet, tabs->tabText(i).toStdString());
                                             }
                                         });
    // True only if a modal dialog actually opened.
    EXPECT_TRUE(opened);
}

TEST_F(ControlsFit, EveryDialogShowsItsControlsWhole) {
    AddEveryCharacterStep(*Widget().GetMissionDetails());
    struct Case {
        const char* dialog;
        int tab;
        std::function<void()> before;
        int32_t button;
    };
    // Cases on one tab run in order over the state the previous ones left.
    const std::vector<Case> cases = {
        {"New Team", 0, [this] { SelectTreeItem("Terrorist Teams"); }, 1029},
        {"New Character", 0, [this] { SelectTreeItem("Red Cell"); }, 1029},
        {"General Team Properties", 0, [this] { SelectTreeItem("Red Cell"); }, 1034},
        {"General Character Properties", 0, [this] { SelectTreeItem("Olga"); }, 1034},
        {"New Plan Step", 0, [this] { ChooseCombo(0, 1043, 1); }, 1038},
        {"New Start Delay", 0, [this] { SelectStep("Radio Check-in"); }, 1380},
        {"Edit Animation", 0, [this] { SelectStep("Play Animation"); }, 1406},
        {"New Vehicle", 1, {}, 1076},
        {"General Vehicle Properties", 1, [this] { SelectRow(1, 1097, 0); }, 1081},
        {"Vehicle's New Plan Step", 1, [this] { SelectRow(1, 1097, 0); }, 1105},
        {"Mission Objective Dependants", 3, [this] { SelectRow(3, 1125, 0); }, 1387},
        {"Trigger Selections of humans", 4, [this] { SelectRow(4, 1160, 0); }, 1174},
        {"Trigger Selections of objects", 4, [this] { SelectRow(4, 1160, 0); }, 1175},
        {"Edit Sound Properties", 5, [this] { SelectRow(5, 1360, 0); }, 1366},
        {"Description of a base", 7,
         [this] {
             // The base pairs (1113) are shown first, as the states above do, so list 1115 is
             // there to select from.
             On<QAbstractButton>(7, 1113)->click();
             SelectRow(7, 1115, 0);
         },
         1416},
        {"Description of a side", 7, {}, 1415},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        ShowPage(c.tab);
        if (c.before)
            c.before();
        // Each case's before action runs after its tab is shown.
        ExpectDialogFits(Page(c.tab), c.button, c.dialog);
    }

    // The trigger plans' dialogs: "New Trigger Plan" from the plan list, then its triggers.
    ShowPage(0);
    SelectTreeItem("Red Cell");
    auto* plans = On<QComboBox>(0, 1043);
    ASSERT_NE(plans, nullptr);
    // OK on the first goes on to the new plan's triggers.
    const int visited =
        VisitModalDialogs([&] { ChooseCombo(0, 1043, plans->count() - 1); },
                          {[](QDialog& dialog) {
                               ExpectControlsFit(dialog, "New Trigger Plan");
                               FindControl<QAbstractButton>(&dialog, 1)->click();
                           },
                           [](QDialog& dialog) { ExpectControlsFit(dialog, "Edit Trigger Plan"); }});
    EXPECT_EQ(visited, 2);

    // The main window's own dialogs.
    EXPECT_TRUE(VisitModalDialog([this] { world.Action(C::About)->trigger(); },
                                 [](QDialog& dialog) { ExpectControlsFit(dialog, "About"); }));
    // Two entries so the error list has texts to measure.
    StringList errors;
    errors.Append("EASY: Team \"Red Cell\" has no members");
    errors.Append("EASY: Landmark \"landmark0\" is outside every room of the map");
    EXPECT_TRUE(VisitModalDialog([&] { ShowErrorListDialog(&world.window, errors); },
                                 [](QDialog& dialog) { ExpectControlsFit(dialog, "Error Messages"); }));
    String name;
    EXPECT_TRUE(VisitModalDialog([&] { ShowNewMissionDialog(&world.window, name); },
                                 [](QDialog& dialog) { ExpectControlsFit(dialog, "New Mission"); }));
    int32_t state = 0;
    EXPECT_TRUE(VisitModalDialog([&] { DoorPropertiesDialog::Run(state, &world.window); },
                                 [](QDialog& dialog) { ExpectControlsFit(dialog, "Edit Door Properties"); }));
}

// The check itself, on windows made here: it passes a window whose controls fit, and fails one
// that cuts a text off and one in which it found nothing to measure.
TEST(ControlFitCheck, PassesOnlyAWindowWhoseMeasuredControlsFit) {
    // Makes sure a widget application exists before widgets are made.
    WidgetTestApplication();
    const auto window = [](const char* title) {
        auto made = std::make_unique<QWidget>();
        made->setWindowTitle(QString::fromLatin1(title));
        made->resize(300, 200);
        return made;
    };
    // Named c1001 so the check finds it as a control; an invalid size takes the label's size hint,
    // a valid one is used as given.
    const auto label = [](QWidget& parent, const char* text, QSize size) {
        auto* made = new QLabel(QString::fromLatin1(text), &parent);
        made->setObjectName("c1001");
        made->setGeometry(QRect(QPoint(10, 10), size.isValid() ? size : made->sizeHint()));
    };

    const auto fits = window("fits");
    label(*fits, "Team name:", QSize());
    fits->show();
    // Sized to its hint, the label fits and no failure is recorded.
    ExpectControlsFit(*fits, "fits");

    const auto cut = window("cut");
    label(*cut, "Team name:", QSize(20, 20));
    cut->show();
    // The label is 20x20, too small for its text; EXPECT_NONFATAL_FAILURE passes only if the check
    // fails with a message containing this text.
    EXPECT_NONFATAL_FAILURE(ExpectControlsFit(*cut, "cut"), "c1001 \"Team name:\": 20x20, needs");

    // Controls without a text of their own show nothing to measure.
    const auto empty = window("empty");
    (new QListWidget(empty.get()))->setGeometry(10, 10, 100, 100);
    empty->show();
    EXPECT_NONFATAL_FAILURE(ExpectControlsFit(*empty, "empty"), "no control with a text to measure");

    // A window not yet shown has nothing shown to measure.
    const auto hidden = window("hidden");
    // The label is made but the window is never shown.
    label(*hidden, "Team name:", QSize());
    EXPECT_NONFATAL_FAILURE(ExpectControlsFit(*hidden, "hidden"), "no control with a text to measure");
}

} // namespace controls_fit_test
