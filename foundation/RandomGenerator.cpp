/*
 * Supplies pseudo-random integers, floats, angles and booleans, all derived from single draws of
 * one shared linear congruential state. Because the state is file-wide, Seed on any instance
 * changes what every other instance draws next.
 */
#include "foundation/RandomGenerator.h"

#include <chrono>

namespace {

uint32_t gState = 1;

// Keeps bits 16 to 30 of the new state. From state 1, the state becomes 214013 + 2531011 = 2745024
// and the draw is 2745024 >> 16 = 41.
int32_t Draw() {
    gState = gState * 214013u + 2531011u;
    return static_cast<int32_t>((gState >> 16) & 0x7FFF);
}

} // namespace

// The millisecond count is truncated to 32 bits before seeding.
RandomGenerator::RandomGenerator() {
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    Seed(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count()));
}

void RandomGenerator::Seed(uint32_t seed) {
    mSeed = seed;
    gState = seed;
}

int32_t RandomGenerator::RandomRaw() {
    return Draw();
}

// The largest draw, 32767, times this factor comes to about 1.0.
float RandomGenerator::RandomUnit() {
    return static_cast<float>(Draw()) * 3.051851e-5f;
}

float RandomGenerator::RandomRange(float a, float b) {
    const float lo = a > b ? b : a;
    const float hi = a > b ? a : b;
    return lo + RandomUnit() * (hi - lo);
}

// For a = 3 and b = 7, width is 5, and a draw of 41 gives 41 % 5 + 3 = 4.
int32_t RandomGenerator::RandomInt(int32_t a, int32_t b) {
    if (a > b) {
        const int32_t t = a;
        a = b;
        b = t;
    }
    // In 64 bits: the full 32-bit range holds 2^32 values, which overflows a 32-bit width.
    const int64_t width = static_cast<int64_t>(b) - a + 1;
    return static_cast<int32_t>(Draw() % width + a);
}

float RandomGenerator::RandomAngle() {
    // Scales 0..1 to 0..2π, then shifts it down by π.
    return static_cast<float>(RandomUnit() * 6.283185307178 - 3.141592653589793);
}

bool RandomGenerator::RandomBool() {
    return (Draw() & 1) != 0;
}

// Ranges from centre - spread to centre + spread.
float RandomGenerator::RandomSpread(float centre, float spread) {
    return centre + spread * (2.0f * RandomUnit() - 1.0f);
}

RandomGenerator& GlobalRandomGenerator() {
    static RandomGenerator generator;
    return generator;
}
