/*
 * Checks which pixel format FindTextureFormat picks from an enumerated list for a given
 * TextureFormatRequest. Each table case builds the list in the order given, makes the call, and
 * expects either a pointer to one entry of that same list or nullptr. The cases cover later plain
 * 16-bit formats replacing earlier ones, alpha requests, FourCC requests and an empty list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "direct3d/TextureFormatChoice.h"
#include "platform/directx/StandIn.h"

namespace {

// Each pixel format is wrapped in its own SurfaceDescription and appended in order, so a case's
// expected index is the entry's position in the returned list.
GrowArray<SurfaceDescription> Formats(const std::vector<DDPIXELFORMAT>& pixels) {
    GrowArray<SurfaceDescription> formats(1);
    for (const DDPIXELFORMAT& format : pixels) {
        SurfaceDescription description;
        description.mDesc.ddpfPixelFormat = format;
        formats.Append(description);
    }
    return formats;
}

// Only the DDPF_FOURCC flag, the code and a 16-bit count are set; the cases use it to tell FourCC
// requests apart from plain ones.
DDPIXELFORMAT FourCC() {
    DDPIXELFORMAT format;
    format.dwSize = DDPIXELFORMAT::kSize;
    format.dwFlags = DDPF_FOURCC;
    format.dwFourCC = 0x31545844;
    format.dwRGBBitCount = 16;
    return format;
}

TEST(TextureFormatChoice, LaterFormatsWinAndAlphaFallsBackToTheFirstAlphaFormat) {
    struct Case {
        const char* what;
        std::vector<DDPIXELFORMAT> formats;
        TextureFormatRequest request;
        int expected; // index into formats, -1 for none
    };
    using namespace qvdirectx;
    // The four requests differ only in the fields set here: plain keeps the defaults, keyed asks
    // for one alpha bit, blended for eight, and compressed for a FourCC format.
    const TextureFormatRequest plain;
    TextureFormatRequest keyed;
    keyed.mAlpha = 1;
    keyed.mAlphaBitCount = 1;
    TextureFormatRequest blended;
    blended.mAlpha = 1;
    blended.mAlphaBitCount = 8;
    TextureFormatRequest compressed;
    compressed.mFourCC = 1;
    const Case cases[] = {
        {"5-6-5 then 5-5-5: the later", {Format565(), Format555()}, plain, 1},
        {"alpha formats do not count without alpha", {Format565(), Format4444()}, plain, 0},
        {"8-bit formats are skipped", {Format332(), FormatPalette8()}, plain, -1},
        {"keyed takes 1-5-5-5", {Format4444(), Format1555(), Format565()}, keyed, 1},
        {"inexact alpha takes the first alpha format", {Format1555(), Format565(), Format4444()}, blended, 0},
        {"16-bit only", {Format8888()}, blended, -1},
        {"FourCC wanted", {FourCC(), Format565()}, compressed, 0},
        {"FourCC never serves a plain request", {FourCC()}, plain, -1},
        {"nothing enumerated", {}, plain, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrowArray<SurfaceDescription> formats = Formats(c.formats);
        // The result is compared by address, so FindTextureFormat must return a pointer into the
        // list it was given and not a copy.
        const SurfaceDescription* found = FindTextureFormat(formats, c.request);
        if (c.expected < 0)
            EXPECT_EQ(found, nullptr);
        else
            EXPECT_EQ(found, &formats[c.expected]);
    }
}

} // namespace
