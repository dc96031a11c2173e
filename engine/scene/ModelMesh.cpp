/*
 * Reads, writes, copies and draws one part of a model: its part vertices' normals, the triangles
 * with their planes, and for each corner a model index and a part index. Read takes the
 * coloured-mesh body and colour layers first. ReadTables then uses either a bulk path over bytes
 * already in memory or a checked field-by-field path. Write emits the same layout, but only after
 * checking that the tables hold the counts it writes. MakeView hands the renderer only arrays long
 * enough for the counts it states.
 */
#include "engine/scene/ModelMesh.h"

#include "engine/scene/BodyCount.h"
#include "foundation/ByteWriter.h"
#include "renderer/Camera.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <istream>
#include <limits>
#include <ostream>

namespace {

const Plane kNewPlane(Vector3(0.0f, 0.0f, 1.0f), 0.0f);

// Sizes the plane array to n; entries the enlargement adds start as (0, 0, 1, 0).
bool SizePlanes(GrowArray<Plane>& planes, uint32_t n) {
    const int32_t old = planes.Count();
    if (!SizeTable(planes, n))
        return false;
    // Only added entries are reset; a shrink or an unchanged size writes nothing.
    for (int32_t i = old; i < planes.Count(); ++i)
        planes[i] = kNewPlane;
    return true;
}

} // namespace

ModelMesh::ModelMesh() = default;

ModelMesh::ModelMesh(RenderBatchContainer::WithoutRecords tag) : ColouredMesh(tag) {}

bool ModelMesh::Read(std::istream& in) {
    BoundedReader reader(in);
    if (!ReadColouredMesh(reader))
        return false;
    uint32_t vertexCount = 0;
    uint32_t layerCount = 0;
    if (!ReadColourLayers(reader, vertexCount, layerCount))
        return false;
    mPartVertexCount = vertexCount;
    mVertexCount = vertexCount;
    if (!ReadTables(reader, vertexCount))
        return false;
    // With 4 part vertices, a part index of 4 fails the whole read.
    if (mPartIndices.Count() > 0 &&
        LargestIndex(mPartIndices.Items(), static_cast<uint64_t>(mPartIndices.Count())) >= vertexCount)
        return reader.Fail();
    return reader.Ok();
}

bool ModelMesh::ReadTables(BoundedReader& reader, uint32_t vertexCount) {
    // Over memory, the normals and the triangles' tables with their count are decoded where they
    // lie when they are all there; otherwise field by field, failing where the bytes run out. A
    // failure leaves the stream where the reading field by field would have.
    uint64_t available = 0;
    const unsigned char* bytes = reader.Peek(available);
    const uint64_t normalBytes = uint64_t{vertexCount} * sizeof(Vector3);
    // The fast path needs the 4-byte triangle count to lie within the peeked bytes after the
    // normals; available is checked to be at least 4 first, so the subtraction cannot wrap.
    if (bytes != nullptr && available >= 4 && normalBytes <= available - 4) {
        constexpr uint64_t kMaxCount = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
        const uint32_t triangles = LittleEndianAt<uint32_t>(bytes + normalBytes);
        const uint64_t corners = uint64_t{triangles} * 3;
        // Corners must fit the tables' int32 counts, and the triangles must fit after the count:
        // with 280 bytes there at 28 per triangle, up to 10 pass, and more send the mesh to the
        // field-by-field path, which fails where the bytes run out.
        if (corners <= kMaxCount &&
            triangles <= (available - 4 - normalBytes) / (sizeof(Plane) + 6 * sizeof(uint16_t))) {
            if (!SizeTable(mNormals, vertexCount))
                return reader.Fail();
            // Normals are copied before the other tables are sized. On the failure below, the
            // stream moves past the normals and the count, which are the bytes the field-by-field
            // path would read before failing at the same sizing.
            CopyFields(reinterpret_cast<float*>(mNormals.Items()), bytes, uint64_t{vertexCount} * 3);
            if (!SizePlanes(mPlanes, triangles) || !SizeTable(mModelIndices, corners) ||
                !SizeTable(mPartIndices, corners)) {
                reader.Consume(normalBytes + 4);
                return reader.Fail();
            }
            const unsigned char* table = bytes + normalBytes + 4;
            CopyFields(reinterpret_cast<float*>(mPlanes.Items()), table, uint64_t{triangles} * 4);
            table += uint64_t{triangles} * sizeof(Plane);
            CopyFields(mModelIndices.Items(), table, corners);
            table += corners * sizeof(uint16_t);
            CopyFields(mPartIndices.Items(), table, corners);
            table += corners * sizeof(uint16_t);
            mTriangleCount = triangles;
            // table − bytes is normalBytes + 4 plus each triangle's plane and six indices.
            return reader.Consume(static_cast<uint64_t>(table - bytes));
        }
    }
    // Fallback when the bytes are not in memory or do not hold every table.
    if (!SizeTable(mNormals, vertexCount))
        return reader.Fail();
    if (!reader.ReadArray(reinterpret_cast<float*>(mNormals.Items()), uint64_t{vertexCount} * 3))
        return false;

    uint32_t triangleCount = 0;
    // Each triangle stores a plane and six indices (28 bytes); each corner two u16 indices.
    if (!reader.Read(triangleCount) ||
        !CheckBodyCount(reader, triangleCount, sizeof(Plane) + 6 * sizeof(uint16_t)))
        return false;
    const uint64_t corners = uint64_t{triangleCount} * 3;
    if (!CheckBodyCount(reader, corners, 2 * sizeof(uint16_t)))
        return false;
    if (!SizePlanes(mPlanes, triangleCount) || !SizeTable(mModelIndices, corners) ||
        !SizeTable(mPartIndices, corners))
        return reader.Fail();
    if (!reader.ReadArray(reinterpret_cast<float*>(mPlanes.Items()), uint64_t{triangleCount} * 4) ||
        !reader.ReadArray(mModelIndices.Items(), corners) || !reader.ReadArray(mPartIndices.Items(), corners))
        return false;
    mTriangleCount = triangleCount;
    return true;
}

bool ModelMesh::Write(std::ostream& out) {
    const uint64_t corners = uint64_t{mTriangleCount} * 3;
    // Counts are checked against the tables before any byte is written, so a mesh whose counts
    // outrun its arrays writes nothing: 5 triangles need 5 planes and 15 entries in each index
    // list.
    if (mPartVertexCount > static_cast<uint32_t>(mNormals.Count()) ||
        mTriangleCount > static_cast<uint32_t>(mPlanes.Count()) ||
        corners > static_cast<uint64_t>(mModelIndices.Count()) ||
        corners > static_cast<uint64_t>(mPartIndices.Count()))
        return false;
    if (!ColouredMesh::Write(out) || !WriteColourLayers(out, mPartVertexCount))
        return false;
    ByteWriter writer(out);
    writer.WriteArray<float>(reinterpret_cast<const float*>(mNormals.Items()),
                             std::size_t{mPartVertexCount} * 3);
    writer.Write<uint32_t>(mTriangleCount);
    writer.WriteArray<float>(reinterpret_cast<const float*>(mPlanes.Items()),
                             std::size_t{mTriangleCount} * 4);
    writer.WriteArray<uint16_t>(mModelIndices.Items(), static_cast<std::size_t>(corners));
    writer.WriteArray<uint16_t>(mPartIndices.Items(), static_cast<std::size_t>(corners));
    // The writer's state is checked once, after the last field.
    return writer.Ok();
}

void ModelMesh::DrawImmediate(Camera& camera) {
    camera.ApplyClipPlanes();
    if (gRenderer == nullptr)
        return;
    gRenderer->DrawModel(MakeView(), mBatch, mWorldSphere, 1);
    gRenderer->BeginPrimitives();
}

void ModelMesh::CopyFrom(const ModelMesh& other) {
    if (this == &other)
        return;
    ColouredMesh::CopyFrom(other);
    mHasNormals = other.mHasNormals;
    mHasPlanes = other.mHasPlanes;
    mPartVertexCount = other.mPartVertexCount;
    mNormals = other.mNormals;
    mTriangleCount = other.mTriangleCount;
    mPlanes = other.mPlanes;
    mModelIndices = other.mModelIndices;
    mPartIndices = other.mPartIndices;
}

Surface* ModelMesh::GetScrollTexture() const {
    Surface* texture = nullptr;
    uint32_t parameters[3] = {};
    // Only the texture is wanted; the three parameters GetTextureAttribute fills are dropped.
    return GetTextureAttribute(texture, parameters) ? texture : nullptr;
}

float* ModelMesh::GetTexCoordPairs(uint32_t& pairCount) {
    pairCount = 0;
    if (mHasTexCoords == 0 || mTexCoords.Count() <= 0)
        return nullptr;
    const uint64_t wanted = uint64_t{mPartVertexCount} * mLayerCount;
    // With 10 part vertices and 2 layers, 20 pairs are wanted; an array of 15 gives 15.
    pairCount = static_cast<uint32_t>(std::min<uint64_t>(wanted, static_cast<uint64_t>(mTexCoords.Count())));
    return reinterpret_cast<float*>(mTexCoords.Items());
}

void ModelMesh::SetTexCoordChange(int32_t stamp) {
    // A negative stamp wraps to a large unsigned version: −1 becomes 4294967295.
    mVertexDataVersion = static_cast<uint32_t>(stamp);
}

ModelPartView ModelMesh::MakeView() const {
    ModelPartView view;
    view.mColourVersion = mColourVersion;
    view.mVertexDataVersion = mVertexDataVersion;
    // The renderer reaches these arrays through the part indices, which are below the part
    // vertex count; arrays that do not reach that far are not handed on.
    const uint64_t vertices = mPartVertexCount;
    const bool coloursReach = static_cast<uint64_t>(mColours.Count()) >= vertices;
    // With 8 part vertices and 2 layers, the coordinates need 16 entries; with only 12, the
    // renderer gets null.
    const bool texCoordsReach = static_cast<uint64_t>(mTexCoords.Count()) >= vertices * mLayerCount;
    const bool normalsReach = static_cast<uint64_t>(mNormals.Count()) >= vertices;
    view.mColours = mHasColours != 0 && coloursReach ? mColours.Items() : nullptr;
    view.mTexCoords =
        mHasTexCoords != 0 && texCoordsReach ? reinterpret_cast<const float*>(mTexCoords.Items()) : nullptr;
    view.mLayerCount = mLayerCount;
    view.mVertexCount = mPartVertexCount;
    view.mTriangleCount = mTriangleCount;
    // Planes are handed on only when there is one for each triangle.
    view.mPlanes = mHasPlanes != 0 && mPlanes.Count() >= static_cast<int32_t>(mTriangleCount)
                       ? mPlanes.Items()
                       : nullptr;
    view.mNormals = mHasNormals != 0 && normalsReach ? mNormals.Items() : nullptr;
    return view;
}
