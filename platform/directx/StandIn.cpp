// The DirectDraw and Direct3D objects of the stand-in, its module look-up and its configuration.
#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>

#include "platform/directx/DirectXModule.h"
#include "platform/directx/StandInInternal.h"

// Identifiers that the objects below compare with == to pick an interface or a device, and that
// DefaultConfig gives to its two devices; only equality with these constants matters to the code
// in this file.
const GUID IID_IDirectDraw{0x71760001, 0x0001, 0x0001, {0x51, 0x56, 0, 0, 0, 0, 0, 1}};
const GUID IID_IDirectDraw4{0x71760001, 0x0001, 0x0004, {0x51, 0x56, 0, 0, 0, 0, 0, 4}};
const GUID IID_IDirectDrawSurface4{0x71760002, 0x0001, 0x0004, {0x51, 0x56, 0, 0, 0, 0, 0, 4}};
const GUID IID_IDirect3D3{0x71760003, 0x0001, 0x0003, {0x51, 0x56, 0, 0, 0, 0, 0, 3}};
const GUID IID_IDirect3DTexture2{0x71760004, 0x0001, 0x0002, {0x51, 0x56, 0, 0, 0, 0, 0, 2}};
const GUID IID_IDirect3DHALDevice{0x71760005, 0x0001, 0x0001, {0x51, 0x56, 0, 0, 0, 0, 0, 1}};
const GUID IID_IDirect3DRGBDevice{0x71760005, 0x0001, 0x0002, {0x51, 0x56, 0, 0, 0, 0, 0, 2}};
const GUID IID_IDirect3DNullDevice{0x71760005, 0x0001, 0x0003, {0x51, 0x56, 0, 0, 0, 0, 0, 3}};
const GUID IID_IDirect3DRefDevice{0x71760005, 0x0001, 0x0004, {0x51, 0x56, 0, 0, 0, 0, 0, 4}};

namespace qvdirectx {
namespace {

// An injected failure: TakeFailure returns result while count is above zero, taking one off each
// time.
struct Failure {
    HRESULT result = DD_OK;
    int count = 0;
};

// Function-local static map, keyed by method name, so it exists before first use; FailCall
// overwrites an entry and ClearFailures empties it.
std::map<std::string, Failure>& Failures() {
    static std::map<std::string, Failure> failures;
    return failures;
}

// Raised by each DirectDrawObject constructor and lowered by its destructor through
// detail::ObjectCreated and ObjectDestroyed; LiveObjectCount reports it.
int32_t gLiveObjects = 0;

DDPIXELFORMAT RgbFormat(uint32_t flags, uint32_t bits, uint32_t red, uint32_t green, uint32_t blue,
                        uint32_t alpha) {
    DDPIXELFORMAT format;
    format.dwSize = DDPIXELFORMAT::kSize;
    format.dwFlags = flags;
    format.dwRGBBitCount = bits;
    format.dwRBitMask = red;
    format.dwGBitMask = green;
    format.dwBBitMask = blue;
    format.dwRGBAlphaBitMask = alpha;
    return format;
}

// Copies at most size - 1 characters and always writes the terminator, so long text is cut short:
// with size 4, "display" becomes "dis".
void CopyText(char* target, size_t size, const std::string& text) {
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

// Answers IDirect3D3 from a copy of the driver configuration taken when it is built, so later
// changes to Config() do not reach it.
class Direct3DObject final : public detail::Counted<IDirect3D3> {
public:
    explicit Direct3DObject(const DriverConfig& driver) : mDriver(driver) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (out == nullptr)
            return DDERR_INVALIDPARAMS;
        if (iid == IID_IDirect3D3) {
            AddRef();
            *out = static_cast<IDirect3D3*>(this);
            return DD_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Each device's GUID, strings and descriptions are copied into locals before the callback gets
    // pointers to them, so a callback that writes through them cannot alter mDriver. Enumeration
    // stops at the first D3DENUMRET_CANCEL.
    HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context) override {
        if (callback == nullptr)
            return DDERR_INVALIDPARAMS;
        for (const DeviceConfig& device : mDriver.devices) {
            GUID guid = device.guid;
            std::string description = device.description;
            std::string name = device.name;
            D3DDEVICEDESC hardware = device.hardware;
            D3DDEVICEDESC software = device.software;
            if (callback(&guid, description.data(), name.data(), &hardware, &software, context) ==
                D3DENUMRET_CANCEL)
                break;
        }
        return D3D_OK;
    }
    // Only a search by GUID is served: without D3DFDS_GUID in dwFlags, or with a wrong dwSize in
    // either structure, the call fails before any injected failure is consumed.
    HRESULT FindDevice(D3DFINDDEVICESEARCH* search, D3DFINDDEVICERESULT* result) override {
        if (search == nullptr || result == nullptr || search->dwSize != D3DFINDDEVICESEARCH::kSize ||
            result->dwSize != D3DFINDDEVICERESULT::kSize || (search->dwFlags & D3DFDS_GUID) == 0)
            return DDERR_INVALIDPARAMS;
        if (HRESULT failure = detail::TakeFailure("FindDevice"))
            return failure;
        for (const DeviceConfig& device : mDriver.devices) {
            if (device.guid == search->guid) {
                result->guid = device.guid;
                result->ddHwDesc = device.hardware;
                result->ddSwDesc = device.software;
                return D3D_OK;
            }
        }
        return DDERR_NOTFOUND;
    }
    HRESULT EnumZBufferFormats(const GUID& device, LPD3DENUMPIXELFORMATSCALLBACK callback,
                               void* context) override {
        // A device GUID that no configured device has is refused as invalid parameters rather than
        // enumerating nothing.
        if (callback == nullptr || !HasDevice(device))
            return DDERR_INVALIDPARAMS;
        for (DDPIXELFORMAT format : mDriver.zFormats) {
            if (callback(&format, context) == D3DENUMRET_CANCEL)
                break;
        }
        return D3D_OK;
    }
    // *out is nulled before the injected-failure check, so every failure path leaves it null. An
    // unknown device GUID gives DDERR_INVALIDPARAMS, not DDERR_NOTFOUND as in FindDevice.
    HRESULT CreateDevice(const GUID& device, IDirectDrawSurface4* target, IDirect3DDevice3** out,
                         IUnknown*) override {
        if (out == nullptr)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (HRESULT failure = detail::TakeFailure("CreateDevice"))
            return failure;
        if (target == nullptr)
            return DDERR_INVALIDPARAMS;
        for (const DeviceConfig& config : mDriver.devices) {
            if (config.guid == device)
                return detail::CreateDevice(mDriver, config, target, out);
        }
        return DDERR_INVALIDPARAMS;
    }
    HRESULT CreateViewport(IDirect3DViewport3** out, IUnknown* outer) override {
        // Aggregation is refused before an injected failure is consumed, unlike CreateDevice,
        // where the failure is taken before the target is checked.
        if (outer != nullptr)
            return DDERR_INVALIDPARAMS;
        if (HRESULT failure = detail::TakeFailure("CreateViewport")) {
            if (out != nullptr)
                *out = nullptr;
            return failure;
        }
        return detail::CreateViewport(out);
    }

private:
    bool HasDevice(const GUID& guid) const {
        return std::any_of(mDriver.devices.begin(), mDriver.devices.end(),
                           [&](const DeviceConfig& device) { return device.guid == guid; });
    }
    DriverConfig mDriver;
};

// One object answers both DirectDraw interfaces, as the real object does.
class DirectDrawObject final : public IDirectDraw, public IDirectDraw4 {
public:
    // The display mode starts as the driver's configured mode and may change through
    // SetDisplayMode. The video-memory record is shared: it is handed to every surface creation,
    // and GetCaps and GetAvailableVidMem report free memory as total minus used of this record.
    explicit DirectDrawObject(const DriverConfig& driver)
        : mDriver(driver), mMemory(std::make_shared<detail::VideoMemory>()),
          mDisplayMode(driver.displayMode) {
        mMemory->total = driver.videoMemory;
        detail::ObjectCreated();
    }
    ~DirectDrawObject() override { detail::ObjectDestroyed(); }

    // IDirectDraw and IDirectDraw4 hand back this same object with one more reference, each
    // switchable off through the driver configuration. IDirect3D3 instead yields a new
    // Direct3DObject on each query, with no AddRef here, so two queries give two distinct objects.
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (out == nullptr)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (iid == IID_IDirectDraw) {
            AddRef();
            *out = static_cast<IDirectDraw*>(this);
            return DD_OK;
        }
        if (iid == IID_IDirectDraw4 && !mDriver.noDirectDraw4) {
            AddRef();
            *out = static_cast<IDirectDraw4*>(this);
            return DD_OK;
        }
        if (iid == IID_IDirect3D3 && !mDriver.noDirect3D3) {
            *out = static_cast<IDirect3D3*>(new Direct3DObject(mDriver));
            return DD_OK;
        }
        return E_NOINTERFACE;
    }
    // The count starts at 1, so the reference DirectDrawCreate returns is the creator's. Both base
    // interfaces share this single count.
    uint32_t AddRef() override { return ++mReferences; }
    uint32_t Release() override {
        // The remaining count is read into a local before delete, so no member is touched after
        // the object is gone.
        const uint32_t left = --mReferences;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** out, IUnknown* outer) override {
        if (out == nullptr)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        // *out is already null when an injected failure is returned.
        if (HRESULT failure = detail::TakeFailure("CreateSurface"))
            return failure;
        if (desc == nullptr || desc->dwSize != DDSURFACEDESC2::kSize || outer != nullptr ||
            (desc->dwFlags & DDSD_CAPS) == 0 || (desc->dwFlags & DDSD_LPSURFACE) != 0)
            return DDERR_INVALIDPARAMS;
        detail::SurfaceRequest request;
        request.caps = desc->ddsCaps.dwCaps;
        // A primary surface ignores any width, height and format in the description and takes them
        // from the current display mode.
        if ((request.caps & DDSCAPS_PRIMARYSURFACE) != 0) {
            request.width = mDisplayMode.dwWidth;
            request.height = mDisplayMode.dwHeight;
            request.format = mDisplayMode.ddpfPixelFormat;
        } else {
            if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT))
                return DDERR_INVALIDPARAMS;
            request.width = desc->dwWidth;
            request.height = desc->dwHeight;
            // Without DDSD_PIXELFORMAT the display mode's format is used. Under the default 565
            // mode, a z-buffer requested without a format therefore fails with
            // DDERR_INVALIDPIXELFORMAT below, because that format lacks DDPF_ZBUFFER.
            request.format = (desc->dwFlags & DDSD_PIXELFORMAT) != 0 ? desc->ddpfPixelFormat
                                                                     : mDisplayMode.ddpfPixelFormat;
        }
        if ((request.caps & DDSCAPS_ZBUFFER) != 0 && (request.format.dwFlags & DDPF_ZBUFFER) == 0)
            return DDERR_INVALIDPIXELFORMAT;
        if ((request.caps & DDSCAPS_MIPMAP) != 0) {
            // Without a named count the chain goes down to one pixel.
            request.levels =
                (desc->dwFlags & DDSD_MIPMAPCOUNT) != 0
                    ? desc->dwMipMapCount
                    : static_cast<uint32_t>(std::bit_width(std::max(request.width, request.height)));
        }
        return detail::CreateSurface(request, mMemory, out);
    }

    // The flags are ignored and no injected failure is checked for clippers.
    HRESULT CreateClipper(uint32_t, IDirectDrawClipper** out, IUnknown* outer) override {
        if (outer != nullptr)
            return DDERR_INVALIDPARAMS;
        return detail::CreateClipper(out);
    }

    HRESULT CreatePalette(uint32_t flags, const PALETTEENTRY* entries, IDirectDrawPalette** out,
                          IUnknown* outer) override {
        if (HRESULT failure = detail::TakeFailure("CreatePalette"))
            return failure;
        if (outer != nullptr)
            return DDERR_INVALIDPARAMS;
        return detail::CreatePalette(flags, entries, out);
    }

    HRESULT GetCaps(DDCAPS* hardware, DDCAPS* emulation) override {
        // At least one structure is needed, and each one given must carry the right dwSize.
        if ((hardware == nullptr && emulation == nullptr) ||
            (hardware != nullptr && hardware->dwSize != DDCAPS::kSize) ||
            (emulation != nullptr && emulation->dwSize != DDCAPS::kSize))
            return DDERR_INVALIDPARAMS;
        // Each structure given is zeroed with its size restored; the emulation caps stay all zero,
        // and only the hardware caps get caps2 and memory figures.
        for (DDCAPS* caps : {hardware, emulation}) {
            if (caps == nullptr)
                continue;
            *caps = DDCAPS{};
            caps->dwSize = DDCAPS::kSize;
        }
        if (hardware != nullptr) {
            hardware->dwCaps2 = mDriver.caps2;
            hardware->dwVidMemTotal = mMemory->total;
            hardware->dwVidMemFree = mMemory->total - mMemory->used;
        }
        return DD_OK;
    }

    HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override {
        if (desc == nullptr || desc->dwSize != DDSURFACEDESC2::kSize)
            return DDERR_INVALIDPARAMS;
        *desc = mDisplayMode;
        return DD_OK;
    }

    // The first configured mode with equal width, height and bit count becomes current; refresh
    // rate and flags are ignored. With the defaults, 800x600 at 24 bits gives DDERR_INVALIDMODE
    // because no 24-bit mode is listed. The change affects this object only.
    HRESULT SetDisplayMode(uint32_t width, uint32_t height, uint32_t bits, uint32_t, uint32_t) override {
        if (HRESULT failure = detail::TakeFailure("SetDisplayMode"))
            return failure;
        for (const DDSURFACEDESC2& mode : mDriver.modes) {
            if (mode.dwWidth == width && mode.dwHeight == height &&
                mode.ddpfPixelFormat.dwRGBBitCount == bits) {
                mDisplayMode = mode;
                return DD_OK;
            }
        }
        return DDERR_INVALIDMODE;
    }

    HRESULT RestoreDisplayMode() override {
        if (HRESULT failure = detail::TakeFailure("RestoreDisplayMode"))
            return failure;
        mDisplayMode = mDriver.displayMode;
        return DD_OK;
    }

    // The flags and filter description are ignored, so every configured mode is offered, each as a
    // copy the callback may write to.
    HRESULT EnumDisplayModes(uint32_t, DDSURFACEDESC2*, void* context,
                             LPDDENUMMODESCALLBACK2 callback) override {
        if (callback == nullptr)
            return DDERR_INVALIDPARAMS;
        for (DDSURFACEDESC2 mode : mDriver.modes) {
            if (callback(&mode, context) == DDENUMRET_CANCEL)
                break;
        }
        return DD_OK;
    }

    // The caps are required but do not narrow the figures; either output pointer may be null.
    HRESULT GetAvailableVidMem(const DDSCAPS2* caps, uint32_t* total, uint32_t* free) override {
        if (HRESULT failure = detail::TakeFailure("GetAvailableVidMem"))
            return failure;
        if (caps == nullptr)
            return DDERR_INVALIDPARAMS;
        if (total != nullptr)
            *total = mMemory->total;
        if (free != nullptr)
            *free = mMemory->total - mMemory->used;
        return DD_OK;
    }

    HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER* identifier, uint32_t) override {
        // The driver flag identifierFails makes every call fail, the way a null identifier does.
        if (identifier == nullptr || mDriver.identifierFails)
            return DDERR_INVALIDPARAMS;
        *identifier = DDDEVICEIDENTIFIER{};
        CopyText(identifier->szDriver, sizeof(identifier->szDriver), mDriver.name);
        CopyText(identifier->szDescription, sizeof(identifier->szDescription), mDriver.identifier);
        return DD_OK;
    }

    HRESULT SetCooperativeLevel(qvplatform::Window* window, uint32_t flags) override {
        // Recorded and always accepted; nothing else in this file reads these values.
        mWindow = window;
        mCooperativeLevel = flags;
        return DD_OK;
    }

private:
    DriverConfig mDriver;
    std::shared_ptr<detail::VideoMemory> mMemory;
    DDSURFACEDESC2 mDisplayMode;
    uint32_t mReferences = 1;
    qvplatform::Window* mWindow = nullptr;
    uint32_t mCooperativeLevel = 0;
};

struct ModuleTag {};

} // namespace

namespace detail {

HRESULT TakeFailure(const char* method) {
    auto found = Failures().find(method);
    if (found == Failures().end() || found->second.count <= 0)
        return DD_OK;
    --found->second.count;
    return found->second.result;
}

void ObjectCreated() {
    ++gLiveObjects;
}

void ObjectDestroyed() {
    --gLiveObjects;
}

} // namespace detail

DDPIXELFORMAT Format565() {
    // The usual 16-bit layouts: 565 gives red 5, green 6 and blue 5 bits; 555 leaves the top bit
    // unused; 1555 puts alpha there.
    return RgbFormat(DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0);
}
DDPIXELFORMAT Format555() {
    return RgbFormat(DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0);
}
DDPIXELFORMAT Format1555() {
    return RgbFormat(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000);
}
DDPIXELFORMAT Format4444() {
    return RgbFormat(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
}
DDPIXELFORMAT Format332() {
    return RgbFormat(DDPF_RGB, 8, 0xE0, 0x1C, 0x03, 0);
}
DDPIXELFORMAT FormatPalette8() {
    return RgbFormat(DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0);
}
DDPIXELFORMAT Format888() {
    return RgbFormat(DDPF_RGB, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
}
DDPIXELFORMAT Format8888() {
    return RgbFormat(DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000u);
}
DDPIXELFORMAT FormatZ(uint32_t bits) {
    // The 32-bit case is handled apart because 1u << 32 is undefined for a 32-bit unsigned;
    // FormatZ(16) gives mask 0xFFFF and FormatZ(24) gives 0xFFFFFF.
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
    return RgbFormat(DDPF_ZBUFFER, bits, mask, 0, 0, 0);
}

DDSURFACEDESC2 MakeSurfaceDesc(uint32_t width, uint32_t height, const DDPIXELFORMAT& format, uint32_t caps) {
    DDSURFACEDESC2 desc;
    desc.dwSize = DDSURFACEDESC2::kSize;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = width;
    desc.dwHeight = height;
    desc.ddpfPixelFormat = format;
    desc.ddsCaps.dwCaps = caps;
    return desc;
}

DDSURFACEDESC2 MakeMode(uint32_t width, uint32_t height, uint32_t bits) {
    DDSURFACEDESC2 mode;
    mode.dwSize = DDSURFACEDESC2::kSize;
    mode.dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    mode.dwWidth = width;
    mode.dwHeight = height;
    // Pitch is packed bytes per row: 640 pixels at 32 bits give 2560.
    mode.lPitch = static_cast<int32_t>(width * bits / 8);
    mode.dwMipMapCount = 60;
    switch (bits) {
    case 8:
        mode.ddpfPixelFormat = FormatPalette8();
        break;
    case 24:
        mode.ddpfPixelFormat = Format888();
        break;
    // The 32-bit display format is 8888 with the alpha flag and mask cleared, so the top byte is
    // unused.
    case 32:
        mode.ddpfPixelFormat = Format8888();
        mode.ddpfPixelFormat.dwFlags = DDPF_RGB;
        mode.ddpfPixelFormat.dwRGBAlphaBitMask = 0;
        break;
    // Any other depth keeps the 565 masks and records the requested bit count, so 16 gives plain
    // 565.
    default:
        mode.ddpfPixelFormat = Format565();
        mode.ddpfPixelFormat.dwRGBBitCount = bits;
        break;
    }
    return mode;
}

// Both kinds get the same description: RGB colour model, 16/24/32-bit z, power-of-two textures
// from 1 to 1024 on a side, and table fog.
D3DDEVICEDESC MakeDeviceDesc(bool hardware, uint32_t renderDepths) {
    D3DDEVICEDESC desc;
    desc.dwSize = D3DDEVICEDESC::kSize;
    desc.dwFlags = D3DDD_COLORMODEL;
    desc.dcmColorModel = D3DCOLOR_RGB;
    desc.dwDeviceRenderBitDepth = renderDepths;
    desc.dwDeviceZBufferBitDepth = DDBD_16 | DDBD_24 | DDBD_32;
    desc.dpcTriCaps.dwTextureCaps = D3DPTEXTURECAPS_POW2;
    desc.dpcTriCaps.dwRasterCaps = D3DPRASTERCAPS_FOGTABLE;
    // The rasteriser samples the top level only, with point or linear filtering.
    desc.dpcTriCaps.dwTextureFilterCaps = D3DPTFILTERCAPS_NEAREST | D3DPTFILTERCAPS_LINEAR;
    desc.dwMinTextureWidth = 1;
    desc.dwMinTextureHeight = 1;
    desc.dwMaxTextureWidth = 1024;
    desc.dwMaxTextureHeight = 1024;
    desc.dwMaxVertexCount = 0xFFFF;
    // Both kinds of device describe themselves alike here; which description carries it makes
    // the difference.
    static_cast<void>(hardware);
    return desc;
}

// One primary driver, first in 640x480 16-bit mode, offering a HAL and an RGB emulation device,
// six display modes, three z formats and seven texture formats.
StandInConfig DefaultConfig() {
    DriverConfig driver;
    driver.primary = true;
    driver.description = "Primary Display Driver";
    driver.name = "display";
    driver.identifier = "Software Display Adapter";
    driver.displayMode = MakeMode(640, 480, 16);

    // A device describes itself in the hardware description when it is one, and in the software
    // description otherwise; the other one is empty.
    DeviceConfig hal;
    hal.guid = IID_IDirect3DHALDevice;
    hal.description = "Direct3D HAL";
    hal.name = "Direct3D HAL";
    hal.hardware = MakeDeviceDesc(true, DDBD_16 | DDBD_32);
    // The empty description still carries its size, so a reader that checks dwSize sees a valid,
    // empty structure.
    hal.software.dwSize = D3DDEVICEDESC::kSize;

    DeviceConfig rgb;
    rgb.guid = IID_IDirect3DRGBDevice;
    rgb.description = "Microsoft Direct3D RGB Software Emulation";
    rgb.name = "RGB Emulation";
    rgb.hardware.dwSize = D3DDEVICEDESC::kSize;
    rgb.software = MakeDeviceDesc(false, DDBD_16 | DDBD_24 | DDBD_32);
    driver.devices = {hal, rgb};

    driver.modes = {MakeMode(640, 480, 8),   MakeMode(640, 480, 16), MakeMode(800, 600, 16),
                    MakeMode(1024, 768, 16), MakeMode(640, 480, 32), MakeMode(800, 600, 32)};
    driver.zFormats = {FormatZ(16), FormatZ(24), FormatZ(32)};
    driver.textureFormats = {Format565(), Format555(),      Format1555(), Format4444(),
                             Format332(), FormatPalette8(), Format8888()};

    StandInConfig config;
    config.drivers = {driver};
    return config;
}

StandInConfig& Config() {
    // Built from DefaultConfig on first use; callers change the returned reference in place before
    // they create objects.
    static StandInConfig config = DefaultConfig();
    return config;
}

// Restores the default configuration and drops every injected failure. Objects already created
// keep the configuration they copied.
void ResetConfig() {
    Config() = DefaultConfig();
    ClearFailures();
}

// Replaces any earlier entry for the method, so the latest count wins.
void FailCall(const char* method, HRESULT result, int count) {
    Failures()[method] = Failure{result, count};
}

void ClearFailures() {
    Failures().clear();
}

int32_t LiveObjectCount() {
    return gLiveObjects;
}

Module* LoadLibrary(const char* name) {
    // The name is matched case-insensitively and only against DDRAW.DLL; moduleAvailable false
    // makes every load fail.
    if (name == nullptr || !Config().moduleAvailable || strcasecmp(name, "DDRAW.DLL") != 0)
        return nullptr;
    // Every successful load returns the address of this one static tag as an opaque handle, which
    // is why FreeLibrary has nothing to release.
    static ModuleTag tag;
    return reinterpret_cast<Module*>(&tag);
}

// Any non-null handle is accepted. DirectDrawEnumerateExA is withheld when enumerateExAvailable is
// false, so a caller can be tested on its fallback to DirectDrawEnumerateA.
void* GetProcAddress(Module* module, const char* name) {
    if (module == nullptr || name == nullptr)
        return nullptr;
    if (std::strcmp(name, "DirectDrawEnumerateExA") == 0)
        return Config().enumerateExAvailable ? reinterpret_cast<void*>(&::DirectDrawEnumerateExA) : nullptr;
    if (std::strcmp(name, "DirectDrawEnumerateA") == 0)
        return reinterpret_cast<void*>(&::DirectDrawEnumerateA);
    if (std::strcmp(name, "DirectDrawCreate") == 0)
        return reinterpret_cast<void*>(&::DirectDrawCreate);
    return nullptr;
}

void FreeLibrary(Module*) {}

} // namespace qvdirectx

using qvdirectx::Config;
using qvdirectx::DriverConfig;

HRESULT DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, void* context, uint32_t) {
    if (callback == nullptr)
        return DDERR_INVALIDPARAMS;
    // Copied first: a callback may change the configuration.
    const std::vector<DriverConfig> drivers = Config().drivers;
    for (const DriverConfig& driver : drivers) {
        GUID guid = driver.guid;
        std::string description = driver.description;
        std::string name = driver.name;
        // The primary driver is reported with a null GUID and the others with their own; the flags
        // are ignored and no monitor handle is passed.
        if (callback(driver.primary ? nullptr : &guid, description.data(), name.data(), context, nullptr) ==
            DDENUMRET_CANCEL)
            break;
    }
    return DD_OK;
}

HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context) {
    if (callback == nullptr)
        return DDERR_INVALIDPARAMS;
    // Copied for the same reason as in DirectDrawEnumerateExA.
    const std::vector<DriverConfig> drivers = Config().drivers;
    for (const DriverConfig& driver : drivers) {
        GUID guid = driver.guid;
        std::string description = driver.description;
        std::string name = driver.name;
        if (callback(driver.primary ? nullptr : &guid, description.data(), name.data(), context) ==
            DDENUMRET_CANCEL)
            break;
    }
    return DD_OK;
}

HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out, IUnknown* outer) {
    if (out == nullptr || outer != nullptr)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (HRESULT failure = qvdirectx::detail::TakeFailure("DirectDrawCreate"))
        return failure;
    for (const DriverConfig& driver : Config().drivers) {
        // A null GUID picks the primary driver. A non-null GUID matches only a non-primary driver,
        // so passing the primary's own GUID ends in DDERR_INVALIDDIRECTDRAWGUID. The first match
        // decides: createFails there gives DDERR_NODIRECTDRAWHW without looking at later drivers.
        const bool match = guid == nullptr ? driver.primary : (!driver.primary && driver.guid == *guid);
        if (!match)
            continue;
        if (driver.createFails)
            return DDERR_NODIRECTDRAWHW;
        *out = new qvdirectx::DirectDrawObject(driver);
        return DD_OK;
    }
    return DDERR_INVALIDDIRECTDRAWGUID;
}
