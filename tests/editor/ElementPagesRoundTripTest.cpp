/*
 * Builds one of each element that the single-player, multi-player, objective, sound and touchplate
 * pages make, by clicking their controls over the sample level. It then saves the mission and
 * loads the file into the world's second MissionDetails for comparison. Each page's dialogs are
 * answered by the runner given through SetDialogRunner, which fills the dialog's controls and
 * accepts it. File choices are answers queued in the recording services before the browse click.
 * Later elements depend on earlier ones, since the touchplate's trigger list offers the objective
 * "Bomb", and positions are compared exactly.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>

#include "editor/DescriptionDialog.h"
#include "editor/MissionObjectivePage.h"
#include "editor/MultiPlayerPage.h"
#include "editor/ObjectiveDependantsDialog.h"
#include "editor/SinglePlayerPage.h"
#include "editor/SoundEmitterPage.h"
#include "editor/SoundPropertiesDialog.h"
#include "editor/TouchplatePage.h"
#include "editor/TriggerSelectionsDialog.h"
#include "tests/editor/ElementPageWorld.h"

#include <gtest/gtest.h>

using namespace elementpages;

namespace {

// Find records a failure naming the id when no such button exists.
void ClickOn(const QWidget* page, int32_t id) {
    Find<QAbstractButton>(page, id)->click();
}

// Copies the names into std::string, so that EXPECT_EQ can compare them with a vector and print
// both sides.
std::vector<std::string> Texts(const GrowArray<String>& names) {
    std::vector<std::string> texts;
    for (const String& name : names)
        texts.emplace_back(name.Text());
    return texts;
}

// Both zones have the same corners, in the same order.
void ExpectSameZone(const MEZoneData& read, const MEZoneData& made) {
    SCOPED_TRACE(made.mName.Text());
    EXPECT_EQ(read.mHidden, made.mHidden);
    // Both zones must be complete before their two corners are read. A failed ASSERT returns from
    // the function, so no corner of an incomplete zone is ever read.
    ASSERT_TRUE(read.IsComplete());
    ASSERT_TRUE(made.IsComplete());
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(SamePosition(read.GetCorner(i)->mPosition, made.GetCorner(i)->mPosition))
            << "corner " << i << ": read " << read.GetCorner(i)->mPosition.x << " "
            << read.GetCorner(i)->mPosition.y << " " << read.GetCorner(i)->mPosition.z << ", made "
            << made.GetCorner(i)->mPosition.x << " " << made.GetCorner(i)->mPosition.y << " "
            << made.GetCorner(i)->mPosition.z;
    }
}

} // namespace

// Every element the five pages make, made from the pages over the sample level, saved, read
// again into fresh mission data over the same plan map and compared.
TEST(ElementPagesRoundTrip, WhatThePagesMakeIsSavedAndReadBackAlike) {
    ElementPageWorld world;
    MissionDetails& made = *world.details;
    MEPlanMapWidget* planMap = world.PlanMap();

    // Single Plr: two insertion zones, the extraction zone with its flags, a victory file.
    auto* single = world.Show<SinglePlayerPage>(ElementPageWorld::kSinglePlayerTab);
    // kEditInsertion picks the insertion zones. Each kNew starts a zone that the next drag
    // creates, which gives two zones in list order.
    ClickOn(single, SinglePlayerPage::kEditInsertion);
    ClickOn(single, SinglePlayerPage::kNew);
    world.DragZone(20.0f, 20.0f, 120.0f, 120.0f);
    ClickOn(single, SinglePlayerPage::kNew);
    world.DragZone(420.0f, 20.0f, 560.0f, 90.0f);
    // The extraction zone is drawn without kNew. kExists and kRequired then set the flags that
    // read back as mExtractionZoneDefined and mExtractionZoneRequired.
    ClickOn(single, SinglePlayerPage::kEditExtraction);
    world.DragZone(1120.0f, 300.0f, 1190.0f, 390.0f);
    ClickOn(single, SinglePlayerPage::kExists);
    ClickOn(single, SinglePlayerPage::kRequired);
    // The file dialog opened by kBrowse takes this queued path.
    world.services.files.answers.push_back(world.paths[PathTable::MissionPath] + "/VicCondHostages.txt");
    ClickOn(single, SinglePlayerPage::kBrowse);

    // Spawn points and base pairs are written for an adversarial mission (the property sheet's flag).
    made.mAdversarial = true;
    // Multi Plr: three spawn points and a base pair with both sides and three descriptions.
    auto* multi = world.Show<MultiPlayerPage>(ElementPageWorld::kMultiPlayerTab);
    ClickOn(multi, MultiPlayerPage::kEditSpawnPoints);
    // Three spawn points along z 360, at a height of 10; each insertion must return a point.
    for (const float x : {40.0f, 100.0f, 160.0f}) {
        ASSERT_NE(planMap->InsertPoint(Vector3(x, 10.0f, 360.0f), 0.0f, false), nullptr);
    }
    ClickOn(multi, MultiPlayerPage::kEditBasePairs);
    // kNew starts a base pair, and its first side is dragged; kGold then switches to the second
    // side, which the next drag makes.
    ClickOn(multi, MultiPlayerPage::kNew);
    world.DragZone(10.0f, 300.0f, 90.0f, 390.0f);
    ClickOn(multi, MultiPlayerPage::kGold);
    world.DragZone(1010.0f, 10.0f, 1090.0f, 90.0f);
    const char* typed = "North base";
    // typed is captured by reference, so changing it below changes what the next description
    // dialog receives. "North base" goes to the pair and "Gold yard" to the side then selected,
    // the second one; the first side keeps the text read back as "No Description.".
    multi->SetDialogRunner([&typed](QDialog& dialog) {
        FindControl<QLineEdit>(&dialog, DescriptionDialog::kDescription)->setText(QString::fromLatin1(typed));
        dialog.accept();
        return dialog.result();
    });
    ClickOn(multi, MultiPlayerPage::kBaseDescription);
    typed = "Gold yard";
    ClickOn(multi, MultiPlayerPage::kSideDescription);

    // Mission Obj: a placed "Disarm Bomb" with a dependant.
    auto* objectives = world.Show<MissionObjectivePage>(ElementPageWorld::kObjectiveTab);
    ClickOn(objectives, MissionObjectivePage::kNew);
    planMap->PlaceObjectAt(Vector3(250.0f, 0.0f, 380.0f), world.LevelAt(250.0f, 380.0f));
    Find<QLineEdit>(objectives, MissionObjectivePage::kName)->setText(QStringLiteral("Bomb"));
    auto* type = Find<QComboBox>(objectives, MissionObjectivePage::kType);
    // setCurrentIndex does not emit activated, which Qt raises only for user choices, so the
    // signal is emitted by hand for the page to take type 6.
    type->setCurrentIndex(6);
    emit type->activated(6);
    objectives->SetDialogRunner([](QDialog& dialog) {
        // The dependants dialog selects "2" in one of its lists, and that comes back as the
        // objective's only dependant.
        SelectListString(FindControl<QListWidget>(&dialog, ObjectiveDependantsDialog::kLists[4]), "2");
        dialog.accept();
        return dialog.result();
    });
    ClickOn(objectives, MissionObjectivePage::kEditDependants);

    // Sounds: an interval emitter.
    auto* sounds = world.Show<SoundEmitterPage>(ElementPageWorld::kSoundTab);
    ClickOn(sounds, SoundEmitterPage::kNew);
    planMap->PlaceObjectAt(Vector3(600.0f, 0.0f, 200.0f), world.LevelAt(600.0f, 200.0f));
    sounds->SetDialogRunner([](QDialog& dialog) {
        FindControl<QLineEdit>(&dialog, SoundPropertiesDialog::kName)->setText(QStringLiteral("Siren"));
        // Playback index 1 reads back as Interval, with 2.5 and 7 as its minimum and maximum.
        FindControl<QComboBox>(&dialog, SoundPropertiesDialog::kPlaybackType)->setCurrentIndex(1);
        FindControl<QLineEdit>(&dialog, SoundPropertiesDialog::kMinimumTime)->setText(QStringLiteral("2.5"));
        FindControl<QLineEdit>(&dialog, SoundPropertiesDialog::kMaximumTime)->setText(QStringLiteral("7"));
        FindControl<QAbstractButton>(&dialog, SoundPropertiesDialog::kStartPlaying)->setChecked(true);
        dialog.accept();
        return dialog.result();
    });
    ClickOn(sounds, SoundEmitterPage::kEditProperties);

    // Touchplate: placed, with flags, an object trigger and a text file.
    auto* plates = world.Show<TouchplatePage>(ElementPageWorld::kTouchplateTab);
    ClickOn(plates, TouchplatePage::kNew);
    planMap->PlaceObjectAt(Vector3(150.0f, 0.0f, 200.0f), world.LevelAt(150.0f, 200.0f));
    Find<QLineEdit>(plates, TouchplatePage::kName)->setText(QStringLiteral("Plate1"));
    ClickOn(plates, TouchplatePage::kPressureTrigger);
    ClickOn(plates, TouchplatePage::kIgnoreTerrorists);
    plates->SetDialogRunner([](QDialog& dialog) {
        // The trigger dialog lists the objective made above, which is why the touchplate is built
        // after the objective page.
        SelectListString(FindControl<QListWidget>(&dialog, TriggerSelectionsDialog::kList), "Bomb");
        dialog.accept();
        return dialog.result();
    });
    ClickOn(plates, TouchplatePage::kTriggerObjects);
    // Only the file name is stored: the plate reads back "plate_note.txt", without the mission
    // text directory.
    world.services.files.answers.push_back(world.paths[PathTable::MissionTextPath] + "/plate_note.txt");
    ClickOn(plates, TouchplatePage::kBrowse);

    qvtest::TempDir dir;
    const std::string path = (dir.Path() / "pagesEasy.mdf").string();
    ASSERT_TRUE(made.Save(path.c_str()));
    MissionDetails& read = *world.other;
    {
        qvtest::LogCapture quiet;
        // The load's log lines are captured, which keeps them out of the test output.
        ASSERT_TRUE(read.Load(path.c_str()));
    }
    planMap->SetCurrentPath(nullptr);

    ASSERT_EQ(read.mInsertionZones.size(), 2u);
    // The list comes back in its order; the file keeps no names, the reader numbers the zones.
    ExpectSameZone(*read.mInsertionZones[0], *made.mInsertionZones[0]);
    ExpectSameZone(*read.mInsertionZones[1], *made.mInsertionZones[1]);
    EXPECT_EQ(read.mInsertionZones[0]->mName, "Insertion0");
    EXPECT_EQ(read.mInsertionZones[1]->mName, "Insertion1");
    EXPECT_TRUE(read.mExtractionZoneDefined);
    EXPECT_TRUE(read.mExtractionZoneRequired);
    ExpectSameZone(read.mExtractionZone, made.mExtractionZone);

    ASSERT_EQ(read.mSpawnPoints.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(SamePosition(read.mSpawnPoints[i]->mPosition, made.mSpawnPoints[i]->mPosition)) << i;
    ASSERT_EQ(read.mBasePairs.size(), 1u);
    const MEBasePairData& pair = *read.mBasePairs[0];
    EXPECT_EQ(pair.mName, "Base0");
    EXPECT_EQ(pair.mDescription, "North base");
    EXPECT_EQ(pair.mSideDescriptions[0], "No Description.");
    EXPECT_EQ(pair.mSideDescriptions[1], "Gold yard");
    ExpectSameZone(pair.mSides[0], made.mBasePairs[0]->mSides[0]);
    ExpectSameZone(pair.mSides[1], made.mBasePairs[0]->mSides[1]);

    ASSERT_EQ(read.mObjectives.size(), 1u);
    MEMissionObjectiveData& objective = *read.mObjectives[0];
    EXPECT_EQ(objective.mName, "Bomb");
    EXPECT_EQ(objective.mType, 6);
    // The test sets no actor file, sound file or sound type. "switch.mso", "none.wav" and the
    // single sound type come from what the pages and dialogs set on their own.
    EXPECT_EQ(objective.mActorFile, "switch.mso");
    EXPECT_EQ(Texts(objective.mDependants), std::vector<std::string>{"2"});
    EXPECT_TRUE(SamePosition(objective.GetPosition(), Vector3(250.0f, 0.0f, 380.0f)));

    ASSERT_EQ(read.mSoundEmitters.size(), 1u);
    MESoundEmitterData& emitter = *read.mSoundEmitters[0];
    EXPECT_EQ(emitter.mName, "Siren");
    EXPECT_EQ(emitter.mSoundFile, "none.wav");
    EXPECT_EQ(emitter.mPlaybackType, MESoundEmitterData::Interval);
    EXPECT_TRUE(emitter.mStartsPlaying);
    EXPECT_EQ(emitter.mSoundTypes, 1);
    EXPECT_FLOAT_EQ(emitter.mMinimumInterval, 2.5f);
    EXPECT_FLOAT_EQ(emitter.mMaximumInterval, 7.0f);
    EXPECT_TRUE(SamePosition(emitter.GetPosition(), Vector3(600.0f, 0.0f, 200.0f)));

    ASSERT_EQ(read.mTouchplates.size(), 1u);
    METouchplateData& plate = *read.mTouchplates[0];
    EXPECT_EQ(plate.mName, "Plate1");
    EXPECT_TRUE(plate.mIsPressurePlate);
    EXPECT_FALSE(plate.mNotTriggeredByHostages);
    EXPECT_TRUE(plate.mNotTriggeredByTerrorists);
    EXPECT_FALSE(plate.mNotTriggeredByTeamMembers);
    EXPECT_EQ(plate.mTextFile, "plate_note.txt");
    EXPECT_EQ(Texts(plate.mObjectsToTrigger), std::vector<std::string>{"Bomb"});
    EXPECT_TRUE(plate.mHumansToTrigger.IsEmpty());
    EXPECT_TRUE(SamePosition(plate.GetPosition(), Vector3(150.0f, 0.0f, 200.0f)));

    // Every placed element stands in a room of the level.
    EXPECT_TRUE(objective.Validate());
    EXPECT_TRUE(emitter.Validate());
    EXPECT_TRUE(plate.Validate());
}
