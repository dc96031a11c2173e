#pragma once

#include "tools/files/ToolPaths.h"

class MainWindow;
class PathTable;
class QWidget;

// The Tools menu's commands: each opens its editor as a modal dialog over the owner, on the
// folders of the path table, and returns when it is closed.
void RunArmorEditor(QWidget* owner, const ToolPaths& paths);
void RunWeaponEditor(QWidget* owner, const ToolPaths& paths);
void RunTerrHostageEditor(QWidget* owner, const ToolPaths& paths);
void RunKitEditor(QWidget* owner, const ToolPaths& paths);

// Connects the main window's Tools menu (commands 40053 to 40056) to the four editors. The
// folders are taken from the path table each time an editor opens, so the table must outlive
// the window.
void ConnectToolsMenu(MainWindow& window, const PathTable& paths);
