/*
 * Tests Direct3DRenderer created on a headless window over a 1024 x 768 16-bit desktop. They check
 * what Create builds, how Flip copies the back buffer onto the screen surface, the frame-rate
 * counter and statistics text, drawing text by font name, recovery from lost surfaces, and Reset
 * after a release. NotingRenderer records each DrawText call before drawing it, so a test can
 * compare the chosen strings and positions as well as the pixels. Time comes from mNow through
 * SetTickSource, which makes frame-rate figures exact.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "direct3d/Direct3DPrimitiveDriver.h"
#include "direct3d/Direct3DRenderer.h"
#include "direct3d/FontManager.h"
#include "platform/directx/StandIn.h"
#include "platform/window/HeadlessWindow.h"
#include "tests/direct3d/StandInSupport.h"

namespace {

using qvdirectx::Config;

// 16-bit pixel values as read back from surfaces; the tests only compare against them.
constexpr uint16_t kYellow = 0xFFE0;
constexpr uint16_t kMagenta = 0xF81F;
constexpr uint16_t kBlue = 0x001F;

// A renderer that notes the text it is asked to draw, and draws it.
class NotingRenderer : public Direct3DRenderer {
public:
    struct Text {
        std::string text;
        int32_t x;
        int32_t y;
        bool operator==(const Text&) const = default;
    };
    // Records the call and then forwards it, so the text still reaches the back buffer.
    void DrawText(const char* text, int32_t x, int32_t y, const char* fontName) override {
        mTexts.push_back({text, x, y});
        Direct3DRenderer::DrawText(text, x, y, fontName);
    }
    std::vector<Text> mTexts;
};

// Lets gtest print a Text readably in failure messages.
void PrintTo(const NotingRenderer::Text& t, std::ostream* out) {
    *out << '"' << t.text << "\" at (" << t.x << ", " << t.y << ")";
}

// The renderer created on a headless window of the stand-in, whose desktop is large enough for
// the window's client area to lie wholly on it.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        qvdirectx::ResetConfig();
        Config().guardBytes = 16;
        // A desktop larger than 640 x 480 lets the client area fit wholly on it; the flip test
        // relies on its 1024-pixel row stride.
        Config().drivers[0].displayMode = qvdirectx::MakeMode(1024, 768, 16);
        mRenderer.mCreationFlags =
            Direct3DRendererGuts::kOptionBackBuffer | Direct3DRendererGuts::kOptionZBuffer;
        // The clock reads mNow, so a test advances time by assignment.
        mRenderer.SetTickSource([this] { return mNow; });
        // Create runs in SetUp, so every test starts from a built environment.
        ASSERT_TRUE(mRenderer.Create(&mWindow, 640.0f, 480.0f));
    }
    void TearDown() override { qvdirectx::ResetConfig(); }

    // Reads the 640 x 480 back buffer row by row, so pixel (x, y) is at y * 640 + x.
    std::vector<uint16_t> BackBuffer() { return d3dtest::Pixels16(mRenderer.GetBackBuffer()->mSurface); }
    void FillBackBuffer(uint16_t value) {
        d3dtest::SetPixels16(mRenderer.GetBackBuffer()->mSurface,
                             [value](uint32_t, uint32_t) { return value; });
    }

    qvplatform::HeadlessWindow mWindow;
    NotingRenderer mRenderer;
    uint32_t mNow = 0;
};

TEST_F(RendererTest, CreateBuildsTheEnvironmentAndEveryManagerOnTheWindow) {
    EXPECT_EQ(mRenderer.mEnvironmentCreated, 1);
    EXPECT_EQ(mRenderer.GetWidth(), 640u);
    EXPECT_EQ(mRenderer.GetHeight(), 480u);
    EXPECT_EQ(mRenderer.ClientWidth(), 640);
    EXPECT_EQ(mRenderer.ClientHeight(), 480);
    EXPECT_NE(dynamic_cast<Direct3DPrimitiveDriver*>(mRenderer.GetPrimitiveDriver()), nullptr);
    EXPECT_NE(mRenderer.GetFogApplier(), nullptr);
    EXPECT_NE(mRenderer.GetDeviceStateApplier(), nullptr);
    EXPECT_NE(mRenderer.GetTextureManager(), nullptr);
    EXPECT_NE(mRenderer.GetGeometryPipeline(), nullptr);
    ASSERT_NE(mRenderer.GetFontManager(), nullptr);
    EXPECT_NE(mRenderer.GetFontManager()->FindFont(String("RendererDefault")), nullptr);
    EXPECT_EQ(mRenderer.mDesktopWidth, 1024u);
    EXPECT_EQ(mRenderer.mDesktopBits, 16u);
    EXPECT_EQ(mRenderer.GetDefaultViewport()->mName, "DefaultViewport");
}

TEST_F(RendererTest, AWindowedFlipBlitsTheBackBufferToTheClientAreaOnTheScreen) {
    mWindow.MoveTo(100 - 4, 200 - 23); // less the frame: the client origin lands at (100, 200)
    bool consumed = false;
    intptr_t result = 0;
    // The client origin is read back after the renderer has handled the Move message.
    mRenderer.HandleWindowMessage(consumed, result, &mWindow, qvplatform::WindowMessage::Move, {});
    ASSERT_EQ(mRenderer.ClientOrigin().x, 100);
    ASSERT_EQ(mRenderer.ClientOrigin().y, 200);
    FillBackBuffer(kBlue);
    ASSERT_TRUE(mRenderer.Flip());
    const std::vector<uint16_t> screen = d3dtest::Pixels16(mRenderer.GetFrontBuffer()->mSurface);
    ASSERT_EQ(screen.size(), 1024u * 768u);
    for (uint32_t y = 0; y < 768; ++y) {
        for (uint32_t x = 0; x < 1024; ++x) {
            // The client area spans x 100..739 and y 200..679, that is 640 x 480 from the origin;
            // every other screen pixel stays 0.
            const bool inside = x >= 100 && x < 740 && y >= 200 && y < 680;
            ASSERT_EQ(screen[y * 1024 + x], inside ? kBlue : 0) << x << "," << y;
        }
    }
}

TEST_F(RendererTest, TheFrameRateIsDrawnFromTheFortiethFrameInYellowWithoutKeyColour) {
    mRenderer.mShowFrameRate = 1;
    // Flipping is off, so EndFrame leaves the back buffer in place to be read.
    mRenderer.mFlipAtEndOfFrame = 0;
    FillBackBuffer(kBlue);
    ASSERT_TRUE(mRenderer.EndFrame(true));
    // The first frame makes the surface and draws it empty: it is all key colour.
    ASSERT_NE(mRenderer.GetFrameRateSurface(), nullptr);
    std::vector<uint16_t> pixels = BackBuffer();
    EXPECT_EQ(std::set<uint16_t>(pixels.begin(), pixels.end()), std::set<uint16_t>{kBlue});

    for (int frame = 2; frame <= 40; ++frame) {
        mNow += 50;
        FillBackBuffer(kBlue);
        mRenderer.EndFrame(true);
    }
    // 40 frames, the last one 1,950 ms after the clock's start.
    EXPECT_EQ(mRenderer.FramesPerSecond(), 20u);
    pixels = BackBuffer();
    std::set<uint16_t> inCounter;
    // The counter lies in the top-left 80 x 25 pixels, where yellow appears; pixels with both x >=
    // 80 and y >= 25 must stay blue.
    for (uint32_t y = 0; y < 25; ++y) {
        for (uint32_t x = 0; x < 80; ++x)
            inCounter.insert(pixels[y * 640 + x]);
    }
    EXPECT_EQ(inCounter, (std::set<uint16_t>{kBlue, kYellow}));
    for (uint32_t y = 25; y < 480; ++y) {
        for (uint32_t x = 80; x < 640; ++x)
            ASSERT_EQ(pixels[y * 640 + x], kBlue);
    }
}

TEST_F(RendererTest, FramesPerSecondAreFortyFramesOverTheMillisecondsTruncated) {
    mRenderer.mShowFrameRate = 1;
    mRenderer.mFlipAtEndOfFrame = 0;
    struct Case {
        uint32_t milliseconds;
        uint32_t expected;
    };
    // 0 ms counts as 1 ms.
    const Case cases[] = {{2000, 20}, {400, 100}, {8000, 5}, {3000, 13}, {0, 40000}, {1, 40000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        // Each case carries on from where the clock stopped, and only the fortieth frame moves
        // time.
        const uint32_t start = mNow;
        for (int frame = 1; frame <= 40; ++frame) {
            if (frame == 40)
                mNow = start + c.milliseconds;
            mRenderer.EndFrame(true);
        }
        EXPECT_EQ(mRenderer.FramesPerSecond(), c.expected);
    }
}

TEST_F(RendererTest, StatisticsRowsStandTwentyPixelsApartFromTheBottomUp) {
    // Zeroing every statistic makes the rows deterministic.
    for (uint32_t i = 0; i < Renderer::kStatisticsCount; ++i)
        mRenderer.mStatistics[i] = 0;
    mRenderer.mStatistics[0] = 7;
    mRenderer.DrawStatistics();
    using Text = NotingRenderer::Text;
    // Rows start at y 460 (480 - 20) and step up 20 pixels per row, always at x 4.
    const std::vector<Text> expected = {
        {"Transformed verts: 7", 4, 460},
        {"Triangles drawn: 0", 4, 440},
        {"Triangles culled: 0", 4, 420},
        {"Triangles clipped: 0", 4, 400},
        {"Triangles on screen: 0", 4, 380},
        {"Unknown: 0", 4, 360},
        {"Unknown: 0", 4, 340},
        {"Unknown: 0", 4, 320},
        {"Unknown: 0", 4, 300},
        {"Unknown: 0", 4, 280},
        {"Unknown: 0", 4, 260},
    };
    EXPECT_EQ(mRenderer.mTexts, expected);

    mRenderer.mTexts.clear();
    mRenderer.mStatistics[6] = 3;
    mRenderer.DrawStatistics();
    // With statistic 6 set, twelve rows are drawn, and the sixth, at y 360, shows it.
    ASSERT_EQ(mRenderer.mTexts.size(), 12u);
    EXPECT_EQ(mRenderer.mTexts[5], (Text{"Lines clipped: 3", 4, 360}));
    // The rows are drawn: yellow shows in the bottom row's band.
    const std::vector<uint16_t> pixels = BackBuffer();
    bool yellow = false;
    for (uint32_t y = 460; y < 480; ++y) {
        for (uint32_t x = 4; x < 200; ++x)
            yellow = yellow || pixels[y * 640 + x] == kYellow;
    }
    EXPECT_TRUE(yellow);
}

TEST_F(RendererTest, TextInAFontNotLoadedDrawsNothing) {
    FillBackBuffer(kBlue);
    // The qualified call skips NotingRenderer's override, so nothing is recorded and only the
    // pixels are checked.
    mRenderer.Direct3DRenderer::DrawText("Hello", 10, 10, "NoSuchFont");
    std::vector<uint16_t> pixels = BackBuffer();
    EXPECT_EQ(std::set<uint16_t>(pixels.begin(), pixels.end()), std::set<uint16_t>{kBlue});
    mRenderer.Direct3DRenderer::DrawText("Hello", 10, 10, "RendererDefault");
    pixels = BackBuffer();
    EXPECT_EQ(std::set<uint16_t>(pixels.begin(), pixels.end()), (std::set<uint16_t>{kBlue, kYellow}));
    // No magenta pixel reaches the buffer, only blue and yellow.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kMagenta), 0);
}

TEST_F(RendererTest, SurfacesLostDuringAFlipAreRestoredClearedAndTheNextFrameIsRight) {
    FillBackBuffer(kBlue);
    ASSERT_TRUE(mRenderer.Flip());
    // Every surface now reports itself lost, and the next Flip must restore them instead of
    // failing.
    qvdirectx::LoseAllSurfaces();
    EXPECT_TRUE(mRenderer.Flip());
    // Both buffers stand again, black.
    std::vector<uint16_t> back = BackBuffer();
    EXPECT_EQ(std::set<uint16_t>(back.begin(), back.end()), std::set<uint16_t>{0});
    const std::vector<uint16_t> screen = d3dtest::Pixels16(mRenderer.GetFrontBuffer()->mSurface);
    EXPECT_EQ(std::set<uint16_t>(screen.begin(), screen.end()), std::set<uint16_t>{0});

    // The next frame clears through the viewport (target and z) and presents.
    mRenderer.GetDefaultViewport()->mClearColor = 0xFF0000FFu;
    ASSERT_TRUE(mRenderer.BeginScene());
    ASSERT_TRUE(mRenderer.Clear(nullptr));
    ASSERT_TRUE(mRenderer.EndScene());
    ASSERT_TRUE(mRenderer.EndFrame(false));
    const std::vector<uint16_t> after = d3dtest::Pixels16(mRenderer.GetFrontBuffer()->mSurface);
    const qvplatform::Point origin = mRenderer.ClientOrigin();
    EXPECT_EQ(after[static_cast<std::size_t>(origin.y + 10) * 1024 + static_cast<std::size_t>(origin.x + 10)],
              kBlue);
}

TEST_F(RendererTest, ResetAfterReleasingTheEnvironmentBuildsItAgain) {
    // After a release, Clear and Flip still return true, but BeginScene fails until Reset rebuilds
    // the environment.
    mRenderer.ReleaseEnvironment(true);
    EXPECT_TRUE(mRenderer.Clear(nullptr));
    EXPECT_TRUE(mRenderer.Flip());
    EXPECT_FALSE(mRenderer.BeginScene());
    ASSERT_TRUE(mRenderer.Reset(640.0f, 480.0f));
    EXPECT_TRUE(mRenderer.BeginScene());
    EXPECT_TRUE(mRenderer.EndScene());
}

} // namespace
