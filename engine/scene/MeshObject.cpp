/*
 * Reads, writes, copies and draws a mesh of line segments between shared vertices. Read and
 * ReadWithoutDrawLists both go through ReadBody, which reads the RenderObject's coloured mesh,
 * then the position and line tables, then either builds the draw lists or only checks that every
 * line index names a vertex. BuildDrawLists points each draw pair at two of the batch's render
 * vertices, and each render vertex at its transformed-position record. MakeView hands those links
 * to the renderer when Draw passes the sphere test. Copies and clones rebuild their own links
 * rather than sharing the source's.
 */
#include "engine/scene/MeshObject.h"

#include "engine/scene/BodyCount.h"
#include "foundation/ByteWriter.h"
#include "renderer/Camera.h"
#include "renderer/RenderStateManager.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <istream>
#include <limits>
#include <ostream>

bool MeshObject::Read(std::istream& in) {
    return ReadBody(in, true);
}

bool MeshObject::ReadWithoutDrawLists(std::istream& in) {
    return ReadBody(in, false);
}

bool MeshObject::ReadBody(std::istream& in, bool buildDrawLists) {
    BoundedReader reader(in);
    if (!ReadColouredMesh(reader) || !ReadTables(reader))
        return false;
    if (buildDrawLists) {
        if (!BuildDrawLists())
            return reader.Fail();
        return reader.Ok();
    }
    // The unbuilt path clears the flag and the pair count, so draw pairs left from earlier content
    // are never offered to MakeView.
    mBuilt = 0;
    mDrawPairCount = 0;
    if (!LinesNameVertices())
        return reader.Fail();
    return reader.Ok();
}

bool MeshObject::ReadTables(BoundedReader& reader) {
    // Over memory, both tables with their counts are decoded where they lie when they are all
    // there; otherwise field by field, failing where the bytes run out.
    uint64_t available = 0;
    const unsigned char* bytes = reader.Peek(available);
    if (bytes != nullptr && available >= 8) {
        constexpr uint64_t kMaxCount = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
        const uint32_t vertices = LittleEndianAt<uint32_t>(bytes);
        const uint64_t positionBytes = uint64_t{vertices} * sizeof(Vector3);
        // The line count lies just after the positions, so it is read only once the positions are
        // known to fit. With 2 vertices, 6 floats follow the count before the line count.
        if (vertices <= kMaxCount && positionBytes <= available - 8) {
            const uint32_t lines = LittleEndianAt<uint32_t>(bytes + 4 + positionBytes);
            const uint64_t indices = uint64_t{lines} * 2;
            // A count above INT32_MAX, or a table longer than the bytes at hand, falls through to
            // the field-by-field path below.
            if (indices <= kMaxCount && indices <= (available - 8 - positionBytes) / sizeof(uint16_t)) {
                // A failure leaves the stream where the reading field by field would have.
                if (!SizeForTable(mPositions, vertices)) {
                    // 4 is the vertex count alone, which is what the slow path has consumed when
                    // sizing fails.
                    reader.Consume(4);
                    return reader.Fail();
                }
                CopyFields(reinterpret_cast<float*>(mPositions.Items()), bytes + 4, uint64_t{vertices} * 3);
                ComputeBounds();
                mVertexCount = vertices;
                if (!ColourTablesReach(vertices)) {
                    // Consumes the count and the positions, as the slow path would have read them
                    // before its colour check.
                    reader.Consume(4 + positionBytes);
                    return reader.Fail();
                }
                if (!SizeForTable(mLineIndices, indices)) {
                    // Consumes both counts and the positions, but not the line indices.
                    reader.Consume(8 + positionBytes);
                    return reader.Fail();
                }
                CopyFields(mLineIndices.Items(), bytes + 8 + positionBytes, indices);
                mLineCount = lines;
                // Consumes everything just decoded. For example, with 3 lines that is 8 bytes of
                // counts, the positions and 6 indices of two bytes each.
                return reader.Consume(8 + positionBytes + indices * sizeof(uint16_t));
            }
        }
    }
    // The path that reads field by field, for streams that cannot be peeked or whose tables do not
    // lie wholly in the peeked bytes.
    uint32_t vertexCount = 0;
    if (!reader.Read(vertexCount) || !CheckBodyCount(reader, vertexCount, sizeof(Vector3)))
        return false;
    if (!SizeForTable(mPositions, vertexCount))
        return reader.Fail();
    if (!reader.ReadArray(reinterpret_cast<float*>(mPositions.Items()), uint64_t{vertexCount} * 3))
        return false;
    ComputeBounds();
    mVertexCount = vertexCount;
    if (!ColourTablesReach(vertexCount))
        return reader.Fail();

    uint32_t lineCount = 0;
    // The count is widened before doubling, so a line count near 0xFFFFFFFF cannot wrap.
    if (!reader.Read(lineCount) || !CheckBodyCount(reader, uint64_t{lineCount} * 2, sizeof(uint16_t)))
        return false;
    if (!SizeForTable(mLineIndices, uint64_t{lineCount} * 2))
        return reader.Fail();
    if (!reader.ReadArray(mLineIndices.Items(), uint64_t{lineCount} * 2))
        return false;
    mLineCount = lineCount;
    return true;
}

// The colours and texture coordinates came with a count of their own. The renderer reads them
// by vertex and the writer writes them for every vertex, so they must reach every vertex; this
// system always stores them for exactly these vertices.
bool MeshObject::ColourTablesReach(uint32_t vertexCount) const {
    return static_cast<uint64_t>(mColours.Count()) >= vertexCount &&
           static_cast<uint64_t>(mTexCoords.Count()) >= uint64_t{vertexCount} * mLayerCount;
}

bool MeshObject::Write(std::ostream& out) {
    // The check comes before RenderObject::Write, so a line count claiming more indices than are
    // stored writes nothing at all.
    if (uint64_t{mLineCount} * 2 > static_cast<uint64_t>(mLineIndices.Count()))
        return false;
    if (!RenderObject::Write(out))
        return false;
    ByteWriter writer(out);
    // The position count written is the table's size, not mVertexCount.
    writer.Write<uint32_t>(static_cast<uint32_t>(mPositions.Count()));
    writer.WriteArray<float>(reinterpret_cast<const float*>(mPositions.Items()),
                             static_cast<std::size_t>(mPositions.Count()) * 3);
    writer.Write<uint32_t>(mLineCount);
    writer.WriteArray<uint16_t>(mLineIndices.Items(), std::size_t{mLineCount} * 2);
    return writer.Ok();
}

std::unique_ptr<MeshObject> MeshObject::Clone() const {
    auto copy = std::make_unique<MeshObject>();
    copy->CopyFrom(*this);
    return copy;
}

void MeshObject::SetVertexCount(uint32_t n) {
    // Table sizes are int32, so n is clamped. For example, 3000000000 becomes 2147483647.
    const int32_t count = static_cast<int32_t>(std::min<uint32_t>(n, INT32_MAX));
    mVertexCount = static_cast<uint32_t>(count);
    mPositions.SetSize(count);
    mColours.SetSize(count);
    // The product is taken in 64 bits before clamping. For example, 1000 vertices with 2 layers
    // give 2000 texture-coordinate entries.
    const uint64_t pairs = uint64_t{mVertexCount} * mLayerCount;
    mTexCoords.SetSize(static_cast<int32_t>(std::min<uint64_t>(pairs, INT32_MAX)));
}

void MeshObject::SetVertex(uint32_t index, float x, float y, float z) {
    // Both the count and the table are checked, so an index below one but past the other is
    // ignored.
    if (index >= mVertexCount || index >= static_cast<uint32_t>(mPositions.Count()))
        return;
    mPositions[static_cast<int32_t>(index)] = Vector3(x, y, z);
}

void MeshObject::ComputeBounds() {
    mLocalSphere.Enclose(mPositions.Count(), mPositions.Items());
    mWorldBoundsDirty = 1;
}

bool MeshObject::LinesNameVertices() const {
    const uint64_t indexCount = uint64_t{mLineCount} * 2;
    // Only indices the tables actually hold are examined.
    if (mVertexCount > static_cast<uint32_t>(mPositions.Count()) ||
        indexCount > static_cast<uint64_t>(mLineIndices.Count()))
        return false;
    // The largest index decides; taken without a branch per index.
    uint16_t highest = 0;
    for (uint64_t i = 0; i < indexCount; ++i)
        highest = std::max(highest, mLineIndices[static_cast<int32_t>(i)]);
    // For example, with 3 vertices and indices {0, 2, 3}, the highest index is 3, which is not
    // below 3, so the check fails. A mesh with no lines always passes.
    return indexCount == 0 || highest < mVertexCount;
}

bool MeshObject::BuildDrawLists() {
    // The state is cleared first, so every refusal below leaves no draw pairs and the built flag
    // clear.
    mBuilt = 0;
    mDrawPairCount = 0;
    if (!LinesNameVertices())
        return false;
    const uint32_t vertexCount = mVertexCount;

    if (!mBatch.ReserveVertices(vertexCount) || !GrowToAtLeast(mTransformed, vertexCount) ||
        !GrowToAtLeast(mDrawPairs, mLineCount))
        return false;
    mBatch.mVertexCount = vertexCount;

    for (uint32_t i = 0; i < mLineCount; ++i) {
        const uint16_t a = mLineIndices[static_cast<int32_t>(2 * i)];
        const uint16_t b = mLineIndices[static_cast<int32_t>(2 * i + 1)];
        // LinesNameVertices has bounded a and b below vertexCount, so both addresses lie within
        // the reserved render vertices.
        mDrawPairs[static_cast<int32_t>(i)] = RenderVertexPair{&mBatch.mVertices[a], &mBatch.mVertices[b]};
    }
    // Every render vertex is relinked, not only those of a line: growing the arrays above may
    // have moved the records the old links pointed to.
    for (uint32_t i = 0; i < vertexCount; ++i) {
        mTransformed[static_cast<int32_t>(i)].mPosition = mPositions[static_cast<int32_t>(i)];
        mBatch.mVertices[static_cast<int32_t>(i)].mTransformed = &mTransformed[static_cast<int32_t>(i)];
    }
    // The count and the flag are set only after every link is made.
    mDrawPairCount = mLineCount;
    mBuilt = 1;
    return true;
}

void MeshObject::CopyFrom(const MeshObject& other) {
    // A self-copy would rebuild the mesh's links for nothing, so it returns at once.
    if (this == &other)
        return;
    RenderObject::CopyFrom(other);
    mLineCount = other.mLineCount;
    mLineIndices = other.mLineIndices;
    mPositions = other.mPositions;
    // Draw pairs are not copied, because they point into the other mesh's batch; they are relinked
    // here to this mesh's own. A refusal leaves the copy unbuilt.
    BuildDrawLists();
}

LineMeshView MeshObject::MakeView() const {
    LineMeshView view;
    view.mColourVersion = mColourVersion;
    view.mVertexDataVersion = mVertexDataVersion;
    // The renderer reads vertex i's colour and pairs by position: arrays too short for every
    // vertex are not handed on.
    const uint64_t vertices = mBatch.mVertexCount;
    const bool coloursReach = static_cast<uint64_t>(mColours.Count()) >= vertices;
    const bool texCoordsReach = static_cast<uint64_t>(mTexCoords.Count()) >= vertices * mLayerCount;
    view.mColours = mHasColours != 0 && coloursReach ? mColours.Items() : nullptr;
    view.mTexCoords =
        mHasTexCoords != 0 && texCoordsReach ? reinterpret_cast<const float*>(mTexCoords.Items()) : nullptr;
    view.mLayerCount = mLayerCount;
    view.mVertexCount = mBatch.mVertexCount;
    // An unbuilt mesh hands on 0 pairs, so no lines are drawn.
    view.mLineCount = mDrawPairCount;
    view.mPairs = mDrawPairs.Items();
    return view;
}

void MeshObject::Draw(Camera& camera) {
    const bool cull = mCull != 0;
    // World bounds are refreshed only when the sphere test will use them. Without culling, the
    // renderer gets the sphere as last computed.
    if (cull)
        UpdateWorldBounds();
    if (gRenderer != nullptr)
        SendPlacement(*gRenderer);
    // CullSphere returning true skips the draw. A mesh with mCull clear is always drawn.
    if (!cull || !camera.CullSphere(mWorldSphere, mClipMarks)) {
        camera.ApplyClipPlanes();
        RenderStateManager& states = camera.GetRenderState();
        // The attributes are pushed and popped around the draw, so they do not stay applied for
        // later objects.
        states.Push(mAttributes);
        states.Apply();
        if (gRenderer != nullptr) {
            gRenderer->DrawMesh(MakeView(), mBatch, mWorldSphere);
            gRenderer->FlushPrimitives();
        }
        states.Pop(mAttributes);
    }
    // This runs whether or not the mesh was drawn, so any planes the test switched off come back
    // on either way.
    camera.RestoreClipPlanes(mClipMarks);
}
