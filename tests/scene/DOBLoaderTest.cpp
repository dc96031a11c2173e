#include "engine/scene/DOBLoader.h"
#include "renderer/RenderAttribute.h"
#include "tests/scene/ModelFiles.h"

#include <gtest/gtest.h>

namespace {

using scenetest::AttributeTypes;
using scenetest::ModelBytes;
using scenetest::ModelDir;
using scenetest::PatchU32;

class DOBLoaderFiles : public scenetest::ModelFileTest {
protected:
    bool LoadBytes(const std::string& bytes, LitModel& model) {
        const auto file = mDir / "model.dob";
        qvtest::WriteFileBytes(file, bytes);
        return mLoader.Load(FileName(file.c_str()), model, false);
    }

    qvtest::TempDir mDir;
    DOBLoader mLoader;
};

TEST_F(DOBLoaderFiles, EveryGeneratedModelLoadsToItsExpectedValuesAndGrouping) {
    const auto files = scenetest::ModelFiles(".dob");
    ASSERT_GE(files.size(), 9u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const qvtest::JsonValue expected = qvtest::ExpectedValues(file);
        LitModel model;
        qvtest::LogCapture log;
        ASSERT_TRUE(mLoader.Load(FileName(file.c_str()), model, false));
        EXPECT_TRUE(log.Lines().empty());
        // The face planes come from the fast reciprocal square root.
        scenetest::ExpectModel(model, expected, mLoader.mMaterials.Items(),
                               static_cast<uint32_t>(mLoader.mMaterials.Count()), 1e-4f);
        EXPECT_EQ(model.mBuilt, 1);
    }
}

TEST_F(DOBLoaderFiles, PartsWithoutMaterialDrawInVertexColourWithAnEmptyMaterial) {
    LitModel model;
    ASSERT_TRUE(mLoader.Load(FileName((ModelDir() / "table.dob").c_str()), model, false));
    // Part 0 has no material: texture without surface, an all-zero material, vertex colours.
    EXPECT_EQ(AttributeTypes(*model.GetPart(0)),
              (std::vector<uint32_t>{TextureAttribute::kType, MaterialAttribute::kType,
                                     ColorModeAttribute::kType}));
    MaterialColours zero;
    ASSERT_TRUE(model.GetPart(0)->GetMaterial(zero));
    EXPECT_EQ(zero, MaterialColours());
    // Parts 2 and 3 use Wall01, which keys and blends: on hardware a DOB part blends without the
    // depth attribute.
    EXPECT_EQ(AttributeTypes(*model.GetPart(2)),
              (std::vector<uint32_t>{MaterialAttribute::kType, ColorKeyAttribute::kType,
                                     AlphaBlendAttribute::kType, TextureAttribute::kType}));
    EXPECT_EQ(model.GetPart(2)->mDeferred, 1);
    Surface* texture = nullptr;
    uint32_t parameters[3] = {};
    ASSERT_TRUE(model.GetPart(2)->GetTextureAttribute(texture, parameters));
    EXPECT_EQ((std::vector<uint32_t>{parameters[0], parameters[1], parameters[2]}),
              (std::vector<uint32_t>{4, 0, 1}));
    // Opacity 3.0 gives 765, and 765 modulo 256 is 253.
    EXPECT_EQ(mLoader.mMaterials[1].mDiffuse.a, 253 * 0.003921569f);
}

// table.dob's body (after its header named "DobBody"): two words, 6 positions, 7 attributes of
// 36 bytes, then the face count and faces of 44 bytes: position and attribute indices, a normal,
// a word and the material.
constexpr std::size_t kDobFaces = 8 + 4 + 6 * 12 + 4 + 7 * 36 + 4;

TEST_F(DOBLoaderFiles, IndicesPastTheirTablesOrPast16BitsAreRefusedSilently) {
    struct Case {
        const char* name;
        std::size_t at;
        uint32_t value;
    };
    const Case cases[] = {
        {"position past the positions", 0, 6},
        {"position of 65536", 4, 65536},
        {"attribute past the attributes", 12, 7},
        {"attribute of 65536", 16, 0x10000},
        {"material past the table", 40, 3},
        {"face count past the end", static_cast<std::size_t>(-4), 0x00FFFFFF},
    };
    const std::string good = ModelBytes("table.dob");
    const std::size_t faces = scenetest::After(good, "DobBody") + kDobFaces;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        PatchU32(bytes, faces + c.at, c.value);
        LitModel model;
        qvtest::LogCapture log;
        EXPECT_FALSE(LoadBytes(bytes, model));
        EXPECT_TRUE(log.Lines().empty());
    }
    LitModel control;
    EXPECT_TRUE(LoadBytes(good, control));
}

} // namespace

namespace {

TEST_F(DOBLoaderFiles, AFaceNamingOnePositionWithTwoAttributesKeepsBothInItsPart) {
    // Face 4 of table.dob, alone in its part (no material), becomes positions (1, 1, 5) with
    // attributes (6, 5, 6): position 1 comes with attributes 6 and 5.
    std::string bytes = ModelBytes("table.dob");
    const std::size_t face = scenetest::After(bytes, "DobBody") + kDobFaces + 4 * 44;
    PatchU32(bytes, face + 4, 1);
    PatchU32(bytes, face + 16, 5);
    LitModel model;
    ASSERT_TRUE(LoadBytes(bytes, model));
    for (uint32_t p = 0; p < model.GetPartCount(); ++p) {
        const ModelMesh& part = *model.GetPart(p);
        for (uint32_t k = 0; k < part.mTriangleCount * 3; ++k)
            EXPECT_LT(part.mPartIndices[static_cast<int32_t>(k)], part.mPartVertexCount);
    }
    EXPECT_EQ(model.GetPart(0)->mPartVertexCount, 2u);
}

} // namespace
