/*
 * Keeps the renderer's fonts as owned entries in a vector and hands out raw pointers that stay
 * valid while the manager lives, since entries are never removed. Init must run first: it stores
 * the device, DirectDraw object and template surface that every later AddFont builds on, then adds
 * the default font.
 */
#include "direct3d/FontManager.h"

bool FontManager::Init(Direct3DDevice* device, IDirectDraw4* directDraw, DirectDrawSurface* templateSurface) {
    mDevice = device;
    mDirectDraw = directDraw;
    mTemplate = templateSurface;
    AddFont(String(kDefaultName), String(kDefaultFace), kDefaultPointSize, Colour(255, 255, 0, 255),
            Colour(255, 0, 255, 255), true);
    return true;
}

RendererFont* FontManager::AddFont(const String& name, const String& face, uint32_t pointSize,
                                   const Colour& textColour, const Colour& backgroundColour,
                                   bool colourKeyed) {
    // A name already present returns its font unchanged, so the face, size and colours of the
    // later call are ignored.
    if (RendererFont* existing = FindFont(name))
        return existing;
    if (mTemplate == nullptr)
        return nullptr;
    auto font = std::make_unique<RendererFont>(mDevice, mDirectDraw, face);
    // A font that cannot be built stays, without glyphs: text drawn with it draws nothing.
    font->Build(*mTemplate, pointSize, textColour, backgroundColour, colourKeyed);
    mEntries.push_back(Entry{name, std::move(font)});
    return mEntries.back().mFont.get();
}

RendererFont* FontManager::FindFont(const String& name) const {
    for (const Entry& entry : mEntries) {
        if (entry.mName == name)
            return entry.mFont.get();
    }
    return nullptr;
}
