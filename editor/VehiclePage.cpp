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
    void InsertItem(int32_t position, const char* text, MEPlanStep* step) override {
        auto* item = new QListWidgetItem(ToQString(text));
        item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(step)));
        const QSignalBlocker quiet(mPage.mSteps);
        mPage.mSteps->insertItem(position, item);
    }
    void AppendItem(const char* text, MEPlanStep* step) override {
        InsertItem(mPage.mSteps->count(), text, step);
    }
    void SelectItem(int32_t position) override { SelectListRow(mPage.mSteps, position); }
    void NotifySelectionChanged() override { mPage.OnStepSelectionChanged(); }

private:
    VehiclePage& mPage;
};

VehiclePage::VehiclePage(QWidget* parent) : EditorPage(kTemplate, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* vehicles = new QGroupBox(QStringLiteral("Vehicles"));
    auto* vehiclesBox = new QVBoxLayout(vehicles);
    mList = Named(new QListWidget, kVehicleList);
    mList->setSortingEnabled(true);
    vehiclesBox->addWidget(mList);
    auto* buttons = new QHBoxLayout;
    auto* newButton = Named(new QPushButton(QStringLiteral("New")), kNew);
    auto* deleteButton = Named(new QPushButton(QStringLiteral("Delete")), kDelete);
    buttons->addWidget(newButton);
    buttons->addWidget(deleteButton);
    vehiclesBox->addLayout(buttons);
    layout->addWidget(vehicles);

    mGroup = Named(new QGroupBox(QStringLiteral("Vehicle")), kVehicleGroup);
    auto* groupBox = new QVBoxLayout(mGroup);
    mProperties = Named(new QPushButton(QStringLiteral("General Properties")), kProperties);
    mHidePlan = Named(new QCheckBox(QStringLiteral("Hide Plan")), kHidePlan);
    mSteps = Named(new QListWidget, kStepList);
    auto* stepButtons = new QHBoxLayout;
    mAddStep = Named(new QPushButton(QStringLiteral("Add")), kAddStep);
    mInsertStep = Named(new QPushButton(QStringLiteral("Insert Before")), kInsertStep);
    mDeleteStep = Named(new QPushButton(QStringLiteral("Delete")), kDeleteStep);
    groupBox->addWidget(mProperties);
    groupBox->addWidget(mHidePlan);
    groupBox->addWidget(mSteps);
    stepButtons->addWidget(mAddStep);
    stepButtons->addWidget(mInsertStep);
    stepButtons->addWidget(mDeleteStep);
    groupBox->addLayout(stepButtons);
    layout->addWidget(mGroup);
    layout->addStretch();

    mStepList = std::make_unique<StepList>(*this);
    mPanes = std::make_unique<PlanStepPaneTable>(this, *this);

    OnListSelectionChanged(mList, this, [this] { OnVehicleSelectionChanged(); });
    OnListSelectionChanged(mSteps, this, [this] { OnStepSelectionChanged(); });
    OnClicked(newButton, this, [this] { NewVehicle(); });
    OnClicked(deleteButton, this, [this] { DeleteVehicle(); });
    OnClicked(mProperties, this, [this] { EditVehicleProperties(); });
    OnClicked(mHidePlan, this, [this] {
        if (mDetails == nullptr || mCurrent == nullptr)
            return;
        if (IsButtonChecked(mHidePlan))
            mCurrent->Hide();
        else
            mCurrent->Show();
    });
    OnClicked(mAddStep, this, [this] { AddPlanStep(false); });
    OnClicked(mInsertStep, this, [this] { AddPlanStep(true); });
    OnClicked(mDeleteStep, this, [this] { DeletePlanStep(); });
}

VehiclePage::~VehiclePage() = default;

void VehiclePage::InitialisePage() {
    ShowVehicleControls(false);
}

void VehiclePage::ShowVehicleControls(bool show) {
    for (QWidget* control : std::initializer_list<QWidget*>{mHidePlan, mGroup, mProperties, mSteps, mAddStep,
                                                            mInsertStep, mDeleteStep}) {
        control->setVisible(show);
        control->setEnabled(show);
    }
}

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
    if (mDetails != nullptr)
        mPanes->OnSelectedPointChanged();
}

void VehiclePage::OnVehiclePathPointChanged() {
    if (mCurrent != nullptr)
        LoadVehicleModel(*mCurrent);
}

void VehiclePage::FillPage(MissionDetails& details) {
    if (mDetails != &details) {
        if (mDetails != nullptr)
            mSavedCurrent[mDetails] = mCurrent;
        const auto saved = mSavedCurrent.find(&details);
        mReselect = saved != mSavedCurrent.end() ? saved->second : nullptr;
    } else {
        mReselect = mCurrent;
    }
    mDetails = &details;
    FillVehiclePage();
}

void VehiclePage::ReselectPage() {
    SelectVehicleInList(mReselect);
}

void VehiclePage::ClearPage() {
    if (mCurrent != nullptr)
        for (const auto& step : mCurrent->mPlan)
            ReleasePlanMapPath(step->GetPoints());
    mDetails = nullptr;
    mCurrent = nullptr;
    mCurrentStep = nullptr;
    mClipboard = nullptr;
    mReselect = nullptr;
    mSavedCurrent.clear();
    ClearVehiclePage();
}

void VehiclePage::FillVehiclePage() {
    {
        const QSignalBlocker quiet(mList);
        mList->clear();
    }
    int last = -1;
    for (const auto& vehicle : mDetails->mVehicles)
        last = AddListItem(mList, vehicle->mName, vehicle.get());
    SelectListRow(mList, last);
    OnVehicleSelectionChanged();
}

void VehiclePage::ClearVehiclePage() {
    {
        const QSignalBlocker quiet(mList);
        mList->clear();
        const QSignalBlocker quietSteps(mSteps);
        mSteps->clear();
    }
    ShowVehicleControls(false);
    mPanes->SetCurrentPane(PlanStepPaneTable::kNoPane);
    SelectListRow(mList, -1);
    OnVehicleSelectionChanged();
}

void VehiclePage::SelectVehicleInList(MEVehicleData* vehicle) {
    if (vehicle == nullptr)
        return;
    SelectListRow(mList, FindListData(mList, vehicle));
    OnVehicleSelectionChanged();
}

void VehiclePage::AddVehicleItem(MEVehicleData* vehicle) {
    SelectListRow(mList, AddListItem(mList, vehicle->mName, vehicle));
}

void VehiclePage::OnVehicleSelectionChanged() {
    if (mDetails == nullptr)
        return;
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
    if (row < 0) {
        mCurrent = nullptr;
        SetButtonChecked(mHidePlan, false);
        const QSignalBlocker quiet(mSteps);
        mSteps->clear();
        return;
    }
    if (MEPlanMapWidget* planMap = LoadedPlanMap())
        planMap->SelectPoint(nullptr);
    if (mCurrent != nullptr)
        mCurrent->UpdateVisibility();
    mCurrent = ItemData<MEVehicleData>(mList->item(row));
    ShowVehiclePlan(*mCurrent);
}

void VehiclePage::ShowVehiclePlan(MEVehicleData& vehicle) {
    {
        const QSignalBlocker quiet(mSteps);
        mSteps->clear();
    }
    for (const auto& step : vehicle.mPlan)
        mStepList->AppendItem(step->GetTypeName(), step.get());
    SelectListRow(mSteps, mSteps->count() - 1);
    OnStepSelectionChanged();
    SetButtonChecked(mHidePlan, vehicle.mHidden);
    if (vehicle.mHidden)
        vehicle.Hide();
    else
        vehicle.Show();
}

void VehiclePage::OnStepSelectionChanged() {
    const int row = SelectedRow(mSteps);
    mCurrentStep = row >= 0 ? ItemData<MEPlanStep>(mSteps->item(row)) : nullptr;
    mPanes->SetCurrentPane(mCurrentStep != nullptr ? PlanStepPaneTable::RowOfStepType(mCurrentStep->mType)
                                                   : PlanStepPaneTable::kNoPane);
    SelectVehiclePlanStep();
}

void VehiclePage::SelectVehiclePlanStep() {
    MEPlanMapWidget* planMap = LoadedPlanMap();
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
    MEVehicleData* vehicle = mDetails->AddVehicle(name.Text() != nullptr ? name.Text() : "");
    AddVehicleItem(vehicle);
    ShowVehicleControls(true);
    ReadVehicleSelection();
}

void VehiclePage::DeleteVehicle() {
    if (mDetails == nullptr)
        return;
    const int row = SelectedRow(mList);
    if (row < 0)
        return;
    auto* vehicle = ItemData<MEVehicleData>(mList->item(row));
    if (mClipboard == vehicle)
        mClipboard = nullptr;
    for (auto& saved : mSavedCurrent)
        if (saved.second == vehicle)
            saved.second = nullptr;
    {
        const QSignalBlocker quiet(mList);
        delete mList->takeItem(row);
    }
    if (MEPlanMapWidget* planMap = LoadedPlanMap())
        planMap->SelectPoint(nullptr);
    for (const auto& step : vehicle->mPlan)
        ReleasePlanMapPath(step->GetPoints());
    if (mCurrent == vehicle) {
        mCurrentStep = nullptr;
        const QSignalBlocker quiet(mSteps);
        mSteps->clear();
    }
    mDetails->RemoveVehicle(vehicle);
    mCurrent = nullptr;
    SelectListRow(mList, row - 1);
    OnVehicleSelectionChanged();
}

void VehiclePage::EditVehicleProperties() {
    if (mDetails == nullptr || mCurrent == nullptr)
        return;
    VehiclePropertiesDialog dialog(this, *mCurrent, *mDetails);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int row = FindListData(mList, mCurrent);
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
    const bool append = !insertBefore || selected < 0;
    const int32_t position = append ? mSteps->count() : selected;
    MEPlanStep* step = CreatePlanStep(mStepList.get(), position, dialog.StepType());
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
    auto* step = ItemData<MEPlanStep>(mSteps->item(row));
    {
        const QSignalBlocker quiet(mSteps);
        delete mSteps->takeItem(row);
    }
    SelectListRow(mSteps, row < mSteps->count() ? row : -1);
    OnStepSelectionChanged();
    ReleasePlanMapPath(step->GetPoints());
    mCurrent->RemovePlanStep(step);
    if (MEPlanMapWidget* planMap = LoadedPlanMap())
        planMap->SelectPoint(nullptr);
}

void VehiclePage::OnHotKey(HotKey key) {
    if (mDetails == nullptr)
        return;
    if (key == HotKey::Copy) {
        mClipboard = mCurrent;
        return;
    }
    if (mClipboard == nullptr)
        return;
    auto copy = std::make_unique<MEVehicleData>();
    *copy = *mClipboard;
    MEVehicleData* vehicle = copy.get();
    mDetails->mVehicles.push_back(std::move(copy));
    AddVehicleItem(vehicle);
    OnVehicleSelectionChanged();
}
