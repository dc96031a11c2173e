#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "renderer/AnimatedSurfaceList.h"
#include "tests/support/render/FakeTextureRenderer.h"

namespace {

// The surfaces of one pool's list, most recently used first.
std::vector<const Surface*> ListOf(TextureCache& cache, int32_t category) {
    std::vector<const Surface*> out;
    for (const Surface* s = cache.GetPool(0).mLists[category].mFirst; s != nullptr; s = s->mCacheNext[0])
        out.push_back(s);
    return out;
}

std::unique_ptr<FakeSurface> Named(uint32_t w, uint32_t h, const std::string& name) {
    auto surface = std::make_unique<FakeSurface>(w, h);
    surface->SetFile(FileName(name.c_str()));
    return surface;
}

// An independent model of the cache's rules for one pool, written from its description: each
// size class keeps a most-recently-used-first list; a surface without a texture gets one outright
// when its bytes (2 per texel) fit, else takes over the texture of the oldest surface of its own
// class, else evicts the oldest surfaces of its own and then larger classes until its bytes fit,
// else its copy is rebuilt at half the size. A halved surface is filed under the class of its new
// size; a size without a class fails the request.
class CacheModel {
public:
    struct Item {
        uint32_t sourceW, sourceH;
        uint32_t w = 0, h = 0;
        uint32_t downscale = 1;
        bool hasCopy = false;
        bool resident = false;
        int32_t filed = -1;
    };

    explicit CacheModel(uint32_t total) : mFree(total) {}

    static int32_t Class(uint32_t w, uint32_t h) {
        static const std::map<std::pair<uint32_t, uint32_t>, int32_t> table = {
            {{1, 1}, 0},     {{2, 2}, 2},     {{4, 4}, 4},      {{8, 8}, 6},      {{8, 16}, 8},
            {{16, 16}, 9},   {{32, 32}, 11},  {{32, 64}, 13},   {{64, 32}, 14},   {{64, 64}, 17},
            {{32, 128}, 18}, {{128, 32}, 19}, {{64, 128}, 23},  {{128, 64}, 24},  {{128, 128}, 27},
            {{64, 256}, 28}, {{256, 64}, 29}, {{256, 128}, 33}, {{128, 256}, 34}, {{256, 256}, 37}};
        const auto found = table.find({w, h});
        return found == table.end() ? -1 : found->second;
    }

    size_t Add(uint32_t w, uint32_t h) {
        mItems.push_back({w, h});
        return mItems.size() - 1;
    }

    bool Request(size_t i) {
        Item& s = mItems[i];
        if (!s.resident) {
            if (!s.hasCopy)
                BuildCopy(s);
            s.filed = Class(s.w, s.h);
            if (s.filed < 0)
                return false;
            for (;;) {
                const int32_t c = Class(s.w, s.h);
                if (Bytes(s) <= mFree) {
                    mFree -= Bytes(s);
                    break;
                }
                if (!mLists[c].empty()) {
                    const size_t donor = mLists[c].back();
                    mLists[c].pop_back();
                    mItems[donor].resident = false;
                    break;
                }
                if (EvictFor(s, c))
                    continue;
                if (s.w <= 1 && s.h <= 1)
                    return false;
                s.downscale *= 2;
                BuildCopy(s);
                s.filed = Class(s.w, s.h);
                if (s.filed < 0)
                    return false;
            }
            s.resident = true;
        } else {
            mLists[s.filed].remove(i);
        }
        mLists[s.filed].push_front(i);
        return true;
    }

    std::map<int32_t, std::list<size_t>> mLists;
    std::vector<Item> mItems;
    uint64_t mFree;

private:
    static uint64_t Bytes(const Item& s) { return uint64_t{s.w} * s.h * 2; }

    static void BuildCopy(Item& s) {
        s.w = std::max(1u, s.sourceW / s.downscale);
        s.h = std::max(1u, s.sourceH / s.downscale);
        s.hasCopy = true;
    }

    bool EvictFor(const Item& s, int32_t c) {
        for (int32_t k = c; k <= 38; ++k) {
            std::list<size_t>& list = mLists[k];
            while (!list.empty()) {
                Item& oldest = mItems[list.back()];
                list.pop_back();
                oldest.resident = false;
                mFree += Bytes(oldest);
                if (mFree >= Bytes(s))
                    return true;
            }
        }
        return false;
    }
};

} // namespace

TEST(TextureCache, WithMemoryForAQuarterOfTheWorkingSetItKeepsWhatTheModelKeeps) {
    const std::vector<std::pair<uint32_t, uint32_t>> sizes = {
        {256, 256}, {128, 128}, {128, 128}, {128, 64}, {64, 128}, {64, 64}, {64, 64},
        {64, 64},   {32, 32},   {32, 32},   {32, 32},  {16, 16},  {16, 16}, {256, 128}};
    uint64_t workingSet = 0;
    for (const auto& [w, h] : sizes)
        workingSet += uint64_t{w} * h * 2;
    const auto memory = static_cast<uint32_t>(workingSet / 4);

    FakeTextureRenderer renderer(memory);
    TextureCache& cache = renderer.Cache();
    CacheModel model(memory);
    std::vector<std::unique_ptr<FakeSurface>> surfaces;
    for (size_t i = 0; i < sizes.size(); ++i) {
        surfaces.push_back(Named(sizes[i].first, sizes[i].second, "s" + std::to_string(i)));
        model.Add(sizes[i].first, sizes[i].second);
    }

    // A skewed request stream: a few surfaces come back often, the rest now and then.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int step = 0; step < 400; ++step) {
        const size_t i = next() % 4 == 0 ? next() % sizes.size() : next() % 5;
        SCOPED_TRACE("step " + std::to_string(step) + " surface " + std::to_string(i));
        const bool expected = model.Request(i);
        ASSERT_EQ(cache.MakeResident(0, surfaces[i].get(), 0), expected);
        for (size_t k = 0; k < surfaces.size(); ++k) {
            ASSERT_EQ(surfaces[k]->mTexture[0] != nullptr, model.mItems[k].resident) << "surface " << k;
            ASSERT_EQ(surfaces[k]->mDownscale, model.mItems[k].downscale) << "surface " << k;
        }
        for (int32_t c = 0; c < texturecategory::kCount; ++c) {
            std::vector<const Surface*> modelList;
            for (size_t k : model.mLists[c])
                modelList.push_back(surfaces[k].get());
            ASSERT_EQ(ListOf(cache, c), modelList) << "category " << c;
        }
        ASSERT_EQ(cache.mFreeMemory[0], model.mFree);
    }
    // The stream did make the cache reuse, evict and halve.
    EXPECT_GT(surfaces[0]->mDownscale, 1u);
}

TEST(TextureCache, MakingASurfaceResidentTwiceKeepsOneEntryAtTheFrontAndUploadsOnce) {
    FakeTextureRenderer renderer;
    auto a = Named(64, 64, "a");
    auto b = Named(64, 64, "b");
    TextureCache& cache = renderer.Cache();
    ASSERT_TRUE(cache.MakeResident(0, a.get(), 0));
    ASSERT_TRUE(cache.MakeResident(0, b.get(), 0));
    ASSERT_TRUE(cache.MakeResident(0, a.get(), 0));
    EXPECT_EQ(ListOf(cache, 17), (std::vector<const Surface*>{a.get(), b.get()}));
    EXPECT_EQ(renderer.Cache().mUploads, (std::vector<std::string>{"Upload 0 a a", "Upload 0 b b"}));
    a->mUploadPending = 1;
    ASSERT_TRUE(cache.MakeResident(0, a.get(), 0));
    EXPECT_EQ(renderer.Cache().mUploads.back(), "Upload 0 a a");
    EXPECT_EQ(a->mUploadPending, 0u);
}

TEST(TextureCache, ANewSurfaceTakesOverTheTextureOfTheLeastRecentlyUsedOneOfItsSize) {
    FakeTextureRenderer renderer(3 * 64 * 64 * 2);
    TextureCache& cache = renderer.Cache();
    std::vector<std::unique_ptr<FakeSurface>> full;
    for (int i = 0; i < 3; ++i) {
        full.push_back(Named(64, 64, "old" + std::to_string(i)));
        ASSERT_TRUE(cache.MakeResident(0, full.back().get(), 0));
    }
    const int32_t created = renderer.Cache().mCreatedTextures;
    void* oldestTexture = full[0]->mTexture[0];
    auto fresh = Named(64, 64, "fresh");
    ASSERT_TRUE(cache.MakeResident(0, fresh.get(), 0));
    EXPECT_EQ(fresh->mTexture[0], oldestTexture);
    EXPECT_EQ(full[0]->mTexture[0], nullptr);
    EXPECT_EQ(renderer.Cache().mCreatedTextures, created);
    EXPECT_EQ(ListOf(cache, 17), (std::vector<const Surface*>{fresh.get(), full[2].get(), full[1].get()}));
}

TEST(TextureCache, WhenOnlySmallerTexturesFillThePoolTheCopyIsHalvedUntilItFits) {
    // Room for four 32 x 32 textures; a 128 x 128 surface must come down to 32 x 32 and then
    // take over the oldest of them.
    FakeTextureRenderer renderer(4 * 32 * 32 * 2);
    TextureCache& cache = renderer.Cache();
    std::vector<std::unique_ptr<FakeSurface>> small;
    for (int i = 0; i < 4; ++i) {
        small.push_back(Named(32, 32, "small" + std::to_string(i)));
        ASSERT_TRUE(cache.MakeResident(0, small.back().get(), 0));
    }
    auto big = Named(128, 128, "big");
    ASSERT_TRUE(cache.MakeResident(0, big.get(), 0));
    EXPECT_EQ(big->mDownscale, 4u);
    EXPECT_EQ(big->mWidth, 32u);
    EXPECT_EQ(small[0]->mTexture[0], nullptr);
    // Filed under the class of its new size, where a later 32 x 32 surface may take it over.
    EXPECT_EQ(big->mCategory[0], 11);
    EXPECT_EQ(ListOf(cache, 11).front(), big.get());
    EXPECT_TRUE(ListOf(cache, 27).empty());
}

TEST(TextureCache, HalvingStopsAtOneTexelAndFailsWhenEvenThatFindsNoRoom) {
    FakeTextureRenderer renderer(1);
    auto surface = Named(8, 8, "tiny");
    EXPECT_FALSE(renderer.Cache().MakeResident(0, surface.get(), 0));
    EXPECT_EQ(surface->mDownscale, 8u);
    EXPECT_EQ(surface->mTexture[0], nullptr);
}

TEST(TextureCache, UploadsThatKeepFailingEndTheRequestWithoutLeakingTextures) {
    FakeTextureRenderer renderer;
    renderer.Cache().mFailUploads = -1;
    auto surface = Named(16, 16, "broken");
    EXPECT_FALSE(renderer.Cache().MakeResident(0, surface.get(), 0));
    EXPECT_EQ(surface->mTexture[0], nullptr);
    EXPECT_EQ(renderer.Cache().mMemory->mUsed, 0u);
    // A failure that passes: the next attempt succeeds.
    renderer.Cache().mFailUploads = 2;
    EXPECT_TRUE(renderer.Cache().MakeResident(0, surface.get(), 0));
    EXPECT_EQ(renderer.Cache().mMemory->mUsed, 16u * 16 * 2);
}

TEST(TextureCache, ASurfaceWhoseFrameChangedLoadsTheCurrentFrameEvenWhenResident) {
    FakeTextureRenderer renderer;
    auto owner = Named(32, 32, "fire");
    auto second = Named(32, 32, "fire2");
    AnimatedSurface* animation = renderer.AddAnimatedSurface(owner.get(), 0, 0.5f);
    animation->mFrames.Append(second.get());
    ASSERT_TRUE(renderer.Cache().MakeResident(0, owner.get(), 0));
    renderer.UpdateAnimatedSurfaces(0.75f);
    EXPECT_EQ(owner->mFrameChanged, 1);
    renderer.Cache().mUploads.clear();
    ASSERT_TRUE(renderer.Cache().MakeResident(0, owner.get(), 0));
    EXPECT_EQ(renderer.Cache().mUploads, (std::vector<std::string>{"Upload 0 fire2 fire"}));
    EXPECT_EQ(owner->mFrameChanged, 0);
}

TEST(TextureCache, FlushingEmptiesEveryListAndLeavesNoTextureOrCopy) {
    FakeTextureRenderer renderer;
    std::vector<std::unique_ptr<FakeSurface>> surfaces;
    for (uint32_t side : {8u, 16u, 64u, 256u}) {
        surfaces.push_back(Named(side, side, "f" + std::to_string(side)));
        ASSERT_TRUE(renderer.Cache().MakeResident(0, surfaces.back().get(), 0));
    }
    EXPECT_TRUE(renderer.FlushTextures());
    for (const TexturePool& pool : renderer.Cache().mPools) {
        for (const TextureList& list : pool.mLists) {
            EXPECT_EQ(list.mFirst, nullptr);
            EXPECT_EQ(list.mLast, nullptr);
        }
    }
    for (const auto& s : surfaces) {
        EXPECT_EQ(s->mTexture[0], nullptr);
        EXPECT_EQ(s->mSystemCopy, nullptr);
    }
    EXPECT_EQ(renderer.Cache().mMemory->mLiveObjects, 0);
}

TEST(TextureCache, ADeletedSurfaceLeavesItsList) {
    FakeTextureRenderer renderer;
    auto keep = Named(16, 16, "keep");
    auto gone = Named(16, 16, "gone");
    ASSERT_TRUE(renderer.Cache().MakeResident(0, keep.get(), 0));
    ASSERT_TRUE(renderer.Cache().MakeResident(0, gone.get(), 0));
    gone.reset();
    EXPECT_EQ(ListOf(renderer.Cache(), 9), (std::vector<const Surface*>{keep.get()}));
}

TEST(TextureCache, MakingRoomEvictsTheLeastRecentlyUsedSurfaceOfALargerSizeFirst) {
    // Two 64 x 64 textures fill the pool; a 32 x 32 surface has no texture of its own size to take
    // over, so one of them must go: the one used longer ago.
    FakeTextureRenderer renderer(2 * 64 * 64 * 2);
    TextureCache& cache = renderer.Cache();
    auto older = Named(64, 64, "older");
    auto newer = Named(64, 64, "newer");
    ASSERT_TRUE(cache.MakeResident(0, older.get(), 0));
    ASSERT_TRUE(cache.MakeResident(0, newer.get(), 0));
    auto small = Named(32, 32, "small");
    ASSERT_TRUE(cache.MakeResident(0, small.get(), 0));
    EXPECT_EQ(older->mTexture[0], nullptr);
    EXPECT_NE(newer->mTexture[0], nullptr);
    EXPECT_EQ(ListOf(cache, 17), (std::vector<const Surface*>{newer.get()}));
    EXPECT_EQ(ListOf(cache, 11), (std::vector<const Surface*>{small.get()}));
    EXPECT_EQ(small->mDownscale, 1u);
}

TEST(TextureCache, ASurfaceWithoutTheSetFlagNeverEvictsTexturesOfTheSetFlagHalf) {
    // The pool is full with one set-flag texture (64 x 64: class 17 of the second half). A plain
    // 32 x 32 surface may only evict in the first half, which is empty: it is halved down to one
    // texel and still finds no room.
    FakeTextureRenderer renderer(64 * 64 * 2);
    TextureCache& cache = renderer.Cache();
    auto flagged = Named(64, 64, "flagged");
    ASSERT_TRUE(cache.MakeResident(0, flagged.get(), 1));
    ASSERT_EQ(flagged->mCategory[0], texturecategory::kPerHalf + 17);
    auto plain = Named(32, 32, "plain");
    EXPECT_FALSE(cache.MakeResident(0, plain.get(), 0));
    EXPECT_NE(flagged->mTexture[0], nullptr);
    EXPECT_EQ(cache.GetPool(0).mLists[texturecategory::kPerHalf + 17].mFirst, flagged.get());
    EXPECT_EQ(plain->mTexture[0], nullptr);
}
