#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/directx/DirectDraw.h"

// What the stand-in offers, and the hooks through which tests change it: the enumerated
// drivers, devices, modes and formats, the video-memory budget, lost surfaces and failing calls.
// The configuration is read when an object is made; later changes reach later objects.
namespace qvdirectx {

struct DeviceConfig {
    GUID guid;
    std::string description;
    std::string name;
    D3DDEVICEDESC hardware;
    D3DDEVICEDESC software;
};

struct DriverConfig {
    // The primary display driver is enumerated with a null GUID.
    bool primary = true;
    GUID guid;
    std::string description;
    std::string name;
    // GetDeviceIdentifier answers with this description unless it is set to fail.
    std::string identifier;
    bool identifierFails = false;
    bool createFails = false;
    bool noDirectDraw4 = false;
    bool noDirect3D3 = false;
    std::vector<DeviceConfig> devices;
    DDSURFACEDESC2 displayMode;
    std::vector<DDSURFACEDESC2> modes;
    std::vector<DDPIXELFORMAT> zFormats;
    std::vector<DDPIXELFORMAT> textureFormats;
    uint32_t videoMemory = 8u << 20;
    // The second capabilities word of the driver's hardware capabilities.
    uint32_t caps2 = DDCAPS2_CANRENDERWINDOWED;
};

struct StandInConfig {
    std::vector<DriverConfig> drivers;
    bool moduleAvailable = true;
    bool enumerateExAvailable = true;
    // Bytes of guard before and after every surface's memory, filled with kGuardByte.
    uint32_t guardBytes = 0;
};

constexpr uint8_t kGuardByte = 0xCD;
// Largest width or height of a surface.
constexpr uint32_t kMaxSurfaceSide = 8192;

// The one configuration; ResetConfig restores the default: one primary driver with a
// hardware-like device and the RGB software device, 640 x 480 x 16 (5-6-5) on the desktop.
StandInConfig& Config();
void ResetConfig();
StandInConfig DefaultConfig();

DDPIXELFORMAT Format565();
DDPIXELFORMAT Format555();
DDPIXELFORMAT Format1555();
DDPIXELFORMAT Format4444();
DDPIXELFORMAT Format332();
DDPIXELFORMAT FormatPalette8();
DDPIXELFORMAT Format888();
DDPIXELFORMAT Format8888();
DDPIXELFORMAT FormatZ(uint32_t bits);
DDSURFACEDESC2 MakeMode(uint32_t width, uint32_t height, uint32_t bits);
// The description of a surface of the given size, format and capabilities, for CreateSurface.
DDSURFACEDESC2 MakeSurfaceDesc(uint32_t width, uint32_t height, const DDPIXELFORMAT& format, uint32_t caps);
D3DDEVICEDESC MakeDeviceDesc(bool hardware, uint32_t renderDepths);

// The next count calls of the named method ("Lock", "Blt", "BltFast", "CreateSurface",
// "Restore", "BeginScene", ...) fail with the result.
void FailCall(const char* method, HRESULT result, int count = 1);
void ClearFailures();
// Marks the surface (and the rest of its mip chain) lost until Restore.
void LoseSurface(IDirectDrawSurface4* surface);
void LoseAllSurfaces();
// Whether the guard bytes around the surface's memory are still kGuardByte.
bool GuardsIntact(IDirectDrawSurface4* surface);
// Stand-in objects alive now: leaks show here.
int32_t LiveObjectCount();

// One state, texture or draw call that reached a device while recording was on. Render states
// give (state, value), texture-stage states (stage, state, value), light states (state, value),
// SetTexture (stage) with the texture, draws (type, vertex format, index or vertex count).
struct DeviceCall {
    std::string method;
    uint32_t first = 0;
    uint32_t second = 0;
    uint32_t third = 0;
    const void* object = nullptr;
    bool operator==(const DeviceCall&) const = default;
};

// While recording is on every device logs its calls here; they still take effect.
void RecordDeviceCalls(bool on);
const std::vector<DeviceCall>& RecordedDeviceCalls();
void ClearRecordedDeviceCalls();

} // namespace qvdirectx
