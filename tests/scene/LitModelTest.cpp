/*
 * Checks LitModel's per-part render batches, its state-change flags, cloning, and its colour and
 * vertex-data versions. Each test fills a model with vertex records spread along x and adds parts
 * built by MakePart. Only then does it call the method under test, so BuildPartVertexLists and
 * ComputePartStateChanges always see records and parts already in place.
 */
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelMesh.h"
#include "renderer/RenderAttribute.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <vector>

namespace {

// A part whose triangles name the given model indices and part indices, corner by corner.
std::unique_ptr<ModelMesh> MakePart(std::initializer_list<uint16_t> modelIndices,
                                    std::initializer_list<uint16_t> partIndices, uint32_t partVertices) {
    // Part vertex i gets a red channel of 0.1 times i and an upward normal. Three model indices
    // make one triangle, so {4,2,5,4,5,0} gives two triangles and two plane slots.
    auto part = std::make_unique<ModelMesh>();
    part->mPartVertexCount = partVertices;
    part->mVertexCount = partVertices;
    part->mColours.SetSize(static_cast<int32_t>(partVertices));
    part->mNormals.SetSize(static_cast<int32_t>(partVertices));
    for (uint32_t i = 0; i < partVertices; ++i) {
        part->mColours[static_cast<int32_t>(i)] = Colour(0.1f * static_cast<float>(i), 0.0f, 0.0f, 1.0f);
        part->mNormals[static_cast<int32_t>(i)] = Vector3(0, 1, 0);
    }
    part->mTriangleCount = static_cast<uint32_t>(modelIndices.size() / 3);
    part->mPlanes.SetSize(static_cast<int32_t>(part->mTriangleCount));
    for (uint16_t m : modelIndices)
        part->mModelIndices.Append(m);
    for (uint16_t p : partIndices)
        part->mPartIndices.Append(p);
    return part;
}

void AddRecords(LitModel& model, int count) {
    // Record i sits at x equal to i, so each record is distinct and a batch vertex can be tied to
    // its record by address.
    model.mVertexRecords.SetSize(count);
    for (int i = 0; i < count; ++i)
        model.mVertexRecords[i].mPosition = Vector3(static_cast<float>(i), 0, 0);
}

std::string Body(LitModel& model) {
    // Returns the model's written bytes so two models can be compared byte for byte; a failed
    // Write is flagged, but whatever was written is still returned.
    std::ostringstream out(std::ios::binary);
    EXPECT_TRUE(model.Write(out));
    return out.str();
}

} // namespace

// Render vertices are made in the order model indices first appear: 4, 2, 5, 0. Model 4 is reached
// at corner 0 through part vertex 1 and at corner 3 through part vertex 3, and the later one is
// kept as source 3.
TEST(LitModel, PartRenderVerticesFollowFirstAppearanceAndTheLastCornerStands) {
    LitModel model;
    AddRecords(model, 6);
    // Model index 4 is named twice, through part vertices 1 and then 3: one render vertex that
    // carries part vertex 3.
    model.AddPart(MakePart({4, 2, 5, 4, 5, 0}, {1, 0, 2, 3, 2, 0}, 4));
    ASSERT_TRUE(model.BuildPartVertexLists());
    const RenderBatchContainer& batch = model.GetPart(0)->mBatch;
    ASSERT_EQ(batch.mVertexCount, 4u);
    const uint16_t expectedRecord[4] = {4, 2, 5, 0};
    const uint16_t expectedSource[4] = {3, 0, 2, 0};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(batch.mVertices[r].mTransformed, &model.mVertexRecords[expectedRecord[r]]);
        EXPECT_EQ(batch.mVertices[r].mSourceIndex, expectedSource[r]);
    }
    // Each corner points at the render vertex made for its model index, so corners 3 and 4 reuse
    // vertices 0 and 2 rather than adding new ones.
    const int expectedCorner[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(batch.mFaceVertices[k], &batch.mVertices[expectedCorner[k]]) << "corner " << k;
    EXPECT_EQ(model.mBuilt, 1);
}

TEST(LitModel, VertexListsRefuseCornersThatNameNoRecordOrPartVertex) {
    for (bool badModelIndex : {true, false}) {
        SCOPED_TRACE(badModelIndex ? "model index" : "part index");
        LitModel model;
        AddRecords(model, 3);
        // With three records and three part vertices, index 3 is out of range in whichever list
        // holds it.
        if (badModelIndex)
            model.AddPart(MakePart({0, 1, 3}, {0, 1, 2}, 3));
        else
            model.AddPart(MakePart({0, 1, 2}, {0, 1, 3}, 3));
        EXPECT_FALSE(model.BuildPartVertexLists());
        // A failed build leaves mBuilt at 0, while a successful one sets it to 1.
        EXPECT_EQ(model.mBuilt, 0);
    }
}

TEST(LitModel, StateChangeFlagsCompareAttributeObjectsInAnyOrder) {
    AttributeRef z(new ZBufferAttribute);
    AttributeRef dither(new DitherAttribute);
    AttributeRef otherZ(new ZBufferAttribute);
    LitModel model;
    AddRecords(model, 3);
    for (int i = 0; i < 4; ++i)
        model.AddPart(MakePart({0, 1, 2}, {0, 1, 2}, 3));
    model.GetPart(0)->AddAttribute(z.Get());
    model.GetPart(0)->AddAttribute(dither.Get());
    model.GetPart(1)->AddAttribute(dither.Get());
    model.GetPart(1)->AddAttribute(z.Get());
    // Equal values, another object: a change.
    model.GetPart(2)->AddAttribute(dither.Get());
    model.GetPart(2)->AddAttribute(otherZ.Get());
    model.GetPart(3)->AddAttribute(dither.Get());
    // Part 0's flag is cleared first, so the expected 1 shows that the call itself sets it.
    model.mStateChanges[0] = 0;
    model.ComputePartStateChanges();
    // Part 1 holds the same two objects as part 0 in swapped order, so it flags no change. Part 2
    // has an equal ZBufferAttribute but a different object, and part 3 has no ZBufferAttribute at
    // all, so both flag a change.
    const uint8_t expected[4] = {1, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(model.mStateChanges[i], expected[i]) << "part " << i;
}

TEST(LitModel, CloneHasNewPartsWithEqualContents) {
    auto model = std::make_unique<LitModel>();
    AddRecords(*model, 3);
    model->SetName("crate");
    model->AddPart(MakePart({0, 1, 2}, {0, 1, 2}, 3));
    model->AddPart(MakePart({2, 1, 0}, {2, 1, 0}, 3));
    model->GetPart(1)->AddAttribute(new DitherAttribute);
    model->ComputePartStateChanges();
    ASSERT_TRUE(model->BuildPartVertexLists());

    std::unique_ptr<LitModel> clone = model->Clone();
    ASSERT_EQ(clone->GetPartCount(), 2u);
    // The parts are new objects, yet writing either model gives the same bytes, and the clone's
    // batch vertices point into the clone's own records.
    EXPECT_NE(clone->GetPart(0), model->GetPart(0));
    EXPECT_EQ(Body(*clone), Body(*model));
    EXPECT_EQ(clone->GetPart(0)->mBatch.mVertices[0].mTransformed, &clone->mVertexRecords[0]);
    EXPECT_EQ(clone->mBuilt, 1);

    const std::string before = Body(*model);
    // Destroying the clone must leave the original's written bytes unchanged.
    clone.reset();
    EXPECT_EQ(Body(*model), before);
}

TEST(LitModel, ColourChangesReachEveryPart) {
    LitModel model;
    AddRecords(model, 3);
    model.AddPart(MakePart({0, 1, 2}, {0, 1, 2}, 3));
    model.AddPart(MakePart({0, 1, 2}, {0, 1, 2}, 3));
    // One call moves every part's mColourVersion and the model's own to 2 and sets every part
    // colour's red channel to 0.
    model.SetAllColours(Colour(0.0f, 0.0f, 0.0f, 1.0f));
    for (uint32_t p = 0; p < 2; ++p) {
        const ModelMesh& part = *model.GetPart(p);
        EXPECT_EQ(part.mColourVersion, 2u);
        for (const Colour& c : part.mColours)
            EXPECT_EQ(c.r, 0.0f);
    }
    EXPECT_EQ(model.mColourVersion, 2u);
    // VertexDataChanged likewise brings both the model's and the parts' mVertexDataVersion to 2.
    model.VertexDataChanged();
    EXPECT_EQ(model.GetPart(1)->mVertexDataVersion, 2u);
    EXPECT_EQ(model.mVertexDataVersion, 2u);
}
