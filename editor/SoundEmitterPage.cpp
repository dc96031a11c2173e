/*
 * Builds and drives the sound-emitter page: a list with New and Delete, and a properties box with
 * one Edit Properties button that shows only while a row is selected. Selecting a row sets
 * mCurrent and selects that emitter's marker on the plan map through SelectPlacedObject. New adds
 * an emitter to MissionDetails and lists it before AwaitObjectPlacement runs. Edit Properties runs
 * SoundPropertiesDialog on mCurrent and renames the list entry on OK.
 */
#include "editor/SoundEmitterPage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "editor/NotificationPolicy.h"
#include "editor/SoundPropertiesDialog.h"
#include "mission/MissionDetails.h"

namespace {

// The properties box and its button, shown and hidden together as one set.
constexpr int32_t kSoundEmitterControls[] = {SoundEmitterPage::kPropertiesGroup,
                                             SoundEmitterPage::kEditProperties};

} // namespace

SoundEmitterPage::SoundEmitterPage(QWidget* parent) : ElementListPage(kTemplate, true, parent) {
    auto* layout = new QVBoxLayout(this);
    const ElementListBox emitters =
        MakeElementListBox(QStringLiteral("Sound Emitters"), kList, kNew, kDelete);
    mList = emitters.list;
    layout->addWidget(emitters.box);
    auto* properties = Named(new QGroupBox(QStringLiteral("Sound Emitter Properties")), kPropertiesGroup);
    auto* propertiesLayout = new QVBoxLayout(properties);
    auto* edit = Named(new QPushButton(QStringLiteral("Edit Properties")), kEditProperties);
    propertiesLayout->addWidget(edit);
    layout->addWidget(properties);
    layout->addStretch(1);

    OnListSelectionChanged(mList, this, [this] {
        if (Details() != nullptr)
            OnElementSelectionChanged();
    });
    OnClicked(emitters.add, this, [this] { OnNew(); });
    OnClicked(emitters.remove, this, [this] { DeleteSelectedElement(&MissionDetails::RemoveSoundEmitter); });
    OnClicked(edit, this, [this] { OnEditProperties(); });
}

void SoundEmitterPage::ShowSoundEmitterControls() {
    ShowControls(this, kSoundEmitterControls, true);
}

void SoundEmitterPage::HideSoundEmitterControls() {
    ShowControls(this, kSoundEmitterControls, false);
}

void SoundEmitterPage::OnPageActivated() {
    SetToolbarStates(kToolbarMode);
    // The emitter is reselected only when both a plan map and a mission are loaded.
    if (LoadedPlanMap() != nullptr && Details() != nullptr)
        ShowSoundEmitter();
}

void SoundEmitterPage::OnElementSelectionChanged() {
    if (SelectedRow(mList) < 0) {
        HideSoundEmitterControls();
        return;
    }
    ShowSoundEmitterControls();
    ShowSoundEmitter();
}

void SoundEmitterPage::ShowSoundEmitter() {
    mCurrent = ListElement<MESoundEmitterData>(mList, SelectedRow(mList));
    // When the row yields no element, the plan map's object selection is cleared instead.
    SelectPlacedObject(mCurrent != nullptr ? &mCurrent->mMarker : nullptr);
}

void SoundEmitterPage::OnNew() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    // The new emitter is listed first; AwaitObjectPlacement then runs before its controls and
    // marker are shown.
    AddSoundEmitterItem(details->AddSoundEmitter());
    AwaitObjectPlacement();
    ShowSoundEmitterControls();
    ShowSoundEmitter();
    SetToolbarStates(kToolbarMode);
}

void SoundEmitterPage::OnEditProperties() {
    const int row = SelectedRow(mList);
    // The row is read before the dialog, so the rename afterwards targets the same entry.
    if (Details() == nullptr || mCurrent == nullptr || row < 0)
        return;
    SoundPropertiesDialog dialog(*mCurrent, this);
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    // The dialog may have changed the name, so the list text is updated; Cancel leaves it
    // untouched.
    RenameElementItem(mList, row, mCurrent->mName);
}

void SoundEmitterPage::OnHotKey(HotKey key) {
    if (MissionDetails* details = Details())
        PasteIntoList(key, details->mSoundEmitters, true);
}

void SoundEmitterPage::AddSoundEmitterItem(MESoundEmitterData* emitter) {
    AddElementEntry(emitter);
}

void SoundEmitterPage::FillSoundEmitterList() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    FillElementEntries(details->mSoundEmitters);
    // Every emitter in the mission is shown after the fill, not only the selected one.
    for (const auto& emitter : details->mSoundEmitters)
        emitter->Show();
    OnElementSelectionChanged();
}

void SoundEmitterPage::ClearSoundEmitterList() {
    ClearElementEntries();
    HideSoundEmitterControls();
}

void SoundEmitterPage::ClearElements() {
    mClipboard = nullptr;
    ClearSoundEmitterList();
}

void SoundEmitterPage::SelectSoundEmitterInList(MESoundEmitterData* emitter) {
    SelectElementInList(emitter);
}
