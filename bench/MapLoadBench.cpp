// A generated level of 300 rooms in a line (data/map/line300.map of the sample tree): loading it
// with the map loader beside a plain read() of the same file (bytes are the file's size), and the
// portal walk with Scene::Draw of the loaded scene into a primitive driver that draws nothing,
// from a camera in the first room looking down the line (items are frames; the counters give the
// rooms visited and the triangles handed to the driver per frame). The walk alone is measured
// beside it, so the drawing's share shows.

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/scene/MAPLoader.h"
#include "engine/scene/Room.h"
#include "foundation/FastSqrt.h"
#include "foundation/FileName.h"
#include "foundation/LogStream.h"
#include "renderer/Camera.h"
#include "renderer/DeviceStateApplier.h"
#include "renderer/FogApplier.h"
#include "renderer/GeometryPipeline.h"
#include "renderer/PrimitiveDriver.h"
#include "renderer/RenderRecords.h"
#include "renderer/Renderer.h"
#include "renderer/ScreenSize.h"
#include "renderer/TextureManager.h"

namespace {

// The path is built at compile time: the macro supplies the sample data directory and the literal
// is appended to it, so every benchmark here opens whatever file that directory holds under this
// name.
std::string MapPath() {
    return QVEDITOR_SAMPLEDATA_DIR "/data/map/line300.map";
}

// Every call is a no-op apart from the three triangle entry points. One triangle adds one and a
// batch adds its count, so mTriangles totals the triangles the geometry pipeline handed down.
// Lines and sprites are not counted.
class NullDriver : public PrimitiveDriver {
public:
    void ClearStageStates() override {}
    void FlushTriangles() override {}
    void FlushLines() override {}
    void SetProjection(const DriverProjection&) override {}
    void SelectSetup() override {}
    void SelectPassRoutine() override {}
    void DrawTriangle(const RenderTriangle&) override { ++mTriangles; }
    void DrawLine(const RenderVertexPair&) override {}
    void DrawIndexedTriangles(uint32_t count, const RenderTriangle*) override { mTriangles += count; }
    void DrawTriangleList(uint32_t count, const RenderTriangle*) override { mTriangles += count; }
    void DrawLineList(uint32_t, const RenderVertexPair*) override {}
    void DrawSprites(uint32_t, const RenderVertex*, const float*) override {}
    void DrawPass() override {}
    void SetBatch(RenderBatchContainer*) override {}

    // Never reset. BM_PortalWalkAndDraw300 takes its per-frame figure as the difference from a
    // value read before its loop.
    uint64_t mTriangles = 0;
};

// All device-state calls do nothing, so a render-state change costs only its virtual call.
class NullApplier : public DeviceStateApplier {
public:
    void SetAlphaBlend(StateSwitch, BlendFactor, BlendFactor) override {}
    void SetAntiAlias(StateSwitch) override {}
    void SetColorKey(StateSwitch, uint32_t, uint32_t, uint32_t) override {}
    void SetDither(StateSwitch) override {}
    void SetFillMode(FillMode) override {}
    void SetTexturePerspective(uint32_t) override {}
    void SetShadeMode(ShadeMode) override {}
    void SetZBuffer(uint32_t, ZFunction, uint32_t, uint32_t, uint32_t) override {}
};

class NullFog : public FogApplier {
public:
    void Apply(FogMode, uint32_t, uint32_t, uint32_t, float, float, float) override {}
};

// CreateTextureSurface returns null, so any surface the pipeline asks for arrives as null at the
// stage calls, and they ignore it.
class NullTextures : public TextureManager {
public:
    void BeginPass() override {}
    Surface* CreateTextureSurface(uint32_t, uint32_t) override { return nullptr; }
    void SetStageTexture(uint32_t, uint32_t, Surface*) override {}
    void BindStageTexture(uint32_t, uint32_t, Surface*) override {}
    void SetStageMode(uint32_t) override {}
    void SetStageFilter(uint32_t, uint32_t) override {}
    void SetStageAddressing(uint32_t, uint32_t) override {}
};

// The renderer front end with the real geometry pipeline and a driver that draws nothing.
class NullRenderer : public Renderer {
public:
    // Registers itself in the global gRenderer for its whole life and clears it on destruction. A
    // second instance would take the global over, and destroying the first would then clear it
    // under the second.
    NullRenderer() { gRenderer = this; }
    ~NullRenderer() override { gRenderer = nullptr; }

    bool SetGdiMode(bool) override { return true; }
    // The window goes straight to CreateManagers, and Walk passes null. Reset then builds the
    // device objects.
    bool Create(qvplatform::Window* window, float width, float height) override {
        CreateManagers(window, width, height);
        return Reset(width, height);
    }
    // Rebuilds every device-side member from scratch: the screen size, the real GeometryPipeline,
    // and the null driver, fog, state applier and texture manager. SetDefaultRenderStates and
    // ConnectManagers run last, once all of these are set.
    bool Reset(float width, float height) override {
        mScreenSize = std::make_unique<ScreenSize>();
        mScreenSize->mWidth = width;
        mScreenSize->mHeight = height;
        mGeometryPipeline = std::make_unique<GeometryPipeline>();
        auto driver = std::make_unique<NullDriver>();
        // The raw pointer is taken before the move, because after std::move the local unique_ptr
        // is empty. mPrimitiveDriver owns the driver. A later Reset replaces it, and mDriver then
        // points at a fresh driver whose count starts at zero.
        mDriver = driver.get();
        mPrimitiveDriver = std::move(driver);
        mFogApplier = std::make_unique<NullFog>();
        mDeviceStateApplier = std::make_unique<NullApplier>();
        mTextureManager = std::make_unique<NullTextures>();
        mEnvironmentCreated = 1;
        SetDefaultRenderStates();
        return ConnectManagers(width, height);
    }
    bool RestoreDisplayMode() override { return true; }
    bool IsHardware() const override { return true; }
    // Fixed at 640 x 480 whatever size Create was given. Walk creates it with the same size.
    uint32_t GetWidth() const override { return 640; }
    uint32_t GetHeight() const override { return 480; }
    bool Clear(const float*) override { return true; }
    bool BeginScene() override { return true; }
    bool Flip() override { return true; }
    bool EndFrame(bool) override { return true; }
    bool EndScene() override { return true; }
    void DrawText(const char*, int32_t, int32_t, const char*) override {}

    // Non-owning; null until Reset runs.
    NullDriver* mDriver = nullptr;
};

// Returns the size from a seek to the end without reading anything, or -1 when the file cannot be
// opened.
int64_t FileSize(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return -1;
    const off_t size = lseek(fd, 0, SEEK_END);
    close(fd);
    return size;
}

// A plain read of the whole file: open, size, a buffer of that size, one read(), close.
void BM_ReadMap300(benchmark::State& state) {
    const std::string path = MapPath();
    int64_t bytes = 0;
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            state.SkipWithError("no line300.map; build the sampledata target");
            return;
        }
        const off_t size = lseek(fd, 0, SEEK_END);
        // Rewind after measuring: without it, read() would start at the end of the file and return
        // 0, which the short-read check below would catch.
        lseek(fd, 0, SEEK_SET);
        std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(size)]);
        // One read() for the whole size. A partial read or an error (-1) fails the comparison and
        // stops the benchmark, so no partial data is counted.
        const ssize_t got = read(fd, buffer.get(), static_cast<size_t>(size));
        close(fd);
        if (got != size) {
            state.SkipWithError("short read");
            return;
        }
        // Keeps the compiler from treating the buffer and the read into it as dead work.
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
        bytes += got;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadMap300);

// A fresh loader and scene are made in each iteration, so the scene's destruction at the end of
// the iteration is timed as well. The size is found once, before the loop, and counted per load,
// so the byte rate lines up with BM_ReadMap300.
void BM_LoadMap300(benchmark::State& state) {
    InitSqrtTables();
    Log().SetDebugOutput(false);
    const std::string path = MapPath();
    const int64_t size = FileSize(path);
    int64_t bytes = 0;
    for (auto _ : state) {
        MAPLoader loader;
        std::unique_ptr<MapScene> scene = loader.LoadMap(FileName(path.c_str()), false);
        if (scene == nullptr) {
            state.SkipWithError("the level did not load");
            return;
        }
        // Uses the loaded result so the load cannot be optimised away.
        benchmark::DoNotOptimize(scene->mRooms.Count());
        bytes += size;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_LoadMap300)->Unit(benchmark::kMillisecond);

// The loaded level, a null-driver renderer and a camera in room 1 looking along +x down the line
// of doors.
struct Walk {
    NullRenderer renderer;
    std::unique_ptr<MapScene> scene;
    Camera camera;

    // Returns false when the map does not load or has no rooms, since the camera's start room is
    // mRooms[0]. The renderer is created before the map loads. Update runs only after position,
    // target, up vector, clip planes and the viewport matching the 640 x 480 renderer are all set.
    bool Set() {
        InitSqrtTables();
        Log().SetDebugOutput(false);
        renderer.Create(nullptr, 640.0f, 480.0f);
        MAPLoader loader;
        scene = loader.LoadMap(FileName(MapPath().c_str()), false);
        if (scene == nullptr || scene->mRooms.Count() == 0)
            return false;
        camera.mPosition = Vector3(20.0f, 125.0f, 200.0f);
        camera.mTarget = camera.mPosition + Vector3(1.0f, 0.0f, 0.0f);
        camera.mUp = Vector3(0.0f, 1.0f, 0.0f);
        camera.mLookAt = 1;
        camera.mNear = 1.0f;
        camera.mFar = 1.0e6f;
        camera.mViewport[0] = 0;
        camera.mViewport[1] = 640;
        camera.mViewport[2] = 0;
        camera.mViewport[3] = 480;
        camera.Update();
        // The portal walk starts from the first room. The position above is set by hand to match
        // it.
        camera.mRoom = scene->mRooms[0];
        return true;
    }
};

// All setup happens before the timed loop. Each iteration redoes CollectVisibleRooms from the same
// unchanged camera, so rooms_visited is the sum divided by the iterations, an average per frame.
void BM_PortalWalk300(benchmark::State& state) {
    Walk walk;
    if (!walk.Set()) {
        state.SkipWithError("the level did not load");
        return;
    }
    int64_t visited = 0;
    for (auto _ : state) {
        walk.scene->CollectVisibleRooms(walk.camera);
        visited += walk.scene->VisibleCount();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rooms_visited"] = static_cast<double>(visited) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PortalWalk300)->Unit(benchmark::kMicrosecond);

void BM_PortalWalkAndDraw300(benchmark::State& state) {
    Walk walk;
    if (!walk.Set()) {
        state.SkipWithError("the level did not load");
        return;
    }
    int64_t visited = 0;
    // Read before the loop, so only the triangles drawn in timed frames count. For example, 0
    // before and 1,200,000 after 1,000 frames gives 1,200 triangles a frame.
    const uint64_t trianglesBefore = walk.renderer.mDriver->mTriangles;
    for (auto _ : state) {
        walk.scene->CollectVisibleRooms(walk.camera);
        // CollectVisibleRooms runs first in each frame, and Draw then draws the scene for the same
        // camera.
        walk.scene->Draw(walk.camera);
        visited += walk.scene->VisibleCount();
    }
    state.SetItemsProcessed(state.iterations());
    const double frames = static_cast<double>(state.iterations());
    state.counters["rooms_visited"] = static_cast<double>(visited) / frames;
    state.counters["triangles"] =
        static_cast<double>(walk.renderer.mDriver->mTriangles - trianglesBefore) / frames;
    // kIsRate divides the value by the elapsed seconds, so the frame count becomes frames per
    // second.
    state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PortalWalkAndDraw300)->Unit(benchmark::kMicrosecond);

} // namespace
