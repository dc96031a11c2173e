/*
 * Exercises the main window's menu and toolbar commands inside a CommandsWorld that holds the
 * window, mission editor, loader and sample data tree. Commands run through enabled actions, as a
 * user's clicks would. File choosers and message boxes take answers queued in order in the
 * recorded services, and modal dialogs are answered by DialogAnswers handlers. Results are checked
 * on menu state, saved bytes, editor fields, the plan map and the pages; Describe and PageState
 * turn a page into string lines so it can be compared with itself at another time.
 */
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include <functional>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "editor/EditorWidget.h"
#include "editor/EditorWindow.h"
#include "editor/MissionDialogs.h"
#include "editor/MissionPropertySheet.h"
#include "editor/RecentFiles.h"
#include "editor/Resources.h"
#include "editor/RoomPage.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapPlanningLevel.h"
#include "engine/scene/LitModel.h"
#include "engine/sim/PlanningLevel.h"
#include "engine/sim/SceneManager.h"
#include "engine/sim/SimRoom.h"
#include "engine/sim/SimScene.h"
#include "mission/MEZoneData.h"
#include "mission/MissionDetails.h"
#include "tests/editor/CommandsWorld.h"
#include "tests/mission/SampleMissionExpect.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/LogCapture.h"

namespace commands_test {

namespace fs = std::filesystem;
using C = MainWindowCommands;

// A null text reads as empty, so names can be compared and joined as std::string.
std::string Str(const String& s) {
    return s.Text() != nullptr ? s.Text() : "";
}

// What a control shows the user: its kind, whether it can be used, and its text, check, entries
// and selection.
std::string Describe(const QWidget* control, const QWidget* page) {
    // Each line starts with the object name and " on" or " off". isEnabledTo judges only up to the
    // page, so a window that is not shown does not make the controls read off.
    std::string line = control->objectName().toStdString() + (control->isEnabledTo(page) ? " on" : " off");
    const auto add = [&line](const QString& text) { line += " [" + text.toStdString() + "]"; };
    // The branches are tried in order and the first match wins. A swatch adds its colour name, and
    // a checkable button adds " checked" or " unchecked". A control of none of these kinds adds
    // only its name and state.
    if (const auto* swatch = dynamic_cast<const ColourSwatch*>(control)) {
        add(swatch->GetColour().name());
    } else if (const auto* button = dynamic_cast<const QAbstractButton*>(control)) {
        add(button->text());
        if (button->isCheckable())
            line += button->isChecked() ? " checked" : " unchecked";
    } else if (const auto* edit = dynamic_cast<const QLineEdit*>(control)) {
        add(edit->text());
    } else if (const auto* text = dynamic_cast<const QPlainTextEdit*>(control)) {
        add(text->toPlainText());
    } else if (const auto* label = dynamic_cast<const QLabel*>(control)) {
        add(label->text());
    } else if (const auto* group = dynamic_cast<const QGroupBox*>(control)) {
        add(group->title());
    } else if (const auto* combo = dynamic_cast<const QComboBox*>(control)) {
        // Each entry is added and the current one is marked " <", so entries A and B with B
        // current give "[A] [B <]".
        for (int i = 0; i < combo->count(); ++i)
            add(combo->itemText(i) + (i == combo->currentIndex() ? " <" : ""));
    } else if (const auto* list = dynamic_cast<const QListWidget*>(control)) {
        for (int row = 0; row < list->count(); ++row)
            add(list->item(row)->text() + (list->item(row)->isSelected() ? " <" : ""));
    } else if (const auto* tree = dynamic_cast<const QTreeWidget*>(control)) {
        // The walk is depth-first with one dash per level: a top item T with a child C adds "[T]"
        // then "[-C]", each with " <" when selected.
        std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item, int depth) {
            add(QString(depth, '-') + item->text(0) + (item->isSelected() ? " <" : ""));
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i), 0);
    }
    return line;
}

// Every numbered control the page shows, in the order the page made them.
std::vector<std::string> PageState(const EditorPage* page) {
    std::vector<std::string> lines;
    for (const QWidget* control : page->findChildren<QWidget*>()) {
        const QString name = control->objectName();
        // Only visible controls named 'c' followed by a digit are kept, so the page's numbered
        // controls are compared and unnamed layout widgets are not.
        if (name.size() > 1 && name[0] == 'c' && name[1].isDigit() && control->isVisibleTo(page))
            lines.push_back(Describe(control, page));
    }
    return lines;
}

// The rooms of the level the plan map lights up.
std::vector<std::string> HighlightedRooms() {
    std::vector<std::string> names;
    auto* planMap = dynamic_cast<MEPlanMapWidget*>(CurrentPlanMap());
    // With no plan map, scene manager or scene the list is empty, so the check still runs after
    // Close.
    SimScene* scene = planMap != nullptr && planMap->GetSceneManager() != nullptr
                          ? planMap->GetSceneManager()->GetScene()
                          : nullptr;
    for (int32_t i = 0; scene != nullptr && i < scene->mRooms.Count(); ++i) {
        const auto* room = static_cast<const SimRoom*>(scene->mRooms[i]);
        // The break counts a room once however many of its planning levels are selected; a room
        // without geometry reads "?".
        for (const auto& planning : room->mPlanningLevels)
            if (planning && planning->mSelected) {
                names.push_back(room->mGeometry != nullptr ? room->mGeometry->GetName().Text() : "?");
                break;
            }
    }
    return names;
}

// As the user presses the button: its clicked signal, whether or not the window is on a screen.
void Press(const QWidget* page, int32_t id) {
    // ASSERT_NE in a void helper returns from the helper only, so a missing button fails the test
    // while the caller carries on.
    auto* button = FindControl<QAbstractButton>(page, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// As the user picks entries: the list's own selection change, not the pages' quiet one.
void Choose(const QWidget* page, int32_t listId, std::initializer_list<int> rows) {
    // Selecting items directly fires the list's own selection change, as a user's pick would. The
    // asserts require a filled list and rows within it.
    auto* list = FindControl<QListWidget>(page, listId);
    ASSERT_NE(list, nullptr) << listId;
    ASSERT_GT(list->count(), 0) << listId;
    list->clearSelection();
    for (const int row : rows) {
        ASSERT_LT(row, list->count()) << listId;
        list->item(row)->setSelected(true);
    }
}

class CommandsTest : public ::testing::Test {
protected:
    CommandsTest() : CommandsTest(false) {}
    // Every save that succeeds reports so.
    explicit CommandsTest(bool programMaps) : world(programMaps) {
        Services().messages.AnswerEvery("Mission Saved", MessageResult::Ok);
    }

    RecordingServices& Services() { return world.tree.services; }
    // The action must exist and be enabled, so a test cannot run a command the user could not
    // reach; a failed assert ends only this helper.
    void Trigger(int32_t id) {
        QAction* action = world.Action(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }
    // Opens the sample mission from the menu through the file chooser.
    void OpenSample() {
        // The file chooser that OpenMission shows takes this queued path.
        Services().files.answers.push_back(world.SampleMission().string().c_str());
        Trigger(C::OpenMission);
        ASSERT_TRUE(world.commands.IsMissionOpen());
    }
    // Closes the mission shown and opens the sample again.
    void OpenSampleAgain() {
        Services().messages.answers.push_back(MessageResult::Ok);
        Trigger(C::Close);
        OpenSample();
    }
    // The Save As chooser takes the path; the success report is answered by the rule the
    // constructor set.
    void SaveAs(const fs::path& path) {
        Services().files.answers.push_back(path.string().c_str());
        Trigger(C::SaveAs);
    }
    // One "caption: text" line per box shown, in order, for comparing with expected messages.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& request : world.tree.services.messages.shown)
            texts.push_back(Str(request.caption) + ": " + Str(request.text));
        return texts;
    }

    // Each file is refused before anything is given up; the menu, the mission shown and the
    // loaded level stay as they were, with and without a mission open.
    void ExpectRefusedMapsChangeNothing() {
        // Three files are tried: a real map copied outside the data tree's map folder, a text file
        // with a .map name, and an empty file. Each must be refused with a message that begins as
        // the case gives.
        const fs::path mapFolder = world.Data() / "map";
        qvtest::TempDir elsewhere;
        fs::copy_file(mapFolder / "sample.map", elsewhere / "sample.map");
        qvtest::WriteFileBytes(mapFolder / "notes.map", "a text file named like a map\n");
        qvtest::WriteFileBytes(mapFolder / "empty.map", "");
        struct Case {
            const char* name;
            fs::path file;
            const char* message; // how the message begins
        };
        const Case cases[] = {
            {"map outside the folder", elsewhere / "sample.map", "Corvane: Mission Editor: The map "},
            {"a file that is not a map", mapFolder / "notes.map", "Corvane: Mission Editor: The file "},
            {"an empty file", mapFolder / "empty.map", "Corvane: Mission Editor: The file "},
        };
        // Every menu item and toolbar button: enabled, checked.
        const auto menu = [this] {
            std::vector<std::string> states;
            for (const QAction* action : world.window.findChildren<QAction*>())
                states.push_back(action->text().toStdString() + (action->isEnabled() ? " on" : " off") +
                                 (action->isChecked() ? " checked" : ""));
            return states;
        };
        // Each case first records the menu, the details shown, the plan map, the mission file and
        // the message count. With a mission open an extra OK answers the close question, then the
        // refusal takes its OK and the chooser takes the file.
        const auto tryEach = [&](bool missionOpen) {
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                const std::vector<std::string> before = menu();
                MissionDetails* shown = world.ui.GetEditorWidget()->GetMissionDetails();
                const MEPlanMap* planMap = CurrentPlanMap();
                const std::string missionFile = Str(world.editor.mMissionFile);
                const std::size_t messages = Services().messages.shown.size();
                if (missionOpen)
                    Services().messages.answers.push_back(MessageResult::Ok);
                Services().messages.answers.push_back(MessageResult::Ok);
                Services().files.answers.push_back(c.file.string().c_str());
                Trigger(C::OpenMap);
                // The question when a mission is open, then the refusal.
                ASSERT_EQ(Services().messages.shown.size(), messages + (missionOpen ? 2 : 1));
                // rfind from position 0 can only match at the start, so 0 means the last message
                // begins with the case's text.
                EXPECT_EQ(Texts().back().rfind(c.message, 0), 0u) << Texts().back();
                EXPECT_EQ(menu(), before);
                EXPECT_EQ(world.commands.IsMissionOpen(), missionOpen);
                EXPECT_EQ(world.ui.GetEditorWidget()->GetMissionDetails(), shown);
                EXPECT_EQ(CurrentPlanMap(), planMap);
                EXPECT_EQ(Str(world.editor.mMissionFile), missionFile);
            }
        };
        {
            SCOPED_TRACE("no map, no mission");
            tryEach(false);
            EXPECT_FALSE(world.Action(C::Toggle3D)->isEnabled());
            EXPECT_FALSE(world.Action(C::NewMission)->isEnabled());
        }
        // The second round runs over the sample mission, saved first so its files can be compared
        // after the refusals.
        OpenSample();
        Trigger(C::Save);
        const std::string saved = missiontest::FilesOf(world.Data() / "mission", world.Data());
        {
            SCOPED_TRACE("sample mission open");
            tryEach(true);
            EXPECT_TRUE(world.Action(C::Save)->isEnabled());
            EXPECT_FALSE(world.editor.GetMissionDetails(MissionEditor::Easy)->mLandmarks.empty());
        }
        // The mission is still whole and saves as it did.
        Services().messages.shown.clear();
        Trigger(C::Save);
        EXPECT_EQ(Texts(), std::vector<std::string>{"Report: Mission Saved"});
        EXPECT_EQ(missiontest::FilesOf(world.Data() / "mission", world.Data()), saved);
    }

    qvtest::LogCapture log;
    CommandsWorld world;
};

// Each row is checked after the step that leads to it: start, the sample map loaded, the sample
// mission opened, and the mission closed.
TEST_F(CommandsTest, TheMenuAndToolbarFollowTheEditingState) {
    // 1 enabled, 0 greyed; for the difficulties also whether Easy is checked.
    struct State {
        const char* name;
        int newMission, openMission, openMap, close, save, saveAs, properties, difficulties, easyChecked,
            toggle3D;
    };
    const State states[] = {
        {"started", 0, 1, 1, 0, 0, 0, 0, 0, 1, 0},
        {"map loaded", 1, 1, 0, 0, 0, 0, 0, 0, 1, 1},
        {"mission open", 0, 0, 0, 1, 1, 1, 1, 1, 1, 1},
        {"mission closed", 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
    };
    const auto expect = [this](const State& s) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(world.Action(C::NewMission)->isEnabled(), s.newMission == 1);
        EXPECT_EQ(world.Action(C::OpenMission)->isEnabled(), s.openMission == 1);
        EXPECT_EQ(world.Action(C::OpenMap)->isEnabled(), s.openMap == 1);
        EXPECT_EQ(world.Action(C::Close)->isEnabled(), s.close == 1);
        EXPECT_EQ(world.Action(C::Save)->isEnabled(), s.save == 1);
        EXPECT_EQ(world.Action(C::SaveAs)->isEnabled(), s.saveAs == 1);
        EXPECT_EQ(world.Action(C::GeneralProperties)->isEnabled(), s.properties == 1);
        for (const int32_t id : {C::Easy, C::Medium, C::Hard})
            EXPECT_EQ(world.Action(id)->isEnabled(), s.difficulties == 1) << id;
        EXPECT_EQ(world.Action(C::Easy)->isChecked(), s.easyChecked == 1);
        EXPECT_EQ(world.Action(C::Toggle3D)->isEnabled(), s.toggle3D == 1);
        // The transform buttons stay greyed in 2D.
        for (const int32_t id : {40022, 40023, 40024, 40026, 40027, 40028, 40029, 40058})
            EXPECT_FALSE(world.Action(id)->isEnabled()) << id;
    };
    expect(states[0]);
    Services().files.answers.push_back((world.Data() / "map" / "sample.map").string().c_str());
    Trigger(C::OpenMap);
    // One chooser call, whose first filter is for maps and whose start folder is the path table's
    // MapPath.
    ASSERT_EQ(Services().files.calls.size(), 1u);
    EXPECT_EQ(Str(Services().files.calls[0].request.filters.at(0).description), "(*.map)");
    EXPECT_EQ(Str(Services().files.calls[0].request.initialDirectory),
              Str(world.Paths()[PathTable::MapPath]));
    expect(states[1]);
    OpenSample();
    expect(states[2]);
    // The OK answers the close question checked below.
    Services().messages.answers.push_back(MessageResult::Ok);
    Trigger(C::Close);
    expect(states[3]);
    // Close asked string 17, as a topmost OK/Cancel box without an owner.
    ASSERT_EQ(Services().messages.shown.size(), 1u);
    const MessageBoxRequest& asked = Services().messages.shown[0];
    EXPECT_EQ(Str(asked.text), "Are you sure you want to close this Mission without saving?");
    EXPECT_EQ(Str(asked.caption), "Corvane: Mission Editor");
    EXPECT_EQ(asked.buttons, MessageButtons::OkCancel);
    EXPECT_TRUE(asked.topMost);
    EXPECT_EQ(asked.owner, nullptr);
}

// Cancel at the question stops OpenMap before its chooser: the call count stays at the one
// OpenSample made, and Save is still enabled.
TEST_F(CommandsTest, OpenMapOverAnOpenMissionAsksAndLeavesTheClosedMissionsMenu) {
    OpenSample();
    // Cancel keeps the mission.
    Services().messages.answers.push_back(MessageResult::Cancel);
    Trigger(C::OpenMap);
    EXPECT_TRUE(Services().files.calls.size() == 1u);
    EXPECT_TRUE(world.Action(C::Save)->isEnabled());
    Services().messages.answers.push_back(MessageResult::Ok);
    Services().files.answers.push_back((world.Data() / "map" / "sample.map").string().c_str());
    Trigger(C::OpenMap);
    // The question comes before the map loads. After it the mission's commands grey out, while
    // opening and new-mission commands are offered.
    EXPECT_EQ(Texts().back(),
              "Corvane: Mission Editor: Are you sure you want to close this Mission without saving?");
    for (const int32_t id : {C::Save, C::SaveAs, C::Close, C::GeneralProperties, C::Easy, C::Medium, C::Hard})
        EXPECT_FALSE(world.Action(id)->isEnabled()) << id;
    EXPECT_TRUE(world.Action(C::OpenMission)->isEnabled());
    EXPECT_TRUE(world.Action(C::NewMission)->isEnabled());
}

TEST_F(CommandsTest, AnOpenMapThatIsRefusedOrUnreadableChangesNothing) {
    ExpectRefusedMapsChangeNothing();
}

// Maps loaded as the program loads them: the window side checks the file itself.
class ProgramMapsTest : public CommandsTest {
protected:
    ProgramMapsTest() : CommandsTest(true) {}
};

// After the refusals, the sample map is accepted over the mission left open. The one new message
// is the close question, the mission commands grey out, and the loaded map becomes the editor
// widget's current plan map with rooms.
TEST_F(ProgramMapsTest, TheWindowSideRefusesWhatIsNoMapAndLoadsTheSampleMap) {
    ExpectRefusedMapsChangeNothing();
    // The control: the sample map, taken over the open mission, into the editor widget's plan map.
    Services().messages.answers.push_back(MessageResult::Ok);
    Services().files.answers.push_back((world.Data() / "map" / "sample.map").string().c_str());
    const std::size_t messages = Services().messages.shown.size();
    Trigger(C::OpenMap);
    // Only one new box, the question; a refusal would add a second.
    ASSERT_EQ(Services().messages.shown.size(), messages + 1) << Texts().back();
    EXPECT_FALSE(world.Action(C::Save)->isEnabled());
    EXPECT_EQ(Str(world.editor.mMapFile), "sample.map");
    ASSERT_NE(world.ui.GetEditorWidget()->GetPlanMapWidget(), nullptr);
    EXPECT_EQ(CurrentPlanMap(), world.ui.GetEditorWidget()->GetPlanMapWidget());
    EXPECT_GT(world.ui.GetRoomCount(), 0);
    EXPECT_TRUE(world.Action(C::NewMission)->isEnabled());
    EXPECT_TRUE(world.Action(C::Toggle3D)->isEnabled());
}

// Opening the sample checks the chooser's .mis filter and mission folder, that the pages show the
// easy body, and that the view centres on the first insertion zone. Save As to a name without an
// extension writes name.mis, which tops the recent list. A plain Save then gives the same bytes,
// and reopening the saved file gives the values expected from the sample data.
TEST_F(CommandsTest, TheOpenedSampleFillsThePagesAndSavesAsToTheSameModelAndBytes) {
    OpenSample();
    EXPECT_EQ(Str(Services().files.calls[0].request.filters.at(0).description), "(*.mis)");
    EXPECT_EQ(Str(Services().files.calls[0].request.initialDirectory),
              Str(world.Paths()[PathTable::MissionPath]));
    // The pages show the easy body, and the view went to the first insertion zone's centre.
    MissionDetails* easy = world.editor.GetMissionDetails(MissionEditor::Easy);
    EXPECT_EQ(world.ui.GetEditorWidget()->GetMissionDetails(), easy);
    ASSERT_FALSE(easy->mInsertionZones.empty());
    const MEPlanMapPoint* centre = easy->mInsertionZones.front()->GetCentre();
    ASSERT_NE(centre, nullptr);
    ASSERT_NE(world.loader.GetWidget(), nullptr);
    EXPECT_EQ(world.loader.GetWidget()->mViewTarget.x, centre->mPosition.x);
    EXPECT_EQ(world.loader.GetWidget()->mViewTarget.z, centre->mPosition.z);

    qvtest::TempDir dir;
    // No extension given: the save forces ".mis".
    SaveAs(dir / missiontest::kSampleMission);
    ASSERT_EQ(Str(Services().files.calls.back().request.defaultExtension), "mis");
    EXPECT_EQ(Texts().back(), "Report: Mission Saved");
    const fs::path saved = dir / (std::string(missiontest::kSampleMission) + ".mis");
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_STREQ(world.commands.GetRecentFiles().Name(0).Text(), saved.string().c_str());
    const std::string first = missiontest::FilesOf(dir.Path(), world.Data());

    Trigger(C::Save);
    EXPECT_EQ(missiontest::FilesOf(dir.Path(), world.Data()), first);

    // Read back: the generator's values, as a saved file holds them.
    Services().messages.answers.push_back(MessageResult::Ok);
    Trigger(C::Close);
    Services().files.answers.push_back(saved.string().c_str());
    Trigger(C::OpenMission);
    ASSERT_TRUE(world.commands.IsMissionOpen());
    missiontest::ExpectMission(
        world.editor,
        qvtest::ExpectedValues(qvtest::SampleDataDir() / "data" / "mission" / "sample_mission.mis"), true);
}

// The mission is first saved as kept.mis, and the bytes of the main file and the medium body are
// kept. After the name is changed, each case makes the next Save fail, then checks that those
// bytes are unchanged, that an error names kept.mis and that no success report appears.
TEST_F(CommandsTest, ASaveThatFailsLeavesTheOldFilesWholeAndSaysSo) {
    OpenSample();
    qvtest::TempDir dir;
    SaveAs(dir / "kept.mis");
    const std::string before =
        qvtest::ReadFileBytes(dir / "kept.mis") + qvtest::ReadFileBytes(dir / "keptMed.mdf");
    ASSERT_FALSE(before.empty());
    // Something to save that differs from the file.
    world.editor.mMissionName = "M99: Changed";
    struct Case {
        const char* name;
        bool readOnlyFolder;
    };
    for (const Case c : {Case{"read-only folder", true}, Case{"full disk", false}}) {
        SCOPED_TRACE(c.name);
        if (c.readOnlyFolder && geteuid() == 0) {
            // The superuser writes into read-only folders; the full disk stands for both.
            continue;
        }
        Services().messages.shown.clear();
        // The old file-size limit and SIGXFSZ handler are kept so both can be restored right after
        // the Save and before the checks read any file.
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending
        // the process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (c.readOnlyFolder) {
            // Only read and search for the owner: the folder can be listed, but no file can be
            // made in it.
            fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
        } else {
            // Every write beyond the first byte fails, as on a full disk.
            rlimit full = previous;
            full.rlim_cur = 1;
            setrlimit(RLIMIT_FSIZE, &full);
        }
        // A report for each difficulty's file and one for the mission file, each answered OK.
        Services().messages.answers.assign(4, MessageResult::Ok);
        // Triggered while the limit or permission is in place; the queued answers are cleared
        // afterwards so left-over ones do not reach later boxes.
        Trigger(C::Save);
        Services().messages.answers.clear();
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, oldHandler);
        fs::permissions(dir.Path(), fs::perms::owner_all);

        EXPECT_EQ(qvtest::ReadFileBytes(dir / "kept.mis") + qvtest::ReadFileBytes(dir / "keptMed.mdf"),
                  before);
        const std::vector<std::string> texts = Texts();
        EXPECT_NE(
            std::find(texts.begin(), texts.end(), "Save Error: Couldn't save " + (dir / "kept.mis").string()),
            texts.end());
        EXPECT_EQ(std::find(texts.begin(), texts.end(), "Report: Mission Saved"), texts.end());
        // No half-written file is left beside the mission.
        int files = 0;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            files += entry.is_regular_file() ? 1 : 0;
        // Four files: the mission and the three difficulty bodies the first Save As wrote. An
        // extra one would be a partial file left by the failed save.
        EXPECT_EQ(files, 4);
    }
}

// Each case clears adversarial on all three bodies and sets it on the broken ones, and one handler
// answers each error list shown, in order. Stop on the only list, or continue then stop, writes
// nothing; continue alone saves.
TEST_F(CommandsTest, TheErrorListNamesTheDifficultyAndStopSaveWritesNothing) {
    OpenSample();
    // An adversarial body without spawn points or bases has errors.
    const auto breakBody = [this](int32_t d) { world.editor.GetMissionDetails(d)->mAdversarial = true; };
    struct Case {
        const char* name;
        std::vector<int32_t> broken;
        std::vector<int32_t> answers;
        std::vector<std::string> firstLines;
        bool saved;
    };
    const Case cases[] = {
        {"medium, stop",
         {MissionEditor::Medium},
         {ErrorListDialog::kStopSave},
         {"Difficulty Setting: MEDIUM"},
         false},
        {"medium, continue",
         {MissionEditor::Medium},
         {ErrorListDialog::kContinueSave},
         {"Difficulty Setting: MEDIUM"},
         true},
        {"medium and hard, continue then stop",
         {MissionEditor::Medium, MissionEditor::Hard},
         {ErrorListDialog::kContinueSave, ErrorListDialog::kStopSave},
         {"Difficulty Setting: MEDIUM", "Difficulty Setting: HARD"},
         false},
    };
    const MissionEditor::Difficulty all[] = {MissionEditor::Easy, MissionEditor::Medium, MissionEditor::Hard};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto d : all)
            world.editor.GetMissionDetails(d)->mAdversarial = false;
        for (const int32_t d : c.broken)
            breakBody(d);
        // Collects each list's lines; the first line names the difficulty, and at least one more
        // line must follow it.
        std::vector<std::vector<std::string>> shown;
        std::vector<DialogAnswers<ErrorListDialog>::Handler> handlers;
        for (const int32_t answer : c.answers)
            handlers.push_back([&shown, answer](ErrorListDialog* dialog) {
                shown.push_back(ListTexts(dialog, ErrorListDialog::kListId));
                EXPECT_EQ(dialog->windowTitle().toStdString(), "Error Messages");
                ClickControl(dialog, answer);
            });
        DialogAnswers<ErrorListDialog> answers(handlers);
        qvtest::TempDir dir;
        const FileName before = world.editor.mMissionFile;
        SaveAs(dir / "checked.mis");
        // No error list appeared beyond those the handlers answered.
        EXPECT_EQ(answers.unexpected, 0);
        ASSERT_EQ(shown.size(), c.firstLines.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            ASSERT_FALSE(shown[i].empty());
            EXPECT_EQ(shown[i].front(), c.firstLines[i]);
            EXPECT_GT(shown[i].size(), 1u);
        }
        EXPECT_EQ(fs::exists(dir / "checked.mis"), c.saved);
        if (!c.saved) {
            EXPECT_TRUE(fs::is_empty(dir.Path()));
            // A stopped Save As leaves the mission bound to its own file.
            EXPECT_EQ(Str(world.editor.mMissionFile), Str(before));
        }
    }
}

// Three cases share one sheet. Opening and confirming with no change, or clicking the box twice,
// must save bytes equal to the reference. One click with all bodies adversarial must write '0' to
// all three bodies, not to easy alone.
TEST_F(CommandsTest, GeneralPropertiesOkRewritesNoDifficultyUnlessAValueWasChanged) {
    OpenSample();
    // The sample's easy body is adversarial, the medium and hard ones are not, and they name
    // their own victory files.
    ASSERT_TRUE(world.editor.GetMissionDetails(MissionEditor::Easy)->mAdversarial);
    ASSERT_FALSE(world.editor.GetMissionDetails(MissionEditor::Medium)->mAdversarial);
    qvtest::TempDir reference;
    SaveAs(reference / "m.mis");
    const auto body = [](const fs::path& dir, const char* suffix) {
        return qvtest::ReadFileBytes(dir / (std::string("m") + suffix + ".mdf"));
    };
    // The flag line of a saved body: '1' adversarial, '0' not.
    const auto adversarial = [](const std::string& text) {
        const std::size_t at = text.find("\t\t// This is an adversarial mission?");
        return at == std::string::npos || at == 0 ? '?' : text[at - 1];
    };
    ASSERT_EQ(adversarial(body(reference.Path(), "Easy")), '1');
    ASSERT_EQ(adversarial(body(reference.Path(), "Med")), '0');

    struct Case {
        const char* name;
        // Each difficulty's flag before the sheet opens; none: the sample's.
        const char* before;
        // Clicks on "Is Adversarial Mission"; every page of the sheet is looked at first.
        int clicks;
        // Each difficulty's flag in the saved bodies; none: the reference bytes.
        const char* flags;
    };
    const Case cases[] = {
        {"nothing changed", nullptr, 0, nullptr},
        {"changed and changed back", nullptr, 2, nullptr},
        // Medium and hard start as easy does, so that a flag written to easy alone shows.
        {"adversarial unchecked", "111", 1, "000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh open for each case, so no case sees the previous one's changes.
        OpenSampleAgain();
        // One character per difficulty, in the order Easy, Medium, Hard.
        for (int32_t d = 0; c.before != nullptr && d < MissionEditor::DifficultyCount; ++d)
            world.editor.GetMissionDetails(d)->mAdversarial = c.before[d] == '1';
        DialogAnswers<MissionPropertySheet> sheet({[&c](MissionPropertySheet* s) {
            // Shown from the last page to the first, so each page has been shown before OK.
            for (int32_t page = MissionPropertySheet::PageCount - 1; page >= 0; --page)
                s->ShowPage(page);
            for (int i = 0; i < c.clicks; ++i)
                ClickControl(s->GetPage(MissionPropertySheet::General), 1013);
            ClickControl(s, 1);
        }});
        Trigger(C::GeneralProperties);
        ASSERT_EQ(sheet.answered, 1);
        // A body left as it was is not made adversarial behind the user's back: no error list.
        DialogAnswers<ErrorListDialog> noErrors({});
        qvtest::TempDir dir;
        SaveAs(dir / "m.mis");
        EXPECT_EQ(noErrors.unexpected, 0);
        for (const char* suffix : {"Easy", "Med", "Hard"}) {
            SCOPED_TRACE(suffix);
            const std::string saved = body(dir.Path(), suffix);
            if (c.flags == nullptr) {
                EXPECT_EQ(saved, body(reference.Path(), suffix));
            } else {
                // Maps the suffix to a difficulty for indexing flags: Easy 0, Med 1, Hard 2.
                const int d = suffix[0] == 'E' ? 0 : suffix[0] == 'M' ? 1 : 2;
                EXPECT_EQ(adversarial(saved), c.flags[d]);
            }
        }
    }
}

TEST_F(CommandsTest, GeneralPropertiesOkKeepsTheRosterEntriesTheListsCannotShow) {
    // The sample filters kits 3 and 11 of six uniforms and stores its operatives as "First Last",
    // where the lists show "Last, First": kit 11 and all three names are not on the page.
    OpenSample();
    qvtest::TempDir reference;
    SaveAs(reference / "m.mis");
    // The reference bytes: the sample re-saved with no change, from which each case's expectation
    // is built.
    const std::string resaved = qvtest::ReadFileBytes(reference / "m.mis");
    struct Case {
        const char* name;
        std::vector<ListClick> clicks;
        // The lines of the re-saved sample that the change rewrites, and what they become.
        const char* was;
        const char* becomes;
    };
    const Case cases[] = {
        {"nothing changed", {}, "", ""},
        {"a uniform taken off and put back",
         {{1027, "Desert Camouflage"}, {1027, "Desert Camouflage"}},
         "",
         ""},
        {"a uniform added",
         {{1027, "Street Clothes"}},
         "2\t// Number of filtered kits\n3\n11\n",
         "3\t// Number of filtered kits\n0\n3\n11\n"},
        {"the shown uniform taken off",
         {{1027, "Desert Camouflage"}},
         "2\t// Number of filtered kits\n3\n11\n",
         "1\t// Number of filtered kits\n11\n"},
        {"an operative to add",
         {{1028, "Dunn, Carl"}},
         "2\t// Number operatives to add\n\"Ana Ortiz\"\n",
         "3\t// Number operatives to add\n\"Dunn, Carl\"\n\"Ana Ortiz\"\n"},
        {"an operative to remove",
         {{1029, "van Dam, Dirk"}},
         "1\t// Number operatives to remove\n\"Carl Dunn\"\n",
         "2\t// Number operatives to remove\n\"van Dam, Dirk\"\n\"Carl Dunn\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenSampleAgain();
        DialogAnswers<MissionPropertySheet> sheet({[&c](MissionPropertySheet* s) {
            // Every page but Rendering, whose OK makes the weather direction a unit vector.
            for (const int32_t page : {MissionPropertySheet::RosterKit, MissionPropertySheet::PlanMap,
                                       MissionPropertySheet::General})
                s->ShowPage(page);
            // Clicks each (control, entry) pair in turn; clicking the same uniform twice takes it
            // off and puts it back.
            ClickListEntries(s->GetPage(MissionPropertySheet::RosterKit), c.clicks);
            ClickControl(s, 1);
        }});
        Trigger(C::GeneralProperties);
        ASSERT_EQ(sheet.answered, 1);
        qvtest::TempDir dir;
        SaveAs(dir / "m.mis");
        std::string expected = resaved;
        // An empty was means the save must equal the reference. Otherwise the first match of was
        // is replaced by becomes, and no other byte may differ.
        if (*c.was != '\0') {
            const std::size_t at = expected.find(c.was);
            ASSERT_NE(at, std::string::npos) << c.was;
            expected.replace(at, std::strlen(c.was), c.becomes);
        }
        EXPECT_EQ(qvtest::ReadFileBytes(dir / "m.mis"), expected);
    }

    // The Rendering page's OK stores the weather direction as a unit vector, as the game takes
    // it: by hand, (0.25, -1, 0) / sqrt(1.0625). Nothing else of the file changes.
    OpenSampleAgain();
    DialogAnswers<MissionPropertySheet> sheet({[](MissionPropertySheet* s) {
        for (int32_t page = MissionPropertySheet::PageCount - 1; page >= 0; --page)
            s->ShowPage(page);
        ClickControl(s, 1);
    }});
    Trigger(C::GeneralProperties);
    ASSERT_EQ(sheet.answered, 1);
    qvtest::TempDir dir;
    SaveAs(dir / "m.mis");
    const std::string saved = qvtest::ReadFileBytes(dir / "m.mis");
    const std::string heading = "// Rain or Snow direction\n";
    const std::size_t line = saved.find(heading);
    ASSERT_NE(line, std::string::npos);
    const std::size_t begin = line + heading.size(), end = saved.find('\n', begin);
    const std::string weather = saved.substr(begin, end - begin);
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(weather.c_str(), "%f %f %f", &x, &y, &z), 3) << weather;
    // sqrt(1.0625) is about 1.0307764, so x = 0.25 / 1.0307764 = 0.2425356 and y = -1 / 1.0307764
    // = -0.9701425, while z stays 0.
    EXPECT_NEAR(x, 0.2425356f, 2e-6);
    EXPECT_NEAR(y, -0.9701425f, 2e-6);
    EXPECT_EQ(z, 0.0f);
    std::string expected = resaved;
    // The reference holds "0.25 -1 0" under the heading; only that number text is replaced by the
    // saved line.
    const std::size_t was = expected.find(heading + "0.25 -1 0\n");
    ASSERT_NE(was, std::string::npos);
    expected.replace(was + heading.size(), std::strlen("0.25 -1 0"), weather);
    EXPECT_EQ(saved, expected);
}

// Each page's state is recorded at start. Each case opens the sample and selects something on one
// tab, so the plan map shows a path, an object or two lit rooms. It then requires that page to
// differ from its start state, so the equality after Close shows Close put it back.
TEST_F(CommandsTest, ClosePutsEveryPageAndThePlanMapBackAsTheyWereBeforeAnyMission) {
    // The room records the Room page lists are the program's mission editor's.
    auto* roomPage = dynamic_cast<RoomPage*>(world.ui.GetEditorWidget()->GetPage(8));
    ASSERT_NE(roomPage, nullptr);
    // Set before the start states are taken, so the reference and the later states come from the
    // same editor.
    roomPage->SetMissionEditor(&world.editor);
    // The reference: each page as the program starts, before any map or mission.
    std::vector<std::vector<std::string>> atStart;
    for (int32_t tab = 0; tab < EditorWidget::kPageCount; ++tab)
        atStart.push_back(PageState(world.ui.GetEditorWidget()->GetPage(tab)));

    // What the choice on the page shows on the plan map, so that there is something to clear.
    enum Shows { Path, Object, Rooms };
    struct Case {
        const char* page;
        int32_t tab;
        Shows shows;
        std::function<void(EditorPage*)> select;
    };
    const Case cases[] = {
        {"Character", 0, Path,
         [](EditorPage* page) {
             auto* tree = FindControl<QTreeWidget>(page, 1075);
             // A character of the first team.
             tree->setCurrentItem(tree->topLevelItem(1)->child(0)->child(0));
         }},
        {"Vehicle", 1, Path, [](EditorPage* page) { Choose(page, 1083, {0}); }},
        {"Landmark", 2, Path, [](EditorPage* page) { Choose(page, 1101, {0}); }},
        {"Mission Obj", 3, Object, [](EditorPage* page) { Choose(page, 1125, {0}); }},
        {"Touchplate", 4, Object, [](EditorPage* page) { Choose(page, 1160, {0}); }},
        {"Sounds", 5, Object, [](EditorPage* page) { Choose(page, 1360, {0}); }},
        {"Single Plr", 6, Path,
         [](EditorPage* page) {
             Press(page, 1139);
             Choose(page, 1145, {0});
         }},
        {"Multi Plr", 7, Path,
         [](EditorPage* page) {
             Press(page, 1113);
             Choose(page, 1115, {0});
             Press(page, 1117);
         }},
        {"Room", 8, Rooms,
         [](EditorPage* page) {
             Choose(page, RoomPage::kRoomList, {0, 1});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        OpenSample();
        // No room of the mission closed before is still lit.
        EXPECT_EQ(HighlightedRooms(), std::vector<std::string>{});
        auto* planMap = dynamic_cast<MEPlanMapWidget*>(CurrentPlanMap());
        ASSERT_NE(planMap, nullptr);

        world.ui.GetEditorWidget()->GetEditorWindow()->setCurrentIndex(c.tab);
        EditorPage* page = world.ui.GetEditorWidget()->GetPage(c.tab);
        c.select(page);
        switch (c.shows) {
        case Path:
            ASSERT_NE(planMap->GetCurrentPath(), nullptr);
            break;
        case Object:
            ASSERT_NE(planMap->GetSelectedObject(), nullptr);
            break;
        case Rooms:
            ASSERT_EQ(HighlightedRooms().size(), 2u);
            break;
        }
        // Without a visible change, the equality checked after Close would prove nothing.
        ASSERT_NE(PageState(page), atStart[static_cast<std::size_t>(c.tab)]);

        Services().messages.answers.push_back(MessageResult::Ok);
        Trigger(C::Close);
        // Every page, not only the one shown, is as it was at the start.
        for (int32_t tab = 0; tab < EditorWidget::kPageCount; ++tab)
            EXPECT_EQ(PageState(world.ui.GetEditorWidget()->GetPage(tab)),
                      atStart[static_cast<std::size_t>(tab)])
                << "tab " << tab;
        EXPECT_EQ(planMap->GetCurrentPath(), nullptr);
        EXPECT_EQ(planMap->GetSelectedPoint(), nullptr);
        EXPECT_EQ(planMap->GetSelectedObject(), nullptr);
        EXPECT_FALSE(planMap->resetObjectPending);
        EXPECT_EQ(HighlightedRooms(), std::vector<std::string>{});
    }
    // Nor into the next mission.
    OpenSample();
    EXPECT_EQ(HighlightedRooms(), std::vector<std::string>{});
}

// Without a mission, the window closes at once with no box. With one, Cancel keeps the window open
// both from Exit and from the close box, and both questions show the confirm-exit string. OK then
// lets the next close through.
TEST_F(CommandsTest, ExitAndTheCloseBoxAskString18OnlyWithAMissionOpen) {
    world.window.show();
    // No mission: the window closes without a question.
    {
        // A second world of its own, so the first stays open for the mission checks.
        CommandsWorld quiet;
        quiet.window.show();
        quiet.window.close();
        EXPECT_TRUE(quiet.window.IsClosed());
        EXPECT_TRUE(quiet.tree.services.messages.shown.empty());
    }
    OpenSample();
    Services().messages.shown.clear();
    Services().messages.answers.push_back(MessageResult::Cancel);
    world.window.FindAction(C::Exit)->trigger();
    EXPECT_FALSE(world.window.IsClosed());
    Services().messages.answers.push_back(MessageResult::Cancel);
    world.window.close();
    EXPECT_FALSE(world.window.IsClosed());
    EXPECT_TRUE(world.window.isVisible());
    ASSERT_EQ(Services().messages.shown.size(), 2u);
    for (const MessageBoxRequest& asked : Services().messages.shown) {
        EXPECT_EQ(Str(asked.text), resources::FindString(resources::kConfirmExit));
        EXPECT_EQ(Str(asked.text), "Are you sure you want to exit the program without saving?");
        EXPECT_EQ(asked.buttons, MessageButtons::OkCancel);
    }
    Services().messages.answers.push_back(MessageResult::Ok);
    world.window.close();
    EXPECT_TRUE(world.window.IsClosed());
}

// S does nothing without a map. With the sample open, one press goes to 3D and a repeated press is
// ignored. The toolbar then toggles twice, and Close returns to 2D as a fourth toggle: 1 from the
// key, 2 and 3 from the button, 4 from Close.
TEST_F(CommandsTest, STogglesTheViewOnlyWithAMapAndNotOnAutoRepeat) {
    const auto press = [this](bool repeat) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, "s", repeat);
        QApplication::sendEvent(&world.window, &event);
    };
    press(false);
    EXPECT_EQ(world.viewToggles, 0);
    EXPECT_FALSE(world.commands.IsView3D());
    OpenSample();
    press(false);
    EXPECT_EQ(world.viewToggles, 1);
    EXPECT_TRUE(world.commands.IsView3D());
    EXPECT_TRUE(world.Action(C::Toggle3D)->isChecked());
    // In 3D the planes are offered; the rest keep the page's state.
    for (const int32_t id : {40026, 40027, 40028, 40029})
        EXPECT_TRUE(world.Action(id)->isEnabled()) << id;
    press(true);
    EXPECT_EQ(world.viewToggles, 1);
    // The toolbar button does the same; closing the mission returns to 2D.
    Trigger(C::Toggle3D);
    EXPECT_EQ(world.viewToggles, 2);
    EXPECT_FALSE(world.commands.IsView3D());
    Trigger(C::Toggle3D);
    Services().messages.answers.push_back(MessageResult::Ok);
    Trigger(C::Close);
    EXPECT_EQ(world.viewToggles, 4);
    EXPECT_FALSE(world.commands.IsView3D());
    EXPECT_FALSE(world.Action(40026)->isEnabled());
}

// A file holding only a map name does not open and is not listed. The opened sample is listed by
// its full path, and Save As into a folder with a blank adds the copy above it. recent.txt stores
// the count, then each path in quotes, newest first. After Close, the second entry opens the
// sample and moves it to the top.
TEST_F(CommandsTest, RecentMissionsAreFullPathsAddedOnlyAfterASuccessfulOpenOrSave) {
    RecentFiles& recent = world.commands.GetRecentFiles();
    // A file that is not a mission: nothing is listed.
    qvtest::WriteFileBytes(world.tree.Root() / "broken.mis", "\"only a map name\"\n");
    Services().files.answers.push_back((world.tree.Root() / "broken.mis").string().c_str());
    Trigger(C::OpenMission);
    EXPECT_FALSE(world.commands.IsMissionOpen());
    EXPECT_EQ(recent.Count(), 0);

    OpenSample();
    ASSERT_EQ(recent.Count(), 1);
    EXPECT_STREQ(recent.Name(0).Text(), world.SampleMission().string().c_str());
    // Another mission opens only after Close, from the list as from the dialog.
    EXPECT_FALSE(world.Action(RecentFiles::kFirstItemId)->isEnabled());

    // A copy elsewhere, with a blank in its folder's name.
    qvtest::TempDir dir;
    fs::create_directories(dir / "my missions");
    SaveAs(dir / "my missions" / "copy.mis");
    ASSERT_EQ(recent.Count(), 2);
    EXPECT_EQ(fs::path(Str(recent.Name(0))), dir / "my missions" / "copy.mis");
    EXPECT_EQ(qvtest::ReadFileBytes(world.tree.Root() / "recent.txt"),
              "2\n\"" + (dir / "my missions" / "copy.mis").string() + "\"\n\"" +
                  world.SampleMission().string() + "\"\n");

    // The older entry opens the file it names and moves to the top.
    Services().messages.answers.push_back(MessageResult::Ok);
    Trigger(C::Close);
    ASSERT_TRUE(world.Action(RecentFiles::kFirstItemId + 1)->isEnabled());
    world.Action(RecentFiles::kFirstItemId + 1)->trigger();
    EXPECT_TRUE(world.commands.IsMissionOpen());
    EXPECT_EQ(Str(world.editor.mMissionFile), world.SampleMission().string());
    EXPECT_STREQ(recent.Name(0).Text(), world.SampleMission().string().c_str());
    EXPECT_TRUE(world.Action(C::Easy)->isChecked());
}

// With the sample map loaded, New asks for a name, prompting with kNamePrompt, and then shows the
// property sheet. With both answered OK the mission is open but unsaved, so no recent entry or
// file exists and only Save As is offered.
TEST_F(CommandsTest, NewMissionListsNothingUntilItIsSaved) {
    Services().files.answers.push_back((world.Data() / "map" / "sample.map").string().c_str());
    Trigger(C::OpenMap);
    DialogAnswers<NewMissionDialog> name({[](NewMissionDialog* dialog) {
        EXPECT_EQ(EditText(dialog, NewMissionDialog::kNameId), NewMissionDialog::kNamePrompt);
        TypeInto(dialog, NewMissionDialog::kNameId, "M42: Quay");
        ClickControl(dialog, 1);
    }});
    DialogAnswers<MissionPropertySheet> sheet({[](MissionPropertySheet* s) { ClickControl(s, 1); }});
    Trigger(C::NewMission);
    EXPECT_EQ(name.answered, 1);
    EXPECT_EQ(sheet.answered, 1);
    EXPECT_TRUE(world.commands.IsMissionOpen());
    EXPECT_EQ(Str(world.editor.mMissionName), "M42: Quay");
    EXPECT_EQ(world.commands.GetRecentFiles().Count(), 0);
    EXPECT_TRUE(world.Action(C::SaveAs)->isEnabled());
    EXPECT_FALSE(world.Action(C::Save)->isEnabled());
    EXPECT_FALSE(fs::exists(world.tree.Root() / "recent.txt"));
}

// Medium moves the pages to the medium body, and OK on an unchanged sheet keeps Medium. Unchecking
// the General page's box turns difficulty settings off, returns to Easy, and greys and unchecks
// the three items.
TEST_F(CommandsTest, UncheckingDifficultySettingsSwitchesThePagesToEasyAndGreysTheMenu) {
    OpenSample();
    Trigger(C::Medium);
    EXPECT_EQ(world.editor.GetCurrentDifficulty(), MissionEditor::Medium);
    EXPECT_TRUE(world.Action(C::Medium)->isChecked());
    EXPECT_FALSE(world.Action(C::Easy)->isChecked());
    MissionDetails* medium = world.editor.GetMissionDetails(MissionEditor::Medium);
    EXPECT_EQ(world.ui.GetEditorWidget()->GetMissionDetails(), medium);
    // The sheet with the box left as it is keeps Medium checked.
    {
        DialogAnswers<MissionPropertySheet> ok({[](MissionPropertySheet* s) { ClickControl(s, 1); }});
        Trigger(C::GeneralProperties);
        EXPECT_TRUE(world.Action(C::Medium)->isChecked());
    }
    DialogAnswers<MissionPropertySheet> uncheck({[](MissionPropertySheet* s) {
        ClickControl(s->GetPage(MissionPropertySheet::General), 1012);
        ClickControl(s, 1);
    }});
    Trigger(C::GeneralProperties);
    EXPECT_EQ(uncheck.answered, 1);
    EXPECT_FALSE(world.editor.mDifficultySettingsExist);
    EXPECT_EQ(world.editor.GetCurrentDifficulty(), MissionEditor::Easy);
    EXPECT_EQ(world.ui.GetEditorWidget()->GetMissionDetails(),
              world.editor.GetMissionDetails(MissionEditor::Easy));
    for (const int32_t id : {C::Easy, C::Medium, C::Hard}) {
        EXPECT_FALSE(world.Action(id)->isEnabled()) << id;
        EXPECT_FALSE(world.Action(id)->isChecked()) << id;
    }
}

// What the plan map draws of the mission: the markers on its planning levels that are not
// hidden, counted by model file and ground place.
std::map<std::tuple<std::string, int, int>, int> ShownMarkers(const MEPlanMapWidget& map) {
    std::map<std::tuple<std::string, int, int>, int> shown;
    for (const auto& planning : map.GetPlanningLevels())
        for (const MEPlanMapModel* model : planning->GetModels())
            if (!model->mHidden)
                ++shown[{Str(model->mModelName), static_cast<int>(std::lround(model->mPosition.x)),
                         static_cast<int>(std::lround(model->mPosition.z))}];
    return shown;
}

// For each row the difficulty is chosen and the shown markers are counted at the listed places.
// Each count in the map must be 1, so a marker the difficulties share is drawn once.
TEST_F(CommandsTest, TheDifficultyMenuShowsOnThePlanMapOnlyTheChosenDifficultysMarkers) {
    // The sample mission's bodies differ: only Easy has the 16 spawn points along z 360, the
    // two base-pair boxes centred at (50, 345) and (1050, 50) and Red Cell's "Late Plan"
    // waypoint at (1150, 50); Hard lacks the stairs landmark at (1100, 350); all three have the
    // front-door landmark at (390, 200).
    struct Row {
        int32_t command;
        int spawnPoints, basePairBoxes, latePlan, stairsLandmark, doorLandmark;
    };
    const Row rows[] = {
        {C::Easy, 16, 2, 1, 1, 1},  // the difficulty the mission opens on
        {C::Medium, 0, 0, 0, 1, 1}, // Easy's own markers go
        {C::Hard, 0, 0, 0, 0, 1},   // and Medium's
        {C::Medium, 0, 0, 0, 1, 1}, // Medium's come back
        {C::Easy, 16, 2, 1, 1, 1},  // and Easy's
    };
    OpenSample();
    const MEPlanMapWidget* map = world.loader.GetWidget();
    ASSERT_NE(map, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(world.Action(row.command)->text().toStdString());
        Trigger(row.command);
        const auto shown = ShownMarkers(*map);
        const auto at = [&shown](const char* model, int x, int z) {
            const auto found = shown.find({model, x, z});
            return found != shown.end() ? found->second : 0;
        };
        int spawnPoints = 0;
        // The 16 spawn points sit at x = 40 + 60 * i, from 40 to 940, all at z 360.
        for (int i = 0; i < 16; ++i)
            spawnPoints += at("pm_lter.qob", 40 + 60 * i, 360);
        EXPECT_EQ(spawnPoints, row.spawnPoints);
        EXPECT_EQ(at("zone.dob", 50, 345) + at("zone.dob", 1050, 50), row.basePairBoxes);
        EXPECT_EQ(at("gold_wp.qob", 1150, 50), row.latePlan);
        EXPECT_EQ(at("pm_lm.qob", 1100, 350), row.stairsLandmark);
        EXPECT_EQ(at("pm_lm.qob", 390, 200), row.doorLandmark);
        // Markers the difficulties share show once, never once for each difficulty.
        for (const auto& [marker, count] : shown)
            EXPECT_EQ(count, 1) << std::get<0>(marker) << " at " << std::get<1>(marker) << ", "
                                << std::get<2>(marker);
    }
}

// On the roster page the test selects uniforms at rows 1 and 5 and three named entries, confirms,
// saves and closes, and Close empties the operatives to add. Reopening the saved file gives
// filtered kits 1, 5 and 11, and the page shows the chosen entries selected again.
TEST_F(CommandsTest, RosterKitSelectionsSurviveSaveReadAndReopen) {
    OpenSample();
    {
        DialogAnswers<MissionPropertySheet> choose({[](MissionPropertySheet* s) {
            s->ShowPage(MissionPropertySheet::RosterKit);
            QWidget* page = s->GetPage(MissionPropertySheet::RosterKit);
            auto* uniforms = FindControl<QListWidget>(page, 1027);
            uniforms->clearSelection();
            uniforms->item(1)->setSelected(true);
            uniforms->item(5)->setSelected(true);
            for (const auto& [id, text] :
                 {std::pair{1028, "Ortiz, Ana"}, {1028, "van Dam, Dirk"}, {1029, "Ghost"}}) {
                auto* list = FindControl<QListWidget>(page, id);
                const auto found = list->findItems(text, Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1);
                found.front()->setSelected(true);
            }
            ClickControl(s, 1);
        }});
        Trigger(C::GeneralProperties);
        ASSERT_EQ(choose.answered, 1);
    }
    // The General page's OK left each difficulty's own flags: nothing to report.
    DialogAnswers<ErrorListDialog> noErrors({});
    qvtest::TempDir dir;
    SaveAs(dir / "roster.mis");
    EXPECT_EQ(noErrors.unexpected, 0);
    Services().messages.answers.push_back(MessageResult::Ok);
    Trigger(C::Close);
    EXPECT_TRUE(world.editor.mOperativesToAdd.empty());
    Services().files.answers.push_back((dir / "roster.mis").string().c_str());
    Trigger(C::OpenMission);
    // Kit 11, past the six uniforms, stays filtered.
    EXPECT_EQ(world.editor.mFilteredKits, (std::vector<int32_t>{1, 5, 11}));
    // One list of selected texts per roster list read below: 1027, 1028 and 1029.
    std::vector<std::string> shown[3];
    DialogAnswers<MissionPropertySheet> look({[&shown](MissionPropertySheet* s) {
        s->ShowPage(MissionPropertySheet::RosterKit);
        QWidget* page = s->GetPage(MissionPropertySheet::RosterKit);
        shown[0] = ListTexts(page, 1027, true);
        shown[1] = ListTexts(page, 1028, true);
        shown[2] = ListTexts(page, 1029, true);
        ClickControl(s, 2);
    }});
    Trigger(C::GeneralProperties);
    EXPECT_EQ(shown[0], (std::vector<std::string>{"Urban Camouflage", "UNIFORM_NIGHT_OPS"}));
    EXPECT_EQ(shown[1], (std::vector<std::string>{"Ortiz, Ana", "van Dam, Dirk"}));
    EXPECT_EQ(shown[2], std::vector<std::string>{"Ghost"});
}

} // namespace commands_test
