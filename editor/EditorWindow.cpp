#include "editor/EditorWindow.h"

#include <QCloseEvent>

EditorWindow::EditorWindow(QWidget* parent) : QTabWidget(parent) {
    setObjectName("Editor Window");
    setWindowTitle("No Title");
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
}
