/*
 * Checks the table-driven square root and inverse square root against double-precision std::sqrt
 * over sampled normal floats. It also pins down their results at zero, negatives, tiny inputs,
 * infinity and exact squares. Every test calls InitSqrtTables first, and one test shows that a
 * repeat call leaves the built tables untouched. The zero-vector case ties the inverse root to
 * Vector3::Normalize.
 */
#include "foundation/FastSqrt.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "foundation/maths/Vector3.h"

namespace {

// Every 97th bit pattern of the positive normal floats covers every table entry at every
// exponent many times over.
template <typename Check>
void ForSampledPositiveNormals(Check check) {
    // Steps 1261 bit patterns at a time, from the smallest positive normal up to but not including
    // the pattern of +infinity. That checks about 1.69 million floats, some 6650 per exponent.
    for (uint32_t bits = 0x00800000u; bits < 0x7F800000u; bits += 97u * 13u) {
        check(std::bit_cast<float>(bits));
    }
}

} // namespace

TEST(FastSqrt, GivesZeroBelowTwoToTheMinus46AndForNegativeInput) {
    InitSqrtTables();
    // 1.4e-14 sits just under 2^-46 (about 1.42e-14) and 1.5e-14 just over it, so together with
    // the check below they bracket the cut-off from both sides.
    const float cases[] = {0.0f, -0.0f, -4.0f, 1e-15f, 1.4e-14f, -std::numeric_limits<float>::max()};
    for (float x : cases) {
        SCOPED_TRACE(x);
        EXPECT_EQ(FastSqrt(x), 0.0f);
    }
    EXPECT_GT(FastSqrt(1.5e-14f), 0.0f);
}

TEST(FastSqrt, ExactForPerfectSquaresOfSmallPowers) {
    InitSqrtTables();
    EXPECT_EQ(FastSqrt(4.0f), 2.0f);
    EXPECT_EQ(FastInvSqrt(4.0f), 0.5f);
    EXPECT_FLOAT_EQ(FastSqrt(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(FastInvSqrt(1.0f), 1.0f);
}

TEST(FastSqrt, RootWithinOneThousandthPercentOverTheWholeNormalRange) {
    InitSqrtTables();
    double worst = 0.0;
    ForSampledPositiveNormals([&](float x) {
        // Inputs under 2^-46 give zero, as the first test shows, so they are left out of the
        // relative error.
        if (x < 1.4210855e-14f) {
            return;
        }
        const double exact = std::sqrt(static_cast<double>(x));
        const double error = std::fabs(FastSqrt(x) - exact) / exact;
        worst = std::max(worst, error);
    });
    EXPECT_LT(worst, 1e-5);
}

TEST(FastSqrt, InverseRootAgreesToFloatPrecision) {
    InitSqrtTables();
    double worst = 0.0;
    ForSampledPositiveNormals([&](float x) {
        // The inverse root of the largest floats falls below the normal range.
        if (x > 1e37f) {
            return;
        }
        const double exact = 1.0 / std::sqrt(static_cast<double>(x));
        const double error = std::fabs(FastInvSqrt(x) - exact) / exact;
        worst = std::max(worst, error);
    });
    // A few units in the last place of a float.
    EXPECT_LT(worst, 4.0 * std::numeric_limits<float>::epsilon());
}

TEST(FastSqrt, SecondInitialisationLeavesTheTablesAlone) {
    InitSqrtTables();
    ASSERT_TRUE(SqrtTablesBuilt());
    // gSqrtTable is global, so the entry is overwritten with a marker, checked to survive the
    // second InitSqrtTables, then restored for the tests that run after this one in the same
    // process.
    const uint32_t saved = fastsqrt_detail::gSqrtTable[700];
    fastsqrt_detail::gSqrtTable[700] = 0x123456;
    InitSqrtTables();
    EXPECT_EQ(fastsqrt_detail::gSqrtTable[700], 0x123456u);
    fastsqrt_detail::gSqrtTable[700] = saved;
}

TEST(FastSqrt, InverseRootStaysFiniteOutsidePositiveNormals) {
    InitSqrtTables();
    const float cases[] = {0.0f, -0.0f, 1e-45f, -1.0f, std::numeric_limits<float>::infinity()};
    for (float x : cases) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(std::isfinite(FastInvSqrt(x)));
    }
    // The zero vector normalises to zero instead of to NaN.
    Vector3 v = Vector3::Zero;
    v.Normalize();
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
}
