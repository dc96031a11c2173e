#include "editor/TouchplatePage.h"
#include "editor/PageLists.h"

#include <memory>
#include <vector>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "editor/NotificationPolicy.h"
#include "editor/TriggerSelectionsDialog.h"
#include "editor/UiText.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "mission/MissionDetails.h"

namespace {

constexpr int32_t kTouchplateControls[] = {
    TouchplatePage::kPropertiesGroup,   TouchplatePage::kNameLabel,      TouchplatePage::kName,
    TouchplatePage::kPressureTrigger,   TouchplatePage::kIgnoreHostages, TouchplatePage::kIgnoreTerrorists,
    TouchplatePage::kIgnoreTeamMembers, TouchplatePage::kTriggerHumans,  TouchplatePage::kTriggerObjects,
    TouchplatePage::kTextFile,          TouchplatePage::kReset,          TouchplatePage::kBrowse,
};

} // namespace

TouchplatePage::TouchplatePage(QWidget* parent) : ElementPage(kTemplate, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* touchplates = new QGroupBox(QStringLiteral("Touchplates"));
    auto* listLayout = new QVBoxLayout(touchplates);
    mList = Named(new QListWidget(), kList);
    listLayout->addWidget(mList);
    auto* buttons = new QHBoxLayout();
    auto* add = Named(new QPushButton(QStringLiteral("New")), kNew);
    auto* remove = Named(new QPushButton(QStringLiteral("Delete")), kDelete);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    listLayout->addLayout(buttons);
    layout->addWidget(touchplates);

    auto* group = Named(new QGroupBox(QStringLiteral("Trigger Properties")), kPropertiesGroup);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(Named(new QLabel(QStringLiteral("Unique Name:")), kNameLabel));
    mName = Named(new QLineEdit(), kName);
    groupLayout->addWidget(mName);
    const struct {
        int32_t id;
        const char* text;
    } flags[4] = {{kPressureTrigger, "Pressure Trigger"},
                  {kIgnoreHostages, "Ignore Hostages"},
                  {kIgnoreTerrorists, "Ignore Terrorists"},
                  {kIgnoreTeamMembers, "Ignore Team Members"}};
    for (int i = 0; i < 4; ++i) {
        mFlags[i] = Named(new QCheckBox(QString::fromLatin1(flags[i].text)), flags[i].id);
        groupLayout->addWidget(mFlags[i]);
        OnClicked(mFlags[i], this, [this] { OnFlags(); });
    }
    auto* humans = Named(new QPushButton(QStringLiteral("Trigger Humans")), kTriggerHumans);
    auto* objects = Named(new QPushButton(QStringLiteral("Trigger Objects")), kTriggerObjects);
    groupLayout->addWidget(humans);
    groupLayout->addWidget(objects);
    mTextFile = Named(new QLineEdit(), kTextFile);
    mTextFile->setReadOnly(true);
    groupLayout->addWidget(mTextFile);
    auto* fileButtons = new QHBoxLayout();
    auto* browse = Named(new QPushButton(QStringLiteral("Browse")), kBrowse);
    auto* reset = Named(new QPushButton(QStringLiteral("Reset")), kReset);
    fileButtons->addWidget(browse);
    fileButtons->addWidget(reset);
    groupLayout->addLayout(fileButtons);
    layout->addWidget(group);
    layout->addStretch(1);

    OnListSelectionChanged(mList, this, [this] {
        if (Details() != nullptr)
            OnSelectionChanged();
    });
    OnEditChanged(mName, this, [this] { OnRename(); });
    OnClicked(add, this, [this] { OnNew(); });
    OnClicked(remove, this, [this] { OnDelete(); });
    OnClicked(humans, this, [this] { OnTriggerHumans(); });
    OnClicked(objects, this, [this] { OnTriggerObjects(); });
    OnClicked(browse, this, [this] { OnBrowse(); });
    OnClicked(reset, this, [this] { OnReset(); });
}

void TouchplatePage::ShowTouchplateControls() {
    for (const int32_t id : kTouchplateControls) {
        QWidget* control = FindControl(this, id);
        control->show();
        control->setEnabled(true);
    }
}

void TouchplatePage::HideTouchplateControls() {
    for (const int32_t id : kTouchplateControls) {
        QWidget* control = FindControl(this, id);
        control->hide();
        control->setEnabled(false);
    }
}

void TouchplatePage::OnPageActivated() {
    SetToolbarStates(kToolbarMode);
    if (LoadedPlanMap() != nullptr && Details() != nullptr)
        ShowTouchplate();
}

void TouchplatePage::OnPageDeactivated() {
    if (mCurrent != nullptr)
        mCurrent->UpdateVisibility();
}

void TouchplatePage::OnSelectionChanged() {
    if (SelectedRow(mList) < 0) {
        HideTouchplateControls();
        return;
    }
    ShowTouchplateControls();
    ShowTouchplate();
}

void TouchplatePage::ShowTouchplate() {
    const int row = SelectedRow(mList);
    MEPlanMapWidget* planMap = LoadedPlanMap();
    if (row < 0) {
        mCurrent = nullptr;
        if (planMap != nullptr)
            planMap->SelectObject(nullptr);
    } else {
        mCurrent = ListElement<METouchplateData>(mList, row);
        {
            // Showing the name is no renaming.
            const QSignalBlocker quiet(mName);
            mName->setText(ToQString(mCurrent->mName));
        }
        mTextFile->setText(ToQString(mCurrent->mTextFile));
        SetButtonChecked(mFlags[0], mCurrent->mIsPressurePlate);
        SetButtonChecked(mFlags[1], mCurrent->mNotTriggeredByHostages);
        SetButtonChecked(mFlags[2], mCurrent->mNotTriggeredByTerrorists);
        SetButtonChecked(mFlags[3], mCurrent->mNotTriggeredByTeamMembers);
        if (planMap != nullptr)
            planMap->SelectObject(&mCurrent->mMarker);
    }
    if (planMap != nullptr) {
        planMap->SetPointMode(MEPlanMapWidget::NoPath);
        planMap->UseNoIcon();
        planMap->SetCurrentPath(nullptr);
    }
}

void TouchplatePage::OnRename() {
    const int row = SelectedRow(mList);
    if (Details() == nullptr || row < 0)
        return;
    String name;
    GetWindowTextString(mName, name);
    // The entry keeps its place until the next fill sorts the list again.
    RenameElementItem(mList, row, name);
    ListElement<METouchplateData>(mList, row)->mName = name;
}

void TouchplatePage::OnFlags() {
    if (Details() == nullptr || mCurrent == nullptr)
        return;
    mCurrent->mIsPressurePlate = IsButtonChecked(mFlags[0]);
    mCurrent->mNotTriggeredByHostages = IsButtonChecked(mFlags[1]);
    mCurrent->mNotTriggeredByTerrorists = IsButtonChecked(mFlags[2]);
    mCurrent->mNotTriggeredByTeamMembers = IsButtonChecked(mFlags[3]);
}

void TouchplatePage::OnTriggerHumans() {
    MissionDetails* details = Details();
    if (details == nullptr || mCurrent == nullptr)
        return;
    std::vector<String> names;
    for (const auto& team : details->mTeams) {
        if (team)
            names.push_back(team->mName);
    }
    TriggerSelectionsDialog dialog(names, mCurrent->mHumansToTrigger, this);
    if (RunDialog(dialog) == QDialog::Accepted)
        mCurrent->mHumansToTrigger = dialog.GetSelectedNames();
}

void TouchplatePage::OnTriggerObjects() {
    MissionDetails* details = Details();
    if (details == nullptr || mCurrent == nullptr)
        return;
    std::vector<String> names;
    for (const auto& objective : details->mObjectives)
        names.push_back(objective->mName);
    for (const auto& emitter : details->mSoundEmitters)
        names.push_back(emitter->mName);
    for (const String& name : SceneObjectNames(false))
        names.push_back(name);
    TriggerSelectionsDialog dialog(names, mCurrent->mObjectsToTrigger, this);
    if (RunDialog(dialog) == QDialog::Accepted)
        mCurrent->mObjectsToTrigger = dialog.GetSelectedNames();
}

void TouchplatePage::OnBrowse() {
    if (Details() == nullptr || mCurrent == nullptr)
        return;
    String path;
    if (!BrowseForFile(this, {String("txt")}, PageDataDirectory(PathTable::MissionTextPath), path))
        return;
    mCurrent->mTextFile = FileNameOnly(path);
    mTextFile->setText(ToQString(mCurrent->mTextFile));
}

void TouchplatePage::OnReset() {
    if (Details() == nullptr || mCurrent == nullptr)
        return;
    mCurrent->mTextFile = kNoTextFile;
    mTextFile->setText(QString::fromLatin1(kNoTextFile));
}

void TouchplatePage::OnNew() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    METouchplateData* touchplate = details->AddTouchplate();
    SelectListRow(mList, AddElementItem(mList, touchplate->mName, touchplate, true));
    // The next left click in a room places it.
    if (MEPlanMapWidget* planMap = LoadedPlanMap())
        planMap->resetObjectPending = true;
    ShowTouchplateControls();
    ShowTouchplate();
    SetToolbarStates(kToolbarMode);
}

void TouchplatePage::OnDelete() {
    MissionDetails* details = Details();
    const int row = SelectedRow(mList);
    if (details == nullptr || row < 0)
        return;
    METouchplateData* touchplate = ListElement<METouchplateData>(mList, row);
    if (mClipboard == touchplate)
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
    details->RemoveTouchplate(touchplate);
    if (planMap != nullptr)
        planMap->resetObjectPending = false;
    SelectListRow(mList, row - 1);
    OnSelectionChanged();
}

void TouchplatePage::OnHotKey(HotKey key) {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    if (key == HotKey::Copy) {
        mClipboard = mCurrent;
        return;
    }
    if (mClipboard == nullptr)
        return;
    auto touchplate = std::make_unique<METouchplateData>();
    *touchplate = *mClipboard;
    touchplate->Show();
    METouchplateData* added = touchplate.get();
    details->mTouchplates.push_back(std::move(touchplate));
    AddTouchplateItem(added);
    OnSelectionChanged();
}

void TouchplatePage::AddTouchplateItem(METouchplateData* touchplate) {
    SelectListRow(mList, AddElementItem(mList, touchplate->mName, touchplate, true));
}

void TouchplatePage::FillTouchplateList() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    {
        const QSignalBlocker quiet(mList);
        mList->clear();
    }
    int last = -1;
    for (const auto& touchplate : details->mTouchplates)
        last = AddElementItem(mList, touchplate->mName, touchplate.get(), true);
    SelectListRow(mList, last);
    OnSelectionChanged();
}

void TouchplatePage::ClearTouchplateList() {
    {
        const QSignalBlocker quiet(mList);
        mList->clear();
    }
    HideTouchplateControls();
    SelectListRow(mList, -1);
    mCurrent = nullptr;
}

void TouchplatePage::ClearElements() {
    mClipboard = nullptr;
    ClearTouchplateList();
}

void TouchplatePage::SelectTouchplateInList(METouchplateData* touchplate) {
    if (touchplate == nullptr || Details() == nullptr)
        return;
    SelectListRow(mList, FindElementRow(mList, touchplate));
    OnSelectionChanged();
}
