#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "engine/scene/RenderObject.h"
#include "foundation/GrowArray.h"
#include "foundation/maths/Vector3.h"
#include "renderer/MeshView.h"
#include "renderer/RenderRecords.h"

// A placed mesh of a plain vertex list and 16-bit triangle indices, drawn through the renderer's
// indexed-triangle path: its positions are normalised screen coordinates (x and y across the
// viewport, z from the near to the far plane).
class TriangleMesh : public RenderObject {
public:
    TriangleMesh() = default;
    ~TriangleMesh() override = default;

    // Body after the RenderObject body: vertex count V, V positions (3 f32), triangle count T,
    // 3T vertex indices (u16). Counts are checked against the bytes left; a stream that ends
    // early or an index at or past V fails the read and leaves the mesh without vertices or
    // triangles.
    bool Read(std::istream& in) override;
    // Fails, writing nothing, when the index list is shorter than the triangle count says.
    bool Write(std::ostream& out) override;

    // Render state, placement, the triangles through the renderer, the flush.
    void Draw(Camera& camera) override;

    virtual std::unique_ptr<TriangleMesh> Clone() const;
    // Vertex count := n; positions, render vertices and colours resized, keeping what leads.
    virtual bool SetVertexCount(uint32_t n);
    // Local sphere around the positions.
    virtual void UpdateBounds();

    // The RenderObject part, the triangle count, the positions and the indices, then the links.
    void CopyFrom(const TriangleMesh& other);
    // Links each triangle record to the render vertices of its indices and each render vertex to
    // the position record of its index. False (and no triangles) when an index names no vertex.
    bool Rebuild();
    void Clear();

    TriangleMeshView MakeView() const;

    uint32_t mTriangleCount = 0;
    // Three per triangle.
    GrowArray<uint16_t> mIndices{1};
    GrowArray<RenderTriangle> mTriangles{1};
    GrowArray<Vector3> mPositions{1};
    GrowArray<TransformedVertex> mTransformed{1};
};
