/*
 * Builds the terrorist/hostage profile dialog and plugs it into ToolEditorFrame. The constructor
 * lays out two file lists, each with New, Save and Delete buttons, then the profile controls and
 * the preset buttons. It ends by registering both lists as file kinds and filling them. From then
 * on the frame drives the hooks here: ReadFile shows a parsed profile, WriteFile saves what
 * Collect gathers, SetDefaults seeds a new file and ClearFields empties the controls. Show and
 * Collect carry values between an ActorProfile and the controls. Both go through the shared Kept
 * profile, so fields with no control of their own carry from the file read last into the next
 * write.
 */
#include "tools/TerrHostageEditor.h"

#include "editor/DialogUtilities.h"
#include "editor/NotificationPolicy.h"
#include "foundation/FileName.h"
#include "foundation/Parser.h"
#include "tools/files/ToolMessages.h"
#include "tools/files/ToolValues.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The profile's kept values outlive the dialog: a new file takes those of the file read last.
ActorProfile& Kept() {
    // A function-local static, built on first use and shared by every TerrHostageEditor. ReadFile
    // replaces it only after a read succeeds, and Collect starts each profile from it.
    static ActorProfile kept;
    return kept;
}

// Ties a skill to the id of its text field. The spin box beside it takes editId + 1, so Health
// uses 1270 for the field and 1271 for the spin box.
struct SkillControl {
    int32_t editId;
    const char* label;
    ActorProfile::Skill skill;
};

// Table order sets grid placement: the constructor puts two entries per row, so the fourth entry,
// Leadership, lands in row 1, columns 3 to 5.
constexpr SkillControl kSkillControls[] = {
    {1270, "Health", ActorProfile::Health},
    {1272, "Fatigue", ActorProfile::Fatigue},
    {1274, "Agression", ActorProfile::Aggression},
    {1276, "Leadership", ActorProfile::Leadership},
    {1278, "Self-Control", ActorProfile::SelfControl},
    {1280, "Stamina", ActorProfile::Stamina},
    {1282, "Electronics", ActorProfile::Electronics},
    {1284, "Demolitions", ActorProfile::Demolitions},
    {1286, "Sniper", ActorProfile::Sniper},
    {1288, "Assault", ActorProfile::Assault},
    {1290, "Grenades", ActorProfile::Grenades},
    {1292, "Stealth", ActorProfile::Stealth},
};

struct PresetButton {
    int32_t id;
    const char* label;
    ActorPreset preset;
};

// Each button rewrites only the skill controls; see ApplyPreset.
constexpr PresetButton kPresetButtons[] = {
    {1424, "Recruit", ActorPreset::Recruit}, {1425, "Veteran", ActorPreset::Veteran},
    {1426, "Elite", ActorPreset::Elite},     {1427, "Nervous", ActorPreset::Nervous},
    {1428, "Steady", ActorPreset::Steady},   {1429, "Fanatical", ActorPreset::Fanatical},
};

// Indexed like ActorProfile::textures. Entry i also fixes the ids of its row: 1300 + 2i for the
// field and 1301 + 2i for Browse, so Hair uses 1306 and 1307.
constexpr const char* kTextureLabels[ActorProfile::TextureCount] = {"Eyes", "Lips", "Chest", "Hair"};

QListWidget* MakeList(int32_t id) {
    return Named(new QListWidget, id);
}

} // namespace

TerrHostageEditor::TerrHostageEditor(QWidget* parent, const ToolPaths& paths)
    : ToolEditorFrame(parent, paths.actor, toolmessage::kQuitActor, "Terrorist/Hostage"), mPaths(paths) {
    setObjectName(ControlName(150));
    setWindowTitle(QStringLiteral("Terrorist/Hostage Editor"));
    auto* layout = new QHBoxLayout(this);

    auto* files = new QVBoxLayout;
    auto fileGroup = [&](const char* title, QListWidget* list, QPushButton* n, QPushButton* s,
                         QPushButton* d) {
        auto* group = new QGroupBox(QString::fromLatin1(title));
        auto* box = new QVBoxLayout(group);
        box->addWidget(list);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(n);
        buttons->addWidget(s);
        buttons->addWidget(d);
        box->addLayout(buttons);
        files->addWidget(group);
    };
    FileKind terrorists;
    terrorists.list = MakeList(1206);
    terrorists.newButton = MakeButton("New", 1256);
    terrorists.saveButton = MakeButton("Save", 1257);
    terrorists.deleteButton = MakeButton("Delete", 1258);
    terrorists.extension = kTerroristExtension;
    terrorists.newDialogId = 164;
    terrorists.newDialogTitle = "New Terrorist";
    terrorists.switchMessage = toolmessage::kSwitchActor;
    terrorists.existsMessage = toolmessage::kTerroristExists;
    terrorists.deleteMessage = toolmessage::kDeleteActor;
    terrorists.cannotDeleteMessage = toolmessage::kCannotDeleteActor;
    terrorists.switchCaption = "Terrorist";
    terrorists.existsCaption = "Terrorist";
    terrorists.deleteCaption = "Terrorist/Hostage";
    terrorists.cannotDeleteCaption = "TerrHostage";
    // The hostage kind is a copy of the terrorist settings, so the switch, delete and
    // cannot-delete messages and the delete captions are shared. Only the fields reassigned below
    // differ.
    FileKind hostages = terrorists;
    hostages.list = MakeList(1207);
    hostages.newButton = MakeButton("New", 1259);
    hostages.saveButton = MakeButton("Save", 1260);
    hostages.deleteButton = MakeButton("Delete", 1261);
    hostages.extension = kHostageExtension;
    hostages.newDialogId = 165;
    hostages.newDialogTitle = "New Hostage";
    hostages.existsMessage = toolmessage::kHostageExists;
    hostages.switchCaption = "Hostage";
    hostages.existsCaption = "Hostage";
    // With this off, FillFileLists never reads a hostage on opening. At most the first terrorist
    // file is loaded, and hostages load when picked.
    hostages.readOnOpen = false;
    fileGroup("Terrorist Files", terrorists.list, terrorists.newButton, terrorists.saveButton,
              terrorists.deleteButton);
    fileGroup("Hostage Files", hostages.list, hostages.newButton, hostages.saveButton, hostages.deleteButton);
    auto* close = MakeButton("Close", 1269);
    files->addWidget(close);
    layout->addLayout(files);

    auto* values = new QGridLayout;
    auto* nameGroup = new QGroupBox(QStringLiteral("Name"));
    mName = MakeTextEdit(1262);
    (new QVBoxLayout(nameGroup))->addWidget(mName);
    values->addWidget(nameGroup, 0, 0);

    auto* sexGroup = new QGroupBox(QStringLiteral("Sex"));
    auto* sexBox = new QHBoxLayout(sexGroup);
    mMale = Named(new QRadioButton(QStringLiteral("Male")), 1265);
    mFemale = Named(new QRadioButton(QStringLiteral("Female")), 1266);
    sexBox->addWidget(mMale);
    sexBox->addWidget(mFemale);
    values->addWidget(sexGroup, 0, 1);

    auto* scaleGroup = new QGroupBox(QStringLiteral("Scale"));
    auto* scaleBox = new QGridLayout(scaleGroup);
    mWidth = MakeTextEdit(1267);
    mHeight = MakeTextEdit(1268);
    scaleBox->addWidget(new QLabel(QStringLiteral("Width")), 0, 0);
    scaleBox->addWidget(mWidth, 0, 1);
    scaleBox->addWidget(new QLabel(QStringLiteral("Height")), 1, 0);
    scaleBox->addWidget(mHeight, 1, 1);
    values->addWidget(scaleGroup, 1, 0);

    auto* pitchGroup = new QGroupBox(QStringLiteral("Radio Voice Pitch"));
    // The pitch field is read-only and follows the spin box, whose range kPitchLow..kPitchHigh
    // bounds what the user can pick.
    mPitch = MakeSpinEdit(1294, 1295, kPitchLow, kPitchHigh);
    auto* pitchBox = new QHBoxLayout(pitchGroup);
    pitchBox->addWidget(mPitch.edit);
    pitchBox->addWidget(mPitch.spin);
    values->addWidget(pitchGroup, 1, 1);

    auto* skillGroup = new QGroupBox(QStringLiteral("Skills"));
    auto* skillBox = new QGridLayout(skillGroup);
    int row = 0;
    for (const SkillControl& control : kSkillControls) {
        // mSkills is indexed by skill rather than by table order, so Show and Collect can loop
        // over skill numbers.
        SpinEdit& pair = mSkills[control.skill];
        pair = MakeSpinEdit(control.editId, control.editId + 1, kSkillLow, kSkillHigh);
        // Each grid row holds two skills of three columns each: label, field, spin. Entry 5 goes
        // to row 2, columns 3 to 5.
        skillBox->addWidget(new QLabel(QString::fromLatin1(control.label)), row / 2, (row % 2) * 3);
        skillBox->addWidget(pair.edit, row / 2, (row % 2) * 3 + 1);
        skillBox->addWidget(pair.spin, row / 2, (row % 2) * 3 + 2);
        ++row;
    }
    values->addWidget(skillGroup, 2, 0, 1, 2);

    auto* presetBox = new QHBoxLayout;
    for (const PresetButton& button : kPresetButtons) {
        auto* preset = MakeButton(button.label, button.id);
        presetBox->addWidget(preset);
        const ActorPreset which = button.preset;
        // A click applies the preset to the current values and marks the file changed.
        OnClicked(preset, this, [this, which] { ApplyPreset(which); });
    }
    values->addLayout(presetBox, 3, 0, 1, 2);

    auto* textureGroup = new QGroupBox(QStringLiteral("Textures"));
    auto* textureBox = new QGridLayout(textureGroup);
    for (int32_t i = 0; i < ActorProfile::TextureCount; ++i) {
        // Texture fields are read-only and change only through BrowseTexture.
        mTextures[i] = MakeTextEdit(1300 + 2 * i, true);
        auto* browse = MakeButton("Browse", 1301 + 2 * i);
        textureBox->addWidget(new QLabel(QString::fromLatin1(kTextureLabels[i])), i, 0);
        textureBox->addWidget(mTextures[i], i, 1);
        textureBox->addWidget(browse, i, 2);
        OnClicked(browse, this, [this, i] { BrowseTexture(i); });
    }
    values->addWidget(textureGroup, 4, 0);

    auto* threatGroup = new QGroupBox(QStringLiteral("Terrorist Threat"));
    mThreat = Named(new QCheckBox(QStringLiteral("Threat")), 1432);
    (new QVBoxLayout(threatGroup))->addWidget(mThreat);
    values->addWidget(threatGroup, 4, 1);
    layout->addLayout(values);

    // This runs after every control exists, so all line edits report through MarkChanged,
    // including the read-only skill, pitch and texture fields. MarkChanged ignores changes made
    // while the controls are being filled.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        OnEditChanged(edit, this, [this] { MarkChanged(); });
    // Only the radio buttons and the threat box need click hooks here; the preset and Browse
    // handlers call MarkChanged themselves.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(mMale), static_cast<QAbstractButton*>(mFemale),
          static_cast<QAbstractButton*>(mThreat)})
        OnClicked(button, this, [this] { MarkChanged(); });
    // Close goes through reject, which asks before dropping unsaved changes.
    OnClicked(close, this, [this] { reject(); });

    // Registration order fixes the kind numbers: terrorists become 0 and hostages 1, matching the
    // Kind enum that SetDefaults tests.
    AddFileKind(terrorists);
    AddFileKind(hostages);
    // Must follow both AddFileKind calls, since it lists the files of each registered kind and
    // reads the first terrorist file.
    FillFileLists();
}

bool TerrHostageEditor::ReadFile(int32_t, const String& name) {
    // The parse fills a copy of the kept profile, so Kept changes only when the read succeeds; on
    // failure the frame reports the error.
    ActorProfile profile = Kept();
    if (!ReadActorProfile(Directory(), name, profile))
        return false;
    Kept() = profile;
    // Show runs inside a Filling scope, like the frame's own ClearFields and SetDefaults calls, so
    // the change hooks do not flag the file just read.
    const Filling filling(*this);
    Show(profile);
    return true;
}

bool TerrHostageEditor::WriteFile(int32_t, const String& name) {
    // The terrorist flag comes from the file name through IsTerroristFileName, not from the kind
    // argument.
    return WriteActorProfile(Directory(), name, Collect(), IsTerroristFileName(name));
}

void TerrHostageEditor::SetDefaults(int32_t kind) {
    // Collect comes first, so the kept values and whatever the controls still hold form the base
    // that SetActorDefaults overwrites. The test kind == Terrorists picks the terrorist defaults.
    ActorProfile profile = Collect();
    SetActorDefaults(profile, kind == Terrorists);
    Show(profile);
}

void TerrHostageEditor::ClearFields() {
    // Every line edit is emptied, the spin-driven skill and pitch fields included; the spin boxes
    // themselves keep their values.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->clear();
    SetButtonChecked(mMale, false);
    SetButtonChecked(mThreat, false);
}

bool TerrHostageEditor::CheckFile(String& message) {
    // Checks what the controls hold, not the file on disk. When this fails, OnSave writes nothing
    // and shows the message.
    return CheckActorProfile(Collect(), message);
}

void TerrHostageEditor::Show(const ActorProfile& profile) {
    SetEditText(mName, profile.name);
    for (int32_t i = 0; i < ActorProfile::SkillCount; ++i)
        mSkills[i].SetText(FormatInt(profile.skills[i]));
    mPitch.SetText(FormatInt(profile.pitch));
    // Neither button is checked for a sex word the file did not know.
    mMale->setAutoExclusive(false);
    mFemale->setAutoExclusive(false);
    SetButtonChecked(mMale, profile.sex == ActorProfile::Sex::Male);
    SetButtonChecked(mFemale, profile.sex == ActorProfile::Sex::Female);
    // Exclusivity is switched back on so that user clicks again leave at most one button checked.
    mMale->setAutoExclusive(true);
    mFemale->setAutoExclusive(true);
    SetEditText(mWidth, profile.width);
    SetEditText(mHeight, profile.height);
    for (int32_t i = 0; i < ActorProfile::TextureCount; ++i)
        SetEditText(mTextures[i], profile.textures[i]);
    SetButtonChecked(mThreat, profile.threat);
}

ActorProfile TerrHostageEditor::Collect() const {
    ActorProfile profile = Kept();
    profile.name = EditText(mName);
    for (int32_t i = 0; i < ActorProfile::SkillCount; ++i)
        profile.skills[i] = ParseInt(mSkills[i].Text().Text());
    profile.pitch = ParseInt(mPitch.Text().Text());
    // Sex is read as two-way only: when neither radio is checked, the profile is written as
    // Female.
    profile.sex = IsButtonChecked(mMale) ? ActorProfile::Sex::Male : ActorProfile::Sex::Female;
    profile.width = EditText(mWidth);
    profile.height = EditText(mHeight);
    for (int32_t i = 0; i < ActorProfile::TextureCount; ++i)
        profile.textures[i] = EditText(mTextures[i]);
    profile.threat = IsButtonChecked(mThreat);
    return profile;
}

void TerrHostageEditor::ApplyPreset(ActorPreset preset) {
    ActorProfile profile = Collect();
    // Only the skills are written back to the controls below. Anything else ApplyActorPreset
    // changes in this local copy is dropped.
    ApplyActorPreset(profile, preset);
    {
        // Filling keeps the per-field hooks silent, and the single MarkChanged after the block
        // flags the edit once.
        const Filling filling(*this);
        for (int32_t i = 0; i < ActorProfile::SkillCount; ++i)
            mSkills[i].SetText(FormatInt(profile.skills[i]));
    }
    MarkChanged();
}

void TerrHostageEditor::BrowseTexture(int32_t texture) {
    String path;
    // Offers bmp and qvb files, starting in the character folder. A cancelled browse leaves the
    // field and the changed flag alone.
    if (!BrowseForFile(this, {String("bmp"), String("qvb")}, mPaths.character, path))
        return;
    // Only the name part of the chosen path is stored, not its folder.
    SetEditText(mTextures[texture], FileName(path).GetName());
    MarkChanged();
}
