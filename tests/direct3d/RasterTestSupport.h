#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "direct3d/Direct3DPrimitiveDriver.h"
#include "direct3d/DirectDrawSurface.h"
#include "direct3d/SoftwareRasterizer.h"
#include "platform/directx/DirectDraw.h"
#include "platform/directx/StandIn.h"
#include "tests/direct3d/StandInSupport.h"

namespace d3dtest {

// A 16-bit target with its z-buffer, both with guard rows of the given count before and after
// their memory, drawn into by one rasteriser.
class RasterTarget {
public:
    RasterTarget(uint32_t width, uint32_t height, const DDPIXELFORMAT& format = qvdirectx::Format565(),
                 uint32_t guardRows = 4)
        : mWidth(width), mHeight(height) {
        // Two bytes per pixel times the width gives guard rows of whole lines. This must be set
        // before the Make calls, which read it.
        qvdirectx::Config().guardBytes = guardRows * width * 2;
        mTarget = mDraw.Make(width, height, format);
        mDepth = mDraw.Make(width, height, qvdirectx::FormatZ(16), DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY);
        // The target starts at 0 so that Mask can tell written pixels apart, and the depth buffer
        // starts with every bit set.
        Fill(mTarget->mSurface, 0);
        Fill(mDepth->mSurface, 0xFFFF);
        // The green mask shifted down by 5 is 0x1F only for 5-5-5 (0x03E0); for 5-6-5 (0x07E0) it
        // is 0x3F.
        if ((format.dwGBitMask >> 5) == 0x1F)
            mRasterizer.mStateWord |= RASTER_RGB555;
    }
    // Ends the texture and then the target even if End already ran, before checking that no
    // surface was written outside its memory.
    ~RasterTarget() {
        mRasterizer.EndTexture();
        mRasterizer.EndTarget();
        EXPECT_TRUE(qvdirectx::GuardsIntact(mTarget->mSurface)) << "target written outside its memory";
        EXPECT_TRUE(qvdirectx::GuardsIntact(mDepth->mSurface)) << "z-buffer written outside its memory";
        if (mTexture) {
            EXPECT_TRUE(qvdirectx::GuardsIntact(mTexture->mSurface));
        }
    }

    static void Fill(IDirectDrawSurface4* surface, uint16_t value) {
        DDSURFACEDESC2 desc;
        desc.dwSize = DDSURFACEDESC2::kSize;
        ASSERT_EQ(surface->Lock(nullptr, &desc, 0, nullptr), DD_OK);
        for (uint32_t y = 0; y < desc.dwHeight; ++y) {
            // Rows are addressed by lPitch, since a row may take more bytes than width times 2.
            auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            for (uint32_t x = 0; x < desc.dwWidth; ++x)
                row[x] = value;
        }
        surface->Unlock(nullptr);
    }

    // A texture whose texels are given row by row.
    void MakeTexture(uint32_t width, uint32_t height, const std::vector<uint16_t>& texels,
                     const DDPIXELFORMAT& format = qvdirectx::Format565()) {
        mTexture = mDraw.Make(width, height, format, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY);
        DDSURFACEDESC2 desc;
        desc.dwSize = DDSURFACEDESC2::kSize;
        ASSERT_EQ(mTexture->mSurface->Lock(nullptr, &desc, 0, nullptr), DD_OK);
        for (uint32_t y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            for (uint32_t x = 0; x < width; ++x)
                row[x] = texels[y * width + x];
        }
        mTexture->mSurface->Unlock(nullptr);
    }

    bool Begin() {
        if (!mRasterizer.BeginTarget(mTarget->mSurface, mDepth->mSurface))
            return false;
        // A texture is bound only if MakeTexture made one; without it, Begin depends only on
        // BeginTarget.
        return !mTexture || mRasterizer.SetTexture(mTexture->mSurface);
    }
    void End() {
        mRasterizer.EndTexture();
        mRasterizer.EndTarget();
    }

    // One triangle in the given state, begun and ended around it.
    void Draw(uint32_t state, const Direct3DVertex& a, const Direct3DVertex& b, const Direct3DVertex& c) {
        ASSERT_TRUE(Begin());
        // Only the RGB555 bit of the old state is kept, so each draw runs in exactly the state
        // given plus the target's pixel layout.
        mRasterizer.mStateWord = (mRasterizer.mStateWord & RASTER_RGB555) | state;
        // The routine is chosen from the state word just set, so it must follow that assignment.
        mRasterizer.SelectRasterRoutine(mRasterizer.mStateWord);
        mRasterizer.DrawTriangle(&a, &b, &c);
        End();
    }

    std::vector<uint16_t> Pixels() const { return Pixels16(mTarget->mSurface); }
    std::vector<uint16_t> Depths() const { return Pixels16(mDepth->mSurface); }
    // Copies the whole target on each call.
    uint16_t At(uint32_t x, uint32_t y) const { return Pixels()[y * mWidth + x]; }

    // The target as rows of '#' (written) and '.' (still 0).
    std::vector<std::string> Mask() const {
        // A written pixel that comes out as 0 shows as '.', the same as an untouched one.
        const std::vector<uint16_t> pixels = Pixels();
        std::vector<std::string> rows(mHeight, std::string(mWidth, '.'));
        for (uint32_t y = 0; y < mHeight; ++y)
            for (uint32_t x = 0; x < mWidth; ++x)
                if (pixels[y * mWidth + x] != 0)
                    rows[y][x] = '#';
        return rows;
    }

    StandInDraw mDraw;
    uint32_t mWidth;
    uint32_t mHeight;
    std::unique_ptr<DirectDrawSurface> mTarget;
    std::unique_ptr<DirectDrawSurface> mDepth;
    std::unique_ptr<DirectDrawSurface> mTexture;
    SoftwareRasterizer mRasterizer;
};

// Defaults give an opaque white vertex at depth 0.5 with rhw 1 and texture coordinates 0, 0.
inline Direct3DVertex RasterVertex(float x, float y, uint32_t diffuse = 0xFFFFFFFF, float u = 0.0f,
                                   float v = 0.0f, float z = 0.5f, float rhw = 1.0f) {
    Direct3DVertex vertex;
    vertex.mX = x;
    vertex.mY = y;
    vertex.mZ = z;
    vertex.mRhw = rhw;
    vertex.mDiffuse = diffuse;
    vertex.mU = u;
    vertex.mV = v;
    return vertex;
}

} // namespace d3dtest
