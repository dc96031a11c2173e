/*
 * Loads and saves a mesh of positions and 16-bit indices, and after each change to them rebuilds
 * the render records. Read, SetVertexCount and CopyFrom all end in Rebuild. Rebuild checks every
 * index against the vertex count, sizes the batch, transformed-vertex and triangle arrays, and
 * links each render vertex to its transformed record and each triangle's corners to render
 * vertices. mBuilt says whether those links are current. MakeView passes them to the renderer with
 * colour and texture-coordinate pointers, but only where those arrays cover every vertex.
 */
#include "direct3d/TriangleMesh.h"

#include <algorithm>
#include <istream>
#include <limits>
#include <ostream>

#include "engine/scene/BodyCount.h"
#include "foundation/ByteWriter.h"
#include "renderer/Camera.h"
#include "renderer/RenderStateManager.h"
#include "renderer/Renderer.h"

bool TriangleMesh::Read(std::istream& in) {
    if (!RenderObject::Read(in))
        return false;
    BoundedReader reader(in);
    uint32_t vertexCount = 0;
    // The count is checked against the stream before anything is allocated, so a header that
    // claims more vertices than the body holds fails here and does not size the array.
    if (!reader.Read(vertexCount) || !CheckBodyCount(reader, vertexCount, sizeof(Vector3))) {
        Clear();
        return false;
    }
    if (!mPositions.SetSize(static_cast<int32_t>(vertexCount)) ||
        !reader.ReadArray(reinterpret_cast<float*>(mPositions.Items()), uint64_t{vertexCount} * 3)) {
        Clear();
        return reader.Fail();
    }
    mVertexCount = vertexCount;
    UpdateBounds();

    uint32_t triangleCount = 0;
    if (!reader.Read(triangleCount) ||
        !CheckBodyCount(reader, uint64_t{triangleCount} * 3, sizeof(uint16_t)) ||
        !mIndices.SetSize(static_cast<int32_t>(triangleCount * 3)) ||
        !reader.ReadArray(mIndices.Items(), uint64_t{triangleCount} * 3)) {
        Clear();
        return reader.Fail();
    }
    mTriangleCount = triangleCount;
    // The renderer reads the colours and texture coordinates by vertex: they must reach every one.
    const bool layersReach = static_cast<uint64_t>(mColours.Count()) >= vertexCount &&
                             static_cast<uint64_t>(mTexCoords.Count()) >= uint64_t{vertexCount} * mLayerCount;
    if (!layersReach || !Rebuild()) {
        Clear();
        return reader.Fail();
    }
    return reader.Ok();
}

bool TriangleMesh::Write(std::ostream& out) {
    // Checked before the base part is written, so a failing mesh leaves the stream untouched.
    if (uint64_t{mTriangleCount} * 3 > static_cast<uint64_t>(mIndices.Count()))
        return false;
    if (!RenderObject::Write(out))
        return false;
    ByteWriter writer(out);
    // The count written is the size of the position array rather than mVertexCount; Read takes it
    // back as V.
    writer.Write<uint32_t>(static_cast<uint32_t>(mPositions.Count()));
    writer.WriteArray<float>(reinterpret_cast<const float*>(mPositions.Items()),
                             static_cast<std::size_t>(mPositions.Count()) * 3);
    writer.Write<uint32_t>(mTriangleCount);
    writer.WriteArray<uint16_t>(mIndices.Items(), std::size_t{mTriangleCount} * 3);
    return writer.Ok();
}

// Only the geometry and its render links go. Colours, texture coordinates and the layer count keep
// their size. With mBuilt at 0, MakeView reports no triangles.
void TriangleMesh::Clear() {
    mTriangleCount = 0;
    mVertexCount = 0;
    mIndices.SetSize(0);
    mTriangles.SetSize(0);
    mPositions.SetSize(0);
    mTransformed.SetSize(0);
    mBatch.mVertexCount = 0;
    mBuilt = 0;
}

bool TriangleMesh::Rebuild() {
    // Cleared first, so every early return leaves the mesh marked unbuilt.
    mBuilt = 0;
    // The smaller of the two counts bounds the indices, so no link points past a position: with
    // mVertexCount 8 and 6 positions, index 6 fails.
    const uint32_t vertexCount = std::min<uint32_t>(mVertexCount, static_cast<uint32_t>(mPositions.Count()));
    const uint64_t indexCount = uint64_t{mTriangleCount} * 3;
    if (indexCount > static_cast<uint64_t>(mIndices.Count()))
        return false;
    for (uint64_t i = 0; i < indexCount; ++i) {
        if (mIndices[static_cast<int32_t>(i)] >= vertexCount) {
            mTriangles.SetSize(0);
            return false;
        }
    }
    if (!mBatch.ReserveVertices(vertexCount) || !GrowToAtLeast(mTransformed, vertexCount) ||
        !mTriangles.SetSize(static_cast<int32_t>(mTriangleCount)))
        return false;
    mBatch.mVertexCount = vertexCount;
    // Every render vertex is relinked: growing the arrays may have moved the records.
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const auto v = static_cast<int32_t>(i);
        mTransformed[v].mPosition = mPositions[v];
        mBatch.mVertices[v].mTransformed = &mTransformed[v];
    }
    // Every index was checked above, so each corner lands inside the first vertexCount render
    // vertices.
    for (uint32_t t = 0; t < mTriangleCount; ++t) {
        RenderTriangle& triangle = mTriangles[static_cast<int32_t>(t)];
        for (uint32_t c = 0; c < 3; ++c)
            triangle.mCorners[c] = &mBatch.mVertices[mIndices[static_cast<int32_t>(3 * t + c)]];
    }
    mBuilt = 1;
    return true;
}

bool TriangleMesh::SetVertexCount(uint32_t n) {
    // Capped at the largest int32_t, since the arrays take a signed size.
    const auto count = static_cast<int32_t>(std::min<uint32_t>(n, std::numeric_limits<int32_t>::max()));
    mVertexCount = static_cast<uint32_t>(count);
    // One texture-coordinate entry per vertex per layer: 100 vertices with 2 layers need 200. A
    // product past the int32_t range fails the resize and is not truncated.
    const uint64_t pairs = uint64_t{mVertexCount} * mLayerCount;
    const bool sized = mPositions.SetSize(count) && mBatch.ReserveVertices(mVertexCount) &&
                       mColours.SetSize(count) &&
                       pairs <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) &&
                       mTexCoords.SetSize(static_cast<int32_t>(pairs));
    // Rebuild runs only after every resize succeeds. It can still fail when an existing index
    // names a vertex at or past the new count.
    return sized && Rebuild();
}

void TriangleMesh::UpdateBounds() {
    mLocalSphere.Enclose(mPositions.Count(), mPositions.Items());
    mWorldBoundsDirty = 1;
}

void TriangleMesh::CopyFrom(const TriangleMesh& other) {
    if (this == &other)
        return;
    RenderObject::CopyFrom(other);
    mTriangleCount = other.mTriangleCount;
    mPositions = other.mPositions;
    mIndices = other.mIndices;
    mVertexCount = other.mVertexCount;
    // Rebuild's result is not checked: a copy whose indices name missing vertices stays unbuilt
    // and has no triangle records.
    Rebuild();
}

std::unique_ptr<TriangleMesh> TriangleMesh::Clone() const {
    auto copy = std::make_unique<TriangleMesh>();
    copy->CopyFrom(*this);
    return copy;
}

TriangleMeshView TriangleMesh::MakeView() const {
    TriangleMeshView view;
    view.mColourVersion = mColourVersion;
    view.mVertexDataVersion = mVertexDataVersion;
    const uint64_t vertices = mBatch.mVertexCount;
    const bool coloursReach = static_cast<uint64_t>(mColours.Count()) >= vertices;
    const bool texCoordsReach = static_cast<uint64_t>(mTexCoords.Count()) >= vertices * mLayerCount;
    // Each array is offered only when it reaches every batch vertex; otherwise the view gets null
    // and the renderer reads none of it.
    view.mColours = mHasColours != 0 && coloursReach ? mColours.Items() : nullptr;
    view.mTexCoords =
        mHasTexCoords != 0 && texCoordsReach ? reinterpret_cast<const float*>(mTexCoords.Items()) : nullptr;
    view.mLayerCount = mLayerCount;
    view.mVertexCount = mBatch.mVertexCount;
    view.mTriangleCount = mBuilt != 0 ? mTriangleCount : 0;
    view.mTriangles = mTriangles.Items();
    return view;
}

void TriangleMesh::Draw(Camera& camera) {
    RenderStateManager& states = camera.GetRenderState();
    // The mesh's attributes are pushed before drawing and popped afterwards, so the states set for
    // this mesh end with it. With no renderer, only the push and the pop happen.
    states.Push(mAttributes);
    states.Apply();
    if (gRenderer != nullptr) {
        SendPlacement(*gRenderer);
        gRenderer->DrawTriangleMesh(MakeView(), mBatch, mWorldSphere);
        gRenderer->FlushTriangles();
    }
    states.Pop(mAttributes);
}
