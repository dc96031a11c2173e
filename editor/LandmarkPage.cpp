#include "editor/LandmarkPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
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

namespace {

void SetEditText(QLineEdit* edit, const String& text) {
    const QSignalBlocker quiet(edit);
    edit->setText(ToQString(text));
}

void SetEditText(QPlainTextEdit* edit, const String& text) {
    const QSignalBlocker quiet(edit);
    edit->setPlainText(ToQString(text));
}

} // namespace

LandmarkPage::LandmarkPage(QWidget* parent) : EditorPage(kTemplate, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* landmarks = new QGroupBox(QStringLiteral("Mission Landmarks"));
    auto* landmarksBox = new QVBoxLayout(landmarks);
    mList = Named(new QListWidget, kLandmarkList);
    mList->setSortingEnabled(true);
    landmarksBox->addWidget(mList);
    auto* buttons = new QHBoxLayout;
    auto* newButton = Named(new QPushButton(QStringLiteral("New")), kNew);
    auto* deleteButton = Named(new QPushButton(QStringLiteral("Delete")), kDelete);
    buttons->addWidget(newButton);
    buttons->addWidget(deleteButton);
    landmarksBox->addLayout(buttons);
    layout->addWidget(landmarks);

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
    RestrictToName(mUniqueId, static_cast<int>(kWindowTextLimit));
    mHideIcon = Named(new QCheckBox(QStringLiteral("Hide Icon")), kHideIcon);
    for (QWidget* control :
         std::initializer_list<QWidget*>{mPrimary, mNameLabel, mName, mDescriptionLabel, mDescription,
                                         mUniqueIdLabel, mUniqueId, mHideIcon})
        groupBox->addWidget(control);
    layout->addWidget(mGroup);
    layout->addStretch();

    OnListSelectionChanged(mList, this, [this] { OnLandmarkSelectionChanged(); });
    OnClicked(newButton, this, [this] { NewLandmark(); });
    OnClicked(deleteButton, this, [this] { DeleteLandmark(); });
    OnClicked(mPrimary, this, [this] {
        if (mDetails != nullptr && mCurrent != nullptr)
            mCurrent->mIsPrimaryObjective = IsButtonChecked(mPrimary);
    });
    OnClicked(mHideIcon, this, [this] {
        if (mDetails == nullptr || mCurrent == nullptr)
            return;
        if (IsButtonChecked(mHideIcon))
            mCurrent->Hide();
        else
            mCurrent->Show();
    });
    OnEditChanged(mName, this, [this] { OnTextChanged(kLocalizedName); });
    OnEditChanged(mDescription, this, [this] { OnTextChanged(kDescription); });
    OnEditChanged(mUniqueId, this, [this] { OnTextChanged(kUniqueId); });
}

void LandmarkPage::InitialisePage() {
    ShowLandmarkControls(false);
}

void LandmarkPage::ShowLandmarkControls(bool show) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{mGroup, mPrimary, mNameLabel, mName, mDescriptionLabel, mDescription,
                                         mUniqueIdLabel, mUniqueId, mHideIcon}) {
        control->setVisible(show);
        control->setEnabled(show);
    }
}

void LandmarkPage::OnPageActivated() {
    GreyTransformButtons(this);
    if (LoadedPlanMap() != nullptr)
        ShowLandmark();
}

void LandmarkPage::OnPageDeactivated() {
    if (mCurrent != nullptr)
        mCurrent->UpdateVisibility();
}

void LandmarkPage::FillPage(MissionDetails& details) {
    if (mDetails != &details) {
        if (mDetails != nullptr)
            mSavedCurrent[mDetails] = mCurrent;
        const auto saved = mSavedCurrent.find(&details);
        mReselect = saved != mSavedCurrent.end() ? saved->second : nullptr;
    } else {
        mReselect = mCurrent;
    }
    mDetails = &details;
    FillLandmarkList();
}

void LandmarkPage::ReselectPage() {
    SelectLandmarkInList(mReselect);
}

void LandmarkPage::ClearPage() {
    if (mCurrent != nullptr)
        ReleasePlanMapPath(&mCurrent->mPoints);
    mDetails = nullptr;
    mCurrent = nullptr;
    mClipboard = nullptr;
    mReselect = nullptr;
    mSavedCurrent.clear();
    ClearLandmarkList();
}

void LandmarkPage::FillLandmarkList() {
    {
        const QSignalBlocker quiet(mList);
        mList->clear();
    }
    int last = -1;
    for (const auto& landmark : mDetails->mLandmarks)
        last = AddListItem(mList, landmark->mName, landmark.get());
    SelectListRow(mList, last);
    OnLandmarkSelectionChanged();
}

void LandmarkPage::ClearLandmarkList() {
    {
        const QSignalBlocker quiet(mList);
        mList->clear();
    }
    ShowLandmarkControls(false);
    SelectListRow(mList, -1);
    OnLandmarkSelectionChanged();
}

void LandmarkPage::SelectLandmarkInList(MELandmarkData* landmark) {
    if (landmark == nullptr)
        return;
    SelectListRow(mList, FindListData(mList, landmark));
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
    if (mCurrent != nullptr)
        mCurrent->UpdateVisibility();
    mCurrent = ItemData<MELandmarkData>(mList->item(row));
    SetEditText(mUniqueId, mCurrent->mName);
    SetEditText(mName, mCurrent->mLocalizedName);
    SetEditText(mDescription, mCurrent->mDescription);
    SetButtonChecked(mHideIcon, mCurrent->mHidden);
    if (mCurrent->mHidden)
        mCurrent->Hide();
    else
        mCurrent->Show();
    SetButtonChecked(mPrimary, mCurrent->mIsPrimaryObjective);
    if (planMap != nullptr) {
        planMap->SetPointMode(MEPlanMapWidget::SinglePoint);
        planMap->UseLandmarkIcon();
        planMap->SetCurrentPath(&mCurrent->mPoints);
        GlideToSelectedPoint(*planMap);
    }
}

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
    auto* landmark = ItemData<MELandmarkData>(mList->item(row));
    if (mClipboard == landmark)
        mClipboard = nullptr;
    for (auto& saved : mSavedCurrent)
        if (saved.second == landmark)
            saved.second = nullptr;
    if (MEPlanMapWidget* planMap = LoadedPlanMap())
        planMap->SelectPoint(nullptr);
    ReleasePlanMapPath(&landmark->mPoints);
    mDetails->RemoveLandmark(landmark);
    {
        const QSignalBlocker quiet(mList);
        delete mList->takeItem(row);
    }
    mCurrent = nullptr;
    SelectListRow(mList, row - 1);
    OnLandmarkSelectionChanged();
}

void LandmarkPage::OnHotKey(HotKey key) {
    if (mDetails == nullptr)
        return;
    if (key == HotKey::Copy) {
        mClipboard = mCurrent;
        return;
    }
    if (mClipboard == nullptr)
        return;
    auto copy = std::make_unique<MELandmarkData>();
    *copy = *mClipboard;
    MELandmarkData* landmark = copy.get();
    mDetails->mLandmarks.push_back(std::move(copy));
    SelectListRow(mList, AddListItem(mList, landmark->mName, landmark));
    OnLandmarkSelectionChanged();
}
