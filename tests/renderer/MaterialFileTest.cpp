/*
 * Tests MaterialFile::Read, which parses a text of material and surface blocks and calls back once
 * for each complete block with a key and a MaterialRecord. Also tests SurfaceManager loading the
 * sample file through a fake texture renderer, checked against the sample's expected-values JSON.
 * ReadAll gathers the callbacks into a map sorted by key, so key lists come out in alphabetical
 * order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "renderer/MaterialFile.h"
#include "renderer/SurfaceManager.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/TestSupport.h"
#include "tests/support/render/FakeTextureRenderer.h"

namespace {

std::map<std::string, MaterialRecord> ReadAll(const std::string& text, int* blocks = nullptr) {
    std::istringstream in(text);
    std::map<std::string, MaterialRecord> out;
    int count = 0;
    MaterialFile::Read(in, [&](const String& key, const MaterialRecord& record) {
        ++count;
        // emplace leaves an existing key alone, so a repeated name keeps its first record, while
        // count still counts every block.
        out.emplace(key.Text(), record);
    });
    if (blocks != nullptr)
        *blocks = count;
    return out;
}

std::vector<std::string> Names(const GrowArray<String>& names) {
    std::vector<std::string> out;
    for (const String& name : names)
        out.push_back(name.Text());
    return out;
}

std::filesystem::path SampleMaterialFile() {
    return qvtest::SampleDataDir() / "data" / "texture" / "varnek.cxp";
}

} // namespace

TEST(MaterialFile, KeywordsInAnyCaseAndANameWithFolderAndExtensionDefineTheBaseName) {
    // Keywords match in any case, and both MATERIAL and Surface open a block. The key is the name
    // without folder and extension, in lower case: Textures\Wall01.BMP gives wall01 and
    // data/Door.tga gives door.
    const auto materials = ReadAll("MATERIAL Textures\\Wall01.BMP\n  AlphaBlend GUNPASS\nEND\n"
                                   "Surface data/Door.tga grenadePass nosubsample SoftwareAlpha End\n");
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials.at("wall01").mFlags, MaterialRecord::kAlphaBlend | MaterialRecord::kGunPass);
    EXPECT_EQ(materials.at("door").mFlags,
              MaterialRecord::kGrenadePass | MaterialRecord::kNoSubsample | MaterialRecord::kSoftwareAlpha);
}

TEST(MaterialFile, AColourKeySetsTheKeyAlphaBitsAndBothFlags) {
    // colorkey takes three values from 0 to 255, each stored divided by 255, so 255 0 255 gives 1,
    // 0, 1 with alpha 1. It also sets alpha bits to 1 and adds the alpha-blend flag. A block
    // without it has alpha bits 4.
    const auto materials = ReadAll("material magenta colorkey 255 0 255 end\nmaterial plain end");
    const MaterialRecord& key = materials.at("magenta");
    EXPECT_EQ(key.mColourKey.r, 1.0f);
    EXPECT_EQ(key.mColourKey.g, 0.0f);
    EXPECT_EQ(key.mColourKey.b, 1.0f);
    EXPECT_EQ(key.mColourKey.a, 1.0f);
    EXPECT_EQ(key.mAlphaBits, 1);
    EXPECT_EQ(key.mFlags, MaterialRecord::kColourKey | MaterialRecord::kAlphaBlend);
    EXPECT_EQ(materials.at("plain").mAlphaBits, 4);
}

TEST(MaterialFile, AnimationScrollingAndMipLevelsKeepTheirValuesAndNamesKeepTheirCase) {
    // animated takes a mode, a frame time, a count and that many names; scrolling takes a mode and
    // two speeds; mipmap takes a first level, a count and names. Names keep their case although
    // keys are lowered, and a count of 0 reads no names.
    const auto materials = ReadAll("material fire animated 1 0.1 2 Fire1.BMP fire2.bmp end\n"
                                   "material smoke animated 0 0.1 0 end\n"
                                   "material water scrolling 0 1.5 -0.25 end\n"
                                   "material brick mipmap 1 2 Brick_1.BMP brick_2.Bmp end\n"
                                   "material bad scrolling x 2q 0.5 end\n");
    const MaterialRecord& fire = materials.at("fire");
    EXPECT_EQ(fire.mFlags, MaterialRecord::kAnimated);
    EXPECT_EQ(fire.mAnimationMode, 1);
    EXPECT_FLOAT_EQ(fire.mFrameTime, 0.1f);
    EXPECT_EQ(Names(fire.mFrameNames), (std::vector<std::string>{"Fire1.BMP", "fire2.bmp"}));
    EXPECT_EQ(materials.at("smoke").mFlags, MaterialRecord::kAnimated);
    EXPECT_EQ(materials.at("smoke").mFrameNames.Count(), 0);
    const MaterialRecord& water = materials.at("water");
    EXPECT_EQ(water.mFlags, MaterialRecord::kScrolling);
    EXPECT_EQ(water.mScrollSpeed1, 1.5f);
    EXPECT_EQ(water.mScrollSpeed2, -0.25f);
    const MaterialRecord& brick = materials.at("brick");
    EXPECT_EQ(brick.mMipmapFirst, 1);
    EXPECT_EQ(brick.mMipLevelCount, 2);
    EXPECT_EQ(Names(brick.mMipLevelNames), (std::vector<std::string>{"Brick_1.BMP", "brick_2.Bmp"}));
    // Malformed numbers read as far as they are numbers.
    EXPECT_EQ(materials.at("bad").mScrollMode, 0);
    // From "x" the mode reads 0, and from "2q" the speed reads 2.
    EXPECT_EQ(materials.at("bad").mScrollSpeed1, 2.0f);
}

TEST(MaterialFile, ABlockCutOffByTheEndIsDroppedAndEveryCompleteOneKept) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"no final end", "material a end material b end", {"a", "b"}},
        {"cut in a block", "material a end material b alphablend", {"a"}},
        {"cut in the arguments", "material a end material b colorkey 1 2", {"a"}},
        {"cut after the keyword", "material a end surface", {"a"}},
        {"stray words and a final end", "junk 12 material a end stuff end material b end", {"a"}},
        {"a huge count with few names", "material a end material b mipmap 0 2000000000 x y", {"a"}},
        {"comments", "// material x end\n/* material y end */ material a end", {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> keys;
        for (const auto& [key, record] : ReadAll(c.text))
            keys.push_back(key);
        EXPECT_EQ(keys, c.keys);
    }
}

TEST(MaterialFile, ARepeatedAttributeOverwritesItsValuesWhileFlagsAccumulate) {
    // The second colorkey overwrites the first, so r is 255/255 = 1 rather than 1/255. Meanwhile
    // alpha-blend and gun-pass are added to the colour-key flag.
    const auto materials = ReadAll("material a colorkey 1 2 3 alphablend colorkey 255 255 255 gunpass end");
    const MaterialRecord& a = materials.at("a");
    EXPECT_EQ(a.mColourKey.r, 1.0f);
    EXPECT_EQ(a.mFlags, MaterialRecord::kColourKey | MaterialRecord::kAlphaBlend | MaterialRecord::kGunPass);
}

TEST(MaterialFile, TheSampleFileGivesEveryExpectedMaterialAndTheFirstOfTwoBlocksWithOneName) {
    FakeTextureRenderer renderer;
    // The renderer searches the sample's folder, and the file is asked for in upper case.
    renderer.AddSearchPath(String(SampleMaterialFile().parent_path().c_str()));
    SurfaceManager& manager = renderer.Surfaces();
    // The record pool starts with room for 256 records.
    EXPECT_EQ(manager.GetMaterialRecordCapacity(), 256u);
    ASSERT_TRUE(manager.ParseMaterialFile("VARNEK.CXP"));
    // 301 complete blocks: the pool grew by 256 records.
    EXPECT_EQ(manager.GetMaterialRecordCapacity(), 512u);

    // The JSON lists 300 materials for 301 blocks, because one name has two blocks and only the
    // first is kept.
    const auto& expected = qvtest::ExpectedValues(SampleMaterialFile())["materials"].Members();
    ASSERT_EQ(expected.size(), 300u);
    for (const auto& [key, e] : expected) {
        SCOPED_TRACE(key);
        const MaterialRecord* m = renderer.FindMaterial(String(key.c_str()));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->mFlags, e["flags"].Integer());
        const std::vector<double> colourKey = e["colour_key"].Numbers();
        ASSERT_EQ(colourKey.size(), 3u);
        // Colour keys are stored as fractions, so they are scaled back by 255 to compare with the
        // JSON's 0-255 values.
        EXPECT_FLOAT_EQ(m->mColourKey.r * 255.0f, static_cast<float>(colourKey[0]));
        EXPECT_FLOAT_EQ(m->mColourKey.g * 255.0f, static_cast<float>(colourKey[1]));
        EXPECT_FLOAT_EQ(m->mColourKey.b * 255.0f, static_cast<float>(colourKey[2]));
        EXPECT_EQ(m->mAlphaBits, e["alpha_bits"].Integer());
        EXPECT_EQ(m->mAnimationMode, e["anim_mode"].Integer());
        EXPECT_FLOAT_EQ(m->mFrameTime, static_cast<float>(e["frame_time"].Number()));
        EXPECT_EQ(Names(m->mFrameNames), e["frames"].Texts());
        EXPECT_EQ(m->mScrollMode, e["scroll_mode"].Integer());
        const std::vector<double> scroll = e["scroll"].Numbers();
        ASSERT_EQ(scroll.size(), 2u);
        EXPECT_FLOAT_EQ(m->mScrollSpeed1, static_cast<float>(scroll[0]));
        EXPECT_FLOAT_EQ(m->mScrollSpeed2, static_cast<float>(scroll[1]));
        EXPECT_EQ(m->mMipmapFirst, e["mip_first"].Integer());
        EXPECT_EQ(Names(m->mMipLevelNames), e["mips"].Texts());
    }
    // Neither of these names may give a material.
    EXPECT_EQ(renderer.FindMaterial("tex_cut"), nullptr);
    EXPECT_EQ(renderer.FindMaterial("Tex010"), nullptr);
}

TEST(MaterialFile, AMissingFileIsReportedAndAddsNothing) {
    FakeTextureRenderer renderer;
    // A missing file gives false, and the pool keeps its 256 records.
    EXPECT_FALSE(renderer.Surfaces().ParseMaterialFile("nowhere.cxp"));
    EXPECT_EQ(renderer.Surfaces().GetMaterialRecordCapacity(), 256u);
}
