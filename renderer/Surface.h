#pragma once

#include <cstdint>

#include "foundation/Colour.h"
#include "foundation/FileName.h"
#include "foundation/GrowArray.h"
#include "foundation/String.h"
#include "renderer/Image.h"
#include "renderer/TextureCategories.h"

// A rectangle handed unchanged to the back end's blits and fills.
struct SurfaceRect {
    int32_t mLeft = 0;
    int32_t mTop = 0;
    int32_t mRight = 0;
    int32_t mBottom = 0;
};

// A texture of the renderer: a named image (image 0, with explicit mip levels after it), its size,
// its copies in system and texture memory, and the links by which the texture cache keeps it in
// one least-recently-used list per pool. Only the back end creates surfaces and implements the
// device operations; the device objects are opaque here and owned by the back end's surface.
class Surface {
public:
    static constexpr uint32_t kPoolCount = 2;

    Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    virtual ~Surface();

    // --- Device operations, implemented by the back end ---
    // The extra argument of each blit is ignored.
    virtual bool BlitToBackBuffer(int32_t x, int32_t y, uint32_t unused) = 0;
    virtual bool BlitToSurface(Surface& destination, int32_t x, int32_t y, uint32_t unused) = 0;
    virtual bool BlitRectToBackBuffer(const SurfaceRect& source, const SurfaceRect& destination,
                                      uint32_t unused) = 0;
    virtual bool BlitRectToSurface(Surface& destination, const SurfaceRect& source,
                                   const SurfaceRect& destinationRect, uint32_t unused) = 0;
    // colour: red in the lowest byte, then green, then blue; drawn at full alpha.
    virtual bool FillRect(const SurfaceRect& rect, const uint32_t* colour) = 0;
    // False when there is no system copy.
    virtual bool FillSystemRect(const SurfaceRect& rect, const uint32_t* colour) = 0;
    virtual bool SpareOperationA() = 0;
    virtual bool SpareOperationB() = 0;
    // Shade enabled = enabled; shade = (level, level, level, 1). Returns the level.
    virtual float SetShade(uint8_t enabled, float level);

    // The model loaders' name for SetShade: the self-lit mark and colour.
    void SetFlatColour(bool on, float value) { SetShade(on ? 1 : 0, value); }
    bool HasFlatColour() const { return mShadeEnabled != 0; }
    const Colour& GetFlatColour() const { return mShade; }

    // The image file the surface was made from; its base name becomes the name.
    void SetFile(const FileName& file);
    const FileName& GetFile() const { return mFile; }
    // The key of the surface's material record.
    const String& GetName() const { return mName; }

    // Image i, the array grown to hold it; loaded from its own file name when it has no pixels.
    // Throws std::bad_alloc when the array cannot grow.
    Image& GetImage(uint32_t index);
    uint32_t GetImageCount() const { return static_cast<uint32_t>(mImages.Count()); }
    // Loads image 0 from the file; the result of the load.
    bool LoadImage(const FileName& file, uint32_t loadFlag);
    // Frees the pixels of every image (loading each first, as GetImage does).
    void ReleaseImagePixels();

    // The program-wide id counter that every new surface draws from; it starts at 1.
    static uint32_t TakeNextId();
    static void RestartIds();

    // The stored device surface, or the one the renderer builds for this surface.
    void* GetDeviceSurface();

    int32_t GetPoolCategory(uint32_t pool) const {
        return pool < kPoolCount ? mCategory[pool] : texturecategory::kNone;
    }
    // The size class of the surface, 0 to 77. A size that is not a power of two, or that fits no
    // class, is first made square (at most 256 by 256) by resampling image 0, with a message.
    // texturecategory::kNone when even that gives no class (no picture to resample).
    int32_t GetTextureCategory(uint8_t setFlag);

    // Set while the images still have to be copied into the device texture.
    uint32_t mUploadPending = 1;
    // Selects the second category of a size.
    uint8_t mAlternateCategory = 0;
    uint8_t mShadeEnabled = 0;
    Colour mShade{0.0f, 0.0f, 0.0f, 1.0f};
    // Texture memory taken by the device texture; set by the back end.
    uint32_t mTextureBytes = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mBackEndWord = 0;
    // The flags word of the surface's material record, copied in by the model loaders.
    uint32_t mMaterialFlags = 0;
    uint32_t mReferenceCount = 0;
    // Per pool: the next older and the next newer surface of the cache list it is filed in.
    Surface* mCacheNext[kPoolCount] = {nullptr, nullptr};
    Surface* mCachePrevious[kPoolCount] = {nullptr, nullptr};
    uint32_t mId = 0;
    void* mSystemCopy = nullptr;
    void* mDeviceSurface = nullptr;
    // Per pool: the device texture while the surface is resident there.
    void* mTexture[kPoolCount] = {nullptr, nullptr};
    // Per pool: the category the surface is filed under there; kNone when in no list.
    int32_t mCategory[kPoolCount] = {texturecategory::kNone, texturecategory::kNone};
    // Set when the animation it owns moved to another frame.
    uint8_t mFrameChanged = 0;
    // Doubled by the texture cache when no room can be made, so the system copy is rebuilt smaller.
    uint32_t mDownscale = 1;

private:
    // Resamples image 0 into a square of the side; false when there is no picture to resample.
    bool MakeSquare(uint32_t side, uint32_t& width, uint32_t& height);

    FileName mFile;
    String mName;
    GrowArray<Image> mImages{1};
};
