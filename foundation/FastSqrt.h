#pragma once

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>

// Table-driven square roots for the vector code's hot paths: one lookup of the estimate's top
// mantissa bits, then Newton steps. InitSqrtTables must have run before the first call.

namespace fastsqrt_detail {
// Each entry holds only the top ten mantissa bits (mask 0x7FE000) of the root of the float
// 0x3F000000 | (i << 14); the index is the float's lowest exponent bit and top nine mantissa
// bits, so one table covers [0.5, 2) and the exponent is halved separately.
extern uint32_t gInvSqrtTable[1024];
extern uint32_t gSqrtTable[1024];
inline uint32_t TableIndex(uint32_t bits) {
    return (bits >> 14) & 0x3FF;
}
} // namespace fastsqrt_detail

// Builds both tables once; later calls do nothing.
void InitSqrtTables();
bool SqrtTablesBuilt();

// 1/sqrt(x) for positive x, to float precision. Inputs are held within the normal floats, so
// zero, negative and denormal x give 1/sqrt(FLT_MIN), a large finite value (a zero vector
// normalises to zero, not to NaN), and infinity gives 1/sqrt(FLT_MAX).
inline float FastInvSqrt(float x) {
    using namespace fastsqrt_detail;
    x = std::min(std::max(x, FLT_MIN), FLT_MAX);
    const uint32_t b = std::bit_cast<uint32_t>(x);
    const uint32_t exponent = ((0xBE000000u - (b & 0x7F800000u)) >> 1) & 0x7F800000u;
    const float y0 = std::bit_cast<float>(exponent | gInvSqrtTable[TableIndex(b)]);
    const float y1 = (3.0f - y0 * y0 * x) * y0 * 0.5f;
    return y1 * (3.0f - y1 * y1 * x) * 0.5f;
}

// sqrt(x), within 0.001 % relative; 0 below 2^-46, negative x included.
inline float FastSqrt(float x) {
    using namespace fastsqrt_detail;
    const uint32_t b = std::bit_cast<uint32_t>(x);
    const uint32_t exponent = (((b & 0x7F800000u) + 0x3F800000u) >> 1) & 0x7F800000u;
    const float y0 = std::bit_cast<float>(exponent | gSqrtTable[TableIndex(b)]);
    const float root = (3.0f - y0 * y0 / x) * y0 * 0.5f;
    // The small inputs are masked out rather than branched around, so that a loop of roots
    // still vectorises; their quotient is worked out and dropped.
    const uint32_t keep = 0u - static_cast<uint32_t>(!(x < 1.4210855e-14f));
    return std::bit_cast<float>(std::bit_cast<uint32_t>(root) & keep);
}
