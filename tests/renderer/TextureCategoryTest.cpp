/*
 * Checks how surface sizes map to texture categories. A brute-force sweep calls
 * texturecategory::Find over power-of-two sizes. Then FakeSurface::GetTextureCategory is tried on
 * three kinds of surface: sizes already in the table, sizes that must be resampled to a square,
 * and surfaces with no picture to resample. The Messages fixture starts a recording renderer
 * before each test and reads its call log back as dialog calls, so each case can compare exactly
 * which warnings a lookup showed and in what order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "renderer/TextureCategories.h"
#include "tests/support/render/FakeSurface.h"
#include "tests/support/render/RecordingDevice.h"

using recording::CallLog;
using recording::Filter;

namespace {

// A surface of that size whose image 0 is a grey picture of the same size.
std::unique_ptr<FakeSurface> PictureSurface(uint32_t width, uint32_t height, const char* name = "pic.bmp") {
    // Three bytes per pixel. The count is widened to size_t before multiplying, and FromRGB must
    // succeed or the case fails here rather than later in a resample.
    auto surface = std::make_unique<FakeSurface>(width, height);
    surface->SetFile(FileName(name));
    std::vector<uint8_t> bytes(static_cast<std::size_t>(width) * height * 3, 0x80);
    EXPECT_TRUE(surface->GetImage(0).FromRGB(bytes.data(), 3, width, height));
    return surface;
}

struct Messages : testing::Test {
    recording::RecordingRenderer renderer;
    void SetUp() override { renderer.Start(); }
    // Dialog calls are what the message expectations compare; the renderer's other logged calls
    // are left out.
    CallLog Shown() const { return Filter(renderer.mLog, "Dialog.Show"); }
};

const char kPowerOfTwo[] = "Dialog.Show Surface [pic] does not have dimensions that are a power of 2! 0";
const char kNoCategory[] = "Dialog.Show Surface [pic] does not fit into a texture category! 2";

} // namespace

TEST(TextureCategories, EveryCategoryOfAHalfBelongsToExactlyOneSizeAndGrowsWithTheTexelCount) {
    // Brute force over every power-of-two size up to 512: each of the 39 categories of a half is
    // taken exactly once, and a larger texel count never has a smaller category.
    for (bool set : {false, true}) {
        SCOPED_TRACE(set);
        std::set<int32_t> seen;
        struct Hit {
            uint64_t texels;
            int32_t category;
            bool alternate;
        };
        std::vector<Hit> hits;
        for (uint32_t w = 1; w <= 512; w *= 2) {
            for (uint32_t h = 1; h <= 512; h *= 2) {
                for (bool alternate : {false, true}) {
                    const int32_t c = texturecategory::Find(alternate, set, w, h);
                    if (c == texturecategory::kNotFound)
                        continue;
                    // insert returns false for a category already taken, so a second size mapping
                    // to the same category fails here with its size printed.
                    EXPECT_TRUE(seen.insert(c).second) << w << "x" << h;
                    hits.push_back({uint64_t{w} * h, c, alternate});
                    // Every size that found a category is at most 256 on each side; a 512 side
                    // never finds one.
                    EXPECT_LE(w, 256u);
                    EXPECT_LE(h, 256u);
                }
            }
        }
        EXPECT_EQ(seen.size(), 39u);
        // The first half starts at 0 and the second at 39, the size of the first, so the two
        // halves do not overlap at their low end.
        EXPECT_EQ(*seen.begin(), set ? 39 : 0);
        for (const Hit& a : hits) {
            for (const Hit& b : hits) {
                // Checked over every pair and across both alternate flags. For example, 1 x 1 (1
                // texel) must have a lower category than 8 x 16 (128 texels).
                if (a.texels < b.texels) {
                    EXPECT_LT(a.category, b.category);
                }
            }
        }
    }
}

TEST_F(Messages, PowerOfTwoSizesInTheTableNeedNoResample) {
    struct Case {
        uint32_t w, h;
        bool alternate;
        uint8_t set;
        int32_t category;
    };
    // For example, 256 x 256 is category 37 in set 0 and 76 = 37 + 39 in set 1; with the alternate
    // flag, 1 x 1 is 1 rather than 0.
    const Case cases[] = {
        {256, 64, false, 0, 29},  {64, 256, false, 0, 28},  {8, 16, false, 0, 8}, {1, 1, false, 0, 0},
        {256, 256, false, 0, 37}, {256, 256, false, 1, 76}, {1, 1, true, 0, 1},   {32, 64, true, 0, 15},
        {128, 128, true, 1, 69},  {64, 64, false, 1, 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        FakeSurface surface(c.w, c.h);
        surface.mAlternateCategory = c.alternate ? 1 : 0;
        EXPECT_EQ(surface.GetTextureCategory(c.set), c.category);
    }
    // Sizes already in the table are used as they are, so no dialog appears.
    EXPECT_TRUE(Shown().empty());
}

TEST_F(Messages, ASizeWithoutCategoryIsMadeSquareWithTheMessagesOfItsCase) {
    struct Case {
        uint32_t w, h;
        int32_t category;
        uint32_t side;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {16, 8, 6, 8, {kNoCategory}},
        {100, 60, 11, 32, {kPowerOfTwo}},
        {256, 32, 11, 32, {kNoCategory}},
        // Both power-of-two sides above the table: one resample to the largest square there is.
        {512, 1024, 37, 256, {kNoCategory}},
        {300, 700, 37, 256, {kPowerOfTwo}},
        {600, 1000, 37, 256, {kPowerOfTwo, kNoCategory}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Cleared for each case so the message comparison sees only that case's dialogs.
        renderer.mLog.clear();
        auto surface = PictureSurface(c.w, c.h);
        EXPECT_EQ(surface->GetTextureCategory(0), c.category);
        EXPECT_EQ(surface->GetImage(0).GetWidth(), c.side);
        EXPECT_EQ(surface->GetImage(0).GetHeight(), c.side);
        // Order counts: 600 x 1000 shows the power-of-two warning before the category one.
        EXPECT_EQ(Shown(), CallLog(c.messages.begin(), c.messages.end()));
    }
}

TEST_F(Messages, ASurfaceWithoutAPictureToResampleFailsInsteadOfRetryingForEver) {
    for (uint32_t side : {0u, 1000u}) {
        SCOPED_TRACE(side);
        FakeSurface surface(side, side);
        // Both a zero size and a 1000 x 1000 surface with no image data must end with kNone rather
        // than loop.
        EXPECT_EQ(surface.GetTextureCategory(0), texturecategory::kNone);
    }
    FakeSurface huge(1024, 1024);
    // 1024 x 1024 in set 1 also ends with kNone.
    EXPECT_EQ(huge.GetTextureCategory(1), texturecategory::kNone);
}
