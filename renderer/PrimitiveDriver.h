#pragma once

#include <cstdint>

class RenderBatchContainer;
class TransformState;
struct RenderTriangle;
struct RenderVertex;
struct RenderVertexPair;
struct ScreenSize;

// What the transform state hands the driver after every change: the object-to-clip and
// model-view matrices (row-major, for column vectors) and the viewport mapping.
struct DriverProjection {
    float mComposite[4][4] = {};
    float mModelView[4][4] = {};
    float mCentreX = 0.0f;
    float mCentreY = 0.0f;
    float mHalfWidth = 0.0f;
    float mHalfHeight = 0.0f;
    float mMinX = 0.0f;
    float mMaxX = 0.0f;
    float mMinY = 0.0f;
    float mMaxY = 0.0f;
    float mAspect = 0.0f;
    float mFieldOfView = 0.0f;
    float mInvTanHalfFov = 0.0f;
};

// The device-side rasterising interface of the back end. Its two stamps replace clearing passes:
// a vertex whose stamp differs from the driver's is projected or emitted anew.
class PrimitiveDriver {
public:
    virtual ~PrimitiveDriver() = default;

    // Clears the pass description before the texture manager plans the passes of a new texture
    // state (the plan adds its pass count to what is there).
    virtual void ResetPasses() {
        mPassCount = 0;
        mStagesInUse = 0;
        mTexCoordLayer = 0;
        mPassCounters[0] = 0;
        mPassCounters[1] = 0;
    }
    // Clears the four per-stage state words before texture states are applied again.
    virtual void ClearStageStates() = 0;
    // Draw and empty the pending batch; each advances the batch stamp.
    virtual void FlushTriangles() = 0;
    virtual void FlushLines() = 0;
    virtual void SetProjection(const DriverProjection& projection) = 0;
    // Chooses the triangle set-up for the current render and texture states and records its kind
    // here and in the batch last handed to SetBatch.
    virtual void SelectSetup() = 0;
    // Chooses the routine of an extra texture pass.
    virtual void SelectPassRoutine() = 0;
    virtual void DrawTriangle(const RenderTriangle& triangle) = 0;
    virtual void DrawLine(const RenderVertexPair& line) = 0;
    // The triangles of an indexed triangle mesh, unclipped.
    virtual void DrawIndexedTriangles(uint32_t count, const RenderTriangle* triangles) = 0;
    // The visible faces of a model part, unclipped.
    virtual void DrawTriangleList(uint32_t count, const RenderTriangle* faces) = 0;
    virtual void DrawLineList(uint32_t count, const RenderVertexPair* lines) = 0;
    // Each vertex whose mInside is set as a screen-aligned square; one size per vertex.
    virtual void DrawSprites(uint32_t count, const RenderVertex* vertices, const float* sizes) = 0;
    // Draws the last batch again with the pass routine.
    virtual void DrawPass() = 0;
    virtual void SetBatch(RenderBatchContainer* batch) = 0;

    void Connect(TransformState* transform, ScreenSize* screenSize) {
        mTransform = transform;
        mScreenSize = screenSize;
    }
    TransformState* GetTransformState() const { return mTransform; }
    ScreenSize* GetScreenSize() const { return mScreenSize; }

    uint32_t mProjectionStamp = 0;
    uint32_t mBatchStamp = 0;
    uint32_t mSetupKind = 0;
    // While above 1 the pipeline draws a batch again for the next texture pass.
    uint32_t mPassCount = 0;
    uint32_t mStagesInUse = 0;
    uint32_t mTexCoordLayer = 0;
    uint32_t mPassCounters[2] = {0, 0};

private:
    TransformState* mTransform = nullptr;
    ScreenSize* mScreenSize = nullptr;
};
