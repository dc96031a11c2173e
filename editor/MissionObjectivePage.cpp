#include "editor/MissionObjectivePage.h"

MissionObjectivePage::MissionObjectivePage(QWidget* parent) : EditorPage(kTemplate, parent) {}
