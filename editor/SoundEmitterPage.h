#pragma once

#include "editor/ElementPage.h"

class MESoundEmitterData;
class QListWidget;

// The Sounds page: the mission's sound emitters, each edited in the "Edit Sound Properties"
// dialog and placed on the plan map like other objects, dialog template 169.
class SoundEmitterPage : public ElementPage {
public:
    static constexpr int32_t kTemplate = 169;
    enum Control : int32_t {
        kList = 1360,
        kNew = 1358,
        kDelete = 1359,
        kPropertiesGroup = 1361,
        kEditProperties = 1366,
    };
    // Translate only; rotate and scale greyed.
    static constexpr int32_t kToolbarMode = 5;

    explicit SoundEmitterPage(QWidget* parent = nullptr);

    void OnPageActivated() override;
    void OnPageDeactivated() override;
    void OnHotKey(HotKey key) override;

    void FillSoundEmitterList();
    void ClearSoundEmitterList();
    void SelectSoundEmitterInList(MESoundEmitterData* emitter);
    void AddSoundEmitterItem(MESoundEmitterData* emitter);
    void ShowSoundEmitter();
    void ShowSoundEmitterControls();
    void HideSoundEmitterControls();

    MESoundEmitterData* GetCurrentEmitter() const { return mCurrent; }
    MESoundEmitterData* GetClipboard() const { return mClipboard; }

protected:
    void InitialisePage() override { HideSoundEmitterControls(); }
    void FillFromDetails() override { FillSoundEmitterList(); }
    void ClearElements() override;
    void* CurrentElement() const override { return mCurrent; }
    void ReselectElement(void* element) override {
        SelectSoundEmitterInList(static_cast<MESoundEmitterData*>(element));
    }

private:
    void OnSelectionChanged();
    void OnNew();
    void OnDelete();
    void OnEditProperties();

    MESoundEmitterData* mCurrent = nullptr;
    MESoundEmitterData* mClipboard = nullptr;
    QListWidget* mList = nullptr;
};
