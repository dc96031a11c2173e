/*
 * Checks three sample body files against expected values generated as JSON. The line mesh and the
 * lit model are read from a byte buffer, compared field by field and written back, and the output
 * must reproduce the file's bytes. The face group is read from a file stream, and its face records
 * are then read one by one from the same stream. The helpers flatten attribute lists and typed
 * vector arrays into doubles so they can be compared directly with the JSON number arrays.
 */
#include "engine/scene/FaceGroup.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/MeshObject.h"
#include "engine/scene/ModelFace.h"
#include "engine/scene/ModelMesh.h"
#include "renderer/RenderAttribute.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::filesystem::path BodyFile(const char* name) {
    return qvtest::SampleDataDir() / "data" / "models" / "bodies" / name;
}

// Walks the drawable's attribute list from Head() along mNext and collects each Type() in list
// order, so the result must match "attribute_types" element by element.
std::vector<double> TypesOf(const Drawable& d) {
    std::vector<double> out;
    for (const RenderAttributeList::Node* n = d.GetAttributes().Head(); n != nullptr; n = n->mNext)
        out.push_back(n->mAttribute->Type());
    return out;
}

template <typename T>
std::vector<double> AsDoubles(const T* values, std::size_t count) {
    std::vector<double> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(static_cast<double>(values[i]));
    return out;
}

// The size is asserted first so the loop never indexes past expected; each entry may differ by
// 1e-6, and a failure reports its index.
void ExpectClose(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << "entry " << i;
}

// Reads the whole file through the reader, then checks that writing gives the file back, apart
// from the 16 bytes at recomputedAt that the reader computes afresh.
template <typename T>
void ReadAndWriteBack(const std::filesystem::path& file, T& object,
                      std::size_t recomputedAt = std::string::npos) {
    const std::string bytes = qvtest::ReadFileBytes(file);
    // Ends the test at once if no bytes came back, so the read and the byte comparisons never run
    // on an empty buffer.
    ASSERT_FALSE(bytes.empty()) << file;
    std::istringstream in(bytes, std::ios::binary);
    ASSERT_TRUE(object.Read(in));
    std::ostringstream out(std::ios::binary);
    ASSERT_TRUE(object.Write(out));
    if (recomputedAt == std::string::npos) {
        EXPECT_EQ(out.str(), bytes);
        return;
    }
    // The sizes must agree before slicing; with recomputedAt = 24, bytes 0 to 23 and 40 onward are
    // compared and bytes 24 to 39 are skipped.
    ASSERT_EQ(out.str().size(), bytes.size());
    EXPECT_EQ(out.str().substr(0, recomputedAt), bytes.substr(0, recomputedAt));
    EXPECT_EQ(out.str().substr(recomputedAt + 16), bytes.substr(recomputedAt + 16));
}

} // namespace

TEST(SampleBodies, PlanOutlineMeshReadsAsGeneratedAndWritesBackTheSameBytes) {
    const auto file = BodyFile("plan_outline.mesh");
    const qvtest::JsonValue expected = qvtest::ExpectedValues(file);
    ASSERT_EQ(expected.GetKind(), qvtest::JsonValue::Kind::kObject);
    MeshObject mesh;
    // The reader computes the local sphere from the positions: the 16 bytes after the name (4 +
    // 13), the user value and the three flags.
    ReadAndWriteBack(file, mesh, 4 + 13 + 4 + 3);
    // The recomputed sphere must lie near centre x 200 and z 150 with radius near 250; y is not
    // checked, and the radius has the wider 0.5 tolerance.
    EXPECT_NEAR(mesh.mLocalSphere.centre.x, 200.0, 0.01);
    EXPECT_NEAR(mesh.mLocalSphere.centre.z, 150.0, 0.01);
    EXPECT_NEAR(mesh.mLocalSphere.radius, 250.0, 0.5);
    EXPECT_EQ(mesh.GetName(), expected["name"].Text().c_str());
    EXPECT_EQ(mesh.GetUserValue(), expected["user_value"].Number());
    EXPECT_EQ(mesh.mHasColours, expected["has_colours"].Number());
    EXPECT_EQ(mesh.mHasTexCoords, expected["has_texture_coordinates"].Number());
    EXPECT_EQ(mesh.mVertexCount, expected["vertex_count"].Number());
    ExpectClose(
        AsDoubles(reinterpret_cast<const float*>(mesh.mPositions.Items()), mesh.mPositions.Count() * 3u),
        expected["positions"].Numbers());
    ExpectClose(AsDoubles(reinterpret_cast<const float*>(mesh.mColours.Items()), mesh.mColours.Count() * 4u),
                expected["colours"].Numbers());
    EXPECT_EQ(mesh.mLayerCount, expected["layer_count"].Number());
    ExpectClose(
        AsDoubles(reinterpret_cast<const float*>(mesh.mTexCoords.Items()), mesh.mTexCoords.Count() * 2u),
        expected["texture_coordinates"].Numbers());
    EXPECT_EQ(mesh.mLineCount, expected["line_count"].Number());
    EXPECT_EQ(AsDoubles(mesh.mLineIndices.Items(), mesh.mLineIndices.Count()),
              expected["line_indices"].Numbers());
    EXPECT_EQ(TypesOf(mesh), expected["attribute_types"].Numbers());
    // The draw pair count is compared with the JSON line count, which means one pair per line.
    EXPECT_EQ(mesh.mDrawPairCount, expected["line_count"].Number());
}

TEST(SampleBodies, CrateModelReadsAsGeneratedAndWritesBackTheSameBytes) {
    const auto file = BodyFile("crate.litmodel");
    const qvtest::JsonValue expected = qvtest::ExpectedValues(file);
    ASSERT_EQ(expected.GetKind(), qvtest::JsonValue::Kind::kObject);
    LitModel model;
    ReadAndWriteBack(file, model);
    EXPECT_EQ(model.GetName(), expected["name"].Text().c_str());
    EXPECT_EQ(model.mDeferred, expected["deferred"].Number());
    ASSERT_EQ(model.mVertexRecords.Count(), expected["vertex_count"].Number());
    std::vector<double> positions;
    // Each vertex record contributes x, y, z in turn, giving the same flat layout as the JSON
    // "positions" array.
    for (const TransformedVertex& v : model.mVertexRecords)
        positions.insert(positions.end(), {v.mPosition.x, v.mPosition.y, v.mPosition.z});
    ExpectClose(positions, expected["positions"].Numbers());
    ASSERT_EQ(model.GetPartCount(), expected["part_count"].Number());
    // Only the first GetPartCount() state flags are compared, one per part.
    EXPECT_EQ(AsDoubles(model.mStateChanges.Items(), model.GetPartCount()),
              expected["state_flags"].Numbers());
    for (uint32_t i = 0; i < model.GetPartCount(); ++i) {
        // Keys for part i take the form "part0_name", "part1_colours" and so on; SCOPED_TRACE tags
        // every failure inside the loop with that prefix.
        const std::string p = "part" + std::to_string(i) + "_";
        SCOPED_TRACE(p);
        const ModelMesh& part = *model.GetPart(i);
        EXPECT_EQ(part.GetName(), expected[p + "name"].Text().c_str());
        EXPECT_EQ(part.mPartVertexCount, expected[p + "part_vertex_count"].Number());
        EXPECT_EQ(TypesOf(part), expected[p + "attribute_types"].Numbers());
        EXPECT_EQ(part.mTriangleCount, expected[p + "triangle_count"].Number());
        EXPECT_EQ(AsDoubles(part.mModelIndices.Items(), part.mModelIndices.Count()),
                  expected[p + "model_indices"].Numbers());
        EXPECT_EQ(AsDoubles(part.mPartIndices.Items(), part.mPartIndices.Count()),
                  expected[p + "part_indices"].Numbers());
        ExpectClose(
            AsDoubles(reinterpret_cast<const float*>(part.mColours.Items()), part.mColours.Count() * 4u),
            expected[p + "colours"].Numbers());
        ExpectClose(
            AsDoubles(reinterpret_cast<const float*>(part.mPlanes.Items()), part.mPlanes.Count() * 4u),
            expected[p + "planes"].Numbers());
        // The render batch's vertex count comes from reading and is checked against
        // "render_vertex_count" separately from the part's own vertex count.
        EXPECT_EQ(part.mBatch.mVertexCount, expected[p + "render_vertex_count"].Number());
    }
}

TEST(SampleBodies, FloorFaceGroupAndItsFacesReadAsGenerated) {
    const auto file = BodyFile("floor.facegroup");
    const qvtest::JsonValue expected = qvtest::ExpectedValues(file);
    ASSERT_EQ(expected.GetKind(), qvtest::JsonValue::Kind::kObject);
    // The group is read straight from the file with no write-back check, because the face records
    // that follow must be read from the same stream.
    std::ifstream in(file, std::ios::binary);
    FaceGroup group;
    ASSERT_TRUE(group.Read(in));
    EXPECT_EQ(group.mName, expected["name"].Text().c_str());
    EXPECT_EQ(group.mId, expected["id"].Number());
    EXPECT_EQ(AsDoubles(group.mFaces.Items(), group.mFaces.Count()), expected["faces"].Numbers());
    std::vector<double> records;
    ModelFace face;
    // One face record follows the group for each entry in mFaces; each record adds six numbers
    // (three vertex indices, then the plane, part and group indices) in the order of
    // "face_records".
    for (int i = 0; i < group.mFaces.Count(); ++i) {
        ASSERT_TRUE(face.Read(in));
        records.insert(records.end(), {double(face.mVertexIndices[0]), double(face.mVertexIndices[1]),
                                       double(face.mVertexIndices[2]), double(face.mPlaneIndex),
                                       double(face.mPartIndex), double(face.mGroupIndex)});
    }
    EXPECT_EQ(records, expected["face_records"].Numbers());
    // One more read must fail, which shows that the number of records equals mFaces.Count()
    // exactly.
    EXPECT_FALSE(face.Read(in)) << "nothing follows the last face";
}
