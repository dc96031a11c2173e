#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "StandInSupport.h"
#include "direct3d/Direct3DEnumeration.h"
#include "direct3d/Direct3DSurface.h"
#include "direct3d/Direct3DTexture.h"
#include "direct3d/Direct3DTextureManager.h"
#include "platform/directx/DirectDraw.h"
#include "platform/directx/StandIn.h"

namespace {

using qvdirectx::DeviceCall;
using Calls = std::vector<DeviceCall>;

DeviceCall Stage(uint32_t stage, uint32_t state, uint32_t value) {
    return DeviceCall{"SetTextureStageState", stage, state, value, nullptr};
}
DeviceCall State(uint32_t state, uint32_t value) {
    return DeviceCall{"SetRenderState", state, value, 0, nullptr};
}
DeviceCall Bind(uint32_t stage, const void* texture) {
    return DeviceCall{"SetTexture", stage, 0, 0, texture};
}

// Operations and arguments by their numbers.
constexpr uint32_t DISABLE = 1, SELECTARG1 = 2, SELECTARG2 = 3, MODULATE = 4, MODULATE4X = 6, ADD = 7,
                   BLENDTEXTUREALPHA = 13;
constexpr uint32_t DIFFUSE = 0, TEXTURE = 2, TFACTOR = 3;

// A 64 x 64 target with the RGB device, the manager initialised on it, and textures made on
// demand; the device's calls are recorded.
class TextureStages : public ::testing::Test {
protected:
    void SetUp() override {
        // A system-memory surface that can serve as a 3D device target, so the RGB device can
        // render into it.
        mTarget = mDraw.Make(64, 64, qvdirectx::Format565(), DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY);
        ASSERT_NO_FATAL_FAILURE(mDraw.MakeRgbDevice(*mTarget, &mRecord.mDevice));
        // With these caps, filter 5 is kept as asked; the filter test lowers them to 0x3.
        mRecord.mDescription.dpcTriCaps.dwTextureFilterCaps = 0x3F;
        // Calls made while the device was created are cleared, so the record starts with Init.
        qvdirectx::ClearRecordedDeviceCalls();
        qvdirectx::RecordDeviceCalls(true);
        ASSERT_TRUE(mManager.Init(&mRecord, mDraw.Get()));
        // Init's own calls are checked once here, so every test starts from an empty record.
        EXPECT_EQ(Take(), (Calls{State(60, 0xFFFFFFFFu), Stage(0, 1, DISABLE), Stage(0, 4, DISABLE)}));
    }
    void TearDown() override {
        qvdirectx::RecordDeviceCalls(false);
        qvdirectx::ClearRecordedDeviceCalls();
    }
    // Returns the calls made since the last Take and empties the record, so each check sees only
    // its own step.
    Calls Take() {
        Calls calls = qvdirectx::RecordedDeviceCalls();
        qvdirectx::ClearRecordedDeviceCalls();
        return calls;
    }
    // A surface whose pool-0 texture is a 1 x 1 texture of the texel.
    Surface* MakeTexture(uint16_t texel) {
        auto surface = std::make_unique<Direct3DSurface>(nullptr);
        auto texture = std::make_unique<Direct3DTexture>(&mRecord, mDraw.Get());
        // A single texel in system memory. SetPixels16 and QueryTexture run before the surface is
        // used, and Bind expectations read the texture's mTexture through TextureOf.
        EXPECT_TRUE(texture->CreateSurface(qvdirectx::Format565(), DDSCAPS_SYSTEMMEMORY, 1, 1, 0));
        d3dtest::SetPixels16(texture->mSurface, [&](uint32_t, uint32_t) { return texel; });
        EXPECT_TRUE(texture->QueryTexture());
        // release hands the texture's pointer to the surface's slot, and the fixture keeps the
        // surface in mSurfaces until the test ends.
        surface->mTexture[0] = texture.release();
        mSurfaces.push_back(std::move(surface));
        return mSurfaces.back().get();
    }
    const void* TextureOf(Surface* surface) {
        return static_cast<Direct3DTexture*>(static_cast<DirectDrawSurface*>(surface->mTexture[0]))->mTexture;
    }
    // Runs the three steps in the order that starts the first pass.
    void Draw() {
        mManager.BeginDraw();
        mManager.BuildStageList();
        mManager.ApplyStages();
    }

    d3dtest::StandInDraw mDraw;
    std::unique_ptr<DirectDrawSurface> mTarget;
    Direct3DDevice mRecord;
    std::vector<std::unique_ptr<Surface>> mSurfaces;
    // Declared last, so it is destroyed first, before the device and surfaces it was given.
    Direct3DTextureManager mManager;
};

TEST_F(TextureStages, AOnlyTextureStartsAtTheBaseWithItsCodesStages) {
    struct Case {
        uint32_t code;
        Calls stage0;
    };
    // Each code sends its own set of stage 0 states; states a code does not use are not sent. For
    // example, code 0 sends no stage state 3, and code 1 sends none after state 5.
    const Case cases[] = {
        {0, {Stage(0, 1, SELECTARG1), Stage(0, 2, TEXTURE), Stage(0, 4, SELECTARG2), Stage(0, 6, TFACTOR)}},
        {1, {Stage(0, 1, SELECTARG1), Stage(0, 2, TEXTURE), Stage(0, 4, SELECTARG1), Stage(0, 5, TEXTURE)}},
        {2,
         {Stage(0, 1, ADD), Stage(0, 2, TEXTURE), Stage(0, 3, DIFFUSE), Stage(0, 4, MODULATE4X),
          Stage(0, 6, DIFFUSE)}},
        {3,
         {Stage(0, 1, MODULATE), Stage(0, 2, TEXTURE), Stage(0, 3, DIFFUSE), Stage(0, 4, MODULATE4X),
          Stage(0, 6, DIFFUSE)}},
        {4,
         {Stage(0, 1, MODULATE), Stage(0, 2, TEXTURE), Stage(0, 3, DIFFUSE), Stage(0, 4, MODULATE),
          Stage(0, 5, TEXTURE), Stage(0, 6, DIFFUSE)}},
        {5,
         {Stage(0, 1, BLENDTEXTUREALPHA), Stage(0, 2, TEXTURE), Stage(0, 3, DIFFUSE), Stage(0, 4, MODULATE4X),
          Stage(0, 6, DIFFUSE)}},
    };
    Surface* texture = MakeTexture(0xFFFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Init runs again so each case starts fresh; the Take below drops the calls from Init and
        // SetMainTexture.
        mManager.Init(&mRecord, mDraw.Get());
        mManager.SetMainTexture(texture, c.code, 0, 0);
        Take();
        Draw();
        // States 13 and 14 carry address mode 0's pair from the addressing table below, and states
        // 16 to 18 carry filter 0's values.
        Calls expected = {Stage(0, 13, 1), Stage(0, 14, 1), Stage(0, 16, 1), Stage(0, 17, 1),
                          Stage(0, 18, 1)};
        expected.insert(expected.end(), c.stage0.begin(), c.stage0.end());
        // Stage 1 is disabled after stage 0 so that only one stage is active, and the texture is
        // bound last.
        expected.push_back(Stage(1, 1, DISABLE));
        expected.push_back(Stage(1, 4, DISABLE));
        expected.push_back(Bind(0, TextureOf(texture)));
        EXPECT_EQ(Take(), expected);
    }
}

TEST_F(TextureStages, AnExtraTexturePassComesFirstAndTheBasePassMultipliesOverIt) {
    Surface* extra = MakeTexture(0x7BEF);
    Surface* base = MakeTexture(0xFFFF);
    // Address mode 1 gives 1 then 3 on states 13 and 14, as in the addressing table below, and
    // filter 1 gives 2, 2, 1.
    mManager.SetExtraTexture(extra, 1, 1);
    mManager.SetMainTexture(base, 3, 2, 5);
    Draw();
    // Away from the base, code 0 (the extra texture's): texture colour, alpha 4x the factor.
    EXPECT_EQ(Take(), (Calls{Stage(0, 13, 1), Stage(0, 14, 3), Stage(0, 16, 2), Stage(0, 17, 2),
                             Stage(0, 18, 1), Stage(0, 1, SELECTARG1), Stage(0, 2, TEXTURE),
                             Stage(0, 4, MODULATE4X), Stage(0, 6, TFACTOR), Stage(1, 1, DISABLE),
                             Stage(1, 4, DISABLE), Bind(0, TextureOf(extra))}));
    // NextPass returns true while another pass remains and sends that pass's calls.
    ASSERT_TRUE(mManager.NextPass());
    // The base pass ends with the same three render states as code 3, its own code, in the
    // list-pass table below.
    EXPECT_TRUE(mManager.PassStartsAtBase());
    // Address mode 2 clamps u; filter 5 is linear with linear mips on this device.
    EXPECT_EQ(Take(), (Calls{Stage(0, 13, 3), Stage(0, 14, 1), Stage(0, 16, 2), Stage(0, 17, 2),
                             Stage(0, 18, 3), Stage(0, 1, MODULATE), Stage(0, 2, TEXTURE),
                             Stage(0, 3, DIFFUSE), Stage(0, 4, MODULATE4X), Stage(0, 6, DIFFUSE),
                             Stage(1, 1, DISABLE), Stage(1, 4, DISABLE), Bind(0, TextureOf(base)),
                             State(27, 1), State(19, 9), State(20, 1)}));
    // There are only two passes, so a third call finds none left.
    EXPECT_FALSE(mManager.NextPass());
}

// The stage list takes codes 0 to 5 only, so those are the codes a further pass can have.
TEST_F(TextureStages, FurtherPassesOfListTexturesBlendByTheirCode) {
    struct Case {
        uint32_t code;
        Calls blend;
    };
    // Only the trailing blend states are compared. Codes 0 and 1 blend alike, as do codes 3 and 4.
    const Case cases[] = {
        {0, {State(27, 1), State(19, 2), State(20, 1)}}, {1, {State(27, 1), State(19, 2), State(20, 1)}},
        {2, {State(27, 1), State(19, 2), State(20, 2)}}, {3, {State(27, 1), State(19, 9), State(20, 1)}},
        {4, {State(27, 1), State(19, 9), State(20, 1)}}, {5, {State(27, 1), State(19, 5), State(20, 6)}},
    };
    Surface* base = MakeTexture(0xFFFF);
    Surface* listed = MakeTexture(0x001F);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Fresh one-entry lists are made for each case. The manager is given pointers to them, and
        // they live until after NextPass.
        GrowArray<Surface*> textures(1);
        textures.Append(listed);
        GrowArray<uint32_t> codes(1);
        codes.Append(c.code);
        mManager.Init(&mRecord, mDraw.Get());
        mManager.SetMainTexture(base, 1, 0, 0);
        mManager.SetTextureList(&textures, &codes, nullptr, nullptr);
        Draw();
        // The first pass draws the base texture, and NextPass moves on to the listed one.
        ASSERT_TRUE(mManager.NextPass());
        Calls calls = Take();
        ASSERT_GE(calls.size(), c.blend.size());
        // The ASSERT_GE above keeps this subrange within calls.
        EXPECT_EQ(Calls(calls.end() - static_cast<std::ptrdiff_t>(c.blend.size()), calls.end()), c.blend);
    }
}

TEST_F(TextureStages, FiltersAreLoweredToTheDevicesBestAndAddressingFollowsItsTable) {
    mRecord.mDescription.dpcTriCaps.dwTextureFilterCaps = 0x3;
    mManager.Init(&mRecord, mDraw.Get());
    // With caps 0x3, filter level 1 is the best available.
    EXPECT_EQ(mManager.mBestFilter, 1u);
    Take();
    // Filter 5 is lowered to the best level, 1, so it sends the same 2, 2, 1 as filter 9 does
    // next.
    mManager.SetStageFilter(0, 5);
    EXPECT_EQ(Take(), (Calls{Stage(0, 16, 2), Stage(0, 17, 2), Stage(0, 18, 1)}));
    mManager.SetStageFilter(0, 9);
    EXPECT_EQ(Take(), (Calls{Stage(0, 16, 2), Stage(0, 17, 2), Stage(0, 18, 1)}));
    // Modes 0 to 3 choose 1 or 3 for each of the two address states; for example, mode 2 gives 3
    // then 1.
    const uint32_t expected[4][2] = {{1, 1}, {1, 3}, {3, 1}, {3, 3}};
    for (uint32_t mode = 0; mode < 4; ++mode) {
        mManager.SetStageAddressing(1, mode);
        EXPECT_EQ(Take(), (Calls{Stage(1, 13, expected[mode][0]), Stage(1, 14, expected[mode][1])})) << mode;
    }
    // Mode 4 is past the end of the table, so nothing is sent.
    mManager.SetStageAddressing(1, 4);
    EXPECT_EQ(Take(), Calls{});
    EXPECT_TRUE(mManager.IsFilterLevelSupported(1));
    EXPECT_FALSE(mManager.IsFilterLevelSupported(3));
    // A limit above the caps does not raise the best filter.
    mManager.SetFilterLevelLimit(3);
    EXPECT_EQ(mManager.mBestFilter, 1u);
}

TEST_F(TextureStages, BlendModeZeroDisablesStageZeroAndLeavesTheTextureBound) {
    // Mode 0 sends only the two DISABLE calls and no SetTexture, so the bound texture is left
    // unchanged.
    mManager.SetStageMode(0);
    EXPECT_EQ(Take(), (Calls{Stage(0, 1, DISABLE), Stage(0, 4, DISABLE)}));
}

TEST_F(TextureStages, TwoPassesDrawTheProductOfBaseAndExtraTexels) {
    // Extra texel grey 16/31, 32/63; base texel 0xF81F (magenta): the product keeps red and blue.
    Surface* extra = MakeTexture(0x8410);
    Surface* base = MakeTexture(0xF81F);
    // The test draws through the raw device between BeginScene and EndScene, using the stages the
    // manager sets.
    IDirect3DDevice3* device = mRecord.mDevice;
    // With no culling, both triangles draw whatever their winding.
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    // The extra texture uses address mode 0 and filter 0. The base texture uses code 1 with mode 0
    // and filter 0.
    mManager.SetExtraTexture(extra, 0, 0);
    mManager.SetMainTexture(base, 1, 0, 0);
    struct Vertex {
        float x, y, z, rhw;
        uint32_t diffuse, specular;
        float u, v, u2, v2;
    };
    // Two triangles cover the square from 0 to 32 in x and y, with u and v running from 0 to 1
    // across it and white diffuse.
    const Vertex quad[] = {
        {0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0, 0, 0},   {32, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 1, 0, 0, 0},
        {32, 32, 0.5f, 1, 0xFFFFFFFFu, 0, 1, 1, 0, 0}, {0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0, 0, 0},
        {32, 32, 0.5f, 1, 0xFFFFFFFFu, 0, 1, 1, 0, 0}, {0, 32, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 1, 0, 0}};
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    Draw();
    // Both passes draw the same quad; NextPass between them switches the stages and blending to
    // the base texture.
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0x2C4, quad, 6, 0), D3D_OK);
    ASSERT_TRUE(mManager.NextPass());
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0x2C4, quad, 6, 0), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const std::vector<uint16_t> pixels = d3dtest::Pixels16(mTarget->mSurface);
    // The probes are (0,0), (9,5) and (31,31), all inside the quad.
    for (uint32_t probe : {0u, 5u * 64 + 9, 31u * 64 + 31}) {
        const uint16_t pixel = pixels[probe];
        // Red 31 x 16/31 and blue 31 x 16/31 both come to 16, allowed to be off by 1 for rounding.
        // Green is 0 x 32/63 = 0.
        EXPECT_NEAR(pixel >> 11, 16.0, 1.0) << probe;
        EXPECT_EQ((pixel >> 5) & 63, 0) << probe;
        EXPECT_NEAR(pixel & 31, 16.0, 1.0) << probe;
    }
    // (40,40) lies outside the quad, so it keeps the target's zero.
    EXPECT_EQ(pixels[40 * 64 + 40], 0);
}

} // namespace

namespace {

TEST_F(TextureStages, TextureSurfacesTakeTheLastSixteenBitFormatWithoutAlpha) {
    // The default device enumerates 5-6-5 before 5-5-5.
    std::unique_ptr<Surface> surface(mManager.CreateTextureSurface(32, 16));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->mWidth, 32u);
    EXPECT_EQ(surface->mHeight, 16u);
    // The texture surface is its own device surface, so both pointers name one DirectDraw surface.
    auto* texture = static_cast<DirectDrawSurface*>(surface->mSystemCopy);
    EXPECT_EQ(surface->mDeviceSurface, surface->mSystemCopy);
    EXPECT_EQ(texture->GetDescription().mDesc.ddpfPixelFormat.dwRBitMask, 0x7C00u);

    // When CreateSurface fails, no surface is returned.
    qvdirectx::FailCall("CreateSurface", DDERR_OUTOFMEMORY);
    EXPECT_EQ(mManager.CreateTextureSurface(32, 16), nullptr);

    // A device without a 16-bit format without alpha makes nothing.
    mManager.mTextureFormats.SetSize(0);
    // With an empty format list, no format is chosen and nothing is created.
    EXPECT_EQ(mManager.CreateTextureSurface(32, 16), nullptr);
}

} // namespace
