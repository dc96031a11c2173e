#pragma once

#include "editor/ElementListPage.h"

class METouchplateData;
class QAbstractButton;
class QLineEdit;

// The Touchplate page: the mission's trigger boxes with the selected one's unique name, its four
// trigger flags, the teams and objects it triggers and its text file, dialog template 136. The
// box is placed, moved and scaled on the plan map.
class TouchplatePage : public ElementListPage<METouchplateData> {
public:
    static constexpr int32_t kTemplate = 136;
    enum Control : int32_t {
        kList = 1160,
        kNew = 1158,
        kDelete = 1159,
        kPropertiesGroup = 1161,
        kNameLabel = 1172,
        kName = 1173,
        kPressureTrigger = 1168,
        kIgnoreHostages = 1169,
        kIgnoreTerrorists = 1170,
        kIgnoreTeamMembers = 1171,
        kTriggerHumans = 1174,
        kTriggerObjects = 1175,
        kTextFile = 1176,
        kBrowse = 1178,
        kReset = 1179,
    };
    // Rotate and snap rotation greyed.
    static constexpr int32_t kToolbarMode = 3;
    static constexpr const char* kNoTextFile = "None";

    explicit TouchplatePage(QWidget* parent = nullptr);

    void OnPageActivated() override;
    void OnHotKey(HotKey key) override;

    void FillTouchplateList();
    void ClearTouchplateList();
    void SelectTouchplateInList(METouchplateData* touchplate);
    void AddTouchplateItem(METouchplateData* touchplate);
    void ShowTouchplate();
    void ShowTouchplateControls();
    void HideTouchplateControls();

    METouchplateData* GetCurrentTouchplate() const { return mCurrent; }

protected:
    void InitialisePage() override { HideTouchplateControls(); }
    void FillFromDetails() override { FillTouchplateList(); }
    void ClearElements() override;
    void OnElementSelectionChanged() override;
    void ReleaseElement(METouchplateData&) override { ReleasePlacedObject(); }

private:
    void OnRename();
    void OnFlags();
    void OnTriggerHumans();
    void OnTriggerObjects();
    void OnBrowse();
    void OnReset();
    void OnNew();

    QLineEdit* mName = nullptr;
    QAbstractButton* mFlags[4] = {};
    QLineEdit* mTextFile = nullptr;
};
