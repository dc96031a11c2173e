#include "editor/TouchplatePage.h"

TouchplatePage::TouchplatePage(QWidget* parent) : EditorPage(kTemplate, parent) {}
