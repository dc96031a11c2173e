/*
 * Builds the kit editor dialog on ToolEditorFrame for kit files in the equipment folder. It shows
 * a name and type, a model folder with level-of-detail slots, primary and secondary weapons, an
 * armour file and two equipment items, each item with a checkbox, a file name and a count. Reading
 * or defaulting stores the KitRecord in mKept, and Collect starts from mKept and overwrites only
 * the fields the dialog sets, so every other field keeps the stored value. The Browse buttons pick
 * files under the character or equipment folders given in ToolPaths, put a bare name in the field,
 * tick the row's box and mark the file changed. Kits have their own new-file dialog with a type
 * list, and IsListed lists every file, logging any whose type cannot be read.
 */
#include "tools/KitEditor.h"

#include "editor/DialogUtilities.h"
#include "editor/EditorServices.h"
#include "editor/NotificationPolicy.h"
#include "editor/UiText.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"
#include "tools/files/ArmorFile.h"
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

namespace {

const char* const kCaption = "Kit";

// The file name up to its first dot.
String UpToFirstDot(const String& name) {
    // For example, "body.lod1.crp" gives "body". A name with no dot is returned whole, and a name
    // starting with a dot gives an empty string.
    const int32_t dot = name.Find(0, '.');
    return dot < 0 ? name : name.Left(static_cast<uint32_t>(dot));
}

// The name of the folder that holds the file.
String HoldingFolderName(const String& path) {
    // Every trailing slash or backslash is stripped before GetName, so the last folder is returned
    // even if the directory ends in a separator. For example, "chars/soldier/" becomes
    // "chars/soldier" and gives "soldier".
    String folder = FileName(path).GetDirectory();
    while (folder.Length() > 0 &&
           (folder.Text()[folder.Length() - 1] == '/' || folder.Text()[folder.Length() - 1] == '\\'))
        folder = folder.Left(folder.Length() - 1);
    return FileName(folder).GetName();
}

} // namespace

KitEditor::KitEditor(QWidget* parent, const ToolPaths& paths)
    : ToolEditorFrame(parent, paths.equipment, toolmessage::kQuitKit, kCaption), mPaths(paths) {
    setObjectName(ControlName(166));
    setWindowTitle(QStringLiteral("Kit Editor"));
    auto* layout = new QHBoxLayout(this);

    FileKind kits;
    kits.list = Named(new QListWidget, 1206);
    kits.newButton = MakeButton("New", 1298);
    kits.saveButton = MakeButton("Save", 1299);
    kits.deleteButton = MakeButton("Delete", 1300);
    kits.extension = kKitExtension;
    kits.newDialogId = 167;
    kits.newDialogTitle = "New Kit";
    kits.switchMessage = toolmessage::kSwitchKit;
    kits.existsMessage = toolmessage::kKitExists;
    kits.deleteMessage = toolmessage::kDeleteKit;
    kits.cannotDeleteMessage = toolmessage::kCannotDeleteKit;
    kits.switchCaption = kits.existsCaption = kits.deleteCaption = kits.cannotDeleteCaption = kCaption;

    auto* files = new QGroupBox(QStringLiteral("Kit File"));
    auto* filesBox = new QVBoxLayout(files);
    filesBox->addWidget(kits.list);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(kits.newButton);
    buttons->addWidget(kits.saveButton);
    buttons->addWidget(kits.deleteButton);
    filesBox->addLayout(buttons);
    auto* close = MakeButton("Close", 1332);
    filesBox->addWidget(close);
    layout->addWidget(files);

    auto* values = new QVBoxLayout;
    auto* top = new QGridLayout;
    mName = MakeTextEdit(1301);
    mType = MakeDropDownList(1302);
    for (int32_t i = 0; i < kKitTypeCount; ++i)
        mType->addItem(QString::fromLatin1(KitTypeLabel(i)));
    top->addWidget(new QLabel(QStringLiteral("Name")), 0, 0);
    top->addWidget(mName, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Type")), 1, 0);
    top->addWidget(mType, 1, 1);
    values->addLayout(top);

    auto* models = new QGroupBox(QStringLiteral("Models"));
    auto* modelBox = new QGridLayout(models);
    mModelFolder = MakeTextEdit(1303, true);
    auto* folderBrowse = MakeButton("Browse", 1304);
    modelBox->addWidget(new QLabel(QStringLiteral("Model Folder")), 0, 0);
    modelBox->addWidget(mModelFolder, 0, 1);
    modelBox->addWidget(folderBrowse, 0, 2);
    OnClicked(folderBrowse, this, [this] { BrowseModelFolder(); });
    for (int32_t i = 0; i < KitRecord::kLevelSlots; ++i) {
        // Each level slot takes three consecutive ids: the checkbox at 1305+3i, the text at
        // 1306+3i and the browse button at 1307+3i. Slot 0 uses 1305..1307, slot 1 uses
        // 1308..1310, and so on.
        const int32_t id = 1305 + 3 * i;
        mLevelBoxes[i] = Named(new QCheckBox(QStringLiteral("Level of Detail %1").arg(i + 1)), id);
        mLevels[i] = MakeTextEdit(id + 1, true);
        auto* browse = MakeButton("Browse", id + 2);
        modelBox->addWidget(mLevelBoxes[i], i + 1, 0);
        modelBox->addWidget(mLevels[i], i + 1, 1);
        modelBox->addWidget(browse, i + 1, 2);
        OnClicked(browse, this, [this, i] { BrowseLevel(i); });
    }
    values->addWidget(models);

    // Builds one item row: the checkbox at boxId, the file text at boxId+1, the browse button at
    // boxId+2, and a count with its edit at countId and its spin at countId+1, bounded to
    // kKitCountLow..kKitCountHigh.
    auto itemRow = [this](QGridLayout* grid, int row, ItemControls& item, const char* label, int32_t boxId,
                          int32_t countId, const char* countLabel, auto browse) {
        item.box = Named(new QCheckBox(QString::fromLatin1(label)), boxId);
        item.file = MakeTextEdit(boxId + 1, true);
        auto* button = MakeButton("Browse", boxId + 2);
        item.count = MakeSpinEdit(countId, countId + 1, kKitCountLow, kKitCountHigh);
        grid->addWidget(item.box, row, 0);
        grid->addWidget(item.file, row, 1);
        grid->addWidget(button, row, 2);
        grid->addWidget(new QLabel(QString::fromLatin1(countLabel)), row, 3);
        grid->addWidget(item.count.edit, row, 4);
        grid->addWidget(item.count.spin, row, 5);
        OnClicked(button, this, browse);
    };
    auto* weapons = new QGroupBox(QStringLiteral("Weapons"));
    auto* weaponBox = new QGridLayout(weapons);
    // Weapon rows browse for .wpn files and reset the count to "3"; the equipment rows below use
    // .eq and "1".
    itemRow(weaponBox, 0, mPrimary, "Primary", 1314, 1333, "Mag. Count",
            [this] { BrowseItem(mPrimary, "wpn", "3"); });
    itemRow(weaponBox, 1, mSecondary, "Secondary", 1317, 1335, "Mag. Count",
            [this] { BrowseItem(mSecondary, "wpn", "3"); });
    values->addWidget(weapons);

    auto* equipment = new QGroupBox(QStringLiteral("Equipment"));
    auto* equipmentBox = new QGridLayout(equipment);
    mArmor = MakeTextEdit(1320, true);
    auto* armorBrowse = MakeButton("Browse", 1321);
    equipmentBox->addWidget(new QLabel(QStringLiteral("Armor File")), 0, 0);
    equipmentBox->addWidget(mArmor, 0, 1);
    equipmentBox->addWidget(armorBrowse, 0, 2);
    OnClicked(armorBrowse, this, [this] { BrowseArmor(); });
    itemRow(equipmentBox, 1, mEquipment[0], "Equipment 1", 1322, 1325, "Count",
            [this] { BrowseItem(mEquipment[0], "eq", "1"); });
    itemRow(equipmentBox, 2, mEquipment[1], "Equipment 2", 1327, 1330, "Count",
            [this] { BrowseItem(mEquipment[1], "eq", "1"); });
    values->addWidget(equipment);
    layout->addLayout(values);

    // Every line edit in the dialog marks the file changed, including the fields that Browse
    // fills.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        OnEditChanged(edit, this, [this] { MarkChanged(); });
    // Every box and the type list count as edits, so that switching files never drops them.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        OnClicked(box, this, [this] { MarkChanged(); });
    OnComboSelectionChanged(mType, this, [this] { MarkChanged(); });
    OnClicked(close, this, [this] { reject(); });

    AddFileKind(kits);
    FillFileLists();
}

bool KitEditor::ReadFile(int32_t, const String& name) {
    KitRecord kit;
    if (!ReadKitFile(Directory(), name, kit))
        return false;
    // The record is kept before it is shown, so a later Collect starts from what the file held.
    mKept = kit;
    const Filling filling(*this);
    Show(kit);
    return true;
}

bool KitEditor::WriteFile(int32_t, const String& name) {
    return WriteKitFile(Directory(), name, Collect());
}

void KitEditor::SetDefaults(int32_t) {
    KitRecord kit;
    SetKitDefaults(kit);
    mKept = kit;
    Show(kit);
}

void KitEditor::ClearFields() {
    // The cleared record is kept with type -1 instead of its default. Collect then saves whatever
    // index the type list holds at that time.
    mKept = KitRecord();
    mKept.type = -1;
    Show(mKept);
}

bool KitEditor::IsListed(int32_t, const String& path) {
    // Only a file whose type cannot be read at all is logged; an unknown keyword is not.
    bool readable = false;
    // Only the readable flag is used; the returned type does not affect listing.
    KitTypeOfFile(path, &readable);
    if (!readable) {
        Log() << "[KitEditor] bad kit type" << path << '\n';
        Log().Emit();
    }
    // Every kit file is listed, whether or not its type could be read.
    return true;
}

bool KitEditor::AskNewFileName(int32_t, String& name) {
    // The dialog id and title match the ones set on the file kind, and its type list holds the
    // same labels as mType. Only the chosen file name is returned to the frame.
    NewFileNameDialog dialog(this, 167, "New Kit");
    std::vector<const char*> labels;
    for (int32_t i = 0; i < kKitTypeCount; ++i)
        labels.push_back(KitTypeLabel(i));
    dialog.AddTypeList(labels);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.FileName();
    return true;
}

void KitEditor::Show(const KitRecord& kit) {
    SetEditText(mName, kit.name);
    SetComboSelection(mType, kit.type);
    SetEditText(mModelFolder, kit.modelFolder);
    for (int32_t i = 0; i < KitRecord::kLevelSlots; ++i) {
        SetButtonChecked(mLevelBoxes[i], kit.levelUsed[i]);
        SetEditText(mLevels[i], kit.levels[i]);
    }
    // Shows one item row: box, file text and count text.
    auto item = [](ItemControls& controls, const KitRecord::Item& value) {
        SetButtonChecked(controls.box, value.used);
        SetEditText(controls.file, value.file);
        controls.count.SetText(value.count);
    };
    item(mPrimary, kit.primary);
    item(mSecondary, kit.secondary);
    SetEditText(mArmor, kit.armor);
    item(mEquipment[0], kit.equipment[0]);
    item(mEquipment[1], kit.equipment[1]);
}

KitRecord KitEditor::Collect() const {
    KitRecord kit = mKept;
    kit.type = mType->currentIndex();
    kit.name = EditText(mName);
    kit.modelFolder = EditText(mModelFolder);
    for (int32_t i = 0; i < KitRecord::kLevelSlots; ++i) {
        kit.levelUsed[i] = IsButtonChecked(mLevelBoxes[i]);
        kit.levels[i] = EditText(mLevels[i]);
    }
    auto item = [](const ItemControls& controls) {
        // The count is taken as the edit's text, unlike the armour editor, which reads its spin's
        // value.
        return KitRecord::Item{IsButtonChecked(controls.box), EditText(controls.file), controls.count.Text()};
    };
    kit.primary = item(mPrimary);
    kit.secondary = item(mSecondary);
    kit.armor = EditText(mArmor);
    kit.equipment[0] = item(mEquipment[0]);
    kit.equipment[1] = item(mEquipment[1]);
    return kit;
}

void KitEditor::BrowseModelFolder() {
    String path;
    // Any file under the character folder may be picked; only the name of the folder that holds it
    // is stored.
    if (!BrowseForFile(this, {String("*")}, mPaths.character, path))
        return;
    SetEditText(mModelFolder, HoldingFolderName(path));
    MarkChanged();
}

void KitEditor::BrowseLevel(int32_t slot) {
    String path;
    // Levels are browsed inside the named model folder under the character path, for crp or poz
    // files. The slot stores the file name up to its first dot and is ticked.
    if (!BrowseForFile(this, {String("crp"), String("poz")},
                       JoinPath(mPaths.character, EditText(mModelFolder)), path))
        return;
    SetEditText(mLevels[slot], UpToFirstDot(FileName(path).GetName()));
    SetButtonChecked(mLevelBoxes[slot], true);
    MarkChanged();
}

void KitEditor::BrowseItem(ItemControls& item, const char* extension, const char* count) {
    String path;
    if (!BrowseForFile(this, {String(extension)}, mPaths.equipment, path))
        return;
    // Only the file name is stored, without its folder.
    SetEditText(item.file, FileName(path).GetName());
    SetButtonChecked(item.box, true);
    item.count.SetText(count);
    MarkChanged();
}

void KitEditor::BrowseArmor() {
    String path;
    if (!BrowseForFile(this, {String("eq")}, mPaths.equipment, path))
        return;
    // Only an equipment file that IsArmorFile accepts is taken. Any other file raises a top-most
    // message box and leaves the armour field as it was, without marking a change.
    if (!IsArmorFile(path)) {
        MessageBoxRequest request;
        request.caption = kCaption;
        request.text = ToolMessage(toolmessage::kNotArmor);
        request.topMost = true;
        ShowMessageBox(request);
        return;
    }
    SetEditText(mArmor, FileName(path).GetName());
    MarkChanged();
}
