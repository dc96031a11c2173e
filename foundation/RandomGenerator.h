#pragma once

#include <cstdint>

// The system's one source of pseudo-random numbers. Every instance draws from the same global
// 32-bit linear congruential state, as the runtime's generator did, so seeding any instance
// reseeds them all; the program keeps one instance, GlobalRandomGenerator().
class RandomGenerator {
public:
    // Seeded from the milliseconds of the monotonic clock.
    RandomGenerator();

    void Seed(uint32_t seed);
    uint32_t GetSeed() const { return mSeed; }

    // One draw, 0 to 32767.
    int32_t RandomRaw();
    // 0 to 1, both included.
    float RandomUnit();
    float RandomRange(float a, float b);
    // a to b inclusive (swapped when a > b); only the lowest 32768 values of a wider range occur.
    int32_t RandomInt(int32_t a, int32_t b);
    // -pi to pi.
    float RandomAngle();
    bool RandomBool();
    float RandomSpread(float centre, float spread);

private:
    uint32_t mSeed = 0;
};

RandomGenerator& GlobalRandomGenerator();
