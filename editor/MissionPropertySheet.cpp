/*
 * Builds and runs the modal mission property sheet: four tabs (General, Plan Map, Rendering,
 * RosterKit) whose controls are read from and written back to the MissionEditor. Every page is
 * built in the constructor, but a page is filled from the editor only the first time it is shown,
 * and OK applies only the filled pages, so settings on unseen pages are never overwritten. The
 * three colours are copied into mColours at construction and written back with the Rendering page.
 * Controls are found by numeric id within their own page, so one number can name different
 * controls on different pages.
 */
#include "editor/MissionPropertySheet.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "editor/ActorLists.h"
#include "editor/DialogUtilities.h"
#include "editor/EditorServices.h"
#include "editor/NotificationPolicy.h"
#include "editor/UiText.h"
#include "foundation/DataFile.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileName.h"
#include "foundation/LanguageList.h"
#include "foundation/Parser.h"
#include "foundation/PathTable.h"
#include "mission/MissionDetails.h"
#include "mission/MissionEditor.h"

namespace {

// General page.
constexpr int32_t kMissionName = 1004, kDefaultPlan = 1007, kBrowsePlan = 1008, kSightDistance = 1009,
                  kSurveillance = 1010, kGoreDisabled = 1011, kDifficultySettings = 1012, kAdversarial = 1013,
                  kRussian = 1418, kStartSound = 1014, kBrowseSound = 1015, kPlaySound = 1421;
// Plan Map page.
constexpr int32_t kMinimumZoom = 1028, kMaximumZoom = 1029, kInitialZoom = 1030, kInitialRotation = 1031,
                  kWaypointScale = 1032, kConnectorScale = 1034, kIconScale = 1036;
// Rendering page.
constexpr int32_t kNearHardware = 1013, kFarHardware = 1014, kNearSoftware = 1012, kFarSoftware = 1011,
                  kFogOn = 1022, kFogStart = 1023, kFogEnd = 1024, kSkyboxOn = 1015, kSkyboxModel = 1016,
                  kBrowseSkybox = 1017, kHasSatellite = 1351, kSatelliteTexture = 1182,
                  kBrowseSatellite = 1352, kSatellitePosition = 1353, kSatelliteRadius = 1356,
                  kWeatherDirection = 1357;
// RosterKit page.
constexpr int32_t kWeeks = 1024, kRetainRoster = 1025, kRestrictRoster = 1026, kUniforms = 1027,
                  kAddOperatives = 1028, kRemoveOperatives = 1029;

// Every lookup is scoped to one page, so an id used again on another page (1013 is Adversarial on
// General and the near hardware clip on Rendering) still finds the right control.
QLineEdit* Edit(const QWidget* page, int32_t id) {
    return FindControl<QLineEdit>(page, id);
}
QCheckBox* Check(const QWidget* page, int32_t id) {
    return FindControl<QCheckBox>(page, id);
}
QListWidget* List(const QWidget* page, int32_t id) {
    return FindControl<QListWidget>(page, id);
}

void SetText(const QWidget* page, int32_t id, const String& text) {
    Edit(page, id)->setText(ToQString(text));
}
// The format sets the precision, and what the edit shows is what OK writes back: 12.3456 shown
// with "%.2f" reads 12.35 and is stored as 12.35.
void SetNumber(const QWidget* page, int32_t id, float value, const char* format) {
    // Formatted without the user's locale, as the files are.
    Edit(page, id)->setText(QString::asprintf(format, static_cast<double>(value)));
}
String TextOf(const QWidget* page, int32_t id) {
    String text;
    GetWindowTextString(Edit(page, id), text);
    return text;
}
// Not a number: 0, as the conversion gives; no range is checked.
float NumberOf(const QWidget* page, int32_t id) {
    const String text = TextOf(page, id);
    // A String whose Text is null is parsed as the empty string.
    return ParseFloat(text.Text() != nullptr ? text.Text() : "");
}
void SetCheck(const QWidget* page, int32_t id, bool checked) {
    SetButtonChecked(Check(page, id), checked);
}
bool CheckOf(const QWidget* page, int32_t id) {
    return IsButtonChecked(Check(page, id));
}

// A row of the grid: the label, then the control spanning the rest.
void AddRow(QGridLayout* grid, const char* label, QWidget* control, QWidget* extra = nullptr,
            QWidget* extra2 = nullptr) {
    // The row is the grid's current row count, so each call places its widgets below those added
    // before it.
    const int row = grid->rowCount();
    if (label != nullptr)
        grid->addWidget(new QLabel(label), row, 0);
    grid->addWidget(control, row, 1);
    if (extra != nullptr)
        grid->addWidget(extra, row, 2);
    if (extra2 != nullptr)
        grid->addWidget(extra2, row, 3);
}

QLineEdit* NewEdit(int32_t id) {
    return Named(new QLineEdit, id);
}
QCheckBox* NewCheck(const char* text, int32_t id) {
    return Named(new QCheckBox(text), id);
}
QPushButton* NewButton(const char* text, int32_t id) {
    auto* button = Named(new QPushButton(text), id);
    // With autoDefault off, focusing one of these buttons does not make it the dialog's default,
    // so Enter keeps pressing OK.
    button->setAutoDefault(false);
    return button;
}

// Writes a multiple-selection list back into the stored entries it was filled from, where
// shownRows[i] is the row that stored[i] selected (-1: the list cannot show it). A list whose
// selection is as it was filled leaves the entries exactly as stored. Otherwise the selected rows
// make the entries, in list order; a row that a stored entry selected keeps that entry (a stored
// prefix is not rewritten to the whole listed name), and the entries the list cannot show follow,
// as stored.
template <class Entry, class RowEntry>
void ApplyListSelection(const QListWidget* list, const std::vector<int32_t>& shownRows,
                        std::vector<Entry>& stored, RowEntry rowEntry) {
    // A stored entry past the end of shownRows counts as not shown.
    const auto shownRow = [&shownRows](std::size_t i) { return i < shownRows.size() ? shownRows[i] : -1; };
    std::vector<int32_t> selected;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected())
            selected.push_back(row);
    }
    // filled holds the rows the stored entries selected, sorted and without duplicates, so it can
    // be compared with selected, which is built in row order.
    std::vector<int32_t> filled;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (shownRow(i) >= 0)
            filled.push_back(shownRow(i));
    }
    std::sort(filled.begin(), filled.end());
    filled.erase(std::unique(filled.begin(), filled.end()), filled.end());
    // Example: stored kits {5, 9, 40} in a 20-row list give shownRows {5, 9, -1} and filled {5,
    // 9}; a selection of rows 5 and 9 returns here and the entries stay as they were.
    if (selected == filled)
        return;
    std::vector<Entry> applied;
    for (const int32_t row : selected) {
        bool kept = false;
        // Every stored entry on this row is kept, so two stored entries that selected the same row
        // both survive.
        for (std::size_t i = 0; i < stored.size(); ++i) {
            if (shownRow(i) == row) {
                applied.push_back(stored[i]);
                kept = true;
            }
        }
        // Continuing the example, selecting rows 2 and 9 gives rowEntry(2), then the stored 9,
        // then the unshown 40: {2, 9, 40}.
        if (!kept)
            applied.push_back(rowEntry(row));
    }
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (shownRow(i) < 0)
            applied.push_back(stored[i]);
    }
    stored = std::move(applied);
}

// Swatch 0 is the fog colour, 1 the ambient colour and any other number the background colour;
// returning a reference lets one mapping serve both reading and writing.
Colour& EditorColour(MissionEditor& editor, int32_t swatch) {
    switch (swatch) {
    case 0:
        return editor.mFogColour;
    case 1:
        return editor.mAmbientColour;
    default:
        return editor.mBackgroundColour;
    }
}

} // namespace

MissionPropertySheet::MissionPropertySheet(MissionEditor& editor, const PathTable* paths,
                                           const LanguageList* languages, QWidget* owner)
    : QDialog(owner), mEditor(editor), mPaths(paths), mLanguages(languages) {
    // The weather direction is normalised with the fast inverse square root.
    InitSqrtTables();
    setWindowTitle(kCaption);
    mTabs = new QTabWidget(this);
    // kPageTemplates names each page widget and kPageTitles gives its tab text; mPages is indexed
    // by the same page numbers.
    for (int32_t i = 0; i < PageCount; ++i) {
        auto* page = Named(new QWidget, kPageTemplates[i]);
        mPages[static_cast<std::size_t>(i)] = page;
        mTabs->addTab(page, kPageTitles[i]);
    }
    // The pages are built before the swatches are painted below, since PaintSwatch finds its
    // buttons on the Rendering page.
    BuildGeneralPage(mPages[General]);
    BuildPlanMapPage(mPages[PlanMap]);
    BuildRenderingPage(mPages[Rendering]);
    BuildRosterKitPage(mPages[RosterKit]);
    // The working colours are taken when the sheet opens, whichever page is shown.
    for (int32_t swatch = 0; swatch < 3; ++swatch) {
        mColours[static_cast<std::size_t>(swatch)] = EditorColour(mEditor, swatch);
        PaintSwatch(swatch);
    }

    // OK and Cancel are named 1 and 2, as in the other dialogs.
    auto* ok = Named(new QPushButton("OK"), 1);
    auto* cancel = Named(new QPushButton("Cancel"), 2);
    ok->setDefault(true);
    OnClicked(ok, this, [this] { OnOk(); });
    OnClicked(cancel, this, [this] { reject(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mTabs);
    layout->addLayout(buttons);

    // The signal is connected after the tabs were added, so the first page is filled by the
    // explicit call that follows.
    QObject::connect(mTabs, &QTabWidget::currentChanged, this, [this](int index) { OnPageActivated(index); });
    OnPageActivated(General);
}

void MissionPropertySheet::ShowPage(int32_t page) {
    mTabs->setCurrentIndex(page);
}

void MissionPropertySheet::OnPageActivated(int32_t page) {
    // Each page is filled at most once, so returning to a tab keeps the user's edits; an index
    // outside the pages, such as -1 when no tab is current, is ignored.
    if (page < 0 || page >= PageCount || mFilled[static_cast<std::size_t>(page)])
        return;
    switch (page) {
    case General:
        FillGeneralPage();
        break;
    case PlanMap:
        FillPlanMapPage();
        break;
    case Rendering:
        FillRenderingPage();
        break;
    // Any index not matched above goes to the RosterKit fill.
    default:
        FillRosterKitPage();
        break;
    }
    mFilled[static_cast<std::size_t>(page)] = true;
}

void MissionPropertySheet::OnOk() {
    // Only the pages the user saw were filled; the others would write their empty controls.
    if (mFilled[General])
        ApplyGeneralPage();
    if (mFilled[PlanMap])
        ApplyPlanMapPage();
    if (mFilled[Rendering])
        ApplyRenderingPage();
    if (mFilled[RosterKit])
        ApplyRosterKitPage();
    // accept comes only after every filled page has been applied, so exec reports Accepted with
    // the editor already updated.
    accept();
}

// ---- General ------------------------------------------------------------------------------------

void MissionPropertySheet::BuildGeneralPage(QWidget* page) {
    auto* grid = new QGridLayout(page);
    AddRow(grid, "Mission Name", NewEdit(kMissionName));
    auto* browsePlan = NewButton(" Browse ", kBrowsePlan);
    AddRow(grid, "Default Plan", NewEdit(kDefaultPlan), browsePlan);
    auto* ai = new QGroupBox("AI Information");
    auto* aiGrid = new QGridLayout(ai);
    AddRow(aiGrid, "Sight Distance:", NewEdit(kSightDistance));
    grid->addWidget(ai, grid->rowCount(), 0, 1, 3);
    // Each check box takes a row of its own, spanning three columns.
    for (const auto& [text, id] : {std::pair{"Full Surveillance On", kSurveillance},
                                   {"Gore Disabled", kGoreDisabled},
                                   {"Difficulty Settings Exist", kDifficultySettings},
                                   {"Is Adversarial Mission", kAdversarial},
                                   {"Russian Terrorists", kRussian}})
        grid->addWidget(NewCheck(text, id), grid->rowCount(), 0, 1, 3);
    auto* browseSound = NewButton(" Browse ", kBrowseSound);
    auto* play = NewButton("Play", kPlaySound);
    AddRow(grid, "Start Mission Sound", NewEdit(kStartSound), browseSound, play);
    grid->setRowStretch(grid->rowCount(), 1);

    OnClicked(browsePlan, this, [this] {
        // Without a path table the browser starts from an empty directory.
        BrowseInto(General, kDefaultPlan, "pln",
                   mPaths != nullptr ? (*mPaths)[PathTable::PlanPath] : String(""));
    });
    OnClicked(browseSound, this, [this] {
        // Start sounds are looked for in a folder named after the current language, inside the
        // sound path.
        String directory = mPaths != nullptr ? (*mPaths)[PathTable::SoundPath] : String("");
        directory += "\\";
        if (mLanguages != nullptr)
            directory += mLanguages->GetCurrent();
        BrowseInto(General, kStartSound, "wav", directory);
    });
    OnClicked(play, this, [this] { PlayStartSound(); });
}

void MissionPropertySheet::FillGeneralPage() {
    QWidget* page = mPages[General];
    SetText(page, kMissionName, mEditor.mMissionName);
    SetText(page, kDefaultPlan, mEditor.mDefaultPlan);
    SetNumber(page, kSightDistance, mEditor.mMaxLosDistance, "%.2f");
    SetCheck(page, kSurveillance, mEditor.mSurveillance);
    SetCheck(page, kGoreDisabled, mEditor.mGoreDisabled);
    SetCheck(page, kDifficultySettings, mEditor.mDifficultySettingsExist);
    // mShownAdversarial records what the box showed, so apply can tell whether the user changed
    // it.
    mShownAdversarial = mEditor.GetMissionDetails(MissionEditor::Easy)->mAdversarial;
    SetCheck(page, kAdversarial, mShownAdversarial);
    SetCheck(page, kRussian, mEditor.mRussianTerrorists);
    SetText(page, kStartSound, mEditor.mStartSound);
}

void MissionPropertySheet::ApplyGeneralPage() {
    QWidget* page = mPages[General];
    mEditor.mMissionName = TextOf(page, kMissionName);
    mEditor.mDefaultPlan = TextOf(page, kDefaultPlan);
    mEditor.mMaxLosDistance = NumberOf(page, kSightDistance);
    mEditor.mSurveillance = CheckOf(page, kSurveillance);
    mEditor.mGoreDisabled = CheckOf(page, kGoreDisabled);
    mEditor.mRussianTerrorists = CheckOf(page, kRussian);
    // The box shows the easy body's flag; each body keeps its own unless the user changed it.
    const bool adversarial = CheckOf(page, kAdversarial);
    // Example: easy is adversarial and hard is not; leaving the box checked changes neither, while
    // unchecking it clears the flag on every difficulty.
    if (adversarial != mShownAdversarial) {
        for (int32_t difficulty = MissionEditor::Easy; difficulty < MissionEditor::DifficultyCount;
             ++difficulty)
            mEditor.GetMissionDetails(difficulty)->mAdversarial = adversarial;
    }
    const bool settingsExist = CheckOf(page, kDifficultySettings);
    // Only turning difficulty settings off while a harder body is current moves the editor to
    // easy; turning them on, or leaving them off on easy, changes only the flag. The flag is
    // raised before SetDifficulty and set to the box's value only after it.
    if (!settingsExist && mEditor.GetCurrentDifficulty() != MissionEditor::Easy) {
        // Without difficulty settings only the easy body is saved: the pages and the plan map go
        // over to it as a difficulty switch takes them, not only the number.
        mEditor.mDifficultySettingsExist = true;
        mEditor.SetDifficulty(MissionEditor::Easy);
    }
    mEditor.mDifficultySettingsExist = settingsExist;
    mEditor.mStartSound = TextOf(page, kStartSound);
}

void MissionPropertySheet::BrowseInto(int32_t page, int32_t editId, const char* extension,
                                      const String& directory) {
    String path;
    // Cancelling the browser leaves the edit as it was.
    if (!BrowseForFile(this, {String(extension)}, directory, path))
        return;
    // Only the name: the game finds the file in its data folders.
    SetText(mPages[static_cast<std::size_t>(page)], editId, FileName(path).GetName());
}

void MissionPropertySheet::PlayStartSound() {
    DataFile sound;
    // The sound is looked up by the name in the edit, not the stored one, so a choice not yet
    // applied can be heard; a name not found plays nothing.
    if (!sound.FindLocalized(TextOf(mPages[General], kStartSound)))
        return;
    // Synchronous: the sheet waits until the sound has ended.
    if (Services().sounds != nullptr)
        Services().sounds->PlaySound(sound, SoundPreview::kFileName);
}

// ---- Plan Map -----------------------------------------------------------------------------------

void MissionPropertySheet::BuildPlanMapPage(QWidget* page) {
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel("Minimum"), 0, 1);
    grid->addWidget(new QLabel("Maximum"), 0, 2);
    // Row 0 holds the column headings, so the minimum zoom sits in column 1 and the maximum in
    // column 2; the initial zoom and rotation use column 1 only.
    grid->addWidget(new QLabel("Zoom"), 1, 0);
    grid->addWidget(NewEdit(kMinimumZoom), 1, 1);
    grid->addWidget(NewEdit(kMaximumZoom), 1, 2);
    grid->addWidget(new QLabel("Initial"), 2, 0);
    grid->addWidget(NewEdit(kInitialZoom), 2, 1);
    grid->addWidget(new QLabel("Initial Rotation"), 3, 0);
    grid->addWidget(NewEdit(kInitialRotation), 3, 1);
    grid->addWidget(new QLabel("(degrees)"), 3, 2);
    const std::pair<const char*, int32_t> scales[] = {
        {"Waypoint", kWaypointScale}, {"Waypoint Connector", kConnectorScale}, {"Icon", kIconScale}};
    for (const auto& [label, id] : scales) {
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(NewEdit(id), row, 1);
        // Each scale has a pair of edits, id and id + 1, for index 0 and 1 of its array: the
        // waypoint pair is 1032 and 1033.
        grid->addWidget(NewEdit(id + 1), row, 2);
    }
    grid->setRowStretch(grid->rowCount(), 1);
}

void MissionPropertySheet::FillPlanMapPage() {
    QWidget* page = mPages[PlanMap];
    SetNumber(page, kMinimumZoom, mEditor.mMinimumZoom, "%.2f");
    SetNumber(page, kMaximumZoom, mEditor.mMaximumZoom, "%.2f");
    SetNumber(page, kInitialZoom, mEditor.mInitialZoom, "%.2f");
    SetNumber(page, kInitialRotation, mEditor.mInitialRotation, "%.2f");
    // Index 0 goes to the edit with the base id and index 1 to base id + 1, matching the pairs
    // built on this page.
    for (int32_t i = 0; i < 2; ++i) {
        SetNumber(page, kWaypointScale + i, mEditor.mWaypointScale[i], "%.2f");
        SetNumber(page, kConnectorScale + i, mEditor.mConnectorScale[i], "%.2f");
        SetNumber(page, kIconScale + i, mEditor.mIconScale[i], "%.2f");
    }
}

void MissionPropertySheet::ApplyPlanMapPage() {
    QWidget* page = mPages[PlanMap];
    mEditor.mMinimumZoom = NumberOf(page, kMinimumZoom);
    mEditor.mMaximumZoom = NumberOf(page, kMaximumZoom);
    mEditor.mInitialZoom = NumberOf(page, kInitialZoom);
    mEditor.mInitialRotation = NumberOf(page, kInitialRotation);
    for (int32_t i = 0; i < 2; ++i) {
        mEditor.mWaypointScale[i] = NumberOf(page, kWaypointScale + i);
        mEditor.mConnectorScale[i] = NumberOf(page, kConnectorScale + i);
        mEditor.mIconScale[i] = NumberOf(page, kIconScale + i);
    }
}

// ---- Rendering ----------------------------------------------------------------------------------

void MissionPropertySheet::BuildRenderingPage(QWidget* page) {
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel("Near"), 0, 1);
    grid->addWidget(new QLabel("Far"), 0, 2);
    grid->addWidget(new QLabel("Hardware"), 1, 0);
    grid->addWidget(NewEdit(kNearHardware), 1, 1);
    grid->addWidget(NewEdit(kFarHardware), 1, 2);
    grid->addWidget(new QLabel("Software"), 2, 0);
    grid->addWidget(NewEdit(kNearSoftware), 2, 1);
    grid->addWidget(NewEdit(kFarSoftware), 2, 2);
    grid->addWidget(NewCheck("Fog On", kFogOn), 3, 0);
    grid->addWidget(new QLabel("Fog Color:"), 3, 1);
    // The fog swatch sits beside the Fog Color label on the Fog On row, so its entry here is null
    // and never read.
    const char* swatchLabels[3] = {nullptr, "Ambient:", "Background:"};
    for (int32_t swatch = 0; swatch < 3; ++swatch) {
        auto* button = NewButton("", kSwatchIds[swatch]);
        button->setFixedSize(40, 20);
        OnClicked(button, this, [this, swatch] { ChooseSwatchColour(swatch); });
        if (swatch == 0) {
            grid->addWidget(button, 3, 2);
        } else {
            const int row = grid->rowCount();
            grid->addWidget(new QLabel(swatchLabels[swatch]), row, 1);
            grid->addWidget(button, row, 2);
        }
        // The fog start and end rows (4 and 5) are added during the fog swatch's pass, so the
        // ambient and background swatches, placed at the row count, land below them.
        if (swatch == 0) {
            grid->addWidget(new QLabel("Start"), 4, 0);
            grid->addWidget(NewEdit(kFogStart), 4, 1);
            grid->addWidget(new QLabel("End"), 5, 0);
            grid->addWidget(NewEdit(kFogEnd), 5, 1);
        }
    }
    grid->addWidget(NewCheck("Skybox On", kSkyboxOn), grid->rowCount(), 0);
    auto* browseSkybox = NewButton(" Browse ", kBrowseSkybox);
    AddRow(grid, "Skybox Model Filename", NewEdit(kSkyboxModel), browseSkybox);
    grid->addWidget(NewCheck("Has Satellite", kHasSatellite), grid->rowCount(), 0);
    // The satellite's Browse has never had an action.
    AddRow(grid, "Satellite Texture Filename", NewEdit(kSatelliteTexture),
           NewButton("Browse", kBrowseSatellite));
    int row = grid->rowCount();
    // The three position edits fill columns 1 to 3 of one row, with ids base, base + 1 and base +
    // 2 for x, y and z.
    grid->addWidget(new QLabel("Satellite X     Y     Z"), row, 0);
    for (int32_t i = 0; i < 3; ++i)
        grid->addWidget(NewEdit(kSatellitePosition + i), row, 1 + i);
    AddRow(grid, "Satellite Radius:", NewEdit(kSatelliteRadius));
    auto* weather = new QGroupBox("Weather Drirection");
    auto* weatherGrid = new QGridLayout(weather);
    weatherGrid->addWidget(new QLabel("Direction X     Y     Z"), 0, 0);
    for (int32_t i = 0; i < 3; ++i)
        weatherGrid->addWidget(NewEdit(kWeatherDirection + i), 0, 1 + i);
    // The weather box spans four columns, covering its label and the three direction edits.
    grid->addWidget(weather, grid->rowCount(), 0, 1, 4);
    grid->setRowStretch(grid->rowCount(), 1);

    OnClicked(browseSkybox, this, [this] {
        BrowseInto(Rendering, kSkyboxModel, "qob",
                   mPaths != nullptr ? (*mPaths)[PathTable::ModelPath] : String(""));
    });
}

void MissionPropertySheet::FillRenderingPage() {
    QWidget* page = mPages[Rendering];
    // Clip distances and fog use two decimals; the satellite position, its radius and the weather
    // direction use four.
    SetNumber(page, kNearHardware, mEditor.mNearHardwareClip, "%.2f");
    SetNumber(page, kFarHardware, mEditor.mFarHardwareClip, "%.2f");
    SetNumber(page, kNearSoftware, mEditor.mNearSoftwareClip, "%.2f");
    SetNumber(page, kFarSoftware, mEditor.mFarSoftwareClip, "%.2f");
    SetCheck(page, kFogOn, mEditor.mFogOn);
    SetNumber(page, kFogStart, mEditor.mFogStart, "%.2f");
    SetNumber(page, kFogEnd, mEditor.mFogEnd, "%.2f");
    SetCheck(page, kSkyboxOn, mEditor.mSkyboxOn);
    SetText(page, kSkyboxModel, mEditor.mSkyboxModel);
    SetCheck(page, kHasSatellite, mEditor.mHasSatellite);
    SetText(page, kSatelliteTexture, mEditor.mSatelliteTexture);
    // The vectors are copied into arrays so that one loop can fill x, y and z from ids base to
    // base + 2.
    const float position[3] = {mEditor.mSatellitePosition.x, mEditor.mSatellitePosition.y,
                               mEditor.mSatellitePosition.z};
    const float weather[3] = {mEditor.mWeatherDirection.x, mEditor.mWeatherDirection.y,
                              mEditor.mWeatherDirection.z};
    for (int32_t i = 0; i < 3; ++i) {
        SetNumber(page, kSatellitePosition + i, position[i], "%.4f");
        SetNumber(page, kWeatherDirection + i, weather[i], "%.4f");
    }
    SetNumber(page, kSatelliteRadius, mEditor.mSatelliteRadius, "%.4f");
}

void MissionPropertySheet::ApplyRenderingPage() {
    QWidget* page = mPages[Rendering];
    mEditor.mNearHardwareClip = NumberOf(page, kNearHardware);
    mEditor.mFarHardwareClip = NumberOf(page, kFarHardware);
    mEditor.mNearSoftwareClip = NumberOf(page, kNearSoftware);
    mEditor.mFarSoftwareClip = NumberOf(page, kFarSoftware);
    mEditor.mFogOn = CheckOf(page, kFogOn);
    mEditor.mFogStart = NumberOf(page, kFogStart);
    mEditor.mFogEnd = NumberOf(page, kFogEnd);
    mEditor.mSkyboxOn = CheckOf(page, kSkyboxOn);
    mEditor.mSkyboxModel = TextOf(page, kSkyboxModel);
    mEditor.mHasSatellite = CheckOf(page, kHasSatellite);
    mEditor.mSatelliteTexture = TextOf(page, kSatelliteTexture);
    mEditor.mSatellitePosition =
        Vector3(NumberOf(page, kSatellitePosition), NumberOf(page, kSatellitePosition + 1),
                NumberOf(page, kSatellitePosition + 2));
    mEditor.mSatelliteRadius = NumberOf(page, kSatelliteRadius);
    // Example: a typed direction of 3, 0, 4 has squared length 25, so the scale is about 0.2 and
    // the stored direction about 0.6, 0, 0.8.
    Vector3 weather(NumberOf(page, kWeatherDirection), NumberOf(page, kWeatherDirection + 1),
                    NumberOf(page, kWeatherDirection + 2));
    // A zero direction stays zero: the inverse root of zero is large but finite.
    const float scale = FastInvSqrt(weather.x * weather.x + weather.y * weather.y + weather.z * weather.z);
    mEditor.mWeatherDirection = Vector3(weather.x * scale, weather.y * scale, weather.z * scale);
    // The colours are written only when the Rendering page was filled; the swatches can only be
    // changed on that page, so an unseen page has nothing to write.
    for (int32_t swatch = 0; swatch < 3; ++swatch)
        EditorColour(mEditor, swatch) = mColours[static_cast<std::size_t>(swatch)];
}

void MissionPropertySheet::ChooseSwatchColour(int32_t swatch) {
    // Only an accepted choice repaints the button.
    if (ChooseColour(this, mColours[static_cast<std::size_t>(swatch)]))
        PaintSwatch(swatch);
}

void MissionPropertySheet::PaintSwatch(int32_t swatch) {
    auto* button = FindControl<QPushButton>(mPages[Rendering], kSwatchIds[swatch]);
    const Colour& colour = mColours[static_cast<std::size_t>(swatch)];
    // Components are stored from 0 to 1 and scaled to 0 to 255: a red of 0.2 becomes 51.
    button->setStyleSheet(QString("background-color: rgb(%1, %2, %3); border: 1px solid black;")
                              .arg(RoundToInt(colour.r * 255.0f))
                              .arg(RoundToInt(colour.g * 255.0f))
                              .arg(RoundToInt(colour.b * 255.0f)));
}

// ---- RosterKit ----------------------------------------------------------------------------------

void MissionPropertySheet::BuildRosterKitPage(QWidget* page) {
    auto* grid = new QGridLayout(page);
    AddRow(grid, "Number Of Weeks Since Previous Mission:", NewEdit(kWeeks));
    grid->addWidget(NewCheck("Retain Roster", kRetainRoster), grid->rowCount(), 0, 1, 2);
    grid->addWidget(NewCheck("Restrict Roster by Previous Mission", kRestrictRoster), grid->rowCount(), 0, 1,
                    2);
    const std::pair<const char*, int32_t> lists[] = {{"Filter Uniforms", kUniforms},
                                                     {"Add Operatives", kAddOperatives},
                                                     {"Remove Operatives", kRemoveOperatives}};
    auto* row = new QHBoxLayout;
    for (const auto& [title, id] : lists) {
        auto* group = new QGroupBox(title);
        auto* list = Named(new QListWidget(group), id);
        // MultiSelection lets a click toggle one row without clearing the others.
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        (new QVBoxLayout(group))->addWidget(list);
        row->addWidget(group);
    }
    // The three lists share one row spanning both grid columns.
    grid->addLayout(row, grid->rowCount(), 0, 1, 2);
}

std::array<MissionPropertySheet::OperativeList, 2> MissionPropertySheet::OperativeLists() {
    // Each entry pairs a shown-rows slot, a list control id and the editor's name array, so fill
    // and apply can walk both operative lists in one loop.
    return {OperativeList{OperativesToAdd, kAddOperatives, &mEditor.mOperativesToAdd},
            OperativeList{OperativesToRemove, kRemoveOperatives, &mEditor.mOperativesToRemove}};
}

void MissionPropertySheet::FillRosterKitPage() {
    QWidget* page = mPages[RosterKit];
    // Weeks are shown as an integer and read back with ParseInt.
    Edit(page, kWeeks)->setText(QString::number(mEditor.mWeeksSinceLastMission));
    SetCheck(page, kRetainRoster, mEditor.mRestrictToPreviousRoster);
    SetCheck(page, kRestrictRoster, mEditor.mOnlyPreviousRoster);

    std::vector<String> uniforms;
    ReadUniformList(uniforms);
    QListWidget* uniformList = List(page, kUniforms);
    // Signals are blocked while the list is cleared and refilled, so no selection handler runs on
    // a half-filled list.
    const QSignalBlocker quietUniforms(uniformList);
    uniformList->clear();
    for (const String& name : uniforms)
        uniformList->addItem(ToQString(name));
    // A kit past the list (or a list that could not be read) cannot be shown: it is kept as stored.
    std::vector<int32_t>& kitRows = mShownRows[Uniforms];
    kitRows.clear();
    for (const int32_t kit : mEditor.mFilteredKits) {
        // Example: kits {3, 50} with ten uniforms select row 3 and record {3, -1}; kit 50 stays
        // stored though it cannot be shown.
        const int32_t row = kit >= 0 && kit < uniformList->count() ? kit : -1;
        if (row >= 0)
            uniformList->item(row)->setSelected(true);
        kitRows.push_back(row);
    }

    std::vector<String> actors;
    // Without a path table the operative lists stay empty, and every stored name is kept as one
    // that cannot be shown.
    if (mPaths != nullptr)
        ReadActorList((*mPaths)[PathTable::ActorPath], actors);
    // The operatives are sorted as a list box sorts, letter case aside; the uniforms keep the
    // file's order, which their indices name.
    std::stable_sort(actors.begin(), actors.end(), [](const String& a, const String& b) {
        return ToQString(a).compare(ToQString(b), Qt::CaseInsensitive) < 0;
    });
    // Both operative lists get the same sorted actors, and each records its own rows for its own
    // stored names.
    for (const OperativeList& operatives : OperativeLists()) {
        QListWidget* list = List(page, operatives.id);
        const QSignalBlocker quiet(list);
        list->clear();
        for (const String& actor : actors)
            list->addItem(ToQString(actor));
        // The first operative whose name begins with the stored one; a name no entry begins with
        // is kept as stored.
        std::vector<int32_t>& rows = mShownRows[operatives.list];
        rows.clear();
        for (const String& name : *operatives.names)
            rows.push_back(SelectListPrefix(list, name));
    }
}

void MissionPropertySheet::ApplyRosterKitPage() {
    QWidget* page = mPages[RosterKit];
    const String weeks = TextOf(page, kWeeks);
    // A String whose Text is null is parsed as the empty string.
    mEditor.mWeeksSinceLastMission = ParseInt(weeks.Text() != nullptr ? weeks.Text() : "");
    mEditor.mRestrictToPreviousRoster = CheckOf(page, kRetainRoster);
    mEditor.mOnlyPreviousRoster = CheckOf(page, kRestrictRoster);
    // Each list rewrites its entries only when its selection was changed, and never drops what
    // it could not show.
    ApplyListSelection(List(page, kUniforms), mShownRows[Uniforms], mEditor.mFilteredKits,
                       [](int32_t row) { return row; });
    // The uniforms above store a newly selected row as its index; the operatives below store the
    // row's full text.
    for (const OperativeList& operatives : OperativeLists()) {
        const QListWidget* list = List(page, operatives.id);
        ApplyListSelection(list, mShownRows[operatives.list], *operatives.names,
                           [list](int32_t row) { return ToEngineString(list->item(row)->text()); });
    }
}

bool ShowMissionProperties(MissionEditor& editor, const PathTable* paths, const LanguageList* languages,
                           QWidget* owner) {
    MissionPropertySheet sheet(editor, paths, languages, owner);
    // The editor is changed only through OK, so true means the settings were applied; Cancel or
    // Escape leaves the editor as it was.
    return sheet.exec() == QDialog::Accepted;
}
