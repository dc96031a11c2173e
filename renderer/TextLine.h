#pragma once

#include <cstdint>

#include "foundation/String.h"

// One line of the renderer's on-screen text. A line whose x is negative is never drawn; a
// changed line is drawn once, at the end of the next frame.
struct TextLine {
    int32_t mX = -1;
    int32_t mY = -1;
    String mText;
    uint8_t mChanged = 0;
};
