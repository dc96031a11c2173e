#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "direct3d/SoftwareRasterizer.h"
#include "direct3d/SoftwareRasterizerRoutines.h"
#include "platform/directx/DirectDraw.h"
#include "platform/directx/StandIn.h"
#include "tests/direct3d/RasterTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using d3dtest::RasterTarget;
using d3dtest::RasterVertex;
using Rows = std::vector<std::string>;

// --- The triangle walk ---

// Every routine family shares the walk: untextured Gouraud (no depth), the default routine, the
// affine, perspective and Gouraud-textured rows with depth.
const uint32_t kWalkStates[] = {
    RASTER_NOTEXTURE | RASTER_GOURAUD,
    RASTER_NOTEXTURE | RASTER_ZTEST | RASTER_ZWRITE,
    RASTER_ZTEST | RASTER_ZWRITE,
    RASTER_PERSPECTIVE | RASTER_ZTEST | RASTER_ZWRITE,
    RASTER_GOURAUD | RASTER_PERSPECTIVE | RASTER_ZTEST | RASTER_ZWRITE,
};

TEST(SoftwareRasterizer, TrianglesCoverTheRowsOfTheWalkInEveryRoutineFamily) {
    struct Case {
        const char* name;
        float x[3];
        float y[3];
        Rows expected;
    };
    const Case cases[] = {
        // One half, top left of middle: 4, 3, 2, 1 pixels from column 0; row 4 is empty.
        {"single half", {0, 4, 0}, {0, 0, 4}, {"####..", "###...", "##....", "#.....", "......", "......"}},
        // Two halves: 0, 2, 4, 2 pixels; the right edge switches to middle-bottom at row 3.
        {"two halves", {0, 4, 0}, {0, 2, 4}, {"......", "##....", "####..", "##....", "......", "......"}},
        // All three corners on one row that is not a whole number: nothing.
        {"flat at 1.5",
         {0, 4, 2},
         {1.5f, 1.5f, 1.5f},
         {"......", "......", "......", "......", "......", "......"}},
        // Middle and bottom on the first whole row: that edge has no height and bounds nothing.
        {"zero-height edge",
         {0, 4, 0},
         {-0.5f, 0, 0},
         {"......", "......", "......", "......", "......", "......"}},
        {"all on row 2", {0, 4, 2}, {2, 2, 2}, {"......", "......", "......", "......", "......", "......"}},
    };
    for (const uint32_t state : kWalkStates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", state " + std::to_string(state));
            RasterTarget target(6, 6);
            target.MakeTexture(2, 2, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
            target.Draw(state, RasterVertex(c.x[0], c.y[0]), RasterVertex(c.x[1], c.y[1]),
                        RasterVertex(c.x[2], c.y[2]));
            EXPECT_EQ(target.Mask(), c.expected);
        }
    }
}

// A row beyond the right edge is cut there; one left of the left edge is cut at column 0 with its
// texture, depth and colour values advanced by the pixels cut off, so each pixel that remains
// samples what it would on a wider target, and nothing is written before the row.
TEST(SoftwareRasterizer, RowsAreCutAtBothEdgesWithTheirValuesAdvanced) {
    std::vector<uint16_t> ramp(64);
    for (uint16_t i = 0; i < 64; ++i)
        ramp[i] = static_cast<uint16_t>(i + 1);
    for (const uint32_t state : {0u, RASTER_ZTEST | RASTER_ZWRITE, RASTER_PERSPECTIVE}) {
        SCOPED_TRACE(state);
        RasterTarget target(16, 4);
        target.MakeTexture(64, 1, ramp);
        // Column x of row 1 samples texel x + 24, from x = -24 to x = 40.
        target.Draw(state, RasterVertex(-24, 1, 0, 0.0f), RasterVertex(40, 1, 0, 1.0f),
                    RasterVertex(-24, 3, 0, 0.0f));
        const std::vector<uint16_t> pixels = target.Pixels();
        for (uint32_t x = 0; x < 16; ++x) {
            EXPECT_EQ(pixels[16 + x], x + 24 + 1) << "column " << x;
            EXPECT_EQ(pixels[x], 0) << "row 0 column " << x;
        }
    }
}

// A texture taller than it is wide wraps and clamps on its own height: every row of a 2 x 64 ramp
// is reached down a column, none repeats the top rows.
TEST(SoftwareRasterizer, ATallTextureIsSampledDownItsWholeHeight) {
    std::vector<uint16_t> ramp;
    for (uint16_t y = 0; y < 64; ++y)
        ramp.insert(ramp.end(), {static_cast<uint16_t>(y + 1), static_cast<uint16_t>(y + 1)});
    for (const uint32_t state :
         {0u, RASTER_ZTEST | RASTER_ZWRITE, RASTER_PERSPECTIVE,
          RASTER_PERSPECTIVE | RASTER_ZTEST | RASTER_ZWRITE, RASTER_CLAMP | RASTER_ZTEST | RASTER_ZWRITE}) {
        SCOPED_TRACE(state);
        RasterTarget target(4, 64);
        target.MakeTexture(2, 64, ramp);
        // v runs 0 to 2 over 128 rows: row y's centre samples texel row y.
        target.Draw(state, RasterVertex(0, 0, 0, 0.0f, 0.0f), RasterVertex(8, 0, 0, 0.0f, 0.0f),
                    RasterVertex(0, 128, 0, 0.0f, 2.0f));
        const std::vector<uint16_t> pixels = target.Pixels();
        for (uint32_t y = 0; y < 64; ++y)
            EXPECT_EQ(pixels[y * 4], y + 1) << "row " << y;
    }
}

TEST(SoftwareRasterizer, TrianglesPartlyOutsideOrAcrossEveryEdgeWriteOnlyInsideTheTarget) {
    const Direct3DVertex triangles[][3] = {
        {RasterVertex(-50, -7, 0xFF00FF00), RasterVertex(10, 3, 0xFF00FF00),
         RasterVertex(-3, 40, 0xFF00FF00)},
        {RasterVertex(-100, -100), RasterVertex(300, -20), RasterVertex(-40, 300)},
        {RasterVertex(-1e9f, -1e9f), RasterVertex(1e9f, 5), RasterVertex(7, 1e9f)},
        {RasterVertex(31.5f, 1), RasterVertex(64, 12), RasterVertex(20, 23.9f)},
        {RasterVertex(NAN, 1), RasterVertex(4, INFINITY), RasterVertex(9, 9)},
    };
    for (uint32_t state = 0; state < SoftwareRasterizer::kStateRows; state += 7) {
        SCOPED_TRACE(state);
        RasterTarget target(32, 24);
        target.MakeTexture(4, 4, std::vector<uint16_t>(16, 0x1234));
        target.mRasterizer.SetColorKey(8, 4, 8);
        for (const auto& t : triangles)
            target.Draw(state, t[0], t[1], t[2]);
        // The destructor checks the guard rows around target, z-buffer and texture.
    }
}

// --- Pixel operations ---

TEST(SoftwareRasterizer, ModulationAndVertexColoursPackIntoTheTargetFormat) {
    struct Case {
        const char* name;
        uint32_t state;
        bool rgb555;
        uint16_t texel;
        uint32_t diffuse;
        uint16_t expected;
    };
    const Case cases[] = {
        // Texel red 31 times vertex red 31: 31 * 31 >> 5 = 30.
        {"red 31 x 31", RASTER_GOURAUD | RASTER_PERSPECTIVE | RASTER_ZTEST | RASTER_ZWRITE, false, 0xF800,
         0xFFFFFFFF, 30 << 11},
        // White texel: red 30, green 63 * 63 >> 6 = 62, blue 30.
        {"white x white", RASTER_GOURAUD | RASTER_PERSPECTIVE | RASTER_ZTEST | RASTER_ZWRITE, false, 0xFFFF,
         0xFFFFFFFF, 30 << 11 | 62 << 5 | 30},
        {"white x black", RASTER_GOURAUD | RASTER_PERSPECTIVE | RASTER_ZTEST | RASTER_ZWRITE, false, 0xFFFF,
         0xFF000000, 0},
        // 5-5-5: green 31 * 63 >> 6 = 30.
        {"white x white 555", RASTER_GOURAUD | RASTER_PERSPECTIVE | RASTER_ZTEST | RASTER_ZWRITE, true,
         0x7FFF, 0xFFFFFFFF, 30 << 10 | 30 << 5 | 30},
        // Untextured: the vertex colour's top bits.
        {"untextured", RASTER_NOTEXTURE | RASTER_GOURAUD, false, 0, 0xFF8040C0, 16 << 11 | 16 << 5 | 24},
        {"untextured 555", RASTER_NOTEXTURE | RASTER_GOURAUD, true, 0, 0xFF8040C0, 16 << 10 | 8 << 5 | 24},
        // A texel copied as it is.
        {"copied", 0, false, 0x1234, 0xFF000000, 0x1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterTarget target(8, 8, c.rgb555 ? qvdirectx::Format555() : qvdirectx::Format565());
        target.MakeTexture(2, 2, std::vector<uint16_t>(4, c.texel),
                           c.rgb555 ? qvdirectx::Format555() : qvdirectx::Format565());
        target.Draw(c.state, RasterVertex(0, 0, c.diffuse), RasterVertex(8, 0, c.diffuse),
                    RasterVertex(0, 8, c.diffuse));
        EXPECT_EQ(target.At(0, 0), c.expected);
        EXPECT_EQ(target.At(3, 2), c.expected);
    }
}

TEST(SoftwareRasterizer, ColourKeysPackTheChannelsTopBitsAndKeyedTexelsAreNotDrawn) {
    struct Case {
        int32_t r, g, b;
        bool rgb555;
        uint16_t expected;
    };
    const Case cases[] = {
        {255, 255, 255, false, 0xFFFF},
        {255, 255, 255, true, 0x7FFF},
        {8, 4, 8, false, 0x0821},
        {255, 0, 255, false, 0xF81F},
        {255, 0, 255, true, 0x7C1F},
        // 5-5-5 green: its top five bits at bits 5 to 9, clear of red's.
        {0, 255, 0, true, 0x03E0},
        {0, 8, 0, true, 0x0020},
        {0, 4, 0, true, 0x0000},
        {0, 4, 0, false, 0x0020},
    };
    for (const Case& c : cases) {
        SoftwareRasterizer rasterizer;
        rasterizer.mStateWord = c.rgb555 ? RASTER_RGB555 : 0;
        rasterizer.SetColorKey(c.r, c.g, c.b);
        EXPECT_EQ(SoftwareRasterizer::ColorKey(), c.expected) << c.r << " " << c.g << " " << c.b;
    }

    // A 2 x 1 texture whose left texel is the key, stretched over four columns.
    RasterTarget target(4, 2);
    target.MakeTexture(2, 1, {0xF81F, 0x07E0});
    target.mRasterizer.SetColorKey(255, 0, 255);
    target.Draw(RASTER_COLORKEY, RasterVertex(0, 0, 0, 0.0f), RasterVertex(4, 0, 0, 1.0f),
                RasterVertex(0, 4, 0, 0.0f));
    EXPECT_EQ(target.Pixels(), (std::vector<uint16_t>{0, 0, 0x07E0, 0x07E0, 0, 0, 0x07E0, 0}));
}

TEST(SoftwareRasterizer, BlendingDrawsACheckerboardStartingAnewInEveryTriangle) {
    struct Case {
        const char* name;
        float x[3];
        float y[3];
        Rows expected;
    };
    const Case cases[] = {
        // The first row draws the 2nd, 4th, ... pixel from its left end, the next the 1st, 3rd, ...
        {"first row drawn",
         {0, 8, 0},
         {0, 0, 8},
         {".#.#.#.#", "#.#.#.#.", ".#.#.#..", "#.#.#...", ".#.#....", "#.#.....", ".#......", "#......."}},
        // The parity flips after the empty first row as after any other.
        {"first row empty",
         {0, 4, 0},
         {0, 2, 4},
         {"........", "#.......", ".#.#....", "#.......", "........", "........", "........", "........"}},
    };
    for (const uint32_t state : {RASTER_BLEND | RASTER_ZTEST | RASTER_ZWRITE,
                                 RASTER_BLEND | RASTER_PERSPECTIVE | RASTER_ZTEST | RASTER_ZWRITE}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", state " + std::to_string(state));
            RasterTarget target(8, 8);
            target.MakeTexture(2, 2, std::vector<uint16_t>(4, 0xFFFF));
            target.Draw(state, RasterVertex(c.x[0], c.y[0]), RasterVertex(c.x[1], c.y[1]),
                        RasterVertex(c.x[2], c.y[2]));
            EXPECT_EQ(target.Mask(), c.expected);
        }
    }
}

TEST(SoftwareRasterizer, DepthOutsideZeroToOneNeverPassesAndPassingDepthIsWrittenAsSixteenBits) {
    struct Case {
        float z;
        bool drawn;
        uint16_t depth;
    };
    // 0.5 * 65535 = 32767.5, whose 15 fraction bits are dropped.
    const Case cases[] = {
        {0.5f, true, 32767}, {0.0f, true, 0}, {-0.1f, false, 0xFFFF}, {1.5f, false, 0xFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        RasterTarget target(4, 4);
        target.MakeTexture(2, 2, std::vector<uint16_t>(4, 0xFFFF));
        target.Draw(RASTER_ZTEST | RASTER_ZWRITE, RasterVertex(0, 0, 0, 0, 0, c.z),
                    RasterVertex(4, 0, 0, 0, 0, c.z), RasterVertex(0, 4, 0, 0, 0, c.z));
        EXPECT_EQ(target.At(0, 0) != 0, c.drawn);
        EXPECT_EQ(target.Depths()[0], c.depth);
    }
}

// --- Perspective runs ---

struct SpanCall {
    int32_t count;
    uint32_t u;
    uint32_t du;
};
std::vector<SpanCall> gSpanCalls;
void RecordingSpan(int32_t count) {
    gSpanCalls.push_back({count, softraster::gRow.mU, softraster::gRow.mDu});
}

TEST(SoftwareRasterizer, APerspectiveRowOfFortyPixelsRunsSixteenSixteenAndEightEndingOnTheRightEdge) {
    RasterTarget target(48, 4);
    target.MakeTexture(64, 1, std::vector<uint16_t>(64, 0xFFFF));
    ASSERT_TRUE(target.Begin());
    target.mRasterizer.SelectRasterRoutine(RASTER_PERSPECTIVE);
    EXPECT_EQ(target.mRasterizer.CurrentTriangleRoutine(), &softraster::DrawTexturedPerspective);
    softraster::gSpanRoutine = &RecordingSpan;
    gSpanCalls.clear();
    // Row 0 runs from column 0 to 40; u goes from 0 to 40 texels while w falls from 1 to 0.3.
    const Direct3DVertex left = RasterVertex(0, 0, 0, 0.0f, 0, 0.5f, 1.0f);
    const Direct3DVertex right = RasterVertex(40, 0, 0, 40.0f / 64.0f, 0, 0.5f, 0.3f);
    const Direct3DVertex below = RasterVertex(0, 1.5f, 0, 0.0f, 0, 0.5f, 1.0f);
    target.mRasterizer.DrawTriangle(&left, &right, &below);
    target.End();
    ASSERT_GE(gSpanCalls.size(), 3u);
    // The perspective-correct u at column x of the row, in double precision.
    auto exact = [](double x) { return (40.0 * 0.3 * x / 40.0) / (1.0 - 0.7 * x / 40.0) * 65536.0; };
    const int32_t counts[] = {16, 16, 8};
    const double starts[] = {0, 16, 32};
    const double ends[] = {16, 32, 40};
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(gSpanCalls[run].count, counts[run]);
        EXPECT_NEAR(static_cast<int32_t>(gSpanCalls[run].u), exact(starts[run]), 16.0);
        const double end = static_cast<int32_t>(gSpanCalls[run].u) +
                           static_cast<double>(static_cast<int32_t>(gSpanCalls[run].du)) * counts[run];
        EXPECT_NEAR(end, exact(ends[run]), 16.0);
    }
    // The remainder ends on the right edge's own coordinate, 40 texels.
    const double last = static_cast<int32_t>(gSpanCalls[2].u) +
                        static_cast<double>(static_cast<int32_t>(gSpanCalls[2].du)) * 8;
    EXPECT_NEAR(last, 40.0 * 65536.0, 8.0);
    softraster::gSpanRoutine = nullptr;
}

// --- Lines ---

TEST(SoftwareRasterizer, LinesWriteTheirBresenhamPixelsAndAreClippedToTheTarget) {
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
        std::vector<std::pair<int, int>> pixels;
    };
    const Case cases[] = {
        {"x-major", 0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"diagonal takes the y-major path", 0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
        {"both ends on one pixel", 0.4f, 0.2f, -0.2f, 0.3f, {{0, 0}}},
        {"backwards", 3, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        // The viewport's right edge R - 0.25 of a target as wide as the viewport.
        {"to the right edge", 5, 2, 7.75f, 2, {{5, 2}, {6, 2}, {7, 2}}},
        {"across the whole row",
         -30,
         3,
         100,
         3,
         {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}},
        {"outside", -5, -5, -1, 3, {}},
        {"far ends", -1e30f, 1e30f, 1e30f, -1e30f, {}},
        {"not a number", NAN, 0, 3, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterTarget target(8, 4);
        ASSERT_TRUE(target.Begin());
        target.mRasterizer.DrawLine(c.x0, c.y0, c.x1, c.y1, 0x1234);
        target.End();
        std::vector<std::pair<int, int>> written;
        const std::vector<uint16_t> pixels = target.Pixels();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                if (pixels[static_cast<size_t>(y * 8 + x)] != 0)
                    written.emplace_back(x, y);
        if (std::string(c.name) == "far ends") {
            // Whatever the cut gives, it stays in the target (checked by the guard rows).
            continue;
        }
        std::vector<std::pair<int, int>> expected = c.pixels;
        std::sort(expected.begin(), expected.end(), [](auto a, auto b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
        EXPECT_EQ(written, expected);
    }
}

// --- Binding ---

TEST(SoftwareRasterizer, TargetsItCannotAddressAreRefusedAndLoggedOnce) {
    struct Case {
        const char* name;
        uint32_t width;
        uint32_t height;
    };
    // 642 is past the reciprocal tables; 7 pixels of 16 bits have a pitch of 16 bytes, not 14.
    const Case cases[] = {{"wider than 640", 642, 2}, {"odd width", 7, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterTarget target(c.width, c.height);
        qvtest::LogCapture log;
        EXPECT_FALSE(target.mRasterizer.BeginTarget(target.mTarget->mSurface, target.mDepth->mSurface));
        EXPECT_FALSE(target.mRasterizer.BeginTarget(target.mTarget->mSurface, target.mDepth->mSurface));
        EXPECT_FALSE(target.mRasterizer.HasTarget());
        const Direct3DVertex a = RasterVertex(0, 0), b = RasterVertex(5, 0), d = RasterVertex(0, 2);
        target.mRasterizer.SelectRasterRoutine(RASTER_NOTEXTURE | RASTER_GOURAUD);
        target.mRasterizer.DrawTriangle(&a, &b, &d);
        target.mRasterizer.DrawLine(0, 0, 5, 1, 0xFFFF);
        EXPECT_EQ(log.Lines().size(), 1u);
        for (uint16_t p : target.Pixels())
            ASSERT_EQ(p, 0);
        // The surfaces were let go: they lock again.
        DDSURFACEDESC2 desc;
        desc.dwSize = DDSURFACEDESC2::kSize;
        EXPECT_EQ(target.mTarget->mSurface->Lock(nullptr, &desc, 0, nullptr), DD_OK);
        target.mTarget->mSurface->Unlock(nullptr);
    }
}

TEST(SoftwareRasterizer, SurfacesStayLockedUntilTheBatchEndsAndAFailedLockDrawsNothing) {
    RasterTarget target(8, 8);
    target.MakeTexture(2, 2, std::vector<uint16_t>(4, 0xFFFF));
    ASSERT_TRUE(target.Begin());
    DDSURFACEDESC2 desc;
    desc.dwSize = DDSURFACEDESC2::kSize;
    for (IDirectDrawSurface4* surface :
         {target.mTarget->mSurface, target.mDepth->mSurface, target.mTexture->mSurface})
        EXPECT_EQ(surface->Lock(nullptr, &desc, 0, nullptr), DDERR_SURFACEBUSY);
    target.End();
    for (IDirectDrawSurface4* surface :
         {target.mTarget->mSurface, target.mDepth->mSurface, target.mTexture->mSurface}) {
        EXPECT_EQ(surface->Lock(nullptr, &desc, 0, nullptr), DD_OK);
        surface->Unlock(nullptr);
    }

    const Direct3DVertex a = RasterVertex(0, 0), b = RasterVertex(8, 0), c = RasterVertex(0, 8);
    qvtest::LogCapture log;
    // The target's lock fails: nothing is bound, so neither triangles nor lines are drawn.
    qvdirectx::FailCall("Lock", DDERR_SURFACELOST, 1);
    EXPECT_FALSE(target.mRasterizer.BeginTarget(target.mTarget->mSurface, target.mDepth->mSurface));
    target.mRasterizer.SelectRasterRoutine(RASTER_NOTEXTURE | RASTER_GOURAUD);
    target.mRasterizer.DrawTriangle(&a, &b, &c);
    target.mRasterizer.DrawLine(0, 0, 7, 7, 0xFFFF);
    // A texture that cannot be locked binds nothing, so textured triangles draw nothing.
    ASSERT_TRUE(target.mRasterizer.BeginTarget(target.mTarget->mSurface, target.mDepth->mSurface));
    qvdirectx::FailCall("Lock", DDERR_SURFACELOST, 1);
    EXPECT_FALSE(target.mRasterizer.SetTexture(target.mTexture->mSurface));
    EXPECT_EQ(SoftwareRasterizer::TexturePixels(), nullptr);
    target.mRasterizer.SelectRasterRoutine(RASTER_ZTEST | RASTER_ZWRITE | RASTER_PERSPECTIVE);
    target.mRasterizer.DrawTriangle(&a, &b, &c);
    target.End();
    qvdirectx::ClearFailures();
    for (uint16_t p : target.Pixels())
        ASSERT_EQ(p, 0);
    EXPECT_FALSE(log.Lines().empty());
}

TEST(SoftwareRasterizer, TheStateWordPicksBothRoutinesFromItsTableRow) {
    struct Case {
        uint32_t state;
        SoftwareRasterizer::TriangleRoutine triangle;
        SoftwareRasterizer::SpanRoutine span;
    };
    using namespace softraster;
    const Case cases[] = {
        {0, &DrawTexturedAffine, nullptr},
        {RASTER_GOURAUD | RASTER_NOTEXTURE, &DrawGouraudUntextured, &SpanGouraud565},
        // No row of its own: the default routine without a span routine.
        {RASTER_GOURAUD | RASTER_NOTEXTURE | RASTER_RGB555, &DrawTexturedAffineDefault, nullptr},
        {RASTER_BLEND, &DrawTexturedAffineDefault, nullptr},
        {RASTER_CLAMP | RASTER_ZTEST | RASTER_ZWRITE, &DrawTexturedAffineDefault, nullptr},
        {RASTER_CLAMP | RASTER_COLORKEY | RASTER_GOURAUD | RASTER_PERSPECTIVE | RASTER_ZTEST,
         &DrawGouraudTexturedPerspective, &SpanGouraudTexturedKeyClampZ565},
        // 409 pairs the plain routine with the keyed span.
        {RASTER_RGB555 | RASTER_COLORKEY | RASTER_GOURAUD | RASTER_ZTEST | RASTER_ZWRITE,
         &DrawGouraudTexturedAffineZW, &SpanGouraudTexturedKeyZW555},
    };
    SoftwareRasterizer rasterizer;
    EXPECT_EQ(rasterizer.CurrentTriangleRoutine(), &DrawTexturedAffine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        rasterizer.mStateWord = c.state;
        // A changed word takes effect only at the next selection.
        rasterizer.SelectRasterRoutine(rasterizer.mStateWord);
        EXPECT_EQ(rasterizer.CurrentTriangleRoutine(), c.triangle);
        EXPECT_EQ(SoftwareRasterizer::CurrentSpanRoutine(), c.span);
    }
}

TEST(SoftwareRasterizer, ANullTextureMarksTheBatchUntexturedAndLeavesTheTextureValues) {
    RasterTarget target(4, 4);
    target.MakeTexture(8, 4, std::vector<uint16_t>(32, 0x00FF));
    ASSERT_TRUE(target.Begin());
    EXPECT_EQ(target.mRasterizer.mStateWord & RASTER_NOTEXTURE, 0u);
    EXPECT_NE(SoftwareRasterizer::TexturePixels(), nullptr);
    EXPECT_TRUE(target.mRasterizer.SetTexture(nullptr));
    EXPECT_NE(target.mRasterizer.mStateWord & RASTER_NOTEXTURE, 0u);
    EXPECT_EQ(SoftwareRasterizer::TextureWidth(), 8u);
    EXPECT_EQ(SoftwareRasterizer::TextureHeight(), 4u);
    target.mRasterizer.EndTexture();
    EXPECT_EQ(SoftwareRasterizer::TexturePixels(), nullptr);
    EXPECT_NE(target.mRasterizer.mStateWord & RASTER_NOTEXTURE, 0u);
    target.mRasterizer.EndTarget();
}

} // namespace
