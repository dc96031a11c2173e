/*
 * Tests for the QOB model loader, the chunk header reader it relies on, and the corner index range
 * check. The file tests load real model files and also copies whose bytes are patched at known
 * offsets, then compare the loader's result, its logged lines and the state it keeps between
 * loads. One loader is reused within each fixture test, so tables left by one load can be checked
 * against the next. The ChunkHeader and CornerIndices tests build their input in memory and need
 * no files.
 */
#include "engine/scene/QOBLoader.h"
#include "engine/scene/ChunkHeader.h"
#include "engine/scene/ModelMesh.h"
#include "foundation/BoundedReader.h"
#include "renderer/RenderAttribute.h"
#include "tests/scene/ModelFiles.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

namespace {

using scenetest::AttributeTypes;
using scenetest::ModelDir;

using scenetest::ModelBytes;
using scenetest::PatchU32;

// Copies the float's bit pattern into a 32-bit word and writes it through PatchU32, so a float
// field in the file can be overwritten in place.
void PatchF32(std::string& bytes, std::size_t at, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PatchU32(bytes, at, bits);
}

// Offsets in box.qob: the tag "BeginModel qob" (4 + 15 bytes), the material list header (size,
// id, "Materials") and its count 0, the geometry header (size, id, "Geometry"), the skipped
// word, the body header (size, id, "Model"), then the body.
constexpr std::size_t kMaterialListSize = 19;
// Each id word sits 4 bytes after its size word: 19 + 4 = 23, 45 + 4 = 49 and 70 + 4 = 74.
constexpr std::size_t kMaterialListId = 23;
constexpr std::size_t kGeometrySize = 45;
constexpr std::size_t kGeometryId = 49;
constexpr std::size_t kBodySize = 70;
constexpr std::size_t kBodyId = 74;
// The body's vertex count; the damage cases set it to counts far larger than the file holds.
constexpr std::size_t kVertexCount = 88;

// Adds a temporary directory and one loader, kept for the whole test, to the model file fixture
// that supplies mRenderer.
class QOBLoaderFiles : public scenetest::ModelFileTest {
protected:
    // Loads bytes written to a file of their own, with the log captured.
    bool LoadBytes(const std::string& bytes, LitModel& model, std::string& log) {
        // Every call overwrites the same file, so only the latest bytes are ever loaded.
        const auto file = mDir / "model.qob";
        qvtest::WriteFileBytes(file, bytes);
        // The capture must exist before Load so that every line the loader writes is caught; it is
        // joined only after the load ends.
        qvtest::LogCapture capture;
        const bool loaded = mLoader.Load(FileName(file.c_str()), model, false);
        log = scenetest::JoinedLog(capture);
        return loaded;
    }

    qvtest::TempDir mDir;
    // Kept across loads so tests can see whether surfaces and materials from one file stay visible
    // to the next.
    QOBLoader mLoader;
};

TEST_F(QOBLoaderFiles, EveryGeneratedModelLoadsToItsExpectedValues) {
    const auto files = scenetest::ModelFiles(".qob");
    // Guards against an empty file list letting the loop pass without checking anything.
    ASSERT_GE(files.size(), 20u);
    // One loader for every file, as the model managers keep theirs.
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const qvtest::JsonValue expected = qvtest::ExpectedValues(file);
        LitModel model;
        qvtest::LogCapture log;
        // The final false loads the path exactly as given; the search-path test below passes true.
        const bool loaded = mLoader.Load(FileName(file.c_str()), model, false);
        EXPECT_EQ(loaded, expected["loads"].Number() == 1);
        EXPECT_EQ(scenetest::JoinedLog(log), expected["log"].Text());
        if (!loaded)
            continue;
        // The expected materials are checked against the loader's own table as it stands after
        // this file.
        scenetest::ExpectModel(model, expected, mLoader.mMaterials.Items(),
                               static_cast<uint32_t>(mLoader.mMaterials.Count()));
        // A loaded model carries exactly one attribute of its own, the colour mode.
        EXPECT_EQ(AttributeTypes(model), std::vector<uint32_t>{ColorModeAttribute::kType});
        EXPECT_EQ(model.mBuilt, 1);
    }
}

TEST_F(QOBLoaderFiles, PartsTakeTheRenderStatesOfTheirTextureMaterials) {
    struct Case {
        const char* name;
        bool software;
        std::vector<uint32_t> keyedPart;
    };
    const Case cases[] = {
        // Wall01 keys magenta and blends: hardware keys, blends and tests depth.
        {"hardware", false, {7, 2, 0, 14, 12}},
        // The software rasteriser keys instead of blending.
        {"software rasteriser", true, {7, 2, 14, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags are set opposite each other so the renderer is wholly one kind or the other.
        mRenderer.mSoftware = c.software;
        mRenderer.mHardware = !c.software;
        LitModel model;
        ASSERT_TRUE(mLoader.Load(FileName((ModelDir() / "crate_parts.qob").c_str()), model, false));
        ModelMesh& keyed = *model.GetPart(0);
        // The two expected lists differ only in that the hardware one includes type 0.
        EXPECT_EQ(AttributeTypes(keyed), c.keyedPart);
        const auto* key =
            AttributeCast<ColorKeyAttribute>(keyed.GetAttributes().Find(ColorKeyAttribute::kType));
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->mMode, StateSwitch::On);
        EXPECT_EQ((std::vector<uint32_t>{key->mRed, key->mGreen, key->mBlue}),
                  (std::vector<uint32_t>{255, 0, 255}));
        const auto* depth =
            AttributeCast<ZBufferAttribute>(keyed.GetAttributes().Find(ZBufferAttribute::kType));
        ASSERT_NE(depth, nullptr);
        // Depth testing stays on with a less-or-equal compare, but the keyed part writes no depth.
        EXPECT_EQ(depth->mEnable, 1u);
        EXPECT_EQ(depth->mCompare, ZFunction::LessEqual);
        EXPECT_EQ(depth->mWrite, 0u);
        EXPECT_EQ(keyed.mDeferred, 1);
        Surface* texture = nullptr;
        uint32_t parameters[3] = {};
        ASSERT_TRUE(keyed.GetTextureAttribute(texture, parameters));
        EXPECT_EQ(std::string(texture->GetName().Text()), "wall01");
        // Keyed parts use texture parameters {4, 0, 1}; the plain parts below use {3, 0, 1}.
        EXPECT_EQ((std::vector<uint32_t>{parameters[0], parameters[1], parameters[2]}),
                  (std::vector<uint32_t>{4, 0, 1}));

        // A texture without a material record, and an untextured material: plain texture state.
        for (uint32_t p : {1u, 2u}) {
            ModelMesh& plain = *model.GetPart(p);
            EXPECT_EQ(AttributeTypes(plain), (std::vector<uint32_t>{7, 12}));
            ASSERT_TRUE(plain.GetTextureAttribute(texture, parameters));
            // Part 1 names a texture and part 2 does not, so only part 2 gets a null surface.
            EXPECT_EQ(texture == nullptr, p == 2);
            EXPECT_EQ((std::vector<uint32_t>{parameters[0], parameters[1], parameters[2]}),
                      (std::vector<uint32_t>{3, 0, 1}));
            EXPECT_EQ(plain.mDeferred, 0);
        }
        // No material: no attribute at all; the model's colour mode applies.
        EXPECT_TRUE(AttributeTypes(*model.GetPart(3)).empty());
        // "NONE" and "null" name no texture.
        EXPECT_EQ(mLoader.mSurfaces[2], nullptr);
        EXPECT_EQ(mLoader.mSurfaces[3], nullptr);
    }
}

TEST_F(QOBLoaderFiles, DamagedContainersFailWithTheirLogLines) {
    struct Case {
        const char* name;
        std::size_t at;
        uint32_t value;
        const char* log;
    };
    // Each case patches one word of box.qob; "|" joins the log lines in the order they were
    // written.
    const Case cases[] = {
        {"material list id", kMaterialListId, 2,
         "QOBLoader: Invalid material list header.|QOBLoader: Problem loading materials."},
        {"material list size 0", kMaterialListSize, 0, "QOBLoader: Problem loading materials."},
        {"geometry id", kGeometryId, 3,
         "QOBLoader: Error reading geometry header.|QOBLoader: Problem loading geometry."},
        {"geometry size 0", kGeometrySize, 0,
         "QOBLoader: Error reading geometry header.|QOBLoader: Problem loading geometry."},
        {"body id", kBodyId, 35, "QOBLoader: File is not of type .QOB|QOBLoader: Problem loading geometry."},
        {"body size 0", kBodySize, 0, "QOBLoader: Problem loading geometry."},
        {"vertex count past the end", kVertexCount, 0x7FFFFFFF, "QOBLoader: Problem loading geometry."},
        {"vertex count past 32 bits", kVertexCount, 0xFFFFFFFF, "QOBLoader: Problem loading geometry."},
        {"control", 0, 0, ""},
    };
    const std::string good = ModelBytes("box.qob");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so only one patch is ever in effect.
        std::string bytes = good;
        // No case patches offset 0, so at == 0 marks the control case, which must load and log
        // nothing.
        if (c.at != 0)
            PatchU32(bytes, c.at, c.value);
        LitModel model;
        std::string log;
        EXPECT_EQ(LoadBytes(bytes, model, log), c.at == 0);
        EXPECT_EQ(log, c.log);
    }

    // The tag must contain "BeginModel".
    std::string bytes = good;
    // Ten characters are replaced by ten, so the file's length and every later offset stay the
    // same.
    bytes.replace(4, 10, "BeginMode_");
    LitModel model;
    std::string log;
    EXPECT_FALSE(LoadBytes(bytes, model, log));
    // The failure happens before the outer "Problem loading" line is logged, so only one line
    // appears.
    EXPECT_EQ(log, "QOBLoader: File is not of type .QOB");
}

TEST_F(QOBLoaderFiles, AFileWithoutMaterialsNeverReachesThePreviousFilesSurfaces) {
    LitModel first;
    ASSERT_TRUE(mLoader.Load(FileName((ModelDir() / "crate_parts.qob").c_str()), first, false));
    // crate_parts.qob leaves four surfaces in the loader's table.
    ASSERT_EQ(mLoader.mSurfaces.Count(), 4);

    // empty_materials.qob lists no material; its one part says "no material". Name material 0
    // instead: the previous file's table must not answer.
    std::string bytes = ModelBytes("empty_materials.qob");
    const std::size_t body = scenetest::After(bytes, "Model");
    // The part's material index lies 4 + 48 + 4 = 56 bytes past the end of the "Model" name.
    const std::size_t partMaterial = body + 4 + 4 * 12 + 4;
    PatchU32(bytes, partMaterial, 0);
    LitModel second;
    std::string log;
    EXPECT_FALSE(LoadBytes(bytes, second, log));
    EXPECT_EQ(log, "QOBLoader: Invalid material index.|QOBLoader: Problem loading geometry.");
    // The failed load still emptied both tables, so index 0 found nothing to resolve against.
    EXPECT_EQ(mLoader.mSurfaces.Count(), 0);
    EXPECT_EQ(mLoader.mMaterials.Count(), 0);

    // With the "no material" value written back the file loads, which shows the failure came only
    // from index 0.
    PatchU32(bytes, partMaterial, QOBLoader::kNoMaterial);
    LitModel control;
    EXPECT_TRUE(LoadBytes(bytes, control, log));
}

TEST_F(QOBLoaderFiles, GammaMapsColoursThroughTheTableWithIndicesKeptInRange) {
    // quad.qob ends with its four part colours.
    std::string bytes = ModelBytes("quad.qob");
    // Four colours of four floats each take the last 4 × 16 = 64 bytes; red and green of colour 0
    // are overwritten.
    const std::size_t colours = bytes.size() - 4 * 16;
    PatchF32(bytes, colours + 0, 3.0f);
    PatchF32(bytes, colours + 4, -2.0f);
    mRenderer.SetGamma(2.2f);
    // The table is read after SetGamma, so it matches the gamma used by the load.
    const uint8_t* table = mRenderer.GetGammaTable();
    LitModel model;
    std::string log;
    ASSERT_TRUE(LoadBytes(bytes, model, log));
    const ModelMesh& part = *model.GetPart(0);
    const float inv255 = 0.003921569f;
    // Above 1 takes the last entry, below 0 the first; the rest round to the nearest entry.
    EXPECT_EQ(part.mColours[0].r, table[255] * inv255);
    EXPECT_EQ(part.mColours[0].g, table[0] * inv255);
    EXPECT_EQ(part.mColours[0].b, table[255] * inv255);
    EXPECT_EQ(part.mColours[1].r, table[191] * inv255); // 0.75 x 255 = 191.25
    EXPECT_EQ(part.mColours[3].r, table[64] * inv255);  // 0.25 x 255 = 63.75
    // Alpha is not passed through the table and keeps its file value.
    EXPECT_EQ(part.mColours[3].a, 0.5f);

    // At gamma 1.0 the file's colours stay as they were, bit for bit.
    mRenderer.SetGamma(1.0f);
    LitModel plain;
    ASSERT_TRUE(LoadBytes(bytes, plain, log));
    // At gamma 1 the values are not clamped either: 3.0 and -2.0 come through unchanged.
    EXPECT_EQ(plain.GetPart(0)->mColours[0].r, 3.0f);
    EXPECT_EQ(plain.GetPart(0)->mColours[0].g, -2.0f);
}

TEST_F(QOBLoaderFiles, TheProgressCallbackRunsBeforeEveryMaterialAndTheBody) {
    // Static so that the lambda can reach the counter without capturing anything; it is reset
    // because a static keeps its value between runs.
    static int calls = 0;
    calls = 0;
    mLoader.SetProgressCallback([] { ++calls; });
    LitModel model;
    ASSERT_TRUE(mLoader.Load(FileName((ModelDir() / "crate_parts.qob").c_str()), model, false));
    // crate_parts.qob holds four materials, and the body adds one more call: 4 + 1 = 5.
    EXPECT_EQ(calls, 4 + 1);
}

TEST_F(QOBLoaderFiles, AResolvedPathIsFoundThroughTheRenderersSearchPathsOrFailsSilently) {
    LitModel model;
    qvtest::LogCapture log;
    // Passing true resolves the name through the renderer's search paths; the missing file returns
    // false without writing any log line.
    EXPECT_TRUE(mLoader.Load(FileName("BOX.QOB"), model, true));
    LitModel missing;
    EXPECT_FALSE(mLoader.Load(FileName("nowhere.qob"), missing, true));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(ChunkHeader, AVersionNameIsFollowedByTheVersionAndTheRealName) {
    struct Case {
        const char* name;
        bool versioned;
        uint32_t version;
        const char* realName;
    };
    const Case cases[] = {
        {"Version", true, 7, "Geometry"},
        // Only the exact spelling: anything else is an ordinary name.
        {"version", false, 0, "version"},
        {"Versions", false, 0, "Versions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::ByteBuilder bytes;
        // The header is a size of 8, the geometry id and a name; "Version" is followed by a
        // version word and the real name.
        bytes.U32(8).U32(chunkid::kGeometry).Text(c.name);
        if (c.versioned)
            bytes.U32(c.version).Text(c.realName);
        // The body, then the next header's first word.
        bytes.U32(0x11111111).U32(0x22222222).U32(0xABCDEF01);
        std::istringstream in(bytes.Str());
        BoundedReader reader(in);
        ChunkHeader header;
        ASSERT_TRUE(ReadChunkHeader(reader, header));
        EXPECT_EQ(header.mSize, 8u);
        EXPECT_EQ(header.mId, chunkid::kGeometry);
        EXPECT_EQ(header.mVersion, c.version);
        EXPECT_EQ(std::string(header.mName.Text()), c.realName);
        // Skipping moves exactly the body's size, whatever the form of the header.
        SkipChunk(reader, header);
        uint32_t next = 0;
        ASSERT_TRUE(reader.Read(next));
        EXPECT_EQ(next, 0xABCDEF01u);
    }
}

TEST(ChunkHeader, SkippingPastTheEndStopsAtTheEnd) {
    qvtest::ByteBuilder bytes;
    // The header claims 1000 body bytes, but only one 4-byte word follows it.
    bytes.U32(1000).U32(chunkid::kMaterialList).Text("Materials").U32(5);
    std::istringstream in(bytes.Str());
    BoundedReader reader(in);
    ChunkHeader header;
    ASSERT_TRUE(ReadChunkHeader(reader, header));
    SkipChunk(reader, header);
    // Skipping past the end clamps to the end: the reader stays usable and has nothing left to
    // read.
    EXPECT_TRUE(reader.Ok());
    EXPECT_EQ(reader.BytesLeft(), 0u);
}

TEST(CornerIndices, AnIndexOutOfRangeIsFoundWhereverItLiesInTheList) {
    // Lengths about the runs the check may take the lists in; every position of each.
    constexpr uint32_t kRecords = 500;
    constexpr uint32_t kPartVertices = 300;
    // The counts sit around 64 and 128 so that every partial and full run a check could use is
    // covered.
    for (uint64_t count : {1u, 2u, 63u, 64u, 65u, 127u, 128u, 129u, 200u}) {
        std::vector<uint16_t> model(count);
        std::vector<uint16_t> part(count);
        for (uint64_t i = 0; i < count; ++i) {
            // i * 7 % 499 stays below 500 and i * 11 % 299 stays below 300, so the unpatched lists
            // are always in range.
            model[i] = static_cast<uint16_t>(i * 7 % (kRecords - 1));
            part[i] = static_cast<uint16_t>(i * 11 % (kPartVertices - 1));
        }
        ASSERT_TRUE(CornerIndicesWithin(model.data(), part.data(), count, kRecords, kPartVertices));
        for (uint64_t at = 0; at < count; ++at) {
            SCOPED_TRACE(testing::Message() << count << " corners, corner " << at);
            std::vector<uint16_t> m = model;
            std::vector<uint16_t> p = part;
            // The last valid index of each list must pass; setting the model index to the count
            // itself, 500, must fail.
            m[at] = kRecords - 1;
            p[at] = kPartVertices - 1;
            EXPECT_TRUE(CornerIndicesWithin(m.data(), p.data(), count, kRecords, kPartVertices));
            m[at] = kRecords;
            EXPECT_FALSE(CornerIndicesWithin(m.data(), p.data(), count, kRecords, kPartVertices));
            m[at] = model[at];
            // A part index of 0xFFFF must be caught just as a model index is.
            p[at] = 0xFFFF;
            EXPECT_FALSE(CornerIndicesWithin(m.data(), p.data(), count, kRecords, kPartVertices));
            // Past 16 bits every index is in range; with nothing to name, none is.
            EXPECT_TRUE(CornerIndicesWithin(m.data(), p.data(), count, 0x10000, 0x10000));
            EXPECT_FALSE(CornerIndicesWithin(m.data(), p.data(), count, 0, kPartVertices));
        }
    }
    // An empty list with null pointers is in range even when both limits are 0.
    EXPECT_TRUE(CornerIndicesWithin(nullptr, nullptr, 0, 0, 0));
}

} // namespace
