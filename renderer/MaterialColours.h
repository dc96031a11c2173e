#pragma once

#include <cstdint>
#include <iosfwd>

#include "foundation/Colour.h"

// The lighting material of a model or of the material render state.
struct MaterialColours {
    Colour mDiffuse;
    Colour mAmbient;
    Colour mSpecular;
    Colour mEmissive;
    uint32_t mPower = 0;

    // The alphas take no part: two materials that differ only there are one material.
    bool operator==(const MaterialColours& other) const;
    bool operator!=(const MaterialColours& other) const { return !(*this == other); }

    // Binary form: the four colours in field order, four f32 each, then the power: 68 bytes.
    bool Write(std::ostream& out) const;
    bool Read(std::istream& in);
};
