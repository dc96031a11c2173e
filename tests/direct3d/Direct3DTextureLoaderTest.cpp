#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "direct3d/Direct3DTexture.h"
#include "direct3d/Direct3DTextureLoader.h"
#include "direct3d/Direct3DTextureManager.h"
#include "platform/directx/StandIn.h"
#include "platform/window/HeadlessWindow.h"
#include "renderer/Surface.h"
#include "tests/direct3d/StandInSupport.h"
#include "tests/direct3d/TestRendererGuts.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

using d3dtest::Guts;
using d3dtest::Pixels16;
using d3dtest::WritePicture;
using qvdirectx::Config;

// The back buffer and the z-buffer of the default 640 x 480 x 16 environment, both in video
// memory on the hardware-like device.
constexpr uint32_t kBufferBytes = 2 * 640 * 480 * 2;
// kBufferBytes above works out to 1,228,800 bytes: two 640 x 480 buffers at 2 bytes a pixel.
constexpr uint32_t kKiB = 1024;

// Full red in 5-6-5. The cases below expect it as 0x7C00 in 5-5-5, 0xFC00 in 1-5-5-5 and 0xFF00 in
// 4-4-4-4.
uint16_t Red(uint32_t, uint32_t) {
    return 0xF800;
}

// The stand-in as configured, an environment on it, the texture manager with its loader, and
// pictures with their materials in a data directory.
class TextureLoaderTest : public ::testing::Test {
protected:
    // Each test starts from the default configuration with 16 guard bytes. TearDown resets the
    // configuration again, so no setting leaks into the next test.
    void SetUp() override {
        qvdirectx::ResetConfig();
        Config().guardBytes = 16;
    }
    void TearDown() override { qvdirectx::ResetConfig(); }

    // Call only after the configuration is set, because the drivers are enumerated and the
    // environment is built from it here.
    void Start(uint32_t options = d3dtest::kDisplayOptions) {
        mGuts = std::make_unique<Guts>(&mWindow, options);
        mGuts->EnumerateDrivers();
        ASSERT_TRUE(mGuts->ChooseDevice());
        ASSERT_NO_THROW(mGuts->BuildEnvironment());
        // mLoader points into what mGuts installed, so it is fetched again after every Start and
        // not used once mGuts is reset.
        mLoader = mGuts->InstallTextureManager().GetLoader();
        ASSERT_NE(mLoader, nullptr);
        // Only the materials are written here; each picture is written when a test asks for it. A
        // name without a material, such as plain.bmp, loads with no alpha.
        qvtest::WriteFileBytes(mDir / "test.cxp", "MATERIAL keyed.bmp\n"
                                                  "    ColorKey 255 0 255\n"
                                                  "END\n"
                                                  "MATERIAL blended.bmp\n"
                                                  "    AlphaBlend\n"
                                                  "END\n"
                                                  "MATERIAL screen.bmp\n"
                                                  "    AlphaBlend\n"
                                                  "    SoftwareAlpha\n"
                                                  "END\n"
                                                  "MATERIAL mipped.bmp\n"
                                                  "    mipmap 1 2\n"
                                                  "    mipped_1.bmp\n"
                                                  "    mipped_2.bmp\n"
                                                  "END\n");
        mGuts->AddSearchPath(String(mDir.Path().string().c_str()));
        ASSERT_TRUE(mGuts->GetSurfaceManager()->ParseMaterialFile("test.cxp"));
    }

    // Writes the file before GetSurface so that it can be read. Width and height set the texture
    // size, at 2 bytes a texel in the 16-bit formats used here.
    Surface* Picture(const std::string& name, uint32_t width, uint32_t height,
                     uint16_t (*pixel)(uint32_t, uint32_t) = Red) {
        WritePicture(mDir, name, width, height, pixel);
        return mGuts->GetSurfaceManager()->GetSurface(String(name.c_str()), 0);
    }

    static const DDPIXELFORMAT& SystemFormat(const Surface* surface) {
        return static_cast<DirectDrawSurface*>(surface->mSystemCopy)->GetDescription().mDesc.ddpfPixelFormat;
    }
    // pool picks the texture slot, 0 or 1, and matches the pool passed to MakeResident.
    static Direct3DTexture* Texture(const Surface* surface, uint32_t pool = 0) {
        return static_cast<Direct3DTexture*>(static_cast<DirectDrawSurface*>(surface->mTexture[pool]));
    }

    qvtest::TempDir mDir;
    qvplatform::HeadlessWindow mWindow;
    std::unique_ptr<Guts> mGuts;
    Direct3DTextureLoader* mLoader = nullptr;
};

TEST_F(TextureLoaderTest, EachPoolGetsAnEqualShareOfTheTextureMemory) {
    struct Case {
        const char* what;
        uint32_t devCaps;
        uint32_t pools;
    };
    const Case cases[] = {
        {"one texture memory", 0, 1},
        {"separate texture memories", D3DDEVCAPS_SEPARATETEXTUREMEMORIES, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvdirectx::ResetConfig();
        // ResetConfig undoes the previous case's settings, including the guard bytes from SetUp,
        // before this case sets its own.
        Config().drivers[0].videoMemory = 3 * kBufferBytes;
        Config().drivers[0].devices[0].hardware.dwDevCaps = c.devCaps;
        Start();
        EXPECT_EQ(mLoader->mPoolCount, c.pools);
        for (uint32_t p = 0; p < c.pools; ++p) {
            // With one pool, the total is 3 x kBufferBytes and the free memory is 2 x
            // kBufferBytes, since the back buffer and z-buffer take one kBufferBytes. With two
            // pools, each pool gets half of both figures.
            EXPECT_EQ(mLoader->mTotalMemory[p], 3 * kBufferBytes / c.pools);
            EXPECT_EQ(mLoader->mFreeMemory[p], 2 * kBufferBytes / c.pools);
        }
        if (c.pools == 1) {
            EXPECT_EQ(mLoader->mTotalMemory[1], 0u);
            EXPECT_EQ(mLoader->mFreeMemory[1], 0u);
        }
        // Resetting mGuts tears down this case's environment before the next case builds its own.
        mGuts.reset();
    }
}

TEST_F(TextureLoaderTest, TheSystemTextureTakesTheDevicesFormatForItsMaterial) {
    struct Case {
        const char* what;
        const char* picture;
        uint32_t options;
        uint32_t redMask;
        uint32_t alphaMask;
        // The red picture in that format.
        uint16_t texel;
    };
    // kOptionRgbDevice picks the software RGB device, whose keyed textures get no alpha bit.
    const uint32_t software = d3dtest::kDisplayOptions | Direct3DRendererGuts::kOptionRgbDevice;
    // Red 0xF800 becomes 0x7C00 in 5-5-5, 0xFC00 in 1-5-5-5 with the top bit set as alpha, and
    // 0xFF00 in 4-4-4-4 with alpha 15.
    const Case cases[] = {
        {"plain: the later of 5-6-5 and 5-5-5", "plain.bmp", d3dtest::kDisplayOptions, 0x7C00, 0, 0x7C00},
        {"keyed on hardware: 1-5-5-5", "keyed.bmp", d3dtest::kDisplayOptions, 0x7C00, 0x8000, 0xFC00},
        {"blended, four alpha bits: 4-4-4-4", "blended.bmp", d3dtest::kDisplayOptions, 0x0F00, 0xF000,
         0xFF00},
        {"keyed on a software device: no alpha", "keyed.bmp", software, 0x7C00, 0, 0x7C00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvdirectx::ResetConfig();
        Start(c.options);
        Surface* surface = Picture(c.picture, 16, 16);
        ASSERT_NE(surface, nullptr);
        // Only the system copy is made here; MakeResident is never called in this test.
        ASSERT_TRUE(mLoader->CreateSystemCopy(surface));
        EXPECT_EQ(SystemFormat(surface).dwRBitMask, c.redMask);
        EXPECT_EQ(SystemFormat(surface).dwRGBAlphaBitMask, c.alphaMask);
        auto* system = static_cast<Direct3DTexture*>(static_cast<DirectDrawSurface*>(surface->mSystemCopy));
        EXPECT_NE(system->mTexture, nullptr);
        EXPECT_EQ(Pixels16(system->mSurface), std::vector<uint16_t>(16 * 16, c.texel));
        mGuts.reset();
    }
}

TEST_F(TextureLoaderTest, ADeviceWithoutAMatchingFormatMakesNoTexture) {
    // Neither offered format is 16-bit, so the loader finds no match.
    Config().drivers[0].textureFormats = {qvdirectx::Format332(), qvdirectx::FormatPalette8()};
    Start();
    Surface* surface = Picture("plain.bmp", 16, 16);
    ASSERT_NE(surface, nullptr);
    // The failure leaves no system copy behind, and MakeResident then fails the same way without
    // filling the pool's slot.
    EXPECT_FALSE(mLoader->CreateSystemCopy(surface));
    EXPECT_EQ(surface->mSystemCopy, nullptr);
    EXPECT_FALSE(mLoader->MakeResident(0, surface, 0));
    EXPECT_EQ(surface->mTexture[0], nullptr);
}

TEST_F(TextureLoaderTest, PastTheBudgetTheLeastRecentlyUsedTextureOfTheSizeIsTakenOver) {
    // Eight 128 x 128 textures of 32 KiB fill 256 KiB exactly.
    Config().drivers[0].videoMemory = kBufferBytes + 256 * kKiB;
    // Free memory is the budget less kBufferBytes for the two screen buffers, which leaves exactly
    // 256 KiB.
    Start();
    ASSERT_EQ(mLoader->mFreeMemory[0], 256 * kKiB);
    std::vector<Surface*> surfaces;
    // Nine pictures for eight slots, so the ninth forces a takeover.
    for (int i = 0; i < 9; ++i) {
        surfaces.push_back(Picture("t" + std::to_string(i) + ".bmp", 128, 128));
        ASSERT_NE(surfaces.back(), nullptr);
    }
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(mLoader->MakeResident(0, surfaces[i], 0));
    // Each texture is 128 x 128 x 2 bytes = 32 KiB, and 8 x 32 KiB = 256 KiB leaves nothing free.
    EXPECT_EQ(mLoader->mFreeMemory[0], 0u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(surfaces[i]->mTextureBytes, 32 * kKiB);

    // Use the first again, so that the second is now the least recently used.
    ASSERT_TRUE(mLoader->MakeResident(0, surfaces[0], 0));
    // surfaces[1] is now the least recently used texture of this size, so surfaces[8] takes its
    // texture over. Free memory stays zero because no texture is added.
    ASSERT_TRUE(mLoader->MakeResident(0, surfaces[8], 0));
    // The loser keeps its Surface but loses its pool-0 texture.
    EXPECT_EQ(surfaces[1]->mTexture[0], nullptr);
    for (int i : {0, 2, 3, 4, 5, 6, 7, 8})
        EXPECT_NE(surfaces[i]->mTexture[0], nullptr) << i;
    EXPECT_EQ(mLoader->mFreeMemory[0], 0u);
    // The taken-over texture now holds the newcomer's texels.
    EXPECT_EQ(Pixels16(Texture(surfaces[8])->mSurface),
              Pixels16(static_cast<DirectDrawSurface*>(surfaces[8]->mSystemCopy)->mSurface));
}

namespace {

// A texel's channels through the masks of its format, each as a fraction of its full value; a
// format without alpha reads opaque.
struct Channels {
    // Each channel is a fraction from 0.0 to 1.0 of its mask's full value.
    double r, g, b, a;
};
double Channel(uint32_t texel, uint32_t mask) {
    if (mask == 0)
        return 1.0;
    // ~mask + 1 is the two's complement of mask, so the AND keeps only the lowest set bit; for
    // 0x7C00 that bit is 0x0400.
    uint32_t low = mask & (~mask + 1);
    // Dividing by the low bit shifts the field down, and mask / low is the field's largest value.
    // For example, 0x7C00 through mask 0x7C00 gives 31 / 31 = 1.0, and 0x4000 gives 16 / 31.
    return static_cast<double>((texel & mask) / low) / static_cast<double>(mask / low);
}
Channels Decode(uint16_t texel, const DDPIXELFORMAT& format) {
    return {Channel(texel, format.dwRBitMask), Channel(texel, format.dwGBitMask),
            Channel(texel, format.dwBBitMask), Channel(texel, format.dwRGBAlphaBitMask)};
}

// Full green in 5-6-5, the colour of the blended pictures in the next test.
uint16_t Green(uint32_t, uint32_t) {
    return 0x07E0;
}

} // namespace

// With the budget full of same-size textures of two pixel formats (plain 5-5-5 and blended
// 4-4-4-4), a newcomer takes over the least recently used texture of its own format, or, with
// none of its format resident, evicts the least recently used one and makes its own: its texture
// is always in its own format and shows its own picture, and the others keep theirs.
TEST_F(TextureLoaderTest, ATakenOverTextureIsAlwaysOneOfTheNewcomersFormat) {
    struct Case {
        const char* what;
        // Made resident in this order, oldest first: 'p' plain, 'b' blended.
        const char* resident;
        char newcomer;
        // The resident whose texture goes.
        int loser;
    };
    // In "bpbpbpbp" the plain textures sit at 1, 3, 5 and 7, so the plain newcomer takes index 1
    // even though index 0 is older. When only the other format is resident, index 0, the oldest,
    // is evicted and the newcomer makes its own texture.
    const Case cases[] = {
        {"plain newcomer, a blended texture least recently used", "bpbpbpbp", 'p', 1},
        {"blended newcomer, a plain texture least recently used", "pbpbpbpb", 'b', 1},
        {"plain newcomer, only blended textures resident", "bbbbbbbb", 'p', 0},
        {"blended newcomer, only plain textures resident", "pppppppp", 'b', 0},
    };
    // Materials exist for b0.bmp to b8.bmp only. Names starting with p have no material and load
    // without alpha, and index 8 is the newcomer.
    std::string materials;
    for (int i = 0; i < 9; ++i)
        materials += "MATERIAL b" + std::to_string(i) + ".bmp\n    AlphaBlend\nEND\n";
    qvtest::WriteFileBytes(mDir / "blended.cxp", materials);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvdirectx::ResetConfig();
        // Eight 128 x 128 textures of 32 KiB fill 256 KiB exactly, in either 16-bit format.
        Config().drivers[0].videoMemory = kBufferBytes + 256 * kKiB;
        // ResetConfig above also dropped the previous case's budget, which is why it is set again
        // before Start.
        Start();
        // Parsed after Start, which has already parsed test.cxp, so both sets of materials are
        // known.
        ASSERT_TRUE(mGuts->GetSurfaceManager()->ParseMaterialFile("blended.cxp"));
        // Plain pictures red, blended ones green, so that a texture showing the other's picture
        // or read through the other's format is seen.
        auto make = [&](char kind, int i) {
            const std::string name = std::string(1, kind) + std::to_string(i) + ".bmp";
            return Picture(name, 128, 128, kind == 'p' ? Red : Green);
        };
        std::vector<Surface*> residents;
        for (int i = 0; i < 8; ++i) {
            residents.push_back(make(c.resident[i], i));
            ASSERT_NE(residents.back(), nullptr);
            ASSERT_TRUE(mLoader->MakeResident(0, residents.back(), 0));
        }
        // Eight 32 KiB textures of either format fill the 256 KiB exactly.
        ASSERT_EQ(mLoader->mFreeMemory[0], 0u);
        // The two kinds are of two formats: only the blended one has alpha.
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(SystemFormat(residents[i]).dwRGBAlphaBitMask != 0, c.resident[i] == 'b') << i;
        Surface* newcomer = make(c.newcomer, 8);
        ASSERT_NE(newcomer, nullptr);
        ASSERT_TRUE(mLoader->MakeResident(0, newcomer, 0));
        // Free memory stays zero either way: a takeover reuses 32 KiB, and an eviction frees 32
        // KiB that the new texture then takes.
        EXPECT_EQ(mLoader->mFreeMemory[0], 0u);

        std::vector<Surface*> all = residents;
        all.push_back(newcomer);
        for (size_t i = 0; i < all.size(); ++i) {
            SCOPED_TRACE(i);
            if (static_cast<int>(i) == c.loser) {
                EXPECT_EQ(all[i]->mTexture[0], nullptr);
                continue;
            }
            // Every survivor, the newcomer included, must hold a texture whose masks equal those
            // of its own system copy.
            ASSERT_NE(Texture(all[i]), nullptr);
            const DDPIXELFORMAT& format = Texture(all[i])->GetDescription().mDesc.ddpfPixelFormat;
            const DDPIXELFORMAT& own = SystemFormat(all[i]);
            EXPECT_EQ(format.dwRBitMask, own.dwRBitMask);
            EXPECT_EQ(format.dwGBitMask, own.dwGBitMask);
            EXPECT_EQ(format.dwBBitMask, own.dwBBitMask);
            EXPECT_EQ(format.dwRGBAlphaBitMask, own.dwRGBAlphaBitMask);
            // Index 8 is the newcomer. Plain pictures are red and blended ones green.
            const bool red = (i < 8 ? c.resident[i] : c.newcomer) == 'p';
            int wrong = 0;
            for (uint16_t texel : Pixels16(Texture(all[i])->mSurface)) {
                const Channels got = Decode(texel, format);
                // A texel counts as right only if it decodes to the pure colour at full alpha. For
                // plain that is red 1, green 0, blue 0; for blended it is red 0, green 1, blue 0.
                // One wrong texel fails the case.
                wrong +=
                    got.r == (red ? 1.0 : 0.0) && got.g == (red ? 0.0 : 1.0) && got.b == 0.0 && got.a == 1.0
                        ? 0
                        : 1;
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(TextureLoaderTest, ASmallerTextureEvictsLargerOnesUntilItFits) {
    Config().drivers[0].videoMemory = kBufferBytes + 256 * kKiB;
    Start();
    // 256 x 256 x 2 bytes is 128 KiB, so these two textures fill the 256 KiB budget.
    Surface* first = Picture("big0.bmp", 256, 256);
    Surface* second = Picture("big1.bmp", 256, 256);
    Surface* small = Picture("small.bmp", 128, 128);
    ASSERT_TRUE(mLoader->MakeResident(0, first, 0));
    ASSERT_TRUE(mLoader->MakeResident(0, second, 0));
    EXPECT_EQ(mLoader->mFreeMemory[0], 0u);

    // The 32 KiB texture finds no free memory and no resident texture of its size. Evicting first,
    // the least recently used, frees 128 KiB, so second stays resident.
    ASSERT_TRUE(mLoader->MakeResident(0, small, 0));
    EXPECT_EQ(first->mTexture[0], nullptr);
    EXPECT_NE(second->mTexture[0], nullptr);
    EXPECT_NE(small->mTexture[0], nullptr);
    // 256 KiB less one 128 KiB and one 32 KiB texture.
    EXPECT_EQ(mLoader->mFreeMemory[0], (256 - 128 - 32) * kKiB);
    // Eviction drops only the texture; the surface keeps its full size.
    EXPECT_EQ(first->mWidth, 256u);
}

TEST_F(TextureLoaderTest, TheLastResortHalvesTheTexture) {
    // A budget of 100 KiB is below the 128 KiB that a 256 x 256 texture needs.
    Config().drivers[0].videoMemory = kBufferBytes + 100 * kKiB;
    Start();
    Surface* surface = Picture("huge.bmp", 256, 256);
    ASSERT_NE(surface, nullptr);
    qvtest::LogCapture log;
    ASSERT_TRUE(mLoader->MakeResident(0, surface, 0));
    // mDownscale records the factor, and mWidth and mHeight follow it: 256 / 2 = 128 on each side.
    EXPECT_EQ(surface->mDownscale, 2u);
    EXPECT_EQ(surface->mWidth, 128u);
    EXPECT_EQ(surface->mHeight, 128u);
    ASSERT_NE(Texture(surface), nullptr);
    const DDSURFACEDESC2& desc = Texture(surface)->GetDescription().mDesc;
    EXPECT_EQ(desc.dwWidth, 128u);
    EXPECT_EQ(desc.dwHeight, 128u);
    // 128 x 128 x 2 bytes = 32 KiB, which leaves 100 - 32 = 68 KiB free.
    EXPECT_EQ(mLoader->mFreeMemory[0], (100 - 32) * kKiB);
    EXPECT_EQ(Pixels16(Texture(surface)->mSurface), std::vector<uint16_t>(128 * 128, 0x7C00));
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines()[0], "Surface = huge");
}

TEST_F(TextureLoaderTest, EveryMipLevelIsCopiedIntoTextureMemory) {
    Start();
    // Written before Picture, because GetSurface loads the mip images together with the base
    // picture.
    WritePicture(mDir, "mipped_1.bmp", 8, 8, [](uint32_t, uint32_t) { return uint16_t{0x07E0}; });
    WritePicture(mDir, "mipped_2.bmp", 4, 4, [](uint32_t, uint32_t) { return uint16_t{0x001F}; });
    Surface* surface = Picture("mipped.bmp", 16, 16);
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(mLoader->MakeResident(0, surface, 0));
    Direct3DTexture* texture = Texture(surface);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->GetDescription().mDesc.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY, 0u);

    // The material's count is the number of levels: red and green in 5-5-5.
    const uint16_t expected[] = {0x7C00, 0x03E0};
    // The walk starts at the top level. This AddRef balances the first Release in the loop, since
    // GetAttachedSurface hands back each following level with a reference of its own.
    IDirectDrawSurface4* level = texture->mSurface;
    level->AddRef();
    DDSCAPS2 caps;
    caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(level, nullptr);
        // Sides are 16, then 8 texels. The level after the second must be absent, so mipped_2.bmp
        // is not among the texture's levels.
        const uint32_t side = 16u >> i;
        EXPECT_EQ(Pixels16(level), std::vector<uint16_t>(side * side, expected[i]));
        IDirectDrawSurface4* next = nullptr;
        level->GetAttachedSurface(&caps, &next);
        level->Release();
        level = next;
    }
    EXPECT_EQ(level, nullptr);
}

TEST_F(TextureLoaderTest, ReleaseGivesTheMemoryBackAndDropsTheSystemTexture) {
    Config().drivers[0].videoMemory = kBufferBytes + 256 * kKiB;
    Start();
    Surface* surface = Picture("plain.bmp", 64, 64);
    ASSERT_TRUE(mLoader->MakeResident(0, surface, 0));
    // 64 x 64 x 2 bytes = 8 KiB, taken from the 256 KiB.
    EXPECT_EQ(mLoader->mFreeMemory[0], (256 - 8) * kKiB);
    // The system copy is dropped along with the texture, so the next MakeResident has to make both
    // again.
    EXPECT_TRUE(mLoader->ReleaseFromPool(surface, 0));
    EXPECT_EQ(surface->mTexture[0], nullptr);
    EXPECT_EQ(surface->mSystemCopy, nullptr);
    EXPECT_EQ(mLoader->mFreeMemory[0], 256 * kKiB);
    // Nothing left to drop.
    EXPECT_FALSE(mLoader->ReleaseFromPool(surface, 0));
    // And it comes back on the next use.
    ASSERT_TRUE(mLoader->MakeResident(0, surface, 0));
    EXPECT_EQ(Pixels16(Texture(surface)->mSurface), std::vector<uint16_t>(64 * 64, 0x7C00));
}

TEST_F(TextureLoaderTest, OnTheSoftwareRasteriserTexturesTakeTheBackBufferFormat) {
    const uint32_t software = d3dtest::kDisplayOptions | Direct3DRendererGuts::kOptionRgbDevice;
    struct Case {
        const char* what;
        const char* picture;
        bool screenDoor;
    };
    const Case cases[] = {
        {"plain", "plain.bmp", false},
        {"blended software alpha: screen door", "screen.bmp", true},
        {"blended without software alpha", "blended.bmp", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvdirectx::ResetConfig();
        Start(software);
        // With the software rasteriser set, the system copy takes the back buffer's format instead
        // of one from the device's list.
        mGuts->mSoftwareRasteriser = 1;
        Surface* surface = Picture(c.picture, 16, 16);
        ASSERT_NE(surface, nullptr);
        // The flag is set to the opposite of the expected value, so the check below shows that
        // CreateSystemCopy wrote it. Only the SoftwareAlpha material turns it on.
        DirectDrawSurface::sScreenDoor = !c.screenDoor;
        ASSERT_TRUE(mLoader->CreateSystemCopy(surface));
        EXPECT_EQ(DirectDrawSurface::sScreenDoor, c.screenDoor);
        // The back buffer's 5-6-5, although the device lists 5-5-5 after it.
        EXPECT_EQ(SystemFormat(surface).dwGBitMask, 0x07E0u);
        // The flag is static and outlives the case, so it is cleared before the next one.
        DirectDrawSurface::sScreenDoor = false;
        mGuts.reset();
    }
}

TEST_F(TextureLoaderTest, TheSecondPoolMakesItsTexturesFromItsOwnShare) {
    // 512 KiB is split into two pools of 256 KiB each.
    Config().drivers[0].videoMemory = kBufferBytes + 512 * kKiB;
    Config().drivers[0].devices[0].hardware.dwDevCaps = D3DDEVCAPS_SEPARATETEXTUREMEMORIES;
    Start();
    ASSERT_EQ(mLoader->mPoolCount, 2u);
    Surface* surface = Picture("plain.bmp", 64, 64);
    // The 8 KiB texture goes to pool 1, into mTexture[1]; pool 0's slot and free memory are left
    // untouched.
    ASSERT_TRUE(mLoader->MakeResident(1, surface, 0));
    EXPECT_EQ(surface->mTexture[0], nullptr);
    ASSERT_NE(Texture(surface, 1), nullptr);
    EXPECT_EQ(mLoader->mFreeMemory[0], 256 * kKiB);
    EXPECT_EQ(mLoader->mFreeMemory[1], (256 - 8) * kKiB);
}

} // namespace
