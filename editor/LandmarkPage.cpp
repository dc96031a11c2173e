/*
 * Lists the mission's landmarks in a sorted list and edits the selected one through a group of
 * controls, while the plan map shows it as a single-point path with the landmark icon. FillPage
 * binds the page to a MissionDetails and fills the list, and ClearPage unbinds it. A selection
 * change shows or hides the controls and calls ShowLandmark, which makes the selected row's
 * element current, loads its fields into the edits and points the plan map at its points. Edits
 * and check boxes write straight into the current landmark, and every handler returns early while
 * no details are bound.
 */
#include "editor/LandmarkPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "editor/NotificationPolicy.h"
#include "editor/PageLists.h"
#include "editor/UiText.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "mission/MELandmarkData.h"
#include "mission/MissionDetails.h"

LandmarkPage::LandmarkPage(QWidget* parent) : EditorPage(kTemplate, parent) {
    auto* layout = new QVBoxLayout(this);
    const ElementListBox landmarks =
        MakeElementListBox(QStringLiteral("Mission Landmarks"), kLandmarkList, kNew, kDelete);
    mList = landmarks.list;
    // With sorting on, row numbers change as items are added or renamed, so rows are looked up by
    // element (FindElementRow) or taken from what AddListItem returns.
    mList->setSortingEnabled(true);
    layout->addWidget(landmarks.box);

    mGroup = Named(new QGroupBox(QStringLiteral("Landmark")), kLandmarkGroup);
    auto* groupBox = new QVBoxLayout(mGroup);
    mPrimary = Named(new QCheckBox(QStringLiteral("Primary objective")), kPrimaryObjective);
    mNameLabel = Named(new QLabel(QStringLiteral("Localized Name:")), kNameLabel);
    mName = Named(new QLineEdit, kLocalizedName);
    mName->setMaxLength(static_cast<int>(kWindowTextLimit));
    mDescriptionLabel = Named(new QLabel(QStringLiteral("Localized Description:")), kDescriptionLabel);
    mDescription = Named(new QPlainTextEdit, kDescription);
    mUniqueIdLabel = Named(new QLabel(QStringLiteral("Unique ID:")), kUniqueIdLabel);
    mUniqueId = Named(new QLineEdit, kUniqueId);
    // The unique ID shares the localized name's kWindowTextLimit length cap; RestrictToName
    // applies it.
    RestrictToName(mUniqueId, static_cast<int>(kWindowTextLimit));
    mHideIcon = Named(new QCheckBox(QStringLiteral("Hide Icon")), kHideIcon);
    for (QWidget* control :
         std::initializer_list<QWidget*>{mPrimary, mNameLabel, mName, mDescriptionLabel, mDescription,
                                         mUniqueIdLabel, mUniqueId, mHideIcon})
        groupBox->addWidget(control);
    layout->addWidget(mGroup);
    layout->addStretch();

    OnListSelectionChanged(mList, this, [this] { OnLandmarkSelectionChanged(); });
    OnClicked(landmarks.add, this, [this] { NewLandmark(); });
    OnClicked(landmarks.remove, this, [this] { DeleteLandmark(); });
    // Clicks made while no details are bound or no landmark is current are ignored, so the check
    // box never writes through a null or stale pointer.
    OnClicked(mPrimary, this, [this] {
        if (mDetails != nullptr && mCurrent != nullptr)
            mCurrent->mIsPrimaryObjective = IsButtonChecked(mPrimary);
    });
    OnClicked(mHideIcon, this, [this] {
        if (mDetails != nullptr && mCurrent != nullptr)
            SetElementHidden(*mCurrent, IsButtonChecked(mHideIcon));
    });
    OnEditChanged(mName, this, [this] { OnTextChanged(kLocalizedName); });
    OnEditChanged(mDescription, this, [this] { OnTextChanged(kDescription); });
    OnEditChanged(mUniqueId, this, [this] { OnTextChanged(kUniqueId); });
}

// The controls start hidden; they appear only once a row is selected.
void LandmarkPage::InitialisePage() {
    ShowLandmarkControls(false);
}

void LandmarkPage::ShowLandmarkControls(bool show) {
    ShowControls({mGroup, mPrimary, mNameLabel, mName, mDescriptionLabel, mDescription, mUniqueIdLabel,
                  mUniqueId, mHideIcon},
                 show);
}

// Without a loaded plan map there is nothing to re-point, so the edits keep what they showed.
void LandmarkPage::OnPageActivated() {
    GreyTransformButtons(this);
    if (LoadedPlanMap() != nullptr)
        ShowLandmark();
}

void LandmarkPage::OnPageDeactivated() {
    // The landmark that was current is given UpdateVisibility as the page is left, just as
    // ShowLandmark does before it switches to another landmark.
    if (mCurrent != nullptr)
        mCurrent->UpdateVisibility();
}

void LandmarkPage::FillPage(MissionDetails& details) {
    // The current landmark of the details being left is handed to mSavedCurrent together with both
    // details; whatever it returns is kept for ReselectPage, which runs after the list is filled.
    mReselect = mSavedCurrent.Switch(mDetails, details, mCurrent);
    mDetails = &details;
    FillLandmarkList();
}

void LandmarkPage::ReselectPage() {
    SelectLandmarkInList(mReselect);
}

void LandmarkPage::ClearPage() {
    // ShowLandmark gave the plan map a pointer to these points, so the map's hold on them is
    // released before the pointers are dropped.
    if (mCurrent != nullptr)
        ReleasePlanMapPath(&mCurrent->mPoints);
    mDetails = nullptr;
    mCurrent = nullptr;
    mClipboard = nullptr;
    mReselect = nullptr;
    mSavedCurrent.Clear();
    ClearLandmarkList();
}

void LandmarkPage::FillLandmarkList() {
    // The list sorts itself.
    SelectListRow(mList, FillElementList(mList, mDetails->mLandmarks, false));
    // The handler shows the controls for the selected row or hides them when nothing is selected.
    OnLandmarkSelectionChanged();
}

void LandmarkPage::ClearLandmarkList() {
    ClearList(mList);
    ShowLandmarkControls(false);
    // ClearPage nulls mDetails before it calls this, so the handler below then returns at once;
    // the controls were hidden explicitly just above.
    SelectListRow(mList, -1);
    OnLandmarkSelectionChanged();
}

void LandmarkPage::SelectLandmarkInList(MELandmarkData* landmark) {
    // A null saved landmark leaves the row FillLandmarkList chose.
    if (landmark == nullptr)
        return;
    SelectListRow(mList, FindElementRow(mList, landmark));
    OnLandmarkSelectionChanged();
}

void LandmarkPage::OnLandmarkSelectionChanged() {
    if (mDetails == nullptr)
        return;
    if (SelectedRow(mList) < 0) {
        ShowLandmarkControls(false);
        return;
    }
    ShowLandmarkControls(true);
    ShowLandmark();
}

void LandmarkPage::ShowLandmark() {
    MEPlanMapWidget* planMap = LoadedPlanMap();
    const int row = SelectedRow(mList);
    // With no row selected, the page and the map both drop the current landmark: no path, no icon,
    // no point mode.
    if (row < 0) {
        mCurrent = nullptr;
        if (planMap != nullptr) {
            planMap->SetPointMode(MEPlanMapWidget::NoPath);
            planMap->UseNoIcon();
            planMap->SetCurrentPath(nullptr);
        }
        return;
    }
    if (planMap != nullptr)
        planMap->SelectPoint(nullptr);
    // The outgoing landmark is given UpdateVisibility before mCurrent moves on to the new one.
    if (mCurrent != nullptr)
        mCurrent->UpdateVisibility();
    // mCurrent changes before the edits are loaded, so any change handler that fires during
    // loading writes into the landmark being shown, never into the previous one.
    mCurrent = ListElement<MELandmarkData>(mList, row);
    SetEditTextQuietly(mUniqueId, mCurrent->mName);
    SetEditTextQuietly(mName, mCurrent->mLocalizedName);
    SetEditTextQuietly(mDescription, mCurrent->mDescription);
    ShowHiddenFlag(mHideIcon, *mCurrent);
    SetButtonChecked(mPrimary, mCurrent->mIsPrimaryObjective);
    if (planMap != nullptr) {
        planMap->SetPointMode(MEPlanMapWidget::SinglePoint);
        planMap->UseLandmarkIcon();
        planMap->SetCurrentPath(&mCurrent->mPoints);
        GlideToSelectedPoint(*planMap);
    }
}

// The id is the edited control's id; only the unique ID is also the list's display text, so only
// it renames the selected row.
void LandmarkPage::OnTextChanged(int32_t id) {
    if (mDetails == nullptr || mCurrent == nullptr)
        return;
    String text;
    switch (id) {
    case kLocalizedName:
        GetWindowTextString(mName, mCurrent->mLocalizedName);
        break;
    case kDescription:
        GetWindowTextString(mDescription, mCurrent->mDescription);
        break;
    case kUniqueId:
        GetWindowTextString(mUniqueId, mCurrent->mName);
        RenameListItem(mList, SelectedRow(mList), mCurrent->mName);
        break;
    default:
        break;
    }
}

void LandmarkPage::NewLandmark() {
    if (mDetails == nullptr)
        return;
    // The new landmark is appended to the mission data first; AddListItem then returns its
    // position in the sorted list, which becomes the selection.
    MELandmarkData* landmark = mDetails->AddLandmark();
    SelectListRow(mList, AddListItem(mList, landmark->mName, landmark));
    ShowLandmarkControls(true);
    ShowLandmark();
}

void LandmarkPage::DeleteLandmark() {
    if (mDetails == nullptr)
        return;
    const int row = SelectedRow(mList);
    if (row < 0)
        return;
    // Every reference to the landmark (clipboard, saved selections, the map's selected point and
    // path) is dropped before RemoveLandmark, so nothing points at it afterwards.
    auto* landmark = ListElement<MELandmarkData>(mList, row);
    if (mClipboard == landmark)
        mClipboard = nullptr;
    mSavedCurrent.Forget(landmark);
    if (MEPlanMapWidget* planMap = LoadedPlanMap())
        planMap->SelectPoint(nullptr);
    ReleasePlanMapPath(&landmark->mPoints);
    mDetails->RemoveLandmark(landmark);
    DeleteListRow(mList, row);
    // mCurrent is nulled so the handler below does not call UpdateVisibility on the removed
    // landmark.
    mCurrent = nullptr;
    // The row above becomes selected: deleting row 3 selects row 2, and deleting row 0 selects -1,
    // which hides the controls.
    SelectListRow(mList, row - 1);
    OnLandmarkSelectionChanged();
}

void LandmarkPage::OnHotKey(HotKey key) {
    if (mDetails == nullptr)
        return;
    // CopyOrPaste returns the landmark to duplicate for this key, or null when the key adds
    // nothing.
    const MELandmarkData* original = CopyOrPaste(key, mClipboard, mCurrent);
    if (original == nullptr)
        return;
    // The copy is appended to the mission's landmarks and listed under its own name, then selected
    // and shown.
    MELandmarkData* landmark = AppendCopy(mDetails->mLandmarks, *original);
    SelectListRow(mList, AddListItem(mList, landmark->mName, landmark));
    OnLandmarkSelectionChanged();
}
