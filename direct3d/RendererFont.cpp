/*
 * Turns a GDI font into one small surface per character code below kGlyphCount, then draws text by
 * blitting those surfaces. Build draws each character with GDI on the template surface's DC, reads
 * it back as 24-bit pixels and converts them through ConvertRGBData into a system-memory surface
 * in the template's pixel format, optionally keyed on the background colour. The font owns its
 * glyphs, freeing them on rebuild and destruction; codes without a glyph measure and draw as zero
 * width.
 */
#include "direct3d/RendererFont.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "direct3d/Direct3DSurface.h"
#include "direct3d/DirectDrawSurface.h"
#include "platform/present/Gdi.h"

namespace {

// Rounds and clamps a 0..1 component to 0..255; the negated test also sends NaN to 0.
uint32_t ToByte(float component) {
    const float scaled = std::round(component * 255.0f);
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

COLORREF ToColorRef(const Colour& colour) {
    return RGB(ToByte(colour.r), ToByte(colour.g), ToByte(colour.b));
}

// The 24-bit top-down pixels of one character, rowWidth x height, rows without padding (the row
// width is a multiple of 4 pixels); empty when GDI fails.
std::unique_ptr<uint8_t[]> RenderCharacter(HGDIDC dc, const char* text, int32_t width, int32_t height,
                                           int32_t rowWidth) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = rowWidth;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<uint32_t>(height * rowWidth * 3);
    void* dibBits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &dibBits, nullptr, 0);
    if (dib == nullptr)
        return nullptr;
    HGDIOBJ previous = SelectObject(dc, dib);
    // Text is drawn into a bitmap compatible with the DC, then the DIB section is selected back so
    // that bitmap is no longer selected when GetDIBits reads it.
    HBITMAP compatible = CreateCompatibleBitmap(dc, rowWidth, height);
    std::unique_ptr<uint8_t[]> pixels;
    if (compatible != nullptr) {
        SelectObject(dc, compatible);
        RECT rect{0, 0, width, height};
        DrawTextA(dc, text, -1, &rect, DT_SINGLELINE);
        SelectObject(dc, dib);
        pixels.reset(new (std::nothrow) uint8_t[static_cast<std::size_t>(rowWidth) * height * 3]);
        BITMAPINFO topDown = info;
        // A negative height asks GetDIBits for top-down rows, the order ConvertRGBData reads.
        topDown.bmiHeader.biHeight = -height;
        // Anything but a full read of height lines discards the buffer.
        if (pixels && GetDIBits(dc, compatible, 0, static_cast<uint32_t>(height), pixels.get(), &topDown,
                                DIB_RGB_COLORS) != height)
            pixels.reset();
        DeleteObject(compatible);
    }
    // The DC's earlier bitmap is selected again before the DIB is deleted.
    SelectObject(dc, previous);
    DeleteObject(dib);
    return pixels;
}

} // namespace

RendererFont::RendererFont(Direct3DDevice* device, IDirectDraw4* directDraw, const String& face)
    : mFace(face), mDevice(device), mDirectDraw(directDraw) {}

RendererFont::~RendererFont() {
    ReleaseGlyphs();
}

void RendererFont::ReleaseGlyphs() {
    for (Direct3DSurface*& glyph : mGlyphs) {
        delete glyph;
        glyph = nullptr;
    }
}

bool RendererFont::Build(DirectDrawSurface& templateSurface, uint32_t pointSize, const Colour& textColour,
                         const Colour& backgroundColour, bool colourKeyed) {
    // A DC that cannot be made fails before the old glyphs are touched.
    HGDIDC dc = templateSurface.CreateCompatibleDC();
    if (dc == nullptr)
        return false;
    ReleaseGlyphs();
    mTextColour = textColour;
    mBackgroundColour = backgroundColour;
    mColourKeyed = colourKeyed ? 1 : 0;
    // The DC's background and text colours are set so each character is painted in the text colour
    // on the background colour, which the optional colour key then removes.
    SetBkColor(dc, ToColorRef(backgroundColour));
    SetTextColor(dc, ToColorRef(textColour));

    LOGFONTA logFont;
    // A negative height asks for that character height in pixels: 8 points at 96 dots per inch
    // gives -MulDiv(8, 96, 72) = -11.
    logFont.lfHeight = -MulDiv(static_cast<int32_t>(pointSize), GetDeviceCaps(dc, LOGPIXELSY), 72);
    logFont.lfWeight = 500;
    if (mFace.Text() != nullptr)
        std::strncpy(logFont.lfFaceName, mFace.Text(), sizeof(logFont.lfFaceName) - 1);
    HFONT font = CreateFontIndirectA(&logFont);
    // If the font cannot be created, the DC's current font is used.
    HGDIOBJ previousFont = font != nullptr ? SelectObject(dc, font) : nullptr;

    const DDPIXELFORMAT format = templateSurface.GetDescription().mDesc.ddpfPixelFormat;
    for (uint32_t code = 0; code < kGlyphCount; ++code) {
        const char text[2] = {static_cast<char>(code), '\0'};
        RECT extent{0, 0, 0, 0};
        DrawTextA(dc, text, -1, &extent, DT_CALCRECT | DT_SINGLELINE);
        const int32_t width = extent.right - extent.left;
        const int32_t height = extent.bottom - extent.top;
        // A code that measures empty keeps a null slot.
        if (width <= 0 || height <= 0)
            continue;
        // Rounded up to a multiple of 4 pixels: width 5 becomes 8, so each 24-bit row is 24 bytes
        // with no DIB padding. The glyph records the unpadded width.
        const int32_t rowWidth = (width + 3) & ~3;
        auto* glyph = new Direct3DSurface(nullptr);
        glyph->mWidth = static_cast<uint32_t>(width);
        glyph->mHeight = static_cast<uint32_t>(height);
        mGlyphs[code] = glyph;
        auto* pixels = new DirectDrawSurface(mDevice, mDirectDraw);
        glyph->mDeviceSurface = pixels;
        std::unique_ptr<uint8_t[]> rgb = RenderCharacter(dc, text, width, height, rowWidth);
        // A glyph whose pixels cannot be made stays without them and draws nothing.
        if (!rgb || !pixels->ConvertRGBData(rgb.get(), 3, static_cast<uint32_t>(rowWidth),
                                            static_cast<uint32_t>(height), format, DDSCAPS_SYSTEMMEMORY, 1, 0,
                                            0, 0, 0, false, false))
            continue;
        if (colourKeyed)
            pixels->SetColorKey(backgroundColour);
    }

    if (font != nullptr) {
        SelectObject(dc, previousFont);
        DeleteObject(font);
    }
    DeleteDC(dc);
    // Marked built even when some glyphs have no pixels.
    mBuilt = 1;
    return true;
}

int32_t RendererFont::GlyphWidth(uint32_t code) const {
    const Direct3DSurface* glyph = Glyph(code);
    return glyph != nullptr ? static_cast<int32_t>(glyph->mWidth) : 0;
}

int32_t RendererFont::GlyphHeight(uint32_t code) const {
    const Direct3DSurface* glyph = Glyph(code);
    return glyph != nullptr ? static_cast<int32_t>(glyph->mHeight) : 0;
}

int32_t RendererFont::TextWidth(const char* text) const {
    if (text == nullptr)
        return 0;
    int32_t width = 0;
    for (const char* c = text; *c != '\0'; ++c)
        width += GlyphWidth(static_cast<unsigned char>(*c));
    return width;
}

int32_t RendererFont::DrawChar(uint32_t code, DirectDrawSurface& destination, int32_t x, int32_t y) const {
    Direct3DSurface* glyph = code < kGlyphCount ? mGlyphs[code] : nullptr;
    if (glyph == nullptr)
        return 0;
    const auto width = static_cast<int32_t>(glyph->mWidth);
    const auto height = static_cast<int32_t>(glyph->mHeight);
    if (auto* pixels = static_cast<DirectDrawSurface*>(glyph->mDeviceSurface)) {
        // Only the glyph's own width is copied, leaving out the row padding of its surface.
        const RECT source{0, 0, width, height};
        const RECT target{x, y, x + width, y + height};
        pixels->BlitFromRectToRect(source, destination, target, 0);
    }
    return width;
}

int32_t RendererFont::DrawString(const char* text, int32_t x, int32_t y, DirectDrawSurface& destination,
                                 int32_t limitX, int32_t limitY) const {
    if (text == nullptr)
        return 0;
    int32_t advance = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        const auto code = static_cast<unsigned char>(*c);
        const int32_t width = GlyphWidth(code);
        // A character that would pass limitX or limitY is skipped and later ones still tried: from
        // x 0 with limitX 20 and widths 8, 8, 8, the third is skipped and 16 returned. The sum is
        // formed in 64 bits against overflow.
        if (int64_t{x} + advance + width > limitX || int64_t{y} + GlyphHeight(code) > limitY)
            continue;
        advance += DrawChar(code, destination, x + advance, y);
    }
    return advance;
}
