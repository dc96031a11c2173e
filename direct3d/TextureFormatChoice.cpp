/*
 * Picks a texture format from the device's enumerated surface descriptions by filtering each one
 * on its FourCC flag, its alpha flag and its RGB bit count, and analyses a candidate's pixel
 * format only when its alpha depth has to be compared.
 */
#include "direct3d/TextureFormatChoice.h"

SurfaceDescription* FindTextureFormat(GrowArray<SurfaceDescription>& formats,
                                      const TextureFormatRequest& request) {
    SurfaceDescription* fallback = nullptr;
    for (int32_t i = formats.Count(); i-- > 0;) {
        SurfaceDescription& format = formats[i];
        const DDPIXELFORMAT& pixels = format.mDesc.ddpfPixelFormat;
        if (pixels.dwRGBBitCount < 16)
            continue;
        const bool fourCC = (pixels.dwFlags & DDPF_FOURCC) != 0;
        // A FourCC request takes the first FourCC format met and ignores the alpha and bit-count
        // checks.
        if (request.mFourCC != 0) {
            if (fourCC)
                return &format;
            continue;
        }
        const bool alpha = (pixels.dwFlags & DDPF_ALPHAPIXELS) != 0;
        if (fourCC || alpha != (request.mAlpha != 0) || pixels.dwRGBBitCount != request.mRGBBitCount)
            continue;
        if (request.mAlpha == 0)
            return &format;
        format.Analyse();
        if (format.GetAlphaBits() == request.mAlphaBitCount)
            return &format;
        fallback = &format;
    }
    return fallback;
}
