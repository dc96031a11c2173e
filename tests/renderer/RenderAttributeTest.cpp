/*
 * Exercises the render attribute classes one by one and through their stream forms. It covers
 * creation by type id 0 to 14, default values, reference counting and the byte layout of each
 * type. It also covers texture attributes, whose surfaces are written by name and resolved back
 * through the running renderer's surface manager, and the typed form that prefixes the id. The
 * helpers Written and ReadBack turn one attribute into bytes, and a fresh attribute of a given id
 * back out of them. Most tests therefore compare exact byte strings built with ByteBuilder and
 * then round-trip them; the last test checks that an attribute list holds one reference per node.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "renderer/RenderAttribute.h"
#include "renderer/RenderAttributeList.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/render/RecordingDevice.h"

using qvtest::ByteBuilder;

namespace {

// Serialises a through its own Write and fails the current test if Write reports failure; the
// bytes are returned either way so the caller can still compare them.
std::string Written(const RenderAttribute& a) {
    std::ostringstream out;
    EXPECT_TRUE(a.Write(out));
    return out.str();
}

// Creates an empty attribute of the given type, then lets it Read the bytes; ok, when given,
// receives Read's result, and the returned reference is the only holder of the new object.
AttributeRef ReadBack(uint32_t type, const std::string& bytes, bool* ok = nullptr) {
    AttributeRef a(RenderAttribute::Create(type));
    std::istringstream in(bytes);
    const bool result = a->Read(in);
    if (ok != nullptr)
        *ok = result;
    return a;
}

} // namespace

// Every id up to 14 must give an object of that id holding one reference, owned here by a; 15 and
// the largest 32-bit value give null rather than an object.
TEST(RenderAttribute, EveryTypeIdMakesItsClassAndNothingAboveFourteen) {
    for (uint32_t t = 0; t < 15; ++t) {
        SCOPED_TRACE(t);
        AttributeRef a(RenderAttribute::Create(t));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->Type(), t);
        EXPECT_FALSE(a->KeepOnPush());
        EXPECT_EQ(a->RefCount(), 1u);
    }
    EXPECT_EQ(RenderAttribute::Create(15), nullptr);
    EXPECT_EQ(RenderAttribute::Create(0xFFFFFFFF), nullptr);
}

TEST(RenderAttribute, DefaultsAreTheDocumentedValues) {
    auto* fog = AttributeCast<FogAttribute>(RenderAttribute::Default(6));
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->mMode, FogMode::None);
    EXPECT_EQ(fog->mStart, 0.0f);
    EXPECT_EQ(fog->mEnd, 1.0f);
    EXPECT_EQ(fog->mDensity, 1.0f);

    auto* mode = AttributeCast<ColorModeAttribute>(RenderAttribute::Default(13));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->mColour.r, 0.0f);
    EXPECT_EQ(mode->mColour.a, 1.0f);
    EXPECT_EQ(mode->mIntensity, 1.0f);

    auto* material = AttributeCast<MaterialAttribute>(RenderAttribute::Default(7));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->mColours.mDiffuse.g, 1.0f);
    EXPECT_EQ(material->mColours.mAmbient.b, 1.0f);
    EXPECT_EQ(material->mColours.mSpecular.r, 0.0f);
    EXPECT_EQ(material->mColours.mEmissive.a, 1.0f);

    // Each pair is a type id whose body is a single value, and the four-byte value its default
    // writes; id 5, for one, writes 2.
    const uint32_t singles[][2] = {{1, 1}, {4, 0}, {5, 2}, {9, 1}, {10, 1}, {11, 1}};
    for (const auto& s : singles) {
        SCOPED_TRACE(s[0]);
        std::ostringstream out;
        RenderAttribute::Default(s[0])->Write(out);
        EXPECT_EQ(out.str(), ByteBuilder().U32(s[1]).Str());
    }
}

TEST(RenderAttribute, ReferenceCountingDeletesWithTheLastHolder) {
    // Create returns an object with one reference, which first adopts rather than adding a second.
    RenderAttribute* raw = RenderAttribute::Create(4);
    {
        AttributeRef first(raw);
        EXPECT_EQ(raw->RefCount(), 1u);
        AttributeRef second = first;
        EXPECT_EQ(raw->RefCount(), 2u);
        second = first; // the same target changes nothing
        EXPECT_EQ(raw->RefCount(), 2u);
        // Moving hands second's reference to moved, so the count stays 2 and the object is deleted
        // once first and moved both go out of scope.
        AttributeRef moved(std::move(second));
        EXPECT_EQ(raw->RefCount(), 2u);
    }
    // ASan reports a leak or a double delete if the count were wrong.
}

TEST(RenderAttribute, FixedFormsHaveThePartsByteCounts) {
    AlphaBlendAttribute blend;
    blend.mBlend = StateSwitch::On;
    blend.mSourceFactor = BlendFactor::InvSourceColour;
    blend.mDestFactor = BlendFactor::BothInvSourceAlpha;
    ColorKeyAttribute key;
    key.mMode = StateSwitch::On;
    key.mRed = 255;
    key.mGreen = 128;
    key.mBlue = 7;
    FogAttribute fog;
    fog.mMode = FogMode::Linear;
    fog.mRed = 10;
    fog.mGreen = 20;
    fog.mBlue = 30;
    fog.mStart = 600.0f;
    fog.mEnd = 6000.0f;
    fog.mDensity = 0.25f;
    MaterialAttribute material;
    material.mColours.mDiffuse = Colour(0.5f, 0.25f, 0.125f, 1.0f);
    material.mColours.mPower = 12;
    ColorModeAttribute mode;
    mode.mMode = ColourMode::LitTimesLayer;
    mode.mColour = Colour(0.1f, 0.2f, 0.3f, 0.4f);
    mode.mIntensity = 2.5f;
    ZBufferAttribute z;
    z.mEnable = 0;
    z.mCompare = ZFunction::Always;
    z.mWrite = 0;

    struct Case {
        const char* name;
        const RenderAttribute* attribute;
        std::string bytes;
    };
    // The material body is four colours of four floats each, in the order diffuse, ambient,
    // specular, emissive, followed by the power as one 32-bit value: 16 × 4 + 4 = 68 bytes.
    const MaterialColours& m = material.mColours;
    ByteBuilder materialBytes;
    for (const Colour* c : {&m.mDiffuse, &m.mAmbient, &m.mSpecular, &m.mEmissive})
        materialBytes.F32(c->r).F32(c->g).F32(c->b).F32(c->a);
    materialBytes.U32(12);
    const Case cases[] = {
        {"alpha blend", &blend, ByteBuilder().U32(0).U32(5).U32(9).Str()},
        {"colour key", &key, ByteBuilder().U32(0).U32(255).U32(128).U32(7).Str()},
        {"fog", &fog, ByteBuilder().U32(3).U32(10).U32(20).U32(30).F32(600).F32(6000).F32(0.25f).Str()},
        {"material", &material, materialBytes.Str()},
        {"colour mode", &mode, ByteBuilder().U32(7).F32(0.1f).F32(0.2f).F32(0.3f).F32(0.4f).F32(2.5f).Str()},
        {"z-buffer", &z, ByteBuilder().U32(0).U32(7).U32(0).Str()},
    };
    // Byte sizes of the cases in order: alpha blend 3 × 4 = 12, colour key 4 × 4 = 16, fog with
    // four integers and three floats = 28, material 68, colour mode with one integer and five
    // floats = 24, z-buffer 3 × 4 = 12.
    const size_t sizes[] = {12, 16, 28, 68, 24, 12};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string bytes = Written(*cases[i].attribute);
        EXPECT_EQ(bytes.size(), sizes[i]);
        EXPECT_EQ(bytes, cases[i].bytes);
        bool ok = false;
        // Each case is read back into a fresh object of the same id and written again; matching
        // bytes show that Read and Write use the same layout.
        AttributeRef back = ReadBack(cases[i].attribute->Type(), bytes, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(Written(*back), bytes);
    }
}

TEST(RenderAttribute, SingleValueFormsRoundTripInFourBytes) {
    // Ids 1, 4, 5, 9, 10 and 11 share a body of one 32-bit value, so reading 7 and writing it
    // again gives the same four bytes.
    for (uint32_t t : {1u, 4u, 5u, 9u, 10u, 11u}) {
        SCOPED_TRACE(t);
        AttributeRef a(RenderAttribute::Create(t));
        std::istringstream seven(ByteBuilder().U32(7).Str());
        ASSERT_TRUE(a->Read(seven));
        EXPECT_EQ(Written(*a), ByteBuilder().U32(7).Str());
    }
}

TEST(RenderAttribute, ZBufferBiasIsNotStored) {
    ZBufferAttribute z;
    z.mEnable = 1;
    z.mCompare = ZFunction::Equal;
    z.mWrite = 0;
    z.mBiasEnable = 1;
    z.mBias = 9;
    // The written body holds only enable, compare and write, so bias enable 1 and bias 9 are lost
    // and the fresh object keeps its zeros.
    AttributeRef back = ReadBack(14, Written(z));
    const auto* read = AttributeCast<ZBufferAttribute>(back.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->mEnable, 1u);
    EXPECT_EQ(read->mCompare, ZFunction::Equal);
    EXPECT_EQ(read->mWrite, 0u);
    EXPECT_EQ(read->mBiasEnable, 0u);
    EXPECT_EQ(read->mBias, 0u);
}

class TextureStreams : public ::testing::Test {
protected:
    // Starts the recording renderer before each test so that texture names can be resolved to
    // surfaces while reading.
    void SetUp() override { mRenderer.Start(); }
    recording::RecordingRenderer mRenderer;
};

TEST_F(TextureStreams, NullTextureIsWrittenAsNoneAndReadsBackNull) {
    TextureAttribute texture(nullptr, 2, 3, 4);
    const std::string bytes = Written(texture);
    // A null surface is written as the name "none"; reading it back yields null and makes no
    // LoadSurface call.
    EXPECT_EQ(bytes, ByteBuilder().Text("none").U32(2).U32(3).U32(4).Str());
    AttributeRef back = ReadBack(12, bytes);
    const auto* read = AttributeCast<TextureAttribute>(back.Get());
    EXPECT_EQ(read->mTexture, nullptr);
    EXPECT_EQ(read->mBlendKind, 2u);
    EXPECT_TRUE(recording::Filter(mRenderer.mLog, "Textures.LoadSurface").empty());
}

TEST_F(TextureStreams, NamedTextureIsFoundThroughTheSurfaceManagerAndOnlyTheMainOneLoaded) {
    Surface* wall = mRenderer.GetSurfaces()->GetSurface("wall01.bmp", 1);
    TextureAttribute texture(wall, 1, 0, 5);
    const std::string textureBytes = Written(texture);
    // A surface is written by the name given to GetSurface, ahead of the three values.
    EXPECT_EQ(textureBytes, ByteBuilder().Text("wall01.bmp").U32(1).U32(0).U32(5).Str());
    AttributeRef back = ReadBack(12, textureBytes);
    EXPECT_EQ(AttributeCast<TextureAttribute>(back.Get())->mTexture, wall);
    // Across the GetSurface call and the read, the log holds exactly one LoadSurface entry, for
    // wall01.bmp with 0.
    EXPECT_EQ(recording::Filter(mRenderer.mLog, "Textures.LoadSurface"),
              recording::CallLog{"Textures.LoadSurface wall01.bmp 0"});

    ExtraTextureAttribute extra;
    extra.mTexture = wall;
    extra.mAddressing = 3;
    extra.mFilter = 1;
    const std::string extraBytes = Written(extra);
    // The extra texture body is the name followed by addressing 3 and filter 1, one value fewer
    // than a texture.
    EXPECT_EQ(extraBytes, ByteBuilder().Text("wall01.bmp").U32(3).U32(1).Str());
    AttributeRef extraBack = ReadBack(3, extraBytes);
    EXPECT_EQ(AttributeCast<ExtraTextureAttribute>(extraBack.Get())->mTexture, wall);
    // Reading the extra texture resolves the same surface without adding a second LoadSurface
    // entry.
    EXPECT_EQ(recording::Filter(mRenderer.mLog, "Textures.LoadSurface").size(), 1u);
}

TEST_F(TextureStreams, TextureListWritesFourEqualCounts) {
    Surface* a = mRenderer.GetSurfaces()->GetSurface("a.bmp", 1);
    Surface* b = mRenderer.GetSurfaces()->GetSurface("b.tga", 1);
    TextureListAttribute list;
    list.mTextures.Append(a);
    list.mTextures.Append(nullptr);
    list.mTextures.Append(b);
    for (uint32_t i = 0; i < 3; ++i) {
        list.mBlendKinds.Append(i);
        list.mAddressingModes.Append(10 + i);
        list.mFilterLevels.Append(20 + i);
    }
    const std::string bytes = Written(list);
    // The layout is the texture count, that many names, then each of the three value arrays with
    // its own count; the null entry in the middle is written as "none" and comes back as null.
    EXPECT_EQ(bytes, ByteBuilder()
                         .U32(3)
                         .Text("a.bmp")
                         .Text("none")
                         .Text("b.tga")
                         .U32(3)
                         .U32(0)
                         .U32(1)
                         .U32(2)
                         .U32(3)
                         .U32(10)
                         .U32(11)
                         .U32(12)
                         .U32(3)
                         .U32(20)
                         .U32(21)
                         .U32(22)
                         .Str());
    bool ok = false;
    AttributeRef back = ReadBack(8, bytes, &ok);
    ASSERT_TRUE(ok);
    const auto* read = AttributeCast<TextureListAttribute>(back.Get());
    ASSERT_EQ(read->mTextures.Count(), 3);
    EXPECT_EQ(read->mTextures[0], a);
    EXPECT_EQ(read->mTextures[1], nullptr);
    EXPECT_EQ(read->mTextures[2], b);
    EXPECT_EQ(read->mFilterLevels[2], 22u);
    EXPECT_TRUE(recording::Filter(mRenderer.mLog, "Textures.LoadSurface").empty());

    TextureListAttribute empty;
    // With no textures, all four counts are 0 and nothing else is written.
    EXPECT_EQ(Written(empty), ByteBuilder().U32(0).U32(0).U32(0).U32(0).Str());
}

TEST_F(TextureStreams, TextureListWhoseCountsDifferIsRefused) {
    // One texture but two blend kinds: the counts disagree, so Read must report failure.
    const std::string bytes =
        ByteBuilder().U32(1).Text("none").U32(2).U32(0).U32(0).U32(1).U32(0).U32(1).U32(0).Str();
    bool ok = true;
    ReadBack(8, bytes, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(TextureStreams, TextureListCountBeyondTheStreamIsRefusedBeforeSizing) {
    // The count claims about two billion textures while the stream holds a single name; Read must
    // fail rather than act on it.
    const std::string bytes = ByteBuilder().U32(0x7FFFFFF0).Text("none").Str();
    bool ok = true;
    ReadBack(8, bytes, &ok);
    EXPECT_FALSE(ok);
}

TEST(RenderAttribute, TypedFormRefusesAnIdAboveFourteen) {
    // The typed form is the id as a 32-bit value followed by the body; 15 is not a valid id, so
    // nothing is returned and the stream's fail flag is set.
    std::istringstream bad(ByteBuilder().U32(15).U32(0).Str());
    EXPECT_FALSE(ReadTypedAttribute(bad));
    EXPECT_TRUE(bad.fail());

    DitherAttribute dither;
    dither.mValue = StateSwitch::Off;
    std::ostringstream out;
    ASSERT_TRUE(WriteTypedAttribute(out, dither));
    // Dither's id 4 comes first, then its body, with StateSwitch::Off written as 1.
    EXPECT_EQ(out.str(), ByteBuilder().U32(4).U32(1).Str());
    std::istringstream in(out.str());
    AttributeRef back = ReadTypedAttribute(in);
    ASSERT_TRUE(back);
    EXPECT_EQ(AttributeCast<DitherAttribute>(back.Get())->mValue, StateSwitch::Off);
}

TEST(RenderAttribute, EveryTruncationOfATypedAttributeFailsCleanly) {
    recording::RecordingRenderer renderer;
    renderer.Start();
    std::string all;
    // Each default of ids 0 to 14 is written in typed form, and every prefix shorter than the
    // whole, from 0 bytes up to one byte short, must be refused, while the full bytes read back.
    for (uint32_t t = 0; t < 15; ++t) {
        std::ostringstream out;
        WriteTypedAttribute(out, *RenderAttribute::Default(t));
        const std::string bytes = out.str();
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "type " << t << " cut " << cut);
            std::istringstream in(bytes.substr(0, cut));
            EXPECT_FALSE(ReadTypedAttribute(in));
        }
        std::istringstream whole(bytes);
        EXPECT_TRUE(ReadTypedAttribute(whole));
    }
}

TEST(RenderAttributeList, CopyTakesNewReferencesAndSelfAssignmentKeepsTheList) {
    AttributeRef a(RenderAttribute::Create(0));
    AttributeRef b(RenderAttribute::Create(14));
    RenderAttributeList list;
    // Append takes a reference of its own, so a's count goes from 1 to 2; the copy takes a third,
    // which is dropped again when the copy ends.
    list.Append(a.Get());
    list.Append(b.Get());
    EXPECT_EQ(a->RefCount(), 2u);
    {
        RenderAttributeList copy(list);
        EXPECT_EQ(a->RefCount(), 3u);
        EXPECT_EQ(copy.Head()->mAttribute.Get(), a.Get());
    }
    EXPECT_EQ(a->RefCount(), 2u);
    RenderAttributeList& alias = list;
    // Assigning the list to itself must leave both nodes and their references in place.
    list = alias;
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.Head()->mAttribute.Get(), a.Get());
    // Removing type id 0 drops the list's reference on a, leaving one node, which is both head and
    // tail.
    EXPECT_TRUE(list.RemoveType(0));
    EXPECT_EQ(a->RefCount(), 1u);
    EXPECT_EQ(list.Head(), list.Tail());
    EXPECT_TRUE(list.Remove(b.Get()));
    EXPECT_TRUE(list.IsEmpty());
    // Once the last node goes, Tail is null as well as the list being empty.
    EXPECT_EQ(list.Tail(), nullptr);
}
