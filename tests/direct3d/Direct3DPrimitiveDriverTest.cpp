/*
 * Tests for a Direct3D primitive driver that gathers triangles, lines, sprites and screen-space
 * triangles into vertex and index buffers and sends each batch to the device as one indexed call.
 * Each test starts from the Driver fixture. CapturingDriver keeps every flushed batch in mBatches
 * so its vertices and indices can be checked. Other tests cover: flushing at the device's vertex
 * limit, clamping to the viewport and to depth zero to one, the setup kind chosen from a pass
 * plan, and the replay list that redraws a model's triangles for later passes. The DriverOnDevice
 * tests render into a real 640 x 480 target and compare pixels.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "DriverTestSupport.h"
#include "StandInSupport.h"
#include "direct3d/Direct3DPrimitiveDriver.h"
#include "platform/directx/DirectDraw.h"
#include "platform/directx/StandIn.h"
#include "renderer/RenderRecords.h"
#include "renderer/TransformState.h"

namespace {

using d3dtest::CapturingDriver;
using d3dtest::TestMesh;

// Each test starts with the pixel projection, no device, a 0xFFFF vertex limit, both stamps at 1,
// a one-pass untextured plan and mBatch attached.
class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        mDriver.SetProjection(d3dtest::PixelProjection());
        // Tests that need a small vertex limit or a real device call SetDevice again after this.
        mDriver.SetDevice(nullptr, 0xFFFF);
        // Starting both stamps at 1 lets a test see whether a flush moved the batch stamp. Tests
        // that redraw the same mesh increment mProjectionStamp between draws.
        mDriver.mProjectionStamp = 1;
        mDriver.mBatchStamp = 1;
        mDriver.Plan(1, 0, 0);
        // The batch is attached before SelectSetup because SelectSetup writes the chosen kind into
        // mBatch.mSetupKind.
        mDriver.SetBatch(&mBatch);
        mDriver.SelectSetup();
    }

    CapturingDriver mDriver;
    RenderBatchContainer mBatch;
};

// Two triangles over a quad's four corners: (0, 1, 2) and (2, 1, 3).
TestMesh Quad() {
    // Four corners of a 10-pixel square at pixel coordinates, which the pixel projection leaves
    // unchanged.
    TestMesh mesh(4);
    mesh.Place(0, 10, 10);
    mesh.Place(1, 20, 10);
    mesh.Place(2, 10, 20);
    mesh.Place(3, 20, 20);
    // Corners 1 and 2 are shared, so the driver should write 4 vertices rather than 6.
    mesh.Add(0, 1, 2);
    mesh.Add(2, 1, 3);
    return mesh;
}

TEST_F(Driver, TrianglesSharingAnEdgeReachTheDeviceAsOneCallOfFourVerticesAndSixIndices) {
    TestMesh mesh = Quad();
    mDriver.DrawTriangleList(2, mesh.triangles.data());
    mDriver.FlushTriangles();
    // One flush yields one batch.
    ASSERT_EQ(mDriver.mBatches.size(), 1u);
    EXPECT_EQ(mDriver.mBatches[0].vertices.size(), 4u);
    EXPECT_EQ(mDriver.mBatches[0].indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    // Corner 3 was placed at (20, 20) and reaches the device at those coordinates.
    EXPECT_EQ(mDriver.mBatches[0].vertices[3].mX, 20.0f);
    EXPECT_EQ(mDriver.mBatches[0].vertices[3].mY, 20.0f);

    // After the flush the same triangles are written anew, from the buffer's base.
    mDriver.DrawTriangleList(2, mesh.triangles.data());
    // Both counts are 4, so the vertices flushed a moment ago are not treated as already written.
    EXPECT_EQ(mDriver.PendingVertices(), 4u);
    EXPECT_EQ(mDriver.TriangleWriteCursor(), 4u);
}

TEST_F(Driver, TheStandInDeviceReceivesOneIndexedTriangleListOfTheBatch) {
    d3dtest::StandInDraw draw;
    std::unique_ptr<DirectDrawSurface> target =
        draw.Make(64, 64, qvdirectx::Format565(), DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY);
    // ASSERT_NO_FATAL_FAILURE ends the test if the helper failed to create the device.
    IDirect3DDevice3* device = nullptr;
    ASSERT_NO_FATAL_FAILURE(draw.MakeRgbDevice(*target, &device));
    mDriver.SetDevice(device, 0xFFFF);
    TestMesh mesh = Quad();
    // Recording is cleared and switched on only around this scene, so only the driver's own calls
    // are captured.
    qvdirectx::ClearRecordedDeviceCalls();
    qvdirectx::RecordDeviceCalls(true);
    device->BeginScene();
    mDriver.DrawTriangleList(2, mesh.triangles.data());
    mDriver.FlushTriangles();
    device->EndScene();
    qvdirectx::RecordDeviceCalls(false);
    std::vector<qvdirectx::DeviceCall> draws;
    // Only the draw calls are kept; BeginScene, EndScene and state calls are dropped.
    for (const qvdirectx::DeviceCall& call : qvdirectx::RecordedDeviceCalls()) {
        if (call.method == "DrawIndexedPrimitive")
            draws.push_back(call);
    }
    // Cleared again so no recorded call carries over into another test.
    qvdirectx::ClearRecordedDeviceCalls();
    // Exactly one call is expected: a triangle list with the driver's vertex format value and six
    // indices.
    EXPECT_EQ(draws,
              (std::vector<qvdirectx::DeviceCall>{{"DrawIndexedPrimitive", D3DPT_TRIANGLELIST, 0x2C4, 6}}));
    // Releases the device that MakeRgbDevice handed out.
    device->Release();
}

TEST_F(Driver, AFlushWithoutVerticesOrIndicesDrawsNothingAndKeepsTheStamp) {
    mDriver.FlushTriangles();
    mDriver.FlushLines();
    mDriver.FlushTrianglesKeep();
    // Empty buffers record no batch and leave the batch stamp at 1, so an empty flush does not
    // count as a batch.
    EXPECT_TRUE(mDriver.mBatches.empty());
    EXPECT_EQ(mDriver.mBatchStamp, 1u);
}

TEST_F(Driver, ABatchFlushesWhenTheDevicesVertexLimitIsNear) {
    // With 24 vertices per call, eight separate triangles flush after the seventh (21 pending).
    mDriver.SetDevice(nullptr, 24);
    TestMesh mesh(24);
    for (std::size_t i = 0; i < 24; ++i)
        mesh.Place(i, 10.0f + static_cast<float>(i), 30.0f);
    for (std::size_t t = 0; t < 8; ++t)
        mesh.Add(3 * t, 3 * t + 1, 3 * t + 2);
    mDriver.DrawTriangleList(8, mesh.triangles.data());
    // The list path flushed once while drawing: the eighth triangle's 3 vertices would bring the
    // batch from 21 to the limit of 24.
    ASSERT_EQ(mDriver.mBatches.size(), 1u);
    EXPECT_EQ(mDriver.mBatches[0].vertices.size(), 21u);
    // The next batch continues behind the one drawn, with indices from 0.
    EXPECT_EQ(mDriver.TriangleBatchStart(), 21u);
    mDriver.FlushTriangles();
    ASSERT_EQ(mDriver.mBatches.size(), 2u);
    EXPECT_EQ(mDriver.mBatches[1].indices, (std::vector<uint16_t>{0, 1, 2}));
    // After the final flush, writing starts again from the buffer's base.
    EXPECT_EQ(mDriver.TriangleBatchStart(), 0u);
}

TEST_F(Driver, OneByOneTrianglesAlsoKeepToTheVertexLimit) {
    // Ten separate triangles need 30 vertices under a limit of 24.
    mDriver.SetDevice(nullptr, 24);
    TestMesh mesh(30);
    for (std::size_t t = 0; t < 10; ++t)
        mesh.Add(3 * t, 3 * t + 1, 3 * t + 2);
    for (const RenderTriangle& triangle : mesh.triangles)
        mDriver.DrawTriangle(triangle);
    mDriver.FlushTriangles();
    ASSERT_EQ(mDriver.mBatches.size(), 2u);
    // One triangle at a time fills the batch right up to 24 vertices (eight triangles), while the
    // list path above stopped at 21. The remaining two triangles give 6.
    EXPECT_EQ(mDriver.mBatches[0].vertices.size(), 24u);
    EXPECT_EQ(mDriver.mBatches[1].vertices.size(), 6u);
}

// A grid of (side + 1)^2 vertices and 2 side^2 triangles over the screen, each vertex coloured
// and given texture coordinates in layer 1 that follow its position.
TestMesh Grid(std::size_t side) {
    // n vertices per row and column. With side 70: n = 71, giving 5,041 vertices and 2 * 70 * 70 =
    // 9,800 triangles.
    const std::size_t n = side + 1;
    TestMesh mesh(n * n);
    for (std::size_t row = 0; row < n; ++row) {
        for (std::size_t col = 0; col < n; ++col) {
            const std::size_t i = row * n + col;
            // x runs from 8 at col 0 to 628 at col side, and y from 8 to 468, leaving a margin at
            // the left and top.
            const float x = 8.0f + 620.0f * static_cast<float>(col) / static_cast<float>(side);
            const float y = 8.0f + 460.0f * static_cast<float>(row) / static_cast<float>(side);
            mesh.Place(i, x, y);
            RenderVertex& v = mesh.vertices[i];
            // Alpha is always 0xFF and blue is always 0x40, while red and green change with column
            // and row.
            v.mPackedColour = 0xFF000000u | static_cast<uint32_t>((col * 37) & 0xFF) << 16 |
                              static_cast<uint32_t>((row * 53) & 0xFF) << 8 | 0x40u;
            v.mTexCoords[0][0] = 0.5f;
            // Layer 1 holds the position divided by the 640 x 480 target size, so a replayed
            // vertex can be checked against its own x and y.
            v.mTexCoords[1][0] = x / 640.0f;
            v.mTexCoords[1][1] = y / 480.0f;
        }
    }
    for (std::size_t row = 0; row < side; ++row) {
        for (std::size_t col = 0; col < side; ++col) {
            const std::size_t i = row * n + col;
            // Each cell is split along the diagonal from i + 1 to i + n into two triangles.
            mesh.Add(i, i + 1, i + n);
            mesh.Add(i + n, i + 1, i + n + 1);
        }
    }
    return mesh;
}

TEST_F(Driver, AModelLargerThanTheBuffersIsDrawnInBatchesThatFit) {
    // 5,041 vertices and 29,400 indices: more than either buffer holds.
    TestMesh mesh = Grid(70);
    mDriver.DrawTriangleList(mesh.TriangleCount(), mesh.triangles.data());
    mDriver.FlushTriangles();
    // A grid of 5,041 vertices must be split into at least three batches.
    ASSERT_GE(mDriver.mBatches.size(), 3u);
    std::size_t indices = 0;
    for (const CapturingDriver::Batch& batch : mDriver.mBatches)
        indices += batch.indices.size();
    // Three indices per triangle in total means no triangle was lost or doubled where batches were
    // cut.
    EXPECT_EQ(indices, 3u * mesh.TriangleCount());
    // Every triangle reaches the device with its own corners.
    std::size_t t = 0;
    for (const CapturingDriver::Batch& batch : mDriver.mBatches) {
        for (std::size_t k = 0; k < batch.indices.size(); ++k, ++t) {
            // Batches are walked in draw order: t / 3 picks the triangle and t % 3 picks its
            // corner.
            const TransformedVertex& expected = *mesh.triangles[t / 3].mCorners[t % 3]->mTransformed;
            // The corner is looked up through the batch's own index, so each batch's indices must
            // point into its own vertices.
            const Direct3DVertex& got = batch.vertices[batch.indices[k]];
            ASSERT_EQ(got.mX, expected.mPosition.x) << t;
            ASSERT_EQ(got.mY, expected.mPosition.y) << t;
        }
    }
}

TEST_F(Driver, ProjectedVerticesAreClampedToTheViewportAndDepthToZeroOne) {
    struct Case {
        const char* name;
        float x, y, z;
        float screenX, screenY, depth;
    };
    // x and y are pulled into 0.25 to 639.75 and 0.25 to 479.75. For example, 639.76 becomes
    // 639.75 and -40 becomes 0.25. Depth is pulled into 0 to 1.
    const Case cases[] = {
        {"on the right edge", 639.75f, 100, 0.5f, 639.75f, 100, 0.5f},
        {"a hundredth beyond the right edge", 639.76f, 100, 0.5f, 639.75f, 100, 0.5f},
        {"left of the left edge", -40, 100, 0.5f, 0.25f, 100, 0.5f},
        {"above the top, below the bottom", 100, -3, 0.5f, 100, 0.25f, 0.5f},
        {"below the bottom", 100, 900, 0.5f, 100, 479.75f, 0.5f},
        {"depth 1 stays", 100, 100, 1.0f, 100, 100, 1.0f},
        {"depth 1.5", 100, 100, 1.5f, 100, 100, 1.0f},
        {"depth -0.2", 100, 100, -0.2f, 100, 100, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMesh mesh(3);
        mesh.Place(0, c.x, c.y, c.z);
        mesh.Place(1, 1, 1);
        mesh.Place(2, 2, 2);
        mesh.Add(0, 1, 2);
        mDriver.DrawTriangle(mesh.triangles[0]);
        // The driver writes the projected screen values into the mesh's transformed record of
        // vertex 0, which is read here.
        const TransformedVertex& t = mesh.positions[0];
        EXPECT_EQ(t.mScreenX, c.screenX);
        EXPECT_EQ(t.mScreenY, c.screenY);
        EXPECT_EQ(t.mDepth, c.depth);
        EXPECT_EQ(t.mRhw, 1.0f);
        // Flushing and advancing the projection stamp lets the next case draw under a fresh stamp.
        mDriver.FlushTriangles();
        ++mDriver.mProjectionStamp;
    }
}

TEST_F(Driver, RoutineKindFollowsThePassDescription) {
    struct Case {
        uint32_t passes, textures, uvTextures;
        uint32_t kind;
    };
    // As the cases show: one pass without texture gives kind 0, one pass with texture gives 1, two
    // or more passes without texture give 2, and with texture give 3. The uvTextures value does
    // not change the result here.
    const Case cases[] = {
        {1, 0, 0, 0}, {1, 0, 2, 0}, {1, 1, 1, 1}, {1, 1, 2, 1},
        {2, 0, 0, 2}, {3, 0, 1, 2}, {2, 1, 1, 3}, {5, 1, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.passes << " " << c.textures << " " << c.uvTextures);
        // Setting 99 first shows that SelectSetup overwrites the batch's kind every time.
        mBatch.mSetupKind = 99;
        mDriver.Plan(c.passes, c.textures, c.uvTextures);
        mDriver.SelectSetup();
        EXPECT_EQ(mDriver.mSetupKind, c.kind);
        EXPECT_EQ(mBatch.mSetupKind, c.kind);
    }
}

TEST_F(Driver, APassOfNoKindDrawsNothingOneByOneAndChangesNoKind) {
    TestMesh mesh = Quad();
    // Kind 1 is selected first so the next checks can show that it survives.
    mDriver.Plan(1, 1, 1);
    mDriver.SelectSetup();
    // One-pass plans that the table above does not list.
    const std::vector<std::pair<uint32_t, uint32_t>> uncovered = {{1, 0}, {2, 1}, {2, 2}};
    for (const auto& [textures, uvTextures] : uncovered) {
        mBatch.mSetupKind = 7;
        mDriver.Plan(1, textures, uvTextures);
        mDriver.SelectSetup();
        // The driver keeps its previous kind and leaves the batch's 7 untouched.
        EXPECT_EQ(mDriver.mSetupKind, 1u);
        EXPECT_EQ(mBatch.mSetupKind, 7u);
        mDriver.DrawTriangle(mesh.triangles[0]);
        // Under such a plan DrawTriangle writes no vertex.
        EXPECT_EQ(mDriver.PendingVertices(), 0u);
    }
    // Nothing is planned: everything stays.
    mDriver.Plan(0, 0, 0);
    mDriver.SelectSetup();
    EXPECT_EQ(mBatch.mSetupKind, 7u);
}

TEST_F(Driver, UntexturedTrianglesLeaveTheSlotsTextureCoordinatesAndTexturedOnesWriteTheLayer) {
    TestMesh mesh = Quad();
    for (RenderVertex& v : mesh.vertices) {
        v.mTexCoords[0][0] = 0.25f;
        v.mTexCoords[2][0] = 0.75f;
    }
    // The fourth argument picks the texture coordinate layer. Layer 2 holds u = 0.75 and layer 0
    // holds 0.25.
    mDriver.Plan(1, 1, 1, 2);
    mDriver.SelectSetup();
    mDriver.DrawTriangle(mesh.triangles[0]);
    mDriver.FlushTriangles();
    // The textured routine copied u from layer 2.
    EXPECT_EQ(mDriver.mBatches.back().vertices[0].mU, 0.75f);

    // The stamp is advanced so the same triangle is written again into the same buffer slot.
    ++mDriver.mProjectionStamp;
    mDriver.Plan(1, 0, 0, 0);
    mDriver.SelectSetup();
    mDriver.DrawTriangle(mesh.triangles[0]);
    mDriver.FlushTriangles();
    // The untextured routine does not write u, so the 0.75 left in the slot from the textured draw
    // remains.
    EXPECT_EQ(mDriver.mBatches.back().vertices[0].mU, 0.75f);
}

TEST_F(Driver, EachTriangleOfAMultiPassModelIsRecordedOnce) {
    TestMesh mesh = Grid(4);
    // A two-pass textured plan makes the driver record each triangle for replay.
    mDriver.Plan(2, 1, 1);
    mDriver.SelectSetup();
    // The first ten triangles go through the list path and the rest one at a time; both paths must
    // record.
    mDriver.DrawTriangleList(10, mesh.triangles.data());
    for (uint32_t t = 10; t < mesh.TriangleCount(); ++t)
        mDriver.DrawTriangle(mesh.triangles[t]);
    ASSERT_EQ(mDriver.ReplayCount(), mesh.TriangleCount());
    for (uint32_t t = 0; t < mesh.TriangleCount(); ++t) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(mDriver.ReplayRecord(t).mCorners[c], mesh.triangles[t].mCorners[c]);
    }
    mDriver.ResetPasses();
    EXPECT_EQ(mDriver.ReplayCount(), 0u);
}

TEST_F(Driver, TheReplayListGrowsBy512AndKeepsWhatItHeld) {
    TestMesh mesh(3);
    mesh.Add(0, 1, 2);
    // Each of the 513 triangles rotates the three corners by t, so the record's first corner
    // identifies which triangle it came from.
    std::vector<RenderTriangle> triangles(513);
    for (std::size_t t = 0; t < triangles.size(); ++t)
        triangles[t] =
            RenderTriangle{{&mesh.vertices[t % 3], &mesh.vertices[(t + 1) % 3], &mesh.vertices[(t + 2) % 3]}};
    mDriver.Plan(2, 0, 0);
    mDriver.SelectSetup();
    mDriver.DrawTriangleList(512, triangles.data());
    // 512 records fill the first allocation exactly; the 513th doubles the capacity to 1024.
    EXPECT_EQ(mDriver.ReplayCapacity(), 512u);
    mDriver.DrawTriangleList(1, &triangles[512]);
    EXPECT_EQ(mDriver.ReplayCapacity(), 1024u);
    ASSERT_EQ(mDriver.ReplayCount(), 513u);
    // Records written before the growth are still in place and in order.
    for (uint32_t t = 0; t < 513; ++t)
        EXPECT_EQ(mDriver.ReplayRecord(t).mCorners[0], triangles[t].mCorners[0]);
}

// The pass after the first: every vertex the replay writes carries the pass layer's coordinates
// of the vertex at its position, however the first pass was cut into batches.
void ExpectReplayOnTheRightVertices(CapturingDriver& driver, TestMesh& mesh, uint32_t maxVertices) {
    // The first pass uses layer 0 and must be cut into at least two batches. The second pass
    // replays the recorded triangles with layer 1.
    driver.SetDevice(nullptr, maxVertices);
    driver.Plan(2, 1, 1, 0);
    driver.SelectSetup();
    driver.DrawTriangleList(mesh.TriangleCount(), mesh.triangles.data());
    driver.FlushTriangles();
    const std::size_t firstPassBatches = driver.mBatches.size();
    EXPECT_GE(firstPassBatches, 2u);

    // The second pass replays from the list recorded in the first pass instead of calling
    // DrawTriangleList again.
    driver.ClearStageStates();
    driver.Plan(2, 1, 1, 1);
    driver.SelectPassRoutine();
    driver.DrawPass();
    driver.FlushTriangles();
    ASSERT_GT(driver.mBatches.size(), firstPassBatches);
    std::size_t indices = 0;
    for (std::size_t b = firstPassBatches; b < driver.mBatches.size(); ++b) {
        const CapturingDriver::Batch& batch = driver.mBatches[b];
        indices += batch.indices.size();
        for (const Direct3DVertex& v : batch.vertices) {
            // Layer 1 equals position / (640, 480), so a vertex replayed onto the wrong slot would
            // fail this check.
            ASSERT_EQ(v.mU, v.mX / 640.0f);
            ASSERT_EQ(v.mV, v.mY / 480.0f);
        }
    }
    // The replay must emit every triangle of the model exactly once.
    EXPECT_EQ(indices, 3u * mesh.TriangleCount());
}

TEST_F(Driver, AReplayAfterAFlushInsideTheFirstPassLandsOnTheRightVertices) {
    TestMesh mesh = Grid(6);
    // Grid(6) has 49 vertices and 72 triangles, so a limit of 24 forces several flushes during the
    // first pass.
    ExpectReplayOnTheRightVertices(mDriver, mesh, 24);
}

TEST_F(Driver, AReplayOfAModelLargerThanTheBuffersLandsOnTheRightVertices) {
    TestMesh mesh = Grid(70);
    // Here the buffer sizes, not the vertex limit, force the first pass into batches.
    ExpectReplayOnTheRightVertices(mDriver, mesh, 0xFFFF);
}

TEST_F(Driver, TheNextModelAfterAReplayStartsANewReplayList) {
    TestMesh first = Quad();
    TestMesh second = Quad();
    mDriver.Plan(2, 1, 1);
    mDriver.SelectSetup();
    // The first model is drawn, flushed and replayed before the second model is drawn.
    mDriver.DrawTriangleList(2, first.triangles.data());
    mDriver.FlushTriangles();
    mDriver.SelectPassRoutine();
    mDriver.DrawPass();
    mDriver.FlushTriangles();
    // Same plan, next model: only its own triangles are replayed.
    mDriver.DrawTriangleList(1, second.triangles.data());
    // The second model's draw starts a new list instead of adding to the first model's records.
    EXPECT_EQ(mDriver.ReplayCount(), 1u);
    EXPECT_EQ(mDriver.ReplayRecord(0).mCorners[0], second.triangles[0].mCorners[0]);
}

// --- Lines ---

TEST_F(Driver, LinesSharingEndpointsWriteEachOnceAndFlushByTheVertexLimit) {
    TestMesh mesh(4);
    for (std::size_t i = 0; i < 4; ++i)
        mesh.Place(i, 10.0f * static_cast<float>(i + 1), 50);
    // Three segments in a chain over four points share their inner endpoints.
    std::vector<RenderVertexPair> chain = {{&mesh.vertices[0], &mesh.vertices[1]},
                                           {&mesh.vertices[1], &mesh.vertices[2]},
                                           {&mesh.vertices[2], &mesh.vertices[3]}};
    mDriver.DrawLineList(3, chain.data());
    mDriver.FlushLines();
    ASSERT_EQ(mDriver.mBatches.size(), 1u);
    EXPECT_TRUE(mDriver.mBatches[0].lines);
    EXPECT_EQ(mDriver.mBatches[0].vertices.size(), 4u);
    // Four vertices, with each shared endpoint referenced twice.
    EXPECT_EQ(mDriver.mBatches[0].indices, (std::vector<uint16_t>{0, 1, 1, 2, 2, 3}));

    // With 10 vertices per call, five separate segments flush after the fourth.
    mDriver.mBatches.clear();
    mDriver.SetDevice(nullptr, 10);
    TestMesh separate(10);
    std::vector<RenderVertexPair> segments;
    for (std::size_t s = 0; s < 5; ++s)
        segments.push_back({&separate.vertices[2 * s], &separate.vertices[2 * s + 1]});
    mDriver.DrawLineList(5, segments.data());
    ASSERT_EQ(mDriver.mBatches.size(), 1u);
    // Five separate segments need 10 vertices. The fifth would reach the limit of 10, so the batch
    // flushed at 8.
    EXPECT_EQ(mDriver.mBatches[0].vertices.size(), 8u);
}

TEST_F(Driver, LinesAreClampedToTheTarget) {
    TestMesh mesh(2);
    // Both ends lie beyond the target in x, y and depth, in opposite directions.
    mesh.Place(0, -100, -100, 2.0f);
    mesh.Place(1, 1000, 1000, -1.0f);
    const RenderVertexPair line{&mesh.vertices[0], &mesh.vertices[1]};
    mDriver.DrawLine(line);
    mDriver.FlushLines();
    ASSERT_EQ(mDriver.mBatches.size(), 1u);
    const std::vector<Direct3DVertex>& v = mDriver.mBatches[0].vertices;
    EXPECT_EQ(v[0].mX, 0.25f);
    EXPECT_EQ(v[0].mY, 0.25f);
    // Depth 2 is clamped to 1 and depth -1 to 0.
    EXPECT_EQ(v[0].mZ, 1.0f);
    EXPECT_EQ(v[1].mX, 639.75f);
    EXPECT_EQ(v[1].mY, 479.75f);
    EXPECT_EQ(v[1].mZ, 0.0f);
}

TEST_F(Driver, PendingLinesAreDrawnAsLinesBeforeTrianglesFollow) {
    TestMesh lines(2);
    const RenderVertexPair line{&lines.vertices[0], &lines.vertices[1]};
    TestMesh mesh = Quad();
    mDriver.DrawLine(line);
    mDriver.DrawTriangleList(2, mesh.triangles.data());
    mDriver.FlushTriangles();
    // The pending line is flushed as its own line batch before the triangles start, so the two
    // kinds never share a batch.
    ASSERT_EQ(mDriver.mBatches.size(), 2u);
    EXPECT_TRUE(mDriver.mBatches[0].lines);
    EXPECT_EQ(mDriver.mBatches[0].indices.size(), 2u);
    EXPECT_FALSE(mDriver.mBatches[1].lines);
    EXPECT_EQ(mDriver.mBatches[1].indices.size(), 6u);
}

// --- Sprites ---

class Sprites : public Driver {
protected:
    // Sprite sizes are scaled through the connected transform state; a window distance of 1 keeps
    // pixel sizes as given.
    void SetUp() override {
        Driver::SetUp();
        mTransform.mWindowDistance = 1.0f;
        mDriver.Connect(&mTransform, nullptr);
    }
    TransformState mTransform;
};

TEST_F(Sprites, ASpriteAQuarterOutOfTheLeftEdgeStartsThereWithAQuarterOfItsTextureCut) {
    // Half size = size under the pixel mapping: a 40-pixel square centred 10.25 pixels right of
    // the left edge reaches 10 pixels (a quarter) past it.
    TestMesh mesh(1);
    // Size 20 is a half size: the square spans 10.25 ± 20, so its left edge at -9.75 is clamped to
    // 0.25. That cuts 10 of its 40 pixels, which gives u = 0.25.
    mesh.Place(0, 10.25f, 100.0f, 0.5f);
    mesh.vertices[0].mColour[0] = 255;
    mesh.vertices[0].mColour[1] = 128;
    mesh.vertices[0].mColour[2] = 0;
    mesh.vertices[0].mColour[3] = 255;
    const float size = 20.0f;
    mDriver.DrawSprites(1, mesh.vertices.data(), &size);
    mDriver.FlushTriangles();
    ASSERT_EQ(mDriver.mBatches.size(), 1u);
    const std::vector<Direct3DVertex>& v = mDriver.mBatches[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].mX, 0.25f);
    EXPECT_EQ(v[0].mU, 0.25f);
    EXPECT_EQ(v[1].mX, 30.25f);
    EXPECT_EQ(v[1].mU, 1.0f);
    EXPECT_EQ(v[0].mY, 80.0f);
    EXPECT_EQ(v[0].mV, 0.0f);
    EXPECT_EQ(v[2].mV, 1.0f);
    // Colour bytes 255, 128, 0, 255 come out packed as 0xFFFF8000.
    EXPECT_EQ(v[0].mDiffuse, 0xFFFF8000u);
    // The quad is two triangles that both use corner 0.
    EXPECT_EQ(mDriver.mBatches[0].indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
}

TEST_F(Sprites, InvisibleVerticesTakeNoSizeAndSpritesOffScreenStillDo) {
    TestMesh mesh(4);
    mesh.Place(0, 100, 100);
    mesh.Place(1, 200, 100);
    mesh.Place(2, 5000, 100); // wholly right of the viewport
    mesh.Place(3, 300, 100);
    mesh.vertices[1].mInside = 0;
    // Sizes are used in order by visible vertices only. Vertex 0 takes 1 (width 2), vertex 1 is
    // not inside and takes nothing, vertex 2 takes 2 but adds no quad, and vertex 3 takes 3 (width
    // 6).
    const float sizes[] = {1.0f, 2.0f, 3.0f};
    mDriver.DrawSprites(4, mesh.vertices.data(), sizes);
    mDriver.FlushTriangles();
    ASSERT_EQ(mDriver.mBatches.size(), 1u);
    const std::vector<Direct3DVertex>& v = mDriver.mBatches[0].vertices;
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[1].mX - v[0].mX, 2.0f);
    // The off-screen sprite took size 2; the last one takes 3.
    EXPECT_EQ(v[5].mX - v[4].mX, 6.0f);
    // Only two quads were emitted, at 6 indices each.
    EXPECT_EQ(mDriver.mBatches[0].indices.size(), 12u);
}

// --- Screen-space triangles ---

TEST_F(Sprites, ScreenSpaceTrianglesAreReversedAndClampedToTheTarget) {
    // Normalised positions: x = 1.5 lies half a viewport right of the right edge.
    mTransform.mNear = 1.0f;
    mTransform.mFar = 11.0f;
    mTransform.mWindowDistance = 1.0f;
    mTransform.mProjection = TransformState::Matrix::Identity();
    TestMesh mesh(3);
    mesh.Place(0, 0.5f, 0.5f, 0.0f);
    mesh.Place(1, 1.5f, 0.5f, 0.0f);
    mesh.Place(2, 0.5f, -1.0f, 0.0f);
    mesh.Add(0, 1, 2);
    DriverProjection p = d3dtest::PixelProjection();
    p.mCentreX = 320.0f;
    p.mCentreY = 240.0f;
    p.mHalfWidth = 319.5f;
    p.mHalfHeight = 239.5f;
    mDriver.SetProjection(p);
    // DrawIndexedTriangles writes the corners in reverse order, so v[0] comes from vertex 2.
    mDriver.DrawIndexedTriangles(1, mesh.triangles.data());
    mDriver.FlushTriangles();
    ASSERT_EQ(mDriver.mBatches.size(), 1u);
    const std::vector<Direct3DVertex>& v = mDriver.mBatches[0].vertices;
    ASSERT_EQ(v.size(), 3u);
    // Third, second, first.
    EXPECT_EQ(v[0].mX, 320.0f);
    EXPECT_EQ(v[0].mY, 0.25f);
    // x = 1.5 is clamped to the right edge, just as y = -1 is clamped to 0.25.
    EXPECT_EQ(v[1].mX, 639.75f);
    EXPECT_EQ(v[2].mX, 320.0f);
    EXPECT_EQ(v[2].mY, 240.0f);
    EXPECT_EQ(v[2].mRhw, 1.0f);
}

// --- Through the device ---

class DriverOnDevice : public Driver {
protected:
    void SetUp() override {
        Driver::SetUp();
        mTarget = mDraw.Make(640, 480, qvdirectx::Format565(), DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY);
        ASSERT_NO_FATAL_FAILURE(mDraw.MakeRgbDevice(*mTarget, &mDevice));
        // Culling is turned off so the winding order of the triangles cannot hide any of them.
        mDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        // Untextured: the diffuse colour alone.
        mDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
        mDriver.SetDevice(mDevice, 0xFFFF);
    }
    void TearDown() override {
        // GuardsIntact is checked on the target surface before the device is released.
        EXPECT_TRUE(qvdirectx::GuardsIntact(mTarget->mSurface));
        mDevice->Release();
    }
    // Clears the target to 0, then draws each (first, count) range as its own list with its own
    // flush, and returns the pixels.
    std::vector<uint16_t> Draw(TestMesh& mesh, const std::vector<std::pair<uint32_t, uint32_t>>& parts) {
        mTarget->FillRect(nullptr, 0);
        mDevice->BeginScene();
        for (const auto& [first, count] : parts) {
            mDriver.DrawTriangleList(count, mesh.triangles.data() + first);
            mDriver.FlushTriangles();
        }
        mDevice->EndScene();
        return d3dtest::Pixels16(mTarget->mSurface);
    }

    d3dtest::StandInDraw mDraw;
    std::unique_ptr<DirectDrawSurface> mTarget;
    IDirect3DDevice3* mDevice = nullptr;
};

TEST_F(DriverOnDevice, AModelAboveTheBufferSizeDrawsTheSameImageAsItsTwoHalves) {
    TestMesh mesh = Grid(70);
    const uint32_t n = mesh.TriangleCount();
    const std::vector<uint16_t> whole = Draw(mesh, {{0, n}});
    const std::vector<uint16_t> halves = Draw(mesh, {{0, n / 2}, {n / 2, n - n / 2}});
    // Splitting the model into two draws must give the same image as drawing it whole.
    EXPECT_EQ(whole, halves);
    // The grid covers the screen but its 8-pixel margin.
    EXPECT_NE(whole[240 * 640 + 320], 0);
    EXPECT_EQ(whole[2 * 640 + 2], 0);
}

} // namespace

namespace {

TEST_F(DriverOnDevice, TheSecondPassOfAModelAboveTheBufferSizeSamplesEachVertexsOwnCoordinates) {
    // A 32 x 1 texture whose texel i has red i: the pass's layer gives u = x / 640 at screen x, so
    // the pixel at x shows red x / 20.
    DirectDrawSurface texture(nullptr, mDraw.Get());
    ASSERT_TRUE(texture.CreateSurface(qvdirectx::Format565(), DDSCAPS_SYSTEMMEMORY, 32, 1, 0));
    // Shifting x left by 11 puts it in the red field of each 565 pixel.
    d3dtest::SetPixels16(texture.mSurface,
                         [](uint32_t x, uint32_t) { return static_cast<uint16_t>(x << 11); });
    void* raw = nullptr;
    // The texture interface is obtained from the surface so it can be bound to stage 0.
    ASSERT_EQ(texture.mSurface->QueryInterface(IID_IDirect3DTexture2, &raw), DD_OK);
    auto* face = static_cast<IDirect3DTexture2*>(raw);

    TestMesh mesh = Grid(70);
    mTarget->FillRect(nullptr, 0);
    mDevice->BeginScene();
    // The first pass uses layer 0 without a texture bound and records the triangles for replay.
    mDriver.Plan(2, 1, 1, 0);
    mDriver.SelectSetup();
    mDriver.DrawTriangleList(mesh.TriangleCount(), mesh.triangles.data());
    mDriver.FlushTriangles();

    // Stage 0 now takes its colour from the texture alone, so the red of each pixel shows which
    // texel was sampled.
    mDevice->SetTexture(0, face);
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    mDriver.ClearStageStates();
    mDriver.Plan(2, 1, 1, 1);
    mDriver.SelectPassRoutine();
    mDriver.DrawPass();
    mDriver.FlushTriangles();
    mDevice->EndScene();
    // The texture is unbound before its interface is released.
    mDevice->SetTexture(0, nullptr);
    face->Release();

    const std::vector<uint16_t> pixels = d3dtest::Pixels16(mTarget->mSurface);
    for (uint32_t y = 10; y < 466; y += 3) {
        for (uint32_t x = 10; x < 626; ++x) {
            // Shifting right by 11 takes the red field. u = x / 640 over 32 texels gives texel x /
            // 20; for example, x = 300 gives 15.
            const int red = pixels[y * 640 + x] >> 11;
            const int expected = static_cast<int>(x / 20);
            // Where x / 20 is near a whole number rounding may take the neighbour.
            const uint32_t within = x % 20;
            // Only one pixel on each side of a texel boundary may round to the neighbouring texel.
            if (within >= 1 && within <= 18) {
                ASSERT_EQ(red, expected) << x << "," << y;
            } else {
                ASSERT_LE(std::abs(red - expected), 1) << x << "," << y;
            }
        }
    }
}

} // namespace
