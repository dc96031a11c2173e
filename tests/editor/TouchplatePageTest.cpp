/*
 * Exercises TouchplatePage, with an ElementPageWorld supplying the mission details, plan map and
 * file chooser. The Triggers helper installs a dialog runner for TriggerSelectionsDialog. It
 * records the entries the dialog offers and the ones it preselects, selects the requested texts,
 * and presses OK or Cancel, so the tests can compare what is offered, what is shown and what is
 * stored. Other tests cover pending placement of a new touchplate, immediate renaming from the
 * name box, the flag check boxes, the text-file browse and reset, and copy-paste.
 */
#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>

#include "editor/TouchplatePage.h"
#include "editor/TriggerSelectionsDialog.h"
#include "tests/editor/ElementPageWorld.h"

#include <gtest/gtest.h>

using namespace elementpages;

namespace {

class TouchplatePageTest : public ::testing::Test {
protected:
    TouchplatePageTest() {
        page = world.Show<TouchplatePage>(ElementPageWorld::kTouchplateTab);
        list = Find<QListWidget>(page, TouchplatePage::kList);
        name = Find<QLineEdit>(page, TouchplatePage::kName);
    }
    void Click(int32_t id) { Find<QAbstractButton>(page, id)->click(); }
    bool Greyed(int32_t command) const { return !world.main.FindAction(command)->isEnabled(); }
    // Opens "Trigger Selections" from the button; the hand sees the list's entries and selection,
    // selects the texts given and presses OK, or Cancel when told.
    void Triggers(int32_t button, std::vector<std::string>* entries, std::vector<std::string>* shown,
                  std::vector<const char*> choose, bool ok) {
        // Capturing by value copies button and the choose list into the runner, while entries and
        // shown still point at the caller's vectors, which must stay alive until the click below
        // returns.
        page->SetDialogRunner([=](QDialog& dialog) {
            auto* choices = FindControl<QListWidget>(&dialog, TriggerSelectionsDialog::kList);
            *entries = ListTexts(choices);
            shown->clear();
            for (const String& text : SelectedTexts(choices))
                shown->emplace_back(text.Text());
            choices->clearSelection();
            // Texts are matched case-insensitively, so "switch1" selects the Switch1 entry, and
            // the list's own spelling is what gets stored.
            for (const char* text : choose)
                SelectListString(choices, text);
            if (ok)
                dialog.accept();
            else
                dialog.reject();
            return dialog.result();
        });
        Click(button);
    }
    // Converts a GrowArray of String into std::string values so EXPECT_EQ can compare and print
    // them.
    static std::vector<std::string> Texts(const GrowArray<String>& names) {
        std::vector<std::string> texts;
        for (const String& n : names)
            texts.emplace_back(n.Text());
        return texts;
    }

    ElementPageWorld world;
    TouchplatePage* page = nullptr;
    QListWidget* list = nullptr;
    QLineEdit* name = nullptr;
};

} // namespace

TEST_F(TouchplatePageTest, ANewTouchplateIsNonePendingUntilTheNextClickInARoom) {
    // The properties group stays hidden until a touchplate is current.
    EXPECT_TRUE(FindControl(page, TouchplatePage::kPropertiesGroup)->isHidden());
    Click(TouchplatePage::kNew);
    METouchplateData* touchplate = page->GetCurrentTouchplate();
    ASSERT_NE(touchplate, nullptr);
    EXPECT_EQ(touchplate->mName, "[None]");
    EXPECT_EQ(touchplate->mTextFile, "None");
    EXPECT_EQ(name->text().toStdString(), "[None]");
    EXPECT_EQ(Find<QLineEdit>(page, TouchplatePage::kTextFile)->text().toStdString(), "None");
    EXPECT_FALSE(FindControl(page, TouchplatePage::kPropertiesGroup)->isHidden());
    // Toolbar mode 3: rotate and snap rotation greyed.
    EXPECT_FALSE(Greyed(EditorWidget::kTranslate));
    EXPECT_FALSE(Greyed(EditorWidget::kScale));
    EXPECT_TRUE(Greyed(EditorWidget::kRotate));
    EXPECT_TRUE(Greyed(EditorWidget::kSnapRotation));

    MEPlanMapWidget* planMap = world.PlanMap();
    // Placement works as for sound emitters: the marker is selected and pending until
    // PlaceObjectAt gives it a position and a room.
    EXPECT_TRUE(planMap->resetObjectPending);
    EXPECT_EQ(planMap->GetSelectedObject(), &touchplate->mMarker);
    planMap->PlaceObjectAt(Vector3(150.0f, 0.0f, 200.0f), world.LevelAt(150.0f, 200.0f));
    EXPECT_FALSE(planMap->resetObjectPending);
    EXPECT_TRUE(SamePosition(touchplate->GetPosition(), Vector3(150.0f, 0.0f, 200.0f)));
    EXPECT_NE(touchplate->mMarker.GetRoom(), nullptr);
    EXPECT_TRUE(touchplate->Validate());
}

TEST_F(TouchplatePageTest, TypingRenamesAtOnceAndTheFlagBoxesStoreTheirFlags) {
    Click(TouchplatePage::kNew);
    METouchplateData* touchplate = page->GetCurrentTouchplate();
    // Each edit of the name box renames the touchplate and its list entry straight away, with no
    // confirm step; clearing the box leaves an empty name.
    name->setText(QStringLiteral("Hall plate"));
    EXPECT_EQ(touchplate->mName, "Hall plate");
    EXPECT_EQ(ListTexts(list), std::vector<std::string>{"Hall plate"});
    name->clear();
    EXPECT_EQ(touchplate->mName, "");
    EXPECT_EQ(ListTexts(list), std::vector<std::string>{""});

    // Each box toggles its own flag only; pressing kPressureTrigger a second time turns
    // mIsPressurePlate back off.
    Click(TouchplatePage::kPressureTrigger);
    Click(TouchplatePage::kIgnoreTerrorists);
    EXPECT_TRUE(touchplate->mIsPressurePlate);
    EXPECT_FALSE(touchplate->mNotTriggeredByHostages);
    EXPECT_TRUE(touchplate->mNotTriggeredByTerrorists);
    EXPECT_FALSE(touchplate->mNotTriggeredByTeamMembers);
    Click(TouchplatePage::kIgnoreTeamMembers);
    Click(TouchplatePage::kPressureTrigger);
    EXPECT_FALSE(touchplate->mIsPressurePlate);
    EXPECT_TRUE(touchplate->mNotTriggeredByTeamMembers);
}

TEST_F(TouchplatePageTest, TriggerDialogsRoundTripAndOkWithNothingSelectedEmpties) {
    MissionDetails& details = *world.details;
    details.AddTeam("Terrorist", "Bravo");
    details.AddTeam("TeamMember", "Alpha");
    details.AddSoundEmitter()->mName = "Siren";
    details.AddMissionObjective()->mName = "Switch1";
    Click(TouchplatePage::kNew);
    METouchplateData* touchplate = page->GetCurrentTouchplate();
    // The stored "alpha" matches the Alpha entry case-insensitively and is preselected. "Gone"
    // matches no team, so it is not shown and is dropped on OK. The store then holds exactly the
    // selection, in list order: Alpha, Bravo.
    touchplate->mHumansToTrigger.Append("alpha");
    touchplate->mHumansToTrigger.Append("Gone");

    std::vector<std::string> entries;
    std::vector<std::string> shown;
    Triggers(TouchplatePage::kTriggerHumans, &entries, &shown, {"Bravo", "Alpha"}, true);
    EXPECT_EQ(entries, (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_EQ(shown, std::vector<std::string>{"Alpha"});
    EXPECT_EQ(Texts(touchplate->mHumansToTrigger), (std::vector<std::string>{"Alpha", "Bravo"}));

    // Opening again shows what was stored; Cancel keeps it.
    Triggers(TouchplatePage::kTriggerHumans, &entries, &shown, {}, false);
    EXPECT_EQ(shown, (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_EQ(Texts(touchplate->mHumansToTrigger), (std::vector<std::string>{"Alpha", "Bravo"}));
    // OK with nothing selected empties the stored list, while Cancel above kept it.
    Triggers(TouchplatePage::kTriggerHumans, &entries, &shown, {}, true);
    EXPECT_EQ(touchplate->mHumansToTrigger.Count(), 0);

    // The objects: objective objects, emitters and the level's objects, sorted.
    Triggers(TouchplatePage::kTriggerObjects, &entries, &shown, {"switch1", "Siren"}, true);
    // The object list joins objective names, emitter names and the level's objects, sorted without
    // regard to case.
    EXPECT_NE(std::find(entries.begin(), entries.end(), "Switch1"), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), "Siren"), entries.end());
    EXPECT_TRUE(
        std::is_sorted(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
            return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
        }));
    EXPECT_EQ(Texts(touchplate->mObjectsToTrigger), (std::vector<std::string>{"Siren", "Switch1"}));
    Triggers(TouchplatePage::kTriggerObjects, &entries, &shown, {}, true);
    EXPECT_EQ(touchplate->mObjectsToTrigger.Count(), 0);
}

TEST_F(TouchplatePageTest, BrowseTakesATextFileAndResetGivesNone) {
    Click(TouchplatePage::kNew);
    METouchplateData* touchplate = page->GetCurrentTouchplate();
    const String texts = world.paths[PathTable::MissionTextPath];
    world.services.files.answers.push_back(texts + "/plate_alarm.txt");
    Click(TouchplatePage::kBrowse);
    ASSERT_EQ(world.services.files.calls.size(), 1u);
    EXPECT_EQ(world.services.files.calls[0].request.initialDirectory, texts);
    EXPECT_EQ(world.services.files.calls[0].request.filters[0].patterns,
              std::vector<String>{String("*.txt")});
    // Only the file name is kept, and Reset writes "None" to both the touchplate and the text box.
    EXPECT_EQ(touchplate->mTextFile, "plate_alarm.txt");
    EXPECT_EQ(Find<QLineEdit>(page, TouchplatePage::kTextFile)->text().toStdString(), "plate_alarm.txt");
    Click(TouchplatePage::kReset);
    EXPECT_EQ(touchplate->mTextFile, "None");
    EXPECT_EQ(Find<QLineEdit>(page, TouchplatePage::kTextFile)->text().toStdString(), "None");
}

TEST_F(TouchplatePageTest, APastedTouchplateIsSelectedAndShownWithTheCopiedName) {
    Click(TouchplatePage::kNew);
    name->setText(QStringLiteral("Stairs"));
    METouchplateData* original = page->GetCurrentTouchplate();
    Click(TouchplatePage::kIgnoreHostages);
    // The original is hidden before copying, yet the copy's marker starts shown. The flags and
    // name are copied, and the page's controls are reloaded from the copy.
    original->Hide();
    page->OnHotKey(EditorPage::HotKey::Copy);
    page->OnHotKey(EditorPage::HotKey::Paste);
    ASSERT_EQ(world.details->mTouchplates.size(), 2u);
    METouchplateData* copy = world.details->mTouchplates.back().get();
    EXPECT_EQ(copy->mName, "Stairs");
    EXPECT_TRUE(copy->mNotTriggeredByHostages);
    EXPECT_EQ(copy->mMarker.mHidden, 0);
    EXPECT_EQ(page->GetCurrentTouchplate(), copy);
    EXPECT_EQ(world.PlanMap()->GetSelectedObject(), &copy->mMarker);
    EXPECT_EQ(name->text().toStdString(), "Stairs");
    EXPECT_TRUE(Find<QAbstractButton>(page, TouchplatePage::kIgnoreHostages)->isChecked());
}
