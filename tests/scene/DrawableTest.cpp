/*
 * Tests the attribute list that Drawable holds and RenderObject's bounds, storage and copying. The
 * list keeps one attribute per type when attributes are added, and the tests check this together
 * with reference counts: each AttributeRef and each list entry holds one reference. ListOf walks
 * the list from head to tail, so the tests can compare both membership and order. The RenderObject
 * tests check that placement fields feed the world bounds but are neither written nor read with
 * the body, and that CopyFrom resets the object's version and build state.
 */
#include "engine/scene/Drawable.h"
#include "engine/scene/RenderObject.h"
#include "renderer/MaterialColours.h"
#include "renderer/RenderAttribute.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <sstream>
#include <vector>

using qvtest::ByteBuilder;

namespace {

std::vector<RenderAttribute*> ListOf(const Drawable& d) {
    std::vector<RenderAttribute*> out;
    for (const RenderAttributeList::Node* n = d.GetAttributes().Head(); n != nullptr; n = n->mNext)
        out.push_back(n->mAttribute.Get());
    return out;
}

ZBufferAttribute* MakeZBuffer(ZFunction compare) {
    auto* z = new ZBufferAttribute;
    z->mCompare = compare;
    return z;
}

} // namespace

// A count of 2 means one reference from the AttributeRef and one from the list.
TEST(Drawable, AddingAnAttributeOfAKnownTypeReplacesItAndMovesToTheEnd) {
    Drawable d;
    AttributeRef first(MakeZBuffer(ZFunction::Less));
    AttributeRef dither(new DitherAttribute);
    AttributeRef second(MakeZBuffer(ZFunction::Equal));
    d.AddAttribute(first.Get());
    d.AddAttribute(dither.Get());
    EXPECT_EQ(first->RefCount(), 2u);
    d.AddAttribute(second.Get());
    // second replaces first because they share a type, and goes behind dither instead of taking
    // first's slot.
    EXPECT_EQ(ListOf(d), (std::vector<RenderAttribute*>{dither.Get(), second.Get()}));
    EXPECT_EQ(first->RefCount(), 1u) << "the replaced attribute loses the list's reference";
    EXPECT_EQ(second->RefCount(), 2u);

    // Re-adding the entry's own attribute keeps it alive through its removal.
    d.AddAttribute(dither.Get());
    EXPECT_EQ(ListOf(d), (std::vector<RenderAttribute*>{second.Get(), dither.Get()}));
    EXPECT_EQ(dither->RefCount(), 2u);
}

// Removal compares objects by identity, so an equal but separate z-buffer attribute leaves the
// held one in place.
TEST(Drawable, RemoveAttributeTakesOnlyTheVeryObject) {
    Drawable d;
    AttributeRef held(MakeZBuffer(ZFunction::LessEqual));
    AttributeRef equal(MakeZBuffer(ZFunction::LessEqual));
    d.AddAttribute(held.Get());
    d.RemoveAttribute(equal.Get());
    EXPECT_EQ(d.GetAttributes().Count(), 1u);
    d.RemoveAttribute(held.Get());
    EXPECT_EQ(d.GetAttributes().Count(), 0u);
    // Back to 1: the list gave up its own reference and only held's remains.
    EXPECT_EQ(held->RefCount(), 1u);

    d.AddAttribute(held.Get());
    // Added bare, the dither attribute has only the list's reference, which RemoveAttributeOfType
    // drops.
    d.AddAttribute(new DitherAttribute);
    d.RemoveAttributeOfType(DitherAttribute::kType);
    // Removing a type that is not in the list changes nothing.
    d.RemoveAttributeOfType(MaterialAttribute::kType);
    EXPECT_EQ(ListOf(d), (std::vector<RenderAttribute*>{held.Get()}));
    d.ClearAttributes();
    EXPECT_TRUE(d.GetAttributes().IsEmpty());
}

// Self-assignment must not release the list's references first; the count stays at 2 instead of
// the attribute being freed.
TEST(Drawable, CopyAssignmentSharesTheAttributesAndSelfAssignmentKeepsTheList) {
    Drawable d;
    d.SetName("lamp");
    d.SetUserValue(5);
    d.mDeferred = 1;
    d.mLocalSphere = BoundingSphere(Vector3(1, 1, 1), 2);
    AttributeRef z(MakeZBuffer(ZFunction::Greater));
    d.AddAttribute(z.Get());

    Drawable& self = d;
    d = self;
    EXPECT_EQ(ListOf(d), (std::vector<RenderAttribute*>{z.Get()}));
    EXPECT_EQ(z->RefCount(), 2u);

    Drawable copy;
    copy.AddAttribute(new DitherAttribute);
    // The copy's own dither entry is dropped and it shares z, so z's count rises to 3: its ref,
    // d's list and copy's list.
    copy = d;
    EXPECT_EQ(copy.GetName(), "lamp");
    EXPECT_EQ(copy.GetUserValue(), 5u);
    EXPECT_EQ(copy.mDeferred, 1);
    EXPECT_TRUE(copy.mLocalSphere == d.mLocalSphere);
    EXPECT_EQ(ListOf(copy), (std::vector<RenderAttribute*>{z.Get()}));
    EXPECT_EQ(z->RefCount(), 3u);
}

TEST(Drawable, MaterialAndTextureLookUpsFindTheFirstAttributeOfTheirType) {
    Drawable d;
    MaterialColours colours;
    // Both outputs start with values the lookup must overwrite, so the checks show it actually
    // wrote them.
    Surface* texture = reinterpret_cast<Surface*>(0x10);
    uint32_t parameters[3] = {9, 9, 9};
    EXPECT_FALSE(d.GetMaterial(colours));
    EXPECT_FALSE(d.GetTextureAttribute(texture, parameters));

    auto* material = new MaterialAttribute;
    material->mColours.mDiffuse = Colour(0.5f, 0.25f, 0.125f, 1.0f);
    material->mColours.mPower = 7;
    d.AddAttribute(material);
    d.AddAttribute(new TextureAttribute(nullptr, 2, 3, 4));
    ASSERT_TRUE(d.GetMaterial(colours));
    EXPECT_FLOAT_EQ(colours.mDiffuse.g, 0.25f);
    EXPECT_EQ(colours.mPower, 7u);
    ASSERT_TRUE(d.GetTextureAttribute(texture, parameters));
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(parameters[0], 2u);
    EXPECT_EQ(parameters[1], 3u);
    EXPECT_EQ(parameters[2], 4u);
}

TEST(Drawable, ABodyListingTwoAttributesOfOneTypeReadsBackAsTwoEntries) {
    ByteBuilder body;
    body.Text("d").U32(0).U8(0).U8(1).U8(0).F32s({0, 0, 0, 0}).F32s({0, 0, 0, 0});
    body.U32(2).U32(4).U32(0).U32(4).U32(1);
    Drawable d;
    // This z-buffer entry must be gone after Read, because the list is emptied before the body's
    // entries are added.
    d.AddAttribute(MakeZBuffer(ZFunction::Less));
    std::istringstream in(body.Str(), std::ios::binary);
    ASSERT_TRUE(d.Read(in));
    const auto list = ListOf(d);
    ASSERT_EQ(list.size(), 2u) << "the list is emptied first and nothing is replaced by type";
    EXPECT_EQ(AttributeCast<DitherAttribute>(list[0])->mValue, StateSwitch::On);
    EXPECT_EQ(AttributeCast<DitherAttribute>(list[1])->mValue, StateSwitch::Off);
}

// The expected centre is scale × (R × centre) + position, with R applied to a column vector: R ×
// (1, 2, 3) = (−3, 2.1, −0.2), doubled to (−6, 4.2, −0.4), plus (10, −4, 0.5), which gives (4,
// 0.2, 0.1).
TEST(RenderObject, WorldBoundsTurnTheLocalCentreAsAColumnVectorWhateverThePlacementMode) {
    struct Case {
        const char* what;
        int32_t mode;
    };
    for (const Case& c : {Case{"mode 0", 0}, Case{"mode 1 uses the same fields", 1}}) {
        SCOPED_TRACE(c.what);
        RenderObject object;
        object.mPlacementMode = c.mode;
        object.mLocalSphere = BoundingSphere(Vector3(1.0f, 2.0f, 3.0f), 1.5f);
        object.mRotationMatrix = Matrix3(0.0f, 0.0f, -1.0f, 0.5f, 0.8f, 0.0f, 0.8f, -0.5f, 0.0f);
        object.mScale = 2.0f;
        object.mPosition = Vector3(10.0f, -4.0f, 0.5f);
        // A large value in mMatrix shows that the bounds ignore the matrix in both modes.
        object.mMatrix.m[12] = 1000.0f;
        object.UpdateWorldBounds();

        Eigen::Matrix3f r;
        r << 0.0f, 0.0f, -1.0f, 0.5f, 0.8f, 0.0f, 0.8f, -0.5f, 0.0f;
        const Eigen::Vector3f expected =
            2.0f * (r * Eigen::Vector3f(1.0f, 2.0f, 3.0f)) + Eigen::Vector3f(10, -4, 0.5f);
        EXPECT_NEAR(object.mWorldSphere.centre.x, expected.x(), 1e-5);
        EXPECT_NEAR(object.mWorldSphere.centre.y, expected.y(), 1e-5);
        EXPECT_NEAR(object.mWorldSphere.centre.z, expected.z(), 1e-5);
        // The radius is scaled too: 1.5 × 2 = 3.
        EXPECT_FLOAT_EQ(object.mWorldSphere.radius, 3.0f);
        EXPECT_EQ(object.mWorldBoundsDirty, 0);
    }
}

TEST(RenderObject, PlacementIsNeverPartOfTheBody) {
    RenderObject placed;
    placed.mPlacementMode = 1;
    placed.mPosition = Vector3(1, 2, 3);
    placed.mScale = 4.0f;
    std::ostringstream out(std::ios::binary);
    ASSERT_TRUE(placed.Write(out));

    // Read into a fresh object leaves every placement field at its default.
    RenderObject fresh;
    std::istringstream in(out.str(), std::ios::binary);
    ASSERT_TRUE(fresh.Read(in));
    EXPECT_EQ(fresh.mPlacementMode, 0);
    EXPECT_TRUE(fresh.mPosition.ApproxEqual(Vector3(0, 0, 0)));
    EXPECT_EQ(fresh.mRotation.w, 1.0f);
    EXPECT_EQ(fresh.mRotationMatrix.m[0], 1.0f);
    EXPECT_EQ(fresh.mScale, 1.0f);

    // Read into an object that is already placed leaves its placement as it was.
    RenderObject existing;
    existing.mPlacementMode = 1;
    existing.mPosition = Vector3(7, 8, 9);
    std::istringstream again(out.str(), std::ios::binary);
    ASSERT_TRUE(existing.Read(again));
    EXPECT_EQ(existing.mPlacementMode, 1);
    EXPECT_TRUE(existing.mPosition.ApproxEqual(Vector3(7, 8, 9)));
}

TEST(RenderObject, CopyTakesPlacementAndContentsButNotVersionsOrTheBuiltFlag) {
    RenderObject source;
    source.mPlacementMode = 1;
    source.mScale = 3.0f;
    source.mMatrix.m[13] = 5.0f;
    source.mVertexCount = 1;
    source.mColours.Append(Colour(0.1f, 0.2f, 0.3f, 0.4f));
    source.mColourVersion = 9;
    source.mBuilt = 1;
    RenderObject copy;
    copy.mWorldBoundsDirty = 0;
    // CopyFrom takes placement and contents, marks the world bounds dirty, sets the colour version
    // to 1 instead of copying 9, and clears mBuilt.
    copy.CopyFrom(source);
    EXPECT_EQ(copy.mPlacementMode, 1);
    EXPECT_EQ(copy.mScale, 3.0f);
    EXPECT_EQ(copy.mMatrix.m[13], 5.0f);
    EXPECT_EQ(copy.mWorldBoundsDirty, 1);
    ASSERT_EQ(copy.mColours.Count(), 1);
    EXPECT_EQ(copy.mColours[0].b, 0.3f);
    EXPECT_EQ(copy.mColourVersion, 1u);
    EXPECT_EQ(copy.mBuilt, 0);
}
