#pragma once

#include "editor/EditorPage.h"

// The Multi Plr page: base pairs and spawn points, dialog template 129.
class MultiPlayerPage : public EditorPage {
public:
    static constexpr int32_t kTemplate = 129;

    explicit MultiPlayerPage(QWidget* parent = nullptr);
};
