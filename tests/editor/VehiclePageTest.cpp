/*
 * Drives the vehicle page through its buttons and dialogs, then checks what each action leaves in
 * the mission details, the step list and the plan map. The fixture builds a sample level and fills
 * a fresh page from its details. Helpers queue an answer for the next modal dialog before clicking
 * the button that opens it, because the click does not return while that dialog is open. Map
 * clicks through the level add points only while a waypoint path is current, so the tests check
 * both the points made and the null returned when there is no path. One test saves a mission,
 * loads it into a second level and checks that its speed steps come back unchanged.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <functional>

#include "editor/DialogUtilities.h"
#include "editor/VehicleDialogs.h"
#include "editor/VehiclePage.h"
#include "mission/MEPlanSteps.h"
#include "tests/editor/PageFixture.h"
#include "tests/editor/support/DialogWatch.h"

#include <gtest/gtest.h>

namespace {

// Answers the next modal dialog of the kind: the action fills it in, then OK (or Cancel).
template <class Dialog>
void AnswerNextDialog(std::function<void(Dialog&)> fill, bool ok = true) {
    // Runs once the dialog is up. A dialog of the wrong kind is recorded as a failure and closed,
    // so the blocked click still returns and the test can go on.
    AnswerDialogAfter(0, [fill, ok] {
        // The cast gives null both when no modal widget is open and when the open one is another
        // kind of dialog.
        auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no dialog of the kind is open";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        // A null fill leaves the dialog's defaults, as the cancelled new-vehicle case does.
        if (fill)
            fill(*dialog);
        if (ok)
            dialog->accept();
        else
            dialog->reject();
    });
}

class VehiclePageTest : public ::testing::Test {
protected:
    // The page is initialised before it is filled, and the page built from the reloaded level
    // follows the same order.
    VehiclePageTest() {
        page.OnPageInitialise();
        page.FillPage(level.Details());
    }

    QListWidget* List(int32_t id) const { return FindControl<QListWidget>(&page, id); }
    void Click(int32_t id) { FindControl<QPushButton>(&page, id)->click(); }
    // Names the vehicle in the new-vehicle dialog, accepts it, and returns whichever vehicle the
    // page then has current, or null if there is none.
    MEVehicleData* NewVehicle(const char* name) {
        AnswerNextDialog<NewVehicleDialog>([name](NewVehicleDialog& d) {
            FindControl<QLineEdit>(&d, NewVehicleDialog::kName)->setText(name);
        });
        Click(VehiclePage::kNew);
        return page.GetCurrentVehicle();
    }
    // Index 1 of the type combo makes a speed step and index 0 makes a patrol path, as the tests'
    // type checks show. With insertBefore the insert button is used instead of the add button.
    MEPlanStep* AddStep(bool speed, bool insertBefore = false) {
        AnswerNextDialog<NewVehiclePlanStepDialog>([speed](NewVehiclePlanStepDialog& d) {
            FindControl<QComboBox>(&d, NewVehiclePlanStepDialog::kType)->setCurrentIndex(speed ? 1 : 0);
        });
        Click(insertBefore ? VehiclePage::kInsertStep : VehiclePage::kAddStep);
        return page.GetCurrentPlanStep();
    }
    // Step texts in row order, so tests can compare the whole list at once.
    QStringList Steps() const {
        QStringList texts;
        for (int row = 0; row < List(VehiclePage::kStepList)->count(); ++row)
            texts << List(VehiclePage::kStepList)->item(row)->text();
        return texts;
    }
    // Looked up by its raw control id; the page built from the reloaded level is searched with the
    // same id.
    QLineEdit* SpeedEdit() const { return FindControl<QLineEdit>(&page, 1096); }

    // Declared before the page, so the level exists when the constructor fills the page from it,
    // and it outlives the page when the fixture is destroyed.
    pagetest::SampleLevel level;
    VehiclePage page;
};

} // namespace

// Until a vehicle exists the vehicle group stays disabled. The first vehicle enables it and starts
// with truck.vcl, an empty plan, no pane and no path on the map.
TEST_F(VehiclePageTest, ANewVehicleHasTheTruckFileAnEmptyPlanAndNoPane) {
    EXPECT_FALSE(FindControl(&page, VehiclePage::kVehicleGroup)->isEnabled());
    MEVehicleData* vehicle = NewVehicle("Jeep");
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle, level.Details().mVehicles.front().get());
    EXPECT_EQ(vehicle->mName, "Jeep");
    EXPECT_EQ(vehicle->mVehicleFile, "truck.vcl");
    EXPECT_TRUE(vehicle->mPlan.empty());
    EXPECT_TRUE(Steps().isEmpty());
    EXPECT_EQ(page.GetCurrentPane(), -1);
    EXPECT_TRUE(FindControl(&page, VehiclePage::kVehicleGroup)->isEnabled());
    EXPECT_EQ(level.PlanMap()->GetPathKind(), MEPlanMapWidget::NoPath);

    // Cancelled: nothing is made.
    AnswerNextDialog<NewVehicleDialog>(nullptr, false);
    // The cancel answer queued just above leaves the count at the one vehicle.
    Click(VehiclePage::kNew);
    EXPECT_EQ(level.Details().mVehicles.size(), 1u);
}

TEST_F(VehiclePageTest, APatrolPathTakesBluePointsAndASpeedStepTakesNone) {
    MEVehicleData* vehicle = NewVehicle("Jeep");
    MEPlanStep* path = AddStep(false);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->mType, MEPlanStepType::VehiclePatrolPath);
    EXPECT_EQ(page.GetCurrentPane(), 2);
    MEPlanMapWidget* planMap = level.PlanMap();
    EXPECT_EQ(planMap->GetPathKind(), MEPlanMapWidget::WaypointPath);
    // The map edits the step's own point list, so later clicks land in the plan.
    EXPECT_EQ(planMap->GetCurrentPath(), path->GetPoints());
    MEPlanMapPoint* a = level.Click(100.0f, 100.0f);
    MEPlanMapPoint* b = level.Click(300.0f, 100.0f);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->mMarker.mModel->mModelName, "blue_wp.qob");
    // Points are chained: each new point links back to the one placed before it.
    EXPECT_EQ(b->mPrevious, a);

    MEPlanStep* speed = AddStep(true);
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->mType, MEPlanStepType::ChangeSpeed);
    EXPECT_EQ(page.GetCurrentPane(), 6);
    // A speed step has no path, so the map clears it and a click adds nothing.
    EXPECT_EQ(planMap->GetPathKind(), MEPlanMapWidget::NoPath);
    EXPECT_EQ(level.Click(500.0f, 100.0f), nullptr);
    EXPECT_EQ(Steps(), (QStringList{"Patrol Path", "Change Speed"}));
    ASSERT_EQ(vehicle->mPlan.size(), 2u);
    EXPECT_EQ(vehicle->mPlan[1].get(), speed);

    // Insert Before puts the new step at the selected one's place.
    List(VehiclePage::kStepList)->setCurrentRow(0);
    // With row 0 selected, the inserted step becomes plan[0] and the earlier two steps move down
    // one place.
    MEPlanStep* first = AddStep(true, true);
    EXPECT_EQ(Steps(), (QStringList{"Change Speed", "Patrol Path", "Change Speed"}));
    EXPECT_EQ(vehicle->mPlan[0].get(), first);
}

// Builds two patrol paths, the first with one point and the second with two, and then deletes the
// first.
TEST_F(VehiclePageTest, DeletingAStepSelectsTheNextAndAClickAddsAfterItsLastPoint) {
    MEVehicleData* vehicle = NewVehicle("Jeep");
    AddStep(false);
    level.Click(100.0f, 100.0f);
    AddStep(false);
    MEPlanMapPoint* c = level.Click(100.0f, 100.0f);
    MEPlanMapPoint* d = level.Click(200.0f, 300.0f);
    ASSERT_TRUE(c && d);
    MEPlanStep* second = page.GetCurrentPlanStep();
    List(VehiclePage::kStepList)->setCurrentRow(0);

    Click(VehiclePage::kDeleteStep);
    // The step after the deleted one becomes current, with no point selected on the map.
    EXPECT_EQ(page.GetCurrentPlanStep(), second);
    EXPECT_EQ(Steps(), QStringList{"Patrol Path"});
    ASSERT_EQ(vehicle->mPlan.size(), 1u);
    MEPlanMapWidget* planMap = level.PlanMap();
    EXPECT_EQ(planMap->GetCurrentPath(), second->GetPoints());
    EXPECT_EQ(planMap->GetSelectedPoint(), nullptr);
    MEPlanMapPoint* e = level.Click(300.0f, 150.0f);
    ASSERT_NE(e, nullptr);
    // The click appends to the surviving path: its first point is still c, and the walk along
    // mNext ends at the new point.
    EXPECT_EQ(FirstPathPoint(*second->GetPoints()), c);
    MEPlanMapPoint* last = c;
    while (last->mNext != nullptr)
        last = last->mNext;
    EXPECT_EQ(last, e) << "the point follows the path's last point";
    // The new point's predecessor is d, or else a point with mKeepHidden set.
    EXPECT_TRUE(d == e->mPrevious || (e->mPrevious != nullptr && e->mPrevious->mKeepHidden));

    // Deleting the last step leaves none selected and nothing to add to.
    Click(VehiclePage::kDeleteStep);
    EXPECT_EQ(page.GetCurrentPlanStep(), nullptr);
    EXPECT_EQ(page.GetCurrentPane(), -1);
    EXPECT_EQ(planMap->GetCurrentPath(), nullptr);
    EXPECT_EQ(level.Click(500.0f, 100.0f), nullptr);
}

// Copying first fills the clipboard, so the test also checks that deleting the copied vehicle
// empties it.
TEST_F(VehiclePageTest, DeletingTheFirstVehicleLeavesNothingForAClickToAddTo) {
    NewVehicle("Jeep");
    AddStep(false);
    level.Click(100.0f, 100.0f);
    page.OnHotKey(EditorPage::HotKey::Copy);
    Click(VehiclePage::kDelete);
    EXPECT_EQ(page.GetCurrentVehicle(), nullptr);
    EXPECT_EQ(page.GetClipboard(), nullptr);
    EXPECT_EQ(List(VehiclePage::kVehicleList)->count(), 0);
    EXPECT_FALSE(FindControl(&page, VehiclePage::kVehicleGroup)->isEnabled());
    EXPECT_EQ(page.GetCurrentPane(), -1);
    EXPECT_EQ(level.PlanMap()->GetCurrentPath(), nullptr);
    EXPECT_EQ(level.PlanMap()->GetPathKind(), MEPlanMapWidget::NoPath);
    EXPECT_EQ(level.Click(300.0f, 100.0f), nullptr);
    EXPECT_TRUE(level.Details().mVehicles.empty());
}

// Each typed speed goes into a new speed step after the path. The new step's edit starts at
// 0.0000, and the stored mSpeed, printed with %.4f, must give the shown text.
TEST_F(VehiclePageTest, SpeedsShowWithFourDecimalsAndRoundTripThroughTheFile) {
    qvtest::TempDir dir;
    const std::string file = (dir.Path() / "vehicles.mis").string();
    NewVehicle("Jeep");
    AddStep(false);
    level.Click(100.0f, 100.0f);
    level.Click(300.0f, 100.0f);
    // As typed, and as the pane shows them: "%.4f".
    const std::pair<const char*, const char*> speeds[] = {{"25", "25.0000"},
                                                          {"5.5", "5.5000"},
                                                          {"55.1234", "55.1234"},
                                                          {"0.0001", "0.0001"},
                                                          {"120.75", "120.7500"}};
    for (const auto& [typed, shown] : speeds) {
        auto* speed = static_cast<MEChangeSpeedPlanStep*>(AddStep(true));
        EXPECT_EQ(SpeedEdit()->text(), "0.0000");
        SpeedEdit()->setText(typed);
        EXPECT_EQ(QString::asprintf("%.4f", static_cast<double>(speed->mSpeed)), shown);
    }
    {
        qvtest::LogCapture quiet;
        // The log is captured while saving and again while loading below.
        ASSERT_TRUE(level.editor.SaveMissionAs(file.c_str()));
    }
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 25 miles an hour are 25 x 44.7041 = 1117.6025 centimetres a second.
    EXPECT_NE(text.find("ChangeSpeed 1117.60"), std::string::npos);

    // A second level loads the file and a new page is filled from it, so the texts it shows come
    // only from the file.
    pagetest::SampleLevel again;
    {
        qvtest::LogCapture quiet;
        ASSERT_TRUE(again.editor.LoadMission(file.c_str()));
    }
    VehiclePage reread;
    reread.OnPageInitialise();
    reread.FillPage(again.Details());
    auto* steps = FindControl<QListWidget>(&reread, VehiclePage::kStepList);
    // One patrol path followed by five speed steps, so row i + 1 holds the i-th typed speed.
    ASSERT_EQ(steps->count(), 6);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(speeds[i].first);
        steps->setCurrentRow(i + 1);
        ASSERT_EQ(reread.GetCurrentPlanStep()->mType, MEPlanStepType::ChangeSpeed);
        EXPECT_EQ(FindControl<QLineEdit>(&reread, 1096)->text(), speeds[i].second);
    }
}

// The stored passenger "ivan" matches the character Ivan regardless of case and is preselected,
// while "Ghost" names no character. After Gray is also selected and OK is pressed, the passengers
// are Gray then Ivan.
TEST_F(VehiclePageTest, GeneralPropertiesStoreTypeFlagsPassengersAndOnlyTheFileName) {
    MissionDetails& details = level.Details();
    details.AddTerrorist("Ivan", nullptr);
    details.AddHostage("Gray", nullptr);
    MEVehicleData* vehicle = NewVehicle("Jeep");
    vehicle->mPassengers.SetSize(2);
    vehicle->mPassengers[0] = "ivan";  // case aside, Ivan
    vehicle->mPassengers[1] = "Ghost"; // no longer a character
    // The queued file-picker answer is a full path, but only hmv.vcl is stored. The single call
    // made must filter for *.vcl.
    level.services.files.answers.push_back(
        (qvtest::SampleDataDir() / "data" / "actor" / "hmv.vcl").string().c_str());
    AnswerNextDialog<VehiclePropertiesDialog>([](VehiclePropertiesDialog& d) {
        auto* passengers = FindControl<QListWidget>(&d, VehiclePropertiesDialog::kPassengers);
        ASSERT_EQ(passengers->count(), 2);
        EXPECT_TRUE(passengers->findItems("Ivan", Qt::MatchExactly).front()->isSelected());
        EXPECT_FALSE(passengers->findItems("Gray", Qt::MatchExactly).front()->isSelected());
        passengers->findItems("Gray", Qt::MatchExactly).front()->setSelected(true);
        FindControl<QLineEdit>(&d, VehiclePropertiesDialog::kName)->setText("Humvee");
        FindControl<QPushButton>(&d, VehiclePropertiesDialog::kBrowse)->click();
        // Type index 1 is stored as Plane, and clicking the check box sets mAvoidsHumans.
        FindControl<QComboBox>(&d, VehiclePropertiesDialog::kType)->setCurrentIndex(1);
        FindControl<QCheckBox>(&d, VehiclePropertiesDialog::kStopsForHumans)->click();
    });
    Click(VehiclePage::kProperties);
    EXPECT_EQ(vehicle->mName, "Humvee");
    EXPECT_EQ(vehicle->mVehicleFile, "hmv.vcl");
    EXPECT_EQ(vehicle->mType, MEVehicleData::Plane);
    EXPECT_TRUE(vehicle->mAvoidsHumans);
    ASSERT_EQ(vehicle->mPassengers.Count(), 2);
    EXPECT_EQ(vehicle->mPassengers[0], "Gray");
    EXPECT_EQ(vehicle->mPassengers[1], "Ivan");
    EXPECT_EQ(List(VehiclePage::kVehicleList)->currentItem()->text(), "Humvee");
    ASSERT_EQ(level.services.files.calls.size(), 1u);
    EXPECT_EQ(level.services.files.calls[0].request.filters.at(0).patterns.at(0), "*.vcl");

    AnswerNextDialog<VehiclePropertiesDialog>(
        [](VehiclePropertiesDialog& d) {
            FindControl<QComboBox>(&d, VehiclePropertiesDialog::kType)->setCurrentIndex(0);
            FindControl<QLineEdit>(&d, VehiclePropertiesDialog::kName)->setText("Cancelled");
        },
        false);
    // Cancelling discards the changed name and type.
    Click(VehiclePage::kProperties);
    EXPECT_EQ(vehicle->mName, "Humvee");
    EXPECT_EQ(vehicle->mType, MEVehicleData::Plane);
}

// Points the actor path at a temporary directory holding a vehicle file of only three numbers.
// Reading it logs one error and marks the model out of date without throwing.
TEST_F(VehiclePageTest, AVehicleFileTooShortToNameAModelIsLoggedNotThrown) {
    qvtest::TempDir dir;
    std::ofstream(dir.Path() / "short.vcl") << "1 2 3\n";
    level.paths[PathTable::ActorPath] = dir.Path().string().c_str();
    MEVehicleData* vehicle = NewVehicle("Jeep");
    AddStep(false);
    level.Click(100.0f, 100.0f);
    level.Click(300.0f, 100.0f);
    qvtest::LogCapture log;
    // OK in the properties dialog loads the model of the file typed there.
    AnswerNextDialog<VehiclePropertiesDialog>([](VehiclePropertiesDialog& d) {
        FindControl<QLineEdit>(&d, VehiclePropertiesDialog::kVehicleFile)->setText("short.vcl");
    });
    Click(VehiclePage::kProperties);
    EXPECT_EQ(vehicle->mVehicleFile, "short.vcl");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"MEVehicleData: Error reading vehicle file short.vcl\n"});
    EXPECT_TRUE(vehicle->mModelOutOfDate);
    // So does a new point of its patrol path.
    page.OnSelectedPointChanged();
    EXPECT_EQ(log.Lines().size(), 2u);
}

// Copy then paste appends a separate copy. It is last and current, keeps the name, and its path
// points are new objects.
TEST_F(VehiclePageTest, APastedVehicleIsACopyWithTheSameNameAppendedLast) {
    MEVehicleData* original = NewVehicle("Jeep");
    AddStep(false);
    level.Click(100.0f, 100.0f);
    AddStep(true);
    page.OnHotKey(EditorPage::HotKey::Copy);
    page.OnHotKey(EditorPage::HotKey::Paste);
    ASSERT_EQ(level.Details().mVehicles.size(), 2u);
    MEVehicleData* copy = level.Details().mVehicles.back().get();
    EXPECT_NE(copy, original);
    EXPECT_EQ(page.GetCurrentVehicle(), copy);
    EXPECT_EQ(copy->mName, "Jeep");
    ASSERT_EQ(copy->mPlan.size(), 2u);
    EXPECT_NE(copy->mPlan[0]->GetPoints()->front(), original->mPlan[0]->GetPoints()->front());
    EXPECT_EQ(Steps(), (QStringList{"Patrol Path", "Change Speed"}));
    // Two vehicles now share the name, and the count reports both of them.
    EXPECT_EQ(level.Details().CountVehicles("Jeep"), 2) << "validation reports the name as not unique";
}
