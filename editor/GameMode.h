#pragma once

#include <cstdint>

// The mode the program runs in; the editor's frame runs only in the editor mode.
class GameMode {
public:
    static constexpr int32_t kEditorMode = 4;

    virtual ~GameMode() = default;

    int32_t mMode = kEditorMode;
};
