#pragma once

#include <cstdint>
#include <limits>

#include "foundation/Colour.h"
#include "foundation/String.h"

class Direct3DDevice;
class Direct3DSurface;
class DirectDrawSurface;
class IDirectDraw4;

// One font of the renderer's text: every character drawn once by GDI into a small system-memory
// surface in the target's pixel format, then text is drawn by blitting those glyphs.
class RendererFont {
public:
    // Codes 0-254 have a glyph slot; 255 never has a glyph.
    static constexpr uint32_t kGlyphCount = 255;
    static constexpr int32_t kNoLimit = std::numeric_limits<int32_t>::max();

    RendererFont(Direct3DDevice* device, IDirectDraw4* directDraw, const String& face);
    ~RendererFont();
    RendererFont(const RendererFont&) = delete;
    RendererFont& operator=(const RendererFont&) = delete;

    // Draws the glyphs in the template's pixel format; a keyed font keys its background. False
    // when no drawing context can be made on the template.
    bool Build(DirectDrawSurface& templateSurface, uint32_t pointSize, const Colour& textColour,
               const Colour& backgroundColour, bool colourKeyed);

    // 0 for a code without a glyph.
    int32_t GlyphWidth(uint32_t code) const;
    int32_t GlyphHeight(uint32_t code) const;
    int32_t TextWidth(const char* text) const;
    // Blits the glyph's top-left width x height at (x, y); gives its width, 0 without a glyph.
    int32_t DrawChar(uint32_t code, DirectDrawSurface& destination, int32_t x, int32_t y) const;
    // Each character in turn; a character whose glyph would pass either limit is not drawn.
    // Gives the total advance; 0 for a null or empty text.
    int32_t DrawString(const char* text, int32_t x, int32_t y, DirectDrawSurface& destination,
                       int32_t limitX = kNoLimit, int32_t limitY = kNoLimit) const;

    bool IsBuilt() const { return mBuilt != 0; }
    const String& GetFace() const { return mFace; }
    const Direct3DSurface* Glyph(uint32_t code) const { return code < kGlyphCount ? mGlyphs[code] : nullptr; }

private:
    void ReleaseGlyphs();

    String mFace;
    uint8_t mBuilt = 0;
    Colour mTextColour;
    Colour mBackgroundColour;
    uint8_t mColourKeyed = 0;
    Direct3DSurface* mGlyphs[kGlyphCount] = {};
    Direct3DDevice* mDevice = nullptr;
    IDirectDraw4* mDirectDraw = nullptr;
};
