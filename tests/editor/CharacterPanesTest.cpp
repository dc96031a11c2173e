/*
 * Tests that each plan-step pane on the character page shows a step's stored parameter and writes
 * control changes back into that step. The fixture's Show builds a step by type, runs an optional
 * setter on it, appends it to Alpha's plan 1, and then selects Alpha, that plan and the last step
 * row. Because the setter runs before the step is selected, the pane reads the set values when it
 * opens. Tests find controls by numeric id, change them, and then read the step's fields directly.
 */
#include "tests/editor/CharacterPageFixture.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "editor/PlanStepDialogs.h"

namespace {

// Selects the step as the user does, after putting it last in Alpha's default plan.
class CharacterPanesTest : public CharacterPageTest {
protected:
    // Step is only a static_cast target, so the caller must pass a type whose NewPlanStep object
    // really is a Step; the parameter-free kinds are shown through the base MEPlanStep.
    template <class Step>
    Step* Show(int32_t type, const std::function<void(Step&)>& set = {}) {
        auto* step = static_cast<Step*>(NewPlanStep(type));
        if (set)
            set(*step);
        // Position -1 appends, which is why the step list's last row, count() - 1, is the new step
        // even after earlier tests have added steps.
        alpha->GetPlan(1)->InsertStep(step, -1);
        Select(Item("Alpha"));
        ChoosePlan(1);
        ChooseStep(C<QListWidget>(1035)->count() - 1);
        // This confirms that the page's selection landed on this exact object, so later field
        // reads go through the same step the pane edits.
        EXPECT_EQ(page.GetCurrentPlanStep(), step);
        return step;
    }
    QComboBox* Combo(int32_t id) const { return C<QComboBox>(id); }
    QListWidget* List(int32_t id) const { return C<QListWidget>(id); }
    // Returns an empty string when nothing is selected, so a missing selection fails the
    // comparison instead of dereferencing an empty list.
    static QString SelectedText(const QListWidget* list) {
        const QList<QListWidgetItem*> selected = list->selectedItems();
        return selected.isEmpty() ? QString() : selected.front()->text();
    }
    static void Pick(QListWidget* list, const char* text) {
        const QList<QListWidgetItem*> found = list->findItems(QString::fromLatin1(text), Qt::MatchExactly);
        // ASSERT in a void helper returns only from Pick, so the calling test goes on after a
        // missing or duplicated name.
        ASSERT_EQ(found.size(), 1) << text;
        // Clearing first leaves the found item as the only selection, as a single user click
        // would.
        list->clearSelection();
        list->setCurrentItem(found.front());
    }
};

// Every kind of step with a pane: what the pane shows of a stored value, and what a choice in
// its controls stores. The kinds without parameters show no pane.
TEST_F(CharacterPanesTest, EveryPaneShowsAndStoresItsParameter) {
    // set prepares the stored value before the pane opens; check runs with the pane visible and
    // drives its controls.
    struct Case {
        int32_t type;
        std::function<void(MEPlanStep&)> set;
        std::function<void(MEPlanStep&)> check;
    };
    using namespace MEPlanStepType;
    const Case cases[] = {
        {GuardSpot,
         [](MEPlanStep& s) {
             static_cast<MEGuardSpotPlanStep&>(s).mDuration = 30;
             static_cast<MEGuardSpotPlanStep&>(s).mCrouch = true;
         },
         [this](MEPlanStep& s) {
             auto& step = static_cast<MEGuardSpotPlanStep&>(s);
             auto* edit = C<QLineEdit>(1068);
             EXPECT_EQ(edit->text(), "30");
             EXPECT_TRUE(C<QCheckBox>(1425)->isChecked());
             // Selecting all before typing replaces "30" key by key, so the step holds 45 only if
             // the pane stores on each edit.
             edit->selectAll();
             QTest::keyClicks(edit, "45");
             EXPECT_EQ(step.mDuration, 45);
             // setText also stores, and an unparsable text becomes 0.
             edit->setText("abc");
             EXPECT_EQ(step.mDuration, 0) << "a text that is no number is 0";
             C<QCheckBox>(1425)->click();
             EXPECT_FALSE(step.mCrouch);
         }},
        {PatrolPath,
         {},
         [this](MEPlanStep&) {
             // Without a map there is no selected point: "No Action", and no other action sticks.
             EXPECT_EQ(List(1377)->count(), 9);
             EXPECT_EQ(SelectedText(List(1377)), "No Action");
             Pick(List(1377), "Sniper");
             EXPECT_EQ(SelectedText(List(1377)), "No Action");
         }},
        {ChangeROE,
         [](MEPlanStep& s) {
             static_cast<MEChangeROEPlanStep&>(s).mMode = 5;
             static_cast<MEChangeROEPlanStep&>(s).mSpeed = 2;
         },
         [this](MEPlanStep& s) {
             auto& step = static_cast<MEChangeROEPlanStep&>(s);
             EXPECT_EQ(Combo(1063)->currentText(), "Defend");
             EXPECT_EQ(Combo(1064)->currentText(), "Blitz");
             // Terrorist modes sit four above their row: stored mode 5 shows row 1 "Defend", and
             // choosing row 3 stores 7. Speed is stored as the row itself, so 2 is "Blitz" and row
             // 0 stores 0.
             Choose(Combo(1063), 3);
             Choose(Combo(1064), 0);
             EXPECT_EQ(step.mMode, 7);
             EXPECT_EQ(step.mSpeed, 0);
         }},
        {ManipulateObject, [](MEPlanStep& s) { static_cast<MENamedPlanStep&>(s).SetValue("bomb"); },
         [this](MEPlanStep& s) {
             EXPECT_EQ(Texts(Combo(1074)), (QStringList{"NONE", "Bomb"}));
             // The stored "bomb" selects "Bomb" because the match ignores case.
             EXPECT_EQ(Combo(1074)->currentText(), "Bomb") << "case aside";
             Choose(Combo(1074), 0);
             EXPECT_EQ(Str(static_cast<MENamedPlanStep&>(s).mValue), "NONE");
         }},
        {SearchAndDestroy, [](MEPlanStep& s) { static_cast<MENamedPlanStep&>(s).SetValue("Hank"); },
         [this](MEPlanStep& s) {
             EXPECT_EQ(Texts(Combo(1073)), (QStringList{"Tango1", "Tango2", "Hank"}));
             EXPECT_EQ(Combo(1073)->currentText(), "Hank");
             Choose(Combo(1073), 1);
             EXPECT_EQ(Str(static_cast<MENamedPlanStep&>(s).mValue), "Tango2");
         }},
        {BeginToken, [](MEPlanStep& s) { static_cast<METokenPlanStep&>(s).mLoop = 1; },
         [this](MEPlanStep& s) {
             EXPECT_EQ(Texts(Combo(1179)), (QStringList{"Track", "Loop"}));
             EXPECT_EQ(Combo(1179)->currentIndex(), 1);
             Choose(Combo(1179), 0);
             EXPECT_EQ(static_cast<METokenPlanStep&>(s).mLoop, 0);
         }},
        {BeginEscortHostage, [](MEPlanStep& s) { static_cast<MENamedPlanStep&>(s).SetValue("Hank"); },
         [this](MEPlanStep& s) {
             EXPECT_EQ(Texts(List(1379)), (QStringList{"Hank"})) << "hostages only";
             EXPECT_EQ(SelectedText(List(1379)), "Hank");
             // The value is reset first so that the following check proves Pick stored "Hank",
             // rather than it surviving from the setter.
             static_cast<MENamedPlanStep&>(s).SetValue("[None]");
             Pick(List(1379), "Hank");
             EXPECT_EQ(Str(static_cast<MENamedPlanStep&>(s).mValue), "Hank");
         }},
        {ActivateTeam, [](MEPlanStep& s) { static_cast<MENamedPlanStep&>(s).SetValue("civilians"); },
         [this](MEPlanStep& s) {
             EXPECT_EQ(Texts(List(1384)), (QStringList{"Alpha", "Civilians"})) << "sorted";
             EXPECT_EQ(SelectedText(List(1384)), "Civilians");
             Pick(List(1384), "Alpha");
             EXPECT_EQ(Str(static_cast<MENamedPlanStep&>(s).mValue), "Alpha");
         }},
        {RadioCheckIn,
         [](MEPlanStep& s) {
             auto& step = static_cast<MERadioCheckInPlanStep&>(s);
             step.mDelays.Append(1.5f);
             step.mDelays.Append(3.0f);
             step.mDelays.Append(4.25f);
             step.mInterval = 20.0f;
         },
         [this](MEPlanStep& s) {
             auto& step = static_cast<MERadioCheckInPlanStep&>(s);
             // Delays are listed with two decimals in stored order.
             EXPECT_EQ(Texts(List(1382)), (QStringList{"1.50", "3.00", "4.25"}));
             EXPECT_EQ(C<QLineEdit>(1383)->text(), "20.00");
             C<QLineEdit>(1383)->setText("7.25");
             EXPECT_FLOAT_EQ(step.mInterval, 7.25f);
             C<QLineEdit>(1383)->setText("-3");
             EXPECT_FLOAT_EQ(step.mInterval, -3.0f) << "accepted here; validation reports it";
             // Delete Delay without a selection changes nothing; with one, the later ones move down.
             Click(1381);
             EXPECT_EQ(step.mDelays.Count(), 3);
             // Removing row 1 (3.00) leaves 1.5 and 4.25 at indices 0 and 1.
             Pick(List(1382), "3.00");
             Click(1381);
             ASSERT_EQ(step.mDelays.Count(), 2);
             EXPECT_FLOAT_EQ(step.mDelays[0], 1.5f);
             EXPECT_FLOAT_EQ(step.mDelays[1], 4.25f);
             EXPECT_EQ(Texts(List(1382)), (QStringList{"1.50", "4.25"}));
             // The handler is registered before the click because the dialog is modal and would
             // otherwise block the test; the new delay is appended at the end.
             WhenOpen(NewStartDelayDialog::kTemplate, [](QDialog* d) {
                 EXPECT_EQ(FindControl<QLineEdit>(d, 1378)->text(), "0");
                 Type(d, 1378, "9.5");
                 Ok(d);
             });
             Click(1380);
             ASSERT_EQ(step.mDelays.Count(), 3);
             EXPECT_FLOAT_EQ(step.mDelays[2], 9.5f);
             EXPECT_EQ(Texts(List(1382)), (QStringList{"1.50", "4.25", "9.50"}));
         }},
        {TargetActor, [](MEPlanStep& s) { static_cast<MENamedPlanStep&>(s).SetValue("Truck"); },
         [this](MEPlanStep& s) {
             EXPECT_EQ(Texts(Combo(1402)), (QStringList{"Tango1", "Tango2", "Hank", "Truck"}));
             EXPECT_EQ(Combo(1402)->currentText(), "Truck");
             Choose(Combo(1402), 0);
             EXPECT_EQ(Str(static_cast<MENamedPlanStep&>(s).mValue), "Tango1");
         }},
        {AddZone, [](MEPlanStep& s) { static_cast<MENamedPlanStep&>(s).SetValue("2"); },
         [this](MEPlanStep& s) {
             EXPECT_EQ(Texts(Combo(1403)), (QStringList{"1", "2"}));
             EXPECT_EQ(Combo(1403)->currentText(), "2");
             Choose(Combo(1403), 0);
             EXPECT_EQ(Str(static_cast<MENamedPlanStep&>(s).mValue), "1");
         }},
        {PlayAnimation, [](MEPlanStep& s) { static_cast<MEPlayAnimationPlanStep&>(s).mAnimation = 3; },
         [this](MEPlanStep& s) {
             EXPECT_EQ(C<QLineEdit>(1407)->text(), "ReactBackHitToHeadKneeling");
             WhenOpen(EditAnimationDialog::kTemplate, [](QDialog* d) {
                 auto* list = FindControl<QListWidget>(d, 1409);
                 EXPECT_EQ(list->count(), 11);
                 // The dialog opens on the step's current animation, row 3.
                 EXPECT_EQ(list->currentRow(), 3);
                 list->setCurrentRow(5);
                 EXPECT_EQ(FindControl<QPlainTextEdit>(d, 1408)->toPlainText(),
                           "Nudging body w/foot (to make sure it's dead), upright terrorist.");
                 Cancel(d);
             });
             Click(1406);
             // Changing the row and then cancelling must leave the stored index at 3.
             EXPECT_EQ(static_cast<MEPlayAnimationPlanStep&>(s).mAnimation, 3) << "Cancel changes nothing";
             WhenOpen(EditAnimationDialog::kTemplate, [](QDialog* d) {
                 FindControl<QListWidget>(d, 1409)->setCurrentRow(7);
                 Ok(d);
             });
             Click(1406);
             EXPECT_EQ(static_cast<MEPlayAnimationPlanStep&>(s).mAnimation, 7);
             EXPECT_EQ(C<QLineEdit>(1407)->text(), "TerroristHandGesture1");
         }},
        {PlaySound, [](MEPlanStep& s) { static_cast<MEPlaySoundPlanStep&>(s).mCue = 10; },
         [this](MEPlanStep& s) {
             // Cue 10 names "HostageScream1", and row 64 is the last of the 65 entries.
             EXPECT_EQ(Combo(1405)->count(), 65);
             EXPECT_EQ(Combo(1405)->currentText(), "HostageScream1");
             Choose(Combo(1405), 64);
             EXPECT_EQ(static_cast<MEPlaySoundPlanStep&>(s).mCue, 64);
             EXPECT_EQ(Combo(1405)->itemText(64), "ThisIsIt");
         }},
        {KillSelf, [](MEPlanStep& s) { static_cast<MEKillSelfPlanStep&>(s).mDeathType = 5; },
         [this](MEPlanStep& s) {
             EXPECT_EQ(Combo(1419)->count(), 12);
             EXPECT_EQ(Combo(1419)->currentText(), "BulletToChestBack");
             Choose(Combo(1419), 11);
             EXPECT_EQ(static_cast<MEKillSelfPlanStep&>(s).mDeathType, 11);
         }},
    };
    // All cases add to the same plan, and each Show selects its own newest step, so earlier steps
    // do not disturb later cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(PlanStepTypeNames[c.type]);
        MEPlanStep* step = Show<MEPlanStep>(c.type, c.set);
        // The current pane index equals the step's type number.
        ASSERT_EQ(page.GetPanes().GetCurrentPane(), c.type);
        QWidget* pane = page.GetPanes().PaneWidget(c.type);
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->isVisible());
        c.check(*step);
    }

    // The kinds without parameters hide the pane shown before.
    for (int32_t type : {EndToken, EndEscortHostage, UseRadio, EngageHostageOn, EngageHostageOff,
                         DetonateCharge, Surrender, ClearZones, PatrolZones}) {
        SCOPED_TRACE(PlanStepTypeNames[type]);
        // A KillSelf step is shown first, so a pane is visible and its hiding can be observed for
        // each parameter-free kind.
        Show<MEPlanStep>(KillSelf);
        QWidget* before = page.GetPanes().PaneWidget(KillSelf);
        Show<MEPlanStep>(type);
        // -1 is the current-pane value when no pane applies.
        EXPECT_EQ(page.GetPanes().GetCurrentPane(), -1);
        EXPECT_FALSE(before->isVisible());
    }
}

TEST_F(CharacterPanesTest, ANameNoLongerListedIsShownAsTheFallback) {
    struct Case {
        int32_t type;
        const char* stale;
        const char* shown;
    };
    const Case cases[] = {
        {MEPlanStepType::ManipulateObject, "Vault", "NONE"},
        {MEPlanStepType::SearchAndDestroy, "Ghost", "NONE"},
        {MEPlanStepType::TargetActor, "Ghost", "[None]"},
        {MEPlanStepType::AddZone, "9", ""},
        {MEPlanStepType::ActivateTeam, "Bravo", "[None]"},
        // A team deleted or renamed is not stood in for by one whose name it begins.
        {MEPlanStepType::ActivateTeam, "Alph", "[None]"},
        {MEPlanStepType::ActivateTeam, "", "[None]"},
        // The hostage's name stays as it is.
        {MEPlanStepType::BeginEscortHostage, "Ghost", "Ghost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(PlanStepTypeNames[c.type]) + " " + c.stale);
        // c is captured by reference; it stays alive because Show calls the setter before
        // returning.
        auto* step = Show<MENamedPlanStep>(c.type, [&c](MENamedPlanStep& s) { s.SetValue(c.stale); });
        // Showing the step rewrites the stale value in the step itself, not only in the control: a
        // missing team becomes "[None]", a missing zone becomes empty.
        EXPECT_EQ(Str(step->mValue), c.shown);
    }
    // "Alpha2" does not show for "Alpha" once Alpha is gone.
    METeamMissionData* alpha2 = details.AddTeam("Terrorist Teams", "Alpha2");
    auto* step =
        Show<MENamedPlanStep>(MEPlanStepType::ActivateTeam, [](MENamedPlanStep& s) { s.SetValue("Alpha"); });
    EXPECT_EQ(Str(step->mValue), "Alpha");
    EXPECT_EQ(SelectedText(List(1384)), "Alpha");
    // The rename alone changes nothing in the step; OnRefreshPane re-reads the team names, finds
    // no "Alpha", stores "[None]" and leaves no row selected.
    alpha->mName = "Renamed";
    page.OnRefreshPane();
    EXPECT_EQ(Str(step->mValue), "[None]");
    EXPECT_TRUE(SelectedText(List(1384)).isEmpty());
    (void)alpha2;
}

TEST_F(CharacterPanesTest, ChangeRoeOffersAHostageTeamTwoStatesAndATerroristTeamFour) {
    Show<MEChangeROEPlanStep>(MEPlanStepType::ChangeROE);
    // A terrorist team offers four modes and every team offers three speeds.
    EXPECT_EQ(Texts(Combo(1063)), (QStringList{"Investigate", "Defend", "Advance", "TerroristEscort"}));
    EXPECT_EQ(Texts(Combo(1064)), (QStringList{"Cautious", "Normal", "Blitz"}));

    // The step is built by hand because Show only adds to Alpha; this one goes to the hostage
    // team.
    auto* step = static_cast<MEChangeROEPlanStep*>(NewPlanStep(MEPlanStepType::ChangeROE));
    // Hostage modes start at 8, so mode 9 shows row 1, "HostageCaptive", and choosing row 0 stores
    // 8.
    step->mMode = 9;
    civilians->GetPlan(1)->InsertStep(step, -1);
    Select(Item("Civilians"));
    ChoosePlan(1);
    ChooseStep(0);
    EXPECT_EQ(Texts(Combo(1063)), (QStringList{"Hostage", "HostageCaptive"}));
    EXPECT_EQ(Combo(1063)->currentIndex(), 1);
    Choose(Combo(1063), 0);
    EXPECT_EQ(step->mMode, 8);
}

} // namespace
