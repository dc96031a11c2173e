/*
 * Builds the armour editor dialog on ToolEditorFrame: one file kind for the armour files in the
 * equipment folder, with its list, New, Save and Delete buttons and prompts, beside a property
 * panel of four protection lists, a motion list and an encumbrance spin edit. The frame works
 * through the overrides: ReadFile loads an ArmorRecord and shows it, WriteFile saves what Collect
 * gathers from the controls, and IsListed keeps only the files IsArmorFile accepts. Any change to
 * a list or to the encumbrance text marks the file changed.
 */
#include "tools/ArmorEditor.h"

#include "editor/DialogUtilities.h"
#include "editor/NotificationPolicy.h"
#include "tools/files/ToolMessages.h"
#include "tools/files/ToolValues.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char* const kCaption = "Armor";

// Row labels in ArmorRecord part order; entry i labels mProtection[i].
constexpr const char* kProtectionLabels[ArmorRecord::PartCount] = {"Chest Protection", "Stomach Protection",
                                                                   "Leg Protection", "Head Protection"};

} // namespace

ArmorEditor::ArmorEditor(QWidget* parent, const ToolPaths& paths)
    : ToolEditorFrame(parent, paths.equipment, toolmessage::kQuitArmor, kCaption) {
    setObjectName(ControlName(151));
    setWindowTitle(QStringLiteral("Armor Editor"));
    auto* layout = new QHBoxLayout(this);

    FileKind armor;
    armor.list = Named(new QListWidget, 1206);
    armor.newButton = MakeButton("New", 1191);
    armor.saveButton = MakeButton("Save", 1193);
    armor.deleteButton = MakeButton("Delete", 1192);
    armor.extension = kArmorExtension;
    armor.newDialogId = 159;
    armor.newDialogTitle = "New Armor";
    armor.switchMessage = toolmessage::kSwitchArmor;
    armor.existsMessage = toolmessage::kArmorExists;
    armor.deleteMessage = toolmessage::kDeleteArmor;
    armor.cannotDeleteMessage = toolmessage::kCannotDeleteArmor;
    // One caption serves all four prompts.
    armor.switchCaption = armor.existsCaption = armor.deleteCaption = armor.cannotDeleteCaption = kCaption;

    auto* files = new QGroupBox(QStringLiteral("Armor Files"));
    auto* filesBox = new QVBoxLayout(files);
    filesBox->addWidget(armor.list);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(armor.newButton);
    buttons->addWidget(armor.saveButton);
    buttons->addWidget(armor.deleteButton);
    filesBox->addLayout(buttons);
    auto* close = MakeButton("Close", 1208);
    filesBox->addWidget(close);
    layout->addWidget(files);

    auto* properties = new QGroupBox(QStringLiteral("Armor Properties"));
    auto* grid = new QGridLayout(properties);
    for (int32_t part = 0; part < ArmorRecord::PartCount; ++part) {
        // The list ids 1196..1199 follow part order. Each list holds every protection label in
        // index order, so the selected index is the stored protection value.
        mProtection[part] = MakeDropDownList(1196 + part);
        for (int32_t i = 0; i < kProtectionCount; ++i)
            mProtection[part]->addItem(QString::fromLatin1(ProtectionLabel(i)));
        grid->addWidget(new QLabel(QString::fromLatin1(kProtectionLabels[part])), part, 0);
        grid->addWidget(mProtection[part], part, 1);
    }
    mMotion = MakeDropDownList(1200);
    for (int32_t i = 0; i < kArmorMotionCount; ++i)
        mMotion->addItem(QString::fromLatin1(ArmorMotionLabel(i)));
    grid->addWidget(new QLabel(QStringLiteral("Motion Type")), 4, 0);
    grid->addWidget(mMotion, 4, 1);
    // Edit 1203 paired with spin 1201, bounded to 0..255. Collect reads the spin's value rather
    // than the edit's text.
    mEncumbrance = MakeSpinEdit(1203, 1201, 0, 255);
    grid->addWidget(new QLabel(QStringLiteral("Encumbrance")), 5, 0);
    grid->addWidget(mEncumbrance.edit, 5, 1);
    grid->addWidget(mEncumbrance.spin, 5, 2);
    layout->addWidget(properties);

    // The connections are made after the lists are filled, so adding their items above is not
    // counted as an edit.
    for (QComboBox* list : findChildren<QComboBox*>())
        OnComboSelectionChanged(list, this, [this] { MarkChanged(); });
    OnEditChanged(mEncumbrance.edit, this, [this] { MarkChanged(); });
    OnClicked(close, this, [this] { reject(); });

    // The kind is added before FillFileLists, so the lists filled there include the armour list.
    AddFileKind(armor);
    FillFileLists();
}

bool ArmorEditor::ReadFile(int32_t, const String& name) {
    ArmorRecord armor;
    if (!ReadArmorFile(Directory(), name, armor))
        return false;
    // A Filling object is held while a loaded record is shown. SetDefaults and ClearFields show
    // their records without one.
    const Filling filling(*this);
    Show(armor);
    return true;
}

bool ArmorEditor::WriteFile(int32_t, const String& name) {
    return WriteArmorFile(Directory(), name, Collect());
}

void ArmorEditor::SetDefaults(int32_t) {
    ArmorRecord armor;
    SetArmorDefaults(armor);
    Show(armor);
}

void ArmorEditor::ClearFields() {
    // Clearing shows a default-constructed record, unlike SetDefaults, which shows
    // SetArmorDefaults' values.
    Show(ArmorRecord());
}

bool ArmorEditor::IsListed(int32_t, const String& path) {
    // The kind argument is ignored because this editor has a single file kind.
    return IsArmorFile(path);
}

void ArmorEditor::Show(const ArmorRecord& armor) {
    for (int32_t part = 0; part < ArmorRecord::PartCount; ++part)
        SetComboSelection(mProtection[part], armor.protection[part]);
    SetComboSelection(mMotion, armor.motion);
    mEncumbrance.SetText(FormatInt(armor.encumbrance));
}

ArmorRecord ArmorEditor::Collect() const {
    ArmorRecord armor;
    for (int32_t part = 0; part < ArmorRecord::PartCount; ++part)
        armor.protection[part] = mProtection[part]->currentIndex();
    armor.motion = mMotion->currentIndex();
    armor.encumbrance = mEncumbrance.spin->value();
    return armor;
}
