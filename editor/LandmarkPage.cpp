#include "editor/LandmarkPage.h"

LandmarkPage::LandmarkPage(QWidget* parent) : EditorPage(kTemplate, parent) {}
