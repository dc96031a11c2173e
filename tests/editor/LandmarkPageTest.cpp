/*
 * Drives the landmark page against a sample level's mission data and plan map. The fixture
 * initialises the page once; each test fills it with a difficulty's MissionDetails, works its
 * buttons, list and edits by control id, and checks both the data and the plan map. New gives a
 * landmark the lowest unused number and stores it first, after which the plan map takes a single
 * icon for it; in these tests the list shows entries in name order. Delete, copy and paste,
 * selection and difficulty switches are followed through to the plan map's current path and the
 * clipboard.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "editor/DialogUtilities.h"
#include "editor/LandmarkPage.h"
#include "tests/editor/PageFixture.h"

#include <gtest/gtest.h>

namespace {

class LandmarkPageTest : public ::testing::Test {
protected:
    // Controls exist only after initialisation, so the helpers below can find them by id.
    LandmarkPageTest() { page.OnPageInitialise(); }

    QListWidget* List() const { return FindControl<QListWidget>(&page, LandmarkPage::kLandmarkList); }
    QPushButton* Button(int32_t id) const { return FindControl<QPushButton>(&page, id); }
    QStringList Entries() const {
        QStringList texts;
        for (int row = 0; row < List()->count(); ++row)
            texts << List()->item(row)->text();
        return texts;
    }
    QString SelectedEntry() const {
        const QList<QListWidgetItem*> selected = List()->selectedItems();
        // Empty when no entry or several are selected, so a test can tell a lost selection from a
        // renamed one.
        return selected.size() == 1 ? selected.front()->text() : QString();
    }
    // The landmark with an icon at (x, z), selected on the page.
    MELandmarkData* PlacedLandmark(float x, float z) {
        // New switches the plan map to placing one point for the new landmark, so the click right
        // after it places the icon.
        Button(LandmarkPage::kNew)->click();
        level.Click(x, z);
        return page.GetCurrentLandmark();
    }

    // Declared before the page, so it is built first and destroyed after the page.
    pagetest::SampleLevel level;
    LandmarkPage page;
};

} // namespace

// Landmarks 0, 1 and 2 are added and 1 is removed, leaving a gap. New fills the gap with
// landmark1, which is shown between the others while being stored at the front.
TEST_F(LandmarkPageTest, NewTakesTheLowestFreeNumberAndOneClickPlacesItsIcon) {
    MissionDetails& details = level.Details();
    details.AddLandmark();
    MELandmarkData* one = details.AddLandmark();
    details.AddLandmark();
    details.RemoveLandmark(one);
    page.FillPage(details);
    ASSERT_EQ(Entries(), (QStringList{"landmark0", "landmark2"}));

    Button(LandmarkPage::kNew)->click();
    EXPECT_EQ(Entries(), (QStringList{"landmark0", "landmark1", "landmark2"}));
    EXPECT_EQ(SelectedEntry(), "landmark1");
    MELandmarkData* made = page.GetCurrentLandmark();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, details.mLandmarks.front().get()) << "a new landmark goes first";
    EXPECT_TRUE(FindControl(&page, LandmarkPage::kLandmarkGroup)->isEnabled());

    MEPlanMapWidget* planMap = level.PlanMap();
    EXPECT_EQ(planMap->GetPathKind(), MEPlanMapWidget::SinglePoint);
    EXPECT_EQ(planMap->GetCurrentPath(), &made->mPoints);
    MEPlanMapPoint* icon = level.Click(300.0f, 200.0f);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(made->mPoints, MEPlanMapPath{icon});
    EXPECT_EQ(icon->mMarker.mModel->mModelName, "pm_lm.qob");
    // The single-point path already holds its point, so the click returns null and the count stays
    // 1.
    EXPECT_EQ(level.Click(500.0f, 100.0f), nullptr) << "the icon stands: a second click adds nothing";
    EXPECT_EQ(made->mPoints.size(), 1u);
}

// The deleted landmark was also the clipboard's, so both the selection and the clipboard go, and
// the later paste has nothing to add.
TEST_F(LandmarkPageTest, DeletingTheFirstLandmarkLeavesNothingForAClickToAddTo) {
    page.FillPage(level.Details());
    MELandmarkData* first = PlacedLandmark(300.0f, 200.0f);
    ASSERT_EQ(first->mPoints.size(), 1u);
    page.OnHotKey(EditorPage::HotKey::Copy);
    ASSERT_EQ(page.GetClipboard(), first);

    Button(LandmarkPage::kDelete)->click();
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_EQ(SelectedEntry(), QString());
    EXPECT_EQ(page.GetCurrentLandmark(), nullptr);
    EXPECT_EQ(page.GetClipboard(), nullptr) << "the clipboard forgets a deleted landmark";
    EXPECT_TRUE(level.Details().mLandmarks.empty());
    EXPECT_FALSE(FindControl(&page, LandmarkPage::kLandmarkGroup)->isEnabled());
    MEPlanMapWidget* planMap = level.PlanMap();
    EXPECT_EQ(planMap->GetCurrentPath(), nullptr);
    EXPECT_EQ(planMap->GetPathKind(), MEPlanMapWidget::NoPath);
    EXPECT_EQ(planMap->GetSelectedPoint(), nullptr);
    // Under the address sanitizer a click into the freed points would stop the suite here.
    EXPECT_EQ(level.Click(500.0f, 100.0f), nullptr);
    page.OnHotKey(EditorPage::HotKey::Paste);
    EXPECT_TRUE(level.Details().mLandmarks.empty());
}

// Two landmarks are placed and the second stays selected. Deleting it moves the selection to
// landmark0, the plan map follows to that path, and its icon already stands, so the click adds
// nothing.
TEST_F(LandmarkPageTest, DeletingALaterLandmarkSelectsTheEntryBeforeIt) {
    page.FillPage(level.Details());
    MELandmarkData* first = PlacedLandmark(300.0f, 200.0f);
    PlacedLandmark(600.0f, 100.0f);
    ASSERT_EQ(SelectedEntry(), "landmark1");
    Button(LandmarkPage::kDelete)->click();
    EXPECT_EQ(Entries(), QStringList{"landmark0"});
    EXPECT_EQ(SelectedEntry(), "landmark0");
    EXPECT_EQ(page.GetCurrentLandmark(), first);
    EXPECT_EQ(level.PlanMap()->GetCurrentPath(), &first->mPoints);
    EXPECT_EQ(level.Click(500.0f, 100.0f), nullptr);
}

// Each edit writes straight into the landmark. An empty name is stored and the landmark stays
// current. Inserting text that holds a quote is refused whole, so the name stays empty.
TEST_F(LandmarkPageTest, TextFieldsStoreAsTypedAndTheUniqueIdRenamesItsEntry) {
    page.FillPage(level.Details());
    MELandmarkData* landmark = PlacedLandmark(300.0f, 200.0f);
    FindControl<QLineEdit>(&page, LandmarkPage::kLocalizedName)->setText("Fountain");
    FindControl<QPlainTextEdit>(&page, LandmarkPage::kDescription)->setPlainText("By the gate\nlit at night");
    EXPECT_EQ(landmark->mLocalizedName, "Fountain");
    EXPECT_EQ(landmark->mDescription, "By the gate\nlit at night");

    auto* id = FindControl<QLineEdit>(&page, LandmarkPage::kUniqueId);
    id->setText("gate");
    EXPECT_EQ(landmark->mName, "gate");
    EXPECT_EQ(Entries(), QStringList{"gate"});
    EXPECT_EQ(SelectedEntry(), "gate");
    id->setText("");
    EXPECT_EQ(landmark->mName, "");
    EXPECT_EQ(SelectedEntry(), "");
    EXPECT_EQ(page.GetCurrentLandmark(), landmark);
    // A double quote would end the name early in the mission file.
    id->insert("a\"b");
    EXPECT_EQ(landmark->mName, "") << "a quote is refused by the edit";

    FindControl<QCheckBox>(&page, LandmarkPage::kPrimaryObjective)->click();
    EXPECT_TRUE(landmark->mIsPrimaryObjective);
}

TEST_F(LandmarkPageTest, SelectingALandmarkEditsItsIconAndMovesTheViewThere) {
    page.FillPage(level.Details());
    MELandmarkData* first = PlacedLandmark(300.0f, 200.0f);
    PlacedLandmark(900.0f, 100.0f);
    // The entries read landmark0 then landmark1, so row 0 is the first placed landmark, and
    // selecting it centres the view on its icon at (300, 200).
    List()->setCurrentRow(0);
    EXPECT_EQ(page.GetCurrentLandmark(), first);
    MEPlanMapWidget* planMap = level.PlanMap();
    EXPECT_EQ(planMap->GetPathKind(), MEPlanMapWidget::SinglePoint);
    EXPECT_EQ(planMap->GetCurrentPath(), &first->mPoints);
    EXPECT_EQ(planMap->GetSelectedPoint(), first->mPoints.front());
    EXPECT_FLOAT_EQ(planMap->mViewTarget.x, 300.0f);
    EXPECT_FLOAT_EQ(planMap->mViewTarget.z, 200.0f);

    auto* hide = FindControl<QCheckBox>(&page, LandmarkPage::kHideIcon);
    // Hide sets both the landmark's flag and its icon model's, and a second click clears the
    // model's again.
    hide->click();
    EXPECT_TRUE(first->mHidden);
    EXPECT_TRUE(first->mPoints.front()->mMarker.mModel->mHidden);
    hide->click();
    EXPECT_FALSE(first->mPoints.front()->mMarker.mModel->mHidden);
}

// The copy is appended after both landmarks with the copied name unchanged, so two entries read
// landmark0. Its icon is a new point at the same position.
TEST_F(LandmarkPageTest, APastedLandmarkIsACopyWithItsOwnIconAppendedLast) {
    page.FillPage(level.Details());
    MELandmarkData* original = PlacedLandmark(300.0f, 200.0f);
    original->mLocalizedName = "Fountain";
    page.OnHotKey(EditorPage::HotKey::Copy);
    PlacedLandmark(900.0f, 100.0f);
    page.OnHotKey(EditorPage::HotKey::Paste);

    const auto& landmarks = level.Details().mLandmarks;
    ASSERT_EQ(landmarks.size(), 3u);
    MELandmarkData* copy = landmarks.back().get();
    EXPECT_EQ(page.GetCurrentLandmark(), copy);
    EXPECT_EQ(copy->mName, "landmark0");
    EXPECT_EQ(copy->mLocalizedName, "Fountain");
    ASSERT_EQ(copy->mPoints.size(), 1u);
    EXPECT_NE(copy->mPoints.front(), original->mPoints.front());
    EXPECT_FLOAT_EQ(copy->mPoints.front()->mPosition.x, original->mPoints.front()->mPosition.x);
    EXPECT_EQ(Entries(), (QStringList{"landmark0", "landmark0", "landmark1"}));
}

// Each difficulty has two landmarks, and easy's row 1 is landmark1, which is copied. Hard, filled
// for the first time, selects its last added landmark, and back on easy the earlier choice
// returns. ClearPage then drops the clipboard and the entries, and New with no mission filled adds
// nothing.
TEST_F(LandmarkPageTest, EachDifficultyKeepsItsOwnSelectionAndClosingEmptiesTheClipboard) {
    MissionDetails& easy = level.Details();
    MissionDetails& hard = *level.editor.GetMissionDetails(MissionEditor::Hard);
    easy.AddLandmark();
    MELandmarkData* easyFirst = easy.AddLandmark(); // landmark1, first in the list
    hard.AddLandmark();
    hard.AddLandmark();
    page.FillPage(easy);
    page.ReselectPage();
    List()->setCurrentRow(1);
    ASSERT_EQ(page.GetCurrentLandmark()->mName, "landmark1");
    page.OnHotKey(EditorPage::HotKey::Copy);

    page.FillPage(hard);
    page.ReselectPage();
    EXPECT_EQ(page.GetCurrentLandmark(), hard.mLandmarks.back().get()) << "the last added is selected";
    page.FillPage(easy);
    page.ReselectPage();
    EXPECT_EQ(page.GetCurrentLandmark(), easyFirst);
    EXPECT_EQ(page.GetClipboard(), easyFirst) << "the clipboard survives a difficulty switch";

    page.ClearPage();
    EXPECT_EQ(page.GetClipboard(), nullptr);
    EXPECT_TRUE(Entries().isEmpty());
    Button(LandmarkPage::kNew)->click();
    EXPECT_EQ(easy.mLandmarks.size(), 2u) << "without mission data the page changes nothing";
}
