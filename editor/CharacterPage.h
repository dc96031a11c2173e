#pragma once

#include "editor/EditorPage.h"

// The Character page: teams, characters and their plans, dialog template 135.
class CharacterPage : public EditorPage {
public:
    static constexpr int32_t kTemplate = 135;

    explicit CharacterPage(QWidget* parent = nullptr);
};
