/*
 * Checks that the attribute library interns render attributes: each Find call with the same
 * arguments returns the same object, and a difference in any compared field yields a new one. The
 * tests also pin which fields take no part in matching: material and colour-mode alphas, and
 * texture-list parameters when no texture is given. They also check that library objects are
 * separate from the shared defaults, and that a reference taken from the library survives the
 * library's destruction.
 */
#include <gtest/gtest.h>

#include "renderer/RenderAttributeLibrary.h"

TEST(RenderAttributeLibrary, EqualRequestsShareOneAttribute) {
    RenderAttributeLibrary library;
    ZBufferAttribute* first = library.FindZBuffer(1, ZFunction::LessEqual, 0, 0, 0);
    EXPECT_EQ(library.FindZBuffer(1, ZFunction::LessEqual, 0, 0, 0), first);
    // List(14) is the library's list for type id 14, the z-buffer type; the repeated request added
    // no node, so the count stays at 1.
    EXPECT_EQ(library.List(14).Count(), 1u);
    EXPECT_EQ(first->RefCount(), 1u); // the library's node only: the caller gets no reference
    // Only the fourth argument changes, from 0 to 1, which is enough to get a second node, so the
    // count becomes 2.
    EXPECT_NE(library.FindZBuffer(1, ZFunction::LessEqual, 0, 1, 0), first);
    EXPECT_EQ(library.List(14).Count(), 2u);

    const BlendFactor srcAlpha = BlendFactor::SourceAlpha;
    const BlendFactor invSrcAlpha = BlendFactor::InvSourceAlpha;
    AlphaBlendAttribute* blend = library.FindAlphaBlend(StateSwitch::On, srcAlpha, invSrcAlpha);
    EXPECT_EQ(library.FindAlphaBlend(StateSwitch::On, srcAlpha, invSrcAlpha), blend);
    // Swapping the source and destination factors gives a different attribute, so factor order is
    // part of the key.
    EXPECT_NE(library.FindAlphaBlend(StateSwitch::On, invSrcAlpha, srcAlpha), blend);
    const FogMode linear = FogMode::Linear;
    EXPECT_EQ(library.FindFog(linear, 1, 2, 3, 10, 20, 0.5f), library.FindFog(linear, 1, 2, 3, 10, 20, 0.5f));
    EXPECT_NE(library.FindFog(linear, 1, 2, 3, 10, 20, 0.5f), library.FindFog(linear, 1, 2, 3, 10, 21, 0.5f));
    EXPECT_EQ(library.FindDither(StateSwitch::Off), library.FindDither(StateSwitch::Off));
    EXPECT_NE(library.FindDither(StateSwitch::Off), library.FindDither(StateSwitch::On));
}

TEST(RenderAttributeLibrary, MaterialAlphasAreNotCompared) {
    RenderAttributeLibrary library;
    MaterialColours a;
    a.mDiffuse = Colour(0.5f, 0.5f, 0.5f, 1.0f);
    a.mPower = 4;
    MaterialColours b = a;
    // Only the alpha parts of diffuse and emissive differ from a, so b matches the stored
    // attribute, and the object returned still carries a's alpha of 1.
    b.mDiffuse.a = 0.25f;
    b.mEmissive.a = 0.75f;
    MaterialAttribute* first = library.FindMaterial(a);
    EXPECT_EQ(library.FindMaterial(b), first);
    EXPECT_EQ(first->mColours.mDiffuse.a, 1.0f);
    MaterialColours c = a;
    c.mSpecular.b = 0.1f;
    // A change in a colour's blue part or in the power does count, each yielding a new attribute.
    EXPECT_NE(library.FindMaterial(c), first);
    c = a;
    c.mPower = 5;
    EXPECT_NE(library.FindMaterial(c), first);
}

TEST(RenderAttributeLibrary, ColourModeAlphaIsNotCompared) {
    RenderAttributeLibrary library;
    ColorModeAttribute* first =
        library.FindColorMode(ColourMode::ConstantColour, Colour(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
    ColorModeAttribute* second =
        library.FindColorMode(ColourMode::ConstantColour, Colour(1.0f, 1.0f, 1.0f, 0.5f), 1.0f);
    EXPECT_EQ(second, first);
    // The first request's alpha of 1 is kept; the second, with alpha 0.5, was matched to it rather
    // than stored.
    EXPECT_EQ(first->mColour.a, 1.0f);
    EXPECT_NE(library.FindColorMode(ColourMode::ConstantColour, Colour(1.0f, 1.0f, 1.0f, 1.0f), 0.5f), first);
}

TEST(RenderAttributeLibrary, EmptyTextureListsMatchWhateverParametersArePassed) {
    RenderAttributeLibrary library;
    GrowArray<Surface*> none(1);
    GrowArray<uint32_t> p(1), q(1);
    q.Append(7);
    TextureListAttribute* first = library.FindTextureList(none, p, p, p);
    ASSERT_NE(first, nullptr);
    // With no textures, p (empty) and q (holding 7) both give back the same attribute.
    EXPECT_EQ(library.FindTextureList(none, q, q, q), first);

    auto* surface = reinterpret_cast<Surface*>(0x1000);
    GrowArray<Surface*> one(1);
    one.Append(surface);
    TextureListAttribute* withOne = library.FindTextureList(one, q, q, q);
    ASSERT_NE(withOne, nullptr);
    EXPECT_NE(withOne, first);
    EXPECT_EQ(withOne->mTextures.Count(), 1);
    // The single blend kind 7 from q is stored in the new attribute at index 0.
    EXPECT_EQ(withOne->mBlendKinds[0], 7u);
    EXPECT_EQ(library.FindTextureList(one, q, q, q), withOne);
    // The parameter arrays must cover every texture.
    EXPECT_EQ(library.FindTextureList(one, p, q, q), nullptr);
}

TEST(RenderAttributeLibrary, DefaultInstancesAreNotInTheLibrary) {
    RenderAttributeLibrary library;
    FillModeAttribute* solid = library.FindFillMode(FillMode::Solid);
    // FindFillMode returns a library object distinct from Default(5), though both hold the same
    // value.
    EXPECT_NE(solid, RenderAttribute::Default(5));
    EXPECT_EQ(solid->mValue, AttributeCast<FillModeAttribute>(RenderAttribute::Default(5))->mValue);
}

TEST(RenderAttributeLibrary, AttributesStillHeldOutliveTheLibrary) {
    AttributeRef held;
    {
        RenderAttributeLibrary library;
        // Reset takes a second reference beside the library's own, giving the count of 2; when the
        // library goes out of scope only held's reference remains.
        held.Reset(library.FindTexture(nullptr, 1, 2, 3));
        EXPECT_EQ(held->RefCount(), 2u);
    }
    EXPECT_EQ(held->RefCount(), 1u);
    // The filter argument 3 is still readable after the library is gone.
    EXPECT_EQ(AttributeCast<TextureAttribute>(held.Get())->mFilter, 3u);
}
