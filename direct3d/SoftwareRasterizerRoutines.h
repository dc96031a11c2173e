#pragma once

#include <cstdint>

#include "direct3d/SoftwareRasterizer.h"

// The triangle and span routines of the software rasteriser, and the drawing state they share
// at file scope (one rasteriser draws at a time). Each routine has its pixel operations fixed;
// the tables of SoftwareRasterizer pick one per state word.
namespace softraster {

// --- Shared drawing state ---
struct TextureState {
    const uint16_t* mPixels = nullptr;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mWidthMask = 0;
    uint32_t mHeightMask = 0;
};

// The values of the row being drawn. Fixed-point accumulators are unsigned so that stepping
// past their range wraps instead of overflowing.
struct RowState {
    uint16_t* mPixel = nullptr;
    uint16_t* mDepth = nullptr;
    uint32_t mU = 0;
    uint32_t mV = 0;
    uint32_t mDu = 0;
    uint32_t mDv = 0;
    uint32_t mZ = 0;
    uint32_t mDz = 0;
    uint32_t mRed = 0;
    uint32_t mGreen = 0;
    uint32_t mBlue = 0;
    uint32_t mDred = 0;
    uint32_t mDgreen = 0;
    uint32_t mDblue = 0;
    uint32_t mPixelParity = 0;
};

extern TextureState gTexture;
extern uint16_t gColorKey;
extern SoftwareRasterizer::SpanRoutine gSpanRoutine;
extern RowState gRow;
extern float gReciprocal32768[SoftwareRasterizer::kMaxWidth + 1];
extern float gReciprocal65536[SoftwareRasterizer::kMaxWidth + 1];

// Nearest integer, halves to even; a value outside the 32-bit range (or NaN) gives the
// indefinite integer 0x80000000, as the processor's conversion does.
int32_t Nearest(float value);

// --- Triangle routines ---
void DrawTexturedAffine(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                        const Direct3DVertex*);
void DrawTexturedAffineKey(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                           const Direct3DVertex*);
void DrawTexturedAffineZ(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                         const Direct3DVertex*);
void DrawTexturedAffineZW(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                          const Direct3DVertex*);
void DrawTexturedAffineBlendZW(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                               const Direct3DVertex*);
void DrawTexturedAffineKeyZW(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                             const Direct3DVertex*);
void DrawTexturedAffineKeyBlendZW(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                                  const Direct3DVertex*);
void DrawTexturedAffineDefault(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                               const Direct3DVertex*);
void DrawGouraudTexturedAffine(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                               const Direct3DVertex*);
void DrawGouraudTexturedAffineZW(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                                 const Direct3DVertex*);
void DrawGouraudTexturedAffineKeyZW(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                                    const Direct3DVertex*);
void DrawTexturedPerspective(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                             const Direct3DVertex*);
void DrawTexturedPerspectiveKey(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                                const Direct3DVertex*);
void DrawTexturedPerspectiveZ(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                              const Direct3DVertex*);
void DrawTexturedPerspectiveZW(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                               const Direct3DVertex*);
void DrawTexturedPerspectiveKeyZW(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                                  const Direct3DVertex*);
void DrawTexturedPerspectiveBlendZW(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                                    const Direct3DVertex*);
void DrawTexturedPerspectiveKeyBlendZW(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                                       const Direct3DVertex*);
void DrawGouraudTexturedPerspective(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                                    const Direct3DVertex*);
void DrawGouraudUntextured(SoftwareRasterizer&, const Direct3DVertex*, const Direct3DVertex*,
                           const Direct3DVertex*);

// --- Span routines ---
void SpanTextured(int32_t count);
void SpanGouraud565(int32_t count);
void SpanGouraud555(int32_t count);
void SpanGouraudTexturedKey565(int32_t count);
void SpanGouraudTexturedKey555(int32_t count);
void SpanGouraudTexturedKeyZ565(int32_t count);
void SpanGouraudTexturedKeyZ555(int32_t count);
void SpanGouraudTexturedKeyClampZ565(int32_t count);
void SpanGouraudTexturedKeyClampZ555(int32_t count);
void SpanGouraudTexturedZW565(int32_t count);
void SpanGouraudTexturedZW555(int32_t count);
void SpanGouraudTexturedKeyZW565(int32_t count);
void SpanGouraudTexturedKeyZW555(int32_t count);

} // namespace softraster
