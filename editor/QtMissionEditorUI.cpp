/*
 * Carries the mission editor's UI requests to the Qt main window and to an EditorWidget it creates
 * in Create. It holds the main window, the owned widget, and the editor, path table and language
 * list set by SetMissionEditor. Before Create has made the widget, the widget-based calls do
 * nothing or return defaults: no rooms, an empty room name, and CanLoadMap false. ShowProperties
 * does nothing until SetMissionEditor has given it an editor.
 */
#include "editor/QtMissionEditorUI.h"

#include <QApplication>
#include <QStatusBar>

#include "editor/DoorPropertiesDialog.h"
#include "editor/EditorServices.h"
#include "editor/EditorWidget.h"
#include "editor/MainWindow.h"
#include "editor/MissionDialogs.h"
#include "editor/MissionPropertySheet.h"
#include "editor/UiText.h"

// The widget is not made until Create or CreateWindows.
QtMissionEditorUI::QtMissionEditorUI(MainWindow* mainWindow) : mMainWindow(mainWindow) {}
QtMissionEditorUI::~QtMissionEditorUI() = default;

// Each call replaces any earlier widget and returns the result of the new widget's own Create.
bool QtMissionEditorUI::Create(MainWindow* mainWindow) {
    mMainWindow = mainWindow;
    mEditorWidget = std::make_unique<EditorWidget>();
    return mEditorWidget->Create(mainWindow);
}

void QtMissionEditorUI::SetMissionEditor(MissionEditor* editor, const PathTable* paths,
                                         const LanguageList* languages) {
    mMissionEditor = editor;
    mPaths = paths;
    mLanguages = languages;
}

bool QtMissionEditorUI::ShowErrorMessages(const StringList& lines) {
    // The error list opens over the editor window when one exists, and over the main window
    // otherwise.
    QWidget* owner = mEditorWidget != nullptr && mEditorWidget->GetEditorWindow() != nullptr
                         ? static_cast<QWidget*>(mEditorWidget->GetEditorWindow())
                         : mMainWindow;
    return ShowErrorListDialog(owner, lines);
}

bool QtMissionEditorUI::ShowNewMissionDialog(String& missionName) {
    return ::ShowNewMissionDialog(mMainWindow, missionName);
}

void QtMissionEditorUI::ShowProperties() {
    if (mMissionEditor != nullptr)
        ShowMissionProperties(*mMissionEditor, mPaths, mLanguages, mMainWindow);
}

void QtMissionEditorUI::ShowMessage(const String& caption, const String& text) {
    MessageBoxRequest request;
    request.owner = mMainWindow;
    request.caption = caption;
    request.text = text;
    // Icon and buttons keep the request's defaults.
    ShowMessageBox(request);
}

void QtMissionEditorUI::SetWaitCursor(bool wait) {
    // Qt stacks override cursors, so each true must be matched by one false to restore the earlier
    // cursor.
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// The part is ignored; the whole text goes to the main window's status bar.
void QtMissionEditorUI::SetStatusText(const char* text, int32_t /*part*/) {
    if (mMainWindow != nullptr)
        mMainWindow->SetStatusText(ToQString(text));
}

void QtMissionEditorUI::ClearMissionDetails() {
    if (mEditorWidget)
        mEditorWidget->ClearMissionDetails();
}

void QtMissionEditorUI::SetMissionDetails(MissionDetails* details) {
    if (mEditorWidget)
        mEditorWidget->SetMissionDetails(details);
}

bool QtMissionEditorUI::CreateWindows() {
    return Create(mMainWindow);
}

void QtMissionEditorUI::RenderFrame(bool present) {
    if (!mEditorWidget)
        return;
    mEditorWidget->Render();
    // When present is false the frame is drawn but not shown.
    if (present)
        mEditorWidget->PresentFrame();
}

bool QtMissionEditorUI::ShowDoorStateDialog(int32_t& state) {
    QWidget* owner = mEditorWidget ? static_cast<QWidget*>(mEditorWidget->GetPlanWindow()) : nullptr;
    // The dialog prefers the plan window as owner and falls back to the main window when there is
    // no widget or plan window.
    return DoorPropertiesDialog::Run(state, owner != nullptr ? owner : mMainWindow);
}

void QtMissionEditorUI::LoadMap(const String& mapFile, const String& mapDirectory) {
    if (mEditorWidget)
        mEditorWidget->CreatePlanMapWidget(mapFile, mapDirectory);
}

bool QtMissionEditorUI::CanLoadMap(const String& mapFile, const String& mapDirectory) const {
    return mEditorWidget != nullptr && mEditorWidget->CanLoadMap(mapFile, mapDirectory);
}

int32_t QtMissionEditorUI::GetRoomCount() const {
    return mEditorWidget ? mEditorWidget->GetRoomCount() : 0;
}

String QtMissionEditorUI::GetRoomName(int32_t room) const {
    // An empty name is returned when no widget exists, for any room index.
    return mEditorWidget ? mEditorWidget->GetRoomName(room) : String("");
}
