// Feeds arbitrary pixel formats, sizes and pictures to the surface-description analysis and to
// the pixel conversions: a picture written into a stand-in surface of that format, RGB data made
// into one, colour packing and the box reduction. Nothing may read or write outside a surface
// (the stand-in's guard bytes are checked after every conversion).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "direct3d/DirectDrawSurface.h"
#include "direct3d/SurfaceDescription.h"
#include "foundation/LogStream.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/StandInFuzzSupport.h"
#include "platform/directx/StandIn.h"
#include "renderer/Image.h"
#include "renderer/MaterialRecord.h"
#include "renderer/Surface.h"

namespace {

using fuzzsupport::Input;

// A surface that only holds images.
class PictureSurface : public Surface {
public:
    // Each blit, fill and spare operation reports failure without touching any pixels, so this
    // surface serves only as the image store that GetImage fills and CreateFromImages reads.
    bool BlitToBackBuffer(int32_t, int32_t, uint32_t) override { return false; }
    bool BlitToSurface(Surface&, int32_t, int32_t, uint32_t) override { return false; }
    bool BlitRectToBackBuffer(const SurfaceRect&, const SurfaceRect&, uint32_t) override { return false; }
    bool BlitRectToSurface(Surface&, const SurfaceRect&, const SurfaceRect&, uint32_t) override {
        return false;
    }
    bool FillRect(const SurfaceRect&, const uint32_t*) override { return false; }
    bool FillSystemRect(const SurfaceRect&, const uint32_t*) override { return false; }
    bool SpareOperationA() override { return false; }
    bool SpareOperationB() override { return false; }
};

void Check(IDirectDrawSurface4* surface) {
    if (surface != nullptr && !qvdirectx::GuardsIntact(surface))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once per process: debug log output is turned off, and every surface created afterwards
    // gets 16 guard bytes, which must be set before the first surface below is made.
    static const bool quiet = [] {
        Log().SetDebugOutput(false);
        qvdirectx::Config().guardBytes = 16;
        return true;
    }();
    static_cast<void>(quiet);
    Input in(data, size);

    // All fields but dwSize come straight from the input, so the flags, bit count and masks may
    // contradict or overlap one another, and Analyse must cope with any mix.
    DDPIXELFORMAT format;
    format.dwSize = DDPIXELFORMAT::kSize;
    format.dwFlags = in.U32();
    format.dwRGBBitCount = in.U32();
    format.dwRBitMask = in.U32();
    format.dwGBitMask = in.U32();
    format.dwBBitMask = in.U32();
    format.dwRGBAlphaBitMask = in.U32();
    SurfaceDescription description;
    description.mDesc.ddpfPixelFormat = format;
    description.Analyse();
    description.GetRedBits();
    description.GetAlphaBits();

    // The +1 keeps every size at least 1, so no zero-sized surface or image is asked for; a byte
    // of 85, say, gives 1 + 85 % 40 = 6.
    const uint32_t width = 1 + in.U8() % 40;
    const uint32_t height = 1 + in.U8() % 40;
    const uint32_t imageWidth = 1 + in.U8() % 48;
    const uint32_t imageHeight = 1 + in.U8() % 48;
    const uint8_t switches = in.U8();

    IDirectDraw4* draw = fuzzsupport::CreateDirectDraw4();
    {
        PictureSurface images;
        // Grown first: growing the array moves the images.
        if ((switches & 2) != 0)
            images.GetImage(1);
        Image& picture = images.GetImage(0);
        // Four bytes a pixel is enough for both FromARGB and FromRGB with a pixel size of 3, so
        // one zeroed buffer serves either branch.
        std::vector<uint8_t> bytes(size_t{imageWidth} * imageHeight * 4, 0);
        if ((switches & 1) != 0)
            picture.FromARGB(bytes.data(), imageWidth, imageHeight);
        else
            picture.FromRGB(bytes.data(), 3, imageWidth, imageHeight);
        // The made pixels are then replaced by 16-bit words from the input, one per pixel, so the
        // picture's content is the fuzzer's.
        for (uint32_t i = 0; i < imageWidth * imageHeight; ++i)
            picture.GetPixels()[i] = in.U16();
        // The copy is taken only after image 0 is filled, so image 1 carries the same pixels.
        if ((switches & 2) != 0)
            images.GetImage(1) = Image(picture);

        MaterialRecord material;
        // The mask keeps only the mipmap, colour-key and no-subsample bits; the mip count that
        // follows is 0 to 7.
        material.mFlags =
            in.U32() & (MaterialRecord::kMipmap | MaterialRecord::kColourKey | MaterialRecord::kNoSubsample);
        material.mMipLevelCount = in.U8() % 8;
        uint8_t key[4];
        for (uint8_t& k : key)
            k = in.U8();
        material.mColourKey = Colour(key[0] / 255.0f, key[1] / 255.0f, key[2] / 255.0f, key[3] / 255.0f);
        // This flag is static and shared by every DirectDrawSurface, so it is set back to false
        // before returning.
        DirectDrawSurface::sScreenDoor = (switches & 4) != 0;

        // The picture into a surface of the format, made to the picture's size and then
        // converted into one of another size.
        DirectDrawSurface fromImages(nullptr, draw);
        // The top two switch bits give 1 + (switches >> 6), a value from 1 to 4.
        fromImages.CreateFromImages(images, format, DDSCAPS_SYSTEMMEMORY, 0, 1 + (switches >> 6),
                                    (switches & 8) != 0, true, &material);
        Check(fromImages.mSurface);
        DirectDrawSurface level(nullptr, draw);
        if (level.CreateSurface(format, DDSCAPS_SYSTEMMEMORY, width, height, 0)) {
            level.mColorKeyed = (switches & 16) != 0;
            SurfaceDescription levelDescription;
            level.ConvertQVB(level.mSurface, picture, levelDescription);
            Check(level.mSurface);
            uint8_t rgba[4];
            for (uint8_t& c : rgba)
                c = in.U8();
            level.ColorToValue(rgba[0], rgba[1], rgba[2], rgba[3]);
            level.FillRect(nullptr, in.U32());
            Check(level.mSurface);
        }

        // RGB data with its own limits.
        const uint32_t bytesPerPixel = (switches & 32) != 0 ? 4 : 3;
        std::vector<uint8_t> rgb(size_t{width} * height * bytesPerPixel);
        for (uint8_t& byte : rgb)
            byte = in.U8();
        DirectDrawSurface fromRgb(nullptr, draw);
        const uint32_t mipLevels = 1 + in.U8() % 4;
        uint32_t keyBounds[4];
        for (uint32_t& k : keyBounds)
            k = in.U8() % 64;
        fromRgb.ConvertRGBData(rgb.data(), bytesPerPixel, width, height, format, DDSCAPS_SYSTEMMEMORY,
                               mipLevels, keyBounds[0], keyBounds[1], keyBounds[2], keyBounds[3],
                               (switches & 8) != 0, (switches & 16) != 0);
        Check(fromRgb.mSurface);
        // Chosen apart from width and height, so the reduction may be asked to enlarge as well as
        // shrink, e.g. 6 by 6 to 48 by 1.
        const uint32_t reducedWidth = 1 + in.U8() % 48;
        const uint32_t reducedHeight = 1 + in.U8() % 48;
        BoxReduce(rgb.data(), bytesPerPixel, width, height, reducedWidth, reducedHeight);
    }
    // The block above has closed first, so every DirectDrawSurface is gone before the DirectDraw
    // object they were made from is released.
    draw->Release();
    DirectDrawSurface::sScreenDoor = false;
    return 0;
}
