/*
 * Lets the user put the plan map into one of two modes, editing the mission's spawn points or its
 * base pairs, where each pair is a blue and a gold zone. Two push-like radio buttons choose the
 * mode. The base-pair list, Hide Base and the Sides group are shown and hidden as one set, and the
 * side controls are enabled only while a pair is current. ReadBasePairSelection is the common
 * step: it makes the selected row mCurrent and gives its blue zone to the plan map, or with no
 * selection clears both. Descriptions are edited through the shared static DescriptionText.
 */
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

// Shared by every page and overwritten with the pair's or side's text each time a description
// button is clicked.
String MultiPlayerPage::DescriptionText{"NONE"};

namespace {

// Checkable and auto-exclusive, so only one button stays checked among those with the same parent:
// the two mode buttons under the page, and Blue and Gold under the Sides box.
QPushButton* PushLikeRadio(const char* text, int32_t id) {
    auto* button = Named(new QPushButton(QString::fromLatin1(text)), id);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    return button;
}

// Shown and hidden together. This set includes the Sides group and its buttons, so spawn-point
// mode hides them as well.
constexpr int32_t kBasePairControls[] = {
    MultiPlayerPage::kBasePairGroup, MultiPlayerPage::kNew,
    MultiPlayerPage::kDelete,        MultiPlayerPage::kBasePairList,
    MultiPlayerPage::kBlue,          MultiPlayerPage::kGold,
    MultiPlayerPage::kHideBase,      MultiPlayerPage::kSideDescription,
    MultiPlayerPage::kSidesGroup,    MultiPlayerPage::kBaseDescription,
};
// Enabled only while a pair is current: after a selection or a New, and disabled again when the
// selection is empty.
constexpr int32_t kSideControls[] = {MultiPlayerPage::kBlue, MultiPlayerPage::kGold,
                                     MultiPlayerPage::kSideDescription, MultiPlayerPage::kBaseDescription};

} // namespace

MultiPlayerPage::MultiPlayerPage(QWidget* parent) : ElementListPage(kTemplate, false, parent) {
    auto* layout = new QVBoxLayout(this);
    mEditSpawnPoints = PushLikeRadio("Edit Spawn Points", kEditSpawnPoints);
    mEditBasePairs = PushLikeRadio("Edit Base Pairs", kEditBasePairs);
    layout->addWidget(mEditSpawnPoints);
    layout->addWidget(mEditBasePairs);
    auto* count = new QHBoxLayout();
    count->addWidget(new QLabel(QStringLiteral("Number Points:")));
    // Read-only. Only ShowSpawnPointCount and ClearBasePairList write it.
    mNumberPoints = Named(new QLineEdit(QStringLiteral("0")), kNumberPoints);
    mNumberPoints->setReadOnly(true);
    count->addWidget(mNumberPoints);
    layout->addLayout(count);

    const ElementListBox pairs =
        MakeElementListBox(QStringLiteral("Base Pairs"), kBasePairList, kNew, kDelete);
    layout->addWidget(Named(pairs.box, kBasePairGroup));
    mList = pairs.list;
    mHideBase = Named(new QCheckBox(QStringLiteral("Hide Base")), kHideBase);
    // Hide Base lives inside the Base Pairs box, so it disappears along with it.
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
    // No pair is current yet.
    DisableSideControls();

    // These three handlers do nothing until a mission's details are loaded.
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
            OnElementSelectionChanged();
    });
    OnClicked(pairs.add, this, [this] { OnNew(); });
    OnClicked(pairs.remove, this, [this] { OnDelete(); });
    OnClicked(mHideBase, this, [this] { OnHideBase(); });
    OnClicked(mBlue, this, [this] { OnSide(BlueSide); });
    OnClicked(mGold, this, [this] { OnSide(GoldSide); });
    OnClicked(baseDescription, this, [this] {
        if (Details() == nullptr || mCurrent == nullptr)
            return;
        // The dialog edits the copy, so the pair's text changes only when the dialog closes with
        // OK.
        DescriptionText = mCurrent->mDescription;
        if (EditDescription(DescriptionText))
            mCurrent->mDescription = DescriptionText;
    });
    OnClicked(sideDescription, this, [this] {
        if (Details() == nullptr || mCurrent == nullptr)
            return;
        // Gold is chosen whenever Blue is unchecked, including when neither button is checked.
        String& description = mCurrent->mSideDescriptions[IsButtonChecked(mBlue) ? BlueSide : GoldSide];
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

// Only with both a plan map and details loaded is the plan map rebound to the selected pair's blue
// zone on return.
void MultiPlayerPage::OnPageActivated() {
    SetToolbarStates(0);
    if (LoadedPlanMap() != nullptr && Details() != nullptr)
        ReadBasePairSelection();
}

// The count is refreshed only in spawn-point mode.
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
        // Details() is non-null here because the click handler checks it. The plan map edits the
        // mission's spawn-point path in place, as a point set.
        planMap->SetCurrentPath(&Details()->mSpawnPoints);
        planMap->SetPointMode(MEPlanMapWidget::PointSet);
        planMap->UseSpawnPointIcon();
    }
    // The list and the Sides group hide while spawn points are edited.
    HideBasePairControls();
}

void MultiPlayerPage::OnEditBasePairs() {
    ShowBasePairControls();
    ReadBasePairSelection();
}

void MultiPlayerPage::OnElementSelectionChanged() {
    // An empty selection hides the pair controls and leaves the plan map bound as it was.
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
        // The plan map is detached before mCurrent's points could go stale under it.
        mCurrent = nullptr;
        if (planMap != nullptr) {
            planMap->SetPointMode(MEPlanMapWidget::NoPath);
            planMap->SetCurrentPath(nullptr);
        }
        DisableSideControls();
        return;
    }
    // The selected point is dropped before the path changes, and the outgoing pair's visibility is
    // refreshed before mCurrent is replaced.
    if (planMap != nullptr)
        planMap->SelectPoint(nullptr);
    if (mCurrent != nullptr)
        mCurrent->UpdateVisibility();
    mCurrent = ListElement<MEBasePairData>(mList, row);
    ShowHiddenFlag(mHideBase, *mCurrent);
    // A pair always opens on its blue side.
    SetButtonChecked(mBlue, true);
    if (planMap != nullptr)
        EditZone(*planMap, MEPlanMap::BlueSide, mCurrent->mSides[BlueSide].mPoints);
    EnableSideControls();
}

void MultiPlayerPage::OnSide(Side side) {
    if (Details() == nullptr || mCurrent == nullptr)
        return;
    // The page's Side is mapped to the plan map's own side enumeration.
    if (MEPlanMapWidget* planMap = LoadedPlanMap())
        EditZone(*planMap, side == BlueSide ? MEPlanMap::BlueSide : MEPlanMap::GoldSide,
                 mCurrent->mSides[side].mPoints);
}

void MultiPlayerPage::OnNew() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    // Named by the present number of entries, so a name can repeat after a delete.
    const String name = ("Base" + std::to_string(mList->count())).c_str();
    // Example: with Base0 and Base1 listed, deleting Base0 leaves a count of 1, so the next New
    // adds a second "Base1".
    AddBasePairItem(details->AddBasePair(name.Text()));
    EnableSideControls();
    // If the new entry is not selected, ReadBasePairSelection disables the side controls again.
    ReadBasePairSelection();
}

void MultiPlayerPage::OnDelete() {
    DeleteSelectedElement(&MissionDetails::RemoveBasePair);
}

void MultiPlayerPage::ReleaseElement(MEBasePairData& pair) {
    // The plan map must not keep editing the points that go with the pair: after the first
    // pair no selection follows that would give it another path.
    if (MEPlanMapWidget* planMap = LoadedPlanMap()) {
        // The plan map is unbound only when its current path is one of this pair's two zones. A
        // path that belongs to another pair or to spawn points stays.
        planMap->SelectPoint(nullptr);
        const MEPlanMapPath* path = planMap->GetCurrentPath();
        if (path == &pair.mSides[BlueSide].mPoints || path == &pair.mSides[GoldSide].mPoints) {
            planMap->SetCurrentPath(nullptr);
            planMap->SetPointMode(MEPlanMapWidget::NoPath);
        }
    }
}

void MultiPlayerPage::OnHideBase() {
    // The check state is read after the click has toggled it.
    if (Details() != nullptr && mCurrent != nullptr)
        SetElementHidden(*mCurrent, IsButtonChecked(mHideBase));
}

void MultiPlayerPage::OnHotKey(HotKey key) {
    if (MissionDetails* details = Details())
        PasteIntoList(key, details->mBasePairs, false);
}

void MultiPlayerPage::AddBasePairItem(MEBasePairData* pair) {
    AddElementEntry(pair);
}

void MultiPlayerPage::FillBasePairList() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    // OnElementSelectionChanged then shows or hides the pair controls to match whatever selection
    // the fill left.
    FillElementEntries(details->mBasePairs);
    OnElementSelectionChanged();
    ShowSpawnPointCount();
}

void MultiPlayerPage::ClearBasePairList() {
    ClearElementEntries();
    HideBasePairControls();
    // The count is reset directly, since no details are consulted here.
    mNumberPoints->setText(QStringLiteral("0"));
}

void MultiPlayerPage::ClearElements() {
    // The clipboard is emptied together with the list, so nothing from the cleared mission stays
    // ready to paste.
    mClipboard = nullptr;
    ClearBasePairList();
    // Neither spawn points nor base pairs are being edited, as at the start.
    UncheckRadioButtons({mEditSpawnPoints, mEditBasePairs, mBlue, mGold});
    DisableSideControls();
}

void MultiPlayerPage::SelectBasePairInList(MEBasePairData* pair) {
    SelectElementInList(pair);
}
