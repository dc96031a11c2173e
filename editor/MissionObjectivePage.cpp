/*
 * Runs the page that lists a mission body's objective objects and edits the selected one. The
 * constructor builds and wires the controls, InitialisePage hides the detail controls and fills
 * the type combo, and FillObjectiveList and ClearObjectiveList follow the loaded body. Selecting a
 * row makes ShowObjective cache the entry in mCurrent and copy it into the controls. The edit
 * handlers write straight back into mCurrent, so each first checks that a body is open and an
 * entry is current.
 */
#include "editor/MissionObjectivePage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "editor/NotificationPolicy.h"
#include "editor/ObjectiveDependantsDialog.h"
#include "editor/UiText.h"
#include "mission/MissionDetails.h"

namespace {

// The controls that only make sense with an entry selected; they are shown and hidden together.
constexpr int32_t kObjectiveControls[] = {
    MissionObjectivePage::kObjectGroup,    MissionObjectivePage::kNameLabel,
    MissionObjectivePage::kName,           MissionObjectivePage::kTypeLabel,
    MissionObjectivePage::kType,           MissionObjectivePage::kActorLabel,
    MissionObjectivePage::kActorFile,      MissionObjectivePage::kBrowse,
    MissionObjectivePage::kEditDependants,
};

} // namespace

MissionObjectivePage::MissionObjectivePage(QWidget* parent) : ElementListPage(kTemplate, true, parent) {
    auto* layout = new QVBoxLayout(this);
    const ElementListBox objects =
        MakeElementListBox(QStringLiteral("Mission Objective Objects"), kList, kNew, kDelete);
    mList = objects.list;
    layout->addWidget(objects.box);

    auto* group = Named(new QGroupBox(QStringLiteral("Objective Object")), kObjectGroup);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(Named(new QLabel(QStringLiteral("Unique Name:")), kNameLabel));
    mName = Named(new QLineEdit(), kName);
    groupLayout->addWidget(mName);
    groupLayout->addWidget(Named(new QLabel(QStringLiteral("Type:")), kTypeLabel));
    mType = Named(new QComboBox(), kType);
    groupLayout->addWidget(mType);
    groupLayout->addWidget(Named(new QLabel(QStringLiteral("Actor Filename:")), kActorLabel));
    mActorFile = Named(new QLineEdit(), kActorFile);
    mActorFile->setReadOnly(true);
    groupLayout->addWidget(mActorFile);
    auto* browse = Named(new QPushButton(QStringLiteral(" Browse ")), kBrowse);
    groupLayout->addWidget(browse);
    auto* dependants = Named(new QPushButton(QStringLiteral("Edit Dependants")), kEditDependants);
    groupLayout->addWidget(dependants);
    layout->addWidget(group);
    layout->addStretch(1);

    // With no mission body there is nothing to show, so selection changes are ignored.
    OnListSelectionChanged(mList, this, [this] {
        if (Details() != nullptr)
            OnElementSelectionChanged();
    });
    OnEditChanged(mName, this, [this] { OnRename(); });
    OnComboSelectionChanged(mType, this, [this](int index) { OnTypeChosen(index); });
    OnClicked(objects.add, this, [this] { OnNew(); });
    OnClicked(objects.remove, this,
              [this] { DeleteSelectedElement(&MissionDetails::RemoveMissionObjective); });
    OnClicked(browse, this, [this] { OnBrowse(); });
    OnClicked(dependants, this, [this] { OnEditDependants(); });
}

void MissionObjectivePage::InitialisePage() {
    HideObjectiveControls();
    // OnTypeChosen stores the combo row as the type, so the order of kTypeWords is the meaning of
    // the stored numbers.
    for (const char* word : MEMissionObjectiveData::kTypeWords)
        mType->addItem(ToQString(word));
    SetComboSelection(mType, 0);
}

void MissionObjectivePage::ShowObjectiveControls() {
    ShowControls(this, kObjectiveControls, true);
}

void MissionObjectivePage::HideObjectiveControls() {
    ShowControls(this, kObjectiveControls, false);
}

void MissionObjectivePage::OnPageActivated() {
    SetToolbarStates(kToolbarMode);
    if (LoadedPlanMap() != nullptr && Details() != nullptr)
        ShowObjective();
}

void MissionObjectivePage::OnElementSelectionChanged() {
    // No selected row (-1) hides the detail controls without calling ShowObjective, so mCurrent
    // keeps its last value.
    if (SelectedRow(mList) < 0) {
        HideObjectiveControls();
        return;
    }
    ShowObjectiveControls();
    ShowObjective();
    SetToolbarStates(kToolbarMode);
}

void MissionObjectivePage::ShowObjective() {
    // When the row yields no entry, only the placed-object selection is cleared; the controls keep
    // their old text.
    mCurrent = ListElement<MEMissionObjectiveData>(mList, SelectedRow(mList));
    if (mCurrent == nullptr) {
        SelectPlacedObject(nullptr);
        return;
    }
    // Showing the name is no renaming.
    SetEditTextQuietly(mName, mCurrent->mName);
    mActorFile->setText(ToQString(mCurrent->mActorFile));
    // A stored type outside the combo's range, such as 7 with five words, shows no selection (-1)
    // rather than a wrong word.
    SetComboSelection(mType, mCurrent->mType >= 0 && mCurrent->mType < mType->count() ? mCurrent->mType : -1);
    SelectPlacedObject(&mCurrent->mMarker);
}

void MissionObjectivePage::OnRename() {
    // The entry keeps its place until the next fill sorts the list again.
    if (Details() != nullptr)
        RenameSelectedElement<MEMissionObjectiveData>(mList, mName);
}

void MissionObjectivePage::OnTypeChosen(int index) {
    if (Details() != nullptr && mCurrent != nullptr)
        mCurrent->mType = index;
}

void MissionObjectivePage::OnBrowse() {
    if (Details() == nullptr || mCurrent == nullptr)
        return;
    // Cancelling the file dialog leaves the actor file name unchanged and loads nothing.
    if (!BrowseForDataFile(this, "mso", PathTable::ActorPath, mCurrent->mActorFile))
        return;
    mActorFile->setText(ToQString(mCurrent->mActorFile));
    // LoadActorFile runs after the new name is stored, so it reads the file just chosen.
    mCurrent->LoadActorFile();
}

void MissionObjectivePage::OnEditDependants() {
    MissionDetails* details = Details();
    if (details == nullptr || mCurrent == nullptr)
        return;
    ObjectiveDependantsDialog dialog(*details, *mCurrent, this);
    // Cancelling the dialog keeps the old dependants.
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    // The selection replaces the dependants outright: accepting with nothing selected leaves the
    // objective with none.
    GrowArray<String> dependants{0};
    for (const String& name : dialog.GetSelectedNames())
        dependants.Append(name);
    mCurrent->mDependants = dependants;
}

void MissionObjectivePage::OnNew() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    // The objective is created in the body and listed before the page waits for its placement in
    // the level.
    AddObjectiveItem(details->AddMissionObjective());
    AwaitObjectPlacement();
    ShowObjectiveControls();
    ShowObjective();
    SetToolbarStates(kToolbarMode);
}

void MissionObjectivePage::OnHotKey(HotKey key) {
    // Pasting goes into the body's objective array; with no open body the key does nothing.
    if (MissionDetails* details = Details())
        PasteIntoList(key, details->mObjectives, true);
}

void MissionObjectivePage::AddObjectiveItem(MEMissionObjectiveData* objective) {
    AddElementEntry(objective);
}

void MissionObjectivePage::FillObjectiveList() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    FillElementEntries(details->mObjectives);
    // Every objective in the body is shown, not only the selected one, and the selection handler
    // then sets the controls to match the refilled list.
    for (const auto& objective : details->mObjectives)
        objective->Show();
    OnElementSelectionChanged();
}

void MissionObjectivePage::ClearObjectiveList() {
    ClearElementEntries();
    HideObjectiveControls();
}

void MissionObjectivePage::ClearElements() {
    // The clipboard is emptied along with the list, so nothing copied from the cleared entries is
    // left to paste.
    mClipboard = nullptr;
    ClearObjectiveList();
}

void MissionObjectivePage::SelectObjectiveInList(MEMissionObjectiveData* objective) {
    SelectElementInList(objective);
}
