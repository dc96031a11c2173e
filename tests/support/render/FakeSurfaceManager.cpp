/*
 * Makes fake surfaces of two kinds. Sized ones are kept by the manager. File ones are handed to
 * the caller, loaded and sized from their first image when pictures are required.
 */
#include "tests/support/render/FakeSurfaceManager.h"

#include "renderer/AnimatedSurfaceList.h"
#include "renderer/Renderer.h"

Surface* FakeSurfaceManager::CreateSurface(uint32_t width, uint32_t height) {
    // The manager owns these, so the returned pointer lives as long as the manager does.
    mSized.push_back(std::make_unique<FakeSurface>(width, height));
    return mSized.back().get();
}

Surface* FakeSurfaceManager::CreateSurfaceForFile(const String& fileName, uint32_t loadFlag) {
    auto surface = std::make_unique<FakeSurface>();
    surface->SetFile(FileName(fileName));
    // With pictures not required, the surface is returned with only its file set and nothing
    // loaded.
    if (!mPicturesRequired)
        return surface.release();
    // On a failed load the function returns null, and the unique_ptr deletes the surface.
    if (!surface->LoadImage(FileName(fileName), loadFlag))
        return nullptr;
    surface->mWidth = surface->GetImage(0).GetWidth();
    surface->mHeight = surface->GetImage(0).GetHeight();
    surface->mSourceWidth = surface->mWidth;
    surface->mSourceHeight = surface->mHeight;
    const MaterialRecord* material = FindMaterial(surface->GetName());
    // An animation is registered only when a global renderer exists. Frames that GetSurface cannot
    // provide are left out of it.
    if (material != nullptr && (material->mFlags & MaterialRecord::kAnimated) != 0 && gRenderer != nullptr) {
        AnimatedSurface* animation = gRenderer->AddAnimatedSurface(
            surface.get(), static_cast<uint32_t>(material->mAnimationMode), material->mFrameTime);
        for (const String& frame : material->mFrameNames) {
            if (Surface* frameSurface = GetSurface(frame, 1))
                animation->mFrames.Append(frameSurface);
        }
    }
    // Ownership passes to the caller.
    return surface.release();
}

void FakeSurfaceManager::ReleaseDeviceSurface(Surface& surface) {
    if (auto* fake = dynamic_cast<FakeSurface*>(&surface))
        fake->ReleaseDeviceImages();
}
