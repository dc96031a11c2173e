#pragma once

#include "editor/EditorPage.h"
#include "editor/PageLists.h"

class MELandmarkData;
class MissionDetails;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The Landmark page, dialog template 127: the landmarks of the current mission data, each a
// named place with one icon on the plan map, with its unique ID, localized texts, primary
// objective flag and hidden icon.
class LandmarkPage : public EditorPage {
public:
    static constexpr int32_t kTemplate = 127;
    static constexpr int32_t kLandmarkList = 1101, kNew = 1098, kDelete = 1099, kLandmarkGroup = 1110,
                             kPrimaryObjective = 1102, kNameLabel = 1103, kLocalizedName = 1104,
                             kDescriptionLabel = 1105, kDescription = 1106, kUniqueIdLabel = 1107,
                             kUniqueId = 1108, kHideIcon = 1109;

    explicit LandmarkPage(QWidget* parent = nullptr);

    void OnPageActivated() override;
    void OnPageDeactivated() override;
    void OnHotKey(HotKey key) override;
    void FillPage(MissionDetails& details) override;
    void ReselectPage() override;
    void ClearPage() override;

    void FillLandmarkList();
    void ClearLandmarkList();
    void SelectLandmarkInList(MELandmarkData* landmark);
    void ShowLandmark();
    void OnLandmarkSelectionChanged();
    void NewLandmark();
    void DeleteLandmark();

    MELandmarkData* GetCurrentLandmark() const { return mCurrent; }
    MELandmarkData* GetClipboard() const { return mClipboard; }

protected:
    void InitialisePage() override;

private:
    void ShowLandmarkControls(bool show);
    void OnTextChanged(int32_t id);

    MissionDetails* mDetails = nullptr;
    MELandmarkData* mCurrent = nullptr;
    MELandmarkData* mClipboard = nullptr;
    // Each difficulty's mission data keep their own current landmark.
    SavedSelections<MELandmarkData> mSavedCurrent;
    MELandmarkData* mReselect = nullptr;

    QListWidget* mList = nullptr;
    QGroupBox* mGroup = nullptr;
    QCheckBox* mPrimary = nullptr;
    QLabel* mNameLabel = nullptr;
    QLineEdit* mName = nullptr;
    QLabel* mDescriptionLabel = nullptr;
    QPlainTextEdit* mDescription = nullptr;
    QLabel* mUniqueIdLabel = nullptr;
    QLineEdit* mUniqueId = nullptr;
    QCheckBox* mHideIcon = nullptr;
};
