/*
 * Declares the terrorist/hostage dialog on top of ToolEditorFrame. It overrides the frame's file
 * hooks and keeps pointers to the controls that Show fills and Collect reads.
 */
#pragma once

#include "tools/ToolEditorFrame.h"
#include "tools/files/ActorProfileFile.h"
#include "tools/files/ToolPaths.h"

class QAbstractButton;
class QCheckBox;
class QRadioButton;

// Dialog 150 "Terrorist/Hostage Editor": the terrorist (.ter) and hostage (.hst) profiles of
// the actor folder in two lists, one profile edited at a time.
class TerrHostageEditor : public ToolEditorFrame {
public:
    // These values are the indices AddFileKind returns in the constructor, where terrorists are
    // registered first.
    enum Kind : int32_t { Terrorists, Hostages };

    TerrHostageEditor(QWidget* parent, const ToolPaths& paths);

private:
    bool ReadFile(int32_t kind, const String& name) override;
    bool WriteFile(int32_t kind, const String& name) override;
    void SetDefaults(int32_t kind) override;
    void ClearFields() override;
    bool CheckFile(String& message) override;
    // Caption for the check, read and write failure messages the frame shows.
    const char* CheckCaption() const override { return "Terrorist/Hostage"; }

    void Show(const ActorProfile& profile);
    ActorProfile Collect() const;
    void ApplyPreset(ActorPreset preset);
    void BrowseTexture(int32_t texture);

    ToolPaths mPaths;
    QLineEdit* mName = nullptr;
    QRadioButton* mMale = nullptr;
    QRadioButton* mFemale = nullptr;
    QLineEdit* mWidth = nullptr;
    QLineEdit* mHeight = nullptr;
    // Indexed by ActorProfile::Skill; each pair is a read-only field driven by its spin box.
    SpinEdit mSkills[ActorProfile::SkillCount];
    SpinEdit mPitch;
    // Same order as ActorProfile::textures.
    QLineEdit* mTextures[ActorProfile::TextureCount] = {};
    QCheckBox* mThreat = nullptr;
};
