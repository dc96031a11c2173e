#include "editor/MultiPlayerPage.h"

MultiPlayerPage::MultiPlayerPage(QWidget* parent) : EditorPage(kTemplate, parent) {}
