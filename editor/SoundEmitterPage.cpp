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

constexpr int32_t kSoundEmitterControls[] = {SoundEmitterPage::kPropertiesGroup,
                                             SoundEmitterPage::kEditProperties};

} // namespace

SoundEmitterPage::SoundEmitterPage(QWidget* parent) : ElementPage(kTemplate, parent) {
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
            OnSelectionChanged();
    });
    OnClicked(emitters.add, this, [this] { OnNew(); });
    OnClicked(emitters.remove, this, [this] { OnDelete(); });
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
    if (LoadedPlanMap() != nullptr && Details() != nullptr)
        ShowSoundEmitter();
}

void SoundEmitterPage::OnPageDeactivated() {
    if (mCurrent != nullptr)
        mCurrent->UpdateVisibility();
}

void SoundEmitterPage::OnSelectionChanged() {
    if (SelectedRow(mList) < 0) {
        HideSoundEmitterControls();
        return;
    }
    ShowSoundEmitterControls();
    ShowSoundEmitter();
}

void SoundEmitterPage::ShowSoundEmitter() {
    mCurrent = ListElement<MESoundEmitterData>(mList, SelectedRow(mList));
    SelectPlacedObject(mCurrent != nullptr ? &mCurrent->mMarker : nullptr);
}

void SoundEmitterPage::OnNew() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    AddSoundEmitterItem(details->AddSoundEmitter());
    AwaitObjectPlacement();
    ShowSoundEmitterControls();
    ShowSoundEmitter();
    SetToolbarStates(kToolbarMode);
}

void SoundEmitterPage::OnDelete() {
    MissionDetails* details = Details();
    const int row = SelectedRow(mList);
    if (details == nullptr || row < 0)
        return;
    MESoundEmitterData* emitter = ListElement<MESoundEmitterData>(mList, row);
    if (mClipboard == emitter)
        mClipboard = nullptr;
    ReleasePlacedObject();
    mCurrent = nullptr;
    DeleteListRow(mList, row);
    details->RemoveSoundEmitter(emitter);
    SelectListRow(mList, row - 1);
    OnSelectionChanged();
}

void SoundEmitterPage::OnEditProperties() {
    const int row = SelectedRow(mList);
    if (Details() == nullptr || mCurrent == nullptr || row < 0)
        return;
    SoundPropertiesDialog dialog(*mCurrent, this);
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    RenameElementItem(mList, row, mCurrent->mName);
}

void SoundEmitterPage::OnHotKey(HotKey key) {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    const MESoundEmitterData* original = CopyOrPaste(key, mClipboard, mCurrent);
    if (original == nullptr)
        return;
    MESoundEmitterData* added = AppendCopy(details->mSoundEmitters, *original);
    added->Show();
    AddSoundEmitterItem(added);
    OnSelectionChanged();
}

void SoundEmitterPage::AddSoundEmitterItem(MESoundEmitterData* emitter) {
    SelectListRow(mList, AddElementItem(mList, emitter->mName, emitter, true));
}

void SoundEmitterPage::FillSoundEmitterList() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    SelectListRow(mList, FillElementList(mList, details->mSoundEmitters, true));
    for (const auto& emitter : details->mSoundEmitters)
        emitter->Show();
    OnSelectionChanged();
}

void SoundEmitterPage::ClearSoundEmitterList() {
    ClearList(mList);
    HideSoundEmitterControls();
    SelectListRow(mList, -1);
    mCurrent = nullptr;
}

void SoundEmitterPage::ClearElements() {
    mClipboard = nullptr;
    ClearSoundEmitterList();
}

void SoundEmitterPage::SelectSoundEmitterInList(MESoundEmitterData* emitter) {
    if (emitter == nullptr || Details() == nullptr)
        return;
    SelectListRow(mList, FindElementRow(mList, emitter));
    OnSelectionChanged();
}
