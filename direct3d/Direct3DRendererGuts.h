#pragma once

#include <cstdint>
#include <memory>

#include "direct3d/Direct3DEnumeration.h"
#include "direct3d/Direct3DEnvironment.h"
#include "direct3d/DirectDrawSurface.h"
#include "direct3d/SurfaceDescription.h"
#include "direct3d/Viewport.h"
#include "platform/directx/DirectDraw.h"
#include "renderer/Renderer.h"

// The DirectDraw and Direct3D core under the Direct3D renderer: the enumerated drivers with their
// devices and modes, the choice of one device, and the set-up steps that build the environment on
// it (DirectDraw, Direct3D, front and back buffer, z-buffer, device), with their release. Every
// set-up step that fails raises a RendererError; the renderer's environment creation catches it.
// The renderer's device slots stay to the concrete renderer.
class Direct3DRendererGuts : public Renderer, public Direct3DEnvironment {
public:
    // Bits of the renderer option word (mCreationFlags) that the environment reads.
    static constexpr uint32_t kOptionFullScreen = 0x1;
    static constexpr uint32_t kOptionRgbDevice = 0x2;
    static constexpr uint32_t kOptionReferenceDevice = 0x4;
    static constexpr uint32_t kOptionBackBuffer = 0x8;
    static constexpr uint32_t kOptionTwoBackBuffers = 0x10;
    static constexpr uint32_t kOptionZBuffer = 0x20;
    static constexpr uint32_t kOptionStencil = 0x40;
    static constexpr uint32_t kOptionPrimaryDriver = 0x80;
    static constexpr uint32_t kOptionSecondaryDriver = 0x100;
    static constexpr uint32_t kOptionRequestedDriver = 0x400;
    // Any of these asks for an explicit device choice.
    static constexpr uint32_t kExplicitChoiceOptions = kOptionFullScreen | kOptionRgbDevice |
                                                       kOptionReferenceDevice | kOptionPrimaryDriver |
                                                       kOptionSecondaryDriver;

    Direct3DRendererGuts();
    // Deletes the driver records; the concrete renderer releases the environment first.
    ~Direct3DRendererGuts() override;

    // Fills the driver list; raises "Can't load DDRAW.DLL!" without the module. The result of the
    // enumeration call.
    HRESULT EnumerateDrivers();
    // Chooses the current driver and device; raises "No compatible Direct3D devices!" when the
    // automatic choice finds none, and gives false when an explicit choice finds none.
    bool ChooseDevice();

    // The set-up steps, in the order the renderer runs them; each raises a RendererError.
    void CreateDirectDraw(GUID* driverGuid);
    void CreateDirect3D(GUID* deviceGuid);
    void CreateBuffers(DisplayMode* mode);
    bool CreateZBuffer();
    void CreateDevice(GUID* deviceGuid);
    // Releases the environment; with releaseSurfaces the surface manager's surfaces go too.
    void ReleaseEnvironment(bool releaseSurfaces);

    // Creates a DirectDraw surface from the description into the wrapper; the result code.
    HRESULT CreateSurface(SurfaceDescription& description, DirectDrawSurface& surface);

    void SelectDriver(int32_t index);
    void SelectDevice(int32_t index);
    void SetRequestedDriver(const GUID& guid) { mRequestedDriver = guid; }
    // Makes the remembered driver, device and display mode current again.
    void RestoreSelection();
    // Remembers the current driver, device and display mode for RestoreSelection.
    void RememberSelection();

    // --- The environment as the surfaces see it ---
    IDirectDraw4* GetDirectDraw() const override { return mDirectDraw; }
    Direct3DDevice* GetCurrentDevice() const override;
    DirectDrawSurface* GetBackBuffer() const override { return mBackBuffer.get(); }

    // The software-rasteriser flag: the model loaders and the texture loader read it.
    bool UsesSoftwareRasteriser() const override { return mSoftwareRasteriser != 0; }

    Direct3DDriver* GetCurrentDriver() const { return mCurrentDriver; }
    IDirect3D3* GetDirect3D() const { return mDirect3D; }
    DirectDrawSurface* GetFrontBuffer() const { return mFrontBuffer.get(); }
    DirectDrawSurface* GetZBuffer() const { return mZBuffer.get(); }
    Viewport* GetDefaultViewport() const { return mDefaultViewport.get(); }
    const GrowArray<Direct3DDriver*>& GetDrivers() const { return mDriverList.mDrivers; }

    // Remembered by RememberSelection.
    Direct3DDriver* mRememberedDriver = nullptr;
    Direct3DDevice* mRememberedDevice = nullptr;
    DisplayMode* mRememberedMode = nullptr;
    // The driver records, owned.
    Direct3DDriverList mDriverList;
    int32_t mCurrentDriverIndex = -1;
    Direct3DDriver* mCurrentDriver = nullptr;
    IDirectDraw4* mDirectDraw = nullptr;
    IDirect3D3* mDirect3D = nullptr;
    // Held only while CreateBuffers runs.
    IDirectDrawClipper* mClipper = nullptr;
    // DDSCAPS_VIDEOMEMORY for a hardware device, DDSCAPS_SYSTEMMEMORY otherwise.
    uint32_t mBufferMemory = DDSCAPS_SYSTEMMEMORY;
    SurfaceDescription mZBufferFormat;
    std::unique_ptr<DirectDrawSurface> mZBuffer;
    std::unique_ptr<DirectDrawSurface> mBackBuffer;
    std::unique_ptr<DirectDrawSurface> mFrontBuffer;
    std::unique_ptr<Viewport> mDefaultViewport;
    // When set, the renderer draws through its own software rasteriser.
    uint8_t mSoftwareRasteriser = 0;
    GUID mRequestedDriver;
    // The size of the render target, set by CreateBuffers.
    uint32_t mRenderWidth = 0;
    uint32_t mRenderHeight = 0;

private:
    // Releases and deletes a buffer wrapper.
    static void ReleaseBuffer(std::unique_ptr<DirectDrawSurface>& buffer);
    void MarkDesktopDepth();
    Direct3DDevice* ChooseAutomatically() const;
    Direct3DDevice* ChooseExplicitly() const;
    void MakeCurrent(Direct3DDevice* device);
    void CreateFullScreenBuffers(DisplayMode& mode);
    void CreateWindowedBuffers(DisplayMode& mode);
};
