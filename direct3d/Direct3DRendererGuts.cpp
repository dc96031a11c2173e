/*
 * Owns the DirectDraw and Direct3D objects under the renderer and the sequence that builds them.
 * EnumerateDrivers fills the driver list, and ChooseDevice marks which devices render at desktop
 * depth and makes one current. CreateDirectDraw, CreateDirect3D, CreateBuffers, CreateZBuffer and
 * CreateDevice must then run in that order, each reading what the earlier ones left in
 * mDirectDraw, mBufferMemory, mZBufferFormat, mRenderWidth and mBackBuffer. Most failures are
 * thrown as RendererError through RAISE rather than returned. ReleaseEnvironment tears the chain
 * down and resets the per-environment lists, while RememberSelection and RestoreSelection save and
 * restore the current driver, device and mode by pointer.
 */
#include "direct3d/Direct3DRendererGuts.h"

#include <algorithm>

#include "direct3d/DirectXError.h"
#include "foundation/LogStream.h"
#include "platform/directx/DirectXModule.h"
#include "renderer/AnimatedSurfaceList.h"
#include "renderer/LightManager.h"
#include "renderer/ScrollingSurfaceList.h"
#include "renderer/SurfaceManager.h"
#include "renderer/TextureManager.h"

namespace {

// Tells CreateSurface which fields of the z-buffer description to read: caps, size and pixel
// format.
constexpr uint32_t kZBufferDescriptionFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
// Exclusive full-screen cooperation, used only when kOptionFullScreen is set.
constexpr uint32_t kFullScreenCooperation = DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE;

// Throws RendererError tagged with the calling line and file, so every RAISE leaves the function.
#define RAISE(context, result) ThrowRendererError(__LINE__, __FILE__, context, result)

// The client area of the window as the window now has it: its rectangle less the frame.
qvplatform::Rect ClientRect(const qvplatform::Window* window, int32_t width, int32_t height) {
    // Without a window, the requested size is taken as the client area.
    if (window == nullptr)
        return {0, 0, width, height};
    // Adjusting an empty rectangle yields the frame's own thickness. For example, a 656x518 window
    // with a 16x38 frame gives a 640x480 client.
    const qvplatform::Rect frame = window->AdjustForFrame(qvplatform::Rect{0, 0, 0, 0});
    const qvplatform::Rect outer = window->WindowRect();
    return {0, 0, outer.Width() - frame.Width(), outer.Height() - frame.Height()};
}

} // namespace

Direct3DRendererGuts::Direct3DRendererGuts() = default;

Direct3DRendererGuts::~Direct3DRendererGuts() {
    // The concrete renderer has released the environment; this only gives back what a caller
    // that never did still holds.
    if (mDefaultViewport)
        mDefaultViewport->Release();
    mDefaultViewport.reset();
    // The device entry releases its Direct3D device, and the buffers go before the DirectDraw
    // object that made them.
    if (Direct3DDevice* device = GetCurrentDevice())
        device->Release();
    ReleaseBuffer(mZBuffer);
    ReleaseBuffer(mBackBuffer);
    ReleaseBuffer(mFrontBuffer);
    if (mClipper != nullptr)
        mClipper->Release();
    if (mDirect3D != nullptr)
        mDirect3D->Release();
    if (mDirectDraw != nullptr)
        mDirectDraw->Release();
}

Direct3DDevice* Direct3DRendererGuts::GetCurrentDevice() const {
    return mCurrentDriver != nullptr ? mCurrentDriver->mCurrentDevice : nullptr;
}

HRESULT Direct3DRendererGuts::EnumerateDrivers() {
    // The library is loaded and freed at once, only as a check that DirectDraw is present.
    qvdirectx::Module* module = qvdirectx::LoadLibrary("DDRAW.DLL");
    if (module == nullptr)
        RAISE("Can't load DDRAW.DLL!", 0);
    qvdirectx::FreeLibrary(module);
    const bool enumerated = mDriverList.Enumerate();
    // Takes the list's own current driver and finds its index by pointer; the index stays -1 when
    // it isn't in the list.
    mCurrentDriver = mDriverList.mCurrentDriver;
    mCurrentDriverIndex = -1;
    for (int32_t i = 0; i < mDriverList.mDrivers.Count(); ++i) {
        if (mDriverList.mDrivers[i] == mCurrentDriver)
            mCurrentDriverIndex = i;
    }
    // Enumeration failure is returned, not raised, and Create ignores the value.
    return enumerated ? DD_OK : DDERR_GENERIC;
}

void Direct3DRendererGuts::MarkDesktopDepth() {
    // A separate DirectDraw object on the primary display is made only to read the desktop's bit
    // depth, then released.
    IDirectDraw* first = nullptr;
    if (FAILED(DirectDrawCreate(nullptr, &first, nullptr)) || first == nullptr)
        return;
    void* out = nullptr;
    const bool queried = SUCCEEDED(first->QueryInterface(IID_IDirectDraw4, &out)) && out != nullptr;
    first->Release();
    if (!queried)
        return;
    auto* draw = static_cast<IDirectDraw4*>(out);
    DDSURFACEDESC2 desktop;
    desktop.dwSize = DDSURFACEDESC2::kSize;
    const bool read = SUCCEEDED(draw->GetDisplayMode(&desktop));
    draw->Release();
    if (!read)
        return;
    const uint32_t bits = desktop.ddpfPixelFormat.dwRGBBitCount;
    // A device is marked when any of its modes has the desktop's RGB bit count. With a 16-bit
    // desktop, a device listing 640x480x16 is marked, and one with only 32-bit modes is not.
    for (Direct3DDriver* driver : mDriverList.mDrivers) {
        for (Direct3DDevice* device : driver->mDevices) {
            device->mRendersAtDesktopDepth = 0;
            for (DisplayMode* mode : device->mModes) {
                if (mode->mDesc.ddpfPixelFormat.dwRGBBitCount == bits)
                    device->mRendersAtDesktopDepth = 1;
            }
        }
    }
}

Direct3DDevice* Direct3DRendererGuts::ChooseAutomatically() const {
    // Windowed at desktop depth first, hardware before software; then anything that renders.
    for (int pass = 0; pass < 4; ++pass) {
        const bool hardware = pass == 0 || pass == 2;
        const bool windowedAtDesktopDepth = pass < 2;
        for (Direct3DDriver* driver : mDriverList.mDrivers) {
            // Windowed rendering is a capability of the driver, not of the device.
            const bool windowed = (driver->mHardwareCaps.dwCaps2 & DDCAPS2_CANRENDERWINDOWED) != 0;
            for (Direct3DDevice* device : driver->mDevices) {
                if ((device->mHardware != 0) != hardware)
                    continue;
                if (windowedAtDesktopDepth && (!windowed || device->mRendersAtDesktopDepth == 0))
                    continue;
                return device;
            }
        }
    }
    return nullptr;
}

Direct3DDevice* Direct3DRendererGuts::ChooseExplicitly() const {
    const uint32_t options = mCreationFlags;
    for (int32_t d = 0; d < mDriverList.mDrivers.Count(); ++d) {
        Direct3DDriver* driver = mDriverList.mDrivers[d];
        for (Direct3DDevice* device : driver->mDevices) {
            bool match = false;
            // RGB and reference devices match only through their own options. Every other device
            // matches by driver position (index 0 is primary, any other secondary) or by the
            // requested driver's GUID, and the first match in list order is taken.
            if (device->mGuid == IID_IDirect3DRGBDevice)
                match = (options & kOptionRgbDevice) != 0;
            else if (device->mGuid == IID_IDirect3DRefDevice)
                match = (options & kOptionReferenceDevice) != 0;
            else
                match = ((options & kOptionPrimaryDriver) != 0 && d == 0) ||
                        ((options & kOptionSecondaryDriver) != 0 && d != 0) ||
                        ((options & kOptionRequestedDriver) != 0 && driver->mGuid == mRequestedDriver);
            if (match)
                return device;
        }
    }
    return nullptr;
}

// Finds the device by pointer and makes its driver and the device current; a device not in the
// list changes nothing.
void Direct3DRendererGuts::MakeCurrent(Direct3DDevice* device) {
    for (int32_t d = 0; d < mDriverList.mDrivers.Count(); ++d) {
        Direct3DDriver* driver = mDriverList.mDrivers[d];
        for (int32_t i = 0; i < driver->mDevices.Count(); ++i) {
            if (driver->mDevices[i] != device)
                continue;
            mCurrentDriverIndex = d;
            mCurrentDriver = driver;
            driver->mCurrentDeviceIndex = i;
            driver->mCurrentDevice = device;
            return;
        }
    }
}

bool Direct3DRendererGuts::ChooseDevice() {
    // The desktop-depth marks must be fresh before automatic choice reads them.
    MarkDesktopDepth();
    // Any explicit option turns automatic choice off completely, and an explicit choice with no
    // match does not fall back to it.
    if ((mCreationFlags & kExplicitChoiceOptions) == 0) {
        Direct3DDevice* device = ChooseAutomatically();
        // Only automatic choice throws; explicit choice reports failure by returning false.
        if (device == nullptr)
            RAISE("No compatible Direct3D devices!", 0);
        MakeCurrent(device);
        return true;
    }
    Direct3DDevice* device = ChooseExplicitly();
    if (device == nullptr) {
        // Nothing current: the renderer cannot build an environment on a stale choice.
        mCurrentDriver = nullptr;
        mCurrentDriverIndex = -1;
        return false;
    }
    MakeCurrent(device);
    return true;
}

void Direct3DRendererGuts::CreateDirectDraw(GUID* driverGuid) {
    // An existing DirectDraw object is released first, so calling again replaces it.
    if (mDirectDraw != nullptr) {
        mDirectDraw->Release();
        mDirectDraw = nullptr;
    }
    IDirectDraw* first = nullptr;
    // A null GUID asks for the primary display driver.
    HRESULT result = DirectDrawCreate(driverGuid, &first, nullptr);
    if (FAILED(result) || first == nullptr)
        RAISE("Could not create DirectDraw in Direct3DRendererGuts::CreateDirectDraw()", result);
    void* out = nullptr;
    // The first interface is only a way to reach IDirectDraw4, and it is released on both paths.
    result = first->QueryInterface(IID_IDirectDraw4, &out);
    if (FAILED(result) || out == nullptr) {
        first->Release();
        RAISE("Could not QueryInterface( IID_IDirectDraw4 ) in Direct3DRendererGuts::CreateDirectDraw()",
              result);
    }
    first->Release();
    mDirectDraw = static_cast<IDirectDraw4*>(out);
    const bool fullScreen = (mCreationFlags & kOptionFullScreen) != 0;
    // Exclusive full-screen cooperation when kOptionFullScreen is set, otherwise normal, on the
    // renderer's window.
    result =
        mDirectDraw->SetCooperativeLevel(GetWindow(), fullScreen ? kFullScreenCooperation : DDSCL_NORMAL);
    if (FAILED(result))
        RAISE("Could not set cooperative level in Direct3DRendererGuts::CreateDirectDraw()", result);
    // Set only after the level is accepted; Flip reads it to choose a whole-buffer copy over the
    // windowed blit.
    mFullScreen = fullScreen ? 1 : 0;
}

void Direct3DRendererGuts::CreateDirect3D(GUID* deviceGuid) {
    if (mDirect3D != nullptr) {
        mDirect3D->Release();
        mDirect3D = nullptr;
    }
    if (mDirectDraw == nullptr)
        RAISE("QueryInterface( IID_IDirect3D3 ) in CreateDirect3D()", DDERR_INVALIDOBJECT);
    void* out = nullptr;
    HRESULT result = mDirectDraw->QueryInterface(IID_IDirect3D3, &out);
    if (FAILED(result) || out == nullptr)
        RAISE("QueryInterface( IID_IDirect3D3 ) in CreateDirect3D()", result);
    mDirect3D = static_cast<IDirect3D3*>(out);

    Direct3DDevice* device = GetCurrentDevice();
    // FindDevice needs both the GUID and a current device to receive the description.
    if (deviceGuid == nullptr || device == nullptr)
        RAISE("FindDevice() in CreateDirect3D()", DDERR_INVALIDPARAMS);
    D3DFINDDEVICESEARCH search;
    search.dwSize = D3DFINDDEVICESEARCH::kSize;
    search.dwFlags = D3DFDS_GUID;
    search.guid = *deviceGuid;
    D3DFINDDEVICERESULT found;
    found.dwSize = D3DFINDDEVICERESULT::kSize;
    result = mDirect3D->FindDevice(&search, &found);
    if (FAILED(result))
        RAISE("FindDevice() in CreateDirect3D()", result);
    // A hardware description with any flag set puts the buffers in video memory, otherwise system
    // memory. CreateWindowedBuffers and CreateZBuffer read mBufferMemory afterwards.
    if (found.ddHwDesc.dwFlags != 0) {
        mBufferMemory = DDSCAPS_VIDEOMEMORY;
        device->mDescription = found.ddHwDesc;
    } else {
        mBufferMemory = DDSCAPS_SYSTEMMEMORY;
        device->mDescription = found.ddSwDesc;
    }

    // The size field tells whether the search copied a format: it stays 0 until one is found.
    mZBufferFormat.Reset();
    DDPIXELFORMAT& format = mZBufferFormat.mDesc.ddpfPixelFormat;
    format.dwSize = 0;
    // Asks for a format with stencil when kOptionStencil is set and depth only otherwise; the
    // callback receives a pointer to this format.
    format.dwFlags =
        (mCreationFlags & kOptionStencil) != 0 ? DDPF_ZBUFFER | DDPF_STENCILBUFFER : DDPF_ZBUFFER;
    mDirect3D->EnumZBufferFormats(*deviceGuid, EnumZBufferFormatCallback, &format);
    // No matching format raises, so CreateZBuffer never runs with an empty format.
    if (format.dwSize != DDPIXELFORMAT::kSize)
        RAISE("EnumZBufferFormats() in Direct3DRendererGuts::CreateDirect3D()", 0);
}

void Direct3DRendererGuts::ReleaseBuffer(std::unique_ptr<DirectDrawSurface>& buffer) {
    // Releases the DirectDraw surface before the wrapper is destroyed, and an empty pointer is
    // fine.
    if (buffer)
        buffer->Release();
    buffer.reset();
}

void Direct3DRendererGuts::CreateBuffers(DisplayMode* mode) {
    // Needs a display mode and DirectDraw; CreateEnvironment passes the device's current mode.
    if (mode == nullptr || mDirectDraw == nullptr)
        RAISE("Direct3DRendererGuts::CreateBuffers()", 0);
    // Old buffers go first, the z-buffer before the back buffer it is attached to.
    ReleaseBuffer(mZBuffer);
    ReleaseBuffer(mBackBuffer);
    ReleaseBuffer(mFrontBuffer);
    Direct3DDevice* device = GetCurrentDevice();
    // Fresh wrappers whose mSurface the creation paths fill in.
    mZBuffer = std::make_unique<DirectDrawSurface>(device, mDirectDraw);
    mBackBuffer = std::make_unique<DirectDrawSurface>(device, mDirectDraw);
    mFrontBuffer = std::make_unique<DirectDrawSurface>(device, mDirectDraw);
    try {
        if ((mCreationFlags & kOptionFullScreen) != 0)
            CreateFullScreenBuffers(*mode);
        else
            CreateWindowedBuffers(*mode);
    } catch (const RendererError& error) {
        Log() << "Direct3DRendererGuts::CreateBuffers() failed during " << error.mContext << " in file "
              << error.mFile << " at line " << error.mLine;
        Log().Emit();
        ReportDirectXError(__FILE__, __LINE__, "CreateBuffers() error", error.mResult);
        // On failure the front and back buffers and any clipper are released, and the error is
        // raised again with the original result. The empty z-buffer wrapper stays.
        ReleaseBuffer(mFrontBuffer);
        ReleaseBuffer(mBackBuffer);
        if (mClipper != nullptr) {
            mClipper->Release();
            mClipper = nullptr;
        }
        RAISE("Direct3DRendererGuts::CreateBuffers()", error.mResult);
    }
    // Caches each buffer's description; Flip, Clear and CreateEnvironment read width and height
    // from it.
    mFrontBuffer->GetSurfaceDesc();
    mBackBuffer->GetSurfaceDesc();
}

void Direct3DRendererGuts::CreateFullScreenBuffers(DisplayMode& mode) {
    const DDSURFACEDESC2& wanted = mode.mDesc;
    HRESULT result = mDirectDraw->SetDisplayMode(
        wanted.dwWidth, wanted.dwHeight, wanted.ddpfPixelFormat.dwRGBBitCount, wanted.dwMipMapCount, 0);
    if (FAILED(result)) {
        Log() << "Attempting to set display mode : " << wanted.dwWidth << "x" << wanted.dwHeight << "x"
              << wanted.ddpfPixelFormat.dwRGBBitCount;
        Log().Emit();
        RAISE("Cannot set the display mode", result);
    }
    // In full screen the render size equals the display mode, and CreateZBuffer sizes the z-buffer
    // from it.
    mRenderWidth = wanted.dwWidth;
    mRenderHeight = wanted.dwHeight;

    const bool backBuffer = (mCreationFlags & kOptionBackBuffer) != 0;
    SurfaceDescription primary;
    primary.mDesc.dwFlags = DDSD_CAPS;
    primary.mDesc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE;
    // With kOptionBackBuffer the primary becomes a flipping chain with one back buffer, or two
    // with kOptionTwoBackBuffers.
    if (backBuffer) {
        primary.mDesc.dwFlags |= DDSD_BACKBUFFERCOUNT;
        primary.mDesc.ddsCaps.dwCaps |= DDSCAPS_COMPLEX | DDSCAPS_FLIP;
        primary.mDesc.dwBackBufferCount = (mCreationFlags & kOptionTwoBackBuffers) != 0 ? 2 : 1;
    }
    result = mDirectDraw->CreateSurface(&primary.mDesc, &mFrontBuffer->mSurface, nullptr);
    if (FAILED(result))
        RAISE("Direct3DRendererGuts::CreateBuffers() - Cannot create primary surface\n", result);
    // Without kOptionBackBuffer, mBackBuffer gets no surface, and CreateZBuffer and CreateDevice
    // later raise for lack of a target.
    if (backBuffer) {
        DDSCAPS2 caps;
        caps.dwCaps = DDSCAPS_BACKBUFFER;
        result = mFrontBuffer->mSurface->GetAttachedSurface(&caps, &mBackBuffer->mSurface);
        if (FAILED(result))
            RAISE("Direct3DRendererGuts::CreateBuffers() - Cannot get back buffer", result);
    }
}

void Direct3DRendererGuts::CreateWindowedBuffers(DisplayMode& mode) {
    const auto width = static_cast<int32_t>(mode.mDesc.dwWidth);
    const auto height = static_cast<int32_t>(mode.mDesc.dwHeight);
    SetClientSize(width, height);
    // The render size is the client area the window ended up with after being asked for the mode
    // size.
    const qvplatform::Rect client = ClientRect(GetWindow(), width, height);
    // Negative client extents clamp to 0.
    mRenderWidth = static_cast<uint32_t>(std::max(client.right, 0));
    mRenderHeight = static_cast<uint32_t>(std::max(client.bottom, 0));
    SetClientSize(width, height);

    // System memory follows from CreateDirect3D having found a software device.
    const bool systemMemory = mBufferMemory == DDSCAPS_SYSTEMMEMORY;
    const bool backBuffer = (mCreationFlags & kOptionBackBuffer) != 0;
    SurfaceDescription primary;
    primary.mDesc.dwFlags = DDSD_CAPS;
    primary.mDesc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    // Without a back buffer, the primary itself is the 3D target.
    if (!backBuffer)
        primary.mDesc.ddsCaps.dwCaps |= DDSCAPS_3DDEVICE;
    if (systemMemory)
        primary.mDesc.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
    HRESULT result = mDirectDraw->CreateSurface(&primary.mDesc, &mFrontBuffer->mSurface, nullptr);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "CreateSurface() : mFrontBuffer", result);
        RAISE("Direct3DRendererGuts::CreateBuffers() - Cannot create primary surface", result);
    }

    result = mDirectDraw->CreateClipper(0, &mClipper, nullptr);
    if (FAILED(result) || mClipper == nullptr)
        RAISE("Direct3DRendererGuts::CreateBuffers() - Cannot create clipper", result);
    // The clipper confines blits to the window. Once the surface holds it, the local reference is
    // dropped.
    mClipper->SetHWnd(0, GetWindow());
    mFrontBuffer->mSurface->SetClipper(mClipper);
    mClipper->Release();
    mClipper = nullptr;

    if (backBuffer) {
        // A separate off-screen back buffer takes the mode's size, replacing the client-derived
        // render size.
        mRenderWidth = mode.mDesc.dwWidth;
        mRenderHeight = mode.mDesc.dwHeight;
        SurfaceDescription back;
        back.mDesc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
        back.mDesc.dwWidth = mode.mDesc.dwWidth;
        back.mDesc.dwHeight = mode.mDesc.dwHeight;
        back.mDesc.ddsCaps.dwCaps = DDSCAPS_3DDEVICE | DDSCAPS_OFFSCREENPLAIN;
        if (systemMemory)
            back.mDesc.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
        result = mDirectDraw->CreateSurface(&back.mDesc, &mBackBuffer->mSurface, nullptr);
        if (FAILED(result))
            RAISE("Direct3DRendererGuts::CreateBuffers() failed during creation of back buffer", result);
    } else if (GetWindow() != nullptr) {
        // Without a back buffer, the client area's screen origin is recorded instead.
        SetClientOrigin(GetWindow()->ClientOriginOnScreen());
    }
    SetClientSize(width, height);
}

bool Direct3DRendererGuts::CreateZBuffer() {
    if (mDirectDraw == nullptr)
        RAISE("CreateZBuffer() : Couldn't create a Z-buffer surface", DDERR_INVALIDOBJECT);
    if (!mZBuffer)
        mZBuffer = std::make_unique<DirectDrawSurface>(GetCurrentDevice(), mDirectDraw);
    // Any old surface in the wrapper is released before a new one is created into it.
    mZBuffer->Release();
    SurfaceDescription description;
    description.mDesc.dwFlags = kZBufferDescriptionFlags;
    // Uses the same memory as the other buffers, is sized to mRenderWidth by mRenderHeight, and
    // takes the format CreateDirect3D found.
    description.mDesc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | mBufferMemory;
    description.mDesc.dwWidth = mRenderWidth;
    description.mDesc.dwHeight = mRenderHeight;
    description.mDesc.ddpfPixelFormat = mZBufferFormat.mDesc.ddpfPixelFormat;
    HRESULT result = mDirectDraw->CreateSurface(&description.mDesc, &mZBuffer->mSurface, nullptr);
    if (FAILED(result))
        RAISE("CreateZBuffer() : Couldn't create a Z-buffer surface", result);
    IDirectDrawSurface4* target = mBackBuffer ? mBackBuffer->mSurface : nullptr;
    // Attaching it to the back buffer makes the device, created on that surface afterwards, use
    // this z-buffer.
    result = target != nullptr ? target->AddAttachedSurface(mZBuffer->mSurface) : DDERR_INVALIDOBJECT;
    if (FAILED(result))
        RAISE("CreateZBuffer() : Unable to attach Z-buffer to rendering surface", result);
    // Returns whether the new z-buffer's description could be read.
    return mZBuffer->GetSurfaceDesc();
}

void Direct3DRendererGuts::CreateDevice(GUID* deviceGuid) {
    SurfaceDescription desktop;
    // The desktop must run at more than 8 bits per pixel, so a 256-colour desktop raises.
    if (mDirectDraw == nullptr || FAILED(mDirectDraw->GetDisplayMode(&desktop.mDesc)) ||
        desktop.mDesc.ddpfPixelFormat.dwRGBBitCount <= 8)
        RAISE("Pixel format must have more than 16 or more bits of RGB color", 0);
    Direct3DDevice* device = GetCurrentDevice();
    IDirectDrawSurface4* target = mBackBuffer ? mBackBuffer->mSurface : nullptr;
    if (mDirect3D == nullptr || deviceGuid == nullptr || device == nullptr || target == nullptr)
        RAISE("Couldn't create the Direct3D device", DDERR_INVALIDOBJECT);
    IDirect3DDevice3* created = nullptr;
    const HRESULT result = mDirect3D->CreateDevice(*deviceGuid, target, &created, nullptr);
    if (FAILED(result) || created == nullptr)
        RAISE("Couldn't create the Direct3D device", result);
    // Any Direct3D device the entry already held is released before the new one is stored.
    device->Release();
    device->mDevice = created;
}

void Direct3DRendererGuts::ReleaseEnvironment(bool releaseSurfaces) {
    // Tears down the viewport, texture cache, every managed surface when asked, the per-scene
    // lists and lights, then the device, buffers, Direct3D and DirectDraw.
    if (mClipper != nullptr) {
        mClipper->Release();
        mClipper = nullptr;
    }
    if (mDefaultViewport) {
        mDefaultViewport->Release();
        mDefaultViewport.reset();
    }
    if (mTextureManager)
        mTextureManager->FlushCache();
    if (releaseSurfaces && mSurfaceManager)
        mSurfaceManager->ReleaseAll();
    if (mAnimatedSurfaces)
        mAnimatedSurfaces->Clear();
    if (mScrollingSurfaces)
        mScrollingSurfaces->Reset();
    // The light manager is replaced with a fresh one only if one existed.
    if (mLightManager)
        mLightManager = std::make_unique<LightManager>();
    if (Direct3DDevice* device = GetCurrentDevice())
        device->Release();
    ReleaseBuffer(mZBuffer);
    ReleaseBuffer(mBackBuffer);
    ReleaseBuffer(mFrontBuffer);
    if (mDirect3D != nullptr) {
        mDirect3D->Release();
        mDirect3D = nullptr;
    }
    if (mDirectDraw != nullptr) {
        // Cooperation goes back to normal before DirectDraw is released.
        mDirectDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
        mDirectDraw->Release();
        mDirectDraw = nullptr;
    }
}

HRESULT Direct3DRendererGuts::CreateSurface(SurfaceDescription& description, DirectDrawSurface& surface) {
    // Returns the failing HRESULT instead of raising. The old surface is released first, so a
    // failure leaves the wrapper without one.
    if (mDirectDraw == nullptr)
        return DDERR_INVALIDOBJECT;
    surface.Release();
    IDirectDrawSurface4* created = nullptr;
    HRESULT result = mDirectDraw->CreateSurface(&description.mDesc, &created, nullptr);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "Direct3DRendererGuts::CreateSurface failed", result);
        return result;
    }
    void* out = nullptr;
    // The first reference is released on both paths, and the queried IDirectDrawSurface4 is kept.
    result = created->QueryInterface(IID_IDirectDrawSurface4, &out);
    created->Release();
    if (FAILED(result)) {
        ReportDirectXError(
            __FILE__, __LINE__,
            "Direct3DRendererGuts::CreateSurface failed (QueryInterface on IID_IDirectDrawSurface3!)",
            result);
        return result;
    }
    surface.mSurface = static_cast<IDirectDrawSurface4*>(out);
    surface.GetSurfaceDesc();
    return result;
}

void Direct3DRendererGuts::SelectDriver(int32_t index) {
    // Out-of-range indices are ignored.
    if (index < 0 || index >= mDriverList.mDrivers.Count())
        return;
    mCurrentDriverIndex = index;
    mCurrentDriver = mDriverList.mDrivers[index];
}

void Direct3DRendererGuts::SelectDevice(int32_t index) {
    // Needs a current driver; out-of-range indices are ignored.
    if (mCurrentDriver == nullptr || index < 0 || index >= mCurrentDriver->mDevices.Count())
        return;
    mCurrentDriver->mCurrentDeviceIndex = index;
    mCurrentDriver->mCurrentDevice = mCurrentDriver->mDevices[index];
}

void Direct3DRendererGuts::RememberSelection() {
    // Holds pointers only, which still match after a rebuild only if the driver list keeps the
    // same objects.
    mRememberedDriver = mCurrentDriver;
    mRememberedDevice = GetCurrentDevice();
    mRememberedMode = mRememberedDevice != nullptr ? mRememberedDevice->mCurrentMode : nullptr;
}

void Direct3DRendererGuts::RestoreSelection() {
    // Matches by pointer. When the device or mode is no longer in the list, only the parts found
    // are selected; for example, the driver is selected but its current device is left alone.
    for (int32_t d = 0; d < mDriverList.mDrivers.Count(); ++d) {
        if (mDriverList.mDrivers[d] != mRememberedDriver)
            continue;
        SelectDriver(d);
        for (int32_t i = 0; i < mCurrentDriver->mDevices.Count(); ++i) {
            if (mCurrentDriver->mDevices[i] != mRememberedDevice)
                continue;
            SelectDevice(i);
            Direct3DDevice* device = mCurrentDriver->mCurrentDevice;
            for (int32_t m = 0; m < device->mModes.Count(); ++m) {
                if (device->mModes[m] == mRememberedMode) {
                    device->mCurrentModeIndex = m;
                    device->mCurrentMode = mRememberedMode;
                }
            }
        }
    }
}
