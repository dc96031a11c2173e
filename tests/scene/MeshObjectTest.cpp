/*
 * Tests how MeshObject turns its lines into draw pairs. A mesh filled by hand through FillOutline
 * and a mesh read back from its written body must pass the same ExpectOutline checks: the pairs,
 * the render vertices and the transformed records they point to. Other tests cover resizing with
 * SetVertexCount, meshes with no lines, meshes built with RenderBatchContainer::WithoutRecords,
 * refused line indices, Clone, and ReadWithoutDrawLists compared against a full Read. Draw pairs
 * are only inspected after BuildDrawLists or a Read that succeeded.
 */
#include "engine/scene/MeshObject.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A 4 by 3 rectangle in the y = 0 plane. kOutline holds two indices per line, joining corners 0-1,
// 1-2, 2-3 and 3-0, so the four lines close the loop.
const float kCorners[4][3] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 3}, {0, 0, 3}};
const uint16_t kOutline[8] = {0, 1, 1, 2, 2, 3, 3, 0};

// Sets the fields directly rather than reading a body. It neither builds draw lists nor computes
// bounds, so callers must call BuildDrawLists, and also ComputeBounds where the sphere is compared
// or written.
void FillOutline(MeshObject& mesh) {
    mesh.SetVertexCount(4);
    for (uint32_t i = 0; i < 4; ++i)
        mesh.SetVertex(i, kCorners[i][0], kCorners[i][1], kCorners[i][2]);
    // The line count and the index table are set separately and must agree: 4 lines need 8
    // indices.
    mesh.mLineCount = 4;
    mesh.mLineIndices.SetSize(8);
    for (int i = 0; i < 8; ++i)
        mesh.mLineIndices[i] = kOutline[i];
}

// Each draw pair as the two end positions reached through its render vertices.
std::vector<std::pair<Vector3, Vector3>> PairEnds(const MeshObject& mesh) {
    std::vector<std::pair<Vector3, Vector3>> out;
    for (uint32_t i = 0; i < mesh.mDrawPairCount; ++i) {
        const RenderVertexPair& p = mesh.mDrawPairs[static_cast<int32_t>(i)];
        // Reads through both pointer levels, pair to render vertex to transformed record, so the
        // check covers mFirst, mSecond and mTransformed together.
        out.emplace_back(p.mFirst->mTransformed->mPosition, p.mSecond->mTransformed->mPosition);
    }
    return out;
}

void ExpectOutline(const MeshObject& mesh) {
    // These are ASSERTs so that a short pair list stops the check before ends is indexed past its
    // size.
    ASSERT_EQ(mesh.mDrawPairCount, 4u);
    ASSERT_EQ(mesh.mBatch.mVertexCount, 4u);
    const auto ends = PairEnds(mesh);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Expected ends of line i. For i = 3, kOutline[6] = 3 and kOutline[7] = 0, so the pair
        // runs from (0,0,3) to (0,0,0).
        const float* a = kCorners[kOutline[2 * i]];
        const float* b = kCorners[kOutline[2 * i + 1]];
        EXPECT_TRUE(ends[static_cast<size_t>(i)].first.ApproxEqual(Vector3(a[0], a[1], a[2])));
        EXPECT_TRUE(ends[static_cast<size_t>(i)].second.ApproxEqual(Vector3(b[0], b[1], b[2])));
        // The pair points into this mesh's own render vertices.
        const RenderVertex* first = mesh.mDrawPairs[i].mFirst;
        // Checks pointer identity, not just equal values: a line end must use the render vertex at
        // the same index as its mesh vertex, and that vertex's record must be this mesh's own
        // mTransformed entry.
        EXPECT_EQ(first, &mesh.mBatch.mVertices[kOutline[2 * i]]);
        EXPECT_EQ(first->mTransformed, &mesh.mTransformed[kOutline[2 * i]]);
    }
    // A successful build leaves mBuilt at exactly 1.
    EXPECT_EQ(mesh.mBuilt, 1);
}

} // namespace

TEST(MeshObject, FillingByHandGivesTheDrawListsOfReadingTheSameBody) {
    MeshObject byHand;
    FillOutline(byHand);
    byHand.ComputeBounds();
    ASSERT_TRUE(byHand.BuildDrawLists());
    ExpectOutline(byHand);

    // The stream is opened for both input and output, so it can be written and then read from its
    // start.
    std::stringstream body(std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(byHand.Write(body));
    MeshObject read;
    ASSERT_TRUE(read.Read(body));
    ExpectOutline(read);
    // The sphere travels in the body, so the read mesh must match the one ComputeBounds gave
    // byHand without computing it again.
    EXPECT_TRUE(read.mLocalSphere == byHand.mLocalSphere);
}

TEST(MeshObject, SetVertexCountKeepsLeadingPositionsColoursAndLayers) {
    MeshObject mesh;
    // The layer count is set before resizing, so mTexCoords is sized vertices times layers: 3 × 2
    // = 6 below.
    mesh.mLayerCount = 2;
    mesh.SetVertexCount(2);
    mesh.SetVertex(1, 5, 6, 7);
    mesh.SetColour(1, Colour(0.5f, 0.5f, 0.5f, 1.0f));
    mesh.SetVertexCount(3);
    EXPECT_EQ(mesh.mVertexCount, 3u);
    EXPECT_EQ(mesh.mPositions.Count(), 3);
    EXPECT_EQ(mesh.mColours.Count(), 3);
    EXPECT_EQ(mesh.mTexCoords.Count(), 6);
    EXPECT_TRUE(mesh.mPositions[1].ApproxEqual(Vector3(5, 6, 7)));
    EXPECT_EQ(mesh.mColours[1].r, 0.5f);
    // Past the vertex count nothing is written.
    mesh.SetVertex(3, 1, 1, 1);
    mesh.SetColour(3, Colour::Red);
    EXPECT_EQ(mesh.mPositions.Count(), 3);
}

TEST(MeshObject, AMeshWithoutLinesHasNoDrawPairs) {
    MeshObject mesh;
    mesh.SetVertexCount(2);
    ASSERT_TRUE(mesh.BuildDrawLists());
    EXPECT_EQ(mesh.mDrawPairCount, 0u);
    EXPECT_EQ(mesh.MakeView().mLineCount, 0u);
}

// A mesh whose draw record starts without a render vertex (as the plan map's line meshes do)
// gets its render vertices from its draw lists alone, whether it is filled or read; an empty body
// leaves its tables without storage, and it still builds, draws nothing and writes what it read.
TEST(MeshObject, AMeshStartedWithoutRenderVerticesBuildsReadsAndWritesAsAnyOther) {
    MeshObject byHand;
    FillOutline(byHand);
    ASSERT_TRUE(byHand.BuildDrawLists());
    std::stringstream outline(std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(byHand.Write(outline));
    std::stringstream empty(std::ios::in | std::ios::out | std::ios::binary);
    // A default mesh's body. It is kept so the empty WithoutRecords mesh can be shown to write
    // back the same bytes after reading it.
    ASSERT_TRUE(MeshObject().Write(empty));

    // Starts with no render vertices, so BuildDrawLists alone must supply them.
    MeshObject filled(RenderBatchContainer::WithoutRecords{});
    EXPECT_EQ(filled.mBatch.mVertices.Count(), 0);
    FillOutline(filled);
    ASSERT_TRUE(filled.BuildDrawLists());
    ExpectOutline(filled);

    MeshObject read(RenderBatchContainer::WithoutRecords{});
    ASSERT_TRUE(read.Read(outline));
    ExpectOutline(read);

    MeshObject nothing(RenderBatchContainer::WithoutRecords{});
    // str() returns the whole buffer whatever the read position, so the copy taken here is the
    // full empty body.
    const std::string emptyBytes = empty.str();
    ASSERT_TRUE(nothing.Read(empty));
    // Even with no vertices and no lines, the read marks the mesh built.
    EXPECT_EQ(nothing.mBuilt, 1);
    EXPECT_EQ(nothing.mBatch.mVertexCount, 0u);
    EXPECT_EQ(nothing.MakeView().mLineCount, 0u);
    std::stringstream again(std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(nothing.Write(again));
    EXPECT_EQ(again.str(), emptyBytes);
}

TEST(MeshObject, DrawListsRefuseALineThatNamesNoVertex) {
    MeshObject mesh;
    FillOutline(mesh);
    // Index 4 is one past the last corner; it replaces the second end of the last line.
    mesh.mLineIndices[7] = 4;
    EXPECT_FALSE(mesh.BuildDrawLists());
    // A refused build leaves no partial pairs and leaves mBuilt at 0.
    EXPECT_EQ(mesh.mDrawPairCount, 0u);
    EXPECT_EQ(mesh.mBuilt, 0);
}

TEST(MeshObject, CloneHasItsOwnDrawListsAndFreshVersions) {
    auto original = std::make_unique<MeshObject>();
    FillOutline(*original);
    original->SetName("outline");
    // Non-default values show which fields a clone keeps: mPlacementMode carries over, while
    // mColourVersion starts again at 1.
    original->mColourVersion = 5;
    original->mPlacementMode = 1;
    ASSERT_TRUE(original->BuildDrawLists());
    std::unique_ptr<MeshObject> clone = original->Clone();
    // The original is destroyed first, so any pointer the clone kept into it would fail
    // ExpectOutline's identity checks.
    original.reset();
    ExpectOutline(*clone);
    EXPECT_EQ(clone->GetName(), "outline");
    EXPECT_EQ(clone->mPlacementMode, 1);
    EXPECT_EQ(clone->mColourVersion, 1u);
}

// A mesh read without its draw lists accepts and refuses the bodies a full read does, holds the
// same lines, positions and sphere, and builds the lists of the full read when asked.
TEST(MeshObject, ReadingWithoutDrawListsKeepsTheFullReadsChecksAndLeavesTheListsForLater) {
    // badIndexAt is the slot of mLineIndices set to 4, one past the last vertex, or -1 to leave
    // the lines intact. When lines is false the mesh stays empty.
    struct Case {
        const char* what;
        int badIndexAt;
        bool lines;
    };
    const Case cases[] = {
        {"outline", -1, true},
        {"a line naming no vertex", 7, true},
        {"a first line naming no vertex", 0, true},
        {"no lines", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshObject source;
        if (c.lines)
            FillOutline(source);
        if (c.badIndexAt >= 0)
            source.mLineIndices[c.badIndexAt] = 4;
        // Write does not check line indices, so a body holding a bad index is still produced for
        // both readers to try.
        source.ComputeBounds();
        std::stringstream body(std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(source.Write(body));
        const std::string bytes = body.str();

        MeshObject full(RenderBatchContainer::WithoutRecords{});
        std::istringstream fullIn(bytes, std::ios::binary);
        const bool fullRead = full.Read(fullIn);
        // The full read fails exactly when an index is bad.
        EXPECT_EQ(fullRead, c.badIndexAt < 0);

        MeshObject later(RenderBatchContainer::WithoutRecords{});
        std::istringstream laterIn(bytes, std::ios::binary);
        EXPECT_EQ(later.ReadWithoutDrawLists(laterIn), fullRead);
        // Both readers stop at the same stream offset, on failure as well as on success.
        EXPECT_EQ(laterIn.tellg(), fullIn.tellg());
        // This reader leaves the lists unbuilt and creates no render vertices, even when the body
        // is good.
        EXPECT_EQ(later.mBuilt, 0);
        EXPECT_EQ(later.mDrawPairCount, 0u);
        EXPECT_EQ(later.mBatch.mVertices.Count(), 0);
        if (!fullRead)
            continue;
        EXPECT_EQ(later.mLineCount, full.mLineCount);
        ASSERT_EQ(later.mPositions.Count(), full.mPositions.Count());
        for (int32_t i = 0; i < full.mPositions.Count(); ++i) {
            EXPECT_EQ(later.mPositions[i].x, full.mPositions[i].x);
            EXPECT_EQ(later.mPositions[i].y, full.mPositions[i].y);
            EXPECT_EQ(later.mPositions[i].z, full.mPositions[i].z);
        }
        EXPECT_TRUE(later.mLocalSphere == full.mLocalSphere);
        ASSERT_TRUE(later.BuildDrawLists());
        if (c.lines)
            ExpectOutline(later);
        std::stringstream again(std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(later.Write(again));
        // After the later build, the mesh writes back byte for byte what it read.
        EXPECT_EQ(again.str(), bytes);
    }
}
