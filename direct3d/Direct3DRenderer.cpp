/*
 * Implements the concrete renderer on top of the DirectDraw and Direct3D layer beneath it. Create
 * builds the managers, attaches the window, enumerates drivers and picks a device. Reset then
 * builds the environment and wires a primitive driver, fog and state appliers, and the texture and
 * font managers to the current device and back buffer. A frame runs Clear, BeginScene, EndScene
 * and EndFrame, which may draw the frame-rate counter and text lines before Flip copies the back
 * buffer to the screen. A lost surface found by Flip, or reported through the device's scene hook
 * via the global renderer, leads to RestoreSurfaces.
 */
#include "direct3d/Direct3DRenderer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "direct3d/AlphaBlendApplier.h"
#include "direct3d/Direct3DFogApplier.h"
#include "direct3d/Direct3DPrimitiveDriver.h"
#include "direct3d/Direct3DSurfaceManager.h"
#include "direct3d/Direct3DTextureManager.h"
#include "direct3d/Direct3DViewport.h"
#include "direct3d/DirectXError.h"
#include "direct3d/FontManager.h"
#include "direct3d/SoftwarePrimitiveDriver.h"
#include "direct3d/SoftwareStateApplier.h"
#include "foundation/LogStream.h"
#include "renderer/GeometryPipeline.h"
#include "renderer/ScreenSize.h"
#include "renderer/Surface.h"
#include "renderer/SurfaceManager.h"

namespace {

// Truncates the steady clock's millisecond count to 32 bits. The frame-rate code subtracts two
// readings as unsigned values, so a wrap between them still gives the right elapsed time.
uint32_t SteadyMilliseconds() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The device's scene hook restores the surfaces of the renderer in use.
void RestoreRendererSurfaces() {
    // dynamic_cast yields null when there is no global renderer or it is another Renderer type,
    // and the hook then does nothing.
    if (auto* renderer = dynamic_cast<Direct3DRenderer*>(gRenderer))
        renderer->RestoreSurfaces();
}

} // namespace

bool Direct3DRenderer::SoftwareRasteriserRequested() {
    const char* value = std::getenv(kSoftwareRasteriserVariable);
    // Unset, an empty string and exactly "0" mean not requested; any other value, such as "1" or
    // "yes", turns the software rasteriser on.
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

Direct3DRenderer::Direct3DRenderer() : mTickSource(SteadyMilliseconds) {
    // Registers this object as the global renderer, so RestoreRendererSurfaces can find it.
    gRenderer = this;
    // Read once here; Reset checks mSoftwareRasteriser each time it rebuilds the primitive driver.
    mSoftwareRasteriser = SoftwareRasteriserRequested() ? 1 : 0;
    // Installs the scene hook; the destructor removes it only if it still points at this file's
    // function.
    Direct3DDriverList::sRestoreSurfaces = RestoreRendererSurfaces;
}

Direct3DRenderer::~Direct3DRenderer() {
    // The primitive driver goes first, because Reset handed it the device and the back and
    // z-buffers that ReleaseEnvironment frees further down.
    mPrimitiveDriver.reset();
    if (mDefaultViewport) {
        // Release gives back the Direct3D viewport before the wrapper is destroyed, so
        // ReleaseEnvironment later finds mDefaultViewport empty.
        mDefaultViewport->Release();
        mDefaultViewport.reset();
    }
    mFogApplier.reset();
    mFontManager.reset();
    mFrameRateSurface.reset();
    // The display mode goes back to the desktop's before ReleaseEnvironment drops the DirectDraw
    // object that changed it.
    RestoreDisplayMode();
    // Passing true also makes the surface manager release every surface it made.
    ReleaseEnvironment(true);
    // The surfaces go while the objects they were made with still stand.
    mTextureSurfaceCreator.reset();
    mTextureManager.reset();
    mSurfaceManager.reset();
    // The global hook is cleared only when it is still RestoreRendererSurfaces, so a hook
    // installed later by other code stays in place.
    if (Direct3DDriverList::sRestoreSurfaces == RestoreRendererSurfaces)
        Direct3DDriverList::sRestoreSurfaces = nullptr;
}

// --- Creation and reset ---

bool Direct3DRenderer::Create(qvplatform::Window* window, float width, float height) {
    // The window must be attached before the environment is built, because CreateDirectDraw sets
    // its cooperative level on GetWindow().
    CreateManagers(window, width, height);
    AttachWindow(window);
    try {
        // Both calls can throw RendererError: EnumerateDrivers when DDRAW.DLL won't load, and
        // ChooseDevice when automatic choice finds nothing. A false return from a failed explicit
        // choice is not checked here; it leaves no current driver, so Reset fails in
        // CreateEnvironment.
        EnumerateDrivers();
        ChooseDevice();
    } catch (const RendererError& error) {
        Log() << "Direct3DRenderer::Create() failed during " << error.mContext << " in file " << error.mFile
              << " at line " << error.mLine;
        Log().Emit();
        Log() << GetDirectXErrorName(error.mResult);
        Log().Emit();
        return false;
    }
    mSurfaceManager = std::make_unique<Direct3DSurfaceManager>(*this);
    // Create's result is whether the environment could be built.
    return Reset(width, height);
}

bool Direct3DRenderer::Reset(float width, float height) {
    // Cleared first, so a failed rebuild leaves the flag at 0.
    mEnvironmentCreated = 0;
    const bool created = CreateEnvironment();
    // May be null when no device is current; the primitive drivers are given it only when it
    // isn't.
    Direct3DDevice* device = GetCurrentDevice();
    if (created) {
        mEnvironmentCreated = 1;
        // The client area takes the device's current mode, while the width and height passed in go
        // to ScreenSize. For example, a 640x480 mode with Reset(800, 600) gives a 640x480 client
        // and an 800x600 ScreenSize.
        SetClientSize(static_cast<int32_t>(GetWidth()), static_cast<int32_t>(GetHeight()));
        if (!mScreenSize)
            mScreenSize = std::make_unique<ScreenSize>();
        mScreenSize->mWidth = width;
        mScreenSize->mHeight = height;
        if (!mGeometryPipeline)
            mGeometryPipeline = std::make_unique<GeometryPipeline>();

        // The primitive driver is rebuilt on each successful Reset, because CreateEnvironment has
        // just recreated the device and buffers it points at.
        mPrimitiveDriver.reset();
        // Keeps a raw pointer to the software driver, so its rasteriser and texture manager can
        // still be wired up after ownership moves into mPrimitiveDriver.
        SoftwarePrimitiveDriver* software = nullptr;
        if (mSoftwareRasteriser != 0) {
            auto driver = std::make_unique<SoftwarePrimitiveDriver>();
            software = driver.get();
            if (device != nullptr)
                driver->SetDevice(*device);
            driver->SetTargets(mBackBuffer.get(), mZBuffer.get());
            // A 5-bit green channel marks a 555 back buffer, where 565 has 6 green bits. The
            // rasteriser is told to write that layout, but only for non-hardware devices.
            if (!IsHardware() && mBackBuffer && mBackBuffer->mDescription.GetGreenBits() == 5)
                driver->GetRasterizer().mStateWord |= RASTER_RGB555;
            mPrimitiveDriver = std::move(driver);
        } else {
            auto driver = std::make_unique<Direct3DPrimitiveDriver>();
            if (device != nullptr)
                driver->SetDevice(*device);
            mPrimitiveDriver = std::move(driver);
        }

        // The fog applier, texture manager and texture-surface creator survive across Resets and
        // are only pointed at the new device. The font manager is rebuilt every time.
        if (!mFogApplier)
            mFogApplier = std::make_unique<Direct3DFogApplier>();
        static_cast<Direct3DFogApplier&>(*mFogApplier).SetDevice(device);

        // The state applier follows the driver choice: the software driver's rasteriser gets state
        // directly, otherwise alpha blending is set on the device.
        if (software != nullptr) {
            mDeviceStateApplier = std::make_unique<SoftwareStateApplier>(software->GetRasterizer());
        } else {
            auto applier = std::make_unique<AlphaBlendApplier>();
            applier->SetDevice(device);
            mDeviceStateApplier = std::move(applier);
        }

        if (!mTextureManager) {
            auto textures = std::make_unique<Direct3DTextureManager>();
            // The texture manager reaches back into the environment through this pointer.
            textures->mEnvironment = this;
            mTextureManager = std::move(textures);
        }
        static_cast<Direct3DTextureManager&>(*mTextureManager).Init(device, mDirectDraw);
        if (software != nullptr)
            software->SetTextureManager(mTextureManager.get());

        if (!mTextureSurfaceCreator)
            mTextureSurfaceCreator = std::make_unique<Direct3DTextureSurfaceCreator>();
        static_cast<Direct3DTextureSurfaceCreator&>(*mTextureSurfaceCreator)
            .Init(device, mDirectDraw, mBackBuffer.get());

        mFontManager = std::make_unique<FontManager>();
        mFontManager->Init(device, mDirectDraw, mBackBuffer.get());
        // Default render states are set only after every applier and manager is wired to the new
        // device.
        SetDefaultRenderStates();
    }
    // Runs even when CreateEnvironment failed. The managers are connected either way, and the
    // current driver, device and mode are remembered for RestoreSelection.
    ConnectManagers(width, height);
    RememberSelection();
    return created;
}

bool Direct3DRenderer::CreateEnvironment() {
    Direct3DDriver* driver = GetCurrentDriver();
    Direct3DDevice* device = GetCurrentDevice();
    // A null device GUID means only DirectDraw and the buffers are built, with no Direct3D,
    // z-buffer, device or viewport; the method still reports success.
    GUID* deviceGuid = device != nullptr ? device->mGuidPointer : nullptr;
    try {
        if (driver == nullptr)
            ThrowRendererError(__LINE__, __FILE__, "CreateEnvironment() - no driver", 0);
        // Each step throws RendererError on failure. The catch below logs it and returns false,
        // leaving whatever was already built in place.
        CreateDirectDraw(driver->mGuidPointer);
        // The desktop mode is read after DirectDraw exists but before CreateBuffers may switch to
        // a full-screen mode.
        RememberWindowsMode();
        if (deviceGuid != nullptr)
            CreateDirect3D(deviceGuid);
        CreateBuffers(device != nullptr ? device->mCurrentMode : nullptr);
        if (deviceGuid == nullptr)
            return true;
        // The z-buffer has to be attached to the back buffer before CreateDevice makes the device
        // on that same surface.
        if ((mCreationFlags & kOptionZBuffer) != 0)
            CreateZBuffer();
        CreateDevice(deviceGuid);
        std::unique_ptr<Viewport> viewport = CreateViewport(kDefaultViewportName);
        if (!viewport)
            ThrowRendererError(__LINE__, __FILE__, "CreateViewport()", DDERR_GENERIC);
        // mBackBuffer was set by CreateBuffers above, and the viewport covers the whole surface,
        // e.g. 640x480 for a 640x480 mode.
        const SurfaceDescription& back = mBackBuffer->GetDescription();
        viewport->SetSize(static_cast<int32_t>(back.mDesc.dwWidth),
                          static_cast<int32_t>(back.mDesc.dwHeight));
        viewport->Update();
        // The device is pointed at the viewport while the local pointer still holds it; ownership
        // moves to mDefaultViewport on the next line.
        SetCurrentViewport(viewport.get());
        mDefaultViewport = std::move(viewport);
        // Both buffers start filled with 0 before the first frame.
        ClearBuffers();
        return true;
    } catch (const RendererError& error) {
        Log() << "Renderer::CreateEnvironment() failed during " << error.mContext << " in file "
              << error.mFile << " at line " << error.mLine;
        Log().Emit();
        Log() << GetDirectXErrorName(error.mResult);
        Log().Emit();
        return false;
    }
}

void Direct3DRenderer::RememberWindowsMode() {
    SurfaceDescription mode;
    // With no DirectDraw object the result is DDERR_INVALIDOBJECT, which raises like any
    // GetDisplayMode failure.
    const HRESULT result = mDirectDraw != nullptr ? mDirectDraw->GetDisplayMode(&mode.mDesc)
                                                  : static_cast<HRESULT>(DDERR_INVALIDOBJECT);
    if (FAILED(result))
        ThrowRendererError(__LINE__, __FILE__, "RememberWindowsMode() - mDirectDraw->GetDisplayMode()",
                           result);
    // Only the width, height and RGB bit depth are kept.
    mDesktopWidth = mode.mDesc.dwWidth;
    mDesktopHeight = mode.mDesc.dwHeight;
    mDesktopBits = mode.mDesc.ddpfPixelFormat.dwRGBBitCount;
}

bool Direct3DRenderer::RestoreDisplayMode() {
    // Sizing is flagged on for the mode change and turned off again only after a successful
    // restore.
    SetSizing(true);
    // With no DirectDraw object there is no mode to restore, and this counts as success.
    if (mDirectDraw == nullptr)
        return true;
    const HRESULT result = mDirectDraw->RestoreDisplayMode();
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "RestoreDisplayMode failed", result);
        return false;
    }
    SetSizing(false);
    return true;
}

bool Direct3DRenderer::SetGdiMode(bool on) {
    mGdiMode = on ? 1 : 0;
    // The stand-in has no separate GDI surface to flip to: in full screen the next flip shows
    // the back buffer again.
    return true;
}

bool Direct3DRenderer::IsHardware() const {
    const Direct3DDevice* device = GetCurrentDevice();
    // Having no current device counts as not hardware.
    return device != nullptr && device->mHardware != 0;
}

uint32_t Direct3DRenderer::GetWidth() const {
    const Direct3DDevice* device = GetCurrentDevice();
    // Returns 0 when no device or mode is current, and GetHeight does the same.
    return device != nullptr && device->mCurrentMode != nullptr ? device->mCurrentMode->mDesc.dwWidth : 0;
}

uint32_t Direct3DRenderer::GetHeight() const {
    const Direct3DDevice* device = GetCurrentDevice();
    return device != nullptr && device->mCurrentMode != nullptr ? device->mCurrentMode->mDesc.dwHeight : 0;
}

// --- The frame ---

bool Direct3DRenderer::Clear(const float* rect) {
    // With no back buffer or default viewport there is nothing to clear, and Clear reports
    // success.
    if (!mBackBuffer || mBackBuffer->mSurface == nullptr || !mDefaultViewport)
        return true;
    constexpr uint32_t kTargetAndDepth = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    // A non-null rect goes to the viewport's ClearRect, and null clears the whole viewport; both
    // clear colour and depth.
    return rect != nullptr ? mDefaultViewport->ClearRect(rect, kTargetAndDepth)
                           : mDefaultViewport->Clear(kTargetAndDepth);
}

bool Direct3DRenderer::BeginScene() {
    Direct3DDevice* device = GetCurrentDevice();
    // Returns false when no device is current, otherwise the device's own result. EndScene works
    // the same way.
    return device != nullptr && device->BeginScene();
}

bool Direct3DRenderer::EndScene() {
    Direct3DDevice* device = GetCurrentDevice();
    return device != nullptr && device->EndScene();
}

bool Direct3DRenderer::Flip() {
    // GDI mode, or a missing front or back buffer, skips presenting and still reports success.
    if (mGdiMode != 0 || !mFrontBuffer || mFrontBuffer->mSurface == nullptr || !mBackBuffer ||
        mBackBuffer->mSurface == nullptr)
        return true;
    HRESULT result = DD_OK;
    const char* failure = nullptr;
    if (mFullScreen != 0) {
        // The stand-in's full-screen buffers are not a flipping chain: the back buffer is copied.
        result = mFrontBuffer->mSurface->Blt(nullptr, mBackBuffer->mSurface, nullptr, DDBLT_WAIT, nullptr);
        failure = "Flipping complex display surface failed.";
    } else {
        // In windowed mode the client-sized top-left area of the back buffer goes to the client
        // area's screen position. For example, origin (100,50) with a 640x480 client gives the
        // destination (100,50)-(740,530).
        const RECT source{0, 0, ClientWidth(), ClientHeight()};
        const qvplatform::Point origin = ClientOrigin();
        const RECT destination{origin.x, origin.y, origin.x + ClientWidth(), origin.y + ClientHeight()};
        // Refreshes the front buffer's cached description before the blit.
        mFrontBuffer->GetSurfaceDesc();
        result =
            mFrontBuffer->mSurface->Blt(&destination, mBackBuffer->mSurface, &source, DDBLT_WAIT, nullptr);
        failure = "Blt of back buffer to front buffer failed.";
    }
    // A lost surface is not treated as an error. Surfaces are restored and cleared, the frame is
    // dropped, and the next Flip tries again.
    if (result == DDERR_SURFACELOST) {
        RestoreSurfaces();
        return true;
    }
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, failure, result);
        return false;
    }
    return true;
}

void Direct3DRenderer::RestoreSurfaces() {
    // The front and back buffers are restored without checking, but the z-buffer only when it
    // reports itself lost.
    if (mFrontBuffer && mFrontBuffer->mSurface != nullptr)
        mFrontBuffer->mSurface->Restore();
    if (mBackBuffer && mBackBuffer->mSurface != nullptr)
        mBackBuffer->mSurface->Restore();
    // A lost z-buffer would keep every later frame from drawing.
    if (mZBuffer && mZBuffer->mSurface != nullptr && mZBuffer->mSurface->IsLost() == DDERR_SURFACELOST)
        mZBuffer->mSurface->Restore();
    try {
        // ClearBuffers reports its failure and throws, and swallowing the throw here keeps it from
        // escaping Flip or the scene hook.
        ClearBuffers();
    } catch (const RendererError&) {
        // Reported by ClearBuffers; the next frame tries again.
    }
}

void Direct3DRenderer::ClearBuffers() {
    // Front first, then back; a missing buffer or surface is skipped.
    for (DirectDrawSurface* buffer : {mFrontBuffer.get(), mBackBuffer.get()}) {
        if (buffer == nullptr || buffer->mSurface == nullptr)
            continue;
        DDBLTFX fx;
        fx.dwSize = DDBLTFX::kSize;
        fx.dwFillColor = 0;
        // Refreshes the description, so the fill covers the surface's current size.
        buffer->GetSurfaceDesc();
        const RECT whole{0, 0, static_cast<int32_t>(buffer->GetDescription().mDesc.dwWidth),
                         static_cast<int32_t>(buffer->GetDescription().mDesc.dwHeight)};
        const HRESULT result =
            buffer->mSurface->Blt(&whole, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
        if (FAILED(result)) {
            ReportDirectXError(__FILE__, __LINE__, "ClearBuffers() : Blt()", result);
            // Throws after reporting, so a failure on the front buffer leaves the back buffer
            // uncleared.
            ThrowRendererError(__LINE__, __FILE__, "ClearBuffers() : Blt()", result);
        }
    }
}

bool Direct3DRenderer::EndFrame(bool drawFrameRate) {
    // The counter needs both the renderer's switch and the caller's flag, while text lines need
    // only the switch. Flip runs only when flipping at end of frame is on, and its result is
    // ignored.
    if (mShowFrameRate != 0 && drawFrameRate)
        DrawFrameRate();
    if (mShowTextLines != 0)
        DrawTextLines();
    if (mFlipAtEndOfFrame != 0)
        Flip();
    return true;
}

// --- Text ---

void Direct3DRenderer::DrawText(const char* text, int32_t x, int32_t y, const char* fontName) {
    if (text == nullptr || fontName == nullptr || !mFontManager || !mBackBuffer ||
        mBackBuffer->mSurface == nullptr)
        return;
    // An unknown font name draws nothing.
    const RendererFont* font = mFontManager->FindFont(String(fontName));
    if (font != nullptr)
        font->DrawString(text, x, y, *mBackBuffer);
}

void Direct3DRenderer::DrawFrameRate() {
    if (!mBackBuffer || mBackBuffer->mSurface == nullptr)
        return;
    // The 80x25 counter surface is made on first use. Colour key 0 makes its black background
    // transparent when it is blitted.
    if (!mFrameRateSurface) {
        mFrameRateSurface.reset(Renderer::CreateSurface(kFrameRateWidth, kFrameRateHeight));
        if (!mFrameRateSurface)
            return;
        if (auto* pixels = static_cast<DirectDrawSurface*>(mFrameRateSurface->GetDeviceSurface()))
            pixels->SetColorKeyValue(0);
    }
    ++mFrameRateCount;
    // Between updates the last text is blitted again, so the rate is recomputed once every
    // mFrameRateInterval frames, 40 by default.
    if (mFrameRateCount < mFrameRateInterval) {
        mFrameRateSurface->BlitToBackBuffer(0, 0, 0);
        return;
    }
    mFrameRateCount = 0;
    const uint32_t now = mTickSource ? mTickSource() : 0;
    // Unsigned subtraction keeps this right across a wrap of the 32-bit tick.
    uint32_t elapsed = now - mFrameRateTick;
    // Frames faster than the clock's resolution would divide by zero.
    if (elapsed == 0)
        elapsed = 1;
    // Average rate over the interval: 40 frames in 800 ms gives 1000 / 800 * 40 = 50.
    mFramesPerSecond = static_cast<uint32_t>(1000.0 / static_cast<double>(elapsed) * mFrameRateInterval);
    mFrameRateTick = now;

    char text[32];
    // %02u pads to two digits, so 7 becomes "FPS: 07"; 32 bytes hold any 32-bit value.
    std::snprintf(text, sizeof(text), "FPS: %02u", mFramesPerSecond);
    const SurfaceRect whole{0, 0, kFrameRateWidth, kFrameRateHeight};
    const uint32_t black = 0;
    // Fills with 0, the colour key, so only the glyphs show on the back buffer.
    mFrameRateSurface->FillRect(whole, &black);
    auto* pixels = static_cast<DirectDrawSurface*>(mFrameRateSurface->GetDeviceSurface());
    const RendererFont* font = mFontManager ? mFontManager->FindFont(String(kDefaultFont)) : nullptr;
    // Text goes at (4,4) inside the counter surface. Without a font the surface is still blitted,
    // blank.
    if (font != nullptr && pixels != nullptr)
        font->DrawString(text, mFrameRateX, mFrameRateY, *pixels);
    mFrameRateSurface->BlitToBackBuffer(0, 0, 0);
}

// --- Viewports ---

std::unique_ptr<Viewport> Direct3DRenderer::CreateViewport(const char* name) {
    auto viewport = std::make_unique<Direct3DViewport>();
    viewport->mName = String(name != nullptr ? name : "");
    Direct3DDevice* device = GetCurrentDevice();
    // Making the viewport needs the Direct3D object and adding it needs the device; either missing
    // takes the DDERR_INVALIDOBJECT error path.
    HRESULT result = mDirect3D != nullptr ? mDirect3D->CreateViewport(&viewport->mViewport, nullptr)
                                          : static_cast<HRESULT>(DDERR_INVALIDOBJECT);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "Direct3DRenderer::CreateViewport", result);
        return nullptr;
    }
    result = device != nullptr && device->mDevice != nullptr
                 ? device->mDevice->AddViewport(viewport->mViewport)
                 : static_cast<HRESULT>(DDERR_INVALIDOBJECT);
    if (FAILED(result)) {
        ReportDirectXError(__FILE__, __LINE__, "Direct3DRenderer::AddViewport", result);
        // A viewport that was made but could not be added is released before returning null.
        viewport->Release();
        return nullptr;
    }
    viewport->SetPosition(0, 0);
    // Sized to the back buffer when there is one; CreateEnvironment sets the size again and calls
    // Update.
    if (mBackBuffer) {
        const SurfaceDescription& back = mBackBuffer->GetDescription();
        viewport->SetSize(static_cast<int32_t>(back.mDesc.dwWidth),
                          static_cast<int32_t>(back.mDesc.dwHeight));
    }
    return viewport;
}

HRESULT Direct3DRenderer::SetCurrentViewport(Viewport* viewport) {
    Direct3DDevice* device = GetCurrentDevice();
    // Only a Direct3DViewport can be made current. Any other Viewport, or null, gives
    // DDERR_INVALIDPARAMS, which is reported and returned.
    auto* direct3d = dynamic_cast<Direct3DViewport*>(viewport);
    const HRESULT result = device != nullptr && device->mDevice != nullptr && direct3d != nullptr
                               ? device->mDevice->SetCurrentViewport(direct3d->mViewport)
                               : static_cast<HRESULT>(DDERR_INVALIDPARAMS);
    if (FAILED(result))
        ReportDirectXError(__FILE__, __LINE__, "SetCurrentViewport() failed", result);
    return result;
}
