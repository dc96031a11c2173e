#include "engine/scene/LitModel.h"
#include "engine/scene/ModelMesh.h"
#include "renderer/RenderAttribute.h"
#include "renderer/ScrollingSurfaceList.h"
#include "tests/scene/SceneRecorder.h"
#include "tests/support/render/FakeSurface.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A part of two vertices and two layers whose pair k is (k, 10 k), textured with the surface.
std::unique_ptr<ModelMesh> MakeTexturedPart(Surface* texture) {
    auto part = std::make_unique<ModelMesh>();
    part->mPartVertexCount = 2;
    part->mVertexCount = 2;
    part->mLayerCount = 2;
    part->mTexCoords.SetSize(4);
    for (int32_t k = 0; k < 4; ++k)
        part->mTexCoords[k] = TexCoord{float(k), 10.0f * float(k)};
    if (texture != nullptr)
        part->AddAttribute(new TextureAttribute(texture, 0, 0, 0));
    return part;
}

TEST(ScrollingModel, PartsOfALitModelWithAScrollingTextureSlideWhenTheRendererUpdates) {
    scenetest::RecordingRenderer renderer;
    renderer.Start();
    FakeSurface water;
    FakeSurface stone;
    ScrollingSurface* entry = renderer.AddScrollingSurface(&water, 0);
    ASSERT_NE(entry, nullptr);
    entry->mUSpeed = 0.5f;
    entry->mVSpeed = -2.0f;

    LitModel model;
    model.AddPart(MakeTexturedPart(&water));
    model.AddPart(MakeTexturedPart(&stone));
    model.AddPart(MakeTexturedPart(nullptr));
    const uint32_t stoneVersion = model.GetPart(1)->mVertexDataVersion;
    renderer.AddScrollingModel(model);
    ASSERT_EQ(entry->mParts.Count(), 1);

    // Two updates of 0.25 s and 0.5 s: u moves 0.5 × 0.75, v moves -2 × 0.75, in both layers.
    renderer.UpdateScrollingSurfaces(0.25f);
    renderer.UpdateScrollingSurfaces(0.5f);
    const ModelMesh& moved = *model.GetPart(0);
    for (int32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(moved.mTexCoords[k].u, float(k) + 0.375f);
        EXPECT_FLOAT_EQ(moved.mTexCoords[k].v, 10.0f * float(k) - 1.5f);
        EXPECT_EQ(model.GetPart(1)->mTexCoords[k].u, float(k));
        EXPECT_EQ(model.GetPart(2)->mTexCoords[k].v, 10.0f * float(k));
    }
    // The stamp starts at -5, so the second update leaves -3 as the version the draw compares.
    EXPECT_EQ(moved.mVertexDataVersion, static_cast<uint32_t>(-3));
    EXPECT_EQ(model.GetPart(1)->mVertexDataVersion, stoneVersion);
}

TEST(ScrollingModel, APartWithCoordinatesShorterThanItsCountsIsShiftedOnlyWithinThem) {
    FakeSurface water;
    ScrollingSurfaceList list;
    ScrollingSurface* entry = list.Add(&water, 0);
    entry->mUSpeed = 1.0f;
    LitModel model;
    model.AddPart(MakeTexturedPart(&water));
    // The counts claim more pairs than the array holds.
    model.GetPart(0)->mPartVertexCount = 100;
    list.AddModel(model);
    list.Update(1.0f);
    uint32_t pairs = 0;
    EXPECT_NE(model.GetPart(0)->GetTexCoordPairs(pairs), nullptr);
    EXPECT_EQ(pairs, 4u);
    EXPECT_FLOAT_EQ(model.GetPart(0)->mTexCoords[3].u, 4.0f);
}

} // namespace
