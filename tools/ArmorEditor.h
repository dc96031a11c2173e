#pragma once

#include "tools/ToolEditorFrame.h"
#include "tools/files/ArmorFile.h"
#include "tools/files/ToolPaths.h"

class QComboBox;

// Dialog 151 "Armor Editor": the armour files of the equipment folder (other equipment left
// out), one edited at a time.
class ArmorEditor : public ToolEditorFrame {
public:
    ArmorEditor(QWidget* parent, const ToolPaths& paths);

private:
    bool ReadFile(int32_t kind, const String& name) override;
    bool WriteFile(int32_t kind, const String& name) override;
    void SetDefaults(int32_t kind) override;
    void ClearFields() override;
    bool IsListed(int32_t kind, const String& path) override;

    void Show(const ArmorRecord& armor);
    ArmorRecord Collect() const;

    QComboBox* mProtection[ArmorRecord::PartCount] = {};
    QComboBox* mMotion = nullptr;
    SpinEdit mEncumbrance;
};
