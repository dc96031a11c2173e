/*
 * Tests a DirectDraw implementation from the qvdirectx namespace by driving it through the
 * IDirectDraw4 and surface interfaces and checking results down to single pixels and bytes. The
 * StandIn fixture resets the shared configuration, sets guard bytes and records the live object
 * count before each test. Surfaces made through its Make helper are listed, so TearDown can check
 * their guards, release them, and confirm that every object created was freed. Each test sets up
 * surfaces, writes known pixel patterns with SetPixels or Fill, runs a lock, blit, key, clipper,
 * palette or configuration call, and reads back with Pixels or a direct lock. Tests that change
 * configuration outside the fixture call ResetConfig before and after, so later tests start from
 * the defaults.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/directx/DirectDraw.h"
#include "platform/directx/DirectXModule.h"
#include "platform/directx/StandIn.h"
#include "platform/window/HeadlessWindow.h"

namespace {

// A DirectDraw object of the default configuration, with guard bytes around every surface.
class StandIn : public ::testing::Test {
protected:
    // Reset first so configuration changed by an earlier test cannot leak in; the guard bytes must
    // be set before any surface exists, since TearDown checks them on every surface made here.
    void SetUp() override {
        qvdirectx::ResetConfig();
        qvdirectx::Config().guardBytes = 64;
        // The count is taken before the DirectDraw object is created, so TearDown's equality check
        // also covers that object and anything it creates.
        mLiveAtStart = qvdirectx::LiveObjectCount();
        IDirectDraw* first = nullptr;
        ASSERT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
        void* draw = nullptr;
        ASSERT_EQ(first->QueryInterface(IID_IDirectDraw4, &draw), DD_OK);
        // The IDirectDraw4 from QueryInterface holds its own reference, so the first interface can
        // be dropped at once; only mDraw is released in TearDown.
        first->Release();
        mDraw = static_cast<IDirectDraw4*>(draw);
    }
    void TearDown() override {
        // Only surfaces made through Make, or pushed by hand, are in this list; a test that
        // releases one itself must pop it first to avoid a second Release.
        for (IDirectDrawSurface4* surface : mSurfaces) {
            EXPECT_TRUE(qvdirectx::GuardsIntact(surface));
            surface->Release();
        }
        mDraw->Release();
        // If any test leaks a reference to a surface, clipper or palette, the count stays above
        // the starting value and this fails.
        EXPECT_EQ(qvdirectx::LiveObjectCount(), mLiveAtStart);
        qvdirectx::ResetConfig();
    }

    // Uses EXPECT rather than ASSERT, so on failure it returns null instead of aborting; callers
    // that need the surface check with ASSERT_NE.
    IDirectDrawSurface4* Make(uint32_t width, uint32_t height, const DDPIXELFORMAT& format,
                              uint32_t caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY) {
        DDSURFACEDESC2 desc = qvdirectx::MakeSurfaceDesc(width, height, format, caps);
        IDirectDrawSurface4* surface = nullptr;
        EXPECT_EQ(mDraw->CreateSurface(&desc, &surface, nullptr), DD_OK);
        // Only a created surface is recorded, so TearDown never calls through a null pointer.
        if (surface != nullptr)
            mSurfaces.push_back(surface);
        return surface;
    }

    // Every pixel of a 16-bit surface, row by row.
    static std::vector<uint16_t> Pixels(IDirectDrawSurface4* surface) {
        // Callers must only pass 16-bit surfaces; each row is read as dwWidth uint16_t values.
        DDSURFACEDESC2 desc;
        desc.dwSize = DDSURFACEDESC2::kSize;
        EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        std::vector<uint16_t> pixels;
        for (uint32_t y = 0; y < desc.dwHeight; ++y) {
            const auto* row =
                reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            pixels.insert(pixels.end(), row, row + desc.dwWidth);
        }
        surface->Unlock(nullptr);
        return pixels;
    }
    // The generator gets each pixel's coordinates; tests pass lambdas that encode x and y in the
    // value so any pixel read back shows where it came from.
    static void SetPixels(IDirectDrawSurface4* surface, uint16_t (*value)(uint32_t x, uint32_t y)) {
        DDSURFACEDESC2 desc;
        desc.dwSize = DDSURFACEDESC2::kSize;
        // ASSERT in a void helper returns from the helper only; the calling test goes on with an
        // unwritten surface and fails later on the pixel checks.
        ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        for (uint32_t y = 0; y < desc.dwHeight; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            for (uint32_t x = 0; x < desc.dwWidth; ++x)
                row[x] = value(x, y);
        }
        surface->Unlock(nullptr);
    }
    // A colour fill needs no source surface; a null rectangle fills the whole surface, and the
    // size field must equal DDBLTFX::kSize or the call is refused.
    static HRESULT Fill(IDirectDrawSurface4* surface, const RECT* rect, uint32_t value) {
        DDBLTFX fx;
        fx.dwSize = DDBLTFX::kSize;
        fx.dwFillColor = value;
        return surface->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    }

    // Created in SetUp and released after every surface in TearDown.
    IDirectDraw4* mDraw = nullptr;
    std::vector<IDirectDrawSurface4*> mSurfaces;
    // Live object count before this test created anything, compared again in TearDown.
    int32_t mLiveAtStart = 0;
};

TEST_F(StandIn, SurfaceLocksWithItsPitchAndKeepsItsMemory) {
    struct Case {
        uint32_t width;
        DDPIXELFORMAT format;
        int32_t pitch;
    };
    // Rows start on 4-byte boundaries.
    const Case cases[] = {
        {64, qvdirectx::Format565(), 128},   {3, qvdirectx::Format565(), 8},
        {3, qvdirectx::FormatPalette8(), 4}, {5, qvdirectx::Format888(), 16},
        {7, qvdirectx::Format8888(), 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        IDirectDrawSurface4* surface = Make(c.width, 32, c.format);
        ASSERT_NE(surface, nullptr);
        DDSURFACEDESC2 first;
        first.dwSize = DDSURFACEDESC2::kSize;
        ASSERT_EQ(surface->Lock(nullptr, &first, DDLOCK_WAIT, nullptr), DD_OK);
        EXPECT_EQ(first.lPitch, c.pitch);
        EXPECT_EQ(first.dwWidth, c.width);
        EXPECT_EQ(first.dwHeight, 32u);
        // Locks do not nest: a second Lock on a locked surface is refused as busy, not counted.
        EXPECT_EQ(surface->Lock(nullptr, &first, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
        ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
        // A second Unlock fails, so Lock and Unlock must be paired exactly.
        EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);
        DDSURFACEDESC2 second;
        second.dwSize = DDSURFACEDESC2::kSize;
        ASSERT_EQ(surface->Lock(nullptr, &second, DDLOCK_WAIT, nullptr), DD_OK);
        // The pixel memory stays at the same address from one lock to the next, so a pointer taken
        // under one lock points at the same pixels under the next.
        EXPECT_EQ(second.lpSurface, first.lpSurface);
        surface->Unlock(nullptr);
    }
}

// A lock of a rectangle hands out its first pixel: what is written there is found at that
// pixel's place in a lock of the whole surface.
TEST_F(StandIn, ALockedRectangleStartsAtItsFirstPixel) {
    struct Case {
        const char* name;
        DDPIXELFORMAT format;
        int32_t bytesPerPixel;
    };
    const Case cases[] = {
        {"16-bit 5-6-5", qvdirectx::Format565(), 2}, {"16-bit 5-5-5", qvdirectx::Format555(), 2},
        {"8-bit", qvdirectx::FormatPalette8(), 1},   {"24-bit", qvdirectx::Format888(), 3},
        {"32-bit", qvdirectx::Format8888(), 4},
    };
    // Rectangles cover an inner block, the bottom-left pixel, the top-right pixel and the whole 11
    // x 7 surface, so both edges and a full-size lock are tried.
    const RECT rects[] = {{5, 3, 9, 7}, {0, 6, 1, 7}, {10, 0, 11, 1}, {0, 0, 11, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirectDrawSurface4* surface = Make(11, 7, c.format);
        ASSERT_NE(surface, nullptr);
        DDSURFACEDESC2 whole;
        whole.dwSize = DDSURFACEDESC2::kSize;
        ASSERT_EQ(surface->Lock(nullptr, &whole, DDLOCK_WAIT, nullptr), DD_OK);
        auto* const base = static_cast<uint8_t*>(whole.lpSurface);
        const int32_t pitch = whole.lPitch;
        // Clears every row including its padding, so the later reads can only see bytes written
        // through the rectangle locks.
        std::memset(base, 0, static_cast<std::size_t>(pitch) * 7);
        ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
        for (const RECT& r : rects) {
            SCOPED_TRACE(testing::Message() << "at " << r.left << ", " << r.top);
            DDSURFACEDESC2 part;
            part.dwSize = DDSURFACEDESC2::kSize;
            ASSERT_EQ(surface->Lock(&r, &part, DDLOCK_WAIT, nullptr), DD_OK);
            auto* const first = static_cast<uint8_t*>(part.lpSurface);
            // Worked example for 5-6-5: the pitch is 24, so rectangle {5, 3, ...} must start 3 *
            // 24 + 5 * 2 = 82 bytes after the whole surface's first byte.
            EXPECT_EQ(first, base + r.top * pitch + r.left * c.bytesPerPixel);
            // A rectangle lock keeps the whole surface's pitch, so moving one row down inside the
            // rectangle is still one full pitch.
            EXPECT_EQ(part.lPitch, pitch);
            // The pixel's bytes, each its own value, through the rectangle's lock.
            const uint8_t mark = static_cast<uint8_t>(0x40 + r.left + 16 * r.top);
            for (int32_t b = 0; b < c.bytesPerPixel; ++b)
                first[b] = static_cast<uint8_t>(mark + b);
            // Unlock is given the same rectangle that was locked.
            ASSERT_EQ(surface->Unlock(&r), DD_OK);

            ASSERT_EQ(surface->Lock(nullptr, &whole, DDLOCK_WAIT, nullptr), DD_OK);
            // The place is recomputed from the new whole-surface lock's address and pitch rather
            // than the saved base, so the check does not depend on the memory staying put.
            const auto* const place = static_cast<const uint8_t*>(whole.lpSurface) + r.top * whole.lPitch +
                                      r.left * c.bytesPerPixel;
            for (int32_t b = 0; b < c.bytesPerPixel; ++b)
                EXPECT_EQ(static_cast<int>(place[b]), mark + b) << "byte " << b;
            ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
        }
    }
}

TEST_F(StandIn, RecordsWithAWrongSizeFieldAreRefused) {
    IDirectDrawSurface4* surface = Make(8, 8, qvdirectx::Format565());
    DDSURFACEDESC2 desc;
    desc.dwSize = 100;
    // A size field that does not equal the record's kSize is refused before anything is read or
    // written.
    EXPECT_EQ(surface->Lock(nullptr, &desc, 0, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(surface->GetSurfaceDesc(&desc), DDERR_INVALIDPARAMS);
    DDBLTFX fx;
    fx.dwSize = 99;
    EXPECT_EQ(surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_INVALIDPARAMS);
    DDCAPS caps;
    caps.dwSize = 379;
    // GetCaps checks its first caps record's size too; the correct kSize then succeeds, showing
    // the refusal came from the size alone.
    EXPECT_EQ(mDraw->GetCaps(&caps, nullptr), DDERR_INVALIDPARAMS);
    caps.dwSize = DDCAPS::kSize;
    EXPECT_EQ(mDraw->GetCaps(&caps, nullptr), DD_OK);
}

TEST_F(StandIn, StretchBltRepeatsEachSourcePixelTwice) {
    IDirectDrawSurface4* source = Make(4, 4, qvdirectx::Format565());
    IDirectDrawSurface4* target = Make(8, 8, qvdirectx::Format565());
    // Source pixel (x, y) holds 0x100 * y + x + 1, so the high byte gives the row and the low byte
    // the column plus one.
    SetPixels(source, [](uint32_t x, uint32_t y) { return static_cast<uint16_t>(0x100 * y + x + 1); });
    // Null rectangles on both sides mean whole surface to whole surface, so a 4 x 4 source on an 8
    // x 8 target scales by two each way.
    ASSERT_EQ(target->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    const std::vector<uint16_t> out = Pixels(target);
    // Target (x, y) shows source (x / 2, y / 2).
    struct Probe {
        uint32_t x, y;
        uint16_t expected;
    };
    // Worked probe: target (5, 3) maps to source (2, 1), whose value is 0x100 * 1 + 2 + 1 =
    // 0x0103.
    const Probe probes[] = {{0, 0, 0x0001}, {1, 1, 0x0001}, {2, 0, 0x0002}, {7, 0, 0x0004},
                            {0, 7, 0x0301}, {5, 3, 0x0103}, {7, 7, 0x0304}, {6, 4, 0x0204}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(out[p.y * 8 + p.x], p.expected);
    }
}

TEST_F(StandIn, ShrinkingBltTakesEveryOtherPixelAndRectanglesMapOntoRectangles) {
    IDirectDrawSurface4* source = Make(8, 8, qvdirectx::Format565());
    IDirectDrawSurface4* target = Make(8, 8, qvdirectx::Format565());
    SetPixels(source, [](uint32_t x, uint32_t y) { return static_cast<uint16_t>(0x100 * y + x); });
    // The fill value marks every pixel outside the destination rectangle, so any write outside it
    // shows up.
    ASSERT_EQ(Fill(target, nullptr, 0xEEEE), DD_OK);
    const RECT from{0, 0, 8, 8};
    const RECT to{2, 2, 6, 6};
    ASSERT_EQ(target->Blt(&to, source, &from, DDBLT_WAIT, nullptr), DD_OK);
    const std::vector<uint16_t> out = Pixels(target);
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            const uint16_t expected =
                inside ? static_cast<uint16_t>(0x100 * (2 * (y - 2)) + 2 * (x - 2)) : 0xEEEE;
            ASSERT_EQ(out[y * 8 + x], expected) << x << "," << y;
        }
    }
}

// A plain copy (no key, no stretch) from a rectangle away from the source's corner: each
// destination pixel of the 2 x 2 block at (3, 5) shows source (x - 3 + 2, y - 5 + 1), and every
// other one keeps the fill.
TEST_F(StandIn, PlainCopiesReadTheSourceRectangleFromItsOwnCorner) {
    struct Case {
        const char* what;
        HRESULT (*copy)(IDirectDrawSurface4* target, IDirectDrawSurface4* source, const RECT* from);
    };
    const Case cases[] = {
        {"BltFast", [](IDirectDrawSurface4* target, IDirectDrawSurface4* source,
                       const RECT* from) { return target->BltFast(3, 5, source, from, DDBLTFAST_WAIT); }},
        {"Blt",
         [](IDirectDrawSurface4* target, IDirectDrawSurface4* source, const RECT* from) {
             // A 2 x 2 destination for a 2 x 2 source rectangle, so Blt copies without stretching,
             // the same as the BltFast case.
             const RECT to{3, 5, 5, 7};
             return target->Blt(&to, source, from, DDBLT_WAIT, nullptr);
         }},
    };
    IDirectDrawSurface4* source = Make(6, 4, qvdirectx::Format565());
    SetPixels(source, [](uint32_t x, uint32_t y) { return static_cast<uint16_t>(0x100 * y + x + 1); });
    // Worked case: target (4, 6) shows source (3, 2), whose value is 0x100 * 2 + 3 + 1 = 0x0204.
    const RECT from{2, 1, 4, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh target per case, so the BltFast result cannot mask a wrong Blt result.
        IDirectDrawSurface4* target = Make(8, 8, qvdirectx::Format565());
        ASSERT_EQ(Fill(target, nullptr, 0xEEEE), DD_OK);
        ASSERT_EQ(c.copy(target, source, &from), DD_OK);
        const std::vector<uint16_t> out = Pixels(target);
        for (uint32_t y = 0; y < 8; ++y) {
            for (uint32_t x = 0; x < 8; ++x) {
                const bool inside = x >= 3 && x < 5 && y >= 5 && y < 7;
                const uint16_t expected =
                    inside ? static_cast<uint16_t>(0x100 * (y - 5 + 1) + (x - 3 + 2) + 1) : 0xEEEE;
                EXPECT_EQ(out[y * 8 + x], expected) << x << "," << y;
            }
        }
    }
}

TEST_F(StandIn, KeyedBltFastLeavesTheDestinationUnderKeyPixels) {
    IDirectDrawSurface4* source = Make(8, 8, qvdirectx::Format565());
    IDirectDrawSurface4* target = Make(16, 16, qvdirectx::Format565());
    const uint16_t key = 0xF81F;
    // A checkerboard of key and colour.
    SetPixels(source, [](uint32_t x, uint32_t y) {
        // Pixels with an even x + y hold the key value and the rest hold the colour.
        return static_cast<uint16_t>((x + y) % 2 == 0 ? 0xF81F : 0x1234);
    });
    // Low and high bounds are both the key, so exactly one value is transparent.
    const DDCOLORKEY colorKey{key, key};
    ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &colorKey), DD_OK);
    ASSERT_EQ(Fill(target, nullptr, 0x0842), DD_OK);
    ASSERT_EQ(target->BltFast(4, 4, source, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
    const std::vector<uint16_t> out = Pixels(target);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            // The target offset of (4, 4) adds 8 to x + y, keeping its parity, so copied pixels
            // are those with an odd x + y in target coordinates too.
            const bool copied = inside && (x + y) % 2 == 1;
            ASSERT_EQ(out[y * 16 + x], copied ? 0x1234 : 0x0842) << x << "," << y;
        }
    }
    // Without the flag the key pixels are copied too.
    ASSERT_EQ(target->BltFast(4, 4, source, nullptr, DDBLTFAST_WAIT), DD_OK);
    // Source (0, 0) is a key pixel; without the flag it lands at target (4, 4).
    EXPECT_EQ(Pixels(target)[4 * 16 + 4], key);
}

TEST_F(StandIn, DestinationKeyWritesOnlyOverKeyPixels) {
    IDirectDrawSurface4* source = Make(4, 1, qvdirectx::Format565());
    IDirectDrawSurface4* target = Make(4, 1, qvdirectx::Format565());
    SetPixels(source, [](uint32_t, uint32_t) { return uint16_t{0x7777}; });
    SetPixels(target,
              [](uint32_t x, uint32_t) { return static_cast<uint16_t>(x % 2 == 0 ? 0x0001 : 0x0002); });
    const DDCOLORKEY destKey{1, 1};
    ASSERT_EQ(target->SetColorKey(DDCKEY_DESTBLT, &destKey), DD_OK);
    // With a destination key, only target pixels equal to the key are replaced: the even columns
    // become 0x7777 and the odd ones keep 0x0002.
    ASSERT_EQ(target->Blt(nullptr, source, nullptr, DDBLT_KEYDEST | DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Pixels(target), (std::vector<uint16_t>{0x7777, 0x0002, 0x7777, 0x0002}));
    // A keyed blit without a key set is refused.
    EXPECT_EQ(target->Blt(nullptr, source, nullptr, DDBLT_KEYSRC, nullptr), DDERR_NOCOLORKEY);
}

TEST_F(StandIn, RectanglesLeavingASurfaceAreRefusedWithoutTouchingMemory) {
    IDirectDrawSurface4* source = Make(16, 16, qvdirectx::Format565());
    IDirectDrawSurface4* target = Make(32, 32, qvdirectx::Format565());
    SetPixels(source, [](uint32_t, uint32_t) { return uint16_t{0xFFFF}; });
    ASSERT_EQ(Fill(target, nullptr, 0x1111), DD_OK);
    const std::vector<uint16_t> before = Pixels(target);
    // Each rectangle breaks a rule: past the right and bottom edge, negative left or top, right of
    // 33 past width 32, zero width, left greater than right, and a left so large that adding to it
    // could overflow.
    const RECT destCases[] = {
        {20, 20, 36, 36},
        {-1, 0, 15, 16},
        {0, -4, 16, 12},
        {0, 0, 33, 1},
        {5, 5, 5, 10},
        {8, 8, 4, 12},
        {INT32_MAX - 1, 0, INT32_MAX, 1},
    };
    for (const RECT& r : destCases) {
        SCOPED_TRACE(testing::Message() << r.left << " " << r.top << " " << r.right << " " << r.bottom);
        // Both Blt and a colour fill check the destination rectangle the same way.
        EXPECT_EQ(target->Blt(&r, source, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
        EXPECT_EQ(Fill(target, &r, 0x2222), DDERR_INVALIDRECT);
    }
    // Source rectangles past the 16-pixel edge or with a negative corner are refused by Blt and by
    // BltFast.
    const RECT sourceCases[] = {{0, 0, 17, 16}, {-2, 0, 4, 4}, {10, 10, 20, 20}};
    for (const RECT& r : sourceCases) {
        EXPECT_EQ(target->Blt(nullptr, source, &r, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
        EXPECT_EQ(target->BltFast(0, 0, source, &r, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
    }
    // BltFast positions where the 16 x 16 source would end past 32, start before 0, or sit at the
    // integer limits where position plus size could overflow.
    const int32_t positions[][2] = {{17, 0}, {0, 17},        {-1, 0},
                                    {0, -1}, {INT32_MAX, 0}, {INT32_MIN, INT32_MIN}};
    for (const auto& p : positions)
        EXPECT_EQ(target->BltFast(p[0], p[1], source, nullptr, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
    const RECT lockOutside{30, 30, 33, 31};
    DDSURFACEDESC2 desc;
    desc.dwSize = DDSURFACEDESC2::kSize;
    // The lock rectangle ends at column 33 of a 32-wide surface.
    EXPECT_EQ(target->Lock(&lockOutside, &desc, 0, nullptr), DDERR_INVALIDRECT);
    // After all refusals the pixels and guard bytes are unchanged, so no refused call wrote part
    // of its area first.
    EXPECT_EQ(Pixels(target), before);
    EXPECT_TRUE(qvdirectx::GuardsIntact(target));
    // The edge itself is inside.
    EXPECT_EQ(target->BltFast(16, 16, source, nullptr, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(Pixels(target)[31 * 32 + 31], 0xFFFF);
}

TEST_F(StandIn, AClipperKeepsABltInsideItsSurface) {
    qvplatform::HeadlessWindow window;
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(mDraw->CreateClipper(0, &clipper, nullptr), DD_OK);
    // The clipper is tied to a headless window so a Blt through it has a clip region.
    ASSERT_EQ(clipper->SetHWnd(0, &window), DD_OK);
    IDirectDrawSurface4* source = Make(4, 4, qvdirectx::Format565());
    IDirectDrawSurface4* target = Make(6, 6, qvdirectx::Format565());
    ASSERT_EQ(target->SetClipper(clipper), DD_OK);
    // The test drops its own reference after attaching; the clipped Blt below still works, and
    // TearDown's live count check shows the clipper is freed with its surface.
    clipper->Release();
    SetPixels(source, [](uint32_t x, uint32_t y) { return static_cast<uint16_t>(0x10 * y + x + 1); });
    // A 4 x 4 rectangle, the source's size, so nothing scales; it hangs off the top and right of
    // the 6 x 6 target and only columns 4 and 5 of rows 0 and 1 stay.
    const RECT hanging{4, -2, 8, 2};
    ASSERT_EQ(target->Blt(&hanging, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    const std::vector<uint16_t> out = Pixels(target);
    // Columns 4 and 5 of rows 0 and 1 show source columns 0 and 1 of rows 2 and 3.
    EXPECT_EQ(out[0 * 6 + 4], 0x21);
    EXPECT_EQ(out[0 * 6 + 5], 0x22);
    EXPECT_EQ(out[1 * 6 + 5], 0x32);
    // Pixel (4, 2) lies outside the rectangle and keeps the zero a new surface starts with, which
    // this check relies on.
    EXPECT_EQ(out[2 * 6 + 4], 0);
    // BltFast does not clip, so with a clipper attached it is refused rather than cut down.
    EXPECT_EQ(target->BltFast(0, 0, source, nullptr, 0), DDERR_BLTFASTCANTCLIP);
}

TEST_F(StandIn, BltOntoItselfReadsTheOldPixels) {
    IDirectDrawSurface4* surface = Make(4, 1, qvdirectx::Format565());
    SetPixels(surface, [](uint32_t x, uint32_t) { return static_cast<uint16_t>(x + 1); });
    const RECT from{0, 0, 3, 1};
    // Source and destination overlap on the same row, shifted right by one.
    ASSERT_EQ(surface->BltFast(1, 0, surface, &from, 0), DD_OK);
    // The result 1, 1, 2, 3 shows the old pixels were read; copying forward one pixel at a time
    // would give 1, 1, 1, 1.
    EXPECT_EQ(Pixels(surface), (std::vector<uint16_t>{1, 1, 2, 3}));
}

TEST_F(StandIn, SurfacesOfDifferentPixelSizesDoNotBlit) {
    IDirectDrawSurface4* source = Make(4, 4, qvdirectx::Format8888());
    IDirectDrawSurface4* target = Make(4, 4, qvdirectx::Format565());
    // A 32-bit source and a 16-bit target differ in bytes per pixel, so both blit calls refuse
    // before converting anything.
    EXPECT_EQ(target->BltFast(0, 0, source, nullptr, 0), DDERR_INVALIDPIXELFORMAT);
    EXPECT_EQ(target->Blt(nullptr, source, nullptr, 0, nullptr), DDERR_INVALIDPIXELFORMAT);
}

TEST_F(StandIn, FillsWriteThePixelSizeOfTheSurface) {
    struct Case {
        DDPIXELFORMAT format;
        std::vector<uint8_t> row;
    };
    const Case cases[] = {
        {qvdirectx::FormatPalette8(), {0x44, 0x44, 0, 0}},
        {qvdirectx::Format565(), {0x44, 0x33, 0x44, 0x33}},
        {qvdirectx::Format888(), {0x44, 0x33, 0x22, 0x44, 0x33, 0x22, 0, 0}},
        {qvdirectx::Format8888(), {0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x22, 0x11}},
    };
    for (const Case& c : cases) {
        IDirectDrawSurface4* surface = Make(2, 1, c.format);
        // The same 32-bit value is filled into each format, so only the surface's pixel size
        // decides how many of its bytes are written.
        ASSERT_EQ(Fill(surface, nullptr, 0x11223344), DD_OK);
        DDSURFACEDESC2 desc;
        desc.dwSize = DDSURFACEDESC2::kSize;
        ASSERT_EQ(surface->Lock(nullptr, &desc, 0, nullptr), DD_OK);
        const auto* bytes = static_cast<const uint8_t*>(desc.lpSurface);
        // Compares the bytes of the first row including padding, so writes past the last pixel
        // would show.
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + c.row.size()), c.row);
        surface->Unlock(nullptr);
    }
}

TEST_F(StandIn, MipChainWalksDownToItsCountThenNotFound) {
    DDSURFACEDESC2 desc;
    desc.dwSize = DDSURFACEDESC2::kSize;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT;
    desc.dwWidth = 64;
    desc.dwHeight = 64;
    // An explicit count of 3 levels from a 64 x 64 top level.
    desc.dwMipMapCount = 3;
    desc.ddpfPixelFormat = qvdirectx::Format565();
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface4* top = nullptr;
    ASSERT_EQ(mDraw->CreateSurface(&desc, &top, nullptr), DD_OK);
    mSurfaces.push_back(top);
    // Asking for texture and mipmap caps finds the next smaller level of the chain.
    const DDSCAPS2 mip{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0};
    std::vector<uint32_t> widths;
    IDirectDrawSurface4* level = top;
    // Balances the Release in the loop for the top level; TearDown still holds and releases the
    // reference from creation.
    level->AddRef();
    while (level != nullptr) {
        DDSURFACEDESC2 info;
        info.dwSize = DDSURFACEDESC2::kSize;
        ASSERT_EQ(level->GetSurfaceDesc(&info), DD_OK);
        EXPECT_EQ(info.dwWidth, info.dwHeight);
        widths.push_back(info.dwWidth);
        IDirectDrawSurface4* next = nullptr;
        const HRESULT result = level->GetAttachedSurface(&mip, &next);
        // A found level comes back with a reference, released on the next round; at the bottom the
        // call reports not found and leaves the pointer null, ending the loop.
        EXPECT_EQ(result, next != nullptr ? DD_OK : DDERR_NOTFOUND);
        level->Release();
        level = next;
    }
    // Each level halves the width and height: 64, 32, 16.
    EXPECT_EQ(widths, (std::vector<uint32_t>{64, 32, 16}));

    // Without a named count the chain goes down to one pixel; a count beyond that is refused.
    desc.dwFlags &= ~DDSD_MIPMAPCOUNT;
    desc.dwWidth = 8;
    desc.dwHeight = 2;
    IDirectDrawSurface4* full = nullptr;
    ASSERT_EQ(mDraw->CreateSurface(&desc, &full, nullptr), DD_OK);
    DDSURFACEDESC2 info;
    info.dwSize = DDSURFACEDESC2::kSize;
    full->GetSurfaceDesc(&info);
    // Worked case: 8 x 2 halves to 4 x 1, then 2 x 1, then 1 x 1, each side stopping at one,
    // giving four levels.
    EXPECT_EQ(info.dwMipMapCount, 4u);
    // This surface is not in mSurfaces, so it is released here.
    full->Release();
    desc.dwFlags |= DDSD_MIPMAPCOUNT;
    desc.dwMipMapCount = 5;
    // A fifth level would be smaller than one pixel, so the request is refused.
    EXPECT_EQ(mDraw->CreateSurface(&desc, &full, nullptr), DDERR_INVALIDPARAMS);
    // The pointer still held the released surface's address, so a null here shows the failed
    // create wrote null to its output.
    EXPECT_EQ(full, nullptr);
}

TEST_F(StandIn, VideoMemoryTexturesTakeTheirBytesFromTheBudgetAndGiveThemBack) {
    const DDSCAPS2 caps{DDSCAPS_TEXTURE, 0, 0, 0};
    uint32_t total = 0;
    uint32_t before = 0;
    ASSERT_EQ(mDraw->GetAvailableVidMem(&caps, &total, &before), DD_OK);
    // The default budget is 8 << 20, that is 8388608 bytes.
    EXPECT_EQ(total, 8u << 20);
    IDirectDrawSurface4* texture =
        Make(256, 256, qvdirectx::Format565(), DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY);
    uint32_t after = 0;
    mDraw->GetAvailableVidMem(&caps, &total, &after);
    // A 256 x 256 texture at 2 bytes per pixel takes 131072 bytes from the budget.
    EXPECT_EQ(before - after, 131072u);
    // Removed from the list before releasing, so TearDown does not release it a second time.
    mSurfaces.pop_back();
    texture->Release();
    mDraw->GetAvailableVidMem(&caps, &total, &after);
    EXPECT_EQ(after, before);
}

// Not a fixture test: it changes the driver's video memory before the DirectDraw object exists, so
// it creates and frees its own objects and resets configuration itself.
TEST(StandInBudget, ExceedingTheBudgetGivesOutOfVideoMemory) {
    qvdirectx::ResetConfig();
    // A budget of 200000 bytes holds one 131072-byte texture but not two.
    qvdirectx::Config().drivers[0].videoMemory = 200000;
    IDirectDraw* first = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
    void* raw = nullptr;
    first->QueryInterface(IID_IDirectDraw4, &raw);
    first->Release();
    auto* draw = static_cast<IDirectDraw4*>(raw);
    DDSURFACEDESC2 desc =
        qvdirectx::MakeSurfaceDesc(256, 256, qvdirectx::Format565(), DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY);
    IDirectDrawSurface4* one = nullptr;
    IDirectDrawSurface4* two = nullptr;
    ASSERT_EQ(draw->CreateSurface(&desc, &one, nullptr), DD_OK);
    // After the first texture 68928 bytes remain, less than 131072, so the second request fails
    // and its output stays null.
    EXPECT_EQ(draw->CreateSurface(&desc, &two, nullptr), DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(two, nullptr);
    // Without a memory request it falls back to system memory.
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    ASSERT_EQ(draw->CreateSurface(&desc, &two, nullptr), DD_OK);
    DDSURFACEDESC2 info;
    info.dwSize = DDSURFACEDESC2::kSize;
    two->GetSurfaceDesc(&info);
    // The fallback surface reports the system memory cap in its description.
    EXPECT_NE(info.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY, 0u);
    two->Release();
    one->Release();
    draw->Release();
    // Reset so the smaller budget does not carry over into later tests.
    qvdirectx::ResetConfig();
}

TEST_F(StandIn, ALostSurfaceRefusesWorkUntilRestored) {
    IDirectDrawSurface4* surface = Make(8, 8, qvdirectx::Format565());
    IDirectDrawSurface4* other = Make(8, 8, qvdirectx::Format565());
    // Marks the surface lost from outside, as the program would see after losing the display.
    qvdirectx::LoseSurface(surface);
    DDSURFACEDESC2 desc;
    desc.dwSize = DDSURFACEDESC2::kSize;
    EXPECT_EQ(surface->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    // A lost surface stays lost on repeated calls, unlike FailCall below, which fails a set number
    // of times.
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(Fill(surface, nullptr, 0), DDERR_SURFACELOST);
    // A lost source makes the blit fail even though the target is fine.
    EXPECT_EQ(other->BltFast(0, 0, surface, nullptr, 0), DDERR_SURFACELOST);
    HDC dc = nullptr;
    EXPECT_EQ(surface->GetDC(&dc), DDERR_SURFACELOST);
    // Restore clears the lost state, after which locking works again.
    ASSERT_EQ(surface->Restore(), DD_OK);
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    surface->Unlock(nullptr);
}

TEST_F(StandIn, AFailingCallFailsTheGivenNumberOfTimes) {
    IDirectDrawSurface4* surface = Make(8, 8, qvdirectx::Format565());
    // Makes the next two Lock calls return the given error; the third Lock succeeds.
    qvdirectx::FailCall("Lock", DDERR_GENERIC, 2);
    DDSURFACEDESC2 desc;
    desc.dwSize = DDSURFACEDESC2::kSize;
    EXPECT_EQ(surface->Lock(nullptr, &desc, 0, nullptr), DDERR_GENERIC);
    EXPECT_EQ(surface->Lock(nullptr, &desc, 0, nullptr), DDERR_GENERIC);
    EXPECT_EQ(surface->Lock(nullptr, &desc, 0, nullptr), DD_OK);
    // The successful lock is undone so TearDown can check and release the surface.
    surface->Unlock(nullptr);
}

TEST_F(StandIn, DeviceContextCoversTheSurfaceAndLocksItMeanwhile) {
    IDirectDrawSurface4* surface = Make(10, 4, qvdirectx::Format565());
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    EXPECT_EQ(dc->width, 10u);
    EXPECT_EQ(dc->height, 4u);
    // Ten 5-6-5 pixels are 20 bytes, already a multiple of four, so the pitch has no padding.
    EXPECT_EQ(dc->pitch, 20);
    DDSURFACEDESC2 desc;
    desc.dwSize = DDSURFACEDESC2::kSize;
    // While the device context is out the surface counts as busy, yet Unlock reports it not
    // locked, so only ReleaseDC ends it.
    EXPECT_EQ(surface->Lock(nullptr, &desc, 0, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);
    EXPECT_EQ(surface->ReleaseDC(dc), DD_OK);
    // Releasing the same device context twice is refused.
    EXPECT_EQ(surface->ReleaseDC(dc), DDERR_INVALIDPARAMS);
}

TEST_F(StandIn, PaletteKeepsItsEntriesAndOnlyPalettisedSurfacesTakeOne) {
    PALETTEENTRY entries[256] = {};
    entries[7] = {1, 2, 3, 0};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(mDraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
    PALETTEENTRY read[2];
    // Reads two entries starting at index 6, so read[1] is entry 7 and has its blue of 3.
    ASSERT_EQ(palette->GetEntries(0, 6, 2, read), DD_OK);
    EXPECT_EQ(read[1].peBlue, 3);
    // Two entries from index 255 would run past the 256 entries, so the read is refused.
    EXPECT_EQ(palette->GetEntries(0, 255, 2, read), DDERR_INVALIDPARAMS);
    IDirectDrawSurface4* indexed = Make(4, 4, qvdirectx::FormatPalette8());
    IDirectDrawSurface4* rgb = Make(4, 4, qvdirectx::Format565());
    EXPECT_EQ(indexed->SetPalette(palette), DD_OK);
    // Only the 8-bit indexed surface takes a palette; the 5-6-5 surface refuses it.
    EXPECT_EQ(rgb->SetPalette(palette), DDERR_NOTPALETTIZED);
    // The test's reference is dropped; the indexed surface still hands back the same palette, and
    // GetPalette adds a reference that the Release below takes off.
    palette->Release();
    IDirectDrawPalette* back = nullptr;
    ASSERT_EQ(indexed->GetPalette(&back), DD_OK);
    EXPECT_EQ(back, palette);
    back->Release();
}

TEST_F(StandIn, SurfaceSizesAndFormatsAreChecked) {
    DDSURFACEDESC2 desc;
    desc.dwSize = DDSURFACEDESC2::kSize;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY;
    struct Case {
        uint32_t width, height;
        DDPIXELFORMAT format;
        HRESULT expected;
    };
    DDPIXELFORMAT odd = qvdirectx::Format565();
    // A bit count of 12 is not a pixel size the surface accepts.
    odd.dwRGBBitCount = 12;
    DDPIXELFORMAT unsized = qvdirectx::Format565();
    // A pixel format record with a zero size field is refused like any other wrong-sized record.
    unsized.dwSize = 0;
    const Case cases[] = {
        {0, 4, qvdirectx::Format565(), DDERR_INVALIDPARAMS},
        {4, 0, qvdirectx::Format565(), DDERR_INVALIDPARAMS},
        {qvdirectx::kMaxSurfaceSide + 1, 4, qvdirectx::Format565(), DDERR_TOOBIGWIDTH},
        {4, 0xFFFFFFFFu, qvdirectx::Format565(), DDERR_TOOBIGHEIGHT},
        {4, 4, odd, DDERR_INVALIDPIXELFORMAT},
        {4, 4, unsized, DDERR_INVALIDPIXELFORMAT},
    };
    for (const Case& c : cases) {
        desc.dwWidth = c.width;
        desc.dwHeight = c.height;
        desc.ddpfPixelFormat = c.format;
        IDirectDrawSurface4* surface = nullptr;
        EXPECT_EQ(mDraw->CreateSurface(&desc, &surface, nullptr), c.expected) << c.width << "x" << c.height;
        // On every refusal the output pointer is left null.
        EXPECT_EQ(surface, nullptr);
    }
}

TEST(StandInModule, EntryPointsAreFoundByNameAndTheExtendedOneCanBeHidden) {
    qvdirectx::ResetConfig();
    // The module is loaded by file name and its entry points are looked up by name, as with the
    // Windows loader.
    qvdirectx::Module* module = qvdirectx::LoadLibrary("ddraw.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_NE(qvdirectx::GetProcAddress(module, "DirectDrawEnumerateExA"), nullptr);
    EXPECT_NE(qvdirectx::GetProcAddress(module, "DirectDrawCreate"), nullptr);
    // With the default configuration the extended create function is not exported.
    EXPECT_EQ(qvdirectx::GetProcAddress(module, "DirectDrawCreateEx"), nullptr);
    // Hiding the extended enumeration leaves the plain one in place.
    qvdirectx::Config().enumerateExAvailable = false;
    EXPECT_EQ(qvdirectx::GetProcAddress(module, "DirectDrawEnumerateExA"), nullptr);
    EXPECT_NE(qvdirectx::GetProcAddress(module, "DirectDrawEnumerateA"), nullptr);
    qvdirectx::FreeLibrary(module);
    // With the module turned off, loading fails for both names tried.
    qvdirectx::Config().moduleAvailable = false;
    EXPECT_EQ(qvdirectx::LoadLibrary("DDRAW.DLL"), nullptr);
    EXPECT_EQ(qvdirectx::LoadLibrary("D3DIM.DLL"), nullptr);
    // Reset so the turned-off module does not affect later tests.
    qvdirectx::ResetConfig();
}

} // namespace
