#pragma once

#include "tools/ToolEditorFrame.h"
#include "tools/files/ToolPaths.h"
#include "tools/files/WeaponFile.h"

#include <vector>

class QCheckBox;
class QComboBox;

// Dialog 149 "Weapon Editor": the weapons of the equipment folder (grenade launchers left out),
// one edited at a time, with the reticule and ammunition lists of the same folder.
class WeaponEditor : public ToolEditorFrame {
public:
    WeaponEditor(QWidget* parent, const ToolPaths& paths);

private:
    bool ReadFile(int32_t kind, const String& name) override;
    bool WriteFile(int32_t kind, const String& name) override;
    void SetDefaults(int32_t kind) override;
    void ClearFields() override;
    bool CheckFile(String& message) override;
    bool IsListed(int32_t kind, const String& path) override;

    void Show(const WeaponRecord& weapon);
    WeaponRecord Collect() const;
    // Fills a list with its names, and with the wanted name after them when none of them is it,
    // so that a name read is shown and written back as read; selects the wanted entry.
    static void ShowChoice(QComboBox* list, const std::vector<String>& names, const String& wanted,
                           int32_t found);
    void OnFireMotion();
    void OnZoomBox(int32_t zoom);
    void Browse(QLineEdit* edit, std::vector<String> extensions, const String& directory);
    void Play(int32_t sound);

    ToolPaths mPaths;
    bool mReady = false;
    std::vector<NamePair> mReticules;
    std::vector<String> mReticuleNames;
    std::vector<String> mAmmoTypes;

    QLineEdit* mPlanning = nullptr;
    QLineEdit* mInventory = nullptr;
    QLineEdit* mModel = nullptr;
    QLineEdit* mTip[3] = {};
    QComboBox* mReticule = nullptr;
    QCheckBox* mSoundBoxes[WeaponRecord::SoundCount] = {};
    QLineEdit* mSounds[WeaponRecord::SoundCount] = {};
    QLineEdit* mAccuracy[WeaponRecord::AccuracyCount] = {};
    QLineEdit* mAccuracyChange = nullptr;
    QCheckBox* mZoomBoxes[2] = {};
    QLineEdit* mZoom[2] = {};
    QLineEdit* mReticuleTime = nullptr;
    QLineEdit* mMuzzleFlash = nullptr;
    SpinEdit mEncumbrance;
    QCheckBox* mFlags[WeaponRecord::FlagCount] = {};
    QCheckBox* mSilenced = nullptr;
    QComboBox* mFire = nullptr;
    QComboBox* mReload = nullptr;
    QComboBox* mCarry = nullptr;
    QComboBox* mAmmo = nullptr;
    SpinEdit mRounds;
    SpinEdit mRate;
    QLineEdit* mSpread = nullptr;
};
