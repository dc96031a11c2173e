/*
 * Lists the machine's DirectDraw display drivers, with their Direct3D devices and each device's
 * display modes, and holds the callbacks that fill those lists. Enumerate loads the DirectDraw
 * library and passes each driver to EnumDisplayDriverCallback. That callback opens the driver,
 * parks it in gEnumerationDirectDraw and walks its devices through EnumDeviceCallback, which in
 * turn walks display modes through EnumDisplayModeCallback. A driver is kept only if it has a
 * device, a device only if it has a mode, and each level chooses a current entry as it goes.
 * Drivers own their devices and devices own their modes, and the destructors delete them.
 */
#include "direct3d/Direct3DEnumeration.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "direct3d/DirectXError.h"
#include "foundation/LogStream.h"
#include "platform/directx/DirectXModule.h"

namespace {

// The DirectDraw interface of the driver being enumerated, for its device and mode callbacks.
IDirectDraw4* gEnumerationDirectDraw = nullptr;

void LogLine(const char* text) {
    Log() << text;
    Log().Emit();
}

// Copies at most 255 characters.
void CopyName(char (&target)[256], const char* text) {
    // Zeroing the whole buffer first keeps the terminator: a 300-character text keeps its first
    // 255 characters, and the last slot stays 0.
    std::memset(target, 0, sizeof(target));
    if (text != nullptr)
        std::memcpy(target, text, strnlen(text, sizeof(target) - 1));
}

} // namespace

// Optional hook that BeginScene calls to restore lost surfaces before its single retry; when it is
// null the retry still happens, without a restore.
void (*Direct3DDriverList::sRestoreSurfaces)() = nullptr;

Direct3DDevice::Direct3DDevice() {
    // DirectX reads the size field to know the structure's layout, so it is set before the
    // description is filled in.
    mDescription.dwSize = D3DDEVICEDESC::kSize;
}

Direct3DDevice::~Direct3DDevice() {
    // Release does nothing once mDevice is null, so it may also have been called earlier.
    Release();
    for (DisplayMode* mode : mModes)
        delete mode;
}

void Direct3DDevice::Release() {
    if (mDevice == nullptr)
        return;
    mDevice->Release();
    mDevice = nullptr;
}

bool Direct3DDevice::BeginScene() {
    if (mDevice == nullptr)
        return false;
    HRESULT result = mDevice->BeginScene();
    if (SUCCEEDED(result))
        return true;
    ReportDirectXError(__FILE__, __LINE__, "Direct3DDevice::BeginScene()", result);
    // Only a lost surface leads to a retry; other failures return false at once. A second failure
    // is reported and returns false, with no third attempt.
    if (result != DDERR_SURFACELOST)
        return false;
    if (Direct3DDriverList::sRestoreSurfaces != nullptr)
        Direct3DDriverList::sRestoreSurfaces();
    result = mDevice->BeginScene();
    if (SUCCEEDED(result))
        return true;
    ReportDirectXError(__FILE__, __LINE__, "Direct3DDevice::BeginScene() failed twice", result);
    return false;
}

bool Direct3DDevice::EndScene() {
    if (mDevice == nullptr)
        return false;
    const HRESULT result = mDevice->EndScene();
    if (SUCCEEDED(result))
        return true;
    ReportDirectXError(__FILE__, __LINE__, "Direct3DDevice::EndScene()", result);
    return false;
}

Direct3DDriver::Direct3DDriver() {
    mHardwareCaps.dwSize = DDCAPS::kSize;
    mEmulationCaps.dwSize = DDCAPS::kSize;
}

Direct3DDriver::~Direct3DDriver() {
    for (Direct3DDevice* device : mDevices)
        delete device;
}

Direct3DDriverList::Direct3DDriverList() = default;

Direct3DDriverList::~Direct3DDriverList() {
    for (Direct3DDriver* driver : mDrivers)
        delete driver;
}

bool Direct3DDriverList::Enumerate() {
    qvdirectx::Module* module = qvdirectx::LoadLibrary("DDRAW.DLL");
    if (module == nullptr)
        return false;
    bool ran = false;
    // The extended enumeration is tried first. If the library lacks it, the plain one reaches the
    // same callback through EnumDisplayDriverCallbackShort, with a null monitor.
    if (auto extended = reinterpret_cast<DirectDrawEnumerateExAFunction>(
            qvdirectx::GetProcAddress(module, "DirectDrawEnumerateExA"))) {
        ran = SUCCEEDED(extended(EnumDisplayDriverCallback, this, 0));
    } else if (auto plain = reinterpret_cast<DirectDrawEnumerateAFunction>(
                   qvdirectx::GetProcAddress(module, "DirectDrawEnumerateA"))) {
        ran = SUCCEEDED(plain(EnumDisplayDriverCallbackShort, this));
    }
    // Returns true only when one of the two enumerations ran and succeeded.
    qvdirectx::FreeLibrary(module);
    return ran;
}

int32_t EnumDisplayDriverCallbackShort(GUID* guid, char* description, char* name, void* context) {
    return EnumDisplayDriverCallback(guid, description, name, context, nullptr);
}

int32_t EnumDisplayDriverCallback(GUID* guid, char* description, char* name, void* context, void* monitor) {
    auto* list = static_cast<Direct3DDriverList*>(context);
    if (list == nullptr)
        return DDENUMRET_CANCEL;
    IDirectDraw* first = nullptr;
    // A driver that cannot be opened, or that lacks either interface, is skipped: DDENUMRET_OK
    // lets enumeration go on to the next driver.
    if (FAILED(DirectDrawCreate(guid, &first, nullptr)) || first == nullptr) {
        LogLine("Cannot create DirectDraw during enumeration!\n");
        return DDENUMRET_OK;
    }
    void* draw = nullptr;
    if (FAILED(first->QueryInterface(IID_IDirectDraw4, &draw)) || draw == nullptr) {
        LogLine("Cannot query IDirectDraw4 during enumeration!\n");
        first->Release();
        return DDENUMRET_OK;
    }
    first->Release();
    // Kept in the global because EnumDeviceCallback receives only the driver and needs this
    // interface to list display modes; it is cleared before each later return.
    gEnumerationDirectDraw = static_cast<IDirectDraw4*>(draw);

    DDDEVICEIDENTIFIER identifier;
    const bool identified = SUCCEEDED(gEnumerationDirectDraw->GetDeviceIdentifier(&identifier, 0));

    void* direct3d = nullptr;
    if (FAILED(gEnumerationDirectDraw->QueryInterface(IID_IDirect3D3, &direct3d)) || direct3d == nullptr) {
        LogLine("Cannot query IDirect3D3 during enumeration!\n");
        gEnumerationDirectDraw->Release();
        gEnumerationDirectDraw = nullptr;
        return DDENUMRET_OK;
    }
    auto* d3d = static_cast<IDirect3D3*>(direct3d);

    auto* driver = new (std::nothrow) Direct3DDriver;
    if (driver != nullptr) {
        if (guid != nullptr) {
            driver->mGuid = *guid;
            driver->mGuidPointer = &driver->mGuid;
        }
        driver->mMonitor = monitor;
        // The device identifier's description is preferred over the strings the enumerator passed
        // in.
        CopyName(driver->mDescription, identified ? identifier.szDescription : description);
        CopyName(driver->mName, identified ? identifier.szDescription : name);
        gEnumerationDirectDraw->GetCaps(&driver->mHardwareCaps, &driver->mEmulationCaps);
        d3d->EnumDevices(EnumDeviceCallback, driver);
        // A driver without a usable device is dropped. The one with a null GUID is the primary
        // display driver and becomes the current one.
        if (driver->mDevices.Count() == 0) {
            delete driver;
        } else if (!list->mDrivers.Append(driver)) {
            delete driver;
        } else if (guid == nullptr) {
            list->mCurrentDriver = driver;
        }
    }
    d3d->Release();
    gEnumerationDirectDraw->Release();
    gEnumerationDirectDraw = nullptr;
    return DDENUMRET_OK;
}

HRESULT EnumDeviceCallback(GUID* guid, char* /*description*/, char* name, D3DDEVICEDESC* hardware,
                           D3DDEVICEDESC* software, void* context) {
    auto* driver = static_cast<Direct3DDriver*>(context);
    if (guid == nullptr || hardware == nullptr || software == nullptr || driver == nullptr)
        return D3DENUMRET_CANCEL;
    if (*guid == IID_IDirect3DNullDevice)
        return D3DENUMRET_OK;
    // A device counts as hardware when its hardware description has any flag set. Software devices
    // are kept only for the driver without a GUID.
    const bool isHardware = hardware->dwFlags != 0;
    if (!isHardware && driver->mGuidPointer != nullptr)
        return D3DENUMRET_OK;
    auto* device = new (std::nothrow) Direct3DDevice;
    if (device == nullptr)
        return D3DENUMRET_CANCEL;
    device->mGuid = *guid;
    device->mGuidPointer = &device->mGuid;
    device->mName = String(name != nullptr ? name : "");
    device->mDescription = isHardware ? *hardware : *software;
    device->mHardware = isHardware ? 1 : 0;
    if (gEnumerationDirectDraw != nullptr)
        gEnumerationDirectDraw->EnumDisplayModes(0, nullptr, device, EnumDisplayModeCallback);
    // A device with no display mode is dropped.
    if (device->mModes.Count() == 0 || !driver->mDevices.Append(device)) {
        delete device;
        return D3DENUMRET_OK;
    }
    const int32_t index = driver->mDevices.Count() - 1;
    // Every hardware device replaces the current one, so the last hardware device listed wins. A
    // software device becomes current only while none is set, and only if it supports the RGB
    // colour model.
    if (isHardware || (driver->mCurrentDevice == nullptr && (software->dcmColorModel & D3DCOLOR_RGB) != 0)) {
        driver->mCurrentDevice = device;
        driver->mCurrentDeviceIndex = index;
    }
    return D3DENUMRET_OK;
}

HRESULT EnumDisplayModeCallback(DDSURFACEDESC2* mode, void* context) {
    auto* device = static_cast<Direct3DDevice*>(context);
    if (mode == nullptr || device == nullptr)
        return DDENUMRET_CANCEL;
    const uint32_t bits = mode->ddpfPixelFormat.dwRGBBitCount;
    const uint32_t depths = device->mDescription.dwDeviceRenderBitDepth;
    // 8-bit modes are skipped, as are 16-, 24- and 32-bit modes the device cannot render into.
    if (bits == 8 || (bits == 32 && (depths & DDBD_32) == 0) || (bits == 24 && (depths & DDBD_24) == 0) ||
        (bits == 16 && (depths & DDBD_16) == 0))
        return DDENUMRET_OK;
    auto* displayMode = new (std::nothrow) DisplayMode;
    if (displayMode == nullptr)
        return DDENUMRET_CANCEL;
    displayMode->mDesc = *mode;
    std::snprintf(displayMode->mName, sizeof(displayMode->mName), "%ld x %ld x %ld",
                  static_cast<long>(mode->dwWidth), static_cast<long>(mode->dwHeight),
                  static_cast<long>(bits));
    // A failed append stops the enumeration of this device's modes.
    if (!device->mModes.Append(displayMode)) {
        delete displayMode;
        return DDENUMRET_CANCEL;
    }
    const int32_t index = device->mModes.Count() - 1;
    // The first mode becomes current, and it is replaced by 640 x 480 at 16 bits when that mode
    // appears.
    if (device->mCurrentMode == nullptr || (mode->dwWidth == 640 && mode->dwHeight == 480 && bits == 16)) {
        device->mCurrentMode = displayMode;
        device->mCurrentModeIndex = index;
    }
    return DDENUMRET_OK;
}

HRESULT EnumZBufferFormatCallback(DDPIXELFORMAT* format, void* context) {
    auto* request = static_cast<DDPIXELFORMAT*>(context);
    if (format == nullptr || request == nullptr)
        return D3DENUMRET_CANCEL;
    // Only formats with exactly the requested flags count. Each one is copied into the request,
    // and a 16-bit one ends the search, so the request holds a 16-bit format if any exists,
    // otherwise the last match.
    if (format->dwFlags != request->dwFlags)
        return D3DENUMRET_OK;
    *request = *format;
    return request->dwRGBBitCount == 16 ? D3DENUMRET_CANCEL : D3DENUMRET_OK;
}

HRESULT EnumTextureFormatCallback(DDPIXELFORMAT* format, void* context) {
    auto* formats = static_cast<GrowArray<SurfaceDescription>*>(context);
    if (format == nullptr || formats == nullptr)
        return D3DENUMRET_CANCEL;
    // Luminance and bump formats are left out. The rest are kept only when their red, green, blue
    // and alpha bit counts match a row of accepted, such as 5-6-5-0 or 8-8-8-8.
    if ((format->dwFlags & (DDPF_LUMINANCE | DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV)) != 0)
        return D3DENUMRET_OK;
    SurfaceDescription description;
    description.mDesc.ddpfPixelFormat = *format;
    description.Analyse();
    struct Bits {
        uint32_t r, g, b, a;
    };
    const Bits accepted[] = {{4, 4, 4, 4}, {5, 6, 5, 0}, {5, 5, 5, 1}, {5, 5, 5, 0}, {8, 8, 8, 8}};
    const Bits found{description.GetRedBits(), description.GetGreenBits(), description.GetBlueBits(),
                     description.GetAlphaBits()};
    for (const Bits& bits : accepted) {
        if (bits.r == found.r && bits.g == found.g && bits.b == found.b && bits.a == found.a) {
            SurfaceDescription entry;
            entry.mDesc.ddpfPixelFormat = *format;
            formats->Append(entry);
            break;
        }
    }
    return D3DENUMRET_OK;
}
