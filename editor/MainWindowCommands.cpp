/*
 * Connects the main window's commands to the MissionEditor and keeps the menu and toolbar
 * consistent with three things: whether a mission is open, whether a plan map exists, and whether
 * the 3D view is on. The constructor loads the recent-files list, connects every action in
 * kMenuCommands to OnCommand, and installs the close query and a key filter; the destructor
 * removes the last two. OnCommand runs each command and then calls helpers that set whole groups
 * of items. Those helpers share mMissionOpen and mView3D, and they call the optional mPlanMap
 * callbacks only after checking that they are set.
 */
#include "editor/MainWindowCommands.h"

#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "editor/EditorServices.h"
#include "editor/FileDialogs.h"
#include "editor/Input.h"
#include "editor/MainWindow.h"
#include "editor/NotificationPolicy.h"
#include "editor/RecentFiles.h"
#include "editor/Resources.h"
#include "foundation/FileName.h"
#include "foundation/PathTable.h"
#include "mission/MissionEditor.h"
#include "mission/MissionEditorUI.h"

namespace {

// Used only as the About dialog's object name.
constexpr int32_t kAboutTemplate = 140;
// Indexed by difficulty number, so entry 0 is the Easy item.
constexpr int32_t kDifficultyItems[MissionEditor::DifficultyCount] = {
    MainWindowCommands::Easy, MainWindowCommands::Medium, MainWindowCommands::Hard};
// The commands this object answers; Exit closes the window, whose close asks through
// ConfirmExit, and the tool editors are the program's.
constexpr int32_t kMenuCommands[] = {
    MainWindowCommands::GeneralProperties,
    MainWindowCommands::NewMission,
    MainWindowCommands::OpenMap,
    MainWindowCommands::OpenMission,
    MainWindowCommands::Easy,
    MainWindowCommands::Medium,
    MainWindowCommands::Hard,
    MainWindowCommands::SaveAs,
    MainWindowCommands::Save,
    MainWindowCommands::Toggle3D,
    MainWindowCommands::About,
    MainWindowCommands::Close,
};
// The transform buttons of the toolbar, and among them the four planes.
constexpr int32_t kTransformButtons[] = {40022, 40023, 40024, 40058};
constexpr int32_t kPlaneButtons[] = {40026, 40027, 40028, 40029};
// The engine's key code of S.
constexpr int32_t kToggleKeyCode = 83;
constexpr const char* kMissionExtension = "mis";
constexpr const char* kMapExtension = "map";

} // namespace

MainWindowCommands::MainWindowCommands(MainWindow* window, MissionEditor* editor, MissionEditorUI* ui,
                                       const PathTable* paths, Input* input)
    : mWindow(window), mEditor(editor), mUI(ui), mPaths(paths), mInput(input) {
    // The recent-files list is stored in the installation directory: the installation path, "/",
    // then RecentFiles::kFileName; its entries default to the mission directory.
    String recentFile = Path(PathTable::InstallationPath);
    recentFile += "/";
    recentFile += RecentFiles::kFileName;
    mRecent = std::make_unique<RecentFiles>(window, recentFile, Path(PathTable::MissionPath));
    mRecent->SetChosenHandler([this](int32_t slot) { OnRecentFile(slot); });
    mRecent->LoadRecentFiles();
    // An id with no matching action is skipped without error.
    for (const int32_t id : kMenuCommands) {
        if (QAction* action = mWindow->FindAction(id))
            QObject::connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    mWindow->SetCloseQuery([this] { return ConfirmExit(); });
    // The filter watches the window's key presses for the S toggle and the engine input.
    mWindow->installEventFilter(this);
}

MainWindowCommands::~MainWindowCommands() {
    // The close query captures this object, so it is cleared here along with the filter.
    if (mWindow != nullptr) {
        mWindow->removeEventFilter(this);
        mWindow->SetCloseQuery({});
    }
}

String MainWindowCommands::Path(int32_t id) const {
    // Without a path table every path is empty, so the file dialogs open at whatever folder they
    // default to.
    return mPaths != nullptr ? (*mPaths)[static_cast<PathTable::PathId>(id)] : String("");
}

bool MainWindowCommands::Confirm(int32_t stringId) const {
    MessageBoxRequest request;
    request.caption = resources::kMainWindowTitle;
    request.text = resources::FindString(stringId);
    request.buttons = MessageButtons::OkCancel;
    request.topMost = true;
    // True only when the user presses OK; Cancel or closing the box counts as no.
    return ShowMessageBox(request) == MessageResult::Ok;
}

bool MainWindowCommands::ConfirmExit() {
    // With no mission open, the program exits without asking.
    return !mMissionOpen || Confirm(resources::kConfirmExit);
}

void MainWindowCommands::SetMenuItemState(int32_t id, uint32_t state) {
    QAction* action = mWindow->FindAction(id);
    if (action == nullptr)
        return;
    // Only the kGreyed bit disables the item; a checkable item is unchecked unless kChecked is
    // set, so passing kEnabled clears its check.
    action->setEnabled((state & kGreyed) == 0);
    if (action->isCheckable())
        action->setChecked((state & kChecked) != 0);
}

void MainWindowCommands::OnCommand(int32_t command) {
    switch (command) {
    case GeneralProperties:
        if (mUI != nullptr)
            mUI->ShowProperties();
        // The difficulty items are refreshed from mDifficultySettingsExist after the properties
        // dialog has run.
        SetDifficultyMenu(mEditor->mDifficultySettingsExist);
        break;
    case NewMission:
        if (!mEditor->NewMission())
            break;
        mMissionOpen = true;
        // A new mission gets Save As but not Save; Save becomes enabled only once a Save As
        // succeeds and binds the mission to a file.
        SetMenuItemState(SaveAs, kEnabled);
        SetMenuItemState(Close, kEnabled);
        SetMenuItemState(NewMission, kGreyed);
        SetMenuItemState(OpenMission, kGreyed);
        mRecent->SetItemsEnabled(false);
        SetMenuItemState(GeneralProperties, kEnabled);
        SetDifficultyMenu(mEditor->mDifficultySettingsExist);
        EnableViewToggle(true);
        break;
    case OpenMap: {
        // Cancelling the prompt leaves the open mission untouched.
        if (mMissionOpen && !Confirm(resources::kConfirmCloseMission))
            break;
        String path;
        if (!ChooseFileToOpen(mWindow, kMapExtension, Path(PathTable::MapPath), path))
            break;
        // A map refused or unreadable leaves the mission and the menu as they were; one that
        // loads closes the mission, and the menu follows.
        if (!mEditor->OpenMapFile(path))
            break;
        if (mMissionOpen)
            ApplyMissionClosedState();
        OnMapLoaded();
        break;
    }
    case OpenMission: {
        String path;
        if (!ChooseFileToOpen(mWindow, kMissionExtension, Path(PathTable::MissionPath), path))
            break;
        const bool opened = OpenMissionFile(path);
        // The difficulty menu is refreshed even when loading fails, but the file joins the recent
        // list only when it opened.
        SetDifficultyMenu(mEditor->mDifficultySettingsExist);
        if (opened)
            mRecent->AddRecentFile(path);
        break;
    }
    case Easy:
    case Medium:
    case Hard:
        // This relies on Easy, Medium and Hard being consecutive ids, so Medium gives difficulty
        // 1.
        mEditor->SetDifficulty(command - Easy);
        // The check marks follow the difficulty in force, changed or not; without difficulty
        // settings the items are greyed and nothing changes.
        if (mEditor->mDifficultySettingsExist)
            SetDifficultyMenu(true);
        break;
    case SaveAs: {
        String path;
        if (!ChooseFileToSave(mWindow, kMissionExtension, Path(PathTable::MissionPath), path))
            break;
        FileName file(path);
        // The chosen name is given the mission extension before saving.
        file.SetExtension(kMissionExtension);
        // A save that fails or is stopped leaves the mission bound to the file it had.
        const FileName previous = mEditor->mMissionFile;
        if (!mEditor->SaveMissionAs(file)) {
            mEditor->mMissionFile = previous;
            break;
        }
        SetMenuItemState(Save, kEnabled);
        mRecent->AddRecentFile(file);
        break;
    }
    case Save:
        if (mEditor->SaveMission())
            mRecent->AddRecentFile(mEditor->mMissionFile);
        break;
    case Toggle3D:
        // The view switches only while a plan map exists; mView3D flips together with the map's
        // view, so the two stay in step.
        if (mPlanMap.exists && mPlanMap.exists()) {
            if (mPlanMap.toggleView)
                mPlanMap.toggleView();
            mView3D = !mView3D;
            SetTransformToolbarState(mView3D);
        }
        // The button's check shows the view, whatever the click did to it.
        if (QAction* toggle = mWindow->FindAction(Toggle3D))
            toggle->setChecked(mView3D);
        break;
    case About:
        ShowAbout();
        break;
    case Close:
        if (!mMissionOpen || !Confirm(resources::kConfirmCloseMission))
            break;
        mEditor->CloseMission();
        ApplyMissionClosedState();
        // Closing the mission also turns off the 3D view and disables its toggle.
        EnableViewToggle(false);
        break;
    default:
        break;
    }
}

void MainWindowCommands::ApplyMissionClosedState() {
    SetMenuItemState(Close, kGreyed);
    SetMenuItemState(Save, kGreyed);
    SetMenuItemState(SaveAs, kGreyed);
    // A new mission needs a level to stand on.
    SetMenuItemState(NewMission, mPlanMap.exists && mPlanMap.exists() ? kEnabled : kGreyed);
    SetMenuItemState(OpenMap, kEnabled);
    SetMenuItemState(OpenMission, kEnabled);
    mRecent->SetItemsEnabled(true);
    SetMenuItemState(GeneralProperties, kGreyed);
    // The difficulty items are greyed and unchecked.
    SetDifficultyMenu(false);
}

// Once a map exists, New is enabled and Open Map greyed; the view toggle is enabled even when the
// callback is unset or reports no map.
void MainWindowCommands::OnMapLoaded() {
    if (mPlanMap.exists && mPlanMap.exists()) {
        SetMenuItemState(NewMission, kEnabled);
        SetMenuItemState(OpenMap, kGreyed);
    }
    EnableViewToggle(true);
}

void MainWindowCommands::ApplyMissionOpenState() {
    mMissionOpen = true;
    SetMenuItemState(Save, kEnabled);
    SetMenuItemState(SaveAs, kEnabled);
    SetMenuItemState(Close, kEnabled);
    SetMenuItemState(NewMission, kGreyed);
    SetMenuItemState(OpenMission, kGreyed);
    // Another mission opens only after Close, from the list as from the dialog.
    mRecent->SetItemsEnabled(false);
    SetMenuItemState(GeneralProperties, kEnabled);
    EnableViewToggle(true);
}

bool MainWindowCommands::OpenMissionFile(const String& path) {
    if (!mEditor->LoadMission(path))
        return false;
    // A failed load leaves every menu state as it was.
    ApplyMissionOpenState();
    return true;
}

void MainWindowCommands::OnRecentFile(int32_t slot) {
    // A slot outside the list is ignored.
    if (slot < 0 || slot >= mRecent->Count())
        return;
    const String path = mRecent->Name(slot);
    if (!OpenMissionFile(path))
        return;
    SetDifficultyMenu(mEditor->mDifficultySettingsExist);
    // The file moves to the top of the list only after it opened.
    mRecent->MoveRecentFileToTop(slot);
}

void MainWindowCommands::SetDifficultyMenu(bool difficultySettingsExist) {
    // The check is on the difficulty the pages edit, which after opening a mission is Easy.
    const int32_t current = mEditor->GetCurrentDifficulty();
    for (int32_t d = 0; d < MissionEditor::DifficultyCount; ++d) {
        // Example: with settings present and difficulty 1 current, Medium is checked while Easy
        // and Hard are enabled and unchecked.
        if (difficultySettingsExist)
            SetMenuItemState(kDifficultyItems[d], d == current ? kChecked : kEnabled);
        else
            SetMenuItemState(kDifficultyItems[d], kGreyed);
    }
}

void MainWindowCommands::SetTransformToolbarState(bool is3D) {
    // In 2D all four transform buttons, snap included, are greyed and unchecked.
    if (!is3D) {
        for (const int32_t id : kTransformButtons)
            SetMenuItemState(id, kGreyed);
    }
    // In 3D only the planes change; the others keep what the shown page gave them.
    for (const int32_t id : kPlaneButtons)
        if (QAction* action = mWindow->FindAction(id))
            action->setEnabled(is3D);
}

void MainWindowCommands::EnableViewToggle(bool enable) {
    if (QAction* toggle = mWindow->FindAction(Toggle3D))
        toggle->setEnabled(enable);
    // Turning the toggle off while in 3D first switches the map back, so the map, mView3D and the
    // button check agree.
    if (!enable && mView3D) {
        if (mPlanMap.toggleView)
            mPlanMap.toggleView();
        mView3D = false;
        if (QAction* toggle = mWindow->FindAction(Toggle3D))
            toggle->setChecked(false);
    }
    // Whether enabling or disabling, the toolbar is left in its 2D state.
    SetTransformToolbarState(false);
}

bool MainWindowCommands::IsToolbarButtonChecked(int32_t command) const {
    const QAction* action = mWindow->FindAction(command);
    return action != nullptr && action->isChecked();
}

bool MainWindowCommands::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mWindow && event->type() == QEvent::KeyPress)
        OnKeyPress(static_cast<const QKeyEvent&>(*event));
    // The key is never consumed: the base result is returned, so the window still receives it.
    return QObject::eventFilter(watched, event);
}

void MainWindowCommands::OnKeyPress(const QKeyEvent& event) {
    // Holding S toggles once.
    if (event.isAutoRepeat())
        return;
    // Without a plan map, key presses neither reach the engine input nor toggle the view.
    if (!mPlanMap.exists || !mPlanMap.exists())
        return;
    if (mInput != nullptr)
        FeedKeyPress(*mInput, event);
    // The key goes to the input first; the toggle runs only when its engine code is S.
    if (Input::EngineKeyCode(VirtualKeyFromEvent(event)) == kToggleKeyCode)
        OnCommand(Toggle3D);
}

void MainWindowCommands::ShowAbout() {
    // A modal dialog on the stack; exec returns when OK calls done(0) or the dialog is closed.
    QDialog about(mWindow);
    about.setObjectName(ControlName(kAboutTemplate));
    about.setWindowTitle("About");
    auto* ok = Named(new QPushButton("OK"), 1);
    ok->setDefault(true);
    OnClicked(ok, &about, [&about] { about.done(0); });
    auto* layout = new QVBoxLayout(&about);
    layout->addWidget(new QLabel(resources::kMainWindowTitle));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    about.exec();
}
