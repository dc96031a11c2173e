#pragma once

#include "engine/scene/RenderObject.h"
#include "foundation/GrowArray.h"
#include "foundation/maths/Vector3.h"
#include "renderer/MeshView.h"
#include "renderer/RenderRecords.h"

#include <cstdint>
#include <iosfwd>
#include <memory>

// A mesh of line segments between shared vertices: the plan map's outlines, walls, doors and
// windows.
class MeshObject : public RenderObject {
public:
    MeshObject() = default;
    // BuildDrawLists sizes the render vertices; a mesh that is read or filled before it is drawn
    // need not make the first one beforehand.
    explicit MeshObject(RenderBatchContainer::WithoutRecords tag) : RenderObject(tag) {}
    ~MeshObject() override = default;

    // Body after the RenderObject body: vertex count N, N positions (3 f32), line count M, 2M
    // vertex indices (u16). Fails on a count the stream cannot hold and on an index that names
    // no vertex; builds the draw lists when it succeeds.
    bool Read(std::istream& in) override;
    // Read, with the lines' vertex indices checked as BuildDrawLists checks them but the draw
    // lists left unbuilt (built flag clear, no draw pairs): for a mesh that builds them before
    // its first draw or write, and may never be drawn.
    bool ReadWithoutDrawLists(std::istream& in);
    bool Write(std::ostream& out) override;

    // World bounds, placement, sphere test, render state, the line batch and its flush; then the
    // planes the test switched off come back on.
    void Draw(Camera& camera) override;

    virtual std::unique_ptr<MeshObject> Clone() const;
    // Vertex count := n; positions, colours and texture coordinates resized, keeping what leads.
    virtual void SetVertexCount(uint32_t n);
    // An index at or past the vertex count is ignored.
    virtual void SetVertex(uint32_t index, float x, float y, float z);
    // Local sphere around the positions.
    virtual void ComputeBounds();

    // Links render vertices, draw pairs and position records; sets the built flag. Refuses (draw
    // pairs 0, built flag clear) when a line names a vertex the mesh does not have.
    bool BuildDrawLists();
    // Whether every line's indices name one of the mesh's vertices: what BuildDrawLists refuses.
    bool LinesNameVertices() const;
    // RenderObject::CopyFrom, the lines and positions, then the draw lists.
    void CopyFrom(const MeshObject& other);

    // What the renderer reads of this mesh for one draw.
    LineMeshView MakeView() const;

    uint32_t mLineCount = 0;
    // Two per line: the indices of its end vertices.
    GrowArray<uint16_t> mLineIndices;
    uint32_t mDrawPairCount = 0;
    GrowArray<RenderVertexPair> mDrawPairs;
    GrowArray<Vector3> mPositions;
    GrowArray<TransformedVertex> mTransformed;

private:
    bool ReadBody(std::istream& in, bool buildDrawLists);
    // The positions and line indices with their counts.
    bool ReadTables(BoundedReader& reader);
    bool ColourTablesReach(uint32_t vertexCount) const;
};
