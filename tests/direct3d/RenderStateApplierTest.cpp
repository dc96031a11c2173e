/*
 * Checks that the Direct3D render-state appliers turn attribute values into the calls recorded
 * from an RGB device. The fixture builds the device and switches on the global call recorder. Take
 * hands each test the calls made since the last look and clears them, so each expectation covers
 * only the step before it. Expected calls are built from raw state numbers by State, FloatState
 * and FogModeNone. The tests cover the alpha-blend applier's caching and value tables, fog choices
 * driven by the device's fog-table raster cap, and behaviour with no device.
 */
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "StandInSupport.h"
#include "direct3d/AlphaBlendApplier.h"
#include "direct3d/Direct3DEnumeration.h"
#include "direct3d/Direct3DFogApplier.h"
#include "platform/directx/DirectDraw.h"
#include "platform/directx/StandIn.h"

namespace {

// The appliers by the numbers of the values, as the tables list them.
StateSwitch Switch(uint32_t value) {
    // Casts without checking, so tests can pass numbers outside the named switches, such as 5 or
    // 7, and see that nothing is sent for them.
    return static_cast<StateSwitch>(value);
}
BlendFactor Factor(uint32_t value) {
    return static_cast<BlendFactor>(value);
}

using qvdirectx::DeviceCall;
using Calls = std::vector<DeviceCall>;

DeviceCall State(uint32_t state, uint32_t value) {
    return DeviceCall{"SetRenderState", state, value, 0, nullptr};
}
DeviceCall FloatState(uint32_t state, float value) {
    // Float states are expected as their bit pattern, so 10.0f must arrive as those exact 32 bits,
    // not as the integer 10.
    return State(state, std::bit_cast<uint32_t>(value));
}
DeviceCall FogModeNone() {
    // Every fog mode from 0 to 4 sends this call, whatever the device caps are; mode 9 does not.
    return DeviceCall{"SetLightState", 4, 0, 0, nullptr};
}

// A stand-in device in a device record, with its calls recorded.
class Appliers : public ::testing::Test {
protected:
    void SetUp() override {
        mTarget = mDraw.Make(32, 32, qvdirectx::Format565(), DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY);
        ASSERT_NO_FATAL_FAILURE(mDraw.MakeRgbDevice(*mTarget, &mRecord.mDevice));
        // The fog-table cap is on by default; the fog test switches it per case.
        mRecord.mDescription.dpcTriCaps.dwRasterCaps = D3DPRASTERCAPS_FOGTABLE;
        // Clearing before recording starts drops the calls from device creation, so a test's first
        // Take holds only applier calls.
        qvdirectx::ClearRecordedDeviceCalls();
        qvdirectx::RecordDeviceCalls(true);
    }
    void TearDown() override {
        // The recorder is global, so switching it off and clearing keeps one test's calls out of
        // the next.
        qvdirectx::RecordDeviceCalls(false);
        qvdirectx::ClearRecordedDeviceCalls();
    }
    // The calls since the last look.
    Calls Take() {
        Calls calls = qvdirectx::RecordedDeviceCalls();
        qvdirectx::ClearRecordedDeviceCalls();
        return calls;
    }

    d3dtest::StandInDraw mDraw;
    std::unique_ptr<DirectDrawSurface> mTarget;
    Direct3DDevice mRecord;
};

TEST_F(Appliers, RepeatedStatesAreSentOnceButBlendAndColourKeyEveryTime) {
    AlphaBlendApplier applier;
    ASSERT_TRUE(applier.SetDevice(&mRecord));
    // Dither is inverted: switch 1 sends 0 and switch 0 sends 1. The repeated value is dropped
    // because the applier caches the last value sent.
    applier.SetDither(Switch(1));
    applier.SetDither(Switch(1));
    EXPECT_EQ(Take(), (Calls{State(D3DRENDERSTATE_DITHERENABLE, 0)}));
    applier.SetDither(Switch(0));
    EXPECT_EQ(Take(), (Calls{State(D3DRENDERSTATE_DITHERENABLE, 1)}));

    // Blend sends the enable and both factors every time, even when nothing changed: switch 0
    // gives 1, and factors 2 and 3 give 5 and 6.
    const Calls blend = {State(27, 1), State(19, 5), State(20, 6)};
    applier.SetAlphaBlend(Switch(0), Factor(2), Factor(3));
    EXPECT_EQ(Take(), blend);
    applier.SetAlphaBlend(Switch(0), Factor(2), Factor(3));
    EXPECT_EQ(Take(), blend);
    EXPECT_EQ(applier.mLastAlphaBlend.mSourceFactor, BlendFactor::SourceAlpha);

    applier.SetColorKey(Switch(0), 1, 2, 3);
    applier.SetColorKey(Switch(0), 1, 2, 3);
    // The colour key is not cached, so both calls go out. The key colour itself does not appear in
    // the call.
    EXPECT_EQ(Take(), (Calls{State(41, 1), State(41, 1)}));

    // A new device starts from an empty cache: the same dither value goes out again.
    ASSERT_TRUE(applier.SetDevice(&mRecord));
    applier.SetDither(Switch(0));
    EXPECT_EQ(Take(), (Calls{State(D3DRENDERSTATE_DITHERENABLE, 1)}));
}

TEST_F(Appliers, AttributeValuesMapOntoDeviceStates) {
    struct Case {
        const char* what;
        void (*apply)(AlphaBlendApplier&, uint32_t);
        uint32_t value;
        Calls expected;
    };
    auto antiAlias = [](AlphaBlendApplier& a, uint32_t v) { a.SetAntiAlias(Switch(v)); };
    auto fill = [](AlphaBlendApplier& a, uint32_t v) { a.SetFillMode(static_cast<FillMode>(v)); };
    auto perspective = [](AlphaBlendApplier& a, uint32_t v) { a.SetTexturePerspective(v); };
    auto shade = [](AlphaBlendApplier& a, uint32_t v) { a.SetShadeMode(static_cast<ShadeMode>(v)); };
    auto zFunction = [](AlphaBlendApplier& a, uint32_t v) {
        a.SetZBuffer(1, static_cast<ZFunction>(v), 1, 0, 0);
    };
    // Anti-alias inverts like dither and sends nothing for 7. Fill and shade send the value plus
    // one, and perspective sends it unchanged. SetZBuffer sends four states, with the function
    // plus one as the second (3 becomes 4). Function 8 has no entry, so only that state is
    // missing.
    const Case cases[] = {
        {"anti-alias on", antiAlias, 0, {State(2, 1)}},
        {"anti-alias off", antiAlias, 1, {State(2, 0)}},
        {"anti-alias other", antiAlias, 7, {}},
        {"point", fill, 0, {State(8, 1)}},
        {"wireframe", fill, 1, {State(8, 2)}},
        {"solid", fill, 2, {State(8, 3)}},
        {"perspective off", perspective, 0, {State(4, 0)}},
        {"perspective on", perspective, 1, {State(4, 1)}},
        {"flat", shade, 0, {State(9, 1)}},
        {"gouraud", shade, 1, {State(9, 2)}},
        {"never", zFunction, 0, {State(7, 1), State(23, 1), State(14, 1), State(47, 0)}},
        {"less-equal", zFunction, 3, {State(7, 1), State(23, 4), State(14, 1), State(47, 0)}},
        {"always", zFunction, 7, {State(7, 1), State(23, 8), State(14, 1), State(47, 0)}},
        {"beyond", zFunction, 8, {State(7, 1), State(14, 1), State(47, 0)}},
    };
    // A fresh applier per case keeps a value cached by an earlier case from hiding the expected
    // call. The Take before applying drops whatever SetDevice sent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AlphaBlendApplier applier;
        applier.SetDevice(&mRecord);
        Take();
        c.apply(applier, c.value);
        EXPECT_EQ(Take(), c.expected);
    }
}

TEST_F(Appliers, BlendFactorsAndZBiasFollowTheirTables) {
    AlphaBlendApplier applier;
    applier.SetDevice(&mRecord);
    // Factor n is sent as factors[n], so 4 goes out as 3. Switch 1 sends the enable as 0.
    const uint32_t factors[] = {1, 2, 5, 6, 3, 4, 9, 10, 12, 13};
    for (uint32_t value = 0; value < 10; ++value) {
        applier.SetAlphaBlend(Switch(1), Factor(value), Factor(value));
        EXPECT_EQ(Take(), (Calls{State(27, 0), State(19, factors[value]), State(20, factors[value])}))
            << value;
    }
    // Switch 5 and factor 10 lie outside their tables, so only the destination factor 0, sent as
    // 1, reaches the device.
    applier.SetAlphaBlend(Switch(5), Factor(10), Factor(0));
    EXPECT_EQ(Take(), (Calls{State(20, 1)}));

    applier.SetZBuffer(1, static_cast<ZFunction>(3), 1, 1, 4);
    Take();
    // Only the bias value changed: the bias goes out alone.
    applier.SetZBuffer(1, static_cast<ZFunction>(3), 1, 1, 6);
    EXPECT_EQ(Take(), (Calls{State(47, 6)}));
    applier.SetZBuffer(1, static_cast<ZFunction>(3), 1, 1, 6);
    // An identical z-buffer call sends nothing, unlike blend.
    EXPECT_EQ(Take(), Calls{});
}

TEST_F(Appliers, FogModesFollowTheTableFogOfTheDevice) {
    struct Case {
        const char* what;
        bool tableFog;
        uint32_t mode;
        Calls expected;
    };
    // Red 255, green 128 and blue 0 pack with full alpha into 0xFFFF8000. This call comes last in
    // every case, and it is the only call for the unknown mode 9.
    const DeviceCall colour = State(34, 0xFFFF8000u);
    // Without the fog-table cap, exp falls back to mode 0 with no density, and linear also turns
    // fog off. Mode 4 keeps fog on with mode 0.
    const Case cases[] = {
        {"off", true, 0, {State(28, 0), FogModeNone(), State(35, 0), colour}},
        {"exp", true, 1, {State(28, 1), FogModeNone(), State(35, 1), FloatState(38, 0.5f), colour}},
        {"exp2", true, 2, {State(28, 1), FogModeNone(), State(35, 2), FloatState(38, 0.5f), colour}},
        {"exp without table", false, 1, {State(28, 1), FogModeNone(), State(35, 0), colour}},
        {"linear",
         true,
         3,
         {State(28, 1), FogModeNone(), State(35, 3), FloatState(36, 10.0f), FloatState(37, 20.0f), colour}},
        {"linear without table", false, 3, {State(28, 0), FogModeNone(), State(35, 0), colour}},
        {"vertex", true, 4, {State(28, 1), FogModeNone(), State(35, 0), colour}},
        {"other", true, 9, {colour}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mRecord.mDescription.dpcTriCaps.dwRasterCaps = c.tableFog ? D3DPRASTERCAPS_FOGTABLE : 0;
        Direct3DFogApplier fog;
        fog.SetDevice(&mRecord);
        Take();
        fog.Apply(static_cast<FogMode>(c.mode), 255, 128, 0, 10.0f, 20.0f, 0.5f);
        EXPECT_EQ(Take(), c.expected);
    }
}

TEST_F(Appliers, FogStartReachesTheDeviceOnlyWithAModeChange) {
    Direct3DFogApplier fog;
    fog.SetDevice(&mRecord);
    fog.Apply(static_cast<FogMode>(3), 0, 0, 0, 10.0f, 20.0f, 1.0f);
    Take();
    fog.Apply(static_cast<FogMode>(3), 0, 0, 0, 15.0f, 20.0f, 1.0f);
    // Only the start changed, not the mode, so just the colour goes out: black with full alpha.
    EXPECT_EQ(Take(), (Calls{State(34, 0xFF000000u)}));
    EXPECT_EQ(fog.mStart, 15.0f);
    uint32_t start = 0;
    ASSERT_EQ(mRecord.mDevice->GetRenderState(D3DRENDERSTATE_FOGTABLESTART, &start), D3D_OK);
    // mStart moved to 15, but the device still holds the first start, 10.
    EXPECT_EQ(std::bit_cast<float>(start), 10.0f);
}

TEST_F(Appliers, WithoutADeviceNothingIsSentAndNothingBreaks) {
    AlphaBlendApplier applier;
    applier.SetDevice(nullptr);
    applier.SetAlphaBlend(Switch(0), Factor(1), Factor(1));
    applier.SetZBuffer(1, static_cast<ZFunction>(3), 1, 1, 2);
    Direct3DFogApplier fog;
    fog.SetDevice(nullptr);
    fog.Apply(static_cast<FogMode>(3), 1, 2, 3, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(Take(), Calls{});
    // With no device the applier still stores the bias.
    EXPECT_EQ(applier.mZBias, 2u);
}

} // namespace
