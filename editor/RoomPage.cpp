#include "editor/RoomPage.h"

RoomPage::RoomPage(QWidget* parent) : EditorPage(kTemplate, parent) {}
