// The renderer's own software path beside the device stand-in, at 640 x 480 on the RGB software
// device: the sample level's frame from three cameras through the whole renderer (geometry
// pipeline, primitive driver, rasteriser, present), once through the Direct3D driver into the
// stand-in's device and once through the software primitive driver into SoftwareRasterizer.
// Then the fill rate of each routine family, two triangles covering the whole target per
// iteration, beside a plain 16-bit span fill of the same pixels (the memory-bound floor).
// Items are frames (level) or pixels (fill).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "direct3d/Direct3DPrimitiveDriver.h"
#include "direct3d/Direct3DRenderer.h"
#include "direct3d/SoftwareRasterizer.h"
#include "engine/scene/MAPLoader.h"
#include "engine/scene/Room.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"
#include "platform/directx/DirectDraw.h"
#include "platform/directx/StandIn.h"
#include "platform/window/HeadlessWindow.h"
#include "renderer/Camera.h"

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;

struct LevelCamera {
    const char* room;
    Vector3 eye;
    Vector3 target;
};

// In the hall towards the door; into the hall's corner; from the kitchen towards the stair room.
const LevelCamera kLevelCameras[3] = {
    {"1", Vector3(60.0f, 170.0f, 230.0f), Vector3(700.0f, 100.0f, 180.0f)},
    {"1", Vector3(20.0f, 200.0f, 380.0f), Vector3(400.0f, 100.0f, 120.0f)},
    {"2", Vector3(450.0f, 150.0f, 200.0f), Vector3(800.0f, 150.0f, 200.0f)},
};

class LevelFrame {
public:
    explicit LevelFrame(bool software) {
        InitSqrtTables();
        Log().SetDebugOutput(false);
        qvdirectx::ResetConfig();
        qvdirectx::Config().drivers[0].displayMode = qvdirectx::MakeMode(1024, 768, 16);
        mRenderer.mSoftwareRasteriser = software ? 1 : 0;
        mRenderer.mCreationFlags = Direct3DRendererGuts::kOptionBackBuffer |
                                   Direct3DRendererGuts::kOptionZBuffer |
                                   Direct3DRendererGuts::kOptionRgbDevice;
        mReady = mRenderer.Create(&mWindow, 640.0f, 480.0f);
        const std::string map = QVEDITOR_SAMPLEDATA_DIR "/data/map/sample.map";
        mLevel = MAPLoader().LoadMap(FileName(map.c_str()), false);
        mReady = mReady && mLevel != nullptr;
        if (!mReady)
            return;
        mLevel->ComputeLighting(1);
        mCamera.mDrawQueue = nullptr;
        mCamera.mUp = Vector3(0.0f, 1.0f, 0.0f);
        mCamera.mLookAt = 1;
        mCamera.mNear = 1.0f;
        mCamera.mFar = 5000.0f;
        mCamera.mFieldOfView = 1.2f;
        const float viewport[4] = {0.0f, 640.0f, 0.0f, 480.0f};
        std::copy(viewport, viewport + 4, mCamera.mViewport);
    }

    bool Ready() const { return mReady; }

    void Aim(int camera) {
        mCamera.mPosition = kLevelCameras[camera].eye;
        mCamera.mTarget = kLevelCameras[camera].target;
        mCamera.mRoom = mLevel->FindRoom(kLevelCameras[camera].room);
    }

    void Draw() {
        mRenderer.BeginFrame();
        mRenderer.BeginScene();
        mRenderer.Clear(nullptr);
        mCamera.Apply();
        mLevel->CollectVisibleRooms(mCamera);
        mLevel->Draw(mCamera);
        mRenderer.FlushTriangles();
        mRenderer.EndScene();
        mRenderer.EndFrame(false);
    }

private:
    qvplatform::HeadlessWindow mWindow;
    Direct3DRenderer mRenderer;
    std::unique_ptr<MapScene> mLevel;
    Camera mCamera;
    bool mReady = false;
};

// Arguments: 0 for the device stand-in, 1 for the software path; the camera.
void SampleLevelFrame(benchmark::State& state) {
    LevelFrame frame(state.range(0) != 0);
    if (!frame.Ready()) {
        state.SkipWithError("the renderer or the sample level could not be made");
        return;
    }
    frame.Aim(static_cast<int>(state.range(1)));
    for (auto _ : state)
        frame.Draw();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// --- Fill rate ---

IDirectDrawSurface4* Make(IDirectDraw4* draw, uint32_t width, uint32_t height, const DDPIXELFORMAT& format,
                          uint32_t caps) {
    DDSURFACEDESC2 desc = qvdirectx::MakeSurfaceDesc(width, height, format, caps | DDSCAPS_SYSTEMMEMORY);
    IDirectDrawSurface4* surface = nullptr;
    draw->CreateSurface(&desc, &surface, nullptr);
    return surface;
}

class FillTarget {
public:
    FillTarget() {
        qvdirectx::ResetConfig();
        IDirectDraw* first = nullptr;
        DirectDrawCreate(nullptr, &first, nullptr);
        void* raw = nullptr;
        first->QueryInterface(IID_IDirectDraw4, &raw);
        first->Release();
        mDraw = static_cast<IDirectDraw4*>(raw);
        mTarget = Make(mDraw, kWidth, kHeight, qvdirectx::Format565(), DDSCAPS_OFFSCREENPLAIN);
        mDepth = Make(mDraw, kWidth, kHeight, qvdirectx::FormatZ(16), DDSCAPS_ZBUFFER);
        mTexture = Make(mDraw, 64, 64, qvdirectx::Format565(), DDSCAPS_TEXTURE);
        DDSURFACEDESC2 desc;
        desc.dwSize = DDSURFACEDESC2::kSize;
        mTexture->Lock(nullptr, &desc, 0, nullptr);
        auto* texels = static_cast<uint16_t*>(desc.lpSurface);
        // A checker of 8-texel squares, one in eight of them the key colour.
        for (uint32_t i = 0; i < 64 * 64; ++i)
            texels[i] = ((i / 8 + i / 512) % 8) == 0 ? 0xF81F : static_cast<uint16_t>(i * 37);
        mTexture->Unlock(nullptr);
        mRasterizer.SetColorKey(255, 0, 255);
    }
    ~FillTarget() {
        mRasterizer.EndTexture();
        mRasterizer.EndTarget();
        mTexture->Release();
        mDepth->Release();
        mTarget->Release();
        mDraw->Release();
    }

    // The whole target as two triangles, with perspective and colour varying across it.
    void Fill(uint32_t stateWord) {
        static const Direct3DVertex corners[4] = {
            {0.0f, 0.0f, 0.2f, 1.0f, 0xFFFFFFFF, 0, 0.0f, 0.0f, 0, 0},
            {640.0f, 0.0f, 0.4f, 0.5f, 0xFF8040C0, 0, 4.0f, 0.0f, 0, 0},
            {0.0f, 480.0f, 0.3f, 0.8f, 0xFF40C080, 0, 0.0f, 3.0f, 0, 0},
            {640.0f, 480.0f, 0.5f, 0.4f, 0xFFC08040, 0, 4.0f, 3.0f, 0, 0},
        };
        mRasterizer.BeginTarget(mTarget, mDepth);
        mRasterizer.SetTexture(mTexture);
        mRasterizer.mStateWord = stateWord;
        mRasterizer.SelectRasterRoutine(stateWord);
        mRasterizer.DrawTriangle(&corners[0], &corners[1], &corners[2]);
        mRasterizer.DrawTriangle(&corners[2], &corners[1], &corners[3]);
        mRasterizer.EndTexture();
        mRasterizer.EndTarget();
    }

private:
    IDirectDraw4* mDraw = nullptr;
    IDirectDrawSurface4* mTarget = nullptr;
    IDirectDrawSurface4* mDepth = nullptr;
    IDirectDrawSurface4* mTexture = nullptr;
    SoftwareRasterizer mRasterizer;
};

void FillRate(benchmark::State& state, uint32_t stateWord) {
    FillTarget target;
    for (auto _ : state)
        target.Fill(stateWord);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}

// The physical floor: the same pixels written row by row, one value per row.
void PlainSpanFill(benchmark::State& state) {
    std::vector<uint16_t> target(size_t{kWidth} * kHeight);
    uint16_t value = 0;
    for (auto _ : state) {
        for (uint32_t y = 0; y < kHeight; ++y)
            std::fill_n(target.data() + size_t{y} * kWidth, kWidth, value++);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}

} // namespace

BENCHMARK(SampleLevelFrame)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSpanFill);
BENCHMARK_CAPTURE(FillRate, GouraudUntextured, RASTER_NOTEXTURE | RASTER_GOURAUD);
BENCHMARK_CAPTURE(FillRate, AffineCopy, 0u);
BENCHMARK_CAPTURE(FillRate, AffineKey, RASTER_COLORKEY);
BENCHMARK_CAPTURE(FillRate, AffineDepth, RASTER_ZTEST | RASTER_ZWRITE);
BENCHMARK_CAPTURE(FillRate, AffineCheckerboardDepth, RASTER_BLEND | RASTER_ZTEST | RASTER_ZWRITE);
BENCHMARK_CAPTURE(FillRate, AffineGouraudKeyed, RASTER_COLORKEY | RASTER_GOURAUD);
BENCHMARK_CAPTURE(FillRate, PerspectiveCopy, RASTER_PERSPECTIVE);
BENCHMARK_CAPTURE(FillRate, PerspectiveDepth, RASTER_PERSPECTIVE | RASTER_ZTEST | RASTER_ZWRITE);
BENCHMARK_CAPTURE(FillRate, PerspectiveGouraudDepth,
                  RASTER_GOURAUD | RASTER_PERSPECTIVE | RASTER_ZTEST | RASTER_ZWRITE);
BENCHMARK_CAPTURE(FillRate, PerspectiveGouraudKeyedDepthTest,
                  RASTER_COLORKEY | RASTER_GOURAUD | RASTER_PERSPECTIVE | RASTER_ZTEST);
BENCHMARK_CAPTURE(FillRate, PerspectiveGouraudKeyedClamped,
                  RASTER_CLAMP | RASTER_COLORKEY | RASTER_GOURAUD | RASTER_PERSPECTIVE | RASTER_ZTEST);
BENCHMARK_CAPTURE(FillRate, DefaultRoutine, RASTER_BLEND | RASTER_GOURAUD | RASTER_PERSPECTIVE);
