/*
 * Builds the editing pane for each kind of plan step on a plan page and switches between them. The
 * table has one row per step type plus a Start Plan row; the constructor makes a pane object per
 * row and hands the page's control group a build callback and a procedure that fills fixed lists
 * and then refreshes. Every pane reads the host's current step when it refreshes and writes each
 * control change straight back into that step; refreshes fill controls under signal blockers so
 * the fill is not written back. SetCurrentPane shows one group at a time, and refresh and
 * point-change calls reach a pane only once its group has been created. AddPaneColumn sizes the
 * pane area by building throwaway panes against a host that returns null.
 */
#include "editor/PlanStepPanes.h"
#include "editor/PageLists.h"

#include <algorithm>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "editor/NotificationPolicy.h"
#include "editor/PlanStepDialogs.h"
#include "editor/UiText.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "mission/MECharacterData.h"
#include "mission/MEMissionObjectiveData.h"
#include "mission/MEPlan.h"
#include "mission/MEPlanMap.h"
#include "mission/MEPlanSteps.h"
#include "mission/METeamMissionData.h"
#include "mission/MEVehicleData.h"
#include "mission/MissionDetails.h"
#include "mission/PlanVocabulary.h"
#include "mission/RulesOfEngagement.h"

// A waypoint action's number is its row in the Action list: row 0 is "No Action", and the row
// chosen is the number passed to SetSelectedPointAction.
const char* const kWaypointActionNames[9] = {
    "No Action", "Flashbang Room", "Frag Room",     "Breach Door",        "Sniper",
    "Cover",     "Defend",         "Frag Anywhere", "Flashbang Anywhere",
};

// A Play Animation step's mAnimation indexes this table; PlayAnimationPane shows the name, and an
// index outside 0 to kAnimationCount - 1 falls back to the step's mUnknownWord.
const AnimationEntry kAnimations[kAnimationCount] = {
    {"ReactGunButtToBackCaptive", "Gun butt to back, hostage upright reaction while captive."},
    {"ReactGunButtToFrontCaptive", "Gun butt to front, hostage upright reaction while captive."},
    {"ReactFrontalHitToHeadKneeling", "Frontal hit to head, hostage kneeling reaction."},
    {"ReactBackHitToHeadKneeling", "Back hit to head, hostage kneeling reaction."},
    {"ReactQuickPhoneCallUpright", "Quick phone call, upright terrorist."},
    {"ReactNudgingBodyWithFootUpright", "Nudging body w/foot (to make sure it's dead), upright terrorist."},
    {"ReactCheckingBodyWithHandUpright", "Check body w/hand, upright terrorist."},
    {"TerroristHandGesture1", "Terrorist hand gesture 1."},
    {"TerroristHandGesture2", "Terrorist hand gesture 2."},
    {"TerroristHandGesture3", "Terrorist hand gesture 3."},
    {"TerroristHandGesture4", "Terrorist hand gesture 4."},
};

// Row order must follow the MEPlanStepType numbering, because RowOfStepType and MakePlanStepPane
// use a step type as a row index. A template id of 0 makes RowOfStepType answer kNoPane for that
// type. The reference control id decides which column's height measurement includes the row.
const std::array<PlanStepPaneTable::RowSpec, PlanStepPaneTable::kRowCount> PlanStepPaneTable::kRows = {{
    {"GuardSpot", 101, kCharacterReference},
    {"PatrolPath", 114, kCharacterReference},
    {"VehiclePatrolPath", 125, kVehicleReference},
    {"ChangeSOP", 117, kCharacterReference},
    {"ManipulateObject", 120, kCharacterReference},
    {"EliminateThreat", 119, kCharacterReference},
    {"ChangeSpeed", 126, kVehicleReference},
    {"BeginToken", 138, kCharacterReference},
    {"EndToken", 0, kCharacterReference},
    {"BeginEscortHostage", 173, kCharacterReference},
    {"EndEscortHostage", 0, kCharacterReference},
    {"ActivateTeam", 175, kCharacterReference},
    {"UseRadio", 0, kCharacterReference},
    {"RadioCheckIn", 174, kCharacterReference},
    {"EngageHostageOn", 0, kCharacterReference},
    {"EngageHostageOff", 0, kCharacterReference},
    {"DetonateBreachingCharge", 0, kCharacterReference},
    {"Surrender", 0, kCharacterReference},
    {"TargetActor", 180, kCharacterReference},
    {"AddZone", 181, kCharacterReference},
    {"ClearZones", 0, kCharacterReference},
    {"PatrolZones", 0, kCharacterReference},
    {"PlayAnimation", 182, kCharacterReference},
    {"PlaySound", 183, kCharacterReference},
    {"KillSelf", 186, kCharacterReference},
    {"StartPlan", 116, kCharacterReference},
}};

namespace {

QString Latin(const char* text) {
    return QString::fromLatin1(text);
}

bool SameNoCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The sort is stable, so names that differ only in case keep the order Names() produced them in.
void SortNoCase(QStringList& texts) {
    std::stable_sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

// The first entry whose whole text matches, case ignored, as the lists' exact search finds it.
int FindExact(const QComboBox* combo, const QString& text) {
    // A linear scan over whole texts, so "Team" does not match "Team 2".
    for (int i = 0; i < combo->count(); ++i) {
        if (SameNoCase(combo->itemText(i), text))
            return i;
    }
    // -1 when no entry matches; callers pass it on as "no selection".
    return -1;
}

int FindExact(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i) {
        if (SameNoCase(list->item(i)->text(), text))
            return i;
    }
    return -1;
}

// The blocker keeps clearing and refilling from firing the selection handler, which would
// otherwise write into the step. Index -1 leaves nothing chosen until Refresh picks an entry.
void FillCombo(QComboBox* combo, const QStringList& texts) {
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(texts);
    combo->setCurrentIndex(-1);
}

// Same as FillCombo for a list: it is silent while refilled and is left with no current row and no
// selection.
void FillList(QListWidget* list, const QStringList& texts) {
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(texts);
    list->setCurrentRow(-1);
    list->clearSelection();
}

// Where a control's caption stands: beside it where both fit the page's width, or above it where
// the control needs the whole width (names and lists).
enum class Caption { Beside, Above };

// A labelled control in the pane's template order: the label, then the control.
template <class Control>
Control* AddRow(QFormLayout* form, const char* label, Control* control, int32_t id,
                Caption caption = Caption::Beside) {
    // The id is attached before the control goes into the form, whichever caption layout is used.
    Named(control, id);
    // With no label the control spans the row; the Crouch check box and the New Animation button
    // carry their own text.
    if (label == nullptr) {
        form->addRow(control);
    } else if (caption == Caption::Above) {
        // A caption above puts the label on its own row so the control below it gets the full
        // width.
        form->addRow(new QLabel(Latin(label)));
        form->addRow(control);
    } else {
        form->addRow(new QLabel(Latin(label)), control);
    }
    return control;
}

QFormLayout* PaneForm(QWidget* pane) {
    // Zero margins, so the pane adds no border of its own inside the control group.
    auto* form = new QFormLayout(pane);
    form->setContentsMargins(0, 0, 0, 0);
    return form;
}

} // namespace

// One pane: builds its template's controls, fills its fixed lists once, shows the current step
// on every refresh, and writes every change of its controls into the step at once.
class PlanStepPane {
public:
    // Only a reference to the host is kept, so the host must outlive the pane.
    explicit PlanStepPane(PlanStepPaneHost& host) : mHost(host) {}
    virtual ~PlanStepPane() = default;
    PlanStepPane(const PlanStepPane&) = delete;
    PlanStepPane& operator=(const PlanStepPane&) = delete;

    // Creates the controls under the given widget and connects their handlers. It must run before
    // FillFixedLists or Refresh, which use the control pointers it sets.
    virtual void Build(QWidget* pane) = 0;
    virtual void FillFixedLists() {}
    virtual void Refresh() = 0;
    virtual void OnSelectedPointChanged() {}

    // Fixed lists come first so that Refresh can select within them. The result is always true,
    // and it serves as the group's procedure.
    bool Initialise() {
        FillFixedLists();
        Refresh();
        return true;
    }

protected:
    // The current step when it is of the pane's kind.
    template <class Step>
    Step* CurrentStep(int32_t type) const {
        MEPlanStep* step = mHost.GetCurrentPlanStep();
        // The type is checked before the cast, so a step of another type, or no step, gives null,
        // and so does a failed cast.
        return step != nullptr && step->mType == type ? dynamic_cast<Step*>(step) : nullptr;
    }
    MissionDetails* Details() const { return mHost.GetCurrentMissionDetails(); }

    PlanStepPaneHost& mHost;
};

namespace {

// A pane of one drop-down list whose position is a number of the step.
template <class Step>
class IndexComboPane : public PlanStepPane {
public:
    // field is a member pointer; the combo's position is stored as the field's value and read back
    // from it unchanged.
    IndexComboPane(PlanStepPaneHost& host, int32_t type, const char* label, int32_t id, QStringList entries,
                   int32_t Step::*field)
        : PlanStepPane(host), mType(type), mLabel(label), mId(id), mEntries(std::move(entries)),
          mField(field) {}

    void Build(QWidget* pane) override {
        mCombo = AddRow(PaneForm(pane), mLabel, new QComboBox, mId, Caption::Above);
        // The position reported by the combo is stored as is in the current step, if that step has
        // the pane's type.
        OnComboSelectionChanged(mCombo, mCombo, [this](int index) {
            if (Step* step = CurrentStep<Step>(mType))
                step->*mField = index;
        });
    }
    void FillFixedLists() override { FillCombo(mCombo, mEntries); }
    void Refresh() override {
        Step* step = CurrentStep<Step>(mType);
        const int32_t value = step != nullptr ? step->*mField : -1;
        // A stored value outside the list shows no selection rather than clamping: mode 5 with
        // three entries shows nothing.
        SetComboSelection(mCombo, value >= 0 && value < mCombo->count() ? value : -1);
    }

private:
    int32_t mType;
    const char* mLabel;
    int32_t mId;
    QStringList mEntries;
    int32_t Step::*mField;
    QComboBox* mCombo = nullptr;
};

class GuardSpotPane : public PlanStepPane {
public:
    using PlanStepPane::PlanStepPane;
    void Build(QWidget* pane) override {
        QFormLayout* form = PaneForm(pane);
        mDuration = AddRow(form, "Duration (sec):", new QLineEdit, 1068);
        mCrouch = AddRow(form, nullptr, new QCheckBox(QStringLiteral("Crouch")), 1425);
        // LeadingInteger takes only the leading number, so "12s" stores 12 and "abc" stores 0.
        OnEditChanged(mDuration, mDuration, [this] {
            if (auto* step = Step())
                step->mDuration = LeadingInteger(mDuration->text());
        });
        OnClicked(mCrouch, mCrouch, [this] {
            if (auto* step = Step())
                step->mCrouch = IsButtonChecked(mCrouch);
        });
    }
    void Refresh() override {
        auto* step = Step();
        // Without the blocker, setting the text would fire the edit handler and parse the shown
        // text back into the step.
        const QSignalBlocker quiet(mDuration);
        mDuration->setText(step != nullptr ? QString::number(step->mDuration) : QString());
        SetButtonChecked(mCrouch, step != nullptr && step->mCrouch);
    }

private:
    MEGuardSpotPlanStep* Step() const { return CurrentStep<MEGuardSpotPlanStep>(MEPlanStepType::GuardSpot); }
    QLineEdit* mDuration = nullptr;
    QCheckBox* mCrouch = nullptr;
};

class PatrolPathPane : public PlanStepPane {
public:
    using PlanStepPane::PlanStepPane;
    void Build(QWidget* pane) override {
        // This list edits the selected waypoint on the loaded plan map, not the step itself.
        mActions = AddRow(PaneForm(pane), "Action:", new QListWidget, 1377, Caption::Above);
        OnListSelectionChanged(mActions, mActions, [this] { Choose(SelectedRow(mActions)); });
    }
    void FillFixedLists() override {
        QStringList names;
        for (const char* name : kWaypointActionNames)
            names.push_back(Latin(name));
        FillList(mActions, names);
    }
    void Refresh() override {
        MEPlanMapWidget* map = LoadedPlanMap();
        // With no loaded map, row 0, "No Action", is shown.
        SelectListRow(mActions, map != nullptr ? map->GetSelectedPointAction() : 0);
    }
    void OnSelectedPointChanged() override { Refresh(); }

private:
    // A negative row, which comes from a cleared selection, is ignored. An action the point may
    // not have is not stored, and the Refresh that follows puts the selection back on the point's
    // actual action.
    void Choose(int row) {
        if (row < 0)
            return;
        MEPlanMapWidget* map = LoadedPlanMap();
        if (map != nullptr && map->CanSelectedPointHaveAction(row))
            map->SetSelectedPointAction(row);
        Refresh();
    }
    QListWidget* mActions = nullptr;
};

class VehiclePatrolPathPane : public IndexComboPane<MEVehiclePatrolPathPlanStep> {
public:
    // Positions 0, 1 and 2 store modes Once, Track and Loop into mMode.
    explicit VehiclePatrolPathPane(PlanStepPaneHost& host)
        : IndexComboPane(host, MEPlanStepType::VehiclePatrolPath, "Path Type:", 1095,
                         {QStringLiteral("Once"), QStringLiteral("Track"), QStringLiteral("Loop")},
                         &MEVehiclePatrolPathPlanStep::mMode) {}
    // A newly selected point goes to the host rather than to this pane's own Refresh.
    void OnSelectedPointChanged() override { mHost.OnVehiclePathPointChanged(); }
};

class ChangeSpeedPane : public PlanStepPane {
public:
    using PlanStepPane::PlanStepPane;
    void Build(QWidget* pane) override {
        mSpeed = AddRow(PaneForm(pane), "Speed (mi/hr):", new QLineEdit, 1096);
        OnEditChanged(mSpeed, mSpeed, [this] {
            if (auto* step = Step())
                step->mSpeed = LeadingDecimal(mSpeed->text());
        });
    }
    void Refresh() override {
        auto* step = Step();
        // Filling must not round the stored speed to the four places shown.
        const QSignalBlocker quiet(mSpeed);
        // For example, a stored 12.5 is shown as "12.5000".
        mSpeed->setText(step != nullptr ? QString::asprintf("%.4f", static_cast<double>(step->mSpeed))
                                        : QString());
    }

private:
    MEChangeSpeedPlanStep* Step() const {
        return CurrentStep<MEChangeSpeedPlanStep>(MEPlanStepType::ChangeSpeed);
    }
    QLineEdit* mSpeed = nullptr;
};

// The ROE modes a team is offered: a terrorist team 4 to 7, every other team 8 and 9.
int32_t FirstOfferedMode(const METeamMissionData* team) {
    // A null team counts as a non-terrorist team.
    return team != nullptr && team->mKind == METeamMissionData::Terrorist ? RulesOfEngagement::Investigate
                                                                          : RulesOfEngagement::Hostage;
}

QStringList OfferedModes(const METeamMissionData* team) {
    const int32_t first = FirstOfferedMode(team);
    // The last mode is inclusive, and list position p stands for mode first + p.
    const int32_t last = first == RulesOfEngagement::Investigate ? RulesOfEngagement::TerroristEscort
                                                                 : RulesOfEngagement::HostageCaptive;
    QStringList names;
    for (int32_t mode = first; mode <= last; ++mode)
        names.push_back(Latin(RulesOfEngagement::kModeWords[mode]));
    return names;
}

// A speed's position in this list is the value stored as the step's speed.
QStringList SpeedNames() {
    QStringList names;
    for (const char* word : RulesOfEngagement::kSpeedWords)
        names.push_back(Latin(word));
    return names;
}

// The two lists of rules of engagement, over a mode and a speed that the pane finds.
class RulesPane : public PlanStepPane {
public:
    RulesPane(PlanStepPaneHost& host, int32_t modeId, int32_t speedId)
        : PlanStepPane(host), mModeId(modeId), mSpeedId(speedId) {}
    void Build(QWidget* pane) override {
        QFormLayout* form = PaneForm(pane);
        mModes = AddRow(form, "ROE State:", new QComboBox, mModeId);
        mSpeeds = AddRow(form, "ROE Speed:", new QComboBox, mSpeedId);
        // The list position is offset back to a mode number: on a terrorist team, position 2
        // stores Investigate + 2, the third of that team's modes.
        OnComboSelectionChanged(mModes, mModes, [this](int index) {
            int32_t* mode = nullptr;
            int32_t* speed = nullptr;
            if (index >= 0 && Fields(mode, speed))
                *mode = index + FirstOfferedMode(mHost.GetCurrentTeam());
        });
        OnComboSelectionChanged(mSpeeds, mSpeeds, [this](int index) {
            int32_t* mode = nullptr;
            int32_t* speed = nullptr;
            // The speed list is not offset, so its position is stored directly.
            if (index >= 0 && Fields(mode, speed))
                *speed = index;
        });
    }
    void FillFixedLists() override { FillCombo(mSpeeds, SpeedNames()); }
    void Refresh() override {
        // The offered modes depend on the team, which may have changed since the last time.
        const METeamMissionData* team = mHost.GetCurrentTeam();
        // FillCombo leaves the mode list with nothing selected, so a return below leaves both
        // lists empty of selection.
        FillCombo(mModes, OfferedModes(team));
        int32_t* mode = nullptr;
        int32_t* speed = nullptr;
        if (!Fields(mode, speed)) {
            SetComboSelection(mSpeeds, -1);
            return;
        }
        // A mode from the other team kind's range gives a negative or too large position, and
        // nothing is selected.
        const int32_t position = *mode - FirstOfferedMode(team);
        SetComboSelection(mModes, position >= 0 && position < mModes->count() ? position : -1);
        SetComboSelection(mSpeeds, *speed >= 0 && *speed < mSpeeds->count() ? *speed : -1);
    }

protected:
    // Sets mode and speed to point at the fields to edit and returns true, or returns false when
    // there is nothing to edit.
    virtual bool Fields(int32_t*& mode, int32_t*& speed) const = 0;

private:
    int32_t mModeId;
    int32_t mSpeedId;
    QComboBox* mModes = nullptr;
    QComboBox* mSpeeds = nullptr;
};

class ChangeRoePane : public RulesPane {
public:
    explicit ChangeRoePane(PlanStepPaneHost& host) : RulesPane(host, 1063, 1064) {}

protected:
    bool Fields(int32_t*& mode, int32_t*& speed) const override {
        // The fields are the current Change ROE step's own mode and speed.
        auto* step = CurrentStep<MEChangeROEPlanStep>(MEPlanStepType::ChangeROE);
        if (step == nullptr)
            return false;
        mode = &step->mMode;
        speed = &step->mSpeed;
        return true;
    }
};

// The starting rules of the team's default plan, while "Start Locations" is the selected plan.
class StartPlanPane : public RulesPane {
public:
    explicit StartPlanPane(PlanStepPaneHost& host) : RulesPane(host, 1177, 1178) {}

protected:
    bool Fields(int32_t*& mode, int32_t*& speed) const override {
        METeamMissionData* team = mHost.GetCurrentTeam();
        // The fields are the default plan's initial mode and speed, not a step's.
        MEPlan* plan = team != nullptr ? team->GetPlan(METeamMissionData::kDefaultPlan) : nullptr;
        if (plan == nullptr)
            return false;
        mode = &plan->mInitialMode;
        speed = &plan->mInitialSpeed;
        return true;
    }
};

// A pane of one list of names over the name of a named step. The names are made afresh on every
// refresh, since the elements they come from may have been renamed or deleted since.
class NamePane : public PlanStepPane {
public:
    // Keep leaves a name no element carries in the step; Set replaces it with the fallback on the
    // next refresh.
    enum class Missing { Keep, Set };
    // listBox chooses a list widget over a drop-down, and sorted orders the names
    // case-insensitively before they are shown.
    NamePane(PlanStepPaneHost& host, int32_t type, const char* label, int32_t id, bool listBox, bool sorted,
             Missing missing, const char* fallback)
        : PlanStepPane(host), mType(type), mLabel(label), mId(id), mListBox(listBox), mSorted(sorted),
          mMissing(missing), mFallback(fallback) {}

    void Build(QWidget* pane) override {
        QFormLayout* form = PaneForm(pane);
        if (mListBox) {
            mList = AddRow(form, mLabel, new QListWidget, mId, Caption::Above);
            OnListSelectionChanged(mList, mList, [this] {
                const int row = SelectedRow(mList);
                // A negative row comes from a cleared selection and stores nothing.
                if (row >= 0)
                    Store(mList->item(row)->text());
            });
        } else {
            mCombo = AddRow(form, mLabel, new QComboBox, mId, Caption::Above);
            OnComboSelectionChanged(mCombo, mCombo, [this](int index) {
                if (index >= 0)
                    Store(mCombo->itemText(index));
            });
        }
    }
    void Refresh() override {
        QStringList names = Names();
        if (mSorted)
            SortNoCase(names);
        auto* step = CurrentStep<MENamedPlanStep>(mType);
        const QString value = step != nullptr ? ToQString(step->mValue) : QString();
        int found = -1;
        if (mList != nullptr) {
            FillList(mList, names);
            // The step's name is matched whole and case-insensitively, so "alpha" finds "Alpha".
            found = step != nullptr ? FindExact(mList, value) : -1;
            SelectListRow(mList, found);
        } else {
            FillCombo(mCombo, names);
            found = step != nullptr ? FindExact(mCombo, value) : -1;
            SetComboSelection(mCombo, found);
        }
        // A name no element carries any longer is replaced, so that the step says so.
        if (step != nullptr && found < 0 && mMissing == Missing::Set) {
            // On a combo the fallback is reselected if the names hold it, as "NONE" does for
            // Manipulate Object; otherwise, as with "[None]", nothing is selected.
            step->SetValue(mFallback);
            if (mCombo != nullptr)
                SetComboSelection(mCombo, FindExact(mCombo, Latin(mFallback)));
        }
    }

protected:
    virtual QStringList Names() const = 0;

private:
    void Store(const QString& text) {
        if (auto* step = CurrentStep<MENamedPlanStep>(mType)) {
            const String value = ToEngineString(text);
            // A null engine text is stored as an empty string.
            step->SetValue(value.Text() != nullptr ? value.Text() : "");
        }
    }

    int32_t mType;
    const char* mLabel;
    int32_t mId;
    bool mListBox;
    bool mSorted;
    Missing mMissing;
    const char* mFallback;
    QListWidget* mList = nullptr;
    QComboBox* mCombo = nullptr;
};

// A negative kind takes every character. Null characters are skipped, and null details give an
// empty list.
QStringList CharacterNames(const MissionDetails* details, int32_t kind) {
    QStringList names;
    if (details == nullptr)
        return names;
    for (const auto& character : details->mCharacters) {
        if (character != nullptr && (kind < 0 || character->mKind == kind))
            names.push_back(ToQString(character->mName));
    }
    return names;
}

class ManipulateObjectPane : public NamePane {
public:
    explicit ManipulateObjectPane(PlanStepPaneHost& host)
        : NamePane(host, MEPlanStepType::ManipulateObject, "Manipulate Object:", 1074, false, false,
                   Missing::Set, "NONE") {}

protected:
    QStringList Names() const override {
        // "NONE" heads the list, so the fallback this pane sets can be found and selected.
        QStringList names{QStringLiteral("NONE")};
        if (const MissionDetails* details = Details()) {
            for (const auto& object : details->mObjectives)
                names.push_back(ToQString(object->mName));
        }
        return names;
    }
};

class EliminateThreatPane : public NamePane {
public:
    explicit EliminateThreatPane(PlanStepPaneHost& host)
        : NamePane(host, MEPlanStepType::SearchAndDestroy, "Threat Name:", 1073, false, false, Missing::Set,
                   "NONE") {}

protected:
    // Every character is offered, whatever its kind; the pane edits Search And Destroy steps.
    QStringList Names() const override { return CharacterNames(Details(), -1); }
};

class BeginEscortHostagePane : public NamePane {
public:
    explicit BeginEscortHostagePane(PlanStepPaneHost& host)
        : NamePane(host, MEPlanStepType::BeginEscortHostage, "Hostages:", 1379, true, true, Missing::Keep,
                   "") {}

protected:
    // Only hostages are offered, and with Keep a hostage's name stays in the step after that
    // hostage is gone.
    QStringList Names() const override { return CharacterNames(Details(), MECharacterData::Hostage); }
};

// The team's name must match a team's whole name: a prefix would name another team.
class ActivateTeamPane : public NamePane {
public:
    explicit ActivateTeamPane(PlanStepPaneHost& host)
        : NamePane(host, MEPlanStepType::ActivateTeam, "Team Names:", 1384, true, true, Missing::Set,
                   "[None]") {}

protected:
    QStringList Names() const override {
        QStringList names;
        if (const MissionDetails* details = Details()) {
            for (const auto& team : details->mTeams) {
                if (team != nullptr)
                    names.push_back(ToQString(team->mName));
            }
        }
        return names;
    }
};

class TargetActorPane : public NamePane {
public:
    explicit TargetActorPane(PlanStepPaneHost& host)
        : NamePane(host, MEPlanStepType::TargetActor, "Actor Name:", 1402, false, false, Missing::Set,
                   "[None]") {}

protected:
    QStringList Names() const override {
        // Characters come first and vehicles after them, in the details' order, unsorted.
        QStringList names = CharacterNames(Details(), -1);
        if (const MissionDetails* details = Details()) {
            for (const auto& vehicle : details->mVehicles)
                names.push_back(ToQString(vehicle->mName));
        }
        return names;
    }
};

class AddZonePane : public NamePane {
public:
    explicit AddZonePane(PlanStepPaneHost& host)
        : NamePane(host, MEPlanStepType::AddZone, "Zone:", 1403, false, false, Missing::Set, "") {}

protected:
    QStringList Names() const override {
        QStringList names;
        // The zone names come from the host, not from the mission details.
        for (const String& zone : mHost.GetZoneNames())
            names.push_back(ToQString(zone));
        return names;
    }
};

class BeginTokenPane : public IndexComboPane<METokenPlanStep> {
public:
    // Position 0 stores Track and position 1 stores Loop into mLoop.
    explicit BeginTokenPane(PlanStepPaneHost& host)
        : IndexComboPane(host, MEPlanStepType::BeginToken, "Token Type:", 1179,
                         {QStringLiteral("Track"), QStringLiteral("Loop")}, &METokenPlanStep::mLoop) {}
};

class RadioCheckInPane : public PlanStepPane {
public:
    using PlanStepPane::PlanStepPane;
    void Build(QWidget* pane) override {
        QFormLayout* form = PaneForm(pane);
        form->addRow(new QLabel(QStringLiteral("Start Delay List (sec):")));
        // The list is laid out by hand beside its buttons rather than through AddRow.
        mDelays = Named(new QListWidget, 1382);
        auto* add = Named(new QPushButton(QStringLiteral("Add Delay")), 1380);
        auto* remove = Named(new QPushButton(QStringLiteral("Delete Delay")), 1381);
        // The buttons stand beside the list, which is as high as they are and scrolls.
        mDelays->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(add);
        buttons->addWidget(remove);
        auto* delays = new QHBoxLayout;
        delays->addWidget(mDelays, 1);
        delays->addLayout(buttons);
        form->addRow(delays);
        mInterval = AddRow(form, "Check-in Interval (sec):", new QLineEdit, 1383);
        OnClicked(add, add, [this] { AddDelay(); });
        OnClicked(remove, remove, [this] { DeleteDelay(); });
        OnEditChanged(mInterval, mInterval, [this] {
            if (auto* step = Step())
                step->mInterval = LeadingDecimal(mInterval->text());
        });
    }
    void Refresh() override {
        auto* step = Step();
        QStringList delays;
        if (step != nullptr) {
            for (int32_t i = 0; i < step->mDelays.Count(); ++i)
                delays.push_back(QString::asprintf("%.2f", static_cast<double>(step->mDelays[i])));
        }
        // The list is rebuilt on every refresh, which drops any selection.
        FillList(mDelays, delays);
        const QSignalBlocker quiet(mInterval);
        mInterval->setText(step != nullptr ? QString::asprintf("%.2f", static_cast<double>(step->mInterval))
                                           : QString());
    }

private:
    MERadioCheckInPlanStep* Step() const {
        return CurrentStep<MERadioCheckInPlanStep>(MEPlanStepType::RadioCheckIn);
    }
    // Nothing changes when there is no step or when the dialog is cancelled. The new delay is
    // appended to both the step and the list, so their rows stay aligned.
    void AddDelay() {
        auto* step = Step();
        float delay = 0.0f;
        if (step == nullptr || !RunNewStartDelayDialog(mHost.GetDialogOwner(), delay))
            return;
        step->mDelays.Append(delay);
        const QSignalBlocker quiet(mDelays);
        mDelays->addItem(QString::asprintf("%.2f", static_cast<double>(delay)));
    }
    void DeleteDelay() {
        auto* step = Step();
        const int row = SelectedRow(mDelays);
        // The row is checked against the step's count as well, so a list that disagrees with the
        // step deletes nothing.
        if (step == nullptr || row < 0 || row >= step->mDelays.Count())
            return;
        // The later delays move down by one.
        for (int32_t i = row; i + 1 < step->mDelays.Count(); ++i)
            step->mDelays[i] = step->mDelays[i + 1];
        step->mDelays.SetSize(step->mDelays.Count() - 1);
        const QSignalBlocker quiet(mDelays);
        // takeItem hands the item over, so it is deleted here.
        delete mDelays->takeItem(row);
        mDelays->clearSelection();
    }
    QListWidget* mDelays = nullptr;
    QLineEdit* mInterval = nullptr;
};

class PlayAnimationPane : public PlanStepPane {
public:
    using PlanStepPane::PlanStepPane;
    void Build(QWidget* pane) override {
        QFormLayout* form = PaneForm(pane);
        auto* choose = AddRow(form, nullptr, new QPushButton(QStringLiteral("New Animation")), 1406);
        mCurrent = AddRow(form, "Current Animation:", new QLineEdit, 1407, Caption::Above);
        // Read-only: the animation changes only through the Edit Animation dialog.
        mCurrent->setReadOnly(true);
        OnClicked(choose, choose, [this] {
            auto* step = Step();
            // The pane is refreshed only when the dialog returns OK.
            if (step != nullptr && RunEditAnimationDialog(mHost.GetDialogOwner(), *step))
                Refresh();
        });
    }
    void Refresh() override {
        auto* step = Step();
        QString name;
        // With no step the text is empty; an index outside the table shows the step's stored word
        // instead.
        if (step != nullptr && step->mAnimation >= 0 && step->mAnimation < kAnimationCount)
            name = Latin(kAnimations[step->mAnimation].name);
        else if (step != nullptr)
            name = ToQString(step->mUnknownWord);
        mCurrent->setText(name);
        // The longest names are wider than the page: their start tells them apart.
        mCurrent->setCursorPosition(0);
    }

private:
    MEPlayAnimationPlanStep* Step() const {
        return CurrentStep<MEPlayAnimationPlanStep>(MEPlanStepType::PlayAnimation);
    }
    QLineEdit* mCurrent = nullptr;
};

QStringList WordList(const char* const* words, int32_t count) {
    QStringList names;
    for (int32_t i = 0; i < count; ++i)
        names.push_back(Latin(words[i]));
    return names;
}

} // namespace

namespace {

// The pane of a row, or null for a row without one.
std::unique_ptr<PlanStepPane> MakePlanStepPane(int32_t row, PlanStepPaneHost& host) {
    using Type = int32_t;
    // Each case label is a step type used as a row. A row without a case gets no pane, so its
    // group gets no build callback.
    switch (row) {
    case MEPlanStepType::GuardSpot:
        return std::make_unique<GuardSpotPane>(host);
    case MEPlanStepType::PatrolPath:
        return std::make_unique<PatrolPathPane>(host);
    case MEPlanStepType::VehiclePatrolPath:
        return std::make_unique<VehiclePatrolPathPane>(host);
    case MEPlanStepType::ChangeROE:
        return std::make_unique<ChangeRoePane>(host);
    case MEPlanStepType::ManipulateObject:
        return std::make_unique<ManipulateObjectPane>(host);
    case MEPlanStepType::SearchAndDestroy:
        return std::make_unique<EliminateThreatPane>(host);
    case MEPlanStepType::ChangeSpeed:
        return std::make_unique<ChangeSpeedPane>(host);
    case MEPlanStepType::BeginToken:
        return std::make_unique<BeginTokenPane>(host);
    case MEPlanStepType::BeginEscortHostage:
        return std::make_unique<BeginEscortHostagePane>(host);
    case MEPlanStepType::ActivateTeam:
        return std::make_unique<ActivateTeamPane>(host);
    case MEPlanStepType::RadioCheckIn:
        return std::make_unique<RadioCheckInPane>(host);
    case MEPlanStepType::TargetActor:
        return std::make_unique<TargetActorPane>(host);
    case MEPlanStepType::AddZone:
        return std::make_unique<AddZonePane>(host);
    case MEPlanStepType::PlayAnimation:
        return std::make_unique<PlayAnimationPane>(host);
    case MEPlanStepType::PlaySound:
        // The sound's position in the voice cue words is stored as mCue.
        return std::make_unique<IndexComboPane<MEPlaySoundPlanStep>>(
            host, Type{MEPlanStepType::PlaySound}, "Sound:", 1405,
            WordList(VoiceCueWords, kVoiceCueWordCount), &MEPlaySoundPlanStep::mCue);
    case MEPlanStepType::KillSelf:
        // The position among the death type words is stored as mDeathType.
        return std::make_unique<IndexComboPane<MEKillSelfPlanStep>>(
            host, Type{MEPlanStepType::KillSelf}, "Death Type:", 1419,
            WordList(DeathTypeWords, kDeathTypeWordCount), &MEKillSelfPlanStep::mDeathType);
    // The Start Plan row edits the team's default plan rather than a step.
    case PlanStepPaneTable::kStartPlanRow:
        return std::make_unique<StartPlanPane>(host);

    default:
        return nullptr;
    }
}

// What a pane built only to be measured consults: nothing.
class NoPaneHost : public PlanStepPaneHost {
public:
    // Panes built only for measuring are never refreshed, so every answer is null.
    MEPlanStep* GetCurrentPlanStep() const override { return nullptr; }
    MissionDetails* GetCurrentMissionDetails() const override { return nullptr; }
    QWidget* GetDialogOwner() const override { return nullptr; }
};

} // namespace

// The first pass makes the panes; the second fills each row's group from kRows. The callbacks
// capture raw pane pointers that mPanes owns, so the table must outlive every call of them.
PlanStepPaneTable::PlanStepPaneTable(QWidget* page, PlanStepPaneHost& host) : mPage(page) {
    for (int32_t row = 0; row < kRowCount; ++row)
        mPanes[static_cast<std::size_t>(row)] = MakePlanStepPane(row, host);

    for (int32_t row = 0; row < kRowCount; ++row) {
        const RowSpec& spec = kRows[static_cast<std::size_t>(row)];
        ControlGroup& group = Group(row);
        group.name = Latin(spec.name);
        group.templateId = spec.templateId;
        group.referenceControlId = spec.referenceControlId;
        PlanStepPane* pane = mPanes[static_cast<std::size_t>(row)].get();
        // A row without a pane keeps its name and ids but has no build callback or procedure.
        if (pane == nullptr)
            continue;
        group.buildTemplate = [pane](QWidget* widget) { pane->Build(widget); };
        group.procedure = [pane](QWidget*) { return pane->Initialise(); };
    }
}

// Defaulted here, where PlanStepPane is complete, as the unique_ptr members need for their
// destruction.
PlanStepPaneTable::~PlanStepPaneTable() = default;

namespace {

// The height that holds the tallest pane at the reference control, in the page's font.
int32_t PaneAreaHeight(const QWidget& page, int32_t referenceControlId) {
    // Each matching row gets a fresh pane built into its own probe widget, and the largest minimum
    // height is kept; only heights are measured.
    NoPaneHost host;
    int height = 0;
    for (int32_t row = 0; row < PlanStepPaneTable::kRowCount; ++row) {
        if (PlanStepPaneTable::kRows[static_cast<std::size_t>(row)].referenceControlId != referenceControlId)
            continue;
        const std::unique_ptr<PlanStepPane> pane = MakePlanStepPane(row, host);
        if (pane == nullptr)
            continue;
        // The controls go before the pane whose members they call.
        QWidget probe;
        // The page's font, so that the measured heights match what the page will show.
        probe.setFont(page.font());
        pane->Build(&probe);
        height = std::max(height, probe.minimumSizeHint().height());
    }
    return height;
}

} // namespace

void PlanStepPaneTable::AddPaneColumn(QWidget& page, QBoxLayout& pageLayout, QWidget* group,
                                      QListWidget* steps, int32_t referenceControlId) {
    steps->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Five text lines plus both frames plus 4 pixels: with 16-pixel lines and a 1-pixel frame, 80
    // + 2 + 4 = 86.
    steps->setFixedHeight(5 * steps->fontMetrics().height() + 2 * steps->frameWidth() + 4);
    auto* paneColumn = new QWidget;
    auto* column = new QVBoxLayout(paneColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(group);
    // The stretch keeps the group at the top when the shown pane is shorter than the tallest.
    column->addStretch(1);
    // A fixed height from the group, the spacing and the tallest pane, so switching panes never
    // resizes the page.
    paneColumn->setFixedHeight(group->sizeHint().height() + pageLayout.spacing() +
                               PaneAreaHeight(page, referenceControlId));
    pageLayout.addWidget(paneColumn);
    // The page may be on the screen already: a pane shown at once is seen at once.
    paneColumn->show();
}

// For example, type 0 (GuardSpot, template 101) gives row 0, and type 8 (EndToken, template 0)
// gives kNoPane; a type outside the range also gives kNoPane.
int32_t PlanStepPaneTable::RowOfStepType(int32_t type) {
    if (type < 0 || type >= MEPlanStepType::Count)
        return kNoPane;
    return kRows[static_cast<std::size_t>(type)].templateId != 0 ? type : kNoPane;
}

void PlanStepPaneTable::SetCurrentPane(int32_t row) {
    // A row outside the table is treated as no pane.
    if (row < kNoPane || row >= kRowCount)
        row = kNoPane;
    if (row == mCurrentPane)
        return;
    // The old group is hidden before the new one is shown, so at most one is visible.
    if (mCurrentPane != kNoPane)
        ShowControlGroup(false, mPage, Group(mCurrentPane));
    mCurrentPane = row;
    if (row != kNoPane)
        ShowControlGroup(true, mPage, Group(row));
}

// mCurrentPane is kept, so a later SetCurrentPane with that same row returns before showing it; a
// different row, or kNoPane, is needed first.
void PlanStepPaneTable::HideCurrentPane() {
    if (mCurrentPane != kNoPane)
        ShowControlGroup(false, mPage, Group(mCurrentPane));
}

void PlanStepPaneTable::RefreshCurrentPane() {
    // Before its group is created the pane's control pointers are still null, so nothing is
    // refreshed.
    if (mCurrentPane == kNoPane || !Group(mCurrentPane).created)
        return;
    if (PlanStepPane* pane = mPanes[static_cast<std::size_t>(mCurrentPane)].get())
        pane->Refresh();
}

void PlanStepPaneTable::OnSelectedPointChanged() {
    // The same check as for refreshing: a group not yet created has no controls to update.
    if (mCurrentPane == kNoPane || !Group(mCurrentPane).created)
        return;
    if (PlanStepPane* pane = mPanes[static_cast<std::size_t>(mCurrentPane)].get())
        pane->OnSelectedPointChanged();
}
