/*
 * Builds the weapon editor dialog and moves a WeaponRecord between its controls and a weapon file.
 * Reading goes through ReadFile and then Show under a Filling guard; saving goes through Collect
 * and then WriteWeaponFile, and the frame calls both through its hooks. Collect starts from the
 * record of the weapon read last, which is held in a function-local static, so values that no
 * control shows carry over into every weapon saved or created afterward. The constructor needs the
 * reticule list: without it the dialog stays disabled except for Close.
 */
#include "tools/WeaponEditor.h"

#include "editor/DialogUtilities.h"
#include "editor/EditorServices.h"
#include "editor/NotificationPolicy.h"
#include "editor/UiText.h"
#include "foundation/FileName.h"
#include "tools/files/ToolMessages.h"
#include "tools/files/ToolValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// The caption of every weapon message the frame shows and of the quit confirmation.
const char* const kCaption = "Weapon";

// The leading value and the shotgun list outlive the dialog: a new weapon takes those of the
// weapon read last.
WeaponRecord& Kept() {
    // Created on first use and shared by every dialog the program opens; ReadFile replaces it only
    // after a successful read.
    static WeaponRecord kept;
    return kept;
}

struct SoundControl {
    const char* label;
};
// Indexed by sound slot; the constructor also uses that index for the grid row and the control
// ids.
constexpr const char* kSoundLabels[WeaponRecord::SoundCount] = {
    "Single Shot", "Three Shot", "Burst Shot", "End Shot", "Magazine Change", "Shell Clink"};
constexpr const char* kAccuracyLabels[WeaponRecord::AccuracyCount] = {"Stopped Accuracy", "Shuffle Accuracy",
                                                                      "Walk Accuracy",    "Walk Fast Accur",
                                                                      "Run Accuracy",     "Crouch Accuracy"};

struct FlagControl {
    int32_t id;
    const char* label;
    WeaponRecord::Flag flag;
};
// Ties each flag check box to its slot in the record's flags array, so Show and Collect can loop
// over mFlags by flag index.
constexpr FlagControl kFlagControls[] = {
    {1240, "Safety", WeaponRecord::Safety},
    {1239, "Single Shot", WeaponRecord::SingleShot},
    {1241, "Three Shot", WeaponRecord::ThreeShot},
    {1242, "Full Auto", WeaponRecord::FullAuto},
};

// Item i is label(i), so a list's current index is the motion value itself: Show selects by the
// record's number, and Collect stores currentIndex back.
QComboBox* MakeList(int32_t id, const char* (*label)(int32_t), int32_t count) {
    auto* list = MakeDropDownList(id);
    for (int32_t i = 0; i < count; ++i)
        list->addItem(QString::fromLatin1(label(i)));
    return list;
}

} // namespace

// Builds every control, registers the single file kind, and then reads the reticule and ammunition
// lists. Change notifications are connected only after that and before FillFileLists, whose first
// read happens under ReadFile's Filling guard, so the editor opens unchanged.
WeaponEditor::WeaponEditor(QWidget* parent, const ToolPaths& paths)
    : ToolEditorFrame(parent, paths.equipment, toolmessage::kQuitWeapon, kCaption), mPaths(paths) {
    setObjectName(ControlName(149));
    setWindowTitle(QStringLiteral("Weapon Editor"));
    auto* layout = new QHBoxLayout(this);

    FileKind weapons;
    weapons.list = Named(new QListWidget, 1206);
    weapons.newButton = MakeButton("New", 1214);
    weapons.saveButton = MakeButton("Save", 1215);
    weapons.deleteButton = MakeButton("Delete", 1216);
    weapons.extension = kWeaponExtension;
    weapons.newDialogId = 160;
    weapons.newDialogTitle = "New Weapon";
    weapons.switchMessage = toolmessage::kSwitchWeapon;
    weapons.existsMessage = toolmessage::kWeaponExists;
    weapons.deleteMessage = toolmessage::kDeleteWeapon;
    weapons.cannotDeleteMessage = toolmessage::kCannotDeleteWeapon;
    // One caption serves all four of the kind's messages.
    weapons.switchCaption = weapons.existsCaption = weapons.deleteCaption = weapons.cannotDeleteCaption =
        kCaption;

    auto* files = new QGroupBox(QStringLiteral("Weapon Files"));
    auto* filesBox = new QVBoxLayout(files);
    filesBox->addWidget(weapons.list);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(weapons.newButton);
    buttons->addWidget(weapons.saveButton);
    buttons->addWidget(weapons.deleteButton);
    filesBox->addLayout(buttons);
    auto* close = MakeButton("Close", 1254);
    filesBox->addWidget(close);
    layout->addWidget(files);

    auto* left = new QVBoxLayout;
    auto* image = new QGroupBox(QStringLiteral("Image"));
    auto* imageBox = new QGridLayout(image);
    // Each file row is a read-only edit with a Browse button. The click lambda copies the
    // extensions and the folder, because it runs long after this constructor has returned.
    auto fileRow = [this](QGridLayout* grid, int row, const char* label, int32_t editId, int32_t browseId,
                          std::vector<String> extensions, const String& directory) {
        QLineEdit* edit = MakeTextEdit(editId, true);
        auto* browse = MakeButton("Browse", browseId);
        grid->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(browse, row, 2);
        OnClicked(browse, this, [this, edit, extensions, directory] { Browse(edit, extensions, directory); });
        return edit;
    };
    mPlanning = fileRow(imageBox, 0, "Planning Bitmap", 1243, 1244, {"bmp", "qvb"}, paths.bitmap);
    mInventory = fileRow(imageBox, 1, "Inventory Bitmap", 1246, 1250, {"bmp", "qvb"}, paths.bitmap);
    mModel = fileRow(imageBox, 2, "Model", 1247, 1248, {"dob", "kob", "qob"}, paths.model);
    left->addWidget(image);

    auto* tip = new QGroupBox(QStringLiteral("Position of Gun Tip"));
    auto* tipBox = new QHBoxLayout(tip);
    const int32_t tipIds[3] = {1245, 1249, 1251};
    const char* const tipLabels[3] = {"X:", "Y:", "Z:"};
    // The gun tip's X, Y and Z are free text edits, kept in the record as text.
    for (int i = 0; i < 3; ++i) {
        mTip[i] = MakeTextEdit(tipIds[i]);
        tipBox->addWidget(new QLabel(QString::fromLatin1(tipLabels[i])));
        tipBox->addWidget(mTip[i]);
    }
    left->addWidget(tip);

    auto* sounds = new QGroupBox(QStringLiteral("Sounds"));
    auto* soundBox = new QGridLayout(sounds);
    for (int32_t i = 0; i < WeaponRecord::SoundCount; ++i) {
        // Four ids per sound row: for sound 2 the check box is 1408, the edit 1409, Browse 1410
        // and Play 1411.
        const int32_t id = 1400 + 4 * i;
        mSoundBoxes[i] = Named(new QCheckBox(QString::fromLatin1(kSoundLabels[i])), id);
        mSounds[i] = MakeTextEdit(id + 1, true);
        auto* browse = MakeButton("Browse", id + 2);
        auto* play = MakeButton("Play", id + 3);
        soundBox->addWidget(mSoundBoxes[i], i, 0);
        soundBox->addWidget(mSounds[i], i, 1);
        soundBox->addWidget(browse, i, 2);
        soundBox->addWidget(play, i, 3);
        QLineEdit* edit = mSounds[i];
        OnClicked(browse, this, [this, edit] { Browse(edit, {String("wav")}, mPaths.sound); });
        OnClicked(play, this, [this, i] { Play(i); });
    }
    left->addWidget(sounds);

    auto* right = new QVBoxLayout;
    auto* attributes = new QGroupBox(QStringLiteral("Attributes"));
    auto* attributeBox = new QGridLayout(attributes);
    int row = 0;
    auto edit = [&](const char* label, int32_t id) {
        QLineEdit* e = MakeTextEdit(id);
        attributeBox->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
        attributeBox->addWidget(e, row, 1);
        ++row;
        return e;
    };
    // The accuracy edits take consecutive ids from 1263, one grid row each, ahead of the accuracy
    // change.
    for (int32_t i = 0; i < WeaponRecord::AccuracyCount; ++i)
        mAccuracy[i] = edit(kAccuracyLabels[i], 1263 + i);
    mAccuracyChange = edit("Accuracy Change", 1269);
    for (int32_t i = 0; i < 2; ++i) {
        mZoomBoxes[i] = Named(new QCheckBox(QStringLiteral("Zoom %1").arg(i + 1)), 1341 + i);
        mZoom[i] = MakeTextEdit(1257 + i);
        attributeBox->addWidget(mZoomBoxes[i], row, 0);
        attributeBox->addWidget(mZoom[i], row, 1);
        ++row;
        // A zoom box goes to OnZoomBox, which enables the matching zoom edit and marks the change
        // itself; that is why the general check-box hookup below passes over the zoom boxes.
        OnClicked(mZoomBoxes[i], this, [this, i] { OnZoomBox(i); });
    }
    mReticuleTime = edit("Reticule Time", 1259);
    mMuzzleFlash = edit("Muzzle Flash", 1260);
    // Encumbrance runs from 0 to 255; the spin holds the value and the read-only edit shows it.
    mEncumbrance = MakeSpinEdit(1261, 1255, 0, 255);
    attributeBox->addWidget(new QLabel(QStringLiteral("Encumbrance")), row, 0);
    attributeBox->addWidget(mEncumbrance.edit, row, 1);
    attributeBox->addWidget(mEncumbrance.spin, row, 2);
    ++row;
    // Left empty here: ShowChoice fills it with the reticule names on each Show.
    mReticule = MakeDropDownList(1271);
    attributeBox->addWidget(new QLabel(QStringLiteral("Reticule Type")), row, 0);
    attributeBox->addWidget(mReticule, row, 1);
    right->addWidget(attributes);

    // Three flags to a row keep the column as narrow as the attributes.
    auto* flags = new QGroupBox(QStringLiteral("Flags"));
    auto* flagBox = new QGridLayout(flags);
    mSilenced = Named(new QCheckBox(QStringLiteral("Silenced")), 1238);
    int flagCount = 0;
    // Fills the grid three to a row: the fourth flag lands in row 1, column 0, and Silenced, added
    // last, in row 1, column 1.
    auto addFlag = [&](QCheckBox* box) {
        flagBox->addWidget(box, flagCount / 3, flagCount % 3);
        ++flagCount;
    };
    for (const FlagControl& flag : kFlagControls) {
        mFlags[flag.flag] = Named(new QCheckBox(QString::fromLatin1(flag.label)), flag.id);
        addFlag(mFlags[flag.flag]);
    }
    addFlag(mSilenced);
    right->addWidget(flags);

    auto* motions = new QGroupBox(QStringLiteral("Motion Types"));
    auto* motionBox = new QGridLayout(motions);
    mFire = MakeList(1253, FireMotionLabel, kFireMotionCount);
    mReload = MakeList(1256, ReloadMotionLabel, kReloadMotionCount);
    mCarry = MakeList(1270, CarryMotionLabel, kCarryMotionCount);
    motionBox->addWidget(new QLabel(QStringLiteral("Fire Motion")), 0, 0);
    motionBox->addWidget(mFire, 0, 1);
    motionBox->addWidget(new QLabel(QStringLiteral("Reload Motion")), 1, 0);
    motionBox->addWidget(mReload, 1, 1);
    motionBox->addWidget(new QLabel(QStringLiteral("Carry Motion")), 2, 0);
    motionBox->addWidget(mCarry, 2, 1);
    right->addWidget(motions);

    auto* ammo = new QGroupBox(QStringLiteral("Ammo"));
    auto* ammoBox = new QGridLayout(ammo);
    // Filled by ShowChoice from the ammunition types on each Show.
    mAmmo = MakeDropDownList(1237);
    // Rounds run from 1 to 200 and rate of fire from 1 to 2000; Collect reads both from the spin,
    // not from the edit.
    mRounds = MakeSpinEdit(1235, 1201, 1, 200);
    mRate = MakeSpinEdit(1236, 1202, 1, 2000);
    mSpread = MakeTextEdit(1262);
    ammoBox->addWidget(new QLabel(QStringLiteral("Type")), 0, 0);
    ammoBox->addWidget(mAmmo, 0, 1, 1, 2);
    ammoBox->addWidget(new QLabel(QStringLiteral("Rounds")), 1, 0);
    ammoBox->addWidget(mRounds.edit, 1, 1);
    ammoBox->addWidget(mRounds.spin, 1, 2);
    ammoBox->addWidget(new QLabel(QStringLiteral("Rate of Fire")), 2, 0);
    ammoBox->addWidget(mRate.edit, 2, 1);
    ammoBox->addWidget(mRate.spin, 2, 2);
    ammoBox->addWidget(new QLabel(QStringLiteral("Shotgun Spread")), 3, 0);
    ammoBox->addWidget(mSpread, 3, 1);
    // Below the sounds: the two columns are of a height, which a screen of 768 rows holds.
    left->addWidget(ammo);
    left->addStretch(1);
    layout->addLayout(left);
    right->addStretch(1);
    layout->addLayout(right);

    OnClicked(close, this, [this] { reject(); });
    AddFileKind(weapons);
    // Without the reticule list the dialog opens empty: only Close is of use.
    if (!ReadReticules(paths.equipment, mReticules)) {
        // Every drop-down list is emptied, and every control is disabled except Close and the
        // Weapon Files group that holds it. mReady stays false, so ClearFields does nothing, and
        // FillFileLists is never called, so the file list stays empty.
        for (QComboBox* list : findChildren<QComboBox*>())
            list->clear();
        for (QWidget* control : findChildren<QWidget*>())
            control->setEnabled(control == close || control->isAncestorOf(close));
        return;
    }
    mReady = true;
    // The reticule list shows only the names; the full pairs stay in mReticules for
    // ReadWeaponFile.
    for (const NamePair& pair : mReticules)
        mReticuleNames.push_back(pair.name);
    mAmmoTypes = ReadAmmoTypes(paths.equipment);

    // Every edit is hooked up, including the read-only ones that Browse sets; while a Filling
    // guard is up, MarkChanged leaves the flag alone.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        OnEditChanged(e, this, [this] { MarkChanged(); });
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        if (box != mZoomBoxes[0] && box != mZoomBoxes[1])
            OnClicked(box, this, [this] { MarkChanged(); });
    }
    // The fire-motion list is left out here because OnFireMotion both updates the spread edit and
    // marks the change.
    for (QComboBox* list : {mAmmo, mReticule, mReload, mCarry})
        OnComboSelectionChanged(list, this, [this] { MarkChanged(); });
    OnComboSelectionChanged(mFire, this, [this] { OnFireMotion(); });
    FillFileLists();
}

// Reads into a copy of the kept record, so a failed read changes neither the kept record nor the
// controls. Show only sets values; enabling the spread edit and the zoom edits is done here from
// the record.
bool WeaponEditor::ReadFile(int32_t, const String& name) {
    WeaponRecord weapon = Kept();
    if (!ReadWeaponFile(Directory(), name, weapon, mReticules))
        return false;
    Kept() = weapon;
    const Filling filling(*this);
    Show(weapon);
    mSpread->setEnabled(IsShotgun(weapon));
    for (int32_t i = 0; i < 2; ++i)
        mZoom[i]->setEnabled(weapon.zoomUsed[i]);
    return true;
}

// Saves what the controls show, laid over the kept record.
bool WeaponEditor::WriteFile(int32_t, const String& name) {
    return WriteWeaponFile(Directory(), name, Collect());
}

// Starts from the current controls laid over the kept record, then lets SetWeaponDefaults
// overwrite its values. The ammunition default is the first type read, or an empty name when the
// folder has none.
void WeaponEditor::SetDefaults(int32_t) {
    WeaponRecord weapon = Collect();
    SetWeaponDefaults(weapon, mAmmoTypes.empty() ? "" : mAmmoTypes.front().Text());
    Show(weapon);
}

// When not ready, the controls are already empty and disabled. Edits are cleared and boxes
// unchecked; the drop-down lists keep their entries and selection.
void WeaponEditor::ClearFields() {
    if (!mReady)
        return;
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->clear();
    for (QCheckBox* box : findChildren<QCheckBox*>())
        SetButtonChecked(box, false);
}

bool WeaponEditor::CheckFile(String& message) {
    return CheckWeapon(Collect(), message);
}

bool WeaponEditor::IsListed(int32_t, const String& path) {
    return IsListedWeaponFile(path);
}

// Signals are blocked while the list is rebuilt, so neither clearing nor selecting reaches
// MarkChanged. For example, names A and B with wanted C and found -1 give the entries A, B, C with
// C selected. An empty wanted name with found -1 leaves nothing selected, and Collect then reads
// an empty name.
void WeaponEditor::ShowChoice(QComboBox* list, const std::vector<String>& names, const String& wanted,
                              int32_t found) {
    const QSignalBlocker quiet(list);
    list->clear();
    for (const String& name : names)
        list->addItem(ToQString(name));
    if (found < 0 && wanted.Length() > 0) {
        list->addItem(ToQString(wanted));
        found = list->count() - 1;
    }
    list->setCurrentIndex(found);
}

// The motion lists are selected by number, and the ammunition and reticule lists by name through
// ShowChoice; the spin edits' SetText moves each spin without notifying it.
void WeaponEditor::Show(const WeaponRecord& weapon) {
    SetEditText(mPlanning, weapon.planningBitmap);
    SetEditText(mInventory, weapon.inventoryBitmap);
    SetEditText(mModel, weapon.model);
    mRounds.SetText(FormatInt(weapon.rounds));
    mRate.SetText(FormatInt(weapon.rateOfFire));
    for (int32_t i = 0; i < WeaponRecord::FlagCount; ++i)
        SetButtonChecked(mFlags[i], weapon.flags[i]);
    for (int32_t i = 0; i < WeaponRecord::SoundCount; ++i) {
        SetButtonChecked(mSoundBoxes[i], weapon.soundUsed[i]);
        SetEditText(mSounds[i], weapon.sounds[i]);
    }
    SetComboSelection(mFire, weapon.fireMotion);
    SetComboSelection(mReload, weapon.reloadMotion);
    SetComboSelection(mCarry, weapon.carryMotion);
    for (int i = 0; i < 3; ++i)
        SetEditText(mTip[i], weapon.gunTip[i]);
    SetEditText(mSpread, weapon.spread);
    ShowChoice(mAmmo, mAmmoTypes, weapon.ammoType, FindAmmoType(mAmmoTypes, weapon.ammoType.Text()));
    for (int32_t i = 0; i < WeaponRecord::AccuracyCount; ++i)
        SetEditText(mAccuracy[i], weapon.accuracy[i]);
    SetEditText(mAccuracyChange, weapon.accuracyChange);
    SetEditText(mReticuleTime, weapon.reticuleTime);
    SetEditText(mMuzzleFlash, weapon.muzzleFlash);
    for (int32_t i = 0; i < 2; ++i) {
        SetButtonChecked(mZoomBoxes[i], weapon.zoomUsed[i]);
        SetEditText(mZoom[i], weapon.zoom[i]);
    }
    SetButtonChecked(mSilenced, weapon.silenced);
    mEncumbrance.SetText(FormatInt(weapon.encumbrance));
    ShowChoice(mReticule, mReticuleNames, weapon.reticule, FindText(mReticuleNames, weapon.reticule.Text()));
}

// Starts from the kept record, so fields without a control keep the values of the weapon read
// last; each control overwrites its own field.
WeaponRecord WeaponEditor::Collect() const {
    WeaponRecord weapon = Kept();
    weapon.planningBitmap = EditText(mPlanning);
    weapon.inventoryBitmap = EditText(mInventory);
    weapon.model = EditText(mModel);
    weapon.rounds = mRounds.spin->value();
    weapon.rateOfFire = mRate.spin->value();
    for (int32_t i = 0; i < WeaponRecord::FlagCount; ++i)
        weapon.flags[i] = IsButtonChecked(mFlags[i]);
    for (int32_t i = 0; i < WeaponRecord::SoundCount; ++i) {
        weapon.soundUsed[i] = IsButtonChecked(mSoundBoxes[i]);
        weapon.sounds[i] = EditText(mSounds[i]);
    }
    weapon.fireMotion = mFire->currentIndex();
    weapon.reloadMotion = mReload->currentIndex();
    weapon.carryMotion = mCarry->currentIndex();
    for (int i = 0; i < 3; ++i)
        weapon.gunTip[i] = EditText(mTip[i]);
    weapon.spread = EditText(mSpread);
    weapon.ammoType = ToEngineString(mAmmo->currentText());
    for (int32_t i = 0; i < WeaponRecord::AccuracyCount; ++i)
        weapon.accuracy[i] = EditText(mAccuracy[i]);
    weapon.accuracyChange = EditText(mAccuracyChange);
    weapon.reticuleTime = EditText(mReticuleTime);
    weapon.muzzleFlash = EditText(mMuzzleFlash);
    for (int32_t i = 0; i < 2; ++i) {
        weapon.zoomUsed[i] = IsButtonChecked(mZoomBoxes[i]);
        weapon.zoom[i] = EditText(mZoom[i]);
    }
    weapon.silenced = IsButtonChecked(mSilenced);
    weapon.encumbrance = mEncumbrance.spin->value();
    weapon.reticule = ToEngineString(mReticule->currentText());
    return weapon;
}

// Enables the spread edit only when the selected fire motion's keyword is "long arm". This runs on
// the user's selection changes, while ReadFile sets the same edit from IsShotgun.
void WeaponEditor::OnFireMotion() {
    mSpread->setEnabled(std::strcmp(FireMotionKeyword(mFire->currentIndex()), "long arm") == 0);
    MarkChanged();
}

void WeaponEditor::OnZoomBox(int32_t zoom) {
    mZoom[zoom]->setEnabled(IsButtonChecked(mZoomBoxes[zoom]));
    MarkChanged();
}

// Only the chosen file's name is stored, without its folder; cancelling the browse leaves both the
// edit and the changed flag alone.
void WeaponEditor::Browse(QLineEdit* edit, std::vector<String> extensions, const String& directory) {
    String path;
    if (!BrowseForFile(this, extensions, directory, path))
        return;
    SetEditText(edit, FileName(path).GetName());
    MarkChanged();
}

// The edit's name is joined to the sound folder; nothing is played when no sound service is set.
void WeaponEditor::Play(int32_t sound) {
    if (Services().sounds != nullptr)
        Services().sounds->PlaySound(JoinPath(mPaths.sound, EditText(mSounds[sound])),
                                     SoundPreview::kFileName);
    MarkChanged();
}
