/*
 * Drives the Direct3D device states for texturing with one texture per pass. Init resets the base
 * plan, enumerates texture formats, initialises the owned loader with the environment, clears
 * stage 0 and picks the best filter level the device supports; that level then caps every
 * SetStageFilter. For each pass, BeginPass chooses how the pass blends over the frame buffer, and
 * SetStageMode sets stage 0's combine states from the current plan entry, disables stage 1 and
 * binds the texture SetStageTexture stored in slot 0, so SetStageTexture must come first. With no
 * device every state call is skipped.
 */
#include "direct3d/Direct3DTextureManager.h"

#include <memory>

#include "direct3d/Direct3DEnumeration.h"
#include "direct3d/Direct3DSurface.h"
#include "direct3d/Direct3DTexture.h"
#include "direct3d/Direct3DTextureLoader.h"
#include "direct3d/DirectXError.h"
#include "direct3d/TextureFormatChoice.h"
#include "platform/directx/DirectDraw.h"
#include "renderer/Surface.h"

namespace {

// Device filter capability of each filter level, in the row order of kFilters.
constexpr uint32_t kFilterCaps[] = {D3DPTFILTERCAPS_NEAREST,          D3DPTFILTERCAPS_LINEAR,
                                    D3DPTFILTERCAPS_MIPNEAREST,       D3DPTFILTERCAPS_MIPLINEAR,
                                    D3DPTFILTERCAPS_LINEARMIPNEAREST, D3DPTFILTERCAPS_LINEARMIPLINEAR};
constexpr uint32_t kFilterCount = 6;

// Magnification, minification and mip filters of the filter levels 0 to 5.
constexpr uint32_t kFilters[kFilterCount][3] = {
    {D3DTFG_POINT, D3DTFN_POINT, D3DTFP_NONE},    {D3DTFG_LINEAR, D3DTFN_LINEAR, D3DTFP_NONE},
    {D3DTFG_POINT, D3DTFN_POINT, D3DTFP_POINT},   {D3DTFG_POINT, D3DTFN_POINT, D3DTFP_LINEAR},
    {D3DTFG_LINEAR, D3DTFN_LINEAR, D3DTFP_POINT}, {D3DTFG_LINEAR, D3DTFN_LINEAR, D3DTFP_LINEAR},
};

// Stage-0 states of a pass that starts at the base, by operation code: colour op, arg 1, arg 2,
// alpha op, arg 1, arg 2; kNone leaves a state unset.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// Rows are blend codes 0 to 5; row 0 takes its alpha from the texture factor, which Init sets to
// all ones.
constexpr uint32_t kBaseStages[6][6] = {
    {D3DTOP_SELECTARG1, D3DTA_TEXTURE, kNone, D3DTOP_SELECTARG2, kNone, D3DTA_TFACTOR},
    {D3DTOP_SELECTARG1, D3DTA_TEXTURE, kNone, D3DTOP_SELECTARG1, D3DTA_TEXTURE, kNone},
    {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE4X, kNone, D3DTA_DIFFUSE},
    {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE4X, kNone, D3DTA_DIFFUSE},
    {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},
    {D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE4X, kNone, D3DTA_DIFFUSE},
};
// The same for a pass away from the base: codes 0, 2, 3 and codes 1, 4, 5.
constexpr uint32_t kOtherStages[2][6] = {
    {D3DTOP_SELECTARG1, D3DTA_TEXTURE, kNone, D3DTOP_MODULATE4X, kNone, D3DTA_TFACTOR},
    {D3DTOP_SELECTARG1, D3DTA_TEXTURE, kNone, D3DTOP_SELECTARG1, D3DTA_TEXTURE, kNone},
};
// Column order of the two stage tables.
constexpr uint32_t kStageStateOrder[6] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                          D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};

} // namespace

Direct3DTextureManager::Direct3DTextureManager() {
    SetCache(std::make_unique<Direct3DTextureLoader>());
}

Direct3DTextureLoader* Direct3DTextureManager::GetLoader() const {
    return dynamic_cast<Direct3DTextureLoader*>(GetCache());
}

IDirect3DDevice3* Direct3DTextureManager::Device() const {
    return mDevice != nullptr ? mDevice->mDevice : nullptr;
}

// Without a device the state is silently not set.
void Direct3DTextureManager::StageState(uint32_t stage, uint32_t state, uint32_t value) const {
    if (IDirect3DDevice3* device = Device())
        device->SetTextureStageState(stage, state, value);
}

void Direct3DTextureManager::RenderState(uint32_t state, uint32_t value) const {
    if (IDirect3DDevice3* device = Device())
        device->SetRenderState(state, value);
}

bool Direct3DTextureManager::Init(Direct3DDevice* device, IDirectDraw4* directDraw) {
    // Reset comes first, then the one-texture-per-pass plan: one pool, one spare, one stage per
    // pass.
    Reset();
    mDevice = device;
    mDirectDraw = directDraw;
    mPoolCount = 1;
    mSpareCount = 1;
    mStagesPerPass = 1;
    // The manager keeps its own format list for CreateTextureSurface; the loader enumerates again
    // into its own.
    mTextureFormats.SetSize(0);
    if (IDirect3DDevice3* d3dDevice = Device()) {
        const HRESULT result = d3dDevice->EnumTextureFormats(EnumTextureFormatCallback, &mTextureFormats);
        if (FAILED(result))
            ReportDirectXError(__FILE__, __LINE__, "Enumeration of texture formats failed.", result);
    }
    if (Direct3DTextureLoader* loader = GetLoader()) {
        // The loader takes the environment at this point, so it must be set before Init.
        loader->mEnvironment = mEnvironment;
        loader->Init(device, directDraw);
    }
    // An all-ones texture factor gives full colour and alpha wherever a stage uses the factor.
    RenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0xFFFFFFFFu);
    StageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    StageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    mBestFilter = 0;
    const uint32_t caps = device != nullptr ? device->mDescription.dpcTriCaps.dwTextureFilterCaps : 0;
    // Tests levels 5 down to 1, and the first supported one wins; level 0 is never tested.
    // Example: caps with only LINEAR and MIPNEAREST give level 2.
    for (uint32_t level = kFilterCount; level-- > 1;) {
        if ((caps & kFilterCaps[level]) != 0) {
            mBestFilter = level;
            break;
        }
    }
    return true;
}

bool Direct3DTextureManager::PassStartsAtBase() const {
    // Example: entry counts of 2 and 1 in lists 0 and 2 make entry 3 the base pass.
    return mCurrentEntry == mEntryCounts[0] + mEntryCounts[2] || GetStages().Count() == 1;
}

void Direct3DTextureManager::BeginPass() {
    const TextureStageList& stages = GetStages();
    // An entry past the plan changes no state.
    if (mCurrentEntry >= static_cast<uint32_t>(stages.Count()))
        return;
    const uint32_t code = stages[static_cast<int32_t>(mCurrentEntry)].mBlendKind;
    uint32_t source = 0;
    uint32_t dest = 0;
    // The base pass multiplies the texture into what the frame buffer already holds.
    if (PassStartsAtBase()) {
        source = D3DBLEND_DESTCOLOR;
        dest = D3DBLEND_ZERO;
    } else {
        // Codes 0, 1, 6 and 7 replace, 2 and 8 add, 3, 4, 9 and 10 multiply, and 5 and 11 blend by
        // source alpha; any other code keeps the previous blend factors.
        switch (code) {
        case 0:
        case 1:
        case 6:
        case 7:
            source = D3DBLEND_ONE;
            dest = D3DBLEND_ZERO;
            break;
        case 2:
        case 8:
            source = D3DBLEND_ONE;
            dest = D3DBLEND_ONE;
            break;
        case 3:
        case 4:
        case 9:
        case 10:
            source = D3DBLEND_DESTCOLOR;
            dest = D3DBLEND_ZERO;
            break;
        case 5:
        case 11:
            source = D3DBLEND_SRCALPHA;
            dest = D3DBLEND_INVSRCALPHA;
            break;
        default:
            break;
        }
    }
    RenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    // Every D3DBLEND value is non-zero, so 0 means no factor was chosen; blending stays enabled
    // either way.
    if (source != 0) {
        RenderState(D3DRENDERSTATE_SRCBLEND, source);
        RenderState(D3DRENDERSTATE_DESTBLEND, dest);
    }
}

Surface* Direct3DTextureManager::CreateTextureSurface(uint32_t width, uint32_t height) {
    SurfaceDescription description;
    // Describes a texture of the first format a default request finds, allocated when loaded.
    description.mDesc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
    description.mDesc.dwWidth = width;
    description.mDesc.dwHeight = height;
    description.mDesc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_ALLOCONLOAD;
    TextureFormatRequest request;
    const SurfaceDescription* format = FindTextureFormat(mTextureFormats, request);
    if (format == nullptr || mDirectDraw == nullptr)
        return nullptr;
    description.mDesc.ddpfPixelFormat = format->mDesc.ddpfPixelFormat;

    auto surface = std::make_unique<Direct3DSurface>(mEnvironment);
    auto texture = std::make_unique<Direct3DTexture>(mDevice, mDirectDraw);
    const HRESULT result = mDirectDraw->CreateSurface(&description.mDesc, &texture->mSurface, nullptr);
    // On failure the unique_ptrs free the texture and the surface.
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "CreateSurface() failed", result);
        return nullptr;
    }
    texture->GetSurfaceDesc();
    surface->mWidth = texture->GetDescription().mDesc.dwWidth;
    surface->mHeight = texture->GetDescription().mDesc.dwHeight;
    // The one texture is both the device surface and the system copy; DeleteSystemTexture clears
    // the device pointer when it frees it.
    surface->mDeviceSurface = texture.get();
    surface->mSystemCopy = texture.release();
    return surface.release();
}

bool Direct3DTextureManager::IsFilterLevelSupported(uint32_t level) {
    // Level 0 is tested against the nearest-filter capability, which Init's search skips.
    if (level >= kFilterCount || mDevice == nullptr)
        return false;
    return (mDevice->mDescription.dpcTriCaps.dwTextureFilterCaps & kFilterCaps[level]) != 0;
}

void Direct3DTextureManager::SetFilterLevelLimit(uint32_t level) {
    // Level 1 and levels past the table are kept without a test; any other unsupported level
    // becomes 1. Example: limit 3 on a device lacking MIPLINEAR gives 1.
    if (level != 1 && level < kFilterCount && !IsFilterLevelSupported(level))
        level = 1;
    mBestFilter = level;
}

void Direct3DTextureManager::SetStageTexture(uint32_t pool, uint32_t stage, Surface* texture) {
    // Only slots 0 and 1 exist; the texture is only stored here and is bound by SetStageMode.
    if (stage >= 2)
        return;
    mSlots[stage] = Slot{pool, stage, texture};
}

void Direct3DTextureManager::BindStageTexture(uint32_t pool, uint32_t stage, Surface* surface) {
    IDirect3DDevice3* device = Device();
    if (device == nullptr)
        return;
    IDirect3DTexture2* texture = nullptr;
    // With no surface, a pool out of range or a texture of another kind, the stage is bound to
    // null.
    if (surface != nullptr && pool < Surface::kPoolCount) {
        auto* held = static_cast<DirectDrawSurface*>(surface->mTexture[pool]);
        if (auto* direct3d = dynamic_cast<Direct3DTexture*>(held))
            texture = direct3d->mTexture;
    }
    device->SetTexture(stage, texture);
}

void Direct3DTextureManager::SetStageMode(uint32_t mode) {
    if (mode == 0) {
        StageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
        StageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        return;
    }
    // Two-stage plans never come from a one-texture-per-pass plan.
    if (mode != 1)
        return;
    const TextureStageList& stages = GetStages();
    if (mCurrentEntry < static_cast<uint32_t>(stages.Count())) {
        const uint32_t code = stages[static_cast<int32_t>(mCurrentEntry)].mBlendKind;
        const uint32_t* states = nullptr;
        // Codes 6 and above set no stage-0 states but still disable stage 1 and bind. Away from
        // the base, codes 1, 4 and 5 take colour and alpha from the texture, and codes 0, 2 and 3
        // take the texture colour. Example: code 3 on the base pass modulates the texture by the
        // diffuse colour.
        if (code < 6)
            states = PassStartsAtBase() ? kBaseStages[code] : kOtherStages[(code == 1 || code >= 4) ? 1 : 0];
        if (states != nullptr) {
            for (int i = 0; i < 6; ++i) {
                if (states[i] != kNone)
                    StageState(0, kStageStateOrder[i], states[i]);
            }
        }
    }
    StageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    StageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // Only slot 0 is bound; stage 1 was just disabled.
    BindStageTexture(mSlots[0].mPool, mSlots[0].mStage, mSlots[0].mSurface);
}

void Direct3DTextureManager::SetStageFilter(uint32_t stage, uint32_t level) {
    // Example: a best level of 3 turns a request for 5 into 3, giving point magnification and
    // minification with linear mip filtering.
    if (level > mBestFilter)
        level = mBestFilter;
    // Levels past the table, which SetFilterLevelLimit can store, set nothing.
    if (level >= kFilterCount)
        return;
    StageState(stage, D3DTSS_MAGFILTER, kFilters[level][0]);
    StageState(stage, D3DTSS_MINFILTER, kFilters[level][1]);
    StageState(stage, D3DTSS_MIPFILTER, kFilters[level][2]);
}

void Direct3DTextureManager::SetStageAddressing(uint32_t stage, uint32_t mode) {
    if (mode > 3)
        return;
    // Mode 0 wraps both, 1 clamps V, 2 clamps U and 3 clamps both; modes above 3 set nothing.
    const bool clampU = mode >= 2;
    const bool clampV = mode == 1 || mode == 3;
    StageState(stage, D3DTSS_ADDRESSU, clampU ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
    StageState(stage, D3DTSS_ADDRESSV, clampV ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
}
