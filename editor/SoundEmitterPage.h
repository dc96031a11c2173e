#pragma once

#include "editor/EditorPage.h"

// The Sounds page: sound emitters, dialog template 169.
class SoundEmitterPage : public EditorPage {
public:
    static constexpr int32_t kTemplate = 169;

    explicit SoundEmitterPage(QWidget* parent = nullptr);
};
