// The triangle routines the primitive driver installs: project, emit once per batch, record for
// the further texture passes.

#include <cstring>
#include <new>

#include "direct3d/Direct3DPrimitiveDriver.h"
#include "renderer/RenderRecords.h"

namespace {

// Every submit and replay routine skips a triangle with a missing corner or a corner without
// transformed data.
bool Complete(const RenderTriangle& triangle) {
    for (RenderVertex* corner : triangle.mCorners) {
        if (corner == nullptr || corner->mTransformed == nullptr)
            return false;
    }
    return true;
}

} // namespace

void Direct3DPrimitiveDriver::Project(RenderVertex& vertex) {
    TransformedVertex& t = *vertex.mTransformed;
    // A vertex shared by several triangles is projected once per projection stamp.
    if (t.mStamp == mProjectionStamp)
        return;
    t.mStamp = mProjectionStamp;
    const float* m = mClipMatrix;
    const float x = t.mPosition.x;
    const float y = t.mPosition.y;
    const float z = t.mPosition.z;
    // The fourth matrix row gives w, and rhw is its reciprocal. Example: w of 2 gives rhw 0.5, and
    // a first-row value of 1 then puts x at mCentreX minus half of mHalfWidth.
    const float rhw = 1.0f / (m[12] * x + m[13] * y + m[14] * z + m[15]);
    float depth = (m[8] * x + m[9] * y + m[10] * z + m[11]) * rhw;
    float screenX = mCentreX - (m[0] * x + m[1] * y + m[2] * z + m[3]) * rhw * mHalfWidth;
    float screenY = mCentreY - (m[4] * x + m[5] * y + m[6] * z + m[7]) * rhw * mHalfHeight;
    // No guard band: a vertex outside the viewport lands on its border.
    if (screenX < mLeftEdge)
        screenX = mLeftEdge;
    else if (screenX > mRightEdge)
        screenX = mRightEdge;
    if (screenY < mTopEdge)
        screenY = mTopEdge;
    else if (screenY > mBottomEdge)
        screenY = mBottomEdge;
    // Depth is kept between 0 and 1.
    if (depth > 1.0f)
        depth = 1.0f;
    else if (depth < 0.0f)
        depth = 0.0f;
    t.mScreenX = screenX;
    t.mScreenY = screenY;
    t.mDepth = depth;
    t.mRhw = rhw;
}

void Direct3DPrimitiveDriver::Emit(RenderVertex& vertex, bool writeTexCoords) {
    // A vertex already written in this batch only adds its earlier index.
    if (vertex.mBatchStamp == mBatchStamp) {
        mIndices[mIndexWrite++] = vertex.mBatchIndex;
        ++mPendingIndices;
        return;
    }
    vertex.mBatchStamp = mBatchStamp;
    const TransformedVertex& t = *vertex.mTransformed;
    Direct3DVertex& out = mTriangleVertices[mTriangleWrite];
    out.mX = t.mScreenX;
    out.mY = t.mScreenY;
    out.mZ = t.mDepth;
    out.mRhw = t.mRhw;
    out.mDiffuse = vertex.mPackedColour;
    out.mSpecular = 0;
    if (writeTexCoords) {
        // Only the low two bits of the layer are used, choosing one of four coordinate sets;
        // untextured emits leave U and V unwritten.
        const float* uv = vertex.mTexCoords[mTexCoordLayer & 3];
        out.mU = uv[0];
        out.mV = uv[1];
    }
    // The index is the vertex's place in the pending batch, held in 16 bits.
    const auto index = static_cast<uint16_t>(mPendingVertices);
    vertex.mBatchIndex = index;
    mIndices[mIndexWrite++] = index;
    ++mTriangleWrite;
    ++mPendingVertices;
    ++mPendingIndices;
}

void Direct3DPrimitiveDriver::CheckBatchLimit() {
    // A limit of zero, or one above the capacity, means the capacity.
    const uint32_t limit =
        mMaxVertexCount == 0 || mMaxVertexCount > kVertexCapacity ? kVertexCapacity : mMaxVertexCount;
    // Flushes when three more vertices or indices would reach the limit. Example: with a limit of
    // 1000, 997 pending vertices or 2997 pending indices flush.
    if (mPendingVertices + 3 >= limit || mPendingIndices + 3 >= 3 * limit)
        FlushTrianglesKeep();
}

void Direct3DPrimitiveDriver::Record(const RenderTriangle& triangle) {
    if (mReplayed) {
        // The first triangle after a replay belongs to a new model.
        mReplayCount = 0;
        mReplayed = false;
    }
    // The list grows by kReplayStep; if the allocation fails, the triangle is left out of the
    // replay and the old list is kept.
    if (mReplayCount == mReplayCapacity) {
        const uint32_t capacity = mReplayCapacity + kReplayStep;
        std::unique_ptr<RenderTriangle[]> list(new (std::nothrow) RenderTriangle[capacity]);
        if (!list)
            return;
        // Triangles are copied byte for byte, so the corner pointers they hold must stay valid
        // until the replay.
        std::memcpy(static_cast<void*>(list.get()), mReplayList.get(), sizeof(RenderTriangle) * mReplayCount);
        mReplayList = std::move(list);
        mReplayCapacity = capacity;
    }
    mReplayList[mReplayCount++] = triangle;
}

void Direct3DPrimitiveDriver::SubmitTriangleUntextured(const RenderTriangle& triangle) {
    if (!Complete(triangle))
        return;
    // Room for three vertices and three indices is made before any corner is emitted.
    MakeTriangleRoom(3, 3);
    for (RenderVertex* corner : triangle.mCorners) {
        Project(*corner);
        Emit(*corner, false);
    }
}

void Direct3DPrimitiveDriver::SubmitTriangleTextured(const RenderTriangle& triangle) {
    if (!Complete(triangle))
        return;
    MakeTriangleRoom(3, 3);
    for (RenderVertex* corner : triangle.mCorners) {
        Project(*corner);
        Emit(*corner, true);
    }
}

void Direct3DPrimitiveDriver::SubmitTriangleUntexturedRecorded(const RenderTriangle& triangle) {
    // Tested here as well, so an incomplete triangle is not recorded either.
    if (!Complete(triangle))
        return;
    SubmitTriangleUntextured(triangle);
    Record(triangle);
}

void Direct3DPrimitiveDriver::SubmitTriangleTexturedRecorded(const RenderTriangle& triangle) {
    if (!Complete(triangle))
        return;
    SubmitTriangleTextured(triangle);
    Record(triangle);
}

void Direct3DPrimitiveDriver::SubmitNothing(const RenderTriangle&) {}

void Direct3DPrimitiveDriver::SubmitTriangleBatch(uint32_t count, const RenderTriangle* triangles) {
    for (uint32_t i = 0; i < count; ++i) {
        if (!Complete(triangles[i]))
            continue;
        SubmitTriangleTextured(triangles[i]);
        // The limit is checked after every triangle, so a long batch is split into several
        // flushes.
        CheckBatchLimit();
    }
}

void Direct3DPrimitiveDriver::SubmitTriangleBatchRecorded(uint32_t count, const RenderTriangle* triangles) {
    for (uint32_t i = 0; i < count; ++i) {
        if (!Complete(triangles[i]))
            continue;
        SubmitTriangleTextured(triangles[i]);
        CheckBatchLimit();
        // Recorded only after it was submitted.
        Record(triangles[i]);
    }
}

// A further pass: every recorded triangle again with the pass's texture coordinates. The
// vertices are written whole from the screen values the first pass cached, so the replay does
// not depend on where the first pass's batches began and ended.
void Direct3DPrimitiveDriver::ReplayTextureCoordinates() {
    for (uint32_t i = 0; i < mReplayCount; ++i) {
        const RenderTriangle& triangle = mReplayList[i];
        // Room is made per triangle, so a flush can fall between any two replayed triangles.
        MakeTriangleRoom(3, 3);
        for (RenderVertex* corner : triangle.mCorners) {
            // Returns early while the projection stamp is unchanged since the first pass, reusing
            // the screen values it cached.
            Project(*corner);
            Emit(*corner, true);
        }
    }
}

void Direct3DPrimitiveDriver::ReplayNothing() {}
