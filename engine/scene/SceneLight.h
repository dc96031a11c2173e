#pragma once

#include "renderer/Light.h"

#include <cstdint>

// The light that scenes and rooms hold: a renderer light with two words of its own.
class SceneLight : public Light {
public:
    uint32_t mWordA = 1;
    uint32_t mWordB = 0;
};
