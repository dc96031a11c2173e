/*
 * Tests a linear congruential generator and how each draw method maps a raw draw from 0 to 32767
 * onto its range. All RandomGenerator objects share one state, so seeding any of them sets the
 * sequence for all, and each test seeds before it draws. Two seeds whose first draws are the
 * extremes let the tests check each method's end values exactly. A long seeded run checks that
 * every result stays within its bounds.
 */
#include "foundation/RandomGenerator.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>

namespace {

// Seeds whose first draw is the largest and the smallest value, found by inverting
// state = state * 214013 + 2531011 (mod 2^32) for the states 0x7FFF0000 and 0.
constexpr uint32_t kSeedDrawingMax = 4028364353u;
constexpr uint32_t kSeedDrawingZero = 2708534849u;

} // namespace

TEST(RandomGenerator, SeedOneGivesTheKnownSequence) {
    // state = state * 214013 + 2531011, draw = (state >> 16) & 0x7FFF, computed by hand from 1.
    RandomGenerator random;
    random.Seed(1);
    // GetSeed reports the seed itself before any draw.
    EXPECT_EQ(random.GetSeed(), 1u);
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169};
    for (int32_t value : expected)
        EXPECT_EQ(random.RandomRaw(), value);
}

TEST(RandomGenerator, AllInstancesDrawFromOneSharedState) {
    RandomGenerator first;
    RandomGenerator second;
    first.Seed(1);
    // second was never seeded, yet it draws 41, the first value after seed 1; first then draws the
    // second value, so both advance one state.
    EXPECT_EQ(second.RandomRaw(), 41);
    EXPECT_EQ(first.RandomRaw(), 18467);
    EXPECT_EQ(&GlobalRandomGenerator(), &GlobalRandomGenerator());
}

TEST(RandomGenerator, ExtremeDrawsMapToTheEndsOfEachRange) {
    RandomGenerator random;
    random.Seed(kSeedDrawingMax);
    EXPECT_EQ(random.RandomRaw(), 32767);
    random.Seed(kSeedDrawingZero);
    EXPECT_EQ(random.RandomRaw(), 0);

    random.Seed(kSeedDrawingMax);
    // RandomUnit maps 32767 to exactly 1.0 and 0 to exactly 0.0, so both ends are included.
    EXPECT_EQ(random.RandomUnit(), 1.0f);
    random.Seed(kSeedDrawingZero);
    EXPECT_EQ(random.RandomUnit(), 0.0f);

    random.Seed(kSeedDrawingMax);
    // RandomAngle spans -pi to pi: a zero draw gives -pi and the largest draw gives pi.
    EXPECT_FLOAT_EQ(random.RandomAngle(), 3.14159265f);
    random.Seed(kSeedDrawingZero);
    EXPECT_FLOAT_EQ(random.RandomAngle(), -3.14159265f);

    random.Seed(kSeedDrawingMax);
    // With RandomRange(2, 1) the first argument is the upper end: the largest draw gives 2 and
    // zero gives 1.
    EXPECT_FLOAT_EQ(random.RandomRange(2.0f, 1.0f), 2.0f);
    random.Seed(kSeedDrawingZero);
    EXPECT_FLOAT_EQ(random.RandomRange(2.0f, 1.0f), 1.0f);

    random.Seed(kSeedDrawingMax);
    // RandomSpread(centre, spread) covers centre minus spread to centre plus spread, 7 to 13 here.
    EXPECT_FLOAT_EQ(random.RandomSpread(10.0f, 3.0f), 13.0f);
    random.Seed(kSeedDrawingZero);
    EXPECT_FLOAT_EQ(random.RandomSpread(10.0f, 3.0f), 7.0f);

    // 32767 modulo 5 is 2, and 0 modulo 5 is 0.
    random.Seed(kSeedDrawingMax);
    // RandomInt(7, 3) adds the draw modulo the width of 5 to 3, so 2 gives 5 and 0 gives 3.
    EXPECT_EQ(random.RandomInt(7, 3), 5);
    random.Seed(kSeedDrawingZero);
    EXPECT_EQ(random.RandomInt(7, 3), 3);
}

TEST(RandomGenerator, DrawsStayInsideTheirRanges) {
    RandomGenerator random;
    random.Seed(12345);
    std::set<int32_t> ints;
    bool sawTrue = false;
    bool sawFalse = false;
    // ASSERT stops at the first value out of range in 20000 seeded rounds.
    for (int i = 0; i < 20000; ++i) {
        const int32_t raw = random.RandomRaw();
        ASSERT_GE(raw, 0);
        ASSERT_LE(raw, 32767);
        // Equal bounds leave a single possible value.
        EXPECT_EQ(random.RandomInt(5, 5), 5);
        const int32_t value = random.RandomInt(7, 3);
        ASSERT_GE(value, 3);
        ASSERT_LE(value, 7);
        ints.insert(value);
        const float range = random.RandomRange(2.0f, 1.0f);
        ASSERT_GE(range, 1.0f);
        ASSERT_LE(range, 2.0f);
        const float unit = random.RandomUnit();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LE(unit, 1.0f);
        const float angle = random.RandomAngle();
        ASSERT_GE(angle, -static_cast<float>(M_PI));
        ASSERT_LE(angle, static_cast<float>(M_PI));
        const float spread = random.RandomSpread(-4.0f, 0.5f);
        ASSERT_GE(spread, -4.5f);
        ASSERT_LE(spread, -3.5f);
        (random.RandomBool() ? sawTrue : sawFalse) = true;
    }
    // All of 3 to 7 appear, so neither end of RandomInt's range is left out.
    EXPECT_EQ(ints, (std::set<int32_t>{3, 4, 5, 6, 7}));
    EXPECT_TRUE(sawTrue);
    EXPECT_TRUE(sawFalse);
}

TEST(RandomGenerator, RangeWiderThan32BitsDoesNotOverflow) {
    // The width of the whole 32-bit range is 2^32; the draw is smaller, so it is added unchanged.
    RandomGenerator random;
    random.Seed(1);
    // Seed 1 draws 41 first, and it is added to INT_MIN as it is.
    EXPECT_EQ(random.RandomInt(INT_MIN, INT_MAX), INT_MIN + 41);
    // Reversed bounds give the same range from INT_MIN; the second draw, 18467, is added.
    EXPECT_EQ(random.RandomInt(INT_MAX, INT_MIN), INT_MIN + 18467);
    // A width of 2 takes the third draw, 6334, modulo 2, which is 0.
    EXPECT_EQ(random.RandomInt(INT_MAX - 1, INT_MAX), INT_MAX - 1 + 6334 % 2);
}
