#pragma once

#include <cstdint>
#include <memory>

#include "renderer/PrimitiveDriver.h"
#include "renderer/RenderRecords.h"

class Direct3DDevice;
class IDirect3DDevice3;

// The device vertex of triangle batches: transformed and lit, diffuse and specular colour, two
// texture-coordinate sets of which only the first is written.
struct Direct3DVertex {
    float mX = 0.0f;
    float mY = 0.0f;
    float mZ = 0.0f;
    float mRhw = 0.0f;
    uint32_t mDiffuse = 0;
    uint32_t mSpecular = 0;
    float mU = 0.0f;
    float mV = 0.0f;
    float mU2 = 0.0f;
    float mV2 = 0.0f;
};
static_assert(sizeof(Direct3DVertex) == 40);

// The device vertex of line batches: the first 32 bytes of the triangle vertex.
struct Direct3DLineVertex {
    float mX = 0.0f;
    float mY = 0.0f;
    float mZ = 0.0f;
    float mRhw = 0.0f;
    uint32_t mDiffuse = 0;
    uint32_t mSpecular = 0;
    float mU = 0.0f;
    float mV = 0.0f;
};
static_assert(sizeof(Direct3DLineVertex) == 32);

// The last stage of the geometry path on Direct3D: projects the pipeline's vertices to screen
// space, writes each vertex once per batch into one vertex buffer with 16-bit indices, and hands
// every batch to the device in one indexed call. Which submission routine is in force follows
// the texture pass the texture manager planned; a batch that needs further texture passes is
// recorded and replayed for each of them.
//
// Every write checks the room left in its buffer and the device's vertex limit first: a full
// batch is drawn, and when the buffer's end is near the cursors go back to its base. A replay
// writes whole vertices from the screen values cached in the position records, so it lands on
// the right vertices wherever the first pass flushed.
class Direct3DPrimitiveDriver : public PrimitiveDriver {
public:
    static constexpr uint32_t kVertexCapacity = 4096;
    static constexpr uint32_t kLineVertexCapacity = 4096;
    static constexpr uint32_t kIndexCapacity = 12288;
    static constexpr uint32_t kReplayStep = 512;
    static constexpr uint32_t kTriangleFormat = 0x2C4;
    static constexpr uint32_t kLineFormat = 0x1C4;
    static constexpr uint32_t kDrawFlags = 0x1C;

    // The routine kinds of the pass description.
    static constexpr uint32_t kUntextured = 0;
    static constexpr uint32_t kTextured = 1;
    static constexpr uint32_t kUntexturedRecorded = 2;
    static constexpr uint32_t kTexturedRecorded = 3;

    Direct3DPrimitiveDriver();
    ~Direct3DPrimitiveDriver() override;
    Direct3DPrimitiveDriver(const Direct3DPrimitiveDriver&) = delete;
    Direct3DPrimitiveDriver& operator=(const Direct3DPrimitiveDriver&) = delete;

    // Binds the device and its vertex limit; true.
    bool SetDevice(const Direct3DDevice& device);
    // Binds a device interface directly, with the most vertices one call may take (0: no limit
    // but the buffers').
    void SetDevice(IDirect3DDevice3* device, uint32_t maxVertexCount);

    // --- PrimitiveDriver ---
    void ResetPasses() override;
    void ClearStageStates() override;
    void FlushTriangles() override;
    void FlushLines() override;
    void SetProjection(const DriverProjection& projection) override;
    void SelectSetup() override;
    void SelectPassRoutine() override;
    void DrawTriangle(const RenderTriangle& triangle) override;
    void DrawLine(const RenderVertexPair& line) override;
    void DrawIndexedTriangles(uint32_t count, const RenderTriangle* triangles) override;
    void DrawTriangleList(uint32_t count, const RenderTriangle* faces) override;
    void DrawLineList(uint32_t count, const RenderVertexPair* lines) override;
    void DrawSprites(uint32_t count, const RenderVertex* vertices, const float* sizes) override;
    void DrawPass() override;
    void SetBatch(RenderBatchContainer* batch) override;

    // Draw the pending batch and start the next one behind it.
    virtual void FlushTrianglesKeep();
    virtual void FlushLinesKeep();

    // --- What tests and the software driver read ---
    uint32_t PendingVertices() const { return mPendingVertices; }
    uint32_t PendingIndices() const { return mPendingIndices; }
    uint32_t ReplayCount() const { return mReplayCount; }
    uint32_t ReplayCapacity() const { return mReplayCapacity; }
    const RenderTriangle& ReplayRecord(uint32_t i) const { return mReplayList[i]; }
    uint32_t MaxVertexCount() const { return mMaxVertexCount; }
    uint32_t TriangleWriteCursor() const { return mTriangleWrite; }
    uint32_t TriangleBatchStart() const { return mTriangleStart; }
    uint32_t LineWriteCursor() const { return mLineWrite; }
    uint32_t IndexWriteCursor() const { return mIndexWrite; }
    const Direct3DVertex* TriangleVertices() const { return mTriangleVertices.get(); }
    const Direct3DLineVertex* LineVertices() const { return mLineVertices.get(); }
    const uint16_t* Indices() const { return mIndices.get(); }
    const DriverProjection& Projection() const { return mProjection; }

    // The viewport mapping and clip matrix the routines project with.
    float mClipMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float mCentreX = 0.0f;
    float mCentreY = 0.0f;
    float mHalfWidth = 0.0f;
    float mHalfHeight = 0.0f;
    float mLeftEdge = 0.0f;
    float mRightEdge = 0.0f;
    float mTopEdge = 0.0f;
    float mBottomEdge = 0.0f;
    float mCotHalfFov = 0.0f;

protected:
    using TriangleRoutine = void (Direct3DPrimitiveDriver::*)(const RenderTriangle&);
    using BatchRoutine = void (Direct3DPrimitiveDriver::*)(uint32_t, const RenderTriangle*);
    using ReplayRoutine = void (Direct3DPrimitiveDriver::*)();

    // The device calls of the flushes; the software driver draws the same buffers itself.
    virtual void DrawTriangleBatch(const Direct3DVertex* vertices, uint32_t vertexCount,
                                   const uint16_t* indices, uint32_t indexCount);
    virtual void DrawLineBatch(const Direct3DLineVertex* vertices, uint32_t vertexCount,
                               const uint16_t* indices, uint32_t indexCount);

    // --- Triangle submission ---
    void SubmitTriangleUntextured(const RenderTriangle& triangle);
    void SubmitTriangleTextured(const RenderTriangle& triangle);
    void SubmitTriangleUntexturedRecorded(const RenderTriangle& triangle);
    void SubmitTriangleTexturedRecorded(const RenderTriangle& triangle);
    void SubmitNothing(const RenderTriangle& triangle);
    void SubmitTriangleBatch(uint32_t count, const RenderTriangle* triangles);
    void SubmitTriangleBatchRecorded(uint32_t count, const RenderTriangle* triangles);
    void ReplayTextureCoordinates();
    void ReplayNothing();

    // Projects the vertex unless its position record holds this stamp's screen values.
    void Project(RenderVertex& vertex);
    // Writes the vertex into the pending batch unless it is there already; appends its index.
    void Emit(RenderVertex& vertex, bool writeTexCoords);
    // Makes room for one primitive in the triangle or line buffer: draws the pending batch when
    // the device limit would be passed, and also rewinds when the buffer's end is near.
    void MakeTriangleRoom(uint32_t vertices, uint32_t indices);
    void MakeLineRoom(uint32_t vertices, uint32_t indices);
    // The batch routines' check after every triangle.
    void CheckBatchLimit();
    void Record(const RenderTriangle& triangle);

    // Lines, sprites and screen-space triangles.
    void SubmitLine(const RenderVertexPair& line);
    void ProjectLineVertex(RenderVertex& vertex);
    void EmitLineVertex(RenderVertex& vertex);
    void ProjectScreenVertex(RenderVertex& vertex);

    IDirect3DDevice3* mDevice = nullptr;
    uint32_t mMaxVertexCount = 0;
    uint32_t* mKindWord = nullptr;
    TriangleRoutine mTriangleRoutine = &Direct3DPrimitiveDriver::SubmitTriangleUntextured;
    BatchRoutine mBatchRoutine = &Direct3DPrimitiveDriver::SubmitTriangleBatch;
    ReplayRoutine mReplayRoutine = &Direct3DPrimitiveDriver::ReplayNothing;

    uint32_t mPendingVertices = 0;
    uint32_t mPendingIndices = 0;
    // Whether the pending batch holds lines (the two batch kinds share the index buffer).
    bool mPendingLines = false;
    std::unique_ptr<Direct3DVertex[]> mTriangleVertices;
    std::unique_ptr<Direct3DLineVertex[]> mLineVertices;
    std::unique_ptr<uint16_t[]> mIndices;
    // Cursors, in elements from each buffer's base.
    uint32_t mTriangleStart = 0;
    uint32_t mTriangleWrite = 0;
    uint32_t mLineStart = 0;
    uint32_t mLineWrite = 0;
    uint32_t mIndexStart = 0;
    uint32_t mIndexWrite = 0;

    uint32_t mReplayCount = 0;
    uint32_t mReplayCapacity = kReplayStep;
    std::unique_ptr<RenderTriangle[]> mReplayList;
    // Set once a replay has run: the next recorded triangle starts a new list, so a model drawn
    // with the same texture plan does not replay the one before it.
    bool mReplayed = false;

    DriverProjection mProjection;

private:
    void DrawPendingTriangles();
    void DrawPendingLines();
    void RewindTriangles();
    void RewindLines();
    uint32_t VertexLimit() const;
};
