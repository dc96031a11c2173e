#pragma once

#include "editor/EditorPage.h"

// The Vehicle page: vehicles and their plans, dialog template 121.
class VehiclePage : public EditorPage {
public:
    static constexpr int32_t kTemplate = 121;

    explicit VehiclePage(QWidget* parent = nullptr);
};
