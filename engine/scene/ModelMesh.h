#pragma once

#include "engine/scene/ColouredMesh.h"
#include "foundation/GrowArray.h"
#include "foundation/maths/Plane.h"
#include "foundation/maths/Vector3.h"
#include "renderer/MeshView.h"
#include "renderer/ScrollingSurfaceList.h"

#include <algorithm>
#include <cstdint>
#include <iosfwd>

// One part of a LitModel: triangles whose corners name a position in the model's shared vertex
// records (model index) and a part vertex with colour, texture coordinates and normal (part
// index). Drawn only by its model or by a draw queue.
class ModelMesh : public ColouredMesh, public ScrollablePart {
public:
    ModelMesh();
    // For a part whose model builds its vertex list before it is drawn (a part read whole).
    explicit ModelMesh(RenderBatchContainer::WithoutRecords tag);
    ~ModelMesh() override = default;

    // Body after the ColouredMesh body: part vertex count V, V colours, layer count L, V × L
    // texture-coordinate pairs, V normals, triangle count T, T planes, 3T model indices, 3T part
    // indices. The colours and texture coordinates stored here are the ones kept. Fails on a
    // count the stream cannot hold and on a part index at or past V; model indices are checked
    // by the model, which knows its vertex records.
    bool Read(std::istream& in) override;
    bool Write(std::ostream& out) override;

    // Clip planes, the part through Renderer::DrawModel with relight interval 1, and the
    // triangle flush.
    void DrawImmediate(Camera& camera) override;

    // The ColouredMesh copy, the has-flags, the part vertices, the triangles with their planes
    // and both index lists; not the change counters.
    void CopyFrom(const ModelMesh& other);

    // What the renderer reads of this part for one draw.
    ModelPartView MakeView() const;

    Surface* GetScrollTexture() const override;
    // Never more pairs than the coordinate array holds.
    float* GetTexCoordPairs(uint32_t& pairCount) override;
    // The stamp becomes the texture-coordinate version, which the next draw compares with its
    // fill key.
    void SetTexCoordChange(int32_t stamp) override;

    // Raised by part merging for every vertex and every plane it appends.
    uint32_t mChangeCounters[2] = {1, 1};
    uint8_t mHasNormals = 1;
    uint8_t mHasPlanes = 1;
    uint32_t mPartVertexCount = 0;
    GrowArray<Vector3> mNormals;
    uint32_t mTriangleCount = 0;
    GrowArray<Plane> mPlanes;
    // Three per triangle: the corner's position in the model's vertex records.
    GrowArray<uint16_t> mModelIndices;
    // Three per triangle: the corner's colour, texture coordinates and normal in this part.
    GrowArray<uint16_t> mPartIndices;

private:
    // The normals of vertexCount vertices, then the triangles with their planes and indices.
    bool ReadTables(BoundedReader& reader, uint32_t vertexCount);
};

// The largest of count indices, 0 for none. Taken in blocks of a fixed size with no exit, so
// that each block's maximum is worked out in vector registers.
inline uint16_t LargestIndex(const uint16_t* indices, uint64_t count) {
    constexpr uint64_t kBlock = 64;
    uint16_t largest = 0;
    uint64_t k = 0;
    for (; k + kBlock <= count; k += kBlock) {
        uint16_t block = 0;
        for (uint64_t i = 0; i < kBlock; ++i)
            block = std::max(block, indices[k + i]);
        largest = std::max(largest, block);
    }
    for (; k < count; ++k)
        largest = std::max(largest, indices[k]);
    return largest;
}

// Whether each of count corners names a model index below records and a part index below
// partVertices.
inline bool CornerIndicesWithin(const uint16_t* modelIndices, const uint16_t* partIndices, uint64_t count,
                                uint32_t records, uint32_t partVertices) {
    return count == 0 ||
           (LargestIndex(modelIndices, count) < records && LargestIndex(partIndices, count) < partVertices);
}
