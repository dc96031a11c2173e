/*
 * Helpers shared by the model tests. They list the generated model files that have expected
 * values, flatten log captures and dialog calls into "|"-joined strings, and prepare a renderer
 * fixture. They also compare a loaded model against its expected JSON, field by field. ExpectModel
 * checks the vertex positions first, then the material blocks. Then, for each part, it checks the
 * triangle and vertex counts, planes, index triples and per-vertex arrays, and last the part's
 * material and texture attributes. SetUp clears the renderer's call log after its own work, so a
 * test's recorded calls start empty.
 */
#include "tests/scene/ModelFiles.h"

#include "renderer/RenderAttribute.h"

#include <algorithm>

namespace scenetest {

std::vector<std::filesystem::path> ModelFiles(const std::string& extension) {
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::directory_iterator(ModelDir())) {
        const auto& path = entry.path();
        // path.extension() keeps its dot, so the argument is given as ".qob". A file counts only
        // with a sibling named by appending ".expected.json", e.g. box.qob needs
        // box.qob.expected.json.
        if (path.extension() == extension && std::filesystem::exists(path.string() + ".expected.json"))
            out.push_back(path);
    }
    // A directory iterator's order is unspecified; sorting gives the same order on every run.
    std::sort(out.begin(), out.end());
    return out;
}

std::string JoinedLog(const qvtest::LogCapture& log) {
    std::string out;
    for (std::string line : log.Lines()) {
        // Only trailing line ends are stripped, so lines "a\n" and "b" join as "a|b".
        while (!line.empty() && line.back() == '\n')
            line.pop_back();
        out += (out.empty() ? "" : "|") + line;
    }
    return out;
}

std::string JoinedNotices(const CallLog& log) {
    std::string out;
    const std::string prefix = "Dialog.Show ";
    for (const std::string& line : log) {
        // rfind with position 0 matches only at the start, making this a starts-with test.
        if (line.rfind(prefix, 0) != 0)
            continue;
        // The severity follows the text after one blank.
        const std::string text = line.substr(prefix.size(), line.rfind(' ') - prefix.size());
        out += (out.empty() ? "" : "|") + text;
    }
    return out;
}

void ModelFileTest::SetUp() {
    // The texture and model folders become search paths, and the material file is then named bare.
    mRenderer.Start();
    mRenderer.AddSearchPath(String((qvtest::SampleDataDir() / "data" / "texture").c_str()));
    mRenderer.AddSearchPath(String(ModelDir().c_str()));
    ASSERT_TRUE(mRenderer.GetSurfaceManager()->ParseMaterialFile("varnek.cxp"));
    // Clearing the log here keeps the startup and material calls out of what tests compare.
    mRenderer.mLog.clear();
}

std::vector<uint32_t> AttributeTypes(const Drawable& drawable) {
    std::vector<uint32_t> out;
    // The attributes form a singly linked list, walked from Head through mNext.
    for (const RenderAttributeList::Node* n = drawable.GetAttributes().Head(); n != nullptr; n = n->mNext)
        out.push_back(n->mAttribute->Type());
    return out;
}

namespace {

// The values are read as consecutive floats, so count is a number of floats and not of T. For
// example, 10 vertices of three floats pass 30. A zero tolerance compares exactly, after rounding
// the expected double to float. Otherwise EXPECT_NEAR compares in double.
template <typename T>
void ExpectFloats(const T* values, std::size_t count, const std::vector<double>& expected,
                  const std::string& what, float tolerance = 0.0f) {
    ASSERT_EQ(count, expected.size()) << what;
    const float* floats = reinterpret_cast<const float*>(values);
    for (std::size_t i = 0; i < count; ++i) {
        if (tolerance == 0.0f)
            EXPECT_EQ(floats[i], static_cast<float>(expected[i])) << what << " [" << i << "]";
        else
            EXPECT_NEAR(floats[i], expected[i], tolerance) << what << " [" << i << "]";
    }
}

// The array may hold more than count entries; only the first count are compared, and a shorter
// array stops the helper.
void ExpectIndices(const GrowArray<uint16_t>& values, uint32_t count, const std::vector<double>& expected,
                   const std::string& what) {
    ASSERT_EQ(count, expected.size()) << what;
    ASSERT_GE(static_cast<uint32_t>(values.Count()), count) << what;
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_EQ(values[static_cast<int32_t>(i)], expected[i]) << what << " [" << i << "]";
}

void ExpectColour(const Colour& actual, const std::vector<double>& expected, const std::string& what) {
    // r is taken as the first of four consecutive floats, so r, g, b and a are all compared.
    ExpectFloats(&actual.r, 4, expected, what);
}

} // namespace

void ExpectModel(const LitModel& model, const qvtest::JsonValue& expected, const MaterialColours* materials,
                 uint32_t materialCount, float planeTolerance) {
    // An ASSERT in this void helper returns only from the helper, leaving the rest of the model
    // unchecked.
    ASSERT_EQ(static_cast<double>(model.mVertexRecords.Count()), expected["vertex_count"].Number());
    std::vector<float> positions;
    for (const TransformedVertex& record : model.mVertexRecords) {
        positions.push_back(record.mPosition.x);
        positions.push_back(record.mPosition.y);
        positions.push_back(record.mPosition.z);
    }
    // Positions are flattened to x, y, z per record so they match the expected file's flat list.
    ExpectFloats(positions.data(), positions.size(), expected["positions"].Numbers(), "positions");

    ASSERT_EQ(materialCount, expected["material_count"].Number());
    for (uint32_t m = 0; m < materialCount; ++m) {
        const std::string key = "material" + std::to_string(m) + "_";
        ExpectColour(materials[m].mDiffuse, expected[key + "diffuse"].Numbers(), key + "diffuse");
        ExpectColour(materials[m].mAmbient, expected[key + "ambient"].Numbers(), key + "ambient");
        ExpectColour(materials[m].mSpecular, expected[key + "specular"].Numbers(), key + "specular");
        ExpectColour(materials[m].mEmissive, expected[key + "emissive"].Numbers(), key + "emissive");
        EXPECT_EQ(static_cast<int32_t>(materials[m].mPower), expected[key + "power"].Number()) << key;
    }

    ASSERT_EQ(static_cast<double>(model.GetPartCount()), expected["part_count"].Number());
    for (uint32_t p = 0; p < model.GetPartCount(); ++p) {
        const ModelMesh& part = *model.GetPart(p);
        const std::string key = "part" + std::to_string(p) + "_";
        SCOPED_TRACE(key);
        ASSERT_EQ(part.mTriangleCount, expected[key + "triangle_count"].Number());
        ASSERT_EQ(part.mPartVertexCount, expected[key + "vertex_count"].Number());
        // Each triangle has a plane of four floats and three indices in each index array. Each
        // part vertex has three normal floats, two texture coordinates and four colour floats.
        ExpectFloats(part.mPlanes.Items(), part.mTriangleCount * 4u, expected[key + "planes"].Numbers(),
                     "planes", planeTolerance);
        ExpectIndices(part.mModelIndices, part.mTriangleCount * 3, expected[key + "model_indices"].Numbers(),
                      "model indices");
        ExpectIndices(part.mPartIndices, part.mTriangleCount * 3, expected[key + "part_indices"].Numbers(),
                      "part indices");
        ExpectFloats(part.mNormals.Items(), part.mPartVertexCount * 3u, expected[key + "normals"].Numbers(),
                     "normals");
        ExpectFloats(part.mTexCoords.Items(), part.mPartVertexCount * 2u, expected[key + "uvs"].Numbers(),
                     "uvs");
        ExpectFloats(part.mColours.Items(), part.mPartVertexCount * 4u, expected[key + "colours"].Numbers(),
                     "colours");

        const double material = expected[key + "material"].Number();
        Surface* texture = nullptr;
        uint32_t parameters[3] = {};
        const bool hasTexture = part.GetTextureAttribute(texture, parameters);
        MaterialColours colours;
        const bool hasMaterial = part.GetMaterial(colours);
        // A negative expected material marks a part with no material, which must also have no
        // texture.
        if (material < 0) {
            EXPECT_EQ(texture, nullptr);
            continue;
        }
        const std::string materialKey = "material" + std::to_string(static_cast<int>(material)) + "_";
        ASSERT_TRUE(hasMaterial);
        ASSERT_TRUE(hasTexture);
        // Material attributes are shared by colour, alphas aside.
        const std::vector<double> diffuse = expected[materialKey + "diffuse"].Numbers();
        EXPECT_EQ(colours.mDiffuse.r, static_cast<float>(diffuse[0]));
        EXPECT_EQ(colours.mDiffuse.g, static_cast<float>(diffuse[1]));
        EXPECT_EQ(colours.mDiffuse.b, static_cast<float>(diffuse[2]));
        const std::string textureKey = expected[materialKey + "texture_key"].Text();
        // An empty texture key means the material names no texture.
        if (textureKey.empty()) {
            EXPECT_EQ(texture, nullptr);
            continue;
        }
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(std::string(texture->GetName().Text()), textureKey);
        const double flat = expected[materialKey + "flat"].Number();
        // Only a positive flat value is checked, against the red channel of the texture's flat
        // colour.
        if (flat > 0) {
            EXPECT_TRUE(texture->HasFlatColour());
            EXPECT_EQ(texture->GetFlatColour().r, static_cast<float>(flat));
        }
    }
}

} // namespace scenetest
