/*
 * Tests Direct3DRendererGuts against the qvdirectx layer, whose drivers, devices, display modes
 * and failing calls are set through Config() and FailCall. Each test resets that configuration and
 * builds a Guts on a headless window in the required order: EnumerateDrivers, then ChooseDevice,
 * then BuildEnvironment. It then checks the surfaces, device, viewport and window geometry that
 * result. LiveObjectCount, sampled before each build, shows whether ReleaseEnvironment and
 * destruction give every object back, including after a set-up step has thrown a RendererError.
 * Table-driven cases cover device choice, the error each step raises, and full-screen mode
 * switching.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "direct3d/Direct3DRendererGuts.h"
#include "direct3d/Direct3DSurfaceManager.h"
#include "direct3d/Direct3DViewport.h"
#include "direct3d/DirectXError.h"
#include "platform/directx/StandIn.h"
#include "platform/window/HeadlessWindow.h"
#include "renderer/Surface.h"
#include "tests/direct3d/StandInSupport.h"
#include "tests/direct3d/TestRendererGuts.h"
#include "tests/support/LogCapture.h"

namespace {

using d3dtest::Guts;
using qvdirectx::Config;

// The options the editor's display always sets: a separate back buffer and a z-buffer.
constexpr uint32_t kDisplayOptions =
    Direct3DRendererGuts::kOptionBackBuffer | Direct3DRendererGuts::kOptionZBuffer;

// Each test starts and ends from the default qvdirectx configuration, so edits to Config() in one
// test cannot carry over into the next.
class RendererGutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qvdirectx::ResetConfig();
        Config().guardBytes = 16;
        // The baseline is taken once the configuration is in place, so leak checks compare against
        // the objects that existed before any Guts was built.
        mObjectsBefore = qvdirectx::LiveObjectCount();
    }
    void TearDown() override { qvdirectx::ResetConfig(); }

    // Enumerates and chooses on the stand-in as configured, then builds; the set-up's error when
    // one was raised.
    std::optional<RendererError> Build(Guts& guts, const std::function<void(Guts&)>& afterChoice = {}) {
        guts.EnumerateDrivers();
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value; a failed choice still lets BuildEnvironment run and report its own error.
        EXPECT_TRUE(guts.ChooseDevice());
        // The hook runs after the choice and before the build, so a case can alter the chosen
        // device's mode or the configuration that only BuildEnvironment reads.
        if (afterChoice)
            afterChoice(guts);
        try {
            guts.BuildEnvironment();
        } catch (const RendererError& error) {
            // The error is returned by value, so the caller can inspect mContext and mResult while
            // the Guts still holds its half-built environment.
            return error;
        }
        return std::nullopt;
    }

    // A window of another size with a menu, so that the frame arithmetic shows.
    qvplatform::HeadlessWindow mWindow{qvplatform::Rect{100, 50, 400, 250},
                                       qvplatform::HeadlessWindow::Frame{}, true};
    int32_t mObjectsBefore = 0;
};

TEST_F(RendererGutsTest, TheDefaultStandInGivesA640x480BackBufferWithAttachedZBufferDeviceAndViewport) {
    // No device-choice bit is set, so the automatic passes pick the device.
    Guts guts(&mWindow, kDisplayOptions);
    ASSERT_FALSE(Build(guts).has_value());

    // The hardware-like device renders windowed at the desktop's depth, so the first pass takes it.
    Direct3DDevice* device = guts.GetCurrentDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->mGuid, IID_IDirect3DHALDevice);
    // A hardware device keeps its buffers in video memory; with the RGB device bit they go to
    // system memory instead (see the software-device test below).
    EXPECT_EQ(guts.mBufferMemory, DDSCAPS_VIDEOMEMORY);

    DirectDrawSurface* back = guts.GetBackBuffer();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->mSurface, nullptr);
    const DDSURFACEDESC2& desc = back->GetDescription().mDesc;
    EXPECT_EQ(desc.dwWidth, 640u);
    EXPECT_EQ(desc.dwHeight, 480u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 16u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwGBitMask, 0x07E0u);
    // The back buffer must carry the 3D-device capability, because the device is later made to
    // render into it.
    EXPECT_NE(desc.ddsCaps.dwCaps & DDSCAPS_3DDEVICE, 0u);
    EXPECT_NE(guts.GetFrontBuffer()->mSurface, nullptr);

    ASSERT_NE(guts.GetZBuffer(), nullptr);
    DDSCAPS2 zCaps;
    zCaps.dwCaps = DDSCAPS_ZBUFFER;
    // GetAttachedSurface adds a reference by COM convention, hence the Release after the
    // comparison; without it the live-object count would not return to its baseline in other
    // tests.
    IDirectDrawSurface4* attached = nullptr;
    ASSERT_EQ(back->mSurface->GetAttachedSurface(&zCaps, &attached), DD_OK);
    EXPECT_EQ(attached, guts.GetZBuffer()->mSurface);
    attached->Release();
    const DDSURFACEDESC2& zDesc = guts.GetZBuffer()->GetDescription().mDesc;
    EXPECT_EQ(zDesc.ddpfPixelFormat.dwFlags, DDPF_ZBUFFER);
    EXPECT_EQ(zDesc.ddpfPixelFormat.dwRGBBitCount, 16u);
    EXPECT_EQ(zDesc.dwWidth, 640u);
    EXPECT_EQ(zDesc.dwHeight, 480u);

    ASSERT_NE(device->mDevice, nullptr);
    IDirectDrawSurface4* target = nullptr;
    // The device must render into the back buffer itself, not into the front buffer.
    ASSERT_EQ(device->mDevice->GetRenderTarget(&target), D3D_OK);
    EXPECT_EQ(target, back->mSurface);
    target->Release();
    IDirect3DViewport3* current = nullptr;
    ASSERT_EQ(device->mDevice->GetCurrentViewport(&current), D3D_OK);
    ASSERT_NE(guts.GetDefaultViewport(), nullptr);
    // GetDefaultViewport returns the base viewport type; the cast reaches the Direct3DViewport's
    // mViewport so it can be compared with the viewport the device holds.
    EXPECT_EQ(current, static_cast<Direct3DViewport*>(guts.GetDefaultViewport())->mViewport);
    current->Release();
    EXPECT_EQ(guts.GetDefaultViewport()->GetWidth(), 640);
    EXPECT_EQ(guts.GetDefaultViewport()->GetHeight(), 480);

    // Client 640 x 480 inside a frame of 4 left and right, 23 + a 20 menu on top and 4 below,
    // at the window's old top-left corner.
    const qvplatform::Rect window = mWindow.WindowRect();
    EXPECT_EQ(window.left, 100);
    EXPECT_EQ(window.top, 50);
    // 648 = 4 + 640 + 4: the window grew from its original width of 300 to fit a 640-wide client.
    EXPECT_EQ(window.Width(), 4 + 640 + 4);
    // 527 = 23 + 20 + 480 + 4, so the title bar and the menu both sit above the client area.
    EXPECT_EQ(window.Height(), 23 + 20 + 480 + 4);
    EXPECT_EQ(guts.ClientWidth(), 640);
    EXPECT_EQ(guts.ClientHeight(), 480);
    // x 104 = window left 100 + left frame 4; y 93 = top 50 + title 23 + menu 20.
    EXPECT_EQ(guts.ClientOrigin().x, 104);
    EXPECT_EQ(guts.ClientOrigin().y, 93);
    EXPECT_EQ(guts.GetWidth(), 640u);
    EXPECT_EQ(guts.GetHeight(), 480u);
}

TEST_F(RendererGutsTest, ReleasingTheEnvironmentGivesBackEveryObject) {
    {
        Guts guts(&mWindow, kDisplayOptions);
        ASSERT_FALSE(Build(guts).has_value());
        // Building must create objects first, or the equality after the release would prove
        // nothing.
        EXPECT_GT(qvdirectx::LiveObjectCount(), mObjectsBefore);
        guts.ReleaseEnvironment(false);
        EXPECT_EQ(guts.GetDirectDraw(), nullptr);
        EXPECT_EQ(guts.GetDirect3D(), nullptr);
        EXPECT_EQ(guts.GetBackBuffer(), nullptr);
        EXPECT_EQ(guts.GetFrontBuffer(), nullptr);
        EXPECT_EQ(guts.GetZBuffer(), nullptr);
        EXPECT_EQ(guts.GetDefaultViewport(), nullptr);
        // The device object stays current and only its interface is released; this is what lets
        // BuildEnvironment run again without a new enumeration or choice.
        EXPECT_EQ(guts.GetCurrentDevice()->mDevice, nullptr);
        EXPECT_EQ(qvdirectx::LiveObjectCount(), mObjectsBefore);

        // The same driver and device stand again after a release.
        ASSERT_NO_THROW(guts.BuildEnvironment());
        EXPECT_NE(guts.GetCurrentDevice()->mDevice, nullptr);
    }
    // Destroying the Guts also gives back what the second build made.
    EXPECT_EQ(qvdirectx::LiveObjectCount(), mObjectsBefore);
}

TEST_F(RendererGutsTest, ReleaseKeepsTheSurfaceManagersSurfacesUnlessAskedToDeleteThem) {
    Guts guts(&mWindow, kDisplayOptions);
    ASSERT_FALSE(Build(guts).has_value());
    // A 16 x 8 surface with a file name, so that FindSurface can find it under "probe" after the
    // release.
    Surface* surface = guts.GetSurfaceManager()->CreateSurface(16, 8);
    ASSERT_NE(surface, nullptr);
    surface->SetFile(FileName("probe.bmp"));
    guts.GetSurfaceManager()->AddSurface(surface);
    ASSERT_NE(surface->mDeviceSurface, nullptr);

    // false keeps the manager's surfaces along with their device surfaces.
    guts.ReleaseEnvironment(false);
    EXPECT_NE(surface->mDeviceSurface, nullptr);
    EXPECT_EQ(guts.GetSurfaceManager()->FindSurface("probe"), surface);

    ASSERT_NO_THROW(guts.BuildEnvironment());
    // true also drops each surface's device surface and its system copy.
    guts.ReleaseEnvironment(true);
    EXPECT_EQ(surface->mDeviceSurface, nullptr);
    EXPECT_EQ(surface->mSystemCopy, nullptr);
}

struct ChoiceCase {
    const char* name;
    // Runs after ResetConfig and before the Guts is made, to reshape drivers and devices.
    std::function<void()> configure;
    // Creation options for the Guts; 0 leaves the choice to the automatic passes.
    uint32_t options;
    // Null when the choice finds nothing.
    const GUID* device;
    // Index of the device's driver in the list.
    int32_t driver;
};

// Builds a device config described only in its hardware slot or only in its software slot, with
// the other slot zeroed, for the given depth flags.
qvdirectx::DeviceConfig Device(const GUID& guid, bool hardware, uint32_t depths) {
    qvdirectx::DeviceConfig device;
    device.guid = guid;
    device.name = hardware ? "hardware" : "software";
    device.hardware = hardware ? qvdirectx::MakeDeviceDesc(true, depths) : D3DDEVICEDESC{};
    device.software = hardware ? D3DDEVICEDESC{} : qvdirectx::MakeDeviceDesc(false, depths);
    // Both sizes are set after the ternaries, because a value-initialised D3DDEVICEDESC{} has a
    // zero dwSize.
    device.hardware.dwSize = D3DDEVICEDESC::kSize;
    device.software.dwSize = D3DDEVICEDESC::kSize;
    return device;
}

// A second, non-primary driver with a hardware device of its own.
void AddSecondaryAccelerator() {
    // Copying driver 0 lets the new driver share its modes, capabilities and formats; only its
    // identity and devices are then replaced.
    qvdirectx::DriverConfig second = Config().drivers[0];
    second.primary = false;
    second.guid = GUID{0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    second.description = second.name = second.identifier = "Accelerator";
    // The same GUID as kAccelerated below, which the secondary-driver case expects to be chosen.
    const GUID accelerated{0x0A0A0A0A, 1, 1, {9, 9, 9, 9, 9, 9, 9, 9}};
    second.devices = {Device(accelerated, true, DDBD_16)};
    Config().drivers.push_back(second);
}

const GUID kAccelerated{0x0A0A0A0A, 1, 1, {9, 9, 9, 9, 9, 9, 9, 9}};

TEST_F(RendererGutsTest, DeviceChoiceFollowsThePassesAndTheExplicitOptions) {
    using G = Direct3DRendererGuts;
    // A null device with driver -1 means ChooseDevice returns false and leaves neither a current
    // device nor a current driver.
    const ChoiceCase cases[] = {
        {"automatic: hardware at desktop depth", [] {}, 0, &IID_IDirect3DHALDevice, 0},
        {"rgb bit beats an available hardware device", [] {}, G::kOptionRgbDevice, &IID_IDirect3DRGBDevice,
         0},
        {"software at desktop depth beats hardware that is not",
         [] {
             // A 32-bit desktop paired with a hardware device that supports only 16-bit depth: the
             // hardware device cannot render windowed at the desktop's depth, so the software RGB
             // device wins.
             Config().drivers[0].displayMode = qvdirectx::MakeMode(640, 480, 32);
             Config().drivers[0].devices[0] = Device(IID_IDirect3DHALDevice, true, DDBD_16);
         },
         0, &IID_IDirect3DRGBDevice, 0},
        {"a driver that cannot render windowed: any hardware device", [] { Config().drivers[0].caps2 = 0; },
         0, &IID_IDirect3DHALDevice, 0},
        {"software only: the software device",
         [] { Config().drivers[0].devices = {Device(IID_IDirect3DRGBDevice, false, DDBD_16)}; }, 0,
         &IID_IDirect3DRGBDevice, 0},
        {"primary-driver bit takes the first driver's other device", AddSecondaryAccelerator,
         G::kOptionPrimaryDriver, &IID_IDirect3DHALDevice, 0},
        {"secondary-driver bit takes the second driver's device", AddSecondaryAccelerator,
         G::kOptionSecondaryDriver, &kAccelerated, 1},
        {"reference bit without a reference device finds nothing", [] {}, G::kOptionReferenceDevice, nullptr,
         -1},
        {"full screen alone names no device", [] {}, G::kOptionFullScreen, nullptr, -1},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the default configuration, so configure always sees driver 0 with
        // its default devices.
        qvdirectx::ResetConfig();
        c.configure();
        Guts guts(&mWindow, c.options);
        guts.EnumerateDrivers();
        const bool chosen = guts.ChooseDevice();
        EXPECT_EQ(chosen, c.device != nullptr);
        if (c.device == nullptr) {
            EXPECT_EQ(guts.GetCurrentDevice(), nullptr);
            EXPECT_EQ(guts.GetCurrentDriver(), nullptr);
            continue;
        }
        ASSERT_NE(guts.GetCurrentDevice(), nullptr);
        EXPECT_EQ(guts.GetCurrentDevice()->mGuid, *c.device);
        // The driver index and the driver pointer must agree with each other.
        EXPECT_EQ(guts.mCurrentDriverIndex, c.driver);
        EXPECT_EQ(guts.GetCurrentDriver(), guts.GetDrivers()[c.driver]);
    }
}

TEST_F(RendererGutsTest, ASoftwareDeviceKeepsItsBuffersInSystemMemory) {
    Guts guts(&mWindow, kDisplayOptions | Direct3DRendererGuts::kOptionRgbDevice);
    ASSERT_FALSE(Build(guts).has_value());
    // The RGB device is a software device, so both buffers are placed in system memory.
    EXPECT_EQ(guts.mBufferMemory, DDSCAPS_SYSTEMMEMORY);
    EXPECT_NE(guts.GetBackBuffer()->GetDescription().mDesc.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY, 0u);
    EXPECT_NE(guts.GetZBuffer()->GetDescription().mDesc.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY, 0u);
}

TEST_F(RendererGutsTest, EnumerationAndAutomaticChoiceRaiseTheirErrors) {
    {
        // Without the module, EnumerateDrivers itself throws, with result 0 because no call
        // returned an error code.
        Config().moduleAvailable = false;
        Guts guts(&mWindow, 0);
        try {
            guts.EnumerateDrivers();
            ADD_FAILURE() << "no error raised";
        } catch (const RendererError& error) {
            EXPECT_STREQ(error.mContext, "Can't load DDRAW.DLL!");
            EXPECT_EQ(error.mResult, 0);
        }
    }
    // A driver with no devices and a driver that fails to open are both left out, so the list is
    // empty and the automatic ChooseDevice throws instead of returning false.
    for (const bool noDevices : {true, false}) {
        SCOPED_TRACE(noDevices ? "a driver without devices" : "a driver that cannot be opened");
        qvdirectx::ResetConfig();
        if (noDevices)
            Config().drivers[0].devices.clear();
        else
            Config().drivers[0].createFails = true;
        Guts guts(&mWindow, 0);
        qvtest::LogCapture log;
        guts.EnumerateDrivers();
        EXPECT_EQ(guts.GetDrivers().Count(), 0);
        try {
            guts.ChooseDevice();
            ADD_FAILURE() << "no error raised";
        } catch (const RendererError& error) {
            EXPECT_STREQ(error.mContext, "No compatible Direct3D devices!");
            EXPECT_EQ(error.mResult, 0);
        }
        // The throw leaves no current device behind.
        EXPECT_EQ(guts.GetCurrentDevice(), nullptr);
    }
}

struct FailureCase {
    const char* name;
    // Runs after the device is chosen and before BuildEnvironment.
    std::function<void(Guts&)> breakIt;
    // Added to kDisplayOptions for this case only.
    uint32_t extraOptions;
    const char* context;
    // 0 when the step's own test failed; -1 for any failure code.
    HRESULT result;
    // A line the log must hold, or null.
    const char* logLine;
};

TEST_F(RendererGutsTest, EachSetUpStepRaisesItsOwnErrorAndLeavesNothingBehind) {
    // One 640 x 480 surface at 2 bytes per pixel is 614,400 bytes; video memory of that plus 100
    // holds the back buffer but not the z-buffer as well.
    const uint32_t backAndZ = 640 * 480 * 2;
    // Each case's context and result must match the thrown error exactly; a logLine, when given,
    // must begin the first captured log line.
    const FailureCase cases[] = {
        {"DirectDraw cannot be made",
         [](Guts&) { qvdirectx::FailCall("DirectDrawCreate", DDERR_NODIRECTDRAWHW); }, 0,
         "Could not create DirectDraw in Direct3DRendererGuts::CreateDirectDraw()", DDERR_NODIRECTDRAWHW,
         nullptr},
        {"no IDirectDraw4", [](Guts&) { Config().drivers[0].noDirectDraw4 = true; }, 0,
         "Could not QueryInterface( IID_IDirectDraw4 ) in Direct3DRendererGuts::CreateDirectDraw()",
         E_NOINTERFACE, nullptr},
        {"no IDirect3D3", [](Guts&) { Config().drivers[0].noDirect3D3 = true; }, 0,
         "QueryInterface( IID_IDirect3D3 ) in CreateDirect3D()", E_NOINTERFACE, nullptr},
        {"FindDevice fails", [](Guts&) { qvdirectx::FailCall("FindDevice", DDERR_GENERIC); }, 0,
         "FindDevice() in CreateDirect3D()", DDERR_GENERIC, nullptr},
        {"no z-buffer format", [](Guts&) { Config().drivers[0].zFormats.clear(); }, 0,
         "EnumZBufferFormats() in Direct3DRendererGuts::CreateDirect3D()", 0, nullptr},
        {"stencil asked, plain z offered", [](Guts&) {}, Direct3DRendererGuts::kOptionStencil,
         "EnumZBufferFormats() in Direct3DRendererGuts::CreateDirect3D()", 0, nullptr},
        {"primary surface refused", [](Guts&) { qvdirectx::FailCall("CreateSurface", DDERR_OUTOFMEMORY); }, 0,
         "Direct3DRendererGuts::CreateBuffers()", DDERR_OUTOFMEMORY,
         "Direct3DRendererGuts::CreateBuffers() failed during Direct3DRendererGuts::CreateBuffers() - Cannot "
         "create primary surface in file "},
        {"a back buffer wider than a surface can be",
         [](Guts& guts) {
             // Widens the chosen mode past the largest possible surface side, so creating the back
             // buffer fails with a too-big-width error.
             guts.GetCurrentDevice()->mCurrentMode->mDesc.dwWidth = qvdirectx::kMaxSurfaceSide + 1;
         },
         0, "Direct3DRendererGuts::CreateBuffers()", DDERR_TOOBIGWIDTH,
         "Direct3DRendererGuts::CreateBuffers() failed during Direct3DRendererGuts::CreateBuffers() failed "
         "during creation of back buffer in file "},
        {"no room for the z-buffer", [=](Guts&) { Config().drivers[0].videoMemory = backAndZ + 100; }, 0,
         "CreateZBuffer() : Couldn't create a Z-buffer surface", DDERR_OUTOFVIDEOMEMORY, nullptr},
        {"an 8-bit desktop",
         [](Guts&) { Config().drivers[0].displayMode = qvdirectx::MakeMode(640, 480, 8); }, 0,
         "Pixel format must have more than 16 or more bits of RGB color", 0, nullptr},
        {"the device refuses", [](Guts&) { qvdirectx::FailCall("CreateDevice", DDERR_OUTOFMEMORY); }, 0,
         "Couldn't create the Direct3D device", DDERR_OUTOFMEMORY, nullptr},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        qvdirectx::ResetConfig();
        // The baseline is taken per case, after that case's reset.
        const int32_t objectsBefore = qvdirectx::LiveObjectCount();
        {
            Guts guts(&mWindow, kDisplayOptions | c.extraOptions);
            qvtest::LogCapture log;
            const std::optional<RendererError> error = Build(guts, c.breakIt);
            ASSERT_TRUE(error.has_value());
            EXPECT_STREQ(error->mContext, c.context);
            EXPECT_EQ(error->mResult, c.result);
            if (c.logLine != nullptr) {
                ASSERT_FALSE(log.Lines().empty());
                // rfind(prefix, 0) == 0 checks that the line starts with the prefix, so only the
                // start of the line is compared.
                EXPECT_EQ(log.Lines()[0].rfind(c.logLine, 0), 0u) << log.Lines()[0];
            }
            // The half-built environment stays until the next release, which gives it all back.
            guts.ReleaseEnvironment(true);
            EXPECT_EQ(qvdirectx::LiveObjectCount(), objectsBefore);
        }
        // Destroying the already released Guts must free nothing more.
        EXPECT_EQ(qvdirectx::LiveObjectCount(), objectsBefore);
    }
}

TEST_F(RendererGutsTest, StepsWithoutWhatTheyBuildOnRaiseInsteadOfDereferencingNull) {
    // The configuration has no reference device, so ChooseDevice returns false, leaving no current
    // device and no DirectDraw.
    Guts guts(&mWindow, kDisplayOptions | Direct3DRendererGuts::kOptionReferenceDevice);
    guts.EnumerateDrivers();
    ASSERT_FALSE(guts.ChooseDevice());
    GUID device = IID_IDirect3DHALDevice;
    struct Step {
        const char* context;
        std::function<void()> run;
    };
    // The steps are called directly and out of order, and each must throw its own context rather
    // than use a null object. Order matters here: the fifth step makes DirectDraw, so the sixth
    // fails in a different place than the fourth did.
    const Step steps[] = {
        {"QueryInterface( IID_IDirect3D3 ) in CreateDirect3D()", [&] { guts.CreateDirect3D(&device); }},
        {"Direct3DRendererGuts::CreateBuffers()", [&] { guts.CreateBuffers(nullptr); }},
        {"CreateZBuffer() : Couldn't create a Z-buffer surface", [&] { guts.CreateZBuffer(); }},
        {"Pixel format must have more than 16 or more bits of RGB color",
         [&] { guts.CreateDevice(&device); }},
        // With DirectDraw but no current device.
        {"FindDevice() in CreateDirect3D()",
         [&] {
             guts.CreateDirectDraw(nullptr);
             guts.CreateDirect3D(&device);
         }},
        {"Couldn't create the Direct3D device", [&] { guts.CreateDevice(&device); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.context);
        try {
            step.run();
            ADD_FAILURE() << "no error raised";
        } catch (const RendererError& error) {
            EXPECT_STREQ(error.mContext, step.context);
        }
    }
}

TEST_F(RendererGutsTest, FullScreenReportsTheModeItCouldNotSet) {
    // The primary-driver bit makes the choice succeed; FailCall then makes SetDisplayMode fail
    // inside CreateBuffers.
    Guts guts(&mWindow, kDisplayOptions | Direct3DRendererGuts::kOptionFullScreen |
                            Direct3DRendererGuts::kOptionPrimaryDriver);
    qvtest::LogCapture log;
    const std::optional<RendererError> error =
        Build(guts, [](Guts&) { qvdirectx::FailCall("SetDisplayMode", DDERR_INVALIDMODE); });
    ASSERT_TRUE(error.has_value());
    EXPECT_STREQ(error->mContext, "Direct3DRendererGuts::CreateBuffers()");
    EXPECT_EQ(error->mResult, DDERR_INVALIDMODE);
    ASSERT_GE(log.Lines().size(), 2u);
    // The attempted mode is the device's 640 x 480 x 16, and it is logged before the call.
    EXPECT_EQ(log.Lines()[0], "Attempting to set display mode : 640x480x16");
    EXPECT_EQ(log.Lines()[1].rfind(
                  "Direct3DRendererGuts::CreateBuffers() failed during Cannot set the display mode "
                  "in file ",
                  0),
              0u);
}

TEST_F(RendererGutsTest, FullScreenSwitchesTheModeAndRendersIntoTheFlippingChain) {
    // One pass for each flipping-chain length; the second pass adds the two-back-buffer option.
    for (const uint32_t backBuffers : {1u, 2u}) {
        SCOPED_TRACE(backBuffers);
        qvdirectx::ResetConfig();
        // A 1024 x 768 x 32 desktop, so the switch to 640 x 480 x 16 shows in GetDisplayMode.
        Config().drivers[0].displayMode = qvdirectx::MakeMode(1024, 768, 32);
        const int32_t objectsBefore = qvdirectx::LiveObjectCount();
        {
            Guts guts(&mWindow, kDisplayOptions | Direct3DRendererGuts::kOptionFullScreen |
                                    Direct3DRendererGuts::kOptionPrimaryDriver |
                                    (backBuffers == 2 ? Direct3DRendererGuts::kOptionTwoBackBuffers : 0));
            ASSERT_FALSE(Build(guts).has_value());
            EXPECT_EQ(guts.mFullScreen, 1);
            // The device's 640 x 480 x 16 mode replaced the 1024 x 768 x 32 desktop.
            DDSURFACEDESC2 mode;
            // DirectDraw requires dwSize to be filled before GetDisplayMode writes the
            // description.
            mode.dwSize = DDSURFACEDESC2::kSize;
            ASSERT_EQ(guts.GetDirectDraw()->GetDisplayMode(&mode), DD_OK);
            EXPECT_EQ(mode.dwWidth, 640u);
            EXPECT_EQ(mode.ddpfPixelFormat.dwRGBBitCount, 16u);
            const DDSURFACEDESC2& back = guts.GetBackBuffer()->GetDescription().mDesc;
            EXPECT_EQ(back.dwWidth, 640u);
            EXPECT_EQ(back.dwHeight, 480u);
            EXPECT_NE(back.ddsCaps.dwCaps & DDSCAPS_BACKBUFFER, 0u);
            EXPECT_EQ(guts.GetFrontBuffer()->GetDescription().mDesc.dwWidth, 640u);
            // The window is left as it was: the display is the window.
            EXPECT_EQ(mWindow.WindowRect().Width(), 300);
            DDSCAPS2 caps;
            caps.dwCaps = DDSCAPS_BACKBUFFER;
            IDirectDrawSurface4* second = nullptr;
            const HRESULT found = guts.GetBackBuffer()->mSurface->GetAttachedSurface(&caps, &second);
            // A second attached back buffer exists only in the two-buffer chain.
            EXPECT_EQ(found == DD_OK, backBuffers == 2);
            if (second != nullptr)
                second->Release();
            EXPECT_NE(guts.GetCurrentDevice()->mDevice, nullptr);
        }
        // The whole flipping chain, the mode switch included, is given back when the Guts is
        // destroyed.
        EXPECT_EQ(qvdirectx::LiveObjectCount(), objectsBefore);
    }
}

TEST_F(RendererGutsTest, TheRememberedSelectionComesBack) {
    AddSecondaryAccelerator();
    Guts guts(&mWindow, 0);
    guts.EnumerateDrivers();
    ASSERT_TRUE(guts.ChooseDevice());
    Direct3DDevice* device = guts.GetCurrentDevice();
    // The last mode differs from mModes[0], so a restored mode can be told apart from the reset to
    // mModes[0] below.
    DisplayMode* mode = device->mModes[device->mModes.Count() - 1];
    device->mCurrentMode = mode;
    device->mCurrentModeIndex = device->mModes.Count() - 1;
    // Records the driver index, the device, and that device's mode and mode index.
    guts.RememberSelection();

    guts.SelectDriver(1);
    guts.SelectDevice(0);
    EXPECT_EQ(guts.GetCurrentDevice()->mGuid, kAccelerated);
    // Changes the remembered device's mode, which RestoreSelection must undo.
    device->mCurrentMode = device->mModes[0];
    // Out-of-range selections change nothing.
    guts.SelectDriver(7);
    guts.SelectDevice(-1);
    EXPECT_EQ(guts.GetCurrentDevice()->mGuid, kAccelerated);

    // The saved pointers are still valid, since no enumeration happened in between.
    guts.RestoreSelection();
    EXPECT_EQ(guts.GetCurrentDevice(), device);
    EXPECT_EQ(guts.mCurrentDriverIndex, 0);
    EXPECT_EQ(device->mCurrentMode, mode);
    EXPECT_EQ(device->mCurrentModeIndex, device->mModes.Count() - 1);
}

} // namespace
