/*
 * Tests TriangleMesh's binary Write and Read, how Read handles broken input, and Clone. FillQuad
 * builds a quad of four vertices and two triangles, and QuadTail builds by hand the bytes that the
 * mesh itself writes after its placed part. Round trips must reproduce the written bytes exactly
 * and relink each triangle corner to its vertex. Streams with an out-of-range index, a cut
 * anywhere in the mesh's own part, or a count overwritten with 0xFFFFFFFF must make Read fail and
 * leave the mesh empty.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "direct3d/TriangleMesh.h"
#include "tests/support/ByteBuilder.h"

namespace {

// The corners have different x, y and z values, so a vertex read into the wrong slot shows up in
// the position checks.
const float kCorners[4][3] = {
    {0.1f, 0.2f, 0.0f}, {0.9f, 0.2f, 0.5f}, {0.1f, 0.8f, 0.25f}, {0.9f, 0.8f, 1.0f}};
// Two triangles that share the edge from vertex 1 to vertex 2.
const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};

void FillQuad(TriangleMesh& mesh) {
    // An ASSERT inside a void helper only returns from the helper, so the calling test carries on
    // even after a failure here.
    ASSERT_TRUE(mesh.SetVertexCount(4));
    for (int i = 0; i < 4; ++i)
        mesh.mPositions[i] = Vector3(kCorners[i][0], kCorners[i][1], kCorners[i][2]);
    mesh.mTriangleCount = 2;
    mesh.mIndices.SetSize(6);
    for (int i = 0; i < 6; ++i)
        mesh.mIndices[i] = kIndices[i];
    // Bounds are updated after the positions are set and before Rebuild, which links the triangle
    // records to the vertices.
    mesh.UpdateBounds();
    ASSERT_TRUE(mesh.Rebuild());
}

std::string Bytes(TriangleMesh& mesh) {
    std::ostringstream out(std::ios::binary);
    // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(mesh.Write(out));
    return out.str();
}

// The mesh's own part of the body, built by hand.
std::string QuadTail() {
    // The layout is a u32 vertex count, three f32 per vertex, a u32 triangle count and a u16 per
    // index: for the quad that is 4 + 48 + 4 + 12 = 68 bytes.
    qvtest::ByteBuilder tail;
    tail.U32(4);
    for (const auto& corner : kCorners)
        tail.F32s({corner[0], corner[1], corner[2]});
    tail.U32(2);
    for (uint16_t index : kIndices)
        tail.U16(index);
    return tail.Str();
}

bool ReadFrom(TriangleMesh& mesh, const std::string& bytes) {
    std::istringstream in(bytes, std::ios::binary);
    return mesh.Read(in);
}

void ExpectEmpty(const TriangleMesh& mesh) {
    EXPECT_EQ(mesh.mTriangleCount, 0u);
    EXPECT_EQ(mesh.mVertexCount, 0u);
    EXPECT_EQ(mesh.mTriangles.Count(), 0);
    // The view made from the mesh must agree with the mesh's own counts.
    EXPECT_EQ(mesh.MakeView().mTriangleCount, 0u);
}

TEST(TriangleMesh, FourVerticesAndTwoTrianglesRoundTripByteForByte) {
    TriangleMesh original;
    FillQuad(original);
    const std::string written = Bytes(original);
    const std::string tail = QuadTail();
    ASSERT_GT(written.size(), tail.size());
    // Only the suffix is compared, because the placed part ahead of it is not built by hand here.
    EXPECT_EQ(written.substr(written.size() - tail.size()), tail);

    TriangleMesh read;
    ASSERT_TRUE(ReadFrom(read, written));
    EXPECT_EQ(Bytes(read), written);
    // Six indices, two triangle records whose corners follow them, each linked to its position.
    ASSERT_EQ(read.mTriangleCount, 2u);
    ASSERT_EQ(read.mTriangles.Count(), 2);
    for (int k = 0; k < 6; ++k) {
        // k / 3 picks the triangle and k % 3 the corner. For example, k = 4 is triangle 1, corner
        // 1, and should point to vertex kIndices[4] = 1.
        const RenderVertex* corner = read.mTriangles[k / 3].mCorners[k % 3];
        EXPECT_EQ(corner, &read.mBatch.mVertices[kIndices[k]]);
        EXPECT_EQ(corner->mTransformed, &read.mTransformed[kIndices[k]]);
        EXPECT_EQ(corner->mTransformed->mPosition.x, kCorners[kIndices[k]][0]);
    }
}

TEST(TriangleMesh, AnEmptyMeshWritesEightBytesAfterItsPlacedPart) {
    TriangleMesh empty;
    TriangleMesh quad;
    FillQuad(quad);
    const std::string emptyBytes = Bytes(empty);
    // An empty mesh writes its vertex count and its triangle count as two zero u32 values.
    EXPECT_EQ(emptyBytes.substr(emptyBytes.size() - 8), std::string(8, '\0'));
    TriangleMesh read;
    ASSERT_TRUE(ReadFrom(read, emptyBytes));
    EXPECT_EQ(Bytes(read), emptyBytes);
    ExpectEmpty(read);
}

TEST(TriangleMesh, AnIndexAtOrPastTheVertexCountIsRefusedAndLeavesTheMeshEmpty) {
    TriangleMesh quad;
    FillQuad(quad);
    const std::string good = Bytes(quad);
    // 4 is the first index past the four vertices, and 0xFFFF is the largest value a u16 can hold.
    for (uint16_t bad : {uint16_t{4}, uint16_t{5}, uint16_t{0xFFFF}}) {
        SCOPED_TRACE(bad);
        std::string bytes = good;
        // The last index of the body.
        bytes[bytes.size() - 2] = static_cast<char>(bad & 0xFF);
        // The index is stored little-endian: low byte first, then the high byte.
        bytes[bytes.size() - 1] = static_cast<char>(bad >> 8);
        TriangleMesh mesh;
        // The mesh is filled before the read, so the test also shows that a refused read clears
        // what the mesh held.
        FillQuad(mesh);
        EXPECT_FALSE(ReadFrom(mesh, bytes));
        ExpectEmpty(mesh);
    }
    // The unchanged bytes must still read, so the failures above come from the altered index
    // alone.
    TriangleMesh control;
    EXPECT_TRUE(ReadFrom(control, good));
}

TEST(TriangleMesh, AStreamEndingEarlyIsRefusedWhereverItEnds) {
    TriangleMesh quad;
    FillQuad(quad);
    const std::string good = Bytes(quad);
    const std::size_t ownPart = QuadTail().size();
    // Every prefix from the start of the mesh's own part up to one byte short of the full stream
    // must be refused.
    for (std::size_t cut = good.size() - ownPart; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        TriangleMesh mesh;
        EXPECT_FALSE(ReadFrom(mesh, good.substr(0, cut)));
        ExpectEmpty(mesh);
    }
}

TEST(TriangleMesh, LyingCountsAreRefusedBeforeAnythingIsAllocated) {
    TriangleMesh quad;
    FillQuad(quad);
    const std::string good = Bytes(quad);
    // own is the offset at which the mesh's own part begins, which is where the vertex count sits.
    const std::size_t own = good.size() - QuadTail().size();
    struct Case {
        const char* name;
        std::size_t offset;
    };
    // The vertex count, and the triangle count behind the four positions.
    const Case cases[] = {{"vertex count", own}, {"triangle count", own + 4 + 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        // Each count becomes 0xFFFFFFFF, which is far more records than the stream holds.
        for (std::size_t i = 0; i < 4; ++i)
            bytes[c.offset + i] = static_cast<char>(0xFF);
        TriangleMesh mesh;
        EXPECT_FALSE(ReadFrom(mesh, bytes));
        ExpectEmpty(mesh);
    }
}

TEST(TriangleMesh, ACloneHasItsOwnIndexList) {
    TriangleMesh original;
    FillQuad(original);
    std::unique_ptr<TriangleMesh> clone = original.Clone();
    ASSERT_EQ(clone->mTriangleCount, 2u);
    // Changing an index in the clone must not reach the original's index list.
    clone->mIndices[0] = 3;
    EXPECT_EQ(original.mIndices[0], 0);
    // The clone's triangle corners point into the clone's own vertex batch, not into the
    // original's.
    EXPECT_EQ(clone->mTriangles[0].mCorners[0], &clone->mBatch.mVertices[0]);
    EXPECT_NE(clone->mTriangles[0].mCorners[0], original.mTriangles[0].mCorners[0]);
}

} // namespace
