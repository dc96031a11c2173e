#include <filesystem>
#include <sstream>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "editor/CharacterPage.h"
#include "editor/DialogUtilities.h"
#include "editor/EditorWidget.h"
#include "editor/MainWindow.h"
#include "editor/PlanStepDialogs.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapLoader.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimLevel.h"
#include "foundation/FileName.h"
#include "foundation/PathTable.h"
#include "mission/MECharacterData.h"
#include "mission/MEPlan.h"
#include "mission/MEPlanSteps.h"
#include "mission/METeamMissionData.h"
#include "mission/METrigger.h"
#include "mission/MissionDetails.h"
#include "tests/editor/support/DialogWatch.h"
#include "tests/editor/support/RecordingServices.h"
#include "tests/editor/support/WidgetTestApplication.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The real editor widget over the sample level's plan map: rooms "1", "2" and "4" share the
// ground floor (y 0, x 0..1200, z 0..400), loaded by the editor widget as the mission editor has
// it load a level. Clicks reach the plan map's core as the picking does, through AddPoint on the
// level under the cursor.
class CharacterPlanMapTest : public ::testing::Test, public WithWidgetApplication {
protected:
    CharacterPlanMapTest() {
        paths[PathTable::MapPath] = tree.Data().string().c_str();
        editor.SetMapContext(&paths, nullptr);
        editor.Create(&main);
        {
            qvtest::LogCapture log;
            editor.CreatePlanMapWidget("planmap.map", "map");
        }
        map = editor.GetPlanMapWidget();
        details = std::make_unique<MissionDetails>();
        alpha = details->AddTeam("Terrorist Teams", "Alpha");
        details->AddTerrorist("Tango1", alpha);
        main.resize(870, 640);
        main.show();
        editor.SetMissionDetails(details.get());
        page = static_cast<CharacterPage*>(editor.GetPage(0));
    }
    ~CharacterPlanMapTest() override {
        // The points live on the map's planning levels: they go first.
        editor.ClearMissionDetails();
        details.reset();
    }

    template <class Control = QWidget>
    Control* C(int32_t id) const {
        return FindControl<Control>(page, id);
    }
    SimLevel* LevelAt(float x, float z) const {
        return map->GetSceneManager()->FindLevelAt(Vector3(x, 10.0f, z));
    }
    void AddStep(const char* name) const {
        AnswerDialogAfter(0, [name] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* list = FindControl<QListWidget>(dialog, 1063);
            list->setCurrentItem(list->findItems(QString::fromLatin1(name), Qt::MatchExactly).front());
            FindControl<QAbstractButton>(dialog, 1)->click();
        });
        FindControl<QAbstractButton>(page, 1038)->click();
    }
    static QString SelectedText(const QListWidget* list) {
        const QList<QListWidgetItem*> selected = list->selectedItems();
        return selected.isEmpty() ? QString() : selected.front()->text();
    }

    RecordingServices services;
    // The level is loaded from a copy: loading writes its cache and room light file beside it.
    const qvtest::SampleTreeCopy tree{"data/map/planmap.map"};
    PathTable paths;
    MainWindow main;
    EditorWidget editor;
    MEPlanMapWidget* map = nullptr;
    std::unique_ptr<MissionDetails> details;
    METeamMissionData* alpha = nullptr;
    CharacterPage* page = nullptr;
};

TEST_F(CharacterPlanMapTest, ClicksOnTheMapAddWaypointsToTheSelectedPatrolPathAndThePaneShowsTheirActions) {
    ASSERT_NE(map, nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetCurrentTeam(), alpha);
    ASSERT_EQ(C<QComboBox>(1043)->currentIndex(), 1);
    AddStep("Patrol Path");
    ASSERT_EQ(alpha->GetPlan(1)->mSteps.size(), 1u);
    auto* step = static_cast<MEPatrolPathPlanStep*>(alpha->GetPlan(1)->mSteps[0].get());
    EXPECT_EQ(map->GetCurrentPath(), &step->mPoints);
    EXPECT_EQ(map->GetPathKind(), MEPlanMapWidget::WaypointPath);
    EXPECT_EQ(page->GetPanes().GetCurrentPane(), MEPlanStepType::PatrolPath);
    auto* actions = C<QListWidget>(1377);
    ASSERT_NE(actions, nullptr);

    SimLevel* hall = LevelAt(100.0f, 100.0f);
    ASSERT_NE(hall, nullptr);
    MEPlanMapPoint* first = map->AddPoint(Vector3(50.0f, 0.0f, 50.0f), hall);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mMarker.mModel->mModelName, "green_wp.qob");
    // The pane follows the new selected point: a new point has no action.
    EXPECT_EQ(SelectedText(actions), "No Action");
    actions->setCurrentRow(4);
    EXPECT_EQ(first->mAction, 4) << "Sniper needs no particular place";
    EXPECT_EQ(SelectedText(actions), "Sniper");

    MEPlanMapPoint* second = map->AddPoint(Vector3(350.0f, 0.0f, 300.0f), hall);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(map->GetSelectedPoint(), second);
    EXPECT_EQ(SelectedText(actions), "No Action");
    EXPECT_EQ(step->mPoints.front(), first);
    EXPECT_EQ(step->mPoints.back(), second);

    // Selecting a point on the map shows its action.
    map->SelectPoint(first);
    EXPECT_EQ(SelectedText(actions), "Sniper");

    // An action the point's place does not allow leaves the list on the point's own action.
    map->SelectPoint(second);
    const bool breachAllowed = map->CanSelectedPointHaveAction(3);
    actions->clearSelection();
    actions->setCurrentRow(3);
    EXPECT_EQ(second->mAction, breachAllowed ? 3 : 0);
    EXPECT_EQ(SelectedText(actions), breachAllowed ? "Breach Door" : "No Action");
}

TEST_F(CharacterPlanMapTest, DeletingTheTeamWhosePathIsCurrentTakesThePlanMapOffIt) {
    AddStep("Patrol Path");
    auto* step = static_cast<MEPatrolPathPlanStep*>(alpha->GetPlan(1)->mSteps[0].get());
    ASSERT_EQ(map->GetCurrentPath(), &step->mPoints);
    ASSERT_NE(map->AddPoint(Vector3(50.0f, 0.0f, 50.0f), LevelAt(50.0f, 50.0f)), nullptr);

    auto* tree = C<QTreeWidget>(1075);
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    FindControl<QAbstractButton>(page, 1030)->click();
    EXPECT_EQ(details->mTeams[0], nullptr);
    EXPECT_EQ(map->GetCurrentPath(), nullptr);
    EXPECT_EQ(map->GetSelectedPoint(), nullptr);
    EXPECT_EQ(map->GetPathKind(), MEPlanMapWidget::NoPath);
    EXPECT_EQ(map->GetCurrentMarker(), "");
    // The next click adds nothing anywhere (under the sanitizer, a freed path would show here).
    EXPECT_EQ(map->AddPoint(Vector3(300.0f, 0.0f, 100.0f), LevelAt(300.0f, 100.0f)), nullptr);
}

TEST_F(CharacterPlanMapTest, ARootSelectedLeavesThePlanMapNothingOfTheTeamSelectedBefore) {
    AddStep("Patrol Path");
    auto* tree = C<QTreeWidget>(1075);
    auto* combo = C<QComboBox>(1043);
    // The patrol path, then the start locations, each the plan map's current path.
    for (const int plan : {1, 0}) {
        SCOPED_TRACE(plan);
        tree->setCurrentItem(tree->topLevelItem(1)->child(0));
        combo->setCurrentIndex(plan);
        emit combo->activated(plan);
        ASSERT_NE(map->GetCurrentPath(), nullptr);
        tree->setCurrentItem(tree->topLevelItem(1));
        EXPECT_EQ(map->GetCurrentPath(), nullptr);
        EXPECT_EQ(map->GetPathKind(), MEPlanMapWidget::NoPath);
        // A click on the map adds no point to Alpha's plan.
        EXPECT_EQ(map->AddPoint(Vector3(50.0f, 0.0f, 50.0f), LevelAt(50.0f, 50.0f)), nullptr);
        EXPECT_EQ(map->InsertPoint(Vector3(300.0f, 10.0f, 100.0f), 0.0f, false), nullptr);
    }
    EXPECT_TRUE(static_cast<MEPatrolPathPlanStep*>(alpha->GetPlan(1)->mSteps[0].get())->mPoints.empty());
    EXPECT_EQ(alpha->GetPlan(0)->mStartLocations.size(), 0u);
}

// Everything the page made, written, read again and written again, gives the same mission text;
// the route points hidden between the clicked waypoints come back hidden.
TEST_F(CharacterPlanMapTest, SaveAndReadAgainKeepTeamsCharactersPlansStepsAndTriggers) {
    AddStep("Patrol Path");
    auto* step = static_cast<MEPatrolPathPlanStep*>(alpha->GetPlan(1)->mSteps[0].get());
    // A route as the path finder leaves it: clicked waypoints with a hidden route point between
    // (the sample level's rooms route straight, so the route point is laid as a file read lays it).
    ASSERT_NE(map->InsertPoint(Vector3(50.0f, 10.0f, 50.0f), 0.0f, false), nullptr);
    ASSERT_NE(map->InsertPoint(Vector3(200.0f, 10.0f, 50.0f), 0.0f, true), nullptr);
    ASSERT_NE(map->InsertPoint(Vector3(350.0f, 10.0f, 300.0f), 0.0f, false), nullptr);
    map->mUsePathFinder = false;
    ASSERT_NE(map->AddPoint(Vector3(600.0f, 0.0f, 100.0f), LevelAt(600.0f, 100.0f)), nullptr);
    int hidden = 0;
    for (const MEPlanMapPoint* p : step->mPoints)
        hidden += p->mKeepHidden;
    ASSERT_EQ(hidden, 1);
    const std::size_t points = step->mPoints.size();
    AddStep("Guard Spot");
    AddStep("Begin Token");
    MEPlan* trigger = alpha->AddTriggerPlan();
    trigger->SetName("Ambush");
    trigger->mPriority = 3;
    trigger->mTriggers.push_back(std::make_unique<ThreatTrigger>(4));
    trigger->mTriggers.push_back(std::make_unique<TimeTrigger>(12.5f));
    trigger->InsertStep(NewPlanStep(MEPlanStepType::Surrender), -1);
    METeamMissionData* civilians = details->AddTeam("Hostage Teams", "Civilians");
    details->AddHostage("Hank", civilians);

    qvtest::TempDir dir;
    const std::string file = (dir.Path() / "mission.txt").string();
    std::ostringstream before;
    ASSERT_TRUE(details->Write(before));
    ASSERT_TRUE(details->Save(FileName(file.c_str())));
    MissionDetails again;
    ASSERT_TRUE(again.Load(FileName(file.c_str())));
    std::ostringstream after;
    ASSERT_TRUE(again.Write(after));
    EXPECT_EQ(after.str(), before.str());

    METeamMissionData* read = again.GetTeam(0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::string(read->mName.Text()), "Alpha");
    ASSERT_EQ(read->GetPlanCount(), 3);
    ASSERT_EQ(read->GetPlan(1)->mSteps.size(), 4u);
    EXPECT_EQ(read->GetPlan(1)->mSteps[2]->mType, MEPlanStepType::BeginToken);
    EXPECT_EQ(read->GetPlan(1)->mSteps[3]->mType, MEPlanStepType::EndToken);
    auto* path = static_cast<MEPatrolPathPlanStep*>(read->GetPlan(1)->mSteps[0].get());
    ASSERT_EQ(path->mPoints.size(), points);
    int hiddenAgain = 0;
    for (const MEPlanMapPoint* p : path->mPoints)
        hiddenAgain += p->mKeepHidden;
    EXPECT_EQ(hiddenAgain, hidden);
    ASSERT_EQ(read->GetPlan(2)->mTriggers.size(), 2u);
    EXPECT_FLOAT_EQ(read->GetPlan(2)->mTriggers[1]->mSeconds, 12.5f);
    EXPECT_EQ(std::string(again.GetCharacter(1)->mName.Text()), "Hank");
}

TEST_F(CharacterPlanMapTest, StartLocationsAndTriggerPlansSetThePlanMapsPathKindAndIconsAndHideHidesThePlan) {
    MEPlan* trigger = alpha->AddTriggerPlan();
    trigger->SetName("Ambush");
    trigger->InsertStep(NewPlanStep(MEPlanStepType::PatrolPath), -1);
    auto* tree = C<QTreeWidget>(1075);
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    auto* combo = C<QComboBox>(1043);
    ASSERT_EQ(combo->currentIndex(), 2);
    // A trigger plan's patrol path takes gold waypoints.
    EXPECT_EQ(map->GetCurrentPath(), trigger->mSteps[0]->GetPoints());
    EXPECT_EQ(map->GetPathKind(), MEPlanMapWidget::WaypointPath);
    EXPECT_EQ(map->GetCurrentMarker(), "gold_wp.qob");
    MEPlanMapPoint* waypoint = map->AddPoint(Vector3(50.0f, 0.0f, 50.0f), LevelAt(50.0f, 50.0f));
    ASSERT_NE(waypoint, nullptr);

    // Hide hides the plan's markers and sets its flag; unchecking shows them again.
    auto* hide = C<QAbstractButton>(1069);
    hide->click();
    EXPECT_TRUE(trigger->mHidden);
    EXPECT_TRUE(waypoint->mMarker.mModel->mHidden);
    hide->click();
    EXPECT_FALSE(trigger->mHidden);
    EXPECT_FALSE(waypoint->mMarker.mModel->mHidden);

    // Start Locations: a set of points with the start-location icon, and no step controls.
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_EQ(map->GetCurrentPath(), &alpha->GetPlan(0)->mStartLocations);
    EXPECT_EQ(map->GetPathKind(), MEPlanMapWidget::PointSet);
    EXPECT_EQ(map->GetCurrentMarker(), "blue_wp.qob");
    EXPECT_FALSE(C(1035)->isEnabled());
    EXPECT_EQ(page->GetPanes().GetCurrentPane(), PlanStepPaneTable::kStartPlanRow);
    ASSERT_NE(map->InsertPoint(Vector3(300.0f, 10.0f, 100.0f), 0.0f, false), nullptr);
    EXPECT_EQ(alpha->GetPlan(0)->mStartLocations.size(), 1u);

    // A step without points leaves nothing to add points to.
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    AddStep("Surrender");
    EXPECT_EQ(map->GetCurrentPath(), nullptr);
    EXPECT_EQ(map->GetPathKind(), MEPlanMapWidget::NoPath);
    EXPECT_EQ(map->GetCurrentMarker(), "green_wp.qob");
}

} // namespace
