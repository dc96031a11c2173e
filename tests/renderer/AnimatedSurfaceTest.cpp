/*
 * Tests two lists kept by the renderer. The first steps an owner surface through frames appended
 * to its entry, by mode and frame time. The second slides the texture-coordinate pairs of model
 * parts whose texture has a scrolling entry. Flipbook builds one animation and records the frame
 * index after each update. Part and Model are small fakes: a Part hands out its pairs for editing
 * in place and records the change stamp it is given. Each test builds its own list, so no state
 * passes between tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "renderer/AnimatedSurfaceList.h"
#include "renderer/ScrollingSurfaceList.h"
#include "tests/support/render/FakeSurface.h"

namespace {

// An animation of n frames, the owner first; the frames after each update.
struct Flipbook {
    // Declared before the list so that it is destroyed after it, since the list and its entry are
    // given raw pointers to these surfaces.
    std::vector<std::unique_ptr<FakeSurface>> frames;
    AnimatedSurfaceList list;
    AnimatedSurface* entry = nullptr;

    Flipbook(int n, uint32_t mode, float frameTime) {
        for (int i = 0; i < n; ++i)
            frames.push_back(std::make_unique<FakeSurface>(8, 8));
        // Only the owner goes through Add and the other frames are appended to its entry, so Find
        // later matches frames[0] alone.
        entry = list.Add(frames[0].get(), mode, frameTime);
        for (int i = 1; i < n; ++i)
            entry->mFrames.Append(frames[i].get());
    }

    // Each recorded value is mCurrentFrame, an index into the animation in which 0 is the owner.
    std::vector<int32_t> Run(float step, int updates) {
        std::vector<int32_t> shown;
        for (int i = 0; i < updates; ++i) {
            list.Update(step);
            shown.push_back(entry->mCurrentFrame);
        }
        return shown;
    }
};

class Part : public ScrollablePart {
public:
    Part(Surface* texture, std::vector<float> pairs) : mTexture(texture), mPairs(std::move(pairs)) {}
    Surface* GetScrollTexture() const override { return mTexture; }
    // Returns a pointer into mPairs, so the list edits the stored pairs in place. The count is of
    // pairs, not floats, and an empty part yields null with a count of 0.
    float* GetTexCoordPairs(uint32_t& count) override {
        count = static_cast<uint32_t>(mPairs.size() / 2);
        return mPairs.empty() ? nullptr : mPairs.data();
    }
    void SetTexCoordChange(int32_t stamp) override { mChange = stamp; }

    Surface* mTexture;
    std::vector<float> mPairs;
    int32_t mChange = 0;
};

class Model : public ScrollableModel {
public:
    uint32_t GetScrollablePartCount() const override { return static_cast<uint32_t>(mParts.size()); }
    // There is no bounds check, so i must be below GetScrollablePartCount.
    ScrollablePart* GetScrollablePart(uint32_t i) override { return mParts[i]; }
    std::vector<ScrollablePart*> mParts;
};

} // namespace

TEST(AnimatedSurfaces, FramesFollowTheirModes) {
    struct Case {
        const char* name;
        int frames;
        uint32_t mode;
        float frameTime;
        float step;
        int updates;
        std::vector<int32_t> shown;
    };
    // In the loop case time gathers 0.5, 1.0 and 1.5 s, and a step is taken only once it is above
    // the 1 s frame time, leaving 0.5 s, so steps fall on updates 3, 5 and 7. In the first case
    // 2.25 s has built up by the fifth update, so two steps are taken, from 0 through 1 to 2.
    const Case cases[] = {
        {"back and forth of 3 by 1.25 s", 3, 1, 1.0f, 1.25f, 6, {1, 2, 1, 0, 2, 1}},
        {"back and forth of 2", 2, 1, 1.0f, 1.1f, 4, {1, 0, 1, 0}},
        {"loop of 3 by 0.5 s: every third update, then every second",
         3,
         0,
         1.0f,
         0.5f,
         7,
         {0, 0, 1, 1, 2, 2, 0}},
        {"another mode never moves", 3, 2, 1.0f, 5.0f, 2, {0, 0}},
        {"one frame stays on its owner", 1, 0, 1.0f, 5.0f, 2, {0, 0}},
        {"a frame time of 0 never moves", 3, 0, 0.0f, 1.0f, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flipbook book(c.frames, c.mode, c.frameTime);
        EXPECT_EQ(book.Run(c.step, c.updates), c.shown);
    }
}

TEST(AnimatedSurfaces, AnUpdateOfExactlyTheFrameTimeDoesNotAdvanceAndMarksNothing) {
    Flipbook book(3, 0, 1.0f);
    EXPECT_EQ(book.Run(1.0f, 1), std::vector<int32_t>{0});
    EXPECT_EQ(book.frames[0]->mFrameChanged, 0);
    // The extra 0.001 s lifts the gathered time to 1.001 s, above the frame time, so one step is
    // taken and the owner is marked.
    EXPECT_EQ(book.Run(0.001f, 1), std::vector<int32_t>{1});
    EXPECT_EQ(book.frames[0]->mFrameChanged, 1);
}

TEST(AnimatedSurfaces, AVeryLongPauseEndsOnTheFrameThatStepByStepUpdatesReach) {
    // 1e9 s (exact in a float) with a frame time of 1 s: a step is taken while more than 1 s is
    // left, so 1e9 - 1 steps, and (1e9 - 1) mod 4 = 3. Stepping one by one in floats would never
    // end: 1e9 - 1 rounds back to 1e9.
    Flipbook book(4, 0, 1.0f);
    book.list.Update(1.0e9f);
    EXPECT_EQ(book.entry->mCurrentFrame, 3);
    // The owner is marked once for the whole update, not once per step.
    EXPECT_EQ(book.frames[0]->mFrameChanged, 1);
}

TEST(AnimatedSurfaces, FindAndClearWorkOnOwners) {
    Flipbook book(2, 0, 1.0f);
    EXPECT_EQ(book.list.Find(book.frames[0].get()), book.entry);
    EXPECT_EQ(book.list.Find(book.frames[1].get()), nullptr);
    // Appended frames have no entry of their own, so they cannot load a frame either.
    EXPECT_FALSE(book.list.LoadCurrentFrame(book.frames[1].get(), 0));
    book.list.Clear();
    EXPECT_EQ(book.list.Count(), 0u);
    EXPECT_EQ(book.list.Find(book.frames[0].get()), nullptr);
}

TEST(ScrollingSurfaces, PartsOfAScrollingTextureSlideBySpeedTimesTime) {
    FakeSurface water(8, 8), rock(8, 8);
    ScrollingSurfaceList list;
    ScrollingSurface* entry = list.Add(&water, 0);
    entry->mUSpeed = 0.5f;
    entry->mVSpeed = -2.0f;
    Part waterPart(&water, {0.0f, 0.0f, 1.0f, 1.0f});
    Part rockPart(&rock, {0.0f, 0.0f});
    Model model;
    model.mParts = {&waterPart, &rockPart};
    list.AddModel(model);
    ASSERT_EQ(entry->mParts.Count(), 1);

    list.Update(0.25f);
    // The speeds times 0.25 s give a shift of 0.125 in u and -0.5 in v, added to each pair. The
    // rock part keeps its pairs because its texture has no entry.
    EXPECT_EQ(waterPart.mPairs, (std::vector<float>{0.125f, -0.5f, 1.125f, 0.5f}));
    // The stamp handed to the part rises by one between updates: -4 here and -3 after the next
    // update.
    EXPECT_EQ(waterPart.mChange, -4);
    EXPECT_EQ(rockPart.mPairs, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(entry->mLastStep, 0.25f);

    // Registered twice, the part slides twice as fast.
    list.AddModel(model);
    list.Update(0.25f);
    // Each registration applies the shift again, so 0.125 + 2 × 0.125 = 0.375 and -0.5 + 2 × -0.5
    // = -1.5.
    EXPECT_EQ(waterPart.mPairs, (std::vector<float>{0.375f, -1.5f, 1.375f, -0.5f}));
    EXPECT_EQ(waterPart.mChange, -3);
}

TEST(ScrollingSurfaces, AnEntryInAnotherModeGathersTimeButNeverMovesItsParts) {
    FakeSurface lava(8, 8);
    ScrollingSurfaceList list;
    ScrollingSurface* entry = list.Add(&lava, 1);
    entry->mUSpeed = 1.0f;
    Part part(&lava, {0.5f, 0.5f});
    Model model;
    model.mParts = {&part};
    list.AddModel(model);
    list.Update(1.0f);
    list.Update(0.5f);
    // Time gathers whatever the mode, here 1 + 0.5 s, yet mode 1 neither writes the pairs nor
    // calls SetTexCoordChange.
    EXPECT_EQ(entry->mElapsed, 1.5f);
    EXPECT_EQ(part.mPairs, (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(part.mChange, 0);
    list.Reset();
    EXPECT_EQ(list.Count(), 0u);
    // Reset empties the list and also sets the stamp back to 0.
    EXPECT_EQ(list.GetStamp(), 0);
}

TEST(ScrollingSurfaces, AModelWithoutScrollingTexturesAddsNothing) {
    FakeSurface water(8, 8), rock(8, 8);
    ScrollingSurfaceList list;
    ScrollingSurface* entry = list.Add(&water, 0);
    Part rockPart(&rock, {0.0f, 0.0f});
    Part bare(nullptr, {});
    Model model;
    model.mParts = {&rockPart, &bare};
    list.AddModel(model);
    // A part is gathered neither when its texture has no entry nor when its texture is null and it
    // has no pairs.
    EXPECT_EQ(entry->mParts.Count(), 0);
}
