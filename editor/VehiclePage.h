#pragma once

#include <memory>

#include "editor/EditorPage.h"
#include "editor/PageLists.h"
#include "editor/PlanStepPanes.h"

class MEPlanStep;
class MEVehicleData;
class MissionDetails;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;

// The Vehicle page, dialog template 121: the vehicles of the current mission
// data with their properties and their plans of patrol paths and speed changes.
// The selected step's parameters show in its plan-step pane, laid in at the
// "Vehicle" group box.
class VehiclePage : public EditorPage, public PlanStepPaneHost {
public:
    static constexpr int32_t kTemplate = 121;
    static constexpr int32_t kVehicleList = 1097, kNew = 1076, kDelete = 1077, kVehicleGroup = 1080,
                             kProperties = 1081, kHidePlan = 1082, kStepList = 1083, kAddStep = 1105,
                             kInsertStep = 1106, kDeleteStep = 1107;

    explicit VehiclePage(QWidget* parent = nullptr);
    ~VehiclePage() override;

    void OnPageActivated() override;
    void OnPageDeactivated() override;
    void OnRefreshPane() override;
    void OnSelectedPointChanged() override;
    void OnHotKey(HotKey key) override;
    void FillPage(MissionDetails& details) override;
    void ReselectPage() override;
    void ClearPage() override;

    MEPlanStep* GetCurrentPlanStep() const override { return mCurrentStep; }
    MissionDetails* GetCurrentMissionDetails() const override { return mDetails; }
    void OnVehiclePathPointChanged() override;
    QWidget* GetDialogOwner() const override { return const_cast<VehiclePage*>(this); }

    void FillVehiclePage();
    void ClearVehiclePage();
    void SelectVehicleInList(MEVehicleData* vehicle);
    void ReadVehicleSelection();
    void ShowVehiclePlan(MEVehicleData& vehicle);
    void SelectVehiclePlanStep();
    void OnVehicleSelectionChanged();
    void OnStepSelectionChanged();
    void NewVehicle();
    void DeleteVehicle();
    void EditVehicleProperties();
    void AddPlanStep(bool insertBefore);
    void DeletePlanStep();

    MEVehicleData* GetCurrentVehicle() const { return mCurrent; }
    MEVehicleData* GetClipboard() const { return mClipboard; }
    int32_t GetCurrentPane() const { return mPanes->GetCurrentPane(); }
    PlanStepPaneTable& GetPaneTable() { return *mPanes; }

    // Loads the vehicle's model at the start of its patrol path; a vehicle file
    // too short to name a model is logged and leaves the model as it was.
    static void LoadVehicleModel(MEVehicleData& vehicle);

protected:
    void InitialisePage() override;

private:
    class StepList;

    void ShowVehicleControls(bool show);
    void AddVehicleItem(MEVehicleData* vehicle);

    MissionDetails* mDetails = nullptr;
    MEVehicleData* mCurrent = nullptr;
    MEPlanStep* mCurrentStep = nullptr;
    MEVehicleData* mClipboard = nullptr;
    // Each difficulty's mission data keep their own current vehicle.
    SavedSelections<MEVehicleData> mSavedCurrent;
    MEVehicleData* mReselect = nullptr;

    QListWidget* mList = nullptr;
    QGroupBox* mGroup = nullptr;
    QPushButton* mProperties = nullptr;
    QCheckBox* mHidePlan = nullptr;
    QListWidget* mSteps = nullptr;
    QPushButton* mAddStep = nullptr;
    QPushButton* mInsertStep = nullptr;
    QPushButton* mDeleteStep = nullptr;
    std::unique_ptr<StepList> mStepList;
    std::unique_ptr<PlanStepPaneTable> mPanes;
};
