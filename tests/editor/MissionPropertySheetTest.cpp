/*
 * Tests the mission property sheet against a windowless MissionEditor whose fields are all set
 * away from their defaults, so any value the sheet writes back by mistake shows up as a change.
 * Each test opens the sheet and shows the pages it needs with ShowPage. It then types or clicks by
 * control id and presses button 1 (OK) or 2 (Cancel). The editor's fields are checked afterwards.
 * Chooser and sound-preview calls go to recording services, which supply queued answers and keep
 * each request. Pages that are never shown are never filled, and OK must leave their fields as
 * they were.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "editor/MissionPropertySheet.h"
#include "mission/MissionDetails.h"
#include "tests/editor/CommandsWorld.h"
#include "tests/support/ExpectedValues.h"

namespace propertysheet_test {

using Sheet = MissionPropertySheet;

// Maps a null Text() to an empty string so that results can be compared as std::string.
std::string Str(const String& s) {
    return s.Text() != nullptr ? s.Text() : "";
}
std::vector<std::string> Strs(const std::vector<String>& names) {
    std::vector<std::string> out;
    for (const String& s : names)
        out.push_back(Str(s));
    return out;
}
bool Checked(const QWidget* page, int32_t id) {
    return FindControl<QCheckBox>(page, id)->isChecked();
}

// A mission editor without windows whose every field differs from its default.
struct SheetWorld : SampleInstallation {
    // Every field gets a non-default value. Kits and operatives each hold one entry.
    SheetWorld() {
        editor.mMissionName = "M07: Harbour";
        editor.mDefaultPlan = "old.pln";
        editor.mStartSound = "start_alarm.wav";
        editor.mMaxLosDistance = 2600.0f;
        editor.mGoreDisabled = true;
        editor.mMinimumZoom = 450.0f;
        editor.mMaximumZoom = 3900.0f;
        editor.mInitialZoom = 1800.0f;
        editor.mIconScale[1] = 3.0f;
        editor.mFarHardwareClip = 12000.0f;
        editor.mFogOn = true;
        editor.mFogColour = Colour(0.25f, 0.5f, 0.75f, 1.0f);
        editor.mWeatherDirection = Vector3(0.25f, -1.0f, 0.0f);
        editor.mSkyboxModel = "night.qob";
        editor.mWeeksSinceLastMission = 2;
        editor.mFilteredKits = {3};
        editor.mOperativesToAdd = {"Ortiz, Ana"};
    }
    // Replacing the unique_ptr destroys any earlier sheet. That lets a single world open the sheet
    // again and again, as the adversarial test does.
    Sheet& Open() {
        sheet = std::make_unique<Sheet>(editor, &options.mPathTable, &options.mLanguageList, nullptr);
        sheet->show();
        return *sheet;
    }

    // Both constructor arguments are null because no window or game is involved.
    MissionEditor editor{nullptr, nullptr};
    std::unique_ptr<Sheet> sheet;
};

TEST(MissionPropertySheet, OkAfterOnlyTheGeneralPageChangesOnlyItsFields) {
    SheetWorld world;
    Sheet& sheet = world.Open();
    QWidget* general = sheet.GetPage(Sheet::General);
    // Filled when shown: "%.2f" for the sight distance.
    EXPECT_EQ(EditText(general, 1009), "2600.00");
    EXPECT_EQ(EditText(general, 1004), "M07: Harbour");
    EXPECT_TRUE(Checked(general, 1011));
    // The plan map page has not been shown, so its controls hold nothing to apply.
    EXPECT_FALSE(sheet.IsFilled(Sheet::PlanMap));
    TypeInto(general, 1004, "M08: Dockyard");
    // Not a number: 0, unchecked.
    TypeInto(general, 1009, "far");
    // Clicking 1010 is what turns mSurveillance on after OK.
    ClickControl(general, 1010);
    ClickControl(&sheet, 1);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);

    const MissionEditor& e = world.editor;
    EXPECT_EQ(Str(e.mMissionName), "M08: Dockyard");
    EXPECT_EQ(e.mMaxLosDistance, 0.0f);
    EXPECT_TRUE(e.mSurveillance);
    // Box 1011 was shown checked and was not touched, so gore stays disabled.
    EXPECT_TRUE(e.mGoreDisabled);
    EXPECT_EQ(Str(e.mDefaultPlan), "old.pln");
    // The pages never shown keep every value, where applying their empty controls would give 0.
    EXPECT_EQ(e.mMinimumZoom, 450.0f);
    EXPECT_EQ(e.mMaximumZoom, 3900.0f);
    EXPECT_EQ(e.mIconScale[1], 3.0f);
    EXPECT_EQ(e.mFarHardwareClip, 12000.0f);
    EXPECT_TRUE(e.mFogOn);
    EXPECT_EQ(e.mWeatherDirection.x, 0.25f);
    EXPECT_EQ(Str(e.mSkyboxModel), "night.qob");
    EXPECT_EQ(e.mWeeksSinceLastMission, 2);
    EXPECT_EQ(e.mFilteredKits, std::vector<int32_t>{3});
    EXPECT_EQ(Strs(e.mOperativesToAdd), std::vector<std::string>{"Ortiz, Ana"});
}

TEST(MissionPropertySheet, TheWeatherDirectionIsStoredAsAUnitVector) {
    struct Case {
        const char* x;
        const char* y;
        const char* z;
        float ex, ey, ez;
    };
    // By hand: (3, 0, 4) has length 5; (0, -2, 0) length 2; zero stays zero.
    const Case cases[] = {
        {"3", "0", "4", 0.6f, 0.0f, 0.8f},
        {"0", "-2", "0", 0.0f, -1.0f, 0.0f},
        {"0", "0", "0", 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " " + c.y + " " + c.z);
        SheetWorld world;
        Sheet& sheet = world.Open();
        sheet.ShowPage(Sheet::Rendering);
        QWidget* page = sheet.GetPage(Sheet::Rendering);
        // The stored direction is shown with four decimals: 0.25 as "0.2500" and -1 as "-1.0000".
        EXPECT_EQ(EditText(page, 1357), "0.2500");
        EXPECT_EQ(EditText(page, 1358), "-1.0000");
        TypeInto(page, 1357, c.x);
        TypeInto(page, 1358, c.y);
        TypeInto(page, 1359, c.z);
        // Taking (3, 0, 4) as an example: its length is 5, so OK stores (0.6, 0, 0.8).
        ClickControl(&sheet, 1);
        const Vector3& w = world.editor.mWeatherDirection;
        EXPECT_NEAR(w.x, c.ex, 1e-5);
        EXPECT_NEAR(w.y, c.ey, 1e-5);
        EXPECT_NEAR(w.z, c.ez, 1e-5);
        // The rest of the page went back as it was shown.
        EXPECT_EQ(world.editor.mFarHardwareClip, 12000.0f);
        EXPECT_EQ(Str(world.editor.mSkyboxModel), "night.qob");
    }
}

TEST(MissionPropertySheet, AdversarialIsShownFromEasyAndWrittenToAllThreeOnlyWhenChanged) {
    struct Case {
        const char* name;
        int clicks;
        bool written;
    };
    // Left as shown, each difficulty keeps its own flag; changed, all three take the box's.
    const Case cases[] = {
        {"left as shown", 0, false},
        {"changed", 1, true},
        {"changed and changed back", 2, false},
    };
    // One world serves every case, and each Open() builds a fresh sheet over the flags set just
    // before it.
    SheetWorld world;
    for (const Case& c : cases) {
        // Medium and hard as easy, or the other way: a flag written to easy alone shows in one.
        for (const auto& [easy, others] : {std::pair{true, true}, std::pair{true, false},
                                           std::pair{false, false}, std::pair{false, true}}) {
            SCOPED_TRACE(std::string(c.name) + (easy ? ", easy adversarial" : ", easy not adversarial") +
                         (others ? ", medium and hard adversarial" : ", medium and hard not"));
            world.editor.GetMissionDetails(MissionEditor::Easy)->mAdversarial = easy;
            world.editor.GetMissionDetails(MissionEditor::Medium)->mAdversarial = others;
            world.editor.GetMissionDetails(MissionEditor::Hard)->mAdversarial = others;
            Sheet& sheet = world.Open();
            // The box always starts from the easy difficulty's flag, whatever medium and hard
            // hold.
            EXPECT_EQ(Checked(sheet.GetPage(Sheet::General), 1013), easy);
            for (int i = 0; i < c.clicks; ++i)
                ClickControl(sheet.GetPage(Sheet::General), 1013);
            ClickControl(&sheet, 1);
            // An odd number of clicks flips the box away from easy's flag. Two clicks bring it
            // back, and the sheet then writes nothing.
            const bool box = c.clicks % 2 == 1 ? !easy : easy;
            // For example, easy true, others false and one click give a box of false, written to
            // all three. With two clicks the result is easy true and medium and hard false.
            const bool expected[] = {c.written ? box : easy, c.written ? box : others,
                                     c.written ? box : others};
            for (int32_t d = 0; d < MissionEditor::DifficultyCount; ++d)
                EXPECT_EQ(world.editor.GetMissionDetails(d)->mAdversarial, expected[d]) << d;
        }
    }
}

TEST(MissionPropertySheet, AColourChosenThenCancelledLeavesTheMissionsColour) {
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        SheetWorld world;
        // The chooser will answer (255, 0, 51).
        world.tree.services.colours.answers.push_back(RgbColour{255, 0, 51});
        Sheet& sheet = world.Open();
        sheet.ShowPage(Sheet::Rendering);
        ClickControl(sheet.GetPage(Sheet::Rendering), 1057);
        ASSERT_EQ(world.tree.services.colours.calls.size(), 1u);
        // The chooser starts at the colour times 255, cut: 0.25 -> 63, 0.5 -> 127, 0.75 -> 191.
        EXPECT_EQ(world.tree.services.colours.calls[0].initial, (RgbColour{63, 127, 191}));
        // The working colour takes 255 / 255 = 1.0 at once, but the editor is only changed on OK.
        EXPECT_EQ(sheet.WorkingColour(0).r, 1.0f);
        ClickControl(&sheet, ok ? 1 : 2);
        const Colour& fog = world.editor.mFogColour;
        if (ok) {
            EXPECT_EQ(fog.r, 1.0f);
            EXPECT_EQ(fog.g, 0.0f);
            // 51 / 255 = 0.2, compared within a tolerance.
            EXPECT_NEAR(fog.b, 0.2f, 1e-6);
        } else {
            EXPECT_EQ(fog.r, 0.25f);
            EXPECT_EQ(fog.g, 0.5f);
            EXPECT_EQ(fog.b, 0.75f);
        }
    }
}

TEST(MissionPropertySheet, BrowsingKeepsTheFileNameAndPlayPreviewsTheLocalizedStartSound) {
    SheetWorld world;
    RecordingServices& services = world.tree.services;
    Sheet& sheet = world.Open();
    QWidget* general = sheet.GetPage(Sheet::General);

    // Full paths outside the data folders are queued. Only the file name should reach the edit
    // boxes.
    services.files.answers.push_back("/elsewhere/plans/harbour_default.pln");
    ClickControl(general, 1008);
    services.files.answers.push_back("/elsewhere/sounds/start_alarm.wav");
    ClickControl(general, 1015);
    ASSERT_EQ(services.files.calls.size(), 2u);
    const PathTable& paths = world.Paths();
    EXPECT_EQ(Str(services.files.calls[0].request.initialDirectory), Str(paths[PathTable::PlanPath]));
    EXPECT_EQ(Str(services.files.calls[0].request.filters.at(0).patterns.at(0)), "*.pln");
    EXPECT_EQ(Str(services.files.calls[1].request.initialDirectory),
              Str(paths[PathTable::SoundPath]) + "\\english");
    EXPECT_EQ(EditText(general, 1007), "harbour_default.pln");
    EXPECT_EQ(EditText(general, 1014), "start_alarm.wav");

    ClickControl(general, 1421);
    ASSERT_EQ(services.sounds.calls.size(), 1u);
    // Play builds its path from the data's sound folder, the language folder and the edit's text.
    EXPECT_EQ(std::filesystem::path(Str(services.sounds.calls[0].fileName)),
              world.Data() / "sound" / "english" / "start_alarm.wav");
    // Synchronous, from a file.
    EXPECT_EQ(services.sounds.calls[0].flags, SoundPreview::kFileName);
    // A sound the data does not hold plays nothing.
    TypeInto(general, 1014, "[None]");
    ClickControl(general, 1421);
    // No new call was recorded, so the count stays at 1.
    EXPECT_EQ(services.sounds.calls.size(), 1u);
}

TEST(MissionPropertySheet, RosterKitListsTheSampleUniformsAndOperativesAndSelectsTheFirstNameEachBegins) {
    SheetWorld world;
    // Kit 40 lies past the listed uniforms, so nothing can show it as selected.
    world.editor.mFilteredKits = {1, 5, 40};
    // "Ortiz" begins a listed name, "ghost" is one in another case, "Nobody" begins none.
    world.editor.mOperativesToAdd = {"Ortiz", "ghost", "Nobody"};
    world.editor.mOperativesToRemove = {"WEISS, BRUNO"};
    Sheet& sheet = world.Open();
    sheet.ShowPage(Sheet::RosterKit);
    QWidget* page = sheet.GetPage(Sheet::RosterKit);
    EXPECT_EQ(ListTexts(page, 1027),
              qvtest::ExpectedValues(world.Data() / "kit" / "uniforms.itm")["names"].Texts());
    std::vector<std::string> actors =
        qvtest::ExpectedValues(world.Data() / "actor" / "ortiz.act")["names"].Texts();
    // Both operative lists are expected in case-insensitive order.
    std::sort(actors.begin(), actors.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    EXPECT_EQ(ListTexts(page, 1028), actors);
    EXPECT_EQ(ListTexts(page, 1029), actors);
    // Kits 1 and 5 select these two uniforms, and kit 40 selects nothing.
    EXPECT_EQ(ListTexts(page, 1027, true),
              (std::vector<std::string>{"Urban Camouflage", "UNIFORM_NIGHT_OPS"}));
    EXPECT_EQ(ListTexts(page, 1028, true), (std::vector<std::string>{"Ghost", "Ortiz, Ana"}));
    // The upper-case stored name selects its listed entry.
    EXPECT_EQ(ListTexts(page, 1029, true), std::vector<std::string>{"Weiss, Bruno"});
    // The weeks value 2 is shown as text.
    EXPECT_EQ(EditText(page, 1024), "2");
}

TEST(MissionPropertySheet, RosterKitOkRewritesOnlyAChangedListAndKeepsWhatItCannotShow) {
    // Stored out of list order, in other letter cases, as a prefix, twice for one operative, and
    // past what the lists hold (kit 40 of six uniforms; "Nobody").
    const std::vector<int32_t> kits = {5, 1, 40};
    const std::vector<std::string> add = {"ortiz", "Nobody"};
    const std::vector<std::string> remove = {"WEISS, BRUNO", "Weiss"};
    struct Case {
        const char* name;
        std::vector<ListClick> clicks;
        std::vector<int32_t> kits;
        std::vector<std::string> add, remove;
    };
    // The operatives are listed "Dunn, Carl", "Ghost", "Ortiz, Ana", "van Dam, Dirk",
    // "Weiss, Bruno". A changed list takes its selected entries in list order, an entry a stored
    // one selected keeping the stored text, then what it could not show.
    const Case cases[] = {
        {"nothing changed", {}, kits, add, remove},
        {"a uniform clicked twice", {{1027, "Street Clothes"}, {1027, "Street Clothes"}}, kits, add, remove},
        {"a uniform added", {{1027, "Street Clothes"}}, {0, 1, 5, 40}, add, remove},
        {"a uniform taken off", {{1027, "Urban Camouflage"}}, {5, 40}, add, remove},
        {"an operative to add added", {{1028, "Ghost"}}, kits, {"Ghost", "ortiz", "Nobody"}, remove},
        {"the prefix's operative taken off", {{1028, "Ortiz, Ana"}}, kits, {"Nobody"}, remove},
        {"an operative to remove added",
         {{1029, "Dunn, Carl"}},
         kits,
         add,
         {"Dunn, Carl", "WEISS, BRUNO", "Weiss"}},
    };
    // Each case builds a fresh world so stored lists start from the shared inputs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetWorld world;
        world.editor.mFilteredKits = kits;
        // The constructor's "Ortiz, Ana" is cleared first. mOperativesToRemove is not cleared,
        // because the constructor leaves it empty.
        world.editor.mOperativesToAdd.clear();
        for (const std::string& name : add)
            world.editor.mOperativesToAdd.emplace_back(name.c_str());
        for (const std::string& name : remove)
            world.editor.mOperativesToRemove.emplace_back(name.c_str());
        Sheet& sheet = world.Open();
        sheet.ShowPage(Sheet::RosterKit);
        ClickListEntries(sheet.GetPage(Sheet::RosterKit), c.clicks);
        ClickControl(&sheet, 1);
        // Two clicks on one uniform leave it unchanged and the stored order is kept. Adding kit 0
        // gives {0, 1, 5, 40}: selected entries in list order, then the kit that could not be
        // shown.
        EXPECT_EQ(world.editor.mFilteredKits, c.kits);
        // Adding "Ghost" puts it ahead of "ortiz", which keeps its stored text, and "Nobody" is
        // appended after both.
        EXPECT_EQ(Strs(world.editor.mOperativesToAdd), c.add);
        // Both stored texts that select "Weiss, Bruno" are kept after the newly added "Dunn,
        // Carl".
        EXPECT_EQ(Strs(world.editor.mOperativesToRemove), c.remove);
    }
}

} // namespace propertysheet_test
