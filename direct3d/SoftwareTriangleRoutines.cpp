/*
 * Draws triangles in software into 16-bit targets, with an optional 16-bit depth buffer. Each Draw
 * routine fixes two flag sets at compile time: setup flags S say which attributes Walk carries
 * down the edges, and pixel flags F say what Pixels does per pixel. Walk sorts the vertices by y
 * and steps a left and a right Edge one row at a time. For each row, DrawRow turns the edge values
 * into 16.16 starts and steps in the shared gRow, then hands the run to Pixels<F> or the current
 * gSpanRoutine. gTexture, gColorKey, gSpanRoutine and the reciprocal tables must be set before a
 * triangle is drawn.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "direct3d/Direct3DPrimitiveDriver.h"
#include "direct3d/SoftwareRasterizerRoutines.h"

namespace softraster {

TextureState gTexture;
uint16_t gColorKey = 0;
SoftwareRasterizer::SpanRoutine gSpanRoutine = nullptr;
RowState gRow;
// Entry n is expected to hold 32768/n (and 65536/n below), since Reciprocal falls back to exactly
// that division for n above kMaxWidth.
float gReciprocal32768[SoftwareRasterizer::kMaxWidth + 1];
float gReciprocal65536[SoftwareRasterizer::kMaxWidth + 1];

int32_t Nearest(float value) {
    // NaN and values outside the int32 range give INT32_MIN. Others round by the current rounding
    // mode, which is ties-to-even by default, so 2.5 gives 2.
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return INT32_MIN;
    return static_cast<int32_t>(std::lrintf(value));
}

namespace {

// --- Pixel operations ---

enum PixelOp : uint32_t {
    // Pixel flags are combined into the template argument F, so every unused branch compiles away.
    kBlend = 1u << 0,
    kZTest = 1u << 1,
    kZWrite = 1u << 2,
    // Depth written only where the texel is drawn, instead of on every pass of the test.
    kZWriteDrawn = 1u << 3,
    kTexel = 1u << 4,
    kClamp = 1u << 5,
    kKey = 1u << 6,
    kModulate = 1u << 7,
    kColour = 1u << 8,
    k555 = 1u << 9,
};

constexpr uint32_t kUsesDepth = kZTest | kZWrite | kZWriteDrawn;
constexpr uint32_t kUsesColour = kModulate | kColour;

// The integer part of a 16.16 channel, kept in its range.
inline uint32_t Channel(uint32_t value, int32_t top) {
    const int32_t whole = static_cast<int32_t>(value) >> 16;
    return static_cast<uint32_t>(std::clamp(whole, 0, top));
}

template <uint32_t F>
void Pixels(int32_t count) {
    // Works on local copies and writes the row back at the end. A second call therefore continues
    // from the pixel, depth and colour where the first stopped; the 16-pixel perspective runs rely
    // on this.
    RowState row = gRow;
    const TextureState texture = gTexture;
    const uint16_t key = gColorKey;
    for (int32_t i = 0; i < count; ++i) {
        // A break skips only this pixel's writes. The pointers and values are still advanced
        // below, so later pixels stay aligned.
        do {
            if constexpr ((F & kBlend) != 0) {
                // Only pixels with odd parity are drawn. Parity flips per pixel and per row,
                // giving a checkerboard.
                if (row.mPixelParity == 0)
                    break;
            }
            [[maybe_unused]] uint32_t depth = 0;
            if constexpr ((F & kUsesDepth) != 0)
                depth = row.mZ >> 15;
            if constexpr ((F & kZTest) != 0) {
                // Passes when the new depth is less than or equal to the stored one.
                if (depth > *row.mDepth)
                    break;
            }
            if constexpr ((F & kZWrite) != 0)
                *row.mDepth = static_cast<uint16_t>(depth);
            uint16_t colour = 0;
            [[maybe_unused]] uint32_t red = 0;
            [[maybe_unused]] uint32_t green = 0;
            [[maybe_unused]] uint32_t blue = 0;
            if constexpr ((F & kUsesColour) != 0) {
                // Green keeps six bits (0..63) and red and blue five (0..31), matching 565 ranges.
                red = Channel(row.mRed, 31);
                green = Channel(row.mGreen, 63);
                blue = Channel(row.mBlue, 31);
            }
            if constexpr ((F & kTexel) != 0) {
                uint32_t iu = 0;
                uint32_t iv = 0;
                if constexpr ((F & kClamp) != 0) {
                    // With clamping, coordinates outside the texture stick to its edge texel;
                    // without it they are masked with mWidthMask and mHeightMask.
                    iu = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(row.mU) >> 16, 0,
                                                          static_cast<int32_t>(texture.mWidthMask)));
                    iv = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(row.mV) >> 16, 0,
                                                          static_cast<int32_t>(texture.mHeightMask)));
                } else {
                    iu = (row.mU >> 16) & texture.mWidthMask;
                    iv = (row.mV >> 16) & texture.mHeightMask;
                }
                const uint16_t texel = texture.mPixels[iv * texture.mWidth + iu];
                if constexpr ((F & kKey) != 0) {
                    if (texel == key)
                        break;
                }
                // Each texel channel is scaled by the vertex channel over its full range. For
                // example, texel red 31 times vertex red 31 gives 961, and 961 >> 5 = 30.
                if constexpr ((F & kModulate) != 0) {
                    if constexpr ((F & k555) != 0) {
                        // In 555 the five-bit texel green times green (0..63) >> 6 stays within
                        // five bits.
                        colour = static_cast<uint16_t>((((texel >> 10) & 31) * red >> 5) << 10 |
                                                       (((texel >> 5) & 31) * green >> 6) << 5 |
                                                       ((texel & 31) * blue >> 5));
                    } else {
                        colour = static_cast<uint16_t>((((texel >> 11) & 31) * red >> 5) << 11 |
                                                       (((texel >> 5) & 63) * green >> 6) << 5 |
                                                       ((texel & 31) * blue >> 5));
                    }
                } else {
                    colour = texel;
                }
            } else if constexpr ((F & kColour) != 0) {
                if constexpr ((F & k555) != 0)
                    colour = static_cast<uint16_t>(red << 10 | (green >> 1) << 5 | blue);
                else
                    colour = static_cast<uint16_t>(red << 11 | green << 5 | blue);
            }
            *row.mPixel = colour;
            // Unlike kZWrite, depth is written only after the key test has let the texel through.
            if constexpr ((F & kZWriteDrawn) != 0)
                *row.mDepth = static_cast<uint16_t>(depth);
        } while (false);
        ++row.mPixel;
        if constexpr ((F & kUsesDepth) != 0) {
            ++row.mDepth;
            row.mZ += row.mDz;
        }
        if constexpr ((F & kTexel) != 0) {
            row.mU += row.mDu;
            row.mV += row.mDv;
        }
        if constexpr ((F & kUsesColour) != 0) {
            row.mRed += row.mDred;
            row.mGreen += row.mDgreen;
            row.mBlue += row.mDblue;
        }
        row.mPixelParity ^= 1;
    }
    gRow = row;
}

// --- The triangle walk ---

enum Setup : uint32_t {
    // Setup flags choose which attributes Load fills and DrawRow turns into row steps.
    kAffine = 1u << 0,
    kPerspective = 1u << 1,
    kSetColour = 1u << 2,
    kSetDepth = 1u << 3,
};

// Attributes carried down the edges: depth (z times 65535), red, green, blue, then u and v in
// texels (affine) or u times w and v times w (perspective), then w.
enum Attribute { kDepth, kRed, kGreen, kBlue, kU, kV, kW, kAttributeCount };

// Only attributes enabled by the setup flags are filled; the rest stay zero.
struct Point {
    float mX = 0.0f;
    float mY = 0.0f;
    float mA[kAttributeCount] = {};
};

// An edge's x and attributes at the current row, their change per row, and the y where the edge
// ends.
struct Edge {
    float mX = 0.0f;
    float mDx = 0.0f;
    float mA[kAttributeCount] = {};
    float mDa[kAttributeCount] = {};
    float mEnd = 0.0f;
    // Both ends on one row: the edge bounds no pixel.
    bool mEmpty = false;

    // Values are interpolated forward to row yStart. For example, with a.mY = 1.2 and yStart = 2,
    // they start 0.8 of a row along the edge.
    void SetUp(const Point& a, const Point& b, float yStart) {
        mEnd = b.mY;
        const float dy = b.mY - a.mY;
        // The negated test also marks a NaN height as empty, and an empty edge has zero steps.
        mEmpty = !(dy > 0.0f);
        if (mEmpty) {
            mX = a.mX;
            mDx = 0.0f;
            for (int i = 0; i < kAttributeCount; ++i) {
                mA[i] = a.mA[i];
                mDa[i] = 0.0f;
            }
            return;
        }
        const float along = yStart - a.mY;
        mDx = (b.mX - a.mX) / dy;
        mX = a.mX + mDx * along;
        for (int i = 0; i < kAttributeCount; ++i) {
            mDa[i] = (b.mA[i] - a.mA[i]) / dy;
            mA[i] = a.mA[i] + mDa[i] * along;
        }
    }
    void Step() {
        mX += mDx;
        for (int i = 0; i < kAttributeCount; ++i)
            mA[i] += mDa[i];
    }
};

template <uint32_t S>
Point Load(const Direct3DVertex& vertex, bool flatColour, uint32_t flat) {
    // Screen x and y are taken as given; Walk and DrawRow round them to pixels.
    Point p;
    p.mX = vertex.mX;
    p.mY = vertex.mY;
    if constexpr ((S & kSetDepth) != 0)
        p.mA[kDepth] = vertex.mZ * 65535.0f;
    if constexpr ((S & kSetColour) != 0) {
        // With flatColour, each vertex takes the first vertex's colour.
        const uint32_t c = flatColour ? flat : vertex.mDiffuse;
        // Takes the top 5, 6 and 5 bits of the red, green and blue bytes. For example, 0x00FF8040
        // gives 31, 32 and 8.
        p.mA[kRed] = static_cast<float>((c >> 19) & 31);
        p.mA[kGreen] = static_cast<float>((c >> 10) & 63);
        p.mA[kBlue] = static_cast<float>((c >> 3) & 31);
    }
    if constexpr ((S & (kAffine | kPerspective)) != 0) {
        // Texture coordinates become texel units, so their 16.16 integer part indexes texels
        // directly.
        const float u = vertex.mU * static_cast<float>(gTexture.mWidth);
        const float v = vertex.mV * static_cast<float>(gTexture.mHeight);
        if constexpr ((S & kPerspective) != 0) {
            p.mA[kW] = vertex.mRhw;
            // u/w, v/w and 1/w are linear in screen space. DrawRow divides them back to recover
            // the true u and v.
            p.mA[kU] = u * vertex.mRhw;
            p.mA[kV] = v * vertex.mRhw;
        } else {
            p.mA[kU] = u;
            p.mA[kV] = v;
        }
    }
    return p;
}

float Reciprocal(const float* table, float scale, int64_t n) {
    // n is at least 1 here, because a row is drawn only when its right end lies past its left.
    return n <= static_cast<int64_t>(SoftwareRasterizer::kMaxWidth) ? table[n]
                                                                    : scale / static_cast<float>(n);
}

// The pixels of one row as a run: the routine's own pixel loop or the current span routine.
template <uint32_t F>
struct OwnLoop {
    static void Run(int32_t count) { Pixels<F>(count); }
};
struct Delegate {
    static void Run(int32_t count) {
        // With no span routine set, the row is silently left undrawn.
        if (gSpanRoutine != nullptr)
            gSpanRoutine(count);
    }
};

// Sets up one row between the two edges and draws it. The row covers the pixels from the left
// edge's nearest column up to (not including) the right edge's, cut to the target on both
// sides; a row cut on the left starts with its values advanced by the pixels cut off, so the
// pixels that remain get the values they would have had.
template <uint32_t S, class Run>
void DrawRow(const SoftwareRasterizer& rasterizer, int32_t iy, const Edge& left, const Edge& right,
             uint32_t rowParity) {
    const int32_t xl = Nearest(left.mX);
    int32_t xr = Nearest(right.mX);
    const auto width = static_cast<int32_t>(rasterizer.Width());
    // full is the width of the uncut row. The attribute steps use it, so cutting does not change
    // the slope.
    const int64_t full = int64_t{xr} - xl;
    if (xr > width)
        xr = width;
    const int32_t start = std::max(xl, 0);
    if (xr <= start)
        return;
    const int32_t count = xr - start;
    const int64_t skipped = int64_t{start} - xl;
    // An attribute at a column of the uncut row.
    auto at = [&](float l, float r, int64_t column) {
        // The exact ends are returned for columns 0 and full. Other columns are interpolated in
        // double to limit rounding.
        return column == 0 ? l
                           : (column == full ? r
                                             : l + (r - l) * static_cast<float>(static_cast<double>(column) /
                                                                                static_cast<double>(full)));
    };
    // The depth buffer is addressed with the same offset, so it must share the target's width per
    // row.
    const size_t offset = static_cast<size_t>(iy) * rasterizer.Width() + static_cast<size_t>(start);
    gRow.mPixel = rasterizer.TargetPixels() + offset;
    gRow.mDepth = rasterizer.DepthPixels() + offset;
    // Pixels cut off on the left still count toward the checkerboard parity.
    gRow.mPixelParity = rowParity ^ static_cast<uint32_t>(skipped & 1);
    auto fixed = [](float value) { return static_cast<uint32_t>(Nearest(value)); };
    if constexpr ((S & kSetDepth) != 0) {
        const float step = Reciprocal(gReciprocal32768, 32768.0f, full);
        // Depth is scaled by 32768 to match the >> 15 in Pixels.
        gRow.mZ = fixed(at(left.mA[kDepth], right.mA[kDepth], skipped) * 32768.0f);
        gRow.mDz = fixed((right.mA[kDepth] - left.mA[kDepth]) * step);
    }
    if constexpr ((S & kSetColour) != 0) {
        const float step = Reciprocal(gReciprocal65536, 65536.0f, full);
        gRow.mRed = fixed(at(left.mA[kRed], right.mA[kRed], skipped) * 65536.0f);
        gRow.mGreen = fixed(at(left.mA[kGreen], right.mA[kGreen], skipped) * 65536.0f);
        gRow.mBlue = fixed(at(left.mA[kBlue], right.mA[kBlue], skipped) * 65536.0f);
        gRow.mDred = fixed((right.mA[kRed] - left.mA[kRed]) * step);
        gRow.mDgreen = fixed((right.mA[kGreen] - left.mA[kGreen]) * step);
        gRow.mDblue = fixed((right.mA[kBlue] - left.mA[kBlue]) * step);
    }
    if constexpr ((S & kAffine) != 0) {
        const float step = Reciprocal(gReciprocal65536, 65536.0f, full);
        gRow.mU = fixed(at(left.mA[kU], right.mA[kU], skipped) * 65536.0f);
        gRow.mV = fixed(at(left.mA[kV], right.mA[kV], skipped) * 65536.0f);
        gRow.mDu = fixed((right.mA[kU] - left.mA[kU]) * step);
        gRow.mDv = fixed((right.mA[kV] - left.mA[kV]) * step);
        Run::Run(count);
    }
    if constexpr ((S & kPerspective) != 0) {
        // The ends of the part of the row that is drawn.
        const int64_t end = int64_t{xr} - xl;
        const float lw = at(left.mA[kW], right.mA[kW], skipped);
        const float luw = at(left.mA[kU], right.mA[kU], skipped);
        const float lvw = at(left.mA[kV], right.mA[kV], skipped);
        const float rw = at(left.mA[kW], right.mA[kW], end);
        const float ruw = at(left.mA[kU], right.mA[kU], end);
        const float rvw = at(left.mA[kV], right.mA[kV], end);
        float uStart = luw / lw;
        float vStart = lvw / lw;
        // The perspective divide is done only at every 16th pixel; u and v are linear within each
        // run. For example, count = 40 gives 2 runs of 16 and a rest of 8.
        const int32_t runs = count >> 4;
        const int32_t rest = count & 15;
        // k turns the change over the drawn part into the change per 16 pixels.
        const float k = 16.0f / static_cast<float>(count);
        const float dw = (rw - lw) * k;
        const float duw = (ruw - luw) * k;
        const float dvw = (rvw - lvw) * k;
        float wEnd = lw + dw;
        float uwEnd = luw + duw;
        float vwEnd = lvw + dvw;
        float uEnd = uwEnd / wEnd;
        float vEnd = vwEnd / wEnd;
        for (int32_t run = 0; run < runs; ++run) {
            gRow.mU = fixed(uStart * 65536.0f);
            gRow.mV = fixed(vStart * 65536.0f);
            // 4096 is 65536 / 16, the 16.16 step for one 16-pixel run.
            gRow.mDu = fixed((uEnd - uStart) * 4096.0f);
            gRow.mDv = fixed((vEnd - vStart) * 4096.0f);
            Run::Run(16);
            wEnd += dw;
            uwEnd += duw;
            vwEnd += dvw;
            uStart = uEnd;
            vStart = vEnd;
            uEnd = uwEnd / wEnd;
            vEnd = vwEnd / wEnd;
        }
        if (rest > 0) {
            // The final partial run ends on the exact right end, not on an extrapolated one.
            uEnd = ruw / rw;
            vEnd = rvw / rw;
            gRow.mU = fixed(uStart * 65536.0f);
            gRow.mV = fixed(vStart * 65536.0f);
            gRow.mDu = fixed((uEnd - uStart) * gReciprocal65536[rest]);
            gRow.mDv = fixed((vEnd - vStart) * gReciprocal65536[rest]);
            Run::Run(rest);
        }
    }
    if constexpr ((S & (kAffine | kPerspective)) == 0)
        Run::Run(count);
}

template <uint32_t S, class Run>
void Walk(SoftwareRasterizer& rasterizer, const Direct3DVertex* first, const Direct3DVertex* second,
          const Direct3DVertex* third, bool flatColour = false) {
    // Missing target or vertex pointers draw nothing.
    if (!rasterizer.HasTarget() || first == nullptr || second == nullptr || third == nullptr)
        return;
    if constexpr ((S & (kAffine | kPerspective)) != 0) {
        if (gTexture.mPixels == nullptr)
            return;
    }
    // The first vertex's colour is used for the whole triangle when flatColour is set.
    const uint32_t flat = first->mDiffuse;
    Point points[3] = {Load<S>(*first, flatColour, flat), Load<S>(*second, flatColour, flat),
                       Load<S>(*third, flatColour, flat)};
    const Point* top = &points[0];
    const Point* middle = &points[1];
    const Point* bottom = &points[2];
    // After these three swaps, top <= middle <= bottom in y.
    if (top->mY > middle->mY)
        std::swap(top, middle);
    if (top->mY > bottom->mY)
        std::swap(top, bottom);
    if (middle->mY > bottom->mY)
        std::swap(middle, bottom);

    // Rows run over the integer y values inside the triangle's span. For example, top 1.3 and
    // bottom 4.8 give rows 2 to 4.
    const float yTop = std::ceil(top->mY);
    const float yBottom = std::floor(bottom->mY);
    if (!(yTop <= yBottom))
        return;
    // Rows above and below the target are skipped: the walk starts at the first row inside.
    const float firstRow = std::max(yTop, 0.0f);
    const float lastRow = std::min(yBottom, static_cast<float>(rasterizer.LastRow()));
    if (!(firstRow <= lastRow))
        return;
    // Keeps the checkerboard parity as if rows from yTop had been drawn. For example, yTop = -3
    // with firstRow = 0 gives parity 1.
    uint32_t rowParity = std::fmod(firstRow - yTop, 2.0f) != 0.0f ? 1u : 0u;

    Edge left;
    Edge right;
    // The middle vertex is at or above the first row, so only the middle-to-bottom half remains
    // and both edges end at bottom.
    const bool singleHalf = middle->mY <= yTop;
    // Which edge runs top to middle and is switched to middle to bottom below the middle.
    Edge* upper = nullptr;
    if (singleHalf) {
        if (top->mX < middle->mX) {
            left.SetUp(*top, *bottom, firstRow);
            right.SetUp(*middle, *bottom, firstRow);
        } else {
            left.SetUp(*middle, *bottom, firstRow);
            right.SetUp(*top, *bottom, firstRow);
        }
    } else {
        const float slopeMiddle = (middle->mX - top->mX) / (middle->mY - top->mY);
        const float slopeBottom = (bottom->mX - top->mX) / (bottom->mY - top->mY);
        // The long top-to-bottom edge lies right of the top-to-middle edge when its x grows faster
        // per row.
        if (slopeBottom > slopeMiddle) {
            left.SetUp(*top, *middle, firstRow);
            right.SetUp(*top, *bottom, firstRow);
            upper = &left;
        } else {
            left.SetUp(*top, *bottom, firstRow);
            right.SetUp(*top, *middle, firstRow);
            upper = &right;
        }
        // Rows skipped above the target would have passed the middle vertex already.
        if (middle->mY < firstRow && bottom->mY > std::floor(middle->mY) + 1.0f)
            upper->SetUp(*middle, *bottom, firstRow);
    }

    for (float y = firstRow; y <= lastRow; y += 1.0f) {
        // Once the current row has passed the short edge's end, that edge is replaced by the
        // middle-to-bottom edge starting at this row.
        if (!singleHalf && bottom->mY > y) {
            if (left.mEnd < y)
                left.SetUp(*middle, *bottom, y);
            else if (right.mEnd < y)
                right.SetUp(*middle, *bottom, y);
        }
        // Rows touching an edge with no height are skipped, though the edges still step.
        if (!left.mEmpty && !right.mEmpty)
            DrawRow<S, Run>(rasterizer, static_cast<int32_t>(y), left, right, rowParity);
        left.Step();
        right.Step();
        rowParity ^= 1;
    }
}

constexpr uint32_t kAffineDepth = kAffine | kSetDepth;
constexpr uint32_t kPerspectiveDepth = kPerspective | kSetDepth;

} // namespace

// --- Triangle routines ---

void DrawTexturedAffine(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                        const Direct3DVertex* c) {
    // The public routines differ only in the flags they pass to Walk and in their pixel loop.
    Walk<kAffine, OwnLoop<kTexel>>(r, a, b, c);
}

void DrawTexturedAffineKey(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                           const Direct3DVertex* c) {
    Walk<kAffine, OwnLoop<kTexel | kKey>>(r, a, b, c);
}

void DrawTexturedAffineZ(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                         const Direct3DVertex* c) {
    Walk<kAffineDepth, OwnLoop<kZTest | kTexel>>(r, a, b, c);
}

void DrawTexturedAffineZW(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                          const Direct3DVertex* c) {
    Walk<kAffineDepth, OwnLoop<kZTest | kZWrite | kTexel>>(r, a, b, c);
}

void DrawTexturedAffineBlendZW(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                               const Direct3DVertex* c) {
    Walk<kAffineDepth, OwnLoop<kBlend | kZTest | kZWrite | kTexel>>(r, a, b, c);
}

void DrawTexturedAffineKeyZW(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                             const Direct3DVertex* c) {
    // Keyed-out texels leave the depth buffer untouched. In the blend variant below, depth is
    // written before the key test.
    Walk<kAffineDepth, OwnLoop<kZTest | kTexel | kKey | kZWriteDrawn>>(r, a, b, c);
}

void DrawTexturedAffineKeyBlendZW(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                                  const Direct3DVertex* c) {
    Walk<kAffineDepth, OwnLoop<kBlend | kZTest | kZWrite | kTexel | kKey>>(r, a, b, c);
}

// Serves every state without a row of its own. With no texture to sample it draws the vertex
// colour (interpolated when Gouraud shading is on, else the first vertex's), still with depth.
void DrawTexturedAffineDefault(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                               const Direct3DVertex* c) {
    const uint32_t state = r.mStateWord;
    if ((state & RASTER_NOTEXTURE) != 0 || gTexture.mPixels == nullptr) {
        constexpr uint32_t kSetup = kSetColour | kSetDepth;
        // With the Gouraud bit clear, every vertex takes the first vertex's colour.
        const bool flat = (state & RASTER_GOURAUD) == 0;
        if ((state & RASTER_RGB555) != 0)
            Walk<kSetup, OwnLoop<kZTest | kZWrite | kColour | k555>>(r, a, b, c, flat);
        else
            Walk<kSetup, OwnLoop<kZTest | kZWrite | kColour>>(r, a, b, c, flat);
        return;
    }
    if ((state & RASTER_COLORKEY) != 0)
        Walk<kAffineDepth, OwnLoop<kZTest | kZWrite | kTexel | kKey>>(r, a, b, c);
    else
        Walk<kAffineDepth, OwnLoop<kZTest | kZWrite | kTexel>>(r, a, b, c);
}

void DrawGouraudTexturedAffine(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                               const Direct3DVertex* c) {
    Walk<kAffine | kSetColour, Delegate>(r, a, b, c);
}

void DrawGouraudTexturedAffineZW(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                                 const Direct3DVertex* c) {
    // A set span routine takes over the pixels; otherwise the own loop modulates the texture with
    // the colour.
    if (gSpanRoutine != nullptr)
        Walk<kAffineDepth | kSetColour, Delegate>(r, a, b, c);
    else
        Walk<kAffineDepth | kSetColour, OwnLoop<kZTest | kZWrite | kTexel | kModulate>>(r, a, b, c);
}

void DrawGouraudTexturedAffineKeyZW(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                                    const Direct3DVertex* c) {
    Walk<kAffineDepth | kSetColour, OwnLoop<kZTest | kZWrite | kTexel | kKey | kModulate>>(r, a, b, c);
}

void DrawTexturedPerspective(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                             const Direct3DVertex* c) {
    // Only perspective coordinates are set up; a delegated span routine must not rely on depth or
    // colour in gRow.
    Walk<kPerspective, Delegate>(r, a, b, c);
}

void DrawTexturedPerspectiveKey(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                                const Direct3DVertex* c) {
    Walk<kPerspective, OwnLoop<kTexel | kKey>>(r, a, b, c);
}

void DrawTexturedPerspectiveZ(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                              const Direct3DVertex* c) {
    Walk<kPerspectiveDepth, OwnLoop<kZTest | kTexel>>(r, a, b, c);
}

void DrawTexturedPerspectiveZW(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                               const Direct3DVertex* c) {
    Walk<kPerspectiveDepth, OwnLoop<kZTest | kZWrite | kTexel>>(r, a, b, c);
}

void DrawTexturedPerspectiveKeyZW(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                                  const Direct3DVertex* c) {
    Walk<kPerspectiveDepth, OwnLoop<kZTest | kTexel | kKey | kZWriteDrawn>>(r, a, b, c);
}

void DrawTexturedPerspectiveBlendZW(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                                    const Direct3DVertex* c) {
    Walk<kPerspectiveDepth, OwnLoop<kBlend | kZTest | kZWrite | kTexel>>(r, a, b, c);
}

void DrawTexturedPerspectiveKeyBlendZW(SoftwareRasterizer& r, const Direct3DVertex* a,
                                       const Direct3DVertex* b, const Direct3DVertex* c) {
    Walk<kPerspectiveDepth, OwnLoop<kBlend | kZTest | kZWrite | kTexel | kKey>>(r, a, b, c);
}

void DrawGouraudTexturedPerspective(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                                    const Direct3DVertex* c) {
    Walk<kPerspectiveDepth | kSetColour, Delegate>(r, a, b, c);
}

void DrawGouraudUntextured(SoftwareRasterizer& r, const Direct3DVertex* a, const Direct3DVertex* b,
                           const Direct3DVertex* c) {
    Walk<kSetColour, Delegate>(r, a, b, c);
}

// --- Span routines ---

void SpanTextured(int32_t count) {
    // The span routines draw the row set up in gRow by DrawRow and can be installed as
    // gSpanRoutine.
    Pixels<kTexel>(count);
}
void SpanGouraud565(int32_t count) {
    Pixels<kColour>(count);
}
void SpanGouraud555(int32_t count) {
    Pixels<kColour | k555>(count);
}
void SpanGouraudTexturedKey565(int32_t count) {
    Pixels<kTexel | kKey | kModulate>(count);
}
void SpanGouraudTexturedKey555(int32_t count) {
    Pixels<kTexel | kKey | kModulate | k555>(count);
}
void SpanGouraudTexturedKeyZ565(int32_t count) {
    Pixels<kZTest | kTexel | kKey | kModulate>(count);
}
void SpanGouraudTexturedKeyZ555(int32_t count) {
    Pixels<kZTest | kTexel | kKey | kModulate | k555>(count);
}
void SpanGouraudTexturedKeyClampZ565(int32_t count) {
    Pixels<kZTest | kTexel | kClamp | kKey | kModulate>(count);
}
void SpanGouraudTexturedKeyClampZ555(int32_t count) {
    Pixels<kZTest | kTexel | kClamp | kKey | kModulate | k555>(count);
}
void SpanGouraudTexturedZW565(int32_t count) {
    Pixels<kZTest | kZWrite | kTexel | kModulate>(count);
}
void SpanGouraudTexturedZW555(int32_t count) {
    Pixels<kZTest | kZWrite | kTexel | kModulate | k555>(count);
}
void SpanGouraudTexturedKeyZW565(int32_t count) {
    Pixels<kZTest | kZWrite | kTexel | kKey | kModulate>(count);
}
void SpanGouraudTexturedKeyZW555(int32_t count) {
    Pixels<kZTest | kZWrite | kTexel | kKey | kModulate | k555>(count);
}

} // namespace softraster
