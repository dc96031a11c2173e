#include "editor/MultiPlayerPage.h"

#include <string>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/DescriptionDialog.h"
#include "editor/DialogUtilities.h"
#include "editor/NotificationPolicy.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "mission/MissionDetails.h"

String MultiPlayerPage::DescriptionText{"NONE"};

namespace {

QPushButton* PushLikeRadio(const char* text, int32_t id) {
    auto* button = Named(new QPushButton(QString::fromLatin1(text)), id);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    return button;
}

constexpr int32_t kBasePairControls[] = {
    MultiPlayerPage::kBasePairGroup, MultiPlayerPage::kNew,
    MultiPlayerPage::kDelete,        MultiPlayerPage::kBasePairList,
    MultiPlayerPage::kBlue,          MultiPlayerPage::kGold,
    MultiPlayerPage::kHideBase,      MultiPlayerPage::kSideDescription,
    MultiPlayerPage::kSidesGroup,    MultiPlayerPage::kBaseDescription,
};
constexpr int32_t kSideControls[] = {MultiPlayerPage::kBlue, MultiPlayerPage::kGold,
                                     MultiPlayerPage::kSideDescription, MultiPlayerPage::kBaseDescription};

} // namespace

MultiPlayerPage::MultiPlayerPage(QWidget* parent) : ElementPage(kTemplate, parent) {
    auto* layout = new QVBoxLayout(this);
    mEditSpawnPoints = PushLikeRadio("Edit Spawn Points", kEditSpawnPoints);
    mEditBasePairs = PushLikeRadio("Edit Base Pairs", kEditBasePairs);
    layout->addWidget(mEditSpawnPoints);
    layout->addWidget(mEditBasePairs);
    auto* count = new QHBoxLayout();
    count->addWidget(new QLabel(QStringLiteral("Number Points:")));
    mNumberPoints = Named(new QLineEdit(QStringLiteral("0")), kNumberPoints);
    mNumberPoints->setReadOnly(true);
    count->addWidget(mNumberPoints);
    layout->addLayout(count);

    const ElementListBox pairs =
        MakeElementListBox(QStringLiteral("Base Pairs"), kBasePairList, kNew, kDelete);
    layout->addWidget(Named(pairs.box, kBasePairGroup));
    mList = pairs.list;
    mHideBase = Named(new QCheckBox(QStringLiteral("Hide Base")), kHideBase);
    pairs.box->layout()->addWidget(mHideBase);

    auto* sides = Named(new QGroupBox(QStringLiteral("Sides")), kSidesGroup);
    layout->addWidget(sides);
    auto* sideLayout = new QVBoxLayout(sides);
    auto* sideButtons = new QHBoxLayout();
    mBlue = PushLikeRadio("Blue", kBlue);
    mGold = PushLikeRadio("Gold", kGold);
    sideButtons->addWidget(mBlue);
    sideButtons->addWidget(mGold);
    sideLayout->addLayout(sideButtons);
    auto* sideDescription = Named(new QPushButton(QStringLiteral("Side Description")), kSideDescription);
    auto* baseDescription = Named(new QPushButton(QStringLiteral("Base Description")), kBaseDescription);
    sideLayout->addWidget(sideDescription);
    sideLayout->addWidget(baseDescription);
    layout->addStretch(1);
    DisableSideControls();

    OnClicked(mEditSpawnPoints, this, [this] {
        if (Details() != nullptr)
            OnEditSpawnPoints();
    });
    OnClicked(mEditBasePairs, this, [this] {
        if (Details() != nullptr)
            OnEditBasePairs();
    });
    OnListSelectionChanged(mList, this, [this] {
        if (Details() != nullptr)
            OnBasePairSelectionChanged();
    });
    OnClicked(pairs.add, this, [this] { OnNew(); });
    OnClicked(pairs.remove, this, [this] { OnDelete(); });
    OnClicked(mHideBase, this, [this] { OnHideBase(); });
    OnClicked(mBlue, this, [this] { OnSide(BlueSide); });
    OnClicked(mGold, this, [this] { OnSide(GoldSide); });
    OnClicked(baseDescription, this, [this] {
        if (Details() == nullptr || mCurrentPair == nullptr)
            return;
        DescriptionText = mCurrentPair->mDescription;
        if (EditDescription(DescriptionText))
            mCurrentPair->mDescription = DescriptionText;
    });
    OnClicked(sideDescription, this, [this] {
        if (Details() == nullptr || mCurrentPair == nullptr)
            return;
        String& description = mCurrentPair->mSideDescriptions[IsButtonChecked(mBlue) ? BlueSide : GoldSide];
        DescriptionText = description;
        if (EditDescription(DescriptionText))
            description = DescriptionText;
    });
}

bool MultiPlayerPage::EditDescription(String& text) {
    DescriptionDialog dialog(text, this);
    if (RunDialog(dialog) != QDialog::Accepted)
        return false;
    text = dialog.GetText();
    return true;
}

void MultiPlayerPage::ShowBasePairControls() {
    ShowControls(this, kBasePairControls, true);
}

void MultiPlayerPage::HideBasePairControls() {
    ShowControls(this, kBasePairControls, false);
}

void MultiPlayerPage::EnableSideControls() {
    EnableControls(this, kSideControls, true);
}

void MultiPlayerPage::DisableSideControls() {
    EnableControls(this, kSideControls, false);
}

void MultiPlayerPage::OnPageActivated() {
    SetToolbarStates(0);
    if (LoadedPlanMap() != nullptr && Details() != nullptr)
        ReadBasePairSelection();
}

void MultiPlayerPage::OnPageDeactivated() {
    if (mCurrentPair != nullptr)
        mCurrentPair->UpdateVisibility();
}

void MultiPlayerPage::OnSelectedPointChanged() {
    if (Details() != nullptr && IsButtonChecked(mEditSpawnPoints))
        ShowSpawnPointCount();
}

void MultiPlayerPage::ShowSpawnPointCount() {
    if (MissionDetails* details = Details())
        mNumberPoints->setText(QString::number(details->mSpawnPoints.size()));
}

void MultiPlayerPage::OnEditSpawnPoints() {
    if (MEPlanMapWidget* planMap = LoadedPlanMap()) {
        planMap->SetCurrentPath(&Details()->mSpawnPoints);
        planMap->SetPointMode(MEPlanMapWidget::PointSet);
        planMap->UseSpawnPointIcon();
    }
    HideBasePairControls();
}

void MultiPlayerPage::OnEditBasePairs() {
    ShowBasePairControls();
    ReadBasePairSelection();
}

void MultiPlayerPage::OnBasePairSelectionChanged() {
    if (SelectedRow(mList) < 0) {
        HideBasePairControls();
        return;
    }
    ShowBasePairControls();
    ReadBasePairSelection();
}

void MultiPlayerPage::ReadBasePairSelection() {
    const int row = SelectedRow(mList);
    MEPlanMapWidget* planMap = LoadedPlanMap();
    if (row < 0) {
        mCurrentPair = nullptr;
        if (planMap != nullptr) {
            planMap->SetPointMode(MEPlanMapWidget::NoPath);
            planMap->SetCurrentPath(nullptr);
        }
        DisableSideControls();
        return;
    }
    if (planMap != nullptr)
        planMap->SelectPoint(nullptr);
    if (mCurrentPair != nullptr)
        mCurrentPair->UpdateVisibility();
    mCurrentPair = ListElement<MEBasePairData>(mList, row);
    ShowHiddenFlag(mHideBase, *mCurrentPair);
    // A pair always opens on its blue side.
    SetButtonChecked(mBlue, true);
    if (planMap != nullptr)
        EditZone(*planMap, MEPlanMap::BlueSide, mCurrentPair->mSides[BlueSide].mPoints);
    EnableSideControls();
}

void MultiPlayerPage::OnSide(Side side) {
    if (Details() == nullptr || mCurrentPair == nullptr)
        return;
    if (MEPlanMapWidget* planMap = LoadedPlanMap())
        EditZone(*planMap, side == BlueSide ? MEPlanMap::BlueSide : MEPlanMap::GoldSide,
                 mCurrentPair->mSides[side].mPoints);
}

void MultiPlayerPage::OnNew() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    // Named by the present number of entries, so a name can repeat after a delete.
    const String name = ("Base" + std::to_string(mList->count())).c_str();
    AddBasePairItem(details->AddBasePair(name.Text()));
    EnableSideControls();
    ReadBasePairSelection();
}

void MultiPlayerPage::OnDelete() {
    MissionDetails* details = Details();
    const int row = SelectedRow(mList);
    if (details == nullptr || row < 0)
        return;
    MEBasePairData* pair = ListElement<MEBasePairData>(mList, row);
    if (mClipboard == pair)
        mClipboard = nullptr;
    DeleteListRow(mList, row);
    // The plan map must not keep editing the points that go with the pair: after the first
    // pair no selection follows that would give it another path.
    if (MEPlanMapWidget* planMap = LoadedPlanMap()) {
        planMap->SelectPoint(nullptr);
        const MEPlanMapPath* path = planMap->GetCurrentPath();
        if (path == &pair->mSides[BlueSide].mPoints || path == &pair->mSides[GoldSide].mPoints) {
            planMap->SetCurrentPath(nullptr);
            planMap->SetPointMode(MEPlanMapWidget::NoPath);
        }
    }
    details->RemoveBasePair(pair);
    mCurrentPair = nullptr;
    SelectListRow(mList, row - 1);
    OnBasePairSelectionChanged();
}

void MultiPlayerPage::OnHideBase() {
    if (Details() != nullptr && mCurrentPair != nullptr)
        SetElementHidden(*mCurrentPair, IsButtonChecked(mHideBase));
}

void MultiPlayerPage::OnHotKey(HotKey key) {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    const MEBasePairData* original = CopyOrPaste(key, mClipboard, mCurrentPair);
    if (original == nullptr)
        return;
    AddBasePairItem(AppendCopy(details->mBasePairs, *original));
    OnBasePairSelectionChanged();
}

void MultiPlayerPage::AddBasePairItem(MEBasePairData* pair) {
    SelectListRow(mList, AddElementItem(mList, pair->mName, pair, false));
}

void MultiPlayerPage::FillBasePairList() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    SelectListRow(mList, FillElementList(mList, details->mBasePairs, false));
    OnBasePairSelectionChanged();
    ShowSpawnPointCount();
}

void MultiPlayerPage::ClearBasePairList() {
    ClearList(mList);
    HideBasePairControls();
    mNumberPoints->setText(QStringLiteral("0"));
    SelectListRow(mList, -1);
    mCurrentPair = nullptr;
}

void MultiPlayerPage::ClearElements() {
    mClipboard = nullptr;
    ClearBasePairList();
}

void MultiPlayerPage::SelectBasePairInList(MEBasePairData* pair) {
    if (pair == nullptr || Details() == nullptr)
        return;
    SelectListRow(mList, FindElementRow(mList, pair));
    OnBasePairSelectionChanged();
}
