/*
 * Drives a FakeTextureManager over a recording driver through the steps the renderer takes for one
 * draw. Each test first sets main, extra or list textures, then calls DrawMesh. DrawMesh skips a
 * clean manager, begins the draw, builds a stage list only when the mesh has texture-coordinate
 * layers and a main or list texture, and applies the stages. DrawPasses then walks NextPass and
 * notes the driver's texture-coordinate layer for every pass. Expectations read back the manager's
 * entry count, stage mode, dirty flag and recorded calls filtered by prefix, plus the driver's
 * pass count; the last test covers loading, unloading and flushing through the cache.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/render/FakeTextureCache.h"
#include "tests/support/render/FakeTextureManager.h"
#include "tests/support/render/RecordingDevice.h"

namespace {

using Calls = std::vector<std::string>;

// A texture manager set up as the only back end sets it up, over a recording driver. The
// surfaces are declared first so that they outlive the cache that lists them.
struct Draw : testing::Test {
    recording::CallLog log;
    // Built from log, which is declared first so that it is constructed before the driver.
    recording::Driver driver{log};
    std::vector<std::unique_ptr<FakeSurface>> surfaces;
    FakeTextureManager textures{std::make_unique<FakeTextureCache>(1u << 20)};

    void SetUp() override {
        // The device is set up before the driver is attached; the stage-state test calls
        // SetUpDevice again to reset the current stage values.
        textures.SetUpDevice();
        textures.SetDriver(&driver);
    }

    Surface* Make(const char* name) {
        // Every surface is 32 x 32 and owned by the fixture, so the pointers handed to the manager
        // stay valid for the whole test.
        surfaces.push_back(std::make_unique<FakeSurface>(32, 32));
        surfaces.back()->SetFile(FileName(name));
        return surfaces.back().get();
    }

    // The renderer's steps for one draw of a mesh with that many texture-coordinate layers.
    void DrawMesh(uint32_t layers) {
        // A clean manager draws nothing more; after one draw the extra-texture test expects mDirty
        // back at 0.
        if (textures.mDirty == 0)
            return;
        textures.BeginDraw();
        // Without layers, or without a main or list texture, the layer count is forced to 0 and no
        // stages are built, which is why an extra texture alone gives no entries.
        if (layers > 0 && (textures.mMain.mPresent != 0 || textures.mList.mPresent != 0)) {
            textures.mLayerCount = layers;
            textures.BuildStageList();
        } else {
            textures.mLayerCount = 0;
        }
        textures.ApplyStages();
    }

    // The pipeline's loop over the extra passes; the texture-coordinate layer of every pass.
    std::vector<uint32_t> DrawPasses() {
        // The first pass's layer is read before any NextPass call; each true return adds one more.
        std::vector<uint32_t> layers{driver.mTexCoordLayer};
        while (textures.NextPass())
            layers.push_back(driver.mTexCoordLayer);
        return layers;
    }

    Calls Textures(const char* prefix) const {
        Calls out;
        for (const std::string& call : textures.mCalls) {
            // rfind from position 0 can only match at the start, so this keeps calls whose text
            // begins with prefix.
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        }
        return out;
    }
};

} // namespace

TEST_F(Draw, AnExtraTextureAloneGivesNoEntriesAndOneUntexturedPass) {
    textures.SetExtraTexture(Make("detail"), 0, 0);
    DrawMesh(2);
    EXPECT_EQ(textures.mEntryCount, 0u);
    // An extra texture with no main or list texture still draws one pass, with no texture stage in
    // use.
    EXPECT_EQ(driver.mPassCount, 1u);
    EXPECT_EQ(textures.mStageMode, texturestage::kNoTexture);
    EXPECT_EQ(driver.mStagesInUse, 0u);
    EXPECT_EQ(textures.mDirty, 0);
}

TEST_F(Draw, AMeshWithoutTextureCoordinatesGetsNoEntries) {
    textures.SetMainTexture(Make("wall"), 0, 0, 0);
    DrawMesh(0);
    EXPECT_EQ(textures.mEntryCount, 0u);
    EXPECT_EQ(driver.mPassCount, 1u);
    EXPECT_TRUE(Textures("SetStageTexture").empty());
}

TEST_F(Draw, MainTextureAndAListOfThreeDrawFourPassesOnLayersZeroToThree) {
    GrowArray<Surface*> list(1);
    GrowArray<uint32_t> blends(1), addressing(1), filters(1);
    for (const char* name : {"l0", "l1", "l2"}) {
        list.Append(Make(name));
        blends.Append(2);
        addressing.Append(0);
        filters.Append(1);
    }
    textures.SetMainTexture(Make("main"), 0, 0, 1);
    textures.SetTextureList(&list, &blends, &addressing, &filters);
    DrawMesh(4);
    EXPECT_EQ(textures.mEntryCount, 4u);
    EXPECT_EQ(driver.mPassCount, 4u);
    // Four entries, one per texture, each on its own layer, 0 to 3.
    EXPECT_EQ(DrawPasses(), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(Textures("SetStageTexture"), (Calls{"SetStageTexture 0 0 main", "SetStageTexture 0 0 l0",
                                                  "SetStageTexture 0 0 l1", "SetStageTexture 0 0 l2"}));
    // No BeginPass is recorded for the first pass, so the three later passes give three calls
    // numbered from 1.
    EXPECT_EQ(Textures("BeginPass"), (Calls{"BeginPass 1", "BeginPass 2", "BeginPass 3"}));
    // Every pass made its texture resident.
    for (const auto& s : surfaces)
        EXPECT_NE(s->mTexture[0], nullptr);
}

TEST_F(Draw, ExtraAndMainTextureDrawTheExtraTextureFirstOnLayerZero) {
    textures.SetMainTexture(Make("main"), 0, 0, 0);
    textures.SetExtraTexture(Make("detail"), 0, 0);
    DrawMesh(2);
    EXPECT_EQ(driver.mPassCount, 2u);
    EXPECT_EQ(DrawPasses(), (std::vector<uint32_t>{0, 1}));
    // The extra texture comes first, on layer 0, and the main texture follows on layer 1.
    EXPECT_EQ(Textures("SetStageTexture"), (Calls{"SetStageTexture 0 0 detail", "SetStageTexture 0 0 main"}));
    EXPECT_EQ(textures.mStageMode, texturestage::kOneTextureFromPool0);
}

TEST_F(Draw, APassNeverReadsALayerTheMeshDoesNotHave) {
    GrowArray<Surface*> list(1);
    GrowArray<uint32_t> blends(1), addressing(1), filters(1);
    for (int i = 0; i < 5; ++i) {
        list.Append(Make(("l" + std::to_string(i)).c_str()));
        blends.Append(0);
        addressing.Append(0);
        filters.Append(0);
    }
    struct Case {
        uint32_t layers;
        std::vector<uint32_t> expected;
    };
    // Six passes: main plus five list textures. With 2 layers the layer stops at 1, and with 4 or
    // more it stops at 3, so passes 4 and 5 repeat layer 3.
    const Case cases[] = {
        {2, {0, 1, 1, 1, 1, 1}},
        {4, {0, 1, 2, 3, 3, 3}},
        // A count beyond the four a mesh can have is no licence to read further.
        {9, {0, 1, 2, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers);
        // A new main surface for each case; the list stays the same.
        textures.SetMainTexture(Make("main"), 0, 0, 0);
        textures.SetTextureList(&list, &blends, &addressing, &filters);
        DrawMesh(c.layers);
        EXPECT_EQ(DrawPasses(), c.expected);
    }
}

TEST_F(Draw, StageStatesAreSentOnlyWhenTheyChange) {
    Surface* wall = Make("wall");
    for (int i = 0; i < 2; ++i) {
        textures.SetMainTexture(wall, 0, 1, 3);
        DrawMesh(1);
    }
    // Two draws with the same addressing 1 and filter 3 send each state only once.
    EXPECT_EQ(Textures("SetStageAddressing"), (Calls{"SetStageAddressing 0 1"}));
    EXPECT_EQ(Textures("SetStageFilter"), (Calls{"SetStageFilter 0 3"}));
    // After a reset the current values match no mode, so modes 0 and 0 are sent again.
    textures.SetUpDevice();
    // Cleared so only the calls after the reset are checked.
    textures.mCalls.clear();
    textures.SetMainTexture(wall, 0, 0, 0);
    DrawMesh(1);
    EXPECT_EQ(Textures("SetStageAddressing"), (Calls{"SetStageAddressing 0 0"}));
    EXPECT_EQ(Textures("SetStageFilter"), (Calls{"SetStageFilter 0 0"}));
}

TEST_F(Draw, ABlendKindOutsideTheKnownOnesLeavesTheEntryItsOwn) {
    GrowArray<Surface*> list(1);
    GrowArray<uint32_t> blends(1), addressing(1), filters(1);
    list.Append(Make("a"));
    blends.Append(9);
    addressing.Append(0);
    filters.Append(0);
    textures.SetMainTexture(Make("main"), 3, 0, 0);
    textures.SetTextureList(&list, &blends, &addressing, &filters);
    DrawMesh(2);
    // Main plus one list texture make two stages.
    ASSERT_EQ(textures.GetStages().Count(), 2);
    EXPECT_EQ(textures.GetStages()[0].mBlendKind, 3u);
    // Blend kind 3 on the main texture is kept, while the list entry's 9 is stored as
    // kUnsetBlendKind.
    EXPECT_EQ(textures.GetStages()[1].mBlendKind, texturestage::kUnsetBlendKind);
}

TEST_F(Draw, LoadingUnloadingAndFlushingGoThroughTheCache) {
    // A null surface is accepted and reported as success.
    EXPECT_TRUE(textures.LoadSurface(nullptr, 0));
    Surface* wall = Make("wall");
    Surface* door = Make("door");
    EXPECT_TRUE(textures.LoadSurface(wall, 0));
    EXPECT_NE(wall->mTexture[0], nullptr);
    EXPECT_TRUE(textures.LoadSurfaces(wall, door, 0, 0));
    EXPECT_TRUE(textures.UnloadSurface(door));
    // Unloading clears both the texture of slot 0 and the system copy.
    EXPECT_EQ(door->mTexture[0], nullptr);
    EXPECT_EQ(door->mSystemCopy, nullptr);
    EXPECT_TRUE(textures.FlushCache());
    // Flushing drops wall's texture too, though wall was never unloaded.
    EXPECT_EQ(wall->mTexture[0], nullptr);
}
