#include "editor/QtMissionEditorUI.h"

#include <QApplication>
#include <QStatusBar>

#include "editor/DoorPropertiesDialog.h"
#include "editor/EditorServices.h"
#include "editor/EditorWidget.h"
#include "editor/MainWindow.h"
#include "editor/UiText.h"

QtMissionEditorUI::QtMissionEditorUI(MainWindow* mainWindow) : mMainWindow(mainWindow) {}
QtMissionEditorUI::~QtMissionEditorUI() = default;

bool QtMissionEditorUI::Create(MainWindow* mainWindow) {
    mMainWindow = mainWindow;
    mEditorWidget = std::make_unique<EditorWidget>();
    return mEditorWidget->Create(mainWindow);
}

// The error list, the new-mission dialog and the property sheet are dialogs of their own; until
// they stand, a save stops at the error list and nothing new is made.
bool QtMissionEditorUI::ShowErrorMessages(const StringList&) {
    return false;
}

bool QtMissionEditorUI::ShowNewMissionDialog(String&) {
    return false;
}

void QtMissionEditorUI::ShowProperties() {}

void QtMissionEditorUI::ShowMessage(const String& caption, const String& text) {
    MessageBoxRequest request;
    request.owner = mMainWindow;
    request.caption = caption;
    request.text = text;
    ShowMessageBox(request);
}

void QtMissionEditorUI::SetWaitCursor(bool wait) {
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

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
    if (present)
        mEditorWidget->PresentFrame();
}

bool QtMissionEditorUI::ShowDoorStateDialog(int32_t& state) {
    QWidget* owner = mEditorWidget ? static_cast<QWidget*>(mEditorWidget->GetPlanWindow()) : nullptr;
    return DoorPropertiesDialog::Run(state, owner != nullptr ? owner : mMainWindow);
}

void QtMissionEditorUI::LoadMap(const String& mapFile, const String& mapDirectory) {
    if (mEditorWidget)
        mEditorWidget->CreatePlanMapWidget(mapFile, mapDirectory);
}

int32_t QtMissionEditorUI::GetRoomCount() const {
    return mEditorWidget ? mEditorWidget->GetRoomCount() : 0;
}

String QtMissionEditorUI::GetRoomName(int32_t room) const {
    return mEditorWidget ? mEditorWidget->GetRoomName(room) : String("");
}
