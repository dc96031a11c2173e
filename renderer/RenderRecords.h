#pragma once

#include <cstdint>

#include "foundation/GrowArray.h"
#include "foundation/maths/Vector3.h"

struct TransformedVertex;

// One corner as the geometry pipeline draws it. Every field but mSourceIndex and mTransformed is
// working state of the pipeline and the primitive driver. Every member keeps a default here, so
// arrays of records are made without a zeroing pass (RenderBatchContainer::ReserveVertices).
struct RenderVertex {
    float mTexCoords[4][2] = {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    // 0 to 255 per channel once filled.
    float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mSpecular = 1.0f;
    uint8_t mInside = 1;
    uint32_t mCollectStamp = 0;
    uint16_t mBatchIndex = 0;
    // A stamp of 0 makes the driver emit (or, on the line path, project) the vertex anew.
    uint32_t mBatchStamp = 0;
    uint32_t mLineStamp = 0;
    // Index into the mesh's colour, texture-coordinate and normal arrays.
    uint16_t mSourceIndex = 0;
    // Several corners may share one position record.
    TransformedVertex* mTransformed = nullptr;
    // (A << 24) | (R << 16) | (G << 8) | B.
    uint32_t mPackedColour = 0;
};

// One position and what the driver projects from it. Model files store it whole (32 bytes);
// only the position carries meaning there.
struct TransformedVertex {
    uint32_t mStamp = 0;
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    float mScreenX = 0.0f;
    float mScreenY = 0.0f;
    float mDepth = 0.0f;
    float mRhw = 0.0f;
};

static_assert(sizeof(TransformedVertex) == 32);

// The two ends of one line of a line mesh.
struct RenderVertexPair {
    RenderVertex* mFirst = nullptr;
    RenderVertex* mSecond = nullptr;
};

// The three corners of one triangle, in the triangle's winding order.
struct RenderTriangle {
    RenderVertex* mCorners[3] = {nullptr, nullptr, nullptr};
};

// The draw record every coloured mesh embeds: its render vertices, the corner list of a model
// part, and the keys for which the vertices were last filled.
class RenderBatchContainer {
public:
    static constexpr uint32_t kNoSetup = 4;
    // Asks for a batch without the first record: for an owner that sizes the vertex array itself
    // (ReserveVertices, or a part's vertex list) before anything reads it.
    struct WithoutRecords {};

    RenderBatchContainer();
    explicit RenderBatchContainer(WithoutRecords) {}

    // Makes the vertex array hold at least n records. It is reallocated only to grow, so pointers
    // into it stay valid until a larger mesh asks for more; callers relink after growing.
    // False when n cannot be held.
    bool ReserveVertices(uint32_t n);
    // The same for the corner list (three pointers per face of a model part); entries it adds are
    // left unset, for the caller to fill.
    bool ReserveFaceVertices(uint32_t n);

    uint32_t mSetupKind = kNoSetup;
    uint32_t mSecondWord = kNoSetup;
    // Colour version, vertex-data version and the renderer's colour generation at the last fill.
    uint32_t mFillKeys[3] = {0, 0, 0};
    uint32_t mDrawStamp = 0;
    uint32_t mVertexCount = 0;
    GrowArray<RenderVertex> mVertices;
    GrowArray<RenderVertex*> mFaceVertices;
};
