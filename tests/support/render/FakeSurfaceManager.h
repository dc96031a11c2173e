#pragma once

#include <memory>
#include <vector>

#include "renderer/SurfaceManager.h"
#include "tests/support/render/FakeSurface.h"

// The surface manager of the in-memory back end: a surface for a file loads image 0 through the
// image loader (which finds it through the renderer's search paths), takes its size from it and,
// for an animated material, registers the animation with the further frames as surfaces.
class FakeSurfaceManager : public SurfaceManager {
public:
    Surface* CreateSurface(uint32_t width, uint32_t height) override;
    Surface* CreateSurfaceForFile(const String& fileName, uint32_t loadFlag) override;
    void ReleaseDeviceSurface(Surface& surface) override;

    std::vector<std::unique_ptr<FakeSurface>> mSized;
    // Off: a surface is made for any name, without a picture when its file cannot be loaded.
    bool mPicturesRequired = true;
};
