/*
 * Drives the editor page for hostage and terrorist teams. It has a tree of two fixed roots, with
 * teams below them and characters below teams, whose items carry raw pointers to the mission's
 * records. A plan combo lists the selected team's plans, and a step list holds the chosen plan's
 * steps. Tree selection sets the current team and character, which refills the combo, which shows
 * the plan and aims the plan map at the selected step's path. Changes the page makes itself run
 * under QSignalBlocker, and the handlers are then called directly.
 */
#include "editor/CharacterPage.h"
#include "editor/PageLists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "editor/CharacterPageDialogs.h"
#include "editor/DialogUtilities.h"
#include "editor/EditorWidget.h"
#include "editor/Game.h"
#include "editor/NotificationPolicy.h"
#include "editor/PlanStepDialogs.h"
#include "editor/UiText.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "mission/MECharacterData.h"
#include "mission/MEPlan.h"
#include "mission/MEPlanStep.h"
#include "mission/METeamMissionData.h"
#include "mission/MissionDetails.h"
#include "mission/MissionEditor.h"

namespace {

// Tree and list items keep their element pointer under this role, stored as a quintptr.
constexpr int kDataRole = Qt::UserRole;
// FillPlanCombo tells the fixed combo entries apart by this text alone, so a trigger plan carrying
// one of these names is listed as that kind.
constexpr const char* kStartLocationsText = "Start Locations";
constexpr const char* kDefaultPlanText = "Default Plan";
constexpr const char* kNewTriggerPlanText = "New Trigger Plan";
// OnDeleteStep finds a Begin step's partner in the list by these texts, compared
// case-insensitively.
constexpr const char* kEndTokenText = "End Token";
constexpr const char* kEndEscortText = "End Escort Hostage";

QString Latin(const char* text) {
    return QString::fromLatin1(text);
}

// An End step is added together with its Begin step and removed only along with it, so Delete
// refuses it.
bool IsEndStep(const MEPlanStep* step) {
    return step != nullptr &&
           (step->mType == MEPlanStepType::EndToken || step->mType == MEPlanStepType::EndEscortHostage);
}

// The plan map selects no point and edits no path.
void LetGoOfPath(MEPlanMapWidget& map) {
    map.SelectPoint(nullptr);
    map.SetCurrentPath(nullptr);
    map.SetPointMode(MEPlanMapWidget::NoPath);
    map.UseNoIcon();
}

} // namespace

CharacterPage::CharacterPage(QWidget* parent) : EditorPage(kTemplate, parent) {}

CharacterPage::~CharacterPage() = default;

// Creates every control and wires the handlers. The page is left with the plan and property
// controls disabled and only the two data-less roots in the tree.
void CharacterPage::InitialisePage() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* buttons = new QHBoxLayout;
    mNew = Named(new QPushButton(QStringLiteral("New")), 1029);
    mDelete = Named(new QPushButton(QStringLiteral("Delete")), 1030);
    buttons->addWidget(mNew);
    buttons->addWidget(mDelete);
    layout->addLayout(buttons);
    mTree = Named(new QTreeWidget, 1075);
    mTree->setHeaderHidden(true);
    // The tree takes what the page's height leaves: the plans and their pane below keep one
    // height whatever is selected, so the tree never moves under the mouse.
    layout->addWidget(mTree, 1);
    mGeneralProperties = Named(new QPushButton(QStringLiteral("General Properties")), 1034);
    layout->addWidget(mGeneralProperties);

    mPlans = Named(new QGroupBox(QStringLiteral("Plans")), 1058);
    auto* plans = new QGridLayout(mPlans);
    plans->setContentsMargins(6, 6, 6, 6);
    mPlanLabel = Named(new QLabel(QStringLiteral("Current Plan:")), 1070);
    mPlanCombo = Named(new QComboBox, 1043);
    mHide = Named(new QCheckBox(QStringLiteral("Hide")), 1069);
    mEditPlan = Named(new QPushButton(QStringLiteral("Edit")), 1039);
    mDeletePlan = Named(new QPushButton(QStringLiteral("Delete")), 1040);
    mSteps = Named(new QListWidget, 1035);
    mAddStep = Named(new QPushButton(QStringLiteral("Add")), 1038);
    mInsertStep = Named(new QPushButton(QStringLiteral("Insert Before")), 1036);
    mDeleteStep = Named(new QPushButton(QStringLiteral("Delete")), 1037);
    for (QPushButton* button : {mEditPlan, mDeletePlan, mAddStep, mInsertStep, mDeleteStep})
        AllowNarrowButton(button);
    // The plan list takes the group's width, so that "Start Locations", "New Trigger Plan" and
    // the trigger plans' names can be read.
    plans->addWidget(mPlanLabel, 0, 0);
    plans->addWidget(mPlanCombo, 1, 0);
    auto* planButtons = new QHBoxLayout;
    planButtons->addWidget(mEditPlan);
    planButtons->addWidget(mDeletePlan);
    planButtons->addStretch(1);
    planButtons->addWidget(mHide);
    plans->addLayout(planButtons, 2, 0);
    plans->addWidget(mSteps, 3, 0);
    auto* stepButtons = new QHBoxLayout;
    stepButtons->addWidget(mAddStep);
    stepButtons->addWidget(mDeleteStep);
    stepButtons->addWidget(mInsertStep);
    plans->addLayout(stepButtons, 4, 0);
    // The plan's pane goes below the plans.
    PlanStepPaneTable::AddPaneColumn(*this, *layout, mPlans, mSteps, PlanStepPaneTable::kCharacterReference);

    OnClicked(mNew, this, [this] { OnNew(); });
    OnClicked(mDelete, this, [this] { OnDelete(); });
    OnClicked(mGeneralProperties, this, [this] { OnGeneralProperties(); });
    OnClicked(mHide, this, [this] { OnHide(); });
    OnClicked(mAddStep, this, [this] { OnAddStep(false); });
    OnClicked(mInsertStep, this, [this] { OnAddStep(true); });
    OnClicked(mDeleteStep, this, [this] { OnDeleteStep(); });
    OnClicked(mEditPlan, this, [this] { OnEditTriggerPlan(); });
    OnClicked(mDeletePlan, this, [this] { OnDeleteTriggerPlan(); });
    // The combo and list handlers do nothing while no mission details are loaded.
    OnComboSelectionChanged(mPlanCombo, this, [this](int) {
        if (mDetails != nullptr)
            OnPlanComboChanged();
    });
    OnListSelectionChanged(mSteps, this, [this] {
        if (mDetails != nullptr)
            OnStepListChanged();
    });
    // A selection the user makes; the page's own selections call the handler themselves.
    connect(mTree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (mTree->signalsBlocked() || mDetails == nullptr)
            return;
        OnTreeSelectionChanged();
    });

    // No team is selected yet, so every control that acts on one starts disabled.
    EnablePlanControls(false);
    EnableGeneralPropertiesButton(false);
    mEditPlan->setEnabled(false);
    mDeletePlan->setEnabled(false);
    mTree->clear();
    // The roots carry no data, so TreeGetItemData returns null for them: an unset role reads as 0.
    mHostageRoot = new QTreeWidgetItem(mTree, QStringList(Latin(kHostageRoot)));
    mTerroristRoot = new QTreeWidgetItem(mTree, QStringList(Latin(kTerroristRoot)));
}

// ---- Page protocol ------------------------------------------------------------------------

void CharacterPage::OnPageActivated() {
    if (EditorWidget* widget = GetEditorWidget())
        widget->SetToolbarStates(0);
    // Coming back to the page reads the tree selection again, so the plan combo and the map follow
    // the current team once more.
    if (mCurrentTeam != nullptr || mCurrentCharacter != nullptr)
        ReadTreeSelection();
}

void CharacterPage::OnPageDeactivated() {
    if (mCurrentTeam != nullptr)
        mCurrentTeam->UpdateCurrentPlanVisibility();
}

void CharacterPage::OnRefreshPane() {
    mPanes.RefreshCurrentPane();
}

void CharacterPage::OnSelectedPointChanged() {
    mPanes.OnSelectedPointChanged();
}

void CharacterPage::FillPage(MissionDetails& details) {
    OnPageInitialise();
    // Another difficulty's selection names elements of that difficulty only.
    if (mDetails != &details) {
        mCurrentTeam = nullptr;
        mCurrentCharacter = nullptr;
        mCurrentPlanStep = nullptr;
    }
    mDetails = &details;
    FillTeamTree();
}

void CharacterPage::ReselectPage() {
    SelectCharacterInTree(mCurrentCharacter);
}

void CharacterPage::ClearPage() {
    OnPageInitialise();
    // The elements may be gone already: forget them before the plan map calls back.
    mDetails = nullptr;
    mCurrentTeam = nullptr;
    mCurrentCharacter = nullptr;
    mCurrentPlanStep = nullptr;
    mTeamClipboard = nullptr;
    if (MEPlanMapWidget* map = LoadedPlanMap())
        LetGoOfPath(*map);
    {
        // The roots' children are freed with signals blocked, so no selection handler runs on
        // items being deleted.
        const QSignalBlocker quiet(mTree);
        TreeDeleteChildren(mHostageRoot);
        TreeDeleteChildren(mTerroristRoot);
        mTree->setCurrentItem(nullptr);
    }
    ClearPlanControls();
    mPanes.HideCurrentPane();
    ClearPlanCombo();
    EnablePlanControls(false);
    EnableGeneralPropertiesButton(false);
}

std::vector<String> CharacterPage::GetZoneNames() const {
    std::vector<String> names;
    // A zone-name source set on the page takes the place of the rooms of the game's mission
    // editor.
    if (mZoneNames)
        return mZoneNames();
    if (gGame == nullptr || gGame->mMissionEditor == nullptr)
        return names;
    // Each name once, case aside, in room order.
    for (const MERoomData& room : gGame->mMissionEditor->mRooms) {
        if (room.mZoneName.Length() == 0)
            continue;
        const QString zone = ToQString(room.mZoneName);
        bool listed = false;
        // Names are compared case-insensitively: rooms zoned "Hall" and then "hall" list only
        // "Hall", the first one met.
        for (const String& name : names)
            listed = listed || ToQString(name).compare(zone, Qt::CaseInsensitive) == 0;
        if (!listed)
            names.push_back(room.mZoneName);
    }
    return names;
}

// ---- Tree ---------------------------------------------------------------------------------

QTreeWidgetItem* CharacterPage::TreeInsertItem(QTreeWidgetItem* parent, const String& text, void* data) {
    // The new item is made current while the tree is quiet, so each caller decides whether the
    // selection handler runs.
    auto* item = new QTreeWidgetItem(parent, QStringList(ToQString(text)));
    item->setData(0, kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
    // The parent is expanded so that the new child is visible.
    parent->setExpanded(true);
    const QSignalBlocker quiet(mTree);
    mTree->setCurrentItem(item);
    return item;
}

void* CharacterPage::TreeGetItemData(const QTreeWidgetItem* item) {
    return item != nullptr ? reinterpret_cast<void*>(item->data(0, kDataRole).value<quintptr>()) : nullptr;
}

void CharacterPage::TreeDeleteChildren(QTreeWidgetItem* item) {
    if (item == nullptr)
        return;
    // The children are detached first and then deleted one by one.
    for (QTreeWidgetItem* child : item->takeChildren())
        delete child;
}

QTreeWidgetItem* CharacterPage::InsertTeamItem(QTreeWidgetItem* root, METeamMissionData* team) {
    return InsertTreeElement(root, team->mName, team);
}

QTreeWidgetItem* CharacterPage::InsertCharacterItem(QTreeWidgetItem* teamItem, MECharacterData* character) {
    return InsertTreeElement(teamItem, character->mName, character);
}

// Each insertion selects the new item, enables the team controls and reads the selection again.
// Filling the tree therefore leaves the last inserted item current.
QTreeWidgetItem* CharacterPage::InsertTreeElement(QTreeWidgetItem* parent, const String& name,
                                                  void* element) {
    QTreeWidgetItem* item = TreeInsertItem(parent, name, element);
    EnablePlanControls(true);
    EnableGeneralPropertiesButton(true);
    ReadTreeSelection();
    return item;
}

void CharacterPage::FillTeamTree() {
    if (mDetails == nullptr)
        return;
    {
        const QSignalBlocker quiet(mTree);
        TreeDeleteChildren(mHostageRoot);
        TreeDeleteChildren(mTerroristRoot);
    }
    // Null teams and teams of any kind other than hostage or terrorist are not listed, and null
    // members are skipped.
    for (const auto& team : mDetails->mTeams) {
        if (team == nullptr ||
            (team->mKind != METeamMissionData::Hostage && team->mKind != METeamMissionData::Terrorist))
            continue;
        QTreeWidgetItem* root = team->mKind == METeamMissionData::Hostage ? mHostageRoot : mTerroristRoot;
        QTreeWidgetItem* teamItem = InsertTeamItem(root, team.get());
        for (int32_t i = 0; i < team->mMembers.Count(); ++i) {
            if (MECharacterData* member = team->GetMember(i))
                InsertCharacterItem(teamItem, member);
        }
    }
}

// Only the character level, two below the roots, is searched. A character that is not in the tree
// leaves the selection as it was.
void CharacterPage::SelectCharacterInTree(MECharacterData* character) {
    if (character == nullptr)
        return;
    for (QTreeWidgetItem* root : {mHostageRoot, mTerroristRoot}) {
        for (int t = 0; t < root->childCount(); ++t) {
            QTreeWidgetItem* teamItem = root->child(t);
            for (int c = 0; c < teamItem->childCount(); ++c) {
                if (TreeGetItemData(teamItem->child(c)) != character)
                    continue;
                {
                    const QSignalBlocker quiet(mTree);
                    mTree->setCurrentItem(teamItem->child(c));
                }
                // The item is made current quietly and then handled here, so the handler runs
                // once.
                OnTreeSelectionChanged();
                return;
            }
        }
    }
}

// Maps the current tree item onto the page's team and character. Nothing or a root clears both, a
// team item sets the team, and a character item sets the character and its team.
void CharacterPage::ReadTreeSelection() {
    QTreeWidgetItem* item = mTree->currentItem();
    QTreeWidgetItem* parent = item != nullptr ? item->parent() : nullptr;
    if (item == nullptr || parent == nullptr) {
        mCurrentCharacter = nullptr;
        if (mCurrentTeam != nullptr)
            ReleaseTeamPaths(mCurrentTeam);
        mCurrentTeam = nullptr;
        ClearPlanControls();
        return;
    }
    METeamMissionData* team = nullptr;
    if (parent->parent() != nullptr) {
        mCurrentCharacter = static_cast<MECharacterData*>(TreeGetItemData(item));
        team = mCurrentCharacter->mTeam;
    } else {
        team = static_cast<METeamMissionData*>(TreeGetItemData(item));
    }
    if (MEPlanMapWidget* map = LoadedPlanMap())
        map->SelectPoint(nullptr);
    // The outgoing team's plan visibility is updated before the page moves to the new team.
    if (mCurrentTeam != nullptr)
        mCurrentTeam->UpdateCurrentPlanVisibility();
    mCurrentTeam = team;
    // Row 0, the start locations whenever the combo is filled, is selected and shown. An empty
    // combo gives -1, which clears the plan controls.
    SetComboSelection(mPlanCombo, mPlanCombo->count() > 0 ? 0 : -1);
    OnPlanComboChanged();
}

void CharacterPage::OnTreeSelectionChanged() {
    QTreeWidgetItem* item = mTree->currentItem();
    if (item == nullptr || item->parent() == nullptr) {
        // A root names no team: the team selected before is neither shown nor acted on, by the
        // plan buttons or on the plan map.
        ReadTreeSelection();
        ClearPlanCombo();
        EnablePlanControls(false);
        EnableGeneralPropertiesButton(false);
        mPanes.SetCurrentPane(PlanStepPaneTable::kNoPane);
        return;
    }
    ReadTreeSelection();
    // Enabled before the plan is shown, so that an End step shown last keeps its Delete greyed.
    EnablePlanControls(true);
    // The team controls come on before FillPlanCombo shows a plan, which then sets the step Delete
    // button for the step it shows.
    EnableGeneralPropertiesButton(true);
    FillPlanCombo();
}

// On a root, a team of that root's kind is added, with the root's text as its label. On a team, a
// character of the team's kind is added. A character item adds nothing.
void CharacterPage::OnNew() {
    if (mDetails == nullptr)
        return;
    QTreeWidgetItem* item = mTree->currentItem();
    if (item == nullptr)
        return;
    String name;
    if (item->parent() == nullptr) {
        if (!RunNewTeamDialog(this, name))
            return;
        const String label = ToEngineString(item->text(0));
        if (METeamMissionData* team =
                mDetails->AddTeam(label.Text(), name.Text() != nullptr ? name.Text() : ""))
            InsertTeamItem(item, team);
        return;
    }
    const bool isTeam = item->parent()->parent() == nullptr;
    if (!RunNewCharacterDialog(this, name) || !isTeam)
        return;
    auto* team = static_cast<METeamMissionData*>(TreeGetItemData(item));
    const char* text = name.Text() != nullptr ? name.Text() : "";
    // Every team kind other than Terrorist gets a hostage.
    MECharacterData* character = team->mKind == METeamMissionData::Terrorist
                                     ? mDetails->AddTerrorist(text, team)
                                     : mDetails->AddHostage(text, team);
    if (character != nullptr)
        InsertCharacterItem(item, character);
}

// Removes the selected team or character from the mission and the tree. It then selects the next
// sibling or, after the last one, the parent, and handles that selection.
void CharacterPage::OnDelete() {
    if (mDetails == nullptr)
        return;
    QTreeWidgetItem* item = mTree->currentItem();
    if (item == nullptr || item->parent() == nullptr)
        return;
    if (item->parent()->parent() != nullptr) {
        mDetails->RemoveCharacter(static_cast<MECharacterData*>(TreeGetItemData(item)));
        mCurrentCharacter = nullptr;
    } else {
        auto* team = static_cast<METeamMissionData*>(TreeGetItemData(item));
        {
            const QSignalBlocker quiet(mTree);
            // Each member is removed from the mission before its item is deleted, all with signals
            // blocked.
            for (QTreeWidgetItem* child : item->takeChildren()) {
                mDetails->RemoveCharacter(static_cast<MECharacterData*>(TreeGetItemData(child)));
                delete child;
            }
        }
        mCurrentCharacter = nullptr;
        // The plan map must not keep adding points to a path of the deleted team.
        ReleaseTeamPaths(team);
        if (mCurrentTeam == team) {
            mCurrentPlanStep = nullptr;
            mCurrentTeam = nullptr;
        }
        mDetails->RemoveTeam(team);
        // A team that no longer exists can no longer be pasted.
        if (mTeamClipboard == team)
            mTeamClipboard = nullptr;
    }
    // The sibling is taken before the item is deleted, because the deletion shifts the indices of
    // the children after it.
    QTreeWidgetItem* parent = item->parent();
    const int index = parent->indexOfChild(item);
    QTreeWidgetItem* sibling = index + 1 < parent->childCount() ? parent->child(index + 1) : nullptr;
    {
        const QSignalBlocker quiet(mTree);
        delete item;
    }
    if (MEPlanMapWidget* map = LoadedPlanMap())
        LetGoOfPath(*map);
    {
        const QSignalBlocker quiet(mTree);
        mTree->setCurrentItem(sibling != nullptr ? sibling : parent);
    }
    OnTreeSelectionChanged();
}

void CharacterPage::OnGeneralProperties() {
    if (mDetails == nullptr)
        return;
    QTreeWidgetItem* item = mTree->currentItem();
    if (item == nullptr || item->parent() == nullptr)
        return;
    // A path table set on the page takes the place of the game's; either may be null.
    const PathTable* paths = mPaths;
    if (paths == nullptr && gGame != nullptr)
        paths = gGame->mPathTable;
    if (item->parent()->parent() != nullptr) {
        auto* character = static_cast<MECharacterData*>(TreeGetItemData(item));
        mCurrentCharacter = character;
        // The tree text follows the name only when the dialog returns true.
        if (RunCharacterPropertiesDialog(this, *character, paths))
            item->setText(0, ToQString(character->mName));
    } else {
        auto* team = static_cast<METeamMissionData*>(TreeGetItemData(item));
        mCurrentTeam = team;
        if (RunTeamPropertiesDialog(this, *team)) {
            item->setText(0, ToQString(team->mName));
            item->setExpanded(true);
        }
    }
}

// ---- Plans --------------------------------------------------------------------------------

int32_t CharacterPage::PlanKindAt(int32_t position) const {
    // Each combo row holds its PlanKind as item data; an empty or invalid row gives -1.
    if (position < 0 || position >= mPlanCombo->count())
        return -1;
    return mPlanCombo->itemData(position).toInt();
}

// Lists Start Locations, Default Plan, the team's trigger plans in plan order, then New Trigger
// Plan. OnPlanComboChanged and OnHide use the combo row as the team's plan position.
void CharacterPage::FillPlanCombo() {
    mPlanNameList.clear();
    mPlanNameList.emplace_back(kStartLocationsText);
    mPlanNameList.emplace_back(kDefaultPlanText);
    if (mCurrentTeam != nullptr) {
        for (const auto& plan : mCurrentTeam->mPlans) {
            if (plan->mTriggerPlan)
                mPlanNameList.push_back(plan->mName);
        }
    }
    mPlanNameList.emplace_back(kNewTriggerPlanText);
    {
        // The combo is refilled quietly; its handler is then called once, directly.
        const QSignalBlocker quiet(mPlanCombo);
        mPlanCombo->clear();
        for (const String& name : mPlanNameList) {
            PlanKind kind = TriggerPlan;
            if (name == kStartLocationsText)
                kind = StartLocations;
            else if (name == kDefaultPlanText)
                kind = DefaultPlan;
            else if (name == kNewTriggerPlanText)
                kind = NewTriggerPlan;
            mPlanCombo->addItem(ToQString(name), static_cast<int>(kind));
        }
    }
    // Selects the row before New Trigger Plan. With no trigger plans that is row 1, the default
    // plan; with two, it is row 3, the second trigger plan.
    SetComboSelection(mPlanCombo, static_cast<int>(mPlanNameList.size()) - 2);
    OnPlanComboChanged();
}

void CharacterPage::OnPlanComboChanged() {
    if (mCurrentTeam == nullptr) {
        ClearPlanControls();
        return;
    }
    // Kept so that a cancelled new trigger plan can put the previous plan back.
    const int32_t previousPlan = mCurrentTeam->mCurrentPlan;
    const int32_t position = mPlanCombo->currentIndex();
    int32_t kind = PlanKindAt(position);
    // The team's current plan is the combo row itself.
    if (position != -1)
        mCurrentTeam->mCurrentPlan = position;
    mEditPlan->setEnabled(kind == TriggerPlan);
    mDeletePlan->setEnabled(kind == TriggerPlan);

    if (kind == NewTriggerPlan) {
        // The proposal is named after the New Trigger Plan row: with two trigger plans that row is
        // 4, giving "Trigger 4".
        const String proposal(QString::asprintf("Trigger %d", position).toLatin1().constData());
        if (!RunNewTriggerPlanDialog(this, proposal, mPlanNameList, *mCurrentTeam)) {
            // Nothing was added: the plan shown before stays current and selected.
            mCurrentTeam->mCurrentPlan = previousPlan;
            SetComboSelection(mPlanCombo, previousPlan);
            mEditPlan->setEnabled(PlanKindAt(previousPlan) == TriggerPlan);
            mDeletePlan->setEnabled(PlanKindAt(previousPlan) == TriggerPlan);
            return;
        }
        // The new plan is looked up at the row New Trigger Plan had, and its triggers are edited
        // at once.
        if (MEPlan* plan = mCurrentTeam->GetPlan(position))
            RunEditTriggerPlanDialog(this, *plan, GetZoneNames());
        // The combo lists the new plan and shows it, whatever became of its triggers.
        FillPlanCombo();
        return;
    }

    kind = PlanKindAt(position);
    // Start locations have no steps: the step controls are disabled and the start-locations pane
    // is shown.
    if (kind == StartLocations) {
        EnableStepControls(false);
        mCurrentTeam->UpdateCurrentPlanVisibility();
        SelectPane(PlanStepPaneTable::kStartPlanRow);
        ShowCurrentPlan();
        return;
    }
    mCurrentTeam->UpdateCurrentPlanVisibility();
    SelectPane(PlanStepPaneTable::kNoPane);
    // Any other valid row shows its plan's steps. No row (-1) empties the step list.
    if (position > 0) {
        EnablePlanControls(true);
        ShowCurrentPlan();
    } else if (position == -1) {
        ClearPlanControls();
    }
}

// The start-locations plan puts its point set on the plan map. Every other plan has the team fill
// the step list through this page, and its last step is selected.
void CharacterPage::ShowCurrentPlan() {
    ClearList(mSteps);
    mCurrentPlanStep = nullptr;
    if (mCurrentTeam == nullptr || mCurrentTeam->mCurrentPlan == -1)
        return;
    MEPlan* plan = mCurrentTeam->GetPlan(mCurrentTeam->mCurrentPlan);
    if (plan == nullptr)
        return;
    MEPlanMapWidget* map = LoadedPlanMap();
    if (plan->mStartLocationsPlan) {
        if (map != nullptr) {
            map->SetCurrentPath(&plan->mStartLocations);
            map->SetPointMode(MEPlanMapWidget::PointSet);
            map->UseStartLocationIcon();
            // An object another page selected must not stay draggable in the 3D view.
            map->SelectObject(nullptr);
        }
        mPanes.RefreshCurrentPane();
    } else {
        mCurrentTeam->FillCurrentPlanList(this);
        // Selects the last row, or -1 in an empty list, before the step handler runs.
        SelectListRow(mSteps, mSteps->count() - 1);
        OnStepListChanged();
    }
    // The Hide box mirrors the plan's flag, and the plan's visibility is applied to match.
    SetButtonChecked(mHide, plan->mHidden);
    if (plan->mHidden)
        mCurrentTeam->HidePlan(mCurrentTeam->mCurrentPlan);
    else
        mCurrentTeam->ShowPlan(mCurrentTeam->mCurrentPlan);
}

void CharacterPage::OnEditTriggerPlan() {
    // Acts only while a trigger plan row is selected.
    if (mCurrentTeam == nullptr || PlanKindAt(mPlanCombo->currentIndex()) != TriggerPlan)
        return;
    MEPlan* plan = mCurrentTeam->GetPlan(mCurrentTeam->mCurrentPlan);
    if (plan == nullptr || !RunEditTriggerPlanDialog(this, *plan, GetZoneNames()))
        return;
    // The combo is refilled so that a renamed plan shows its new name; the same row is then
    // selected and shown again.
    const int position = mPlanCombo->currentIndex();
    FillPlanCombo();
    SetComboSelection(mPlanCombo, position);
    OnPlanComboChanged();
}

void CharacterPage::OnDeleteTriggerPlan() {
    const int position = mPlanCombo->currentIndex();
    if (mCurrentTeam == nullptr || PlanKindAt(position) != TriggerPlan)
        return;
    // The plan map lets go of the plan's paths before DeletePlan, so it keeps no pointer into the
    // deleted plan.
    ReleasePlanPaths(mCurrentTeam->GetPlan(position));
    mCurrentPlanStep = nullptr;
    mCurrentTeam->DeletePlan(position);
    // The refill then selects the last remaining trigger plan, or the default plan when none is
    // left.
    FillPlanCombo();
}

void CharacterPage::OnHide() {
    if (mCurrentTeam == nullptr)
        return;
    const int position = mPlanCombo->currentIndex();
    // The box already shows its new state when this runs. The plan's flag follows it so that
    // ShowCurrentPlan restores it.
    if (IsButtonChecked(mHide))
        mCurrentTeam->HidePlan(position);
    else
        mCurrentTeam->ShowPlan(position);
    if (MEPlan* plan = mCurrentTeam->GetPlan(position))
        plan->mHidden = IsButtonChecked(mHide);
}

// ---- Steps --------------------------------------------------------------------------------

void CharacterPage::InsertItem(int32_t position, const char* text, MEPlanStep* step) {
    // The step pointer is stored as a quintptr. An out-of-range position appends, and the
    // insertion is quiet.
    auto* item = new QListWidgetItem(Latin(text != nullptr ? text : ""));
    item->setData(kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(step)));
    const QSignalBlocker quiet(mSteps);
    if (position < 0 || position >= mSteps->count())
        mSteps->addItem(item);
    else
        mSteps->insertItem(position, item);
}

void CharacterPage::AppendItem(const char* text, MEPlanStep* step) {
    InsertItem(-1, text, step);
}

void CharacterPage::SelectItem(int32_t position) {
    // An out-of-range position selects the last row, or -1 when the list is empty.
    SelectListRow(mSteps, position < 0 || position >= mSteps->count() ? mSteps->count() - 1 : position);
}

void CharacterPage::NotifySelectionChanged() {
    OnStepListChanged();
}

int32_t CharacterPage::SelectedStepRow() const {
    const QList<QListWidgetItem*> selected = mSteps->selectedItems();
    // The row of the first selected item, or -1 when nothing is selected.
    return selected.isEmpty() ? -1 : mSteps->row(selected.front());
}

void CharacterPage::SelectPane(int32_t row) {
    mPanes.SetCurrentPane(row);
}

// A selected step chooses the pane for its type. With no selection, start locations (row 0) keep
// the current pane and every other plan shows no pane.
void CharacterPage::OnStepListChanged() {
    const int32_t row = SelectedStepRow();
    int32_t pane = mPanes.GetCurrentPane();
    if (row != -1) {
        mCurrentPlanStep = ListElement<MEPlanStep>(mSteps, row);
        pane = PlanStepPaneTable::RowOfStepType(mCurrentPlanStep->mType);
    } else if (mPlanCombo->currentIndex() != 0) {
        pane = PlanStepPaneTable::kNoPane;
    }
    SelectPane(pane);
    SelectPlanStep(row);
}

// Aims the plan map at the selected step's points. Only a patrol path takes waypoints; trigger
// plans draw with gold icons and the others with green.
void CharacterPage::SelectPlanStep(int32_t row) {
    SelectListRow(mSteps, row);
    MEPlanMapWidget* map = LoadedPlanMap();
    if (row == -1) {
        mCurrentPlanStep = nullptr;
        if (map != nullptr) {
            map->SelectPoint(nullptr);
            map->SetCurrentPath(nullptr);
            map->UseNoIcon();
            map->SetPointMode(MEPlanMapWidget::NoPath);
        }
        mDeleteStep->setEnabled(false);
        return;
    }
    if (map != nullptr) {
        map->SetCurrentPath(mCurrentPlanStep->GetPoints());
        map->SetPointMode(mCurrentPlanStep->mType == MEPlanStepType::PatrolPath
                              ? MEPlanMapWidget::WaypointPath
                              : MEPlanMapWidget::NoPath);
        MEPlan* plan = mCurrentTeam != nullptr ? mCurrentTeam->GetPlan(mCurrentTeam->mCurrentPlan) : nullptr;
        if (plan != nullptr && plan->mTriggerPlan)
            map->UseGoldPathIcons();
        else
            map->UseGreenPathIcons();
    }
    // An End step keeps Delete greyed.
    mDeleteStep->setEnabled(!IsEndStep(mCurrentPlanStep));
    mPanes.RefreshCurrentPane();
}

// Insert Before places the step at the selected row, or appends it when nothing is selected. A
// Begin Token or Begin Escort Hostage step gets its End step right after it: inserting at row 2
// puts the Begin at 2 and the End at 3.
void CharacterPage::OnAddStep(bool insertBefore) {
    if (mDetails == nullptr || mCurrentTeam == nullptr)
        return;
    MEPlan* plan = mCurrentTeam->GetPlan(mCurrentTeam->mCurrentPlan);
    if (plan == nullptr || plan->mStartLocationsPlan)
        return;
    int32_t type = -1;
    if (!RunNewPlanStepDialog(this, type) || type < 0)
        return;
    const int32_t position = insertBefore ? SelectedStepRow() : -1;
    const auto add = [this](int32_t at, int32_t kind) {
        MEPlanStep* step = CreatePlanStep(this, at, kind);
        if (step == nullptr)
            return false;
        if (!mCurrentTeam->InsertStepInCurrentPlan(step, at)) {
            // The plan did not take it: neither the list nor the panes may keep it.
            const int32_t row = at < 0 ? mSteps->count() - 1 : at;
            RemoveListItem(row);
            delete step;
            return false;
        }
        return true;
    };
    // When the Begin step is refused, no End step is added.
    if (!add(position, type))
        return;
    const int32_t next = position < 0 ? -1 : position + 1;
    if (type == MEPlanStepType::BeginToken)
        add(next, MEPlanStepType::EndToken);
    else if (type == MEPlanStepType::BeginEscortHostage)
        add(next, MEPlanStepType::EndEscortHostage);
}

// Takes the row out without deleting its step. It selects the row that slides into its place, or
// nothing after the last, then returns the step for the caller to release.
MEPlanStep* CharacterPage::RemoveListItem(int32_t row) {
    if (row < 0 || row >= mSteps->count())
        return nullptr;
    auto* step = ListElement<MEPlanStep>(mSteps, row);
    DeleteListRow(mSteps, row);
    // Removing row 2 of 5 selects the new row 2; removing the last row selects nothing.
    SelectListRow(mSteps, row < mSteps->count() ? row : -1);
    OnStepListChanged();
    return step;
}

void CharacterPage::OnDeleteStep() {
    if (mCurrentTeam == nullptr)
        return;
    const int32_t row = SelectedStepRow();
    if (row < 0)
        return;
    auto* selected = ListElement<MEPlanStep>(mSteps, row);
    if (IsEndStep(selected))
        return;
    MEPlanStep* step = RemoveListItem(row);
    if (step->mType == MEPlanStepType::BeginToken || step->mType == MEPlanStepType::BeginEscortHostage) {
        const QString endText =
            Latin(step->mType == MEPlanStepType::BeginToken ? kEndTokenText : kEndEscortText);
        int32_t found = -1;
        // The partner End step is searched for from the removed row to the end and then from the
        // top, so the nearest End after the Begin is found first.
        for (int32_t i = row; i < mSteps->count() && found < 0; ++i) {
            if (mSteps->item(i)->text().compare(endText, Qt::CaseInsensitive) == 0)
                found = i;
        }
        for (int32_t i = 0; i < row && i < mSteps->count() && found < 0; ++i) {
            if (mSteps->item(i)->text().compare(endText, Qt::CaseInsensitive) == 0)
                found = i;
        }
        if (found >= 0) {
            MEPlanStep* end = RemoveListItem(found);
            // The End step's path is released before the plan drops the step.
            ReleasePath(end->GetPoints());
            mCurrentTeam->RemoveStepFromCurrentPlan(end);
        }
    }
    // The page's own pointer and the map's path are both cleared before the step leaves the plan.
    ReleasePath(step->GetPoints());
    if (mCurrentPlanStep == step)
        mCurrentPlanStep = nullptr;
    mCurrentTeam->RemoveStepFromCurrentPlan(step);
}

// Unchecks Hide, empties the step list and forgets the current step. The combo is left as it is.
void CharacterPage::ClearPlanControls() {
    SetButtonChecked(mHide, false);
    ClearList(mSteps);
    mCurrentPlanStep = nullptr;
}

void CharacterPage::ClearPlanCombo() {
    // No team: no plans to list and nothing for the trigger plan's buttons to act on.
    mPlanNameList.clear();
    {
        const QSignalBlocker quiet(mPlanCombo);
        mPlanCombo->clear();
    }
    mEditPlan->setEnabled(false);
    mDeletePlan->setEnabled(false);
}

void CharacterPage::EnableStepControls(bool enable) {
    for (QWidget* control : {static_cast<QWidget*>(mSteps), static_cast<QWidget*>(mAddStep),
                             static_cast<QWidget*>(mInsertStep), static_cast<QWidget*>(mDeleteStep)})
        control->setEnabled(enable);
}

void CharacterPage::EnablePlanControls(bool enable) {
    mPlanLabel->setEnabled(enable);
    mPlanCombo->setEnabled(enable);
    mHide->setEnabled(enable);
    EnableStepControls(enable);
}

void CharacterPage::EnableGeneralPropertiesButton(bool enable) {
    mGeneralProperties->setEnabled(enable);
}

// ---- Copy and paste ----------------------------------------------------------------------

void CharacterPage::OnHotKey(HotKey key) {
    // Copy keeps only a pointer to the current team. The team is duplicated when it is pasted, so
    // edits made after Copy are pasted too.
    if (key == HotKey::Copy) {
        mTeamClipboard = mCurrentTeam;
        return;
    }
    // Any other hot key pastes, and only while a copied team and mission details exist.
    if (mTeamClipboard == nullptr || mDetails == nullptr)
        return;
    const METeamMissionData& source = *mTeamClipboard;
    const String label = source.GetTypeLabel();
    // A new team is added with the source's label and name, then takes the source's data.
    METeamMissionData* team =
        mDetails->AddTeam(label.Text(), source.mName.Text() != nullptr ? source.mName.Text() : "");
    if (team == nullptr)
        return;
    *team = source;
    QTreeWidgetItem* teamItem =
        InsertTeamItem(team->mKind == METeamMissionData::Terrorist ? mTerroristRoot : mHostageRoot, team);
    // Each member is created again under the new team as a hostage or a terrorist by its own kind,
    // then given the source member's data.
    for (int32_t i = 0; i < source.mMembers.Count(); ++i) {
        const MECharacterData* member = source.GetMember(i);
        if (member == nullptr)
            continue;
        const char* name = member->mName.Text() != nullptr ? member->mName.Text() : "";
        MECharacterData* copy = member->mKind == MECharacterData::Hostage
                                    ? mDetails->AddHostage(name, team)
                                    : mDetails->AddTerrorist(name, team);
        if (copy == nullptr)
            continue;
        *copy = *member;
        InsertCharacterItem(teamItem, copy);
    }
}

// ---- The plan map's current path ---------------------------------------------------------

void CharacterPage::ReleasePath(const MEPlanMapPath* path) {
    // Only the path the plan map is editing is released; any other path is left alone.
    MEPlanMapWidget* map = LoadedPlanMap();
    if (map != nullptr && path != nullptr && map->GetCurrentPath() == path)
        LetGoOfPath(*map);
}

// A plan's paths are its start locations and the points of each of its steps.
void CharacterPage::ReleasePlanPaths(MEPlan* plan) {
    if (plan == nullptr)
        return;
    ReleasePath(&plan->mStartLocations);
    for (const auto& step : plan->mSteps)
        ReleasePath(step->GetPoints());
}

void CharacterPage::ReleaseTeamPaths(METeamMissionData* team) {
    // The team must not be null: each of its plans is released in turn.
    for (const auto& plan : team->mPlans)
        ReleasePlanPaths(plan.get());
}
