/*
 * Tests LightManager, which keeps its own copy of each Light it is given, finds it by id through
 * hash buckets, and links the switched-on copies into a coloured or a monochrome list chosen by
 * mMonochrome. SetLightState is the only input. The tests check that a light keeps one copy across
 * switches and that the copy is refreshed only on a new mRevision. They also cover spot cone
 * conversion, geometry copied by kind, and records allocated in blocks of 16. Walk checks one
 * list's links and members against an expected count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "renderer/LightManager.h"

namespace {

// Follows mNext from the head. Each node's mPrevious must be the node before it and each member
// must be on, and the walk must end with exactly count distinct ids.
std::set<uint32_t> Walk(const Light* head, uint32_t count) {
    std::set<uint32_t> ids;
    const Light* previous = nullptr;
    for (const Light* l = head; l != nullptr; l = l->mNext) {
        EXPECT_EQ(l->mPrevious, previous);
        EXPECT_EQ(l->mOn, 1);
        ids.insert(l->mId);
        previous = l;
        if (ids.size() > count + 1)
            break; // a cycle
    }
    EXPECT_EQ(ids.size(), count);
    return ids;
}

TEST(LightManager, LightsWhoseIdsShareABucketAreFoundAndCopiedOnce) {
    LightManager manager;
    Light a;
    std::vector<std::unique_ptr<Light>> between;
    // Makes lights until the next id is a.mId + kBucketCount, so b's id gives the same remainder
    // as a's, as the assert checks. The lights in between are kept in the vector and never given
    // to the manager.
    while (Light::PeekNextId() != a.mId + LightManager::kBucketCount)
        between.push_back(std::make_unique<Light>());
    Light b;
    ASSERT_EQ(b.mId % LightManager::kBucketCount, a.mId % LightManager::kBucketCount);
    manager.SetLightState(&a, true);
    manager.SetLightState(&b, true);
    Light* copyA = manager.FindLight(a.mId);
    Light* copyB = manager.FindLight(b.mId);
    ASSERT_NE(copyA, nullptr);
    ASSERT_NE(copyB, nullptr);
    EXPECT_NE(copyA, copyB);
    // Each round switches a off and on again and switches b on or off in turn. The lookups must
    // keep returning the first copies, so records are reused, and FindOrCreateLight finds rather
    // than adds.
    for (int round = 0; round < 5; ++round) {
        manager.SetLightState(&a, false);
        manager.SetLightState(&b, round % 2 == 0);
        manager.SetLightState(&a, true);
        EXPECT_EQ(manager.FindLight(a.mId), copyA);
        EXPECT_EQ(manager.FindLight(b.mId), copyB);
        EXPECT_EQ(manager.FindOrCreateLight(b.mId), copyB);
        EXPECT_EQ(manager.FindOrCreateLight(a.mId), copyA);
    }
    EXPECT_EQ(manager.BlockCount(), 1u);
    // A third id in the same bucket that was never given to the manager is not found.
    EXPECT_EQ(manager.FindLight(a.mId + 2 * LightManager::kBucketCount), nullptr);
}

TEST(LightManager, SwitchingTwiceLinksOnceAndUnlinksOnce) {
    LightManager manager;
    Light coloured;
    Light mono;
    mono.mMonochrome = 1;
    // A second switch-on must not link the copy again: the count stays 1 and Walk sees one node.
    manager.SetLightState(&coloured, true);
    manager.SetLightState(&coloured, true);
    manager.SetLightState(&mono, true);
    manager.SetLightState(&mono, true);
    EXPECT_EQ(manager.ColouredCount(), 1u);
    EXPECT_EQ(manager.MonochromeCount(), 1u);
    EXPECT_EQ(Walk(manager.ColouredList(), 1), std::set<uint32_t>{coloured.mId});
    EXPECT_EQ(Walk(manager.MonochromeList(), 1), std::set<uint32_t>{mono.mId});
    // Switching off twice unlinks once, leaving the coloured list empty and the monochrome list
    // untouched.
    manager.SetLightState(&coloured, false);
    manager.SetLightState(&coloured, false);
    EXPECT_EQ(manager.ColouredCount(), 0u);
    EXPECT_EQ(manager.ColouredList(), nullptr);
    EXPECT_EQ(manager.MonochromeCount(), 1u);
}

TEST(LightManager, CopyIsRefreshedOnlyWhenTheRevisionChanges) {
    LightManager manager;
    Light light;
    light.mKind = Light::kPoint;
    light.mIntensity = 2.0f;
    light.mDiffuse = Colour(0.5f, 0.25f, 0.125f, 1.0f);
    light.mPosition = Vector3(1, 2, 3);
    manager.SetLightState(&light, true);
    const Light* copy = manager.ColouredList();
    ASSERT_NE(copy, nullptr);
    // The copy's diffuse is the source's scaled by the intensity: 0.5 × 2 = 1, 0.125 × 2 = 0.25
    // and alpha 1 × 2 = 2.
    EXPECT_FLOAT_EQ(copy->mDiffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(copy->mDiffuse.b, 0.25f);
    EXPECT_FLOAT_EQ(copy->mDiffuse.a, 2.0f);
    EXPECT_FLOAT_EQ(copy->mPosition.z, 3.0f);
    EXPECT_EQ(copy->mSource, &light);

    light.mDiffuse = Colour(0.0f, 0.0f, 0.0f, 0.0f);
    // With the revision unchanged, switching off and on again keeps the old copy, so r stays 1.
    manager.SetLightState(&light, false);
    manager.SetLightState(&light, true);
    EXPECT_FLOAT_EQ(copy->mDiffuse.r, 1.0f);

    // A new revision makes the next switch-on refresh the copy from the zeroed diffuse.
    ++light.mRevision;
    manager.SetLightState(&light, true);
    EXPECT_FLOAT_EQ(copy->mDiffuse.r, 0.0f);
}

TEST(LightManager, SpotConeBecomesRadiansWithSquaredSineAndCosine) {
    struct Case {
        float degrees;
        float sin2;
        float cos2;
    };
    // The copy holds the cone in radians together with the squares of its sine and cosine. For
    // example, 60° is about 1.0472 rad, with sin² 0.75 and cos² 0.25.
    const Case cases[] = {{90, 1, 0}, {60, 0.75f, 0.25f}, {30, 0.25f, 0.75f}, {0, 0, 1}};
    for (uint32_t kind : {Light::kSpot, Light::kSpotAttenuated, Light::kSpotAttenuated2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " cone " << c.degrees);
            LightManager manager;
            Light light;
            light.mKind = kind;
            light.mConeAngle = c.degrees;
            light.mDirection = Vector3(0, -1, 0);
            manager.SetLightState(&light, true);
            const Light* copy = manager.ColouredList();
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->mKind, kind);
            EXPECT_NEAR(copy->mConeAngle, c.degrees * 3.14159265 / 180, 1e-6);
            EXPECT_NEAR(copy->mConeSin2, c.sin2, 1e-6);
            EXPECT_NEAR(copy->mConeCos2, c.cos2, 1e-6);
            EXPECT_FLOAT_EQ(copy->mDirection.y, -1.0f);
        }
    }
}

TEST(LightManager, OnlyTheGeometryOfTheKindIsCopied) {
    struct Case {
        uint32_t kind;
        bool position;
        bool direction;
    };
    // Ambient copies neither position nor direction, directional only the direction, point kinds
    // only the position, and spot kinds both. Kinds 8 and 12 copy neither.
    const Case cases[] = {{Light::kAmbient, false, false},
                          {Light::kDirectional, false, true},
                          {Light::kPoint, true, false},
                          {Light::kPointAttenuated2, true, false},
                          {Light::kSpotAttenuated, true, true},
                          {8, false, false},
                          {12, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        LightManager manager;
        Light light;
        light.mKind = c.kind;
        light.mPosition = Vector3(5, 6, 7);
        light.mDirection = Vector3(0, 0, 1);
        manager.SetLightState(&light, true);
        const Light* copy = manager.ColouredList();
        ASSERT_NE(copy, nullptr);
        // A pooled record starts all zero; a kind above 9 leaves its kind as it was.
        EXPECT_EQ(copy->mKind, c.kind <= Light::kLastKind ? c.kind : Light::kAmbient);
        EXPECT_EQ(copy->mPosition.x, c.position ? 5.0f : 0.0f);
        EXPECT_EQ(copy->mDirection.z, c.direction ? 1.0f : 0.0f);
    }
}

TEST(LightManager, SeventeenthLightTakesASecondBlock) {
    LightManager manager;
    std::vector<std::unique_ptr<Light>> lights;
    // BlockCount stays 1 for the first 16 lights and becomes 2 at the seventeenth, so a block
    // holds 16 records. Walk then finds all 17 in one list.
    for (int i = 0; i < 17; ++i) {
        lights.push_back(std::make_unique<Light>());
        manager.SetLightState(lights.back().get(), true);
        EXPECT_EQ(manager.BlockCount(), i < 16 ? 1u : 2u);
    }
    std::set<uint32_t> ids;
    for (const auto& l : lights)
        ids.insert(l->mId);
    EXPECT_EQ(Walk(manager.ColouredList(), 17), ids);
}

TEST(LightManager, EnabledListsStayConsistentUnderRandomSwitching) {
    LightManager manager;
    std::vector<std::unique_ptr<Light>> lights;
    for (int i = 0; i < 40; ++i) {
        lights.push_back(std::make_unique<Light>());
        lights.back()->mMonochrome = i % 3 == 0 ? 1 : 0;
    }
    std::set<uint32_t> monoOn, colouredOn;
    // A fixed seed keeps the 2000 steps the same on every run.
    std::mt19937 rng(5);
    for (int step = 0; step < 2000; ++step) {
        Light& light = *lights[rng() % lights.size()];
        const bool on = rng() % 2 == 0;
        // Now and then the owner flips the monochrome flag and says so with a new revision.
        if (rng() % 10 == 0) {
            light.mMonochrome ^= 1;
            ++light.mRevision;
            // A light that is on in either set moves to the set matching its new flag, because the
            // asserts below expect the manager to relink its copy once it sees the new revision.
            if (monoOn.erase(light.mId) + colouredOn.erase(light.mId) > 0)
                (light.mMonochrome ? monoOn : colouredOn).insert(light.mId);
        }
        manager.SetLightState(&light, on);
        std::set<uint32_t>& mine = light.mMonochrome ? monoOn : colouredOn;
        if (on)
            mine.insert(light.mId);
        else
            mine.erase(light.mId);
        ASSERT_EQ(manager.MonochromeCount(), monoOn.size());
        ASSERT_EQ(manager.ColouredCount(), colouredOn.size());
    }
    EXPECT_EQ(Walk(manager.MonochromeList(), manager.MonochromeCount()), monoOn);
    EXPECT_EQ(Walk(manager.ColouredList(), manager.ColouredCount()), colouredOn);
    // Forty records need a third block of 16, since two blocks hold only 32.
    EXPECT_EQ(manager.BlockCount(), 3u);
}

TEST(LightManager, LightSwitchedOffFirstGetsARefreshedCopyThatStaysOff) {
    LightManager manager;
    Light light;
    light.mKind = Light::kDirectional;
    light.mDirection = Vector3(0, 1, 0);
    light.mRevision = 0xFFFFFFFFu; // equal to a fresh record's revision
    // Even when first switched off, with a revision equal to a fresh record's, the light gets a
    // copy filled from the source. Kind and direction are copied, mOn stays 0 and neither list
    // gains it.
    manager.SetLightState(&light, false);
    Light* copy = manager.FindLight(light.mId);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mOn, 0);
    EXPECT_EQ(copy->mKind, Light::kDirectional);
    EXPECT_FLOAT_EQ(copy->mDirection.y, 1.0f);
    EXPECT_EQ(manager.ColouredCount(), 0u);
}

} // namespace
