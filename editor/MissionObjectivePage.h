/*
 * Declares the objective page as an ElementListPage over MEMissionObjectiveData: the control ids
 * of its template, the public calls that fill, clear and select the list, and the overrides
 * through which the base class reaches it.
 */
#pragma once

#include "editor/ElementListPage.h"

class MEMissionObjectiveData;
class QComboBox;
class QLineEdit;

// The Mission Obj page: the mission objective objects placed in the level, with the selected
// one's unique name, type, actor file (.mso) and dependants, dialog template 130.
class MissionObjectivePage : public ElementListPage<MEMissionObjectiveData> {
public:
    static constexpr int32_t kTemplate = 130;
    // The numeric names that Named gives the controls; the page finds its controls by these
    // numbers.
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
    void OnHotKey(HotKey key) override;

    void FillObjectiveList();
    void ClearObjectiveList();
    void SelectObjectiveInList(MEMissionObjectiveData* objective);
    void AddObjectiveItem(MEMissionObjectiveData* objective);
    void ShowObjective();
    void ShowObjectiveControls();
    void HideObjectiveControls();

    // The entry the detail controls show; it stays null until a row has been shown.
    MEMissionObjectiveData* GetCurrentObjective() const { return mCurrent; }

protected:
    void InitialisePage() override;
    void FillFromDetails() override { FillObjectiveList(); }
    void ClearElements() override;
    void OnElementSelectionChanged() override;
    // Releasing an element only releases its placed object; the entry's data is left alone.
    void ReleaseElement(MEMissionObjectiveData&) override { ReleasePlacedObject(); }

private:
    void OnRename();
    void OnTypeChosen(int index);
    void OnBrowse();
    void OnEditDependants();
    void OnNew();

    QLineEdit* mName = nullptr;
    QComboBox* mType = nullptr;
    QLineEdit* mActorFile = nullptr;
};
