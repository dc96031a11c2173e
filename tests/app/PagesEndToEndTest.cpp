// The real program on an X server, driven as a user drives it: the sample map from the command
// line, File > New Mission, one element of every kind the Editor Window's pages make (the Plan
// Window clicked where floor points of the loaded level show), File > Save As through the file
// chooser, File > Exit; then the saved mission read back by the mission model over the same level
// and validated.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "app/Program.h"
#include "editor/CharacterPage.h"
#include "editor/CharacterPageDialogs.h"
#include "editor/DescriptionDialog.h"
#include "editor/DialogUtilities.h"
#include "editor/EditorWidget.h"
#include "editor/LandmarkPage.h"
#include "editor/MainWindow.h"
#include "editor/MainWindowCommands.h"
#include "editor/MissionDialogs.h"
#include "editor/MissionObjectivePage.h"
#include "editor/MissionPropertySheet.h"
#include "editor/MultiPlayerPage.h"
#include "editor/ObjectiveDependantsDialog.h"
#include "editor/RoomPage.h"
#include "editor/SinglePlayerPage.h"
#include "editor/SoundEmitterPage.h"
#include "editor/SoundPropertiesDialog.h"
#include "editor/TouchplatePage.h"
#include "editor/TriggerSelectionsDialog.h"
#include "editor/VehicleDialogs.h"
#include "editor/VehiclePage.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapLevelSet.h"
#include "editor/planmap/PlanMapLoader.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimRoom.h"
#include "foundation/DataFile.h"
#include "foundation/LanguageList.h"
#include "foundation/PathTable.h"
#include "mission/MECharacterData.h"
#include "mission/MEPlan.h"
#include "mission/MEPlanSteps.h"
#include "mission/MissionDetails.h"
#include "mission/MissionEditor.h"
#include "tests/app/RunningProgram.h"
#include "tests/app/UserSession.h"
#include "tests/editor/support/SampleTree.h"
#include "tests/mission/RecordingEditorUI.h"
#include "tests/mission/SampleMissionExpect.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VectorNear.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::UserSession;

namespace {

// Typed into the New Mission dialog, then checked against the running editor's mMissionName and
// again against the name read back from the saved file, so it marks the round trip from dialog to
// disk.
constexpr const char* kMissionName = "M07: Pages End To End";
// Base name of both saved missions: the first is saved/pages_e2e.mis, and the single-player save
// adds "_single" to give saved/pages_e2e_single.mis.
constexpr const char* kSavedName = "pages_e2e";

// The running program as the user sees it: the main window, the Plan Window and the plan map of
// the loaded level, the Editor Window's pages.
struct Screen {
    // Null until the first step finds the running Editor Widget once the window is exposed. Every
    // helper below dereferences it, so none of them may run before that step.
    EditorWidget* widgets = nullptr;
    // The plan map of the level loaded from the command line. Spot and ExpectInRoom read its
    // current level, and OnPlan reads its view's projection.
    MEPlanMapWidget* map = nullptr;

    // Asks the running editor for its current details on every call rather than keeping a pointer,
    // so after File > New Mission or File > Open Mission it sees the mission now open.
    MissionDetails& Details() const {
        MissionDetails* details = e2e::RunningMissionEditor()->GetCurrentMissionDetails();
        EXPECT_NE(details, nullptr);
        return *details;
    }
    // Brings the main window forward, switches the Editor Window to the tab, then casts what that
    // tab holds. A tab holding another kind of page gives null, and every caller asserts on that
    // before going on.
    template <class Page>
    Page* ShowPage(UserSession& user, int32_t tab) const {
        user.ActivateMainWindow();
        user.ShowTab(widgets->GetEditorWindow(), tab);
        auto* page = dynamic_cast<Page*>(widgets->GetPage(tab));
        EXPECT_NE(page, nullptr) << "tab " << tab;
        return page;
    }

    // A floor point of the named room on the level the plan map shows, at the fractions of the
    // room's box across x and z: found from the loaded level, so the room's size and place are
    // the level's own.
    Vector3 Spot(const char* roomName, float fx, float fz) const {
        // Only the level the plan map is showing is searched, so a room on any other level falls
        // through to the failure at the end.
        const PlanMapLevel* level = map->GetLevelSet().GetCurrent();
        EXPECT_NE(level, nullptr);
        if (level == nullptr)
            return {};
        // The first non-null room whose name equals roomName is used; rooms with other names are
        // skipped.
        for (SimRoom* room : level->mRooms) {
            if (room == nullptr || room->GetName() != roomName)
                continue;
            const BoundingBox& box = room->mBounds;
            // Each coordinate is interpolated across the room's box. For x from 100 to 300 with fx
            // 0.15, x = 100 + 0.15 × 200 = 130. The point sits 50 above the level's height, so the
            // floor search below starts over the floor.
            const Vector3 above(box.min.x + fx * (box.max.x - box.min.x), level->mHeight + 50.0f,
                                box.min.z + fz * (box.max.z - box.min.z));
            Vector3 floor;
            SimLevel* found = nullptr;
            // Finds the floor beneath the probe on this level's number. Only a hit that also names
            // a level gives the point used for clicking and placement.
            if (room->FindLevelAt(above, level->mLevelNumber, floor, found) && found != nullptr)
                return floor;
            // The probe point is returned after the failure is recorded, so the step goes on
            // clicking and later expectations still run.
            ADD_FAILURE() << "no floor in room " << roomName << " at " << fx << ", " << fz;
            return above;
        }
        ADD_FAILURE() << "room " << roomName << " is not on the shown level";
        return {};
    }

    // The point lies over the named room's floor plan.
    void ExpectInRoom(const char* roomName, const Vector3& point) const {
        // The level is asserted here because, unlike Spot, nothing useful can be checked without
        // it.
        const PlanMapLevel* level = map->GetLevelSet().GetCurrent();
        ASSERT_NE(level, nullptr);
        for (SimRoom* room : level->mRooms) {
            if (room == nullptr || room->GetName() != roomName)
                continue;
            // Only x and z are compared, with the box edges included; y is ignored, so a point on
            // any floor height over the room's plan passes.
            const BoundingBox& box = room->mBounds;
            EXPECT_TRUE(point.x >= box.min.x && point.x <= box.max.x && point.z >= box.min.z &&
                        point.z <= box.max.z)
                << "(" << point.x << ", " << point.y << ", " << point.z << ") is not in room " << roomName;
            return;
        }
        ADD_FAILURE() << "room " << roomName << " is not on the shown level";
    }

    // Where the floor point shows in the Plan Window.
    QPoint OnPlan(const Vector3& point) const {
        // WorldToScreen fills x and y in Plan Window pixels, and its false result is recorded as a
        // failure.
        float x = 0.0f;
        float y = 0.0f;
        EXPECT_TRUE(map->GetView().WorldToScreen(point, x, y));
        // Each coordinate is rounded to the nearest pixel, so 130.6 becomes 131 and 130.4 becomes
        // 130.
        const QPoint at(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        // A point that projects outside the widget would click nothing on the plan, so it is
        // caught here rather than by a count check later.
        EXPECT_TRUE(widgets->GetPlanWindow()->rect().contains(at))
            << "(" << point.x << ", " << point.y << ", " << point.z << ") shows outside the Plan Window";
        return at;
    }
    // The Plan Window takes the keyboard focus: the first click on it only does that.
    void FocusPlan(UserSession& user) const {
        user.ActivateMainWindow();
        PlanWindow* plan = widgets->GetPlanWindow();
        // The focusing click goes to (1, 1) and only when focus is missing. Without it, the first
        // placing click of a step would only take focus and place nothing.
        if (!plan->hasFocus())
            QTest::mouseClick(plan, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        EXPECT_TRUE(plan->hasFocus());
    }
    void ClickPlan(UserSession& user, const Vector3& point) const {
        // Focus comes first, so the click at the point's pixel is the one that acts on the plan.
        FocusPlan(user);
        QTest::mouseClick(widgets->GetPlanWindow(), Qt::LeftButton, Qt::NoModifier, OnPlan(point));
    }
    // A zone box dragged from one floor corner to the other.
    void DragPlan(UserSession& user, const Vector3& from, const Vector3& to) const {
        // Press at the first corner, a move to the midpoint, a move to the end, then release at
        // the end. From (100, 200) to (140, 260) the middle move goes to (120, 230), so there is
        // an intermediate motion event between press and release.
        FocusPlan(user);
        PlanWindow* plan = widgets->GetPlanWindow();
        QTest::mousePress(plan, Qt::LeftButton, Qt::NoModifier, OnPlan(from));
        const QPoint end = OnPlan(to);
        QTest::mouseMove(plan, (OnPlan(from) + end) / 2);
        QTest::mouseMove(plan, end);
        QTest::mouseRelease(plan, Qt::LeftButton, Qt::NoModifier, end);
    }
    // A click that places the new object: a click where the ray meets a placed thing rather than
    // the floor places nothing, and the user clicks again a little further on.
    void PlaceOnPlan(UserSession& user, const char* room,
                     std::initializer_list<std::pair<float, float>> spots) const {
        // Spots are tried in order. After each click, resetObjectPending still set means the
        // object is still waiting to be placed; once it clears, the loop stops and the later spots
        // are never clicked.
        for (const auto& [fx, fz] : spots) {
            ClickPlan(user, Spot(room, fx, fz));
            if (!map->resetObjectPending)
                return;
        }
        // Reached only when every spot in the list left the object waiting.
        ADD_FAILURE() << "no click placed the object in room " << room;
    }
};

template <class Control = QWidget>
Control* On(const QWidget* parent, int32_t id) {
    // A null parent skips the search, so a failed lookup of the parent shows up as this control's
    // failure rather than a crash.
    Control* control = parent != nullptr ? FindControl<Control>(parent, id) : nullptr;
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// A dialog's OK: the control "c1", or the OK of its button box.
QAbstractButton* OkOf(const QWidget* dialog) {
    // The control with id 1 wins if the dialog has one. Otherwise the first button box that offers
    // an Ok button is used.
    if (auto* ok = FindControl<QAbstractButton>(dialog, 1))
        return ok;
    for (const QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
            return ok;
    ADD_FAILURE() << "the dialog has no OK";
    return nullptr;
}

// Control and list texts here are compared as Latin-1 QStrings built from the test's plain char
// literals.
QString Latin(const char* text) {
    return QString::fromLatin1(text);
}

// The file chooser, as a user fills it: the whole path pasted into its name field, then its
// accept button.
void FillFileChooser(UserSession& user, QWidget* window, const fs::path& path) {
    // The window is asserted to be a QFileDialog because the object names looked up below belong
    // to the toolkit's own widget-based chooser, which the generic platform theme set in the test
    // selects.
    auto* chooser = qobject_cast<QFileDialog*>(window);
    ASSERT_NE(chooser, nullptr);
    auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // Pasted whole: typed a letter at a time, the chooser's completion would select each folder
    // of the path on the way in its list, and those would be the chosen files.
    user.PasteInto(name, QString::fromStdString(path.string()));
    // A chooser already in the file's folder selects the file in its list and shows its name only.
    const QString shown = name->text();
    // Either form of the text is accepted, because a chooser opened in the file's own folder
    // rewrites the pasted path down to the bare file name.
    ASSERT_TRUE(shown == QString::fromStdString(path.string()) ||
                shown == QString::fromStdString(path.filename().string()))
        << shown.toStdString();
    auto* buttons = chooser->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    // The accept button is Save in a save chooser and Open otherwise, so one helper serves File >
    // Save As, File > Open Mission and every Browse.
    QPushButton* accept = buttons->button(
        chooser->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open);
    user.Click(accept);
}

// Used as the recognising predicate for every file chooser answer.
bool IsFileChooser(QWidget* window) {
    return qobject_cast<QFileDialog*>(window) != nullptr;
}

// A message box with that text, answered with the button.
void AnswerMessage(UserSession& user, const std::string& text, QMessageBox::StandardButton button) {
    // As everywhere in this test, the answer is set up before the click or menu item that opens
    // the window.
    user.Answer(
        "message box \"" + text + "\"",
        [](QWidget* window) { return qobject_cast<QMessageBox*>(window) != nullptr; },
        [&user, text, button](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            // The box's text must match exactly; a different message box is still clicked, but it
            // leaves a failure.
            EXPECT_EQ(box->text().toStdString(), text);
            user.Click(box->button(button));
        });
}

// The file chooser that the next Browse opens, answered with that file.
void AnswerFileChooser(UserSession& user, const std::string& what, const fs::path& path) {
    // path is copied into the handler for the same reason as in AnswerMessage.
    user.Answer(what, IsFileChooser, [&user, path](QWidget* w) { FillFileChooser(user, w, path); });
}

// The General Properties sheet: the steps given, then OK.
void AnswerGeneralProperties(UserSession& user, std::function<void(MissionPropertySheet*)> steps) {
    // steps is copied into the handler, and it runs before OK so that the sheet's changes are in
    // place when OK applies them.
    user.Answer(
        "General Properties", [](QWidget* w) { return dynamic_cast<MissionPropertySheet*>(w) != nullptr; },
        [&user, steps](QWidget* w) {
            steps(dynamic_cast<MissionPropertySheet*>(w));
            user.Click(OkOf(w));
        });
}

// File > Close of a mission changed since it was saved, then File > Open Mission of the file.
void CloseAndOpen(UserSession& user, const fs::path& mission) {
    // The confirmation is answered before Close is chosen, and the chooser before Open Mission,
    // matching the order in which the two windows appear.
    AnswerMessage(user, "Are you sure you want to close this Mission without saving?", QMessageBox::Ok);
    user.ChooseMenuItem(MainWindowCommands::Close);
    AnswerFileChooser(user, "the file chooser", mission);
    user.ChooseMenuItem(MainWindowCommands::OpenMission);
}

// A dialog that asks for a name: the name typed, then OK.
void AnswerName(UserSession& user, const std::string& what, int32_t templateId, int32_t editId,
                const char* name) {
    // The template and edit ids are captured by value because the handler runs after this function
    // returns.
    user.Answer(
        what, [templateId](QWidget* w) { return e2e::IsDialog(w, templateId); },
        [&user, editId, name](QWidget* w) {
            // The name goes into the control with editId inside the recognised dialog, not into
            // any edit of the main window.
            user.TypeInto(On<QLineEdit>(w, editId), Latin(name));
            user.Click(OkOf(w));
        });
}

// A dialog of selection lists: the entry with that text chosen in the first list that holds it,
// then OK.
void AnswerListChoice(UserSession& user, const std::string& what, int32_t templateId, const char* entry) {
    user.Answer(
        what, [templateId](QWidget* w) { return e2e::IsDialog(w, templateId); },
        [&user, entry](QWidget* w) {
            // Only the first list holding an exact match is used; a later list with the same entry
            // is never touched.
            QListWidget* holder = nullptr;
            for (QListWidget* list : w->findChildren<QListWidget*>())
                if (holder == nullptr && !list->findItems(Latin(entry), Qt::MatchExactly).isEmpty())
                    holder = list;
            // Fails the handler when no list has the entry, so OK is never clicked on a dialog
            // left without a choice.
            ASSERT_NE(holder, nullptr) << entry << " is in no list";
            user.SelectInList(holder, Latin(entry));
            user.Click(OkOf(w));
        });
}

// Searches only the direct children by the text of column 0; a null parent or a missing child
// records a failure and gives null.
QTreeWidgetItem* Child(QTreeWidgetItem* parent, const char* text) {
    for (int i = 0; parent != nullptr && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == Latin(text))
            return parent->child(i);
    ADD_FAILURE() << text << " is not in the tree";
    return nullptr;
}

// Only top-level items are searched, by exact text of column 0.
QTreeWidgetItem* Root(const QTreeWidget* tree, const char* text) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == Latin(text))
            return tree->topLevelItem(i);
    ADD_FAILURE() << text << " is not a root of the tree";
    return nullptr;
}

// A new team under the root and a new member of it, each named through its dialog; the team's item.
QTreeWidgetItem* NewTeamWithMember(UserSession& user, const QWidget* page, QTreeWidget* tree,
                                   QTreeWidgetItem* root, const char* team, const char* member) {
    // The same page control opens the New Team dialog while a root is selected and the New
    // Character dialog while a team is selected, so each selection must come before its click.
    user.SelectInTree(tree, root);
    AnswerName(user, "New Team", 168, 1347, team);
    user.Click(On<QAbstractButton>(page, 1029));
    QTreeWidgetItem* item = Child(root, team);
    user.SelectInTree(tree, item);
    AnswerName(user, "New Character", 113, 1059, member);
    user.Click(On<QAbstractButton>(page, 1029));
    return item;
}

// Null entries are skipped and the first team with that name is returned; null means no such team.
const METeamMissionData* FindTeam(const MissionDetails& details, const char* name) {
    for (const auto& team : details.mTeams)
        if (team != nullptr && team->mName == name)
            return team.get();
    return nullptr;
}

// Same search over the characters: first match by name, null if none.
const MECharacterData* FindCharacter(const MissionDetails& details, const char* name) {
    for (const auto& character : details.mCharacters)
        if (character != nullptr && character->mName == name)
            return character.get();
    return nullptr;
}

// A String with no text becomes an empty std::string, so a list can be compared whole with a
// vector of literals.
std::vector<std::string> Texts(const GrowArray<String>& names) {
    std::vector<std::string> texts;
    for (const String& name : names)
        texts.emplace_back(name.Text() != nullptr ? name.Text() : "");
    return texts;
}

// The waypoints the user clicked, without the route points the path finder laid between them.
std::size_t ShownPoints(const MEPlanMapPath& path) {
    // Two clicked waypoints with three hidden route points between them make a path of five
    // points, of which this counts 2.
    std::size_t shown = 0;
    for (const MEPlanMapPoint* point : path)
        shown += point->mKeepHidden ? 0 : 1;
    return shown;
}

// The lines of the validation, as the "Error Messages" dialog would list them.
std::vector<std::string> ValidationLines(MissionEditor& editor, missiontest::RecordingEditorUI& ui) {
    // Cleared first so that only this validation's dialogs are seen. The first dialog's lines are
    // returned, and no dialog at all gives an empty list, which is what a valid mission yields.
    ui.errorDialogs.clear();
    editor.ValidateMission();
    return ui.errorDialogs.empty() ? std::vector<std::string>{} : ui.errorDialogs.front();
}

} // namespace

// Each step below leans on earlier ones: the vehicle's passenger, the touchplate's triggers and
// the objective's dependant name things made before them, so the steps cannot be reordered freely.
TEST(PagesEndToEnd, ANewMissionWithEveryKindOfElementMadeFromThePagesIsSavedAndReadBackValid) {
    // A copy of the sample tree as the installation, in the current directory.
    const qvtest::SampleTreeCopy dir;
    // The registry file lives inside the copy, so the program's settings for this run stay with
    // it.
    qvtest::ScopedRegistryFile registry(dir.Root() / "registry.reg");
    // The copy is made the current directory, so relative paths the program resolves land inside
    // it.
    ScopedCurrentDirectory current(dir.Root());
    const fs::path saved = dir.Root() / "saved" / (std::string(kSavedName) + ".mis");
    const fs::path savedSingle = dir.Root() / "saved" / (std::string(kSavedName) + "_single.mis");
    const fs::path sample = dir.Data() / "mission" / "sample_mission.mis";
    const fs::path resaved = dir.Root() / "saved" / "sample_resaved.mis";
    // The saved folder must exist before the chooser is asked to save into it.
    fs::create_directories(saved.parent_path());
    // The touchplate's text, as a designer writes it beside the mission.
    fs::create_directories(dir.Root() / "data" / "text" / "mission");
    // The touchplate step browses for this file, and the read-back expects its bare name as the
    // plate's text file.
    qvtest::WriteFileBytes(dir.Root() / "data" / "text" / "mission" / "plate_note.txt", "Step lightly.\n");

    // The real X server's platform, never the offscreen one; the toolkit's own file chooser, as
    // on a desktop without a platform theme.
    qputenv("QT_QPA_PLATFORMTHEME", "generic");
    // argc counts three arguments; argv also ends in a null pointer, as the toolkit expects.
    int argc = 3;
    char programName[] = "pages_e2e";
    char platformOption[] = "-platform";
    char platform[] = "xcb";
    char* argv[] = {programName, platformOption, platform, nullptr};
    QApplication application(argc, argv);
    // Stops at once if another platform was taken, because every later click depends on real
    // windows.
    ASSERT_EQ(QApplication::platformName(), "xcb");

    // The fourth argument names the map the program loads at start; the read-back expects
    // "sample.map" as the mission's map file.
    const char* arguments[] = {"qveditor", "map", "", "sample.map"};
    const String commandLine = JoinCommandLine(4, arguments);
    // Made inside the callback but held out here, so the test can ask after the program exits
    // whether the session finished or was abandoned.
    std::unique_ptr<UserSession> session;
    Screen screen;
    // Where the program put what the user placed, by element.
    std::map<std::string, Vector3> placed;
    // The callback gets the main window once it exists, and code is the program's exit status.
    const int code = RunProgram(commandLine.Text(), [&](MainWindow& window, const PathTable&) {
        session = std::make_unique<UserSession>(window, 90s);
        UserSession& user = *session;

        // Every step is declared with Then before Start, which comes last in the callback.
        user.Then("the window stands over the loaded level", [&] {
            // Waits up to 10000 ms for the main window to be exposed before any click is sent.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
            user.ActivateMainWindow();
            screen.widgets = e2e::RunningEditorWidget();
            ASSERT_NE(screen.widgets, nullptr);
            screen.map = screen.widgets->GetPlanMapWidget();
            // A null map widget here means the map named on the command line is not loaded, and
            // nothing on the plan could be clicked.
            ASSERT_NE(screen.map, nullptr) << "the sample map of the command line is not loaded";
        });

        user.Then("File > New Mission", [&] {
            // File > New Mission shows the New Mission dialog and then the General Properties
            // sheet, so both answers are set up before the menu item.
            user.Answer(
                "New Mission", [](QWidget* w) { return e2e::IsDialog(w, NewMissionDialog::kTemplateId); },
                [&](QWidget* w) {
                    user.TypeInto(On<QLineEdit>(w, NewMissionDialog::kNameId), Latin(kMissionName));
                    user.Click(OkOf(w));
                });
            // An adversarial mission, so that its spawn points and base pairs are kept, with the
            // first uniform filtered.
            AnswerGeneralProperties(user, [&](MissionPropertySheet* sheet) {
                // The click on control 1013 of the General page is checked below as mAdversarial
                // becoming true.
                user.Click(On<QAbstractButton>(sheet->GetPage(MissionPropertySheet::General), 1013));
                user.ShowTab(sheet->findChild<QTabWidget*>(), MissionPropertySheet::RosterKit);
                auto* uniforms = On<QListWidget>(sheet->GetPage(MissionPropertySheet::RosterKit), 1027);
                ASSERT_GT(uniforms->count(), 0) << "the sample tree's uniform list is empty";
                // Selects the first uniform; the read-back expects mFilteredKits to hold index 0.
                user.SelectInList(uniforms, uniforms->item(0)->text());
            });
            // One menu item drives both answered dialogs in turn.
            user.ChooseMenuItem(MainWindowCommands::NewMission);
            ASSERT_NE(e2e::RunningMissionEditor()->GetCurrentMissionDetails(), nullptr);
            EXPECT_EQ(e2e::RunningMissionEditor()->mMissionName, kMissionName);
            EXPECT_TRUE(screen.Details().mAdversarial);
        });

        user.Then("Character: a terrorist team, a member with a kit of its own, a start and a patrol", [&] {
            // Tab 0 must hold a CharacterPage, and every step after asserts its own page in the
            // same way.
            auto* page = screen.ShowPage<CharacterPage>(user, 0);
            ASSERT_NE(page, nullptr);
            auto* tree = On<QTreeWidget>(page, 1075);
            QTreeWidgetItem* terrorists = Root(tree, CharacterPage::kTerroristRoot);
            // Leaves team Alpha under the terrorist root with one member, Tango1, which the
            // vehicle and touchplate steps use later.
            QTreeWidgetItem* alpha = NewTeamWithMember(user, page, tree, terrorists, "Alpha", "Tango1");
            user.SelectInTree(tree, Child(alpha, "Tango1"));
            user.Answer(
                "General Character Properties",
                [](QWidget* w) { return e2e::IsDialog(w, CharacterPropertiesDialog::kTemplate); },
                [&](QWidget* w) {
                    // The kit chooser is answered inside the properties dialog's handler because
                    // it opens only from that dialog's Browse.
                    AnswerFileChooser(user, "the kit chooser",
                                      dir.Root() / "data" / "kit" / "M2KST1_RFL2.kit");
                    user.Click(On<QAbstractButton>(w, 1041));
                    // The full path was chosen, but the field shows only the file name, which is
                    // also what the read-back expects.
                    EXPECT_EQ(On<QLineEdit>(w, 1039)->text(), QStringLiteral("M2KST1_RFL2.kit"));
                    user.Click(OkOf(w));
                });
            // The click on control 1034 opens the properties dialog that the answer above waits
            // for.
            user.Click(On<QAbstractButton>(page, 1034));

            // The team's start, then its default plan's patrol path with two waypoints.
            user.SelectInTree(tree, alpha);
            auto* plans = On<QComboBox>(page, 1043);
            // Options are chosen by their displayed texts; the checks below read the start from
            // GetPlan(0) and the patrol from GetPlan(1).
            user.ChooseInCombo(plans, plans->itemText(CharacterPage::StartLocations));
            screen.ClickPlan(user, screen.Spot("1", 0.15f, 0.6f));
            user.ChooseInCombo(plans, plans->itemText(CharacterPage::DefaultPlan));
            // The step type is chosen before control 1038 opens the dialog, and the step's
            // waypoints come from the two clicks after it.
            AnswerListChoice(user, "New Plan Step", 115, "Patrol Path");
            user.Click(On<QAbstractButton>(page, 1038));
            screen.ClickPlan(user, screen.Spot("1", 0.5f, 0.85f));
            screen.ClickPlan(user, screen.Spot("1", 0.85f, 0.5f));

            const METeamMissionData* team = FindTeam(screen.Details(), "Alpha");
            ASSERT_NE(team, nullptr);
            ASSERT_EQ(team->GetPlan(0)->mStartLocations.size(), 1u);
            // The position is read from the model, so the read-back compares against what the
            // editor stored, not the clicked point.
            placed["Alpha's start"] = team->GetPlan(0)->mStartLocations[0]->mPosition;
            screen.ExpectInRoom("1", placed["Alpha's start"]);
            ASSERT_EQ(team->GetPlan(1)->mSteps.size(), 1u);
            // Only the two clicked waypoints count; route points filled in between are hidden and
            // left out.
            EXPECT_EQ(ShownPoints(static_cast<MEPatrolPathPlanStep&>(*team->GetPlan(1)->mSteps[0]).mPoints),
                      2u);
        });

        user.Then("Character: a hostage team with a hostage and a start", [&] {
            auto* page = screen.ShowPage<CharacterPage>(user, 0);
            ASSERT_NE(page, nullptr);
            auto* tree = On<QTreeWidget>(page, 1075);
            QTreeWidgetItem* hostages = Root(tree, CharacterPage::kHostageRoot);
            // Same team-and-member flow as Alpha, under the hostage root.
            QTreeWidgetItem* civilians = NewTeamWithMember(user, page, tree, hostages, "Civilians", "Hank");
            user.SelectInTree(tree, civilians);
            auto* plans = On<QComboBox>(page, 1043);
            user.ChooseInCombo(plans, plans->itemText(CharacterPage::StartLocations));
            // One click makes the hostage team's single start location in room "2".
            screen.ClickPlan(user, screen.Spot("2", 0.4f, 0.85f));
            const METeamMissionData* team = FindTeam(screen.Details(), "Civilians");
            ASSERT_NE(team, nullptr);
            EXPECT_EQ(team->GetPlan(0)->mStartLocations.size(), 1u);
        });

        user.Then("Vehicle: a truck on a patrol path with a passenger", [&] {
            auto* page = screen.ShowPage<VehiclePage>(user, 1);
            ASSERT_NE(page, nullptr);
            // The name dialog is answered before kNew opens it, naming the vehicle Truck.
            AnswerName(user, "New Vehicle", NewVehicleDialog::kTemplate, NewVehicleDialog::kName, "Truck");
            user.Click(On<QAbstractButton>(page, VehiclePage::kNew));
            // Patrol Path is chosen in the step type combo; the two clicks after kAddStep give its
            // two waypoints.
            user.Answer(
                "the vehicle's New Plan Step",
                [](QWidget* w) { return e2e::IsDialog(w, NewVehiclePlanStepDialog::kTemplate); },
                [&](QWidget* w) {
                    user.ChooseInCombo(On<QComboBox>(w, NewVehiclePlanStepDialog::kType),
                                       QStringLiteral("Patrol Path"));
                    user.Click(OkOf(w));
                });
            user.Click(On<QAbstractButton>(page, VehiclePage::kAddStep));
            screen.ClickPlan(user, screen.Spot("2", 0.2f, 0.15f));
            screen.ClickPlan(user, screen.Spot("2", 0.8f, 0.15f));
            // The vehicle chooser opens from the properties dialog's Browse, so it is answered
            // inside that handler.
            user.Answer(
                "General Vehicle Properties",
                [](QWidget* w) { return e2e::IsDialog(w, VehiclePropertiesDialog::kTemplate); },
                [&](QWidget* w) {
                    AnswerFileChooser(user, "the vehicle chooser", dir.Root() / "data" / "actor" / "hmv.vcl");
                    user.Click(On<QAbstractButton>(w, VehiclePropertiesDialog::kBrowse));
                    // Tango1 can be picked as a passenger only because the Character step made it.
                    user.SelectInList(On<QListWidget>(w, VehiclePropertiesDialog::kPassengers),
                                      QStringLiteral("Tango1"));
                    user.Click(OkOf(w));
                });
            user.Click(On<QAbstractButton>(page, VehiclePage::kProperties));
            ASSERT_EQ(screen.Details().mVehicles.size(), 1u);
            // Only the file name is stored, not the chosen path.
            EXPECT_EQ(screen.Details().mVehicles[0]->mVehicleFile, "hmv.vcl");
        });

        user.Then("Landmark: one placed with its texts", [&] {
            auto* page = screen.ShowPage<LandmarkPage>(user, 2);
            ASSERT_NE(page, nullptr);
            user.Click(On<QAbstractButton>(page, LandmarkPage::kNew));
            screen.ClickPlan(user, screen.Spot("1", 0.8f, 0.2f));
            // Two separate fields: the read-back expects "North Gate" as mLocalizedName and "gate"
            // as mName.
            user.TypeInto(On<QLineEdit>(page, LandmarkPage::kLocalizedName), QStringLiteral("North Gate"));
            user.TypeInto(On<QLineEdit>(page, LandmarkPage::kUniqueId), QStringLiteral("gate"));
            ASSERT_EQ(screen.Details().mLandmarks.size(), 1u);
            ASSERT_EQ(screen.Details().mLandmarks[0]->mPoints.size(), 1u);
            placed["landmark"] = screen.Details().mLandmarks[0]->mPoints[0]->mPosition;
            screen.ExpectInRoom("1", placed["landmark"]);
        });

        user.Then("Mission Obj: a bomb placed in the kitchen, with a dependant", [&] {
            auto* page = screen.ShowPage<MissionObjectivePage>(user, 3);
            ASSERT_NE(page, nullptr);
            user.Click(On<QAbstractButton>(page, MissionObjectivePage::kNew));
            // After kNew, the new objective is waiting to be placed, which PlaceOnPlan then
            // watches.
            EXPECT_TRUE(screen.map->resetObjectPending);
            // Three candidate spots in room "2"; the first click that clears the pending flag
            // places the bomb.
            screen.PlaceOnPlan(user, "2", {{0.3f, 0.7f}, {0.25f, 0.8f}, {0.7f, 0.3f}});
            user.TypeInto(On<QLineEdit>(page, MissionObjectivePage::kName), QStringLiteral("Bomb"));
            user.ChooseInCombo(On<QComboBox>(page, MissionObjectivePage::kType),
                               QStringLiteral("Disarm Bomb"));
            // The entry "2" is chosen in the dependants dialog and comes back as the objective's
            // only dependant.
            AnswerListChoice(user, "Edit Dependants", ObjectiveDependantsDialog::kTemplate, "2");
            user.Click(On<QAbstractButton>(page, MissionObjectivePage::kEditDependants));
            ASSERT_EQ(screen.Details().mObjectives.size(), 1u);
            EXPECT_EQ(screen.Details().mObjectives[0]->mName, "Bomb");
            // The stored position is recorded and checked to lie over room "2".
            placed["objective"] = screen.Details().mObjectives[0]->GetPosition();
            screen.ExpectInRoom("2", placed["objective"]);
        });

        user.Then("Touchplate: a pressure plate that the bomb and team Alpha trigger, with its text", [&] {
            auto* page = screen.ShowPage<TouchplatePage>(user, 4);
            ASSERT_NE(page, nullptr);
            user.Click(On<QAbstractButton>(page, TouchplatePage::kNew));
            // Same placement-by-retry as the objective, in room "1".
            screen.PlaceOnPlan(user, "1", {{0.6f, 0.6f}, {0.65f, 0.55f}, {0.55f, 0.7f}});
            user.TypeInto(On<QLineEdit>(page, TouchplatePage::kName), QStringLiteral("Plate1"));
            user.Click(On<QAbstractButton>(page, TouchplatePage::kPressureTrigger));
            // Bomb is listed only because the objective step made it, and Alpha only because of
            // the Character step.
            AnswerListChoice(user, "the trigger objects", TriggerSelectionsDialog::kTemplate, "Bomb");
            user.Click(On<QAbstractButton>(page, TouchplatePage::kTriggerObjects));
            AnswerListChoice(user, "the trigger humans", TriggerSelectionsDialog::kTemplate, "Alpha");
            user.Click(On<QAbstractButton>(page, TouchplatePage::kTriggerHumans));
            // The text chooser picks the note written at the start of the test.
            AnswerFileChooser(user, "the text chooser",
                              dir.Root() / "data" / "text" / "mission" / "plate_note.txt");
            user.Click(On<QAbstractButton>(page, TouchplatePage::kBrowse));
            ASSERT_EQ(screen.Details().mTouchplates.size(), 1u);
            placed["touchplate"] = screen.Details().mTouchplates[0]->GetPosition();
            screen.ExpectInRoom("1", placed["touchplate"]);
        });

        user.Then("Sounds: an interval emitter with its sound", [&] {
            auto* page = screen.ShowPage<SoundEmitterPage>(user, 5);
            ASSERT_NE(page, nullptr);
            user.Click(On<QAbstractButton>(page, SoundEmitterPage::kNew));
            // Three candidate spots in room "2"; the first that places the emitter ends the loop.
            screen.PlaceOnPlan(user, "2", {{0.7f, 0.35f}, {0.75f, 0.25f}, {0.8f, 0.4f}});
            user.Answer(
                "Edit Sound Properties",
                [](QWidget* w) { return e2e::IsDialog(w, SoundPropertiesDialog::kTemplate); },
                [&](QWidget* w) {
                    // These values come back as the name Siren, Interval playback and intervals of
                    // 2.5 and 7.0.
                    user.TypeInto(On<QLineEdit>(w, SoundPropertiesDialog::kName), QStringLiteral("Siren"));
                    user.ChooseInCombo(On<QComboBox>(w, SoundPropertiesDialog::kPlaybackType),
                                       QStringLiteral("Interval"));
                    user.TypeInto(On<QLineEdit>(w, SoundPropertiesDialog::kMinimumTime),
                                  QStringLiteral("2.5"));
                    user.TypeInto(On<QLineEdit>(w, SoundPropertiesDialog::kMaximumTime), QStringLiteral("7"));
                    // The read-back expects mStartsPlaying set after this click.
                    user.Click(On<QAbstractButton>(w, SoundPropertiesDialog::kStartPlaying));
                    // The sound chooser opens from the dialog's Browse, so it is answered inside
                    // that handler before the Browse click.
                    AnswerFileChooser(user, "the sound chooser", dir.Root() / "data" / "sound" / "hum.wav");
                    user.Click(On<QAbstractButton>(w, SoundPropertiesDialog::kBrowse));
                    user.Click(OkOf(w));
                });
            user.Click(On<QAbstractButton>(page, SoundEmitterPage::kEditProperties));
            ASSERT_EQ(screen.Details().mSoundEmitters.size(), 1u);
            EXPECT_EQ(screen.Details().mSoundEmitters[0]->mName, "Siren");
            placed["sound emitter"] = screen.Details().mSoundEmitters[0]->GetPosition();
            screen.ExpectInRoom("2", placed["sound emitter"]);
        });

        user.Then("Single Plr: an insertion zone, the extraction zone and the victory conditions", [&] {
            auto* page = screen.ShowPage<SinglePlayerPage>(user, 6);
            ASSERT_NE(page, nullptr);
            // Insertion editing is switched on, then kNew starts a zone that the drag completes as
            // a box.
            user.Click(On<QAbstractButton>(page, SinglePlayerPage::kEditInsertion));
            user.Click(On<QAbstractButton>(page, SinglePlayerPage::kNew));
            screen.DragPlan(user, screen.Spot("1", 0.1f, 0.1f), screen.Spot("1", 0.3f, 0.35f));
            ASSERT_EQ(screen.Details().mInsertionZones.size(), 1u);
            EXPECT_TRUE(screen.Details().mInsertionZones[0]->IsComplete());

            user.Click(On<QAbstractButton>(page, SinglePlayerPage::kEditExtraction));
            // Exists and Required are clicked before the drag; the three expectations below check
            // each of them and the completed box.
            user.Click(On<QAbstractButton>(page, SinglePlayerPage::kExists));
            user.Click(On<QAbstractButton>(page, SinglePlayerPage::kRequired));
            screen.DragPlan(user, screen.Spot("2", 0.6f, 0.6f), screen.Spot("2", 0.9f, 0.9f));
            EXPECT_TRUE(screen.Details().mExtractionZoneDefined);
            EXPECT_TRUE(screen.Details().mExtractionZoneRequired);
            EXPECT_TRUE(screen.Details().mExtractionZone.IsComplete());

            AnswerFileChooser(user, "the victory conditions chooser",
                              dir.Root() / "data" / "mission" / "VicCondHostages.txt");
            user.Click(On<QAbstractButton>(page, SinglePlayerPage::kBrowse));
            // The model and the page's field both hold only the file name.
            EXPECT_EQ(screen.Details().mVictoryConditionsFile, "VicCondHostages.txt");
            EXPECT_EQ(On<QLineEdit>(page, SinglePlayerPage::kVictoryFile)->text(),
                      QStringLiteral("VicCondHostages.txt"));
        });

        user.Then("Multi Plr: sixteen spawn points and a base pair with a description", [&] {
            auto* page = screen.ShowPage<MultiPlayerPage>(user, 7);
            ASSERT_NE(page, nullptr);
            user.Click(On<QAbstractButton>(page, MultiPlayerPage::kEditSpawnPoints));
            // Sixteen clicks in a 4 × 4 grid, at fractions 0.2, 0.4, 0.6 and 0.8 across each axis
            // of room "2".
            for (const float fx : {0.2f, 0.4f, 0.6f, 0.8f})
                for (const float fz : {0.2f, 0.4f, 0.6f, 0.8f})
                    screen.ClickPlan(user, screen.Spot("2", fx, fz));
            // The page's count field must read 16 after the sixteenth click.
            EXPECT_EQ(On<QLineEdit>(page, MultiPlayerPage::kNumberPoints)->text(), QStringLiteral("16"));

            user.Click(On<QAbstractButton>(page, MultiPlayerPage::kEditBasePairs));
            user.Click(On<QAbstractButton>(page, MultiPlayerPage::kNew));
            // The first side is dragged in room "1"; kGold switches sides, so the second drag
            // fills the other side, and the read-back checks both sides complete.
            screen.DragPlan(user, screen.Spot("1", 0.55f, 0.1f), screen.Spot("1", 0.75f, 0.3f));
            user.Click(On<QAbstractButton>(page, MultiPlayerPage::kGold));
            screen.DragPlan(user, screen.Spot("2", 0.1f, 0.6f), screen.Spot("2", 0.3f, 0.9f));
            // The description dialog is answered before kBaseDescription opens it.
            AnswerName(user, "the base description", DescriptionDialog::kTemplate,
                       DescriptionDialog::kDescription, "North base");
            user.Click(On<QAbstractButton>(page, MultiPlayerPage::kBaseDescription));
            ASSERT_EQ(screen.Details().mBasePairs.size(), 1u);
            EXPECT_EQ(screen.Details().mSpawnPoints.size(), 16u);
        });

        user.Then("Room: the kitchen with fog and a zone name", [&] {
            auto* page = screen.ShowPage<RoomPage>(user, 8);
            ASSERT_NE(page, nullptr);
            // Room "2" is selected before the fog and zone controls, so they act on that room; the
            // read-back looks it up by the same name.
            user.SelectInList(On<QListWidget>(page, RoomPage::kRoomList), QStringLiteral("2"));
            user.Click(On<QAbstractButton>(page, RoomPage::kFogOn));
            user.Click(On<QAbstractButton>(page, RoomPage::kZone));
            user.TypeInto(On<QLineEdit>(page, RoomPage::kZoneName), QStringLiteral("Kitchen Zone"));
        });

        user.Then("File > Save As", [&] {
            // The chooser and the "Mission Saved" message are both answered before Save As is
            // chosen.
            user.Answer("the file chooser", IsFileChooser,
                        [&](QWidget* w) { FillFileChooser(user, w, saved); });
            AnswerMessage(user, "Mission Saved", QMessageBox::Ok);
            user.ChooseMenuItem(MainWindowCommands::SaveAs);
            EXPECT_TRUE(fs::exists(saved));
        });

        // An adversarial mission stores no victory file of its own: made single-player again, the
        // same mission is saved a second time to show it.
        user.Then("General Properties: no longer adversarial; File > Save As a second name", [&] {
            // The same control 1013 clicked again turns mAdversarial back off.
            AnswerGeneralProperties(user, [&](MissionPropertySheet* sheet) {
                user.Click(On<QAbstractButton>(sheet->GetPage(MissionPropertySheet::General), 1013));
            });
            user.ChooseMenuItem(MainWindowCommands::GeneralProperties);
            EXPECT_FALSE(screen.Details().mAdversarial);
            // Saved under the second name, so the first file keeps the adversarial data that the
            // read-back checks.
            AnswerFileChooser(user, "the file chooser", savedSingle);
            AnswerMessage(user, "Mission Saved", QMessageBox::Ok);
            user.ChooseMenuItem(MainWindowCommands::SaveAs);
            EXPECT_TRUE(fs::exists(savedSingle));
        });

        // The sample mission, whose difficulties differ: General Properties confirmed without a
        // change leaves each of them as it is (a difficulty made adversarial would stop the save
        // with its error list), and the copy saved opens again.
        user.Then("File > Close; File > Open Mission: the sample", [&] {
            // The mission was changed since its last save, so Close asks for the confirmation that
            // CloseAndOpen answers.
            CloseAndOpen(user, sample);
            EXPECT_EQ(e2e::RunningMissionEditor()->mMissionName, "M00: Sample Mission");
        });

        user.Then("General Properties: OK without a change; File > Save As", [&] {
            // An empty steps function makes this a plain OK on the sheet.
            AnswerGeneralProperties(user, [](MissionPropertySheet*) {});
            user.ChooseMenuItem(MainWindowCommands::GeneralProperties);
            AnswerFileChooser(user, "the file chooser", resaved);
            AnswerMessage(user, "Mission Saved", QMessageBox::Ok);
            user.ChooseMenuItem(MainWindowCommands::SaveAs);
            EXPECT_TRUE(fs::exists(resaved));
        });

        user.Then("File > Close; File > Open Mission: the copy saved", [&] {
            // The open mission's file must be the copy just saved, and its name must be the
            // sample's.
            CloseAndOpen(user, resaved);
            EXPECT_EQ(fs::path(e2e::RunningMissionEditor()->mMissionFile.Text()), resaved);
            EXPECT_EQ(e2e::RunningMissionEditor()->mMissionName, "M00: Sample Mission");
        });

        user.Then("File > Exit", [&] {
            // The confirmation is answered before Exit, since the mission is open again without
            // unsaved work being kept.
            AnswerMessage(user, "Are you sure you want to exit the program without saving?", QMessageBox::Ok);
            user.ChooseMenuItem(MainWindowCommands::Exit);
        });

        // Comes after every Then, so all the steps are declared when it is called.
        user.Start();
    });
    // A null session means the callback never ran, so none of the checks after it would mean
    // anything.
    ASSERT_NE(session, nullptr) << "the main window never stood";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(session->Finished());
    // An abandoned session leaves the saved files in doubt, so the read-back is not attempted.
    ASSERT_FALSE(session->Abandoned());
    session.reset();
    // The read-back below needs the first save on disk.
    ASSERT_TRUE(fs::exists(saved));

    // Read back by the mission model over the same level, as a second run of the editor would.
    {
        // A fresh path table and language list over the copy's data, with the map path pointed at
        // the copy's map folder, so the model loads the same level the program showed.
        PathTable paths;
        LanguageList languages;
        missiontest::UseSampleTree(paths, languages, dir.Root() / "data");
        paths[PathTable::MapPath] = (dir.Data() / "map").string().c_str();
        // Records the error dialogs the model would show, which ValidationLines reads.
        missiontest::RecordingEditorUI ui;
        PlanMapLoader loader(&paths, nullptr);
        MissionEditor editor(&ui, &loader);
        editor.SetDataPaths(&paths, &languages);
        qvtest::LogCapture log;
        ASSERT_TRUE(editor.LoadMission(saved.string().c_str()));
        EXPECT_EQ(editor.mMissionName, kMissionName);
        EXPECT_EQ(editor.mMapFile, "sample.map");
        // The Easy difficulty's details are read, and all checks below are made against them.
        MissionDetails& read = *editor.GetMissionDetails(MissionEditor::Easy);
        // Positions come back as written: six significant digits.
        const auto expectPlaced = [&placed](const char* what, const Vector3& at) {
            SCOPED_TRACE(what);
            // Asserting the key first keeps operator[] below from adding a zero vector for a name
            // no step recorded.
            ASSERT_EQ(placed.count(what), 1u);
            const Vector3& was = placed[what];
            qvtest::ExpectVectorNear(at, was.x, was.y, was.z, 0.05);
        };

        EXPECT_TRUE(read.mAdversarial);
        // Index 0 is the first uniform selected on the Roster Kit tab.
        EXPECT_EQ(editor.mFilteredKits, std::vector<int32_t>{0});

        const METeamMissionData* alpha = FindTeam(read, "Alpha");
        ASSERT_NE(alpha, nullptr);
        EXPECT_EQ(alpha->mKind, METeamMissionData::Terrorist);
        ASSERT_EQ(alpha->mMembers.Count(), 1);
        const MECharacterData* tango = FindCharacter(read, "Tango1");
        ASSERT_NE(tango, nullptr);
        EXPECT_EQ(tango->mKitFile, "M2KST1_RFL2.kit");
        // The team's member entry must resolve to the same character object found by name.
        EXPECT_EQ(read.GetCharacter(alpha->mMembers[0]), tango);
        ASSERT_EQ(alpha->GetPlan(0)->mStartLocations.size(), 1u);
        expectPlaced("Alpha's start", alpha->GetPlan(0)->mStartLocations[0]->mPosition);
        ASSERT_EQ(alpha->GetPlan(1)->mSteps.size(), 1u);
        ASSERT_EQ(alpha->GetPlan(1)->mSteps[0]->mType, MEPlanStepType::PatrolPath);
        EXPECT_EQ(
            ShownPoints(static_cast<const MEPatrolPathPlanStep&>(*alpha->GetPlan(1)->mSteps[0]).mPoints), 2u);
        const METeamMissionData* civilians = FindTeam(read, "Civilians");
        ASSERT_NE(civilians, nullptr);
        EXPECT_EQ(civilians->mKind, METeamMissionData::Hostage);
        EXPECT_EQ(civilians->mMembers.Count(), 1);
        EXPECT_NE(FindCharacter(read, "Hank"), nullptr);
        EXPECT_EQ(civilians->GetPlan(0)->mStartLocations.size(), 1u);

        ASSERT_EQ(read.mVehicles.size(), 1u);
        const MEVehicleData& truck = *read.mVehicles[0];
        EXPECT_EQ(truck.mName, "Truck");
        EXPECT_EQ(truck.mVehicleFile, "hmv.vcl");
        EXPECT_EQ(Texts(truck.mPassengers), std::vector<std::string>{"Tango1"});
        ASSERT_EQ(truck.mPlan.size(), 1u);
        EXPECT_EQ(ShownPoints(static_cast<const MEVehiclePatrolPathPlanStep&>(*truck.mPlan[0]).mPoints), 2u);

        ASSERT_EQ(read.mLandmarks.size(), 1u);
        EXPECT_EQ(read.mLandmarks[0]->mLocalizedName, "North Gate");
        EXPECT_EQ(read.mLandmarks[0]->mName, "gate");
        ASSERT_EQ(read.mLandmarks[0]->mPoints.size(), 1u);
        expectPlaced("landmark", read.mLandmarks[0]->mPoints[0]->mPosition);

        ASSERT_EQ(read.mObjectives.size(), 1u);
        EXPECT_EQ(read.mObjectives[0]->mName, "Bomb");
        EXPECT_EQ(read.mObjectives[0]->mType, 6);
        expectPlaced("objective", read.mObjectives[0]->GetPosition());
        // The dependant named in the objective step comes back as the only entry.
        EXPECT_EQ(Texts(read.mObjectives[0]->mDependants), std::vector<std::string>{"2"});

        ASSERT_EQ(read.mTouchplates.size(), 1u);
        const METouchplateData& plate = *read.mTouchplates[0];
        EXPECT_EQ(plate.mName, "Plate1");
        EXPECT_TRUE(plate.mIsPressurePlate);
        // Each trigger list holds only the one name chosen in its dialog.
        EXPECT_EQ(Texts(plate.mObjectsToTrigger), std::vector<std::string>{"Bomb"});
        EXPECT_EQ(Texts(plate.mHumansToTrigger), std::vector<std::string>{"Alpha"});
        EXPECT_EQ(plate.mTextFile, "plate_note.txt");
        expectPlaced("touchplate", read.mTouchplates[0]->GetPosition());

        ASSERT_EQ(read.mSoundEmitters.size(), 1u);
        const MESoundEmitterData& emitter = *read.mSoundEmitters[0];
        EXPECT_EQ(emitter.mName, "Siren");
        EXPECT_EQ(emitter.mSoundFile, "hum.wav");
        EXPECT_EQ(emitter.mPlaybackType, MESoundEmitterData::Interval);
        EXPECT_TRUE(emitter.mStartsPlaying);
        EXPECT_FLOAT_EQ(emitter.mMinimumInterval, 2.5f);
        EXPECT_FLOAT_EQ(emitter.mMaximumInterval, 7.0f);
        expectPlaced("sound emitter", read.mSoundEmitters[0]->GetPosition());

        ASSERT_EQ(read.mInsertionZones.size(), 1u);
        EXPECT_TRUE(read.mInsertionZones[0]->IsComplete());
        EXPECT_TRUE(read.mExtractionZoneDefined);
        EXPECT_TRUE(read.mExtractionZoneRequired);
        EXPECT_TRUE(read.mExtractionZone.IsComplete());
        // The adversarial mission's victory conditions go by the game type.
        EXPECT_EQ(read.mVictoryConditionsFile, "[Base on Game Type]");

        EXPECT_EQ(read.mSpawnPoints.size(), 16u);
        ASSERT_EQ(read.mBasePairs.size(), 1u);
        EXPECT_EQ(read.mBasePairs[0]->mDescription, "North base");
        EXPECT_TRUE(read.mBasePairs[0]->mSides[0].IsComplete());
        EXPECT_TRUE(read.mBasePairs[0]->mSides[1].IsComplete());

        // Stays false unless a room named "2" is among the editor's rooms, so a missing room fails
        // rather than passing silently.
        bool kitchenFound = false;
        for (const MERoomData& room : editor.mRooms) {
            if (room.mRoomName != "2")
                continue;
            kitchenFound = true;
            // Only the fog bit is tested; other flags of the room may be set or not.
            EXPECT_EQ(room.mFlags & RoomPage::kFogOnFlag, RoomPage::kFogOnFlag);
            EXPECT_EQ(room.mZoneName, "Kitchen Zone");
        }
        EXPECT_TRUE(kitchenFound);

        // The mission as made has nothing to report.
        EXPECT_EQ(ValidationLines(editor, ui), std::vector<std::string>{});
    }

    // The second save: single-player, with the victory file chosen; the adversarial data is not
    // kept, the rest is.
    {
        // Same setup as the first read-back, over the single-player save.
        PathTable paths;
        LanguageList languages;
        missiontest::UseSampleTree(paths, languages, dir.Root() / "data");
        paths[PathTable::MapPath] = (dir.Data() / "map").string().c_str();
        missiontest::RecordingEditorUI ui;
        PlanMapLoader loader(&paths, nullptr);
        MissionEditor editor(&ui, &loader);
        editor.SetDataPaths(&paths, &languages);
        qvtest::LogCapture log;
        ASSERT_TRUE(editor.LoadMission(savedSingle.string().c_str()));
        const MissionDetails& read = *editor.GetMissionDetails(MissionEditor::Easy);
        EXPECT_FALSE(read.mAdversarial);
        // Once the mission is not adversarial, the victory file chosen on the Single Plr page is
        // stored instead of the game-type marker.
        EXPECT_EQ(read.mVictoryConditionsFile, "VicCondHostages.txt");
        // The spawn points and base pairs are not kept in the single-player save, while every
        // other element below still is.
        EXPECT_TRUE(read.mSpawnPoints.empty());
        EXPECT_TRUE(read.mBasePairs.empty());
        EXPECT_NE(FindTeam(read, "Alpha"), nullptr);
        EXPECT_NE(FindTeam(read, "Civilians"), nullptr);
        EXPECT_EQ(read.mVehicles.size(), 1u);
        EXPECT_EQ(read.mObjectives.size(), 1u);
        EXPECT_EQ(read.mTouchplates.size(), 1u);
        EXPECT_EQ(read.mSoundEmitters.size(), 1u);
        EXPECT_EQ(read.mLandmarks.size(), 1u);
        EXPECT_EQ(read.mInsertionZones.size(), 1u);
        EXPECT_EQ(ValidationLines(editor, ui), std::vector<std::string>{});
    }
    // The sample saved again by the mission model alone: the difficulty files the program wrote
    // after OK on General Properties are the same bytes.
    {
        // Same setup once more, this time saving the sample through the model alone to make the
        // reference files.
        PathTable paths;
        LanguageList languages;
        missiontest::UseSampleTree(paths, languages, dir.Root() / "data");
        paths[PathTable::MapPath] = (dir.Data() / "map").string().c_str();
        missiontest::RecordingEditorUI ui;
        PlanMapLoader loader(&paths, nullptr);
        MissionEditor editor(&ui, &loader);
        editor.SetDataPaths(&paths, &languages);
        qvtest::LogCapture log;
        const fs::path reference = dir.Root() / "reference" / "sample_resaved.mis";
        fs::create_directories(reference.parent_path());
        ASSERT_TRUE(editor.LoadMission(sample.string().c_str()));
        // Saving as reference/sample_resaved.mis writes difficulty files named from it next to it,
        // which the loop compares.
        ASSERT_TRUE(editor.SaveMissionAs(reference.string().c_str()));
        for (const char* suffix : {"Easy", "Med", "Hard"}) {
            SCOPED_TRACE(suffix);
            // For "Easy" the name is "sample_resavedEasy.mdf", and likewise for Med and Hard.
            const std::string name = std::string("sample_resaved") + suffix + ".mdf";
            const std::string expected = qvtest::ReadFileBytes(reference.parent_path() / name);
            // An empty reference would let an empty or missing program file compare equal, so it
            // fails first.
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(qvtest::ReadFileBytes(resaved.parent_path() / name), expected);
        }
    }
    // Called after all three models have gone out of scope.
    DataFile::ClearIndex();
}
