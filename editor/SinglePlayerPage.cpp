/*
 * Builds and drives the single-player page: two push buttons acting as radio buttons pick which of
 * two control groups shows, the insertion-zone list or the extraction-zone flags, above a
 * read-only victory-file field with Browse. mGroups keeps, for each group, a callback that builds
 * its controls into a pane it is handed. ShowGroup hides the other group, shows the chosen one and
 * records the choice in mShownGroup and the editor widget's mSinglePlayerValue. Selecting an
 * insertion zone sets mCurrent and gives that zone's points to the plan map, while the extraction
 * checkboxes write straight into MissionDetails.
 */
#include "editor/SinglePlayerPage.h"

#include <string>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/EditorWidget.h"
#include "editor/NotificationPolicy.h"
#include "editor/UiText.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "mission/MissionDetails.h"

namespace {

// Qt treats checkable, auto-exclusive buttons that share a parent widget as one exclusive set.
// Both buttons are laid out in the Singleplayer Objects box, so checking one unchecks the other,
// as radio buttons do.
QPushButton* PushLikeRadio(const char* text, int32_t id) {
    auto* button = Named(new QPushButton(QString::fromLatin1(text)), id);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    return button;
}

} // namespace

SinglePlayerPage::SinglePlayerPage(QWidget* parent) : ElementListPage(kTemplate, false, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* objects = Named(new QGroupBox(QStringLiteral("Singleplayer Objects")), kObjectsGroup);
    auto* buttons = new QVBoxLayout(objects);
    mEditInsertion = PushLikeRadio("Edit Insertion Zones", kEditInsertion);
    mEditExtraction = PushLikeRadio("Edit Extraction Zone", kEditExtraction);
    buttons->addWidget(mEditInsertion);
    buttons->addWidget(mEditExtraction);
    layout->addWidget(objects);
    layout->addWidget(new QLabel(QStringLiteral("Victory Condition Filename:")));
    mVictoryFile = Named(new QLineEdit(), kVictoryFile);
    // Read-only: the text changes only through ShowVictoryFile, which copies the mission's file
    // name, and through the clear in ClearElements.
    mVictoryFile->setReadOnly(true);
    layout->addWidget(mVictoryFile);
    auto* browse = Named(new QPushButton(QStringLiteral(" Browse ")), kBrowse);
    layout->addWidget(browse);
    layout->addStretch(1);

    // InsertionGroup and ExtractionGroup are 0 and 1, so they index mGroups directly; each entry
    // pairs a name and a template with its build callback.
    mGroups[InsertionGroup].name = QStringLiteral("InsertionZone");
    mGroups[InsertionGroup].templateId = kInsertionTemplate;
    mGroups[InsertionGroup].buildTemplate = [this](QWidget* pane) { BuildInsertionGroup(pane); };
    mGroups[ExtractionGroup].name = QStringLiteral("ExtractionZone");
    mGroups[ExtractionGroup].templateId = kExtractionTemplate;
    mGroups[ExtractionGroup].buildTemplate = [this](QWidget* pane) { BuildExtractionGroup(pane); };
    // Both groups take kObjectsGroup as their reference control and a procedure that returns true
    // for any pane.
    for (ControlGroup& group : mGroups) {
        group.referenceControlId = kObjectsGroup;
        group.procedure = [](QWidget*) { return true; };
    }

    OnClicked(mEditInsertion, this, [this] { OnEditInsertion(); });
    OnClicked(mEditExtraction, this, [this] { OnEditExtraction(); });
    OnClicked(browse, this, [this] { OnBrowse(); });
}

void SinglePlayerPage::BuildInsertionGroup(QWidget* pane) {
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    auto* box = Named(new QGroupBox(QStringLiteral("Insertion Zones"), pane), kZoneGroup);
    paneLayout->addWidget(box);
    auto* layout = new QVBoxLayout(box);
    auto* row = new QHBoxLayout();
    auto* add = Named(new QPushButton(QStringLiteral("New")), kNew);
    auto* remove = Named(new QPushButton(QStringLiteral("Delete")), kDelete);
    row->addWidget(add);
    row->addWidget(remove);
    layout->addLayout(row);
    mList = Named(new QListWidget(), kZoneList);
    layout->addWidget(mList);
    mHide = Named(new QCheckBox(QStringLiteral("Hide")), kHide);
    // Hide starts disabled and is enabled only by ShowGroup and OnElementSelectionChanged, and
    // both of them require a selected row.
    mHide->setEnabled(false);
    layout->addWidget(mHide);

    OnClicked(add, this, [this] { OnNew(); });
    OnClicked(remove, this, [this] { OnDelete(); });
    OnClicked(mHide, this, [this] { OnHide(); });
    OnListSelectionChanged(mList, this, [this] {
        if (Details() != nullptr)
            OnElementSelectionChanged();
    });
}

void SinglePlayerPage::BuildExtractionGroup(QWidget* pane) {
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    auto* box = Named(new QGroupBox(QStringLiteral("Extraction Zone"), pane), kZoneGroup);
    paneLayout->addWidget(box);
    auto* layout = new QVBoxLayout(box);
    mExists = Named(new QCheckBox(QStringLiteral("Exists")), kExists);
    mRequired = Named(new QCheckBox(QStringLiteral("Required")), kRequired);
    mHideZone = Named(new QCheckBox(QStringLiteral("Hide Zone")), kHideZone);
    layout->addWidget(mExists);
    layout->addWidget(mRequired);
    layout->addWidget(mHideZone);
    // Exists and Required share one handler, which rewrites both mission flags from both boxes.
    OnClicked(mExists, this, [this] { OnExtractionFlags(); });
    OnClicked(mRequired, this, [this] { OnExtractionFlags(); });
    // Hide Zone acts on the extraction zone, not on mCurrent, which only ever holds an insertion
    // zone taken from mList.
    OnClicked(mHideZone, this, [this] {
        if (MissionDetails* details = Details())
            SetElementHidden(details->mExtractionZone, IsButtonChecked(mHideZone));
    });
}

void SinglePlayerPage::InitialisePage() {
    // Both groups are built once and left hidden: the page starts with neither.
    for (ControlGroup& group : mGroups) {
        ShowControlGroup(true, this, group);
        ShowControlGroup(false, this, group);
    }
}

// Only InsertionGroup or ExtractionGroup may be passed, because the value indexes mGroups. The
// other group is hidden before the chosen one shows: for ExtractionGroup, mGroups[0] hides and
// then mGroups[1] shows.
void SinglePlayerPage::ShowGroup(Group group) {
    ShowControlGroup(false, this, mGroups[group == InsertionGroup ? ExtractionGroup : InsertionGroup]);
    ShowControlGroup(true, this, mGroups[group]);
    mShownGroup = group;
    if (GetEditorWidget() != nullptr)
        GetEditorWidget()->mSinglePlayerValue = group;
    // Returning to the insertion zones re-enables Hide only if a row is still selected; a row of
    // -1 leaves it greyed.
    if (group == InsertionGroup)
        mHide->setEnabled(SelectedRow(mList) >= 0);
}

void SinglePlayerPage::OnPageActivated() {
    if (Details() == nullptr)
        return;
    SetToolbarStates(0);
    ShowVictoryFile();
}

void SinglePlayerPage::ShowVictoryFile() {
    if (MissionDetails* details = Details())
        mVictoryFile->setText(ToQString(details->mVictoryConditionsFile));
}

void SinglePlayerPage::OnEditInsertion() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    ShowGroup(InsertionGroup);
    details->mExtractionZone.UpdateVisibility();
}

void SinglePlayerPage::OnEditExtraction() {
    if (Details() == nullptr)
        return;
    ShowGroup(ExtractionGroup);
    ShowExtractionZone();
}

// Copies the two flags and the Hide Zone state into the extraction controls. When a plan map is
// loaded, it also hands the map the extraction zone's points to edit.
void SinglePlayerPage::ShowExtractionZone() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    ShowVictoryFile();
    SetButtonChecked(mExists, details->mExtractionZoneDefined);
    SetButtonChecked(mRequired, details->mExtractionZoneRequired);
    MEZoneData& zone = details->mExtractionZone;
    ShowHiddenFlag(mHideZone, zone);
    if (MEPlanMapWidget* planMap = LoadedPlanMap())
        EditZone(*planMap, MEPlanMap::ExtractionZone, zone.mPoints);
}

void SinglePlayerPage::OnExtractionFlags() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    details->mExtractionZoneDefined = IsButtonChecked(mExists);
    details->mExtractionZoneRequired = IsButtonChecked(mRequired);
}

void SinglePlayerPage::OnElementSelectionChanged() {
    // Hide is usable only with a selected row while the insertion group is the one showing; in
    // every other state it stays greyed.
    mHide->setEnabled(SelectedRow(mList) >= 0 && mShownGroup == InsertionGroup);
    ReadInsertionZoneSelection();
}

// With no row selected, mCurrent becomes null and the plan map drops its path. Otherwise the map's
// selected point is cleared and the previous zone updates its visibility. Only then does mCurrent
// move to the new row's zone, whose hidden flag and points are shown.
void SinglePlayerPage::ReadInsertionZoneSelection() {
    ShowVictoryFile();
    const int row = SelectedRow(mList);
    MEPlanMapWidget* planMap = LoadedPlanMap();
    if (row < 0) {
        mCurrent = nullptr;
        if (planMap != nullptr) {
            planMap->SetPointMode(MEPlanMapWidget::NoPath);
            planMap->SetCurrentPath(nullptr);
        }
        return;
    }
    if (planMap != nullptr)
        planMap->SelectPoint(nullptr);
    if (mCurrent != nullptr)
        mCurrent->UpdateVisibility();
    mCurrent = ListElement<MEZoneData>(mList, row);
    ShowHiddenFlag(mHide, *mCurrent);
    if (planMap != nullptr)
        EditZone(*planMap, MEPlanMap::InsertionZone, mCurrent->mPoints);
}

void SinglePlayerPage::OnNew() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    // Named by the present number of entries, so a name can repeat after a delete.
    const String name = ("Insertion" + std::to_string(mList->count())).c_str();
    // With three entries listed, the new zone is named Insertion3. If one of Insertion0 to
    // Insertion2 is deleted, the count of 2 names the next zone Insertion2 again.
    MEZoneData* zone = details->AddInsertionZone();
    zone->mName = name;
    AddInsertionZoneItem(zone);
    OnElementSelectionChanged();
}

void SinglePlayerPage::OnDelete() {
    DeleteSelectedElement(&MissionDetails::RemoveInsertionZone);
}

void SinglePlayerPage::ReleaseElement(MEZoneData& zone) {
    // The plan map lets go of the zone's points before they go.
    if (MEPlanMapWidget* planMap = LoadedPlanMap()) {
        planMap->SelectPoint(nullptr);
        // The path is dropped only when it is this zone's own point list, compared by address; a
        // path that belongs to another zone stays.
        if (planMap->GetCurrentPath() == &zone.mPoints)
            planMap->SetCurrentPath(nullptr);
    }
}

void SinglePlayerPage::OnHide() {
    // Acts on mCurrent, the selected insertion zone; with no selection the click changes nothing.
    if (Details() != nullptr && mCurrent != nullptr)
        SetElementHidden(*mCurrent, IsButtonChecked(mHide));
}

void SinglePlayerPage::OnBrowse() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    // The field is refreshed only when the browse returns true; otherwise the stored name and the
    // field stay as they were.
    if (BrowseForDataFile(this, "txt", PathTable::MissionPath, details->mVictoryConditionsFile))
        ShowVictoryFile();
}

void SinglePlayerPage::OnHotKey(HotKey key) {
    // The copy keeps the name, the flags and copies of the points with their markers.
    if (MissionDetails* details = Details())
        PasteIntoList(key, details->mInsertionZones, false);
}

void SinglePlayerPage::AddInsertionZoneItem(MEZoneData* zone) {
    AddElementEntry(zone);
}

// Refills the list from the mission, then syncs Hide and the plan map with whatever selection the
// fill leaves.
void SinglePlayerPage::FillInsertionZoneList() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    FillElementEntries(details->mInsertionZones);
    OnElementSelectionChanged();
}

void SinglePlayerPage::ClearInsertionZoneList() {
    ClearElementEntries();
    mHide->setEnabled(false);
}

void SinglePlayerPage::ClearElements() {
    mClipboard = nullptr;
    ClearInsertionZoneList();
    // Without a mission the page shows neither group and no victory file, as at the start.
    for (ControlGroup& group : mGroups)
        ShowControlGroup(false, this, group);
    // Qt will not uncheck the checked button of an auto-exclusive set through setChecked(false),
    // so clearing both push buttons takes more than a plain call.
    UncheckRadioButtons({mEditInsertion, mEditExtraction});
    mShownGroup = NoGroup;
    if (GetEditorWidget() != nullptr)
        GetEditorWidget()->mSinglePlayerValue = NoGroup;
    mVictoryFile->clear();
}

void SinglePlayerPage::SelectInsertionZoneInList(MEZoneData* zone) {
    SelectElementInList(zone);
}
