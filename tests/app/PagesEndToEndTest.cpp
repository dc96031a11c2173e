// The real program on an X server, driven as a user drives it: the sample map from the command
// line, File > New Mission, one element of every kind the Editor Window's pages make (the Plan
// Window clicked where floor points of the loaded level show), File > Save As through the file
// chooser, File > Exit; then the saved mission read back by the mission model over the same level
// and validated.
#include <chrono>
#include <cmath>
#include <filesystem>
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
#include <QTest>

#include "app/Program.h"
#include "editor/DialogUtilities.h"
#include "editor/EditorWidget.h"
#include "editor/LandmarkPage.h"
#include "editor/MainWindow.h"
#include "editor/MainWindowCommands.h"
#include "editor/MissionDialogs.h"
#include "editor/MissionObjectivePage.h"
#include "editor/MissionPropertySheet.h"
#include "editor/SinglePlayerPage.h"
#include "editor/planmap/MEPlanMapWidget.h"
#include "editor/planmap/PlanMapLevelSet.h"
#include "editor/planmap/PlanMapLoader.h"
#include "engine/sim/SimLevel.h"
#include "engine/sim/SimRoom.h"
#include "foundation/DataFile.h"
#include "foundation/LanguageList.h"
#include "foundation/PathTable.h"
#include "mission/MissionDetails.h"
#include "mission/MissionEditor.h"
#include "tests/app/RunningProgram.h"
#include "tests/app/UserSession.h"
#include "tests/editor/support/SampleTree.h"
#include "tests/mission/RecordingEditorUI.h"
#include "tests/mission/SampleMissionExpect.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::UserSession;

namespace {

constexpr const char* kMissionName = "M07: Pages End To End";
constexpr const char* kSavedName = "pages_e2e";

// The running program as the user sees it: the main window, the Plan Window and the plan map of
// the loaded level, the Editor Window's pages.
struct Screen {
    EditorWidget* widgets = nullptr;
    MEPlanMapWidget* map = nullptr;

    MissionDetails& Details() const {
        MissionDetails* details = e2e::RunningMissionEditor()->GetCurrentMissionDetails();
        EXPECT_NE(details, nullptr);
        return *details;
    }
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
        const PlanMapLevel* level = map->GetLevelSet().GetCurrent();
        EXPECT_NE(level, nullptr);
        if (level == nullptr)
            return {};
        for (SimRoom* room : level->mRooms) {
            if (room == nullptr || room->GetName() != roomName)
                continue;
            const BoundingBox& box = room->mBounds;
            const Vector3 above(box.min.x + fx * (box.max.x - box.min.x), level->mHeight + 50.0f,
                                box.min.z + fz * (box.max.z - box.min.z));
            Vector3 floor;
            SimLevel* found = nullptr;
            if (room->FindLevelAt(above, level->mLevelNumber, floor, found) && found != nullptr)
                return floor;
            ADD_FAILURE() << "no floor in room " << roomName << " at " << fx << ", " << fz;
            return above;
        }
        ADD_FAILURE() << "room " << roomName << " is not on the shown level";
        return {};
    }

    // Where the floor point shows in the Plan Window.
    QPoint OnPlan(const Vector3& point) const {
        float x = 0.0f;
        float y = 0.0f;
        EXPECT_TRUE(map->GetView().WorldToScreen(point, x, y));
        const QPoint at(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        EXPECT_TRUE(widgets->GetPlanWindow()->rect().contains(at))
            << "(" << point.x << ", " << point.y << ", " << point.z << ") shows outside the Plan Window";
        return at;
    }
    // The Plan Window takes the keyboard focus: the first click on it only does that.
    void FocusPlan(UserSession& user) const {
        user.ActivateMainWindow();
        PlanWindow* plan = widgets->GetPlanWindow();
        if (!plan->hasFocus())
            QTest::mouseClick(plan, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        EXPECT_TRUE(plan->hasFocus());
    }
    void ClickPlan(UserSession& user, const Vector3& point) const {
        FocusPlan(user);
        QTest::mouseClick(widgets->GetPlanWindow(), Qt::LeftButton, Qt::NoModifier, OnPlan(point));
    }
    // A zone box dragged from one floor corner to the other.
    void DragPlan(UserSession& user, const Vector3& from, const Vector3& to) const {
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
        for (const auto& [fx, fz] : spots) {
            ClickPlan(user, Spot(room, fx, fz));
            if (!map->resetObjectPending)
                return;
        }
        ADD_FAILURE() << "no click placed the object in room " << room;
    }
};

template <class Control = QWidget>
Control* On(const QWidget* parent, int32_t id) {
    Control* control = parent != nullptr ? FindControl<Control>(parent, id) : nullptr;
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

QString Latin(const char* text) {
    return QString::fromLatin1(text);
}

// The file chooser, as a user fills it: the whole path pasted into its name field, then its
// accept button.
void FillFileChooser(UserSession& user, QWidget* window, const fs::path& path) {
    auto* chooser = qobject_cast<QFileDialog*>(window);
    ASSERT_NE(chooser, nullptr);
    auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // Pasted whole: typed a letter at a time, the chooser's completion would select each folder
    // of the path on the way in its list, and those would be the chosen files.
    user.PasteInto(name, QString::fromStdString(path.string()));
    auto* buttons = chooser->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    QPushButton* accept = buttons->button(
        chooser->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open);
    user.Click(accept);
}

bool IsFileChooser(QWidget* window) {
    return qobject_cast<QFileDialog*>(window) != nullptr;
}

// A message box with that text, answered with the button.
void AnswerMessage(UserSession& user, const std::string& text, QMessageBox::StandardButton button) {
    user.Answer(
        "message box \"" + text + "\"",
        [](QWidget* window) { return qobject_cast<QMessageBox*>(window) != nullptr; },
        [&user, text, button](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            EXPECT_EQ(box->text().toStdString(), text);
            user.Click(box->button(button));
        });
}

// The lines of the validation, as the "Error Messages" dialog would list them.
std::vector<std::string> ValidationLines(MissionEditor& editor, missiontest::RecordingEditorUI& ui) {
    ui.errorDialogs.clear();
    editor.ValidateMission();
    return ui.errorDialogs.empty() ? std::vector<std::string>{} : ui.errorDialogs.front();
}

} // namespace

TEST(PagesEndToEnd, ANewMissionWithEveryKindOfElementMadeFromThePagesIsSavedAndReadBackValid) {
    // A copy of the sample tree as the installation, in the current directory.
    qvtest::TempDir dir;
    fs::copy(qvtest::SampleDataDir() / "data", dir.Path() / "data", fs::copy_options::recursive);
    qvtest::ScopedRegistryFile registry(dir.Path() / "registry.reg");
    ScopedCurrentDirectory current(dir.Path());
    const fs::path saved = dir.Path() / "saved" / (std::string(kSavedName) + ".mis");
    fs::create_directories(saved.parent_path());

    // The real X server's platform, never the offscreen one; the toolkit's own file chooser, as
    // on a desktop without a platform theme.
    qputenv("QT_QPA_PLATFORMTHEME", "generic");
    int argc = 3;
    char programName[] = "pages_e2e";
    char platformOption[] = "-platform";
    char platform[] = "xcb";
    char* argv[] = {programName, platformOption, platform, nullptr};
    QApplication application(argc, argv);
    ASSERT_EQ(QApplication::platformName(), "xcb");

    const char* arguments[] = {"qveditor", "map", "", "sample.map"};
    const String commandLine = JoinCommandLine(4, arguments);
    std::unique_ptr<UserSession> session;
    Screen screen;
    const int code = RunProgram(commandLine.Text(), [&](MainWindow& window, const PathTable&) {
        session = std::make_unique<UserSession>(window, 120s);
        UserSession& user = *session;

        user.Then("the window stands over the loaded level", [&] {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
            user.ActivateMainWindow();
            screen.widgets = e2e::RunningEditorWidget();
            ASSERT_NE(screen.widgets, nullptr);
            screen.map = screen.widgets->GetPlanMapWidget();
            ASSERT_NE(screen.map, nullptr) << "the sample map of the command line is not loaded";
        });

        user.Then("File > New Mission", [&] {
            user.Answer(
                "New Mission", [](QWidget* w) { return e2e::IsDialog(w, NewMissionDialog::kTemplateId); },
                [&](QWidget* w) {
                    user.TypeInto(On<QLineEdit>(w, NewMissionDialog::kNameId), Latin(kMissionName));
                    user.Click(On<QAbstractButton>(w, 1));
                });
            user.Answer(
                "General Properties",
                [](QWidget* w) { return dynamic_cast<MissionPropertySheet*>(w) != nullptr; },
                [&](QWidget* w) { user.Click(On<QAbstractButton>(w, 1)); });
            user.ChooseMenuItem(MainWindowCommands::NewMission);
            ASSERT_NE(e2e::RunningMissionEditor()->GetCurrentMissionDetails(), nullptr);
            EXPECT_EQ(e2e::RunningMissionEditor()->mMissionName, kMissionName);
        });

        user.Then("Single Plr: an insertion zone and the extraction zone", [&] {
            auto* page = screen.ShowPage<SinglePlayerPage>(user, 6);
            ASSERT_NE(page, nullptr);
            user.Click(On<QAbstractButton>(page, SinglePlayerPage::kEditInsertion));
            user.Click(On<QAbstractButton>(page, SinglePlayerPage::kNew));
            screen.DragPlan(user, screen.Spot("1", 0.1f, 0.1f), screen.Spot("1", 0.3f, 0.35f));
            ASSERT_EQ(screen.Details().mInsertionZones.size(), 1u);
            EXPECT_TRUE(screen.Details().mInsertionZones[0]->IsComplete());

            user.Click(On<QAbstractButton>(page, SinglePlayerPage::kEditExtraction));
            user.Click(On<QAbstractButton>(page, SinglePlayerPage::kExists));
            user.Click(On<QAbstractButton>(page, SinglePlayerPage::kRequired));
            screen.DragPlan(user, screen.Spot("2", 0.6f, 0.6f), screen.Spot("2", 0.9f, 0.9f));
            EXPECT_TRUE(screen.Details().mExtractionZoneDefined);
            EXPECT_TRUE(screen.Details().mExtractionZoneRequired);
            EXPECT_TRUE(screen.Details().mExtractionZone.IsComplete());
        });

        user.Then("Landmark: one placed with its texts", [&] {
            auto* page = screen.ShowPage<LandmarkPage>(user, 2);
            ASSERT_NE(page, nullptr);
            user.Click(On<QAbstractButton>(page, LandmarkPage::kNew));
            screen.ClickPlan(user, screen.Spot("1", 0.8f, 0.2f));
            user.TypeInto(On<QLineEdit>(page, LandmarkPage::kLocalizedName), QStringLiteral("North Gate"));
            user.TypeInto(On<QLineEdit>(page, LandmarkPage::kUniqueId), QStringLiteral("gate"));
            ASSERT_EQ(screen.Details().mLandmarks.size(), 1u);
            EXPECT_EQ(screen.Details().mLandmarks[0]->mPoints.size(), 1u);
        });

        user.Then("Mission Obj: a bomb placed in the kitchen", [&] {
            auto* page = screen.ShowPage<MissionObjectivePage>(user, 3);
            ASSERT_NE(page, nullptr);
            user.Click(On<QAbstractButton>(page, MissionObjectivePage::kNew));
            EXPECT_TRUE(screen.map->resetObjectPending);
            screen.PlaceOnPlan(user, "2", {{0.3f, 0.7f}, {0.25f, 0.8f}, {0.7f, 0.3f}});
            user.TypeInto(On<QLineEdit>(page, MissionObjectivePage::kName), QStringLiteral("Bomb"));
            user.ChooseInCombo(On<QComboBox>(page, MissionObjectivePage::kType),
                               QStringLiteral("Disarm Bomb"));
            ASSERT_EQ(screen.Details().mObjectives.size(), 1u);
            EXPECT_EQ(screen.Details().mObjectives[0]->mName, "Bomb");
        });

        user.Then("File > Save As", [&] {
            user.Answer("the file chooser", IsFileChooser,
                        [&](QWidget* w) { FillFileChooser(user, w, saved); });
            AnswerMessage(user, "Mission Saved", QMessageBox::Ok);
            user.ChooseMenuItem(MainWindowCommands::SaveAs);
            EXPECT_TRUE(fs::exists(saved));
        });

        user.Then("File > Exit", [&] {
            AnswerMessage(user, "Are you sure you want to exit the program without saving?", QMessageBox::Ok);
            user.ChooseMenuItem(MainWindowCommands::Exit);
        });

        user.Start();
    });
    ASSERT_NE(session, nullptr) << "the main window never stood";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(session->Finished());
    ASSERT_FALSE(session->Abandoned());
    session.reset();
    ASSERT_TRUE(fs::exists(saved));

    // Read back by the mission model over the same level, as a second run of the editor would.
    PathTable paths;
    LanguageList languages;
    missiontest::UseSampleTree(paths, languages, dir.Path() / "data");
    missiontest::RecordingEditorUI ui;
    PlanMapLoader loader(&paths, nullptr);
    MissionEditor editor(&ui, &loader);
    editor.SetDataPaths(&paths, &languages);
    qvtest::LogCapture log;
    ASSERT_TRUE(editor.LoadMission(saved.string().c_str()));
    EXPECT_EQ(editor.mMissionName, kMissionName);
    EXPECT_EQ(editor.mMapFile, "sample.map");
    const MissionDetails& read = *editor.GetMissionDetails(MissionEditor::Easy);

    ASSERT_EQ(read.mInsertionZones.size(), 1u);
    EXPECT_TRUE(read.mInsertionZones[0]->IsComplete());
    EXPECT_TRUE(read.mExtractionZoneDefined);
    EXPECT_TRUE(read.mExtractionZoneRequired);
    EXPECT_TRUE(read.mExtractionZone.IsComplete());

    ASSERT_EQ(read.mLandmarks.size(), 1u);
    EXPECT_EQ(read.mLandmarks[0]->mLocalizedName, "North Gate");
    EXPECT_EQ(read.mLandmarks[0]->mName, "gate");

    ASSERT_EQ(read.mObjectives.size(), 1u);
    EXPECT_EQ(read.mObjectives[0]->mName, "Bomb");
    EXPECT_EQ(read.mObjectives[0]->mType, 6);

    // The mission as made has nothing to report.
    EXPECT_EQ(ValidationLines(editor, ui), std::vector<std::string>{});
    DataFile::ClearIndex();
}
