#pragma once

#include <cstdint>

#include "platform/directx/DirectDraw.h"

// The GDI text services the renderer's fonts call, drawn by the toolkit's painter without
// antialiasing. A surface's drawing context (IDirectDrawSurface4::GetDC) is the template of a
// memory context; bitmaps are plain memory in the surface's pixel format or as 24- and 32-bit
// DIBs. Every face name maps to the installed sans font, so glyphs are the same on every machine
// that has it.

using COLORREF = uint32_t;

class GdiContext;
class GdiObject;
using HGDIDC = GdiContext*;
using HGDIOBJ = GdiObject*;
using HFONT = GdiObject*;
using HBITMAP = GdiObject*;

constexpr COLORREF RGB(uint32_t red, uint32_t green, uint32_t blue) {
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}
constexpr uint32_t GetRValue(COLORREF c) {
    return c & 0xFF;
}
constexpr uint32_t GetGValue(COLORREF c) {
    return (c >> 8) & 0xFF;
}
constexpr uint32_t GetBValue(COLORREF c) {
    return (c >> 16) & 0xFF;
}

struct LOGFONTA {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};

struct BITMAPINFOHEADER {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    // Positive: rows bottom-up; negative: top-down.
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

struct RGBQUAD {
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t DIB_RGB_COLORS = 0;
constexpr int32_t LOGPIXELSX = 88;
constexpr int32_t LOGPIXELSY = 90;
constexpr uint32_t DT_SINGLELINE = 0x20;
constexpr uint32_t DT_NOCLIP = 0x100;
constexpr uint32_t DT_CALCRECT = 0x400;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr int32_t FW_NORMAL = 400;
// A bitmap side above this is refused.
constexpr int32_t kGdiMaxBitmapSide = 16384;

// A memory context whose compatible bitmaps take the pixel format of the surface context; a
// null template gives 32-bit bitmaps. Null when the template's format is not one GDI draws.
HGDIDC CreateCompatibleDC(HDC surface);
bool DeleteDC(HGDIDC dc);
// The screen's 96 dots per inch for LOGPIXELSX and LOGPIXELSY; 0 for anything else.
int32_t GetDeviceCaps(HGDIDC dc, int32_t index);
// a × b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
// Both give the previous colour, CLR_INVALID without a context.
COLORREF SetBkColor(HGDIDC dc, COLORREF colour);
COLORREF SetTextColor(HGDIDC dc, COLORREF colour);

HFONT CreateFontIndirectA(const LOGFONTA* font);
// A 24- or 32-bit uncompressed DIB of one plane; bits receives its memory. Null for any other
// description or a side of 0 or above the limit.
HBITMAP CreateDIBSection(HGDIDC dc, const BITMAPINFO* info, uint32_t usage, void** bits, void* section,
                         uint32_t offset);
// A bitmap in the format of the bitmap selected into the context, or of the context's template.
HBITMAP CreateCompatibleBitmap(HGDIDC dc, int32_t width, int32_t height);
// Selects a font or a bitmap and gives the one it replaces (the context's own stock object the
// first time); null when either is null or the object is of no kind a context holds.
HGDIOBJ SelectObject(HGDIDC dc, HGDIOBJ object);
// False for an object selected into a context, which stays alive.
bool DeleteObject(HGDIOBJ object);

// Single-line text in the selected font with the top-left of its cell at the rectangle's
// top-left. DT_CALCRECT only measures: the rectangle's right and bottom become left + width and
// top + height. Otherwise the text's cell is filled with the background colour and the glyphs
// drawn in the text colour, clipped to the rectangle (unless DT_NOCLIP) and to the bitmap.
// count -1 takes the text up to its terminating zero. Gives the text height, 0 on failure.
int32_t DrawTextA(HGDIDC dc, const char* text, int32_t count, RECT* rect, uint32_t format);

// Copies lines of the bitmap, converted to the 24- or 32-bit format the header asks for (a
// negative height for top-down rows), into bits. With null bits it only completes the header.
// Gives the number of lines copied, 0 on failure.
int32_t GetDIBits(HGDIDC dc, HBITMAP bitmap, uint32_t start, uint32_t lines, void* bits, BITMAPINFO* info,
                  uint32_t usage);

namespace qvgdi {
// GDI objects alive now: leaks show here.
int32_t LiveObjectCount();
} // namespace qvgdi
