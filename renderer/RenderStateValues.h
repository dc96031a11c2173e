#pragma once

#include <cstdint>

// The values of the render states that the attributes carry and the renderer's setters take.
// Streams store them as their numbers (u32); a number outside a family is kept as it was read
// and written back unchanged, and each user gives it the meaning the renderer gives it (mostly:
// not sent, nothing drawn).

// The colour source of the vertex fill. The lit modes start from the fill's white (model parts)
// and are then coloured by the vertex lighting, which combines the colour layer as named.
enum class ColourMode : uint32_t {
    White = 0,
    LayerColour = 1,
    ConstantColour = 2,
    ScaledLayerColour = 3,
    MaterialColour = 4,
    MaterialTimesLayer = 5,
    Lit = 6,
    LitTimesLayer = 7,
    LitPlusLayer = 8,
    LitMinusLayer = 9,
};

// Every mode from Lit up is lit, numbers past LitMinusLayer included.
constexpr bool IsLit(ColourMode mode) {
    return mode >= ColourMode::Lit;
}

// The switches of alpha blending, anti-aliasing, colour keying and dithering: 0 is on.
enum class StateSwitch : uint32_t {
    On = 0,
    Off = 1,
};

// Alpha-blend factors. A factor past BothInvSourceAlpha is stored but not sent to the device.
enum class BlendFactor : uint32_t {
    Zero = 0,
    One = 1,
    SourceAlpha = 2,
    InvSourceAlpha = 3,
    SourceColour = 4,
    InvSourceColour = 5,
    DestColour = 6,
    InvDestColour = 7,
    BothSourceAlpha = 8,
    BothInvSourceAlpha = 9,
};

enum class FillMode : uint32_t {
    Points = 0,
    Wireframe = 1,
    Solid = 2,
};

// Exponential and squared exponential fog use the density, linear fog the start and end; the two
// vertex modes turn fog on without a table mode.
enum class FogMode : uint32_t {
    None = 0,
    Exponential = 1,
    SquaredExponential = 2,
    Linear = 3,
    Vertex = 4,
    Vertex2 = 5,
};

enum class ShadeMode : uint32_t {
    Flat = 0,
    Gouraud = 1,
};

// The depth test's compare functions.
enum class ZFunction : uint32_t {
    Never = 0,
    Less = 1,
    Equal = 2,
    LessEqual = 3,
    Greater = 4,
    NotEqual = 5,
    GreaterEqual = 6,
    Always = 7,
};
