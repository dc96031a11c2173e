#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "direct3d/Direct3DPrimitiveDriver.h"
#include "renderer/PrimitiveDriver.h"
#include "renderer/RenderRecords.h"

namespace d3dtest {

// A mapping under which an object position (x, y, z) lands on screen (x, y) with depth z and
// reciprocal w 1, exactly; the edges are those of a 640 x 480 viewport.
inline DriverProjection PixelProjection() {
    DriverProjection p;
    p.mComposite[0][0] = -1.0f;
    p.mComposite[1][1] = -1.0f;
    p.mComposite[2][2] = 1.0f;
    p.mComposite[3][3] = 1.0f;
    p.mCentreX = 0.0f;
    p.mCentreY = 0.0f;
    p.mHalfWidth = 1.0f;
    p.mHalfHeight = 1.0f;
    p.mMinX = 0.25f;
    p.mMaxX = 639.75f;
    p.mMinY = 0.25f;
    p.mMaxY = 479.75f;
    p.mInvTanHalfFov = 1.0f;
    return p;
}

// Render vertices, each with a position record of its own, and triangles over them.
struct TestMesh {
    explicit TestMesh(std::size_t vertexCount) : positions(vertexCount), vertices(vertexCount) {
        for (std::size_t i = 0; i < vertexCount; ++i)
            vertices[i].mTransformed = &positions[i];
    }
    void Place(std::size_t i, float x, float y, float z = 0.5f) { positions[i].mPosition = Vector3(x, y, z); }
    void Add(std::size_t a, std::size_t b, std::size_t c) {
        triangles.push_back(RenderTriangle{{&vertices[a], &vertices[b], &vertices[c]}});
    }
    uint32_t TriangleCount() const { return static_cast<uint32_t>(triangles.size()); }

    std::vector<TransformedVertex> positions;
    std::vector<RenderVertex> vertices;
    std::vector<RenderTriangle> triangles;
};

// A driver that keeps a copy of every batch it hands on (to the device, when one is bound), and
// checks that every index names a vertex of its batch.
class CapturingDriver : public Direct3DPrimitiveDriver {
public:
    struct Batch {
        bool lines = false;
        std::vector<Direct3DVertex> vertices;
        std::vector<uint16_t> indices;
    };

    std::vector<Batch> mBatches;

    // The pass description of a routine kind: the pass count and the textures of the pass.
    void Plan(uint32_t passes, uint32_t textures, uint32_t uvTextures, uint32_t layer = 0) {
        mPassCount = passes;
        mStagesInUse = textures;
        mPassCounters[0] = uvTextures;
        mTexCoordLayer = layer;
    }

protected:
    void DrawTriangleBatch(const Direct3DVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                           uint32_t indexCount) override {
        Batch batch;
        batch.vertices.assign(vertices, vertices + vertexCount);
        batch.indices.assign(indices, indices + indexCount);
        Check(batch);
        mBatches.push_back(std::move(batch));
        Direct3DPrimitiveDriver::DrawTriangleBatch(vertices, vertexCount, indices, indexCount);
    }
    void DrawLineBatch(const Direct3DLineVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                       uint32_t indexCount) override {
        Batch batch;
        batch.lines = true;
        for (uint32_t i = 0; i < vertexCount; ++i) {
            Direct3DVertex v;
            v.mX = vertices[i].mX;
            v.mY = vertices[i].mY;
            v.mZ = vertices[i].mZ;
            v.mRhw = vertices[i].mRhw;
            v.mDiffuse = vertices[i].mDiffuse;
            v.mU = vertices[i].mU;
            v.mV = vertices[i].mV;
            batch.vertices.push_back(v);
        }
        batch.indices.assign(indices, indices + indexCount);
        Check(batch);
        mBatches.push_back(std::move(batch));
        Direct3DPrimitiveDriver::DrawLineBatch(vertices, vertexCount, indices, indexCount);
    }

private:
    static void Check(const Batch& batch) {
        EXPECT_LE(batch.vertices.size(), kVertexCapacity);
        EXPECT_LE(batch.indices.size(), kIndexCapacity);
        for (uint16_t index : batch.indices)
            EXPECT_LT(index, batch.vertices.size());
    }
};

} // namespace d3dtest
