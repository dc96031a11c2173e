#pragma once

#include <cstdint>

#include "platform/directx/Direct3DTypes.h"
#include "platform/directx/DxTypes.h"

namespace qvplatform {
class Window;
}

// The DirectDraw 4 and Direct3D 6 interfaces of the stand-in, with the methods the back end
// calls. Objects count references: AddRef and Release return the new count, and an object goes
// at 0. Interfaces handed out (CreateSurface, QueryInterface, GetAttachedSurface, GetPalette)
// carry one reference for the caller.

class IUnknown {
public:
    virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// A drawing context onto a surface's memory, valid between GetDC and ReleaseDC.
struct DeviceContext {
    uint8_t* bits = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t pitch = 0;
    DDPIXELFORMAT format;
};
using HDC = DeviceContext*;

class IDirectDrawPalette : public IUnknown {
public:
    virtual HRESULT GetEntries(uint32_t flags, uint32_t first, uint32_t count, PALETTEENTRY* entries) = 0;
    virtual HRESULT SetEntries(uint32_t flags, uint32_t first, uint32_t count,
                               const PALETTEENTRY* entries) = 0;
};

class IDirectDrawClipper : public IUnknown {
public:
    virtual HRESULT SetHWnd(uint32_t flags, qvplatform::Window* window) = 0;
    virtual HRESULT GetHWnd(qvplatform::Window** window) = 0;
};

class IDirectDrawSurface4 : public IUnknown {
public:
    // A null destination rectangle is the whole surface, a null source rectangle the whole
    // source. Without a clipper a rectangle outside its surface gives DDERR_INVALIDRECT; with a
    // clipper the destination is clipped to the surface.
    virtual HRESULT Blt(const RECT* destRect, IDirectDrawSurface4* source, const RECT* sourceRect,
                        uint32_t flags, const DDBLTFX* fx) = 0;
    virtual HRESULT BltFast(int32_t x, int32_t y, IDirectDrawSurface4* source, const RECT* sourceRect,
                            uint32_t flags) = 0;
    virtual HRESULT Lock(const RECT* rect, DDSURFACEDESC2* desc, uint32_t flags, void* event) = 0;
    virtual HRESULT Unlock(const RECT* rect) = 0;
    virtual HRESULT Restore() = 0;
    virtual HRESULT IsLost() = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
    virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
    virtual HRESULT SetColorKey(uint32_t flags, const DDCOLORKEY* key) = 0;
    virtual HRESULT GetColorKey(uint32_t flags, DDCOLORKEY* key) = 0;
    // The next level of a mip-map chain (DDSCAPS_MIPMAP), or DDERR_NOTFOUND.
    virtual HRESULT GetAttachedSurface(const DDSCAPS2* caps, IDirectDrawSurface4** out) = 0;
    virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
    virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
    virtual HRESULT GetPalette(IDirectDrawPalette** palette) = 0;
    virtual HRESULT GetDC(HDC* dc) = 0;
    virtual HRESULT ReleaseDC(HDC dc) = 0;
    // Attaches a z-buffer (DDSCAPS_ZBUFFER) to a render target; GetAttachedSurface with
    // DDSCAPS_ZBUFFER finds it again. The target holds a reference until it is detached.
    virtual HRESULT AddAttachedSurface(IDirectDrawSurface4* surface) = 0;
    virtual HRESULT DeleteAttachedSurface(uint32_t flags, IDirectDrawSurface4* surface) = 0;
};

class IDirectDraw : public IUnknown {};

using LPDDENUMMODESCALLBACK2 = HRESULT (*)(DDSURFACEDESC2* mode, void* context);

class IDirectDraw4 : public IUnknown {
public:
    virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** out, IUnknown* outer) = 0;
    virtual HRESULT CreateClipper(uint32_t flags, IDirectDrawClipper** out, IUnknown* outer) = 0;
    virtual HRESULT CreatePalette(uint32_t flags, const PALETTEENTRY* entries, IDirectDrawPalette** out,
                                  IUnknown* outer) = 0;
    virtual HRESULT GetCaps(DDCAPS* hardware, DDCAPS* emulation) = 0;
    virtual HRESULT GetDisplayMode(DDSURFACEDESC2* desc) = 0;
    virtual HRESULT EnumDisplayModes(uint32_t flags, DDSURFACEDESC2* templateDesc, void* context,
                                     LPDDENUMMODESCALLBACK2 callback) = 0;
    virtual HRESULT GetAvailableVidMem(const DDSCAPS2* caps, uint32_t* total, uint32_t* free) = 0;
    virtual HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER* identifier, uint32_t flags) = 0;
    virtual HRESULT SetCooperativeLevel(qvplatform::Window* window, uint32_t flags) = 0;
    // Switches to one of the enumerated modes (DDERR_INVALIDMODE for another); the primary
    // surfaces made afterwards have its size and format. RestoreDisplayMode returns to the
    // desktop's mode.
    virtual HRESULT SetDisplayMode(uint32_t width, uint32_t height, uint32_t bits, uint32_t refreshRate,
                                   uint32_t flags) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
};

using LPD3DENUMDEVICESCALLBACK = HRESULT (*)(GUID* guid, char* description, char* name,
                                             D3DDEVICEDESC* hardware, D3DDEVICEDESC* software, void* context);
using LPD3DENUMPIXELFORMATSCALLBACK = HRESULT (*)(DDPIXELFORMAT* format, void* context);

// The texture face of a texture surface, reached with QueryInterface(IID_IDirect3DTexture2); it
// shares the surface's reference count.
class IDirect3DTexture2 : public IUnknown {
public:
    // Copies the source texture's levels into this one; both must match in size and format.
    virtual HRESULT Load(IDirect3DTexture2* source) = 0;
};

class IDirect3DDevice3;

class IDirect3DViewport3 : public IUnknown {
public:
    virtual HRESULT SetViewport2(D3DVIEWPORT2* data) = 0;
    virtual HRESULT GetViewport2(D3DVIEWPORT2* data) = 0;
    // Clears the rectangles, clipped to the viewport and to the target, in the render target
    // and the z-buffer of the device the viewport was added to.
    virtual HRESULT Clear2(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z,
                           uint32_t stencil) = 0;
};

class IDirect3DDevice3 : public IUnknown {
public:
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) = 0;
    virtual HRESULT GetCaps(D3DDEVICEDESC* hardware, D3DDEVICEDESC* software) = 0;
    virtual HRESULT SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual HRESULT GetRenderState(uint32_t state, uint32_t* value) = 0;
    virtual HRESULT SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) = 0;
    virtual HRESULT GetTextureStageState(uint32_t stage, uint32_t state, uint32_t* value) = 0;
    virtual HRESULT SetLightState(uint32_t state, uint32_t value) = 0;
    virtual HRESULT GetLightState(uint32_t state, uint32_t* value) = 0;
    // The device holds a reference to a bound texture until another one replaces it.
    virtual HRESULT SetTexture(uint32_t stage, IDirect3DTexture2* texture) = 0;
    virtual HRESULT GetTexture(uint32_t stage, IDirect3DTexture2** texture) = 0;
    virtual HRESULT AddViewport(IDirect3DViewport3* viewport) = 0;
    virtual HRESULT DeleteViewport(IDirect3DViewport3* viewport) = 0;
    virtual HRESULT SetCurrentViewport(IDirect3DViewport3* viewport) = 0;
    virtual HRESULT GetCurrentViewport(IDirect3DViewport3** viewport) = 0;
    virtual HRESULT GetRenderTarget(IDirectDrawSurface4** target) = 0;
    // Transformed-and-lit vertices (D3DFVF_XYZRHW with optional diffuse, specular and texture
    // coordinates) as point, line or triangle lists, inside a scene.
    virtual HRESULT DrawPrimitive(uint32_t type, uint32_t vertexFormat, const void* vertices,
                                  uint32_t vertexCount, uint32_t flags) = 0;
    virtual HRESULT DrawIndexedPrimitive(uint32_t type, uint32_t vertexFormat, const void* vertices,
                                         uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                         uint32_t flags) = 0;
};

class IDirect3D3 : public IUnknown {
public:
    virtual HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context) = 0;
    // Only the search by GUID is offered; an unknown device gives DDERR_NOTFOUND.
    virtual HRESULT FindDevice(D3DFINDDEVICESEARCH* search, D3DFINDDEVICERESULT* result) = 0;
    virtual HRESULT EnumZBufferFormats(const GUID& device, LPD3DENUMPIXELFORMATSCALLBACK callback,
                                       void* context) = 0;
    virtual HRESULT CreateDevice(const GUID& device, IDirectDrawSurface4* target, IDirect3DDevice3** out,
                                 IUnknown* outer) = 0;
    virtual HRESULT CreateViewport(IDirect3DViewport3** out, IUnknown* outer) = 0;
};

// The module's entry points, found by name through the module look-up (DirectXModule.h).
using LPDDENUMCALLBACKEXA = int32_t (*)(GUID* guid, char* description, char* name, void* context,
                                        void* monitor);
using LPDDENUMCALLBACKA = int32_t (*)(GUID* guid, char* description, char* name, void* context);
using DirectDrawEnumerateExAFunction = HRESULT (*)(LPDDENUMCALLBACKEXA callback, void* context,
                                                   uint32_t flags);
using DirectDrawEnumerateAFunction = HRESULT (*)(LPDDENUMCALLBACKA callback, void* context);
using DirectDrawCreateFunction = HRESULT (*)(GUID* guid, IDirectDraw** out, IUnknown* outer);

HRESULT DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, void* context, uint32_t flags);
HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context);
HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out, IUnknown* outer);
