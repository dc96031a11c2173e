// The Direct3D device and viewport of the stand-in: states, textures, scenes, clears and draws of
// transformed-and-lit vertices through the rasteriser.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/directx/Rasteriser.h"
#include "platform/directx/StandInInternal.h"

namespace qvdirectx {
namespace {

// Calls are appended to the log only while this is on; RecordDeviceCalls switches it.
bool gRecording = false;

std::vector<DeviceCall>& Calls() {
    static std::vector<DeviceCall> calls;
    return calls;
}

// Logs the method name, up to three numbers and an object pointer. Callers log before validating,
// so calls that fail are logged too.
void Record(const char* method, uint32_t first, uint32_t second = 0, uint32_t third = 0,
            const void* object = nullptr) {
    if (gRecording)
        Calls().push_back(DeviceCall{method, first, second, third, object});
}

// Render states hold floats as their raw bit patterns; StateFloat turns them back.
uint32_t FloatBits(float value) {
    return std::bit_cast<uint32_t>(value);
}

// What a viewport needs of the device it was added to.
class ViewportHost {
public:
    // Clears rectangles of the host's target, clipped to the viewport given.
    virtual HRESULT ClearRects(const D3DVIEWPORT2& viewport, uint32_t count, const D3DRECT* rects,
                               uint32_t flags, D3DCOLOR color, float z) = 0;
    // True when the viewport rectangle lies wholly inside the host's render target.
    virtual bool FitsTarget(const D3DVIEWPORT2& viewport) = 0;

protected:
    // Protected and non-virtual, so no one deletes a device through this interface.
    ~ViewportHost() = default;
};

// Holds one viewport rectangle. The host is set by AddViewport and cleared by DeleteViewport or by
// the device's destructor. The host pointer holds no reference, so that clearing is what keeps it
// from pointing at a destroyed device.
class ViewportObject final : public detail::Counted<IDirect3DViewport3> {
public:
    // No other interface is offered; out is cleared so the caller never reads a stale pointer.
    HRESULT QueryInterface(const GUID&, void** out) override {
        if (out != nullptr)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT SetViewport2(D3DVIEWPORT2* data) override {
        // An injected failure comes before any checks, so it fires even on calls that would
        // otherwise be refused.
        if (HRESULT failure = detail::TakeFailure("SetViewport2"))
            return failure;
        if (data == nullptr || data->dwSize != D3DVIEWPORT2::kSize)
            return DDERR_INVALIDPARAMS;
        // A viewport must be added to a device first, because its bounds are checked against that
        // device's target.
        if (mHost == nullptr)
            return DDERR_INVALIDOBJECT;
        if (!mHost->FitsTarget(*data))
            return DDERR_INVALIDPARAMS;
        // A refused setting leaves the previous data and the set flag unchanged.
        mData = *data;
        mSet = true;
        return D3D_OK;
    }
    HRESULT GetViewport2(D3DVIEWPORT2* data) override {
        if (data == nullptr || data->dwSize != D3DVIEWPORT2::kSize)
            return DDERR_INVALIDPARAMS;
        // Until SetViewport2 succeeds, there is nothing to return.
        if (!mSet)
            return D3DERR_SETVIEWPORTDATA_FAILED;
        *data = mData;
        return D3D_OK;
    }
    HRESULT Clear2(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z,
                   uint32_t) override {
        // The last parameter is ignored.
        if (HRESULT failure = detail::TakeFailure("Clear2"))
            return failure;
        if (mHost == nullptr || !mSet)
            return DDERR_INVALIDOBJECT;
        // A count of zero with null rects is accepted and clears nothing.
        if (count > 0 && rects == nullptr)
            return DDERR_INVALIDPARAMS;
        return mHost->ClearRects(mData, count, rects, flags, color, z);
    }
    void SetHost(ViewportHost* host) { mHost = host; }
    ViewportHost* Host() const { return mHost; }

private:
    ViewportHost* mHost = nullptr;
    D3DVIEWPORT2 mData;
    bool mSet = false;
};

// Vertex layout of a flexible vertex format with screen positions.
struct VertexLayout {
    // Starts at 16 bytes: four floats for x, y, z and rhw.
    uint32_t stride = 16;
    int32_t diffuse = -1;
    int32_t specular = -1;
    int32_t texture = -1;
};

// Accepts only screen-space positions (XYZRHW). Each present component takes the next offset. For
// example, diffuse, specular and one texture set give diffuse at 16, specular at 20, texture at 24
// and a stride of 32.
bool MakeVertexLayout(uint32_t format, VertexLayout& layout) {
    if ((format & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW)
        return false;
    const uint32_t textures = (format & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The texture-set count has room for values above 8, which are refused.
    if (textures > 8)
        return false;
    layout = VertexLayout{};
    if ((format & D3DFVF_DIFFUSE) != 0) {
        layout.diffuse = static_cast<int32_t>(layout.stride);
        layout.stride += 4;
    }
    if ((format & D3DFVF_SPECULAR) != 0) {
        layout.specular = static_cast<int32_t>(layout.stride);
        layout.stride += 4;
    }
    // Only the first texture set's offset is kept, but every set adds 8 bytes to the stride.
    if (textures > 0)
        layout.texture = static_cast<int32_t>(layout.stride);
    layout.stride += 8 * textures;
    return true;
}

// memcpy reads each field, so vertex data need not be aligned for float access.
RasterVertex ReadVertex(const uint8_t* at, const VertexLayout& layout) {
    RasterVertex vertex;
    std::memcpy(&vertex.x, at, 4);
    std::memcpy(&vertex.y, at + 4, 4);
    std::memcpy(&vertex.z, at + 8, 4);
    std::memcpy(&vertex.rhw, at + 12, 4);
    if (layout.diffuse >= 0)
        std::memcpy(&vertex.diffuse, at + layout.diffuse, 4);
    if (layout.specular >= 0)
        std::memcpy(&vertex.specular, at + layout.specular, 4);
    if (layout.texture >= 0) {
        std::memcpy(&vertex.u, at + layout.texture, 4);
        std::memcpy(&vertex.v, at + layout.texture + 4, 4);
    }
    return vertex;
}

RasterImage ImageOf(const detail::SurfaceMemory& memory) {
    RasterImage image;
    image.bits = memory.bits;
    image.width = memory.width;
    image.height = memory.height;
    image.pitch = memory.pitch;
    image.format = memory.format;
    return image;
}

// Owns one reference to its render target, one per bound texture and one per added viewport, and
// releases them all when destroyed. Draws need BeginScene first. Each draw reads the current
// states into a RasterState and hands primitives to its own software rasteriser.
class DeviceObject final : public detail::Counted<IDirect3DDevice3>, private ViewportHost {
public:
    DeviceObject(const DriverConfig& driver, const DeviceConfig& device, IDirectDrawSurface4* target)
        : mTextureFormats(driver.textureFormats), mHardware(device.hardware), mSoftware(device.software),
          mTarget(target), mRasteriser(MakeSoftRasteriser()) {
        // Released in the destructor; GetRenderTarget hands out further references.
        mTarget->AddRef();
        SetDefaults();
    }
    // Viewports are detached before being released, so a viewport that outlives the device no
    // longer calls back into it.
    ~DeviceObject() override {
        for (IDirect3DTexture2*& texture : mTextures) {
            if (texture != nullptr)
                texture->Release();
        }
        for (ViewportObject* viewport : mViewports) {
            viewport->SetHost(nullptr);
            viewport->Release();
        }
        mTarget->Release();
    }

    HRESULT QueryInterface(const GUID&, void** out) override {
        if (out != nullptr)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT BeginScene() override {
        if (HRESULT failure = detail::TakeFailure("BeginScene"))
            return failure;
        // A lost target refuses the scene with the target's own result, and the scene flag stays
        // as it was.
        if (HRESULT lost = mTarget->IsLost())
            return lost;
        mInScene = true;
        return D3D_OK;
    }
    HRESULT EndScene() override {
        if (HRESULT failure = detail::TakeFailure("EndScene"))
            return failure;
        // Never checks that a scene was begun.
        mInScene = false;
        return D3D_OK;
    }
    HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override {
        if (HRESULT failure = detail::TakeFailure("EnumTextureFormats"))
            return failure;
        if (callback == nullptr)
            return DDERR_INVALIDPARAMS;
        // The callback gets a copy of each format, so changes it makes do not alter the device's
        // list; a cancel stops the loop.
        for (DDPIXELFORMAT format : mTextureFormats) {
            if (callback(&format, context) == D3DENUMRET_CANCEL)
                break;
        }
        return D3D_OK;
    }
    // Either record may be null; each record given must carry the expected size before anything is
    // written.
    HRESULT GetCaps(D3DDEVICEDESC* hardware, D3DDEVICEDESC* software) override {
        if ((hardware != nullptr && hardware->dwSize != D3DDEVICEDESC::kSize) ||
            (software != nullptr && software->dwSize != D3DDEVICEDESC::kSize))
            return DDERR_INVALIDPARAMS;
        if (hardware != nullptr)
            *hardware = mHardware;
        if (software != nullptr)
            *software = mSoftware;
        return D3D_OK;
    }

    HRESULT SetRenderState(uint32_t state, uint32_t value) override {
        Record("SetRenderState", state, value);
        if (state >= kRenderStateCount)
            return DDERR_INVALIDPARAMS;
        mRenderStates[state] = value;
        return D3D_OK;
    }
    HRESULT GetRenderState(uint32_t state, uint32_t* value) override {
        if (state >= kRenderStateCount || value == nullptr)
            return DDERR_INVALIDPARAMS;
        *value = mRenderStates[state];
        return D3D_OK;
    }
    HRESULT SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) override {
        Record("SetTextureStageState", stage, state, value);
        if (stage >= kTextureStageCount || state >= kTextureStageStateCount)
            return DDERR_INVALIDPARAMS;
        mStageStates[stage][state] = value;
        // The combined address state also sets the separate U and V states, which are what
        // MakeState reads.
        if (state == D3DTSS_ADDRESS) {
            mStageStates[stage][D3DTSS_ADDRESSU] = value;
            mStageStates[stage][D3DTSS_ADDRESSV] = value;
        }
        return D3D_OK;
    }
    HRESULT GetTextureStageState(uint32_t stage, uint32_t state, uint32_t* value) override {
        if (stage >= kTextureStageCount || state >= kTextureStageStateCount || value == nullptr)
            return DDERR_INVALIDPARAMS;
        *value = mStageStates[stage][state];
        return D3D_OK;
    }
    HRESULT SetLightState(uint32_t state, uint32_t value) override {
        Record("SetLightState", state, value);
        if (state >= kLightStateCount)
            return DDERR_INVALIDPARAMS;
        mLightStates[state] = value;
        return D3D_OK;
    }
    HRESULT GetLightState(uint32_t state, uint32_t* value) override {
        if (state >= kLightStateCount || value == nullptr)
            return DDERR_INVALIDPARAMS;
        *value = mLightStates[state];
        return D3D_OK;
    }
    HRESULT SetTexture(uint32_t stage, IDirect3DTexture2* texture) override {
        Record("SetTexture", stage, 0, 0, texture);
        if (stage >= kTextureStageCount)
            return DDERR_INVALIDPARAMS;
        // A texture with no surface behind it is refused before any reference changes.
        if (texture != nullptr && detail::SurfaceOfTexture(texture) == nullptr)
            return DDERR_INVALIDPARAMS;
        // The new texture gets its reference before the old one is released, so setting the same
        // texture again never drops its count to zero in between.
        if (texture != nullptr)
            texture->AddRef();
        if (mTextures[stage] != nullptr)
            mTextures[stage]->Release();
        mTextures[stage] = texture;
        return D3D_OK;
    }
    HRESULT GetTexture(uint32_t stage, IDirect3DTexture2** texture) override {
        if (stage >= kTextureStageCount || texture == nullptr)
            return DDERR_INVALIDPARAMS;
        *texture = mTextures[stage];
        // The caller receives its own reference and must release it.
        if (*texture != nullptr)
            (*texture)->AddRef();
        return D3D_OK;
    }

    HRESULT AddViewport(IDirect3DViewport3* viewport) override {
        auto* object = dynamic_cast<ViewportObject*>(viewport);
        if (object == nullptr)
            return DDERR_INVALIDPARAMS;
        if (object->Host() != nullptr)
            return DDERR_INVALIDPARAMS;
        object->AddRef();
        object->SetHost(this);
        mViewports.push_back(object);
        return D3D_OK;
    }
    HRESULT DeleteViewport(IDirect3DViewport3* viewport) override {
        auto found = std::find(mViewports.begin(), mViewports.end(), viewport);
        if (found == mViewports.end())
            return DDERR_INVALIDPARAMS;
        ViewportObject* object = *found;
        mViewports.erase(found);
        // The current viewport is forgotten along with the viewport, so it never points at one the
        // device no longer holds.
        if (mCurrentViewport == object)
            mCurrentViewport = nullptr;
        object->SetHost(nullptr);
        object->Release();
        return D3D_OK;
    }
    HRESULT SetCurrentViewport(IDirect3DViewport3* viewport) override {
        auto found = std::find(mViewports.begin(), mViewports.end(), viewport);
        if (found == mViewports.end())
            return DDERR_INVALIDPARAMS;
        mCurrentViewport = *found;
        return D3D_OK;
    }
    HRESULT GetCurrentViewport(IDirect3DViewport3** viewport) override {
        if (viewport == nullptr)
            return DDERR_INVALIDPARAMS;
        *viewport = mCurrentViewport;
        if (mCurrentViewport == nullptr)
            return DDERR_NOTFOUND;
        mCurrentViewport->AddRef();
        return D3D_OK;
    }
    HRESULT GetRenderTarget(IDirectDrawSurface4** target) override {
        if (target == nullptr)
            return DDERR_INVALIDPARAMS;
        mTarget->AddRef();
        *target = mTarget;
        return D3D_OK;
    }

    HRESULT DrawPrimitive(uint32_t type, uint32_t vertexFormat, const void* vertices, uint32_t vertexCount,
                          uint32_t flags) override {
        Record("DrawPrimitive", type, vertexFormat, vertexCount);
        return Draw(type, vertexFormat, vertices, vertexCount, nullptr, vertexCount, flags);
    }
    HRESULT DrawIndexedPrimitive(uint32_t type, uint32_t vertexFormat, const void* vertices,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                 uint32_t flags) override {
        Record("DrawIndexedPrimitive", type, vertexFormat, indexCount);
        if (indices == nullptr && indexCount > 0)
            return DDERR_INVALIDPARAMS;
        return Draw(type, vertexFormat, vertices, vertexCount, indices, indexCount, flags);
    }

private:
    // Everything is zeroed, then the non-zero defaults are set. Z testing starts on only when a
    // z-buffer is attached to the target at creation.
    void SetDefaults() {
        mRenderStates.fill(0);
        for (auto& stage : mStageStates)
            stage.fill(0);
        mLightStates.fill(0);
        mRenderStates[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = 1;
        mRenderStates[D3DRENDERSTATE_ZENABLE] = detail::AttachedZBuffer(mTarget) != nullptr ? 1 : 0;
        mRenderStates[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
        mRenderStates[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
        mRenderStates[D3DRENDERSTATE_ZWRITEENABLE] = 1;
        mRenderStates[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
        mRenderStates[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
        mRenderStates[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
        mRenderStates[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
        // Fog end and density hold 1.0 as float bits, not the integer 1.
        mRenderStates[D3DRENDERSTATE_FOGTABLEEND] = FloatBits(1.0f);
        mRenderStates[D3DRENDERSTATE_FOGTABLEDENSITY] = FloatBits(1.0f);
        mRenderStates[D3DRENDERSTATE_TEXTUREFACTOR] = 0xFFFFFFFFu;
        for (uint32_t stage = 0; stage < kTextureStageCount; ++stage) {
            auto& states = mStageStates[stage];
            // Stage 0 modulates texture with the current colour and takes alpha from the texture;
            // later stages start disabled.
            states[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
            states[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
            states[D3DTSS_COLORARG2] = D3DTA_CURRENT;
            states[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
            states[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
            states[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
            states[D3DTSS_ADDRESS] = D3DTADDRESS_WRAP;
            states[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
            states[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
            states[D3DTSS_MAGFILTER] = D3DTFG_POINT;
            states[D3DTSS_MINFILTER] = D3DTFN_POINT;
            states[D3DTSS_MIPFILTER] = D3DTFP_NONE;
        }
    }

    bool FitsTarget(const D3DVIEWPORT2& viewport) override {
        detail::SurfaceMemory target;
        if (!detail::GetSurfaceMemory(mTarget, target))
            return false;
        // The sums are taken in 64 bits so a huge origin cannot wrap. For example, x 0xFFFFFFF0
        // plus width 0x20 would wrap to 0x10 in 32 bits and seem to fit.
        return uint64_t{viewport.dwX} + viewport.dwWidth <= target.width &&
               uint64_t{viewport.dwY} + viewport.dwHeight <= target.height;
    }

    // Checks the target and, when a z clear is asked for, the attached z-buffer. It converts the
    // colour and depth to pixel values once, then fills each rectangle clipped to the viewport and
    // the target.
    HRESULT ClearRects(const D3DVIEWPORT2& viewport, uint32_t count, const D3DRECT* rects, uint32_t flags,
                       D3DCOLOR color, float z) override {
        detail::SurfaceMemory target;
        if (!detail::GetSurfaceMemory(mTarget, target))
            return DDERR_INVALIDOBJECT;
        if (target.lost)
            return DDERR_SURFACELOST;
        detail::SurfaceMemory depth;
        const bool wantZ = (flags & D3DCLEAR_ZBUFFER) != 0;
        if (wantZ) {
            IDirectDrawSurface4* zBuffer = detail::AttachedZBuffer(mTarget);
            if (zBuffer == nullptr || !detail::GetSurfaceMemory(zBuffer, depth))
                return D3DERR_ZBUFFER_NOTPRESENT;
            if (depth.lost)
                return DDERR_SURFACELOST;
        }
        // Signed 64-bit bounds keep the clipping free of wrap-around when compared with rectangle
        // coordinates.
        const int64_t left = viewport.dwX;
        const int64_t top = viewport.dwY;
        const int64_t right = std::min<int64_t>(left + viewport.dwWidth, target.width);
        const int64_t bottom = std::min<int64_t>(top + viewport.dwHeight, target.height);

        const uint32_t targetBytes = detail::BytesPerPixel(target.format);
        const uint32_t targetValue = PackColor(color, target.format);
        const uint32_t depthBytes = wantZ ? detail::BytesPerPixel(depth.format) : 0;
        uint32_t depthValue = 0;
        if (wantZ) {
            // The depth format's mask is taken from its red-mask field. Depth is scaled to the
            // mask's width and rounded. For example, mask 0xFFFF and z 0.5 give 0.5 × 65535 + 0.5
            // = 32768. NaN becomes 0, and values outside 0 to 1 are clamped.
            const uint32_t mask = depth.format.dwRBitMask;
            const int shift = mask != 0 ? std::countr_zero(mask) : 0;
            const double max = mask != 0 ? static_cast<double>(mask >> shift) : 0.0;
            const double clamped = std::isnan(z) ? 0.0 : std::clamp(static_cast<double>(z), 0.0, 1.0);
            depthValue = static_cast<uint32_t>(static_cast<uint64_t>(clamped * max + 0.5) << shift) & mask;
        }
        // A format with zero bytes per pixel is skipped rather than written.
        const bool wantTarget = (flags & D3DCLEAR_TARGET) != 0 && targetBytes != 0;
        const bool fillZ = wantZ && depthBytes != 0;
        for (uint32_t i = 0; i < count; ++i) {
            // Rectangle ends are exclusive; each rectangle is cut to the viewport, and an empty
            // result is skipped.
            const int64_t x0 = std::max<int64_t>(rects[i].x1, left);
            const int64_t y0 = std::max<int64_t>(rects[i].y1, top);
            const int64_t x1 = std::min<int64_t>(rects[i].x2, right);
            const int64_t y1 = std::min<int64_t>(rects[i].y2, bottom);
            if (x0 >= x1 || y0 >= y1)
                continue;
            if (wantTarget)
                FillRows(target, x0, y0, x1, y1, targetValue);
            // The depth fill is cut again to the z-buffer's own size, which may be smaller than
            // the target.
            if (fillZ)
                FillRows(depth, x0, y0, std::min<int64_t>(x1, depth.width),
                         std::min<int64_t>(y1, depth.height), depthValue);
        }
        return D3D_OK;
    }

    // Rows of a rectangle as row fills, or one fill when the rows follow each other without a gap.
    static void FillRows(const detail::SurfaceMemory& memory, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                         uint32_t value) {
        // Callers may pass empty ranges; nothing is written for them.
        if (x0 >= x1 || y0 >= y1)
            return;
        const uint32_t bytes = detail::BytesPerPixel(memory.format);
        const auto width = static_cast<size_t>(x1 - x0);
        uint8_t* first = memory.bits + y0 * memory.pitch + x0 * bytes;
        // Rows meet without a gap only when the span covers the whole pitch. For example, 640
        // two-byte pixels on a 1280-byte pitch make one fill of 640 × rows pixels.
        if (width * bytes == static_cast<size_t>(memory.pitch)) {
            detail::FillPixels(first, width * static_cast<size_t>(y1 - y0), bytes, value);
            return;
        }
        for (int64_t y = y0; y < y1; ++y)
            detail::FillPixels(first + (y - y0) * memory.pitch, width, bytes, value);
    }

    // Scales each 8-bit channel of the ARGB colour to its mask's width, with rounding. For
    // example, 0xFF8040 in 5-6-5 gives red 31, green (128 × 63 + 127) / 255 = 32 and blue (64 × 31
    // + 127) / 255 = 8. Alpha is packed only when the format has alpha pixels.
    static uint32_t PackColor(D3DCOLOR color, const DDPIXELFORMAT& format) {
        auto pack = [](uint32_t value8, uint32_t mask) -> uint32_t {
            if (mask == 0)
                return 0;
            const int shift = std::countr_zero(mask);
            const uint64_t max = mask >> shift;
            return static_cast<uint32_t>(((uint64_t{value8} * max + 127) / 255) << shift) & mask;
        };
        const uint32_t alphaMask = (format.dwFlags & DDPF_ALPHAPIXELS) != 0 ? format.dwRGBAlphaBitMask : 0;
        return pack((color >> 16) & 0xFF, format.dwRBitMask) | pack((color >> 8) & 0xFF, format.dwGBitMask) |
               pack(color & 0xFF, format.dwBBitMask) | pack(color >> 24, alphaMask);
    }

    // Only unlost, RGB, non-palettised surfaces are usable. In any other case, the stage draws
    // untextured instead of failing.
    bool TextureOf(uint32_t stage, RasterTexture& texture) {
        IDirectDrawSurface4* surface = detail::SurfaceOfTexture(mTextures[stage]);
        detail::SurfaceMemory memory;
        if (surface == nullptr || !detail::GetSurfaceMemory(surface, memory) || memory.lost ||
            (memory.format.dwFlags & DDPF_RGB) == 0 ||
            (memory.format.dwFlags & (DDPF_PALETTEINDEXED8 | DDPF_PALETTEINDEXED4)) != 0)
            return false;
        texture.image = ImageOf(memory);
        texture.keyed = memory.keyed;
        texture.keyLow = memory.key.dwColorSpaceLowValue;
        texture.keyHigh = memory.key.dwColorSpaceHighValue;
        return true;
    }

    float StateFloat(uint32_t state) const { return std::bit_cast<float>(mRenderStates[state]); }

    // Fills the rasteriser state from the current render and stage states. A missing or lost
    // z-buffer leaves the depth image unset instead of failing the draw; only a missing or lost
    // target fails.
    HRESULT MakeState(RasterState& state, RasterTexture* textures) {
        detail::SurfaceMemory target;
        if (!detail::GetSurfaceMemory(mTarget, target))
            return DDERR_INVALIDOBJECT;
        if (target.lost)
            return DDERR_SURFACELOST;
        state.target = ImageOf(target);
        if (IDirectDrawSurface4* zBuffer = detail::AttachedZBuffer(mTarget)) {
            detail::SurfaceMemory depth;
            if (detail::GetSurfaceMemory(zBuffer, depth) && !depth.lost)
                state.depth = ImageOf(depth);
        }
        const auto& rs = mRenderStates;
        state.zEnable = rs[D3DRENDERSTATE_ZENABLE] != 0;
        state.zWrite = rs[D3DRENDERSTATE_ZWRITEENABLE] != 0;
        state.zFunc = rs[D3DRENDERSTATE_ZFUNC];
        state.blendEnable = rs[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
        state.sourceBlend = rs[D3DRENDERSTATE_SRCBLEND];
        state.destBlend = rs[D3DRENDERSTATE_DESTBLEND];
        state.shadeMode = rs[D3DRENDERSTATE_SHADEMODE];
        state.fillMode = rs[D3DRENDERSTATE_FILLMODE];
        state.cullMode = rs[D3DRENDERSTATE_CULLMODE];
        state.perspective = rs[D3DRENDERSTATE_TEXTUREPERSPECTIVE] != 0;
        state.colorKeyEnable = rs[D3DRENDERSTATE_COLORKEYENABLE] != 0;
        state.specularEnable = rs[D3DRENDERSTATE_SPECULARENABLE] != 0;
        state.fogEnable = rs[D3DRENDERSTATE_FOGENABLE] != 0;
        state.fogTableMode = rs[D3DRENDERSTATE_FOGTABLEMODE];
        state.fogColor = rs[D3DRENDERSTATE_FOGCOLOR];
        state.fogStart = StateFloat(D3DRENDERSTATE_FOGTABLESTART);
        state.fogEnd = StateFloat(D3DRENDERSTATE_FOGTABLEEND);
        state.fogDensity = StateFloat(D3DRENDERSTATE_FOGTABLEDENSITY);
        state.textureFactor = rs[D3DRENDERSTATE_TEXTUREFACTOR];
        // Only the first two texture stages reach the rasteriser, and the caller's array must have
        // room for both.
        for (uint32_t i = 0; i < 2; ++i) {
            const auto& ss = mStageStates[i];
            RasterStage& stage = state.stages[i];
            stage.colorOp = ss[D3DTSS_COLOROP];
            stage.colorArg1 = ss[D3DTSS_COLORARG1];
            stage.colorArg2 = ss[D3DTSS_COLORARG2];
            stage.alphaOp = ss[D3DTSS_ALPHAOP];
            stage.alphaArg1 = ss[D3DTSS_ALPHAARG1];
            stage.alphaArg2 = ss[D3DTSS_ALPHAARG2];
            stage.addressU = ss[D3DTSS_ADDRESSU];
            stage.addressV = ss[D3DTSS_ADDRESSV];
            stage.magFilter = ss[D3DTSS_MAGFILTER];
            stage.minFilter = ss[D3DTSS_MINFILTER];
            // The pointer is into the caller's array, so textures must outlive the state; Draw
            // keeps both on its stack.
            stage.texture = TextureOf(i, textures[i]) ? &textures[i] : nullptr;
        }
        return D3D_OK;
    }

    HRESULT Draw(uint32_t type, uint32_t vertexFormat, const void* vertices, uint32_t vertexCount,
                 const uint16_t* indices, uint32_t count, uint32_t) {
        // Both draw methods share this failure name, so one injected failure hits whichever is
        // called next.
        if (HRESULT failure = detail::TakeFailure("DrawPrimitive"))
            return failure;
        if (!mInScene)
            return D3DERR_SCENE_NOT_IN_SCENE;
        VertexLayout layout;
        if (!MakeVertexLayout(vertexFormat, layout))
            return DDERR_INVALIDPARAMS;
        // Draws accept at most 0xFFFF vertices, and are refused above that.
        if (vertexCount > 0xFFFF)
            return D3DERR_TOOMANYVERTICES;
        if (vertices == nullptr && vertexCount > 0)
            return DDERR_INVALIDPARAMS;
        uint32_t perPrimitive = 0;
        // Only list primitives are drawn; strips and fans are refused.
        switch (type) {
        case D3DPT_POINTLIST:
            perPrimitive = 1;
            break;
        case D3DPT_LINELIST:
            perPrimitive = 2;
            break;
        case D3DPT_TRIANGLELIST:
            perPrimitive = 3;
            break;
        default:
            return DDERR_INVALIDPARAMS;
        }
        RasterState state;
        RasterTexture textures[2];
        if (HRESULT result = MakeState(state, textures))
            return result;
        const auto* base = static_cast<const uint8_t*>(vertices);
        RasterVertex v[3];
        // Vertices left over after the last whole primitive are ignored. For example, 7 vertices
        // in a triangle list draw two triangles.
        for (uint32_t first = 0; first + perPrimitive <= count; first += perPrimitive) {
            bool inRange = true;
            for (uint32_t k = 0; k < perPrimitive; ++k) {
                const uint32_t index = indices != nullptr ? indices[first + k] : first + k;
                // An index past the vertices drops its primitive rather than read past them.
                if (index >= vertexCount) {
                    inRange = false;
                    break;
                }
                // The offset is computed in size_t so index times stride cannot overflow 32 bits.
                v[k] = ReadVertex(base + size_t{index} * layout.stride, layout);
            }
            if (!inRange)
                continue;
            if (perPrimitive == 3)
                mRasteriser->DrawTriangle(state, v[0], v[1], v[2]);
            else if (perPrimitive == 2)
                mRasteriser->DrawLine(state, v[0], v[1]);
            else
                mRasteriser->DrawPoint(state, v[0]);
        }
        return D3D_OK;
    }

    std::vector<DDPIXELFORMAT> mTextureFormats;
    D3DDEVICEDESC mHardware;
    D3DDEVICEDESC mSoftware;
    IDirectDrawSurface4* mTarget;
    std::unique_ptr<Rasteriser> mRasteriser;
    std::array<uint32_t, kRenderStateCount> mRenderStates{};
    std::array<std::array<uint32_t, kTextureStageStateCount>, kTextureStageCount> mStageStates{};
    std::array<uint32_t, kLightStateCount> mLightStates{};
    std::array<IDirect3DTexture2*, kTextureStageCount> mTextures{};
    std::vector<ViewportObject*> mViewports;
    // Not counted separately; it is always null or one of mViewports.
    ViewportObject* mCurrentViewport = nullptr;
    // Set by BeginScene and cleared by EndScene; draws outside a scene are refused.
    bool mInScene = false;
};

} // namespace

namespace detail {

// The target must have readable surface memory in a format the device can draw into. The new
// device takes its own reference to the target.
HRESULT CreateDevice(const DriverConfig& driver, const DeviceConfig& device, IDirectDrawSurface4* target,
                     IDirect3DDevice3** out) {
    detail::SurfaceMemory memory;
    if (!GetSurfaceMemory(target, memory))
        return DDERR_INVALIDPARAMS;
    // The device draws into 16-bit and wider RGB targets only.
    if ((memory.format.dwFlags & DDPF_RGB) == 0 || BytesPerPixel(memory.format) < 2)
        return DDERR_INVALIDPIXELFORMAT;
    *out = new DeviceObject(driver, device, target);
    return D3D_OK;
}

HRESULT CreateViewport(IDirect3DViewport3** out) {
    if (out == nullptr)
        return DDERR_INVALIDPARAMS;
    *out = new ViewportObject;
    return D3D_OK;
}

} // namespace detail

// Turns logging of state, texture and draw calls on or off; the log is kept when it is turned off.
void RecordDeviceCalls(bool on) {
    gRecording = on;
}

const std::vector<DeviceCall>& RecordedDeviceCalls() {
    return Calls();
}

// Empties the log without changing whether recording is on.
void ClearRecordedDeviceCalls() {
    Calls().clear();
}

} // namespace qvdirectx
