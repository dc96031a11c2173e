#pragma once

#include "editor/EditorPage.h"

// The Mission Obj page: mission objective objects, dialog template 130.
class MissionObjectivePage : public EditorPage {
public:
    static constexpr int32_t kTemplate = 130;

    explicit MissionObjectivePage(QWidget* parent = nullptr);
};
