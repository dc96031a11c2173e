#pragma once

#include <cstdint>

#include "direct3d/SurfaceDescription.h"
#include "foundation/GrowArray.h"

// What a texture asks of its pixel format.
struct TextureFormatRequest {
    uint32_t mRGBBitCount = 16;
    uint32_t mAlphaBitCount = 4;
    uint8_t mAlpha = 0;
    uint8_t mFourCC = 0;
};

// The device's texture format for the request, from the enumerated formats; null when none
// fits. Later formats win: the list is scanned from its end, skipping formats of fewer than 16
// bits. An alpha request without a format of its exact alpha depth takes the alpha format nearest
// the start of the list.
SurfaceDescription* FindTextureFormat(GrowArray<SurfaceDescription>& formats,
                                      const TextureFormatRequest& request);
