/*
 * Exercises SoundEmitterPage and the SoundPropertiesDialog it opens, using an ElementPageWorld
 * whose services record file-chooser requests and sound previews. A new emitter is selected on the
 * plan map and waits there until a PlaceObjectAt call puts it in a room. The dialog is not run
 * modally. SetDialogRunner replaces the page's dialog run with a test callback that fills the
 * dialog's controls, presses OK or Cancel, and returns the result the page then acts on. Most
 * tests check that values reach the emitter only after OK, and that they are clamped or
 * reformatted on the way in and out.
 */
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>

#include "editor/SoundEmitterPage.h"
#include "editor/SoundPropertiesDialog.h"
#include "tests/editor/ElementPageWorld.h"

#include <gtest/gtest.h>

using namespace elementpages;

namespace {

class SoundEmitterPageTest : public ::testing::Test {
protected:
    SoundEmitterPageTest() {
        page = world.Show<SoundEmitterPage>(ElementPageWorld::kSoundTab);
        list = Find<QListWidget>(page, SoundEmitterPage::kList);
    }
    void Click(int32_t id) { Find<QAbstractButton>(page, id)->click(); }
    // Reads the main window action's enabled state, which is how a page's toolbar mode shows.
    bool Greyed(int32_t command) const { return !world.main.FindAction(command)->isEnabled(); }
    // Opens "Edit Sound Properties" on the current emitter; the test's hand works the dialog and
    // says whether to press OK.
    void EditProperties(const std::function<bool(QDialog&)>& hand) {
        // The runner captures hand by reference, so it must run before EditProperties returns, as
        // the Click below makes it do.
        page->SetDialogRunner([&hand](QDialog& dialog) {
            if (hand(dialog))
                dialog.accept();
            else
                dialog.reject();
            // Returning result() gives the page the same Accepted or Rejected code that a modal
            // run would return.
            return dialog.result();
        });
        Click(SoundEmitterPage::kEditProperties);
    }
    // The page makes the new emitter current, so reading it straight after the click returns the
    // one just added.
    MESoundEmitterData* NewEmitter() {
        Click(SoundEmitterPage::kNew);
        return page->GetCurrentEmitter();
    }

    ElementPageWorld world;
    SoundEmitterPage* page = nullptr;
    QListWidget* list = nullptr;
};

QLineEdit* Edit(QDialog& dialog, int32_t id) {
    return FindControl<QLineEdit>(&dialog, id);
}

} // namespace

TEST_F(SoundEmitterPageTest, ANewEmitterIsNoneWithNoneWavPendingUntilTheNextClickInARoom) {
    // The Edit Properties button stays hidden until an emitter is current.
    EXPECT_TRUE(FindControl(page, SoundEmitterPage::kEditProperties)->isHidden());
    MESoundEmitterData* emitter = NewEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->mName, "[None]");
    EXPECT_EQ(emitter->mSoundFile, "none.wav");
    EXPECT_EQ(ListTexts(list), std::vector<std::string>{"[None]"});
    EXPECT_FALSE(FindControl(page, SoundEmitterPage::kEditProperties)->isHidden());
    // Toolbar mode 5: translate only.
    EXPECT_FALSE(Greyed(EditorWidget::kTranslate));
    EXPECT_TRUE(Greyed(EditorWidget::kRotate));
    EXPECT_TRUE(Greyed(EditorWidget::kScale));

    MEPlanMapWidget* planMap = world.PlanMap();
    // Until the next plan map click, the new marker is the selected object and a placement is
    // pending. PlaceObjectAt clears the pending flag, sets the position and finds the room, after
    // which Validate passes.
    EXPECT_TRUE(planMap->resetObjectPending);
    EXPECT_EQ(planMap->GetSelectedObject(), &emitter->mMarker);
    planMap->PlaceObjectAt(Vector3(1000.0f, 0.0f, 300.0f), world.LevelAt(1000.0f, 300.0f));
    EXPECT_FALSE(planMap->resetObjectPending);
    EXPECT_TRUE(SamePosition(emitter->GetPosition(), Vector3(1000.0f, 0.0f, 300.0f)));
    EXPECT_NE(emitter->mMarker.GetRoom(), nullptr);
    EXPECT_TRUE(emitter->Validate());
}

TEST_F(SoundEmitterPageTest, IntervalTimesAreStoredNonNegativeAndMaximumNotBelowMinimum) {
    MESoundEmitterData* emitter = NewEmitter();
    struct Case {
        const char* minimum;
        const char* maximum;
        float storedMinimum;
        float storedMaximum;
    };
    // Worked cases: a minimum of -1 is stored as 0. A maximum of 2 below a minimum of 4 is raised
    // to 4. "2.5s" keeps its leading number 2.5, and "x" yields no maximum above it, so the
    // maximum ends at 2.5.
    const Case cases[] = {
        {"-1", "5", 0.0f, 5.0f},
        {"4", "2", 4.0f, 4.0f},
        {"1.25", "3.5", 1.25f, 3.5f},
        {"2.5s", "x", 2.5f, 2.5f},
    };
    for (const Case& c : cases) {
        // Labels any failure inside the loop with that case's two inputs.
        SCOPED_TRACE(std::string(c.minimum) + " " + c.maximum);
        EditProperties([&c](QDialog& dialog) {
            // Index 1 of the playback combo is Interval, as the check below confirms.
            FindControl<QComboBox>(&dialog, SoundPropertiesDialog::kPlaybackType)->setCurrentIndex(1);
            Edit(dialog, SoundPropertiesDialog::kMinimumTime)->setText(QString::fromLatin1(c.minimum));
            Edit(dialog, SoundPropertiesDialog::kMaximumTime)->setText(QString::fromLatin1(c.maximum));
            return true;
        });
        EXPECT_EQ(emitter->mPlaybackType, MESoundEmitterData::Interval);
        EXPECT_FLOAT_EQ(emitter->mMinimumInterval, c.storedMinimum);
        EXPECT_FLOAT_EQ(emitter->mMaximumInterval, c.storedMaximum);
    }

    // Opening again shows the stored times; "Looping" keeps them and the next opening shows 0.00.
    std::string shown[2];
    // The stored 2.5 is shown with two decimals. Switching to index 2 (Looping) keeps the stored
    // minimum of 2.5 even though 9 was typed, and a Looping emitter's next opening shows both
    // times as 0.00.
    EditProperties([&shown](QDialog& dialog) {
        shown[0] = Edit(dialog, SoundPropertiesDialog::kMinimumTime)->text().toStdString();
        shown[1] = Edit(dialog, SoundPropertiesDialog::kMaximumTime)->text().toStdString();
        FindControl<QComboBox>(&dialog, SoundPropertiesDialog::kPlaybackType)->setCurrentIndex(2);
        Edit(dialog, SoundPropertiesDialog::kMinimumTime)->setText(QStringLiteral("9"));
        return true;
    });
    EXPECT_EQ(shown[0], "2.50");
    EXPECT_EQ(shown[1], "2.50");
    EXPECT_EQ(emitter->mPlaybackType, MESoundEmitterData::Looping);
    EXPECT_FLOAT_EQ(emitter->mMinimumInterval, 2.5f);
    EditProperties([&shown](QDialog& dialog) {
        shown[0] = Edit(dialog, SoundPropertiesDialog::kMinimumTime)->text().toStdString();
        shown[1] = Edit(dialog, SoundPropertiesDialog::kMaximumTime)->text().toStdString();
        return false;
    });
    EXPECT_EQ(shown[0], "0.00");
    EXPECT_EQ(shown[1], "0.00");
}

TEST_F(SoundEmitterPageTest, CategoriesNameAndStartFlagAreStoredOnOkOnly) {
    MESoundEmitterData* emitter = NewEmitter();
    // Alarm (bit 1) and Door (bit 4), the start flag and a new name; the entry follows the name.
    EditProperties([](QDialog& dialog) {
        // List row i stands for bit 1 << i, so rows 1 and 4 store 2 + 16 = 18.
        auto* categories = FindControl<QListWidget>(&dialog, SoundPropertiesDialog::kCategories);
        EXPECT_EQ(categories->count(), 10);
        EXPECT_EQ(categories->item(9)->text().toStdString(), "BodyDrop");
        categories->clearSelection();
        categories->item(1)->setSelected(true);
        categories->item(4)->setSelected(true);
        FindControl<QAbstractButton>(&dialog, SoundPropertiesDialog::kStartPlaying)->setChecked(true);
        Edit(dialog, SoundPropertiesDialog::kName)->setText(QStringLiteral("Door alarm"));
        return true;
    });
    EXPECT_EQ(emitter->mSoundTypes, 2 + 16);
    EXPECT_TRUE(emitter->mStartsPlaying);
    EXPECT_EQ(emitter->mName, "Door alarm");
    EXPECT_EQ(ListTexts(list), std::vector<std::string>{"Door alarm"});

    // The dialog opens with the stored categories; none selected stores Environment alone.
    std::vector<std::string> selected;
    // Reopening selects the rows whose bits are stored. With every row cleared, the page stores 1
    // instead of 0. An empty name is accepted and the list entry becomes empty too.
    EditProperties([&selected](QDialog& dialog) {
        auto* categories = FindControl<QListWidget>(&dialog, SoundPropertiesDialog::kCategories);
        for (const String& text : SelectedTexts(categories))
            selected.emplace_back(text.Text());
        categories->clearSelection();
        Edit(dialog, SoundPropertiesDialog::kName)->clear();
        return true;
    });
    EXPECT_EQ(selected, (std::vector<std::string>{"Alarm", "Door"}));
    EXPECT_EQ(emitter->mSoundTypes, 1);
    EXPECT_EQ(emitter->mName, "");
    EXPECT_EQ(ListTexts(list), std::vector<std::string>{""});

    // Cancel changes nothing.
    EditProperties([](QDialog& dialog) {
        Edit(dialog, SoundPropertiesDialog::kName)->setText(QStringLiteral("Never"));
        return false;
    });
    EXPECT_EQ(emitter->mName, "");
}

TEST_F(SoundEmitterPageTest, PlayPreviewsTheFileInTheSoundFolderAndBrowseChoosesIt) {
    // Play builds the preview path as the sound folder, a backslash and the file name. The first
    // press previews the default none.wav, and the press after Browse previews hum.wav.
    MESoundEmitterData* emitter = NewEmitter();
    const String soundPath = world.paths[PathTable::SoundPath];
    world.services.files.answers.push_back(soundPath + "/hum.wav");
    EditProperties([](QDialog& dialog) {
        FindControl<QAbstractButton>(&dialog, SoundPropertiesDialog::kPlay)->click();
        FindControl<QAbstractButton>(&dialog, SoundPropertiesDialog::kBrowse)->click();
        // Browse puts only the chosen file's name into the dialog, dropping the folder the chooser
        // returned.
        EXPECT_EQ(Edit(dialog, SoundPropertiesDialog::kSoundFile)->text().toStdString(), "hum.wav");
        FindControl<QAbstractButton>(&dialog, SoundPropertiesDialog::kPlay)->click();
        return true;
    });
    const std::vector<RecordingSoundPreview::Call>& calls = world.services.sounds.calls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].fileName, soundPath + "\\none.wav");
    EXPECT_EQ(calls[0].flags, SoundPreview::kFileName);
    EXPECT_EQ(calls[1].fileName, soundPath + "\\hum.wav");
    ASSERT_EQ(world.services.files.calls.size(), 1u);
    EXPECT_EQ(world.services.files.calls[0].request.initialDirectory, soundPath);
    EXPECT_EQ(world.services.files.calls[0].request.filters[0].patterns,
              std::vector<String>{String("*.wav")});
    // The chosen file reaches the emitter only because the hand returns true (OK).
    EXPECT_EQ(emitter->mSoundFile, "hum.wav");
}

// The pasted emitter copies the name and sound file, goes to the back of mSoundEmitters, becomes
// current and selected on the plan map, and starts with its marker shown.
TEST_F(SoundEmitterPageTest, PasteKeepsTheNameAndDeleteClearsPendingAndClipboard) {
    MESoundEmitterData* emitter = NewEmitter();
    emitter->mName = "Siren";
    emitter->mSoundFile = "siren.wav";
    world.PlanMap()->PlaceObjectAt(Vector3(600.0f, 0.0f, 200.0f), world.LevelAt(600.0f, 200.0f));
    page->OnHotKey(EditorPage::HotKey::Copy);
    page->OnHotKey(EditorPage::HotKey::Paste);
    ASSERT_EQ(world.details->mSoundEmitters.size(), 2u);
    MESoundEmitterData* copy = world.details->mSoundEmitters.back().get();
    EXPECT_EQ(copy->mName, "Siren");
    EXPECT_EQ(copy->mSoundFile, "siren.wav");
    EXPECT_EQ(page->GetCurrentEmitter(), copy);
    EXPECT_EQ(world.PlanMap()->GetSelectedObject(), &copy->mMarker);
    EXPECT_EQ(copy->mMarker.mHidden, 0);

    // A third emitter is created here, so a placement is pending again when the original is
    // deleted.
    Click(SoundEmitterPage::kNew);
    EXPECT_TRUE(world.PlanMap()->resetObjectPending);
    // The original's row is looked up, so the test does not rely on list order.
    list->setCurrentRow(FindElementRow(list, emitter));
    Click(SoundEmitterPage::kDelete);
    // Deleting the copied emitter empties the clipboard and drops the pending placement. Three
    // emitters become two.
    EXPECT_EQ(page->GetClipboard(), nullptr);
    EXPECT_FALSE(world.PlanMap()->resetObjectPending);
    EXPECT_EQ(world.details->mSoundEmitters.size(), 2u);
}
