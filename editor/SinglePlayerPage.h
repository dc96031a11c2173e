/*
 * Declares the single-player page, its dialog templates, its control identifiers and the Group
 * values that pick which control group shows. The public fill, clear, select, add and read methods
 * drive the insertion-zone list from outside the page. The protected members override
 * ElementListPage's virtual members.
 */
#pragma once

#include <array>

#include "editor/DialogUtilities.h"
#include "editor/ElementListPage.h"

class MEZoneData;
class QAbstractButton;
class QLineEdit;

// The Single Plr page: the insertion zones, the extraction zone with its two flags and the
// victory-condition file, dialog template 131. Two push-like buttons choose which group of
// controls shows, the insertion zones' (template 132) or the extraction zone's (template 133).
class SinglePlayerPage : public ElementListPage<MEZoneData> {
public:
    static constexpr int32_t kTemplate = 131;
    static constexpr int32_t kInsertionTemplate = 132;
    static constexpr int32_t kExtractionTemplate = 133;
    enum Control : int32_t {
        kObjectsGroup = 1141,
        kEditInsertion = 1139,
        kEditExtraction = 1140,
        kVictoryFile = 1431,
        kBrowse = 1149,
        kZoneGroup = 1142,
        kNew = 1143,
        kDelete = 1144,
        kZoneList = 1145,
        kHide = 1150,
        kExists = 1146,
        kRequired = 1432,
        kHideZone = 1148,
    };
    // InsertionGroup and ExtractionGroup are the indexes into mGroups; NoGroup (-1) marks that
    // neither group shows and is never an index.
    enum Group : int32_t { NoGroup = -1, InsertionGroup = 0, ExtractionGroup = 1 };

    explicit SinglePlayerPage(QWidget* parent = nullptr);

    void OnPageActivated() override;
    void OnHotKey(HotKey key) override;

    void FillInsertionZoneList();
    void ClearInsertionZoneList();
    void SelectInsertionZoneInList(MEZoneData* zone);
    void AddInsertionZoneItem(MEZoneData* zone);
    void ReadInsertionZoneSelection();
    void ShowExtractionZone();

    MEZoneData* GetCurrentZone() const { return mCurrent; }
    int32_t GetShownGroup() const { return mShownGroup; }
    // Takes InsertionGroup or ExtractionGroup only: NoGroup cast to std::size_t becomes the
    // largest size_t value, far outside the two entries.
    QWidget* GroupPane(Group group) const { return mGroups[static_cast<std::size_t>(group)].pane; }

protected:
    void InitialisePage() override;
    void FillFromDetails() override { FillInsertionZoneList(); }
    void ClearElements() override;
    void OnElementSelectionChanged() override;
    void ReleaseElement(MEZoneData& zone) override;

private:
    void BuildInsertionGroup(QWidget* pane);
    void BuildExtractionGroup(QWidget* pane);
    void ShowGroup(Group group);
    void OnEditInsertion();
    void OnEditExtraction();
    void OnNew();
    void OnDelete();
    void OnHide();
    void OnExtractionFlags();
    void OnBrowse();
    void ShowVictoryFile();

    std::array<ControlGroup, 2> mGroups;
    // Holds a Group value. ShowGroup and ClearElements keep it equal to the editor widget's
    // mSinglePlayerValue whenever that widget exists.
    int32_t mShownGroup = NoGroup;

    QAbstractButton* mEditInsertion = nullptr;
    QAbstractButton* mEditExtraction = nullptr;
    QLineEdit* mVictoryFile = nullptr;
    QAbstractButton* mHide = nullptr;
    QAbstractButton* mExists = nullptr;
    QAbstractButton* mRequired = nullptr;
    QAbstractButton* mHideZone = nullptr;
};
