#include "engine/scene/DOBLoader.h"
#include "engine/scene/KOBLoader.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelMesh.h"
#include "engine/scene/QOBLoader.h"
#include "foundation/FileName.h"
#include "tests/scene/ModelFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

bool SameBits(const BoundingSphere& a, const BoundingSphere& b) {
    return std::memcmp(&a, &b, sizeof(BoundingSphere)) == 0;
}

std::string Describe(const BoundingSphere& s) {
    return std::to_string(s.centre.x) + " " + std::to_string(s.centre.y) + " " + std::to_string(s.centre.z) +
           " r " + std::to_string(s.radius);
}

// What the one-pass build must reproduce: the two separate calls on a copy of the model.
void ExpectSameAsSeparateCalls(const LitModel& source) {
    LitModel separate;
    separate.CopyFrom(source);
    LitModel combined;
    combined.CopyFrom(source);
    const bool separateBuilt = separate.BuildPartVertexLists();
    separate.ComputeBounds();
    EXPECT_EQ(combined.BuildVertexListsAndBounds(), separateBuilt);
    EXPECT_EQ(combined.mBuilt, separate.mBuilt);
    EXPECT_TRUE(SameBits(combined.mLocalSphere, separate.mLocalSphere))
        << Describe(combined.mLocalSphere) << " vs " << Describe(separate.mLocalSphere);
    EXPECT_EQ(std::memcmp(&combined.mVertexBox.min, &separate.mVertexBox.min, sizeof(Vector3)), 0);
    EXPECT_EQ(std::memcmp(&combined.mVertexBox.max, &separate.mVertexBox.max, sizeof(Vector3)), 0);
    ASSERT_EQ(combined.GetPartCount(), separate.GetPartCount());
    for (uint32_t i = 0; i < combined.GetPartCount(); ++i) {
        SCOPED_TRACE("part " + std::to_string(i));
        const ModelMesh& a = *combined.GetPart(i);
        const ModelMesh& b = *separate.GetPart(i);
        EXPECT_TRUE(SameBits(a.mLocalSphere, b.mLocalSphere))
            << Describe(a.mLocalSphere) << " vs " << Describe(b.mLocalSphere);
        ASSERT_EQ(a.mBuilt, b.mBuilt);
        if (a.mBuilt == 0)
            continue;
        ASSERT_EQ(a.mBatch.mVertexCount, b.mBatch.mVertexCount);
        int differentVertices = 0;
        for (uint32_t v = 0; v < a.mBatch.mVertexCount; ++v) {
            const RenderVertex& x = a.mBatch.mVertices[static_cast<int32_t>(v)];
            const RenderVertex& y = b.mBatch.mVertices[static_cast<int32_t>(v)];
            differentVertices += x.mTransformed - combined.mVertexRecords.Items() !=
                                     y.mTransformed - separate.mVertexRecords.Items() ||
                                 x.mSourceIndex != y.mSourceIndex;
        }
        EXPECT_EQ(differentVertices, 0);
        int differentCorners = 0;
        for (uint32_t k = 0; k < a.mTriangleCount * 3; ++k) {
            const int32_t at = static_cast<int32_t>(k);
            differentCorners += a.mBatch.mFaceVertices[at] - a.mBatch.mVertices.Items() !=
                                b.mBatch.mFaceVertices[at] - b.mBatch.mVertices.Items();
        }
        EXPECT_EQ(differentCorners, 0);
    }
}

// What a built model must hold, worked out the plain way from its records and corners with the
// library's own box and sphere: the box of every record grown from boxBefore, the model's sphere
// as BoundingSphere::EncloseEach over the records and each part's over its every corner (both
// 5 % wider), and per part one render vertex per record in order of first appearance, pointing
// at its record, with the last corner's part vertex and every other member at its default, and
// each corner pointing at its record's render vertex.
void ExpectBuiltAsPlainly(const LitModel& model, const BoundingBox& boxBefore) {
    const int32_t recordCount = model.mVertexRecords.Count();
    const TransformedVertex* records = model.mVertexRecords.Items();
    if (recordCount > 0) {
        BoundingBox box = boxBefore;
        for (int32_t i = 0; i < recordCount; ++i)
            box.AddPoint(records[i].mPosition);
        EXPECT_EQ(std::memcmp(&model.mVertexBox.min, &box.min, sizeof(Vector3)), 0);
        EXPECT_EQ(std::memcmp(&model.mVertexBox.max, &box.max, sizeof(Vector3)), 0);
        BoundingSphere sphere;
        sphere.EncloseEach(recordCount, [records](int32_t i) { return &records[i].mPosition; });
        sphere.radius *= 1.05f;
        EXPECT_TRUE(SameBits(model.mLocalSphere, sphere))
            << Describe(model.mLocalSphere) << " vs " << Describe(sphere);
    }
    const RenderVertex plain;
    for (uint32_t i = 0; i < model.GetPartCount(); ++i) {
        SCOPED_TRACE("part " + std::to_string(i));
        const ModelMesh& part = *model.GetPart(i);
        ASSERT_EQ(part.mBuilt, 1);
        const int32_t corners = static_cast<int32_t>(part.mTriangleCount * 3);
        if (recordCount > 0) {
            BoundingSphere sphere;
            sphere.EncloseEach(corners, [&](int32_t k) { return &records[part.mModelIndices[k]].mPosition; });
            sphere.radius *= 1.05f;
            EXPECT_TRUE(SameBits(part.mLocalSphere, sphere))
                << Describe(part.mLocalSphere) << " vs " << Describe(sphere);
        }
        std::vector<int32_t> vertexOf(static_cast<size_t>(recordCount), -1);
        std::vector<uint16_t> recordOf;
        std::vector<uint16_t> sourceOf;
        std::vector<int32_t> cornerVertex;
        for (int32_t k = 0; k < corners; ++k) {
            const uint16_t m = part.mModelIndices[k];
            if (vertexOf[m] < 0) {
                vertexOf[m] = static_cast<int32_t>(recordOf.size());
                recordOf.push_back(m);
                sourceOf.push_back(0);
            }
            sourceOf[static_cast<size_t>(vertexOf[m])] = part.mPartIndices[k];
            cornerVertex.push_back(vertexOf[m]);
        }
        const RenderBatchContainer& batch = part.mBatch;
        ASSERT_EQ(batch.mVertexCount, recordOf.size());
        ASSERT_GE(static_cast<size_t>(batch.mVertices.Count()), recordOf.size());
        ASSERT_GE(batch.mFaceVertices.Count(), corners);
        int different = 0;
        for (size_t v = 0; v < recordOf.size(); ++v) {
            const RenderVertex& x = batch.mVertices[static_cast<int32_t>(v)];
            different += x.mTransformed != &records[recordOf[v]] || x.mSourceIndex != sourceOf[v] ||
                         std::memcmp(x.mTexCoords, plain.mTexCoords, sizeof(plain.mTexCoords)) != 0 ||
                         std::memcmp(x.mColour, plain.mColour, sizeof(plain.mColour)) != 0 ||
                         x.mSpecular != plain.mSpecular || x.mInside != plain.mInside ||
                         x.mCollectStamp != plain.mCollectStamp || x.mBatchIndex != plain.mBatchIndex ||
                         x.mBatchStamp != plain.mBatchStamp || x.mLineStamp != plain.mLineStamp ||
                         x.mPackedColour != plain.mPackedColour;
        }
        EXPECT_EQ(different, 0);
        different = 0;
        for (int32_t k = 0; k < corners; ++k)
            different += batch.mFaceVertices[k] != &batch.mVertices[cornerVertex[static_cast<size_t>(k)]];
        EXPECT_EQ(different, 0);
    }
}

// A part of random corners over the records: runs that come back to earlier records (as the
// triangles of a mesh do), so that later corners repeat points the sphere has already grown over.
std::unique_ptr<ModelMesh> RandomPart(std::mt19937& random, uint32_t records, uint32_t triangles) {
    auto part = std::make_unique<ModelMesh>();
    const uint32_t partVertices = 1 + random() % 40;
    part->mPartVertexCount = partVertices;
    part->mVertexCount = partVertices;
    part->mColours.SetSize(static_cast<int32_t>(partVertices));
    part->mNormals.SetSize(static_cast<int32_t>(partVertices));
    part->mTriangleCount = triangles;
    part->mPlanes.SetSize(static_cast<int32_t>(triangles));
    uint32_t cursor = random() % records;
    for (uint32_t k = 0; k < triangles * 3; ++k) {
        // Often the same record again at once: a point the sphere has just grown to reach lies
        // on its surface, and rounding may put it a hair outside.
        const uint32_t step = random() % 8;
        cursor = step < 6 ? (cursor + step / 2) % records : random() % records;
        part->mModelIndices.Append(static_cast<uint16_t>(cursor));
        part->mPartIndices.Append(static_cast<uint16_t>(random() % partVertices));
    }
    return part;
}

// A generated model loaded by the loader of its extension; null when the loader refuses it.
std::unique_ptr<LitModel> LoadGenerated(const std::filesystem::path& path, const std::string& extension) {
    const FileName name(path.c_str());
    std::unique_ptr<LitModel> model;
    bool ok = false;
    if (extension == ".qob") {
        QOBLoader loader;
        model = std::make_unique<LitModel>();
        ok = loader.Load(name, *model, false);
    } else if (extension == ".kob") {
        KOBLoader loader;
        model = std::make_unique<KOBModel>();
        ok = loader.Load(name, *model, false);
    } else {
        DOBLoader loader;
        model = std::make_unique<LitModel>();
        ok = loader.Load(name, *model, false);
    }
    return ok ? std::move(model) : nullptr;
}

// Every generated model its loader takes (the damaged samples are refused, and their bounds are
// no one's), the large benchmark ones included; how many there were.
template <typename Check>
int ForEachLoadedModel(Check check) {
    int loaded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scenetest::ModelDir())) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".qob" && extension != ".kob" && extension != ".dob")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        if (const std::unique_ptr<LitModel> model = LoadGenerated(entry.path(), extension)) {
            ++loaded;
            check(*model);
        }
    }
    return loaded;
}

} // namespace

TEST(LitModelBounds, OnePassBuildGivesTheListsAndBoundsOfTheTwoCallsBitForBit) {
    std::mt19937 random(33);
    std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        LitModel model;
        const uint32_t records = 1 + random() % 300;
        for (uint32_t i = 0; i < records; ++i) {
            TransformedVertex record;
            const int kind = static_cast<int>(random() % 20);
            const float x = coordinate(random);
            const float y = coordinate(random);
            const float z = coordinate(random);
            // Plain points; points on a shell (most lie near the sphere's surface and make it
            // grow); points on a coarse grid (ties on an axis, equal points under other records);
            // signed zeros and damaged coordinates.
            const float length = std::sqrt(x * x + y * y + z * z);
            if (kind < 6 || length == 0.0f)
                record.mPosition = Vector3(x, y, z);
            else if (kind < 12)
                record.mPosition = Vector3(x, y, z) * (400.0f / length);
            else if (kind < 17)
                record.mPosition = Vector3(std::round(x / 100.0f) * 100.0f, std::round(y / 250.0f) * 250.0f,
                                           std::round(z / 100.0f) * 100.0f);
            else if (kind == 17)
                record.mPosition = Vector3(-0.0f, 0.0f, -0.0f);
            else if (kind == 18)
                record.mPosition = Vector3(x, nan, z);
            else
                record.mPosition = Vector3(std::numeric_limits<float>::infinity(), y, z);
            model.mVertexRecords.Append(record);
        }
        const uint32_t parts = random() % 5;
        for (uint32_t p = 0; p < parts; ++p) {
            const uint32_t triangles = random() % 6 == 0 ? 0 : 1 + random() % 200;
            auto part = RandomPart(random, records, triangles);
            // Now and then a corner that names no record: the part is left unbuilt and its
            // sphere passes over that corner.
            if (triangles > 0 && random() % 6 == 0)
                part->mModelIndices[static_cast<int32_t>(random() % (triangles * 3))] =
                    static_cast<uint16_t>(records + random() % 5);
            model.AddPart(std::move(part));
        }
        ExpectSameAsSeparateCalls(model);
    }
}

TEST(LitModelBounds, AModelWithoutRecordsKeepsItsBoundsAndBuildsOnlyEmptyParts) {
    LitModel model;
    model.mLocalSphere = BoundingSphere(Vector3(1.0f, 2.0f, 3.0f), 4.0f);
    auto empty = std::make_unique<ModelMesh>();
    empty->mLocalSphere = BoundingSphere(Vector3(5.0f, 6.0f, 7.0f), 8.0f);
    model.AddPart(std::move(empty));
    EXPECT_TRUE(model.BuildVertexListsAndBounds());
    EXPECT_TRUE(SameBits(model.mLocalSphere, BoundingSphere(Vector3(1.0f, 2.0f, 3.0f), 4.0f)));
    EXPECT_TRUE(SameBits(model.GetPart(0)->mLocalSphere, BoundingSphere(Vector3(5.0f, 6.0f, 7.0f), 8.0f)));

    std::mt19937 random(7);
    model.AddPart(RandomPart(random, 3, 2));
    ExpectSameAsSeparateCalls(model);
}

// Every generated model, the large benchmark ones included: the loaders build the bounds in one
// pass with the lists, and they must be what ComputeBounds finds from the loaded model.
TEST(LitModelBounds, EveryGeneratedModelLoadsWithTheBoundsComputeBoundsGives) {
    const int loaded = ForEachLoadedModel([](LitModel& model) {
        const BoundingSphere sphere = model.mLocalSphere;
        std::vector<BoundingSphere> partSpheres;
        for (uint32_t i = 0; i < model.GetPartCount(); ++i)
            partSpheres.push_back(model.GetPart(i)->mLocalSphere);
        model.ComputeBounds();
        EXPECT_TRUE(SameBits(model.mLocalSphere, sphere)) << Describe(sphere);
        for (uint32_t i = 0; i < model.GetPartCount(); ++i)
            EXPECT_TRUE(SameBits(model.GetPart(i)->mLocalSphere, partSpheres[i]))
                << "part " << i << ": " << Describe(partSpheres[i]) << " vs "
                << Describe(model.GetPart(i)->mLocalSphere);
    });
    EXPECT_GE(loaded, 30);
}

// The loaders' build against the plain working-out, on every generated model (the large
// benchmark ones included) and on random models with repeats, ties, signed zeros and damaged
// coordinates.
TEST(LitModelBounds, LoadedAndRandomModelsHoldThePlainListsBoxAndSpheres) {
    const int loaded =
        ForEachLoadedModel([](LitModel& model) { ExpectBuiltAsPlainly(model, BoundingBox()); });
    EXPECT_GE(loaded, 30);

    std::mt19937 random(61);
    std::uniform_real_distribution<float> coordinate(-300.0f, 300.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        LitModel model;
        const uint32_t records = 1 + random() % 400;
        for (uint32_t i = 0; i < records; ++i) {
            const int kind = static_cast<int>(random() % 16);
            const float x = coordinate(random);
            const float y = coordinate(random);
            const float z = coordinate(random);
            TransformedVertex record;
            if (kind < 10)
                record.mPosition = Vector3(x, y, z);
            else if (kind < 13)
                record.mPosition =
                    Vector3(std::round(x / 150.0f) * 150.0f, 0.0f, std::round(z / 150.0f) * 150.0f);
            else if (kind == 13)
                record.mPosition = Vector3(-0.0f, 0.0f, -0.0f);
            else if (kind == 14)
                record.mPosition = Vector3(nan, y, z);
            else
                record.mPosition = Vector3(x, -std::numeric_limits<float>::infinity(), z);
            model.mVertexRecords.Append(record);
        }
        // Part sizes on both sides of the four-point groups of the growth pass.
        const uint32_t parts = 1 + random() % 4;
        for (uint32_t p = 0; p < parts; ++p)
            model.AddPart(RandomPart(random, records, random() % 3 == 0 ? random() % 3 : 1 + random() % 300));
        const BoundingBox before(Vector3(-1.0f, 2.0f, -3.0f), Vector3(1.0f, 2.0f, 3.0f));
        model.mVertexBox = before;
        ASSERT_TRUE(model.BuildVertexListsAndBounds());
        ExpectBuiltAsPlainly(model, before);
    }
}

// A vertex array that grows in steps of more than one: the vertices it gains are made whole and
// the spare ones past the count hold the defaults.
TEST(LitModelBounds, VerticesGainedInStepsAreMadeWholeAndSpareOnesKeepTheirDefaults) {
    std::mt19937 random(5);
    LitModel model;
    for (int i = 0; i < 40; ++i) {
        TransformedVertex record;
        record.mPosition = Vector3(static_cast<float>(i), static_cast<float>(i % 7), -static_cast<float>(i));
        model.mVertexRecords.Append(record);
    }
    auto part = RandomPart(random, 40, 30);
    part->mBatch.mVertices.SetGrowStep(16);
    model.AddPart(std::move(part));
    ASSERT_TRUE(model.BuildVertexListsAndBounds());
    ExpectBuiltAsPlainly(model, BoundingBox());

    const RenderBatchContainer& batch = model.GetPart(0)->mBatch;
    ASSERT_GT(batch.mVertices.Capacity(), batch.mVertices.Count());
    const RenderVertex plain;
    int different = 0;
    for (int32_t v = batch.mVertices.Count(); v < batch.mVertices.Capacity(); ++v) {
        const RenderVertex& x = batch.mVertices.Items()[v];
        different += x.mTransformed != nullptr || x.mSourceIndex != 0 ||
                     std::memcmp(x.mColour, plain.mColour, sizeof(plain.mColour)) != 0 ||
                     x.mSpecular != plain.mSpecular || x.mInside != plain.mInside ||
                     x.mBatchStamp != plain.mBatchStamp || x.mPackedColour != plain.mPackedColour;
    }
    EXPECT_EQ(different, 0);
}
