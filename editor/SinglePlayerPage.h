#pragma once

#include "editor/EditorPage.h"

// The Single Plr page: insertion and extraction zones, dialog template 131.
class SinglePlayerPage : public EditorPage {
public:
    static constexpr int32_t kTemplate = 131;

    explicit SinglePlayerPage(QWidget* parent = nullptr);
};
