/*
 * Draws the driver's batches in software. Each triangle or line batch locks the back buffer and
 * z-buffer through the rasteriser, draws each index group whose indices all lie inside the vertex
 * array, then unlocks them. Triangle batches also lock the main texture's system copy and choose
 * the routine once per batch, with the clamp bit set in FlushTriangles before the base flush runs.
 */
#include "direct3d/SoftwarePrimitiveDriver.h"

#include "direct3d/DirectDrawSurface.h"
#include "renderer/Surface.h"
#include "renderer/TextureManager.h"

SoftwarePrimitiveDriver::SoftwarePrimitiveDriver() = default;

SoftwarePrimitiveDriver::~SoftwarePrimitiveDriver() = default;

// Keeps the top bits of the low three bytes and drops the top byte: 0x00FF0000 gives 0xF800 in 565
// and 0x7C00 in 555.
uint16_t SoftwarePrimitiveDriver::PackLineColour(uint32_t c, bool rgb555) {
    if (rgb555)
        return static_cast<uint16_t>(((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F));
    return static_cast<uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
}

// Null when there is no manager, no present main texture or no system copy, and SetTexture takes
// null as an untextured batch.
IDirectDrawSurface4* SoftwarePrimitiveDriver::MainSystemTexture() const {
    if (mTextures == nullptr || mTextures->mMain.mPresent == 0 || mTextures->mMain.mTexture == nullptr)
        return nullptr;
    const auto* system = static_cast<const DirectDrawSurface*>(mTextures->mMain.mTexture->mSystemCopy);
    return system != nullptr ? system->mSurface : nullptr;
}

bool SoftwarePrimitiveDriver::BeginTarget() {
    IDirectDrawSurface4* target = mBackBuffer != nullptr ? mBackBuffer->mSurface : nullptr;
    IDirectDrawSurface4* depth = mZBuffer != nullptr ? mZBuffer->mSurface : nullptr;
    return mRasterizer.BeginTarget(target, depth);
}

void SoftwarePrimitiveDriver::FlushTriangles() {
    // Only a pending triangle batch sets or clears the clamp bit; a line batch or an empty one
    // leaves the state word as it was.
    if (mPendingVertices != 0 && mPendingIndices != 0 && !mPendingLines) {
        const bool clamp = mTextures != nullptr && mTextures->mMain.mAddressing == kClampBothAddressing;
        if (clamp)
            mRasterizer.mStateWord |= RASTER_CLAMP;
        else
            mRasterizer.mStateWord &= ~RASTER_CLAMP;
    }
    Direct3DPrimitiveDriver::FlushTriangles();
}

void SoftwarePrimitiveDriver::DrawTriangleBatch(const Direct3DVertex* vertices, uint32_t vertexCount,
                                                const uint16_t* indices, uint32_t indexCount) {
    // A target, z-buffer or texture that cannot be locked draws nothing of the batch rather than
    // writing through an address of an earlier lock.
    if (!BeginTarget())
        return;
    // SetTexture may change the untextured bit, so the routine is chosen after it. When the
    // texture cannot be locked, no triangle is drawn but both unlocks below still run.
    if (mRasterizer.SetTexture(MainSystemTexture())) {
        mRasterizer.SelectRasterRoutine(mRasterizer.mStateWord);
        // With 7 indices, triangles start at 0 and 3 and index 6 is ignored.
        for (uint32_t i = 0; i + 3 <= indexCount; i += 3) {
            const uint16_t a = indices[i];
            const uint16_t b = indices[i + 1];
            const uint16_t c = indices[i + 2];
            if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
                continue;
            mRasterizer.DrawTriangle(&vertices[a], &vertices[b], &vertices[c]);
        }
    }
    mRasterizer.EndTexture();
    mRasterizer.EndTarget();
}

void SoftwarePrimitiveDriver::DrawLineBatch(const Direct3DLineVertex* vertices, uint32_t vertexCount,
                                            const uint16_t* indices, uint32_t indexCount) {
    if (!BeginTarget())
        return;
    const bool rgb555 = (mRasterizer.mStateWord & RASTER_RGB555) != 0;
    for (uint32_t i = 0; i + 2 <= indexCount; i += 2) {
        const uint16_t a = indices[i];
        const uint16_t b = indices[i + 1];
        if (a >= vertexCount || b >= vertexCount)
            continue;
        // Each line in its own colour: a batch holds lines of many colours.
        mRasterizer.DrawLine(vertices[a].mX, vertices[a].mY, vertices[b].mX, vertices[b].mY,
                             PackLineColour(vertices[a].mDiffuse, rgb555));
    }
    mRasterizer.EndTarget();
}
