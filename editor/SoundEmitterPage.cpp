#include "editor/SoundEmitterPage.h"
#include "editor/PageLists.h"

#include <memory>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "editor/NotificationPolicy.h"
#include "editor/SoundPropertiesDialog.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "mission/MissionDetails.h"

SoundEmitterPage::SoundEmitterPage(QWidget* parent) : ElementPage(kTemplate, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* emitters = new QGroupBox(QStringLiteral("Sound Emitters"));
    auto* emittersLayout = new QVBoxLayout(emitters);
    mList = Named(new QListWidget(), kList);
    emittersLayout->addWidget(mList);
    auto* buttons = new QHBoxLayout();
    auto* add = Named(new QPushButton(QStringLiteral("New")), kNew);
    auto* remove = Named(new QPushButton(QStringLiteral("Delete")), kDelete);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    emittersLayout->addLayout(buttons);
    layout->addWidget(emitters);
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
    OnClicked(add, this, [this] { OnNew(); });
    OnClicked(remove, this, [this] { OnDelete(); });
    OnClicked(edit, this, [this] { OnEditProperties(); });
}

void SoundEmitterPage::ShowSoundEmitterControls() {
    for (const int32_t id : {kPropertiesGroup, kEditProperties}) {
        QWidget* control = FindControl(this, id);
        control->show();
        control->setEnabled(true);
    }
}

void SoundEmitterPage::HideSoundEmitterControls() {
    for (const int32_t id : {kPropertiesGroup, kEditProperties}) {
        QWidget* control = FindControl(this, id);
        control->hide();
        control->setEnabled(false);
    }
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
    const int row = SelectedRow(mList);
    MEPlanMapWidget* planMap = LoadedPlanMap();
    mCurrent = row < 0 ? nullptr : ListElement<MESoundEmitterData>(mList, row);
    if (planMap == nullptr)
        return;
    planMap->SelectObject(mCurrent != nullptr ? &mCurrent->mMarker : nullptr);
    planMap->SetPointMode(MEPlanMapWidget::NoPath);
    planMap->UseNoIcon();
    planMap->SetCurrentPath(nullptr);
}

void SoundEmitterPage::OnNew() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    MESoundEmitterData* emitter = details->AddSoundEmitter();
    SelectListRow(mList, AddElementItem(mList, emitter->mName, emitter, true));
    // The next left click in a room places it.
    if (MEPlanMapWidget* planMap = LoadedPlanMap())
        planMap->resetObjectPending = true;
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
    MEPlanMapWidget* planMap = LoadedPlanMap();
    if (planMap != nullptr) {
        planMap->SelectObject(nullptr);
        planMap->SelectPoint(nullptr);
    }
    mCurrent = nullptr;
    {
        const QSignalBlocker quiet(mList);
        delete mList->takeItem(row);
    }
    details->RemoveSoundEmitter(emitter);
    if (planMap != nullptr)
        planMap->resetObjectPending = false;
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
    if (key == HotKey::Copy) {
        mClipboard = mCurrent;
        return;
    }
    if (mClipboard == nullptr)
        return;
    auto emitter = std::make_unique<MESoundEmitterData>();
    *emitter = *mClipboard;
    emitter->Show();
    MESoundEmitterData* added = emitter.get();
    details->mSoundEmitters.push_back(std::move(emitter));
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
    {
        const QSignalBlocker quiet(mList);
        mList->clear();
    }
    int last = -1;
    for (const auto& emitter : details->mSoundEmitters) {
        last = AddElementItem(mList, emitter->mName, emitter.get(), true);
        emitter->Show();
    }
    SelectListRow(mList, last);
    OnSelectionChanged();
}

void SoundEmitterPage::ClearSoundEmitterList() {
    {
        const QSignalBlocker quiet(mList);
        mList->clear();
    }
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
