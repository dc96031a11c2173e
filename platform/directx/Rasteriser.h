#pragma once

#include <cstdint>
#include <memory>

#include "platform/directx/DxTypes.h"

// What the device hands its rasteriser: the bound memory, the states in force and one primitive
// at a time. Another rasteriser (a different precision, a threaded one) implements the same
// interface without the device changing.
namespace qvdirectx {

// A transformed-and-lit vertex: screen position with pixel centres on integer coordinates, depth
// 0 to 1, reciprocal w, packed ARGB colours and one texture-coordinate pair.
struct RasterVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    uint32_t diffuse = 0xFFFFFFFFu;
    uint32_t specular = 0;
    float u = 0.0f;
    float v = 0.0f;
};

// Pixels in memory: 16-bit, 24-bit or 32-bit RGB or z, described by the format's masks. Null
// bits mean no image.
struct RasterImage {
    uint8_t* bits = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t pitch = 0;
    DDPIXELFORMAT format;
};

struct RasterTexture {
    RasterImage image;
    // Texels whose stored value lies in [keyLow, keyHigh] are not drawn while colour keying is on.
    bool keyed = false;
    uint32_t keyLow = 0;
    uint32_t keyHigh = 0;
};

struct RasterStage {
    uint32_t colorOp = 1;
    uint32_t colorArg1 = 2;
    uint32_t colorArg2 = 1;
    uint32_t alphaOp = 1;
    uint32_t alphaArg1 = 2;
    uint32_t alphaArg2 = 1;
    uint32_t addressU = 1;
    uint32_t addressV = 1;
    uint32_t magFilter = 1;
    uint32_t minFilter = 1;
    const RasterTexture* texture = nullptr;
};

// The render states with the values of the device's render-state numbers.
struct RasterState {
    RasterImage target;
    RasterImage depth;
    bool zEnable = false;
    bool zWrite = true;
    uint32_t zFunc = 4;
    bool blendEnable = false;
    uint32_t sourceBlend = 2;
    uint32_t destBlend = 1;
    uint32_t shadeMode = 2;
    uint32_t fillMode = 3;
    uint32_t cullMode = 3;
    bool perspective = true;
    bool colorKeyEnable = false;
    bool specularEnable = false;
    bool fogEnable = false;
    uint32_t fogTableMode = 0;
    uint32_t fogColor = 0;
    float fogStart = 0.0f;
    float fogEnd = 1.0f;
    float fogDensity = 1.0f;
    uint32_t textureFactor = 0xFFFFFFFFu;
    RasterStage stages[2];
};

class Rasteriser {
public:
    virtual ~Rasteriser() = default;
    // Draws into the state's target (and z-buffer), never outside it, whatever the vertices hold.
    virtual void DrawTriangle(const RasterState& state, const RasterVertex& a, const RasterVertex& b,
                              const RasterVertex& c) = 0;
    virtual void DrawLine(const RasterState& state, const RasterVertex& a, const RasterVertex& b) = 0;
    virtual void DrawPoint(const RasterState& state, const RasterVertex& a) = 0;
};

// The software rasteriser the stand-in's devices draw with.
std::unique_ptr<Rasteriser> MakeSoftRasteriser();

} // namespace qvdirectx
