/*
 * Tests RoomPage, the editor page that lists the sample level's rooms and edits their MERoomData
 * records: flag check boxes, weather and EAX combos, the zone name and the background colour.
 * Before each test the fixture attaches the page to the level's mission editor, initialises it and
 * fills it, in that order. Selecting list entries drives the rest: the controls show the first
 * selected room's values, an edit is written to every selected record, and the selected rooms are
 * lit on the plan map while the page is shown. Picks coming from the plan map reach the page
 * through OnRoomPicked.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "editor/DialogUtilities.h"
#include "editor/EditorWidget.h"
#include "editor/MainWindow.h"
#include "editor/RoomPage.h"
#include "editor/planmap/PlanMapHost.h"
#include "engine/scene/Actor.h"
#include "engine/sim/PlanningLevel.h"
#include "engine/sim/SimRoom.h"
#include "tests/editor/PageFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RoomPageTest : public ::testing::Test {
protected:
    RoomPageTest() {
        page.SetMissionEditor(&level.editor);
        page.OnPageInitialise();
        page.FillPage(level.Details());
    }

    QListWidget* List() const { return FindControl<QListWidget>(&page, RoomPage::kRoomList); }
    template <class Control = QCheckBox>
    Control* Get(int32_t id) const {
        return FindControl<Control>(&page, id);
    }
    // Finds a room record by name; a missing name fails the test but returns the first record so
    // the caller still gets a reference.
    MERoomData& Record(const char* name) {
        for (MERoomData& room : level.editor.mRooms)
            if (room.mRoomName == name)
                return room;
        ADD_FAILURE() << "no room " << name;
        return level.editor.mRooms.front();
    }
    // Selects the entries of the rooms, as a shift or control click does.
    void SelectRooms(std::initializer_list<const char*> names) {
        // Clearing first makes the given names the whole selection.
        List()->clearSelection();
        for (const char* name : names)
            for (QListWidgetItem* item : List()->findItems(QString::fromLatin1(name), Qt::MatchExactly))
                item->setSelected(true);
    }
    // Names of the selected rows in list order, each followed by a space, such as "1 2 4 ".
    std::string SelectedRooms() const {
        std::string names;
        for (int row = 0; row < List()->count(); ++row)
            if (List()->item(row)->isSelected())
                names += List()->item(row)->text().toStdString() + " ";
        return names;
    }
    void Choose(int32_t comboId, int index) {
        auto* combo = Get<QComboBox>(comboId);
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so the signal is sent by hand to reach the page's handler.
        emit combo->activated(index);
    }
    bool Highlighted(const char* name) const {
        SimRoom* room = level.PlanMap()->GetSceneManager()->FindRoomByName(name);
        // A room counts as lit when its first planning level is marked selected; a name missing
        // from the scene counts as unlit.
        return room != nullptr && !room->mPlanningLevels.empty() && room->mPlanningLevels.front()->mSelected;
    }

    pagetest::SampleLevel level;
    RoomPage page;
};

} // namespace

TEST_F(RoomPageTest, ListsEveryRoomRecordWithTheTwentySixEnvironmentsAndSevenWeathers) {
    // The sample level has four rooms named 1 to 4.
    ASSERT_EQ(List()->count(), 4);
    EXPECT_EQ(List()->item(0)->text(), "1");
    EXPECT_EQ(List()->item(3)->text(), "4");
    auto* eax = Get<QComboBox>(RoomPage::kEaxList);
    ASSERT_EQ(eax->count(), 26);
    EXPECT_EQ(eax->itemText(0), "Generic");
    EXPECT_EQ(eax->itemText(25), "Psychotic");
    auto* weather = Get<QComboBox>(RoomPage::kWeather);
    ASSERT_EQ(weather->count(), 7);
    EXPECT_EQ(weather->itemText(6), "Heavy Snow");
    // Nothing selected: nothing to edit, and the plan map edits no path.
    EXPECT_FALSE(Get(RoomPage::kFogOn)->isEnabled());
    EXPECT_FALSE(Get<QPushButton>(RoomPage::kReset)->isEnabled());
    EXPECT_FALSE(Get<QComboBox>(RoomPage::kWeather)->isEnabled());
}

TEST_F(RoomPageTest, SeveralRoomsShowTheFirstOnesValuesAndAnEditReachesThemAll) {
    MERoomData& one = Record("1");
    // The expectations below pin the bits: fog 0x1, outdoor 0x2, cold 0x8, biohazard 0x10, and
    // weather entry n is 0x10 shifted left n, so 0x40 is entry 2 and 0x200 entry 5.
    one.mFlags = RoomPage::kFogOnFlag | RoomPage::kColdFlag | 0x40 | 0x200; // Medium Rain and Snow
    one.mZoneName = "Alpha";
    one.mEAXEnvironment = 3;
    MERoomData& two = Record("2");
    two.mFlags = RoomPage::kBiohazardFlag;
    Actor placed;
    // An object selected beforehand must be deselected once rooms are picked.
    level.PlanMap()->SelectObject(&placed);
    // Listed as 2 then 1, but the list's row order makes room 1 the first, so its values are the
    // ones shown.
    SelectRooms({"2", "1"});

    EXPECT_TRUE(Get(RoomPage::kFogOn)->isChecked());
    EXPECT_TRUE(Get(RoomPage::kCold)->isChecked());
    EXPECT_FALSE(Get(RoomPage::kBiohazard)->isChecked()) << "the first room's value, not the second's";
    EXPECT_TRUE(Get(RoomPage::kZone)->isChecked());
    EXPECT_EQ(Get<QLineEdit>(RoomPage::kZoneName)->text(), "Alpha");
    EXPECT_TRUE(Get(RoomPage::kEaxOn)->isChecked());
    EXPECT_TRUE(Get<QComboBox>(RoomPage::kEaxList)->isEnabled());
    EXPECT_EQ(Get<QComboBox>(RoomPage::kEaxList)->currentIndex(), 3);
    EXPECT_EQ(Get<QComboBox>(RoomPage::kWeather)->currentIndex(), 2) << "the lowest weather bit shows";
    EXPECT_TRUE(Highlighted("1"));
    EXPECT_TRUE(Highlighted("2"));
    EXPECT_FALSE(Highlighted("4"));
    EXPECT_EQ(level.PlanMap()->GetCurrentPath(), nullptr);
    EXPECT_EQ(level.PlanMap()->GetPathKind(), MEPlanMapWidget::NoPath);
    EXPECT_EQ(level.PlanMap()->GetSelectedObject(), nullptr);

    // Clicking outdoor on sets bit 0x2 in each selected room and leaves their other bits as they
    // were.
    Get(RoomPage::kOutdoor)->click();
    EXPECT_EQ(one.mFlags, 0x1u | 0x8u | 0x40u | 0x200u | 0x2u);
    EXPECT_EQ(two.mFlags, 0x10u | 0x2u) << "only the clicked bit changes in the other rooms";
    Get(RoomPage::kFogOn)->click();
    EXPECT_EQ(one.mFlags & 0x1u, 0u);
    EXPECT_EQ(two.mFlags, 0x10u | 0x2u);
    EXPECT_EQ(two.mZoneName, "") << "an untouched control leaves the other rooms alone";
    EXPECT_EQ(two.mEAXEnvironment, -1);

    SelectRooms({});
    // With no room selected the controls are disabled again and nothing stays lit.
    EXPECT_FALSE(Get(RoomPage::kOutdoor)->isEnabled());
    EXPECT_FALSE(Highlighted("1"));
}

TEST_F(RoomPageTest, AWeatherChoiceLeavesOnlyItsOwnBit) {
    MERoomData& one = Record("1");
    MERoomData& four = Record("4");
    one.mFlags = RoomPage::kOutdoorFlag;
    four.mFlags = 0x100; // Light Snow
    SelectRooms({"1", "4"});
    const struct {
        int entry;
        uint32_t weather;
    } cases[] = {{1, 0x20}, {6, 0x400}, {3, 0x80}, {0, 0}, {4, 0x100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        Choose(RoomPage::kWeather, c.entry);
        EXPECT_EQ(one.mFlags, RoomPage::kOutdoorFlag | c.weather);
        EXPECT_EQ(four.mFlags, c.weather);
    }
    Choose(RoomPage::kWeather, 1);
    Choose(RoomPage::kWeather, 6);
    EXPECT_EQ(one.mFlags & RoomPage::kWeatherFlags, 0x400u) << "Heavy Snow after Light Rain";
}

TEST_F(RoomPageTest, EaxOnGivesNoEnvironmentUntilOneIsChosenAndOffClearsEveryRoom) {
    MERoomData& two = Record("2");
    MERoomData& three = Record("3");
    three.mEAXEnvironment = 7;
    SelectRooms({"2", "3"});
    auto* eaxOn = Get(RoomPage::kEaxOn);
    auto* list = Get<QComboBox>(RoomPage::kEaxList);
    EXPECT_FALSE(eaxOn->isChecked());
    EXPECT_FALSE(list->isEnabled());

    eaxOn->click();
    EXPECT_TRUE(list->isEnabled());
    // -1 means no environment: switching EAX on leaves each room's value, set or not, until an
    // entry is chosen.
    EXPECT_EQ(two.mEAXEnvironment, -1);
    EXPECT_EQ(three.mEAXEnvironment, 7);
    Choose(RoomPage::kEaxList, 25);
    EXPECT_EQ(two.mEAXEnvironment, 25);
    EXPECT_EQ(three.mEAXEnvironment, 25);
    // Switching it off sets -1 in every selected room, whatever each held.
    eaxOn->click();
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(two.mEAXEnvironment, -1);
    EXPECT_EQ(three.mEAXEnvironment, -1);
}

TEST_F(RoomPageTest, ZoneNamesFollowTheEditAndUncheckingZoneEmptiesThem) {
    MERoomData& one = Record("1");
    MERoomData& two = Record("2");
    two.mZoneName = "Old";
    SelectRooms({"1", "2"});
    auto* zone = Get(RoomPage::kZone);
    auto* name = Get<QLineEdit>(RoomPage::kZoneName);
    EXPECT_FALSE(zone->isChecked());
    zone->click();
    EXPECT_TRUE(name->isEnabled());
    name->setText("Courtyard");
    EXPECT_EQ(one.mZoneName, "Courtyard");
    EXPECT_EQ(two.mZoneName, "Courtyard");
    name->setText(QString(80, QChar('z')));
    EXPECT_EQ(one.mZoneName.Length(), 63u) << "at most 63 characters";
    zone->click();
    // Unchecking zone empties the edit field as well as every selected record's name.
    EXPECT_EQ(name->text(), "");
    EXPECT_FALSE(name->isEnabled());
    EXPECT_EQ(one.mZoneName, "");
    EXPECT_EQ(two.mZoneName, "");
}

TEST_F(RoomPageTest, TheSwatchStartsAtBlackAndResetGivesTheMissionsColourBack) {
    level.editor.mBackgroundColour = Colour(0.2f, 0.4f, 0.6f, 1.0f);
    MERoomData& one = Record("1");
    MERoomData& two = Record("2");
    one.mBackgroundColour = Colour(1.0f, 1.0f, 1.0f, 1.0f);
    one.mHasBackgroundColour = true;
    SelectRooms({"1", "2"});
    // The swatch shows room 1's white, 1.0 a channel giving 255.
    EXPECT_EQ(page.GetSwatch()->GetColour(), QColor(255, 255, 255));

    level.services.colours.answers.push_back(RgbColour{255, 128, 0});
    Get<QPushButton>(RoomPage::kSwatch)->click();
    ASSERT_EQ(level.services.colours.calls.size(), 1u);
    // The colour dialog still opens at black, not at the swatch's white.
    EXPECT_EQ(level.services.colours.calls[0].initial, (RgbColour{0, 0, 0}));
    EXPECT_EQ(page.GetSwatch()->GetColour(), QColor(255, 128, 0));
    for (MERoomData* room : {&one, &two}) {
        EXPECT_TRUE(room->mHasBackgroundColour);
        // 128 becomes 128/255 as a float channel in each selected room.
        EXPECT_FLOAT_EQ(room->mBackgroundColour.g, 128.0f / 255.0f);
    }
    // Cancelled: nothing changes.
    Get<QPushButton>(RoomPage::kSwatch)->click();
    EXPECT_EQ(page.GetSwatch()->GetColour(), QColor(255, 128, 0));
    EXPECT_TRUE(two.mHasBackgroundColour);

    // Reset clears each room's own colour flag and shows the mission's colour.
    Get<QPushButton>(RoomPage::kReset)->click();
    // 0.2, 0.4 and 0.6 times 255 round to 51, 102 and 153.
    EXPECT_EQ(page.GetSwatch()->GetColour(), QColor(51, 102, 153));
    for (MERoomData* room : {&one, &two}) {
        EXPECT_FALSE(room->mHasBackgroundColour);
        EXPECT_FLOAT_EQ(room->mBackgroundColour.b, 0.6f);
    }
}

TEST_F(RoomPageTest, SelectAllRoomsOnLevelMatchesThePlanMapsLevel) {
    PlanMapLevelSet& levels = level.PlanMap()->GetLevelSet();
    SelectRooms({"3"});
    // The level is chosen, then committed, before the page asks for it.
    levels.ChooseLevel(1.0f);
    levels.CommitLevel();
    Get<QPushButton>(RoomPage::kSelectOnLevel)->click();
    EXPECT_EQ(SelectedRooms(), "1 2 4 ") << "the room of the other level is deselected";
    EXPECT_TRUE(Highlighted("4"));
    EXPECT_FALSE(Highlighted("3"));

    levels.ChooseLevel(2.0f);
    levels.CommitLevel();
    Get<QPushButton>(RoomPage::kSelectOnLevel)->click();
    EXPECT_EQ(SelectedRooms(), "3 4 ") << "the stair room \"4\" lies on both levels";
    EXPECT_FALSE(Highlighted("1"));
    EXPECT_TRUE(Get(RoomPage::kFogOn)->isEnabled());
}

TEST_F(RoomPageTest, ARoomPickedOnThePlanMapSelectsOnlyItsEntry) {
    Record("3").mFlags = RoomPage::kNoHeartbeatFlag;
    SelectRooms({"1", "2"});
    // A pick replaces the selection with that room, and the view moves to its level, 2, at height
    // 300.
    page.OnRoomPicked("3");
    EXPECT_EQ(SelectedRooms(), "3 ");
    EXPECT_TRUE(Get(RoomPage::kNoHeartbeat)->isChecked());
    EXPECT_TRUE(Highlighted("3"));
    EXPECT_FALSE(Highlighted("1"));
    EXPECT_FLOAT_EQ(level.PlanMap()->mViewTarget.y, 300.0f) << "the view goes to the room's level";
    EXPECT_EQ(level.PlanMap()->GetLevelSet().GetPending()->mLevelNumber, 2.0f);

    // A name the list does not hold leaves nothing selected, and later edits reach no room.
    page.OnRoomPicked("cellar");
    EXPECT_EQ(SelectedRooms(), "");
    Get(RoomPage::kCold)->click();
    for (const MERoomData& room : level.editor.mRooms)
        EXPECT_EQ(room.mFlags & RoomPage::kColdFlag, 0u) << room.mRoomName.Text();
}

TEST(RoomPagePick, ARoomPickedOnThePlanMapReachesTheRoomPageOnlyWhileItIsShown) {
    pagetest::SampleLevel level;
    MainWindow main;
    EditorWidget widget;
    RoomPage* room = nullptr;
    // Every page but the last is a plain EditorPage with id 900 plus its index; the last is the
    // RoomPage under test, attached to the sample mission editor.
    widget.SetPageFactory([&](int32_t index, QWidget* frame) -> EditorPage* {
        if (index != EditorWidget::kPageCount - 1)
            return new EditorPage(900 + index, frame);
        room = new RoomPage(frame);
        room->SetMissionEditor(&level.editor);
        return room;
    });
    ASSERT_TRUE(widget.Create(&main));
    widget.SetMissionDetails(&level.Details());
    ASSERT_NE(room, nullptr);
    auto* list = FindControl<QListWidget>(room, RoomPage::kRoomList);
    PlanMapHost& host = widget;

    // The room page is not current until the editor window shows the last page.
    EXPECT_FALSE(host.IsRoomPageCurrent());
    widget.GetEditorWindow()->setCurrentIndex(EditorWidget::kPageCount - 1);
    ASSERT_TRUE(host.IsRoomPageCurrent());
    // The pick goes in through the widget's PlanMapHost side and arrives as a one-entry selection.
    host.OnRoomPicked("2");
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().front()->text(), "2");
    EXPECT_TRUE(FindControl(room, RoomPage::kFogOn)->isEnabled());
}

TEST_F(RoomPageTest, SelectedRoomsAreLitOnlyWhileThePageIsShownAndNotAfterTheMissionCloses) {
    SelectRooms({"1", "2"});
    ASSERT_TRUE(Highlighted("1"));
    // Hiding the page unlights the rooms, but the page keeps what was selected, as reactivation
    // shows.
    page.OnPageDeactivated();
    EXPECT_FALSE(Highlighted("1"));
    EXPECT_FALSE(Highlighted("2"));
    // Shown again, the page lights its selection again.
    page.OnPageActivated();
    EXPECT_TRUE(Highlighted("1"));
    EXPECT_TRUE(Highlighted("2"));
    // ClearPage, as when the mission closes, unlights them too.
    page.ClearPage();
    EXPECT_FALSE(Highlighted("1"));
    EXPECT_FALSE(Highlighted("2"));
}
