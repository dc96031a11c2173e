/*
 * Tests for the multiplayer page of the element editor, driven through its controls by id as a
 * user would. Each test gets a fresh ElementPageWorld with the page shown on its tab. The tests
 * click buttons, change the base-pair list's current row or call the plan map directly, then check
 * the current base pair, the mission details and the plan map's path kind, zone kind and current
 * path. Description prompts never block: AnswerDescription installs a dialog runner that reads the
 * dialog's edit field, optionally types an answer, and returns Accepted or Rejected as the
 * dialog's result.
 */
#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>

#include "editor/DescriptionDialog.h"
#include "editor/MultiPlayerPage.h"
#include "tests/editor/ElementPageWorld.h"

#include <gtest/gtest.h>

using namespace elementpages;

namespace {

// Fixture shared by every test below; the page and list pointers refer to widgets owned through
// the world, so they are used only while the fixture lives.
class MultiPlayerPageTest : public ::testing::Test {
protected:
    // Each test starts with the page shown on the multiplayer tab; the base-pair list is looked up
    // once here and reused wherever a test reads its entries or moves its current row.
    MultiPlayerPageTest() {
        page = world.Show<MultiPlayerPage>(ElementPageWorld::kMultiPlayerTab);
        list = Find<QListWidget>(page, MultiPlayerPage::kBasePairList);
    }
    void Click(int32_t id) { Find<QAbstractButton>(page, id)->click(); }
    // isHidden reports only the widget's own hidden state, not that of its ancestors, so this
    // check works whether or not the page's window is on screen.
    bool Shown(int32_t id) const { return !FindControl(page, id)->isHidden(); }
    bool Enabled(int32_t id) const { return FindControl(page, id)->isEnabled(); }
    // The next "Description" dialog shows its text to the test, which types the answer and
    // presses OK, or Cancel without an answer.
    void AnswerDescription(std::string* shown, const char* typed) {
        // The lambda captures the two pointers, so *shown and the typed text must still be valid
        // when the page runs the dialog; each test calls this just before the click that opens it.
        page->SetDialogRunner([shown, typed](QDialog& dialog) {
            auto* edit = FindControl<QLineEdit>(&dialog, DescriptionDialog::kDescription);
            *shown = edit->text().toStdString();
            // A null answer stands for Cancel: the edit field is left as shown and the dialog
            // reports Rejected.
            if (typed == nullptr)
                return static_cast<int>(QDialog::Rejected);
            // fromLatin1 maps each byte to one character, so a 300-byte string arrives as 300
            // characters, which the length test relies on.
            edit->setText(QString::fromLatin1(typed));
            return static_cast<int>(QDialog::Accepted);
        });
    }

    ElementPageWorld world;
    MultiPlayerPage* page = nullptr;
    QListWidget* list = nullptr;
};

} // namespace

TEST_F(MultiPlayerPageTest, ANewBasePairStartsOnBlueWithTheSideControlsEnabled) {
    // At start the base-pair group is hidden and neither button is checked.
    EXPECT_FALSE(Shown(MultiPlayerPage::kBasePairList));
    EXPECT_FALSE(Shown(MultiPlayerPage::kNew));
    EXPECT_FALSE(Find<QAbstractButton>(page, MultiPlayerPage::kEditSpawnPoints)->isChecked());
    EXPECT_FALSE(Find<QAbstractButton>(page, MultiPlayerPage::kEditBasePairs)->isChecked());

    Click(MultiPlayerPage::kEditBasePairs);
    EXPECT_TRUE(Shown(MultiPlayerPage::kBasePairList));
    // Blue stays disabled until a pair exists and is selected.
    EXPECT_FALSE(Enabled(MultiPlayerPage::kBlue));
    Click(MultiPlayerPage::kNew);
    MEBasePairData* pair = page->GetCurrentBasePair();
    ASSERT_NE(pair, nullptr);
    // The first pair gets the name "Base0".
    EXPECT_EQ(pair->mName, "Base0");
    EXPECT_TRUE(Find<QAbstractButton>(page, MultiPlayerPage::kBlue)->isChecked());
    for (const int32_t id : {MultiPlayerPage::kBlue, MultiPlayerPage::kGold,
                             MultiPlayerPage::kSideDescription, MultiPlayerPage::kBaseDescription})
        EXPECT_TRUE(Enabled(id)) << id;
    MEPlanMapWidget* planMap = world.PlanMap();
    // A new pair puts the plan map in zone-path mode on side 0, so the zone kind is 0 and points
    // go to the blue side's list.
    EXPECT_EQ(planMap->GetPathKind(), MEPlanMapWidget::ZonePath);
    EXPECT_EQ(planMap->GetZoneKind(), 0);
    EXPECT_EQ(planMap->GetCurrentPath(), &pair->mSides[0].mPoints);

    // Gold edits the gold side; selecting the pair again starts on blue.
    Click(MultiPlayerPage::kGold);
    EXPECT_EQ(planMap->GetZoneKind(), 1);
    EXPECT_EQ(planMap->GetCurrentPath(), &pair->mSides[1].mPoints);
    // The drag goes to the gold side, because Gold is the side being edited; the blue side stays
    // incomplete.
    world.DragZone(100.0f, 100.0f, 250.0f, 200.0f);
    EXPECT_TRUE(pair->mSides[1].IsComplete());
    EXPECT_FALSE(pair->mSides[0].IsComplete());
    // The second New selects the new pair. Setting row 0 reselects the first pair, still held in
    // pair, and the page goes back to blue even though gold was the last side chosen.
    Click(MultiPlayerPage::kNew);
    list->setCurrentRow(0);
    EXPECT_TRUE(Find<QAbstractButton>(page, MultiPlayerPage::kBlue)->isChecked());
    EXPECT_EQ(planMap->GetCurrentPath(), &pair->mSides[0].mPoints);
}

TEST_F(MultiPlayerPageTest, BaseAndSideDescriptionsGoThroughTheDescriptionDialog) {
    Click(MultiPlayerPage::kEditBasePairs);
    Click(MultiPlayerPage::kNew);
    MEBasePairData* pair = page->GetCurrentBasePair();
    std::string shown;

    AnswerDescription(&shown, "Warehouse pair");
    Click(MultiPlayerPage::kBaseDescription);
    // A pair with no description shows the placeholder "No Description." in the dialog.
    EXPECT_EQ(shown, "No Description.");
    EXPECT_EQ(pair->mDescription, "Warehouse pair");
    // The accepted text is also kept in the page's static DescriptionText.
    EXPECT_EQ(MultiPlayerPage::DescriptionText, "Warehouse pair");

    AnswerDescription(&shown, "Loading bay");
    Click(MultiPlayerPage::kSideDescription);
    // The side description is stored at the index of the side being edited: blue is 0, gold 1.
    EXPECT_EQ(pair->mSideDescriptions[0], "Loading bay");
    Click(MultiPlayerPage::kGold);
    AnswerDescription(&shown, "Roof");
    Click(MultiPlayerPage::kSideDescription);
    // Side descriptions are per side: gold shows the placeholder although blue already has text.
    EXPECT_EQ(shown, "No Description.");
    EXPECT_EQ(pair->mSideDescriptions[1], "Roof");

    // Cancel keeps the description; the next opening shows it.
    AnswerDescription(&shown, nullptr);
    Click(MultiPlayerPage::kBaseDescription);
    // Cancel shows the stored description and leaves it unchanged.
    EXPECT_EQ(shown, "Warehouse pair");
    EXPECT_EQ(pair->mDescription, "Warehouse pair");

    // OK keeps at most 254 characters.
    const std::string longText(300, 'x');
    AnswerDescription(&shown, longText.c_str());
    Click(MultiPlayerPage::kBaseDescription);
    // 300 typed characters come back as the first 254.
    EXPECT_EQ(std::string(pair->mDescription.Text()), std::string(254, 'x'));
}

TEST_F(MultiPlayerPageTest, NumberPointsFollowsTheSpawnPointsAddedOnThePlanMap) {
    auto* count = Find<QLineEdit>(page, MultiPlayerPage::kNumberPoints);
    // The count field reads "0" before any spawn point exists.
    EXPECT_EQ(count->text().toStdString(), "0");
    Click(MultiPlayerPage::kEditSpawnPoints);
    MEPlanMapWidget* planMap = world.PlanMap();
    // Spawn-point mode edits the details' own mSpawnPoints list as a point set.
    EXPECT_EQ(planMap->GetPathKind(), MEPlanMapWidget::PointSet);
    EXPECT_EQ(planMap->GetCurrentPath(), &world.details->mSpawnPoints);

    // Each click adds a point that becomes the selected point, and the plan map tells the shown page.
    const float xs[] = {100.0f, 200.0f, 300.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_NE(planMap->InsertPoint(Vector3(xs[i], 10.0f, 100.0f), 0.0f, false), nullptr);
        // The count updates after each insert without any page call: 1, 2, then 3.
        EXPECT_EQ(count->text().toStdString(), std::to_string(i + 1));
    }
    EXPECT_EQ(world.details->mSpawnPoints.size(), 3u);
}

TEST_F(MultiPlayerPageTest, DeletingTheFirstPairLeavesThePlanMapNoPathOfItsPoints) {
    Click(MultiPlayerPage::kEditBasePairs);
    Click(MultiPlayerPage::kNew);
    Click(MultiPlayerPage::kNew);
    // Two New clicks give "Base0" and "Base1".
    EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"Base0", "Base1"}));
    list->setCurrentRow(0);
    MEBasePairData* first = page->GetCurrentBasePair();
    world.DragZone(100.0f, 100.0f, 250.0f, 200.0f);
    ASSERT_TRUE(first->mSides[0].IsComplete());
    // Dragging the zone leaves one of its points selected on the plan map, which the delete must
    // clear.
    ASSERT_NE(world.PlanMap()->GetSelectedPoint(), nullptr);

    Click(MultiPlayerPage::kDelete);
    // Nothing is selected and the whole group hides, list and "New" included.
    EXPECT_EQ(page->GetCurrentBasePair(), nullptr);
    EXPECT_FALSE(Shown(MultiPlayerPage::kBasePairList));
    EXPECT_FALSE(Shown(MultiPlayerPage::kNew));
    // The plan map holds nothing of the pair that went.
    EXPECT_EQ(world.PlanMap()->GetCurrentPath(), nullptr);
    EXPECT_EQ(world.PlanMap()->GetSelectedPoint(), nullptr);
    EXPECT_EQ(world.PlanMap()->GetPathKind(), MEPlanMapWidget::NoPath);
    // A click on the plan map now adds no point anywhere.
    world.PlanMap()->CreateZone(Vector3(300.0f, 0.0f, 100.0f), world.LevelAt(300.0f, 100.0f));
    EXPECT_EQ(world.details->mBasePairs.size(), 1u);

    // "Edit Base Pairs" brings the group back with the side controls off until a pair is chosen;
    // one entry left, so the next pair is "Base1" again.
    Click(MultiPlayerPage::kEditBasePairs);
    EXPECT_TRUE(Shown(MultiPlayerPage::kBasePairList));
    EXPECT_FALSE(Enabled(MultiPlayerPage::kBlue));
    Click(MultiPlayerPage::kNew);
    // The name follows the entry count, as this expectation shows: with one entry left the new
    // pair is named "Base1" again, beside the surviving "Base1".
    EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"Base1", "Base1"}));
}

TEST_F(MultiPlayerPageTest, CopyAndPasteKeepTheNameAndHideBaseHidesBothSides) {
    Click(MultiPlayerPage::kEditBasePairs);
    Click(MultiPlayerPage::kNew);
    MEBasePairData* pair = page->GetCurrentBasePair();
    world.DragZone(100.0f, 100.0f, 250.0f, 200.0f);
    Click(MultiPlayerPage::kGold);
    world.DragZone(700.0f, 100.0f, 900.0f, 200.0f);
    // The rename writes the data directly and bypasses the page's controls.
    pair->mName = "North";

    // Hide Base marks the pair and the marker models at the centres of both sides; a second click
    // clears them again.
    Click(MultiPlayerPage::kHideBase);
    EXPECT_TRUE(pair->mHidden);
    EXPECT_TRUE(pair->mSides[0].GetCentre()->mMarker.mModel->mHidden);
    EXPECT_TRUE(pair->mSides[1].GetCentre()->mMarker.mModel->mHidden);
    Click(MultiPlayerPage::kHideBase);
    EXPECT_FALSE(pair->mSides[1].GetCentre()->mMarker.mModel->mHidden);

    page->OnHotKey(EditorPage::HotKey::Copy);
    page->OnHotKey(EditorPage::HotKey::Paste);
    ASSERT_EQ(world.details->mBasePairs.size(), 2u);
    MEBasePairData* copy = world.details->mBasePairs.back().get();
    EXPECT_EQ(copy->mName, "North");
    // The original's entry still reads "Base0" because the rename went around the page; the pasted
    // copy keeps the copied name "North" and becomes the current pair.
    EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"Base0", "North"}));
    EXPECT_EQ(page->GetCurrentBasePair(), copy);
    ASSERT_TRUE(copy->IsComplete());
    // The copy owns its own corner points (different objects) placed at the same positions.
    EXPECT_NE(copy->mSides[1].GetCorner(0), pair->mSides[1].GetCorner(0));
    EXPECT_TRUE(
        SamePosition(copy->mSides[1].GetCorner(0)->mPosition, pair->mSides[1].GetCorner(0)->mPosition));
}
