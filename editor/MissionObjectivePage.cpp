#include "editor/MissionObjectivePage.h"
#include "editor/PageLists.h"

#include <memory>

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
#include "editor/planmap/MEPlanMapWidget.h"
#include "mission/MissionDetails.h"

namespace {

constexpr int32_t kObjectiveControls[] = {
    MissionObjectivePage::kObjectGroup,    MissionObjectivePage::kNameLabel,
    MissionObjectivePage::kName,           MissionObjectivePage::kTypeLabel,
    MissionObjectivePage::kType,           MissionObjectivePage::kActorLabel,
    MissionObjectivePage::kActorFile,      MissionObjectivePage::kBrowse,
    MissionObjectivePage::kEditDependants,
};

} // namespace

MissionObjectivePage::MissionObjectivePage(QWidget* parent) : ElementPage(kTemplate, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* objects = new QGroupBox(QStringLiteral("Mission Objective Objects"));
    auto* objectsLayout = new QVBoxLayout(objects);
    mList = Named(new QListWidget(), kList);
    objectsLayout->addWidget(mList);
    auto* buttons = new QHBoxLayout();
    auto* add = Named(new QPushButton(QStringLiteral("New")), kNew);
    auto* remove = Named(new QPushButton(QStringLiteral("Delete")), kDelete);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    objectsLayout->addLayout(buttons);
    layout->addWidget(objects);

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

    OnListSelectionChanged(mList, this, [this] {
        if (Details() != nullptr)
            OnSelectionChanged();
    });
    OnEditChanged(mName, this, [this] { OnRename(); });
    OnComboSelectionChanged(mType, this, [this](int index) { OnTypeChosen(index); });
    OnClicked(add, this, [this] { OnNew(); });
    OnClicked(remove, this, [this] { OnDelete(); });
    OnClicked(browse, this, [this] { OnBrowse(); });
    OnClicked(dependants, this, [this] { OnEditDependants(); });
}

void MissionObjectivePage::InitialisePage() {
    HideObjectiveControls();
    for (const char* word : MEMissionObjectiveData::kTypeWords)
        mType->addItem(ToQString(word));
    SetComboSelection(mType, 0);
}

void MissionObjectivePage::ShowObjectiveControls() {
    for (const int32_t id : kObjectiveControls) {
        QWidget* control = FindControl(this, id);
        control->show();
        control->setEnabled(true);
    }
}

void MissionObjectivePage::HideObjectiveControls() {
    for (const int32_t id : kObjectiveControls) {
        QWidget* control = FindControl(this, id);
        control->hide();
        control->setEnabled(false);
    }
}

void MissionObjectivePage::OnPageActivated() {
    SetToolbarStates(kToolbarMode);
    if (LoadedPlanMap() != nullptr && Details() != nullptr)
        ShowObjective();
}

void MissionObjectivePage::OnPageDeactivated() {
    if (mCurrent != nullptr)
        mCurrent->UpdateVisibility();
}

void MissionObjectivePage::OnSelectionChanged() {
    if (SelectedRow(mList) < 0) {
        HideObjectiveControls();
        return;
    }
    ShowObjectiveControls();
    ShowObjective();
    SetToolbarStates(kToolbarMode);
}

void MissionObjectivePage::ShowObjective() {
    const int row = SelectedRow(mList);
    MEPlanMapWidget* planMap = LoadedPlanMap();
    if (row < 0) {
        mCurrent = nullptr;
        if (planMap != nullptr)
            planMap->SelectObject(nullptr);
    } else {
        mCurrent = ListElement<MEMissionObjectiveData>(mList, row);
        {
            // Showing the name is no renaming.
            const QSignalBlocker quiet(mName);
            mName->setText(ToQString(mCurrent->mName));
        }
        mActorFile->setText(ToQString(mCurrent->mActorFile));
        SetComboSelection(mType,
                          mCurrent->mType >= 0 && mCurrent->mType < mType->count() ? mCurrent->mType : -1);
        if (planMap != nullptr)
            planMap->SelectObject(&mCurrent->mMarker);
    }
    if (planMap != nullptr) {
        planMap->SetPointMode(MEPlanMapWidget::NoPath);
        planMap->UseNoIcon();
        planMap->SetCurrentPath(nullptr);
    }
}

void MissionObjectivePage::OnRename() {
    const int row = SelectedRow(mList);
    if (Details() == nullptr || row < 0)
        return;
    String name;
    GetWindowTextString(mName, name);
    // The entry keeps its place until the next fill sorts the list again.
    RenameElementItem(mList, row, name);
    ListElement<MEMissionObjectiveData>(mList, row)->mName = name;
}

void MissionObjectivePage::OnTypeChosen(int index) {
    if (Details() != nullptr && mCurrent != nullptr)
        mCurrent->mType = index;
}

void MissionObjectivePage::OnBrowse() {
    if (Details() == nullptr || mCurrent == nullptr)
        return;
    String path;
    if (!BrowseForFile(this, {String("mso")}, PageDataDirectory(PathTable::ActorPath), path))
        return;
    mCurrent->mActorFile = FileNameOnly(path);
    mActorFile->setText(ToQString(mCurrent->mActorFile));
    mCurrent->LoadActorFile();
}

void MissionObjectivePage::OnEditDependants() {
    MissionDetails* details = Details();
    if (details == nullptr || mCurrent == nullptr)
        return;
    ObjectiveDependantsDialog dialog(*details, *mCurrent, this);
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    GrowArray<String> dependants{0};
    for (const String& name : dialog.GetSelectedNames())
        dependants.Append(name);
    mCurrent->mDependants = dependants;
}

void MissionObjectivePage::OnNew() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    MEMissionObjectiveData* objective = details->AddMissionObjective();
    SelectListRow(mList, AddElementItem(mList, objective->mName, objective, true));
    // The next left click in a room places it.
    if (MEPlanMapWidget* planMap = LoadedPlanMap())
        planMap->resetObjectPending = true;
    ShowObjectiveControls();
    ShowObjective();
    SetToolbarStates(kToolbarMode);
}

void MissionObjectivePage::OnDelete() {
    MissionDetails* details = Details();
    const int row = SelectedRow(mList);
    if (details == nullptr || row < 0)
        return;
    MEMissionObjectiveData* objective = ListElement<MEMissionObjectiveData>(mList, row);
    if (mClipboard == objective)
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
    details->RemoveMissionObjective(objective);
    if (planMap != nullptr)
        planMap->resetObjectPending = false;
    SelectListRow(mList, row - 1);
    OnSelectionChanged();
}

void MissionObjectivePage::OnHotKey(HotKey key) {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    if (key == HotKey::Copy) {
        mClipboard = mCurrent;
        return;
    }
    if (mClipboard == nullptr)
        return;
    auto objective = std::make_unique<MEMissionObjectiveData>();
    *objective = *mClipboard;
    objective->Show();
    MEMissionObjectiveData* added = objective.get();
    details->mObjectives.push_back(std::move(objective));
    AddObjectiveItem(added);
    OnSelectionChanged();
}

void MissionObjectivePage::AddObjectiveItem(MEMissionObjectiveData* objective) {
    SelectListRow(mList, AddElementItem(mList, objective->mName, objective, true));
}

void MissionObjectivePage::FillObjectiveList() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    {
        const QSignalBlocker quiet(mList);
        mList->clear();
    }
    int last = -1;
    for (const auto& objective : details->mObjectives) {
        last = AddElementItem(mList, objective->mName, objective.get(), true);
        objective->Show();
    }
    SelectListRow(mList, last);
    OnSelectionChanged();
}

void MissionObjectivePage::ClearObjectiveList() {
    {
        const QSignalBlocker quiet(mList);
        mList->clear();
    }
    HideObjectiveControls();
    SelectListRow(mList, -1);
    mCurrent = nullptr;
}

void MissionObjectivePage::ClearElements() {
    mClipboard = nullptr;
    ClearObjectiveList();
}

void MissionObjectivePage::SelectObjectiveInList(MEMissionObjectiveData* objective) {
    if (objective == nullptr || Details() == nullptr)
        return;
    SelectListRow(mList, FindElementRow(mList, objective));
    OnSelectionChanged();
}
