#pragma once

#include "editor/ElementPage.h"

class MEMissionObjectiveData;
class QComboBox;
class QLineEdit;
class QListWidget;

// The Mission Obj page: the mission objective objects placed in the level, with the selected
// one's unique name, type, actor file (.mso) and dependants, dialog template 130.
class MissionObjectivePage : public ElementPage {
public:
    static constexpr int32_t kTemplate = 130;
    enum Control : int32_t {
        kList = 1125,
        kNew = 1122,
        kDelete = 1123,
        kObjectGroup = 1176,
        kNameLabel = 1126,
        kName = 1130,
        kTypeLabel = 1128,
        kType = 1127,
        kActorLabel = 1129,
        kActorFile = 1109,
        kBrowse = 1131,
        kEditDependants = 1387,
    };
    // Translate and rotate; scale greyed.
    static constexpr int32_t kToolbarMode = 4;

    explicit MissionObjectivePage(QWidget* parent = nullptr);

    void OnPageActivated() override;
    void OnPageDeactivated() override;
    void OnHotKey(HotKey key) override;

    void FillObjectiveList();
    void ClearObjectiveList();
    void SelectObjectiveInList(MEMissionObjectiveData* objective);
    void AddObjectiveItem(MEMissionObjectiveData* objective);
    void ShowObjective();
    void ShowObjectiveControls();
    void HideObjectiveControls();

    MEMissionObjectiveData* GetCurrentObjective() const { return mCurrent; }
    MEMissionObjectiveData* GetClipboard() const { return mClipboard; }

protected:
    void InitialisePage() override;
    void FillFromDetails() override { FillObjectiveList(); }
    void ClearElements() override;
    void* CurrentElement() const override { return mCurrent; }
    void ReselectElement(void* element) override {
        SelectObjectiveInList(static_cast<MEMissionObjectiveData*>(element));
    }

private:
    void OnSelectionChanged();
    void OnRename();
    void OnTypeChosen(int index);
    void OnBrowse();
    void OnEditDependants();
    void OnNew();
    void OnDelete();

    MEMissionObjectiveData* mCurrent = nullptr;
    MEMissionObjectiveData* mClipboard = nullptr;
    QListWidget* mList = nullptr;
    QLineEdit* mName = nullptr;
    QComboBox* mType = nullptr;
    QLineEdit* mActorFile = nullptr;
};
