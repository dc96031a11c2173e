#include "editor/CharacterPage.h"

CharacterPage::CharacterPage(QWidget* parent) : EditorPage(kTemplate, parent) {}
