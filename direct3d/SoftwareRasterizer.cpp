/*
 * Locks 16-bit surfaces for the file-scope triangle and span routines, and draws lines itself.
 * BeginTarget and SetTexture lock the target, z-buffer and texture, and copy their addresses and
 * sizes into members and the shared texture state. SelectRasterRoutine then picks routines from
 * the two state-indexed tables that the constructor fills. EndTexture and EndTarget, which the
 * destructor also runs, unlock the surfaces and clear those addresses, so each bind must be paired
 * with its end.
 */
#include "direct3d/SoftwareRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>

#include "direct3d/SoftwareRasterizerRoutines.h"
#include "foundation/LogStream.h"
#include "platform/directx/DirectDraw.h"

using namespace softraster;

SoftwareRasterizer::SoftwareRasterizer() {
    gTexture.mPixels = nullptr;
    // Each state without a row of its own falls back to the default affine routine and no span
    // routine, so any state word gives a callable triangle routine.
    std::fill(std::begin(mTriangleTable), std::end(mTriangleTable), &DrawTexturedAffineDefault);
    std::fill(std::begin(mSpanTable), std::end(mSpanTable), nullptr);
    // Entry n holds 32768/n and 65536/n, e.g. 51.2 and 102.4 for n = 640; entry 0 is infinity
    // instead of a division.
    gReciprocal32768[0] = std::numeric_limits<float>::infinity();
    gReciprocal65536[0] = std::numeric_limits<float>::infinity();
    for (uint32_t n = 1; n <= kMaxWidth; ++n) {
        gReciprocal32768[n] = 32768.0f / static_cast<float>(n);
        gReciprocal65536[n] = 65536.0f / static_cast<float>(n);
    }
    mStateWord = 0;
    WriteTableRows();
    SelectRasterRoutine(mStateWord);
}

SoftwareRasterizer::~SoftwareRasterizer() {
    EndTexture();
    EndTarget();
}

void SoftwareRasterizer::WriteTableRows() {
    struct Row {
        uint32_t mState;
        TriangleRoutine mTriangle;
        SpanRoutine mSpan;
    };
    // Each state is the OR of the bits its row needs. 24 is colour key plus Gouraud, and 25 adds
    // the 555 format, so it takes the 555 span. 220 is z-test, perspective, Gouraud, colour key
    // and clamp.
    const Row rows[] = {
        {0, &DrawTexturedAffine, nullptr},
        {1, &DrawTexturedAffine, nullptr},
        {8, &DrawTexturedAffineKey, nullptr},
        {9, &DrawTexturedAffineKey, nullptr},
        {24, &DrawGouraudTexturedAffine, &SpanGouraudTexturedKey565},
        {25, &DrawGouraudTexturedAffine, &SpanGouraudTexturedKey555},
        {48, &DrawGouraudUntextured, &SpanGouraud565},
        {64, &DrawTexturedPerspective, &SpanTextured},
        {65, &DrawTexturedPerspective, &SpanTextured},
        {72, &DrawTexturedPerspectiveKey, nullptr},
        {112, &DrawGouraudUntextured, &SpanGouraud565},
        {113, &DrawGouraudUntextured, &SpanGouraud555},
        {128, &DrawTexturedAffineZ, nullptr},
        {129, &DrawTexturedAffineZ, nullptr},
        {192, &DrawTexturedPerspectiveZ, nullptr},
        {216, &DrawGouraudTexturedPerspective, &SpanGouraudTexturedKeyZ565},
        {217, &DrawGouraudTexturedPerspective, &SpanGouraudTexturedKeyZ555},
        {220, &DrawGouraudTexturedPerspective, &SpanGouraudTexturedKeyClampZ565},
        {221, &DrawGouraudTexturedPerspective, &SpanGouraudTexturedKeyClampZ555},
        {384, &DrawTexturedAffineZW, nullptr},
        {385, &DrawTexturedAffineZW, nullptr},
        {386, &DrawTexturedAffineBlendZW, nullptr},
        {387, &DrawTexturedAffineBlendZW, nullptr},
        {392, &DrawTexturedAffineKeyZW, nullptr},
        {393, &DrawTexturedAffineKeyZW, nullptr},
        {394, &DrawTexturedAffineKeyBlendZW, nullptr},
        {395, &DrawTexturedAffineKeyBlendZW, nullptr},
        {400, &DrawGouraudTexturedAffineZW, nullptr},
        {401, &DrawGouraudTexturedAffineZW, &SpanGouraudTexturedZW555},
        {408, &DrawGouraudTexturedAffineKeyZW, nullptr},
        {409, &DrawGouraudTexturedAffineZW, &SpanGouraudTexturedKeyZW555},
        {448, &DrawTexturedPerspectiveZW, nullptr},
        {450, &DrawTexturedPerspectiveBlendZW, nullptr},
        {456, &DrawTexturedPerspectiveKeyZW, nullptr},
        {458, &DrawTexturedPerspectiveKeyBlendZW, nullptr},
        {464, &DrawGouraudTexturedPerspective, &SpanGouraudTexturedZW565},
        {465, &DrawGouraudTexturedPerspective, &SpanGouraudTexturedZW555},
        {472, &DrawGouraudTexturedPerspective, &SpanGouraudTexturedKeyZW565},
        {473, &DrawGouraudTexturedPerspective, &SpanGouraudTexturedKeyZW555},
        {496, &DrawGouraudUntextured, &SpanGouraud565},
        {497, &DrawGouraudUntextured, &SpanGouraud555},
    };
    // Rows written here replace the constructor's defaults at those states only.
    for (const Row& row : rows) {
        mTriangleTable[row.mState] = row.mTriangle;
        mSpanTable[row.mState] = row.mSpan;
    }
}

// --- Binding ---

void SoftwareRasterizer::LogRefusal(const char* what, const DDSURFACEDESC2& description) {
    // The flag is never cleared here, so only a rasteriser's first refusal is logged, whether it
    // comes from this method or from a failed lock.
    if (mRefusalLogged)
        return;
    mRefusalLogged = true;
    Log() << "SoftwareRasterizer: cannot draw with the " << what << " (" << description.dwWidth << " x "
          << description.dwHeight << ", " << description.ddpfPixelFormat.dwRGBBitCount << " bits, pitch "
          << description.lPitch << "); the batch is not drawn\n";
    Log().Emit();
}

bool SoftwareRasterizer::LockSurface(IDirectDrawSurface4* surface, DDSURFACEDESC2& description,
                                     const char* what) {
    // The description is zeroed and its size set before each lock, so no field of an earlier lock
    // survives.
    description = DDSURFACEDESC2{};
    description.dwSize = DDSURFACEDESC2::kSize;
    if (FAILED(surface->Lock(nullptr, &description, 0, nullptr))) {
        if (!mRefusalLogged) {
            mRefusalLogged = true;
            Log() << "SoftwareRasterizer: cannot lock the " << what << "; the batch is not drawn\n";
            Log().Emit();
        }
        return false;
    }
    // The routines address rows as two bytes per pixel times the width.
    const bool addressable = description.lpSurface != nullptr && description.dwWidth > 0 &&
                             description.dwHeight > 0 &&
                             description.lPitch == static_cast<int32_t>(2 * description.dwWidth);
    // A width of 640 needs a pitch of exactly 1280, so a padded pitch such as 1536 is refused. The
    // surface is unlocked before returning, so a refusal leaves nothing locked.
    if (!addressable) {
        surface->Unlock(nullptr);
        LogRefusal(what, description);
        return false;
    }
    return true;
}

bool SoftwareRasterizer::BeginTarget(IDirectDrawSurface4* target, IDirectDrawSurface4* depth) {
    // Any earlier bind is released first, so a failed call leaves nothing bound.
    EndTarget();
    if (target == nullptr || depth == nullptr)
        return false;
    if (!LockSurface(target, mTargetDescription, "target"))
        return false;
    // The reciprocal tables hold spans of at most 640 pixels.
    if (mTargetDescription.dwWidth > kMaxWidth) {
        target->Unlock(nullptr);
        LogRefusal("target", mTargetDescription);
        return false;
    }
    // The target stays locked while the z-buffer is checked, and it is unlocked on each failure
    // below.
    if (!LockSurface(depth, mDepthDescription, "z-buffer")) {
        target->Unlock(nullptr);
        return false;
    }
    // The z-buffer is addressed with the target's row stride.
    if (mDepthDescription.dwWidth != mTargetDescription.dwWidth ||
        mDepthDescription.dwHeight < mTargetDescription.dwHeight) {
        depth->Unlock(nullptr);
        target->Unlock(nullptr);
        LogRefusal("z-buffer", mDepthDescription);
        return false;
    }
    // Members are written only after every check passes. After a failure mTarget and mTargetPixels
    // stay null, so EndTarget unlocks nothing and DrawLine returns at once.
    mTarget = target;
    mTargetPixels = static_cast<uint16_t*>(mTargetDescription.lpSurface);
    mWidth = mTargetDescription.dwWidth;
    mHeight = mTargetDescription.dwHeight;
    mLastRow = mHeight - 1;
    mDepth = depth;
    mDepthPixels = static_cast<uint16_t*>(mDepthDescription.lpSurface);
    return true;
}

void SoftwareRasterizer::EndTarget() {
    if (mTarget != nullptr)
        mTarget->Unlock(nullptr);
    if (mDepth != nullptr)
        mDepth->Unlock(nullptr);
    mTarget = nullptr;
    mTargetPixels = nullptr;
    mDepth = nullptr;
    mDepthPixels = nullptr;
}

bool SoftwareRasterizer::SetTexture(IDirectDrawSurface4* texture) {
    // A null texture neither unlocks a bound texture nor touches gTexture; only the untextured bit
    // changes.
    if (texture == nullptr) {
        mStateWord |= RASTER_NOTEXTURE;
        return true;
    }
    // If the new lock fails, no texture is bound and the untextured bit keeps its earlier value.
    EndTexture();
    if (!LockSurface(texture, mTextureDescription, "texture"))
        return false;
    mTexture = texture;
    gTexture.mPixels = static_cast<const uint16_t*>(mTextureDescription.lpSurface);
    gTexture.mWidth = mTextureDescription.dwWidth;
    gTexture.mHeight = mTextureDescription.dwHeight;
    gTexture.mWidthMask = gTexture.mWidth - 1;
    gTexture.mHeightMask = gTexture.mHeight - 1;
    mStateWord &= ~RASTER_NOTEXTURE;
    return true;
}

void SoftwareRasterizer::EndTexture() {
    if (mTexture != nullptr)
        mTexture->Unlock(nullptr);
    mTexture = nullptr;
    gTexture.mPixels = nullptr;
}

void SoftwareRasterizer::SetColorKey(int32_t red, int32_t green, int32_t blue) {
    const auto r = static_cast<uint32_t>(red);
    const auto g = static_cast<uint32_t>(green);
    const auto b = static_cast<uint32_t>(blue);
    // The format is read from the state word at this call, so the RGB555 bit must be set first.
    // Red 255, green 0, blue 255 packs to 0xF81F in 565 and to 0x7C1F in 555.
    if ((mStateWord & RASTER_RGB555) != 0)
        gColorKey = static_cast<uint16_t>((r & 0xF8) << 7 | (g & 0xF8) << 2 | (b & 0xFF) >> 3);
    else
        gColorKey = static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | (b & 0xFF) >> 3);
}

void SoftwareRasterizer::SelectRasterRoutine(uint32_t state) {
    // The modulo keeps any state inside the 512 rows. The span routine goes to file scope, where
    // the routines read it.
    mTriangleRoutine = mTriangleTable[state % kStateRows];
    gSpanRoutine = mSpanTable[state % kStateRows];
}

SoftwareRasterizer::SpanRoutine SoftwareRasterizer::CurrentSpanRoutine() {
    return gSpanRoutine;
}
uint16_t SoftwareRasterizer::ColorKey() {
    return gColorKey;
}
const uint16_t* SoftwareRasterizer::TexturePixels() {
    return gTexture.mPixels;
}
uint32_t SoftwareRasterizer::TextureWidth() {
    return gTexture.mWidth;
}
uint32_t SoftwareRasterizer::TextureHeight() {
    return gTexture.mHeight;
}
float SoftwareRasterizer::Reciprocal32768(uint32_t n) {
    // Above 640 the result is 0 instead of a read past the table.
    return n <= kMaxWidth ? gReciprocal32768[n] : 0.0f;
}
float SoftwareRasterizer::Reciprocal65536(uint32_t n) {
    return n <= kMaxWidth ? gReciprocal65536[n] : 0.0f;
}

// --- Lines ---

namespace {

// Cuts the segment to the rectangle [low, high] in x and y (Liang-Barsky); false when nothing of
// it is left.
bool ClipSegment(float& x0, float& y0, float& x1, float& y1, float highX, float highY) {
    // The rectangle runs from -0.5 to size minus 0.5. With highX 639.5, a segment from x = -10 to
    // 10 enters at t = 0.475 and starts at x = -0.5.
    constexpr float kLow = -0.5f;
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    float enter = 0.0f;
    float leave = 1.0f;
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {x0 - kLow, highX - x0, y0 - kLow, highY - y0};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to this edge is wholly outside when its start is outside; otherwise
        // this edge does not cut it.
        if (p[i] == 0.0f) {
            if (q[i] < 0.0f)
                return false;
            continue;
        }
        const float t = q[i] / p[i];
        if (p[i] < 0.0f)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        if (enter > leave)
            return false;
    }
    // Both new ends are computed from the original start, since x0 and y0 are overwritten.
    const float startX = x0;
    const float startY = y0;
    if (leave < 1.0f) {
        x1 = startX + dx * leave;
        y1 = startY + dy * leave;
    }
    if (enter > 0.0f) {
        x0 = startX + dx * enter;
        y0 = startY + dy * enter;
    }
    return true;
}

} // namespace

void SoftwareRasterizer::DrawLine(float x0, float y0, float x1, float y1, uint16_t colour) {
    // Without a bound target the call does nothing; non-finite ends are dropped before the clip
    // arithmetic.
    if (mTargetPixels == nullptr)
        return;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    // Every pixel whose centre the segment passes within half a pixel of the target; the ends
    // are then held to the last column and row, since a cut at the right edge rounds (halves to
    // even) one past it.
    const float highX = static_cast<float>(mWidth) - 0.5f;
    const float highY = static_cast<float>(mHeight) - 0.5f;
    if (!ClipSegment(x0, y0, x1, y1, highX, highY))
        return;
    const int32_t maxX = static_cast<int32_t>(mWidth) - 1;
    const int32_t maxY = static_cast<int32_t>(mHeight) - 1;
    // Nearest(-0.5) gives 0 by halving to even.
    const int32_t ix0 = std::clamp(Nearest(x0), 0, maxX);
    const int32_t iy0 = std::clamp(Nearest(y0), 0, maxY);
    const int32_t ix1 = std::clamp(Nearest(x1), 0, maxX);
    const int32_t iy1 = std::clamp(Nearest(y1), 0, maxY);

    const int32_t dx = ix1 - ix0;
    const int32_t dy = iy1 - iy0;
    const int32_t sx = dx >= 0 ? 1 : -1;
    const int32_t ax = 2 * std::abs(dx);
    const int32_t ay = 2 * std::abs(dy);
    const ptrdiff_t rowStep = dy >= 0 ? static_cast<ptrdiff_t>(mWidth) : -static_cast<ptrdiff_t>(mWidth);
    uint16_t* pixel = mTargetPixels + static_cast<ptrdiff_t>(iy0) * mWidth + ix0;
    *pixel = colour;
    // Only a strictly longer x run steps by column. A 45-degree line takes the row branch, and a
    // zero-length segment plots one pixel there.
    if (ax > ay) {
        // From (0,0) to (4,2): ax is 8, ay is 4 and err starts at 0. The pixels are (0,0), (1,0),
        // (2,1), (3,1), (4,2), with a row step whenever err is above 0.
        int32_t err = ay - std::abs(dx);
        int32_t x = ix0;
        while (x != ix1) {
            if (err > 0) {
                pixel += rowStep;
                err -= ax;
            }
            err += ay;
            x += sx;
            pixel += sx;
            *pixel = colour;
        }
    } else {
        // The x branch with x and y swapped: the column moves whenever err is above 0.
        int32_t err = ax - std::abs(dy);
        int32_t y = iy0;
        const int32_t sy = dy >= 0 ? 1 : -1;
        while (y != iy1) {
            if (err > 0) {
                pixel += sx;
                err -= ay;
            }
            err += ax;
            pixel += rowStep;
            y += sy;
            *pixel = colour;
        }
    }
}
