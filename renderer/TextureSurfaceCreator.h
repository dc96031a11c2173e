#pragma once

class Surface;

// Gives a surface its device surface, building it from the surface's images when it has none.
class TextureSurfaceCreator {
public:
    virtual ~TextureSurfaceCreator() = default;
    // Null for a null surface.
    virtual void* CreateDeviceSurface(Surface* surface) = 0;
};
