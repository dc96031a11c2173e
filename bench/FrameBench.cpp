// Frames at 640 x 480 through the whole Direct3D path (geometry pipeline, primitive driver, device
// rasteriser, present), single-threaded, each from three fixed cameras: a 50,000-triangle lit
// model, and the sample level drawn by the portal walk. Beside them the frame without geometry
// (clear and present only), the clear and the present alone beside a memset of the frame and
// its z-buffer and a memcpy of the frame (their physical floors, in the same run), the geometry
// side alone (the driver hands its batches to no device) and the device side alone (the same
// batches replayed straight into the device).

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "direct3d/Direct3DPrimitiveDriver.h"
#include "direct3d/Direct3DRenderer.h"
#include "engine/scene/DOBLoader.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/MAPLoader.h"
#include "engine/scene/Room.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"
#include "platform/directx/StandIn.h"
#include "platform/window/HeadlessWindow.h"
#include "renderer/Camera.h"
#include "renderer/Light.h"
#include "renderer/MaterialColours.h"
#include "renderer/RenderAttribute.h"

namespace {

// A driver that can keep a copy of its batches and can stop handing them to the device.
class BenchDriver : public Direct3DPrimitiveDriver {
public:
    // Copies of one batch's vertices and indices, kept so the device side can be replayed without
    // the geometry pipeline.
    struct Batch {
        std::vector<Direct3DVertex> vertices;
        std::vector<uint16_t> indices;
    };
    // When false, batches stop here and never reach the device, so only the geometry side is
    // timed.
    bool mForward = true;
    // When true, every batch is copied into mBatches before it is forwarded.
    bool mCapture = false;
    std::vector<Batch> mBatches;

protected:
    void DrawTriangleBatch(const Direct3DVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                           uint32_t indexCount) override {
        // Capture comes before forwarding, so with both flags on the copies are exactly the
        // batches the device drew.
        if (mCapture)
            mBatches.push_back({{vertices, vertices + vertexCount}, {indices, indices + indexCount}});
        if (mForward)
            Direct3DPrimitiveDriver::DrawTriangleBatch(vertices, vertexCount, indices, indexCount);
    }
};

class BenchRenderer : public Direct3DRenderer {
public:
    // Puts a BenchDriver bound to the renderer's current device in place of its primitive driver
    // and connects the managers again at 640 x 480 after the swap; the returned pointer is owned
    // by the renderer and stays valid while it keeps this driver.
    BenchDriver* InstallBenchDriver() {
        auto driver = std::make_unique<BenchDriver>();
        driver->SetDevice(*GetCurrentDevice());
        BenchDriver* raw = driver.get();
        mPrimitiveDriver = std::move(driver);
        ConnectManagers(640.0f, 480.0f);
        return raw;
    }
};

// Eye and target of one camera over the model.
struct CameraSetting {
    Vector3 eye;
    Vector3 target;
};

// Over the whole grid; along it from a corner; close over its middle.
const CameraSetting kCameras[3] = {
    {Vector3(79.0f, 120.0f, -40.0f), Vector3(79.0f, 0.0f, 79.0f)},
    {Vector3(-20.0f, 30.0f, -20.0f), Vector3(79.0f, 0.0f, 79.0f)},
    {Vector3(79.0f, 15.0f, 60.0f), Vector3(100.0f, 0.0f, 100.0f)},
};

// A level camera also names the room it stands in; Aim looks that room up by name for the camera's
// mRoom.
struct LevelCamera {
    const char* room;
    Vector3 eye;
    Vector3 target;
};

// In the hall towards the door (three rooms walked); into the hall's corner; from the kitchen
// towards the window of the stair room.
const LevelCamera kLevelCameras[3] = {
    {"1", Vector3(60.0f, 170.0f, 230.0f), Vector3(700.0f, 100.0f, 180.0f)},
    {"1", Vector3(20.0f, 200.0f, 380.0f), Vector3(400.0f, 100.0f, 120.0f)},
    {"2", Vector3(450.0f, 150.0f, 200.0f), Vector3(800.0f, 150.0f, 200.0f)},
};

// What Draw puts between the clear and the present.
enum class Content { Nothing, Model, Level };

// The renderer on a headless window, the 50,000-triangle model and the sample level, with one
// camera and one directional light, set up once for all the benchmarks; when any of them fails to
// load or start, Ready is false.
class Frame {
public:
    Frame() {
        InitSqrtTables();
        Log().SetDebugOutput(false);
        // The configuration is reset and given a 1024 x 768 16-bit display mode before Create
        // runs.
        qvdirectx::ResetConfig();
        qvdirectx::Config().drivers[0].displayMode = qvdirectx::MakeMode(1024, 768, 16);
        mRenderer.mCreationFlags =
            Direct3DRendererGuts::kOptionBackBuffer | Direct3DRendererGuts::kOptionZBuffer;
        mReady = mRenderer.Create(&mWindow, 640.0f, 480.0f);
        // With a failed Create the constructor stops here, so mDriver stays null; Stands keeps
        // every benchmark from reaching it.
        if (!mReady)
            return;
        mDriver = mRenderer.InstallBenchDriver();
        DOBLoader loader;
        const std::string path = QVEDITOR_SAMPLEDATA_DIR "/data/models/big_50k.dob";
        // A failed model load only leaves mReady false while the rest is still built; the level
        // load below can set it false but never back to true.
        mReady = loader.Load(FileName(path.c_str()), mModel, false);
        MaterialColours material;
        material.mDiffuse = Colour(0.7f, 0.7f, 0.6f, 1.0f);
        material.mAmbient = material.mDiffuse;
        material.mSpecular = Colour(0.0f, 0.0f, 0.0f, 1.0f);
        material.mEmissive = Colour(0.0f, 0.0f, 0.0f, 1.0f);
        mModel.AddAttribute(mRenderer.GetMaterialAttribute(material));
        mModel.AddAttribute(
            mRenderer.GetColorModeAttribute(ColourMode::Lit, Colour(1.0f, 1.0f, 1.0f, 1.0f), 1.0f));
        mModel.mWorldBoundsDirty = 1;
        // A single directional sun, pushed onto the camera below.
        mSun.mKind = Light::kDirectional;
        mSun.mDirection = Vector3(-0.3f, -0.8f, 0.52f);
        mSun.mAmbient = Colour(0.2f, 0.2f, 0.2f, 1.0f);
        mSun.mDiffuse = Colour(0.8f, 0.8f, 0.8f, 1.0f);
        mSun.mSpecular = Colour(0.0f, 0.0f, 0.0f, 1.0f);
        mCamera.mDrawQueue = nullptr;
        mCamera.mUp = Vector3(0.0f, 1.0f, 0.0f);
        mCamera.mLookAt = 1;
        mCamera.mNear = 1.0f;
        mCamera.mFar = 1000.0f;
        mCamera.mFieldOfView = 1.2f;
        // The viewport spans the full 640 x 480 frame.
        const float viewport[4] = {0.0f, 640.0f, 0.0f, 480.0f};
        std::copy(viewport, viewport + 4, mCamera.mViewport);
        mCamera.PushLight(&mSun);
        const std::string map = QVEDITOR_SAMPLEDATA_DIR "/data/map/sample.map";
        mLevel = MAPLoader().LoadMap(FileName(map.c_str()), false);
        if (mLevel == nullptr) {
            mReady = false;
            return;
        }
        // The level's lighting is computed once here, outside every timed loop.
        mLevel->ComputeLighting(1);
    }

    bool Ready() const { return mReady; }

    // Sets what Draw renders and from which camera; camera must be 0, 1 or 2, the indices
    // DenseRange(0, 2) passes. A level camera gets the room found by name, a model camera none.
    void Aim(Content content, int camera) {
        mContent = content;
        if (content == Content::Level) {
            mCamera.mPosition = kLevelCameras[camera].eye;
            mCamera.mTarget = kLevelCameras[camera].target;
            mCamera.mRoom = mLevel->FindRoom(kLevelCameras[camera].room);
        } else {
            mCamera.mPosition = kCameras[camera].eye;
            mCamera.mTarget = kCameras[camera].target;
            mCamera.mRoom = nullptr;
        }
    }

    // One frame of what was aimed at; with nothing it only clears and presents.
    void Draw() {
        // BeginFrame and EndFrame surround the scene, so a whole frame includes the present;
        // FlushTriangles sends the last pending batches through the driver before EndScene.
        mRenderer.BeginFrame();
        mRenderer.BeginScene();
        mRenderer.Clear(nullptr);
        if (mContent == Content::Model) {
            mCamera.Apply();
            mModel.Draw(mCamera);
            mRenderer.FlushTriangles();
        } else if (mContent == Content::Level) {
            // The visible rooms are gathered from the camera's room before the level is drawn;
            // VisibleRooms reports that count afterwards.
            mLevel->CollectVisibleRooms(mCamera);
            mLevel->Draw(mCamera);
            mRenderer.FlushTriangles();
        }
        mRenderer.EndScene();
        mRenderer.EndFrame(false);
    }

    // The device's clear of the back buffer and z-buffer alone.
    void ClearOnly() {
        // No BeginFrame or EndFrame: only the clear of the back buffer and z-buffer is timed.
        mRenderer.BeginScene();
        mRenderer.Clear(nullptr);
        mRenderer.EndScene();
    }

    // The copy of the back buffer to the front alone.
    void PresentOnly() { mRenderer.Flip(); }

    int VisibleRooms() const { return mLevel->VisibleCount(); }

    // The device calls of one frame's batches, after the clear.
    void Replay() {
        // Bypasses the geometry pipeline and the driver: the captured batches go straight to the
        // device with the driver's own vertex format and flags, between a clear and a flip, so the
        // time is the device side of one frame.
        IDirect3DDevice3* device = mRenderer.GetCurrentDevice()->mDevice;
        mRenderer.BeginScene();
        mRenderer.Clear(nullptr);
        for (const BenchDriver::Batch& batch : mDriver->mBatches)
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, Direct3DPrimitiveDriver::kTriangleFormat,
                                         batch.vertices.data(), static_cast<uint32_t>(batch.vertices.size()),
                                         batch.indices.data(), static_cast<uint32_t>(batch.indices.size()),
                                         Direct3DPrimitiveDriver::kDrawFlags);
        mRenderer.EndScene();
        mRenderer.Flip();
    }

    // Public so the benchmarks can switch forwarding and capture on the shared frame.
    BenchDriver* mDriver = nullptr;

private:
    qvplatform::HeadlessWindow mWindow;
    BenchRenderer mRenderer;
    LitModel mModel;
    std::unique_ptr<MapScene> mLevel;
    Content mContent = Content::Nothing;
    Camera mCamera;
    Light mSun;
    bool mReady = false;
};

// One frame for every benchmark in the run: setup happens on first use, and what one benchmark
// leaves (aim, driver flags, captured batches) is what the next starts from, so each sets what it
// needs.
Frame& TheFrame() {
    static Frame frame;
    return frame;
}

void Report(benchmark::State& state) {
    // A rate counter divides the iteration count by the elapsed time: 300 frames in 2 seconds
    // report 150 fps.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

bool Stands(benchmark::State& state, Frame& frame) {
    if (frame.Ready())
        return true;
    state.SkipWithError("the renderer, the model or the level did not stand");
    return false;
}

void BM_EmptyFrame(benchmark::State& state) {
    Frame& frame = TheFrame();
    if (!Stands(state, frame))
        return;
    // Camera 0 is set but nothing is drawn: only the clear and the present run.
    frame.Aim(Content::Nothing, 0);
    for (auto _ : state)
        frame.Draw();
    Report(state);
}

// The physical floors the frame's parts are judged against: a memset of the back buffer and the
// z-buffer (640 x 480 x 16 bits each) and a memcpy of the back buffer.
constexpr size_t kFrameBytes = size_t{640} * 480 * 2;

void BM_MemsetFrameAndZ(benchmark::State& state) {
    std::vector<uint8_t> target(kFrameBytes);
    std::vector<uint8_t> z(kFrameBytes);
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(target.data(), value, kFrameBytes);
        // value advances after the second fill, so both buffers get the same byte in an iteration
        // and a new one in the next.
        std::memset(z.data(), value++, kFrameBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::DoNotOptimize(z.data());
        benchmark::ClobberMemory();
    }
    // Two buffers of 614,400 bytes each, 1,228,800 bytes per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kFrameBytes));
}

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint8_t> source(kFrameBytes, 0x5A);
    std::vector<uint8_t> target(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kFrameBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}

void BM_Clear(benchmark::State& state) {
    Frame& frame = TheFrame();
    if (!Stands(state, frame))
        return;
    for (auto _ : state)
        frame.ClearOnly();
    // Counted as both buffers, the same bytes as BM_MemsetFrameAndZ, so their rates compare
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kFrameBytes));
}

void BM_Present(benchmark::State& state) {
    Frame& frame = TheFrame();
    if (!Stands(state, frame))
        return;
    for (auto _ : state)
        frame.PresentOnly();
    // One frame's 614,400 bytes, matching BM_MemcpyFrame.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}

void WholeFrames(benchmark::State& state, Content content) {
    Frame& frame = TheFrame();
    if (!Stands(state, frame))
        return;
    frame.Aim(content, static_cast<int>(state.range(0)));
    // Forwarding is switched on in case the shared frame was left with it off.
    frame.mDriver->mForward = true;
    for (auto _ : state)
        frame.Draw();
    if (content == Content::Level)
        state.counters["rooms"] = frame.VisibleRooms();
    Report(state);
}

void GeometryOnly(benchmark::State& state, Content content) {
    Frame& frame = TheFrame();
    if (!Stands(state, frame))
        return;
    frame.Aim(content, static_cast<int>(state.range(0)));
    // The geometry still runs, but no batch reaches the device.
    frame.mDriver->mForward = false;
    for (auto _ : state)
        frame.Draw();
    // Restored so later benchmarks on the shared frame draw to the device again.
    frame.mDriver->mForward = true;
    Report(state);
}

void DeviceOnly(benchmark::State& state, Content content) {
    Frame& frame = TheFrame();
    if (!Stands(state, frame))
        return;
    frame.Aim(content, static_cast<int>(state.range(0)));
    // Earlier captures are dropped, then one untimed frame is drawn with capture on and forwarding
    // as last left (on after WholeFrames or GeometryOnly); capture then goes off so the list holds
    // that one frame.
    frame.mDriver->mBatches.clear();
    frame.mDriver->mCapture = true;
    frame.Draw();
    frame.mDriver->mCapture = false;
    size_t triangles = 0;
    for (const BenchDriver::Batch& batch : frame.mDriver->mBatches)
        triangles += batch.indices.size() / 3;
    for (auto _ : state)
        frame.Replay();
    state.counters["triangles"] = static_cast<double>(triangles);
    Report(state);
}

void BM_Frame(benchmark::State& state) {
    WholeFrames(state, Content::Model);
}
void BM_GeometryOnly(benchmark::State& state) {
    GeometryOnly(state, Content::Model);
}
void BM_DeviceOnly(benchmark::State& state) {
    DeviceOnly(state, Content::Model);
}
void BM_LevelFrame(benchmark::State& state) {
    WholeFrames(state, Content::Level);
}
void BM_LevelGeometryOnly(benchmark::State& state) {
    GeometryOnly(state, Content::Level);
}
void BM_LevelDeviceOnly(benchmark::State& state) {
    DeviceOnly(state, Content::Level);
}

} // namespace

// Buffer-level benchmarks report in microseconds and frames in milliseconds; each DenseRange(0, 2)
// runs the benchmark with camera index 0, 1 and 2 as range(0).
BENCHMARK(BM_MemsetFrameAndZ)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Clear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Present)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeometryOnly)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceOnly)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelGeometryOnly)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelDeviceOnly)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
