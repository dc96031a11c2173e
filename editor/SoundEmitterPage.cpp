#include "editor/SoundEmitterPage.h"

SoundEmitterPage::SoundEmitterPage(QWidget* parent) : EditorPage(kTemplate, parent) {}
