#pragma once

#include <cstdint>

#include "direct3d/SurfaceDescription.h"
#include "foundation/GrowArray.h"
#include "foundation/String.h"
#include "platform/directx/DirectDraw.h"

// One display mode a device can render into, as DirectDraw enumerated it.
class DisplayMode : public SurfaceDescription {
public:
    // "%ld x %ld x %ld": width, height and RGB bit count.
    char mName[40] = {};
};

// One Direct3D device of a display driver, with its display modes.
class Direct3DDevice {
public:
    Direct3DDevice();
    ~Direct3DDevice();
    Direct3DDevice(const Direct3DDevice&) = delete;
    Direct3DDevice& operator=(const Direct3DDevice&) = delete;

    // Both give false at once while the device has no device interface.
    bool BeginScene();
    bool EndScene();
    // Releases the device interface when there is one.
    void Release();

    DisplayMode* GetCurrentMode() const { return mCurrentMode; }

    GUID mGuid;
    GUID* mGuidPointer = nullptr;
    String mName;
    IDirect3DDevice3* mDevice = nullptr;
    D3DDEVICEDESC mDescription;
    uint8_t mHardware = 0;
    uint8_t mRendersAtDesktopDepth = 0;
    GrowArray<DisplayMode*> mModes{1};
    int32_t mCurrentModeIndex = -1;
    DisplayMode* mCurrentMode = nullptr;
};

// One display driver with its devices.
class Direct3DDriver {
public:
    Direct3DDriver();
    ~Direct3DDriver();
    Direct3DDriver(const Direct3DDriver&) = delete;
    Direct3DDriver& operator=(const Direct3DDriver&) = delete;

    Direct3DDevice* GetCurrentDevice() const { return mCurrentDevice; }

    GUID mGuid;
    // Null for the primary display driver.
    GUID* mGuidPointer = nullptr;
    char mDescription[256] = {};
    char mName[256] = {};
    DDCAPS mHardwareCaps;
    DDCAPS mEmulationCaps;
    void* mMonitor = nullptr;
    GrowArray<Direct3DDevice*> mDevices{1};
    int32_t mCurrentDeviceIndex = -1;
    Direct3DDevice* mCurrentDevice = nullptr;
};

// The enumerated drivers, owned, and the current one: the part of the renderer's set-up that the
// driver enumeration fills.
class Direct3DDriverList {
public:
    Direct3DDriverList();
    ~Direct3DDriverList();
    Direct3DDriverList(const Direct3DDriverList&) = delete;
    Direct3DDriverList& operator=(const Direct3DDriverList&) = delete;

    // Runs the driver enumeration through the DirectDraw module: the extended form when the
    // module offers it, else the short form. False when the module or both entry points are
    // missing.
    bool Enumerate();
    // Asked to restore the renderer's surfaces when a scene cannot begin on lost surfaces; set by
    // the renderer.
    static void (*sRestoreSurfaces)();

    GrowArray<Direct3DDriver*> mDrivers{1};
    Direct3DDriver* mCurrentDriver = nullptr;
};

// The enumeration callbacks.
int32_t EnumDisplayDriverCallback(GUID* guid, char* description, char* name, void* context, void* monitor);
int32_t EnumDisplayDriverCallbackShort(GUID* guid, char* description, char* name, void* context);
HRESULT EnumDeviceCallback(GUID* guid, char* description, char* name, D3DDEVICEDESC* hardware,
                           D3DDEVICEDESC* software, void* context);
HRESULT EnumDisplayModeCallback(DDSURFACEDESC2* mode, void* context);
// Context: the DDPIXELFORMAT to fill, whose flags name what is asked for.
HRESULT EnumZBufferFormatCallback(DDPIXELFORMAT* format, void* context);
// Context: a GrowArray<SurfaceDescription>.
HRESULT EnumTextureFormatCallback(DDPIXELFORMAT* format, void* context);
