/*
 * Drives the mission objective page on an ElementPageWorld through its buttons, name edit, type
 * list and hot keys. After each action the tests check the objective data, the list rows, the
 * toolbar actions and the plan map's selection and pending placement. Dialogs the page would run
 * are swapped out through SetDialogRunner with lambdas that inspect and accept or reject them.
 * File choices are answered from world.services.files, which also records each request. Objectives
 * are placed by calling PlaceObjectAt with a position and the level under it, as a click on the
 * plan map would.
 */
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>

#include "editor/MissionObjectivePage.h"
#include "editor/ObjectiveDependantsDialog.h"
#include "engine/scene/Room.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimRoom.h"
#include "tests/editor/ElementPageWorld.h"

#include <gtest/gtest.h>

using namespace elementpages;

namespace {

class MissionObjectivePageTest : public ::testing::Test {
protected:
    // world is declared before the pointers, so it is fully constructed before this body shows the
    // objective tab and finds the list and name edit.
    MissionObjectivePageTest() {
        page = world.Show<MissionObjectivePage>(ElementPageWorld::kObjectiveTab);
        list = Find<QListWidget>(page, MissionObjectivePage::kList);
        name = Find<QLineEdit>(page, MissionObjectivePage::kName);
    }
    // QAbstractButton::click emits clicked synchronously, so the page's handler has run by the
    // time Click returns.
    void Click(int32_t id) { Find<QAbstractButton>(page, id)->click(); }
    // Looks up the action by command id on the main window. "Greyed" means the action is disabled.
    bool Greyed(int32_t command) const { return !world.main.FindAction(command)->isEnabled(); }

    ElementPageWorld world;
    MissionObjectivePage* page = nullptr;
    QListWidget* list = nullptr;
    QLineEdit* name = nullptr;
};

// Converts the texts selected in the dialog's list id into std::string so whole vectors can be
// compared.
std::vector<std::string> SelectedOf(const QDialog& dialog, int32_t id) {
    std::vector<std::string> texts;
    for (const String& text : SelectedTexts(FindControl<QListWidget>(&dialog, id)))
        texts.emplace_back(text.Text());
    return texts;
}

} // namespace

TEST_F(MissionObjectivePageTest, NewMakesAPendingSwitchThatTheNextClickInARoomPlaces) {
    // The object group stays hidden until an objective is current.
    EXPECT_TRUE(FindControl(page, MissionObjectivePage::kObjectGroup)->isHidden());
    Click(MissionObjectivePage::kNew);
    MEMissionObjectiveData* objective = page->GetCurrentObjective();
    ASSERT_NE(objective, nullptr);
    EXPECT_EQ(objective->mName, "[None]");
    EXPECT_EQ(objective->mActorFile, "switch.mso");
    EXPECT_EQ(ListTexts(list), std::vector<std::string>{"[None]"});
    EXPECT_EQ(name->text().toStdString(), "[None]");
    EXPECT_EQ(Find<QLineEdit>(page, MissionObjectivePage::kActorFile)->text().toStdString(), "switch.mso");
    EXPECT_FALSE(FindControl(page, MissionObjectivePage::kObjectGroup)->isHidden());
    // Toolbar mode 4: translate and rotate, scale greyed.
    EXPECT_FALSE(Greyed(EditorWidget::kTranslate));
    EXPECT_FALSE(Greyed(EditorWidget::kRotate));
    EXPECT_TRUE(Greyed(EditorWidget::kScale));

    MEPlanMapWidget* planMap = world.PlanMap();
    // resetObjectPending marks the new marker as waiting for its first placement. It has no room
    // and no path until that happens.
    EXPECT_TRUE(planMap->resetObjectPending);
    EXPECT_EQ(planMap->GetSelectedObject(), &objective->mMarker);
    EXPECT_EQ(planMap->GetPathKind(), MEPlanMapWidget::NoPath);
    EXPECT_EQ(planMap->GetCurrentPath(), nullptr);
    EXPECT_EQ(objective->mMarker.GetRoom(), nullptr);

    // The click lands on room "2"'s floor.
    planMap->PlaceObjectAt(Vector3(700.0f, 0.0f, 200.0f), world.LevelAt(700.0f, 200.0f));
    // Placement clears the pending flag, so a later click no longer counts as the first placement.
    EXPECT_FALSE(planMap->resetObjectPending);
    EXPECT_TRUE(SamePosition(objective->GetPosition(), Vector3(700.0f, 0.0f, 200.0f)));
    ASSERT_NE(objective->mMarker.GetRoom(), nullptr);
    EXPECT_EQ(objective->mMarker.GetRoom(), static_cast<Room*>(world.LevelAt(700.0f, 200.0f)->mRoom));
    // Validate passes once the marker sits in a room.
    EXPECT_TRUE(objective->Validate());
}

TEST_F(MissionObjectivePageTest, TypingRenamesTheEntryAtOnceWhereItStandsAndAnEmptyNameIsKept) {
    Click(MissionObjectivePage::kNew);
    Click(MissionObjectivePage::kNew);
    MEMissionObjectiveData* second = page->GetCurrentObjective();
    // The row is noted before typing so the test can show the entry is renamed in place, not
    // moved.
    const int row = list->currentRow();
    name->setText(QStringLiteral("Zulu switch"));
    EXPECT_EQ(second->mName, "Zulu switch");
    EXPECT_EQ(list->currentRow(), row);
    EXPECT_EQ(list->item(row)->text().toStdString(), "Zulu switch");

    name->clear();
    // Clearing the text stores an empty name instead of putting back a default, and the list still
    // holds both entries.
    EXPECT_EQ(second->mName, "");
    EXPECT_EQ(list->item(row)->text().toStdString(), "");
    EXPECT_EQ(list->count(), 2);

    // The type list: the user's choice is the objective's type.
    auto* type = Find<QComboBox>(page, MissionObjectivePage::kType);
    EXPECT_EQ(type->count(), 8);
    EXPECT_EQ(type->itemText(6).toStdString(), "Disarm Bomb");
    type->setCurrentIndex(6);
    // QComboBox::activated is only emitted on user interaction, not by setCurrentIndex, so the
    // test emits it by hand to reach the page's handler.
    emit type->activated(6);
    EXPECT_EQ(second->mType, 6);
}

TEST_F(MissionObjectivePageTest, DependantsAreSelectedInTheFirstListThatHoldsThemAndOkStoresTheSelection) {
    MissionDetails& details = *world.details;
    // A touchplate named "Door" and an objective named "Door" both exist, to show which list a
    // matching dependant is selected in.
    details.AddTouchplate()->mName = "Door";
    details.AddSoundEmitter()->mName = "Siren";
    Click(MissionObjectivePage::kNew);
    page->GetCurrentObjective()->mName = "Door";
    Click(MissionObjectivePage::kNew);
    MEMissionObjectiveData* objective = page->GetCurrentObjective();
    objective->mName = "Alarm";
    // The four dependants cover a different letter case ("door"), a sound emitter ("Siren"), a
    // plain name ("2") and a name held by no list ("Gone").
    for (const char* dependant : {"door", "Siren", "2", "Gone"})
        objective->mDependants.Append(dependant);

    std::vector<std::vector<std::string>> shown;
    // The runner records the selection of every list in kLists order, then accepts. Its return
    // value stands in for the modal result.
    page->SetDialogRunner([&shown](QDialog& dialog) {
        for (const int32_t id : ObjectiveDependantsDialog::kLists)
            shown.push_back(SelectedOf(dialog, id));
        // List 1388 shows both objectives' names, sorted.
        EXPECT_EQ(ListTexts(FindControl<QListWidget>(&dialog, 1388)),
                  (std::vector<std::string>{"Alarm", "Door"}));
        dialog.accept();
        return dialog.result();
    });
    Click(MissionObjectivePage::kEditDependants);
    // "door" is a touchplate too, but shows in the objectives' list only; "Gone" is nowhere.
    const std::vector<std::vector<std::string>> expected = {{"Door"}, {}, {}, {"Siren"}, {"2"}};
    EXPECT_EQ(shown, expected);
    std::vector<std::string> stored;
    for (const String& dependant : objective->mDependants)
        stored.emplace_back(dependant.Text());
    // OK stores the list's own text ("Door" instead of "door"), in list order, and drops "Gone"
    // because no list could show it.
    EXPECT_EQ(stored, (std::vector<std::string>{"Door", "Siren", "2"}));

    // Cancel changes nothing; OK with nothing selected empties the dependants.
    page->SetDialogRunner([](QDialog& dialog) {
        for (const int32_t id : ObjectiveDependantsDialog::kLists)
            FindControl<QListWidget>(&dialog, id)->clearSelection();
        dialog.reject();
        return dialog.result();
    });
    Click(MissionObjectivePage::kEditDependants);
    // Cancel keeps all three dependants even though the runner cleared every list first.
    EXPECT_EQ(objective->mDependants.Count(), 3);
    page->SetDialogRunner([](QDialog& dialog) {
        for (const int32_t id : ObjectiveDependantsDialog::kLists)
            FindControl<QListWidget>(&dialog, id)->clearSelection();
        dialog.accept();
        return dialog.result();
    });
    Click(MissionObjectivePage::kEditDependants);
    // OK with every list cleared empties the dependants.
    EXPECT_EQ(objective->mDependants.Count(), 0);
}

TEST_F(MissionObjectivePageTest, BrowseTakesTheActorFileNameFromTheActorFolder) {
    Click(MissionObjectivePage::kNew);
    // The queued answer is a full path inside the actor folder, and only its file name is expected
    // to be stored.
    world.services.files.answers.push_back(world.paths[PathTable::ActorPath] + "/terminal.mso");
    Click(MissionObjectivePage::kBrowse);
    ASSERT_EQ(world.services.files.calls.size(), 1u);
    // The chooser opens in the actor folder and filters for *.mso.
    EXPECT_EQ(world.services.files.calls[0].request.initialDirectory, world.paths[PathTable::ActorPath]);
    EXPECT_EQ(world.services.files.calls[0].request.filters[0].patterns,
              std::vector<String>{String("*.mso")});
    EXPECT_EQ(page->GetCurrentObjective()->mActorFile, "terminal.mso");
    EXPECT_EQ(Find<QLineEdit>(page, MissionObjectivePage::kActorFile)->text().toStdString(), "terminal.mso");
}

TEST_F(MissionObjectivePageTest, PasteKeepsTheNameAndDeleteLetsGoOfTheObject) {
    Click(MissionObjectivePage::kNew);
    MEMissionObjectiveData* original = page->GetCurrentObjective();
    name->setText(QStringLiteral("Bomb"));
    // The original is placed before copying so the pasted object has a position to match.
    world.PlanMap()->PlaceObjectAt(Vector3(200.0f, 0.0f, 200.0f), world.LevelAt(200.0f, 200.0f));
    page->OnHotKey(EditorPage::HotKey::Copy);
    page->OnHotKey(EditorPage::HotKey::Paste);
    ASSERT_EQ(world.details->mObjectives.size(), 2u);
    MEMissionObjectiveData* copy = world.details->mObjectives.back().get();
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->mName, "Bomb");
    EXPECT_EQ(page->GetCurrentObjective(), copy);
    // After paste, both the page and the plan map select the new copy.
    EXPECT_EQ(world.PlanMap()->GetSelectedObject(), &copy->mMarker);
    EXPECT_TRUE(SamePosition(copy->GetPosition(), original->GetPosition()));
    EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"Bomb", "Bomb"}));

    // Deleting the copied object: the clipboard empties, the plan map lets go, and the entry
    // before it is selected. The sorted list puts a new "[None]" first.
    page->OnHotKey(EditorPage::HotKey::Copy);
    // Copy takes the selected entry, here the pasted copy. The next Copy runs with the original
    // selected.
    EXPECT_EQ(page->GetClipboard(), copy);
    list->setCurrentRow(FindElementRow(list, original));
    page->OnHotKey(EditorPage::HotKey::Copy);
    Click(MissionObjectivePage::kNew);
    EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"[None]", "Bomb", "Bomb"}));
    MEMissionObjectiveData* added = page->GetCurrentObjective();
    list->setCurrentRow(FindElementRow(list, original));
    // Row 1, because the new "[None]" sorts ahead of both "Bomb" entries.
    ASSERT_EQ(list->currentRow(), 1);
    Click(MissionObjectivePage::kDelete);
    EXPECT_EQ(page->GetClipboard(), nullptr);
    EXPECT_FALSE(world.PlanMap()->resetObjectPending);
    EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"[None]", "Bomb"}));
    // Deleting row 1 selects the entry before it, the "[None]" objective, and the plan map
    // follows.
    EXPECT_EQ(page->GetCurrentObjective(), added);
    EXPECT_EQ(world.PlanMap()->GetSelectedObject(), &added->mMarker);

    // Deleting the first entry leaves none selected and the object group hidden.
    list->setCurrentRow(0);
    Click(MissionObjectivePage::kDelete);
    // With row 0 deleted there is no entry before it, so nothing is selected and only the pasted
    // copy remains.
    EXPECT_EQ(page->GetCurrentObjective(), nullptr);
    EXPECT_EQ(world.PlanMap()->GetSelectedObject(), nullptr);
    EXPECT_TRUE(FindControl(page, MissionObjectivePage::kObjectGroup)->isHidden());
    EXPECT_EQ(world.details->mObjectives.size(), 1u);
}
