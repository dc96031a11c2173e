#pragma once

#include <cstdint>

#include "platform/directx/DxTypes.h"

class IDirectDrawSurface4;
struct Direct3DVertex;

// The state word's bits: everything that changes how a triangle is filled.
inline constexpr uint32_t RASTER_RGB555 = 0x001;
inline constexpr uint32_t RASTER_BLEND = 0x002;
inline constexpr uint32_t RASTER_CLAMP = 0x004;
inline constexpr uint32_t RASTER_COLORKEY = 0x008;
inline constexpr uint32_t RASTER_GOURAUD = 0x010;
inline constexpr uint32_t RASTER_NOTEXTURE = 0x020;
inline constexpr uint32_t RASTER_PERSPECTIVE = 0x040;
inline constexpr uint32_t RASTER_ZTEST = 0x080;
inline constexpr uint32_t RASTER_ZWRITE = 0x100;

// The renderer's own scan converter for 16-bit targets: triangles and lines of the software
// primitive driver's batches go straight into the back buffer's memory, with a 16-bit z-buffer
// and one 16-bit texture. Each combination of the nine state bits has its own triangle and span
// routine, chosen once per batch from two 512-row tables.
//
// The target, z-buffer and texture stay locked from BeginTarget/SetTexture until
// EndTarget/EndTexture, so the addresses drawn through are the ones the locks gave. A lock that
// fails, or a surface the routines cannot address (wider than 640 pixels, a pitch other than two
// bytes per pixel times the width, a z-buffer smaller than the target), leaves nothing bound and
// every draw of the batch does nothing; the refusal is logged once per rasteriser.
//
// The routines keep their per-row values at file scope, so only one rasteriser draws at a time.
class SoftwareRasterizer {
public:
    static constexpr uint32_t kMaxWidth = 640;
    static constexpr uint32_t kStateRows = 512;

    using TriangleRoutine = void (*)(SoftwareRasterizer& rasterizer, const Direct3DVertex* first,
                                     const Direct3DVertex* second, const Direct3DVertex* third);
    using SpanRoutine = void (*)(int32_t count);

    SoftwareRasterizer();
    // Unlocks whatever is still bound.
    virtual ~SoftwareRasterizer();
    SoftwareRasterizer(const SoftwareRasterizer&) = delete;
    SoftwareRasterizer& operator=(const SoftwareRasterizer&) = delete;

    // Locks both surfaces for the batch; false (nothing bound) when either is missing, a lock
    // fails or the surfaces do not fit the routines.
    bool BeginTarget(IDirectDrawSurface4* target, IDirectDrawSurface4* depth);
    void EndTarget();
    // Null marks the batch untextured and changes nothing else. A texture that cannot be locked
    // or addressed leaves no texture bound, so the batch's textured triangles draw nothing.
    bool SetTexture(IDirectDrawSurface4* texture);
    void EndTexture();
    // Channels 0 to 255, packed into the target's pixel format.
    void SetColorKey(int32_t red, int32_t green, int32_t blue);
    void SelectRasterRoutine(uint32_t state);
    // A one-pixel line, both ends included, no depth; clipped to the target.
    void DrawLine(float x0, float y0, float x1, float y1, uint16_t colour);
    // The current triangle routine on three device vertices.
    void DrawTriangle(const Direct3DVertex* first, const Direct3DVertex* second,
                      const Direct3DVertex* third) {
        mTriangleRoutine(*this, first, second, third);
    }

    // --- What the routines and tests read ---
    bool HasTarget() const { return mTargetPixels != nullptr; }
    uint16_t* TargetPixels() const { return mTargetPixels; }
    uint16_t* DepthPixels() const { return mDepthPixels; }
    uint32_t Width() const { return mWidth; }
    uint32_t Height() const { return mHeight; }
    uint32_t LastRow() const { return mLastRow; }
    TriangleRoutine CurrentTriangleRoutine() const { return mTriangleRoutine; }
    TriangleRoutine TriangleRoutineAt(uint32_t row) const { return mTriangleTable[row % kStateRows]; }
    SpanRoutine SpanRoutineAt(uint32_t row) const { return mSpanTable[row % kStateRows]; }

    // The file-scope drawing state the routines share.
    static SpanRoutine CurrentSpanRoutine();
    static uint16_t ColorKey();
    static const uint16_t* TexturePixels();
    static uint32_t TextureWidth();
    static uint32_t TextureHeight();
    // 32768 / n and 65536 / n for n = 0 to 640.
    static float Reciprocal32768(uint32_t n);
    static float Reciprocal65536(uint32_t n);

    // Only bits 0 to 8 are used.
    uint32_t mStateWord = 0;

private:
    bool LockSurface(IDirectDrawSurface4* surface, DDSURFACEDESC2& description, const char* what);
    void LogRefusal(const char* what, const DDSURFACEDESC2& description);
    void WriteTableRows();

    IDirectDrawSurface4* mTarget = nullptr;
    DDSURFACEDESC2 mTargetDescription;
    uint16_t* mTargetPixels = nullptr;
    IDirectDrawSurface4* mDepth = nullptr;
    DDSURFACEDESC2 mDepthDescription;
    uint16_t* mDepthPixels = nullptr;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mLastRow = 0;
    IDirectDrawSurface4* mTexture = nullptr;
    DDSURFACEDESC2 mTextureDescription;
    TriangleRoutine mTriangleRoutine = nullptr;
    TriangleRoutine mTriangleTable[kStateRows] = {};
    SpanRoutine mSpanTable[kStateRows] = {};
    bool mRefusalLogged = false;
};
