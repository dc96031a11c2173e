#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "direct3d/Direct3DEnumeration.h"
#include "platform/directx/StandIn.h"
#include "tests/direct3d/StandInSupport.h"
#include "tests/support/LogCapture.h"

namespace {

// Collects the names of a device's listed modes in order, so a whole mode list can be compared in
// one expectation.
std::vector<std::string> ModeNames(const Direct3DDevice& device) {
    std::vector<std::string> names;
    for (const DisplayMode* mode : device.mModes)
        names.emplace_back(mode->mName);
    return names;
}

class Enumeration : public ::testing::Test {
protected:
    void SetUp() override { qvdirectx::ResetConfig(); }
    void TearDown() override {
        qvdirectx::ResetConfig();
        EXPECT_EQ(qvdirectx::LiveObjectCount(), mLiveAtStart);
    }
    // The first configured driver; the default machine has one after ResetConfig.
    qvdirectx::DriverConfig& Primary() { return qvdirectx::Config().drivers[0]; }
    int32_t mLiveAtStart = qvdirectx::LiveObjectCount();
};

TEST_F(Enumeration, DefaultMachineHasOneDriverWithAHardwareAndTheRgbDevice) {
    Direct3DDriverList list;
    ASSERT_TRUE(list.Enumerate());
    ASSERT_EQ(list.mDrivers.Count(), 1);
    Direct3DDriver* driver = list.mDrivers[0];
    EXPECT_EQ(list.mCurrentDriver, driver);
    // The primary driver keeps no GUID pointer.
    EXPECT_EQ(driver->mGuidPointer, nullptr);
    // The device identifier's description names the driver.
    EXPECT_STREQ(driver->mDescription, "Software Display Adapter");
    EXPECT_STREQ(driver->mName, "Software Display Adapter");
    EXPECT_EQ(driver->mHardwareCaps.dwSize, 380u);
    ASSERT_EQ(driver->mDevices.Count(), 2);
    Direct3DDevice* hal = driver->mDevices[0];
    Direct3DDevice* rgb = driver->mDevices[1];
    EXPECT_TRUE(hal->mHardware);
    EXPECT_FALSE(rgb->mHardware);
    // The software device is recognised by its interface id.
    EXPECT_TRUE(*rgb->mGuidPointer == IID_IDirect3DRGBDevice);
    EXPECT_STREQ(rgb->mName.Text(), "RGB Emulation");
    // With both devices present, the hardware one is current.
    EXPECT_EQ(driver->GetCurrentDevice(), hal);
    EXPECT_EQ(driver->mCurrentDeviceIndex, 0);
    // 8-bit modes are never listed; the hardware device cannot render at 24 bits anyway.
    EXPECT_EQ(ModeNames(*hal),
              (std::vector<std::string>{"640 x 480 x 16", "800 x 600 x 16", "1024 x 768 x 16",
                                        "640 x 480 x 32", "800 x 600 x 32"}));
    // Both devices start on the same 640 by 480 by 16 mode.
    for (Direct3DDevice* device : {hal, rgb}) {
        ASSERT_NE(device->GetCurrentMode(), nullptr);
        EXPECT_STREQ(device->GetCurrentMode()->mName, "640 x 480 x 16");
        EXPECT_EQ(device->GetCurrentMode()->mDesc.dwWidth, 640u);
    }
}

TEST_F(Enumeration, CurrentModeIs640By480By16WhereverItComesElseTheFirst) {
    struct Case {
        const char* name;
        std::vector<DDSURFACEDESC2> modes;
        const char* current;
        int32_t index;
    };
    // In the third case the 8-bit mode is not listed, so 1024x768x32 takes index 0 and 640x480x16
    // index 1. In the second case there is no 640x480x16, so the first listed mode, index 0, is
    // current.
    const Case cases[] = {
        {"800x600 first",
         {qvdirectx::MakeMode(800, 600, 16), qvdirectx::MakeMode(640, 480, 16)},
         "640 x 480 x 16",
         1},
        {"no 640x480x16",
         {qvdirectx::MakeMode(800, 600, 16), qvdirectx::MakeMode(640, 480, 32)},
         "800 x 600 x 16",
         0},
        {"8-bit first",
         {qvdirectx::MakeMode(640, 480, 8), qvdirectx::MakeMode(1024, 768, 32),
          qvdirectx::MakeMode(640, 480, 16)},
         "640 x 480 x 16",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes the primary driver, and the fixture resets only around the whole test.
        qvdirectx::ResetConfig();
        Primary().modes = c.modes;
        Direct3DDriverList list;
        ASSERT_TRUE(list.Enumerate());
        ASSERT_EQ(list.mDrivers.Count(), 1);
        Direct3DDevice* device = list.mDrivers[0]->GetCurrentDevice();
        ASSERT_NE(device, nullptr);
        EXPECT_STREQ(device->GetCurrentMode()->mName, c.current);
        EXPECT_EQ(device->mCurrentModeIndex, c.index);
    }
}

TEST_F(Enumeration, ADriverWithOnly8BitModesLosesEveryDeviceAndIsDropped) {
    Primary().modes = {qvdirectx::MakeMode(640, 480, 8), qvdirectx::MakeMode(800, 600, 8)};
    Direct3DDriverList list;
    ASSERT_TRUE(list.Enumerate());
    // With no mode left each device is dropped, a driver with no devices is not listed, and so no
    // driver is current.
    EXPECT_EQ(list.mDrivers.Count(), 0);
    EXPECT_EQ(list.mCurrentDriver, nullptr);
}

TEST_F(Enumeration, ASecondaryDriverListsOnlyItsHardwareDevices) {
    // A copy of the primary, marked secondary with its own GUID, keeps only the hardware device of
    // its two, while the first driver stays current.
    qvdirectx::DriverConfig secondary = Primary();
    secondary.primary = false;
    secondary.guid = GUID{0x1234, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    secondary.identifier = "Second Adapter";
    qvdirectx::Config().drivers.push_back(secondary);
    Direct3DDriverList list;
    ASSERT_TRUE(list.Enumerate());
    ASSERT_EQ(list.mDrivers.Count(), 2);
    EXPECT_EQ(list.mCurrentDriver, list.mDrivers[0]);
    Direct3DDriver* second = list.mDrivers[1];
    ASSERT_NE(second->mGuidPointer, nullptr);
    EXPECT_TRUE(*second->mGuidPointer == secondary.guid);
    ASSERT_EQ(second->mDevices.Count(), 1);
    EXPECT_TRUE(second->mDevices[0]->mHardware);
}

TEST_F(Enumeration, WithoutAHardwareDeviceTheRgbDeviceIsCurrentAndTheNullDeviceIsSkipped) {
    qvdirectx::DeviceConfig nullDevice = Primary().devices[1];
    nullDevice.guid = IID_IDirect3DNullDevice;
    nullDevice.name = "Null";
    // Both elements are copied from the old list before it is replaced, giving the null device
    // followed by the RGB device.
    Primary().devices = {nullDevice, Primary().devices[1]};
    Direct3DDriverList list;
    ASSERT_TRUE(list.Enumerate());
    Direct3DDriver* driver = list.mDrivers[0];
    ASSERT_EQ(driver->mDevices.Count(), 1);
    EXPECT_EQ(driver->GetCurrentDevice(), driver->mDevices[0]);
    EXPECT_STREQ(driver->GetCurrentDevice()->mName.Text(), "RGB Emulation");
}

TEST_F(Enumeration, ALaterHardwareDeviceReplacesTheCurrentOne) {
    qvdirectx::DeviceConfig second = Primary().devices[0];
    second.guid = GUID{0x99, 0, 0, {}};
    second.name = "Second HAL";
    // The list becomes hardware, RGB, second hardware; current index 2 shows that a later hardware
    // device takes over from an earlier one.
    Primary().devices.push_back(second);
    Direct3DDriverList list;
    ASSERT_TRUE(list.Enumerate());
    EXPECT_STREQ(list.mDrivers[0]->GetCurrentDevice()->mName.Text(), "Second HAL");
    EXPECT_EQ(list.mDrivers[0]->mCurrentDeviceIndex, 2);
}

TEST_F(Enumeration, DriversThatCannotBeOpenedAreLoggedAndSkipped) {
    struct Case {
        const char* name;
        void (*breakIt)(qvdirectx::DriverConfig&);
        const char* line;
    };
    const Case cases[] = {
        {"create", [](qvdirectx::DriverConfig& d) { d.createFails = true; },
         "Cannot create DirectDraw during enumeration!\n"},
        {"interface 4", [](qvdirectx::DriverConfig& d) { d.noDirectDraw4 = true; },
         "Cannot query IDirectDraw4 during enumeration!\n"},
        {"Direct3D", [](qvdirectx::DriverConfig& d) { d.noDirect3D3 = true; },
         "Cannot query IDirect3D3 during enumeration!\n"},
    };
    // Each case puts a broken secondary driver ahead of the primary. Enumeration still succeeds,
    // logs exactly the one line for the step that failed, and lists only the primary, whose GUID
    // pointer is null.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvdirectx::ResetConfig();
        qvdirectx::DriverConfig broken = Primary();
        broken.primary = false;
        broken.guid = GUID{7, 7, 7, {}};
        c.breakIt(broken);
        qvdirectx::Config().drivers.insert(qvdirectx::Config().drivers.begin(), broken);
        // The capture starts after the configuration is set, so only lines written by Enumerate
        // are seen.
        qvtest::LogCapture log;
        Direct3DDriverList list;
        ASSERT_TRUE(list.Enumerate());
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
        ASSERT_EQ(list.mDrivers.Count(), 1);
        EXPECT_EQ(list.mDrivers[0]->mGuidPointer, nullptr);
    }
}

TEST_F(Enumeration, TheShortFormServesWhenTheExtendedOneIsMissing) {
    // With the extended enumeration off and the identifier call failing, the description and name
    // come from the enumeration callback, and 300 characters test the cut.
    qvdirectx::Config().enumerateExAvailable = false;
    Primary().identifierFails = true;
    Primary().description = std::string(300, 'd');
    Direct3DDriverList list;
    ASSERT_TRUE(list.Enumerate());
    ASSERT_EQ(list.mDrivers.Count(), 1);
    EXPECT_EQ(list.mDrivers[0]->mMonitor, nullptr);
    // Without an identifier the enumeration's texts are kept, cut to 255 characters.
    EXPECT_EQ(std::string(list.mDrivers[0]->mDescription), std::string(255, 'd'));
    EXPECT_STREQ(list.mDrivers[0]->mName, "display");

    // Without the module at all, Enumerate reports failure.
    qvdirectx::Config().moduleAvailable = false;
    Direct3DDriverList none;
    EXPECT_FALSE(none.Enumerate());
}

// Runs the z-buffer enumeration of the default device over the formats and gives the choice.
DDPIXELFORMAT ChooseZ(const std::vector<DDPIXELFORMAT>& formats, uint32_t flags) {
    // Works on the default driver, so this relies on the fixture's ResetConfig.
    qvdirectx::Config().drivers[0].zFormats = formats;
    d3dtest::StandInDraw draw(false);
    void* raw = nullptr;
    EXPECT_EQ(draw.Get()->QueryInterface(IID_IDirect3D3, &raw), DD_OK);
    auto* d3d = static_cast<IDirect3D3*>(raw);
    DDPIXELFORMAT request;
    request.dwFlags = flags;
    // The request carries the wanted flags in and the chosen format out through the callback's
    // context pointer.
    EXPECT_EQ(d3d->EnumZBufferFormats(IID_IDirect3DHALDevice, EnumZBufferFormatCallback, &request), D3D_OK);
    // Released here so the fixture's live object count balances.
    d3d->Release();
    return request;
}

TEST_F(Enumeration, ZBufferChoiceIsTheFirst16BitMatchElseTheLast) {
    // Offered 24, 16, 32 the first 16-bit format wins; offered 32, 24 with no 16-bit one, the last
    // match, 24, is kept.
    EXPECT_EQ(ChooseZ({qvdirectx::FormatZ(24), qvdirectx::FormatZ(16), qvdirectx::FormatZ(32)}, DDPF_ZBUFFER)
                  .dwRGBBitCount,
              16u);
    EXPECT_EQ(ChooseZ({qvdirectx::FormatZ(32), qvdirectx::FormatZ(24)}, DDPF_ZBUFFER).dwRGBBitCount, 24u);
    DDPIXELFORMAT stencil = qvdirectx::FormatZ(32);
    stencil.dwFlags |= DDPF_STENCILBUFFER;
    const DDPIXELFORMAT chosen =
        ChooseZ({qvdirectx::FormatZ(16), stencil, qvdirectx::FormatZ(24)}, DDPF_ZBUFFER | DDPF_STENCILBUFFER);
    EXPECT_EQ(chosen.dwRGBBitCount, 32u);
    EXPECT_EQ(chosen.dwSize, 32u);
    // Nothing matches: the request is left as it was.
    EXPECT_EQ(ChooseZ({stencil}, DDPF_ZBUFFER).dwRGBBitCount, 0u);
}

TEST_F(Enumeration, OnlyTheFiveTextureLayoutsAreAccepted) {
    DDPIXELFORMAT luminance = qvdirectx::Format565();
    luminance.dwFlags |= DDPF_LUMINANCE;
    DDPIXELFORMAT bump = qvdirectx::Format565();
    bump.dwFlags |= DDPF_BUMPDUDV;
    const DDPIXELFORMAT offered[] = {qvdirectx::Format332(),
                                     qvdirectx::Format565(),
                                     qvdirectx::FormatPalette8(),
                                     qvdirectx::Format4444(),
                                     qvdirectx::Format1555(),
                                     qvdirectx::Format555(),
                                     luminance,
                                     qvdirectx::Format8888(),
                                     bump,
                                     qvdirectx::Format888()};
    GrowArray<SurfaceDescription> formats(0);
    for (DDPIXELFORMAT format : offered)
        EXPECT_EQ(EnumTextureFormatCallback(&format, &formats), D3DENUMRET_OK);
    // Of the ten offered, five are kept in the order offered, each a 124-byte surface description.
    // Only one 0xF800 red mask appears, so the 565 copies carrying the luminance or bump flag are
    // not among them.
    ASSERT_EQ(formats.Count(), 5);
    const uint32_t expectedRedMasks[] = {0xF800, 0x0F00, 0x7C00, 0x7C00, 0xFF0000};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(formats[i].mDesc.ddpfPixelFormat.dwRBitMask, expectedRedMasks[i]);
        EXPECT_EQ(formats[i].mDesc.dwSize, 124u);
    }
    // A null format cancels the enumeration.
    EXPECT_EQ(EnumTextureFormatCallback(nullptr, &formats), D3DENUMRET_CANCEL);
}

// The hooks capture nothing, so the count of restores lives in a global.
int gRestores = 0;

TEST_F(Enumeration, BeginSceneRestoresTheSurfacesOnceWhenTheyWereLost) {
    d3dtest::StandInDraw draw;
    auto target = draw.Make(64, 64, qvdirectx::Format565(), DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY);
    void* raw = nullptr;
    ASSERT_EQ(draw.Get()->QueryInterface(IID_IDirect3D3, &raw), DD_OK);
    auto* d3d = static_cast<IDirect3D3*>(raw);
    Direct3DDevice device;
    // Until CreateDevice fills mDevice, both calls return false.
    EXPECT_FALSE(device.BeginScene());
    EXPECT_FALSE(device.EndScene());
    ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target->mSurface, &device.mDevice, nullptr), D3D_OK);
    d3d->Release();
    EXPECT_TRUE(device.BeginScene());
    EXPECT_TRUE(device.EndScene());

    gRestores = 0;
    // This hook also clears the injected failures, so the one retry after a lost surface succeeds
    // and the count is 1.
    Direct3DDriverList::sRestoreSurfaces = [] {
        ++gRestores;
        qvdirectx::ClearFailures();
    };
    qvdirectx::FailCall("BeginScene", DDERR_SURFACELOST);
    EXPECT_TRUE(device.BeginScene());
    EXPECT_EQ(gRestores, 1);
    // A failure other than a lost surface brings no restore.
    qvdirectx::FailCall("BeginScene", DDERR_GENERIC);
    EXPECT_FALSE(device.BeginScene());
    EXPECT_EQ(gRestores, 1);
    // This hook leaves the failures in place, so the surface is still lost after one restore and
    // BeginScene returns false having restored once.
    Direct3DDriverList::sRestoreSurfaces = [] { ++gRestores; };
    qvdirectx::FailCall("BeginScene", DDERR_SURFACELOST, 2);
    EXPECT_FALSE(device.BeginScene());
    EXPECT_EQ(gRestores, 2);
    // With no hook, EndScene just reports the failure.
    Direct3DDriverList::sRestoreSurfaces = nullptr;
    qvdirectx::FailCall("EndScene", DDERR_GENERIC);
    EXPECT_FALSE(device.EndScene());
    device.Release();
    // Release leaves the device pointer null.
    EXPECT_EQ(device.mDevice, nullptr);
}

} // namespace
