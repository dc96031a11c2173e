/*
 * Opens each tool editor as a modal dialog and connects the main window's Tools commands to them.
 * Each table entry pairs a command id with the function that runs its editor; connecting looks up
 * each id's action and binds it to that function.
 */
#include "tools/ToolEditors.h"

#include "editor/MainWindow.h"
#include "foundation/PathTable.h"
#include "tools/ArmorEditor.h"
#include "tools/KitEditor.h"
#include "tools/TerrHostageEditor.h"
#include "tools/WeaponEditor.h"

#include <QAction>

namespace {

// The editor is a local, so it is destroyed once exec returns and the dialog has closed.
template <class Editor>
void Run(QWidget* owner, const ToolPaths& paths) {
    Editor editor(owner, paths);
    editor.exec();
}

struct ToolCommand {
    int32_t id;
    void (*run)(QWidget*, const ToolPaths&);
};

constexpr ToolCommand kToolCommands[] = {
    {40053, RunArmorEditor},
    {40054, RunWeaponEditor},
    {40055, RunTerrHostageEditor},
    {40056, RunKitEditor},
};

} // namespace

void RunArmorEditor(QWidget* owner, const ToolPaths& paths) {
    Run<ArmorEditor>(owner, paths);
}
void RunWeaponEditor(QWidget* owner, const ToolPaths& paths) {
    Run<WeaponEditor>(owner, paths);
}
void RunTerrHostageEditor(QWidget* owner, const ToolPaths& paths) {
    Run<TerrHostageEditor>(owner, paths);
}
void RunKitEditor(QWidget* owner, const ToolPaths& paths) {
    Run<KitEditor>(owner, paths);
}

// An id with no action in the window is skipped. The lambda holds the table's address and builds
// ToolPaths on every trigger, so later changes to the table are seen.
void ConnectToolsMenu(MainWindow& window, const PathTable& paths) {
    for (const ToolCommand& command : kToolCommands) {
        QAction* action = window.FindAction(command.id);
        if (action == nullptr)
            continue;
        MainWindow* owner = &window;
        const PathTable* table = &paths;
        auto run = command.run;
        QObject::connect(action, &QAction::triggered, owner,
                         [owner, table, run] { run(owner, ToolPaths::FromPathTable(*table)); });
    }
}
