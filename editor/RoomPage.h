#pragma once

#include "editor/EditorPage.h"

// The Room page: the rooms of the level, dialog template 128.
class RoomPage : public EditorPage {
public:
    static constexpr int32_t kTemplate = 128;

    explicit RoomPage(QWidget* parent = nullptr);
};
