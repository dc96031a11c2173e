/*
 * Drives the Character page through its fixture. The tests cover the team tree and its selection,
 * which controls each kind of item enables, New on roots, teams and characters, copying and
 * pasting teams with their plans, the plan combo and trigger plans, the trigger plan dialogs,
 * paired Begin and End steps, and the character and team property dialogs. Each test acts on the
 * page's widgets or dialogs and then checks both the model fields and the widgets.
 */
#include "tests/editor/CharacterPageFixture.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "editor/CharacterPageDialogs.h"
#include "editor/PlanStepDialogs.h"
#include "foundation/PathTable.h"
#include "mission/METrigger.h"

namespace {

TEST_F(CharacterPageTest, TheTreeHoldsTheTeamsUnderTheirRootsAndTheLastInsertedItemIsSelected) {
    // Two roots, with Hostage Teams first even though the terrorist team was added before the
    // hostage team.
    ASSERT_EQ(Tree()->topLevelItemCount(), 2);
    EXPECT_EQ(Root(0)->text(0), "Hostage Teams");
    EXPECT_EQ(Root(1)->text(0), "Terrorist Teams");
    ASSERT_EQ(Root(0)->childCount(), 1);
    EXPECT_EQ(Root(0)->child(0)->text(0), "Civilians");
    EXPECT_EQ(Root(0)->child(0)->child(0)->text(0), "Hank");
    ASSERT_EQ(Root(1)->childCount(), 1);
    EXPECT_EQ(Root(1)->child(0)->childCount(), 2);
    // Alpha's slot comes first, so Civilians' Hank was inserted last.
    EXPECT_EQ(Tree()->currentItem(), Item("Hank"));
    // The current team follows the selected item; for a character it is the character's team.
    EXPECT_EQ(page.GetCurrentTeam(), civilians);
    // 1034 opens the property dialogs and 1043 is the plan combo.
    EXPECT_TRUE(C(1034)->isEnabled());
    EXPECT_TRUE(C(1043)->isEnabled());

    // A root disables the plan controls and General Properties.
    Select(Root(1));
    EXPECT_FALSE(C(1034)->isEnabled());
    EXPECT_FALSE(C(1043)->isEnabled());
    EXPECT_FALSE(C(1035)->isEnabled());
    // A pane index of -1 means that no plan step pane is shown.
    EXPECT_EQ(page.GetPanes().GetCurrentPane(), -1);
}

TEST_F(CharacterPageTest, AnItemShowsItsTeamsPlansAndARootOrNothingShowsNoPlanAndNothingToActOn) {
    // Plan 2 is the trigger plan, because the combo lists Start Locations at 0 and Default Plan at
    // 1.
    alpha->AddTriggerPlan()->SetName("Ambush");
    alpha->GetPlan(2)->InsertStep(NewPlanStep(MEPlanStepType::Surrender), -1);
    struct Row {
        const char* name;
        QTreeWidgetItem* item; // none: nothing selected
        METeamMissionData* team;
        const char* plan; // the plan shown; "" for none
        int steps;
        bool triggerButtons;
    };
    // Each row comes after Alpha's trigger plan "Ambush" was shown, with its step and its Edit
    // and Delete buttons.
    const Row rows[] = {
        {"the hostage root", Root(0), nullptr, "", 0, false},
        {"the terrorist root", Root(1), nullptr, "", 0, false},
        {"nothing", nullptr, nullptr, "", 0, false},
        {"a team without trigger plans", Item("Civilians"), civilians, "Default Plan", 0, false},
        {"a team with a trigger plan", Item("Alpha"), alpha, "Ambush", 1, true},
        {"a hostage", Item("Hank"), civilians, "Default Plan", 0, false},
        {"a terrorist", Item("Tango2"), alpha, "Ambush", 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts from Alpha with its trigger plan, its one step and enabled trigger
        // buttons, so each row checks the change away from that state.
        Select(Item("Alpha"));
        ASSERT_TRUE(C(1039)->isEnabled());
        ASSERT_EQ(StepTexts().size(), 1);
        // For the "nothing" row the item is nullptr, which clears the current item.
        Tree()->setCurrentItem(row.item);
        const bool team = row.team != nullptr;
        EXPECT_EQ(page.GetCurrentTeam(), row.team);
        // Civilians has no trigger plan, so it shows Default Plan. Tango2's team Alpha shows its
        // last trigger plan, Ambush.
        EXPECT_EQ(C<QComboBox>(1043)->currentText(), row.plan);
        if (!team)
            EXPECT_EQ(C<QComboBox>(1043)->count(), 0);
        EXPECT_EQ(StepTexts().size(), row.steps);
        EXPECT_EQ(C(1039)->isEnabled(), row.triggerButtons);
        EXPECT_EQ(C(1040)->isEnabled(), row.triggerButtons);
        // With a team these controls are enabled; with a root or nothing selected they are all
        // disabled.
        for (const int32_t id : {1034, 1043, 1069, 1035, 1038})
            EXPECT_EQ(C(id)->isEnabled(), team) << id;
        if (!team)
            EXPECT_EQ(page.GetPanes().GetCurrentPane(), -1);
    }
}

TEST_F(CharacterPageTest, NewMakesATeamOnARootACharacterOnATeamAndNothingOnACharacter) {
    // On the hostage root, New (1029) asks for a team name in dialog 168 and makes a team of the
    // Hostage kind.
    Select(Root(0));
    // The answer is scheduled before the click, because the click opens the modal dialog.
    WhenOpen(168, [](QDialog* d) {
        Type(d, 1347, "Bus Riders");
        Ok(d);
    });
    Click(1029);
    METeamMissionData* riders = nullptr;
    // Deleted teams can leave null slots in mTeams, so each slot is checked before use.
    for (const auto& team : details.mTeams) {
        if (team && Str(team->mName) == "Bus Riders")
            riders = team.get();
    }
    ASSERT_NE(riders, nullptr);
    EXPECT_EQ(riders->mKind, METeamMissionData::Hostage);
    ASSERT_NE(Item("Bus Riders"), nullptr);
    EXPECT_EQ(Item("Bus Riders")->parent(), Root(0));
    EXPECT_EQ(Tree()->currentItem(), Item("Bus Riders"));
    EXPECT_EQ(page.GetCurrentTeam(), riders);

    // On a terrorist team: a terrorist of that team.
    Select(Item("Alpha"));
    // On a team, New asks for a character name in dialog 113 and adds a member of the team's kind.
    WhenOpen(113, [](QDialog* d) {
        Type(d, 1059, "Tango3");
        Ok(d);
    });
    Click(1029);
    // The new member is appended at index 2, after Tango1 and Tango2.
    ASSERT_EQ(alpha->mMembers.Count(), 3);
    EXPECT_EQ(Str(alpha->GetMember(2)->mName), "Tango3");
    EXPECT_EQ(alpha->GetMember(2)->mKind, MECharacterData::Terrorist);
    EXPECT_EQ(Item("Tango3")->parent(), Item("Alpha"));
    EXPECT_EQ(page.GetCurrentCharacter(), alpha->GetMember(2));

    // On a character the name is asked for, and nothing is added.
    int characters = 0;
    // Only non-null slots are counted, so the before and after numbers compare live characters.
    for (const auto& c : details.mCharacters)
        characters += c != nullptr;
    Select(Item("Hank"));
    bool asked = false;
    WhenOpen(113, [&asked](QDialog* d) {
        asked = true;
        Type(d, 1059, "Hank2");
        Ok(d);
    });
    Click(1029);
    // The dialog is still shown on a character, but its answer adds nothing to the mission or to
    // the tree.
    EXPECT_TRUE(asked);
    int after = 0;
    for (const auto& c : details.mCharacters)
        after += c != nullptr;
    EXPECT_EQ(after, characters);
    EXPECT_EQ(Item("Hank2"), nullptr);

    // Cancel adds nothing.
    Select(Root(1));
    // Cancelling the team name dialog on the terrorist root leaves Alpha as its only child.
    WhenOpen(168, [](QDialog* d) { Cancel(d); });
    Click(1029);
    EXPECT_EQ(Root(1)->childCount(), 1);
}

TEST_F(CharacterPageTest, CopyAndPasteCarryThePlansAndDeletingTheCopiedTeamEmptiesTheClipboard) {
    MEPlan* trigger = alpha->AddTriggerPlan();
    trigger->SetName("Ambush");
    // Its value of 3 is checked on the pasted copy below.
    trigger->mTriggers.push_back(std::make_unique<ThreatTrigger>(3));
    trigger->InsertStep(NewPlanStep(MEPlanStepType::Surrender), -1);
    auto* guard = static_cast<MEGuardSpotPlanStep*>(NewPlanStep(MEPlanStepType::GuardSpot));
    guard->mDuration = 12;
    // Plan 1 is the default plan, so the guard step goes there.
    alpha->GetPlan(1)->InsertStep(guard, -1);

    // Ctrl+V with nothing copied does nothing.
    page.OnHotKey(EditorPage::HotKey::Paste);
    EXPECT_EQ(Root(1)->childCount(), 1);

    // Copying while a character is selected puts the character's team on the clipboard.
    Select(Item("Tango2"));
    page.OnHotKey(EditorPage::HotKey::Copy);
    EXPECT_EQ(page.GetTeamClipboard(), alpha);
    // The paste appends the copy under the same root with the same name and makes it the current
    // team.
    page.OnHotKey(EditorPage::HotKey::Paste);
    ASSERT_EQ(Root(1)->childCount(), 2);
    QTreeWidgetItem* copyItem = Root(1)->child(1);
    EXPECT_EQ(copyItem->text(0), "Alpha");
    ASSERT_EQ(copyItem->childCount(), 2);
    EXPECT_EQ(copyItem->child(0)->text(0), "Tango1");
    EXPECT_EQ(copyItem->child(1)->text(0), "Tango2");
    METeamMissionData* copy = page.GetCurrentTeam();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, alpha);
    EXPECT_EQ(copy->mKind, METeamMissionData::Terrorist);
    // Three plans: start locations, the default plan and Ambush, with Ambush's trigger and steps
    // copied.
    ASSERT_EQ(copy->GetPlanCount(), 3);
    EXPECT_EQ(Str(copy->GetPlan(2)->mName), "Ambush");
    ASSERT_EQ(copy->GetPlan(2)->mTriggers.size(), 1u);
    EXPECT_EQ(copy->GetPlan(2)->mTriggers[0]->mValue, 3);
    ASSERT_EQ(copy->GetPlan(1)->mSteps.size(), 1u);
    EXPECT_NE(copy->GetPlan(1)->mSteps[0].get(), guard) << "the copy has steps of its own";
    EXPECT_EQ(static_cast<MEGuardSpotPlanStep*>(copy->GetPlan(1)->mSteps[0].get())->mDuration, 12);
    // The members are new characters, each pointing back at the copy.
    EXPECT_NE(copy->GetMember(0), tango1);
    EXPECT_EQ(copy->GetMember(0)->mTeam, copy);

    // Deleting the copied team empties the clipboard: a later paste does nothing.
    Select(Root(1)->child(0));
    // 1030 deletes the selected team, here the original Alpha, which is the team on the clipboard.
    Click(1030);
    EXPECT_EQ(page.GetTeamClipboard(), nullptr);
    ASSERT_EQ(Root(1)->childCount(), 1);
    // Tree items hold their team's pointer as a quintptr under Qt::UserRole, so the item left must
    // be the copy's.
    EXPECT_EQ(Root(1)->child(0)->data(0, Qt::UserRole).value<quintptr>(), reinterpret_cast<quintptr>(copy));
    EXPECT_EQ(Tree()->currentItem(), Root(1)->child(0)) << "the next sibling is selected";
    // The deleted team's slot stays in mTeams, set to null, and the first character's slot is
    // cleared too.
    EXPECT_EQ(details.mTeams[0], nullptr);
    EXPECT_EQ(details.GetCharacter(0), nullptr);
    page.OnHotKey(EditorPage::HotKey::Paste);
    EXPECT_EQ(Root(1)->childCount(), 1);
}

TEST_F(CharacterPageTest, ThePlanComboListsThePlansAndShowsTheLastTriggerPlan) {
    alpha->AddTriggerPlan()->SetName("Ambush");
    alpha->AddTriggerPlan()->SetName("Retreat");
    Select(Item("Alpha"));
    auto* combo = C<QComboBox>(1043);
    // After the plans comes a final "New Trigger Plan" entry. Selecting a team shows its last
    // trigger plan, index 3, and mCurrentPlan equals the combo index.
    EXPECT_EQ(Texts(combo),
              (QStringList{"Start Locations", "Default Plan", "Ambush", "Retreat", "New Trigger Plan"}));
    EXPECT_EQ(combo->currentIndex(), 3);
    EXPECT_EQ(alpha->mCurrentPlan, 3);
    EXPECT_TRUE(C(1039)->isEnabled());
    EXPECT_TRUE(C(1040)->isEnabled());

    // Start Locations: no step controls, the StartPlan pane over the default plan's rules.
    ChoosePlan(0);
    // Start Locations is index 0; it has no step list and no trigger buttons.
    EXPECT_FALSE(C(1035)->isEnabled());
    EXPECT_FALSE(C(1039)->isEnabled());
    EXPECT_EQ(page.GetPanes().GetCurrentPane(), PlanStepPaneTable::kStartPlanRow);
    auto* mode = C<QComboBox>(1177);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(Texts(mode), (QStringList{"Investigate", "Defend", "Advance", "TerroristEscort"}));
    // Index 2, Advance, is stored as mInitialMode 6, so the mode combo's index is not the stored
    // value. The speed index 2 is stored unchanged as mInitialSpeed 2.
    Choose(mode, 2);
    Choose(C<QComboBox>(1178), 2);
    EXPECT_EQ(alpha->GetPlan(1)->mInitialMode, 6);
    EXPECT_EQ(alpha->GetPlan(1)->mInitialSpeed, 2);

    // Deleting the last trigger plan leaves "Retreat", then "Default Plan", selected.
    ChoosePlan(3);
    // Deleting the shown trigger plan (1040) makes the entry before it current, here Ambush at
    // index 2.
    Click(1040);
    EXPECT_EQ(Texts(combo), (QStringList{"Start Locations", "Default Plan", "Ambush", "New Trigger Plan"}));
    EXPECT_EQ(combo->currentIndex(), 2);
    Click(1040);
    EXPECT_EQ(combo->currentIndex(), 1);
    // The Default Plan is not a trigger plan, so it cannot be deleted and shows no pane.
    EXPECT_FALSE(C(1040)->isEnabled());
    EXPECT_EQ(page.GetPanes().GetCurrentPane(), -1);
}

TEST_F(CharacterPageTest, NewTriggerPlanAddsThePlanAndShowsItOrRestoresThePlanBeforeWhenCancelled) {
    Select(Item("Alpha"));
    auto* combo = C<QComboBox>(1043);
    // Without trigger plans, Alpha shows the Default Plan at index 1.
    ASSERT_EQ(combo->currentIndex(), 1);

    // Cancelled: the default plan stays current and selected.
    WhenOpen(NewTriggerPlanDialog::kTemplate, [](QDialog* d) {
        EXPECT_EQ(FindControl<QLineEdit>(d, 1389)->text(), "Trigger 2");
        Cancel(d);
    });
    // Index 2 is the "New Trigger Plan" entry, so choosing it opens the dialog instead of showing
    // a plan.
    ChoosePlan(2);
    // Cancelling restores the previous plan in both the model and the combo.
    EXPECT_EQ(alpha->mCurrentPlan, 1);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(alpha->GetPlanCount(), 2);
    // A step added now goes into the default plan.
    WhenOpen(NewPlanStepDialog::kTemplate, [](QDialog* d) { Ok(d); });
    // OK on the step dialog takes its first selected kind, and the check shows the step landed in
    // plan 1.
    Click(1038);
    EXPECT_EQ(alpha->GetPlan(1)->mSteps.size(), 1u);

    // A name that the combo already holds keeps the dialog open.
    for (const char* taken : {"Default Plan", "Start Locations", "New Trigger Plan"}) {
        // Fixed entries count as taken names as well as plan names, so all three are refused.
        SCOPED_TRACE(taken);
        bool stayedOpen = false;
        WhenOpen(
            NewTriggerPlanDialog::kTemplate,
            [taken](QDialog* d) {
                Type(d, 1389, taken);
                Ok(d);
            },
            &stayedOpen);
        ChoosePlan(2);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(alpha->GetPlanCount(), 2);
    }

    // Made: the trigger plan is edited, then shown as the last plan.
    WhenOpen(NewTriggerPlanDialog::kTemplate, [](QDialog* d) {
        // The answer to the Edit dialog is scheduled inside this answer, after OK, because the
        // page opens that dialog next.
        Type(d, 1389, "Ambush");
        Ok(d);
        WhenOpen(EditTriggerPlanDialog::kTemplate, [](QDialog* edit) {
            EXPECT_EQ(FindControl<QLineEdit>(edit, 1401)->text(), "Ambush");
            // The one box checked here gives the plan its single trigger, checked below.
            FindControl<QCheckBox>(edit, EditTriggerPlanDialog::kDeadlyThreat)->setChecked(true);
            Ok(edit);
        });
    });
    ChoosePlan(2);
    ASSERT_EQ(alpha->GetPlanCount(), 3);
    EXPECT_TRUE(alpha->GetPlan(2)->mTriggerPlan);
    EXPECT_EQ(Str(alpha->GetPlan(2)->mName), "Ambush");
    ASSERT_EQ(alpha->GetPlan(2)->mTriggers.size(), 1u);
    // The new plan goes before the "New Trigger Plan" entry, which moves to index 3.
    EXPECT_EQ(Texts(combo), (QStringList{"Start Locations", "Default Plan", "Ambush", "New Trigger Plan"}));
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(alpha->mCurrentPlan, 2);

    // The same name again is refused.
    bool stayedOpen = false;
    WhenOpen(
        NewTriggerPlanDialog::kTemplate,
        [](QDialog* d) {
            Type(d, 1389, "Ambush");
            Ok(d);
        },
        &stayedOpen);
    // The "New Trigger Plan" entry is now at index 3.
    ChoosePlan(3);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(alpha->GetPlanCount(), 3);
    EXPECT_EQ(alpha->mCurrentPlan, 2);
}

TEST_F(CharacterPageTest, EditTriggerPlanRoundTripsItsBoxesAndNoBoxesLeavesNoTriggers) {
    MEPlan* plan = alpha->AddTriggerPlan();
    plan->SetName("Ambush");
    Select(Item("Alpha"));
    // Selecting Alpha shows its only trigger plan, at index 2.
    ASSERT_EQ(C<QComboBox>(1043)->currentIndex(), 2);

    // Every box, with a time, a zone and a sound category.
    WhenOpen(EditTriggerPlanDialog::kTemplate, [](QDialog* d) {
        // Nine boxes. The expected table below lists, in the same order, the kind and value of the
        // trigger each box stores.
        for (int32_t id : {1396, 1415, 1416, 1417, 1418, 1419, 1420, 1422, 1421})
            FindControl<QCheckBox>(d, id)->setChecked(true);
        Type(d, 1397, "12.5");
        // Zone index 1 shows zone "2" and is stored as value 2, the {4, 2} entry below.
        FindControl<QComboBox>(d, 1399)->setCurrentIndex(1);
        // Sound category index 6 shows "Footstep" and is stored as value 6, the {5, 6} entry.
        FindControl<QComboBox>(d, 1398)->setCurrentIndex(6);
        // The spin box sets mPriority, 1423 sets mRemoveSamePriorityTriggers, and 1401 sets the
        // name.
        FindControl<QSpinBox>(d, 1391)->setValue(7);
        FindControl<QCheckBox>(d, 1423)->setChecked(true);
        Type(d, 1401, "Flank");
        Ok(d);
    });
    Click(1039);
    EXPECT_EQ(Str(plan->mName), "Flank");
    EXPECT_EQ(plan->mPriority, 7);
    EXPECT_TRUE(plan->mRemoveSamePriorityTriggers);
    struct Expected {
        int32_t kind;
        int32_t value;
    };
    // {3, 0} is the Time trigger: its value is not checked, but its mSeconds must be 12.5.
    const Expected expected[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 0}, {4, 2}, {5, 6}};
    ASSERT_EQ(plan->mTriggers.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plan->mTriggers[i]->mKind, expected[i].kind);
        if (expected[i].kind != METrigger::Time)
            EXPECT_EQ(plan->mTriggers[i]->mValue, expected[i].value);
    }
    EXPECT_FLOAT_EQ(plan->mTriggers[6]->mSeconds, 12.5f);
    // Renaming the plan also renames its combo entry.
    EXPECT_EQ(C<QComboBox>(1043)->itemText(2), "Flank");

    // Opened again, the dialog shows what was stored; OK without a change keeps it.
    WhenOpen(EditTriggerPlanDialog::kTemplate, [](QDialog* d) {
        for (int32_t id : {1396, 1415, 1416, 1417, 1418, 1419, 1420, 1422, 1421})
            EXPECT_TRUE(FindControl<QCheckBox>(d, id)->isChecked()) << id;
        EXPECT_EQ(FindControl<QLineEdit>(d, 1397)->text(), "12.5");
        // The zone combo shows the zone name, "2", and not the stored value.
        EXPECT_EQ(FindControl<QComboBox>(d, 1399)->currentText(), "2");
        EXPECT_EQ(FindControl<QComboBox>(d, 1398)->currentText(), "Footstep");
        EXPECT_EQ(FindControl<QSpinBox>(d, 1391)->value(), 7);
        Ok(d);
    });
    Click(1039);
    EXPECT_EQ(plan->mTriggers.size(), std::size(expected));

    // Two boxes; then none, which leaves no triggers. Cancel changes nothing.
    WhenOpen(EditTriggerPlanDialog::kTemplate, [](QDialog* d) {
        // Eight of the nine boxes are cleared, leaving 1419, the sixth box, whose trigger was {2,
        // 4} above.
        for (int32_t id : {1396, 1415, 1416, 1417, 1418, 1420, 1422, 1421})
            FindControl<QCheckBox>(d, id)->setChecked(false);
        Ok(d);
    });
    Click(1039);
    ASSERT_EQ(plan->mTriggers.size(), 1u);
    EXPECT_EQ(plan->mTriggers[0]->mKind, METrigger::Threat);
    EXPECT_EQ(plan->mTriggers[0]->mValue, 4);
    // Cancel keeps the one trigger even though the box was cleared in the dialog.
    WhenOpen(EditTriggerPlanDialog::kTemplate, [](QDialog* d) {
        FindControl<QCheckBox>(d, 1419)->setChecked(false);
        Cancel(d);
    });
    Click(1039);
    EXPECT_EQ(plan->mTriggers.size(), 1u);
    WhenOpen(EditTriggerPlanDialog::kTemplate, [](QDialog* d) {
        FindControl<QCheckBox>(d, 1419)->setChecked(false);
        Ok(d);
    });
    Click(1039);
    // With no box checked the plan keeps no triggers at all; none is added by default.
    EXPECT_TRUE(plan->mTriggers.empty());
}

TEST_F(CharacterPageTest, BeginTokenBringsItsEndTokenAndAnEndStepCannotBeDeletedAlone) {
    Select(Item("Alpha"));
    // Picks a step by its exact label in list 1063 and then clicks the given button: 1038 adds a
    // step, 1036 inserts one before the selected step.
    const auto add = [this](int32_t button, const char* stepName) {
        WhenOpen(NewPlanStepDialog::kTemplate, [stepName](QDialog* d) {
            auto* list = FindControl<QListWidget>(d, 1063);
            const QList<QListWidgetItem*> found =
                list->findItems(QString::fromLatin1(stepName), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << stepName;
            list->setCurrentItem(found.front());
            Ok(d);
        });
        Click(button);
    };
    add(1038, "Guard Spot");
    add(1038, "Begin Token");
    // A Begin step brings its End step right after it, and the End step becomes current at row 2.
    EXPECT_EQ(StepTexts(), (QStringList{"Guard Spot", "Begin Token", "End Token"}));
    EXPECT_EQ(C<QListWidget>(1035)->currentRow(), 2);
    // 1037 is Delete, and it is disabled while an End step is selected.
    EXPECT_FALSE(C(1037)->isEnabled()) << "an End step is not deleted alone";

    // Insert Before the Guard Spot: the new pair comes before it, in order.
    ChooseStep(0);
    EXPECT_TRUE(C(1037)->isEnabled());
    // Inserting before row 0 puts both the Begin step and its End step ahead of Guard Spot.
    add(1036, "Begin Escort Hostage");
    EXPECT_EQ(StepTexts(), (QStringList{"Begin Escort Hostage", "End Escort Hostage", "Guard Spot",
                                        "Begin Token", "End Token"}));
    const MEPlan* plan = alpha->GetPlan(1);
    ASSERT_EQ(plan->mSteps.size(), 5u);
    // The stored types pair each Begin with the next number for its End: 9 with 10, and 7 with 8.
    const int32_t types[] = {9, 10, 0, 7, 8};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(plan->mSteps[i]->mType, types[i]) << i;

    // Deleting a Begin step takes its End step with it.
    ChooseStep(3);
    // Row 3 is Begin Token, so rows 3 and 4 go together.
    Click(1037);
    EXPECT_EQ(StepTexts(), (QStringList{"Begin Escort Hostage", "End Escort Hostage", "Guard Spot"}));
    ChooseStep(0);
    Click(1037);
    EXPECT_EQ(StepTexts(), (QStringList{"Guard Spot"}));
    ASSERT_EQ(plan->mSteps.size(), 1u);
    // After the deletions, the remaining Guard Spot is the current step.
    EXPECT_EQ(page.GetCurrentPlanStep(), plan->mSteps[0].get());

    // The dialog offers the 21 kinds of a character plan, sorted, the first selected.
    WhenOpen(NewPlanStepDialog::kTemplate, [](QDialog* d) {
        auto* list = FindControl<QListWidget>(d, 1063);
        // End steps and Change Speed are not offered, which leaves 21 kinds.
        EXPECT_EQ(list->count(), 21);
        EXPECT_EQ(list->item(0)->text(), "Activate Team");
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_TRUE(list->findItems("End Token", Qt::MatchExactly).isEmpty());
        EXPECT_TRUE(list->findItems("Change Speed", Qt::MatchExactly).isEmpty());
        Cancel(d);
    });
    Click(1038);
    EXPECT_EQ(StepTexts(), (QStringList{"Guard Spot"}));
}

TEST_F(CharacterPageTest, ThePropertyDialogsEditTheSelectedCharacterOrTeamAndKeepOnlyTheFileName) {
    PathTable paths;
    paths[PathTable::ActorPath] = "/games/corvane/data/actor";
    paths[PathTable::EquipmentPath] = "/games/corvane/data/kit";
    // The path table supplies the starting folder of each file chooser.
    page.SetPathTable(&paths);

    Select(Item("Hank"));
    // The recorded answers are handed out in order: the first to the actor chooser (1038), the
    // second to the kit chooser (1041). The dialog keeps only the file name, whether the path uses
    // slashes or backslashes.
    services.files.answers.push_back(String("/games/corvane/data/actor/MHOST_CLERK.hst"));
    services.files.answers.push_back(String("C:\\corvane\\data\\kit\\M3KST1_SHG1.kit"));
    WhenOpen(CharacterPropertiesDialog::kTemplate, [](QDialog* d) {
        EXPECT_EQ(FindControl<QLineEdit>(d, 1036)->text(), "Hank");
        EXPECT_EQ(FindControl<QComboBox>(d, 1358)->currentText(), "Stand");
        FindControl<QAbstractButton>(d, 1038)->click();
        FindControl<QAbstractButton>(d, 1041)->click();
        EXPECT_EQ(FindControl<QLineEdit>(d, 1037)->text(), "MHOST_CLERK.hst");
        EXPECT_EQ(FindControl<QLineEdit>(d, 1039)->text(), "M3KST1_SHG1.kit");
        Type(d, 1036, "Hank Hill");
        FindControl<QAbstractButton>(d, 1042)->click();
        FindControl<QComboBox>(d, 1357)->setCurrentIndex(2);
        FindControl<QComboBox>(d, 1358)->setCurrentIndex(1);
        FindControl<QComboBox>(d, 1359)->setCurrentIndex(2);
        Ok(d);
    });
    Click(1034);
    // Each chooser call records its filter and its starting folder, taken from the path table.
    ASSERT_EQ(services.files.calls.size(), 2u);
    const FileChooserRequest& actor = services.files.calls[0].request;
    ASSERT_EQ(actor.filters.size(), 1u);
    EXPECT_EQ(Str(actor.filters[0].description), "(.ter,.hst)");
    EXPECT_EQ(Str(actor.initialDirectory), "/games/corvane/data/actor");
    EXPECT_EQ(Str(services.files.calls[1].request.filters[0].description), "(.kit)");
    EXPECT_EQ(Str(services.files.calls[1].request.initialDirectory), "/games/corvane/data/kit");
    EXPECT_EQ(Str(hank->mName), "Hank Hill");
    EXPECT_EQ(Str(hank->mActorFile), "MHOST_CLERK.hst");
    EXPECT_EQ(Str(hank->mKitFile), "M3KST1_SHG1.kit");
    // 1042 set mPrimaryObjective. The three combo indices are stored unchanged as alertness 2,
    // stance 1 and radio 2.
    EXPECT_TRUE(hank->mPrimaryObjective);
    EXPECT_EQ(hank->mInitialAlertness, 2);
    EXPECT_EQ(hank->mInitialStance, 1);
    EXPECT_EQ(hank->mRadioType, 2);
    // The renamed item stays current.
    EXPECT_EQ(Item("Hank Hill"), Tree()->currentItem());

    // Cancel changes nothing.
    WhenOpen(CharacterPropertiesDialog::kTemplate, [](QDialog* d) {
        Type(d, 1036, "Nobody");
        Cancel(d);
    });
    Click(1034);
    // Cancel leaves the name given by the earlier OK.
    EXPECT_EQ(Str(hank->mName), "Hank Hill");

    Select(Item("Alpha"));
    // On a team, 1034 opens the team dialog instead of the character dialog.
    WhenOpen(TeamPropertiesDialog::kTemplate, [](QDialog* d) {
        EXPECT_EQ(FindControl<QLineEdit>(d, 1386)->text(), "Alpha");
        Type(d, 1386, "Bravo");
        Type(d, 1044, "Bravo Squad");
        FindControl<QPlainTextEdit>(d, 1045)->setPlainText("Holds the lobby.");
        FindControl<QAbstractButton>(d, 1385)->click();
        Ok(d);
    });
    Click(1034);
    EXPECT_EQ(Str(alpha->mName), "Bravo");
    EXPECT_EQ(Str(alpha->mLocalizedName), "Bravo Squad");
    EXPECT_EQ(Str(alpha->mDescription), "Holds the lobby.");
    EXPECT_FALSE(alpha->mStartsActive);
    EXPECT_TRUE(alpha->mIsLocationKnown);
    // The tree item takes the team's new name.
    EXPECT_EQ(Root(1)->child(0)->text(0), "Bravo");
}

} // namespace
