#pragma once

#include "tools/ToolEditorFrame.h"
#include "tools/files/KitFile.h"
#include "tools/files/ToolPaths.h"

class QCheckBox;
class QComboBox;

// Dialog 166 "Kit Editor": the kits of the equipment folder, one edited at a time.
class KitEditor : public ToolEditorFrame {
public:
    KitEditor(QWidget* parent, const ToolPaths& paths);

private:
    struct ItemControls {
        QCheckBox* box = nullptr;
        QLineEdit* file = nullptr;
        SpinEdit count;
    };

    bool ReadFile(int32_t kind, const String& name) override;
    bool WriteFile(int32_t kind, const String& name) override;
    void SetDefaults(int32_t kind) override;
    void ClearFields() override;
    bool IsListed(int32_t kind, const String& path) override;
    bool AskNewFileName(int32_t kind, String& name) override;

    void Show(const KitRecord& kit);
    KitRecord Collect() const;
    void BrowseModelFolder();
    void BrowseLevel(int32_t slot);
    void BrowseItem(ItemControls& item, const char* extension, const char* count);
    void BrowseArmor();

    ToolPaths mPaths;
    // Kept from the file read last: the type keyword and the names and lines past the slots.
    KitRecord mKept;
    QLineEdit* mName = nullptr;
    QComboBox* mType = nullptr;
    QLineEdit* mModelFolder = nullptr;
    QCheckBox* mLevelBoxes[KitRecord::kLevelSlots] = {};
    QLineEdit* mLevels[KitRecord::kLevelSlots] = {};
    ItemControls mPrimary;
    ItemControls mSecondary;
    QLineEdit* mArmor = nullptr;
    ItemControls mEquipment[2];
};
