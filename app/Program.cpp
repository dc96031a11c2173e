/*
 * Runs WinMain with the toolkit's services installed and the tool editors on the Tools menu before
 * any caller's hook, then reinstates the services that were in force before.
 */
#include "app/Program.h"

#include "editor/QtEditorServices.h"
#include "tools/ToolEditors.h"

int RunProgram(const char* commandLine, const WindowReady& windowReady) {
    QtEditorServices services;
    const EditorServices previous = Services();
    InstallServices(services.Set());
    const int code = WinMain(commandLine, [&windowReady](MainWindow& window, const PathTable& paths) {
        ConnectToolsMenu(window, paths);
        if (windowReady)
            windowReady(window, paths);
    });
    InstallServices(previous);
    return code;
}
