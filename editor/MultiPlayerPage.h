#pragma once

#include "editor/ElementListPage.h"
#include "foundation/String.h"

class MEBasePairData;
class QAbstractButton;
class QLineEdit;

// The Multi Plr page: the mission's spawn points and its base pairs, each a blue and a gold zone
// with a description for the pair and one for each side, dialog template 129.
class MultiPlayerPage : public ElementListPage<MEBasePairData> {
public:
    static constexpr int32_t kTemplate = 129;
    enum Control : int32_t {
        kEditSpawnPoints = 1112,
        kEditBasePairs = 1113,
        kNumberPoints = 1413,
        kBasePairGroup = 1114,
        kBasePairList = 1115,
        kNew = 1118,
        kDelete = 1119,
        kHideBase = 1121,
        kSidesGroup = 1417,
        kBlue = 1116,
        kGold = 1117,
        kSideDescription = 1415,
        kBaseDescription = 1416,
    };
    enum Side : int32_t { BlueSide = 0, GoldSide = 1 };

    explicit MultiPlayerPage(QWidget* parent = nullptr);

    void OnPageActivated() override;
    void OnSelectedPointChanged() override;
    void OnHotKey(HotKey key) override;

    void FillBasePairList();
    void ClearBasePairList();
    void SelectBasePairInList(MEBasePairData* pair);
    void AddBasePairItem(MEBasePairData* pair);
    void ReadBasePairSelection();
    void ShowSpawnPointCount();
    void ShowBasePairControls();
    void HideBasePairControls();
    void EnableSideControls();
    void DisableSideControls();

    MEBasePairData* GetCurrentBasePair() const { return mCurrent; }

    // The text handed to and taken back from the "Description" dialog.
    static String DescriptionText;

protected:
    void FillFromDetails() override { FillBasePairList(); }
    void ClearElements() override;
    void OnElementSelectionChanged() override;
    void ReleaseElement(MEBasePairData& pair) override;
    void InitialisePage() override { HideBasePairControls(); }

private:
    void OnEditSpawnPoints();
    void OnEditBasePairs();
    void OnSide(Side side);
    void OnNew();
    void OnDelete();
    void OnHideBase();
    // Runs the "Description" dialog on the text; true, with the text changed, on OK.
    bool EditDescription(String& text);

    QAbstractButton* mEditSpawnPoints = nullptr;
    QAbstractButton* mEditBasePairs = nullptr;
    QLineEdit* mNumberPoints = nullptr;
    QAbstractButton* mHideBase = nullptr;
    QAbstractButton* mBlue = nullptr;
    QAbstractButton* mGold = nullptr;
};
