#pragma once

#include "editor/EditorPage.h"

// The Touchplate page, dialog template 136.
class TouchplatePage : public EditorPage {
public:
    static constexpr int32_t kTemplate = 136;

    explicit TouchplatePage(QWidget* parent = nullptr);
};
