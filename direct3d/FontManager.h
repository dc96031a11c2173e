#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "direct3d/RendererFont.h"
#include "foundation/Colour.h"
#include "foundation/String.h"

class Direct3DDevice;
class DirectDrawSurface;
class IDirectDraw4;

// The renderer's fonts by name. The renderer makes a new manager at every reset; it builds the
// default font on the back buffer's pixel format.
class FontManager {
public:
    static constexpr const char* kDefaultName = "RendererDefault";
    static constexpr const char* kDefaultFace = "Arial";
    static constexpr uint32_t kDefaultPointSize = 8;

    FontManager() = default;
    virtual ~FontManager() = default;
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // Keeps the three (not owned) and adds the default font: yellow on a magenta key. True.
    bool Init(Direct3DDevice* device, IDirectDraw4* directDraw, DirectDrawSurface* templateSurface);
    // The font of that name when there is one; otherwise a new one, built on the template and
    // appended. Null only without a template.
    RendererFont* AddFont(const String& name, const String& face, uint32_t pointSize,
                          const Colour& textColour, const Colour& backgroundColour, bool colourKeyed);
    // The first font whose name equals the name exactly; null when none does.
    RendererFont* FindFont(const String& name) const;
    virtual bool Refresh() { return true; }

    std::size_t Count() const { return mEntries.size(); }

private:
    struct Entry {
        String mName;
        std::unique_ptr<RendererFont> mFont;
    };
    std::vector<Entry> mEntries;
    Direct3DDevice* mDevice = nullptr;
    IDirectDraw4* mDirectDraw = nullptr;
    DirectDrawSurface* mTemplate = nullptr;
};
