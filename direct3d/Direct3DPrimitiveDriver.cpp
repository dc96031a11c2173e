/*
 * Holds the Direct3D primitive driver's device binding, routine selection and batch bookkeeping.
 * SelectSetup and SelectPassRoutine choose the member-function routines that DrawTriangle,
 * DrawTriangleList and DrawPass call through. Submission fills the triangle or the line vertex
 * buffer plus the shared index buffer, and the flushes here hand the pending span to the device.
 * MakeTriangleRoom and MakeLineRoom, called ahead of a write, switch between lines and triangles,
 * draw a batch at the device limit and rewind the cursors near a buffer's end.
 */
#include "direct3d/Direct3DPrimitiveDriver.h"

#include <algorithm>
#include <new>

#include "direct3d/Direct3DEnumeration.h"
#include "platform/directx/DirectDraw.h"
#include "renderer/RenderRecords.h"

// All four buffers are allocated once at fixed sizes: 4096 vertices of each kind, 12288 indices
// (three per triangle vertex) and 512 replay records.
Direct3DPrimitiveDriver::Direct3DPrimitiveDriver()
    : mTriangleVertices(std::make_unique<Direct3DVertex[]>(kVertexCapacity)),
      mLineVertices(std::make_unique<Direct3DLineVertex[]>(kLineVertexCapacity)),
      mIndices(std::make_unique<uint16_t[]>(kIndexCapacity)),
      mReplayList(std::make_unique<RenderTriangle[]>(kReplayStep)) {}

Direct3DPrimitiveDriver::~Direct3DPrimitiveDriver() = default;

bool Direct3DPrimitiveDriver::SetDevice(const Direct3DDevice& device) {
    // The limit comes from the description's dwMaxVertexCount, where 0 means only the buffer sizes
    // bound a batch.
    SetDevice(device.mDevice, device.mDescription.dwMaxVertexCount);
    return true;
}

void Direct3DPrimitiveDriver::SetDevice(IDirect3DDevice3* device, uint32_t maxVertexCount) {
    mDevice = device;
    mMaxVertexCount = maxVertexCount;
}

uint32_t Direct3DPrimitiveDriver::VertexLimit() const {
    // A device that names no limit, or one above the buffer, is held to the buffer.
    return mMaxVertexCount == 0 || mMaxVertexCount > kVertexCapacity ? kVertexCapacity : mMaxVertexCount;
}

// --- Pass description and routine selection ---

void Direct3DPrimitiveDriver::ResetPasses() {
    PrimitiveDriver::ResetPasses();
    mReplayCount = 0;
    mReplayed = false;
}

void Direct3DPrimitiveDriver::ClearStageStates() {
    mStagesInUse = 0;
    mPassCounters[0] = 0;
    mPassCounters[1] = 0;
}

void Direct3DPrimitiveDriver::SetBatch(RenderBatchContainer* batch) {
    // SelectSetup writes the chosen kind through this pointer, so the batch must stay alive until
    // the next SetBatch.
    mKindWord = batch != nullptr ? &batch->mSetupKind : nullptr;
}

void Direct3DPrimitiveDriver::SelectSetup() {
    if (mPassCount == 0)
        return;
    const bool multiPass = mPassCount > 1;
    const uint32_t textures = mStagesInUse;
    const uint32_t uvTextures = mPassCounters[0];
    uint32_t kind = 0;
    // One stage with a first pass counter of at least 1 counts as textured, and several passes
    // choose the recorded form. So two passes over such a stage give kind 3:
    // SubmitTriangleTexturedRecorded with the recorded batch routine.
    if (textures == 0) {
        kind = multiPass ? kUntexturedRecorded : kUntextured;
    } else if (textures == 1 && uvTextures >= 1) {
        kind = multiPass ? kTexturedRecorded : kTextured;
    } else {
        // A pass of no kind the routines cover draws nothing through the triangle routine.
        mTriangleRoutine = &Direct3DPrimitiveDriver::SubmitNothing;
        // Only the triangle routine changes here. The batch routine, mSetupKind and the batch's
        // kind word keep their old values.
        return;
    }
    static constexpr TriangleRoutine kTriangleRoutines[4] = {
        &Direct3DPrimitiveDriver::SubmitTriangleUntextured,
        &Direct3DPrimitiveDriver::SubmitTriangleTextured,
        &Direct3DPrimitiveDriver::SubmitTriangleUntexturedRecorded,
        &Direct3DPrimitiveDriver::SubmitTriangleTexturedRecorded,
    };
    // The table is indexed by kind, so its order must follow kUntextured through
    // kTexturedRecorded.
    mTriangleRoutine = kTriangleRoutines[kind];
    mBatchRoutine = multiPass ? &Direct3DPrimitiveDriver::SubmitTriangleBatchRecorded
                              : &Direct3DPrimitiveDriver::SubmitTriangleBatch;
    mSetupKind = kind;
    if (mKindWord != nullptr)
        *mKindWord = kind;
}

void Direct3DPrimitiveDriver::SelectPassRoutine() {
    // Replay only rewrites texture coordinates, so it runs for the single textured stage; every
    // other plan replays nothing.
    if (mStagesInUse == 1 && mPassCounters[0] >= 1)
        mReplayRoutine = &Direct3DPrimitiveDriver::ReplayTextureCoordinates;
    else
        mReplayRoutine = &Direct3DPrimitiveDriver::ReplayNothing;
}

void Direct3DPrimitiveDriver::SetProjection(const DriverProjection& projection) {
    mProjection = projection;
    // The composite is stored row after row, with row r, column c at 4r + c. The projections read
    // m[0..3] as the x row and m[12..15] as the w row.
    for (int row = 0; row < 4; ++row)
        std::copy(projection.mComposite[row], projection.mComposite[row] + 4, mClipMatrix + 4 * row);
    mCentreX = projection.mCentreX;
    mCentreY = projection.mCentreY;
    mHalfWidth = projection.mHalfWidth;
    mHalfHeight = projection.mHalfHeight;
    mLeftEdge = projection.mMinX;
    mRightEdge = projection.mMaxX;
    mTopEdge = projection.mMinY;
    mBottomEdge = projection.mMaxY;
    mCotHalfFov = projection.mInvTanHalfFov;
}

// --- Entry points ---

void Direct3DPrimitiveDriver::DrawTriangle(const RenderTriangle& triangle) {
    (this->*mTriangleRoutine)(triangle);
}

void Direct3DPrimitiveDriver::DrawTriangleList(uint32_t count, const RenderTriangle* faces) {
    if (count == 0 || faces == nullptr)
        return;
    (this->*mBatchRoutine)(count, faces);
}

void Direct3DPrimitiveDriver::DrawPass() {
    (this->*mReplayRoutine)();
    mReplayed = true;
}

// --- Flushes ---

void Direct3DPrimitiveDriver::DrawTriangleBatch(const Direct3DVertex* vertices, uint32_t vertexCount,
                                                const uint16_t* indices, uint32_t indexCount) {
    // With no device the batch is dropped, yet the caller still clears the counts and moves the
    // cursors as if it had been drawn.
    if (mDevice == nullptr)
        return;
    // The device's answer is not looked at: the batch counts as drawn.
    mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kTriangleFormat, vertices, vertexCount, indices,
                                  indexCount, kDrawFlags);
}

void Direct3DPrimitiveDriver::DrawLineBatch(const Direct3DLineVertex* vertices, uint32_t vertexCount,
                                            const uint16_t* indices, uint32_t indexCount) {
    if (mDevice == nullptr)
        return;
    mDevice->DrawIndexedPrimitive(D3DPT_LINELIST, kLineFormat, vertices, vertexCount, indices, indexCount,
                                  kDrawFlags);
}

void Direct3DPrimitiveDriver::DrawPendingTriangles() {
    DrawTriangleBatch(mTriangleVertices.get() + mTriangleStart, mPendingVertices,
                      mIndices.get() + mIndexStart, mPendingIndices);
    mPendingVertices = 0;
    mPendingIndices = 0;
    // A new stamp marks every vertex written so far as outside the next batch. Emit then writes
    // such a vertex afresh instead of reusing an index from the old span.
    ++mBatchStamp;
    mTriangleStart = mTriangleWrite;
    mIndexStart = mIndexWrite;
}

void Direct3DPrimitiveDriver::DrawPendingLines() {
    DrawLineBatch(mLineVertices.get() + mLineStart, mPendingVertices, mIndices.get() + mIndexStart,
                  mPendingIndices);
    mPendingVertices = 0;
    mPendingIndices = 0;
    ++mBatchStamp;
    mLineStart = mLineWrite;
    mIndexStart = mIndexWrite;
    mPendingLines = false;
}

void Direct3DPrimitiveDriver::RewindTriangles() {
    // The index cursors go back too, because both kinds share the index buffer and only one kind
    // is pending at a time.
    mTriangleStart = 0;
    mTriangleWrite = 0;
    mIndexStart = 0;
    mIndexWrite = 0;
}

void Direct3DPrimitiveDriver::RewindLines() {
    mLineStart = 0;
    mLineWrite = 0;
    mIndexStart = 0;
    mIndexWrite = 0;
}

// Each flush draws the pending batch as what it holds: the two kinds share the counters and the
// index buffer, so drawing line indices over the triangle buffer would draw garbage.
void Direct3DPrimitiveDriver::FlushTriangles() {
    if (mPendingVertices == 0 || mPendingIndices == 0)
        return;
    if (mPendingLines) {
        DrawPendingLines();
        RewindLines();
        return;
    }
    DrawPendingTriangles();
    RewindTriangles();
}

void Direct3DPrimitiveDriver::FlushLines() {
    if (mPendingVertices == 0 || mPendingIndices == 0)
        return;
    if (!mPendingLines) {
        DrawPendingTriangles();
        RewindTriangles();
        return;
    }
    DrawPendingLines();
    RewindLines();
}

// Unlike the plain flushes, this leaves the data in place, and the next batch is written behind
// this one.
void Direct3DPrimitiveDriver::FlushTrianglesKeep() {
    if (mPendingVertices == 0 || mPendingIndices == 0)
        return;
    if (mPendingLines)
        DrawPendingLines();
    else
        DrawPendingTriangles();
}

void Direct3DPrimitiveDriver::FlushLinesKeep() {
    FlushTrianglesKeep();
}

void Direct3DPrimitiveDriver::MakeTriangleRoom(uint32_t vertices, uint32_t indices) {
    // Pending lines are drawn and the line buffer rewound before triangles may use the shared
    // index buffer.
    if (mPendingLines) {
        FlushLines();
        mPendingLines = false;
    }
    const uint32_t limit = VertexLimit();
    // With the full 4096 vertices the index limit is 12288. A device limit of 1000 gives 1000
    // vertices and 3000 indices.
    const uint32_t indexLimit = std::min(3 * limit, kIndexCapacity);
    if (mPendingVertices + vertices > limit || mPendingIndices + indices > indexLimit)
        FlushTrianglesKeep();
    // Past the buffer's end, the pending batch is drawn and every cursor returns to the base. For
    // example, with mTriangleWrite at 4094, three more vertices would reach 4097, so writing
    // restarts at 0.
    if (mTriangleWrite + vertices > kVertexCapacity || mIndexWrite + indices > kIndexCapacity) {
        if (mPendingVertices != 0 && mPendingIndices != 0)
            DrawPendingTriangles();
        RewindTriangles();
    }
}

void Direct3DPrimitiveDriver::MakeLineRoom(uint32_t vertices, uint32_t indices) {
    // Pending triangles are drawn and rewound first. FlushTriangles itself does nothing while
    // their index count is 0.
    if (!mPendingLines && mPendingVertices != 0) {
        FlushTriangles();
    }
    // The flag is set before the checks because FlushLinesKeep draws by it. It is set again after
    // each draw, since DrawPendingLines clears it.
    mPendingLines = true;
    const uint32_t limit = std::min(VertexLimit(), kLineVertexCapacity);
    const uint32_t indexLimit = std::min(2 * limit, kIndexCapacity);
    if (mPendingVertices + vertices > limit || mPendingIndices + indices > indexLimit) {
        FlushLinesKeep();
        mPendingLines = true;
    }
    if (mLineWrite + vertices > kLineVertexCapacity || mIndexWrite + indices > kIndexCapacity) {
        if (mPendingVertices != 0 && mPendingIndices != 0)
            DrawPendingLines();
        RewindLines();
        mPendingLines = true;
    }
}
