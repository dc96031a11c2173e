/*
 * Checks the exact binary body that each scene type writes and reads. The layouts nest: the
 * NamedObject body (name, then user value) starts the Drawable body; flags, two spheres and
 * attributes come next; then a colour and texture-coordinate tail; and MeshObject, ModelMesh and
 * LitModel each append their own data after that. Expected bytes are assembled with ByteBuilder
 * helpers that mirror that nesting. CheckBody then requires an exact write, a round trip that
 * writes the same bytes, and a failed read for every truncation. The last test feeds damaged
 * counts and indices to each reader, with control cases that must still read.
 */
#include "engine/scene/ColouredMesh.h"
#include "engine/scene/Drawable.h"
#include "engine/scene/FaceGroup.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/MeshObject.h"
#include "engine/scene/ModelFace.h"
#include "engine/scene/ModelMesh.h"
#include "engine/scene/NamedObject.h"
#include "renderer/RenderAttribute.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

using qvtest::ByteBuilder;

namespace {

// Uses EXPECT rather than ASSERT, so a failed write still returns its bytes for comparison.
template <typename T>
std::string WriteBody(T& object) {
    std::ostringstream out(std::ios::binary);
    EXPECT_TRUE(object.Write(out));
    return out.str();
}

template <typename T>
bool ReadBody(T& object, const std::string& bytes) {
    // Each call makes a new stream, so every truncated prefix is read from offset 0.
    std::istringstream in(bytes, std::ios::binary);
    return object.Read(in);
}

// The object writes exactly the expected bytes; a fresh object reads them and writes them back
// unchanged; and every shorter prefix of them fails the read of a fresh object.
template <typename T>
void CheckBody(T& object, const std::function<std::unique_ptr<T>()>& make, const ByteBuilder& expected) {
    EXPECT_EQ(WriteBody(object), expected.Str());
    auto copy = make();
    ASSERT_TRUE(ReadBody(*copy, expected.Str()));
    EXPECT_EQ(WriteBody(*copy), expected.Str());
    // n runs from 0 to size − 1. That covers the empty input and excludes the full body: a 9-byte
    // body gives 9 failing reads.
    for (std::size_t n = 0; n < expected.Size(); ++n) {
        auto truncated = make();
        EXPECT_FALSE(ReadBody(*truncated, expected.Str().substr(0, n))) << "body cut after " << n << " bytes";
    }
}

ByteBuilder NamedBody(const char* name, uint32_t user) {
    ByteBuilder b;
    b.Text(name).U32(user);
    return b;
}

// A Drawable body with the default flags (0, 1, 0), the given local sphere, a zero world sphere
// and no attributes.
ByteBuilder PlainDrawableBody(const char* name, const BoundingSphere& local) {
    ByteBuilder b = NamedBody(name, 0);
    // The three Drawable flags, then the local sphere as centre x, y, z followed by the radius.
    b.U8(0).U8(1).U8(0);
    b.F32s({local.centre.x, local.centre.y, local.centre.z, local.radius}).F32s({0, 0, 0, 0});
    // The attribute count, 0.
    b.U32(0);
    return b;
}

// Part with three vertices, one layer and the triangle (2, 0, 1) of the model's records.
void FillPart(ModelMesh& part, float shade, uint16_t a, uint16_t b, uint16_t c) {
    part.SetName("part");
    part.mVertexCount = 3;
    // The part vertex count matches the vertex count. The part indices 0, 1 and 2 below must stay
    // under it, which the damaged-body case "part index past the part vertices" relies on.
    part.mPartVertexCount = 3;
    part.mLayerCount = 1;
    part.mColours.SetSize(3);
    part.mTexCoords.SetSize(3);
    part.mNormals.SetSize(3);
    for (int i = 0; i < 3; ++i) {
        part.mColours[i] = Colour(shade, 0.5f * i, 1.0f, 1.0f);
        part.mTexCoords[i] = TexCoord{0.25f * i, 1.0f - 0.25f * i};
        part.mNormals[i] = Vector3(0.0f, 1.0f, static_cast<float>(i));
    }
    part.mTriangleCount = 1;
    part.mPlanes.SetSize(1);
    part.mPlanes[0] = Plane(Vector3(0.0f, 1.0f, 0.0f), -2.0f);
    // The model indices name vertex records of the owning LitModel, while the part indices name
    // this part's own vertices.
    part.mModelIndices.SetSize(3);
    part.mPartIndices.SetSize(3);
    part.mModelIndices[0] = a;
    part.mModelIndices[1] = b;
    part.mModelIndices[2] = c;
    for (int k = 0; k < 3; ++k)
        part.mPartIndices[k] = static_cast<uint16_t>(k);
}

ByteBuilder PartBody(float shade, uint16_t a, uint16_t b, uint16_t c) {
    // The colour count with RGBA per vertex, then the layer count with a u, v pair per vertex. It
    // matches what FillPart sets.
    ByteBuilder layers;
    layers.U32(3);
    for (int i = 0; i < 3; ++i)
        layers.F32(shade).F32(0.5f * i).F32(1.0f).F32(1.0f);
    layers.U32(1);
    for (int i = 0; i < 3; ++i)
        layers.F32(0.25f * i).F32(1.0f - 0.25f * i);

    // A default sphere, because FillPart never computes bounds.
    ByteBuilder body = PlainDrawableBody("part", BoundingSphere());
    body.U8(1).U8(1).Append(layers);
    // The part stores its colours and texture coordinates a second time.
    body.Append(layers);
    for (int i = 0; i < 3; ++i)
        body.F32(0.0f).F32(1.0f).F32(static_cast<float>(i));
    // One plane: the normal (0,1,0), then the distance −2.
    body.U32(1).F32(0.0f).F32(1.0f).F32(0.0f).F32(-2.0f);
    // The three model indices from the arguments, then the part indices 0, 1, 2.
    body.U16(a).U16(b).U16(c).U16(0).U16(1).U16(2);
    return body;
}

} // namespace

TEST(ModelBodies, NamedObjectIsNameThenUserValue) {
    NamedObject object;
    object.SetName("crate");
    // Each of the four bytes differs, so any reordering of the stored bytes would fail the
    // comparison.
    object.SetUserValue(0xA1B2C3D4u);
    CheckBody<NamedObject>(
        object, [] { return std::make_unique<NamedObject>(); }, NamedBody("crate", 0xA1B2C3D4u));
}

TEST(ModelBodies, DrawableStoresFlagsSpheresAndTypedAttributesInListOrder) {
    Drawable drawable;
    drawable.SetName("marker");
    drawable.SetUserValue(2);
    drawable.mDeferred = 1;
    drawable.mCull = 0;
    drawable.mThirdFlag = 1;
    drawable.mLocalSphere = BoundingSphere(Vector3(1, 2, 3), 4);
    drawable.mWorldSphere = BoundingSphere(Vector3(5, 6, 7), 8);
    auto* zbuffer = new ZBufferAttribute;
    zbuffer->mCompare = ZFunction::Greater;
    zbuffer->mWrite = 0;
    auto* dither = new DitherAttribute;
    dither->mValue = StateSwitch::Off;
    drawable.AddAttribute(zbuffer);
    drawable.AddAttribute(dither);

    ByteBuilder expected = NamedBody("marker", 2);
    // The flags follow the order mDeferred, mCull, mThirdFlag (1, 0, 1), then the local sphere,
    // the world sphere and the attribute count 2.
    expected.U8(1).U8(0).U8(1).F32s({1, 2, 3, 4}).F32s({5, 6, 7, 8}).U32(2);
    // Each attribute is written as a type id followed by its values, in the order the attributes
    // were added.
    expected.U32(14).U32(1).U32(4).U32(0);
    expected.U32(4).U32(1);
    CheckBody<Drawable>(
        drawable, [] { return std::make_unique<Drawable>(); }, expected);

    Drawable copy;
    ASSERT_TRUE(ReadBody(copy, expected.Str()));
    EXPECT_EQ(copy.GetAttributes().Count(), 2u);
    // Looks the attribute up by its type id and casts it, which checks that the read produced the
    // right class with its fields intact.
    const auto* readZ = AttributeCast<ZBufferAttribute>(copy.GetAttributes().Find(ZBufferAttribute::kType));
    ASSERT_NE(readZ, nullptr);
    EXPECT_EQ(readZ->mCompare, ZFunction::Greater);
    EXPECT_EQ(readZ->mWrite, 0u);
}

TEST(ModelBodies, ColouredMeshStoresColoursThenLayersLayerAfterLayer) {
    ColouredMesh mesh;
    mesh.SetName("cm");
    // mHasTexCoords shows up as the second of the two bytes written after the Drawable body (1, 0
    // here).
    mesh.mHasTexCoords = 0;
    mesh.mVertexCount = 2;
    mesh.mLayerCount = 2;
    mesh.mColours.SetSize(2);
    mesh.mColours[0] = Colour(0.5f, 0.25f, 1.0f, 1.0f);
    mesh.mColours[1] = Colour(0.0f, 0.0f, 0.0f, 0.5f);
    mesh.mTexCoords.SetSize(4);
    for (int i = 0; i < 4; ++i)
        mesh.mTexCoords[i] = TexCoord{static_cast<float>(i), -static_cast<float>(i)};

    ByteBuilder expected = PlainDrawableBody("cm", BoundingSphere());
    expected.U8(1).U8(0).U32(2);
    // Colours are stored vertex by vertex as r, g, b, a.
    expected.F32(0.5f).F32(0.25f).F32(1.0f).F32(1.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.5f);
    // Layer count 2, then 2 vertices × 2 layers = 4 coordinate pairs, in the order of mTexCoords.
    expected.U32(2);
    for (int i = 0; i < 4; ++i)
        expected.F32(static_cast<float>(i)).F32(-static_cast<float>(i));
    CheckBody<ColouredMesh>(
        mesh, [] { return std::make_unique<ColouredMesh>(); }, expected);
}

TEST(ModelBodies, EmptyColouredMeshBodyIsTenBytesAfterTheDrawableBody) {
    ColouredMesh mesh;
    const std::string drawablePart = [&] {
        Drawable d;
        return WriteBody(d);
    }();
    // 10 bytes: two one-byte flags and two zero four-byte counts (1 + 1 + 4 + 4).
    EXPECT_EQ(WriteBody(mesh).size(), drawablePart.size() + 10);
}

TEST(ModelBodies, MeshObjectStoresPositionsAndLinePairs) {
    MeshObject mesh;
    mesh.SetName("walls");
    auto* blend = new AlphaBlendAttribute;
    blend->mBlend = StateSwitch::On;
    mesh.AddAttribute(blend);
    mesh.mLayerCount = 1;
    // The layer count is set before resizing, so mTexCoords has 3 × 1 entries and can be indexed
    // in the loop below.
    mesh.SetVertexCount(3);
    mesh.SetVertex(0, 0, 0, 0);
    mesh.SetVertex(1, 10, 0, 0);
    mesh.SetVertex(2, 10, 0, 5);
    for (uint32_t i = 0; i < 3; ++i) {
        mesh.SetColour(i, Colour(1.0f, 0.0f, 0.0f, 1.0f));
        mesh.mTexCoords[static_cast<int32_t>(i)] = TexCoord{0.5f, static_cast<float>(i)};
    }
    mesh.mLineCount = 2;
    mesh.mLineIndices.SetSize(4);
    const uint16_t lines[4] = {0, 1, 1, 2};
    for (int i = 0; i < 4; ++i)
        mesh.mLineIndices[i] = lines[i];
    // Must run before writing, because the expected body takes its sphere values from
    // mLocalSphere.
    mesh.ComputeBounds();
    ASSERT_TRUE(mesh.BuildDrawLists());

    const BoundingSphere& s = mesh.mLocalSphere;
    ByteBuilder expected = NamedBody("walls", 0);
    // The world sphere is written as four zeros.
    expected.U8(0).U8(1).U8(0).F32s({s.centre.x, s.centre.y, s.centre.z, s.radius}).F32s({0, 0, 0, 0});
    // Attribute count 1, followed by the blend attribute's words.
    expected.U32(1).U32(0).U32(0).U32(2).U32(3);
    expected.U8(1).U8(1).U32(3);
    for (int i = 0; i < 3; ++i)
        expected.F32(1).F32(0).F32(0).F32(1);
    expected.U32(1);
    for (int i = 0; i < 3; ++i)
        expected.F32(0.5f).F32(static_cast<float>(i));
    // The position count 3, then x, y, z for each vertex.
    expected.U32(3).F32(0).F32(0).F32(0).F32(10).F32(0).F32(0).F32(10).F32(0).F32(5);
    // The line count, then two 16-bit indices per line.
    expected.U32(2).U16(0).U16(1).U16(1).U16(2);
    CheckBody<MeshObject>(
        mesh, [] { return std::make_unique<MeshObject>(); }, expected);

    MeshObject read;
    ASSERT_TRUE(ReadBody(read, expected.Str()));
    EXPECT_EQ(read.mBuilt, 1);
    EXPECT_EQ(read.mVertexCount, 3u);
    // Reading builds the draw lists, one pair per line.
    EXPECT_EQ(read.mDrawPairCount, 2u);
    EXPECT_TRUE(read.mLocalSphere == mesh.mLocalSphere);
}

TEST(ModelBodies, ModelMeshStoresItsLayersTwiceThenNormalsPlanesAndIndices) {
    ModelMesh part;
    FillPart(part, 0.75f, 2, 0, 1);
    CheckBody<ModelMesh>(
        part, [] { return std::make_unique<ModelMesh>(); }, PartBody(0.75f, 2, 0, 1));
}

TEST(ModelBodies, ModelMeshWithoutTrianglesEndsAfterItsTriangleCount) {
    ModelMesh part;
    const std::string written = WriteBody(part);
    ASSERT_GE(written.size(), 4u);
    // An empty part's body ends with its zero four-byte triangle count, so no plane or index data
    // follows it.
    EXPECT_EQ(written.substr(written.size() - 4), std::string(4, '\0'));
    ModelMesh read;
    EXPECT_TRUE(ReadBody(read, written));
    EXPECT_EQ(read.mTriangleCount, 0u);
}

TEST(ModelBodies, LitModelStoresRecordsWholePartsAndStoredFlags) {
    LitModel model;
    model.SetName("model");
    // Four records, one more than each part's three vertices, because the second part names record
    // 3.
    model.mVertexRecords.SetSize(4);
    for (int i = 0; i < 4; ++i) {
        TransformedVertex& v = model.mVertexRecords[i];
        v.mStamp = 100u + static_cast<uint32_t>(i);
        v.mPosition = Vector3(static_cast<float>(i), 2.0f * i, -1.0f);
        v.mScreenX = 0.5f;
        v.mRhw = 3.0f;
    }
    auto first = std::make_unique<ModelMesh>();
    FillPart(*first, 0.75f, 2, 0, 1);
    auto second = std::make_unique<ModelMesh>();
    FillPart(*second, 0.25f, 0, 2, 3);
    model.AddPart(std::move(first));
    model.AddPart(std::move(second));
    // Both parts carry the same (empty) attribute list; the stored flags say otherwise and win.
    model.mStateChanges[0] = 1;
    model.mStateChanges[1] = 1;

    ByteBuilder expected = PlainDrawableBody("model", BoundingSphere());
    // An empty colour tail: two flag bytes and two zero counts.
    expected.U8(1).U8(1).U32(0).U32(0);
    expected.U32(4);
    for (int i = 0; i < 4; ++i) {
        // Eight words per record: the stamp, the position, mScreenX, two zero floats, then mRhw.
        expected.U32(100u + static_cast<uint32_t>(i)).F32(static_cast<float>(i)).F32(2.0f * i).F32(-1.0f);
        expected.F32(0.5f).F32(0.0f).F32(0.0f).F32(3.0f);
    }
    // The part count 2, then each part's complete body.
    expected.U32(2).Append(PartBody(0.75f, 2, 0, 1)).Append(PartBody(0.25f, 0, 2, 3));
    // One stored flag byte per part, in part order.
    expected.U8(1).U8(1);
    CheckBody<LitModel>(
        model, [] { return std::make_unique<LitModel>(); }, expected);

    LitModel read;
    ASSERT_TRUE(ReadBody(read, expected.Str()));
    ASSERT_EQ(read.GetPartCount(), 2u);
    EXPECT_EQ(read.mStateChanges[1], 1);
    EXPECT_EQ(read.mBuilt, 1);
    EXPECT_EQ(read.GetPart(0)->mBatch.mVertexCount, 3u);
    // The second part's third model index is 3, so its third face vertex must point at record 3 of
    // the read model.
    EXPECT_EQ(read.GetPart(1)->mBatch.mFaceVertices[2]->mTransformed, &read.mVertexRecords[3]);
}

TEST(ModelBodies, ModelFaceIsTwelveBytesOfIndices) {
    ModelFace face;
    face.mVertexIndices[0] = 1;
    face.mVertexIndices[1] = 2;
    face.mVertexIndices[2] = 3;
    face.mPlaneIndex = 9;
    face.mGroupIndex = 4;
    ByteBuilder expected;
    // Six 16-bit values make 12 bytes. 0xFFFF fills the fifth slot, which the test never sets.
    expected.U16(1).U16(2).U16(3).U16(9).U16(0xFFFF).U16(4);
    ASSERT_EQ(expected.Size(), ModelFace::kBodySize);
    CheckBody<ModelFace>(
        face, [] { return std::make_unique<ModelFace>(); }, expected);
}

TEST(ModelBodies, FaceGroupIsNameIdAndFaceIndices) {
    FaceGroup group;
    group.mName = "floor";
    group.mId = 0x0C;
    group.mFaces.Append(3);
    group.mFaces.Append(7);
    group.mFaces.Append(65535);
    ByteBuilder expected;
    // Name, id, face count 3, then each face as a 16-bit index. 65535 reads back as an ordinary
    // index.
    expected.Text("floor").U32(0x0C).U32(3).U16(3).U16(7).U16(65535);
    CheckBody<FaceGroup>(
        group, [] { return std::make_unique<FaceGroup>(); }, expected);
}

TEST(ModelBodies, DamagedCountsAndIndicesFailTheReadCleanly) {
    const ByteBuilder empty = PlainDrawableBody("x", BoundingSphere());
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> read;
        ByteBuilder body;
        // Cases are refusals unless they say otherwise.
        bool reads = false;
    };
    auto colouredRead = [](const std::string& b) {
        ColouredMesh m;
        return ReadBody(m, b);
    };
    auto meshRead = [](const std::string& b) {
        MeshObject m;
        return ReadBody(m, b);
    };
    auto partRead = [](const std::string& b) {
        ModelMesh m;
        return ReadBody(m, b);
    };
    auto modelRead = [](const std::string& b) {
        LitModel m;
        return ReadBody(m, b);
    };
    auto drawableRead = [](const std::string& b) {
        Drawable d;
        return ReadBody(d, b);
    };
    auto groupRead = [](const std::string& b) {
        FaceGroup g;
        return ReadBody(g, b);
    };
    ByteBuilder noAttributes = NamedBody("x", 0);
    noAttributes.U8(0).U8(1).U8(0).F32s({0, 0, 0, 0}).F32s({0, 0, 0, 0});
    // An empty ColouredMesh tail and an empty RenderObject.
    ByteBuilder emptyMesh = empty;
    // The two flag bytes, then zero colours and zero layers. MeshObject, ModelMesh and LitModel
    // cases append their own data after this.
    emptyMesh.U8(1).U8(1).U32(0).U32(0);

    // Two vertices with their colours and no layers.
    ByteBuilder twoVertices = empty;
    // Colour count 2 with two RGBA colours, then layer count 0.
    twoVertices.U8(1).U8(1).U32(2).F32(1).F32(1).F32(1).F32(1).F32(1).F32(1).F32(1).F32(1).U32(0);

    std::vector<Case> cases;
    // Type id 15 is refused and 14 is accepted as a control, so the reader's limit lies between
    // them.
    cases.push_back({"attribute type id 15", drawableRead, ByteBuilder(noAttributes).U32(1).U32(15).U32(0)});
    cases.push_back({"attribute type id 14 (control)", drawableRead,
                     ByteBuilder(noAttributes).U32(1).U32(14).U32(1).U32(3).U32(1), true});
    cases.push_back({"attribute count beyond the body", drawableRead,
                     ByteBuilder(noAttributes).U32(0x40000000).U32(4).U32(0)});
    // Trailing words give the two lists of a texture attribute differing counts, which must be
    // refused.
    cases.push_back({"texture list with differing counts", drawableRead,
                     ByteBuilder(noAttributes).U32(1).U32(8).U32(0).U32(1).U32(0).U32(0).U32(0)});
    cases.push_back(
        {"vertex count beyond the body", colouredRead, ByteBuilder(empty).U8(1).U8(1).U32(0xFFFFFFFF)});
    // V × L = 2^32 pairs: a 32-bit product would wrap to 0 and pass.
    cases.push_back({"V x L overflowing 32 bits", colouredRead,
                     ByteBuilder(empty).U8(1).U8(1).U32(0x10000).U32(0).U32(0x10000)});
    cases.push_back(
        {"line index past the vertices", meshRead,
         ByteBuilder(twoVertices).U32(2).F32(0).F32(0).F32(0).F32(1).F32(1).F32(1).U32(1).U16(0).U16(2)});
    cases.push_back(
        {"line index on the last vertex (control)", meshRead,
         ByteBuilder(twoVertices).U32(2).F32(0).F32(0).F32(0).F32(1).F32(1).F32(1).U32(1).U16(0).U16(1),
         true});
    cases.push_back(
        {"colours stored for fewer vertices than the positions", meshRead,
         ByteBuilder(emptyMesh).U32(2).F32(0).F32(0).F32(0).F32(1).F32(1).F32(1).U32(1).U16(0).U16(1)});
    cases.push_back(
        {"line count beyond the body", meshRead, ByteBuilder(emptyMesh).U32(0).U32(0x80000000).U16(0)});
    cases.push_back({"part index past the part vertices", partRead,
                     ByteBuilder(emptyMesh)
                         .U32(1)
                         .F32(1)
                         .F32(1)
                         .F32(1)
                         .F32(1)
                         .U32(0)
                         .F32(0)
                         .F32(1)
                         .F32(0)
                         .U32(1)
                         .F32(0)
                         .F32(1)
                         .F32(0)
                         .F32(0)
                         .U16(0)
                         .U16(0)
                         .U16(0)
                         .U16(0)
                         .U16(0)
                         .U16(1)});
    cases.push_back({"triangle count beyond the body", partRead,
                     ByteBuilder(emptyMesh).U32(0).U32(0).U32(0x20000000).F32(0)});
    cases.push_back(
        {"part count beyond the body", modelRead, ByteBuilder(emptyMesh).U32(0).U32(0xFFFFFFFF).U8(1)});
    cases.push_back(
        {"vertex records beyond the body", modelRead, ByteBuilder(emptyMesh).U32(0x08000000).U32(0)});
    for (uint16_t index : {uint16_t{5}, uint16_t{0}}) {
        // One triangle naming model vertex 5 of a model with one vertex record.
        ByteBuilder partBody = PlainDrawableBody("p", BoundingSphere());
        partBody.U8(1).U8(1).U32(0).U32(0).U32(1).F32(1).F32(1).F32(1).F32(1).U32(0).F32(0).F32(1).F32(0);
        partBody.U32(1).F32(0).F32(1).F32(0).F32(0).U16(0).U16(index).U16(0).U16(0).U16(0).U16(0);
        ByteBuilder model = emptyMesh;
        // One vertex record of eight zero words.
        model.U32(1).U32(0).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0);
        // One part, then its single stored flag byte.
        model.U32(1).Append(partBody).U8(1);
        cases.push_back(
            {index == 0 ? "model index on the only record (control)" : "model index past the vertex records",
             modelRead, model, index == 0});
    }
    cases.push_back(
        {"face count beyond the body", groupRead, ByteBuilder().Text("g").U32(0).U32(0x7FFFFFFF).U16(1)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each reader lambda builds a fresh object, so no case sees state left by another.
        EXPECT_EQ(c.read(c.body.Str()), c.reads);
    }
}
