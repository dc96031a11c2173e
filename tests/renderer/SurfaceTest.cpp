/*
 * Tests for surfaces and the surface manager, run against a fake texture renderer that loads
 * sample textures from disk. Surfaces are looked up by file name, with each look-up adding a
 * reference, and each release removing one. Ids are handed out from a counter in look-up order
 * after a reset. Releasing the display drops textures and copies but keeps surfaces registered.
 * Some tests turn off mPicturesRequired so that names without files still yield surfaces.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "renderer/RenderAttribute.h"
#include "renderer/SurfaceManager.h"
#include "tests/support/TestSupport.h"
#include "tests/support/render/FakeTextureRenderer.h"

using recording::Filter;

namespace {

// The sample texture folder; tests add it as a search path so that bare or prefixed names find the
// files.
String TextureFolder() {
    return String((qvtest::SampleDataDir() / "data" / "texture").c_str());
}

} // namespace

TEST(Surface, GetImageGrowsTheArrayKeepingTheImagesAndTheirNames) {
    FakeSurface surface;
    const uint8_t pixel[3] = {0, 0, 255};
    // A one-pixel image built from 3 bytes; its name and pixel are checked again after the array
    // has grown.
    ASSERT_TRUE(surface.GetImage(0).FromRGB(pixel, 3, 1, 1));
    surface.GetImage(0).SetName(FileName("first.qvb"));
    // Index 2 grows the array from 1 to 3 entries; the new entries are images with no pixels.
    Image& third = surface.GetImage(2);
    EXPECT_EQ(third.GetPixels(), nullptr);
    EXPECT_EQ(surface.GetImageCount(), 3u);
    EXPECT_STREQ(surface.GetImage(0).GetName().Text(), "first.qvb");
    ASSERT_NE(surface.GetImage(0).GetPixels(), nullptr);
    EXPECT_EQ(surface.GetImage(0).GetPixels()[0], 0xF800);
    // Asking for a lower index never shrinks the array.
    surface.GetImage(1);
    EXPECT_EQ(surface.GetImageCount(), 3u);
    // Drops the pixel data of the images.
    surface.ReleaseImagePixels();
    EXPECT_EQ(surface.GetImage(0).GetPixels(), nullptr);
}

TEST(Surface, ShadeAndFlatColourAreOneSetting) {
    FakeSurface surface;
    // SetShade returns the value it stores in the red channel and turns the flat colour on; alpha
    // stays 1.
    EXPECT_EQ(surface.SetShade(1, 0.25f), 0.25f);
    EXPECT_TRUE(surface.HasFlatColour());
    EXPECT_EQ(surface.mShade.r, 0.25f);
    EXPECT_EQ(surface.mShade.a, 1.0f);
    // Turning the flat colour off still stores the colour: green reads back 0.5.
    surface.SetFlatColour(false, 0.5f);
    EXPECT_EQ(surface.mShadeEnabled, 0);
    EXPECT_EQ(surface.GetFlatColour().g, 0.5f);
    // The other settings keep their defaults.
    EXPECT_EQ(surface.mCategory[0], texturecategory::kNone);
    EXPECT_EQ(surface.mDownscale, 1u);
    EXPECT_EQ(surface.mUploadPending, 1u);
}

TEST(SurfaceManager, OneFileInAnySpellingIsOneSurfaceWithAReferencePerLookUp) {
    FakeTextureRenderer renderer;
    renderer.AddSearchPath(TextureFolder());
    SurfaceManager& manager = renderer.Surfaces();
    Surface* wall = manager.GetSurface("wall01.bmp", 1);
    ASSERT_NE(wall, nullptr);
    // Directory prefix, backslash and upper case all resolve to the same surface, so this second
    // look-up only adds a reference, making the count 2.
    EXPECT_EQ(manager.GetSurface("Textures\\WALL01.BMP", 1), wall);
    EXPECT_EQ(wall->mReferenceCount, 2u);
    EXPECT_STREQ(wall->GetName().Text(), "wall01");
    // Found through the renderer's search paths although the file is spelled Wall01.QVB.
    EXPECT_EQ(wall->mWidth, 64u);
    EXPECT_EQ(wall->mHeight, 32u);
    // Category 14 is the size class of a 64 x 32 texture.
    EXPECT_EQ(wall->GetTextureCategory(0), 14);
    EXPECT_EQ(manager.FindSurface("wall01"), wall);
    // A file that cannot be found yields no surface and leaves no entry behind.
    EXPECT_EQ(manager.GetSurface("missing.bmp", 1), nullptr);
    EXPECT_EQ(manager.FindSurface("missing"), nullptr);
}

TEST(SurfaceManager, MaterialsAndSurfacesOfTheSampleTreeMeetByName) {
    FakeTextureRenderer renderer;
    renderer.AddSearchPath(TextureFolder());
    // The materials are parsed first so that FindMaterial can match them by surface name.
    ASSERT_TRUE(renderer.Surfaces().ParseMaterialFile("varnek.cxp"));
    Surface* wall = renderer.Surfaces().GetSurface("Textures/Wall01.bmp", 1);
    ASSERT_NE(wall, nullptr);
    const MaterialRecord* material = renderer.FindMaterial(wall->GetName());
    ASSERT_NE(material, nullptr);
    EXPECT_NE(material->mFlags & MaterialRecord::kColourKey, 0u);
    // The sign is 100 x 60: a message, then a 32 x 32 square.
    Surface* sign = renderer.Surfaces().GetSurface("sign_post.BMP", 1);
    ASSERT_NE(sign, nullptr);
    ASSERT_NE(renderer.FindMaterial(sign->GetName()), nullptr);
    // Category 11 is the class of a 32 x 32 texture; the sign's other size raises exactly one
    // dialog.
    EXPECT_EQ(sign->GetTextureCategory(0), 11);
    EXPECT_EQ(Filter(renderer.mLog, "Dialog.Show"),
              recording::CallLog{
                  "Dialog.Show Surface [sign_post] does not have dimensions that are a power of 2! 0"});
    EXPECT_TRUE(renderer.LoadSurface(sign, 0));
    EXPECT_EQ(sign->mWidth, 32u);
}

TEST(SurfaceManager, IdsAreHandedOutAfreshInLookUpOrderAfterAReset) {
    FakeTextureRenderer renderer;
    renderer.Surfaces().mPicturesRequired = false;
    SurfaceManager& manager = renderer.Surfaces();
    Surface* a = manager.GetSurface("a.bmp", 1);
    Surface* b = manager.GetSurface("b.bmp", 1);
    manager.ResetSurfaceIds();
    // The reset set a's id to 0; later look-ups number surfaces 1, 2 in that order, and b keeps 1
    // on its second look-up.
    EXPECT_EQ(a->mId, 0u);
    EXPECT_EQ(manager.GetSurface("b.bmp", 1)->mId, 1u);
    EXPECT_EQ(manager.GetSurface("a.bmp", 1)->mId, 2u);
    EXPECT_EQ(manager.GetSurface("b.bmp", 1)->mId, 1u);
    // A new surface takes its id from the same counter; it keeps it.
    Surface* c = manager.GetSurface("c.bmp", 1);
    EXPECT_EQ(c->mId, 3u);
    EXPECT_EQ(manager.FindSurfaceById(2), a);
    // b was looked up three times: once before the reset and twice after it.
    EXPECT_EQ(b->mReferenceCount, 3u);
}

// For example, 14 bytes of 0xFF count only 12: 3060 mod 223 is 161.
TEST(SurfaceManager, BucketsOfKeysWithBytesAbove127StayInRange) {
    struct Case {
        std::string key;
        uint32_t bucket;
    };
    // Hand sums of the last twelve bytes, taken as 0-255, mod 223.
    const Case cases[] = {
        {"a", 97},
        {"\xe9t\xe9", (0xE9 + 't' + 0xE9) % 223},
        {"\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", (12 * 255) % 223},
        {"abcdefghijklmnop", ('e' + 'f' + 'g' + 'h' + 'i' + 'j' + 'k' + 'l' + 'm' + 'n' + 'o' + 'p') % 223},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(SurfaceManager::BucketOf(String(c.key.c_str())), c.bucket);
    }
    FakeTextureRenderer renderer;
    renderer.Surfaces().mPicturesRequired = false;
    // Upper-case bytes above 127 must hash the same on each look-up, or the second look-up would
    // miss the surface.
    Surface* accented = renderer.Surfaces().GetSurface("\xc9t\xc9.bmp", 1);
    ASSERT_NE(accented, nullptr);
    EXPECT_EQ(renderer.Surfaces().GetSurface("\xc9t\xc9.bmp", 1), accented);
}

TEST(SurfaceManager, ReleasingTheDisplayKeepsEverySurfaceThatAttributesAndFacesPointAt) {
    FakeTextureRenderer renderer;
    renderer.Surfaces().mPicturesRequired = false;
    SurfaceManager& manager = renderer.Surfaces();
    Surface* wall = manager.GetSurface("wall.bmp", 1);
    auto* fake = static_cast<FakeSurface*>(wall);
    // The sizes are set by hand because no file was read for this name.
    fake->mSourceWidth = fake->mWidth = 64;
    fake->mSourceHeight = fake->mHeight = 64;
    TextureAttribute* attribute = renderer.GetTextureAttribute(wall, 0, 0, 0);
    ASSERT_TRUE(renderer.LoadSurface(wall, 0));
    ASSERT_NE(wall->mTexture[0], nullptr);

    // Textures, copies and cache objects go, but the surface stays registered, so the attribute's
    // pointer remains valid; list 17 is the 64 x 64 class.
    manager.ReleaseAll();
    EXPECT_EQ(manager.GetSurface("wall.bmp", 1), wall);
    EXPECT_EQ(attribute->mTexture, wall);
    EXPECT_EQ(wall->mTexture[0], nullptr);
    EXPECT_EQ(wall->mSystemCopy, nullptr);
    EXPECT_EQ(renderer.Cache().mMemory->mLiveObjects, 0);
    EXPECT_EQ(renderer.Cache().GetPool(0).mLists[17].mFirst, nullptr);
    // The next use makes it resident again.
    ASSERT_TRUE(renderer.LoadSurface(wall, 0));
    EXPECT_NE(wall->mTexture[0], nullptr);
}

TEST(SurfaceManager, ReleasingTheLastReferenceDeletesTheSurface) {
    FakeTextureRenderer renderer;
    renderer.Surfaces().mPicturesRequired = false;
    SurfaceManager& manager = renderer.Surfaces();
    Surface* a = manager.GetSurface("a.bmp", 1);
    manager.GetSurface("a.bmp", 1);
    // Two look-ups gave two references: the first release leaves the surface findable.
    manager.ReleaseSurface(a);
    EXPECT_EQ(manager.FindSurface("a"), a);
    manager.ReleaseSurface(a);
    EXPECT_EQ(manager.FindSurface("a"), nullptr);
}
