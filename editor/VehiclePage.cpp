#include "editor/VehiclePage.h"

VehiclePage::VehiclePage(QWidget* parent) : EditorPage(kTemplate, parent) {}
