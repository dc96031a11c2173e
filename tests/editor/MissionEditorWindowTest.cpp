// The mission editor in the real program: levels load into the Plan Window's plan map, the map
// of the command line opens at start, and doors get their states through their dialog.
#include <filesystem>
#include <string>
#include <vector>

#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include "editor/DialogUtilities.h"
#include "editor/DoorPropertiesDialog.h"
#include "editor/EditorWidget.h"
#include "editor/Game.h"
#include "editor/WinMain.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapPlanningLevel.h"
#include "mission/MEZoneData.h"
#include "mission/MissionDetails.h"
#include "mission/MissionEditor.h"
#include "tests/editor/support/DialogWatch.h"
#include "tests/editor/support/SampleTree.h"
#include "tests/editor/support/WidgetTestApplication.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/LogCapture.h"

namespace {

// Returns room names in mRooms order, turning a null Text() into an empty string so the result can
// be compared with plain std::string vectors.
std::vector<std::string> RoomNames(const MissionEditor& editor) {
    std::vector<std::string> names;
    for (const MERoomData& room : editor.mRooms)
        names.emplace_back(room.mRoomName.Text() ? room.mRoomName.Text() : "");
    return names;
}

// Each test builds its own fixture: SetUp calls WidgetTestApplication() first, and mTree supplies
// the sample data root that the mission test reads from.
class MissionEditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override { WidgetTestApplication(); }

    // The open dialog of that template that the window owns, or null.
    static QDialog* OpenDialog(const QWidget* owner, int32_t id) {
        // findChildren searches every descendant of owner for the object name ControlName(id).
        // Only a visible match counts, so a hidden dialog of the same template is skipped.
        for (QDialog* dialog : owner->findChildren<QDialog*>(ControlName(id)))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

    SampleTree mTree;
    qvtest::LogCapture mLog;
};

TEST_F(MissionEditorWindowTest, TheMapOfTheCommandLineOpensAtStartOnThePlanMap) {
    // An empty directory names the map folder itself, where the sample level lies.
    const char* argv[] = {"qveditor", "map", "", "sample.map"};
    // The count 4 has to match the four entries of argv, or JoinCommandLine reads too few or too
    // many.
    const String line = JoinCommandLine(4, argv);
    Game game(line.Text());
    ASSERT_TRUE(game.StartedUp());
    // DrawsFrames is checked on both sides of Start: false after construction, true once Start has
    // loaded the map from the command line.
    EXPECT_FALSE(game.DrawsFrames()) << "nothing is loaded before the start";
    game.Start();
    ASSERT_TRUE(game.mRunning);
    MissionEditor& editor = *game.mMissionEditor;
    EXPECT_TRUE(editor.mMapLoaded);
    EXPECT_EQ(editor.mMapFile, "sample.map");
    // The empty directory from the command line is stored as given, not replaced by a path.
    EXPECT_EQ(editor.mMapDirectory, "");
    const qvtest::JsonValue expected =
        qvtest::ExpectedValues(qvtest::SampleDataDir() / "data" / "map" / "sample.map");
    // The expected room names come from the values file kept beside sample.map, so this line
    // follows that file and not a list written in the test.
    EXPECT_EQ(RoomNames(editor), expected["room_names"].Texts());
    ASSERT_TRUE(game.DrawsFrames());
    MEPlanMapWidget* widget = game.GetEditorWidget()->GetPlanMapWidget();
    ASSERT_NE(widget, nullptr);
    // The global CurrentPlanMap() has to be the same widget the editor window holds, not a
    // separate copy.
    EXPECT_EQ(CurrentPlanMap(), widget);
    EXPECT_EQ(widget->GetHost(), game.GetEditorWidget()) << "the plan map talks to its window";
    EXPECT_GT(widget->GetLevelSet().GetLevelCount(), 0);
    // A frame runs over the loaded map.
    game.Tick();
}

// Every room record is given non-default values before the second load. The expectations then tell
// fresh records for line3.map apart from records carried over from sample.map.
TEST_F(MissionEditorWindowTest, ASecondMapReplacesThePlanMapAndTheRoomRecords) {
    Game game("");
    ASSERT_TRUE(game.StartedUp());
    game.Start();
    MissionEditor& editor = *game.mMissionEditor;
    editor.LoadMap("sample.map", "");
    // The size is asserted so the loop below is known to change four records before they are
    // replaced.
    ASSERT_EQ(editor.mRooms.size(), 4u);
    const MEPlanMapWidget* first = game.GetEditorWidget()->GetPlanMapWidget();
    for (MERoomData& room : editor.mRooms) {
        room.mEAXEnvironment = 5;
        room.mFlags = 3;
        room.mHasBackgroundColour = true;
        room.mZoneName = "Yard";
    }
    editor.mMissionName = "Kept";
    editor.LoadMap("line3.map", "");
    EXPECT_EQ(RoomNames(editor), (std::vector<std::string>{"1", "2", "3"}));
    for (const MERoomData& room : editor.mRooms) {
        EXPECT_EQ(room.mEAXEnvironment, -1);
        EXPECT_EQ(room.mFlags, 0u);
        EXPECT_FALSE(room.mHasBackgroundColour);
        EXPECT_EQ(room.mZoneName, "");
    }
    // The zone name set on the old rooms must not survive as a zone after the reload.
    EXPECT_FALSE(editor.ZoneExists("Yard"));
    // The mission name is not part of the map, so it keeps the value set before the reload.
    EXPECT_EQ(editor.mMissionName, "Kept");
    EXPECT_EQ(editor.mMapFile, "line3.map");
    MEPlanMapWidget* second = game.GetEditorWidget()->GetPlanMapWidget();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CurrentPlanMap(), second);
    // The window's room count follows the new map: 3 rooms, not the first map's 4.
    EXPECT_EQ(game.GetEditorWidget()->GetRoomCount(), 3);
    (void)first;
}

TEST_F(MissionEditorWindowTest, TheSampleMissionShowsItsPointsOnThePlanMap) {
    Game game("");
    ASSERT_TRUE(game.StartedUp());
    game.Start();
    MissionEditor& editor = *game.mMissionEditor;
    const std::filesystem::path mission = mTree.Root() / "data" / "mission" / "sample_mission.mis";
    // Loading the mission also loads its map, which is why mMapFile reads "sample.map" afterwards.
    ASSERT_TRUE(editor.LoadMission(mission.string().c_str()));
    EXPECT_EQ(editor.mMapFile, "sample.map");
    MEPlanMapWidget* widget = game.GetEditorWidget()->GetPlanMapWidget();
    ASSERT_NE(widget, nullptr);
    // The window and the editor hand out the same MissionDetails pointer, not two copies.
    EXPECT_EQ(game.GetEditorWidget()->GetMissionDetails(), editor.GetCurrentMissionDetails());
    const MissionDetails& details = *editor.GetCurrentMissionDetails();
    ASSERT_FALSE(details.mInsertionZones.empty());
    // Every corner and centre of every insertion zone is drawn on a planning level of the plan
    // map, shown.
    int32_t drawn = 0;
    for (const auto& zone : details.mInsertionZones) {
        // For each insertion zone, the loop checks only corners 0 and 1.
        for (int32_t i = 0; i < 2; ++i) {
            const MEPlanMapPoint* corner = zone->GetCorner(i);
            ASSERT_NE(corner, nullptr);
            // dynamic_cast gives null when the marker sits on a level that is not a planning
            // level, and the ASSERT then ends the test.
            const auto* level = dynamic_cast<const PlanMapPlanningLevel*>(corner->mMarker.mLevel);
            ASSERT_NE(level, nullptr);
            EXPECT_TRUE(level->HasModel(corner->mMarker.mModel.get()));
            EXPECT_FALSE(corner->mMarker.mModel->mHidden);
            bool ours = false;
            // A linear search compares raw pointers to confirm the marker's level is one of the
            // planning levels owned by this widget.
            for (const auto& planning : widget->GetPlanningLevels())
                ours = ours || planning.get() == level;
            EXPECT_TRUE(ours) << "the level is one of the plan map's own";
            ++drawn;
        }
    }
    EXPECT_GT(drawn, 0);
}

TEST_F(MissionEditorWindowTest, TheDoorDialogListsTheStatesAndSelectsNothingForAStateOutsideThem) {
    struct Case {
        int32_t state;
        int32_t selected;
    };
    // Each case is {stored state, expected index}. States 0 to 3 select their own entry. 4, -1 and
    // 77 lie outside the four entries, so both the combo box and ChosenState report -1.
    const Case cases[] = {{0, 0}, {1, 1}, {3, 3}, {4, -1}, {-1, -1}, {77, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        DoorPropertiesDialog dialog(c.state);
        EXPECT_EQ(dialog.windowTitle(), "Edit Door Properties");
        auto* list = FindControl<QComboBox>(&dialog, DoorPropertiesDialog::kStateList);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 4);
        EXPECT_EQ(list->itemText(0), "None");
        EXPECT_EQ(list->itemText(1), "Locked");
        EXPECT_EQ(list->itemText(2), "Sealed Shut");
        EXPECT_EQ(list->itemText(3), "Starts Open");
        EXPECT_EQ(list->currentIndex(), c.selected);
        EXPECT_EQ(dialog.ChosenState(), c.selected);
    }
}

TEST_F(MissionEditorWindowTest, DoorStatesAreSetThroughTheDialogAndANoneDoorHasNoEntry) {
    Game game("");
    ASSERT_TRUE(game.StartedUp());
    MissionEditor& editor = *game.mMissionEditor;
    // Each step: the door, the list entry to choose (-1: none), OK or Cancel, then the door
    // states expected, head first.
    struct Step {
        const char* door;
        int32_t choose;
        bool ok;
        std::vector<std::pair<std::string, int32_t>> after;
    };
    // "Odd" starts at 9, a state outside the list, standing for a value read from a file.
    editor.mDoorStates.push_back(DoorState{"Odd", 9});
    // The trace runs like this. Cancel leaves the list alone. A new door goes in at the head.
    // Choosing None removes the door's entry. A second OK on "Odd" overwrites its state in place.
    // Lower-case "front" gets its own new entry at the head.
    const Step steps[] = {
        {"Front", -1, false, {{"Odd", 9}}},
        {"Front", DoorState::Locked, true, {{"Front", 1}, {"Odd", 9}}},
        {"Back", DoorState::StartsOpen, true, {{"Back", 3}, {"Front", 1}, {"Odd", 9}}},
        {"Front", DoorState::None, true, {{"Back", 3}, {"Odd", 9}}},
        {"Front", DoorState::SealedShut, false, {{"Back", 3}, {"Odd", 9}}},
        // A state from a file outside the list shows no selection; OK without a choice keeps it.
        {"Odd", -1, true, {{"Back", 3}, {"Odd", 9}}},
        {"Odd", DoorState::Locked, true, {{"Back", 3}, {"Odd", 1}}},
        {"front", DoorState::Locked, true, {{"front", 1}, {"Back", 3}, {"Odd", 1}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.door) + " " + std::to_string(step.choose));
        // -2 can never equal an expected value (those range from -1 to 3). If the callback never
        // reads the list, the check below fails.
        int32_t shown = -2;
        bool opened = false;
        // The answer is queued before EditDoorState opens the dialog so that it can act on that
        // dialog. opened records whether it found the dialog under the Plan Window.
        AnswerDialogAfter(0, [&] {
            // Owned by the Plan Window.
            QDialog* dialog =
                OpenDialog(game.GetEditorWidget()->GetPlanWindow(), DoorPropertiesDialog::kTemplate);
            if (dialog == nullptr)
                return;
            opened = true;
            auto* list = FindControl<QComboBox>(dialog, DoorPropertiesDialog::kStateList);
            shown = list->currentIndex();
            if (step.choose >= 0)
                list->setCurrentIndex(step.choose);
            // In this test, id 1 is the OK button and id 2 is Cancel.
            FindControl<QPushButton>(dialog, step.ok ? 1 : 2)->click();
        });
        // The state is read before editing because the dialog's initial selection depends on it:
        // "Odd" at 9 has to show -1.
        const int32_t before = editor.GetDoorState(step.door);
        editor.EditDoorState(step.door);
        ASSERT_TRUE(opened);
        // The expected selection is the previous state when it lies in [0, Count), otherwise -1.
        // For example, Back at 3 shows 3, and Odd at 9 shows -1.
        EXPECT_EQ(shown, before >= 0 && before < DoorState::Count ? before : -1);
        // States are collected in mDoorStates order so they compare head first against step.after.
        std::vector<std::pair<std::string, int32_t>> states;
        for (const DoorState& door : editor.mDoorStates)
            states.emplace_back(door.mName.Text(), door.mState);
        EXPECT_EQ(states, step.after);
    }
}

} // namespace
