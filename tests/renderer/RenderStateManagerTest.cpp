/*
 * Checks how the render state manager turns lists of requested attributes into renderer calls.
 * Push swaps a list's attributes into the manager's requested slots, leaving the previous requests
 * in the list's nodes, and Pop swaps them back. Apply then sends each slot whose requested object
 * differs from the one last sent. Slots are indexed by type id 0 to 14, matching is by object
 * identity, and an attribute marked KeepOnPush holds its slot against later pushes. The tests read
 * the outcome from the recording renderer's log of "Renderer.Set" calls.
 */
#include <gtest/gtest.h>

#include "renderer/RenderAttributeLibrary.h"
#include "renderer/RenderAttributeList.h"
#include "renderer/RenderStateManager.h"
#include "tests/support/render/RecordingDevice.h"

using recording::CallLog;
using recording::Filter;

namespace {

class RenderStateManagerTest : public ::testing::Test {
protected:
    void SetUp() override { mRenderer.Start(); }

    // Returns only the log lines that start with "Renderer.Set", the calls that change device
    // state.
    CallLog Sent() const { return Filter(mRenderer.mLog, "Renderer.Set"); }

    // One attribute of every type, none equal to a default.
    RenderAttributeList EveryType() {
        // Each attribute comes from the renderer's getters, which intern through its library, so
        // equal arguments elsewhere give back the same object.
        RenderAttributeList list;
        list.Append(mRenderer.GetAlphaBlendAttribute(StateSwitch::On, BlendFactor::SourceAlpha,
                                                     BlendFactor::InvSourceAlpha));
        list.Append(mRenderer.GetAntiAliasAttribute(StateSwitch::On));
        list.Append(mRenderer.GetColorKeyAttribute(StateSwitch::On, 1, 2, 3));
        list.Append(mRenderer.GetExtraTextureAttribute(nullptr, 1, 1));
        list.Append(mRenderer.GetDitherAttribute(StateSwitch::Off));
        list.Append(mRenderer.GetFillModeAttribute(FillMode::Wireframe));
        list.Append(mRenderer.GetFogAttribute(FogMode::Linear, 9, 9, 9, 1, 2, 1));
        MaterialColours material;
        material.mPower = 3;
        list.Append(mRenderer.GetMaterialAttribute(material));
        GrowArray<Surface*> none(1);
        GrowArray<uint32_t> noValues(1);
        // The texture list holds no textures, so empty parameter arrays are enough.
        list.Append(mRenderer.GetTextureListAttribute(none, noValues, noValues, noValues));
        list.Append(mRenderer.GetTexturePerspectiveAttribute(0));
        list.Append(mRenderer.GetShadeModeAttribute(ShadeMode::Flat));
        list.Append(mRenderer.GetVertexLightingAttribute(0));
        list.Append(mRenderer.GetTextureAttribute(nullptr, 5, 3, 2));
        list.Append(mRenderer.GetColorModeAttribute(ColourMode::MaterialColour,
                                                    Colour(1.0f, 0.5f, 0.25f, 1.0f), 0.5f));
        list.Append(mRenderer.GetZBufferAttribute(1, ZFunction::LessEqual, 0, 0, 0));
        return list;
    }

    recording::RecordingRenderer mRenderer;
};

} // namespace

TEST_F(RenderStateManagerTest, ResetSendsTheFifteenDefaultsInSlotOrder) {
    RenderStateManager manager;
    const CallLog expected = {
        "Renderer.SetAlphaBlendState 1 2 3",   "Renderer.SetAntiAliasState 1",
        "Renderer.SetColorKeyState 1 0 0 0",   "Renderer.SetExtraTextureState null 0 0",
        "Renderer.SetDitherState 0",           "Renderer.SetFillModeState 2",
        "Renderer.SetFog 0 0 0 0 0 1 1",       "Renderer.SetMaterial 1 1 1 1 0",
        "Renderer.SetTextureListState -1",     "Renderer.SetTexturePerspectiveState 1",
        "Renderer.SetShadeModeState 1",        "Renderer.SetVertexLighting 1",
        "Renderer.SetTextureState null 0 0 0", "Renderer.SetColorMode 0 0 0 0 1 1",
        "Renderer.SetZBufferState 1 3 1 0 0",
    };
    // A new manager sends every default at once: the log holds exactly these fifteen calls, one
    // per slot in type-id order.
    EXPECT_EQ(Sent(), expected);
    // The setters reach the device objects behind them.
    EXPECT_EQ(Filter(mRenderer.mLog, "Applier.SetZBuffer"), CallLog{"Applier.SetZBuffer 1 3 1 0 0"});
    EXPECT_EQ(Filter(mRenderer.mLog, "Fog.Apply"), CallLog{"Fog.Apply 0 0 0 0 0 1 1"});
    // The pipeline stores the material scaled to 0..255, so the default diffuse red of 1 reads as
    // 255.
    EXPECT_EQ(mRenderer.GetGeometryPipeline()->mMaterial.mDiffuse.r, 255.0f);
    EXPECT_EQ(mRenderer.GetGeometryPipeline()->mConstantColour.r, 0.0f);
    for (uint32_t t = 0; t < 15; ++t) {
        EXPECT_EQ(manager.Current(t), RenderAttribute::Default(t));
        // After the reset each slot's current object is the shared default, and no slot is marked
        // changed.
        EXPECT_FALSE(manager.Changed(t));
    }
}

TEST_F(RenderStateManagerTest, ApplySendsTextureThenColourKeyThenTheRestInSlotOrder) {
    RenderStateManager manager;
    RenderAttributeList list = EveryType();
    mRenderer.mLog.clear();
    manager.Push(list);
    // Push only records the request; nothing reaches the renderer before Apply.
    EXPECT_TRUE(Sent().empty());
    manager.Apply();
    // The texture in slot 12 and the colour key in slot 2 go first, then the remaining slots
    // follow in type-id order without either of those being sent twice.
    const CallLog expected = {
        "Renderer.SetTextureState null 5 3 2",
        "Renderer.SetColorKeyState 0 1 2 3",
        "Renderer.SetAlphaBlendState 0 2 3",
        "Renderer.SetAntiAliasState 0",
        "Renderer.SetExtraTextureState null 1 1",
        "Renderer.SetDitherState 1",
        "Renderer.SetFillModeState 1",
        "Renderer.SetFog 3 9 9 9 1 2 1",
        "Renderer.SetMaterial 0 0 0 0 3",
        "Renderer.SetTextureListState -1",
        "Renderer.SetTexturePerspectiveState 0",
        "Renderer.SetShadeModeState 0",
        "Renderer.SetVertexLighting 0",
        "Renderer.SetColorMode 4 1 0.5 0.25 1 0.5",
        "Renderer.SetZBufferState 1 3 0 0 0",
    };
    EXPECT_EQ(Sent(), expected);
    // Pop hands the list its own attributes back.
    manager.Pop(list);
}

TEST_F(RenderStateManagerTest, PushThenPopRestoresRequestedAndTheListExactly) {
    RenderStateManager manager;
    RenderAttributeList list = EveryType();
    // Keeps the list's own attributes in order, since Push replaces what the nodes hold.
    std::vector<RenderAttribute*> own;
    for (auto* n = list.Head(); n != nullptr; n = n->mNext)
        own.push_back(n->mAttribute.Get());
    mRenderer.mLog.clear();

    manager.Push(list);
    size_t i = 0;
    for (auto* n = list.Head(); n != nullptr; n = n->mNext, ++i) {
        // While pushed the list holds what was requested before: the defaults.
        EXPECT_EQ(n->mAttribute.Get(), RenderAttribute::Default(own[i]->Type()));
        // Meanwhile the manager requests the list's own attribute for that slot.
        EXPECT_EQ(manager.Requested(own[i]->Type()), own[i]);
    }
    manager.Pop(list);
    i = 0;
    for (auto* n = list.Head(); n != nullptr; n = n->mNext, ++i)
        EXPECT_EQ(n->mAttribute.Get(), own[i]);
    // After Pop every slot's request is the default again, and Push and Pop on their own sent
    // nothing.
    for (uint32_t t = 0; t < 15; ++t)
        EXPECT_EQ(manager.Requested(t), RenderAttribute::Default(t));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(RenderStateManagerTest, SecondDrawableWithTheSameInternedAttributesSendsNothing) {
    RenderStateManager manager;
    RenderAttributeList first;
    first.Append(mRenderer.GetZBufferAttribute(1, ZFunction::LessEqual, 0, 0, 0));
    first.Append(mRenderer.GetAlphaBlendAttribute(StateSwitch::On, BlendFactor::SourceAlpha,
                                                  BlendFactor::InvSourceAlpha));
    RenderAttributeList second;
    second.Append(mRenderer.GetAlphaBlendAttribute(StateSwitch::On, BlendFactor::SourceAlpha,
                                                   BlendFactor::InvSourceAlpha));
    // The second list asks for the same two interned objects in the opposite order; the slot, not
    // the list order, decides the match.
    second.Append(mRenderer.GetZBufferAttribute(1, ZFunction::LessEqual, 0, 0, 0));
    mRenderer.mLog.clear();

    manager.Push(first);
    manager.Apply();
    manager.Pop(first);
    // The first drawable sends two calls, one per slot it changes; the second finds both slots
    // already current and sends none.
    EXPECT_EQ(Sent().size(), 2u);
    mRenderer.mLog.clear();
    manager.Push(second);
    manager.Apply();
    manager.Pop(second);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(RenderStateManagerTest, EqualButDistinctAttributesAreSentAgainWhenTheyAlternate) {
    RenderStateManager manager;
    // Two separate objects of type 4 with equal values; the manager compares pointers, so each
    // switch between them counts as a change.
    AttributeRef a(RenderAttribute::Create(4));
    AttributeRef b(RenderAttribute::Create(4));
    RenderAttributeList listA, listB;
    listA.Append(a.Get());
    listB.Append(b.Get());
    mRenderer.mLog.clear();
    for (int round = 0; round < 2; ++round) {
        for (RenderAttributeList* list : {&listA, &listB}) {
            manager.Push(*list);
            manager.Apply();
            manager.Pop(*list);
        }
    }
    // Two rounds of two lists make four applies, and each one sends the dither state.
    EXPECT_EQ(Sent().size(), 4u);
}

TEST_F(RenderStateManagerTest, KeepOnPushPinsTheSlotUntilItsOwnListPops) {
    RenderStateManager manager;
    ColorModeAttribute* pinned =
        mRenderer.GetColorModeAttribute(ColourMode::MaterialTimesLayer, Colour(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
    // KeepOnPush makes a pushed attribute stay in its slot while later lists push the same type.
    pinned->SetKeepOnPush(true);
    ColorModeAttribute* other =
        mRenderer.GetColorModeAttribute(ColourMode::Lit, Colour(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
    RenderAttributeList overlay;
    overlay.Append(pinned);
    RenderAttributeList drawable;
    drawable.Append(other);
    drawable.Append(mRenderer.GetDitherAttribute(StateSwitch::Off));
    mRenderer.mLog.clear();

    manager.Push(overlay);
    manager.Apply();
    EXPECT_EQ(Sent(), CallLog{"Renderer.SetColorMode 5 1 1 1 1 1"});
    mRenderer.mLog.clear();

    manager.Push(drawable);
    // A list whose attribute meets the pinned slot only raises that slot's push count to 1, and
    // the request stays pinned.
    EXPECT_EQ(manager.PushCount(13), 1u);
    EXPECT_EQ(manager.Requested(13), pinned);
    EXPECT_EQ(drawable.Head()->mAttribute.Get(), other); // counted, not swapped
    manager.Apply();
    // Colour mode is already current, so Apply sends only the dither change.
    EXPECT_EQ(Sent(), CallLog{"Renderer.SetDitherState 1"});
    manager.Pop(drawable);
    // Popping the drawable lowers the count to 0 and leaves its node holding other, which it never
    // gave up.
    EXPECT_EQ(manager.PushCount(13), 0u);
    EXPECT_EQ(drawable.Head()->mAttribute.Get(), other);

    manager.Pop(overlay);
    // Only popping the list that pinned the slot frees it, returning the request to the default.
    EXPECT_EQ(manager.Requested(13), RenderAttribute::Default(13));
    EXPECT_EQ(overlay.Head()->mAttribute.Get(), pinned);
    // Clears the flag on the library-held object before the test ends.
    pinned->SetKeepOnPush(false);
}

TEST_F(RenderStateManagerTest, ResetLeavesThePushCountsAsTheyAre) {
    RenderStateManager manager;
    ColorModeAttribute* pinned =
        mRenderer.GetColorModeAttribute(ColourMode::LitPlusLayer, Colour(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
    pinned->SetKeepOnPush(true);
    RenderAttributeList overlay, drawable;
    overlay.Append(pinned);
    drawable.Append(
        mRenderer.GetColorModeAttribute(ColourMode::LitMinusLayer, Colour(1.0f, 1.0f, 1.0f, 1.0f), 1.0f));
    manager.Push(overlay);
    manager.Push(drawable);
    manager.Push(drawable);
    // Two pushes of drawable against the pinned slot make a count of 2.
    EXPECT_EQ(manager.PushCount(13), 2u);
    manager.Reset();
    // Reset returns slot 13's request to the default but leaves its count at 2.
    EXPECT_EQ(manager.PushCount(13), 2u);
    EXPECT_EQ(manager.Requested(13), RenderAttribute::Default(13));
    pinned->SetKeepOnPush(false);
}
