#include "editor/SinglePlayerPage.h"

SinglePlayerPage::SinglePlayerPage(QWidget* parent) : EditorPage(kTemplate, parent) {}
