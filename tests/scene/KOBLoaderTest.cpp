#include "engine/scene/KOBLoader.h"
#include "engine/scene/ChunkHeader.h"
#include "engine/scene/KOBModel.h"
#include "foundation/BoundedReader.h"
#include "foundation/MemoryStreamBuffer.h"
#include "tests/scene/ModelFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

using scenetest::ModelBytes;
using scenetest::ModelDir;
using scenetest::PatchU16;
using scenetest::PatchU32;

class KOBLoaderFiles : public scenetest::ModelFileTest {
protected:
    bool LoadBytes(const std::string& bytes, KOBModel& model, std::string& log) {
        const auto file = mDir / "model.kob";
        qvtest::WriteFileBytes(file, bytes);
        qvtest::LogCapture capture;
        const bool loaded = mLoader.Load(FileName(file.c_str()), model, false);
        log = scenetest::JoinedLog(capture);
        return loaded;
    }

    qvtest::TempDir mDir;
    KOBLoader mLoader;
};

std::vector<float> Floats(const Vector3* const* corners) {
    std::vector<float> out;
    for (int k = 0; k < 3; ++k) {
        out.push_back(corners[k]->x);
        out.push_back(corners[k]->y);
        out.push_back(corners[k]->z);
    }
    return out;
}

std::vector<float> Floats(const std::vector<double>& values) {
    return std::vector<float>(values.begin(), values.end());
}

void ExpectFaces(const KOBModel& model, const qvtest::JsonValue& expected) {
    ASSERT_EQ(model.GetFaceCount(), expected["face_count"].Number());
    for (uint32_t i = 0; i < model.GetFaceCount(); ++i) {
        const std::string key = "face" + std::to_string(i) + "_";
        SCOPED_TRACE(key);
        const ModelFace& face = *model.GetFace(i);
        EXPECT_EQ(face.mPartIndex, expected[key + "part"].Number());
        EXPECT_EQ(face.mPlaneIndex, expected[key + "triangle"].Number());
        EXPECT_EQ(face.mGroupIndex, expected[key + "group"].Number());
        EXPECT_EQ(face.mOwner, &model);
        ASSERT_NE(face.mCorners[0], nullptr);
        ASSERT_NE(face.mPlane, nullptr);
        EXPECT_EQ(Floats(face.mCorners), Floats(expected[key + "corner_positions"].Numbers()));
        EXPECT_EQ((std::vector<float>{face.mPlane->normal.x, face.mPlane->normal.y, face.mPlane->normal.z,
                                      face.mPlane->d}),
                  Floats(expected[key + "plane"].Numbers()));
        const std::string texture = expected[key + "texture"].Text();
        if (texture.empty())
            EXPECT_EQ(face.mTexture, nullptr);
        else
            EXPECT_NE(face.mTexture, nullptr);
        // The corners of a part's face are the model's own vertex records.
        if (face.mPartIndex != ModelFace::kNone) {
            EXPECT_EQ(face.mCorners[0], &model.mVertexRecords[face.mVertexIndices[0]].mPosition);
        }
    }
    ASSERT_EQ(model.GetGroupCount(), expected["group_count"].Number());
    for (uint32_t g = 0; g < model.GetGroupCount(); ++g) {
        const std::string key = "group" + std::to_string(g) + "_";
        const FaceGroup& group = *model.GetGroup(g);
        EXPECT_EQ(std::string(group.mName.Text() ? group.mName.Text() : ""), expected[key + "name"].Text());
        EXPECT_EQ(group.mId, expected[key + "id"].Number());
        EXPECT_EQ(std::vector<double>(group.mFaces.begin(), group.mFaces.end()),
                  expected[key + "faces"].Numbers());
        EXPECT_EQ(group.mOwner, &model);
    }
}

TEST_F(KOBLoaderFiles, EveryGeneratedModelLoadsToItsExpectedValues) {
    const auto files = scenetest::ModelFiles(".kob");
    ASSERT_GE(files.size(), 2u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const qvtest::JsonValue expected = qvtest::ExpectedValues(file);
        KOBModel model;
        // The notices name the model; the managers name it after loading, so name it here.
        model.SetName(file.filename().c_str());
        mRenderer.mLog.clear();
        qvtest::LogCapture log;
        ASSERT_TRUE(mLoader.Load(FileName(file.c_str()), model, false));
        EXPECT_EQ(scenetest::JoinedLog(log), expected["log"].Text());
        EXPECT_EQ(scenetest::JoinedNotices(mRenderer.mLog), expected["notices"].Text());
        scenetest::ExpectModel(model, expected, mLoader.mMaterials.Items(),
                               static_cast<uint32_t>(mLoader.mMaterials.Count()));
        EXPECT_EQ(std::vector<float>(reinterpret_cast<const float*>(model.mVectors.begin()),
                                     reinterpret_cast<const float*>(model.mVectors.end())),
                  Floats(expected["vectors"].Numbers()));
        EXPECT_EQ(std::vector<float>(reinterpret_cast<const float*>(model.mOwnPlanes.begin()),
                                     reinterpret_cast<const float*>(model.mOwnPlanes.end())),
                  Floats(expected["own_planes"].Numbers()));
        ExpectFaces(model, expected);
    }
}

// The extras of pillar.kob close the file: 4 vectors (4 + 48 bytes), 2 planes (4 + 32), 5 faces
// of 16 bytes (4 + 80), and the groups "front" (2 faces), "floor" (3 faces) and "" (none).
constexpr std::size_t kExtrasSize = 52 + 36 + 84 + (4 + 22 + 24 + 13);
constexpr std::size_t kFaceCount = 88;
constexpr std::size_t kKobFaces = 92;
constexpr std::size_t kFirstGroupFaces = 176 + 10 + 8;

TEST_F(KOBLoaderFiles, ExtrasThatNameNothingAreRefused) {
    struct Case {
        const char* name;
        std::size_t at;
        int width;
        uint32_t value;
    };
    const Case cases[] = {
        {"vector count 65536", 0, 32, 65536},
        {"plane count 65536", 52, 32, 65536},
        {"face count 65536", kFaceCount, 32, 65536},
        {"face count past the end", kFaceCount, 32, 65535},
        {"corner past the vertex records", kKobFaces + 0, 16, 6},
        {"triangle past the part's planes", kKobFaces + 6, 16, 2},
        {"part past the part table", kKobFaces + 12, 32, 2},
        {"corner past the model's own vectors", kKobFaces + 3 * 16 + 2, 16, 4},
        {"plane past the model's own planes", kKobFaces + 3 * 16 + 6, 16, 2},
        {"group face past the face list", kFirstGroupFaces + 2, 16, 5},
        {"group face count 65536", kFirstGroupFaces - 4, 32, 65536},
    };
    const std::string good = ModelBytes("pillar.kob");
    const std::size_t extras = good.size() - kExtrasSize;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        if (c.width == 16)
            PatchU16(bytes, extras + c.at, static_cast<uint16_t>(c.value));
        else
            PatchU32(bytes, extras + c.at, c.value);
        KOBModel model;
        std::string log;
        EXPECT_FALSE(LoadBytes(bytes, model, log));
        EXPECT_EQ(log, "KOBLoader: Invalid model extras.|QOBLoader: Problem loading geometry.");
    }
    KOBModel control;
    std::string log;
    EXPECT_TRUE(LoadBytes(good, control, log));
    EXPECT_EQ(log, "");
}

TEST_F(KOBLoaderFiles, GeometryHeadersAndABodySmallerThanItsPartsFailWithTheirLines) {
    const std::string good = ModelBytes("pillar.kob");
    // The KOB body header: size, id 35, "Version", the version, "KobModel".
    const std::size_t bodySize = scenetest::After(good, "KobModel") - 13 - 4 - 12 - 4 - 4;
    const std::size_t geometrySize = scenetest::After(good, "Geometry") - 13 - 4 - 4;
    struct Case {
        const char* name;
        std::size_t at;
        uint32_t value;
        const char* log;
    };
    const Case cases[] = {
        {"geometry id", geometrySize + 4, 3,
         "KOBLoader: Error loading geometry chunk header|QOBLoader: Problem loading geometry."},
        {"geometry size 0", geometrySize, 0,
         "KOBLoader: Error loading geometry chunk header|QOBLoader: Problem loading geometry."},
        {"body id", bodySize + 4, 3,
         "KOBLoader: Model is not of type .KOB|QOBLoader: Problem loading geometry."},
        {"body size 0", bodySize, 0, "KOBLoader: Model is of size 0.|QOBLoader: Problem loading geometry."},
        {"body smaller than its parts", bodySize, 40,
         "KOBLoader: Model body is smaller than its parts.|QOBLoader: Problem loading geometry."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        PatchU32(bytes, c.at, c.value);
        KOBModel model;
        std::string log;
        EXPECT_FALSE(LoadBytes(bytes, model, log));
        EXPECT_EQ(log, c.log);
    }
}

// big_50k.kob closes with 49,928 faces of 16 bytes and one group "all" of faces 0..39,999:
// group count, name (4 + 4), id, face count and the indices.
constexpr uint32_t kBigFaces = 49928;
constexpr std::size_t kBigGroups = 4 + 8 + 4 + 4 + 2 * 40000;

TEST_F(KOBLoaderFiles, ALargeFaceListIsCheckedToItsLastFaceAndGroupIndex) {
    // Faces and group indices at the ends of the runs the reader may take them in.
    struct Case {
        const char* name;
        bool group; // a group index rather than a face's part word
        uint32_t index;
    };
    const Case cases[] = {
        {"first face", false, 0},
        {"face 2047", false, 2047},
        {"face 2048", false, 2048},
        {"face 4097", false, 4097},
        {"last face", false, kBigFaces - 1},
        {"first group index", true, 0},
        {"group index 63", true, 63},
        {"group index 64", true, 64},
        {"group index 39,935", true, 39935},
        {"last group index", true, 39999},
    };
    const std::string good = ModelBytes("big_50k.kob");
    const std::size_t faces = good.size() - kBigGroups - std::size_t{kBigFaces} * 16;
    ASSERT_EQ(LittleEndianAt<uint32_t>(reinterpret_cast<const unsigned char*>(good.data()) + faces - 4),
              kBigFaces);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        if (c.group)
            PatchU16(bytes, good.size() - 2 * 40000 + 2 * c.index, static_cast<uint16_t>(kBigFaces));
        else
            PatchU32(bytes, faces + 16 * std::size_t{c.index} + 12, 2);
        KOBModel fromFile;
        std::string log;
        EXPECT_FALSE(LoadBytes(bytes, fromFile, log));
        EXPECT_EQ(log, "KOBLoader: Invalid model extras.|QOBLoader: Problem loading geometry.");
        MemoryStreamBuffer memory(bytes.data(), static_cast<uint32_t>(bytes.size()));
        std::istream stream(&memory);
        KOBModel fromMemory;
        qvtest::LogCapture capture;
        EXPECT_FALSE(mLoader.LoadStream(stream, fromMemory));
    }
    KOBModel control;
    std::string log;
    ASSERT_TRUE(LoadBytes(good, control, log));
    EXPECT_EQ(log, "");
    ASSERT_EQ(control.GetFaceCount(), kBigFaces);
    // Face k is grid triangle k of part 0, its plane index k; the grid has 159 positions a row.
    for (uint32_t k : {0u, 2047u, 2048u, kBigFaces - 1}) {
        SCOPED_TRACE(k);
        const ModelFace& face = *control.GetFace(k);
        const uint32_t quad = k / 2;
        const uint32_t a = quad / 158 * 159 + quad % 158;
        const uint32_t first = k % 2 == 0 ? a : a + 1;
        EXPECT_EQ(face.mVertexIndices[0], first);
        EXPECT_EQ(face.mPlaneIndex, k % 65535);
        EXPECT_EQ(face.mPartIndex, 0u);
        EXPECT_EQ(face.mCorners[0], &control.mVertexRecords[static_cast<int32_t>(first)].mPosition);
        EXPECT_EQ(face.mPlane, &control.GetPart(0)->mPlanes[static_cast<int32_t>(k)]);
        EXPECT_EQ(face.mOwner, &control);
    }
    ASSERT_EQ(control.GetGroupCount(), 1u);
    EXPECT_EQ(control.GetGroup(0)->mFaces.Count(), 40000);
    EXPECT_EQ(control.GetGroup(0)->mFaces[39999], 39999);
}

// A loader that skips the extras, as the plain map loader does.
class SkippingLoader : public KOBLoader {
public:
    bool ReadsModelExtras() const override { return false; }
};

TEST_F(KOBLoaderFiles, ALoaderWithoutExtrasSkipsExactlyThemAndStopsAtTheNextEntry) {
    // The material list (which the parts name), then the KOB body, then the next entry.
    const std::string file = ModelBytes("pillar.kob");
    const std::size_t materials = scenetest::After(file, "xxBeginModelxx");
    const std::size_t geometry = scenetest::After(file, "Geometry") - 13 - 8;
    const std::size_t body = scenetest::After(file, "KobModel");
    const uint32_t size = static_cast<uint32_t>(file.size() - body);
    const std::string bytes =
        file.substr(materials, geometry - materials) + file.substr(body) + std::string("\x78\x56\x34\x12", 4);
    std::istringstream in(bytes);
    BoundedReader reader(in);
    SkippingLoader loader;
    ASSERT_TRUE(loader.LoadMaterials(reader));
    KOBModel model;
    ASSERT_TRUE(loader.ReadModelBody(reader, model, size, 3));
    uint32_t next = 0;
    ASSERT_TRUE(reader.Read(next));
    EXPECT_EQ(next, 0x12345678u);
    EXPECT_EQ(model.GetFaceCount(), 0u);
    EXPECT_EQ(model.GetPartCount(), 2u);
}

TEST_F(KOBLoaderFiles, CopiesAndBodiesResolveTheirFacesIntoThemselves) {
    KOBModel model;
    ASSERT_TRUE(mLoader.Load(FileName((ModelDir() / "pillar.kob").c_str()), model, false));
    const qvtest::JsonValue expected = qvtest::ExpectedValues(ModelDir() / "pillar.kob");

    std::unique_ptr<LitModel> clone = model.Clone();
    auto* copy = dynamic_cast<KOBModel*>(clone.get());
    ASSERT_NE(copy, nullptr);

    std::ostringstream out;
    ASSERT_TRUE(model.Write(out));
    KOBModel read;
    std::istringstream in(out.str());
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(in.peek(), EOF);

    for (KOBModel* other : {copy, &read}) {
        ExpectFaces(*other, expected);
        for (uint32_t i = 0; i < other->GetFaceCount(); ++i) {
            const ModelFace& face = *other->GetFace(i);
            // Never into the original's lists.
            for (const Vector3* corner : face.mCorners) {
                EXPECT_TRUE(corner < reinterpret_cast<const Vector3*>(model.mVertexRecords.begin()) ||
                            corner >= reinterpret_cast<const Vector3*>(model.mVertexRecords.end()));
                EXPECT_TRUE(corner < model.mVectors.begin() || corner >= model.mVectors.end());
            }
            EXPECT_EQ(face.mTexture, model.GetFace(i)->mTexture);
        }
    }
}

} // namespace

TEST(KOBModelFaces, MakeFacesFillsUntilTheFirstRefusalAndLeavesTheRestAsMade) {
    struct Case {
        uint32_t count;
        uint32_t refusedAt; // count or more: none refused
    };
    const Case cases[] = {{5, 5}, {5, 0}, {5, 2}, {5, 4}, {1, 1}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " faces, refused at " << c.refusedAt);
        KOBModel model;
        ASSERT_TRUE(model.SetFaceCount(3));
        std::vector<uint32_t> visited;
        const bool filled = model.MakeFaces(c.count, [&](ModelFace& face, uint32_t i) {
            visited.push_back(i);
            face.mPlaneIndex = static_cast<uint16_t>(10 + i);
            return i != c.refusedAt;
        });
        EXPECT_EQ(filled, c.refusedAt >= c.count);
        ASSERT_EQ(model.GetFaceCount(), c.count);
        const uint32_t reached = std::min(c.count, c.refusedAt + 1);
        ASSERT_EQ(visited.size(), reached);
        for (uint32_t i = 0; i < c.count; ++i) {
            const ModelFace& face = *model.GetFace(i);
            EXPECT_EQ(face.mPlaneIndex, i < reached ? 10 + i : 0u) << i;
            EXPECT_EQ(face.mPartIndex, ModelFace::kNone) << i;
            EXPECT_EQ(face.mOwner, nullptr) << i;
        }
    }
}
