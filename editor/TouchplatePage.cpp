/*
 * Builds and drives the touchplate page: a list of the mission's touchplates with New and Delete,
 * and a Trigger Properties group that shows only while a row is selected. Selecting a row sets
 * mCurrent, copies its name, text file and four flags into the controls and selects its marker on
 * the plan map. Edits go straight into mCurrent: the name as it is typed, the flags on each click
 * and the text file through Browse or Reset. The human and object trigger lists change through
 * TriggerSelectionsDialog on OK.
 */
#include "editor/TouchplatePage.h"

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
#include "mission/MissionDetails.h"

namespace {

// Every control of the properties group, shown and hidden together as one set.
constexpr int32_t kTouchplateControls[] = {
    TouchplatePage::kPropertiesGroup,   TouchplatePage::kNameLabel,      TouchplatePage::kName,
    TouchplatePage::kPressureTrigger,   TouchplatePage::kIgnoreHostages, TouchplatePage::kIgnoreTerrorists,
    TouchplatePage::kIgnoreTeamMembers, TouchplatePage::kTriggerHumans,  TouchplatePage::kTriggerObjects,
    TouchplatePage::kTextFile,          TouchplatePage::kReset,          TouchplatePage::kBrowse,
};

} // namespace

TouchplatePage::TouchplatePage(QWidget* parent) : ElementListPage(kTemplate, true, parent) {
    auto* layout = new QVBoxLayout(this);
    const ElementListBox touchplates =
        MakeElementListBox(QStringLiteral("Touchplates"), kList, kNew, kDelete);
    mList = touchplates.list;
    layout->addWidget(touchplates.box);

    auto* group = Named(new QGroupBox(QStringLiteral("Trigger Properties")), kPropertiesGroup);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(Named(new QLabel(QStringLiteral("Unique Name:")), kNameLabel));
    mName = Named(new QLineEdit(), kName);
    groupLayout->addWidget(mName);
    // Index i here is the index into mFlags and the field order used by ShowTouchplate and
    // OnFlags: 0 pressure plate, 1 hostages, 2 terrorists, 3 team members.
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
            OnElementSelectionChanged();
    });
    // Every edit of the name field renames the selected touchplate.
    OnEditChanged(mName, this, [this] { OnRename(); });
    OnClicked(touchplates.add, this, [this] { OnNew(); });
    OnClicked(touchplates.remove, this, [this] { DeleteSelectedElement(&MissionDetails::RemoveTouchplate); });
    OnClicked(humans, this, [this] { OnTriggerHumans(); });
    OnClicked(objects, this, [this] { OnTriggerObjects(); });
    OnClicked(browse, this, [this] { OnBrowse(); });
    OnClicked(reset, this, [this] { OnReset(); });
}

void TouchplatePage::ShowTouchplateControls() {
    ShowControls(this, kTouchplateControls, true);
}

void TouchplatePage::HideTouchplateControls() {
    ShowControls(this, kTouchplateControls, false);
}

void TouchplatePage::OnPageActivated() {
    SetToolbarStates(kToolbarMode);
    // The touchplate is reloaded only when both a plan map and a mission are loaded.
    if (LoadedPlanMap() != nullptr && Details() != nullptr)
        ShowTouchplate();
}

void TouchplatePage::OnElementSelectionChanged() {
    if (SelectedRow(mList) < 0) {
        HideTouchplateControls();
        return;
    }
    ShowTouchplateControls();
    ShowTouchplate();
}

void TouchplatePage::ShowTouchplate() {
    // mCurrent follows the selected row. When the row yields no element, the map selection is
    // cleared and the controls keep their old contents.
    mCurrent = ListElement<METouchplateData>(mList, SelectedRow(mList));
    if (mCurrent == nullptr) {
        SelectPlacedObject(nullptr);
        return;
    }
    // Showing the name is no renaming.
    SetEditTextQuietly(mName, mCurrent->mName);
    mTextFile->setText(ToQString(mCurrent->mTextFile));
    SetButtonChecked(mFlags[0], mCurrent->mIsPressurePlate);
    SetButtonChecked(mFlags[1], mCurrent->mNotTriggeredByHostages);
    SetButtonChecked(mFlags[2], mCurrent->mNotTriggeredByTerrorists);
    SetButtonChecked(mFlags[3], mCurrent->mNotTriggeredByTeamMembers);
    SelectPlacedObject(&mCurrent->mMarker);
}

void TouchplatePage::OnRename() {
    // The entry keeps its place until the next fill sorts the list again.
    if (Details() != nullptr)
        RenameSelectedElement<METouchplateData>(mList, mName);
}

void TouchplatePage::OnFlags() {
    // Writes all four flags from the boxes, whichever box was clicked.
    if (Details() == nullptr || mCurrent == nullptr)
        return;
    mCurrent->mIsPressurePlate = IsButtonChecked(mFlags[0]);
    mCurrent->mNotTriggeredByHostages = IsButtonChecked(mFlags[1]);
    mCurrent->mNotTriggeredByTerrorists = IsButtonChecked(mFlags[2]);
    mCurrent->mNotTriggeredByTeamMembers = IsButtonChecked(mFlags[3]);
}

// Offers the names of the mission's teams, skipping empty entries, and passes the current humans
// list to the dialog; the list is replaced only on OK.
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

// Candidates come from objectives, then sound emitters, then scene object names, in that order and
// with repeats kept; the objects list is replaced only on OK.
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
    // A false return leaves both the stored text file and the field unchanged.
    if (!BrowseForDataFile(this, "txt", PathTable::MissionTextPath, mCurrent->mTextFile))
        return;
    mTextFile->setText(ToQString(mCurrent->mTextFile));
}

void TouchplatePage::OnReset() {
    if (Details() == nullptr || mCurrent == nullptr)
        return;
    // Reset stores kNoTextFile in the touchplate and shows the same text in the field.
    mCurrent->mTextFile = kNoTextFile;
    mTextFile->setText(QString::fromLatin1(kNoTextFile));
}

void TouchplatePage::OnNew() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    // The new touchplate is listed first; AwaitObjectPlacement then runs, the controls show, and
    // the touchplate's values and marker are loaded.
    AddTouchplateItem(details->AddTouchplate());
    AwaitObjectPlacement();
    ShowTouchplateControls();
    ShowTouchplate();
    SetToolbarStates(kToolbarMode);
}

void TouchplatePage::OnHotKey(HotKey key) {
    if (MissionDetails* details = Details())
        PasteIntoList(key, details->mTouchplates, true);
}

void TouchplatePage::AddTouchplateItem(METouchplateData* touchplate) {
    AddElementEntry(touchplate);
}

void TouchplatePage::FillTouchplateList() {
    MissionDetails* details = Details();
    if (details == nullptr)
        return;
    // After the fill, the controls are shown or hidden to match whatever selection remains.
    FillElementEntries(details->mTouchplates);
    OnElementSelectionChanged();
}

void TouchplatePage::ClearTouchplateList() {
    ClearElementEntries();
    HideTouchplateControls();
}

void TouchplatePage::ClearElements() {
    // Forgets any copied element before the list is emptied.
    mClipboard = nullptr;
    ClearTouchplateList();
}

void TouchplatePage::SelectTouchplateInList(METouchplateData* touchplate) {
    SelectElementInList(touchplate);
}
