/*
 * Implements the part of a surface that does not depend on the back end. That covers the
 * program-wide id counter, the image array that grows and loads on demand, the device surface
 * built on first request, and the choice of texture category. GetTextureCategory checks the size
 * first. When the size is unusable it warns through the renderer and resamples image 0 into a
 * power-of-two square, then asks the category table again. The destructor takes the surface out of
 * the texture cache's lists.
 */
#include "renderer/Surface.h"

#include <algorithm>
#include <limits>
#include <new>

#include "foundation/LogStream.h"
#include "renderer/MessageDialog.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "renderer/TextureManager.h"

namespace {

// Program-wide: every surface takes the next id when it is built.
uint32_t gNextSurfaceId = 1;

// Silent when there is no renderer. The text starts "Surface [" plus the name, so rest begins with
// the closing bracket.
void ShowSurfaceMessage(const String& name, const char* rest, MessageIcon icon) {
    if (gRenderer == nullptr)
        return;
    String text("Surface [");
    text += name;
    text += rest;
    gRenderer->ShowMessage(text.Text(), icon);
}

} // namespace

Surface::Surface() : mId(TakeNextId()) {}

uint32_t Surface::TakeNextId() {
    return gNextSurfaceId++;
}

void Surface::RestartIds() {
    gNextSurfaceId = 1;
}

Surface::~Surface() {
    // A surface still filed in a cache list must leave it, or the list would point at freed memory.
    if (gRenderer != nullptr && gRenderer->GetTextureManager() != nullptr &&
        gRenderer->GetTextureManager()->GetCache() != nullptr)
        gRenderer->GetTextureManager()->GetCache()->Forget(*this);
}

float Surface::SetShade(uint8_t enabled, float level) {
    mShadeEnabled = enabled;
    mShade = Colour(level, level, level, 1.0f);
    return level;
}

void Surface::SetFile(const FileName& file) {
    mFile = file;
    mName = file.GetBaseName();
}

Image& Surface::GetImage(uint32_t index) {
    // Indices from INT32_MAX up throw, because index + 1 must fit the array's signed count.
    if (index >= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        throw std::bad_alloc();
    const auto needed = static_cast<int32_t>(index) + 1;
    // The array only grows here; asking for a lower index never shrinks it.
    if (mImages.Count() < needed && !mImages.SetSize(needed))
        throw std::bad_alloc();
    Image& image = mImages[static_cast<int32_t>(index)];
    // An image that was never named has no file to come from.
    if (image.GetPixels() == nullptr && image.GetName().Length() > 0)
        image.Load(image.GetName(), true);
    return image;
}

bool Surface::LoadImage(const FileName& file, uint32_t loadFlag) {
    if (mImages.Count() < 1 && !mImages.SetSize(1))
        return false;
    return mImages[0].Load(file, loadFlag != 0);
}

void Surface::ReleaseImagePixels() {
    for (uint32_t i = 0; i < GetImageCount(); ++i)
        GetImage(i).FreePixels();
}

void* Surface::GetDeviceSurface() {
    // Built once and cached; stays null while there is no renderer.
    if (mDeviceSurface == nullptr && gRenderer != nullptr)
        mDeviceSurface = gRenderer->CreateDeviceSurface(this);
    return mDeviceSurface;
}

bool Surface::MakeSquare(uint32_t side, uint32_t& width, uint32_t& height) {
    Image& image = GetImage(0);
    if (image.GetPixels() == nullptr)
        return false;
    if (!image.Scale(image, side, side, false, Colour()))
        return false;
    width = image.GetWidth();
    height = image.GetHeight();
    // Succeeds only when the resampled image has exactly the requested side.
    return width == side && height == side;
}

int32_t Surface::GetTextureCategory(uint8_t setFlag) {
    using namespace texturecategory;
    const bool alternate = mAlternateCategory != 0;
    // Only these local copies follow a resample; mWidth and mHeight keep the old size.
    uint32_t width = mWidth;
    uint32_t height = mHeight;
    // Worked: 300 by 200 is not a power of two, so it is resampled to 128 by 128, the largest
    // power of two not above 200.
    if (LargestPowerOfTwoNotAbove(width) != width || LargestPowerOfTwoNotAbove(height) != height) {
        ShowSurfaceMessage(mName, "] does not have dimensions that are a power of 2!", MessageIcon::Notice);
        if (!MakeSquare(LargestPowerOfTwoNotAbove(std::min(width, height)), width, height)) {
            Log() << "Surface [" << mName << "] has no picture to resample" << '\n';
            Log().Emit();
            return kNone;
        }
    }
    int32_t category = Find(alternate, setFlag != 0, width, height);
    if (category != kNotFound)
        return category;
    ShowSurfaceMessage(mName, "] does not fit into a texture category!", MessageIcon::Warning);
    // Every power-of-two square up to the largest side has a category, so one resample is the
    // last attempt; a larger square would fit no better the next time round.
    const uint32_t side = std::min(LargestPowerOfTwoNotAbove(std::min(width, height)), kMaxSide);
    if (!MakeSquare(side, width, height)) {
        Log() << "Surface [" << mName << "] has no picture to resample" << '\n';
        Log().Emit();
        return kNone;
    }
    category = Find(alternate, setFlag != 0, width, height);
    return category != kNotFound ? category : kNone;
}
