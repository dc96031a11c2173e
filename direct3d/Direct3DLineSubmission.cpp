// Lines, sprites and screen-space triangles of the primitive driver: the same projection and
// emission as the triangle routines, keyed by the render vertex's own screen stamp.

#include <algorithm>
#include <cmath>

#include "direct3d/Direct3DPrimitiveDriver.h"
#include "renderer/RenderRecords.h"
#include "renderer/TransformState.h"

namespace {

// A NaN fails both tests and comes back unchanged.
float Clamp(float value, float low, float high) {
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

// A colour channel of a sprite, 0 to 255; the channels are packed side by side, so one outside
// that range would spill into its neighbour.
uint32_t Channel(float value) {
    // The test is negated so that a NaN also maps to 0. A value of 127.6 rounds to 128, and 300
    // becomes 255.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<uint32_t>(std::lround(value));
}

} // namespace

void Direct3DPrimitiveDriver::ProjectLineVertex(RenderVertex& vertex) {
    // A vertex shared by several lines is projected once per projection stamp. ProjectScreenVertex
    // checks the same stamp, so whichever of the two runs first for a stamp fixes the screen
    // values.
    if (vertex.mLineStamp == mProjectionStamp)
        return;
    vertex.mLineStamp = mProjectionStamp;
    TransformedVertex& t = *vertex.mTransformed;
    const float* m = mClipMatrix;
    const float x = t.mPosition.x;
    const float y = t.mPosition.y;
    const float z = t.mPosition.z;
    // Clip-space w comes from the last matrix row. With the identity matrix, centre 320 and half
    // width 320, a point at x 0.5 gets rhw 1 and screen x 320 - 0.5 × 320 = 160, so positive x
    // lands left of the centre.
    const float rhw = 1.0f / (m[12] * x + m[13] * y + m[14] * z + m[15]);
    const float depth = (m[8] * x + m[9] * y + m[10] * z + m[11]) * rhw;
    const float screenX = mCentreX - (m[0] * x + m[1] * y + m[2] * z + m[3]) * rhw * mHalfWidth;
    const float screenY = mCentreY - (m[4] * x + m[5] * y + m[6] * z + m[7]) * rhw * mHalfHeight;
    t.mScreenX = Clamp(screenX, mLeftEdge, mRightEdge);
    t.mScreenY = Clamp(screenY, mTopEdge, mBottomEdge);
    t.mDepth = Clamp(depth, 0.0f, 1.0f);
    t.mRhw = rhw;
}

void Direct3DPrimitiveDriver::EmitLineVertex(RenderVertex& vertex) {
    // The vertex is already in this batch, so only its batch-relative index is appended and a
    // vertex shared by two lines is stored once.
    if (vertex.mBatchStamp == mBatchStamp) {
        mIndices[mIndexWrite++] = vertex.mBatchIndex;
        ++mPendingIndices;
        return;
    }
    vertex.mBatchStamp = mBatchStamp;
    const TransformedVertex& t = *vertex.mTransformed;
    Direct3DLineVertex& out = mLineVertices[mLineWrite];
    out.mX = t.mScreenX;
    out.mY = t.mScreenY;
    out.mZ = t.mDepth;
    out.mRhw = t.mRhw;
    out.mDiffuse = vertex.mPackedColour;
    out.mSpecular = 0;
    const float* uv = vertex.mTexCoords[mTexCoordLayer & 3];
    out.mU = uv[0];
    out.mV = uv[1];
    // Indices count from the batch's first vertex because a flush draws from mLineStart.
    // MakeLineRoom keeps the pending count below 4096, so the index fits in 16 bits.
    const auto index = static_cast<uint16_t>(mPendingVertices);
    vertex.mBatchIndex = index;
    mIndices[mIndexWrite++] = index;
    ++mLineWrite;
    ++mPendingVertices;
    ++mPendingIndices;
}

void Direct3DPrimitiveDriver::SubmitLine(const RenderVertexPair& line) {
    // A line missing either end, or either position record, is dropped whole.
    if (line.mFirst == nullptr || line.mSecond == nullptr || line.mFirst->mTransformed == nullptr ||
        line.mSecond->mTransformed == nullptr)
        return;
    // Room is made for both ends before either is written, so one line never straddles a flush.
    MakeLineRoom(2, 2);
    ProjectLineVertex(*line.mFirst);
    EmitLineVertex(*line.mFirst);
    ProjectLineVertex(*line.mSecond);
    EmitLineVertex(*line.mSecond);
    // With a limit of 4096, the batch is drawn once 4094 vertices or 8190 indices are pending,
    // leaving room for the next line. A device limit of 10 draws it at 8 pending vertices.
    const uint32_t limit =
        std::min(mMaxVertexCount == 0 ? kLineVertexCapacity : mMaxVertexCount, kLineVertexCapacity);
    if (mPendingVertices + 2 >= limit || mPendingIndices + 2 >= 2 * limit)
        FlushLinesKeep();
}

void Direct3DPrimitiveDriver::DrawLine(const RenderVertexPair& line) {
    SubmitLine(line);
}

void Direct3DPrimitiveDriver::DrawLineList(uint32_t count, const RenderVertexPair* lines) {
    if (lines == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
        SubmitLine(lines[i]);
}

void Direct3DPrimitiveDriver::DrawSprites(uint32_t count, const RenderVertex* vertices, const float* sizes) {
    // sizes holds one entry per vertex whose mInside is nonzero, read in order. An inside vertex
    // with no position record still uses its entry.
    if (vertices == nullptr || sizes == nullptr)
        return;
    const TransformState* transform = GetTransformState();
    // Without a transform state the plane distance is 0, which gives every square a side of 0.
    const float planeDistance = transform != nullptr ? transform->mWindowDistance : 0.0f;
    const float* m = mClipMatrix;
    for (uint32_t i = 0; i < count; ++i) {
        const RenderVertex& vertex = vertices[i];
        if (vertex.mInside == 0)
            continue;
        const float size = *sizes++;
        if (vertex.mTransformed == nullptr)
            continue;
        const uint32_t limit =
            mMaxVertexCount == 0 || mMaxVertexCount > kVertexCapacity ? kVertexCapacity : mMaxVertexCount;
        // The check runs before MakeTriangleRoom and uses >=, so a batch is drawn while one
        // sprite's four vertices would still fit below the limit.
        if (mPendingVertices + 4 >= limit || mPendingIndices + 6 >= 3 * limit)
            FlushTrianglesKeep();
        MakeTriangleRoom(4, 6);

        // Sprites are projected without clamping: the square is clipped below.
        TransformedVertex& t = *vertex.mTransformed;
        const float x = t.mPosition.x;
        const float y = t.mPosition.y;
        const float z = t.mPosition.z;
        const float rhw = 1.0f / (m[12] * x + m[13] * y + m[14] * z + m[15]);
        t.mRhw = rhw;
        t.mDepth = (m[8] * x + m[9] * y + m[10] * z + m[11]) * rhw;
        t.mScreenX = mCentreX - (m[0] * x + m[1] * y + m[2] * z + m[3]) * rhw * mHalfWidth;
        t.mScreenY = mCentreY - (m[4] * x + m[5] * y + m[6] * z + m[7]) * rhw * mHalfHeight;

        // This is half the square's side in pixels. With cotangent 1, half width 320, size 0.1,
        // rhw 0.5 and plane distance 1, it is 16, giving a 32-pixel square.
        const float half = mCotHalfFov * mHalfWidth * size * rhw * planeDistance;
        float left = t.mScreenX - half;
        float right = t.mScreenX + half;
        float top = t.mScreenY - half;
        float bottom = t.mScreenY + half;
        // Also drops a square whose values are not numbers.
        if (!(left <= mRightEdge && right >= mLeftEdge && top <= mBottomEdge && bottom >= mTopEdge))
            continue;
        const float width = right - left;
        const float height = bottom - top;
        float uLeft = 0.0f;
        float uRight = 1.0f;
        float vTop = 0.0f;
        float vBottom = 1.0f;
        // Clipping a side shifts its texture coordinate by the share of the square cut off. Left
        // -8 and right 24 against a left edge of 0 give width 32, so u starts at 8 / 32 = 0.25.
        if (left < mLeftEdge) {
            uLeft = (mLeftEdge - left) / width;
            left = mLeftEdge;
        }
        if (right > mRightEdge) {
            uRight = 1.0f - (right - mRightEdge) / width;
            right = mRightEdge;
        }
        if (top < mTopEdge) {
            vTop = (mTopEdge - top) / height;
            top = mTopEdge;
        }
        if (bottom > mBottomEdge) {
            vBottom = 1.0f - (bottom - mBottomEdge) / height;
            bottom = mBottomEdge;
        }
        // Packed as alpha, red, green, blue from the vertex's float channels 3, 0, 1 and 2.
        const uint32_t colour = Channel(vertex.mColour[3]) << 24 | Channel(vertex.mColour[0]) << 16 |
                                Channel(vertex.mColour[1]) << 8 | Channel(vertex.mColour[2]);
        const float corners[4][4] = {
            {left, top, uLeft, vTop},
            {right, top, uRight, vTop},
            {right, bottom, uRight, vBottom},
            {left, bottom, uLeft, vBottom},
        };
        const uint32_t first = mPendingVertices;
        for (const auto& corner : corners) {
            Direct3DVertex& out = mTriangleVertices[mTriangleWrite++];
            out.mX = corner[0];
            out.mY = corner[1];
            out.mZ = t.mDepth;
            out.mRhw = rhw;
            out.mDiffuse = colour;
            out.mU = corner[2];
            out.mV = corner[3];
        }
        // Two triangles over the corners: top-left, top-right, bottom-right, then top-left,
        // bottom-right, bottom-left. They are indexed from the first corner's batch position.
        const uint32_t order[6] = {0, 1, 2, 0, 2, 3};
        for (uint32_t k : order)
            mIndices[mIndexWrite++] = static_cast<uint16_t>(first + k);
        mPendingVertices += 4;
        mPendingIndices += 6;
    }
}

void Direct3DPrimitiveDriver::ProjectScreenVertex(RenderVertex& vertex) {
    // Input x and y run from 0 to 1 across the target: x 0 maps to mCentreX - mHalfWidth and x 1
    // to mCentreX + mHalfWidth.
    if (vertex.mLineStamp == mProjectionStamp)
        return;
    vertex.mLineStamp = mProjectionStamp;
    TransformedVertex& t = *vertex.mTransformed;
    const TransformState* transform = GetTransformState();
    float depth = 0.0f;
    if (transform != nullptr) {
        const auto& p = transform->mProjection.m;
        // z runs from near to far. With near 1, far 101, window distance 1 and z 0.5, the view
        // depth is -(1 + 50 - 1) = -50, which is then taken through the projection's third and
        // fourth rows. Without a transform state, depth stays 0.
        const float viewDepth = -(transform->mNear + (transform->mFar - transform->mNear) * t.mPosition.z -
                                  transform->mWindowDistance);
        depth = (p[2][2] * viewDepth + p[2][3]) / (p[3][2] * viewDepth + p[3][3]);
    }
    // Kept on the target like every other vertex: positions beyond it would reach the device.
    t.mScreenX = Clamp((2.0f * t.mPosition.x - 1.0f) * mHalfWidth + mCentreX, mLeftEdge, mRightEdge);
    t.mScreenY = Clamp((2.0f * t.mPosition.y - 1.0f) * mHalfHeight + mCentreY, mTopEdge, mBottomEdge);
    t.mDepth = Clamp(depth, 0.0f, 1.0f);
    // rhw is fixed at 1, so no perspective weighting is applied to these vertices.
    t.mRhw = 1.0f;
}

void Direct3DPrimitiveDriver::DrawIndexedTriangles(uint32_t count, const RenderTriangle* triangles) {
    if (triangles == nullptr)
        return;
    const uint32_t limit =
        mMaxVertexCount == 0 || mMaxVertexCount > kVertexCapacity ? kVertexCapacity : mMaxVertexCount;
    for (uint32_t i = 0; i < count; ++i) {
        const RenderTriangle& triangle = triangles[i];
        // A triangle with any corner missing, or without a position record, is skipped rather than
        // drawn in part.
        bool complete = true;
        for (RenderVertex* corner : triangle.mCorners)
            complete = complete && corner != nullptr && corner->mTransformed != nullptr;
        if (!complete)
            continue;
        MakeTriangleRoom(3, 3);
        // The winding is reversed: third, second, first.
        for (int c = 2; c >= 0; --c) {
            ProjectScreenVertex(*triangle.mCorners[c]);
            Emit(*triangle.mCorners[c], true);
        }
        // The batch is drawn once three or fewer vertices or indices of room remain below the
        // limit.
        if (mPendingVertices + 3 >= limit || mPendingIndices + 3 >= 3 * limit)
            FlushTrianglesKeep();
    }
}
