/*
 * Exercises SinglePlayerPage through an ElementPageWorld, which supplies the mission details, the
 * plan map and the main widget. The fixture shows the single-player tab and clicks "Edit
 * Insertion" first, so every test except the first starts with the insertion group open and the
 * zone list filled. Tests press buttons by id or set list rows as a user would. They then check
 * three things together: the page's current zone and clipboard, the zones stored in the mission
 * details, and which path and zone kind the plan map is editing.
 */
#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>

#include "editor/SinglePlayerPage.h"
#include "tests/editor/ElementPageWorld.h"

#include <gtest/gtest.h>

using namespace elementpages;

namespace {

class SinglePlayerPageTest : public ::testing::Test {
protected:
    // Clicking kEditInsertion before looking up the list and Hide button means the cached pointers
    // belong to the insertion group's controls.
    SinglePlayerPageTest() {
        page = world.Show<SinglePlayerPage>(ElementPageWorld::kSinglePlayerTab);
        Find<QAbstractButton>(page, SinglePlayerPage::kEditInsertion)->click();
        list = Find<QListWidget>(page, SinglePlayerPage::kZoneList);
        hide = Find<QAbstractButton>(page, SinglePlayerPage::kHide);
    }
    // click() emits the button's clicked signal, so the page's own handlers run exactly as for a
    // mouse press.
    void Click(int32_t id) { Find<QAbstractButton>(page, id)->click(); }

    // Owns the widgets that page, list and hide point into; it is declared first and so outlives
    // them in construction order.
    ElementPageWorld world;
    SinglePlayerPage* page = nullptr;
    QListWidget* list = nullptr;
    QAbstractButton* hide = nullptr;
};

} // namespace

TEST_F(SinglePlayerPageTest, StartsWithNeitherGroupAndTheButtonsShowOneAtATime) {
    // A second world is needed because the fixture's world has already had "Edit Insertion"
    // clicked and can no longer show the starting state.
    ElementPageWorld fresh;
    auto* start = fresh.Show<SinglePlayerPage>(ElementPageWorld::kSinglePlayerTab);
    EXPECT_EQ(start->GetShownGroup(), SinglePlayerPage::NoGroup);
    EXPECT_TRUE(start->GroupPane(SinglePlayerPage::InsertionGroup)->isHidden());
    EXPECT_TRUE(start->GroupPane(SinglePlayerPage::ExtractionGroup)->isHidden());
    EXPECT_EQ(Find<QLineEdit>(start, SinglePlayerPage::kVictoryFile)->text().toStdString(),
              "VicCondNone.txt");

    // The two edit buttons act as a switch: each one records its group in mSinglePlayerValue
    // (extraction 1, insertion 0) and shows only its own pane.
    Find<QAbstractButton>(start, SinglePlayerPage::kEditExtraction)->click();
    EXPECT_EQ(fresh.widget.mSinglePlayerValue, 1);
    EXPECT_TRUE(start->GroupPane(SinglePlayerPage::InsertionGroup)->isHidden());
    EXPECT_FALSE(start->GroupPane(SinglePlayerPage::ExtractionGroup)->isHidden());
    Find<QAbstractButton>(start, SinglePlayerPage::kEditInsertion)->click();
    EXPECT_EQ(fresh.widget.mSinglePlayerValue, 0);
    EXPECT_FALSE(start->GroupPane(SinglePlayerPage::InsertionGroup)->isHidden());
    EXPECT_TRUE(start->GroupPane(SinglePlayerPage::ExtractionGroup)->isHidden());
}

// A new zone's number is the entry count at the moment it is made. Three clicks give 0, 1, 2.
// After deleting Insertion0 two entries remain, so the next zone is numbered 2 again and the name
// repeats.
TEST_F(SinglePlayerPageTest, NewNamesCountTheEntriesSoADeleteCanRepeatAName) {
    for (int i = 0; i < 3; ++i)
        Click(SinglePlayerPage::kNew);
    EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"Insertion0", "Insertion1", "Insertion2"}));
    // Each new zone becomes the current row, which is what enables the Hide button.
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_TRUE(hide->isEnabled());

    // The user selects the first zone and deletes it: nothing is selected and "Hide" greys.
    list->setCurrentRow(0);
    // Setting the row alone drives the page's current zone, through the list's selection.
    EXPECT_EQ(page->GetCurrentZone()->mName, "Insertion0");
    Click(SinglePlayerPage::kDelete);
    EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"Insertion1", "Insertion2"}));
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(page->GetCurrentZone(), nullptr);
    EXPECT_FALSE(hide->isEnabled());
    // With no zone current, the plan map is also released: it holds no path and its path kind is
    // NoPath.
    EXPECT_EQ(world.PlanMap()->GetCurrentPath(), nullptr);
    EXPECT_EQ(world.PlanMap()->GetPathKind(), MEPlanMapWidget::NoPath);

    // Two entries now: the next zone is numbered 2 again.
    Click(SinglePlayerPage::kNew);
    EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"Insertion1", "Insertion2", "Insertion2"}));
    // The list's first row is Insertion1, while the vector's front entry is named Insertion2, so
    // list rows and mInsertionZones order are not the same.
    ASSERT_EQ(world.details->mInsertionZones.size(), 3u);
    EXPECT_EQ(world.details->mInsertionZones.front()->mName, "Insertion2");

    // Deleting a later entry selects the one before it.
    list->setCurrentRow(2);
    Click(SinglePlayerPage::kDelete);
    // After deleting row 2, the selection moves up to row 1 rather than clearing, as it did when
    // row 0 was deleted.
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(page->GetCurrentZone(), world.details->mInsertionZones.front().get());
}

// Selecting an insertion zone hands the plan map a pointer to that zone's own mPoints with zone
// kind 2, so drawing on the map edits the zone directly.
TEST_F(SinglePlayerPageTest, ASelectedInsertionZoneIsThePlanMapsZonePathWithTheInsertionIcon) {
    Click(SinglePlayerPage::kNew);
    MEZoneData* zone = page->GetCurrentZone();
    ASSERT_NE(zone, nullptr);
    MEPlanMapWidget* planMap = world.PlanMap();
    EXPECT_EQ(planMap->GetPathKind(), MEPlanMapWidget::ZonePath);
    EXPECT_EQ(planMap->GetZoneKind(), 2);
    EXPECT_EQ(planMap->GetCurrentPath(), &zone->mPoints);

    // The box drawn on the plan map is the zone's.
    world.DragZone(100.0f, 100.0f, 300.0f, 250.0f);
    ASSERT_TRUE(zone->IsComplete());
    // The drag spans x 100 to 300, so the two corners' x values sum to 400 whichever corner is
    // stored first.
    EXPECT_FLOAT_EQ(zone->GetCorner(0)->mPosition.x + zone->GetCorner(1)->mPosition.x, 400.0f);

    // "Hide" hides the markers and keeps the flag.
    hide->click();
    // Hide is a toggle: the first click sets mHidden and hides the centre marker's model, and the
    // second click clears both.
    EXPECT_TRUE(zone->mHidden);
    EXPECT_TRUE(zone->GetCentre()->mMarker.mModel->mHidden);
    hide->click();
    EXPECT_FALSE(zone->mHidden);
    EXPECT_FALSE(zone->GetCentre()->mMarker.mModel->mHidden);
}

// The extraction group edits the one mExtractionZone stored in the details, with zone kind 3
// instead of the insertion kind 2.
TEST_F(SinglePlayerPageTest, TheExtractionGroupEditsTheExtractionZoneWithItsFlags) {
    Click(SinglePlayerPage::kEditExtraction);
    MEPlanMapWidget* planMap = world.PlanMap();
    MEZoneData& zone = world.details->mExtractionZone;
    EXPECT_EQ(planMap->GetPathKind(), MEPlanMapWidget::ZonePath);
    EXPECT_EQ(planMap->GetZoneKind(), 3);
    EXPECT_EQ(planMap->GetCurrentPath(), &zone.mPoints);

    world.DragZone(700.0f, 50.0f, 900.0f, 300.0f);
    ASSERT_TRUE(zone.IsComplete());
    // The corners the plan map holds are the zone's, their markers 10 above the floor.
    const MEPlanMapPoint* a = zone.GetCorner(0);
    const MEPlanMapPoint* b = zone.GetCorner(1);
    // min and max are used because the stored corner order is not fixed by the drag. Only the far
    // z edge, 300, is checked.
    EXPECT_FLOAT_EQ(std::min(a->mPosition.x, b->mPosition.x), 700.0f);
    EXPECT_FLOAT_EQ(std::max(a->mPosition.x, b->mPosition.x), 900.0f);
    EXPECT_FLOAT_EQ(std::max(a->mPosition.z, b->mPosition.z), 300.0f);
    EXPECT_FLOAT_EQ(a->mMarker.mModel->mPosition.y, 10.0f);

    // kExists sets only mExtractionZoneDefined; kRequired is a separate flag that stays false
    // until its own click.
    Click(SinglePlayerPage::kExists);
    EXPECT_TRUE(world.details->mExtractionZoneDefined);
    EXPECT_FALSE(world.details->mExtractionZoneRequired);
    Click(SinglePlayerPage::kRequired);
    EXPECT_TRUE(world.details->mExtractionZoneRequired);
    Click(SinglePlayerPage::kHideZone);
    EXPECT_TRUE(zone.mHidden);
    EXPECT_TRUE(zone.GetCentre()->mMarker.mModel->mHidden);

    // Back to the insertion zones: the extraction zone keeps its hidden flag on the plan map.
    Click(SinglePlayerPage::kEditInsertion);
    EXPECT_TRUE(zone.GetCentre()->mMarker.mModel->mHidden);
    Click(SinglePlayerPage::kEditExtraction);
    // On re-entering the extraction group, the check boxes are reloaded from the stored flags, so
    // they come back checked.
    EXPECT_TRUE(Find<QAbstractButton>(page, SinglePlayerPage::kHideZone)->isChecked());
    EXPECT_TRUE(Find<QAbstractButton>(page, SinglePlayerPage::kExists)->isChecked());
}

TEST_F(SinglePlayerPageTest, APastedZoneKeepsTheNameWithPointsOfItsOwnAtTheEndOfTheList) {
    Click(SinglePlayerPage::kNew);
    world.DragZone(100.0f, 100.0f, 300.0f, 250.0f);
    MEZoneData* original = page->GetCurrentZone();
    original->mName = "Front door";
    // Copy stores a pointer to the current zone itself, not a duplicate, so the clipboard equals
    // original.
    page->OnHotKey(EditorPage::HotKey::Copy);
    EXPECT_EQ(page->GetClipboard(), original);
    // Paste appends a new zone at the back of mInsertionZones. The new zone keeps the source's
    // name, becomes current at the last list row, and becomes the plan map's path.
    page->OnHotKey(EditorPage::HotKey::Paste);

    ASSERT_EQ(world.details->mInsertionZones.size(), 2u);
    MEZoneData* copy = world.details->mInsertionZones.back().get();
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->mName, "Front door");
    EXPECT_EQ(page->GetCurrentZone(), copy);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->item(1)->text().toStdString(), "Front door");
    ASSERT_TRUE(copy->IsComplete());
    // The corners are distinct objects at equal positions, so moving the copy's points leaves the
    // original's in place.
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_NE(copy->GetCorner(i), original->GetCorner(i));
        EXPECT_TRUE(SamePosition(copy->GetCorner(i)->mPosition, original->GetCorner(i)->mPosition));
    }
    EXPECT_EQ(world.PlanMap()->GetCurrentPath(), &copy->mPoints);

    // Deleting the copied zone empties the clipboard: a paste then adds nothing.
    list->setCurrentRow(0);
    Click(SinglePlayerPage::kDelete);
    // The clipboard pointed at the deleted zone (row 0 is the original), so it is emptied, and the
    // later paste finds nothing to copy.
    EXPECT_EQ(page->GetClipboard(), nullptr);
    page->OnHotKey(EditorPage::HotKey::Paste);
    EXPECT_EQ(world.details->mInsertionZones.size(), 1u);
}

TEST_F(SinglePlayerPageTest, BrowseKeepsTheChosenVictoryFileWithoutItsDirectory) {
    // The file chooser stub returns queued answers in order; this path lies outside the mission
    // folder, yet only its file name is stored.
    world.services.files.answers.push_back("/elsewhere/missions/VicCondHostages.txt");
    Click(SinglePlayerPage::kBrowse);
    ASSERT_EQ(world.services.files.calls.size(), 1u);
    const FileChooserRequest& request = world.services.files.calls[0].request;
    EXPECT_EQ(request.initialDirectory, world.paths[PathTable::MissionPath]);
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].patterns, std::vector<String>{String("*.txt")});
    EXPECT_EQ(world.details->mVictoryConditionsFile, "VicCondHostages.txt");
    EXPECT_EQ(Find<QLineEdit>(page, SinglePlayerPage::kVictoryFile)->text().toStdString(),
              "VicCondHostages.txt");

    // Cancelled: nothing changes.
    Click(SinglePlayerPage::kBrowse);
    EXPECT_EQ(world.details->mVictoryConditionsFile, "VicCondHostages.txt");
}

// The page keeps a selection per mission details. Row 0 (Insertion0) is chosen and copied, then
// the view switches to the other difficulty, where the clipboard still pastes a copy named
// Insertion0. On switching back, the list is refilled newest first, so Insertion0 now sits at row
// 1 and is selected again.
TEST_F(SinglePlayerPageTest, EachDifficultyKeepsItsSelectionAndTheClipboardCrossesOver) {
    Click(SinglePlayerPage::kNew);
    Click(SinglePlayerPage::kNew);
    list->setCurrentRow(0);
    MEZoneData* chosen = page->GetCurrentZone();
    page->OnHotKey(EditorPage::HotKey::Copy);

    world.widget.SetMissionDetails(world.other.get());
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(page->GetCurrentZone(), nullptr);
    page->OnHotKey(EditorPage::HotKey::Paste);
    ASSERT_EQ(world.other->mInsertionZones.size(), 1u);
    EXPECT_EQ(world.other->mInsertionZones[0]->mName, "Insertion0");

    world.widget.SetMissionDetails(world.details.get());
    // The refill lists the zones newest first; the chosen one is selected again.
    EXPECT_EQ(page->GetCurrentZone(), chosen);
    EXPECT_EQ(list->currentRow(), 1);

    // A closed mission: the page is empty and ignores its buttons.
    world.widget.ClearMissionDetails();
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(page->GetClipboard(), nullptr);
    Click(SinglePlayerPage::kNew);
    EXPECT_EQ(list->count(), 0);
}
