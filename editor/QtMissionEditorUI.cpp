#include "editor/QtMissionEditorUI.h"

#include <QApplication>
#include <QStatusBar>

#include "editor/EditorServices.h"
#include "editor/EditorWidget.h"
#include "editor/MainWindow.h"
#include "editor/UiText.h"

QtMissionEditorUI::QtMissionEditorUI() = default;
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
