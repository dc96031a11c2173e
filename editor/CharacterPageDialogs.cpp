/*
 * Builds and runs the modal dialogs of the Character page: name prompts for a new team or
 * character, and property editors for one character and one team. Each property dialog fills its
 * controls from the object it holds by reference. Only its Accept method, reached through the OK
 * button (control 1), writes the controls back and closes the dialog. The Run functions build the
 * dialog on the stack, run it with exec and report whether it was accepted. Names are held to
 * kNameLimit characters twice: by each edit's maximum length and again by Text when they are read.
 */
#include "editor/CharacterPageDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "editor/NotificationPolicy.h"
#include "editor/PlanStepDialogs.h"
#include "editor/UiText.h"
#include "foundation/FileName.h"
#include "foundation/PathTable.h"
#include "mission/MECharacterData.h"
#include "mission/METeamMissionData.h"

namespace {

// The same limit feeds setMaxLength on every name edit and the cut in Text, so the two cannot
// disagree.
constexpr int32_t kNameLimit = 254;

QString Latin(const char* text) {
    return QString::fromLatin1(text);
}

// Keeps the first kNameLimit characters before converting, so a stored name never exceeds 254
// characters, whatever the edit holds.
String Text(const QString& text) {
    return ToEngineString(text.left(kNameLimit));
}

// The object name is "d" plus the template number; for example, 168 gives "d168".
void NameDialog(QDialog& dialog, int32_t templateId, const char* title) {
    dialog.setObjectName(QStringLiteral("d%1").arg(templateId));
    dialog.setWindowTitle(Latin(title));
}

// Adds the first count words in order. An initial index outside 0..count-1 is passed on as -1; for
// example, count 3 with selected 5 gives -1. Accept then leaves the stored value alone.
QComboBox* WordCombo(int32_t id, const char* const* words, int32_t count, int32_t selected) {
    auto* combo = Named(new QComboBox, id);
    for (int32_t i = 0; i < count; ++i)
        combo->addItem(Latin(words[i]));
    SetComboSelection(combo, selected >= 0 && selected < count ? selected : -1);
    return combo;
}

// Only the file's own name is kept: the game finds it in its folder.
String FileNameOnly(const String& path) {
    const QString text = ToQString(path);
    // Either separator counts, and the later one wins. For "Actors\\guard.ter", '/' is absent (-1)
    // and '\\' is at 6, so cut is 6 and mid(7) gives "guard.ter". With no separator, cut is -1 and
    // the whole text is kept.
    const qsizetype cut = std::max(text.lastIndexOf('/'), text.lastIndexOf('\\'));
    return ToEngineString(text.mid(cut + 1));
}

} // namespace

// editId names the line edit and templateId the dialog. The OK button can be looked up only after
// AddDialogButtons has created it.
NewNameDialog::NewNameDialog(QWidget* owner, int32_t templateId, const char* title, const char* label,
                             int32_t editId)
    : QDialog(owner) {
    NameDialog(*this, templateId, title);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    mEdit = Named(new QLineEdit, editId);
    mEdit->setMaxLength(kNameLimit);
    form->addRow(Latin(label), mEdit);
    layout->addLayout(form);
    AddDialogButtons(*this, layout);
    connect(FindControl<QPushButton>(this, 1), &QPushButton::clicked, this, &QDialog::accept);
    mEdit->setFocus();
}

String NewNameDialog::Name() const {
    return Text(mEdit->text());
}

// On Cancel, name is left unchanged. An empty name still counts as accepted, so the caller must
// check for it.
bool RunNewTeamDialog(QWidget* owner, String& name) {
    NewNameDialog dialog(owner, 168, "New Team", "Team Name:", 1347);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.Name();
    return true;
}

bool RunNewCharacterDialog(QWidget* owner, String& name) {
    NewNameDialog dialog(owner, 113, "New Character", "Name:", 1059);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.Name();
    return true;
}

CharacterPropertiesDialog::CharacterPropertiesDialog(QWidget* owner, MECharacterData& character,
                                                     const PathTable* paths)
    : QDialog(owner), mCharacter(character), mPaths(paths) {
    NameDialog(*this, kTemplate, "General Character Properties");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    mName = Named(new QLineEdit(ToQString(character.mName)), 1036);
    mName->setMaxLength(kNameLimit);
    form->addRow(QStringLiteral("Name:"), mName);
    // The file edits are read-only, so a file can only be set through Browse. The browse button's
    // id picks the kind: 1038 is the actor row, and any other id, here 1041, is the kit row.
    const auto fileRow = [&](const char* label, int32_t editId, int32_t browseId, const String& value) {
        auto* edit = Named(new QLineEdit(ToQString(value)), editId);
        edit->setReadOnly(true);
        auto* browse = Named(new QPushButton(QStringLiteral(" Browse ")), browseId);
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(browse);
        form->addRow(Latin(label), row);
        OnClicked(browse, this, [this, edit, browseId] { Browse(edit, browseId == 1038); });
        return edit;
    };
    mActorFile = fileRow("Actor File:", 1037, 1038, character.mActorFile);
    mKitFile = fileRow("Kit File:", 1039, 1041, character.mKitFile);
    mPrimary = Named(new QCheckBox(QStringLiteral("Primary Objective")), 1042);
    SetButtonChecked(mPrimary, character.mPrimaryObjective);
    form->addRow(mPrimary);
    mAlertness = WordCombo(1357, MECharacterData::kAlertnessWords, MECharacterData::kAlertnessCount,
                           character.mInitialAlertness);
    form->addRow(QStringLiteral("Initial Alertness State:"), mAlertness);
    mStance = WordCombo(1358, MECharacterData::kStanceWords, MECharacterData::kStanceCount,
                        character.mInitialStance);
    form->addRow(QStringLiteral("Initial Stance:"), mStance);
    mRadio = WordCombo(1359, MECharacterData::kRadioTypeWords, MECharacterData::kRadioTypeCount,
                       character.mRadioType);
    form->addRow(QStringLiteral("Radio Type:"), mRadio);
    layout->addLayout(form);
    AddDialogButtons(*this, layout);
    // OK goes through Accept, which is the only place the character is written.
    connect(FindControl<QPushButton>(this, 1), &QPushButton::clicked, this, [this] { Accept(); });
}

// Actor files may be .ter or .hst and start in the actor folder; kits are .kit and start in the
// equipment folder. Without a PathTable the start folder stays an empty String. If the browser
// returns false, the edit keeps its old text.
void CharacterPropertiesDialog::Browse(QLineEdit* edit, bool actor) {
    std::vector<String> extensions;
    String directory;
    if (actor) {
        extensions = {String("ter"), String("hst")};
        if (mPaths != nullptr)
            directory = mPaths->Get(PathTable::ActorPath);
    } else {
        extensions = {String("kit")};
        if (mPaths != nullptr)
            directory = mPaths->Get(PathTable::EquipmentPath);
    }
    String chosen;
    if (BrowseForFile(this, extensions, directory, chosen))
        edit->setText(ToQString(FileNameOnly(chosen)));
}

// Names and file names pass through Text, so a file name longer than kNameLimit is cut as well.
void CharacterPropertiesDialog::Accept() {
    mCharacter.mName = Text(mName->text());
    mCharacter.mActorFile = Text(mActorFile->text());
    mCharacter.mKitFile = Text(mKitFile->text());
    mCharacter.mPrimaryObjective = IsButtonChecked(mPrimary);
    // An unselected list keeps the stored index rather than writing -1 into the character.
    if (mAlertness->currentIndex() >= 0)
        mCharacter.mInitialAlertness = mAlertness->currentIndex();
    if (mStance->currentIndex() >= 0)
        mCharacter.mInitialStance = mStance->currentIndex();
    if (mRadio->currentIndex() >= 0)
        mCharacter.mRadioType = mRadio->currentIndex();
    accept();
}

// By the time this returns true, the character has already been updated.
bool RunCharacterPropertiesDialog(QWidget* owner, MECharacterData& character, const PathTable* paths) {
    CharacterPropertiesDialog dialog(owner, character, paths);
    return dialog.exec() == QDialog::Accepted;
}

TeamPropertiesDialog::TeamPropertiesDialog(QWidget* owner, METeamMissionData& team)
    : QDialog(owner), mTeam(team) {
    NameDialog(*this, kTemplate, "General Team Properties");
    auto* layout = new QVBoxLayout(this);
    auto* nameGroup = new QGroupBox(QStringLiteral("Name"));
    auto* nameLayout = new QVBoxLayout(nameGroup);
    mName = Named(new QLineEdit(ToQString(team.mName)), 1386);
    mName->setMaxLength(kNameLimit);
    nameLayout->addWidget(mName);
    layout->addWidget(nameGroup);
    auto* localization = new QGroupBox(QStringLiteral("Localization"));
    auto* form = new QFormLayout(localization);
    mLocalizedName = Named(new QLineEdit(ToQString(team.mLocalizedName)), 1044);
    mLocalizedName->setMaxLength(kNameLimit);
    form->addRow(QStringLiteral("Name:"), mLocalizedName);
    mDescription = Named(new QPlainTextEdit(ToQString(team.mDescription)), 1045);
    form->addRow(QStringLiteral("Description:"), mDescription);
    layout->addWidget(localization);
    mStartsActive = Named(new QCheckBox(QStringLiteral("Starts Active")), 1385);
    mLocationKnown = Named(new QCheckBox(QStringLiteral("Location Known")), 1387);
    mIconShown = Named(new QCheckBox(QStringLiteral("Icon Shown In Plan Map")), 1388);
    SetButtonChecked(mStartsActive, team.mStartsActive);
    SetButtonChecked(mLocationKnown, team.mIsLocationKnown);
    SetButtonChecked(mIconShown, team.mIsIconShown);
    layout->addWidget(mStartsActive);
    layout->addWidget(mLocationKnown);
    layout->addWidget(mIconShown);
    AddDialogButtons(*this, layout);
    connect(FindControl<QPushButton>(this, 1), &QPushButton::clicked, this, [this] { Accept(); });
}

void TeamPropertiesDialog::Accept() {
    mTeam.mName = Text(mName->text());
    mTeam.mLocalizedName = Text(mLocalizedName->text());
    // The description is converted without Text, so unlike the names it is not cut to kNameLimit.
    mTeam.mDescription = ToEngineString(mDescription->toPlainText());
    mTeam.mStartsActive = IsButtonChecked(mStartsActive);
    mTeam.mIsLocationKnown = IsButtonChecked(mLocationKnown);
    mTeam.mIsIconShown = IsButtonChecked(mIconShown);
    accept();
}

// Returns true only after Accept has written the team's fields; on Cancel the team is unchanged.
bool RunTeamPropertiesDialog(QWidget* owner, METeamMissionData& team) {
    TeamPropertiesDialog dialog(owner, team);
    return dialog.exec() == QDialog::Accepted;
}
