#pragma once

#include "editor/ElementListPage.h"

class MESoundEmitterData;

// The Sounds page: the mission's sound emitters, each edited in the "Edit Sound Properties"
// dialog and placed on the plan map like other objects, dialog template 169.
class SoundEmitterPage : public ElementListPage<MESoundEmitterData> {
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
    void OnHotKey(HotKey key) override;

    void FillSoundEmitterList();
    void ClearSoundEmitterList();
    void SelectSoundEmitterInList(MESoundEmitterData* emitter);
    void AddSoundEmitterItem(MESoundEmitterData* emitter);
    void ShowSoundEmitter();
    void ShowSoundEmitterControls();
    void HideSoundEmitterControls();

    MESoundEmitterData* GetCurrentEmitter() const { return mCurrent; }

protected:
    void InitialisePage() override { HideSoundEmitterControls(); }
    void FillFromDetails() override { FillSoundEmitterList(); }
    void ClearElements() override;
    void OnElementSelectionChanged() override;
    void ReleaseElement(MESoundEmitterData&) override { ReleasePlacedObject(); }

private:
    void OnNew();
    void OnEditProperties();
};
