#pragma once

#include <cstdint>

#include "foundation/String.h"

class Surface;
struct MaterialRecord;

// The renderer's registry of textures and materials. The back end creates the surfaces.
class SurfaceManager {
public:
    virtual ~SurfaceManager() = default;

    // The surface of that file name, created when it does not exist yet; null when it cannot be.
    virtual Surface* GetSurface(const String& fileName, uint32_t loadFlag) = 0;
    // The material record of a lower-cased base name, or null.
    virtual const MaterialRecord* FindMaterial(const String& key) const = 0;
    // Restarts the surface id counter; ids are handed out afresh in look-up order.
    virtual void ResetSurfaceIds() = 0;
    virtual Surface* CreateSurface(uint32_t width, uint32_t height) = 0;
};
