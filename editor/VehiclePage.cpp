/*
 * Runs the Vehicle page: the mission's vehicles in a sorted list, the selected vehicle's plan
 * steps and a pane for the selected step. Control runs from a vehicle row through
 * ReadVehicleSelection and ShowVehiclePlan into the step list, then through OnStepSelectionChanged
 * to the step pane and the plan map's current path. FillPage sets mDetails and ClearPage resets it
 * together with the current vehicle, current step, clipboard and reselect pointers; most handlers
 * do nothing while mDetails is null. StepList lets the mission model's step maker write rows into
 * the page's step list.
 */
#include "editor/VehiclePage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "editor/NotificationPolicy.h"
#include "editor/PageLists.h"
#include "editor/UiText.h"
#include "editor/VehicleDialogs.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "mission/MEPlanEditorHost.h"
#include "mission/MEPlanStep.h"
#include "mission/MEVehicleData.h"
#include "mission/MissionDetails.h"

// The step list as the mission model's plan-step maker fills it.
class VehiclePage::StepList : public MEPlanStepList {
public:
    explicit StepList(VehiclePage& page) : mPage(page) {}
    // Each row carries its step pointer so ListElement<MEPlanStep> can recover the step from the
    // row.
    void InsertItem(int32_t position, const char* text, MEPlanStep* step) override {
        InsertElementItem(mPage.mSteps, position, String(text), step);
    }
    void AppendItem(const char* text, MEPlanStep* step) override {
        // Appending is inserting at the current row count.
        InsertItem(mPage.mSteps->count(), text, step);
    }
    void SelectItem(int32_t position) override { SelectListRow(mPage.mSteps, position); }
    // Lets the step maker run the page's own pane and plan map update after it selects a row.
    void NotifySelectionChanged() override { mPage.OnStepSelectionChanged(); }

private:
    VehiclePage& mPage;
};

VehiclePage::VehiclePage(QWidget* parent) : EditorPage(kTemplate, parent) {
    auto* layout = new QVBoxLayout(this);
    const ElementListBox vehicles =
        MakeElementListBox(QStringLiteral("Vehicles"), kVehicleList, kNew, kDelete);
    mList = vehicles.list;
    // Sorted, so rows follow vehicle names and are found by pointer rather than by position.
    mList->setSortingEnabled(true);
    // The vehicle list takes what the page's height leaves.
    layout->addWidget(vehicles.box, 1);

    mGroup = Named(new QGroupBox(QStringLiteral("Vehicle")), kVehicleGroup);
    auto* groupBox = new QVBoxLayout(mGroup);
    mProperties = Named(new QPushButton(QStringLiteral("General Properties")), kProperties);
    mHidePlan = Named(new QCheckBox(QStringLiteral("Hide Plan")), kHidePlan);
    mSteps = Named(new QListWidget, kStepList);
    auto* stepButtons = new QHBoxLayout;
    mAddStep = Named(new QPushButton(QStringLiteral("Add")), kAddStep);
    mInsertStep = Named(new QPushButton(QStringLiteral("Insert Before")), kInsertStep);
    mDeleteStep = Named(new QPushButton(QStringLiteral("Delete")), kDeleteStep);
    for (QPushButton* button : {mAddStep, mInsertStep, mDeleteStep})
        AllowNarrowButton(button);
    groupBox->setContentsMargins(6, 6, 6, 6);
    groupBox->addWidget(mProperties);
    groupBox->addWidget(mHidePlan);
    groupBox->addWidget(mSteps);
    stepButtons->addWidget(mAddStep);
    stepButtons->addWidget(mInsertStep);
    stepButtons->addWidget(mDeleteStep);
    groupBox->addLayout(stepButtons);
    // The step's pane goes below the group: the lists above keep their heights whichever step is
    // shown.
    PlanStepPaneTable::AddPaneColumn(*this, *layout, mGroup, mSteps, PlanStepPaneTable::kVehicleReference);

    // StepList writes into mSteps, so it is made after the widgets exist.
    mStepList = std::make_unique<StepList>(*this);
    mPanes = std::make_unique<PlanStepPaneTable>(this, *this);

    OnListSelectionChanged(mList, this, [this] { OnVehicleSelectionChanged(); });
    OnListSelectionChanged(mSteps, this, [this] { OnStepSelectionChanged(); });
    OnClicked(vehicles.add, this, [this] { NewVehicle(); });
    OnClicked(vehicles.remove, this, [this] { DeleteVehicle(); });
    OnClicked(mProperties, this, [this] { EditVehicleProperties(); });
    // The flag is ignored while there is no mission or no selected vehicle.
    OnClicked(mHidePlan, this, [this] {
        if (mDetails != nullptr && mCurrent != nullptr)
            SetElementHidden(*mCurrent, IsButtonChecked(mHidePlan));
    });
    OnClicked(mAddStep, this, [this] { AddPlanStep(false); });
    OnClicked(mInsertStep, this, [this] { AddPlanStep(true); });
    OnClicked(mDeleteStep, this, [this] { DeletePlanStep(); });
}

VehiclePage::~VehiclePage() = default;

void VehiclePage::InitialisePage() {
    // Vehicle controls stay hidden until a vehicle is selected.
    ShowVehicleControls(false);
}

void VehiclePage::ShowVehicleControls(bool show) {
    ShowControls({mHidePlan, mGroup, mProperties, mSteps, mAddStep, mInsertStep, mDeleteStep}, show);
}

// Static so the properties dialog can also call it. A Parser::ReadException from a bad vehicle
// file is logged with the file name and not rethrown, so callers carry on.
void VehiclePage::LoadVehicleModel(MEVehicleData& vehicle) {
    try {
        vehicle.LoadModel();
    } catch (const Parser::ReadException&) {
        Log() << "MEVehicleData: Error reading vehicle file " << vehicle.mVehicleFile << '\n';
        Log().Emit();
    }
}

void VehiclePage::OnPageActivated() {
    GreyTransformButtons(this);
    // The selection is re-read only when a plan map is loaded, so the map shows the current
    // vehicle's plan again.
    if (LoadedPlanMap() != nullptr)
        ReadVehicleSelection();
}

void VehiclePage::OnPageDeactivated() {
    if (mCurrent != nullptr)
        mCurrent->UpdateVisibility();
}

void VehiclePage::OnRefreshPane() {
    mPanes->RefreshCurrentPane();
}

void VehiclePage::OnSelectedPointChanged() {
    // Ignored while no mission is loaded.
    if (mDetails != nullptr)
        mPanes->OnSelectedPointChanged();
}

void VehiclePage::OnVehiclePathPointChanged() {
    // A changed path point reloads the current vehicle's model; with no vehicle selected nothing
    // happens.
    if (mCurrent != nullptr)
        LoadVehicleModel(*mCurrent);
}

void VehiclePage::FillPage(MissionDetails& details) {
    // Switch receives the old details, the new details and the current vehicle before mDetails is
    // replaced; its result is the vehicle that ReselectPage selects later.
    mReselect = mSavedCurrent.Switch(mDetails, details, mCurrent);
    mDetails = &details;
    FillVehiclePage();
}

void VehiclePage::ReselectPage() {
    // A null mReselect selects nothing, because SelectVehicleInList returns early.
    SelectVehicleInList(mReselect);
}

void VehiclePage::ClearPage() {
    // The current vehicle's step paths are released first, since once mCurrent is cleared they can
    // no longer be reached from here.
    if (mCurrent != nullptr)
        for (const auto& step : mCurrent->mPlan)
            ReleasePlanMapPath(step->GetPoints());
    mDetails = nullptr;
    mCurrent = nullptr;
    mCurrentStep = nullptr;
    mClipboard = nullptr;
    mReselect = nullptr;
    // Every pointer into the old mission is reset so none outlives it.
    mSavedCurrent.Clear();
    ClearVehiclePage();
}

void VehiclePage::FillVehiclePage() {
    // The list sorts itself.
    SelectListRow(mList, FillElementList(mList, mDetails->mVehicles, false));
    OnVehicleSelectionChanged();
}

void VehiclePage::ClearVehiclePage() {
    ClearList(mList);
    ClearList(mSteps);
    ShowVehicleControls(false);
    mPanes->SetCurrentPane(PlanStepPaneTable::kNoPane);
    SelectListRow(mList, -1);
    OnVehicleSelectionChanged();
}

void VehiclePage::SelectVehicleInList(MEVehicleData* vehicle) {
    if (vehicle == nullptr)
        return;
    SelectListRow(mList, FindElementRow(mList, vehicle));
    OnVehicleSelectionChanged();
}

void VehiclePage::AddVehicleItem(MEVehicleData* vehicle) {
    // Selects the new row but leaves running the selection handler to the caller.
    SelectListRow(mList, AddListItem(mList, vehicle->mName, vehicle));
}

void VehiclePage::OnVehicleSelectionChanged() {
    if (mDetails == nullptr)
        return;
    // With a row selected the controls show and the vehicle is read; otherwise they hide and no
    // step pane shows.
    if (SelectedRow(mList) >= 0) {
        ShowVehicleControls(true);
        ReadVehicleSelection();
        return;
    }
    ShowVehicleControls(false);
    mPanes->SetCurrentPane(PlanStepPaneTable::kNoPane);
}

void VehiclePage::ReadVehicleSelection() {
    const int row = SelectedRow(mList);
    // With no row, the current vehicle is cleared, Hide Plan unchecked and the step list emptied.
    if (row < 0) {
        mCurrent = nullptr;
        SetButtonChecked(mHidePlan, false);
        ClearList(mSteps);
        return;
    }
    // The map point is deselected and the old vehicle's visibility updated before mCurrent moves
    // to the new vehicle.
    if (MEPlanMapWidget* planMap = LoadedPlanMap())
        planMap->SelectPoint(nullptr);
    if (mCurrent != nullptr)
        mCurrent->UpdateVisibility();
    mCurrent = ListElement<MEVehicleData>(mList, row);
    ShowVehiclePlan(*mCurrent);
}

void VehiclePage::ShowVehiclePlan(MEVehicleData& vehicle) {
    ClearList(mSteps);
    for (const auto& step : vehicle.mPlan)
        mStepList->AppendItem(step->GetTypeName(), step.get());
    // Selects the last step, for example row 2 of three; with no steps this is row -1, which shows
    // no pane.
    SelectListRow(mSteps, mSteps->count() - 1);
    OnStepSelectionChanged();
    ShowHiddenFlag(mHidePlan, vehicle);
}

void VehiclePage::OnStepSelectionChanged() {
    const int row = SelectedRow(mSteps);
    mCurrentStep = ListElement<MEPlanStep>(mSteps, row);
    // A null step shows no pane; otherwise the pane row follows the step's type.
    mPanes->SetCurrentPane(mCurrentStep != nullptr ? PlanStepPaneTable::RowOfStepType(mCurrentStep->mType)
                                                   : PlanStepPaneTable::kNoPane);
    SelectVehiclePlanStep();
}

void VehiclePage::SelectVehiclePlanStep() {
    MEPlanMapWidget* planMap = LoadedPlanMap();
    // With no step, the map loses its selected point and current path and leaves point editing.
    if (mCurrentStep == nullptr) {
        if (planMap != nullptr) {
            planMap->SelectPoint(nullptr);
            planMap->SetCurrentPath(nullptr);
            planMap->SetPointMode(MEPlanMapWidget::NoPath);
        }
        return;
    }
    if (planMap != nullptr) {
        planMap->SetCurrentPath(mCurrentStep->GetPoints());
        // Only patrol-path steps let the map edit waypoints; other steps show their path with no
        // point mode.
        planMap->SetPointMode(mCurrentStep->mType == MEPlanStepType::VehiclePatrolPath
                                  ? MEPlanMapWidget::WaypointPath
                                  : MEPlanMapWidget::NoPath);
        planMap->UseBluePathIcons();
    }
    mPanes->RefreshCurrentPane();
}

void VehiclePage::NewVehicle() {
    if (mDetails == nullptr)
        return;
    NewVehicleDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const String name = dialog.Name();
    // An empty String's null text is passed on as an empty name.
    MEVehicleData* vehicle = mDetails->AddVehicle(name.Text() != nullptr ? name.Text() : "");
    AddVehicleItem(vehicle);
    ShowVehicleControls(true);
    // Called directly because AddVehicleItem selects the row but does not run the selection
    // handler.
    ReadVehicleSelection();
}

void VehiclePage::DeleteVehicle() {
    if (mDetails == nullptr)
        return;
    const int row = SelectedRow(mList);
    if (row < 0)
        return;
    auto* vehicle = ListElement<MEVehicleData>(mList, row);
    // The clipboard and saved selection forget the vehicle first so that neither keeps pointing at
    // it after removal.
    if (mClipboard == vehicle)
        mClipboard = nullptr;
    mSavedCurrent.Forget(vehicle);
    DeleteListRow(mList, row);
    if (MEPlanMapWidget* planMap = LoadedPlanMap())
        planMap->SelectPoint(nullptr);
    // The vehicle's plan is read before RemoveVehicle is called.
    for (const auto& step : vehicle->mPlan)
        ReleasePlanMapPath(step->GetPoints());
    if (mCurrent == vehicle) {
        mCurrentStep = nullptr;
        ClearList(mSteps);
    }
    mDetails->RemoveVehicle(vehicle);
    mCurrent = nullptr;
    // Selects the row above: deleting row 3 selects row 2, and deleting row 0 selects nothing.
    SelectListRow(mList, row - 1);
    OnVehicleSelectionChanged();
}

void VehiclePage::EditVehicleProperties() {
    if (mDetails == nullptr || mCurrent == nullptr)
        return;
    VehiclePropertiesDialog dialog(this, *mCurrent, *mDetails);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The row is found by pointer and renamed because OK may have changed the vehicle's name.
    const int row = FindElementRow(mList, mCurrent);
    if (row >= 0)
        RenameListItem(mList, row, mCurrent->mName);
}

void VehiclePage::AddPlanStep(bool insertBefore) {
    if (mDetails == nullptr || mCurrent == nullptr)
        return;
    NewVehiclePlanStepDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int selected = SelectedRow(mSteps);
    // Add, or Insert Before with no step selected, appends. With four steps and row 1 selected,
    // Insert Before gives position 1 to both the step maker and the vehicle, while Add gives the
    // list position 4 and the vehicle -1.
    const bool append = !insertBefore || selected < 0;
    const int32_t position = append ? mSteps->count() : selected;
    MEPlanStep* step = CreatePlanStep(mStepList.get(), position, dialog.StepType());
    // If the step maker returns no step, the vehicle's plan is left unchanged.
    if (step == nullptr)
        return;
    mCurrentStep = step;
    mCurrent->InsertPlanStep(step, append ? -1 : position);
}

void VehiclePage::DeletePlanStep() {
    if (mDetails == nullptr || mCurrent == nullptr)
        return;
    const int row = SelectedRow(mSteps);
    if (row < 0)
        return;
    auto* step = ListElement<MEPlanStep>(mSteps, row);
    DeleteListRow(mSteps, row);
    // The step that followed takes the freed row; deleting the last row, for example row 2 of
    // three, leaves nothing selected.
    SelectListRow(mSteps, row < mSteps->count() ? row : -1);
    OnStepSelectionChanged();
    // The step's path is released before the vehicle removes the step.
    ReleasePlanMapPath(step->GetPoints());
    mCurrent->RemovePlanStep(step);
    if (MEPlanMapWidget* planMap = LoadedPlanMap())
        planMap->SelectPoint(nullptr);
}

void VehiclePage::OnHotKey(HotKey key) {
    if (mDetails == nullptr)
        return;
    // Only when CopyOrPaste returns a vehicle is a copy appended to the mission, listed and
    // selected.
    const MEVehicleData* original = CopyOrPaste(key, mClipboard, mCurrent);
    if (original == nullptr)
        return;
    AddVehicleItem(AppendCopy(mDetails->mVehicles, *original));
    OnVehicleSelectionChanged();
}
