// Model-part draws through the geometry pipeline (cull, fill, optional lighting, submit, flush)
// into a driver that draws nothing, with no clip planes and with six frustum-like planes of
// which four cut the part, unlit (colour layer) and lit (two coloured lights). The baseline
// hands the same triangles to the driver one by one with no pipeline work. Items are the
// triangles the driver was handed. Every draw after the warm-up counts its heap allocations
// through the replaced global operator new.

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/maths/BoundingSphere.h"
#include "renderer/GeometryPipeline.h"
#include "renderer/Light.h"
#include "renderer/LightManager.h"
#include "renderer/PrimitiveDriver.h"
#include "renderer/RenderRecords.h"

#include "bench/AllocationCounting.h"

namespace {

// Counts what it is handed and draws nothing.
class NullDriver : public PrimitiveDriver {
public:
    void ClearStageStates() override {}
    void FlushTriangles() override {}
    void FlushLines() override {}
    void SetProjection(const DriverProjection&) override {}
    void SelectSetup() override {}
    void SelectPassRoutine() override {}
    void DrawTriangle(const RenderTriangle& t) override {
        mTriangles += 1;
        mChecksum += t.mCorners[0]->mPackedColour;
    }
    void DrawLine(const RenderVertexPair&) override {}
    void DrawIndexedTriangles(uint32_t count, const RenderTriangle*) override { mTriangles += count; }
    void DrawTriangleList(uint32_t count, const RenderTriangle* faces) override {
        mTriangles += count;
        if (count > 0)
            mChecksum += faces[count - 1].mCorners[0]->mPackedColour;
    }
    void DrawLineList(uint32_t, const RenderVertexPair*) override {}
    void DrawSprites(uint32_t, const RenderVertex*, const float*) override {}
    void DrawPass() override {}
    void SetBatch(RenderBatchContainer*) override {}

    uint64_t mTriangles = 0;
    uint64_t mChecksum = 0;
};

// A square grid of cells in z = 0, two triangles per cell facing +z, with normals, a colour
// layer and one texture layer, every vertex shared by the cells around it.
struct GridPart {
    static constexpr uint32_t kCells = 64;
    static constexpr uint32_t kSide = kCells + 1;

    std::vector<TransformedVertex> mPositions;
    std::vector<Vector3> mNormals;
    std::vector<Colour> mColours;
    std::vector<float> mTexCoords;
    std::vector<Plane> mPlanes;
    RenderBatchContainer mBatch;
    ModelPartView mView;

    GridPart() {
        const uint32_t vertices = kSide * kSide;
        mPositions.resize(vertices);
        mNormals.assign(vertices, Vector3(0.0f, 0.0f, 1.0f));
        mColours.resize(vertices);
        mTexCoords.resize(2 * vertices);
        mBatch.ReserveVertices(vertices);
        mBatch.mVertexCount = vertices;
        for (uint32_t i = 0; i < vertices; ++i) {
            const float x = static_cast<float>(i % kSide);
            const float y = static_cast<float>(i / kSide);
            mPositions[i].mPosition = Vector3(x, y, 0.0f);
            mColours[i] = Colour(x / kCells, y / kCells, 0.5f, 1.0f);
            mTexCoords[2 * i] = x / kCells;
            mTexCoords[2 * i + 1] = y / kCells;
            RenderVertex& v = mBatch.mVertices[static_cast<int32_t>(i)];
            v.mTransformed = &mPositions[i];
            v.mSourceIndex = static_cast<uint16_t>(i);
        }
        const uint32_t triangles = 2 * kCells * kCells;
        mBatch.ReserveFaceVertices(3 * triangles);
        mPlanes.assign(triangles, Plane(Vector3(0.0f, 0.0f, 1.0f), 0.0f));
        uint32_t k = 0;
        for (uint32_t y = 0; y < kCells; ++y) {
            for (uint32_t x = 0; x < kCells; ++x) {
                const uint32_t a = y * kSide + x;
                const uint32_t corners[6] = {a, a + 1, a + 1 + kSide, a, a + 1 + kSide, a + kSide};
                for (uint32_t c : corners)
                    mBatch.mFaceVertices[static_cast<int32_t>(k++)] =
                        &mBatch.mVertices[static_cast<int32_t>(c)];
            }
        }
        mView.mColourVersion = 1;
        mView.mColours = mColours.data();
        mView.mTexCoords = mTexCoords.data();
        mView.mLayerCount = 1;
        mView.mVertexCount = vertices;
        mView.mTriangleCount = triangles;
        mView.mPlanes = mPlanes.data();
        mView.mNormals = mNormals.data();
    }
};

struct Scene {
    GridPart mPart;
    NullDriver mDriver;
    GeometryPipeline mPipeline;
    LightManager mLights;
    Light mPoint;
    Light mSun;
    BoundingSphere mSphere{Vector3(32.0f, 32.0f, 0.0f), 46.0f};

    Scene(uint32_t planes, bool lit) {
        mPipeline.Connect(nullptr, &mDriver, nullptr, nullptr);
        mPipeline.SetLightManager(&mLights);
        mPipeline.mCurrentPart = &mPart.mView;
        mPipeline.mCurrentBatch = &mPart.mBatch;
        mPipeline.mDrawSphere = &mSphere;
        mPipeline.mMaterial.mDiffuse = Colour(200.0f, 200.0f, 200.0f, 255.0f);
        mPipeline.mMaterial.mAmbient = Colour(50.0f, 50.0f, 50.0f, 255.0f);
        mPipeline.mVertexLighting = 1;
        mPipeline.mColourMode = lit ? ColourMode::Lit : ColourMode::LayerColour;
        if (lit) {
            mPoint.mKind = Light::kPoint;
            mPoint.mPosition = Vector3(20.0f, 40.0f, 30.0f);
            mSun.mKind = Light::kDirectional;
            mSun.mDirection = Vector3(0.0f, 0.6f, -0.8f);
            mLights.SetLightState(&mPoint, true);
            mLights.SetLightState(&mSun, true);
        }
        // Four planes cut the grid (a window from 8 to 56 in x and y), near and far do not.
        const Plane frustum[6] = {Plane(Vector3(1, 0, 0), -8.0f),  Plane(Vector3(-1, 0, 0), 56.0f),
                                  Plane(Vector3(0, 1, 0), -8.0f),  Plane(Vector3(0, -1, 0), 56.0f),
                                  Plane(Vector3(0, 0, 1), 100.0f), Plane(Vector3(0, 0, -1), 100.0f)};
        mPipeline.SetClipPlaneCount(planes);
        for (uint32_t i = 0; i < planes; ++i)
            mPipeline.SetClipPlane(i, frustum[i]);
    }

    // One model-part draw as the renderer runs it, then the flush that follows the drawable.
    void Draw() {
        ++mPipeline.mFrameStamp;
        mPipeline.CullFaces(Vector3(32.0f, 32.0f, 50.0f));
        mPipeline.FillModelColours();
        mPipeline.LightModel();
        mPipeline.SubmitModel();
        mDriver.FlushTriangles();
        mPipeline.RewindPools();
    }
};

void DrawModelPart(benchmark::State& state) {
    Scene scene(static_cast<uint32_t>(state.range(0)), state.range(1) != 0);
    for (int i = 0; i < 3; ++i)
        scene.Draw();
    const uint64_t allocationsBefore = benchalloc::Count();
    const uint64_t drawnBefore = scene.mDriver.mTriangles;
    uint64_t draws = 0;
    for (auto _ : state) {
        scene.Draw();
        ++draws;
    }
    const uint64_t allocations = benchalloc::Count() - allocationsBefore;
    const uint64_t drawn = scene.mDriver.mTriangles - drawnBefore;
    benchmark::DoNotOptimize(scene.mDriver.mChecksum);
    // Items are the triangles the driver was handed: what survived the cull, clipped into pieces.
    state.SetItemsProcessed(static_cast<int64_t>(drawn));
    state.counters["allocs_per_draw"] = draws > 0 ? static_cast<double>(allocations) / draws : 0.0;
    state.counters["drawn_per_draw"] = draws > 0 ? static_cast<double>(drawn) / draws : 0.0;
    state.counters["input_per_draw"] = scene.mPart.mView.mTriangleCount;
}
BENCHMARK(DrawModelPart)->ArgNames({"planes", "lit"})->Args({0, 0})->Args({6, 0})->Args({0, 1})->Args({6, 1});

// The same triangles handed straight to the driver, one call each.
void BaselineTrianglesToDriver(benchmark::State& state) {
    GridPart part;
    NullDriver driver;
    // Called through the interface, as the pipeline calls it.
    PrimitiveDriver* target = &driver;
    benchmark::DoNotOptimize(target);
    const uint32_t triangles = part.mView.mTriangleCount;
    RenderVertex* const* corners = part.mBatch.mFaceVertices.Items();
    for (auto _ : state) {
        for (uint32_t i = 0; i < triangles; ++i)
            target->DrawTriangle(RenderTriangle{{corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]}});
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(driver.mChecksum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * triangles);
}
BENCHMARK(BaselineTrianglesToDriver);

} // namespace
