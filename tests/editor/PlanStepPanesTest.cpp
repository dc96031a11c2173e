/*
 * Tests PlanStepPaneTable, which maps plan-step types to rows of parameter panes and shows one
 * pane at a time on a page. A pane's controls are looked up by id on that page: they are built on
 * the first show and kept afterwards. Each control is filled from the host's current step and
 * writes edits straight back to it. The vehicle host counts the point-change calls it receives,
 * which shows which pane forwards the plan map's point changes.
 */
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "editor/PlanStepPanes.h"
#include "mission/MEPlanSteps.h"
#include "mission/MissionDetails.h"
#include "tests/editor/support/RecordingServices.h"
#include "tests/editor/support/WidgetTestApplication.h"

#include <gtest/gtest.h>

namespace {

// A vehicle-like page: the "Vehicle" group box the vehicle panes take their place from.
class VehicleHost : public PlanStepPaneHost {
public:
    MEPlanStep* GetCurrentPlanStep() const override { return step; }
    MissionDetails* GetCurrentMissionDetails() const override { return details; }
    QWidget* GetDialogOwner() const override { return nullptr; }
    // Counts the forwarded point changes so a test can check that only the patrol-path pane passes
    // them on.
    void OnVehiclePathPointChanged() override { ++pointChanges; }

    MEPlanStep* step = nullptr;
    MissionDetails* details = nullptr;
    int pointChanges = 0;
};

class PlanStepPanesTest : public ::testing::Test, public WithWidgetApplication {
protected:
    PlanStepPanesTest() {
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(
            Named(new QGroupBox(QStringLiteral("Vehicle")), PlanStepPaneTable::kVehicleReference));
        // The page must be shown, because isVisible on a pane's controls is only true while every
        // ancestor is visible.
        page.resize(220, 400);
        page.show();
    }
    template <class Control>
    Control* C(int32_t id) const {
        return FindControl<Control>(&page, id);
    }

    RecordingServices services;
    QWidget page;
    VehicleHost host;
    // Members are built in declaration order, so page and host already exist when the table takes
    // them.
    PlanStepPaneTable table{&page, host};
};

TEST_F(PlanStepPanesTest, RowsFollowTheStepTypesAndTypesWithoutParametersHaveNoPane) {
    for (int32_t type = 0; type < MEPlanStepType::Count; ++type) {
        SCOPED_TRACE(type);
        // These types have no parameters and so no pane; every other type's row is its own number,
        // for example type 2 gives row 2.
        const bool none = type == MEPlanStepType::EndToken || type == MEPlanStepType::EndEscortHostage ||
                          type == MEPlanStepType::UseRadio ||
                          (type >= MEPlanStepType::EngageHostageOn && type <= MEPlanStepType::Surrender) ||
                          type == MEPlanStepType::ClearZones || type == MEPlanStepType::PatrolZones;
        EXPECT_EQ(PlanStepPaneTable::RowOfStepType(type), none ? -1 : type);
    }
    EXPECT_EQ(PlanStepPaneTable::RowOfStepType(-1), -1);
    // kRows still has an entry at 25, named StartPlan, yet that type gets no pane.
    EXPECT_EQ(PlanStepPaneTable::RowOfStepType(25), -1);
    EXPECT_STREQ(PlanStepPaneTable::kRows[25].name, "StartPlan");
    EXPECT_EQ(PlanStepPaneTable::kRows[2].referenceControlId, 1080);
    EXPECT_EQ(PlanStepPaneTable::kRows[6].referenceControlId, 1080);
    EXPECT_EQ(PlanStepPaneTable::kRows[0].referenceControlId, 1058);
}

TEST_F(PlanStepPanesTest, VehiclePanesShowAndStoreTheirStepsAndTakeTurns) {
    MEVehiclePatrolPathPlanStep path;
    path.mMode = MEVehiclePatrolPathPlanStep::Track;
    MEChangeSpeedPlanStep speed;
    speed.mSpeed = 12.345678f;

    // Nothing is built before a row is first shown.
    EXPECT_EQ(C<QComboBox>(1095), nullptr);
    host.step = &path;
    table.SetCurrentPane(PlanStepPaneTable::RowOfStepType(path.mType));
    auto* type = C<QComboBox>(1095);
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->isVisible());
    ASSERT_EQ(type->count(), 3);
    EXPECT_EQ(type->itemText(0), "Once");
    EXPECT_EQ(type->itemText(2), "Loop");
    EXPECT_EQ(type->currentIndex(), 1);
    type->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, so the test emits it to stand for the user's pick,
    // which is what stores the mode.
    emit type->activated(2);
    EXPECT_EQ(path.mMode, MEVehiclePatrolPathPlanStep::Loop);

    // The plan map's point change reaches the vehicle page through the pane.
    table.OnSelectedPointChanged();
    EXPECT_EQ(host.pointChanges, 1);

    host.step = &speed;
    table.SetCurrentPane(PlanStepPaneTable::RowOfStepType(speed.mType));
    EXPECT_FALSE(type->isVisible());
    auto* edit = C<QLineEdit>(1096);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    // The shown text has six significant digits, while the step keeps the full float.
    EXPECT_EQ(edit->text(), "12.3457");
    EXPECT_FLOAT_EQ(speed.mSpeed, 12.345678f) << "showing the speed must not round it";
    edit->selectAll();
    // Every keystroke updates the step, and only the leading number of "33.5 mph" is stored.
    QTest::keyClicks(edit, "33.5 mph");
    EXPECT_FLOAT_EQ(speed.mSpeed, 33.5f);
    edit->clear();
    EXPECT_FLOAT_EQ(speed.mSpeed, 0.0f) << "an empty text is 0";
    table.OnSelectedPointChanged();
    EXPECT_EQ(host.pointChanges, 1) << "only the patrol-path pane follows the plan map";

    // Back to the path: the same controls, refreshed from the step.
    host.step = &path;
    // Row 2 is the path's row, as chosen before.
    table.SetCurrentPane(2);
    EXPECT_EQ(C<QComboBox>(1095), type);
    EXPECT_TRUE(type->isVisible());
    EXPECT_EQ(type->currentIndex(), 2);
    // A row of -1 hides every pane.
    table.SetCurrentPane(-1);
    EXPECT_FALSE(type->isVisible());
    EXPECT_EQ(table.GetCurrentPane(), -1);
}

} // namespace
