#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QDialog>

#include "foundation/Colour.h"
#include "foundation/String.h"

class LanguageList;
class MissionEditor;
class PathTable;
class QPushButton;
class QTabWidget;
class String;

// The modal "General Properties" sheet over the mission-wide settings: the pages "General",
// "Plan Map", "Rendering" and "RosterKit". A page is filled from the mission editor when it is
// first shown; OK writes back exactly the pages that were shown, Cancel nothing (the Rendering
// page's colours included).
class MissionPropertySheet : public QDialog {
public:
    enum Page : int32_t { General = 0, PlanMap = 1, Rendering = 2, RosterKit = 3, PageCount = 4 };
    static constexpr int32_t kPageTemplates[PageCount] = {107, 110, 108, 109};
    static constexpr const char* kPageTitles[PageCount] = {"General", "Plan Map", "Rendering", "RosterKit"};
    static constexpr const char* kCaption = "General Properties";
    // The Rendering page's colour swatches: fog, ambient, background.
    static constexpr int32_t kSwatchIds[3] = {1057, 1058, 1059};

    // paths and languages may be null: browsing then starts nowhere in particular and the actor
    // list is empty.
    MissionPropertySheet(MissionEditor& editor, const PathTable* paths, const LanguageList* languages,
                         QWidget* owner);

    QWidget* GetPage(int32_t page) const { return mPages[static_cast<std::size_t>(page)]; }
    // Shows the page as a click on its tab does.
    void ShowPage(int32_t page);
    bool IsFilled(int32_t page) const { return mFilled[static_cast<std::size_t>(page)]; }
    // The Rendering page's working colour, as its swatch shows it.
    const Colour& WorkingColour(int32_t swatch) const { return mColours[static_cast<std::size_t>(swatch)]; }

    void FillGeneralPage();
    void ApplyGeneralPage();
    void FillPlanMapPage();
    void ApplyPlanMapPage();
    void FillRenderingPage();
    void ApplyRenderingPage();
    void FillRosterKitPage();
    void ApplyRosterKitPage();

private:
    void BuildGeneralPage(QWidget* page);
    void BuildPlanMapPage(QWidget* page);
    void BuildRenderingPage(QWidget* page);
    void BuildRosterKitPage(QWidget* page);
    void OnPageActivated(int32_t page);
    void OnOk();
    void BrowseInto(int32_t page, int32_t editId, const char* extension, const String& directory);
    void PlayStartSound();
    void ChooseSwatchColour(int32_t swatch);
    void PaintSwatch(int32_t swatch);

    MissionEditor& mEditor;
    const PathTable* mPaths;
    const LanguageList* mLanguages;
    QTabWidget* mTabs = nullptr;
    std::array<QWidget*, PageCount> mPages{};
    std::array<bool, PageCount> mFilled{};
    std::array<Colour, 3> mColours;
    // "Is Adversarial Mission" as the General page showed it, from the easy body.
    bool mShownAdversarial = false;
    // The RosterKit page's multiple-selection lists.
    enum RosterList : std::size_t { Uniforms, OperativesToAdd, OperativesToRemove, RosterListCount };
    // Each RosterKit list's row that each stored entry selected when the page was filled (-1: the
    // list cannot show it).
    std::array<std::vector<int32_t>, RosterListCount> mShownRows;
    // The two lists of operatives: the control, and the names it selects.
    struct OperativeList {
        RosterList list;
        int32_t id;
        std::vector<String>* names;
    };
    std::array<OperativeList, 2> OperativeLists();
};

// Runs the sheet modally; true when it was closed with OK.
bool ShowMissionProperties(MissionEditor& editor, const PathTable* paths, const LanguageList* languages,
                           QWidget* owner);
