#pragma once

#include "editor/EditorPage.h"

// The Landmark page, dialog template 127.
class LandmarkPage : public EditorPage {
public:
    static constexpr int32_t kTemplate = 127;

    explicit LandmarkPage(QWidget* parent = nullptr);
};
