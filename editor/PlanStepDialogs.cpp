/*
 * Modal dialogs for plan steps and trigger plans: choosing a new step type, entering a start
 * delay, picking an animation, naming a new trigger plan and editing a trigger plan's settings and
 * triggers. Each constructor builds its controls, names them by numeric id and connects the OK
 * button (id 1, made by AddDialogButtons) to its own accept handler. That handler reads the
 * controls back into the dialog's result or straight into the step or plan being edited. Each Run
 * function executes one dialog and reports whether it closed with OK, so Cancel leaves the data
 * untouched. Numbers typed as text go through LeadingInteger and LeadingDecimal, which read only a
 * leading number.
 */
#include "editor/PlanStepDialogs.h"

#include <algorithm>
#include <charconv>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "editor/NotificationPolicy.h"
#include "editor/PlanStepPanes.h"
#include "editor/UiText.h"
#include "mission/MEPlan.h"
#include "mission/MEPlanSteps.h"
#include "mission/METeamMissionData.h"
#include "mission/METrigger.h"

namespace {

// The edits of these dialogs read at most this many characters, as their buffers hold.
constexpr int32_t kNameLimit = 254;
constexpr int32_t kDelayLimit = 24;

// Dialog titles and table strings are plain Latin-1 C strings.
QString Latin(const char* text) {
    return QString::fromLatin1(text);
}

void NameDialog(QDialog& dialog, int32_t templateId, const char* title) {
    // The object name is "d" followed by the template id, for example 177 gives "d177".
    dialog.setObjectName(QStringLiteral("d%1").arg(templateId));
    dialog.setWindowTitle(Latin(title));
}

// The priority box counts down with its up arrow, as its range runs from 99 to 0.
class ReversedSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    // Negated so that the up arrow lowers the value: one step up from 5 gives 4.
    void stepBy(int steps) override { QSpinBox::stepBy(-steps); }
};

} // namespace

void AddDialogButtons(QDialog& dialog, QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    // The buttons take ids 1 and 2 so that constructors can find OK again with FindControl.
    auto* ok = Named(new QPushButton(QStringLiteral("OK")), 1);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel")), 2);
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    // Only Cancel is wired here; every dialog connects OK itself, so that its accept handler reads
    // the controls before closing.
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

int32_t LeadingInteger(const QString& text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // from_chars does not take a leading plus sign, so it is skipped by hand: " +42abc" reads as
    // 42.
    if (begin != end && *begin == '+')
        ++begin;
    long long value = 0;
    // On a failed parse from_chars leaves value at 0, so "abc" gives 0; the result is clamped to
    // the int32 range, so "5000000000" gives INT32_MAX.
    std::from_chars(begin, end, value);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

float LeadingDecimal(const QString& text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (begin != end && *begin == '+')
        ++begin;
    float value = 0.0f;
    // Any parse error gives 0: "2.5s" reads as 2.5, while "+" or "x" reads as 0.
    if (std::from_chars(begin, end, value).ec != std::errc())
        return 0.0f;
    return value;
}

int32_t FindPlanStepType(const String& text) {
    for (int32_t type = 0; type < MEPlanStepType::Count; ++type) {
        // Returns the first type whose name matches, so a name shared by several types maps to the
        // lowest of them; no match gives -1.
        if (text == PlanStepTypeNames[type])
            return type;
    }
    return -1;
}

NewPlanStepDialog::NewPlanStepDialog(QWidget* owner) : QDialog(owner) {
    NameDialog(*this, kTemplate, "New Plan Step");
    auto* layout = new QVBoxLayout(this);
    mList = Named(new QListWidget, 1063);
    // End steps come with their begin steps; the vehicle kinds belong to vehicles.
    QStringList names;
    for (int32_t type = 0; type < MEPlanStepType::Count; ++type) {
        // The four excluded types never appear in the list, so the user cannot choose them here.
        if (type == MEPlanStepType::VehiclePatrolPath || type == MEPlanStepType::ChangeSpeed ||
            type == MEPlanStepType::EndToken || type == MEPlanStepType::EndEscortHostage)
            continue;
        // Types that share a name are listed once; FindPlanStepType maps the name back to the
        // first of them.
        if (!names.contains(Latin(PlanStepTypeNames[type])))
            names.push_back(Latin(PlanStepTypeNames[type]));
    }
    // Sorted ignoring case, so the rows do not follow the type numbers.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    mList->addItems(names);
    SelectListRow(mList, 0);
    layout->addWidget(mList);
    AddDialogButtons(*this, layout);
    connect(FindControl<QPushButton>(this, 1), &QPushButton::clicked, this, [this] { Accept(); });
}

void NewPlanStepDialog::Accept() {
    QListWidgetItem* item = mList->currentItem();
    // With no current item an empty text is looked up, so mType takes whatever FindPlanStepType
    // gives for it.
    mType = FindPlanStepType(ToEngineString(item != nullptr ? item->text() : QString()));
    accept();
}

bool RunNewPlanStepDialog(QWidget* owner, int32_t& type) {
    NewPlanStepDialog dialog(owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    type = dialog.ChosenType();
    return true;
}

NewStartDelayDialog::NewStartDelayDialog(QWidget* owner) : QDialog(owner) {
    NameDialog(*this, kTemplate, "New Start Delay");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    mEdit = Named(new QLineEdit(QStringLiteral("0")), 1378);
    form->addRow(QStringLiteral("Start Delay:"), mEdit);
    layout->addLayout(form);
    AddDialogButtons(*this, layout);
    connect(FindControl<QPushButton>(this, 1), &QPushButton::clicked, this, [this] {
        // At most kDelayLimit characters are read; an unreadable entry gives a delay of 0.
        mDelay = LeadingDecimal(mEdit->text().left(kDelayLimit));
        accept();
    });
}

bool RunNewStartDelayDialog(QWidget* owner, float& delay) {
    NewStartDelayDialog dialog(owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    delay = dialog.Delay();
    return true;
}

EditAnimationDialog::EditAnimationDialog(QWidget* owner, MEPlayAnimationPlanStep& step)
    : QDialog(owner), mStep(step) {
    NameDialog(*this, kTemplate, "Edit Animation");
    auto* layout = new QVBoxLayout(this);
    auto* animations = new QGroupBox(QStringLiteral("Animations"));
    auto* inner = new QVBoxLayout(animations);
    mList = Named(new QListWidget, 1409);
    for (const AnimationEntry& entry : kAnimations)
        mList->addItem(Latin(entry.name));
    inner->addWidget(mList);
    layout->addWidget(animations);
    auto* described = new QGroupBox(QStringLiteral("Description"));
    auto* innerDescription = new QVBoxLayout(described);
    mDescription = Named(new QPlainTextEdit, 1408);
    mDescription->setReadOnly(true);
    innerDescription->addWidget(mDescription);
    layout->addWidget(described);
    AddDialogButtons(*this, layout);

    // A stored animation outside the table selects nothing, and the description then stays empty.
    SelectListRow(mList, step.mAnimation >= 0 && step.mAnimation < kAnimationCount ? step.mAnimation : -1);
    ShowDescription();
    OnListSelectionChanged(mList, this, [this] { ShowDescription(); });
    connect(FindControl<QPushButton>(this, 1), &QPushButton::clicked, this, [this] {
        const QList<QListWidgetItem*> selected = mList->selectedItems();
        if (!selected.isEmpty())
            mStep.mAnimation = mList->row(selected.front());
        accept();
    });
}

void EditAnimationDialog::ShowDescription() {
    const QList<QListWidgetItem*> selected = mList->selectedItems();
    // The first selected row decides; with no selection the description is cleared.
    const int row = selected.isEmpty() ? -1 : mList->row(selected.front());
    mDescription->setPlainText(row >= 0 ? Latin(kAnimations[row].description) : QString());
}

bool RunEditAnimationDialog(QWidget* owner, MEPlayAnimationPlanStep& step) {
    EditAnimationDialog dialog(owner, step);
    return dialog.exec() == QDialog::Accepted;
}

NewTriggerPlanDialog::NewTriggerPlanDialog(QWidget* owner, const String& proposal,
                                           const std::vector<String>& planNames, METeamMissionData& team)
    : QDialog(owner), mPlanNames(planNames), mTeam(team) {
    NameDialog(*this, kTemplate, "New Trigger Plan");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    mName = Named(new QLineEdit(ToQString(proposal)), 1389);
    mName->setMaxLength(kNameLimit);
    form->addRow(QStringLiteral("Name:"), mName);
    layout->addLayout(form);
    AddDialogButtons(*this, layout);
    mName->setFocus();
    connect(FindControl<QPushButton>(this, 1), &QPushButton::clicked, this, [this] { Accept(); });
}

void NewTriggerPlanDialog::Accept() {
    // The text is cut to kNameLimit characters before it is compared with taken names.
    const String name = ToEngineString(mName->text().left(kNameLimit));
    // A name that a plan or the combo's last entry already has stays open for another try.
    for (const String& taken : mPlanNames) {
        if (name == taken)
            return;
    }
    MEPlan* plan = mTeam.AddTriggerPlan();
    // When the team adds no plan the dialog stays open.
    if (plan == nullptr)
        return;
    // The plan header cannot carry every text; a refused name leaves the proposal's default.
    plan->SetName(name.Text() != nullptr ? name.Text() : "");
    accept();
}

bool RunNewTriggerPlanDialog(QWidget* owner, const String& proposal, const std::vector<String>& planNames,
                             METeamMissionData& team) {
    NewTriggerPlanDialog dialog(owner, proposal, planNames, team);
    return dialog.exec() == QDialog::Accepted;
}

namespace {

// One trigger check box: its control id, label, trigger kind, and the level it stands for (used
// only by awareness and threat boxes).
struct TriggerBox {
    int32_t id;
    const char* label;
    int32_t kind;
    int32_t value;
};

// In the order OK appends their triggers.
constexpr TriggerBox kTriggerBoxes[] = {
    {EditTriggerPlanDialog::kSuspicious, "Globally Suspicious", METrigger::Awareness, 1},
    {EditTriggerPlanDialog::kAware, "Globally Awareness", METrigger::Awareness, 2},
    {EditTriggerPlanDialog::kSuspiciousThreat, "Supicious Threat", METrigger::Threat, 1},
    {EditTriggerPlanDialog::kDistantThreat, "Distant Threat", METrigger::Threat, 2},
    {EditTriggerPlanDialog::kImmediateThreat, "Immediate Threat", METrigger::Threat, 3},
    {EditTriggerPlanDialog::kDeadlyThreat, "Deadly Threat", METrigger::Threat, 4},
    {EditTriggerPlanDialog::kTime, "Time", METrigger::Time, 0},
    {EditTriggerPlanDialog::kZone, "Threat in Zone", METrigger::Zone, 0},
    {EditTriggerPlanDialog::kSound, "Sound", METrigger::Sound, 0},
};

} // namespace

// The constructor first sets defaults (time "0.0", first zone, first sound category) and then
// overwrites them from the plan's existing triggers.
EditTriggerPlanDialog::EditTriggerPlanDialog(QWidget* owner, MEPlan& plan,
                                             const std::vector<String>& zoneNames)
    : QDialog(owner), mPlan(plan) {
    NameDialog(*this, kTemplate, "Edit Trigger Plan");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    mName = Named(new QLineEdit, 1401);
    mName->setMaxLength(kNameLimit);
    form->addRow(QStringLiteral("Name:"), mName);
    mPriority = Named(new ReversedSpinBox, 1391);
    mPriority->setRange(0, 99);
    form->addRow(QStringLiteral("Priority:"), mPriority);
    auto* removeSame = Named(new QCheckBox(QStringLiteral("Remove Same Priority Triggers")), 1423);
    form->addRow(removeSame);
    layout->addLayout(form);

    auto* triggers = new QGroupBox(QStringLiteral("Triggers"));
    auto* grid = new QFormLayout(triggers);
    mTimeEdit = Named(new QLineEdit, 1397);
    mZones = Named(new QComboBox, 1399);
    mSounds = Named(new QComboBox, 1398);
    // The time, zone and sound boxes share a row with the control that holds their value; the
    // others stand alone.
    for (const TriggerBox& box : kTriggerBoxes) {
        auto* check = Named(new QCheckBox(Latin(box.label)), box.id);
        if (box.id == kTime)
            grid->addRow(check, mTimeEdit);
        else if (box.id == kZone)
            grid->addRow(check, mZones);
        else if (box.id == kSound)
            grid->addRow(check, mSounds);
        else
            grid->addRow(check);
    }
    layout->addWidget(triggers);
    AddDialogButtons(*this, layout);

    mPriority->setValue(plan.mPriority);
    SetButtonChecked(removeSame, plan.mRemoveSamePriorityTriggers);
    mTimeEdit->setText(QStringLiteral("0.0"));
    // The zone list is sorted.
    QStringList zones;
    for (const String& zone : zoneNames)
        zones.push_back(ToQString(zone));
    // Zone names are sorted ignoring case, so the combo order is not the caller's order.
    std::sort(zones.begin(), zones.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    mZones->addItems(zones);
    SetComboSelection(mZones, mZones->count() > 0 ? 0 : -1);
    for (const char* word : METrigger::kSoundCategoryWords)
        mSounds->addItem(Latin(word));
    SetComboSelection(mSounds, 0);
    mName->setText(ToQString(plan.mName));

    // Only ever checks; boxes start unchecked, so a box stays clear unless some trigger matches
    // it.
    const auto check = [this](int32_t id) { SetButtonChecked(FindControl<QCheckBox>(this, id), true); };
    for (const auto& trigger : plan.mTriggers) {
        switch (trigger->mKind) {
        case METrigger::Awareness:
        case METrigger::Threat:
            for (const TriggerBox& box : kTriggerBoxes) {
                // A trigger checks each box with the same kind and level, for example Threat with
                // value 3 checks "Immediate Threat".
                if (box.kind == trigger->mKind && box.value == trigger->mValue)
                    check(box.id);
            }
            break;
        case METrigger::Time:
            check(kTime);
            // The seconds are shown with one decimal, for example 3 becomes "3.0".
            mTimeEdit->setText(QString::asprintf("%.1f", static_cast<double>(trigger->mSeconds)));
            break;
        case METrigger::Zone: {
            check(kZone);
            SetComboSelection(mZones,
                              mZones->findText(QString::number(trigger->mValue), Qt::MatchFixedString));
            break;
        }
        case METrigger::Sound:
            check(kSound);
            SetComboSelection(mSounds,
                              trigger->mValue >= 0 && trigger->mValue < METrigger::kSoundCategoryCount
                                  ? trigger->mValue
                                  : -1);
            break;
        default:
            break;
        }
    }
    mPriority->setFocus();
    connect(FindControl<QPushButton>(this, 1), &QPushButton::clicked, this, [this] { Accept(); });
}

void EditTriggerPlanDialog::Accept() {
    const String name = ToEngineString(mName->text().left(kNameLimit));
    mPlan.SetName(name.Text() != nullptr ? name.Text() : "");
    mPlan.mPriority = mPriority->value();
    mPlan.mRemoveSamePriorityTriggers = IsButtonChecked(FindControl<QCheckBox>(this, 1423));
    // All triggers are rebuilt from the check boxes, in table order, so a trigger kind with no box
    // is dropped on OK.
    mPlan.ClearTriggers();
    for (const TriggerBox& box : kTriggerBoxes) {
        if (!IsButtonChecked(FindControl<QCheckBox>(this, box.id)))
            continue;
        switch (box.id) {
        case kTime:
            mPlan.mTriggers.push_back(std::make_unique<TimeTrigger>(LeadingDecimal(mTimeEdit->text())));
            break;
        case kZone:
            // The zone is read back as the leading number of its text, so "4" gives 4 and a name
            // with no leading digits gives 0.
            mPlan.mTriggers.push_back(std::make_unique<ZoneTrigger>(LeadingInteger(mZones->currentText())));
            break;
        case kSound:
            // With no sound selected the index -1 is raised to category 0.
            mPlan.mTriggers.push_back(std::make_unique<SoundTrigger>(std::max(mSounds->currentIndex(), 0)));
            break;
        default:
            // Each remaining box is an awareness or threat box whose table level becomes the
            // trigger value.
            if (box.kind == METrigger::Awareness)
                mPlan.mTriggers.push_back(std::make_unique<AwarenessTrigger>(box.value));
            else
                mPlan.mTriggers.push_back(std::make_unique<ThreatTrigger>(box.value));
            break;
        }
    }
    accept();
}

bool RunEditTriggerPlanDialog(QWidget* owner, MEPlan& plan, const std::vector<String>& zoneNames) {
    // All changes reach the plan only through Accept; Cancel leaves it as it was.
    EditTriggerPlanDialog dialog(owner, plan, zoneNames);
    return dialog.exec() == QDialog::Accepted;
}
