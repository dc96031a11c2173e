#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editor/EditorPage.h"
#include "editor/PlanStepPanes.h"
#include "foundation/String.h"
#include "mission/MEPlanEditorHost.h"
#include "mission/MEPlanMapPoint.h"

class MECharacterData;
class MEPlan;
class MEPlanStep;
class METeamMissionData;
class MissionDetails;
class PathTable;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The Character page: teams, characters and their plans, dialog template 135. The tree holds the
// hostage and terrorist teams under two roots with their characters below them; the plan combo
// picks the selected team's plan, the step list its steps, and the pane below edits the selected
// step. The current plan is shown on the plan map, where a patrol-path step takes its waypoints.
class CharacterPage : public EditorPage, public PlanStepPaneHost, public MEPlanStepList {
public:
    static constexpr int32_t kTemplate = 135;
    // The plan combo's item data: the kind of plan at a position.
    enum PlanKind : int32_t { StartLocations = 0, DefaultPlan = 1, NewTriggerPlan = 2, TriggerPlan = 3 };
    static constexpr const char* kHostageRoot = "Hostage Teams";
    static constexpr const char* kTerroristRoot = "Terrorist Teams";

    explicit CharacterPage(QWidget* parent = nullptr);
    ~CharacterPage() override;

    void OnPageActivated() override;
    void OnPageDeactivated() override;
    void OnRefreshPane() override;
    void OnSelectedPointChanged() override;
    void OnHotKey(HotKey key) override;
    void FillPage(MissionDetails& details) override;
    void ReselectPage() override;
    void ClearPage() override;

    // PlanStepPaneHost
    MEPlanStep* GetCurrentPlanStep() const override { return mCurrentPlanStep; }
    METeamMissionData* GetCurrentTeam() const override { return mCurrentTeam; }
    MissionDetails* GetCurrentMissionDetails() const override { return mDetails; }
    std::vector<String> GetZoneNames() const override;
    QWidget* GetDialogOwner() const override { return const_cast<CharacterPage*>(this); }

    // MEPlanStepList: the step list (1035).
    void InsertItem(int32_t position, const char* text, MEPlanStep* step) override;
    void AppendItem(const char* text, MEPlanStep* step) override;
    void SelectItem(int32_t position) override;
    void NotifySelectionChanged() override;

    // Where the zone names and the data folders come from; by default the running program's.
    void SetZoneNameSource(std::function<std::vector<String>()> source) { mZoneNames = std::move(source); }
    void SetPathTable(const PathTable* paths) { mPaths = paths; }

    // The page's handlers, by the controls they answer.
    void ReadTreeSelection();
    void OnTreeSelectionChanged();
    void OnNew();
    void OnDelete();
    void OnGeneralProperties();
    void OnPlanComboChanged();
    void ShowCurrentPlan();
    void OnStepListChanged();
    void SelectPlanStep(int32_t row);
    void OnAddStep(bool insertBefore);
    void OnDeleteStep();
    void OnEditTriggerPlan();
    void OnDeleteTriggerPlan();
    void OnHide();
    void FillPlanCombo();
    void FillTeamTree();
    void SelectCharacterInTree(MECharacterData* character);

    MECharacterData* GetCurrentCharacter() const { return mCurrentCharacter; }
    METeamMissionData* GetTeamClipboard() const { return mTeamClipboard; }
    const std::vector<String>& GetPlanNameList() const { return mPlanNameList; }
    PlanStepPaneTable& GetPanes() { return mPanes; }

protected:
    void InitialisePage() override;

private:
    QTreeWidgetItem* TreeInsertItem(QTreeWidgetItem* parent, const String& text, void* data);
    QTreeWidgetItem* InsertTeamItem(QTreeWidgetItem* root, METeamMissionData* team);
    QTreeWidgetItem* InsertCharacterItem(QTreeWidgetItem* teamItem, MECharacterData* character);
    // Inserts the item, enables the plan controls and General Properties, reads the selection.
    QTreeWidgetItem* InsertTreeElement(QTreeWidgetItem* parent, const String& name, void* element);
    static void* TreeGetItemData(const QTreeWidgetItem* item);
    void TreeDeleteChildren(QTreeWidgetItem* item);
    MEPlanStep* RemoveListItem(int32_t row);
    int32_t SelectedStepRow() const;
    void ClearPlanControls();
    void ClearPlanCombo();
    void EnablePlanControls(bool enable);
    void EnableStepControls(bool enable);
    void EnableGeneralPropertiesButton(bool enable);
    int32_t PlanKindAt(int32_t position) const;
    void SelectPane(int32_t row);
    // Takes the plan map off a path that is about to be deleted.
    void ReleasePath(const MEPlanMapPath* path);
    void ReleaseTeamPaths(METeamMissionData* team);
    void ReleasePlanPaths(MEPlan* plan);

    QTreeWidget* mTree = nullptr;
    QTreeWidgetItem* mHostageRoot = nullptr;
    QTreeWidgetItem* mTerroristRoot = nullptr;
    QPushButton* mNew = nullptr;
    QPushButton* mDelete = nullptr;
    QPushButton* mGeneralProperties = nullptr;
    QGroupBox* mPlans = nullptr;
    QLabel* mPlanLabel = nullptr;
    QComboBox* mPlanCombo = nullptr;
    QCheckBox* mHide = nullptr;
    QListWidget* mSteps = nullptr;
    QPushButton* mAddStep = nullptr;
    QPushButton* mInsertStep = nullptr;
    QPushButton* mDeleteStep = nullptr;
    QPushButton* mEditPlan = nullptr;
    QPushButton* mDeletePlan = nullptr;

    MissionDetails* mDetails = nullptr;
    METeamMissionData* mCurrentTeam = nullptr;
    MECharacterData* mCurrentCharacter = nullptr;
    MEPlanStep* mCurrentPlanStep = nullptr;
    METeamMissionData* mTeamClipboard = nullptr;
    std::vector<String> mPlanNameList;
    PlanStepPaneTable mPanes{this, *this};
    std::function<std::vector<String>()> mZoneNames;
    const PathTable* mPaths = nullptr;
};
